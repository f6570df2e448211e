// The errors and warnings of the parser: each with its text, kind, line and
// column; after an error the header's earlier group stays in the catalogue,
// after warnings alone it is replaced.
#include "ParserFixture.h"

#include <QFile>

namespace {

// Lines and columns are counted from zero.
struct Expected
{
    ErrorType type;
    const char* message;
    int line;
    int column;
};

// The messages are compared by index, so their order in `expected` is part of the case. `name`
// becomes part of the test's name, so it has to be unique and made of letters and digits.
struct MessageCase
{
    const char* name;
    const char* header;
    std::vector<Expected> expected;
};

// GoogleTest finds this through the argument's type and prints the case's name in failures in
// place of the raw bytes of the struct.
void PrintTo(MessageCase const& c, std::ostream* out)
{
    *out << c.name;
}

const ErrorType E = ErrorTypeError;
const ErrorType W = ErrorTypeWarning;

// The parameter interface is mixed in separately because ParserFixture already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class ParserMessagesTest
    : public ParserFixture
    , public ::testing::WithParamInterface<MessageCase>
{ };

TEST_P(ParserMessagesTest, ReportsWithPositionAndKeepsTheGroupOnError)
{
    MessageCase const& c = GetParam();
    // Both readings use the default file name, so the case's header overwrites this one. Whether
    // Keep survives then tells if the second reading replaced the group.
    ASSERT_TRUE(parse(QStringLiteral("KRO_TYPE(Keep)\n")));
    ASSERT_TRUE(library->get("Keep"));

    bool const ok = parse(QString::fromUtf8(c.header));

    // Has to stop the test on a mismatch, because the loop uses the index of `messages` for
    // `expected` as well.
    ASSERT_EQ(messages.size(), static_cast<int>(c.expected.size())) << messageText().toStdString();
    bool anyError = false;
    for (int i = 0; i < messages.size(); ++i) {
        Expected const& e = c.expected[static_cast<size_t>(i)];
        ParserMessage const& m = messages.at(i);
        EXPECT_EQ(m.file, path);
        EXPECT_EQ(m.type, e.type) << m;
        EXPECT_EQ(m.message, QString::fromUtf8(e.message)) << m;
        EXPECT_EQ(m.line, e.line) << m;
        EXPECT_EQ(m.column, e.column) << m;
        anyError = anyError || e.type == ErrorTypeError;
    }
    EXPECT_EQ(ok, !anyError);
    // An error leaves the previous reading in place; warnings do not.
    EXPECT_EQ(library->list(path).contains("Keep"), anyError);
}

// Most columns stand just behind the text that was read. In "KRO_SLOT(_Hidden)" the opening takes
// 9 characters and the name 7, giving 16; "KRO_TYPE" without a parenthesis gives 8. An unknown
// Native value is reported behind the closing parenthesis, at 26 in "KRO_TYPE(x, Native = huge)".
// Unknown parameters carry column 0, and an unclosed comment is reported where it opens. A leading
// digit appears as an underscore in the message, so "3D" is reported as '_D'.
INSTANTIATE_TEST_SUITE_P(Table, ParserMessagesTest,
    ::testing::Values(MessageCase{"NoParenthesis", "KRO_TYPE\n", {{E, "Expected '('", 0, 8}}},
        MessageCase{"ReservedUnderscore", "KRO_LOGIC(L)\nKRO_SLOT(_Hidden)\n",
            {{E, "Name '_Hidden' cannot begin with reserved underscore character", 1, 16}}},
        MessageCase{"LeadingDigit", "KRO_LOGIC(L)\nKRO_SLOT(3D)\n",
            {{E, "Name '_D' cannot begin with invalid character", 1, 11}}},
        MessageCase{"EmptyName", "KRO_LOGIC(L)\nKRO_SLOT( )\n", {{E, "Expected name", 1, 10}}},
        MessageCase{
            "NameNotReadPastTheParenthesis", "KRO_LOGIC(L)\nKRO_SLOT() KRO_SIGNAL(Go)\n", {{E, "Expected name", 1, 9}}},
        MessageCase{"EmptyTypeName", "KRO_TYPE(, Native = int)\n", {{E, "Expected name", 0, 9}}},
        MessageCase{"EqualsAfterName", "KRO_LOGIC(L)\nKRO_INPUT(a = 5)\n", {{E, "Expected ')' or ','", 1, 12}}},
        MessageCase{"MissingKey", "KRO_LOGIC(L)\nKRO_INPUT(a, = 5)\n", {{E, "Expected identifier", 1, 13}}},
        MessageCase{
            "MissingKeyBeforeParenthesis", "KRO_LOGIC(L)\nKRO_INPUT(a, )\n", {{E, "Expected identifier", 1, 13}}},
        MessageCase{"NothingAfterEquals", "KRO_LOGIC(L)\nKRO_INPUT(a, Default =   \n",
            {{E, "Unexpected end of line", 1, 25}, {E, "Expected ')'", 1, 25}}},
        MessageCase{"UnclosedList", "KRO_LOGIC(L)\nKRO_INPUT(a, Type = int\n",
            {{E, "Expected ')' or ','", 1, 23}, {E, "Expected ')'", 1, 23}}},
        MessageCase{"UnclosedQuote", "KRO_LOGIC(L)\nKRO_INPUT(a, Default = \"x) // y\n",
            {{E, "Expected ')' or ','", 1, 31}, {E, "Expected ')'", 1, 31}}},
        MessageCase{"SlotAfterType", "KRO_TYPE(int)\nKRO_SLOT(Go)\n", {{E, "Unexpected 'KRO_SLOT'", 1, 12}}},
        MessageCase{"EndFirst", "\n  KRO_END()\n", {{E, "Unexpected 'KRO_END'", 1, 11}}},
        MessageCase{"IdentifierOutsideEnumeration", "KRO_LOGIC(L)\nKRO_IDENTIFIER(A)\n",
            {{E, "Unexpected 'KRO_IDENTIFIER'", 1, 17}}},
        MessageCase{"OutputOnAFunction", "KRO_FUNCTION(F)\nKRO_OUTPUT(o)\n", {{E, "Unexpected 'KRO_OUTPUT'", 1, 13}}},
        MessageCase{"ErrorKeysStillReported", "KRO_SIGNAL(Go, Colour = red)\n",
            {{E, "Unexpected 'KRO_SIGNAL'", 0, 28}, {W, "Unknown parameter 'Colour' (value 'red')", 0, 0}}},
        MessageCase{
            "UnknownNative", "KRO_TYPE(x, Native = huge)\n", {{W, "Unknown Native type 'huge' specified", 0, 26}}},
        MessageCase{"UnknownEdit", "KRO_TYPE(x, Native = int, Edit = Slider)\n",
            {{W, "Unknown Edit type 'Slider' specified", 0, 40}}},
        MessageCase{"UnknownEditRole", "KRO_LOGIC(L)\nKRO_INPUT(a, EditRole = depth)\n",
            {{W, "Unknown EditRole 'depth' specified", 1, 30}}},
        MessageCase{"UnknownKeysInWrittenOrder", "KRO_LOGIC(L, Colour = red, Flag)\n",
            {{W, "Unknown parameter 'Colour' (value 'red')", 0, 0}, {W, "Unknown parameter 'Flag' (value '')", 0, 0}}},
        MessageCase{"EnumTypeOfGeneratedHeaders", "KRO_LOGIC(L)\n\tKRO_INPUT(mode, Type = int, EnumType = Mode)\n",
            {{W, "Unknown parameter 'EnumType' (value 'Mode')", 1, 0}}},
        MessageCase{"PrivateVariableTakesNoReadOnly", "KRO_LOGIC(L)\nKRO_VARIABLE(v, Private, ReadOnly)\n",
            {{W, "Unknown parameter 'ReadOnly' (value '')", 1, 0}}},
        MessageCase{"UnquotedDefaultEndsAtComma", "KRO_LOGIC(L)\nKRO_INPUT(a, Default = 1, 2)\n",
            {{W, "Unknown parameter '2' (value '')", 1, 0}}},
        MessageCase{"KeysAfterEndAreStillRead", "KRO_LOGIC(L)\nKRO_END()\nKRO_SLOT(Go, Size = 3)\n",
            {{W, "Unknown parameter 'Size' (value '3')", 2, 0}}},
        MessageCase{"UnclosedComment", "KRO_LOGIC(L)\nKRO_SLOT(Go) /* starts\n * and never ends\nKRO_SLOT(Stop)\n",
            {{W, "Comment is not closed; nothing after it is read", 1, 13}}},
        MessageCase{"UnclosedCommentAfterClosedOnes", "/* one */\n/*\n two */ KRO_TYPE(t)\n  /* three\n",
            {{W, "Comment is not closed; nothing after it is read", 3, 2}}},
        MessageCase{"EveryProblemOfAFile", "KRO_TYPE\nKRO_LOGIC(L, X = 1)\nKRO_SLOT(_a)\n",
            {{E, "Expected '('", 0, 8}, {W, "Unknown parameter 'X' (value '1')", 1, 0},
                {E, "Name '_a' cannot begin with reserved underscore character", 2, 11}}}),
    [](::testing::TestParamInfo<MessageCase> const& info) { return std::string(info.param.name); });

TEST_F(ParserFixture, MissingFileIsReportedAndLeavesTheCatalogue)
{
    ASSERT_TRUE(parse(QStringLiteral("KRO_TYPE(Keep)\n")));
    // `path` still names the file written by parse(), so the next reading meets a name that was
    // known before but can no longer be opened.
    ASSERT_TRUE(QFile::remove(path));
    messages.clear();
    EXPECT_FALSE(parser->parseFile(path));
    // Asserted before the at(0) calls below, which need an entry to exist.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).message, QStringLiteral("Unable to open file '%1'").arg(path));
    EXPECT_EQ(messages.at(0).type, ErrorTypeError);
    // There is no text to point into, so the position stays at 0:0.
    EXPECT_EQ(messages.at(0).line, 0);
    EXPECT_EQ(messages.at(0).column, 0);
    // Keep came from this very file. A file that cannot be opened therefore counts as a failed
    // reading, not as an empty header that would clear its group.
    EXPECT_TRUE(library->get("Keep"));
}

} // namespace
