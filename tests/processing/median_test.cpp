#include "processing/filters.h"

#include "base/floatingpoint.h"
#include "processing/mediannetworks.h"

#include "filtermatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

class Medians : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

template <class T>
FilterArgs<T> WindowArgs(Matrix<T>& src, int x, int y, int w, int h, Matrix<T>& out, int wx,
                         int wy, int repeat = 1)
{
    FilterArgs<T> a = ArgsOf(src, x, y, w, h, out);
    a.wx = wx;
    a.wy = wy;
    a.repeat = repeat;
    return a;
}

uint64_t Bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](double x, double y) { return Bits(x) == Bits(y); });
}

double NegativeNaN()
{
    return -std::fabs(theInvalidValue);
}

// The order of the median filters: a NaN with its sign bit set below
// everything, then the values as they compare.
bool RankBelow(double a, double b)
{
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return na && !nb;
    return a < b;
}

// The plain definition: every window sorted by itself, the value at n/2;
// invalid when a NaN with the sign bit clear is in the window.  The
// windows of the part x, y, w, h lie inside the source; with repeat > 1
// the part is copied back after each pass.
template <class T>
std::vector<T> ReferenceMedian(Matrix<T>& src, int x, int y, int w, int h, int wx, int wy,
                               int repeat)
{
    Matrix<T> work(src.width, src.height, [&](int i, int j) { return src.at(i, j); });
    std::vector<T> window;
    std::vector<T> result(size_t(w) * size_t(h));
    for (int pass = 0; pass < repeat; ++pass) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                window.clear();
                bool invalid = false;
                for (int j = -wy / 2; j <= wy / 2; ++j)
                    for (int i = -wx / 2; i <= wx / 2; ++i) {
                        T v = work.at(x + c + i, y + r + j);
                        if constexpr (std::is_floating_point<T>::value)
                            invalid = invalid || (std::isnan(v) && !std::signbit(v));
                        window.push_back(v);
                    }
                std::sort(window.begin(), window.end(), [](T a, T b) {
                    if constexpr (std::is_floating_point<T>::value)
                        return RankBelow(a, b);
                    else
                        return a < b;
                });
                T v = window[window.size() / 2];
                if constexpr (std::is_floating_point<T>::value)
                    if (invalid)
                        v = theInvalidValue;
                result[size_t(r) * w + c] = v;
            }
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                work.at(x + c, y + r) = result[size_t(r) * w + c];
    }
    // A NaN ranked lowest stays one through the passes; at the end every
    // NaN is theInvalidValue.
    if constexpr (std::is_floating_point<T>::value)
        for (T& v : result)
            if (std::isnan(v))
                v = theInvalidValue;
    return result;
}

// The output rows of the rectangle's part c0 .. c0+cw-1, r0 .. r0+rh-1.
template <class T>
std::vector<T> OutPart(Matrix<T>& out, int c0, int r0, int cw, int rh)
{
    std::vector<T> v;
    for (int r = r0; r < r0 + rh; ++r)
        for (int c = c0; c < c0 + cw; ++c)
            v.push_back(out.at(c, r));
    return v;
}

// A step from 10 to 200 at x = 8, sprinkled with isolated 0 and 255
// pixels that are never neighbours of each other.
template <class T>
void SaltAndPepper(Matrix<T>& m)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            m.at(x, y) = T(x < 8 ? 10 : 200);
            if ((x * 7 + y * 3) % 11 == 0 && x % 3 == 1 && y % 3 == 1)
                m.at(x, y) = T((x + y) % 2 ? 255 : 0);
        }
}

template <class T>
void ExpectCleanStep(Matrix<T>& out, int hx, int hy)
{
    for (int y = hy; y < out.height - hy; ++y)
        for (int x = hx; x < out.width - hx; ++x)
            EXPECT_EQ(T(x < 8 ? 10 : 200), out.at(x, y)) << x << "," << y;
}

} // namespace

TEST_F(Medians, SaltAndPepperGoesAndTheEdgeStays)
{
    Matrix<unsigned char> b(17, 13, (unsigned char)0);
    Matrix<int> i(17, 13, 0);
    Matrix<double> d(17, 13, 0.0);
    SaltAndPepper(b);
    SaltAndPepper(i);
    SaltAndPepper(d);
    for (int k : {3, 5}) {
        Matrix<unsigned char> bOut(17, 13, (unsigned char)0);
        Matrix<int> iOut(17, 13, 0);
        Matrix<double> dOut(17, 13, 0.0);
        ASSERT_EQ(0, MedianFilterByte(WindowArgs(b, 0, 0, 17, 13, bOut, k, k)));
        ASSERT_EQ(0, MedianFilterInt(WindowArgs(i, 0, 0, 17, 13, iOut, k, k)));
        ASSERT_EQ(0, MedianFilterDouble(WindowArgs(d, 0, 0, 17, 13, dOut, k, k)));
        ExpectCleanStep(bOut, k / 2, k / 2);
        ExpectCleanStep(iOut, k / 2, k / 2);
        ExpectCleanStep(dOut, k / 2, k / 2);
    }
}

