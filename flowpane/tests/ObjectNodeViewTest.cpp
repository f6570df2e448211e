/*
 * Paints nodes into images and reads the pixels back to check what a node shows at a zoom or under
 * a palette, and checks stacking order and tooltips through the view's return values. The image
 * tests take a pin's areas from the node's model, in node coordinates, and scale or map them to
 * pixels. Painting also leaves state behind: the tooltip test paints first because the view
 * answers by the zoom it was last painted at.
 */
#include "LogicEditorFixture.h"

#include "PixelProbe.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

using ObjectNodeView = logicEditor::objectNode::ObjectNodeView;

class ObjectNodeViewTest : public LogicEditorFixture
{
protected:
    // The node painted alone at a zoom onto white; positions below are in
    // node coordinates.
    QImage paint(ObjectNode* node, double zoom)
    {
        const QRectF rect = node->boundingRect();
        // Two spare pixels on each axis keep the far edges inside after toSize rounds. The painter
        // is scaled but not moved, so node position (0, 0) lands on pixel (0, 0).
        QImage image((rect.size() * zoom).toSize() + QSize(2, 2), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(zoom, zoom);
        // The option keeps its defaults and the widget is null, so the zoom reaches the node only
        // through the painter's scale.
        QStyleOptionGraphicsItem option;
        node->paint(&painter, &option, nullptr);
        return image;
    }

    // Whether any pixel of the node-coordinate area is nearly black (text).
    static bool hasText(const QImage& image, const QRectF& area, double zoom)
    {
        // Rounds outwards so that partly covered pixels count: (23, 38, 75.5, 16) at zoom 0.5
        // spans 11.5 to 49.25 by 19 to 27, which scans columns 11 to 49 and rows 19 to 26.
        const QRect pixels = QRectF(area.topLeft() * zoom, area.size() * zoom).toAlignedRect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                // The rounded area may reach past the image, where QImage::pixel has no valid
                // result, so the bounds are tested first.
                if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 70)
                    return true;
            }
        }
        return false;
    }
};

TEST_F(ObjectNodeViewTest, DetailFollowsTheZoom)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("Title"));
    // Light fills stay far above the grey level of 70 that hasText looks for, so a fill is not
    // taken for text.
    a->setProperty(QStringLiteral("_color"), QColor(200, 200, 200));
    a->setProperty(QStringLiteral("_background"), QColor(230, 230, 230));
    open();
    ObjectNode* n = nodeOf(a);
    logicEditor::objectNode::InterfaceInfo count;
    ASSERT_TRUE(n->getModel().findInterface(QStringLiteral("count"), count));
    const QRectF title = n->getView().getTitleRect().adjusted(40, 0, -40, 0);
    const QRectF label = count.geometry.textRect(false);
    const QRectF value = count.geometry.textRect(true);
    // Each row adds one kind of text to the row before: the title appears between 0.2 and 0.3,
    // labels by 0.5 and values by 1.0.
    const struct
    {
        double zoom;
        bool title, label, value;
    } cases[] = {
        {0.2, false, false, false},
        {0.3, true, false, false},
        {0.5, true, true, false},
        {1.0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        const QImage image = paint(n, c.zoom);
        EXPECT_EQ(hasText(image, title, c.zoom), c.title);
        EXPECT_EQ(hasText(image, label, c.zoom), c.label);
        EXPECT_EQ(hasText(image, value, c.zoom), c.value);
    }
}

