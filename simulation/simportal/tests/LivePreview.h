#pragma once

#include "PortalTestKit.h"

#include <QColor>
#include <QRect>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class BaseObject;
class ContainerObject;

// A live preview against the real runner: a page document holding library
// widgets (a fixed layout with a rectangle and a slider of the widget
// library) is generated to C by the generator, compiled by the runner
// together with the widget libraries, and its widgets are previewed.
class LivePreview
{
public:
    // The theme's clear colour, behind everything the page draws.
    static constexpr quint32 clearColor = 0x202830;

    // The rectangle covers the middle of the screen; the slider lies below
    // it; with a button, a button sits in the top left corner.
    LivePreview(int width, int height, quint32 color, bool withButton = false);
    ~LivePreview();

    // Empty when the page was generated and the portal started; otherwise
    // what went wrong.
    QString start();

    // The colour (0xRRGGBB) of the last frame's centre pixel, -1 before any.
    qint64 centreColor() const;
    // Waits for a frame whose centre has the colour.
    bool waitForColor(quint32 color, int milliseconds = 60000);
    // Edits the rectangle's colour as the property editor does.
    void setColor(quint32 color);

    std::unique_ptr<MetaLibrary> library;
    std::unique_ptr<TestPortal> portal;
    std::unique_ptr<PortalRecorder> recorder;
    QSharedPointer<BaseObject> page;
    QSharedPointer<ContainerObject> container;
    QSharedPointer<BaseObject> box;
    QSharedPointer<BaseObject> slider;
    QSharedPointer<BaseObject> button;
    QRect boxRect;
    QRect sliderRect;
    QRect buttonRect;
    QStringList messages; // what the parser and the generator reported
    QTemporaryDir dir;
    int width;
    int height;

private:
    QSharedPointer<BaseObject> addWidget(
        QSharedPointer<ContainerObject> const& parent, QString const& type, QString const& name, QRect const& rect);
};