TEST_F(Medians, ByteIntAndDoubleMediansMatchTheSortedWindow)
{
    std::mt19937 random(7);
    struct Case {
        int W, H, x, y, w, h, wx, wy, repeat;
    } cases[] = {
        {23, 19, 0, 0, 23, 19, 3, 3, 1},  {23, 19, 2, 1, 17, 15, 5, 3, 1},
        {40, 12, 1, 0, 37, 12, 7, 5, 2},  {31, 31, 0, 0, 31, 31, 9, 9, 1},
        {30, 9, 3, 2, 22, 7, 1, 7, 1},    {25, 25, 0, 0, 25, 25, 21, 21, 1},
        {12, 30, 0, 4, 12, 20, 11, 3, 3}, {28, 27, 2, 2, 24, 23, 3, 3, 4},
        {26, 21, 1, 1, 24, 19, 5, 5, 2},  {37, 8, 3, 0, 31, 8, 5, 5, 1},
        {12, 40, 0, 0, 12, 40, 3, 31, 1}, {12, 40, 0, 0, 12, 40, 1, 33, 1},
        {14, 40, 0, 0, 14, 40, 3, 17, 1},
    };
    for (const Case& c : cases) {
        // Few distinct values, so that windows hold many equal ones; the
        // doubles also hold NaNs of both signs.
        std::uniform_int_distribution<int> grey(0, 255), few(-3, 3), rare(0, 59);
        Matrix<unsigned char> b(c.W, c.H, [&](int, int) { return grey(random); });
        Matrix<int> i(c.W, c.H, [&](int, int) { return few(random) * 700000000; });
        Matrix<double> d(c.W, c.H, [&](int, int) {
            int r = rare(random);
            return r == 0 ? theInvalidValue : r < 4 ? NegativeNaN() : few(random) * 0.25;
        });
        // The part left by the border rule, compared with the plain
        // definition; the strips hold the source.
        const int hx = c.wx / 2, hy = c.wy / 2;
        const int x0 = c.x < hx ? c.x + hx : c.x, y0 = c.y < hy ? c.y + hy : c.y;
        const int x1 = c.x + c.w > c.W - hx ? c.x + c.w - hx : c.x + c.w;
        const int y1 = c.y + c.h > c.H - hy ? c.y + c.h - hy : c.y + c.h;
        auto bRef = ReferenceMedian(b, x0, y0, x1 - x0, y1 - y0, c.wx, c.wy, c.repeat);
        auto iRef = ReferenceMedian(i, x0, y0, x1 - x0, y1 - y0, c.wx, c.wy, c.repeat);
        auto dRef = ReferenceMedian(d, x0, y0, x1 - x0, y1 - y0, c.wx, c.wy, c.repeat);
        const unsigned char stripByte = b.at(c.x, c.y);
        Matrix<unsigned char> bOut(c.w, c.h, (unsigned char)0);
        Matrix<int> iOut(c.w, c.h, 0);
        Matrix<double> dOut(c.w, c.h, 0.0);
        ASSERT_EQ(0, MedianFilterByte(WindowArgs(b, c.x, c.y, c.w, c.h, bOut, c.wx, c.wy, c.repeat)));
        ASSERT_EQ(0, MedianFilterInt(WindowArgs(i, c.x, c.y, c.w, c.h, iOut, c.wx, c.wy, c.repeat)));
        ASSERT_EQ(0,
                  MedianFilterDouble(WindowArgs(d, c.x, c.y, c.w, c.h, dOut, c.wx, c.wy, c.repeat)));
        const int cx = x0 - c.x, cy = y0 - c.y;
        EXPECT_EQ(bRef, OutPart(bOut, cx, cy, x1 - x0, y1 - y0)) << c.wx << "x" << c.wy;
        EXPECT_EQ(iRef, OutPart(iOut, cx, cy, x1 - x0, y1 - y0)) << c.wx << "x" << c.wy;
        EXPECT_TRUE(SameBits(dRef, OutPart(dOut, cx, cy, x1 - x0, y1 - y0))) << c.wx << "x" << c.wy;
        if (cx > 0 || cy > 0) {
            EXPECT_EQ(stripByte, bOut.at(0, 0));
        }
    }
}

