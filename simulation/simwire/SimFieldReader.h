#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

// Decodes the fields of one message body in order. A field that runs past
// the end of the body (a short payload) decodes as zero, false or the null
// string, and so does every field after it; ok() then reports false. Counts
// are checked against the bytes that are there before anything is
// allocated, so a corrupt count cannot make the reader allocate gigabytes.
class SimFieldReader
{
public:
    explicit SimFieldReader(QByteArray const& body);

    qint16 int16();
    qint32 int32();
    quint32 uint32();
    qint64 int64();
    bool boolean();
    // Read as an 8-byte double, narrowed to float.
    float real();
    double real64();
    QString string();
    QStringList stringList();
    QRect rect();

    bool ok() const { return !m_failed; }
    int remaining() const { return m_body.size() - m_position; }

private:
    bool take(int bytes, quint64& value);

    QByteArray m_body;
    int m_position = 0;
    bool m_failed = false;
};
