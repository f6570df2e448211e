// The texts a generation keeps for its whole length stay where they were
// put, however many follow them.
#include "TextArena.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace {

TEST(TextArenaTest, TextsStayWhereTheyArePutWhateverFollows)
{
    TextArena arena;
    QStringList texts;
    std::vector<QStringView> views;
    // Enough short names for several blocks, a text longer than a block,
    // and room asked for and given up in between.
    for (int i = 0; i < 3000; ++i) {
        QString const text = i == 1500 ? QString(10000, QLatin1Char('x')) : QStringLiteral("left_%1").arg(i);
        if (i % 7 == 0)
            arena.room(20);
        texts << text;
        views.push_back(arena.add(text.constData(), text.size()));
    }
    QChar* const room = arena.room(5);
    std::fill(room, room + 5, QLatin1Char('z'));
    QStringView const kept = arena.keep(3);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(views[static_cast<size_t>(i)], texts.at(i)) << i;
    EXPECT_EQ(kept, QLatin1String("zzz"));
}

} // namespace
