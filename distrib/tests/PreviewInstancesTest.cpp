// The designer's live preview makes an instance of every widget it shows,
// library widgets included, through `<T>__Create__KRO` and
// `<T>__Destroy__KRO`, and sets their properties through
// `<T>__Set_<property>__KRO`: every widget of the libraries has them, for
// every property a user can set, in the simulation flavour.
#include "LibrarySources.h"
#include "TccProgram.h"

#include "qb2xxemu.h"

#include <MetaLibrary.h>
#include <MetaParser.h>
#include <MetaWidgetObject.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace LibrarySources;

namespace {

struct WidgetHead
{
    void* owner;
    uint32_t classId;
    void* slotTable;
};

TEST(PreviewInstances, EveryWidgetHasCreateDestroyAndASetterForEachProperty)
{
    Files const f = files(Flavour::Simulation);
    MetaLibrary library;
    MetaParser parser(&library);
    for (QString const& header : f.headers)
        ASSERT_TRUE(parser.parseFile(header)) << header.toStdString();

    QTemporaryDir dir;
    TccProgram tcc;
    ASSERT_TRUE(compileSimulation(tcc, programStubs(), dir.path())) << tcc.errors().toStdString();

    QStringList names;
    library.listNames(names, [](QString const& name, QSharedPointer<MetaObject const> meta) {
        return name.startsWith(QLatin1String("Vx_Kro_")) && meta.dynamicCast<MetaWidgetObject const>();
    });
    int widgets = 0;
    for (QString const& name : names) {
        auto widget = library.get(name).dynamicCast<MetaWidgetObject const>();
        SCOPED_TRACE(name.toStdString());
        ++widgets;
        QByteArray const type = name.toLatin1();
        auto create = tcc.symbol<void* (*)()>(type + "__Create__KRO");
        auto destroy = tcc.symbol<void (*)(void*)>(type + "__Destroy__KRO");
        ASSERT_TRUE(create && destroy);
        for (auto it = widget->properties.cbegin(); it != widget->properties.cend(); ++it) {
            MetaProperty const& property = it.value();
            if (it.key().startsWith(QLatin1Char('_')) || !property.variable || property.readOnly)
                continue;
            EXPECT_TRUE(tcc.rawSymbol(type + "__Set_" + it.key().toLatin1() + "__KRO")) << it.key().toStdString();
        }
        // An instance is a widget of its own, with its slots, owned by itself
        // until the preview places it.
        void* instance = create();
        ASSERT_TRUE(instance);
        auto const* head = static_cast<WidgetHead const*>(instance);
        EXPECT_EQ(head->owner, instance);
        EXPECT_TRUE(head->slotTable);
        destroy(instance);
    }
    EXPECT_EQ(widgets, 16);
}

} // namespace
