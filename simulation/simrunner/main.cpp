// SimRunner <server name>: the simulation runner the designer starts and
// restarts. It connects to the designer's local server and ends itself when
// that connection is gone.
#include "ProcessPriority.h"
#include "SimRunner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread inherits it.
    QString report;
    if (!ProcessPriority::apply(report))
        std::fprintf(stderr, "SimRunner: %s\n", report.toLocal8Bit().constData());

    QCoreApplication application(argc, argv);
    QString const serverName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    SimRunner runner(serverName);
    return application.exec();
}
