// Simulation wrappers: the structs through which the simulation runner
// creates instances, sets their inputs and calls user render functions
// without knowing their layout. Everything lies inside KRO_SIMULATION. The
// wrapper of a generated type (with its instance) is written by the same
// function at the end of every generated source.
#include "LogicCodesmith.h"

#include "SimulationStructText.h"
#include "TypeText.h"

#include <BaseObject.h>
#include <MetaLibrary.h>
#include <MetaRenderFunction.h>

#include <QStringList>
#include <QTextStream>

void LogicCodesmith::generateSimulationStruct(
    QString const& name, FieldMap const& fields, QTextStream& out, bool withInstance)
{
    std::vector<SimulationField> listed;
    listed.reserve(static_cast<size_t>(fields.size()));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        listed.push_back(SimulationField{&it.key(), &it->first, &it->second});
    writeSimulationStruct(name, listed, out, withInstance);
}

void LogicCodesmith::generateSimulation(
    QString const& name, QSharedPointer<MetaObject const> function, QTextStream& out)
{
    out << "/* Simulation wrapper for '" << name << "' */\n"
        << "\n";
    auto render = function.dynamicCast<MetaRenderFunction const>();
    if (!render) {
        out << "/* Not implemented */\n"
            << "\n";
        return;
    }

    out << "#ifdef KRO_SIMULATION\n"
        << "#include <stdlib.h>\n";
    if (!render->include.isEmpty())
        out << "#include \"" << render->include << "\"\n";
    out << "\n";

    if (!render->isInline) {
        QStringList types;
        for (QString const& parameter : render->parameters)
            types.append(simulationFieldType(library, render->properties.value(parameter).type));
        out << simulationFieldType(library, render->returnType) << " " << name << "("
            << types.join(QStringLiteral(", ")) << ");\n"
            << "\n";
    }

    // The fields start at the parameters' default values.
    QSharedPointer<BaseObject> const object = library->createObjectEx(name, QString());
    FieldMap fields;
    QStringList arguments;
    for (QString const& parameter : render->parameters) {
        QString type;
        QString literal;
        makeLiteral(library, type, literal, object, parameter);
        fields[parameter] = qMakePair(type, literal);
        arguments.append(QStringLiteral("context->") + parameter);
    }
    generateSimulationStruct(name, fields, out, false);

    out << "void " << name << "_Render(" << name << "__KRO *context)\n"
        << "{\n"
        << "\t" << name << "(" << arguments.join(QStringLiteral(", ")) << ");\n"
        << "}\n"
        << "\n"
        << "#endif /* KRO_SIMULATION */\n"
        << "\n";
}
