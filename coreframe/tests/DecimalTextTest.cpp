/*
 * Checks that decimalText writes 64-bit integers exactly as QString::number does and appends its
 * third argument as a suffix.
 */
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DecimalTextTest, WritesNumbersAsQStringNumberDoes)
{
    // The lowest qint64 has no positive counterpart, so negating it first would overflow.
    for (qint64 value :
        {qint64(0), qint64(1), qint64(-1), qint64(10), qint64(-98765), qint64(std::numeric_limits<int>::min()),
            std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(decimalText(value), QString::number(value)) << value;
    EXPECT_EQ(decimalText(std::numeric_limits<quint64>::max(), false, "u"),
        QString::number(std::numeric_limits<quint64>::max()) + QLatin1Char('u'));
}

} // namespace
