#include "LivePreview.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicCodesmith.h>
#include <LogicDocument.h>
#include <MetaParser.h>
#include <MetaWidgetObject.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QFileInfo>

namespace {
QString const frameworkDir = QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR);
QString const fixtureDir = QStringLiteral(SIMPORTAL_FIXTURES);
} // namespace

LivePreview::LivePreview(int width_, int height_, quint32 color) : width(width_), height(height_)
{
    library = makePreviewLibrary();
    MetaParser parser(library.get());
    for (QString const& header : QDir(frameworkDir).entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name))
        parser.parseFile(QDir(frameworkDir).filePath(header));

    QSharedPointer<MetaWidgetObject> meta(new MetaWidgetObject());
    meta->displayName = QStringLiteral("Swatch");
    meta->include = QStringLiteral("Swatch.h");
    meta->properties[QStringLiteral("Color")].type = QStringLiteral("vx_uint32_t");
    meta->properties[QStringLiteral("Color")].defaultValue = 0u;
    library->add(QStringLiteral("Swatch"), QStringLiteral("Swatch"), meta);

    page = library->createObject(QStringLiteral("_WidgetDocument"));
    page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    container = page.dynamicCast<WidgetDocument>()->getWidgetContainer();
    swatch = library->createObject(QStringLiteral("Swatch"));
    swatch->setProperty(QStringLiteral("Color"), color);

    portal = std::make_unique<TestPortal>();
    portal->program = QStringLiteral(SIMRUNNER_PROGRAM);
    portal->acceptSelf = false; // only the runner child may connect
    recorder = std::make_unique<PortalRecorder>(portal.get());
}

LivePreview::~LivePreview()
{
    portal.reset();
}

QString LivePreview::start()
{
    // The page through the generator, before the swatch is placed on it:
    // the runner compiles the generated page with everything else.
    LogicCodesmith codesmith(library.get());
    QString const source = dir.filePath(QStringLiteral("Page.c"));
    codesmith.generate(page.dynamicCast<LogicDocument>(), QStringLiteral("Page"), source,
                       dir.filePath(QStringLiteral("Page.h")));
    if (!QFileInfo::exists(source))
        return QStringLiteral("the page was not generated");
    container->add(swatch);

    qputenv("KRO30_TINYCC", SIMRUNNER_TINYCC_DIR);
    QStringList sources{source, QDir(fixtureDir).filePath(QStringLiteral("Swatch.c")),
                        QDir(fixtureDir).filePath(QStringLiteral("PreviewMain.c"))};
    for (QString const& file : QDir(frameworkDir).entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name))
        sources << QDir(frameworkDir).filePath(file);
    portal->setToolchainDefinitions({QStringLiteral("KRO_SIMULATION=1")});
    portal->setProjectDefinitions(
        {QStringLiteral("WIDTH=%1").arg(width), QStringLiteral("HEIGHT=%1").arg(height)});
    portal->updateSourceFiles(sources, {});
    portal->setPreviewContainer(container);
    portal->setRunState(SimPortal::Previewing);
    portal->start();
    return QString();
}

qint64 LivePreview::centreColor() const
{
    if (recorder->frames.isEmpty())
        return -1;
    QPixmap const& pixmap = recorder->frames.last().pixmap;
    if (pixmap.isNull())
        return -1;
    return qint64(pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2) & 0xFFFFFF);
}

bool LivePreview::waitForColor(quint32 color, int milliseconds)
{
    return waitUntil([&] { return centreColor() == qint64(color); }, milliseconds);
}

void LivePreview::setColor(quint32 color) { swatch->setProperty(QStringLiteral("Color"), color); }
