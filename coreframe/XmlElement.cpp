#include "XmlElement.h"

bool XmlElement::hasAttribute(QString const& name) const
{
    for (int i = 0; i < m_AttributeCount; ++i) {
        if (m_Attributes[i].name == name)
            return true;
    }
    return false;
}

QString XmlElement::attribute(QString const& name, QString const& defaultValue) const
{
    for (int i = 0; i < m_AttributeCount; ++i) {
        if (m_Attributes[i].name == name)
            return m_Attributes[i].value;
    }
    return defaultValue;
}

XmlElement* XmlElement::elementFrom(XmlElement* node)
{
    while (node && node->m_IsText)
        node = node->m_Next;
    return node;
}

XmlElement* XmlElement::firstChildElement() const
{
    return elementFrom(m_FirstChild);
}

XmlElement* XmlElement::firstChildElement(QString const& name) const
{
    XmlElement* child = firstChildElement();
    while (child && child->m_Name != name)
        child = child->nextSiblingElement();
    return child;
}

XmlElement* XmlElement::nextSiblingElement() const
{
    return elementFrom(m_Next);
}

XmlElement* XmlElement::nextSiblingElement(QString const& name) const
{
    XmlElement* sibling = nextSiblingElement();
    while (sibling && sibling->m_Name != name)
        sibling = sibling->nextSiblingElement();
    return sibling;
}

void XmlElement::appendText(QString& result) const
{
    for (XmlElement* node = m_FirstChild; node; node = node->m_Next) {
        if (node->m_IsText)
            result += node->m_Text;
        else
            node->appendText(result);
    }
}

QString XmlElement::text() const
{
    // The usual value element holds one text node: share its string.
    if (m_FirstChild && m_FirstChild == m_LastChild && m_FirstChild->m_IsText)
        return m_FirstChild->m_Text;
    QString result;
    appendText(result);
    return result;
}

void XmlElement::removeChild(XmlElement* child)
{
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
