// The catalogue entries a document depends on, and the header files that
// declare them.
#include "CodesmithFixture.h"

#include <ContainerObject.h>
#include <LogicDocument.h>
#include <WidgetDocument.h>

#include <MetaParser.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Each test starts with both sets empty, because the framework builds a new fixture object per
// test. The catalogue, the generator and the working directory come from the base fixture.
class TypeDependenciesTest : public CodesmithFixture
{
protected:
    // The node is returned so that a caller can set a property on it in the same expression, or
    // cast it to a container and nest further nodes.
    QSharedPointer<BaseObject> addNode(QSharedPointer<ContainerObject> const& container, QString const& type)
    {
        QSharedPointer<BaseObject> node = library->createObjectEx(type, QString());
        container->add(node);
        return node;
    }

    // Collects into a fresh set, so the result holds the files for these names alone and whole
    // sets can be compared.
    QSet<QString> includesOf(QSet<QString> const& names)
    {
        QSet<QString> files;
        codesmith->includeFiles(names, files);
        return files;
    }

    // Filled by listTypeDependencies: the names the generated header needs and the names the
    // generated source needs.
    QSet<QString> header;
    QSet<QString> source;
};

// One document mixes an unknown type, probes with good and bad library references, a node whose
// type is named by a property, and a function node. Each kind must put its names in the right set.
TEST_F(TypeDependenciesTest, NodesOfALogicDocument)
{
    auto document = library->createObject("_LogicDocument").dynamicCast<LogicDocument>();
    ASSERT_TRUE(document);
    auto nodes = document->getNodeContainer();
    addNode(nodes, "Mystery");
    // The three font values cover a reference to nothing, a function name with an opening
    // parenthesis, which still counts as the name, and a text that is no name at all.
    addNode(nodes, "Gauge_Probe")->setProperty("font", "0");
    addNode(nodes, "Gauge_Probe")->setProperty("font", "Gauge_Font_Large(");
    addNode(nodes, "Gauge_Probe")->setProperty("font", "x(); abort");
    // Here the type needed is named by the value of a property, not by the node's own type.
    addNode(nodes, "_LogicBlockInput")->setProperty("_type", "Gauge_Flags");
    addNode(nodes, "Gauge_Draw");

    // Put in before the walk, so that a walk which emptied the set would be noticed.
    header.insert("Kept");
    codesmith->listTypeDependencies(document, header, source);

    // Nothing is cleared; an unknown type lands in both sets.
    EXPECT_TRUE(header.contains("Kept"));
    EXPECT_TRUE(header.contains("Mystery"));
    EXPECT_TRUE(source.contains("Mystery"));

    // The probe's own type and its properties' types, enumerations with
    // their value types; a library reference only where one is named.
    for (const char* name : {"Gauge_Probe", "vx_int16_t", "vx_fixed16_t", "Gauge_Style", "vx_uint8_t", "Gauge_Flags",
             "Gauge_Font", "Gauge_Point", "Missing_t", "char *", "_Bool", "Gauge_Font_Large"})
        EXPECT_TRUE(header.contains(name)) << name;
    EXPECT_FALSE(header.contains("0"));
    EXPECT_FALSE(header.contains("x(); abort"));

    // The function node's needs go to the source only.
    for (const char* name : {"Gauge_Draw", "vx_fixed16_t", "Gauge_Style", "Gauge_Font", "Gauge_Font_Large"})
        EXPECT_TRUE(source.contains(name)) << name;
    EXPECT_FALSE(header.contains("Gauge_Draw"));

    // Whole sets are compared, so a surplus file fails too. Names without a header, such as
    // "Kept", "Mystery" and "char *", add nothing.
    EXPECT_EQ(includesOf(header), QSet<QString>({"Gauge.h", "GaugeFlags.h", "Vx_Kro_Types.h"}));
    EXPECT_EQ(includesOf(source), QSet<QString>({"Gauge.h", "Vx_Kro_Types.h"}));
}