namespace {

// The order in which the medians have always ranked doubles: each value as
// a 64-bit key (its bits, the magnitude bits flipped for a set sign bit),
// so that a NaN with the sign bit set lies below -inf, -0 below +0, and a
// NaN with the sign bit clear above +inf.
int64_t RankKey(double v)
{
    int64_t bits;
    memcpy(&bits, &v, sizeof bits);
    return bits ^ ((bits >> 63) & INT64_MAX);
}

// The k x k median of every pixel of the part by sorting its window in
// that order; invalid where the window holds a NaN with the sign bit
// clear; passes as the filter makes them, a NaN ranked lowest staying one
// from pass to pass; at the end every NaN as theInvalidValue.
std::vector<double> RankKeyMedian(Matrix<double>& src, int x, int y, int w, int h, int kx, int ky,
                                  int repeat)
{
    Matrix<double> work(src.width, src.height, [&](int i, int j) { return src.at(i, j); });
    std::vector<double> result(size_t(w) * size_t(h)), window;
    for (int pass = 0; pass < repeat; ++pass) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                window.clear();
                for (int j = -ky / 2; j <= ky / 2; ++j)
                    for (int i = -kx / 2; i <= kx / 2; ++i)
                        window.push_back(work.at(x + c + i, y + r + j));
                std::sort(window.begin(), window.end(),
                          [](double a, double b) { return RankKey(a) < RankKey(b); });
                bool invalid = RankKey(window.back()) > RankKey(HUGE_VAL);
                result[size_t(r) * w + c] = invalid ? theInvalidValue : window[window.size() / 2];
            }
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                work.at(x + c, y + r) = result[size_t(r) * w + c];
    }
    for (double& v : result)
        if (std::isnan(v))
            v = theInvalidValue;
    return result;
}

} // namespace

// The medians of ints and doubles on random fields as wide as vectors are
// not, against the sorted windows in the order the medians have always
// used: the networks of 3 x 3 and 5 x 5 and the larger windows.  Rows of four kinds follow each other at
// random, so that windows of plain values and windows that meet special
// ones alternate down the field: plain values; values with NaNs of both
// signs, zeros of both signs, infinities and the extremes; zeros of both
// signs and infinities without NaNs; NaNs with the sign bit set in most
// places, so that some medians are NaNs.  Ints from the lowest to the
// highest.
TEST_F(Medians, IntAndDoubleNetworksMatchTheSortedWindowsOnRandomFields)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    std::uniform_int_distribution<int> pick(0, 11), anyInt(INT_MIN, INT_MAX), kind(0, 5);
    const double specials[] = {0.0, -0.0, HUGE_VAL, -HUGE_VAL, DBL_MAX, -DBL_MAX, DBL_MIN, -5e-324,
                               theInvalidValue, NegativeNaN()};
    struct Case {
        int W, H, x, y, w, h, kx, ky, repeat;
    } cases[] = {
        {67, 41, 0, 0, 67, 41, 3, 3, 1},   {67, 41, 3, 2, 50, 33, 5, 5, 1},
        {130, 23, 1, 1, 127, 21, 3, 3, 2}, {29, 57, 0, 5, 29, 40, 5, 5, 2},
        {9, 9, 0, 0, 9, 9, 5, 5, 1},       {6, 30, 1, 0, 5, 30, 3, 3, 1},
        {61, 47, 0, 0, 61, 47, 9, 9, 1},   {70, 44, 2, 3, 60, 40, 7, 11, 2},
        {45, 45, 0, 0, 45, 45, 21, 21, 1}, {50, 9, 0, 0, 50, 9, 35, 3, 1},
        // Larger windows over several bands and tiles of a band.
        {150, 140, 0, 0, 150, 140, 9, 9, 1}, {200, 75, 5, 3, 190, 70, 5, 13, 2},
        {131, 90, 0, 0, 131, 90, 21, 21, 1},
    };
    for (const Case& c : cases) {
        std::vector<int> kinds(size_t(c.H));
        for (int& r : kinds)
            r = std::max(kind(random) - 2, 0);
        Matrix<double> d(c.W, c.H, [&](int, int y) {
            const int p = pick(random);
            const double plain = std::round(value(random)) / 8;
            switch (kinds[size_t(y)]) {
            case 1: return p < 10 ? specials[p] : plain;
            case 2: return p < 4 ? specials[p] : plain;
            case 3: return p < 9 ? NegativeNaN() : plain;
            default: return plain;
            }
        });
        Matrix<int> i(c.W, c.H, [&](int, int) {
            return pick(random) < 2 ? (pick(random) < 6 ? INT_MIN : INT_MAX) : anyInt(random);
        });
        const int hx = c.kx / 2, hy = c.ky / 2;
        // The part left by the border rule.
        const int x0 = c.x < hx ? c.x + hx : c.x, y0 = c.y < hy ? c.y + hy : c.y;
        const int x1 = c.x + c.w > c.W - hx ? c.x + c.w - hx : c.x + c.w;
        const int y1 = c.y + c.h > c.H - hy ? c.y + c.h - hy : c.y + c.h;
        auto dRef = RankKeyMedian(d, x0, y0, x1 - x0, y1 - y0, c.kx, c.ky, c.repeat);
        auto iRef = ReferenceMedian(i, x0, y0, x1 - x0, y1 - y0, c.kx, c.ky, c.repeat);
        // With repeat > 1 the filters work on the source itself.
        Matrix<double> source(c.W, c.H, [&](int sx, int sy) { return d.at(sx, sy); });
        Matrix<double> dOut(c.w, c.h, 0.0);
        Matrix<int> iOut(c.w, c.h, 0);
        ASSERT_EQ(0,
                  MedianFilterDouble(WindowArgs(d, c.x, c.y, c.w, c.h, dOut, c.kx, c.ky, c.repeat)));
        ASSERT_EQ(0, MedianFilterInt(WindowArgs(i, c.x, c.y, c.w, c.h, iOut, c.kx, c.ky, c.repeat)));
        EXPECT_TRUE(SameBits(dRef, OutPart(dOut, x0 - c.x, y0 - c.y, x1 - x0, y1 - y0)))
            << c.W << "x" << c.H << " window " << c.kx << "x" << c.ky;
        EXPECT_EQ(iRef, OutPart(iOut, x0 - c.x, y0 - c.y, x1 - x0, y1 - y0))
            << c.W << "x" << c.H << " window " << c.kx << "x" << c.ky;
        // The strips hold the source, every NaN as theInvalidValue.
        for (int r = 0; r < c.h; ++r)
            for (int q = 0; q < c.w; ++q) {
                const int sx = c.x + q, sy = c.y + r;
                if (sx >= x0 && sx < x1 && sy >= y0 && sy < y1)
                    continue;
                double s = source.at(sx, sy);
                double expected = std::isnan(s) ? theInvalidValue : s;
                ASSERT_EQ(Bits(expected), Bits(dOut.at(q, r))) << q << "," << r;
            }
    }
}

