// ThemeConverter: converts one theme resource of a project into a
// generated C header and source, and the list of what it produced.
#include "ThemeConversion.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return ThemeConversion(ConverterOptions::parse(app)).run();
}
