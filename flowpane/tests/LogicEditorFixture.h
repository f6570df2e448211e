#pragma once

#include "ConnectionLine.h"
#include "LogicEditor.h"
#include "ObjectNode.h"

#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"

#include <BaseObject.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPalette>
#include <QUndoStack>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// A dark palette of the kind the designer uses: light texts on dark greys.
inline QPalette darkTestPalette()
{
    QPalette palette = QApplication::palette();
    const QColor grey(64, 64, 64);
    const QColor dark(48, 48, 48);
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, grey);
    palette.setColor(QPalette::Base, dark);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(64, 96, 128));
    return palette;
}

// Sets the application's palette for its lifetime, then puts the former one
// back (also when a test ends early).
class PaletteScope
{
public:
    explicit PaletteScope(const QPalette& palette)
        : former(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(former); }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

private:
    QPalette former;
};

// The contrast of two colours as the accessibility guidelines measure it,
// from 1 (none) to 21 (black on white).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Opens the protected parts the tests look at.
class TestLogicEditor : public LogicEditor
{
public:
    using LogicEditor::buildContextMenu;
    using LogicEditor::getSelectedItemsPlusConnections;
    using LogicEditor::LogicEditor;
};

class LogicEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logicEditor::objectNode::clearTypeColors();
        document = documents.logic();
        ASSERT_TRUE(document);
    }

    void TearDown() override { editor.reset(); }

    QSharedPointer<BaseObject> node(const QString& type, const QString& name, int x = 0, int y = 0)
    {
        return PanelDocuments::addNode(document, type, name, x, y);
    }

    QSharedPointer<Connection> wire(const QSharedPointer<BaseObject>& from, const QString& fromPin,
        const QSharedPointer<BaseObject>& to, const QString& toPin)
    {
        auto connection = catalogue.library()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        connection->setSourceObject(from->getUuid());
        connection->setSourceConnector(fromPin);
        connection->setTargetObject(to->getUuid());
        connection->setTargetConnector(toPin);
        document->getConnectionContainer()->add(connection);
        return connection;
    }

    void open(bool show = true)
    {
        editor = std::make_unique<TestLogicEditor>(document);
        editor->init();
        editor->resize(800, 600);
        if (show) {
            ASSERT_TRUE(HeadlessRules::showActive(editor.get()));
        }
    }

    ObjectNode* nodeOf(const QSharedPointer<BaseObject>& object) { return editor->getNode(object); }
    // The scene point of a pin's dot.
    QPointF dot(const QSharedPointer<BaseObject>& object, const QString& pin, bool right)
    {
        QPointF position;
        Connection::InterfaceType kind;
        QColor color;
        EXPECT_TRUE(nodeOf(object)->findConnection(pin, position, kind, color, right)) << pin.toStdString();
        return nodeOf(object)->pos() + position;
    }
    ConnectionLine* lineOf(const QSharedPointer<Connection>& c) { return editor->getConnectionLine(c); }
    QUndoStack* stack() { return PanelDocuments::undoStackOf(document); }
    // The document as its file would hold it.
    QByteArray documentText()
    {
        QByteArray text;
        QXmlStreamWriter writer(&text);
        document->externalise(writer);
        return text;
    }

    // The rules come first: the catalogue takes the node colours from the
    // palette of the moment, which must not be what an earlier test left.
    struct Rules
    {
        Rules() { HeadlessRules::apply(); }
    } rules;
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<LogicDocument> document;
    std::unique_ptr<TestLogicEditor> editor;
};
