#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

// Builds one socket frame: the length field, the type and the payload fields
// in the byte forms of Qt 5's QDataStream with its default settings
// (big-endian, floats widened to doubles). finish() patches the length and
// hands back the bytes, which go to the socket in one write.
class SimMessageWriter
{
public:
    explicit SimMessageWriter(qint32 type);

    SimMessageWriter& int16(qint16 value);
    SimMessageWriter& int32(qint32 value);
    SimMessageWriter& uint32(quint32 value);
    SimMessageWriter& int64(qint64 value);
    SimMessageWriter& boolean(bool value);
    // Written as an 8-byte double.
    SimMessageWriter& real(float value);
    SimMessageWriter& real64(double value);
    // A null string is the count 0xFFFFFFFF without data.
    SimMessageWriter& string(QString const& value);
    SimMessageWriter& stringList(QStringList const& value);
    // Left, top, right, bottom.
    SimMessageWriter& rect(QRect const& value);

    QByteArray const& finish();

private:
    void appendBigEndian(quint64 value, int bytes);

    QByteArray m_bytes;
};
