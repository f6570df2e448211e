/*
 * Walks a cursor over big-endian bytes, with take() serving the fixed-width fields and the counts.
 * The cursor and a failure flag that is never cleared are shared by all reads, so a caller can
 * read a whole sequence and ask ok() once at the end. A failure also moves the cursor to the end,
 * leaving remaining() at 0.
 */
#include "SimFieldReader.h"

#include <cstring>

SimFieldReader::SimFieldReader(QByteArray const& body)
    : m_body(body)
{ }

bool SimFieldReader::take(int bytes, quint64& value)
{
    // Set before the check because callers ignore the result and use the value, which must be zero
    // on failure.
    value = 0;
    if (m_failed || remaining() < bytes) {
        m_failed = true;
        m_position = m_body.size();
        return false;
    }
    auto const* p = reinterpret_cast<unsigned char const*>(m_body.constData()) + m_position;
    // The first byte ends up highest: 01 02 gives 258.
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    m_position += bytes;
    return true;
}

qint16 SimFieldReader::int16()
{
    quint64 v;
    take(2, v);
    return qint16(quint16(v));
}

qint32 SimFieldReader::int32()
{
    quint64 v;
    take(4, v);
    return qint32(quint32(v));
}

quint32 SimFieldReader::uint32()
{
    quint64 v;
    take(4, v);
    return quint32(v);
}

qint64 SimFieldReader::int64()
{
    quint64 v;
    take(8, v);
    return qint64(v);
}

bool SimFieldReader::boolean()
{
    quint64 v;
    take(1, v);
    return v != 0;
}

float SimFieldReader::real()
{
    return float(real64());
}

double SimFieldReader::real64()
{
    quint64 v;
    take(8, v);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

QString SimFieldReader::string()
{
    quint64 count;
    // The count is in bytes, not characters, and 0xFFFFFFFF marks a null string as opposed to an
    // empty one with count 0.
    if (!take(4, count) || count == 0xFFFFFFFFu)
        return QString();
    if (count == 0)
        return QString(QLatin1String(""));
    // UTF-16 units take two bytes each, so an odd count is corrupt; 6 gives three characters.
    if ((count & 1) || count > quint64(remaining())) {
        m_failed = true;
        m_position = m_body.size();
        return QString();
    }
    QString result(int(count / 2), Qt::Uninitialized);
    auto const* p = reinterpret_cast<unsigned char const*>(m_body.constData()) + m_position;
    for (int i = 0; i < result.size(); ++i)
        result[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
    m_position += int(count);
    return result;
}

QStringList SimFieldReader::stringList()
{
    quint64 count;
    QStringList result;
    if (!take(4, count))
        return result;
    // Every string takes at least its four-byte count.
    if (count > quint64(remaining()) / 4) {
        m_failed = true;
        m_position = m_body.size();
        return result;
    }
    result.reserve(int(count));
    // The string that fails is still appended, as a null one, before the loop stops.
    for (quint64 i = 0; i < count && !m_failed; ++i)
        result.append(string());
    return result;
}

QRect SimFieldReader::rect()
{
    // Separate statements fix the order of the reads; as constructor arguments they could be
    // evaluated in another order.
    qint32 const left = int32();
    qint32 const top = int32();
    qint32 const right = int32();
    qint32 const bottom = int32();
    if (m_failed)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
