#pragma once

#include <QByteArray>

class QIODevice;

// Cuts a socket's byte stream into messages, one step per call, so that the
// owner can hand control back to its event loop between steps:
//
// - awaiting a length: nothing happens until 8 bytes are there (the length
//   field and the type); then the length is read and checked;
// - awaiting a body: nothing happens until all of it is there; then the
//   type and the payload are taken and the reader awaits a length again.
//
// A length of 0, or one above SimMessageMaxLength read as unsigned (so every
// negative one), stops the reader: the stream cannot be trusted any more.
// Unknown types are handed out like any other; the body is consumed whole,
// so the stream stays in step.
class SimMessageReader
{
public:
    enum class Step {
        NeedMore, // nothing consumed
        LengthRead, // a length field was consumed; call again
        MessageRead, // type() and payload() hold a message; call again
        TooLarge, // a corrupt length: give the connection up
        Empty, // a length of 0: give the connection up
    };

    Step step(QIODevice& device);

    qint32 type() const { return m_type; }
    // The bytes after the type field.
    QByteArray const& payload() const { return m_payload; }
    qint32 pendingLength() const { return m_pendingLength; }
    void reset();

    // The size rule for a received length field.
    static Step checkLength(qint32 length);

private:
    qint32 m_pendingLength = 0;
    qint32 m_type = 0;
    QByteArray m_payload;
};
