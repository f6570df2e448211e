// Whatever a project is called, every XML file both exports write reads to
// its end with a real parser, and the solution names the project file
// that was written.
#include "EclipseExport.h"
#include "ExportFiles.h"
#include "ExportFixture.h"
#include "MsvcExport.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// The parameter is the project name as UTF-8 text; each name gets a fixture, and so a temporary
// folder, of its own.
class ExportNamesTest
    : public ExportFixture
    , public ::testing::WithParamInterface<const char*>
{
protected:
    // The base constructor has already built the project as "Demo", so this only renames what is
    // there.
    ExportNamesTest()
    {
        // The project and its own sources carry the name.
        const QString name = QString::fromUtf8(GetParam());
        // The name becomes part of a file name, so a parameter with a slash in it would end up as
        // a subfolder.
        context.projectFile = write(QStringLiteral("Proj/") + name + QStringLiteral(".kro"), "<project/>");
        for (auto& source : context.sources) {
            // HAL sources keep their folder name, because the exporters' source mapping depends on
            // it.
            if (source.second == QLatin1String("Demo"))
                source.second = name;
        }
        addSource(QStringLiteral("Proj/top.h"), name);
    }

    // Every file of the folder whose name ends in one of the suffixes.
    static QStringList filesEndingIn(const QString& folder, const QStringList& suffixes)
    {
        QStringList files;
        // Names that start with a dot are hidden on Unix, so without QDir::Hidden the .project and
        // .cproject files would not be found.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // A file that matched two suffixes would be listed twice. The pairs used here do not
            // overlap: ".cproject" does not end in ".project", nor ".vcxproj.filters" in
            // ".vcxproj".
            for (const QString& suffix : suffixes)
                if (file.endsWith(suffix))
                    files << file;
        }
        return files;
    }

    static void expectWellFormed(const QString& file)
    {
        QXmlStreamReader reader(read(file));
        // atEnd() also becomes true after an error, so a broken file ends the loop and the check
        // below reports where it broke.
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << file.toStdString() << ":" << reader.lineNumber() << ": "
                                        << reader.errorString().toStdString();
    }
};

TEST_P(ExportNamesTest, EveryXmlFileIsWellFormedAndTheSolutionNamesItsProject)
{
    EclipseExport eclipse(nullptr, [this] { return context; });
    ASSERT_TRUE(eclipse.exportTo(path(QStringLiteral("Eclipse"))));
    // An empty target exports into the folder Project beside the project file, which is why
    // Proj/Project is searched below.
    ASSERT_TRUE(eclipse.exportTo(QString()));
    MsvcExport msvc(nullptr, [this] { return context; });
    ASSERT_TRUE(msvc.exportTo(path(QStringLiteral("Msvc"))));

    const QStringList eclipseFiles = filesEndingIn(path(QStringLiteral("Eclipse")), {".project", ".cproject"})
        + filesEndingIn(path(QStringLiteral("Proj/Project")), {".project", ".cproject"});
    // Two exports with one .project and one .cproject each. The count guards against a search that
    // finds nothing and so checks nothing.
    EXPECT_EQ(eclipseFiles.size(), 4);
    const QStringList msvcFiles = filesEndingIn(path(QStringLiteral("Msvc")), {".vcxproj", ".vcxproj.filters"});
    EXPECT_EQ(msvcFiles.size(), 2);
    for (const QString& file : eclipseFiles + msvcFiles)
        expectWellFormed(file);

    const QStringList solutions = filesEndingIn(path(QStringLiteral("Msvc/Project")), {".sln"});
    ASSERT_EQ(solutions.size(), 1);
    // Capture 1 is the project's name and capture 2 its path, for "Demo" these are Demo_MSVC and
    // Demo_MSVC\Demo_MSVC.vcxproj. The multiline option lets ^ match at the start of a line inside
    // the file.
    const QRegularExpressionMatch project
        = QRegularExpression(QStringLiteral("^Project\\(\"\\{[^}]*\\}\"\\) = \"([^\"]*)\", \"([^\"]*)\", \"\\{"),
            QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(read(solutions.first())));
    ASSERT_TRUE(project.hasMatch());
    // The path in the solution is relative to the solution's folder and uses backslashes, which
    // are turned into slashes so that the file is found on every platform.
    const QString projectFile = QFileInfo(solutions.first()).absolutePath() + QLatin1Char('/')
        + project.captured(2).replace(QLatin1Char('\\'), QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(projectFile).isFile()) << projectFile.toStdString();
    EXPECT_TRUE(QFileInfo(projectFile + QStringLiteral(".filters")).isFile());

    // The names read back as they were written.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(read(projectFile)));
    // The parser undoes the escaping, so the two names match only if the XML file and the plain
    // text solution were given the same one.
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("RootNamespace")).at(0).toElement().text(), project.captured(1));
    ASSERT_TRUE(doc.setContent(read(path(QStringLiteral("Eclipse/.project")))));
    // The Eclipse project keeps the name exactly as given, double and trailing spaces included.
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("name")).text(), QString::fromUtf8(GetParam()));
}

// A text placed anywhere in a template reads back as it was, or (in a
// comment) at least leaves the file well-formed.
TEST(ExportXmlTemplateTest, TextsAreWrittenForWhereTheyLand)
{
    // Each part is a problem in some place: "--" and a closing "-" in a comment, "?>" in a
    // processing instruction, "]]>" in CDATA, quotes in attributes, "<" and "&" in text. A plain
    // tab in an attribute would be read back as a space.
    const QString value = QStringLiteral("a--\"b'<&>]]>?>-\tz-");
    // The third field of the $M entry marks its value as markup, to be inserted without escaping.
    const QString xml = ExportFiles::replacedInXml(QStringLiteral("<?xml version=\"1.0\"?>\n"
                                                                  "<!-- $V -->\n"
                                                                  "<?note $V?>\n"
                                                                  "<r d=\"$V\" s='$V'>$V<![CDATA[$V]]>$M</r>\n"),
        {{QStringLiteral("$V"), value}, {QStringLiteral("$M"), QStringLiteral("<m/>"), true}});
    QXmlStreamReader reader(xml);
    QStringList texts;
    bool markup = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("r")) {
            EXPECT_EQ(reader.attributes().value(QLatin1String("d")).toString(), value);
            EXPECT_EQ(reader.attributes().value(QLatin1String("s")).toString(), value);
        }
        markup = markup || (reader.isStartElement() && reader.name() == QLatin1String("m"));
        // The parser may deliver the text and the CDATA section in several pieces, so they are
        // collected and joined before the comparison.
        if (reader.isCharacters() && !reader.isWhitespace())
            texts << reader.text().toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << xml.toStdString();
    // The value comes twice, once from the element's text and once from the CDATA section.
    EXPECT_EQ(texts.join(QString()), value + value);
    EXPECT_TRUE(markup);
}

// Test names may hold only letters, digits and underscores, so the index is used in place of the
// project name.
INSTANTIATE_TEST_SUITE_P(HostileNames, ExportNamesTest,
    ::testing::Values("Demo", "a--b", "-", "say \"r\"", "a<b>", "R&D", "x]]>y", "Ünïcødé 名前", "with  spaces "),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::to_string(info.index); });

} // namespace
