#pragma once

#include "PortalTestKit.h"

#include <QSharedPointer>
#include <QTemporaryDir>

#include <memory>

class BaseObject;
class ContainerObject;

// A live preview against the real runner: a page document generated to C
// by the generator, compiled by the runner together with the widget
// framework's base and a minimal widget fixture (Swatch: a rectangle of one
// colour; PreviewMain.c draws what the swatches render), and previewed with
// one Swatch on the page.
class LivePreview
{
public:
    LivePreview(int width, int height, quint32 color);
    ~LivePreview();

    // Empty when the page was generated and the portal started; otherwise
    // what went wrong.
    QString start();

    // The colour (0xRRGGBB) of the last frame's centre pixel, -1 before any.
    qint64 centreColor() const;
    // Waits for a frame whose centre has the colour.
    bool waitForColor(quint32 color, int milliseconds = 60000);
    void setColor(quint32 color);

    std::unique_ptr<MetaLibrary> library;
    std::unique_ptr<TestPortal> portal;
    std::unique_ptr<PortalRecorder> recorder;
    QSharedPointer<BaseObject> page;
    QSharedPointer<ContainerObject> container;
    QSharedPointer<BaseObject> swatch;
    QTemporaryDir dir;
    int width;
    int height;
};
