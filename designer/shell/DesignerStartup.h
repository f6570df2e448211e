#pragma once

#include "designershell_export.h"

// The designer program from start to end: application, logging, data folder,
// environment, look, main window, command-line project, event loop. The
// result is the exit code: the event loop's, or 1 without a data folder.
class DESIGNERSHELL_EXPORT DesignerStartup
{
public:
    static int run(int argc, char* argv[]);
};
