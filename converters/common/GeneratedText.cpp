/*
 * Turns names and text into forms that fit generated C, and writes whole output files. The string
 * functions and the writers share no state. Each writer builds all its bytes in memory, then
 * passes them to a QSaveFile, whose temporary file replaces the target only in commit. A failed
 * open or a short write skips the commit, so an earlier file at that path stays as it was.
 */
#include "GeneratedText.h"

#include <QDomDocument>
#include <QSaveFile>

namespace GeneratedText {

// The length is kept, and different texts can give the same result: "1st-a" and "_st a" both
// become "_st_a".
QString toIdentifier(QString const& text)
{
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        ushort const c = out.at(i).unicode();
        bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool const digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            out[i] = QLatin1Char('_');
    }
    return out;
}

// Each input character is looked at once, so an added backslash is not escaped again; a tab passes
// through unchanged.
QString escapeString(QString const& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar const c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool writeText(QString const& path, QString const& text)
{
    QSaveFile file(path);
    QByteArray const bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool writeFilesList(QString const& path, QStringList const& sourceFiles, QStringList const& dataFiles)
{
    QDomDocument doc(QStringLiteral("Files"));
    QDomElement root = doc.createElement(QStringLiteral("Files"));
    doc.appendChild(root);
    auto add = [&](QString const& tag, QString const& text) {
        QDomElement e = doc.createElement(tag);
        // A text node lets the DOM escape characters such as & and < in a path.
        e.appendChild(doc.createTextNode(text));
        root.appendChild(e);
    };
    for (QString const& f : sourceFiles)
        add(QStringLiteral("SourceFile"), f);
    for (QString const& f : dataFiles)
        add(QStringLiteral("DataFile"), f);
    QSaveFile file(path);
    QByteArray const bytes = doc.toByteArray(2);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace GeneratedText
