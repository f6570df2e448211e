/*
 * Builds a tree of XmlElement nodes from bytes, a device, a string or a DOM document, and owns the
 * memory under it. Nodes and attributes come from pools, and names are interned so that elements
 * can share one stored string. Bytes and seekable devices are tried with the quick reader first
 * and, when it refuses, read again by the stream reader; strings go straight to the stream reader.
 * Each setContent starts by clearing, which ends the life of the nodes handed out before, and a
 * failed one leaves no tree.
 */
#include "XmlDocument.h"

#include "XmlQuickReader.h"

#include <QDomDocument>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Blocks start small, for clipboard fragments, and grow for documents.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLargestBlock = 4096;

// Empty text counts as blank too. Only the four white space characters of XML are meant, so a
// no-break space is content.
bool isBlank(QStringRef const& text)
{
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

bool isBlank(QString const& text)
{
    return isBlank(QStringRef(&text));
}

} // namespace

// Hands out count items side by side from the newest block. Blocks do not move when others are
// added, so pointers stay good until clear. With 60 of 64 items used, a request for 10 leaves the
// last four unused and opens a block of 128; a request larger than the next block size gets a
// block of exactly its own size.
template <class T>
T* XmlDocument::Pool<T>::take(size_t count)
{
    if (used + count > capacity) {
        size_t const next = blocks.empty() ? kFirstBlock : std::min(capacity * 2, kLargestBlock);
        capacity = std::max(next, count);
        blocks.emplace_back(new T[capacity]);
        used = 0;
    }
    T* items = blocks.back().get() + used;
    used += count;
    return items;
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() = default;

void XmlDocument::clear()
{
    m_Root = nullptr;
    m_Nodes = Pool<XmlElement>();
    m_Attributes = Pool<XmlElement::Attribute>();
    m_Names.clear();
    m_NameStore.clear();
}

XmlElement* XmlDocument::newNode()
{
    return m_Nodes.take(1);
}

XmlElement* XmlDocument::newElement(QString const* name, int line, int column)
{
    XmlElement* element = newNode();
    element->m_Name = name;
    element->m_Line = line;
    element->m_Column = column;
    return element;
}

void XmlDocument::appendText(XmlElement* element, QString const& text)
{
    if (element->m_Text.isEmpty())
        element->m_Text = text;
    else
        element->m_Text += text;
}

XmlElement::Attribute* XmlDocument::newAttributes(int count)
{
    return count > 0 ? m_Attributes.take(static_cast<size_t>(count)) : nullptr;
}

// Nodes must be appended in document order, after the text that stands before them. Without a
// parent the node becomes the root.
void XmlDocument::append(XmlElement* parent, XmlElement* node)
{
    if (!parent) {
        m_Root = node;
        return;
    }
    node->m_Parent = parent;
    // Marks where the child stood in the parent's joined text: with "xy" before it and "z" after,
    // that text ends up as "xyz" and the child keeps 2.
    node->m_TextBefore = parent->m_Text.size();
    (parent->m_LastChild ? parent->m_LastChild->m_Next : parent->m_FirstChild) = node;
    parent->m_LastChild = node;
}

QString const* XmlDocument::intern(QChar const* data, int size)
{
    // The lookup works on the caller's characters without making a string; only a new name is
    // copied, so the caller's buffer may go afterwards.
    std::u16string_view const key(reinterpret_cast<char16_t const*>(data), static_cast<size_t>(size));
    auto found = m_Names.find(key);
    if (found != m_Names.end())
        return found->second;
    return keep(QString(data, size));
}

// Stores without looking for the name first, which intern does. Elements hold the returned
// address, so the store must not move its strings as it grows.
QString const* XmlDocument::keep(QString const& name)
{
    m_NameStore.push_back(name);
    QString const* stored = &m_NameStore.back();
    // The key points into the stored string, which is never changed.
    m_Names.emplace(std::u16string_view(
                        reinterpret_cast<char16_t const*>(stored->constData()), static_cast<size_t>(stored->size())),
        stored);
    return stored;
}

bool XmlDocument::setContent(QByteArray const& data, QString* errorMessage, int* errorLine, int* errorColumn)
{
    clear();
    // The quick reader takes the plain UTF-8 documents this system writes;
    // anything else, errors included, goes to the stream reader, whose
    // result and messages are the reference.
    if (XmlQuickReader(*this).read(data))
        return true;
    // The quick reader may have built part of a tree before it gave up.
    clear();
    QXmlStreamReader reader(data);
    return readStream(reader, errorMessage, errorLine, errorColumn);
}

bool XmlDocument::setContent(QIODevice* device, QString* errorMessage, int* errorLine, int* errorColumn)
{
    clear();
    if (!device || !device->isReadable()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The device cannot be read");
        if (errorLine)
            *errorLine = 0;
        if (errorColumn)
            *errorColumn = 0;
        return false;
    }
    // A file is read in pieces; a device that cannot be read again, at once.
    if (device->isSequential())
        return setContent(device->readAll(), errorMessage, errorLine, errorColumn);
    // The document may start anywhere in the device, so the second reading goes back to this place
    // and not to 0.
    qint64 const start = device->pos();
    if (XmlQuickReader(*this).read(device))
        return true;
    clear();
    if (!device->seek(start)) {
        if (errorMessage)
            *errorMessage = device->errorString();
        if (errorLine)
            *errorLine = 0;
        if (errorColumn)
            *errorColumn = 0;
        return false;
    }
    // The stream reader takes the whole text: read in pieces, it reports
    // badly encoded text differently at every boundary.
    QByteArray data;
    char piece[64 * 1024];
    for (qint64 got; (got = device->read(piece, sizeof(piece))) > 0;)
        data.append(piece, static_cast<int>(got));
    QXmlStreamReader reader(data);
    return readStream(reader, errorMessage, errorLine, errorColumn);
}

bool XmlDocument::setContent(QString const& text, QString* errorMessage, int* errorLine, int* errorColumn)
{
    clear();
    QXmlStreamReader reader(text);
    return readStream(reader, errorMessage, errorLine, errorColumn);
}

QString XmlDocument::depthMessage()
{
    return QStringLiteral("Elements are nested more than %1 levels deep").arg(MaxDepth);
}

bool XmlDocument::readStream(QXmlStreamReader& reader, QString* errorMessage, int* errorLine, int* errorColumn)
{
    // Like the DOM without namespace processing: qualified names, and
    // namespace declarations as plain attributes.
    reader.setNamespaceProcessing(false);
    XmlElement* current = nullptr;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxDepth) {
                // The break leaves only the switch; the raised error makes atEnd() true, which
                // ends the loop, and the message goes out below like a syntax error.
                reader.raiseError(depthMessage());
                break;
            }
            QStringRef const name = reader.qualifiedName();
            XmlElement* element = newElement(intern(name.constData(), name.size()),
                static_cast<int>(reader.lineNumber()), static_cast<int>(reader.columnNumber()));
            QXmlStreamAttributes const attributes = reader.attributes();
            element->m_AttributeCount = attributes.size();
            element->m_Attributes = newAttributes(attributes.size());
            for (int i = 0; i < attributes.size(); ++i) {
                QStringRef const attributeName = attributes.at(i).qualifiedName();
                element->m_Attributes[i].name = intern(attributeName.constData(), attributeName.size());
                element->m_Attributes[i].value = attributes.at(i).value().toString();
            }
            append(current, element);
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (current)
                current = current->m_Parent;
            break;
        case QXmlStreamReader::Characters:
            // Blank text between elements is dropped, but a CDATA section is kept even when blank,
            // which is how VariantXml::writeText saves texts of spaces alone. Text outside the
            // root has no current element and is ignored.
            if (current && (reader.isCDATA() || !isBlank(reader.text())))
                appendText(current, reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !m_Root) {
        if (errorMessage)
            *errorMessage = reader.hasError() ? reader.errorString() : QStringLiteral("No root element");
        if (errorLine)
            *errorLine = static_cast<int>(reader.lineNumber());
        if (errorColumn)
            *errorColumn = static_cast<int>(reader.columnNumber());
        clear();
        return false;
    }
    return true;
}

