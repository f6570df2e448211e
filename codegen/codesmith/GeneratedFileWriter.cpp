#include "GeneratedFileWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QStringView>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LOOMWRIGHT_WIDE_COMPARE 1
#endif

namespace {

// The file that may already hold the text, read straight from the system:
// comparing an unchanged file, the usual outcome, takes an open, a stat,
// one read per piece and a close, where a buffered file asks the size twice
// and reads past the end twice.
class ExistingFile
{
public:
    explicit ExistingFile(QString const& path)
        : m_Descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status;
        if (m_Descriptor >= 0 && ::fstat(m_Descriptor, &status) == 0 && S_ISREG(status.st_mode))
            m_Size = status.st_size;
    }
    ~ExistingFile()
    {
        if (m_Descriptor >= 0)
            ::close(m_Descriptor);
    }
    ExistingFile(ExistingFile const&) = delete;
    ExistingFile& operator=(ExistingFile const&) = delete;

    bool isOpen() const { return m_Descriptor >= 0; }
    // The size of a regular file as it was when opened. Of anything else
    // (a device, a pipe) the size says nothing of what reads give: it is
    // read to its end.
    qint64 size() const { return m_Size; }

    // Reads up to `length` bytes, as many as the file has left. A read
    // that returns less than asked at or past the size the file had when
    // opened is taken as its end, without a read more that shows nothing;
    // one that stops short of that size asks again, so a file that changed
    // while read is still read to its end.
    qint64 read(char* buffer, qint64 length)
    {
        qint64 done = 0;
        while (done < length) {
            ssize_t const read = ::read(m_Descriptor, buffer + done, static_cast<size_t>(length - done));
            if (read < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            if (read == 0)
                break;
            done += read;
            m_Position += read;
            if (done < length && m_Position >= m_Size)
                break;
        }
        return done;
    }

    bool rewind()
    {
        m_Position = 0;
        return ::lseek(m_Descriptor, 0, SEEK_SET) == 0;
    }

private:
    int m_Descriptor;
    qint64 m_Size = std::numeric_limits<qint64>::max();
    qint64 m_Position = 0;
};

#if defined(LOOMWRIGHT_WIDE_COMPARE)
// Where thirty-two characters are plain ASCII and equal to the bytes, as
// in asciiPrefix below with registers twice as wide.
__attribute__((target("avx2"))) inline __m256i wideSameBytes(QChar const* text, char const* bytes)
{
    __m256i const low = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(text));
    __m256i const high = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(text + 16));
    // Packing works within each half of the registers: it gives the
    // characters' eight-byte quarters in the order 0, 2, 1, 3, and the
    // file's bytes are put in that order too.
    __m256i const file = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(bytes)), 0xd8);
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_packus_epi16(low, high), file),
        _mm256_cmpeq_epi8(_mm256_packs_epi16(low, high), file));
}

// Sixty-four characters at a time where the processor has the wide
// registers; stops at the block where they differ, for asciiPrefix to find
// the place.
__attribute__((target("avx2"))) int wideAsciiPrefix(QChar const* text, char const* bytes, int length)
{
    int done = 0;
    for (; done + 64 <= length; done += 64) {
        __m256i const same = _mm256_and_si256(
            wideSameBytes(text + done, bytes + done), wideSameBytes(text + done + 32, bytes + done + 32));
        if (_mm256_movemask_epi8(same) != -1)
            break;
    }
    return done;
}

