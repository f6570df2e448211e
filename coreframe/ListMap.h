#pragma once

#include "EntryIterator.h"

#include <QAtomicInt>
#include <QHash>
#include <QList>

#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// Value types whose maps are mostly copies of one another, with a value
// changed here and there, declare so by specialising this as true: their
// values are then shared between copies of a map and copied only when one
// of them is changed through a map. A catalogue holds tens of thousands of
// meta objects whose built-in property descriptions are the same; each
// keeps references to them instead of copies.
template <class V>
struct ListMapSharesValues : std::false_type
{ };

namespace listmap_detail {

// A value kept in the entry itself.
template <class V, bool Shared = ListMapSharesValues<V>::value>
class Value
{
public:
    V const& get() const { return m_Value; }
    V& edit() { return m_Value; }

private:
    V m_Value{};
};

// A value shared between the copies of an entry and copied before it is
// changed, so that every map sees only its own changes. The count is atomic:
// maps read on other threads may be copied there.
template <class V>
class Value<V, true>
{
    struct Box
    {
        QAtomicInt ref;
        V value;
    };

public:
    Value()
        : m_Box(new Box{QAtomicInt(1), V{}})
    { }
    Value(Value const& other)
        : m_Box(other.m_Box)
    {
        m_Box->ref.ref();
    }
    Value& operator=(Value const&) = delete;
    ~Value()
    {
        if (!m_Box->ref.deref())
            delete m_Box;
    }

    V const& get() const { return m_Box->value; }
    V& edit()
    {
        if (m_Box->ref.loadRelaxed() != 1) {
            Box* const own = new Box{QAtomicInt(1), m_Box->value};
            if (!m_Box->ref.deref())
                delete m_Box;
            m_Box = own;
        }
        return m_Box->value;
    }

private:
    Box* m_Box;
};

} // namespace listmap_detail

// A map that keeps its keys in the order they were first inserted. Lookups go
// by key; iteration goes by insertion order. A reference to a value stays
// valid while further keys are inserted, and a copy is independent: changes
// through one map never show in another (values of types that declare
// ListMapSharesValues are shared until one side changes them, so a reference
// taken before the map was copied no longer belongs to it alone).
//
// Catalogues hold tens of thousands of these, most with a handful of keys, so
// the storage is kept to few allocations: the entries live in a chain of
// blocks that never move (a copy makes one block of exactly the size it
// needs; each further block is as large as all before it), and a small map
// finds a key by its stored hash without any index. Larger maps add an
// open-addressing table of entry pointers.
template <class K, class V>
class ListMap
{
    struct Entry
    {
        K key;
        listmap_detail::Value<V> value;
        uint hash;
    };

    struct Block
    {
        Block* prev;
        Block* next;
        int capacity;
        int used;

        static constexpr std::size_t offset()
        {
            return (sizeof(Block) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
        }
        Entry* entries() { return reinterpret_cast<Entry*>(reinterpret_cast<char*>(this) + offset()); }
        Entry const* entries() const
        {
            return reinterpret_cast<Entry const*>(reinterpret_cast<char const*>(this) + offset());
        }
    };

    // Up to this many keys are found by a walk over the entries.
    static constexpr int kLinearLimit = 8;
    static constexpr int kFirstBlock = 4;

    // A place in the chain of blocks: an entry of a block, or the end (one
    // past the last entry of the last block).
    template <class BlockPtr, class EntryPtr>
    class Position
    {
    public:
        Position() = default;
        Position(BlockPtr block, int offset)
            : m_Block(block)
            , m_Offset(offset)
        { }
        // A mutable position converts to the const one.
        template <class OtherBlock, class OtherEntry,
            class = std::enable_if_t<std::is_convertible<OtherBlock, BlockPtr>::value
                && !std::is_same<OtherBlock, BlockPtr>::value>>
        Position(Position<OtherBlock, OtherEntry> const& other)
            : m_Block(other.block())
            , m_Offset(other.offset())
        { }

