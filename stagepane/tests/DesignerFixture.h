/*
 * Sets up a screen document, its logic editor and a designer canvas for tests, with a fake host
 * link in place of a running program. SetUp() makes the document and the editor; the test then
 * adds widgets or sets properties and calls makeDesigner(). After that the test plays the host:
 * replies through the portal bring the canvas in step, frames give it pictures, and what the
 * canvas asks for lands in the portal's lists.
 */
#pragma once

#include "ResizeHandle.h"
#include "WidgetLayoutDesigner.h"
#include "WidgetSelection.h"
#include "WidgetView.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicEditor.h>
#include <MetaLibrary.h>
#include <MetaWidgetObject.h>
#include <SimPortal.h>
#include <WidgetDocument.h>

#include <QGraphicsScene>
#include <QPixmap>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

// Records the emissions of one signal, each as a list of its arguments.
struct Spy
{
    QList<QVariantList> calls;
    int count() const { return calls.size(); }
    // Needs at least one recorded call, so check count() first.
    const QVariantList& last() const { return calls.last(); }
    void clear() { calls.clear(); }
    // The connection has no context object and its lambda holds this spy's address, so it has to
    // be cut before the spy goes; otherwise a later emission would write into a dead list.
    ~Spy() { QObject::disconnect(connection); }
    QMetaObject::Connection connection;

    template <typename Sender, typename... Args>
    Spy(Sender* sender, void (WidgetLayoutDesigner::*signal)(Args...))
    {
        connection = QObject::connect(sender, signal, [this](Args... args) {
            // Decaying the type stores a reference argument as a value of its own. A signal
            // without arguments adds an empty list, so count() is still right.
            calls.append(QVariantList{QVariant::fromValue(typename std::decay<Args>::type(args))...});
        });
    }
};

// Records what the canvas asks of the host link, with no runner behind it.
// Suppressed, it answers every request at once with 0, as the real one does.
class FakePortal : public SimPortal
{
public:
    QList<int> requests;
    QList<QPoint> touches; // (-1, -1) for a reset
    bool suppressed = false;

    void setSyncInt(int value) override
    {
        // Recorded before the answer goes out, so the list keeps the order of the requests even if
        // the receiver asks again during the emission.
        requests.append(value);
        if (suppressed)
            emit resSyncInt(0);
    }
    void touchSetXY(int, int x, int y, int) override { touches.append(QPoint(x, y)); }
    void touchResetXY(int) override { touches.append(QPoint(-1, -1)); }
    void reply(int id) { emit resSyncInt(id); }
    void frame(const QPixmap& pixmap, bool changed) { emit graphics(pixmap, changed, false); }
    void status(uint s) { emit buildStatus(s); }
};

// Opens the protected parts of the canvas.
class TestDesigner : public WidgetLayoutDesigner
{
public:
    using WidgetLayoutDesigner::getSelectedItems;
    using WidgetLayoutDesigner::WidgetLayoutDesigner;
};

class DesignerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessRules::apply();
        addTestTypes(catalogue.library());
        screen = documents.widget(QStringLiteral("Screen.kro"));
        container = screen->getWidgetContainer();
        stack = PanelDocuments::undoStackOf(screen);
        editor = std::make_unique<LogicEditor>(screen);
        editor->init();
    }

    void TearDown() override
    {
        // The designer was built with a plain pointer to the editor, so it goes first.
        designer.reset();
        editor.reset();
    }

    // A type measured by x, y, x1 and y1 (no width or height), and a widget
    // type with limits on its geometry.
    static void addTestTypes(MetaLibrary* library)
    {
        // The check lets the call be repeated on a library that already has the type.
        if (!library->get(QStringLiteral("TestSpan"))) {
            auto span = QSharedPointer<MetaObject>::create();
            span->displayName = QStringLiteral("Span");
            const char* names[] = {"x", "y", "x1", "y1"};
            const MetaProperty::PropertyRole roles[]
                = {MetaProperty::RoleX, MetaProperty::RoleY, MetaProperty::RoleX1, MetaProperty::RoleY1};
            // The two arrays run in parallel: the property at index 2, x1, gets RoleX1.
            for (int i = 0; i < 4; ++i) {
                MetaProperty& p = span->properties[QLatin1String(names[i])];
                p.type = QStringLiteral("double");
                p.defaultValue = 0.0;
                p.role = roles[i];
            }
            library->add(QStringLiteral("test"), QStringLiteral("TestSpan"), span);
        }
        if (!library->get(QStringLiteral("TestLimited"))) {
            auto limited = QSharedPointer<MetaWidgetObject>::create();
            limited->displayName = QStringLiteral("Limited");
            // One upper and one lower limit, on different properties: x stops at 100 on the way
            // up, the height at 20 on the way down.
            limited->properties[QStringLiteral("_widgetX")].maximum = 100;
            limited->properties[QStringLiteral("_widgetHeight")].minimum = 20;
            library->add(QStringLiteral("test"), QStringLiteral("TestLimited"), limited);
        }
    }

    void makeDesigner(bool show = true)
    {
        designer = std::make_unique<TestDesigner>(screen, editor.get(), &portal);
        designer->resize(640, 480);
        if (show) {
            // A failure here returns from makeDesigner() alone; the test is marked as failed but
            // its body goes on.
            ASSERT_TRUE(HeadlessRules::showActive(designer.get()));
        }
    }

    // Brings the canvas in step and shows a frame of the size.
    void inStep(QSize size = QSize(480, 272))
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::darkGray);
        // This frame comes while the canvas may still be out of step and can stay pending, so it
        // is sent again below. The replies have to come as A, then B: a B out of turn just makes
        // the canvas ask for A again.
        portal.frame(pixmap, true);
        portal.reply(designer->getSyncIdA());
        portal.reply(designer->getSyncIdB());
        portal.frame(pixmap, true);
        ASSERT_EQ(designer->getSyncState(), designer->getSyncIdB());
    }

    // A widget whose rendered rectangle (as the running program reports it)
    // equals its local one offset by `origin`.
    QSharedPointer<BaseObject> add(const QSharedPointer<BaseObject>& parent, const QString& type, const QString& name,
        QRect local, QPoint origin = QPoint())
    {
        // The parent has to be a ContainerObject, since the cast gives null for anything else.
        auto w = PanelDocuments::addWidget(
            parent.dynamicCast<ContainerObject>(), type, name, local.x(), local.y(), local.width(), local.height());
        // The origin is the parent's place on the screen: a local (5, 5, 10, 10) with origin (10,
        // 10) is reported at (15, 15, 10, 10). The local properties stay as they were.
        w->setProperty(QStringLiteral("_widgetGlobalRect"), local.translated(origin));
        return w;
    }

    static void rendered(const QSharedPointer<BaseObject>& w, QRect global)
    {
        w->setProperty(QStringLiteral("_widgetGlobalRect"), global);
    }

    // The result is in whole view pixels, so a fraction in the scene point is rounded away.
    QPoint viewAt(QPointF scene) const { return designer->mapFromScene(scene); }

    void select(const QList<QSharedPointer<BaseObject>>& objects)
    {
        // Drops the earlier selection first, so the result is exactly the given objects. Each of
        // them needs a view in the canvas, as getView() is dereferenced unchecked.
        designer->getEditScene()->clearSelection();
        for (const auto& o : objects)
            designer->getView(o)->setSelected(true);
    }

    static double num(const QSharedPointer<BaseObject>& w, const char* name)
    {
        return w->getProperty(QLatin1String(name)).toDouble();
    }

    PanelCatalogue catalogue;
    // Built from the catalogue's library, so it has to stay declared after the catalogue.
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<WidgetDocument> screen;
    QSharedPointer<ContainerObject> container;
    QUndoStack* stack = nullptr;
    FakePortal portal;
    std::unique_ptr<LogicEditor> editor;
    std::unique_ptr<TestDesigner> designer;
};
