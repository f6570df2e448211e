/*
 * Library functions used by the generator's test documents.
 */
#ifndef TEST_FUNCTIONS_H
#define TEST_FUNCTIONS_H

#include "Vx_Kro_Types.h"

typedef int64_t test_fixed40_t;

// Fixed-point number with 40 fraction bits
KRO_TYPE(test_fixed40_t, Native = int64, Edit = fixed40)

// Triples a value; the result is kept until the next call
KRO_FUNCTION(Test_Triple, Buffered, Type = int)
KRO_PARAMETER(value, Type = int, Default = 1)
KRO_END()
int Test_Triple(int value);

// Adds two values
KRO_FUNCTION(Test_Add, Type = int)
KRO_PARAMETER(a, Type = int)
KRO_PARAMETER(b, Type = int)
KRO_END()
int Test_Add(int a, int b);

// Counts the frames it was updated in
KRO_UPDATE(Test_Frame, Type = void)
KRO_PARAMETER(step, Type = int, Default = 1)
KRO_END()
void Test_Frame(int step);

// Reads the frame count
KRO_FUNCTION(Test_Frames, Type = int)
KRO_END()
int Test_Frames(void);

// Counts its calls: the hostile documents' texts call it, and no generated
// code ever may
int Test_Inject(void);
extern int Test_InjectedCalls;

#endif /* TEST_FUNCTIONS_H */
