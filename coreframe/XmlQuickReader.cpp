/*
 * Parses UTF-8 XML straight into the elements of an XmlDocument, for a plain subset of XML, and
 * returns false without a message for what lies outside it. run takes the parts in order: byte
 * order mark, declaration, prolog, root content, and what follows the root. Each item goes through
 * attempt, which reads it again from its start after a refill when the buffer ended inside it. The
 * item methods therefore add nodes and text to the document only once the item is known to be
 * whole. m_Current is the innermost open element, to which new children and text go, and m_Depth
 * follows it.
 */
#include "XmlQuickReader.h"

#include "HexDigit.h"
#include "XmlDocument.h"

#include <QIODevice>

#include <cstring>
#include <vector>

namespace {

// Longest ASCII text, in bytes, that makeString shares through intern.
constexpr int kShortText = 8;
// Read from a device in pieces of this size, so that a large document never
// needs a buffer of its own size.
constexpr size_t kChunk = 256 * 1024;

// The carriage return is left out on purpose of the line-end rules: readText, readAttributeValue
// and validText refuse it too, so a document with CR LF line ends is declined.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// These two sets must not grow wider than the ASCII sets in XmlNames.cpp, because readElement
// marks names as valid on the strength of them without asking XmlNames.
bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters XML 1.0 allows.
bool isXmlChar(uint code)
{
    if (code < 0x20)
        return code == 0x9 || code == 0xA || code == 0xD;
    if (code <= 0xD7FF)
        return true;
    if (code >= 0xE000 && code <= 0xFFFD)
        return true;
    return code >= 0x10000 && code <= 0x10FFFF;
}

// Takes a code that isXmlChar accepted. Codes beyond 0xFFFF become two UTF-16 units: 0x1F600 gives
// 0xD83D and 0xDE00.
void appendCode(QString& out, uint code)
{
    if (code >= 0x10000) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(static_cast<ushort>(code));
    }
}

} // namespace

// One reader serves one document: read sets the buffer pointers but does not reset the line count,
// the depth or the current element.
XmlQuickReader::XmlQuickReader(XmlDocument& document)
    : m_Document(document)
{ }

// Works in the caller's bytes without a copy. With m_Eof set from the start, refill returns at
// once and neither the device nor the storage is touched.
bool XmlQuickReader::read(QByteArray const& data)
{
    m_Pos = m_Counted = m_ColumnFrom = data.constData();
    m_End = m_Pos + data.size();
    m_Eof = true;
    return run();
}

// The buffer starts out empty; the first refill in run brings in the first bytes.
bool XmlQuickReader::read(QIODevice* device)
{
    m_Device = device;
    m_Storage.resize(kChunk);
    m_Pos = m_End = m_Counted = m_ColumnFrom = m_Storage.data();
    m_Eof = false;
    return run();
}

// Drops what lies before keepFrom, moves the rest to the front of the buffer and reads more behind
// it. Pointers and views into the buffer are invalid afterwards; m_Pos then stands at the kept
// item's first byte.
bool XmlQuickReader::refill(char const* keepFrom)
{
    if (m_Eof)
        return false;
    // Bring the line count up to what is kept, then move it to the front.
    advancePosition(keepFrom);
    size_t const kept = static_cast<size_t>(m_End - keepFrom);
    size_t const offset = static_cast<size_t>(keepFrom - m_Storage.data());
    // Only an item that starts at the front and fills the whole buffer makes it grow: an item of
    // 300 KB in the 256 KB buffer leads to 512 KB. Otherwise moving the item forward frees enough
    // room to read on.
    if (offset == 0 && kept == m_Storage.size())
        m_Storage.resize(m_Storage.size() * 2); // one item larger than the buffer
    else if (kept > 0)
        std::memmove(m_Storage.data(), keepFrom, kept);
    m_Pos = m_Counted = m_ColumnFrom = m_Storage.data();
    m_End = m_Pos + kept;
    // There is room for at least one byte here, so a result of 0 cannot come from asking for
    // nothing.
    qint64 const got = m_Device->read(const_cast<char*>(m_End), static_cast<qint64>(m_Storage.size() - kept));
    if (got <= 0)
        m_Eof = true;
    else
        m_End += got;
    // True even when nothing was read: the caller must look at the data once more now that m_Eof
    // is set, as a short document is accepted only then. The next call returns false.
    return true;
}

