#pragma once

#include "XmlElement.h"
#include "coreframe_export.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <unordered_map>
#include <string_view>
#include <vector>

class QDomDocument;
class QIODevice;
class QXmlStreamReader;

// A parsed XML document as the object readers need it: a tree of XmlElement.
// It is much lighter than QDomDocument: elements and attributes are made in
// blocks, and the names that repeat throughout a document share one string.
//
// What is kept matches what QDomDocument keeps without namespace processing:
// elements with their qualified names, attributes in document order, text and
// CDATA sections, except text of blanks only outside CDATA; comments,
// processing instructions and the document type are dropped.
class COREFRAME_EXPORT XmlDocument
{
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument const&) = delete;
    XmlDocument& operator=(XmlDocument const&) = delete;

    // Parse a whole document; on failure the document is empty and the
    // message, line and column of the problem are given where asked for.
    bool setContent(
        QByteArray const& data, QString* errorMessage = nullptr, int* errorLine = nullptr, int* errorColumn = nullptr);
    bool setContent(
        QIODevice* device, QString* errorMessage = nullptr, int* errorLine = nullptr, int* errorColumn = nullptr);
    // Text that is already decoded (an encoding named in it is ignored).
    bool setContent(
        QString const& text, QString* errorMessage = nullptr, int* errorLine = nullptr, int* errorColumn = nullptr);
    // Takes over the elements, attributes and text of a DOM document; fails
    // like the others when its elements nest too deep.
    bool setContent(QDomDocument const& document, QString* errorMessage = nullptr, int* errorLine = nullptr,
        int* errorColumn = nullptr);

    // Elements nest at most this deep (the root is at depth 1). The readers
    // of objects and values go down the tree recursively, so a deeper
    // document is refused as a whole, with a message naming the limit.
    static constexpr int MaxDepth = 1000;
    static QString depthMessage();

    // The root element; null for an empty document.
    XmlElement* documentElement() const { return m_Root; }
    void clear();

private:
    friend class XmlQuickReader;

    bool readStream(QXmlStreamReader& reader, QString* errorMessage, int* errorLine, int* errorColumn);

    // Building blocks for the readers.
    XmlElement* newNode();
    XmlElement* newElement(QString const* name, int line, int column);
    // Adds text to an element's own text.
    void appendText(XmlElement* element, QString const& text);
    XmlElement::Attribute* newAttributes(int count);
    // Appends to `parent`, or makes the node the root when parent is null.
    void append(XmlElement* parent, XmlElement* node);
    // One string per distinct name, kept as long as the document.
    QString const* intern(QChar const* data, int size);
    QString const* keep(QString const& name);

    template <class T>
    struct Pool
    {
        std::vector<std::unique_ptr<T[]>> blocks;
        size_t used = 0;
        size_t capacity = 0;
        // Contiguous room for `count` items.
        T* take(size_t count);
    };

    Pool<XmlElement> m_Nodes;
    Pool<XmlElement::Attribute> m_Attributes;
    std::deque<QString> m_NameStore;
    std::unordered_map<std::u16string_view, QString const*> m_Names;
    XmlElement* m_Root = nullptr;
};
