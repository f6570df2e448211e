// Values written the way generated headers quote them come back unchanged
// through the header parser.
#include "CodesmithFixture.h"

#include <AnnotationText.h>
#include <MetaParser.h>

namespace {

using AnnotationTextTest = CodesmithFixture;

// The round trip goes through a header file: each text is quoted twice, once as a display name and
// once as a default value, then parsed back into the library and compared with the original.
TEST_F(AnnotationTextTest, QuotedValuesSurviveGenerateThenParse)
{
    // The samples hold what could end a value too early: quotes, a trailing backslash, comment
    // marks, commas and brackets, and line breaks. The split literal keeps the letter e from being
    // read as a further hex digit of \x9F.
    QStringList const texts = {
        QString::fromUtf8("Say \"hi\""),
        QString::fromUtf8("C:\\dir\\"),
        QString::fromUtf8("a // b /* c */ d"),
        QString::fromUtf8("x, y = (z)"),
        QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                          "e \xE2\x82\xAC \xF0\x9F\x98\x80"),
        QString::fromUtf8("two\nlines\tand\rmore"),
        QString::fromUtf8("'single' \\\" mixed"),
        QString::fromUtf8("\\x41 is not an escape here"),
        QString(),
    };
    EXPECT_EQ(AnnotationText::quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");

    QString header;
    for (int i = 0; i < texts.size(); ++i) {
        // The index is filled in before the text, so no later arg call scans the text for place
        // markers.
        header += QStringLiteral("KRO_LOGIC(Node%1, DisplayName = %2) // comment\n")
                      .arg(i)
                      .arg(AnnotationText::quoted(texts.at(i)));
        header += QStringLiteral("KRO_INPUT(value, Default = %1, Type = char *)\n")
                      .arg(AnnotationText::quoted(texts.at(i)));
    }
    QString const path = writeFile("RoundTrip.h", header);

    MetaParser parser(library.get());
    QStringList problems;
    QObject::connect(&parser, &MetaParser::log,
        [&problems](QString const&, ErrorType, QString const& message, int line, int column) {
            problems.append(QStringLiteral("%1:%2 %3").arg(line).arg(column).arg(message));
        });
    ASSERT_TRUE(parser.parseFile(path)) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    for (int i = 0; i < texts.size(); ++i) {
        auto meta = library->get(QStringLiteral("Node%1").arg(i));
        // Stops here on a missing entry, because the next lines dereference it.
        ASSERT_TRUE(meta) << i;
        EXPECT_EQ(meta->displayName, texts.at(i)) << i;
        EXPECT_EQ(meta->properties.value("value").defaultValue.toString(), texts.at(i)) << i;
        EXPECT_EQ(meta->description, "comment") << i;
    }
}

} // namespace
