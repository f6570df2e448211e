// The sort by position gives exactly what a stable sort by the position and
// then the finer order gives, whatever the positions and however many tie.
#include "PositionSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// An item: its position, a finer key that orders ties only partly (items
// equal in both keep the order they came in), and where it came from.
struct Item
{
    int position = 0;
    int finer = 0;
    int arrival = 0;
};

quint64 keyOf(Item const& item)
{
    return quint64(static_cast<quint32>(item.position) ^ 0x80000000u);
}

bool finerLess(Item const& a, Item const& b)
{
    return a.finer < b.finer;
}

std::vector<int> arrivals(std::vector<Item> const& items)
{
    std::vector<int> order;
    for (Item const& item : items)
        order.push_back(item.arrival);
    return order;
}

TEST(PositionSortTest, GivesTheOrderOfAStableSortByPositionThenTheFinerOrder)
{
    struct Case
    {
        char const* what;
        int count;
        // Positions are drawn from [low, low + spread), from every int when
        // spread is 0; finer keys from [0, finerSpread).
        int low;
        int spread;
        int finerSpread;
    };
    Case const cases[] = {
        {"none", 0, 0, 1, 1},
        {"a handful, below the size sorted by comparing", 15, 0, 100, 3},
        {"just the size sorted in passes", 16, 0, 100, 3},
        {"distinct rows", 500, 0, 1 << 20, 1},
        {"negative and positive positions", 300, -1000, 2000, 4},
        {"positions across the whole range", 300, 0, 0, 4},
        {"all at one position", 200, 7, 1, 5},
        {"many ties, some equal in both keys", 1000, -3, 6, 3},
    };
    std::mt19937 random(20261218);
    for (Case const& c : cases) {
        std::vector<Item> items;
        for (int i = 0; i < c.count; ++i) {
            Item item;
            item.position = c.spread == 0 ? static_cast<int>(static_cast<quint32>(random()))
                                          : c.low + static_cast<int>(random() % static_cast<unsigned>(c.spread));
            item.finer = static_cast<int>(random() % static_cast<unsigned>(c.finerSpread));
            item.arrival = i;
            items.push_back(item);
        }
        std::vector<Item> expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](Item const& a, Item const& b) {
            return a.position != b.position ? a.position < b.position : finerLess(a, b);
        });
        PositionSort::sort(items, keyOf, finerLess);
        EXPECT_EQ(arrivals(items), arrivals(expected)) << c.what;
    }
}

} // namespace