        auto const& key() const { return entry()->key; }
        // A value reached through a mutable position may be changed: it is
        // made the map's own first.
        auto& value() const
        {
            if constexpr (std::is_const<std::remove_pointer_t<EntryPtr>>::value)
                return entry()->value.get();
            else
                return entry()->value.edit();
        }
        Position& operator++()
        {
            if (++m_Offset == m_Block->used && m_Block->next) {
                m_Block = m_Block->next;
                m_Offset = 0;
            }
            return *this;
        }
        Position& operator--()
        {
            if (m_Offset == 0) {
                m_Block = m_Block->prev;
                m_Offset = m_Block->used;
            }
            --m_Offset;
            return *this;
        }
        bool operator==(Position const& other) const { return m_Block == other.m_Block && m_Offset == other.m_Offset; }
        BlockPtr block() const { return m_Block; }
        int offset() const { return m_Offset; }

    private:
        EntryPtr entry() const { return m_Block->entries() + m_Offset; }

        BlockPtr m_Block = nullptr;
        int m_Offset = 0;
    };
    using MutablePosition = Position<Block*, Entry*>;
    using ConstPosition = Position<Block const*, Entry const*>;

public:
    using iterator = EntryIterator<MutablePosition, K, V>;
    using const_iterator = EntryIterator<ConstPosition, K, V const>;

    ListMap() = default;
    ListMap(ListMap const& other) { copyEntries(other); }
    ListMap(ListMap&& other) noexcept { take(other); }
    ListMap& operator=(ListMap const& other)
    {
        if (this != &other) {
            ListMap copy(other);
            swap(copy);
        }
        return *this;
    }
    ListMap& operator=(ListMap&& other) noexcept
    {
        if (this != &other) {
            clear();
            take(other);
        }
        return *this;
    }
    ~ListMap() { clear(); }

    void swap(ListMap& other) noexcept
    {
        using std::swap;
        swap(m_First, other.m_First);
        swap(m_Last, other.m_Last);
        swap(m_Size, other.m_Size);
        swap(m_Slots, other.m_Slots);
        swap(m_SlotMask, other.m_SlotMask);
    }

    // The value of a key; a missing key is appended with a default value.
    V& operator[](K const& key)
    {
        uint const h = hashOf(key);
        if (Entry* entry = lookup(key, h))
            return entry->value.edit();
        return append(key, h)->value.edit();
    }

    // The value of a key, or a default-made value when the key is missing.
    V const& value(K const& key) const
    {
        Entry const* entry = lookup(key, hashOf(key));
        return entry ? entry->value.get() : missing();
    }

    // The insertion index of a key, or -1.
    int indexOf(K const& key) const
    {
        Entry const* entry = lookup(key, hashOf(key));
        if (!entry)
            return -1;
        int index = 0;
        for (Block const* block = m_First; block; block = block->next) {
            Entry const* entries = block->entries();
            if (entry >= entries && entry < entries + block->used)
                return index + static_cast<int>(entry - entries);
            index += block->used;
        }
        return -1;
    }
    bool contains(K const& key) const { return lookup(key, hashOf(key)) != nullptr; }
    int size() const { return m_Size; }
    int count() const { return size(); }
    bool isEmpty() const { return m_Size == 0; }

    // The keys in insertion order.
    QList<K> keys() const
    {
        QList<K> result;
        result.reserve(size());
        for (auto it = begin(); it != end(); ++it)
            result.append(it.key());
        return result;
    }

    void clear()
    {
        Block* block = m_First;
        while (block) {
            Block* const next = block->next;
            Entry* entries = block->entries();
            for (int i = 0; i < block->used; ++i)
                entries[i].~Entry();
            ::operator delete(block);
            block = next;
        }
        delete[] m_Slots;
        m_First = m_Last = nullptr;
        m_Size = 0;
        m_Slots = nullptr;
        m_SlotMask = 0;
    }