template <class Read>
bool XmlQuickReader::attempt(Read read)
{
    // An item cut off at the end of the buffer is read again with more data;
    // items leave nothing behind until they succeed.
    for (;;) {
        // Taken anew in each round, because refill moves the item within the buffer.
        char const* const start = m_Pos;
        if (read())
            return true;
        // A false result does not tell a cut-off item from a refused one, so both are tried again
        // until the input ends. m_Declined ends this early where more data cannot help.
        if (m_Declined || !refill(start))
            return false;
    }
}

// Returns true only when the input ends after a complete root element. On false, the elements read
// so far are still in the document; nothing here removes them.
bool XmlQuickReader::run()
{
    // A byte order mark of UTF-8 is allowed; it counts as no column.
    while (m_End - m_Pos < 3 && refill(m_Pos)) { }
    if (startsWith("\xEF\xBB\xBF"))
        m_Pos += 3;
    m_Counted = m_ColumnFrom = m_Pos;
    bool const declared = attempt([this] {
        // Six bytes are needed to tell a declaration, "<?xml" and a blank, from something like
        // "<?xml-stylesheet". Without a declaration nothing is consumed and the prolog loop goes
        // on from here.
        if (m_End - m_Pos < 6 && !m_Eof)
            return false;
        if (startsWith("<?xml") && m_Pos + 5 < m_End && isBlank(m_Pos[5]))
            return readDeclaration();
        return true;
    });
    if (!declared)
        return false;

    // Up to the root element: blanks and comments.
    while (!m_Current && !m_RootDone) {
        skipBlanks();
        if (m_Pos >= m_End) {
            if (!refill(m_Pos))
                return false;
            continue;
        }
        // The loop ends when readElement either opens the root or, for a root without content,
        // sets m_RootDone directly.
        if (!attempt([this] { return readPrologItem(); }))
            return false;
    }
    while (!m_RootDone) {
        if (m_Pos >= m_End) {
            if (!refill(m_Pos))
                return false;
            continue;
        }
        bool const ok
            = *m_Pos == '<' ? attempt([this] { return readMarkup(); }) : attempt([this] { return readText(); });
        if (!ok)
            return false;
    }
    // After the root: blanks and comments only.
    for (;;) {
        skipBlanks();
        if (m_Pos >= m_End) {
            if (m_Eof)
                return true;
            // The result is not needed: if nothing came, m_Eof is now set and the next round
            // returns true.
            refill(m_Pos);
            continue;
        }
        if (!attempt([this] { return startsWith("<!--") && readComment(); }))
            return false;
    }
}

bool XmlQuickReader::readPrologItem()
{
    // A comment start cut off after "<!" or "<!-" is refused below as a document type would be,
    // and recognized when attempt comes back with more data.
    if (startsWith("<!--"))
        return readComment();
    // A document type or a processing instruction: declined.
    if (m_End - m_Pos < 2 || m_Pos[0] != '<' || m_Pos[1] == '!' || m_Pos[1] == '?')
        return false;
    return readElement();
}

bool XmlQuickReader::readMarkup()
{
    if (m_End - m_Pos < 2)
        return false;
    char const next = m_Pos[1];
    if (next == '/')
        return readEndTag();
    // A cut-off "<!-" goes to readCData, fails there and is read again after the refill.
    if (next == '!')
        return startsWith("<!--") ? readComment() : readCData();
    return readElement();
}

bool XmlQuickReader::startsWith(char const* text) const
{
    size_t const length = std::strlen(text);
    return static_cast<size_t>(m_End - m_Pos) >= length && std::memcmp(m_Pos, text, length) == 0;
}

void XmlQuickReader::skipBlanks()
{
    while (m_Pos < m_End && isBlank(*m_Pos))
        ++m_Pos;
}

