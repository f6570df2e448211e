#pragma once

#include "GenerationRun.h"
#include "WidgetPropertyTables.h"
#include "codesmith_export.h"

#include <BinaryPropertyValue.h>
#include <ErrorType.h>
#include <ListMap.h>

#include <QVector>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <memory>

class BaseObject;
class LogicDocument;
class MetaLibrary;
class NodeTypeFacts;
class QTextStream;
class TypeDependencyFacts;
struct MetaObject;

// The source generator: writes documents as C sources and annotated
// headers, writes the simulation wrappers of user functions, and renders
// property values as C literals and binary values for the running program.
//
// Its work is split by concern over several source files:
// LogicCodesmith.cpp (the object and document generation; the emitters it
// runs live in GenerationRun and its helpers), LogicCodesmithValues.cpp
// (value rendering and class ids), LogicCodesmithSimulation.cpp (simulation
// wrappers), LogicCodesmithDependencies.cpp (type dependencies and include
// files, with what they learn of the catalogue in TypeDependencyFacts).
class CODESMITH_EXPORT LogicCodesmith : public QObject
{
    Q_OBJECT

public:
    // Field name to (C type, C literal of the initial value), in field order.
    using FieldMap = ListMap<QString, QPair<QString, QString>>;

    LogicCodesmith(MetaLibrary* library, QObject* parent = nullptr);
    ~LogicCodesmith() override;

    // --- Documents ----------------------------------------------------------

    // Writes the document's annotated header to headerPath and its C source
    // to sourcePath. `name` is the document's C type name (normally its base
    // name). Emits clearLog(sourcePath) first; every message goes out under
    // sourcePath. Problems in the document never stop the generation; a file
    // that cannot be written is reported as an error and left as it was, and
    // a file whose text is unchanged is not touched.
    void generate(QSharedPointer<LogicDocument> document, QString const& name, QString const& sourcePath,
        QString const& headerPath);

    // --- Type dependencies and include files --------------------------------

    // Adds the names of the catalogue entries the document depends on:
    // function nodes to sourceNames, every other node to headerNames.
    void listTypeDependencies(
        QSharedPointer<LogicDocument> document, QSet<QString>& headerNames, QSet<QString>& sourceNames) const;
    // Adds the `Include` file of every named entry that has one.
    void includeFiles(QSet<QString> const& names, QSet<QString>& files) const;

    // --- Simulation wrappers ------------------------------------------------

    // The wrapper of a user function for the simulation runner; functions
    // other than render functions get a placeholder comment.
    void generateSimulation(QString const& name, QSharedPointer<MetaObject const> function, QTextStream& out);
    // The wrapper struct of type `name` holding the fields (and the instance
    // first when withInstance), with its accessors and its create and
    // destroy functions. The create function allocates the wrapper zeroed
    // and returns null when memory runs out.
    static void generateSimulationStruct(
        QString const& name, FieldMap const& fields, QTextStream& out, bool withInstance);

    // --- Values for C code and the running program --------------------------

    // The C type and literal of the object's current value of a property; the
    // property may be an element reference "array:index".
    static void makeLiteral(MetaLibrary const* library, QString& type, QString& literal,
        QSharedPointer<BaseObject> const& object, QString const& property);
    // The same for a given value, rendered by the rules of the property;
    // `element` takes the value as one element of an array property.
    static void makeLiteral(MetaLibrary const* library, QString& type, QString& literal,
        QSharedPointer<BaseObject> const& object, QString const& property, bool element, QVariant const& value);
    // The literal of the object's current value rendered for a given C type.
    static void makeLiteralOverrideType(MetaLibrary const* library, QString const& type, QString& literal,
        QSharedPointer<BaseObject> const& object, QString const& property);
    // The binary form of the object's current value; kind 0 when there is
    // none.
    static void makeBinary(MetaLibrary const* library, int& kind, BinaryPropertyValue& value,
        QSharedPointer<BaseObject> const& object, QString const& property);

    static QString makeClassIdSymbol(QString const& name);
    static QString makeClassIdValue(QString const& name);

signals:
    void log(QString const& file, ErrorType type, QString const& message);
    void clearLog(QString const& file);

private:
    // The dependency walk and the include files of one generation, shown
    // the nodes by the generation in the order of the document's
    // iterateNodes.
    class IncludeWalk;
    std::unique_ptr<GenerationRun::IncludeCollector> makeIncludeWalk() const;

    MetaLibrary* library;
    // What the type-dependency walks learnt of the catalogue, kept while it
    // is unchanged; a walk adds to it, so one codesmith generates on one
    // thread at a time.
    std::unique_ptr<TypeDependencyFacts> m_DependencyFacts;
    // What the generations learnt of node types, kept for the next one in
    // the same way.
    std::unique_ptr<NodeTypeFacts> m_NodeTypes;
    // The built-in widget properties: the Vx_Kro_Widget field holding each
    // and the framework function that sets it.
    WidgetPropertyTables const widgetProperties;
};
