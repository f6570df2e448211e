/*
 * Appends fields to one growing buffer whose first four bytes are reserved for the length. The
 * setters return the writer so that calls can be chained, and their order is the order on the
 * wire, which the decoding side must repeat. finish() comes last, once the size is known.
 */
#include "SimMessageWriter.h"

#include <QtEndian>

#include <cstring>

SimMessageWriter::SimMessageWriter(qint32 type)
{
    m_bytes.reserve(64);
    appendBigEndian(0, 4); // the length, patched by finish()
    int32(type);
}

void SimMessageWriter::appendBigEndian(quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        m_bytes.append(char((value >> (8 * i)) & 0xFF));
}

SimMessageWriter& SimMessageWriter::int16(qint16 value)
{
    appendBigEndian(quint16(value), 2);
    return *this;
}

SimMessageWriter& SimMessageWriter::int32(qint32 value)
{
    appendBigEndian(quint32(value), 4);
    return *this;
}

SimMessageWriter& SimMessageWriter::uint32(quint32 value)
{
    appendBigEndian(value, 4);
    return *this;
}

SimMessageWriter& SimMessageWriter::int64(qint64 value)
{
    appendBigEndian(quint64(value), 8);
    return *this;
}

SimMessageWriter& SimMessageWriter::boolean(bool value)
{
    m_bytes.append(char(value ? 1 : 0));
    return *this;
}

SimMessageWriter& SimMessageWriter::real(float value)
{
    return real64(double(value));
}

SimMessageWriter& SimMessageWriter::real64(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendBigEndian(bits, 8);
    return *this;
}

SimMessageWriter& SimMessageWriter::string(QString const& value)
{
    if (value.isNull())
        return uint32(0xFFFFFFFFu);
    // Counted in bytes: a three-letter string writes 6 and then six bytes, an empty one just 0.
    uint32(quint32(value.size()) * 2);
    for (QChar c : value)
        appendBigEndian(c.unicode(), 2);
    return *this;
}

SimMessageWriter& SimMessageWriter::stringList(QStringList const& value)
{
    uint32(quint32(value.size()));
    for (QString const& s : value)
        string(s);
    return *this;
}

SimMessageWriter& SimMessageWriter::rect(QRect const& value)
{
    // QRect's right and bottom are inclusive: left 5 and width 10 write 14 as right.
    int32(value.left());
    int32(value.top());
    int32(value.right());
    int32(value.bottom());
    return *this;
}

QByteArray const& SimMessageWriter::finish()
{
    // The length leaves out its own four bytes, so a type with one int32 is 12 bytes long and says
    // 8. The returned reference is valid only as long as the writer lives.
    qToBigEndian<quint32>(quint32(m_bytes.size() - 4), m_bytes.data());
    return m_bytes;
}
