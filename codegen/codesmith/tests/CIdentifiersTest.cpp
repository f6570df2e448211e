// Every reserved name is told apart from the names next to it: the table
// that answers isReserved finds each name by a hash of a few of its units.
#include "CIdentifiers.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

namespace {

TEST(CIdentifiersTest, EveryReservedNameIsFoundAndItsNeighboursAreNot)
{
    QSet<QString> const& reserved = CIdentifiers::reservedNames();
    ASSERT_FALSE(reserved.isEmpty());
    for (QString const& name : reserved) {
        EXPECT_TRUE(CIdentifiers::isReserved(name)) << name.toStdString();
        // The same length with another unit, one unit more and one less.
        QString changed = name;
        changed[changed.size() / 2] = QChar(0x00e9);
        QString const neighbours[] = {changed, name + QLatin1Char('_'), name.chopped(1), name.toUpper()};
        for (QString const& neighbour : neighbours) {
            if (!reserved.contains(neighbour)) {
                EXPECT_FALSE(CIdentifiers::isReserved(neighbour)) << neighbour.toStdString();
            }
        }
    }
    EXPECT_FALSE(CIdentifiers::isReserved(QString()));
    EXPECT_FALSE(CIdentifiers::isReserved(QStringLiteral("value")));
}

} // namespace
