// PrereqProbe: run by the set-up; tells the user when something the designer
// needs at run time is missing on this machine.
#include "PrereqProbe.h"
#include "SystemPrereqChecker.h"

int main(int argc, char** argv)
{
    const SystemPrereqChecker checker;
    return PrereqProbe::run(argc, argv, checker);
}
