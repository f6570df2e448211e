#pragma once

#include "LogicCodesmith.h"

#include <QString>

#include <vector>

// One field of a simulation wrapper: its name, its C type and the C literal
// of its initial value, which live while the wrapper is written.
struct SimulationField
{
    QString const* name;
    QString const* type;
    QString const* literal;
};

// The text of a simulation wrapper struct (LogicCodesmith::
// generateSimulationStruct), for any stream that takes texts and character
// strings: a QTextStream, or the generator's own CodeStream. The fields are
// listed in place, so that a generation need not copy its literals into a
// map first; their names are distinct.
template <typename Stream>
void writeSimulationStruct(
    QString const& name, std::vector<SimulationField> const& fields, Stream& out, bool withInstance)
{
    QString const wrapper = name + QStringLiteral("__KRO");

    out << "typedef struct\n"
        << "{\n";
    if (withInstance)
        out << "\t" << name << " Instance;\n";
    for (SimulationField const& field : fields)
        out << "\t" << *field.type << " " << *field.name << ";\n";
    out << "} " << wrapper << ";\n"
        << "\n";

    for (SimulationField const& each : fields) {
        QString const& field = *each.name;
        QString const& type = *each.type;
        if (withInstance) {
            out << type << " " << name << "__Get_" << field << "__KRO"
                << "(void *context) { return ((" << wrapper << " *)context)->" << field << "; }\n";
        }
        out << "void " << name << "__Set_" << field << "__KRO"
            << "(void *context, " << type << " value) { ((" << wrapper << " *)context)->" << field << " = value; }\n";
    }

    // Zeroed, so nothing the initializer leaves alone is garbage; null when
    // memory runs out.
    out << "\n"
        << "void *" << name << "__Create__KRO()\n"
        << "{\n"
        << "\t" << wrapper << " *context = (" << wrapper << " *)calloc(1, sizeof(" << wrapper << "));\n"
        << "\tif (!context)\n"
        << "\t{\n"
        << "\t\treturn 0;\n"
        << "\t}\n";
    if (withInstance) {
        out << "\t" << name << "__Initializer(&context->Instance);\n"
            << "\tcontext->Instance.Owner = context;\n";
    }
    for (SimulationField const& field : fields) {
        out << "\tcontext->" << *field.name << " = " << *field.literal << ";\n";
        if (withInstance)
            out << "\tcontext->Instance." << *field.name << " = " << name << "__Get_" << *field.name << "__KRO;\n";
    }
    out << "\treturn context;\n"
        << "}\n"
        << "\n"
        << "void " << name << "__Destroy__KRO(void *context)\n"
        << "{\n"
        << "\tfree(context);\n"
        << "}\n"
        << "\n";
}