bool hasWideRegisters()
{
    static bool const has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The length of the start of `text` that is plain ASCII and equal to the
// bytes, character for byte.
int asciiPrefix(QChar const* text, char const* bytes, int length)
{
    int done = 0;
#if defined(LOOMWRIGHT_WIDE_COMPARE)
    if (hasWideRegisters())
        done = wideAsciiPrefix(text, bytes, length);
#endif
#if defined(__SSE2__)
    // Sixteen characters packed to sixteen bytes twice, saturated as
    // unsigned and as signed numbers: the two packs agree only where a
    // character is plain ASCII, and are then its byte. Where both equal the
    // file's bytes, so do the characters.
    auto sameBytes = [text, bytes](int at) {
        __m128i const low = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text + at));
        __m128i const high = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text + at + 8));
        __m128i const file = _mm_loadu_si128(reinterpret_cast<__m128i const*>(bytes + at));
        return _mm_and_si128(
            _mm_cmpeq_epi8(_mm_packus_epi16(low, high), file), _mm_cmpeq_epi8(_mm_packs_epi16(low, high), file));
    };
    // Thirty-two at a time through the length of a file, then sixteen to
    // find where they differ.
    for (; done + 32 <= length; done += 32) {
        if (_mm_movemask_epi8(_mm_and_si128(sameBytes(done), sameBytes(done + 16))) != 0xffff)
            break;
    }
    for (; done + 16 <= length; done += 16) {
        if (_mm_movemask_epi8(sameBytes(done)) != 0xffff)
            break;
    }
#endif
    while (
        done < length && text[done].unicode() < 0x80 && text[done].unicode() == static_cast<unsigned char>(bytes[done]))
        ++done;
    return done;
}

// Whether the file holds exactly the text as UTF-8, the text converted piece
// by piece and each piece compared with as many bytes of the file: a large
// text takes no copy of its whole length, one more large block taken from
// the system and given back, page by page, every generation.
bool holdsConverted(ExistingFile& file, QString const& text)
{
    // Characters per piece; a piece of UTF-8 has at most three bytes for
    // each.
    constexpr int kPiece = 8192;
    char buffer[3 * kPiece];
    int const size = text.size();
    int offset = 0;
    for (;;) {
        int length = qMin(kPiece, size - offset);
        // A pair of surrogates is converted together.
        if (offset + length < size && text.at(offset + length - 1).isHighSurrogate())
            --length;
        QByteArray const piece = QStringView(text).mid(offset, length).toUtf8();
        if (file.read(buffer, piece.size()) != piece.size()
            || std::memcmp(buffer, piece.constData(), static_cast<size_t>(piece.size())) != 0)
            return false;
        offset += length;
        if (offset == size) {
            char more;
            return file.read(&more, 1) == 0;
        }
    }
}

// Whether the file holds exactly the text as UTF-8. Generated text is plain
// ASCII nearly always, whose UTF-8 is a byte per character: the file is read
// in large pieces (the last with a byte more, to see whether it holds more)
// and compared with the characters where they are, without a conversion.
// Anything else is compared converted.
bool holds(QString const& path, QString const& text)
{
    ExistingFile file(path);
    // Each character takes at least a byte: a shorter file cannot hold the
    // text, and need not be read.
    if (!file.isOpen() || file.size() < text.size())
        return false;
    constexpr int kPiece = 32768;
    char buffer[kPiece];
    QChar const* const characters = text.constData();
    int const size = text.size();
    int offset = 0;
    for (;;) {
        int const wanted = qMin(kPiece, size - offset + 1);
        qint64 const read = file.read(buffer, wanted);
        if (read < 0)
            return false;
        int const compared = static_cast<int>(qMin(read, qint64(size - offset)));
        int const same = asciiPrefix(characters + offset, buffer, compared);
        if (same < compared) {
            // Both plain ASCII where they first differ: the UTF-8 of the
            // text cannot be what the file holds.
            if (characters[offset + same].unicode() < 0x80 && static_cast<unsigned char>(buffer[same]) < 0x80)
                return false;
            return file.rewind() && holdsConverted(file, text);
        }
        offset += compared;
        if (offset == size)
            return read == compared;
        // The file ends before the text does.
        if (read < wanted)
            return false;
    }
}

} // namespace

GeneratedFileWriter::Result GeneratedFileWriter::write(QString const& path, QString const& text, QString* error)
{
    if (holds(path, text))
        return Result::Unchanged;
    QByteArray const bytes = text.toUtf8();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return Result::Failed;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return Result::Failed;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return Result::Failed;
    }
    return Result::Written;
}