    iterator begin() { return iterator(MutablePosition(m_First, 0)); }
    iterator end() { return iterator(MutablePosition(m_Last, m_Last ? m_Last->used : 0)); }
    const_iterator begin() const { return const_iterator(ConstPosition(m_First, 0)); }
    const_iterator end() const { return const_iterator(ConstPosition(m_Last, m_Last ? m_Last->used : 0)); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(K const& key)
    {
        Entry* entry = lookup(key, hashOf(key));
        return entry ? positionOf(entry) : end();
    }
    const_iterator find(K const& key) const
    {
        Entry const* entry = lookup(key, hashOf(key));
        return entry ? const_iterator(positionOf(const_cast<Entry*>(entry))) : end();
    }

private:
    // Seeded as QHash is, so that keys chosen to collide cannot make
    // lookups slow.
    static uint hashOf(K const& key) { return qHash(key, static_cast<uint>(qGlobalQHashSeed())); }
    // What value() gives for a missing key: one for all maps of a type, so
    // that the tens of thousands of maps of a catalogue do not carry one each.
    static V const& missing()
    {
        static V const value{};
        return value;
    }

    Entry* lookup(K const& key, uint h) const
    {
        if (m_Slots) {
            for (uint slot = h & m_SlotMask;; slot = (slot + 1) & m_SlotMask) {
                Entry* entry = m_Slots[slot];
                if (!entry)
                    return nullptr;
                if (entry->hash == h && entry->key == key)
                    return entry;
            }
        }
        for (Block* block = m_First; block; block = block->next) {
            Entry* entries = block->entries();
            for (int i = 0; i < block->used; ++i) {
                if (entries[i].hash == h && entries[i].key == key)
                    return &entries[i];
            }
        }
        return nullptr;
    }

    iterator positionOf(Entry* entry)
    {
        for (Block* block = m_First; block; block = block->next) {
            Entry* entries = block->entries();
            if (entry >= entries && entry < entries + block->used)
                return iterator(MutablePosition(block, static_cast<int>(entry - entries)));
        }
        return end();
    }

    static Block* newBlock(int capacity)
    {
        void* memory = ::operator new(Block::offset() + sizeof(Entry) * static_cast<std::size_t>(capacity));
        return new (memory) Block{nullptr, nullptr, capacity, 0};
    }

    void linkBlock(Block* block)
    {
        block->prev = m_Last;
        if (m_Last)
            m_Last->next = block;
        else
            m_First = block;
        m_Last = block;
    }

    Entry* append(K const& key, uint h)
    {
        if (!m_Last || m_Last->used == m_Last->capacity)
            linkBlock(newBlock(m_Size < kFirstBlock ? kFirstBlock : m_Size));
        Entry* entry = new (m_Last->entries() + m_Last->used) Entry{key, {}, h};
        ++m_Last->used;
        ++m_Size;
        if (m_Slots || m_Size > kLinearLimit)
            index(entry);
        return entry;
    }

    // Enters an entry into the table, which is kept at most half full.
    void index(Entry* entry)
    {
        if (!m_Slots || static_cast<uint>(m_Size) * 2 > m_SlotMask + 1) {
            rehash();
            return;
        }
        place(entry);
    }

    void place(Entry* entry)
    {
        uint slot = entry->hash & m_SlotMask;
        while (m_Slots[slot])
            slot = (slot + 1) & m_SlotMask;
        m_Slots[slot] = entry;
    }

    void rehash()
    {
        uint width = 16;
        while (width < static_cast<uint>(m_Size) * 2)
            width *= 2;
        delete[] m_Slots;
        m_Slots = new Entry*[width]();
        m_SlotMask = width - 1;
        for (Block* block = m_First; block; block = block->next) {
            Entry* entries = block->entries();
            for (int i = 0; i < block->used; ++i)
                place(&entries[i]);
        }
    }

    void copyEntries(ListMap const& other)
    {
        if (other.m_Size == 0)
            return;
        Block* block = newBlock(other.m_Size);
        linkBlock(block);
        Entry* target = block->entries();
        try {
            for (Block const* source = other.m_First; source; source = source->next) {
                Entry const* entries = source->entries();
                for (int i = 0; i < source->used; ++i) {
                    new (target + block->used) Entry(entries[i]);
                    ++block->used;
                    ++m_Size;
                }
            }
        } catch (...) {
            clear();
            throw;
        }
        if (other.m_Slots)
            rehash();
    }

    void take(ListMap& other) noexcept
    {
        m_First = other.m_First;
        m_Last = other.m_Last;
        m_Size = other.m_Size;
        m_Slots = other.m_Slots;
        m_SlotMask = other.m_SlotMask;
        other.m_First = other.m_Last = nullptr;
        other.m_Size = 0;
        other.m_Slots = nullptr;
        other.m_SlotMask = 0;
    }

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    Entry** m_Slots = nullptr;
    uint m_SlotMask = 0;
    int m_Size = 0;
};