bool XmlQuickReader::readDeclaration()
{
    // The caller has already matched "<?xml" and the blank after it.
    m_Pos += 5;
    // version (required, 1.0), then encoding (UTF-8 only) and standalone.
    int index = 0;
    for (;;) {
        skipBlanks();
        if (startsWith("?>")) {
            m_Pos += 2;
            return index > 0;
        }
        std::string_view name;
        if (!readName(name))
            return false;
        skipBlanks();
        if (m_Pos >= m_End || *m_Pos != '=')
            return false;
        ++m_Pos;
        skipBlanks();
        if (m_Pos >= m_End || (*m_Pos != '"' && *m_Pos != '\''))
            return false;
        char const quote = *m_Pos++;
        char const* const start = m_Pos;
        while (m_Pos < m_End && *m_Pos != quote)
            ++m_Pos;
        if (m_Pos >= m_End)
            return false;
        // Lower case lets "UTF-8" and "utf-8" both pass. Other encodings are refused because the
        // rest of the reader takes the bytes as UTF-8.
        QByteArray const value = QByteArray(start, static_cast<int>(m_Pos - start)).toLower();
        ++m_Pos;
        // index tells how far the fixed order has come: version must be first, encoding may only
        // follow it directly, and standalone may follow either. Without a version, index stays 0
        // and the closing "?>" is refused.
        if (index == 0 && name == "version" && value == "1.0")
            index = 1;
        else if (index == 1 && name == "encoding" && (value == "utf-8" || value == "utf8"))
            index = 2;
        else if (index >= 1 && name == "standalone" && (value == "yes" || value == "no"))
            index = 3;
        else
            return false;
        if (m_Pos < m_End && !isBlank(*m_Pos) && *m_Pos != '?')
            return false;
    }
}

// The view points into the buffer. A name that reaches the end of the buffer may be cut short and
// is still returned; callers must then ask for a further character, which fails and has the whole
// item read again.
bool XmlQuickReader::readName(std::string_view& name)
{
    char const* const start = m_Pos;
    if (m_Pos >= m_End || !isNameStart(*m_Pos))
        return false;
    ++m_Pos;
    while (m_Pos < m_End && isNameChar(*m_Pos))
        ++m_Pos;
    // A colon or a character beyond ASCII: declined.
    if (m_Pos < m_End && (*m_Pos == ':' || static_cast<unsigned char>(*m_Pos) >= 0x80))
        return false;
    name = std::string_view(start, static_cast<size_t>(m_Pos - start));
    return true;
}

