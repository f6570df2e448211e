/*
 * Compares decimalText with QString::number at zero, both signs, a change in digit count and the
 * int limits.
 */
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DecimalTextTest, WritesNumbersAsQStringNumberDoes)
{
    for (int value : {0, 1, -1, 9, 10, -10, 12345, -98765, std::numeric_limits<int>::max(),
             std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1})
        EXPECT_EQ(decimalText(value), QString::number(value)) << value;
}

} // namespace
