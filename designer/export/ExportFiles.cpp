/*
 * Copies files and folders, reads and writes UTF-8 text, and fills placeholders in templates for
 * the exports. The copying functions append a message for each failure to the caller's list, which
 * may be null. Both placeholder functions share one single-pass replacement; the XML variant also
 * tracks where in the markup a placeholder stands and escapes its value to suit. The remaining
 * functions check or adapt names and text and touch no files.
 */
#include "ExportFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <functional>

bool ExportFiles::copyFile(const QString& source, const QString& destination, QStringList* failures)
{
    // A file copied onto itself must be caught here, because the next step would delete it. The
    // existence test is needed since canonicalFilePath() is empty for missing files, and two
    // missing files would compare as equal.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath()
        && QFileInfo::exists(destination))
        return true;
    // QFile::copy() does not overwrite, so an existing destination has to be removed first.
    if (QFileInfo::exists(destination) && !QFile::remove(destination)) {
        if (failures)
            failures->append(QObject::tr("%1 could not be replaced").arg(QDir::toNativeSeparators(destination)));
        return false;
    }
    if (!QFile::copy(source, destination)) {
        if (failures)
            failures->append(QObject::tr("%1 could not be copied to %2")
                                 .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(destination)));
        return false;
    }
    return true;
}

// Copies the files directly in the folder, without its subfolders; the destination has to exist
// already. An empty `accept` takes every file, and one failed copy does not keep the rest from
// being tried.
void ExportFiles::copyFiles(const QString& sourceDir, const QString& destinationDir,
    const std::function<bool(const QString&)>& accept, QStringList* failures)
{
    // A missing source folder counts as nothing to copy and is not reported.
    if (sourceDir.isEmpty() || !QFileInfo(sourceDir).isDir())
        return;
    const QDir from(sourceDir);
    const QDir to(destinationDir);
    const QStringList names = from.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (accept && !accept(name))
            continue;
        copyFile(from.filePath(name), to.filePath(name), failures);
    }
}

// Copies depth first and, unlike copyFiles, stops at the first failure; what was copied until then
// stays.
bool ExportFiles::copyDirectoryRecursively(const QString& source, const QString& destination, QStringList* failures)
{
    const QFileInfo info(source);
    if (!info.isDir())
        return copyFile(source, destination, failures);
    // mkdir() creates one level only, so the parent of the destination must exist. A folder that
    // is already there is filled further.
    if (!QFileInfo(destination).isDir() && !QDir().mkdir(destination)) {
        if (failures)
            failures->append(QObject::tr("%1 could not be created").arg(QDir::toNativeSeparators(destination)));
        return false;
    }
    const QDir from(source);
    // Without NoDotAndDotDot the list would hold the folder itself and its parent, and the
    // recursion would not end.
    const QStringList names
        = from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!copyDirectoryRecursively(from.filePath(name), destination + QLatin1Char('/') + name, failures))
            return false;
    }
    return true;
}

bool ExportFiles::readText(const QString& path, QString& text)
{
    QFile file(path);
    // Text mode turns "\r\n" into "\n" while reading. On failure `text` keeps its old value.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    text = stream.readAll();
    return true;
}

