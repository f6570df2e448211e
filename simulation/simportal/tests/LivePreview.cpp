/*
 * Builds a page of library widgets in memory, has C generated for it and lets the real runner
 * compile and show it. The constructor fills the type library from the headers, creates the page
 * and its widgets, and then sets up the portal and its recorder. start() writes Page.c and Page.h
 * and hands them over with the library files. Problems from both phases gather in messages, which
 * start() returns as text; later frames reach the recorder, where centreColor() reads them.
 */
#include "LivePreview.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicCodesmith.h>
#include <LogicDocument.h>
#include <MetaParser.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>

namespace {

QString const librariesDir = QStringLiteral(LOOMWRIGHT_LIBRARIES_DIR);

// Whether a library file belongs to a platform folder other than the
// simulation's (the desktop and the device builds have their own).
bool otherPlatform(QString const& relativePath)
{
    // Whole path parts are compared, so a folder named MSVC counts but a file named MSVC_port.c
    // does not.
    for (QString const& part : relativePath.split(QLatin1Char('/')))
        if (part == QLatin1String("MSVC") || part == QLatin1String("VX500"))
            return true;
    return false;
}

// Every source and header of the three libraries that the simulation builds.
QStringList libraryFiles()
{
    QStringList files;
    for (QString const& name :
        {QStringLiteral("VX_Ixa_Hal"), QStringLiteral("VX_Kro_Framework"), QStringLiteral("VX_Kro_Widgets")}) {
        QDir const root(QDir(librariesDir).filePath(name));
        QDirIterator it(
            root.path(), {QStringLiteral("*.c"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString const path = it.next();
            // The path is taken relative to the library, so a checkout below a folder named MSVC
            // does not lose every file.
            if (!otherPlatform(root.relativeFilePath(path)))
                files.append(path);
        }
    }
    // QDirIterator promises no order; sorting makes the parse order and the runner's file list
    // repeatable.
    files.sort();
    return files;
}

} // namespace

LivePreview::LivePreview(int width_, int height_, quint32 color, bool withButton)
    : width(width_)
    , height(height_)
{
    library = makePreviewLibrary();
    MetaParser parser(library.get());
    QObject::connect(
        &parser, &MetaParser::log, [this](QString const& file, ErrorType, QString const& message, int line, int) {
            messages << QStringLiteral("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(message);
        });
    // Only headers outside Simulation folders feed the type library, while start() still gives the
    // runner the whole list.
    for (QString const& file : libraryFiles())
        if (file.endsWith(QLatin1String(".h")) && !file.contains(QLatin1String("/Simulation/")))
            parser.parseFile(file);

    page = library->createObject(QStringLiteral("_WidgetDocument"));
    page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    container = page.dynamicCast<WidgetDocument>()->getWidgetContainer();
    container->setProperty(QStringLiteral("width"), width);
    container->setProperty(QStringLiteral("height"), height);

    // For 320 x 240 the box is 160 x 120 at (80, 60). QRect::bottom() is the last row inside, 60 +
    // 120 - 1 = 179, so the slider starts at row 195 and is 280 wide.
    boxRect = QRect(width / 4, height / 4, width / 2, height / 2);
    sliderRect = QRect(20, boxRect.bottom() + 16, width - 40, 20);
    // A null rectangle makes addWidget leave the body's position and size unset.
    auto body = addWidget(container, QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Body"), QRect());
    box = addWidget(
        body.dynamicCast<ContainerObject>(), QStringLiteral("Vx_Kro_Rectangle"), QStringLiteral("Box"), boxRect);
    if (box)
        box->setProperty(QStringLiteral("Color"), QColor(QRgb(color)));
    slider = addWidget(
        body.dynamicCast<ContainerObject>(), QStringLiteral("Vx_Kro_Slider"), QStringLiteral("Level"), sliderRect);
    if (withButton) {
        buttonRect = QRect(8, 8, 64, 32);
        button = addWidget(
            body.dynamicCast<ContainerObject>(), QStringLiteral("Vx_Kro_Button"), QStringLiteral("Press"), buttonRect);
    }

    portal = std::make_unique<TestPortal>();
    portal->program = QStringLiteral(SIMRUNNER_PROGRAM);
    portal->acceptSelf = false; // only the runner child may connect
    recorder = std::make_unique<PortalRecorder>(portal.get());
}

// The portal goes first because its signals write into the recorder. Members die in reverse order
// of declaration, which would end the recorder while the portal could still emit.
LivePreview::~LivePreview()
{
    portal.reset();
}

// Returns null and records a message when the type or the parent is missing. A failed body
// therefore also fails the widgets added to it, with messages that name their types.
QSharedPointer<BaseObject> LivePreview::addWidget(
    QSharedPointer<ContainerObject> const& parent, QString const& type, QString const& name, QRect const& rect)
{
    QSharedPointer<BaseObject> widget = library->createObjectEx(type, QStringLiteral("_Widget"));
    if (!widget || !parent) {
        messages << QStringLiteral("no widget of type %1").arg(type);
        return {};
    }
    widget->setUuid(QUuid::createUuid());
    widget->setName(name);
    widget->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
    if (!rect.isNull()) {
        widget->setProperty(QStringLiteral("_widgetX"), rect.x());
        widget->setProperty(QStringLiteral("_widgetY"), rect.y());
        widget->setProperty(QStringLiteral("_widgetWidth"), rect.width());
        widget->setProperty(QStringLiteral("_widgetHeight"), rect.height());
    }
    parent->add(widget);
    return widget;
}

QString LivePreview::start()
{
    if (!messages.isEmpty())
        return messages.join(QLatin1Char('\n'));
    // The page through the generator: the runner compiles the generated
    // page together with the libraries.
    LogicCodesmith codesmith(library.get());
    QObject::connect(&codesmith, &LogicCodesmith::log, [this](QString const& file, ErrorType, QString const& message) {
        messages << QFileInfo(file).fileName() + QStringLiteral(": ") + message;
    });
    QString const source = dir.filePath(QStringLiteral("Page.c"));
    QString const header = dir.filePath(QStringLiteral("Page.h"));
    codesmith.generate(page.dynamicCast<LogicDocument>(), QStringLiteral("Page"), source, header);
    if (!messages.isEmpty())
        return messages.join(QLatin1Char('\n'));
    if (!QFileInfo::exists(source) || !QFileInfo::exists(header))
        return QStringLiteral("the page was not generated");

    // The runner inherits this process's environment, so both variables must be set before the
    // portal starts it.
    qputenv("KRO30_TINYCC", SIMRUNNER_TINYCC_DIR);
    qputenv("SDL_AUDIODRIVER", "dummy"); // no sound card here
    QStringList files = libraryFiles();
    files << source << header;
    portal->setProjectDefinitions(
        {QStringLiteral("VX_DISP_WIDTH=%1").arg(width), QStringLiteral("VX_DISP_HEIGHT=%1").arg(height)});
    portal->updateSourceFiles(files, {});
    portal->setPreviewContainer(container);
    portal->setRunState(SimPortal::Previewing);
    portal->start();
    return QString();
}

// The mask drops alpha, so pixel 0xFF202830 gives 0x202830. The wider signed result keeps -1 apart
// from every quint32 colour.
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

// QColor(QRgb) ignores alpha, so 0xRRGGBB gives an opaque colour. box is null if its creation
// failed, so call this only after start() has returned an empty string.
void LivePreview::setColor(quint32 color)
{
    box->setProperty(QStringLiteral("Color"), QColor(QRgb(color)));
}