namespace {

// Each bit a window of zeros and ones: minimum is AND, maximum is OR.
struct BitOps {
    static uint64_t Min(uint64_t a, uint64_t b) { return a & b; }
    static uint64_t Max(uint64_t a, uint64_t b) { return a | b; }
    static void Order(uint64_t& a, uint64_t& b)
    {
        uint64_t low = a & b;
        b = a | b;
        a = low;
    }
};

// Window number p (0 .. 2^n - 1) holds bit i of p at pixel i, pixels
// numbered down the columns.  Word w carries windows 64 w .. 64 w + 63: the
// six lowest pixels vary inside the word, the others with w.  The median
// of window p is 1 when more than half of its n bits are set.
template <class Median>
void ExpectMedianOfEveryZeroOneWindow(int n, Median median)
{
    const uint64_t lowPixels[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull,
                                   0xF0F0F0F0F0F0F0F0ull, 0xFF00FF00FF00FF00ull,
                                   0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
    const int low = std::min(n, 6);
    uint64_t atLeast[64];  // the windows of a word with at least c low bits set
    for (int c = 0; c < 64; ++c) {
        atLeast[c] = 0;
        for (int t = 0; t < (1 << low); ++t)
            if (__builtin_popcount(unsigned(t)) >= c)
                atLeast[c] |= uint64_t(1) << t;
    }
    const uint64_t used = low == 6 ? ~uint64_t(0) : (uint64_t(1) << (1 << low)) - 1;
    const uint64_t words = uint64_t(1) << (n - low);
    for (uint64_t w = 0; w < words; ++w) {
        uint64_t v[25];
        for (int i = 0; i < n; ++i)
            v[i] = i < low ? lowPixels[i] : ((w >> (i - low)) & 1 ? ~uint64_t(0) : 0);
        int high = __builtin_popcountll(w);
        int need = n / 2 + 1 - high;
        uint64_t expected = need <= 0 ? ~uint64_t(0) : atLeast[need];
        ASSERT_EQ(expected & used, median(v) & used) << "word " << w;
    }
}

} // namespace

TEST_F(Medians, ByteNetworksSelectTheMedianOfEveryWindow)
{
    using namespace mediannetworks;
    ExpectMedianOfEveryZeroOneWindow(9, [](uint64_t* v) {
        for (int j = 0; j < 3; ++j)
            SortColumn3<BitOps>(v[3 * j], v[3 * j + 1], v[3 * j + 2]);
        return MedianOfSortedColumns3<BitOps>(v);
    });
    ExpectMedianOfEveryZeroOneWindow(25, [](uint64_t* v) {
        for (int j = 0; j < 5; ++j)
            SortColumn5<BitOps>(v[5 * j], v[5 * j + 1], v[5 * j + 2], v[5 * j + 3], v[5 * j + 4]);
        return MedianOfSortedColumns5<BitOps>(v);
    });
}

TEST_F(Medians, ByteWindowsOfMoreThanSixtyFiveThousandPixels)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grey(0, 255);
    Matrix<unsigned char> b(261, 259, [&](int, int) { return grey(random); });
    Matrix<unsigned char> out(261, 259, (unsigned char)0);
    ASSERT_EQ(0, MedianFilterByte(WindowArgs(b, 0, 0, 261, 259, out, 259, 257)));
    EXPECT_EQ(ReferenceMedian(b, 129, 128, 3, 3, 259, 257, 1), OutPart(out, 129, 128, 3, 3));
}

