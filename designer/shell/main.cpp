/*
 * Hands the process arguments to DesignerStartup::run and returns its result.
 */
#include "DesignerStartup.h"

int main(int argc, char* argv[])
{
    return DesignerStartup::run(argc, argv);
}