bool XmlDocument::setContent(QDomDocument const& document, QString* errorMessage, int* errorLine, int* errorColumn)
{
    clear();
    QDomElement const root = document.documentElement();
    // An empty DOM document gives an empty tree, which the object reader
    // reports as a document of no known type.
    if (root.isNull())
        return true;
    // Depth first without recursion, so that deep documents cannot exhaust
    // the stack here.
    QDomNode source = root;
    // source, parent and depth move together: parent is the element made for the DOM parent of
    // source, and depth is the number of elements open above it.
    XmlElement* parent = nullptr;
    int depth = 0;
    while (!source.isNull()) {
        XmlElement* made = nullptr;
        if (source.isElement()) {
            QDomElement const element = source.toElement();
            // The root is met at depth 0 and is level 1, so the limit is the same as in
            // readStream.
            if (depth + 1 > MaxDepth) {
                if (errorMessage)
                    *errorMessage = depthMessage();
                if (errorLine)
                    *errorLine = element.lineNumber();
                if (errorColumn)
                    *errorColumn = element.columnNumber();
                clear();
                return false;
            }
            QString const tagName = element.tagName();
            made
                = newElement(intern(tagName.constData(), tagName.size()), element.lineNumber(), element.columnNumber());
            QDomNamedNodeMap const attributes = element.attributes();
            made->m_AttributeCount = attributes.count();
            made->m_Attributes = newAttributes(attributes.count());
            for (int i = 0; i < attributes.count(); ++i) {
                QDomAttr const attribute = attributes.item(i).toAttr();
                QString const attributeName = attribute.name();
                made->m_Attributes[i].name = intern(attributeName.constData(), attributeName.size());
                made->m_Attributes[i].value = attribute.value();
            }
            append(parent, made);
        } else if (source.isText() || source.isCDATASection()) {
            QString const text = source.nodeValue();
            if (parent && (source.isCDATASection() || !isBlank(text)))
                appendText(parent, text);
        }
        // Only elements are entered; what lies under other nodes, such as an entity reference, is
        // passed over.
        if (made && source.hasChildNodes()) {
            parent = made;
            ++depth;
            source = source.firstChild();
            continue;
        }
        // Climbs from a last child to the nearest ancestor that has a next sibling. With b and c
        // in a, and a text in b: the text has no sibling, so source becomes b and parent becomes
        // a, and c is next.
        while (!source.isNull() && source != root && source.nextSibling().isNull()) {
            source = source.parentNode();
            parent = parent ? parent->m_Parent : nullptr;
            --depth;
        }
        // Back at the root the walk ends, even when a comment follows the root in the document.
        source = source == root || source.isNull() ? QDomNode() : source.nextSibling();
    }
    return true;
}