QString const* XmlQuickReader::intern(std::string_view text)
{
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // m_Recent is a small table in front of m_Strings with one slot per hash remainder. Two texts
    // that share a slot merely displace each other, which is why the key is compared before the
    // slot is used.
    Slot& slot = m_Recent[hash % (sizeof(m_Recent) / sizeof(m_Recent[0]))];
    if (slot.value && slot.key == text)
        return slot.value;
    auto found = m_Strings.find(text);
    if (found == m_Strings.end()) {
        // The key is kept apart: the buffer it was read from is reused.
        m_Keys.emplace_back(text);
        // Latin-1 decoding is right because callers pass ASCII only. The document owns the string,
        // so the pointer outlasts this reader.
        QString const* stored = m_Document.keep(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
        found = m_Strings.emplace(m_Keys.back(), stored).first;
    }
    // The key must come from the map: `text` points into the buffer, whose bytes change at the
    // next refill.
    slot.key = found->first;
    slot.value = found->second;
    return slot.value;
}

bool XmlQuickReader::readElement()
{
    // Too deep: the stream reader gives the message.
    if (m_Depth >= XmlDocument::MaxDepth) {
        // More data cannot make the element less deep, so attempt is told to give up at once.
        m_Declined = true;
        return false;
    }
    ++m_Pos; // '<'
    std::string_view name;
    if (!readName(name))
        return false;
    // Attributes are gathered first, so that each element's lie together.
    thread_local std::vector<std::pair<std::string_view, QString>> attributes;
    attributes.clear();
    bool empty = false;
    for (;;) {
        char const* const beforeBlanks = m_Pos;
        skipBlanks();
        if (m_Pos >= m_End)
            return false;
        if (*m_Pos == '>') {
            ++m_Pos;
            break;
        }
        if (*m_Pos == '/') {
            if (m_Pos + 1 >= m_End || m_Pos[1] != '>')
                return false;
            m_Pos += 2;
            empty = true;
            break;
        }
        // Attributes are separated by blanks.
        if (m_Pos == beforeBlanks)
            return false;
        std::string_view attributeName;
        if (!readName(attributeName))
            return false;
        // A repeated attribute name is an error in XML, so the document is refused.
        for (auto const& attribute : attributes) {
            if (attribute.first == attributeName)
                return false;
        }
        skipBlanks();
        if (m_Pos >= m_End || *m_Pos != '=')
            return false;
        ++m_Pos;
        skipBlanks();
        QString value;
        if (!readAttributeValue(value))
            return false;
        attributes.emplace_back(attributeName, std::move(value));
    }

    int line = 0;
    int column = 0;
    // From here on nothing may fail: the count has moved past the start of this item, and a retry
    // from that start would need it to go back. m_Pos now stands just behind the tag's '>'.
    position(line, column);
    XmlElement* element = m_Document.newElement(intern(name), line, column);
    // readName takes ASCII names of the form XmlNames accepts at once.
    element->m_NamesValid = true;
    int const count = static_cast<int>(attributes.size());
    element->m_AttributeCount = count;
    element->m_Attributes = m_Document.newAttributes(count);
    for (int i = 0; i < count; ++i) {
        element->m_Attributes[i].name = intern(attributes[static_cast<size_t>(i)].first);
        element->m_Attributes[i].value = std::move(attributes[static_cast<size_t>(i)].second);
    }
    // For the first element m_Current is null, which makes it the root.
    m_Document.append(m_Current, element);
    // An element without content is closed at once and so never becomes m_Current; as the root it
    // ends the document's content.
    if (empty) {
        if (!m_Current)
            m_RootDone = true;
    } else {
        m_Current = element;
        ++m_Depth;
    }
    return true;
}

bool XmlQuickReader::readEndTag()
{
    m_Pos += 2; // "</"
    std::string_view name;
    if (!readName(name) || !m_Current)
        return false;
    // Open names consist of ASCII characters, since readName gave them, so one byte can be
    // compared with one UTF-16 unit without decoding the end tag's name.
    QString const& open = *m_Current->m_Name;
    if (open.size() != static_cast<int>(name.size()))
        return false;
    for (int i = 0; i < open.size(); ++i) {
        if (open.at(i).unicode() != static_cast<unsigned char>(name[static_cast<size_t>(i)]))
            return false;
    }
    skipBlanks();
    if (m_Pos >= m_End || *m_Pos != '>')
        return false;
    ++m_Pos;
    // The root has no parent, so closing it leaves m_Current null and ends the main loop of run.
    m_Current = m_Current->m_Parent;
    --m_Depth;
    if (!m_Current)
        m_RootDone = true;
    return true;
}

// The caller has matched "<!--". The text is checked although it is dropped, so that a character
// XML forbids is refused inside comments too. A comment ending in "--->" is refused, as its first
// two dashes are not followed by '>'.
bool XmlQuickReader::readComment()
{
    m_Pos += 4; // "<!--"
    char const* const start = m_Pos;
    for (;;) {
        char const* dash = static_cast<char const*>(std::memchr(m_Pos, '-', static_cast<size_t>(m_End - m_Pos)));
        if (!dash || dash + 1 >= m_End)
            return false;
        if (dash[1] == '-') {
            // "--" may only close the comment.
            if (dash + 2 >= m_End || dash[2] != '>')
                return false;
            if (!validText(start, dash))
                return false;
            m_Pos = dash + 3;
            return true;
        }
        m_Pos = dash + 1;
    }
}

bool XmlQuickReader::readCData()
{
    if (!startsWith("<![CDATA[") || !m_Current)
        return false;
    m_Pos += 9;
    char const* const start = m_Pos;
    for (;;) {
        char const* bracket = static_cast<char const*>(std::memchr(m_Pos, ']', static_cast<size_t>(m_End - m_Pos)));
        if (!bracket || bracket + 2 >= m_End)
            return false;
        if (bracket[1] == ']' && bracket[2] == '>') {
            if (!validText(start, bracket))
                return false;
            // Kept whatever it holds, blanks only included.
            m_Document.appendText(m_Current, QString::fromUtf8(start, static_cast<int>(bracket - start)));
            m_Pos = bracket + 3;
            return true;
        }
        // Moves on by one byte only, since the closing brackets may overlap others: for "a]]]>"
        // the first bracket does not match, the second does, and the text is "a]".
        m_Pos = bracket + 1;
    }
}

// Text counts as whole only when the next '<' is in the buffer. Until then nothing is appended, so
// a run of blanks at the end of a chunk is not dropped before it is known what follows.
bool XmlQuickReader::readText()
{
    char const* const start = m_Pos;
    bool blank = true;
    bool ascii = true;
    bool references = false;
    for (; m_Pos < m_End && *m_Pos != '<'; ++m_Pos) {
        unsigned char const c = static_cast<unsigned char>(*m_Pos);
        if (c == ' ' || c == '\n' || c == '\t')
            continue;
        blank = false;
        if (c >= 0x80) {
            ascii = false;
        } else if (c < 0x20) {
            // Carriage returns would need the line-end rules: declined, as
            // are the control characters XML does not allow.
            return false;
        } else if (c == '&') {
            // XML forbids "]]>" in plain text. The length test below keeps the look back within
            // this text.
            references = true;
        } else if (c == '>' && m_Pos - start >= 2 && m_Pos[-1] == ']' && m_Pos[-2] == ']') {
            return false;
        }
    }
    // Text is read inside the root element only (the prolog and the end
    // take their blanks themselves), and ends at the next markup.
    if (!m_Current || m_Pos >= m_End)
        return false;
    if (blank)
        return true;
    // For pure ASCII the loop above has checked each byte already; only longer sequences need
    // validText.
    if (!ascii && !validText(start, m_Pos))
        return false;
    QString text;
    if (!references) {
        // Text without references is decoded in one piece; otherwise appendExpanded decodes the
        // runs between them.
        text = makeString(start, m_Pos, ascii);
    } else {
        if (!appendExpanded(start, m_Pos, ascii, text))
            return false;
        // Blanks written as references are blanks all the same.
        bool onlyBlanks = true;
        for (QChar c : qAsConst(text)) {
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
                onlyBlanks = false;
                break;
            }
        }
        if (onlyBlanks)
            return true;
    }
    m_Document.appendText(m_Current, text);
    return true;
}

