/*
 * Walks an object subtree depth first, with a stack of sibling lists in place of recursive calls.
 * Each level holds one list and the index of its current object, and stepping on opens that
 * object's children before its next sibling. An empty stack is the end position, so a null root
 * gives an empty range and end() needs no data.
 */
#include "BaseObjectRecursive.h"

#include "BaseObject.h"

BaseObjectRecursive::Iterator::Iterator(QSharedPointer<BaseObject> root, bool sorted)
    : m_Sorted(sorted)
{
    if (root)
        m_Stack.append(Level{{root}, 0});
}

QSharedPointer<BaseObject> BaseObjectRecursive::Iterator::operator*() const
{
    if (m_Stack.isEmpty())
        return {};
    Level const& top = m_Stack.last();
    return top.siblings.at(top.index);
}

BaseObjectRecursive::Iterator& BaseObjectRecursive::Iterator::operator++()
{
    if (m_Stack.isEmpty())
        return *this;
    QSharedPointer<BaseObject> current = **this;
    QList<QSharedPointer<BaseObject>> children
        = m_Sorted ? current->getSortedChildren() : current->getUnsortedChildren();
    ++m_Stack.last().index;
    if (!children.isEmpty())
        m_Stack.append(Level{children, 0});
    // Closes used-up levels: after an only child, its level and the root's both stand at 1 of 1,
    // which leaves the stack empty.
    while (!m_Stack.isEmpty() && m_Stack.last().index >= m_Stack.last().siblings.size())
        m_Stack.removeLast();
    return *this;
}

bool BaseObjectRecursive::Iterator::operator==(Iterator const& other) const
{
    if (m_Stack.isEmpty() || other.m_Stack.isEmpty())
        return m_Stack.isEmpty() == other.m_Stack.isEmpty();
    return **this == *other;
}

BaseObjectRecursive::BaseObjectRecursive(QSharedPointer<BaseObject> root, bool sorted, bool includeRoot)
    : m_Root(std::move(root))
    , m_Sorted(sorted)
    , m_IncludeRoot(includeRoot)
{ }

BaseObjectRecursive::Iterator BaseObjectRecursive::begin() const
{
    Iterator it(m_Root, m_Sorted);
    if (!m_IncludeRoot)
        ++it;
    return it;
}

BaseObjectRecursive::Iterator BaseObjectRecursive::end() const
{
    return Iterator();
}
