#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstring>
#include <utility>

// A file that hands out at most `piece` bytes per read, so that every item
// of a document is cut off somewhere by the end of what was read. Shared by
// the reader's tests and its fuzz target.
class ChoppyFile : public QIODevice
{
public:
    ChoppyFile(QByteArray data, qint64 piece)
        : m_Data(std::move(data))
        , m_Piece(piece)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_Data.size(); }
    bool seek(qint64 position) override
    {
        m_At = position;
        return QIODevice::seek(position);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 const count = qMin(qMin(maxSize, m_Piece), qint64(m_Data.size()) - m_At);
        if (count <= 0)
            return 0;
        std::memcpy(data, m_Data.constData() + m_At, size_t(count));
        m_At += count;
        return count;
    }
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    QByteArray m_Data;
    qint64 m_Piece;
    qint64 m_At = 0;
};