bool XmlQuickReader::readAttributeValue(QString& value)
{
    if (m_Pos >= m_End || (*m_Pos != '"' && *m_Pos != '\''))
        return false;
    char const quote = *m_Pos++;
    bool ascii = true;
    char const* const start = m_Pos;
    bool references = false;
    for (; m_Pos < m_End && *m_Pos != quote; ++m_Pos) {
        unsigned char const c = static_cast<unsigned char>(*m_Pos);
        if (c >= 0x80)
            ascii = false;
        // Literal blanks other than spaces are rewritten by the XML rules:
        // declined, as are characters not allowed in a value.
        else if (c < 0x20 || c == '<')
            return false;
        else if (c == '&')
            references = true;
    }
    if (m_Pos >= m_End)
        return false;
    // Remembered because appendExpanded moves m_Pos while it works through the value.
    char const* const end = m_Pos;
    if (!ascii && !validText(start, end))
        return false;
    if (!references)
        value = makeString(start, end, ascii);
    else if (!appendExpanded(start, end, ascii, value))
        return false;
    m_Pos = end + 1;
    return true;
}

// Copies the runs between references and expands each reference in place: "a&amp;b" adds "a", then
// "&", then "b". Cutting at '&' cannot split a character, because bytes of longer UTF-8 sequences
// are 0x80 or above. The caller has checked the raw bytes before.
bool XmlQuickReader::appendExpanded(char const* begin, char const* end, bool ascii, QString& out)
{
    char const* run = begin;
    m_Pos = begin;
    while (m_Pos < end) {
        if (*m_Pos != '&') {
            ++m_Pos;
            continue;
        }
        out += makeString(run, m_Pos, ascii);
        if (!readReference(out))
            return false;
        run = m_Pos;
    }
    out += makeString(run, end, ascii);
    return true;
}

