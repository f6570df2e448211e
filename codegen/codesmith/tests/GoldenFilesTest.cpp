// The generated text of a handful of small documents, compared with files
// that were reviewed by hand. Set CODESMITH_UPDATE_GOLDEN=1 to rewrite them
// after a deliberate change, and review the difference.
#include "GenerationRun.h"
#include "TestDocuments.h"

#include <QDir>
#include <QFile>

namespace {

// GENERATOR_FIXTURES has to be defined as a string literal, because it is joined with "/golden" at
// compile time.
QString goldenPath(QString const& file)
{
    return QDir(QStringLiteral(GENERATOR_FIXTURES "/golden")).filePath(file);
}

// The assertions in here leave only this function, so after a missing or unwritable file the
// caller still goes on to the next one.
void compareWithGolden(QString const& file, QString const& text)
{
    // An unset or non-numeric variable reads as 0 and leads to the comparison. When rewriting,
    // nothing is compared, so a passing run says nothing about the text.
    if (qEnvironmentVariableIntValue("CODESMITH_UPDATE_GOLDEN") == 1) {
        QFile out(goldenPath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        return;
    }
    QString const expected = GeneratorFixture::readText(goldenPath(file));
    // An empty text stands for a missing file here, so a golden file must never be empty.
    ASSERT_FALSE(expected.isEmpty()) << "no golden file " << file.toStdString();
    EXPECT_EQ(expected.toStdString(), text.toStdString())
        << "generated " << file.toStdString() << " differs from its golden file";
}

class GoldenFilesTest : public TestDocuments
{ };

TEST_F(GoldenFilesTest, EveryTestDocumentMatchesItsReviewedText)
{
    for (GeneratedFiles const& files : generateAll()) {
        SCOPED_TRACE(files.name.toStdString());
        compareWithGolden(files.name + QStringLiteral(".h"), files.header);
        compareWithGolden(files.name + QStringLiteral(".c"), files.source);
    }
}

TEST_F(GoldenFilesTest, GeneratingTwiceGivesTheSameText)
{
    QList<GeneratedFiles> const first = generateAll();
    QList<GeneratedFiles> const second = generateAll();
    // Ends the test when the lists differ in length, since the loop reads both with the same
    // index.
    ASSERT_EQ(first.size(), second.size());
    for (int i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first.at(i).header, second.at(i).header) << first.at(i).name.toStdString();
        EXPECT_EQ(first.at(i).source, second.at(i).source) << first.at(i).name.toStdString();
    }
}

TEST_F(GoldenFilesTest, NodesAreVisitedInTheDocumentsOwnOrder)
{
    generateType(button(), QStringLiteral("Btn"));
    generateType(homePage(), QStringLiteral("HomePage"));
    for (QSharedPointer<LogicDocument> const& document :
        {emptyLogic(), plainWidget(), counter(), button(), panel(), homePage(), application()}) {
        QVector<QSharedPointer<BaseObject>> expected;
        // Shared pointers compare by address, so nodesOf has to give the very same node objects in
        // this order, not merely equal ones.
        document->iterateNodes([&expected](QSharedPointer<BaseObject> node) { expected.append(node); });
        EXPECT_EQ(GenerationRun::nodesOf(document), expected);
    }
}

} // namespace
