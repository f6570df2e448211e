#pragma once

#include <QIODevice>

// A read-only device whose bytes arrive when the test feeds them, as a
// socket's do.
class FeedDevice : public QIODevice
{
public:
    FeedDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void feed(QByteArray const& bytes) { m_data.append(bytes); }
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 const n = qMin<qint64>(maxSize, m_data.size());
        memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, int(n));
        return n;
    }
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    QByteArray m_data;
};