bool XmlQuickReader::readReference(QString& out)
{
    // The longest form accepted is "#x" with eight digits and the semicolon, 11 bytes, so a search
    // of 12 is enough. It may run past the end of the text or value, but a name holding the '<' or
    // quote found there matches no form below and fails.
    ++m_Pos; // '&'
    char const* const semicolon = static_cast<char const*>(
        std::memchr(m_Pos, ';', static_cast<size_t>(std::min<std::ptrdiff_t>(m_End - m_Pos, 12))));
    if (!semicolon)
        return false;
    std::string_view const name(m_Pos, static_cast<size_t>(semicolon - m_Pos));
    m_Pos = semicolon + 1;
    if (name == "lt")
        out += QLatin1Char('<');
    else if (name == "gt")
        out += QLatin1Char('>');
    else if (name == "amp")
        out += QLatin1Char('&');
    else if (name == "quot")
        out += QLatin1Char('"');
    else if (name == "apos")
        out += QLatin1Char('\'');
    else if (name.size() >= 2 && name[0] == '#') {
        bool const hex = name[1] == 'x';
        size_t const first = hex ? 2 : 1;
        // At least one digit is required, and with eight at most the code cannot overflow: the
        // largest is 0xFFFFFFFF. "#x41" gives 4 * 16 + 1 = 65, and "#65" gives 6 * 10 + 5, the
        // same character.
        if (first >= name.size() || name.size() - first > 8)
            return false;
        uint code = 0;
        for (size_t i = first; i < name.size(); ++i) {
            int const digit = hexDigitValue(QLatin1Char(name[i]));
            if (digit < 0 || (!hex && digit > 9))
                return false;
            code = code * (hex ? 16 : 10) + static_cast<uint>(digit);
        }
        // The raw text was checked before expansion, so a forbidden character written as a
        // reference has to be caught here.
        if (!isXmlChar(code))
            return false;
        appendCode(out, code);
    } else {
        // Entities a document type would declare: declined.
        return false;
    }
    return true;
}

// Expects bytes that were already checked, with `ascii` true only if none is 0x80 or above: the
// intern path and fromLatin1 would turn each byte of a longer sequence into a character of its
// own.
QString XmlQuickReader::makeString(char const* begin, char const* end, bool ascii)
{
    int const size = static_cast<int>(end - begin);
    if (!ascii)
        return QString::fromUtf8(begin, size);
    // Short texts repeat all through a document (false, int, String, small
    // numbers): they share one string each instead of one allocation each.
    if (size <= kShortText)
        return *intern(std::string_view(begin, static_cast<size_t>(size)));
    return QString::fromLatin1(begin, size);
}

// Needed because QString::fromUtf8 puts replacement characters for bad bytes instead of failing.
// The bytes E2 82 AC, for example, give 0x2, then 0x82, then 0x20AC, which is above the minimum of
// 0x800 and accepted.
bool XmlQuickReader::validText(char const* begin, char const* end)
{
    auto const* p = reinterpret_cast<unsigned char const*>(begin);
    auto const* const stop = reinterpret_cast<unsigned char const*>(end);
    while (p < stop) {
        uint const c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n')
                return false;
            ++p;
            continue;
        }
        int length = 0;
        uint code = 0;
        uint minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence must end within the range; this also keeps the loop below from reading past
        // it.
        if (stop - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and U+FFFE/U+FFFF are not characters.
        if (code < minimum || !isXmlChar(code))
            return false;
        p += length;
    }
    return true;
}

void XmlQuickReader::position(int& line, int& column)
{
    advancePosition(m_Pos);
    line = m_Line;
    column = m_Column;
}

void XmlQuickReader::advancePosition(char const* to)
{
    // Count the line ends passed since the last call.
    char const* lineStart = nullptr;
    for (char const* p = m_Counted; p < to;) {
        auto const* found = static_cast<char const*>(std::memchr(p, '\n', static_cast<size_t>(to - p)));
        if (!found)
            break;
        ++m_Line;
        lineStart = found + 1;
        p = lineStart;
    }
    m_Counted = to;
    // After a line end the columns counted so far belong to an earlier line; without one, counting
    // goes on from where the last call stopped.
    if (lineStart) {
        m_ColumnFrom = lineStart;
        m_Column = 0;
    }
    // Columns count UTF-16 units: every byte that starts a character, and
    // one more for characters beyond the basic plane. Runs of ASCII count
    // eight bytes at a time.
    char const* p = m_ColumnFrom;
    for (; to - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof(word));
        // A set high bit means a byte beyond ASCII among the eight; the loop below counts the rest
        // byte by byte.
        if (word & 0x8080808080808080ull)
            break;
        m_Column += 8;
    }
    for (; p < to; ++p) {
        unsigned char const c = static_cast<unsigned char>(*p);
        // A two-byte character counts 1, since its second byte is skipped; a four-byte one counts
        // 2, like its surrogate pair in a QString.
        if ((c & 0xC0) != 0x80)
            ++m_Column;
        if (c >= 0xF0)
            ++m_Column;
    }
    m_ColumnFrom = to;
}
