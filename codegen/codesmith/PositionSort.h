#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

// Sorts what a generation puts in order by position (the nodes of a
// container, the wires by their targets): by a number first, in passes
// that each place every item by one byte of it, then each run of items
// with the same number by a finer order. The items come in the order of a
// hash set, which is random: a sort that compares them goes astray at
// nearly every other comparison, while the passes place the items without
// a decision that depends on them.
class PositionSort
{
public:
    // Sorts `items` by key(item), an unsigned 64-bit number, stably; then
    // each run of items with the same key by `less`, stably too. The result
    // is that of a stable sort by the key and then `less`.
    template <class T, class Key, class Less>
    static void sort(std::vector<T>& items, Key key, Less less)
    {
        size_t const count = items.size();
        // A handful is placed as quickly by comparing.
        if (count < kFewItems) {
            insertionSort(items.begin(), items.end(), [&key, &less](T const& a, T const& b) {
                quint64 const keyA = key(a);
                quint64 const keyB = key(b);
                return keyA != keyB ? keyA < keyB : less(a, b);
            });
            return;
        }
        std::vector<quint64> keys(count);
        // The bits in which the keys differ: a byte that all keys share
        // orders nothing, and most bytes of a position are the same for
        // every item.
        quint64 all = ~quint64(0);
        quint64 any = 0;
        for (size_t i = 0; i < count; ++i) {
            quint64 const k = key(items[i]);
            keys[i] = k;
            all &= k;
            any |= k;
        }
        quint64 const differing = all ^ any;
        std::vector<T> movedItems(count);
        std::vector<quint64> movedKeys(count);
        for (int shift = 0; shift < 64; shift += 8) {
            if (((differing >> shift) & 0xff) == 0)
                continue;
            std::array<size_t, 256> places{};
            for (quint64 const k : keys)
                ++places[(k >> shift) & 0xff];
            size_t next = 0;
            for (size_t& place : places) {
                size_t const here = place;
                place = next;
                next += here;
            }
            for (size_t i = 0; i < count; ++i) {
                size_t const to = places[(keys[i] >> shift) & 0xff]++;
                movedItems[to] = std::move(items[i]);
                movedKeys[to] = keys[i];
            }
            items.swap(movedItems);
            keys.swap(movedKeys);
        }
        for (size_t first = 0; first < count;) {
            size_t end = first + 1;
            while (end < count && keys[end] == keys[first])
                ++end;
            auto const from = items.begin() + static_cast<std::ptrdiff_t>(first);
            auto const to = items.begin() + static_cast<std::ptrdiff_t>(end);
            // Ties are mostly the few wires into one node.
            if (end - first >= kFewItems)
                std::stable_sort(from, to, less);
            else if (end - first > 1)
                insertionSort(from, to, less);
            first = end;
        }
    }

private:
    static constexpr size_t kFewItems = 16;

    // Stable, and takes no buffer: for a few items.
    template <class It, class Less>
    static void insertionSort(It first, It last, Less const& less)
    {
        for (It next = first; next != last; ++next) {
            auto item = std::move(*next);
            It place = next;
            for (; place != first && less(item, *(place - 1)); --place)
                *place = std::move(*(place - 1));
            *place = std::move(item);
        }
    }
};
