#pragma once

#include <QSharedPointer>

// A shared pointer that another owner keeps, referred to where it is kept:
// reading it takes no reference of its own, and dropping it gives none back.
// For what a generation reads of every node: a reference taken and given back
// per node is two more visits to a shared count, the last of them when the
// records are released, long after the count has left the cache. The owner
// must keep the pointer where it is for as long as this refers to it.
template <typename T>
class SharedPointerRef
{
public:
    SharedPointerRef() = default;

    // Refers to `held` from now on; a temporary would be gone at once.
    void refer(QSharedPointer<T> const& held) { m_Held = &held; }
    void refer(QSharedPointer<T>&&) = delete;

    operator QSharedPointer<T> const&() const { return *m_Held; }
    T* data() const { return m_Held->data(); }
    T* operator->() const { return m_Held->data(); }
    T& operator*() const { return *m_Held->data(); }
    explicit operator bool() const { return !m_Held->isNull(); }
    bool operator!() const { return m_Held->isNull(); }

private:
    static QSharedPointer<T> const& none()
    {
        static QSharedPointer<T> const empty;
        return empty;
    }

    QSharedPointer<T> const* m_Held = &none();
};
