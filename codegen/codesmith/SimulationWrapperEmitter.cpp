/*
 * Writes a C wrapper struct and its functions to the stream as text, walking the fields three
 * times: for the members, for the accessors and for the assignments in the create function. The
 * accessors come out before the create function because that function stores the getters by name,
 * and C needs them declared by then.
 */
#include "SimulationWrapperEmitter.h"

#include <QTextStream>

void SimulationWrapperEmitter::write(QString const& name, FieldMap const& fields, QTextStream& out)
{
    QString const wrapper = name + QStringLiteral("__KRO");

    out << "typedef struct\n{\n";
    out << '\t' << name << " Instance;\n";
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out << '\t' << it->first << ' ' << it.key() << ";\n";
    out << "} " << wrapper << ";\n\n";

    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // With the name Pump, a field Speed of type int gives "int Pump__Get_Speed__KRO(void
        // *context)".
        out << it->first << ' ' << name << "__Get_" << it.key() << "__KRO(void *context) { return ((" << wrapper
            << " *)context)->" << it.key() << "; }\n";
        out << "void " << name << "__Set_" << it.key() << "__KRO(void *context, " << it->first << " value) { (("
            << wrapper << " *)context)->" << it.key() << " = value; }\n";
    }

    out << "\nvoid *" << name << "__Create__KRO()\n{\n";
    out << '\t' << wrapper << " *context = (" << wrapper << " *)calloc(1, sizeof(" << wrapper << "));\n";
    out << "\tif (!context)\n\t{\n\t\treturn 0;\n\t}\n";
    // The initializer call comes first, so nothing it sets can replace the Owner and the getters
    // stored after it.
    out << '\t' << name << "__Initializer(&context->Instance);\n";
    out << "\tcontext->Instance.Owner = context;\n";
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        out << "\tcontext->" << it.key() << " = " << it->second << ";\n";
        out << "\tcontext->Instance." << it.key() << " = " << name << "__Get_" << it.key() << "__KRO;\n";
    }
    out << "\treturn context;\n}\n\n";
    out << "void " << name << "__Destroy__KRO(void *context)\n{\n\tfree(context);\n}\n\n";
}
