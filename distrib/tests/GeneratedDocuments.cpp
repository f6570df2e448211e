/*
 * Builds page and application documents in memory, turns them into C sources in a temporary folder
 * and collects the reports made on the way. Setup fills the library from the headers; after that,
 * documents are created, given widgets and generated one at a time. Generating parses the new
 * header into the same library, so a document must be generated before another one can contain its
 * type.
 */
#include "GeneratedDocuments.h"

#include "LibrarySources.h"

#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <WidgetDocument.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// A bitmap resource as the bitmap converter writes it.
char const* const kStripesHeader = R"(
#ifndef Stripes__H
#define Stripes__H
#ifndef KRO_FUNCTION
#define KRO_FUNCTION(name, ...)
#endif
#include "VX_DataTypes.h"
#include "Vx_Kro_BitmapInfo.h"
Vx_Kro_BitmapCell Stripes(vx_uint16_t cell);
extern Vx_Kro_BitmapInfo Stripes__Info;
KRO_FUNCTION(Stripes_0, Type = Vx_Kro_BitmapCell, DisplayName = "Stripes", Include = "Stripes.h", Category = _GroupUserResources, Icon = ":/icons/image.png", Macro)
#define Stripes_0() ((Vx_Kro_BitmapCell){ .Info = &Stripes__Info, .Cell = 0 })
#endif /* Stripes__H */
)";

// The numbers depend on each other: 32 pixels of 2 bytes make a stride of 64, and 32 rows of that
// make the size of 2048.
char const* const kStripesSource = R"(
#include "Stripes.h"
#include "VX_Gpu.h"
Vx_Kro_BitmapInfo Stripes__Info = {
	.Width = 32,
	.Height = 32,
	.Format = RGB565,
	.Stride = 64,
	.Size = 2048,
	.File = "stripes.raw",
	.GpuHandle = {
		.Id = MAX_NUM_ALLOCATIONS,
		.Seq = 0
	},
	.BitmapHandle = ~0,
	.AdditionalFile = 0,
	.AdditionalInfo = 0,
	.PaletteFile = 0,
	.PaletteGpuHandle = {
		.Id = MAX_NUM_ALLOCATIONS,
		.Seq = 0
	},
	.Compressed = 0,
	.Persistent = 0,
	.Cells = 1,
};
Vx_Kro_BitmapCell Stripes(vx_uint16_t cell)
{
	return (Vx_Kro_BitmapCell){ 
		.Info = &Stripes__Info, 
		.Cell = cell 
	};
}
)";

} // namespace

GeneratedDocuments::GeneratedDocuments()
    : parser(&library)
    , codesmith(&library)
{
    LogicDocument::registerMetaObjects(&library);
    WidgetDocument::registerMetaObjects(&library);
    ApplicationDocument::registerMetaObjects(&library);
    // Both log handlers are connected before the first header is parsed, so problems in the
    // library headers reach the messages too.
    QObject::connect(
        &parser, &MetaParser::log, [this](QString const& file, ErrorType, QString const& message, int line, int) {
            messages << QStringLiteral("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(message);
        });
    QObject::connect(&codesmith, &LogicCodesmith::log, [this](QString const& file, ErrorType, QString const& message) {
        messages << QFileInfo(file).fileName() + QStringLiteral(": ") + message;
    });
    for (QString const& header : LibrarySources::files(LibrarySources::Flavour::Desktop).headers)
        parser.parseFile(header);
    write(QStringLiteral("Stripes.h"), kStripesHeader);
    write(QStringLiteral("Stripes.c"), kStripesSource);
    parser.parseFile(dir.filePath(QStringLiteral("Stripes.h")));
}

void GeneratedDocuments::write(QString const& name, QByteArray const& text)
{
    QFile file(dir.filePath(name));
    // A failed assertion leaves only this function; the caller carries on unless it checks for
    // fatal failures itself.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is opened without text mode, so pixel data lands byte for byte. It is closed when
    // the function returns, so it can be parsed right afterwards.
    file.write(text);
}

QSharedPointer<BaseObject> GeneratedDocuments::create(QString const& type, QString const& name, Properties properties)
{
    QSharedPointer<BaseObject> object = library.createObjectEx(type, QStringLiteral("_Widget"));
    EXPECT_TRUE(object) << type.toStdString();
    // The counter is padded to twelve decimal digits, so the first object of a test ends in
    // 000000000001 and the ids repeat from run to run.
    object->setUuid(QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(++nextUuid, 12, 10, QLatin1Char('0'))));
    object->setName(name);
    for (auto const& property : properties)
        object->setProperty(QString::fromLatin1(property.first), property.second);
    return object;
}

QSharedPointer<LogicDocument> GeneratedDocuments::page()
{
    auto d = library.createObject(QStringLiteral("_WidgetDocument")).dynamicCast<LogicDocument>();
    d->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    auto container = d.dynamicCast<WidgetDocument>()->getWidgetContainer();
    container->setProperty(QStringLiteral("width"), 480);
    container->setProperty(QStringLiteral("height"), 272);
    return d;
}

QSharedPointer<BaseObject> GeneratedDocuments::addWidget(QSharedPointer<LogicDocument> const& d,
    QSharedPointer<BaseObject> const& parent, QString const& type, QString const& name, Properties properties)
{
    auto widget = create(type, name, properties);
    // Set after the caller's properties, so it replaces an allocation given there.
    widget->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
    auto container
        = parent ? parent.dynamicCast<ContainerObject>() : d.dynamicCast<WidgetDocument>()->getWidgetContainer();
    container->add(widget);
    return widget;
}

QSharedPointer<LogicDocument> GeneratedDocuments::application(QString const& pageType)
{
    auto app = library.createObject(QStringLiteral("_ApplicationDocument")).dynamicCast<LogicDocument>();
    auto shown = create(pageType, QStringLiteral("Screen"), {});
    shown->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
    // The page goes into the application's page container, found by type, and not into a container
    // of widgets.
    app->findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>()->add(shown);
    return app;
}

void GeneratedDocuments::generate(QSharedPointer<LogicDocument> const& d, QString const& name)
{
    QString const header = dir.filePath(name + QStringLiteral(".h"));
    QString const source = dir.filePath(name + QStringLiteral(".c"));
    codesmith.generate(d, name, source, header);
    // Parsing has to follow generation, as it reads the header just written.
    EXPECT_TRUE(parser.parseFile(header)) << name.toStdString();
    // Sources are listed in the order of generation. Stripes.c is not among them, so a build has
    // to add it.
    sources << source;
}

void GeneratedDocuments::writeStripesData()
{
    QByteArray stripes;
    uint16_t const colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Each stripe is 8 pixels wide: column 3 takes colour 0, column 27 colour 3. The low
            // byte goes first, so red, 0xF800, is stored as 00 F8.
            stripes.append(char(colors[x / 8] & 0xFF));
            stripes.append(char(colors[x / 8] >> 8));
        }
    }
    // The name has to match the File entry in the Stripes source, and the loops yield the 2048
    // bytes declared there.
    write(QStringLiteral("stripes.raw"), stripes);
}
