#pragma once

#include "coreframe_export.h"

#include <QString>

class XmlDocument;

// One element of a parsed document (XmlDocument), with the few things the
// object readers ask of it: its name, its attributes in document order, its
// child elements, its text and where it stands in the file. Elements belong
// to their document, which makes them in bulk; they are handled by pointer
// and live as long as the document.
//
// Text is kept as the document reader found it: text of blanks only between
// elements is dropped, text inside CDATA sections is kept whatever it holds.
// An element keeps its own text in one string, and each child element the
// place in that string where it stands, so that no node is made per text.
class COREFRAME_EXPORT XmlElement
{
public:
    XmlElement() = default;
    XmlElement(XmlElement const&) = delete;
    XmlElement& operator=(XmlElement const&) = delete;

    QString const& tagName() const { return *m_Name; }
    // Where the start tag ends: line from 1, column from 0, as the stream
    // reader counts them.
    int lineNumber() const { return m_Line; }
    int columnNumber() const { return m_Column; }

    int attributeCount() const { return m_AttributeCount; }
    QString const& attributeName(int index) const { return *m_Attributes[index].name; }
    QString const& attributeValue(int index) const { return m_Attributes[index].value; }
    bool hasAttribute(QString const& name) const;
    QString attribute(QString const& name, QString const& defaultValue = QString()) const;

    // Child elements in document order; null when there is none.
    XmlElement* firstChildElement() const { return m_FirstChild; }
    XmlElement* firstChildElement(QString const& name) const;
    XmlElement* nextSiblingElement() const { return m_Next; }
    XmlElement* nextSiblingElement(QString const& name) const;

    // True when the element's name and its attribute names are all names
    // XmlNames accepts, as the quick reader's always are; false when that is
    // not known.
    bool namesValid() const { return m_NamesValid; }

    // The text of every text node below this element, in document order.
    QString text() const;

    // Takes a child out of this element; it stays alive with the document.
    void removeChild(XmlElement* child);

private:
    friend class XmlDocument;
    friend class XmlQuickReader;

    struct Attribute
    {
        // Names are kept once per document (XmlDocument::intern).
        QString const* name = nullptr;
        QString value;
    };

    void appendText(QString& result) const;

    QString const* m_Name = nullptr;
    // The element's own text, without that of its children.
    QString m_Text;
    XmlElement* m_Parent = nullptr;
    XmlElement* m_FirstChild = nullptr;
    XmlElement* m_LastChild = nullptr;
    XmlElement* m_Next = nullptr;
    Attribute* m_Attributes = nullptr;
    int m_AttributeCount = 0;
    int m_Line = 0;
    int m_Column = 0;
    // Where this element stands in its parent's own text.
    int m_TextBefore = 0;
    bool m_NamesValid = false;
};
