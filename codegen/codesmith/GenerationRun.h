#pragma once

#include "codesmith_export.h"

#include <ErrorType.h>

#include <QVector>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>

class BaseObject;
class LogicDocument;
class MetaLibrary;
class NodeTypeFacts;
class WidgetPropertyTables;

// One generation of one document: collects the nodes and wires, names every
// node, and writes the annotated header and the C source as text. Problems
// go to the log function and never stop the generation, so a document with
// errors still yields complete files. The output depends only on the
// document, the catalogue and the names given.
class CODESMITH_EXPORT GenerationRun
{
public:
    using LogFunction = std::function<void(ErrorType, QString const&)>;
    // Finds the include files of the types the header and the source depend
    // on: it is shown the document's nodes one by one in the order of
    // nodesOf, while the run reads them anyway, then fills the two sets.
    class IncludeCollector
    {
    public:
        virtual ~IncludeCollector() = default;
        // `typeText` is the node's value type text (`_type`) where the run
        // has read it already, else null.
        virtual void visit(BaseObject& node, QString const* typeText) = 0;
        virtual void finish(QSet<QString>& headerFiles, QSet<QString>& sourceFiles) = 0;
    };
    // Makes the collector of one run.
    using IncludeFunction = std::function<std::unique_ptr<IncludeCollector>()>;

    struct Output
    {
        QString header;
        QString source;
        // The C type name used; the given name unless that is no usable C
        // identifier.
        QString typeName;
    };

    // `nodeTypes`, when given, is what earlier generations learnt of node
    // types, kept by the caller for the next; it must be of `library`.
    GenerationRun(MetaLibrary const* library, WidgetPropertyTables const& tables, LogFunction log,
        IncludeFunction includes, NodeTypeFacts* nodeTypes = nullptr);

    Output run(QSharedPointer<LogicDocument> const& document, QString const& name, QString const& headerFileName);

    // Every node of the document in the order of its iterateNodes.
    static QVector<QSharedPointer<BaseObject>> nodesOf(QSharedPointer<LogicDocument> const& document);

    // The C type name for a document name: the name itself when it is a
    // usable identifier; otherwise made one, with '_' appended to a C
    // keyword or another reserved name.
    static QString typeNameFor(QString const& name);

private:
    MetaLibrary const* m_Library;
    WidgetPropertyTables const& m_Tables;
    LogFunction m_Log;
    IncludeFunction m_Includes;
    NodeTypeFacts* m_NodeTypes;
};
