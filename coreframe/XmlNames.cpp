/*
 * Decides whether a name may be used for elements and attributes. isValid settles ASCII names by
 * checking characters and hands the others to readersAccept, which builds a one-element document
 * around the name and has both QXmlStreamReader and QDomDocument read it; answers are remembered
 * per thread.
 */
#include "XmlNames.h"

#include <QDomDocument>
#include <QHash>
#include <QXmlStreamReader>

namespace {

bool isAsciiStart(ushort c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isAsciiNameChar(ushort c)
{
    return isAsciiStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Both readers, the name as an element name and as an attribute name.
bool readersAccept(QString const& name)
{
    QString const text = QLatin1Char('<') + name + QLatin1Char(' ') + name + QStringLiteral("=\"\"/>");
    QXmlStreamReader stream(text);
    stream.setNamespaceProcessing(false);
    bool sawName = false;
    // Read to the end, since an error may come only after the start tag was reported.
    while (!stream.atEnd()) {
        if (stream.readNext() == QXmlStreamReader::StartElement) {
            QXmlStreamAttributes const attributes = stream.attributes();
            sawName
                = stream.qualifiedName() == name && attributes.size() == 1 && attributes.at(0).qualifiedName() == name;
        }
    }
    if (stream.hasError() || !sawName)
        return false;
    QDomDocument dom;
    if (!dom.setContent(text))
        return false;
    QDomElement const root = dom.documentElement();
    return root.tagName() == name && root.hasAttribute(name);
}

} // namespace

bool XmlNames::isValid(QString const& name)
{
    if (name.isEmpty())
        return false;
    bool beyondAscii = false;
    // The loop goes on past characters beyond ASCII, so that a blank or '<' later in the name is
    // still refused here and readersAccept gets no name that adds markup of its own.
    for (int i = 0; i < name.size(); ++i) {
        ushort const c = name.at(i).unicode();
        if (c >= 0x80) {
            beyondAscii = true;
            continue;
        }
        if (!(i == 0 ? isAsciiStart(c) : isAsciiNameChar(c)))
            return false;
    }
    if (!beyondAscii)
        return true;
    // Such names are rare and repeat: each is tried once.
    thread_local QHash<QString, bool> known;
    auto found = known.constFind(name);
    if (found != known.constEnd())
        return found.value();
    bool const valid = readersAccept(name);
    // Bounded, so that documents full of made-up names cannot grow it.
    if (known.size() < 1024)
        known.insert(name, valid);
    return valid;
}
