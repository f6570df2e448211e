#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class XmlDocument;
class XmlElement;
class QIODevice;

// A quick reader for the plain form of XML that the object model writes:
// UTF-8, elements and attributes with ASCII names, text, character and the
// predefined entity references, CDATA sections and comments. It reads such a
// document several times faster than QXmlStreamReader, which costs more than
// everything else in loading a large document.
//
// It declines everything else (another encoding, a document type, processing
// instructions, namespaces or other names beyond ASCII, carriage returns and
// blanks in attribute values that the XML rules would rewrite) and every
// error, leaving the document to the stream reader: its result and its
// messages stay the reference, so a declined document loads exactly as before.
class XmlQuickReader
{
public:
    explicit XmlQuickReader(XmlDocument& document);

    // True when the whole document was read into the XmlDocument; false when
    // it was declined (the XmlDocument then holds a partial tree).
    bool read(QByteArray const& data);
    // The same from a device that can be read again from where it stands
    // when the document is declined.
    bool read(QIODevice* device);

private:
    bool run();
    // Moves what is left from keepFrom to the front of the buffer and reads
    // more behind it; false at the end of the data.
    bool refill(char const* keepFrom);
    template <class Read>
    bool attempt(Read read);
    bool readPrologItem();
    bool readMarkup();
    bool readDeclaration();
    bool readElement();
    bool readEndTag();
    bool readComment();
    bool readCData();
    bool readText();
    bool readName(std::string_view& name);
    bool readAttributeValue(QString& value);
    // Decodes the reference at m_Pos ('&') into `out`.
    bool readReference(QString& out);
    // Appends the bytes from begin to end to `out` with their references
    // decoded; leaves m_Pos at end. False on a reference it declines.
    bool appendExpanded(char const* begin, char const* end, bool ascii, QString& out);
    // Checks a run of bytes for well-formed UTF-8 holding only characters
    // that XML allows.
    static bool validText(char const* begin, char const* end);
    QString makeString(char const* begin, char const* end, bool ascii);
    // One string per distinct name or short text, kept by the document.
    QString const* intern(std::string_view text);
    // Line (from 1) and column (from 0, in UTF-16 units) at m_Pos.
    void position(int& line, int& column);
    void advancePosition(char const* to);
    void skipBlanks();
    bool startsWith(char const* text) const;

    XmlDocument& m_Document;
    QIODevice* m_Device = nullptr;
    std::vector<char> m_Storage;
    bool m_Eof = true;
    char const* m_Pos = nullptr;
    char const* m_End = nullptr;
    XmlElement* m_Current = nullptr;
    int m_Depth = 0;
    bool m_RootDone = false;
    // Set for a document declined for good (too deep): nothing is read on.
    bool m_Declined = false;
    // Position bookkeeping, advanced lazily.
    char const* m_Counted = nullptr;
    int m_Line = 1;
    char const* m_ColumnFrom = nullptr;
    int m_Column = 0;
    std::deque<std::string> m_Keys;
    std::unordered_map<std::string_view, QString const*> m_Strings;
    // In front of m_Strings: most names and short texts are found here by a
    // cheap hash and one comparison.
    struct Slot
    {
        std::string_view key;
        QString const* value = nullptr;
    };
    Slot m_Recent[1024];
};