bool ExportFiles::writeText(const QString& path, const QString& text)
{
    // The text goes to a temporary file that takes the destination's place in commit(), so a
    // failed write leaves an existing file as it was. Without text mode the line ends are written
    // as they stand in `text`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ExportFiles::staysInside(const QString& folderName)
{
    QString name = folderName;
    // Backslashes count as separators too, so "a\..\b" is judged like "a/../b".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return false;
    // Whole parts are compared: "a/../b" is refused even though it leads back inside, while
    // "v1..2" passes. An empty name passes as well.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// Works character by character, so the "&" of an entity just written is not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Single quotes stay as they are.
QString ExportFiles::xmlEscaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

namespace {

// Replaces every occurrence of each name in one pass; valueAt gives the
// text for the name with that index found at that position of the text.
QString replaceEach(const QString& text, const QStringList& names,
    const std::function<QString(int index, int at)>& valueAt, Qt::CaseSensitivity sensitivity)
{
    QString result;
    int from = 0;
    for (;;) {
        int at = -1;
        int found = -1;
        for (int i = 0; i < names.size(); ++i) {
            // An empty name would be found at every position without moving `from` forward, and
            // the loop would not end.
            if (names[i].isEmpty())
                continue;
            const int index = text.indexOf(names[i], from, sensitivity);
            // The earliest match wins; at the same position it is the name listed first. A name
            // that begins with another one therefore has to stand before it in the list.
            if (index >= 0 && (at < 0 || index < at)) {
                at = index;
                found = i;
            }
        }
        if (found < 0)
            break;
        result += text.midRef(from, at - from);
        result += valueAt(found, at);
        // The search goes on behind the name in the original text, so inserted values are not
        // searched: with A as "B" and B as "1", "A B" becomes "B 1", not "1 1".
        from = at + names[found].size();
    }
    result += text.midRef(from);
    return result;
}

// Where a position of an XML text lies, found by reading the text from
// its start (positions are asked for in increasing order).
class XmlContext
{
public:
    // Tag means the inside of a tag but outside its quoted values, which have kinds of their own.
    enum Kind {
        Text,
        Tag,
        DoubleQuoted,
        SingleQuoted,
        Comment,
        CData,
        Instruction
    };

    explicit XmlContext(const QString& text)
        : m_Text(text)
    { }

    // Continues from where the last call stopped; it cannot go back, so an earlier position would
    // get the kind of the later one. In `<a b="X"` position 6 is DoubleQuoted, because the quote
    // at 5 has been read by then.
    Kind at(int position)
    {
        while (m_At < position) {
            const QStringRef rest = m_Text.midRef(m_At);
            switch (m_Kind) {
            case Text:
                // The longer openings are tested before the plain "<", which would otherwise take
                // comments, CDATA sections and instructions for tags.
                if (rest.startsWith(QLatin1String("<!--")))
                    enter(Comment, 4);
                else if (rest.startsWith(QLatin1String("<![CDATA[")))
                    enter(CData, 9);
                else if (rest.startsWith(QLatin1String("<?")))
                    enter(Instruction, 2);
                else
                    enter(rest.startsWith(QLatin1Char('<')) ? Tag : Text, 1);
                break;
            case Tag:
                enter(rest.startsWith(QLatin1Char('"'))      ? DoubleQuoted
                        : rest.startsWith(QLatin1Char('\'')) ? SingleQuoted
                        : rest.startsWith(QLatin1Char('>'))  ? Text
                                                             : Tag,
                    1);
                break;
            // Only the matching quote ends the value; a ">" or the other quote inside it changes
            // nothing.
            case DoubleQuoted:
                enter(rest.startsWith(QLatin1Char('"')) ? Tag : DoubleQuoted, 1);
                break;
            case SingleQuoted:
                enter(rest.startsWith(QLatin1Char('\'')) ? Tag : SingleQuoted, 1);
                break;
            case Comment:
                rest.startsWith(QLatin1String("-->")) ? enter(Text, 3) : enter(Comment, 1);
                break;
            case CData:
                rest.startsWith(QLatin1String("]]>")) ? enter(Text, 3) : enter(CData, 1);
                break;
            case Instruction:
                rest.startsWith(QLatin1String("?>")) ? enter(Text, 2) : enter(Instruction, 1);
                break;
            }
        }
        return m_Kind;
    }

private:
    // Steps over `length` characters, so `kind` holds from the first character after them.
    void enter(Kind kind, int length)
    {
        m_Kind = kind;
        m_At += length;
    }

    // A reference: the text has to outlive this object.
    const QString& m_Text;
    int m_At = 0;
    Kind m_Kind = Text;
};

// Characters XML allows nowhere, as the replacement character.
QString withoutForbiddenCharacters(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const ushort u = c.unicode();
        // Tab, line feed and carriage return are the control characters below 0x20 that XML
        // permits.
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            c = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

QString escapedFor(XmlContext::Kind kind, const QString& value)
{
    QString text = withoutForbiddenCharacters(value);
    switch (kind) {
    // The replacement is repeated because one pass may leave a pair: "---" becomes "- --" and only
    // then "- - -".
    case XmlContext::Comment:
        // A comment may hold no "--" and may not end in "-".
        while (text.contains(QLatin1String("--")))
            text.replace(QLatin1String("--"), QLatin1String("- -"));
        if (text.endsWith(QLatin1Char('-')))
            text += QLatin1Char(' ');
        return text;
    case XmlContext::CData:
        // Entities are not decoded in CDATA, so the end mark is split over two sections instead:
        // the first closes after "]]" and the next begins with ">". A reader gets the value back
        // unchanged.
        return text.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    case XmlContext::Instruction:
        return text.replace(QLatin1String("?>"), QLatin1String("? >"));
    // xmlEscaped has to come first; run after the other replacements it would escape the "&" of
    // their references.
    case XmlContext::DoubleQuoted:
    case XmlContext::SingleQuoted:
        // Line breaks and tabs as references, which attribute values keep.
        return ExportFiles::xmlEscaped(text)
            .replace(QLatin1Char('\''), QLatin1String("&apos;"))
            .replace(QLatin1Char('\n'), QLatin1String("&#10;"))
            .replace(QLatin1Char('\r'), QLatin1String("&#13;"))
            .replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    case XmlContext::Text:
    case XmlContext::Tag:
        break;
    }
    return ExportFiles::xmlEscaped(text);
}

} // namespace

QString ExportFiles::replaced(
    const QString& text, const QList<QPair<QString, QString>>& placeholders, Qt::CaseSensitivity sensitivity)
{
    QStringList names;
    for (const auto& placeholder : placeholders)
        names << placeholder.first;
    // The names are in the order of the placeholders, so an index into one list fits the other.
    // Values go in without any escaping.
    return replaceEach(
        text, names, [&placeholders](int index, int) { return placeholders[index].second; }, sensitivity);
}

QString ExportFiles::replacedInXml(const QString& xmlTemplate, const QList<XmlPlaceholder>& placeholders)
{
    QStringList names;
    for (const XmlPlaceholder& placeholder : placeholders)
        names << placeholder.name;
    // One context serves the whole template, since the matches come in increasing order. The
    // positions refer to the template, not to the growing result.
    XmlContext context(xmlTemplate);
    return replaceEach(
        xmlTemplate, names,
        [&](int index, int at) {
            const XmlPlaceholder& placeholder = placeholders[index];
            // Markup is inserted as it stands, so whoever builds it has to escape the texts inside
            // it.
            return placeholder.markup ? placeholder.value : escapedFor(context.at(at), placeholder.value);
        },
        Qt::CaseSensitive);
}

QString ExportFiles::windowsFileName(const QString& name)
{
    QString result = name;
    // Replaced one for one, so the length stays the same: "a:b?.txt" becomes "a_b_.txt".
    for (QChar& c : result) {
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
            c = QLatin1Char('_');
    }
    // Only the last character is changed: "name.." becomes "name._". An empty name stays empty.
    if (result.endsWith(QLatin1Char('.')) || result.endsWith(QLatin1Char(' ')))
        result[result.size() - 1] = QLatin1Char('_');
    return result;
}
