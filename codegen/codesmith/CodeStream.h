#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringBuilder>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Collects generated code: the shape of a QTextStream on a QString
// (character strings are Latin-1, numbers in the C locale), without its
// formatting and buffering, which generated code never uses. A generation
// writes tens of thousands of small pieces, so they go into a buffer of its
// own that grows rarely and takes each piece without a call into QString.
class CodeStream
{
public:
    CodeStream() = default;
    CodeStream(CodeStream const&) = delete;
    CodeStream& operator=(CodeStream const&) = delete;

    // Room for a text of about this many characters.
    void reserve(int length)
    {
        if (length > m_Capacity - m_Size)
            grow(length);
    }

    // Room for `length` units, which the caller writes in place and then
    // keeps with wrote(length): for a few pieces written together, such as
    // the head of a statement, in one step rather than one call each.
    ushort* room(int length)
    {
        if (length > m_Capacity - m_Size)
            grow(length);
        return m_Data + m_Size;
    }
    void wrote(int length) { m_Size += length; }

    // The text written so far; the stream is empty afterwards.
    QString take()
    {
        m_Text.resize(m_Size);
        QString text = std::move(m_Text);
        m_Text = QString();
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
        return text;
    }

    CodeStream& operator<<(QString const& text)
    {
        append(reinterpret_cast<ushort const*>(text.constData()), text.size());
        return *this;
    }
    CodeStream& operator<<(QStringView text)
    {
        append(reinterpret_cast<ushort const*>(text.data()), static_cast<int>(text.size()));
        return *this;
    }
    CodeStream& operator<<(QLatin1String text)
    {
        appendLatin1(text.data(), text.size());
        return *this;
    }
    // A string literal's length is known where it is written.
    template <size_t N>
    CodeStream& operator<<(char const (&text)[N])
    {
        appendLatin1(text, static_cast<int>(N - 1));
        return *this;
    }
    template <typename Text, std::enable_if_t<std::is_same<Text, char const*>::value, int> = 0>
    CodeStream& operator<<(Text text)
    {
        appendLatin1(text, static_cast<int>(std::strlen(text)));
        return *this;
    }
    CodeStream& operator<<(char c)
    {
        appendUnit(static_cast<uchar>(c));
        return *this;
    }
    CodeStream& operator<<(QChar c)
    {
        appendUnit(c.unicode());
        return *this;
    }
    CodeStream& operator<<(QLatin1Char c)
    {
        appendUnit(static_cast<uchar>(c.toLatin1()));
        return *this;
    }
    template <typename A, typename B>
    CodeStream& operator<<(QStringBuilder<A, B> const& text)
    {
        return *this << QString(text);
    }
    // In decimal, as QString::number writes it, straight into the text.
    template <typename Number, typename = std::enable_if_t<std::is_integral<Number>::value>>
    CodeStream& operator<<(Number number)
    {
        bool negative = false;
        if constexpr (std::is_signed<Number>::value)
            negative = number < 0;
        unsigned long long magnitude
            = negative ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
        char digits[24];
        char* const end = digits + sizeof digits;
        char* first = end;
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            *--first = '-';
        appendLatin1(first, static_cast<int>(end - first));
        return *this;
    }

private:
    void append(ushort const* text, int length)
    {
        if (length > m_Capacity - m_Size)
            grow(length);
        char* const out = reinterpret_cast<char*>(m_Data + m_Size);
        char const* const in = reinterpret_cast<char const*>(text);
        size_t const bytes = sizeof(ushort) * static_cast<size_t>(length);
        // Most texts written are indentations, names and types of up to
        // sixteen characters: copied in two overlapping steps in place.
        if (bytes >= 8 && bytes <= 16) {
            quint64 first, last;
            std::memcpy(&first, in, 8);
            std::memcpy(&last, in + bytes - 8, 8);
            std::memcpy(out, &first, 8);
            std::memcpy(out + bytes - 8, &last, 8);
        } else if (bytes >= 4 && bytes < 8) {
            quint32 first, last;
            std::memcpy(&first, in, 4);
            std::memcpy(&last, in + bytes - 4, 4);
            std::memcpy(out, &first, 4);
            std::memcpy(out + bytes - 4, &last, 4);
        } else if (bytes == 2) {
            std::memcpy(out, in, 2);
        } else if (bytes > 16 && bytes <= 32) {
            char first[16], last[16];
            std::memcpy(first, in, 16);
            std::memcpy(last, in + bytes - 16, 16);
            std::memcpy(out, first, 16);
            std::memcpy(out + bytes - 16, last, 16);
        } else if (bytes != 0) {
            // Nothing is copied for an empty text: an empty stream and an
            // empty text may both be without storage, and memcpy takes no
            // null pointers even for no bytes.
            std::memcpy(out, in, bytes);
        }
        m_Size += length;
    }
    void appendLatin1(char const* text, int length)
    {
        if (length > m_Capacity - m_Size)
            grow(length);
        ushort* out = m_Data + m_Size;
        int i = 0;
#ifdef __SSE2__
        // Most of the text is character strings of the generator's own: they
        // are widened eight or sixteen characters at a time, the last few in
        // two overlapping steps of four, reading and writing only within
        // the string and the room made for it.
        __m128i const zero = _mm_setzero_si128();
        for (; i + 16 <= length; i += 16) {
            __m128i const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
        }
        if (i + 8 <= length) {
            __m128i const bytes = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(text + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
            i += 8;
        }
        if (i + 4 <= length) {
            widenFour(text + i, out + i);
            widenFour(text + length - 4, out + length - 4);
            i = length;
        }
#endif
        for (; i < length; ++i)
            out[i] = static_cast<uchar>(text[i]);
        m_Size += length;
    }
#ifdef __SSE2__
    static void widenFour(char const* text, ushort* out)
    {
        int bytes;
        std::memcpy(&bytes, text, sizeof bytes);
        __m128i const wide = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), wide);
    }
#endif
    void appendUnit(ushort unit)
    {
        if (m_Size == m_Capacity)
            grow(1);
        m_Data[m_Size++] = unit;
    }
    // Room for `length` more units at least, and as many again as there are.
    // The text is as long as its room: what lies beyond what was written is
    // not yet written.
    void grow(int length)
    {
        m_Capacity = std::max(2 * m_Capacity, m_Size + length);
        m_Text.resize(m_Capacity);
        m_Data = m_Text.data() ? reinterpret_cast<ushort*>(m_Text.data()) : nullptr;
    }

    QString m_Text;
    // Where the units of m_Text lie, and how many were written.
    ushort* m_Data = nullptr;
    int m_Size = 0;
    int m_Capacity = 0;
};
