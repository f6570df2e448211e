#include "ConnectionLineTemporary.h"
#include "LogicEditorFixture.h"

#include "MessageCapture.h"
#include "ViewEvents.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QTimeLine>
#include <QUuid>

#include <functional>

namespace {

// The nodes in the scene are plain ObjectNodes: the glide is started through
// a member pointer taken here, never by casting a node to this class.
class GlideNode : public ObjectNode
{
public:
    using ObjectNode::startGlide;
};

class CloseTest : public LogicEditorFixture
{
protected:
    QPoint viewPoint(const QPointF& scenePoint) { return editor->mapFromScene(scenePoint); }
    template <class T>
    int itemsOfKind()
    {
        const QList<QGraphicsItem*> items = editor->scene()->items();
        return int(std::count_if(items.begin(), items.end(), [](QGraphicsItem* i) { return dynamic_cast<T*>(i); }));
    }
};

// Closing while nothing, a node drag, a wire drag or a glide is under way,
// and closing an editor that never met the event loop: the document and its
// undo stack stay as they were, the objects' signals reach nothing that is
// gone, and the log gets no line per node.
TEST_F(CloseTest, ClosingMidGestureLeavesTheDocumentAsItWasAndLogsNoNode)
{
    const QStringList names{"alpha", "beta", "gamma", "delta"};
    QList<QSharedPointer<BaseObject>> objects;
    const auto at = [&objects](int i) { return objects.at(i); };
    const struct
    {
        const char* gesture;
        bool show;
        std::function<void()> start;
    } cases[] = {
        {"nothing", true, [] {}},
        {"a node being dragged", true,
            [&] {
                ObjectNode* gamma = nodeOf(at(2));
                const QPointF grip = gamma->pos() + QPointF(10, 6);
                ViewEvents::press(editor.get(), viewPoint(grip), Qt::LeftButton);
                ViewEvents::move(editor.get(), viewPoint(grip + QPointF(40, 0)), Qt::LeftButton);
                ViewEvents::move(editor.get(), viewPoint(grip + QPointF(80, 2)), Qt::LeftButton);
                ASSERT_NE(gamma->pos(), QPointF(at(2)->getX(), at(2)->getY()));
                ASSERT_GT(itemsOfKind<QGraphicsLineItem>(), 0) << "guides are shown";
            }},
        {"a wire being drawn", true,
            [&] {
                const QPointF from = dot(at(1), QStringLiteral("result"), true);
                ViewEvents::press(editor.get(), viewPoint(from), Qt::LeftButton);
                ViewEvents::move(editor.get(), viewPoint(from + QPointF(60, 150)), Qt::LeftButton);
                ASSERT_EQ(itemsOfKind<ConnectionLineTemporary>(), 1);
            }},
        {"a glide", true,
            [&] {
                ObjectNode* beta = nodeOf(at(1));
                (beta->*(&GlideNode::startGlide))(600, beta->pos(), QPoint(700, 500));
                const QList<QTimeLine*> glides = beta->findChildren<QTimeLine*>();
                ASSERT_EQ(glides.size(), 1);
                glides.first()->setCurrentTime(300);
                ASSERT_TRUE(beta->isGliding());
                ASSERT_NE(beta->pos(), QPointF(at(1)->getX(), at(1)->getY()));
            }},
        {"never shown", false, [] {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        document = documents.logic(QStringLiteral("Close%1.kro").arg(++round));
        objects = {node(QStringLiteral("TestAllKinds"), names[0], 0, 0),
            node(QStringLiteral("TestAllKinds"), names[1], 400, 0),
            node(QStringLiteral("TestCompact"), names[2], -400, 0),
            node(QStringLiteral("TestAllKinds"), names[3], 800, 0)};
        const auto selectedWire = wire(at(0), QStringLiteral("result"), at(1), QStringLiteral("count"));
        wire(at(2), QStringLiteral("out"), at(3), QStringLiteral("count"));
        wire(at(0), QStringLiteral("result"), at(3), QStringLiteral("count"));
        // A wire whose source is not in the document waits for its check.
        auto stray = wire(at(0), QStringLiteral("result"), at(1), QStringLiteral("count"));
        stray->setSourceObject(QUuid::createUuid());
        open(c.show);
        nodeOf(at(3))->setVisible(false);
        nodeOf(at(0))->setSelected(true);
        lineOf(selectedWire)->setSelected(true);
        c.start();
        if (HasFatalFailure())
            return;
        const QByteArray before = documentText();
        const int steps = stack()->count();
        const int index = stack()->index();
        {
            MessageCapture capture;
            editor.reset();
            for (const QString& name : names)
                EXPECT_EQ(capture.linesContaining(name).join(QLatin1Char('\n')).toStdString(), "");
        }
        // What was pending (the wire's check, timers) finds nothing gone.
        QCoreApplication::processEvents();
        EXPECT_EQ(documentText(), before);
        EXPECT_EQ(stack()->count(), steps);
        EXPECT_EQ(stack()->index(), index);
        for (const auto& object : qAsConst(objects))
            object->setX(object->getX() + 1);
        stray->setConnectionType(Connection::OutputInput);
    }
}

} // namespace
