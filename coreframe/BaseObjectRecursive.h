#pragma once

#include "coreframe_export.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QVector>

class BaseObject;

// A depth-first pre-order range over the subtree of one object, usable in a
// range-based for loop. A proxy's child is the object it holds.
class COREFRAME_EXPORT BaseObjectRecursive
{
public:
    class COREFRAME_EXPORT Iterator
    {
    public:
        Iterator() = default;
        Iterator(QSharedPointer<BaseObject> root, bool sorted);

        QSharedPointer<BaseObject> operator*() const;
        Iterator& operator++();
        bool operator==(Iterator const& other) const;
        bool operator!=(Iterator const& other) const { return !(*this == other); }

    private:
        struct Level
        {
            QList<QSharedPointer<BaseObject>> siblings;
            int index = 0;
        };
        QVector<Level> m_Stack;
        bool m_Sorted = false;
    };

    BaseObjectRecursive(QSharedPointer<BaseObject> root, bool sorted, bool includeRoot);

    Iterator begin() const;
    Iterator end() const;

private:
    QSharedPointer<BaseObject> m_Root;
    bool m_Sorted;
    bool m_IncludeRoot;
};
