#pragma once

#include "LogicCodesmith.h"

#include <QString>

// The text of a simulation wrapper struct (LogicCodesmith::
// generateSimulationStruct), for any stream that takes texts and character
// strings: a QTextStream, or the generator's own CodeStream.
template <typename Stream>
void writeSimulationStruct(QString const& name, LogicCodesmith::FieldMap const& fields, Stream& out, bool withInstance)
{
    QString const wrapper = name + QStringLiteral("__KRO");

    out << "typedef struct\n"
        << "{\n";
    if (withInstance)
        out << "\t" << name << " Instance;\n";
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out << "\t" << it->first << " " << it.key() << ";\n";
    out << "} " << wrapper << ";\n"
        << "\n";

    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QString const& field = it.key();
        QString const& type = it->first;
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
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        out << "\tcontext->" << it.key() << " = " << it->second << ";\n";
        if (withInstance)
            out << "\tcontext->Instance." << it.key() << " = " << name << "__Get_" << it.key() << "__KRO;\n";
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
