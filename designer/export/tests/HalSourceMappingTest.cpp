/*
 * Checks how the Eclipse and MSVC mappings rename, drop or keep the sources of the HAL library. A
 * source is a pair of file path and folder name, and apply() changes the list in place. The first
 * test looks at one source at a time through nameAfter(), the second at the order of the whole
 * list.
 */
#include "HalSourceMapping.h"

#include <gtest/gtest.h>

namespace {

// The name a source ends up under; empty when it was left out.
QString nameAfter(const HalSourceMapping& mapping, const QString& file, const QString& name)
{
    // The source under test goes last, so it is found there whether it was kept in place or
    // remapped and moved to the end.
    QList<QPair<QString, QString>> sources{{QStringLiteral("/p/main.c"), QStringLiteral("Demo")}, {file, name}};
    mapping.apply(sources);
    EXPECT_EQ(sources.first().second, QStringLiteral("Demo")); // other names stay, in place
    // A dropped source leaves one entry, which gives the empty string.
    return sources.size() == 2 ? sources.last().second : QString();
}

} // namespace

TEST(HalSourceMapping, RemapsDropsOrKeepsEachHalSource)
{
    // `eclipse` and `msvc` are the names expected after each mapping, with "" for a dropped
    // source. The MSVC name is joined with a backslash, the Eclipse name with a slash.
    const struct
    {
        const char* file;
        const char* name;
        const char* eclipse;
        const char* msvc;
    } cases[] = {
        {"/L/VX_Ixa_Hal/Src/VX500/a.c", "VX_Ixa_Hal", "VX_Ixa_Hal/VX500", ""},
        {"/L/VX_Ixa_Hal/Hdr/VX500/a.h", "VX_Ixa_Hal", "VX_Ixa_Hal/VX500", ""},
        {"/L/vx_ixa_hal/src/vx500/a.c", "vx_ixa_hal", "VX_Ixa_Hal/VX500", ""}, // letter case is ignored
        {"/L/VX_Ixa_Hal/Src/MSVC/a.c", "VX_Ixa_Hal", "", "VX_Ixa_Hal\\MSVC"},
        {"/L/VX_Ixa_Hal/Hdr/MSVC/a.h", "VX_Ixa_Hal", "", "VX_Ixa_Hal\\MSVC"},
        {"/L/VX_Ixa_Hal/Hdr/Simulation/s.h", "VX_Ixa_Hal", "", ""},
        {"/L/VX_Ixa_Hal/Src/Simulation/s.c", "VX_Ixa_Hal", "", ""},
        {"/L/VX_Ixa_Hal/Hdr/hal.h", "VX_Ixa_Hal", "VX_Ixa_Hal", "VX_Ixa_Hal"},
        // Only the HAL library's own sources are looked at.
        {"/L/VX_Ixa_Hal/Src/MSVC/a.c", "Demo", "Demo", "Demo"},
    };
    for (const auto& c : cases) {
        const QString file = QLatin1String(c.file);
        EXPECT_EQ(nameAfter(HalSourceMapping::eclipse(), file, QLatin1String(c.name)), QLatin1String(c.eclipse))
            << c.file;
        EXPECT_EQ(nameAfter(HalSourceMapping::msvc(), file, QLatin1String(c.name)), QLatin1String(c.msvc)) << c.file;
    }
}

TEST(HalSourceMapping, RemappedSourcesMoveToTheEndOnce)
{
    // The source to be remapped stands first, so its move is visible: a.c, hal.h, main.c becomes
    // hal.h, main.c, a.c.
    QList<QPair<QString, QString>> sources{
        {QStringLiteral("/L/VX_Ixa_Hal/Src/VX500/a.c"), QStringLiteral("VX_Ixa_Hal")},
        {QStringLiteral("/L/VX_Ixa_Hal/Hdr/hal.h"), QStringLiteral("VX_Ixa_Hal")},
        {QStringLiteral("/p/main.c"), QStringLiteral("Demo")}};
    HalSourceMapping::eclipse().apply(sources);
    // Still three entries: the source was moved, not copied, and not taken up again at its new
    // place.
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources[0].first, QStringLiteral("/L/VX_Ixa_Hal/Hdr/hal.h"));
    EXPECT_EQ(sources[1].first, QStringLiteral("/p/main.c"));
    EXPECT_EQ(sources[2], qMakePair(QStringLiteral("/L/VX_Ixa_Hal/Src/VX500/a.c"), QStringLiteral("VX_Ixa_Hal/VX500")));
}
