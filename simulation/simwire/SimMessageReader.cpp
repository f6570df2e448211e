/*
 * Splits a byte stream into messages with m_pendingLength as its whole state: 0 means a length is
 * awaited, anything else is the size of the body to come. That is why a received length of 0
 * cannot be accepted.
 */
#include "SimMessageReader.h"

#include "SimMessageTypes.h"

#include <QIODevice>
#include <QtEndian>

SimMessageReader::Step SimMessageReader::checkLength(qint32 length)
{
    if (length == 0)
        return Step::Empty;
    if (quint32(length) > SimMessageMaxLength)
        return Step::TooLarge;
    return Step::LengthRead;
}

void SimMessageReader::reset()
{
    m_pendingLength = 0;
    m_type = 0;
    m_payload.clear();
}

SimMessageReader::Step SimMessageReader::step(QIODevice& device)
{
    if (m_pendingLength == 0) {
        if (device.bytesAvailable() < 8)
            return Step::NeedMore;
        QByteArray const field = device.read(4);
        qint32 const length = qFromBigEndian<qint32>(field.constData());
        Step const verdict = checkLength(length);
        // The bad length is consumed and nothing is pending, so another call would take the
        // following bytes for a length.
        if (verdict != Step::LengthRead)
            return verdict;
        m_pendingLength = length;
        return Step::LengthRead;
    }
    if (device.bytesAvailable() < m_pendingLength)
        return Step::NeedMore;
    QByteArray body = device.read(m_pendingLength);
    m_pendingLength = 0;
    // The length covers the type: 12 means 4 bytes of type and 8 of payload.
    if (body.size() >= 4) {
        m_type = qFromBigEndian<qint32>(body.constData());
        m_payload = body.mid(4);
    } else {
        m_type = 0; // too short for a type: an unknown message
        m_payload.clear();
    }
    return Step::MessageRead;
}