TEST_F(TypeDependenciesTest, WidgetsOfAWidgetDocument)
{
    auto document = library->createObject("_WidgetDocument").dynamicCast<WidgetDocument>();
    ASSERT_TRUE(document);
    auto widgets = document->getWidgetContainer();
    auto layout = addNode(widgets, "Vx_Kro_Layout_Fixed").dynamicCast<ContainerObject>();
    ASSERT_TRUE(layout);
    // The gauge sits inside the layout, not directly in the document, so its names are found only
    // if the walk goes down into nested containers.
    addNode(layout, "Gauge")->setProperty("font", "Gauge_Font_Large");

    codesmith->listTypeDependencies(document, header, source);
    EXPECT_TRUE(header.contains("Vx_Kro_Layout_Fixed"));
    EXPECT_TRUE(header.contains("Gauge"));
    EXPECT_TRUE(header.contains("Gauge_Font_Large"));
    // Unlike the function node of a logic document, widgets put nothing in the source set.
    EXPECT_TRUE(source.isEmpty());
    QSet<QString> const files = includesOf(header);
    EXPECT_TRUE(files.contains("Vx_Kro_Layout_Fixed.h"));
    EXPECT_TRUE(files.contains("Gauge.h"));
    EXPECT_TRUE(files.contains("Vx_Kro_Types.h"));
}

// Guards against answers remembered from an earlier walk: the same document is walked before and
// after its types leave the catalogue.
TEST_F(TypeDependenciesTest, AWalkAfterTheCatalogueChangedAsksItAgain)
{
    auto document = library->createObject("_LogicDocument").dynamicCast<LogicDocument>();
    ASSERT_TRUE(document);
    addNode(document->getNodeContainer(), "Gauge_Probe");
    codesmith->listTypeDependencies(document, header, source);
    ASSERT_TRUE(header.contains("Gauge_Probe"));
    ASSERT_TRUE(includesOf(header).contains("Gauge.h"));

    // The catalogue forgets the test library: its types are unknown now,
    // and no longer bring their header.
    library->remove(QDir(fixturesDir()).filePath("Gauge.h"));
    // New sets are needed because a walk only adds; the names already in the old ones would hide a
    // wrong answer.
    QSet<QString> headerAfter;
    QSet<QString> sourceAfter;
    codesmith->listTypeDependencies(document, headerAfter, sourceAfter);
    EXPECT_TRUE(headerAfter.contains("Gauge_Probe"));
    EXPECT_TRUE(sourceAfter.contains("Gauge_Probe"));
    // This name was reached through the probe's catalogue entry, so it must vanish with that
    // entry.
    EXPECT_FALSE(headerAfter.contains("Gauge_Style"));
    // Not even the names found before.
    EXPECT_FALSE(includesOf(header).contains("Gauge.h"));
}

TEST_F(TypeDependenciesTest, AGenerationAfterTheCatalogueChangedIncludesItsNewEntries)
{
    auto document = library->createObject("_LogicDocument").dynamicCast<LogicDocument>();
    ASSERT_TRUE(document);
    addNode(document->getNodeContainer(), "Gauge_Probe")->setProperty("font", "Gauge_Font_Large");
    addNode(document->getNodeContainer(), "Gauge_Draw");
    // The include lines of both files, as one generation wrote them.
    auto includes = [&] {
        // These paths hide the fixture's sets of the same names inside the lambda.
        QString const header = dir.filePath("Doc.h");
        QString const source = dir.filePath("Doc.c");
        codesmith->generate(document, "Doc", source, header);
        QString text;
        for (QString const& path : {header, source}) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            text += QString::fromUtf8(file.readAll());
        }
        // Matches from both files are joined with '|', so an include written twice, or once in
        // each file, gives two parts and fails the comparison with a single line.
        return text.split('\n').filter(QRegularExpression("^#include \"(Gauge|Dial)\\.h")).join('|').toStdString();
    };
    std::string const before = "#include \"Gauge.h\"";
    EXPECT_EQ(includes(), before);
    // The second run must give the same text as the first, whatever the generator kept from it.
    EXPECT_EQ(includes(), before);

    // The same entries, declared by another header now.
    QString const gauge = QDir(fixturesDir()).filePath("Gauge.h");
    QFile original(gauge);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QString const dial = writeFile("Dial.h", QString::fromUtf8(original.readAll()));
    // The old entries go before the copy is parsed, which leaves Dial.h as the one header
    // declaring these names.
    library->remove(gauge);
    MetaParser(library.get()).parseFile(dial);
    std::string const after = "#include \"Dial.h\"";
    EXPECT_EQ(includes(), after);
    EXPECT_EQ(includes(), after);
}

} // namespace
