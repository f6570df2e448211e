#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

// The iterator of the maps that keep their entries (each with a `key` and a
// `value` member) in storage of their own: it walks a position in that
// storage and shows the entries as QHash's iterators do (key(), value(), and
// the value by *it). Position is anything that steps with ++ and --,
// compares, and reaches its entry with ->: a vector iterator, or a map's own
// position type, which may instead give its entry's key() and value() itself
// (a map whose values are not plainly members of its entries). A mutable
// iterator converts to the const one.
template <class Position, class K, class V>
class EntryIterator
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::remove_const_t<V>;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = V&;

    EntryIterator() = default;
    explicit EntryIterator(Position position)
        : m_Position(position)
    { }
    template <class OtherPosition, class OtherV,
        class = std::enable_if_t<std::is_convertible<OtherPosition, Position>::value
            && !std::is_same<OtherPosition, Position>::value>>
    EntryIterator(EntryIterator<OtherPosition, K, OtherV> const& other)
        : m_Position(other.base())
    { }

    K const& key() const
    {
        if constexpr (kAccessors)
            return m_Position.key();
        else
            return m_Position->key;
    }
    V& value() const
    {
        if constexpr (kAccessors)
            return m_Position.value();
        else
            return m_Position->value;
    }
    V& operator*() const { return value(); }
    V* operator->() const { return &value(); }
    EntryIterator& operator++()
    {
        ++m_Position;
        return *this;
    }
    EntryIterator operator++(int)
    {
        EntryIterator copy = *this;
        ++m_Position;
        return copy;
    }
    EntryIterator& operator--()
    {
        --m_Position;
        return *this;
    }
    EntryIterator operator--(int)
    {
        EntryIterator copy = *this;
        --m_Position;
        return copy;
    }
    bool operator==(EntryIterator const& other) const { return m_Position == other.m_Position; }
    bool operator!=(EntryIterator const& other) const { return !(m_Position == other.m_Position); }
    Position base() const { return m_Position; }

private:
    template <class P, class = void>
    struct HasAccessors : std::false_type
    { };
    template <class P>
    struct HasAccessors<P, std::void_t<decltype(std::declval<P const&>().value())>> : std::true_type
    { };
    static constexpr bool kAccessors = HasAccessors<Position>::value;

    Position m_Position{};
};