TEST_F(Medians, OneInvalidPixelSpoilsTheNineWindowsThatHoldIt)
{
    Matrix<double> d(7, 6, [](int x, int y) { return 0.5 * x + 2.0 * y; });
    d.at(3, 2) = theInvalidValue;
    Matrix<double> out(7, 6, 0.0);
    ASSERT_EQ(0, MedianFilterDouble(WindowArgs(d, 0, 0, 7, 6, out, 3, 3)));
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 6; ++x) {
            if (std::abs(x - 3) <= 1 && std::abs(y - 2) <= 1)
                EXPECT_EQ(Bits(theInvalidValue), Bits(out.at(x, y))) << x << "," << y;
            else
                EXPECT_EQ(0.5 * x + 2.0 * y, out.at(x, y)) << x << "," << y;
        }
    // The strip copied from the source keeps its NaN as theInvalidValue.
    EXPECT_TRUE(std::isnan(d.at(3, 2)));
}

TEST_F(Medians, ANegativeNaNRanksLowestAndInfinitiesRankAsThemselves)
{
    // Row of a 9x1 window: four NaNs with the sign bit set sort below the
    // values 1..5, so the middle value is 1; with five such NaNs the
    // middle is a NaN and the result is invalid.
    Matrix<double> d(9, 1, [](int x, int) { return double(x - 3); });
    for (int x = 0; x < 4; ++x)
        d.at(x, 0) = NegativeNaN();
    Matrix<double> out(9, 1, 0.0);
    ASSERT_EQ(0, MedianFilterDouble(WindowArgs(d, 0, 0, 9, 1, out, 9, 1)));
    EXPECT_EQ(1.0, out.at(4, 0));
    d.at(4, 0) = NegativeNaN();
    ASSERT_EQ(0, MedianFilterDouble(WindowArgs(d, 0, 0, 9, 1, out, 9, 1)));
    EXPECT_EQ(Bits(theInvalidValue), Bits(out.at(4, 0)));

    // Infinities take part as values.
    Matrix<double> e(3, 1, 0.0);
    e.at(0, 0) = thePlusInfinity;
    e.at(1, 0) = thePlusInfinity;
    e.at(2, 0) = theMinusInfinity;
    ASSERT_EQ(0, MedianFilterDouble(WindowArgs(e, 0, 0, 3, 1, out, 3, 1)));
    EXPECT_EQ(thePlusInfinity, out.at(1, 0));
}

