#pragma once

#include <cstdint>
#include <vector>

// The entropy-coded bytes of a JPEG scan: bits most significant first,
// every 0xFF data byte stuffed with a 0, a byte left open padded with ones
// before a marker.
class JpegBitWriter
{
public:
    void put(uint32_t value, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            m_byte = static_cast<uint8_t>((m_byte << 1) | ((value >> i) & 1));
            if (++m_bits == 8)
                flushByte();
        }
    }
    void align()
    {
        while (m_bits != 0)
            put(1, 1);
    }
    void marker(uint8_t code)
    {
        align();
        bytes.push_back(0xFF);
        bytes.push_back(code);
    }

    std::vector<uint8_t> bytes;

private:
    void flushByte()
    {
        bytes.push_back(m_byte);
        if (m_byte == 0xFF)
            bytes.push_back(0);
        m_byte = 0;
        m_bits = 0;
    }

    uint8_t m_byte = 0;
    int m_bits = 0;
};
