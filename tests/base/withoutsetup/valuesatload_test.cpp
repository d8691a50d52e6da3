// A program that uses the libraries without the program's start-up, as
// another project does: nothing in this binary calls InitFloatingPoint().
#include "base/floatingpoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

uint64_t Bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, 8);
    return b;
}

} // namespace

TEST(SpecialValuesWithoutSetUp, HoldTheirBitPatternsFromTheStart)
{
    EXPECT_EQ(0x7FF0000000000000ull, Bits(thePlusInfinity));
    EXPECT_EQ(0xFFF0000000000000ull, Bits(theMinusInfinity));
    EXPECT_EQ(0x7FF8000000000000ull, Bits(theInvalidValue));
    EXPECT_EQ(0xFFF8000000000000ull, Bits(theIndefiniteValue));
}
