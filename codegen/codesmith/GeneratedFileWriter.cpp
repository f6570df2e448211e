#include "GeneratedFileWriter.h"

#include <QFile>
#include <QSaveFile>

GeneratedFileWriter::Result GeneratedFileWriter::write(QString const& path, QString const& text, QString* error)
{
    QByteArray const bytes = text.toUtf8();
    {
        QFile existing(path);
        if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return Result::Unchanged;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return Result::Failed;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return Result::Failed;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return Result::Failed;
    }
    return Result::Written;
}