TEST_F(Medians, TheSourceIsNeverMarkedAndExtremeValuesSurvive)
{
    // Extreme finite values are data, not marks: a field of +DBL_MAX and
    // -DBL_MAX filters to those values, and a source filtered once is left
    // bit for bit as it was, NaNs of both signs and infinities included.
    auto value = [](int x, int y) {
        const double values[] = {DBL_MAX, -DBL_MAX, 1.0, 2.0};
        return values[(x + 2 * y) % 4];
    };
    Matrix<double> d(8, 8, value);
    d.at(1, 1) = NegativeNaN();
    d.at(6, 6) = theInvalidValue;
    d.at(2, 5) = thePlusInfinity;
    d.at(5, 2) = theMinusInfinity;
    const std::vector<double> before = d.Values();
    Matrix<double> out(8, 8, 0.0);
    struct {
        int (*filter)(FilterArgs<double>);
    } filters[] = {{MedianFilterDouble}, {MedianFilterValidDouble}, {SelectiveMedianDouble},
                   {AdaptiveMedianPhase}, {SubstituteInvalidMedian}, {SubstituteInvalidMean}};
    for (const auto& f : filters) {
        auto a = WindowArgs(d, 0, 0, 8, 8, out, 3, 3);
        a.limit = 1.0;
        a.c = 2.5;
        a.beta = 1.0;
        a.gamma = 0.5;
        EXPECT_EQ(0, f.filter(a));
        ProgressRecorder recorder(3);
        a.progress = recorder.Handle();  // an abort leaves no trace either
        EXPECT_EQ(0, f.filter(a));
        EXPECT_TRUE(SameBits(before, d.Values()));
    }

    Matrix<double> top(3, 3, DBL_MAX);
    ASSERT_EQ(0, MedianFilterDouble(WindowArgs(top, 0, 0, 3, 3, out, 3, 3)));
    EXPECT_EQ(DBL_MAX, out.at(1, 1));
    Matrix<double> bottom(3, 3, -DBL_MAX);
    ASSERT_EQ(0, MedianFilterValidDouble(WindowArgs(bottom, 0, 0, 3, 3, out, 3, 3)));
    EXPECT_EQ(-DBL_MAX, out.at(1, 1));
}

TEST_F(Medians, RepeatedPassesNormaliseTheWorkingCopy)
{
    Matrix<double> d(5, 5, 1.0);
    d.at(0, 0) = NegativeNaN();
    d.at(2, 2) = NegativeNaN();
    Matrix<double> out(5, 5, 0.0);
    ASSERT_EQ(0, MedianFilterDouble(WindowArgs(d, 0, 0, 5, 5, out, 3, 3, 2)));
    // The source was the caller's working copy: its NaNs are now
    // theInvalidValue, as are those of the output.
    EXPECT_EQ(Bits(theInvalidValue), Bits(d.at(0, 0)));
    EXPECT_EQ(Bits(theInvalidValue), Bits(out.at(0, 0)));
    EXPECT_EQ(1.0, out.at(2, 2));
}

TEST_F(Medians, MedianOfTheValidValues)
{
    // Four valid values 1, 2, 3, 10 and five invalid ones: 2.5.
    Matrix<double> d(3, 3, theInvalidValue);
    d.at(0, 0) = 1;
    d.at(2, 0) = 10;
    d.at(0, 2) = 3;
    d.at(2, 2) = 2;
    Matrix<double> out(3, 3, 0.0);
    auto a = WindowArgs(d, 0, 0, 3, 3, out, 3, 3);
    ASSERT_EQ(0, MedianFilterValidDouble(a));
    EXPECT_EQ(2.5, out.at(1, 1));
    a.keepInvalid = 1;
    ASSERT_EQ(0, MedianFilterValidDouble(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));
    a.keepInvalid = 0;
    a.minValid = 5;
    ASSERT_EQ(0, MedianFilterValidDouble(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));
    d.at(1, 0) = 7;  // five valid values: the middle one
    ASSERT_EQ(0, MedianFilterValidDouble(a));
    EXPECT_EQ(3.0, out.at(1, 1));
    // A mean that would take in a NaN ranked lowest is invalid.
    d.at(1, 0) = theInvalidValue;
    d.at(1, 2) = NegativeNaN();
    d.at(0, 0) = NegativeNaN();
    d.at(2, 2) = theInvalidValue;  // four ranked values: -NaN -NaN 3 10
    a.minValid = 0;
    ASSERT_EQ(0, MedianFilterValidDouble(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));
}

TEST_F(Medians, SelectiveMedianOnlyWhereTheWindowIsCalm)
{
    // A gentle ramp with one spike and a step: the quartiles of the
    // spike's window leave the spike out, so the window is calm and takes
    // its median; windows across the step keep their centre.
    Matrix<double> d(9, 5, [](int x, int y) { return x < 5 ? 0.01 * (x + y) : 5.0; });
    d.at(2, 2) = 3.0;
    Matrix<double> out(9, 5, 0.0);
    auto a = WindowArgs(d, 0, 0, 9, 5, out, 3, 3);
    a.limit = 0.5;
    ASSERT_EQ(0, SelectiveMedianDouble(a));
    EXPECT_DOUBLE_EQ(0.04, out.at(2, 2));  // the spike is gone
    EXPECT_DOUBLE_EQ(0.04, out.at(1, 3));
    EXPECT_EQ(d.at(4, 1), out.at(4, 1));  // straddles the edge: unchanged
    EXPECT_EQ(5.0, out.at(6, 2));

    // Relative to the range of the values: 0.1 x (5 - 0) again 0.5; the
    // NaN of the part does not enter the range.
    d.at(7, 3) = theInvalidValue;
    Matrix<double> rel(9, 5, 0.0);
    auto r = WindowArgs(d, 0, 0, 9, 5, rel, 3, 3);
    r.limit = 0.1;
    r.relative = 1;
    ASSERT_EQ(0, SelectiveMedianDouble(r));
    EXPECT_DOUBLE_EQ(0.04, rel.at(2, 2));
    EXPECT_EQ(d.at(4, 1), rel.at(4, 1));
    EXPECT_EQ(5.0, rel.at(7, 3));  // a lone NaN is trimmed by the quartiles
}

