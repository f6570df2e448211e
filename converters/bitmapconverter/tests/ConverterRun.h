#pragma once

#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// One temporary project folder for the converter programs: the generated,
// data and cache folders as the designer passes them (with a trailing
// "/"), .properties files from the fixtures, and runs of the real program.
class ConverterRun
{
public:
    ConverterRun();

    QString path(QString const& relative) const { return m_Dir.filePath(relative); }
    QString generated(QString const& name) const { return path(QStringLiteral("gen/") + name); }
    QString data(QString const& name) const { return path(QStringLiteral("data/") + name); }
    QString cache(QString const& name) const { return path(QStringLiteral("cache/") + name); }

    // Writes cache/<name>.properties from a fixture, replacing @KEY@ by
    // values (RESOURCE defaults to the image written by saveImage).
    void writeProperties(QString const& fixture, QString const& name, QMap<QString, QString> values = {});
    // Saves an image as the resource file and returns its path.
    QString saveImage(QImage const& image, QString const& fileName);
    QString writeResource(QString const& fileName, QByteArray const& bytes);

    // Runs the program; the exit code (-1 when it did not end normally).
    int run(QString const& program, QString const& name);
    QString const& output() const { return m_Output; }
    QProcessEnvironment& environment() { return m_Environment; }

    QStringList dataFiles() const { return QDir(path(QStringLiteral("data"))).entryList(QDir::Files, QDir::Name); }
    QString text(QString const& file) const;

    static QString fixture(QString const& name);

private:
    QTemporaryDir m_Dir;
    QString m_Resource;
    QString m_Output;
    QProcessEnvironment m_Environment;
};
