// BitmapConverter: converts one bitmap resource of a project into chip data
// files, a generated C header and source, and the list of what it produced.
#include "BitmapConversion.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // Image files are read without any window system.
    QCoreApplication app(argc, argv);
    return BitmapConversion(ConverterOptions::parse(app)).run();
}
