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

#include <QCoreApplication>
#include <QMenu>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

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
        HeadlessRules::apply();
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
    ConnectionLine* lineOf(const QSharedPointer<Connection>& c) { return editor->getConnectionLine(c); }
    QUndoStack* stack() { return PanelDocuments::undoStackOf(document); }

    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<LogicDocument> document;
    std::unique_ptr<TestLogicEditor> editor;
};
