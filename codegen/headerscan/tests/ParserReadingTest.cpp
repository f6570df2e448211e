// How the parser reads a header: comments and descriptions, where
// annotations may stand, repeated readings of a file, the application flag,
// quoted values and text encoding.
#include "ParserFixture.h"

#include <MetaActorObject.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLogicObject.h>
#include <MetaType.h>
#include <MetaVariable.h>
#include <MetaWidgetObject.h>

#include <QFile>

namespace {

using ParserReadingTest = ParserFixture;

TEST_F(ParserReadingTest, HeaderWithoutAnnotationsGivesAnEmptyGroup)
{
    // Old is put in first so that the next reading has something to remove; without it, a parser
    // that ignored such headers would pass too.
    ASSERT_TRUE(parse(QStringLiteral("KRO_TYPE(Old)\n")));
    EXPECT_TRUE(parse(QStringLiteral("#include <stdio.h>\nint add(int a, int b);\n/* KRO_TYPE(x) */\n")));
    EXPECT_TRUE(messages.isEmpty()) << messageText().toStdString();
    EXPECT_TRUE(library->list(path).isEmpty());
    EXPECT_FALSE(library->get("Old"));
}

TEST_F(ParserReadingTest, CommentsDescribeTheirLineAndTheNext)
{
    ASSERT_TRUE(parse(QStringLiteral("// Far away\n"
                                     "\n"
                                     "KRO_TYPE(A)\n"
                                     "// Just before\n"
                                     "KRO_TYPE(B)\n"
                                     "KRO_TYPE(C) // Beside\n"
                                     "/*\n"
                                     " * First line\n"
                                     " * Second line */\n"
                                     "KRO_TYPE(D)\n"
                                     "/* Once */ KRO_TYPE(NotRead)\n"
                                     "KRO_TYPE(E) /* Open\n"
                                     "   closed */ KRO_TYPE(F)\n")))
        << messageText().toStdString();
    // The empty line between the comment and the annotation separates them, so A gets no
    // description.
    EXPECT_EQ(library->get("A")->description, "");
    EXPECT_EQ(library->get("B")->description, "Just before");
    EXPECT_EQ(library->get("C")->description, "Beside");
    // Only the ends of the whole comment are trimmed. The stars stay, and so does the blank before
    // the second one.
    EXPECT_EQ(library->get("D")->description, "* First line\n * Second line");
    // Text after a block comment that closes on its line is not read.
    EXPECT_FALSE(library->get("NotRead"));
    // E stands on the line where the comment opens and gets just that line's part. F follows the
    // closing marker on the next line and gets both parts. It is read at all because the comment
    // began on an earlier line, unlike the one in front of NotRead.
    EXPECT_EQ(library->get("E")->description, "Open");
    EXPECT_EQ(library->get("F")->description, "Open\n   closed");
}

TEST_F(ParserReadingTest, AnnotationsShareLinesAndFollowCode)
{
    ASSERT_TRUE(parse(QStringLiteral("typedef int Speed; KRO_TYPE(Speed, Native = int) KRO_TYPE(Gear)\n"
                                     "#define KRO_TYPE(x) ignored\n"
                                     "  # pragma KRO_TYPE(Hidden)\n"
                                     "x = 1; # KRO_TYPE(Hash)\n")))
        << messageText().toStdString();
    EXPECT_TRUE(library->get("Speed"));
    EXPECT_TRUE(library->get("Gear"));
    EXPECT_FALSE(library->get("x"));
    EXPECT_FALSE(library->get("Hidden"));
    // A '#' after a word of the line has no special meaning.
    EXPECT_TRUE(library->get("Hash"));
}

TEST_F(ParserReadingTest, ReadingAgainReplacesTheGroupAsAWhole)
{
    ASSERT_TRUE(parse(QStringLiteral("KRO_TYPE(A)\nKRO_TYPE(B)\n")));
    ASSERT_TRUE(parse(QStringLiteral("KRO_TYPE(B, Native = int)\nKRO_TYPE(C)\n")));
    // The second reading does not mention A, so A goes, while B is replaced by its new
    // declaration.
    EXPECT_FALSE(library->get("A"));
    EXPECT_EQ(library->get("B").dynamicCast<MetaType const>()->nativeType, MetaVariable::NativeInt32);
    EXPECT_TRUE(library->get("C"));

    // Two object annotations of one name: the second stands.
    ASSERT_TRUE(parse(QStringLiteral("KRO_LOGIC(Twice)\nKRO_SLOT(First)\nKRO_LOGIC(Twice)\nKRO_SLOT(Second)\n")));
    auto twice = library->get("Twice").dynamicCast<MetaLogicObject const>();
    ASSERT_TRUE(twice);
    // The two declarations are not merged: the slot First belonged to the earlier object and is
    // gone with it.
    EXPECT_EQ(twice->slotCallbacks.keys(), QList<QString>({"Second"}));
    // The file's list holds the name once, although it was declared twice.
    EXPECT_EQ(library->list(path).size(), 1);

    // The header is still on disk; removing it from the parser is enough to drop its group.
    parser->removeFile(path);
    EXPECT_FALSE(library->get("Twice"));
}

TEST_F(ParserReadingTest, EditRolesFromKeyOrName)
{
    ASSERT_TRUE(parse(QStringLiteral("KRO_LOGIC(L)\n"
                                     "KRO_INPUT(width)\n"
                                     "KRO_INPUT(height, EditRole = none)\n"
                                     "KRO_INPUT(x, EditRole = Y)\n"
                                     "KRO_INPUT(picture, EditRole = Bitmap)\n")));
    auto logic = library->get("L");
    // Without a key the role comes from the name, as for `width`. A key takes precedence: `none`
    // switches off the role of `height`, and `x` becomes RoleY against its name.
    EXPECT_EQ(logic->properties.value("width").role, MetaProperty::RoleWidth);
    EXPECT_EQ(logic->properties.value("height").role, MetaProperty::RoleNone);
    EXPECT_EQ(logic->properties.value("x").role, MetaProperty::RoleY);
    EXPECT_EQ(logic->properties.value("picture").role, MetaProperty::RoleBitmap);

    // An unknown role text is warned about and the name's role still applies.
    parse(QStringLiteral("KRO_LOGIC(L)\nKRO_INPUT(width, EditRole = Depth)\n"));
    ASSERT_EQ(messages.size(), 1);
    // L is looked up again because the second reading replaced the group, while `logic` was
    // fetched from the first one.
    EXPECT_EQ(library->get("L")->properties.value("width").role, MetaProperty::RoleWidth);
}

TEST_F(ParserReadingTest, ApplicationFlagFollowsTheFileThatDeclaresIt)
{
    QString const app = writeHeader(QStringLiteral("KRO_APPLICATION(App)\n"), QStringLiteral("App.h"));
    QString const other = writeHeader(QStringLiteral("KRO_TYPE(T)\n"), QStringLiteral("Other.h"));
    EXPECT_TRUE(parser->parseFile(app));
    EXPECT_TRUE(parser->hasApplication());
    EXPECT_TRUE(parser->parseFile(other));
    // Reading a header without the annotation does not clear the flag, because that header is not
    // the one that set it.
    EXPECT_TRUE(parser->hasApplication());

    // A file with errors still declares the application.
    QString const broken = writeHeader(QStringLiteral("KRO_APPLICATION(App2)\nKRO_TYPE\n"), QStringLiteral("Broken.h"));
    EXPECT_FALSE(parser->parseFile(broken));
    // The signal came a second time although the flag was already set, and although the file was
    // rejected. Reading Other.h in between added nothing.
    EXPECT_EQ(applicationChanges, QList<bool>({true, true}));

    // Reading the declaring file again without the annotation clears it.
    writeHeader(QStringLiteral("KRO_TYPE(NoLongerApp)\n"), QStringLiteral("Broken.h"));
    // Broken.h was the last file to declare an application, so the flag now belongs to it.
    // Rewriting it under the same name without the annotation clears the flag, even though App.h
    // still contains one.
    EXPECT_TRUE(parser->parseFile(broken));
    EXPECT_FALSE(parser->hasApplication());
    EXPECT_EQ(applicationChanges, QList<bool>({true, true, false}));

    // Removing another file leaves the flag; removing the declaring one
    // clears it.
    EXPECT_TRUE(parser->parseFile(app));
    parser->removeFile(other);
    // Reading App.h again made it the declaring file, so removing Other.h neither changes the flag
    // nor sends a signal.
    EXPECT_TRUE(parser->hasApplication());
    parser->removeFile(app);
    EXPECT_FALSE(parser->hasApplication());
    // The last two entries come from reading App.h again and from removing it.
    EXPECT_EQ(applicationChanges, QList<bool>({true, true, false, true, false}));
}

TEST_F(ParserReadingTest, QuotedValuesKeepQuotesBackslashesAndCommentMarkers)
{
    ASSERT_TRUE(parse(QStringLiteral("KRO_LOGIC(L, DisplayName = \"Say \\\"hi\\\", // not /* a comment\")\n"
                                     "KRO_INPUT(path, Default = \"C:\\\\dir\\\\\", DisplayName = \"a=b)c\")\n"
                                     "KRO_INPUT(lines, Default = \"one\\ntwo\\ttab\\q\")\n"
                                     "KRO_INPUT(comma, Default = \"1, 2\") // described\n")))
        << messageText().toStdString();
    auto logic = library->get("L");
    // Comment markers inside the quotes are ordinary text, and \" does not end the value.
    EXPECT_EQ(logic->displayName, "Say \"hi\", // not /* a comment");
    // The header text ends in two backslashes before the quote. They form one escaped backslash,
    // so the quote behind them still closes the value.
    EXPECT_EQ(logic->properties.value("path").defaultValue.toString(), "C:\\dir\\");
    // Neither '=' nor ')' ends a quoted value.
    EXPECT_EQ(logic->properties.value("path").displayName, "a=b)c");
    // \n and \t become a line break and a tab, while the unknown escape \q keeps its backslash.
    EXPECT_EQ(logic->properties.value("lines").defaultValue.toString(), "one\ntwo\ttab\\q");
    // The quotes hold the comma inside the value. Without them the value would end at 1, and 2
    // would be read as a further key.
    EXPECT_EQ(logic->properties.value("comma").defaultValue.toString(), "1, 2");
    EXPECT_EQ(logic->properties.value("comma").description, "described");
}

TEST_F(ParserReadingTest, QuotesOfCodeDoNotHideComments)
{
    ASSERT_TRUE(
        parse(QStringLiteral("char quote = '\"'; // KRO_TYPE(InComment)\n"
                             "char apostrophe = '\\''; KRO_TYPE(AfterCharacter)\n"
                             "const char *url = \"http://example\"; KRO_TYPE(AfterString) // KRO_TYPE(Hidden)\n")))
        << messageText().toStdString();
    // The double quote inside the character literal must not open a string. If it did, the //
    // behind it would count as text and the annotation would be read.
    EXPECT_FALSE(library->get("InComment"));
    // The escaped apostrophe does not end the literal, so the annotation behind it is seen as
    // code.
    EXPECT_TRUE(library->get("AfterCharacter"));
    // The // of the address lies inside a string and starts no comment; the one after the
    // annotation does, which hides the last type.
    EXPECT_TRUE(library->get("AfterString"));
    EXPECT_FALSE(library->get("Hidden"));
}

TEST_F(ParserReadingTest, HeadersAreUtf8)
{
    // Two layers of escapes meet here. Single-backslash bytes are decoded by fromUtf8() and
    // written to the file as real characters, while the doubled ones reach the header as the text
    // \xc3, which the parser has to resolve itself.
    ASSERT_TRUE(parse(QString::fromUtf8("// Größe in \xE2\x82\xAC\r\n"
                                        "KRO_LOGIC(Gauge, DisplayName = \"Zähler \xF0\x9F\x98\x80\")\r\n"
                                        "KRO_INPUT(a, DisplayName = \"\\xc3\\xa9t\\xc3\\xa9\")\r\n"
                                        "KRO_INPUT(b, DisplayName = \"\\xe9t\\xe9\")\r\n")))
        << messageText().toStdString();
    auto gauge = library->get("Gauge");
    EXPECT_EQ(gauge->displayName, QString::fromUtf8("Zähler \xF0\x9F\x98\x80"));
    // The lines end in \r\n, and the carriage return must not show up in the description.
    EXPECT_EQ(gauge->description, QString::fromUtf8("Größe in \xE2\x82\xAC"));
    // Escaped bytes: UTF-8 when they are, else Latin-1 as C literals write them.
    EXPECT_EQ(gauge->properties.value("a").displayName, QString::fromUtf8("été"));
    EXPECT_EQ(gauge->properties.value("b").displayName, QString::fromUtf8("été"));
}

// A header is read as its whole text decodes from UTF-8: malformed bytes
// become replacement characters, a byte order mark is dropped only at the
// very beginning, columns count UTF-16 units, and nothing after a NUL is
// read. The decoding of the whole file is the yardstick for every case.
struct BytesCase
{
    char const* name;
    // Bytes at the start of the line with the comment and of the line with
    // the error.
    QByteArray lead;
    // Stands behind the // of the accepted header and is expected back as the description of X.
    QByteArray comment;
    // Used twice: between the quotes of DisplayName in the accepted header, and in front of the
    // faulty annotation in the rejected one, where its decoded length shifts the error's column.
    QByteArray value;
};

void PrintTo(BytesCase const& c, std::ostream* out)
{
    *out << c.name;
}

class ParserBytesFixture : public ParserFixture
{
protected:
    // Takes raw bytes because writeHeader() encodes a QString and so cannot be used to write
    // chosen malformed sequences.
    bool parseBytes(QByteArray const& bytes)
    {
        QFile out(dir.filePath(QStringLiteral("Bytes.h")));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // The parser opens the file while `out` is still in scope, so the bytes have to be flushed
        // by closing it first.
        out.close();
        // Set as parse() does, so that tests can ask the catalogue for this file's group.
        path = out.fileName();
        messages.clear();
        return parser->parseFile(path);
    }

