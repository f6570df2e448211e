/*
 * Library functions used by the generator's test documents.
 */
#include "TestFunctions.h"

static int s_Frames;
int Test_InjectedCalls;

int Test_Triple(int value)
{
    return value * 3;
}

int Test_Add(int a, int b)
{
    return a + b;
}

void Test_Frame(int step)
{
    s_Frames += step;
}

int Test_Frames(void)
{
    return s_Frames;
}

int Test_Inject(void)
{
    return ++Test_InjectedCalls;
}
