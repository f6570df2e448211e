// A stand-in for the runner program in the host link's tests. It never
// connects (the tests connect in its place, from their own process); what
// it does is chosen by the environment it inherits from the designer:
//   SIMPORTAL_STUB=exit:N   ends at once with exit code N
//   SIMPORTAL_STUB=print:T  writes T to its standard output, then waits
//   (unset)                 waits until it is killed
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    char const* mode = std::getenv("SIMPORTAL_STUB");
    if (mode && std::strncmp(mode, "exit:", 5) == 0)
        return std::atoi(mode + 5);
    if (mode && std::strncmp(mode, "print:", 6) == 0) {
        std::fputs(mode + 6, stdout);
        std::fflush(stdout);
    }
    for (;;)
        pause();
}
