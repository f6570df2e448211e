/*
 * Looks up attributes and child elements by name, puts an element's text together and unlinks
 * children. Lookups go through the attribute array or the sibling list from the front and compare
 * names by content, so a caller's string need not be the document's shared one.
 */
#include "XmlElement.h"

bool XmlElement::hasAttribute(QString const& name) const
{
    for (int i = 0; i < m_AttributeCount; ++i) {
        if (*m_Attributes[i].name == name)
            return true;
    }
    return false;
}

QString XmlElement::attribute(QString const& name, QString const& defaultValue) const
{
    for (int i = 0; i < m_AttributeCount; ++i) {
        if (*m_Attributes[i].name == name)
            return m_Attributes[i].value;
    }
    return defaultValue;
}

XmlElement* XmlElement::firstChildElement(QString const& name) const
{
    XmlElement* child = m_FirstChild;
    while (child && *child->m_Name != name)
        child = child->m_Next;
    return child;
}

XmlElement* XmlElement::nextSiblingElement(QString const& name) const
{
    XmlElement* sibling = m_Next;
    while (sibling && *sibling->m_Name != name)
        sibling = sibling->m_Next;
    return sibling;
}

// If this element holds "xz" and has one child at place 1 holding "y", the result gains "x", then
// "y", then "z". The places must not decrease along the child list.
void XmlElement::appendText(QString& result) const
{
    int done = 0;
    for (XmlElement* child = m_FirstChild; child; child = child->m_Next) {
        result += m_Text.midRef(done, child->m_TextBefore - done);
        done = child->m_TextBefore;
        child->appendText(result);
    }
    result += m_Text.midRef(done);
}

QString XmlElement::text() const
{
    // The usual value element has no children: share its string.
    if (!m_FirstChild)
        return m_Text;
    QString result;
    appendText(result);
    return result;
}

void XmlElement::removeChild(XmlElement* child)
{
    // The siblings' places stay right, as they count only the parent's own text. A loop that
    // removes children must fetch the next sibling first, because m_Next is cleared here.
    if (!child || child->m_Parent != this)
        return;
    XmlElement* previous = nullptr;
    for (XmlElement* node = m_FirstChild; node; previous = node, node = node->m_Next) {
        if (node != child)
            continue;
        (previous ? previous->m_Next : m_FirstChild) = node->m_Next;
        if (m_LastChild == node)
            m_LastChild = previous;
        node->m_Next = nullptr;
        node->m_Parent = nullptr;
        return;
    }
}
