#pragma once

#include "GeneratorFixture.h"

// The documents the golden, parse-back, compile and execution tests share.
// Documents that use generated types (Panel uses Btn, App uses HomePage)
// generate and read those types first.
class TestDocuments : public GeneratorFixture
{
protected:
    // A logic document without nodes.
    QSharedPointer<LogicDocument> emptyLogic();
    // A widget document without nodes.
    QSharedPointer<LogicDocument> plainWidget();
    // An actor with inputs, variables (one an array), a writer, slots, a
    // signal, an operator, variable writers, a watcher, a buffered function,
    // outputs and an update function.
    QSharedPointer<LogicDocument> counter();
    // A widget type with an input, a variable, a slot and a signal.
    QSharedPointer<LogicDocument> button();
    // A widget holding Btn children of every allocation, one nested in a
    // layout, with update, value and signal wires into them.
    QSharedPointer<LogicDocument> panel();
    // A page type.
    QSharedPointer<LogicDocument> homePage();
    // An application with a static and a lazy page.
    QSharedPointer<LogicDocument> application();

    // Generates a document and reads its header into the catalogue, so that
    // other documents can use its type.
    GeneratedFiles generateType(QSharedPointer<LogicDocument> const& document, QString const& name);

    // Every test document in dependency order, generated; the name is the
    // type name.
    QList<GeneratedFiles> generateAll();
};