    // The lines of the whole text as decoding it gives them.
    static QStringList decodedLines(QByteArray const& bytes) { return QString::fromUtf8(bytes).split('\n'); }
};

class ParserBytesTest
    : public ParserBytesFixture
    , public ::testing::WithParamInterface<BytesCase>
{ };

TEST_P(ParserBytesTest, ReadsAsTheWholeTextDecodes)
{
    BytesCase const& c = GetParam();
    QByteArray const header
        = c.lead + "// " + c.comment + "\r\nKRO_LOGIC(X, DisplayName = \"" + c.value + "\")\r\nKRO_END()\n";
    ASSERT_TRUE(parseBytes(header)) << messageText().toStdString();
    QString commentLine;
    QString valueLine;
    // The lines are searched for because `lead` may contain a line break that moves the comment
    // off the first line. For the comment the first match is kept.
    for (QString const& line : decodedLines(header)) {
        if (commentLine.isEmpty() && line.contains(QLatin1String("//")))
            commentLine = line;
        if (line.contains(QLatin1String("DisplayName")))
            valueLine = line;
    }
    auto const x = library->get("X");
    ASSERT_TRUE(x);
    // Trimming removes the blank behind // and the carriage return at the end of the line.
    EXPECT_EQ(x->description, commentLine.mid(commentLine.indexOf(QLatin1String("//")) + 2).trimmed());
    // Takes the text between the first and the second quote, which works as long as no case puts a
    // quote into its value.
    EXPECT_EQ(x->displayName, valueLine.section(QLatin1Char('"'), 1, 1));

    // The missing parenthesis gives exactly one error, placed right behind KRO_TYPE, so its column
    // measures how everything before it was decoded.
    QByteArray const broken = c.lead + c.value + " KRO_TYPE\r\n";
    ASSERT_FALSE(parseBytes(broken));
    QStringList const lines = decodedLines(broken);
    ASSERT_EQ(messages.size(), 1) << messageText().toStdString();
    EXPECT_EQ(messages.at(0).line, lines.size() - 2);
    // The decoded line still ends in its carriage return, which is taken off: "plain KRO_TYPE\r"
    // has 15 units, so the error is expected at 14.
    EXPECT_EQ(messages.at(0).column, lines.at(lines.size() - 2).size() - 1);
}

// Being a QByteArray, it can be joined to itself and to literals with + in the table.
QByteArray const kMark("\xEF\xBB\xBF");

// The comment text of Utf8 is split into two literals because a hex escape takes in every hex
// digit that follows, so the "e" would become part of \x9F. In TwoMarksAtTheStart the first mark
// is dropped and the second counts as a character, which puts the error at 1 + 1 + 1 + 8 = 11:
// mark, letter, blank and KRO_TYPE.
INSTANTIATE_TEST_SUITE_P(Table, ParserBytesTest,
    ::testing::Values(BytesCase{"Ascii", "", "plain words", "plain"},
        BytesCase{"Utf8", "\t",
            "Gr\xC3\xB6\xC3\x9F"
            "e in \xE2\x82\xAC",
            "Z\xC3\xA4hler \xF0\x9F\x98\x80"},
        BytesCase{"MarkAtTheStart", kMark, "\xC3\xA9t\xC3\xA9", "\xC3\xA9"},
        BytesCase{"TwoMarksAtTheStart", kMark + kMark, "x", "\xC3\xA9"},
        BytesCase{"MarksOnALaterLine", "\n" + kMark + kMark, "y " + kMark, kMark + "z"},
        BytesCase{"Malformed", "\xFF ", "lone \x80\x80 overlong \xC0\xAF", "\xFE\xC3"},
        BytesCase{"CutAtTheLineEnd", "\xE2\x82", "cut \xF0\x9F\x98", "\xE2\x82"}),
    [](::testing::TestParamInfo<BytesCase> const& info) { return std::string(info.param.name); });

using ParserLongLinesTest = ParserBytesFixture;

TEST_F(ParserLongLinesTest, LongLinesNulAndAMissingLastLineBreak)
{
    // Each character takes two bytes, so this is 400000 bytes but 200000 characters. Text cut in
    // the middle of a character would show up as a difference in the description.
    QByteArray wideComment;
    for (int i = 0; i < 200000; ++i)
        wideComment += "\xC3\xA9";
    QByteArray const header = "KRO_TYPE(First)\n// " + wideComment + "\nKRO_TYPE(AfterWideComment)\n"
        + QByteArray(700000, ' ') + "KRO_TYPE(FarRight)\r\nKRO_TYPE(Last)";
    ASSERT_TRUE(parseBytes(header)) << messageText().toStdString();
    // First, AfterWideComment, FarRight and Last: the type behind 700000 blanks counts, and so
    // does the last line without a line break.
    EXPECT_EQ(library->list(path).size(), 4);
    EXPECT_EQ(library->get("AfterWideComment")->description, QString::fromUtf8(wideComment));
    EXPECT_TRUE(library->get("FarRight"));
    EXPECT_TRUE(library->get("Last"));

    ASSERT_FALSE(parseBytes(QByteArray(300000, ' ') + "KRO_TYPE\n"));
    ASSERT_EQ(messages.size(), 1);
    // 300000 blanks plus the 8 characters of KRO_TYPE.
    EXPECT_EQ(messages.at(0).column, 300008);

    // The text ends at its first NUL, as a C string does.
    ASSERT_TRUE(parseBytes(QByteArray("KRO_TYPE(Before)\nKRO_TYPE(Cut)", 30) + '\0' + "Ignored)\nKRO_TYPE(After)\n"));
    // The 30 bytes are 17 for the first line with its break and 13 for KRO_TYPE(Cut), so the NUL
    // comes right behind a complete annotation. Cut is therefore still read, and After, on the
    // line below, is not.
    EXPECT_TRUE(library->get("Before"));
    EXPECT_TRUE(library->get("Cut"));
    EXPECT_FALSE(library->get("After"));
}

TEST_F(ParserReadingTest, ChangesAreAnnouncedByTheCatalogue)
{
    int changed = 0;
    QObject::connect(library.get(), &MetaLibrary::metaObjectChanged, [&changed] { ++changed; });
    ASSERT_TRUE(parse(QStringLiteral("KRO_TYPE(A)\n")));
    // Counted from the connection above, which has to be made before the first reading.
    EXPECT_EQ(changed, 1);
    // A rejected reading changes nothing.
    EXPECT_FALSE(parse(QStringLiteral("KRO_TYPE(B)\nKRO_TYPE\n")));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(library->get("A"));
    // B was written correctly, but the faulty second line rejects the file as a whole, so B is
    // neither added nor announced.
    EXPECT_FALSE(library->get("B"));
}

// Objects of one kind are made alike and shared nothing they change: texts
// repeated over a header are kept once, members and keys stay each object's
// own.
TEST_F(ParserReadingTest, ObjectsOfOneKindKeepTheirOwnMembersAndKeys)
{
    ASSERT_TRUE(parse(QStringLiteral("KRO_FUNCTION(First, Type = int, Category = Shared, Include = \"x.h\")\n"
                                     "KRO_PARAMETER(a, Type = int)\n"
                                     "KRO_END()\n"
                                     "KRO_FUNCTION(Second, Category = Shared, Icon = \":/icons/custom.png\")\n"
                                     "KRO_FUNCTION(Third, Type = char*, Buffered)\n"
                                     "KRO_PARAMETER(b, Type = \"char *\")\n"
                                     "KRO_WIDGET(W1, Width = 10)\nKRO_SLOT(Render)\nKRO_END()\n"
                                     "KRO_WIDGET(W2)\nKRO_SIGNAL(Go)\nKRO_END()\n"
                                     "KRO_ACTOR(A1)\nKRO_SLOT(Update)\nKRO_ACTOR(A2)\n")))
        << messageText().toStdString();
    auto first = meta<MetaFunction>("First");
    auto second = meta<MetaFunction>("Second");
    auto third = meta<MetaFunction>("Third");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->parameters, QStringList{"a"});
    EXPECT_TRUE(first->properties.contains("a"));
    EXPECT_FALSE(second->properties.contains("a"));
    EXPECT_TRUE(second->parameters.isEmpty());
    EXPECT_FALSE(third->properties.contains("a"));
    EXPECT_TRUE(third->properties.contains("b"));
    // Of the functions compared here, the one marked Buffered has this extra property.
    EXPECT_TRUE(third->properties.contains("_initial"));
    EXPECT_FALSE(first->properties.contains("_initial"));
    EXPECT_EQ(first->returnType, "int");
    EXPECT_EQ(second->returnType, "void");
    // Written as char* without a blank in the header; the stored type has the standard spacing.
    EXPECT_EQ(third->returnType, "char *");
    EXPECT_EQ(first->include, "x.h");
    // Without an Include key the include is the name of the header itself; First shows the key
    // taking its place.
    EXPECT_EQ(second->include, "Test.h");
    EXPECT_EQ(first->group, "Shared");
    EXPECT_EQ(second->group, "Shared");
    // Without a Category the function goes into the default group, although the function before it
    // named one.
    EXPECT_EQ(third->group, "_GroupUserFunctions");
    EXPECT_EQ(first->properties.value("_name").defaultValue.toString(), "First");
    EXPECT_EQ(second->properties.value("_name").defaultValue.toString(), "Second");

