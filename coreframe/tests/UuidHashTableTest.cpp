#include "FuzzKnobs.h"
#include "UuidHashTable.h"

#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Random insertions, look-ups and removals over a small set of keys, so that
// keys meet in the same slots, runs wrap around the end of the table and
// removals move keys back; the table must answer as a QHash does throughout.
// Some keys differ in one byte only, as uuids made in sequence do.
TEST(UuidHashTableTest, AnswersAsAHashDoesThroughInsertionsAndRemovals)
{
    QRandomGenerator random(fuzzknobs::seed("COREFRAME", 20261218u));
    int const rounds = fuzzknobs::iterations("COREFRAME", 30);
    for (int round = 0; round < rounds; ++round) {
        QVector<QUuid> keys;
        for (int i = 0; i < 200; ++i)
            keys.append(QUuid(random.generate(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
        for (int i = 0; i < 56; ++i)
            keys.append(QUuid(0x1234, 0, 0, 0, 0, 0, 0, 0, 0, 0, uchar(i)));
        keys.append(QUuid());
        UuidHashTable<int> table;
        QHash<QUuid, int> reference;
        for (int step = 0; step < 3000; ++step) {
            QUuid const& key = keys.at(int(random.bounded(keys.size())));
            switch (random.bounded(3)) {
            case 0:
                table[key] = step;
                reference[key] = step;
                break;
            case 1:
                table.erase(key);
                reference.remove(key);
                break;
            default:
                if (random.bounded(8) == 0)
                    table.reserve(int(random.bounded(400)));
                break;
            }
            ASSERT_EQ(table.size(), reference.size()) << "round " << round << ", step " << step;
        }
        for (QUuid const& key : qAsConst(keys)) {
            int const* found = table.find(key);
            ASSERT_EQ(found != nullptr, reference.contains(key)) << key.toString().toStdString();
            if (found) {
                EXPECT_EQ(*found, reference.value(key));
            }
        }
    }
}

} // namespace
