/*
 * Builds the ASTC tables on first use and hands out pointers into them. Each lookup first calls
 * ensureBuilt, which tests an atomic flag without locking and otherwise enters initAstcTables,
 * where a mutex lets one thread build while the others wait. Once the flag is set, g_store is only
 * read, so lookups need no lock.
 */
#include "graphics/AstcTables.h"

#include "graphics/AstcFootprintTables.h"
#include "graphics/AstcIntegerSequence.h"
#include "graphics/AstcPartitionSets.h"

#include <atomic>
#include <mutex>

namespace qb2xxemu {

namespace {

constexpr int kSlots = 4096;

struct Store
{
    int8_t colorRange[17][128];
    const AstcFootprintTables* footprints[kSlots] = {};
    const AstcPartitionSets* partitions[kSlots] = {};
};

Store g_store;
std::mutex g_buildMutex;
std::atomic<bool> g_built{false};

// Unique while width stays below 16: 4x4 gives 4 + 64 + 256 = 324, and the largest plausible size,
// 15x15, gives 511, well inside the mask.
int slotOf(int width, int height)
{
    return (width + 16 * height + 256 * 1) & (kSlots - 1);
}

void buildColorRanges()
{
    for (auto& row : g_store.colorRange)
        for (auto& cell : row)
            cell = -1;
    // Ranges are tried in ascending order, so where two need the same bit count the higher one
    // stays. Row 0 keeps -1.
    for (int pairs = 1; pairs <= 16; ++pairs) {
        for (int range = 0; range < AstcIntegerSequence::RangeCount; ++range) {
            int bits = AstcIntegerSequence::bitCount(range, 2 * pairs);
            if (bits < 128)
                g_store.colorRange[pairs][bits] = int8_t(range);
        }
        // The running maximum fills the gaps between exact bit counts. Budgets too small for any
        // range keep the initial -1.
        int8_t best = -1;
        for (int bits = 0; bits < 128; ++bits) {
            if (g_store.colorRange[pairs][bits] > best)
                best = g_store.colorRange[pairs][bits];
            g_store.colorRange[pairs][bits] = best;
        }
    }
}

void buildAll()
{
    buildColorRanges();
    for (int i = 0; i < AstcTables::FootprintCount; ++i) {
        const int width = AstcTables::footprintWidth(i);
        const int height = AstcTables::footprintHeight(i);
        const int slot = slotOf(width, height);
        if (!g_store.partitions[slot])
            g_store.partitions[slot] = new AstcPartitionSets(width, height);
        if (!g_store.footprints[slot])
            g_store.footprints[slot] = new AstcFootprintTables(width, height);
    }
}

inline void ensureBuilt()
{
    // Acquire pairs with the release store in initAstcTables: a thread that sees true also sees
    // the finished tables.
    if (!g_built.load(std::memory_order_acquire))
        AstcTables::initAstcTables();
}

} // namespace

void AstcTables::initAstcTables()
{
    std::lock_guard<std::mutex> lock(g_buildMutex);
    // Checked again under the lock, since another thread may have finished the build during the
    // wait.
    if (g_built.load(std::memory_order_relaxed))
        return;
    buildAll();
    g_built.store(true, std::memory_order_release);
}

int AstcTables::colorRange(int pairs, int bits)
{
    ensureBuilt();
    if (pairs < 1 || pairs > 16 || bits < 0)
        return -1;
    if (bits > 127)
        bits = 127;
    return g_store.colorRange[pairs][bits];
}

namespace {
bool plausible(int width, int height)
{
    // A width of 16 would share its slot with width 0 of the next height. Sizes that pass but are
    // no footprint, such as 7x7, find a null slot.
    return width >= 2 && width <= 15 && height >= 2 && height <= 15;
}
} // namespace

const AstcFootprintTables* AstcTables::lookupAstcFootprint(int width, int height)
{
    ensureBuilt();
    if (!plausible(width, height))
        return nullptr;
    return g_store.footprints[slotOf(width, height)];
}

const AstcPartitionSets* AstcTables::lookupAstcPartitions(int width, int height)
{
    ensureBuilt();
    if (!plausible(width, height))
        return nullptr;
    return g_store.partitions[slotOf(width, height)];
}

} // namespace qb2xxemu