TEST_F(Medians, AdaptiveMedianOfPhase)
{
    // -3.1 twice, 3.0 five times, 0.1 twice: low 2, middle 2, high 5; the
    // middle is not above 7, low < high, but high is not below 4.5: the
    // median of the high class.
    const double values[9] = {-3.1, 3.0, -3.1, 3.0, 0.1, 3.0, 3.0, 0.1, 3.0};
    Matrix<double> d(3, 3, [&](int x, int y) { return values[y * 3 + x]; });
    Matrix<double> out(3, 3, 0.0);
    auto a = WindowArgs(d, 0, 0, 3, 3, out, 3, 3);
    a.c = 2.5;
    a.beta = 1.0;
    a.gamma = 0.5;
    ASSERT_EQ(0, AdaptiveMedianPhase(a));
    EXPECT_EQ(3.0, out.at(1, 1));

    // Away from the jump the plain median.
    const double calm[9] = {-0.4, -0.3, 0.0, -0.1, 0.3, 0.3, 0.2, 0.3, 0.6};
    Matrix<double> smooth(3, 3, [&](int x, int y) { return calm[y * 3 + x]; });
    a.rows = smooth.rows;
    ASSERT_EQ(0, AdaptiveMedianPhase(a));
    EXPECT_EQ(0.2, out.at(1, 1));

    // The centre stays when the estimate is closer than the deviation
    // asked for; an invalid centre is replaced.
    a.requiredDeviation = 0.5;
    ASSERT_EQ(0, AdaptiveMedianPhase(a));
    EXPECT_EQ(0.3, out.at(1, 1));
    smooth.at(1, 1) = theInvalidValue;
    ASSERT_EQ(0, AdaptiveMedianPhase(a));
    EXPECT_EQ(0.2, out.at(1, 1));
    a.minValid = 9;
    ASSERT_EQ(0, AdaptiveMedianPhase(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));
}

TEST_F(Medians, SubstitutionFillsOnlyInvalidPixels)
{
    Matrix<double> d(5, 5, [](int x, int y) { return double(x + 5 * y); });
    d.at(2, 2) = theInvalidValue;
    d.at(3, 2) = thePlusInfinity;
    d.at(0, 2) = theMinusInfinity;  // in the border strip: kept as it is
    Matrix<double> med(5, 5, 0.0), mean(5, 5, 0.0);
    ASSERT_EQ(0, SubstituteInvalidMedian(WindowArgs(d, 0, 0, 5, 5, med, 3, 3)));
    ASSERT_EQ(0, SubstituteInvalidMean(WindowArgs(d, 0, 0, 5, 5, mean, 3, 3)));
    // (2, 2): the seven finite neighbours 6 7 8 11 16 17 18, median 11 and
    // mean 83 / 7; (3, 2): 7 8 9 14 17 18 19, median 14.
    EXPECT_EQ(11.0, med.at(2, 2));
    EXPECT_DOUBLE_EQ(83.0 / 7, mean.at(2, 2));
    EXPECT_EQ(14.0, med.at(3, 2));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (IsValid(d.at(x, y))) {
                EXPECT_EQ(d.at(x, y), med.at(x, y));
                EXPECT_EQ(d.at(x, y), mean.at(x, y));
            }
    EXPECT_EQ(theMinusInfinity, med.at(0, 2));

    // Too few finite neighbours: an infinity stays that infinity, a NaN
    // stays invalid.
    auto a = WindowArgs(d, 0, 0, 5, 5, med, 3, 3);
    a.minValid = 10;
    ASSERT_EQ(0, SubstituteInvalidMedian(a));
    EXPECT_TRUE(std::isnan(med.at(2, 2)));
    EXPECT_EQ(thePlusInfinity, med.at(3, 2));

    // An even count of finite neighbours takes the mean of the middle two.
    Matrix<double> e(3, 3, theInvalidValue);
    e.at(0, 0) = 1;
    e.at(1, 0) = 4;
    e.at(2, 0) = 2;
    e.at(0, 1) = 8;
    Matrix<double> eOut(3, 3, 0.0);
    ASSERT_EQ(0, SubstituteInvalidMedian(WindowArgs(e, 0, 0, 3, 3, eOut, 3, 3)));
    EXPECT_EQ(3.0, eOut.at(1, 1));
}

