// Every generated header reads back through the header parser, without a
// message, as a type of the right kind with the document's interface.
#include "TestDocuments.h"

#include <MetaActorObject.h>
#include <MetaLogicObject.h>
#include <MetaParser.h>
#include <MetaWidgetObject.h>

namespace {

class ParseBackTest : public TestDocuments
{
protected:
    template <class T>
    QSharedPointer<T const> parsed(GeneratedFiles const& files)
    {
        EXPECT_TRUE(parseHeader(files.headerPath)) << files.name.toStdString();
        EXPECT_TRUE(parserMessages.isEmpty()) << parserMessages.join('\n').toStdString();
        return library->get(files.name).dynamicCast<T const>();
    }
};

TEST_F(ParseBackTest, EmptyLogicIsAPlainLogicType)
{
    auto meta = parsed<MetaLogicObject>(generate(emptyLogic(), QStringLiteral("EmptyLogic")));
    ASSERT_TRUE(meta);
    EXPECT_FALSE(dynamic_cast<MetaActorObject const*>(meta.data()));
    EXPECT_EQ(meta->include, QStringLiteral("EmptyLogic.h"));
    EXPECT_TRUE(meta->callback);
    EXPECT_TRUE(meta->slotCallbacks.isEmpty());
}

TEST_F(ParseBackTest, WidgetKeepsItsDesignSizeAndCategory)
{
    auto meta = parsed<MetaWidgetObject>(generate(plainWidget(), QStringLiteral("PlainWidget")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->displayName, QStringLiteral("Plain Widget"));
    EXPECT_EQ(meta->group, QStringLiteral("Test_Widgets"));
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetX")).defaultValue.toInt(), 10);
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetY")).defaultValue.toInt(), 20);
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetWidth")).defaultValue.toInt(), 100);
    EXPECT_EQ(meta->properties.value(QStringLiteral("_widgetHeight")).defaultValue.toInt(), 40);
}

TEST_F(ParseBackTest, ActorInterfaceReadsBackMemberByMember)
{
    auto meta = parsed<MetaActorObject>(generate(counter(), QStringLiteral("Counter")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->defaultSignal, QStringLiteral("Changed"));
    EXPECT_EQ(meta->description.trimmed(), QStringLiteral("Counts ticks by a step"));

    MetaProperty const step = meta->properties.value(QStringLiteral("Step"));
    EXPECT_EQ(step.displayName, QStringLiteral("Step size"));
    EXPECT_EQ(step.type, QStringLiteral("int"));
    EXPECT_EQ(step.defaultValue.toString(), QStringLiteral("1"));
    EXPECT_EQ(step.minimum.toString(), QStringLiteral("0"));
    EXPECT_EQ(step.maximum.toString(), QStringLiteral("10"));
    EXPECT_FALSE(step.variable);

    MetaProperty const count = meta->properties.value(QStringLiteral("Count"));
    EXPECT_TRUE(count.variable);
    EXPECT_FALSE(count.readOnly);
    MetaProperty const history = meta->properties.value(QStringLiteral("History"));
    EXPECT_TRUE(history.variable);
    EXPECT_TRUE(history.readOnly);
    EXPECT_EQ(history.type, QStringLiteral("int *"));

    EXPECT_EQ(meta->writerVariables.keys(), QStringList{QStringLiteral("Report")});
    EXPECT_EQ(meta->writerVariables.value(QStringLiteral("Report")).type, QStringLiteral("int"));
    EXPECT_EQ(meta->signalCallbacks.keys(), QStringList{QStringLiteral("Changed")});
    // The update function needs the built-in Update slot; the drawn slots
    // follow in node order.
    EXPECT_EQ(meta->slotCallbacks.keys(),
              (QStringList{QStringLiteral("Update"), QStringLiteral("Tick"), QStringLiteral("Restart")}));
    EXPECT_EQ(meta->outputVariables.keys(), (QStringList{QStringLiteral("Tripled"), QStringLiteral("Doubled")}));
}

TEST_F(ParseBackTest, ChildWidgetsAndPagesReadBack)
{
    QList<GeneratedFiles> const all = generateAll();
    auto panel = library->get(QStringLiteral("Panel")).dynamicCast<MetaWidgetObject const>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->properties.contains(QStringLiteral("BaseLevel")));
    EXPECT_TRUE(panel->properties.value(QStringLiteral("ShowPopup")).variable);
    EXPECT_EQ(panel->signalCallbacks.keys(), QStringList{QStringLiteral("Clicked")});
    EXPECT_TRUE(panel->slotCallbacks.contains(QStringLiteral("Start")));
    EXPECT_TRUE(panel->slotCallbacks.contains(QStringLiteral("Update")));
    EXPECT_TRUE(panel->slotCallbacks.contains(QStringLiteral("End")));

    auto page = library->get(QStringLiteral("HomePage")).dynamicCast<MetaWidgetObject const>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->properties.value(QStringLiteral("_allocation")).defaultValue.toString(), QStringLiteral("Lazy"));

    MetaParser applicationParser(library.get());
    EXPECT_TRUE(applicationParser.parseFile(all.last().headerPath));
    EXPECT_TRUE(applicationParser.hasApplication());
}

TEST_F(ParseBackTest, TextsWithQuotesCommentsAndNonAsciiSurviveTheRoundTrip)
{
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    QString const displayName = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e \"quoted\" a\\b, (x) = // */ /*");
    QString const minimum = QStringLiteral("1, 2");
    d->setProperty(QStringLiteral("displayName"), displayName);
    d->setProperty(QStringLiteral("category"), QStringLiteral("My Category*/"));
    addNode(d, "_LogicBlockInput", "Text", 0,
            {{"_type", "char *"}, {"default", "say \"hi\" */"}, {"_displayName", displayName}, {"_min", minimum},
             {"_comment", "ends */ here"}});
    auto meta = parsed<MetaActorObject>(generate(d, QStringLiteral("Texts")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->displayName, displayName);
    EXPECT_EQ(meta->group, QStringLiteral("My_Category__"));
    MetaProperty const text = meta->properties.value(QStringLiteral("Text"));
    EXPECT_EQ(text.displayName, displayName);
    EXPECT_EQ(text.defaultValue.toString(), QStringLiteral("say \"hi\" */"));
    EXPECT_EQ(text.minimum.toString(), minimum);
}

} // namespace