TEST_F(ObjectNodeViewTest, PinValuesReadWellOnTheNodeInLightAndDarkPalettes)
{
    // The value text against the row it stands on, as the editor shows it:
    // the body, its row shading and, while selected, the glow through it.
    // The catalogue is made under the palette, as the designer makes it.
    const struct
    {
        const char* palette;
        QPalette colours;
        bool selected;
    } cases[] = {
        {"light", QApplication::palette(), false},
        {"light, selected", QApplication::palette(), true},
        {"dark", darkTestPalette(), false},
        {"dark, selected", darkTestPalette(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette);
        PaletteScope scope(c.colours);
        PanelCatalogue shown;
        PanelDocuments shownDocuments(shown.library());
        document = shownDocuments.logic();
        const auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
        a->setProperty(QStringLiteral("count"), 888);
        open();
        ObjectNode* n = nodeOf(a);
        n->setSelected(c.selected);
        logicEditor::objectNode::InterfaceInfo count;
        // The result is only stored here: an ASSERT would return at once and leave the editor and
        // document alive while this round's catalogue is destroyed.
        const bool found = n->getModel().findInterface(QStringLiteral("count"), count);
        const QRectF area = count.geometry.textRect(true).translated(n->pos());
        // Node coordinates go through the scene to the viewport, and the loops below use the
        // result directly as positions in the grabbed picture.
        const QRect pixels(editor->mapFromScene(area.topLeft()), editor->mapFromScene(area.bottomRight()));
        const QImage picture = PixelProbe::grab(editor->viewport());
        // Nothing may outlive this round's catalogue.
        editor.reset();
        document.reset();
        ASSERT_TRUE(found);
        // The row is the most common colour there; the text its farthest.
        QHash<QRgb, int> seen;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ++seen[picture.pixel(x, y)];
        }
        ASSERT_FALSE(seen.isEmpty());
        QRgb row = seen.cbegin().key();
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            // On equal counts the smaller colour value wins, because the iteration order of a
            // QHash is not fixed and the chosen row must not depend on it.
            if (it.value() > seen.value(row) || (it.value() == seen.value(row) && it.key() < row))
                row = it.key();
        }
        // A colour against itself has ratio 1, so an area without text stays at 1 and fails.
        // Blended edge pixels do no harm, since just the highest ratio counts.
        double best = 1;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            best = std::max(best, contrastRatio(QColor(it.key()), QColor(row)));
        EXPECT_GE(best, 4.5) << "the row is " << QColor(row).name().toStdString();
    }
}

TEST_F(ObjectNodeViewTest, ZOrderStepsStayWithinTheirRange)
{
    ObjectNodeView view;
    // Both flags start opposite to the expected answer, so the check fails if the call leaves them
    // unwritten.
    bool canRaise = false, canLower = true;
    view.getZOrderLimits(canRaise, canLower);
    EXPECT_TRUE(canRaise);
    EXPECT_FALSE(canLower);
    view.changeZOrder(false);
    EXPECT_EQ(view.getZOrder(), 0);
    for (int i = 0; i < 120; ++i)
        view.changeZOrder(true);
    EXPECT_EQ(view.getZOrderPercent(), 100);
    view.getZOrderLimits(canRaise, canLower);
    EXPECT_FALSE(canRaise);
    // A given order replaces the view's own as the start of the step: 1042 lowered by one is 1041,
    // which reads back as 41 percent.
    const int explicitOrder = 1042;
    view.changeZOrder(false, &explicitOrder);
    EXPECT_EQ(view.getZOrderPercent(), 41);
    view.setSelected(true);
    // The order 1041 gives 1.041 in the z value, and selection adds a whole 1 on top.
    EXPECT_NEAR(view.getZValue(), 2.041, 1e-6);
    view.setSelected(false);
    EXPECT_NEAR(view.getZValue(), 1.041, 1e-6);
}

TEST_F(ObjectNodeViewTest, NodeToolTipAnywhereWhenSmallElseOnlyOnTheTitle)
{
    auto a = node(QStringLiteral("TestFnValue"), QStringLiteral("add"));
    open();
    ObjectNode* n = nodeOf(a);
    ObjectNodeView& view = n->getView();
    const QString expected = "int TestFnValue(int a, int b)";
    // The image is dropped; the call is made for the zoom it leaves in the view, as toolTipAt
    // takes none.
    paint(n, 0.2);
    EXPECT_EQ(view.toolTipAt(QPointF(100, 40), n->getModel()), expected);
    paint(n, 1.0);
    EXPECT_EQ(view.toolTipAt(QPointF(100, 9), n->getModel()), expected);
    EXPECT_EQ(view.toolTipAt(QPointF(60, 40), n->getModel()), "");
    // This point is the left dot of the first pin row, so the pin's type and label replace the
    // node's signature.
    EXPECT_EQ(view.toolTipAt(QPointF(12, 30), n->getModel()), "int : A");
}

} // namespace