TEST_F(Medians, SelectiveSmoothing)
{
    // Centre 10 (weight 1.5) with neighbours 11 (edge, weight 1) and 12
    // (corner, weight 1/sqrt 2) within the limit 3; the 50 on the other
    // side stays out.
    Matrix<double> d(3, 3, 10.0);
    d.at(1, 0) = 11.0;
    d.at(0, 0) = 12.0;
    d.at(2, 2) = 50.0;
    Matrix<double> out(3, 3, 0.0);
    auto a = WindowArgs(d, 0, 0, 3, 3, out, 3, 3);
    a.limit = 3.0;
    ASSERT_EQ(0, SelectiveSmoothingDouble(a));
    double c = 1 / std::sqrt(2.0);
    double weight = 1.5 + 1 + c + 3 + 2 * c;  // 11, 12, three edges and two corners of 10
    double sum = 15 + 11 + 12 * c + 30 + 20 * c;
    EXPECT_DOUBLE_EQ(sum / weight, out.at(1, 1));
    a.strict = 1;
    ASSERT_EQ(0, SelectiveSmoothingDouble(a));
    EXPECT_EQ(10.0, out.at(1, 1));
    d.at(1, 1) = theInvalidValue;
    a.strict = 0;
    ASSERT_EQ(0, SelectiveSmoothingDouble(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));
}

TEST_F(Medians, LocalEnhancement)
{
    Matrix<unsigned char> flat(5, 5, (unsigned char)77);
    Matrix<unsigned char> out(5, 5, (unsigned char)0);
    auto a = WindowArgs(flat, 0, 0, 5, 5, out, 3, 3);
    a.factor = 2.0;
    ASSERT_EQ(0, LocalEnhancementByte(a));
    EXPECT_EQ(std::vector<unsigned char>(25, 77), out.Values());

    // One bright pixel in a 3x3 image: m = 180 / 9 = 20, variance
    // 8 x 400 + 160 x 160 = 28800, sd = 60, G = 20:
    // (180 - 20) x 1 x 20 / 60 + 20 = 73.
    Matrix<unsigned char> spot(3, 3, (unsigned char)0);
    spot.at(1, 1) = 180;
    Matrix<unsigned char> spotOut(3, 3, (unsigned char)0);
    auto s = WindowArgs(spot, 0, 0, 3, 3, spotOut, 3, 3);
    s.factor = 1.0;
    ASSERT_EQ(0, LocalEnhancementByte(s));
    EXPECT_EQ(73, spotOut.at(1, 1));
    s.factor = 100.0;
    ASSERT_EQ(0, LocalEnhancementByte(s));
    EXPECT_EQ(255, spotOut.at(1, 1));
}

TEST_F(Medians, RefusalsAndProgress)
{
    Matrix<double> d(10, 10, 1.0);
    Matrix<double> out(5, 4, 3.0);
    EXPECT_EQ(-9, MedianFilterDouble(WindowArgs(d, 0, 0, 5, 4, out, 5, 5)));
    EXPECT_EQ(-9, SelectiveSmoothingDouble(WindowArgs(d, 0, 0, 5, 4, out, 7, 3)));
    Matrix<unsigned char> b(10, 10, (unsigned char)1);
    Matrix<unsigned char> bOut(2, 9, (unsigned char)3);
    EXPECT_EQ(-9, MedianFilterByte(WindowArgs(b, 0, 0, 2, 9, bOut, 3, 3)));
    EXPECT_EQ(std::vector<double>(20, 3.0), out.Values());
    EXPECT_EQ(std::vector<unsigned char>(18, 3), bOut.Values());

    // The single-pass filters report row / (h - 1).
    ProgressRecorder recorder;
    Matrix<double> whole(10, 10, 0.0);
    auto a = WindowArgs(d, 0, 0, 10, 7, whole, 3, 3);
    a.limit = 1;
    a.progress = recorder.Handle();
    ASSERT_EQ(0, SelectiveSmoothingDouble(a));
    std::vector<int> percents;
    for (const auto& c : recorder.calls())
        percents.push_back(c.percent);
    EXPECT_EQ((std::vector<int>{0, 20, 40, 60, 80, 100, 100}), percents);
}
