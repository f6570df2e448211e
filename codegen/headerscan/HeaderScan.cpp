/*
 * Reads a header from a device line by line and hands the annotations and enumeration values it
 * finds to an AnnotationBuilder. scanDevice cuts the input into lines, scanLine picks a LineReader
 * for ASCII bytes or for decoded UTF-16, and the reader strips comments before it looks at words.
 * An open block comment, the latest comment text and the line count pass from line to line through
 * the HeaderScan, so lines must be scanned in order. An annotation has to be complete on one line.
 */
#include "HeaderScan.h"

#include "Annotation.h"
#include "AnnotationBuilder.h"
#include "AnnotationKeyword.h"
#include "QuotedText.h"
#include "ScanLog.h"
#include "TextPool.h"

#include <MetaVariable.h>

#include <QIODevice>

#include <cstring>

namespace {

ushort unit(char c)
{
    // Through uchar, as a plain char may be signed: the byte 0xe9 would then widen to 0xffe9
    // instead of 0x00e9.
    return static_cast<uchar>(c);
}

ushort unit(QChar c)
{
    return c.unicode();
}

QString textOf(char const* text, int size)
{
    return QString::fromLatin1(text, size);
}

QString textOf(QChar const* text, int size)
{
    return QString(text, size);
}

void appendText(QString& to, char const* text, int size)
{
    to.append(QLatin1String(text, size));
}

void appendText(QString& to, QChar const* text, int size)
{
    to.append(text, size);
}

// A view owns nothing: it is good only as long as the line it points into.
QStringView viewOf(QChar const* text, int size)
{
    return QStringView(text, size);
}

QLatin1String viewOf(char const* text, int size)
{
    return QLatin1String(text, size);
}

bool isWordChar(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isStop(ushort c)
{
    return c == ',' || c == '=' || c == ')';
}

// Whether the bytes hold ASCII characters only.
bool isAscii(char const* text, qsizetype size)
{
    // The top bit of each of eight bytes: one test tells whether any of them is 0x80 or more. A
    // line of 19 bytes takes two such tests and three single bytes.
    constexpr quint64 kHighBits = 0x8080808080808080ull;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, as a line may begin at any address and a
        // quint64 needs alignment.
        std::memcpy(&word, text + i, sizeof word);
        if (word & kHighBits)
            return false;
    }
    for (; i < size; ++i) {
        if (static_cast<uchar>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// A line with other characters than ASCII, decoded as decoding the whole
// text would have decoded it: a byte order mark is dropped only at the very
// beginning of the text.
QString decodeLine(char const* text, int size, bool first)
{
    if (first)
        return QString::fromUtf8(text, size);
    // fromUtf8 drops a byte order mark at the front of whatever it is given. On a later line the
    // mark is text, so each leading one is added by hand as U+FEFF, and the rest, which no longer
    // begins with one, is decoded normally.
    QString line;
    int begin = 0;
    while (size - begin >= 3 && static_cast<uchar>(text[begin]) == 0xef && static_cast<uchar>(text[begin + 1]) == 0xbb
        && static_cast<uchar>(text[begin + 2]) == 0xbf) {
        line += QChar(0xfeff);
        begin += 3;
    }
    if (line.isEmpty())
        return QString::fromUtf8(text, size);
    return line + QString::fromUtf8(text + begin, size - begin);
}

const QLatin1String kEnum("enum");
const QLatin1String kDefine("define");

} // namespace

// Reads one line, held as ASCII bytes (char) or as UTF-16 (QChar); what
// outlasts the line is kept by the scan.
template <class Char>
class LineReader
{
public:
    LineReader(HeaderScan& scan, Char const* text, int size)
        : m_Scan(scan)
        , m_Log(scan.m_Log)
        , m_Builder(scan.m_Builder)
        , m_Text(text)
        , m_End(size)
    { }

    // Comments go first, as that step sets m_Begin and m_End and stores the comment an annotation
    // on this line takes as its description. Handling a word may move m_Pos well past it; the next
    // readWord goes on from there.
    void read()
    {
        stripComments();
        m_Pos = m_Begin;
        for (Word word = readWord(); !word.isEmpty(); word = readWord())
            handleWord(word);
        m_Scan.closeLine();
    }

private:
    // The part of a line read at a time.
    struct Word
    {
        // Counted from m_Text, not from m_Begin, so that it can index both the line and m_Latin.
        int begin = 0;
        int length = 0;
        bool isEmpty() const { return length == 0; }
    };

    ushort at(int pos) const { return unit(m_Text[pos]); }

    void stripComments();
    // The closing quote of a C character literal opened at `begin`, or
    // `begin` when none closes there.
    int characterLiteralEnd(int begin) const;

    Word readWord();
    // A word that does not reach over the stops ',', '=' and ')': names
    // and keys end where the annotation's syntax does.
    Word readWordBeforeStop();
    QString wordText(Word const& word) const { return textOf(m_Text + word.begin, word.length); }
    bool wordIs(Word const& word, QLatin1String text) const;
    // The keyword of a word; null for any other word.
    HeaderScan::Keyword const* keywordOf(Word const& word) const;

    void handleWord(Word const& word);
    void handleEnumerationWord(Word const& word);
    void handleAnnotation(HeaderScan::Keyword const& keyword);
    bool readName(int keyword, QString& name);
    void readAttributes(AnnotationAttributes& attributes);
    // A key as the attribute table keeps it: a view of ASCII bytes.
    QLatin1String keyOf(Word const& word);
    void insertValue(AnnotationAttributes& attributes, QLatin1String key, int begin, int end);
    void moveToStop();

    HeaderScan& m_Scan;
    ScanLog& m_Log;
    AnnotationBuilder& m_Builder;

    // The line after comments were stripped is [m_Begin, m_End), m_Pos the
    // first position still to be read on it.
    Char const* m_Text;
    int m_Begin = 0;
    int m_End;
    int m_Pos = 0;
    // The last stop met in the attribute list: ',', '=', ')' or 0 for the
    // end of the line.
    ushort m_Stop = 0;
    // A line of UTF-16 as bytes, for its keys, which are ASCII: every other
    // character is a '?' there.
    QByteArray m_Latin;
};

// Narrows [m_Begin, m_End) to the part that holds code and keeps the comment's text in the scan. A
// line comment or a newly opened block comment replaces the description; the further lines of a
// block are appended to it, each after a line break.
template <class Char>
void LineReader<Char>::stripComments()
{
    HeaderScan& scan = m_Scan;
    if (scan.m_InComment) {
        for (int i = m_Begin; i + 1 < m_End; ++i) {
            if (at(i) == '*' && at(i + 1) == '/') {
                scan.m_Description += QLatin1Char('\n');
                appendText(scan.m_Description, m_Text + m_Begin, i - m_Begin);
                scan.m_DescriptionFresh = true;
                scan.m_InComment = false;
                m_Begin = i + 2;
                return;
            }
        }
        scan.m_Description += QLatin1Char('\n');
        appendText(scan.m_Description, m_Text + m_Begin, m_End - m_Begin);
        scan.m_DescriptionFresh = true;
        // The whole line lies inside the comment: an empty range makes read find no word.
        m_End = m_Begin;
        return;
    }

    bool wordMet = false;
    for (int i = m_Begin; i < m_End; ++i) {
        ushort const c = at(i);
        // Every character that matters here is '/' or below; the words
        // above it only decide whether a '#' still counts.
        if (c > '/') {
            wordMet = wordMet || isWordChar(c);
            continue;
        }
        if (c == '"') {
            // Comment markers inside quoted text are text.
            wordMet = true;
            // The loop's own ++i follows, so the scan resumes exactly at the position skip
            // returned.
            i = QuotedText::skip(m_Text, i, m_End) - 1;
            continue;
        }
        if (c == '\'') {
            // A C character literal such as '"' opens no quoted text.
            int const close = characterLiteralEnd(i);
            if (close > i) {
                wordMet = true;
                i = close;
                continue;
            }
        }
        if (c == '/' && i + 1 < m_End) {
            ushort const d = at(i + 1);
            if (d == '/') {
                scan.m_Description = textOf(m_Text + i + 2, m_End - i - 2);
                scan.m_DescriptionFresh = true;
                // The code of the line ends where the comment begins, so annotations written in
                // comments are not read.
                m_End = i;
                return;
            }
            if (d == '*') {
                bool closed = false;
                for (int j = i + 2; j + 1 < m_End && !closed; ++j)
                    closed = at(j) == '*' && at(j + 1) == '/';
                scan.m_InComment = !closed;
                // Kept for finish, which reports where a comment that never closes was opened; by
                // then the log is at a later line.
                scan.m_CommentLine = m_Log.line();
                scan.m_CommentColumn = i;
                scan.m_Description = textOf(m_Text + i + 2, m_End - i - 2);
                scan.m_DescriptionFresh = true;
                m_End = i;
                return;
            }
        }
        // A '#' before any word starts a preprocessor line, which is dropped whole. The exception
        // is `#define` inside an open enumeration, whose name becomes a value. The test i + 6 <
        // m_End keeps the six letters compared below within the line.
        if (c == '#' && !wordMet) {
            bool define = m_Builder.enumerationOpen() && i + 6 < m_End;
            for (int k = 0; define && k < kDefine.size(); ++k)
                define = at(i + 1 + k) == static_cast<uchar>(kDefine.at(k).unicode());
            if (!define) {
                m_End = m_Begin;
                return;
            }
        }
        if (isWordChar(c))
            wordMet = true;
    }
}

// A plain literal such as 'x' closes two places after its opening quote. With a backslash the
// search starts at the third place, past the escaped character, so '\'' closes at its last quote
// and not at the middle one. It ends at the fifth place, enough for '\x41' or '\101'.
template <class Char>
int LineReader<Char>::characterLiteralEnd(int begin) const
{
    if (begin + 2 < m_End && at(begin + 1) != '\\' && at(begin + 2) == '\'')
        return begin + 2;
    if (begin + 1 < m_End && at(begin + 1) == '\\') {
        for (int i = begin + 3; i < m_End && i <= begin + 5; ++i) {
            if (at(i) == '\'')
                return i;
        }
    }
    return begin;
}

// An empty word means that the line is used up; this is what ends the loop in read.
template <class Char>
typename LineReader<Char>::Word LineReader<Char>::readWord()
{
    while (m_Pos < m_End && !isWordChar(at(m_Pos)))
        ++m_Pos;
    Word word;
    word.begin = m_Pos;
    while (m_Pos < m_End && isWordChar(at(m_Pos)))
        ++m_Pos;
    word.length = m_Pos - word.begin;
    return word;
}

// The word is empty when a stop comes before any word character, and m_Pos is then left on that
// stop. In `KRO_METHOD()` this keeps the ')' from being skipped in search of a name.
template <class Char>
typename LineReader<Char>::Word LineReader<Char>::readWordBeforeStop()
{
    while (m_Pos < m_End && !isWordChar(at(m_Pos)) && !isStop(at(m_Pos)))
        ++m_Pos;
    Word word;
    word.begin = m_Pos;
    while (m_Pos < m_End && isWordChar(at(m_Pos)))
        ++m_Pos;
    word.length = m_Pos - word.begin;
    return word;
}

template <class Char>
bool LineReader<Char>::wordIs(Word const& word, QLatin1String text) const
{
    if (word.length != text.size())
        return false;
    for (int i = 0; i < word.length; ++i) {
        if (at(word.begin + i) != static_cast<uchar>(text.data()[i]))
            return false;
    }
    return true;
}

template <class Char>
HeaderScan::Keyword const* LineReader<Char>::keywordOf(Word const& word) const
{
    // Every keyword begins with KRO_; most words do not.
    if (word.length < 5 || at(word.begin) != 'K' || at(word.begin + 1) != 'R' || at(word.begin + 2) != 'O'
        || at(word.begin + 3) != '_')
        return nullptr;
    // The whole word is compared, so a word that merely shares the prefix with a keyword yields
    // null and is handled like ordinary text.
    for (HeaderScan::Keyword const& keyword : m_Scan.m_Keywords) {
        if (wordIs(word, QLatin1String(keyword.bytes.constData(), keyword.bytes.size())))
            return &keyword;
    }
    return nullptr;
}

template <class Char>
void LineReader<Char>::handleWord(Word const& word)
{
    if (HeaderScan::Keyword const* keyword = keywordOf(word))
        handleAnnotation(*keyword);
    else
        handleEnumerationWord(word);
}

template <class Char>
void LineReader<Char>::handleEnumerationWord(Word const& word)
{
    if (!m_Builder.enumerationOpen())
        return;
    // In `enum Color {` the next word is the enumeration's own name; reading it here keeps it from
    // becoming a value.
    if (wordIs(word, kEnum)) {
        readWord();
        return;
    }
    // Only the name after define counts. The rest of the line is its replacement text, and words
    // in it would otherwise be entered as values.
    if (wordIs(word, kDefine)) {
        Word const name = readWord();
        if (!name.isEmpty())
            m_Builder.appendEnumerationValue(wordText(name));
        m_Pos = m_End;
        return;
    }
    m_Builder.appendEnumerationValue(wordText(word));
    // Skips the initializer: `Red = Base + 1, Green` gives Red and Green but not Base or 1.
    // Without a further comma the rest of the line is passed over.
    while (m_Pos < m_End && at(m_Pos) != ',')
        ++m_Pos;
}

// Reads the parentheses of a keyword, passes the result to the builder and reports the keys left
// over. When a parenthesis is missing, m_Pos has reached the end of the line, so nothing is
// applied and read stops as well.
template <class Char>
void LineReader<Char>::handleAnnotation(HeaderScan::Keyword const& keyword)
{
    while (m_Pos < m_End && at(m_Pos) != '(')
        ++m_Pos;
    if (m_Pos >= m_End) {
        m_Log.error(QStringLiteral("Expected '('"), m_Pos);
        return;
    }
    ++m_Pos;

    Annotation annotation(&m_Scan.m_Pool);
    annotation.keyword = keyword.id;
    annotation.keywordText = keyword.text;
    // The result is not looked at: a refused name has been logged, and reading goes on so that the
    // rest of the annotation is consumed too.
    readName(keyword.id, annotation.name);
    readAttributes(annotation.attributes);

    // After a faulty attribute list m_Stop is 0, and the ')' is searched for from where reading
    // broke off. In `KRO_PARAMETER(x, =3)` the error is logged and x is still applied, without
    // attributes.
    if (m_Stop != ')') {
        while (m_Pos < m_End && at(m_Pos) != ')')
            ++m_Pos;
        if (m_Pos >= m_End) {
            m_Log.error(QStringLiteral("Expected ')'"), m_Pos);
            return;
        }
    }
    ++m_Pos;

    // Either the comment at the end of this line or the one carried over from the line before;
    // several annotations on one line share it.
    annotation.description = m_Scan.m_Description;
    annotation.column = m_Pos;
    m_Builder.apply(annotation);

    // Must come after apply: the keys still in the table at this point are the ones reported as
    // unknown.
    if (annotation.attributes.isEmpty())
        return;
    for (auto const& leftover : annotation.attributes.leftovers()) {
        m_Log.warning(
            QStringLiteral("Unknown parameter '%1' (value '%2')").arg(leftover.first, leftover.second.toString()), 0);
    }
}

// Finds the name at the start of the parentheses and leaves m_Pos behind it, before the first
// stop. Problems are logged here; false tells that one was.
template <class Char>
bool LineReader<Char>::readName(int keyword, QString& name)
{
    if (keyword == KeywordEnd)
        return true;

    TextPool& pool = m_Scan.m_Pool;
    // A type's name is more than one word: all text up to the first stop is taken, so `unsigned
    // int` or `QVector<int>` stays in one piece, while a comma ends it.
    if (keyword == KeywordType) {
        while (m_Pos < m_End && !isWordChar(at(m_Pos)) && !isStop(at(m_Pos)))
            ++m_Pos;
        int const begin = m_Pos;
        while (m_Pos < m_End && !isStop(at(m_Pos)))
            ++m_Pos;
        name = pool.standardType(viewOf(m_Text + begin, m_Pos - begin));
    } else {
        Word const word = readWordBeforeStop();
        // The names of members repeat from object to object.
        name = isObjectKeyword(keyword) ? wordText(word) : pool.intern(viewOf(m_Text + word.begin, word.length));
        if (keyword != KeywordEnum && name.startsWith(QLatin1Char('_'))) {
            m_Log.error(QStringLiteral("Name '%1' cannot begin with reserved underscore character").arg(name), m_Pos);
            return false;
        }
        // A word changes under the symbol standardisation only when it
        // begins with a digit.
        if (!word.isEmpty() && at(word.begin) >= '0' && at(word.begin) <= '9')
            name = MetaVariable::standardizeSymbol(name);
        // Names written with a leading underscore were refused above, so one found here was put
        // there by the standardisation. Enumerations are exempt from both tests.
        if (keyword != KeywordEnum && name.startsWith(QLatin1Char('_'))) {
            m_Log.error(QStringLiteral("Name '%1' cannot begin with invalid character").arg(name), m_Pos);
            return false;
        }
    }
    if (name.isEmpty()) {
        m_Log.error(QStringLiteral("Expected name"), m_Pos);
        return false;
    }
    return true;
}

// Leaves m_Pos on the stop, not behind it: a second call in place changes nothing, and the caller
// steps over the stop itself.
template <class Char>
void LineReader<Char>::moveToStop()
{
    while (m_Pos < m_End && !isStop(at(m_Pos)))
        ++m_Pos;
    m_Stop = m_Pos < m_End ? at(m_Pos) : 0;
}

template <>
QLatin1String LineReader<char>::keyOf(Word const& word)
{
    // No copy is needed: the annotation lives only within handleAnnotation, and the line's bytes
    // stay in place until the line is read.
    return QLatin1String(m_Text + word.begin, word.length);
}

template <>
QLatin1String LineReader<QChar>::keyOf(Word const& word)
{
    // Made once per line, at the first key, and not changed afterwards, as keys already in the
    // table point into it. It starts at m_Text and has one byte for each UTF-16 unit, so a word's
    // position fits both.
    if (m_Latin.isEmpty())
        m_Latin = QStringView(m_Text, m_End).toLatin1();
    return QLatin1String(m_Latin.constData() + word.begin, word.length);
}

template <>
void LineReader<char>::insertValue(AnnotationAttributes& attributes, QLatin1String key, int begin, int end)
{
    attributes.insertView(key, QLatin1String(m_Text + begin, end - begin));
}

template <>
void LineReader<QChar>::insertValue(AnnotationAttributes& attributes, QLatin1String key, int begin, int end)
{
    // The value is taken from the UTF-16 text and not from m_Latin, where characters beyond
    // Latin-1 are lost.
    attributes.insertText(key, QString(m_Text + begin, end - begin));
}

// Each turn of the loop starts with m_Pos on the stop held in m_Stop. For `(speed, Min=0, Hidden)`
// the first ',' leads to the key Min, its '=' to the value 0, the next ',' to Hidden, stored as a
// bare key, and the ')' ends the loop. Every error leaves m_Stop at 0, which sends
// handleAnnotation looking for the ')'.
template <class Char>
void LineReader<Char>::readAttributes(AnnotationAttributes& attributes)
{
    moveToStop();
    while (m_Stop != ')') {
        if (m_Stop != ',') {
            m_Stop = 0;
            m_Log.error(QStringLiteral("Expected ')' or ','"), m_Pos);
            return;
        }
        ++m_Pos;
        Word const keyWord = readWordBeforeStop();
        if (keyWord.isEmpty()) {
            // The search for the closing parenthesis starts here.
            m_Stop = 0;
            m_Log.error(QStringLiteral("Expected identifier"), m_Pos);
            return;
        }
        QLatin1String const key = keyOf(keyWord);
        moveToStop();
        if (m_Stop != '=') {
            // The stop is not stepped over here; the head of the loop decides whether it is a ',',
            // the closing ')' or an error.
            attributes.insertBare(key);
            continue;
        }
        ++m_Pos;
        while (m_Pos < m_End && (at(m_Pos) == ' ' || at(m_Pos) == '\t' || at(m_Pos) == '\r' || at(m_Pos) == '\n'))
            ++m_Pos;
        if (m_Pos >= m_End) {
            m_Stop = 0;
            m_Log.error(QStringLiteral("Unexpected end of line"), m_Pos);
            return;
        }
        if (at(m_Pos) == '"') {
            // Most quoted values hold no escape: they are read in place.
            int close = m_Pos + 1;
            while (close < m_End && at(close) != '"' && at(close) != '\\')
                ++close;
            if (close < m_End && at(close) == '"') {
                insertValue(attributes, key, m_Pos + 1, close);
                m_Pos = close + 1;
            } else {
                // A backslash or a missing closing quote ends up here. The text is built in a
                // string of its own, so the table gets it by insertText and not as a view of the
                // line.
                QString text;
                bool closed = false;
                m_Pos = QuotedText::read(m_Text, m_Pos, m_End, text, closed);
                attributes.insertText(key, text);
            }
            // Whatever stands between the closing quote and the next stop is ignored. Stops inside
            // the quotes have been passed already, so a quoted value may contain them.
            moveToStop();
        } else {
            // An unquoted value runs up to the next stop, so a value with ',', '=' or ')' in it
            // has to be quoted.
            int const begin = m_Pos;
            moveToStop();
            insertValue(attributes, key, begin, m_Pos);
        }
    }
}

HeaderScan::HeaderScan(QHash<QString, int> const& keywords, AnnotationBuilder& builder, ScanLog& log, TextPool& pool)
    : m_Builder(builder)
    , m_Log(log)
    , m_Pool(pool)
{
    m_Keywords.reserve(static_cast<size_t>(keywords.size()));
    // Each keyword is kept twice: as bytes to compare with the words of a line, and as text for
    // the annotation. The arbitrary order of the hash does no harm, as whole words are compared
    // and its keys are unique.
    for (auto it = keywords.constBegin(); it != keywords.constEnd(); ++it)
        m_Keywords.push_back({it.key().toLatin1(), it.key(), it.value()});
}

// Returns false when the device fails. Lines scanned up to then have already reached the builder,
// and finish is not called.
bool HeaderScan::scanDevice(QIODevice& device)
{
    // The header is read in pieces that stay in the processor's caches
    // while their lines are scanned; a longer line makes room for itself.
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray buffer(kPiece, Qt::Uninitialized);
    // The buffer holds [0, filled); [begin, filled) is not scanned yet and
    // [begin, searched) holds no line break.
    qsizetype filled = 0;
    qsizetype begin = 0;
    qsizetype searched = 0;
    bool more = true;
    while (more) {
        // Moves the unfinished line to the front, so that the whole buffer is free behind it. The
        // ranges may overlap, hence memmove.
        if (begin > 0) {
            std::memmove(buffer.data(), buffer.constData() + begin, static_cast<size_t>(filled - begin));
            filled -= begin;
            searched -= begin;
            begin = 0;
        }
        // Only a single line filling the whole buffer gets here. Without new room the read would
        // ask for 0 bytes, and its 0 would be taken for the end of the input.
        if (filled == buffer.size())
            buffer.resize(2 * buffer.size());
        char* const piece = buffer.data() + filled;
        qint64 got = device.read(piece, buffer.size() - filled);
        if (got < 0)
            return false;
        more = got > 0;
        // The text ends at its first NUL character, as a C string does.
        if (void const* nul = std::memchr(piece, 0, static_cast<size_t>(got))) {
            got = static_cast<char const*>(nul) - piece;
            more = false;
        }
        filled += got;
        char const* const text = buffer.constData();
        // Starts at searched, not at begin, so a long line that arrives in several pieces is not
        // searched from its start after every read.
        while (void const* newline = std::memchr(text + searched, '\n', static_cast<size_t>(filled - searched))) {
            qsizetype const end = static_cast<char const*>(newline) - text;
            scanLine(text + begin, static_cast<int>(end - begin));
            begin = end + 1;
            searched = begin;
        }
        searched = filled;
    }
    // The last line, when no line break ends it.
    if (begin < filled)
        scanLine(buffer.constData() + begin, static_cast<int>(filled - begin));
    finish();
    return true;
}

void HeaderScan::scanLine(char const* text, int size)
{
    // Lines ending in CR LF were cut at the LF; the CR left over is no part of the text.
    if (size > 0 && text[size - 1] == '\r')
        --size;
    m_Log.setLine(m_Line);
    if (isAscii(text, size)) {
        LineReader<char>(*this, text, size).read();
    } else {
        // The reader only points into the decoded text, so the string has to stay alive until read
        // returns.
        QString const decoded = decodeLine(text, size, m_Line == 0);
        LineReader<QChar>(*this, decoded.constData(), decoded.size()).read();
    }
    ++m_Line;
}

void HeaderScan::finish()
{
    if (m_InComment) {
        m_Log.warningAt(
            QStringLiteral("Comment is not closed; nothing after it is read"), m_CommentLine, m_CommentColumn);
    }
}

void HeaderScan::closeLine()
{
    if (m_DescriptionFresh)
        m_DescriptionFresh = false;
    else
        m_Description = QString();
}
