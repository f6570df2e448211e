#pragma once

#include <QByteArray>
#include <QtGlobal>

// The one application object of a benchmark program, made on first use and
// kept to the end of the process: offscreen unless QT_QPA_PLATFORM names
// another platform, and named after the program (its temporary folders and
// settings carry the name).
template <class Application>
Application& benchApplication(char const* programName)
{
    static QByteArray name(programName);
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static Application app(argc, argv);
    return app;
}
