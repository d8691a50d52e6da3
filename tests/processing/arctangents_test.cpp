#include "processing/arctangents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

uint64_t Bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

double FromBits(uint64_t b)
{
    double v;
    memcpy(&v, &b, sizeof v);
    return v;
}

// Units in the last place between two finite doubles of the same sign.
uint64_t UlpDistance(double a, double b)
{
    uint64_t x = Bits(a), y = Bits(b);
    return x > y ? x - y : y - x;
}

bool IsSpecial(double v)
{
    return v == 0 || !std::isfinite(v);
}

// Every value with every other in every place of a vector: signed zeros,
// the smallest subnormals, ordinary values of each sign, the largest
// finite values, infinities, and NaNs of either sign and with a payload.
// Where either argument is special the result is atan2's bit for bit
// (NaNs included: the same NaN); elsewhere within one unit in the last
// place.
TEST(ArcTangents, AgreeWithAtan2OnEveryQuadrantZeroInfinityAndNaN)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values = {0.0,   -0.0,   5e-324, -5e-324, 1.0,     -1.0,
                                        2.5,   -3.0,   1e-300, -7e300,  1.7e308, -1.7e308,
                                        inf,   -inf,   nan,    -nan,    FromBits(0x7ff8000000001234)};
    std::vector<double> y, x;
    for (double a : values)
        for (double b : values) {
            y.push_back(a);
            x.push_back(b);
        }
    // Every count up to one more vector than the widest, from every start,
    // so that each pair also meets the last, partly filled vector.
    for (size_t start = 0; start < 9; ++start)
        for (size_t count : {size_t(0), size_t(1), size_t(3), size_t(8), size_t(13), y.size() - start}) {
            if (start + count > y.size())
                continue;
            std::vector<double> angle(count, 99.0);
            ArcTangents(y.data() + start, x.data() + start, angle.data(), count);
            for (size_t i = 0; i < count; ++i) {
                const double yi = y[start + i], xi = x[start + i];
                const double expected = std::atan2(yi, xi);
                if (IsSpecial(yi) || IsSpecial(xi))
                    ASSERT_EQ(Bits(expected), Bits(angle[i]))
                        << "atan2(" << yi << ", " << xi << ") = " << expected << ", got " << angle[i];
                else
                    ASSERT_LE(UlpDistance(expected, angle[i]), 1u)
                        << "atan2(" << yi << ", " << xi << ") = " << expected << ", got " << angle[i];
            }
        }
}

// Angles all round the circle, at the scales of camera frames and beyond,
// and written over their own numerators.
TEST(ArcTangents, StayWithinOneUnitAllRoundTheCircleAndInPlace)
{
    std::vector<double> y, x;
    for (double radius : {1e-3, 1.0, 255.0, 6e4, 1e200})
        for (int step = -2000; step <= 2000; ++step) {
            double theta = 3.141592653589793 * step / 2000.0;
            y.push_back(radius * std::sin(theta));
            x.push_back(radius * std::cos(theta));
        }
    // Integer numerators and denominators as the frame differences give.
    for (int a = -40; a <= 40; a += 3)
        for (int b = -40; b <= 40; b += 7) {
            y.push_back(a);
            x.push_back(b);
        }
    std::vector<double> angle = y;
    ArcTangents(angle.data(), x.data(), angle.data(), angle.size());
    for (size_t i = 0; i < y.size(); ++i) {
        const double expected = std::atan2(y[i], x[i]);
        if (expected == 0)
            ASSERT_EQ(Bits(expected), Bits(angle[i])) << y[i] << ", " << x[i];
        else
            ASSERT_LE(UlpDistance(expected, angle[i]), 1u) << y[i] << ", " << x[i];
    }
}

} // namespace
