#pragma once

#include "headerscan_export.h"

#include <ErrorType.h>

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

class MetaLibrary;

// Reads C headers annotated with KRO_ macros into the catalogue. A header
// that reads without errors replaces the catalogue group named by its path
// as a whole; a header with errors leaves the group as it was. Every problem
// is logged with the header's path, a line and a column (both 0-based).
class HEADERSCAN_EXPORT MetaParser : public QObject
{
    Q_OBJECT

public:
    MetaParser(MetaLibrary* library, QObject* parent = nullptr);
    ~MetaParser() override;

    // Reads the header (UTF-8). False when it cannot be opened or any error
    // was logged.
    bool parseFile(QString const& path);
    // Drops the catalogue group of a header that is gone.
    void removeFile(QString const& path);
    // Some header read so far declares the application.
    bool hasApplication() const;

signals:
    void log(QString const& file, ErrorType type, QString const& message, int line, int column);
    void clearLog(QString const& file);
    void applicationChanged(bool present);

private:
    void applicationSeen(QString const& path);

    MetaLibrary* library;
    QHash<QString, int> keywords;
    // The last header read that declares the application.
    QString applicationFile;
    // Icons by resource path, loaded once.
    QHash<QString, QIcon> icons;
};
