// The names a generation hands out stay unique when names of the numbered
// form are taken as they are while the numbered search for their stem is
// under way, before it or after it.
#include "GenerationState.h"
#include "NodeRecordMap.h"
#include "WidgetPropertyTables.h"

#include <LogicDocument.h>

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

namespace {

TEST(GenerationStateTest, NumberedLocalsPassOverNamesTakenMeanwhile)
{
    WidgetPropertyTables const tables;
    NodeRecordMap const records;
    GenerationState state(nullptr, tables, {}, {}, QStringLiteral("Names"), QStringLiteral("Names.h"), records);
    // A local asked for, or a name taken as it is (reserveName) or as a
    // node's (uniqueName); what each local must come out as.
    enum Step {
        Local,
        Reserve,
        Node
    };
    struct Case
    {
        Step step;
        char const* text;
        char const* expected;
    };
    Case const cases[] = {
        {Local, "left", "left"},
        {Local, "left", "left_1"},
        {Reserve, "left_2", ""},
        {Local, "left", "left_3"},
        {Node, "left_5", "left_5"},
        {Local, "left", "left_4"},
        {Local, "left", "left_6"},
        // A stem met first through a name of its numbered form.
        {Reserve, "right_1", ""},
        {Local, "right", "right"},
        {Local, "right", "right_2"},
        {Reserve, "right_03", ""},
        {Local, "right", "right_3"},
        // Other stems are not held up by those.
        {Local, "value", "value"},
        {Local, "value", "value_1"},
    };
    QSet<QString> handedOut;
    for (Case const& c : cases) {
        QString const text = QString::fromLatin1(c.text);
        switch (c.step) {
        case Local: {
            QString const name = state.uniqueLocalName(text).toString();
            EXPECT_EQ(name.toStdString(), c.expected);
            EXPECT_FALSE(handedOut.contains(name)) << c.expected;
            handedOut.insert(name);
            break;
        }
        case Reserve:
            state.reserveName(text);
            handedOut.insert(text);
            break;
        case Node:
            EXPECT_EQ(state.uniqueName(text).toStdString(), c.expected);
            handedOut.insert(text);
            break;
        }
    }
    // Numbers of every length up to four digits.
    for (int i = 2; i <= 1000; ++i)
        ASSERT_EQ(state.uniqueLocalName(QStringLiteral("value")), QStringLiteral("value_%1").arg(i));
}

// A statement that declares its target declares an array type's element
// pointer: the last '[' is found in type texts of every length.
TEST(GenerationStateTest, StatementsDeclareArraysAsPointers)
{
    struct Case
    {
        char const* type;
        char const* declared;
    };
    Case const cases[] = {
        {"int", "int"},
        {"int[4]", "int *"},
        {"uint8_t[16]", "uint8_t *"},
        {"vx_fixed16_t", "vx_fixed16_t"},
        {"[", " *"},
        {"int16_t[2][3]", "int16_t[2] *"},
        {"[1]vx_fixed16_t_x", " *"},
        {"a[1]b_long_type_name", "a *"},
        {"a_very_long_type_name_of_a_struct_t[12]", "a_very_long_type_name_of_a_struct_t *"},
        {"a_very_long_type_name_of_a_struct_t_with_no_array", "a_very_long_type_name_of_a_struct_t_with_no_array"},
    };
    WidgetPropertyTables const tables;
    NodeRecordMap const records;
    GenerationState state(nullptr, tables, {}, {}, QStringLiteral("Names"), QStringLiteral("Names.h"), records);
    QString expected;
    for (Case const& c : cases) {
        state.writeStatement(QString::fromLatin1(c.type), QStringLiteral("x"), QString(), false, QStringLiteral("0"));
        expected += QLatin1String(c.declared) + QStringLiteral(" x = 0;\n");
    }
    EXPECT_EQ(state.takeTexts().source.toStdString(), expected.toStdString());
}

} // namespace