    auto w1 = meta<MetaWidgetObject>("W1");
    auto w2 = meta<MetaWidgetObject>("W2");
    ASSERT_TRUE(w1 && w2);
    EXPECT_EQ(w1->properties.value("_widgetWidth").defaultValue.toInt(), 10);
    // W2 gives no width and gets 0, not the 10 of the widget read before it.
    EXPECT_EQ(w2->properties.value("_widgetWidth").defaultValue.toInt(), 0);
    EXPECT_TRUE(w1->slotCallbacks.contains("Render"));
    EXPECT_FALSE(w2->slotCallbacks.contains("Render"));
    EXPECT_TRUE(w2->signalCallbacks.contains("Go"));
    EXPECT_FALSE(w1->signalCallbacks.contains("Go"));
    // A1 declares an Update slot and shows the property, while A2 has no such slot and hides it.
    // The next KRO_ACTOR ends A1 without a KRO_END, so the slot does not carry over.
    EXPECT_FALSE(meta<MetaActorObject>("A1")->properties.value("_active").hidden);
    EXPECT_TRUE(meta<MetaActorObject>("A2")->properties.value("_active").hidden);
}

// Type texts as written read as the catalogue's type standardisation makes
// them, whatever their spacing.
TEST_F(ParserReadingTest, TypesReadAsTheStandardisationMakesThem)
{
    // The spellings include blanks at either end, doubled blanks, pointers to pointers and an
    // array. They are put in quotes below.
    char const* const types[] = {"int", "unsigned int", "char *", "char*", "char  **", " int", "int ", "a  b",
        "vx_int16_t[4]", "x9", "char * *", "const char *"};
    for (char const* type : types) {
        SCOPED_TRACE(type);
        // A single arg() fills both places of %1, so the function and the enumeration get the same
        // spelling.
        ASSERT_TRUE(parse(QStringLiteral("KRO_FUNCTION(F, Type = \"%1\")\nKRO_ENUM(E, Type = \"%1\")\nKRO_END()\n")
                              .arg(QLatin1String(type))))
            << messageText().toStdString();
        // The expected text comes from the standardisation itself, so this test demands agreement
        // with it and fixes no particular spelling.
        QString const expected = MetaVariable::standardizeType(QLatin1String(type));
        EXPECT_EQ(meta<MetaFunction>("F")->returnType, expected);
        EXPECT_EQ(meta<MetaEnum>("E")->type, expected);
    }
}

} // namespace
