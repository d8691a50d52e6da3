#include "processing/filters.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"

#include "filtermatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An asymmetric kernel with nine different coefficients.
const double kAsymmetric[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const short kAsymmetricShort[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

template <class T>
void SetKernel(FilterArgs<T>& a, const double* kernel, const short* shortKernel, int kw, int kh)
{
    a.kernel = kernel;
    a.shortKernel = shortKernel;
    a.kw = kw;
    a.kh = kh;
}

// The same double bit for bit, or both NaN (whose sign and payload the
// arithmetic leaves open).
bool SameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || memcmp(&a, &b, sizeof a) == 0;
}

// A source pixel for the rows of every length: zeros, values of both
// signs, and with invalid set invalid values just inside the edges of the
// blocks of 8 and 16 pixels summed at once.  Source column s reaches
// outputs s - kw + 1 .. s: the NaN in column 8 + kw - 1 first reaches
// output 8, the infinities in columns 15 and 31 last reach outputs 15 and
// 31.  The window is kw x kh, the source kh + 2 rows high.
double BlockEdgeValue(int x, int y, int kw, int kh, bool invalid)
{
    if (invalid && x == 8 + kw - 1 && y == kh / 2)
        return theInvalidValue;
    if (invalid && (x == 15 || x == 31) && y == kh + 1)
        return x == 15 ? thePlusInfinity : theMinusInfinity;
    return x % 5 == 2 ? 0.0 : std::cos(0.7 * x * x + 1.3 * y) * 5.0;
}

class Convolution : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

TEST_F(Convolution, AnImpulseGivesBackTheKernelWithoutMirroring)
{
    // Coefficient (r, c) weights the pixel at (x - 1 + c, y - 1 + r), so an
    // impulse at (3, 3) shows coefficient (r, c) at (3 + 1 - c, 3 + 1 - r).
    Matrix<double> d(7, 7, 0.0);
    d.at(3, 3) = 1.0;
    Matrix<double> dOut(7, 7, 0.0);
    auto da = ArgsOf(d, dOut);
    SetKernel(da, kAsymmetric, nullptr, 3, 3);
    ASSERT_EQ(0, ConvolveDouble(da));

    Matrix<int> i(7, 7, 0);
    i.at(3, 3) = 1;
    Matrix<int> iOut(7, 7, 0);
    auto ia = ArgsOf(i, iOut);
    SetKernel(ia, nullptr, kAsymmetricShort, 3, 3);
    ASSERT_EQ(0, ConvolveIntegerKernelInt(ia));

    Matrix<unsigned char> b(7, 7, (unsigned char)0);
    b.at(3, 3) = 10;
    Matrix<unsigned char> bOut(7, 7, (unsigned char)0);
    auto ba = ArgsOf(b, bOut);
    SetKernel(ba, kAsymmetric, nullptr, 3, 3);
    ASSERT_EQ(0, ConvolveRealKernelByte(ba));

    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double k = kAsymmetric[r * 3 + c];
            EXPECT_EQ(k, dOut.at(4 - c, 4 - r)) << r << c;
            EXPECT_EQ(int(k), iOut.at(4 - c, 4 - r)) << r << c;
            EXPECT_EQ(int(10 * k), bOut.at(4 - c, 4 - r)) << r << c;
        }
    EXPECT_EQ(0.0, dOut.at(1, 1));
}

TEST_F(Convolution, RampsThroughDifferenceAndMeanKernels)
{
    // pixel(x) - pixel(x - 1) of 3x + 7y is 3 everywhere; a mean of nine
    // keeps a ramp as it is.
    const double difference[9] = {0, 0, 0, -1, 1, 0, 0, 0, 0};
    const short differenceShort[9] = {0, 0, 0, -1, 1, 0, 0, 0, 0};
    const double ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    auto ramp = [](int x, int y) { return 3 * x + 7 * y; };

    Matrix<double> d(9, 6, ramp);
    Matrix<double> out(7, 4, -1.0);
    auto a = ArgsOf(d, 1, 1, 7, 4, out);
    SetKernel(a, difference, nullptr, 3, 3);
    ASSERT_EQ(0, ConvolveDouble(a));
    EXPECT_EQ(std::vector<double>(28, 3.0), out.Values());
    SetKernel(a, ones, nullptr, 3, 3);
    a.factor = 1.0 / 9.0;
    ASSERT_EQ(0, ConvolveDouble(a));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_NEAR(ramp(x + 1, y + 1), out.at(x, y), 1e-12);

    Matrix<unsigned char> b(9, 6, ramp);
    Matrix<unsigned char> bOut(7, 4, (unsigned char)0);
    auto ba = ArgsOf(b, 1, 1, 7, 4, bOut);
    SetKernel(ba, nullptr, differenceShort, 3, 3);
    ba.offset = 100;
    ASSERT_EQ(0, ConvolveIntegerKernelByte(ba));
    EXPECT_EQ(std::vector<unsigned char>(28, 103), bOut.Values());
}

TEST_F(Convolution, WindowsLargerThanTheRectangleAreRefused)
{
    Matrix<double> d(10, 10, 1.0);
    Matrix<double> out(2, 5, 7.0);
    auto a = ArgsOf(d, 4, 4, 2, 5, out);
    SetKernel(a, kAsymmetric, nullptr, 3, 3);
    EXPECT_EQ(-9, ConvolveDouble(a));
    EXPECT_EQ(-9, ConvolveFlexibleDouble(a));
    EXPECT_EQ(std::vector<double>(10, 7.0), out.Values());
}

TEST_F(Convolution, TheBorderStripIsCopiedUnchanged)
{
    // A 5x5 mean over the whole field changes every pixel of this field
    // that it reaches; the outer two rows and columns stay.
    auto value = [](int x, int y) { return (x * 37 + y * 11) % 17; };
    std::vector<double> ones(25, 1.0);
    Matrix<double> d(9, 9, value);
    Matrix<double> out(9, 9, -1.0);
    auto a = ArgsOf(d, out);
    SetKernel(a, ones.data(), nullptr, 5, 5);
    a.offset = 1000.0;
    ASSERT_EQ(0, ConvolveDouble(a));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            bool border = x < 2 || x > 6 || y < 2 || y > 6;
            if (border)
                EXPECT_EQ(value(x, y), out.at(x, y)) << x << "," << y;
            else
                EXPECT_GE(out.at(x, y), 1000.0) << x << "," << y;
        }

    // A rectangle from row 1: the strip is the two rows 1 and 2, not one,
    // and at its foot rows 6 and 7, one of which could be filtered; a
    // rectangle two pixels away from every edge copies nothing.
    Matrix<double> part(5, 7, -1.0);
    auto p = ArgsOf(d, 2, 1, 5, 7, part);
    SetKernel(p, ones.data(), nullptr, 5, 5);
    p.offset = 1000.0;
    ASSERT_EQ(0, ConvolveDouble(p));
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(value(x + 2, 1), part.at(x, 0));
        EXPECT_EQ(value(x + 2, 2), part.at(x, 1));
        for (int y = 2; y <= 4; ++y)
            EXPECT_GE(part.at(x, y), 1000.0);
        EXPECT_EQ(value(x + 2, 6), part.at(x, 5));
        EXPECT_EQ(value(x + 2, 7), part.at(x, 6));
    }
    Matrix<double> inner(5, 5, -1.0);
    auto q = ArgsOf(d, 2, 2, 5, 5, inner);
    SetKernel(q, ones.data(), nullptr, 5, 5);
    q.offset = 1000.0;
    ASSERT_EQ(0, ConvolveDouble(q));
    for (double v : inner.Values())
        EXPECT_GE(v, 1000.0);
}

TEST_F(Convolution, ByteAndIntResultsAreTruncatedAndLimited)
{
    const short gauss[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    const short minusFive[9] = {0, 0, 0, 0, -5, 0, 0, 0, 0};
    const struct {
        const short* kernel;
        int pixel;
        double factor;
        int offset, absolute;
        int byteResult, intResult;
    } cases[] = {
        {gauss, 16, 1.0 / 16, 0, 0, 16, 16},
        {minusFive, 1, 1.0, 0, 0, 0, 0},          // negative sums give 0
        {minusFive, 1, 0.5, 0, 1, 2, 2},          // trunc(5 x 0.5) with absolute
        {minusFive, 1, -0.5, 0, 0, 2, 2},         // trunc(-5 x -0.5)
        {minusFive, 1, 0.5, -3, 0, 0, 0},         // offset + trunc(-2.5) < 0
        {gauss, 200, 1.0, 0, 0, 255, 3200},       // bytes stop at 255
        {gauss, 7, 1.0 / 3, 10, 0, 47, 47},       // 10 + trunc(112 / 3)
    };
    for (const auto& c : cases) {
        Matrix<unsigned char> b(3, 3, (unsigned char)c.pixel);
        Matrix<unsigned char> bOut(3, 3, (unsigned char)0);
        auto ba = ArgsOf(b, bOut);
        SetKernel(ba, nullptr, c.kernel, 3, 3);
        ba.factor = c.factor;
        ba.offset = c.offset;
        ba.absolute = c.absolute;
        ASSERT_EQ(0, ConvolveIntegerKernelByte(ba));
        EXPECT_EQ(c.byteResult, bOut.at(1, 1)) << c.pixel << " " << c.factor;

        Matrix<int> i(3, 3, c.pixel);
        Matrix<int> iOut(3, 3, 0);
        auto ia = ArgsOf(i, iOut);
        SetKernel(ia, nullptr, c.kernel, 3, 3);
        ia.factor = c.factor;
        ia.offset = c.offset;
        ia.absolute = c.absolute;
        ASSERT_EQ(0, ConvolveIntegerKernelInt(ia));
        EXPECT_EQ(c.intResult, iOut.at(1, 1)) << c.pixel << " " << c.factor;
    }
}

TEST_F(Convolution, IntSumsDoNotOverflow)
{
    // Nine pixels of 2e9 sum to 1.8e10, far beyond 32 bits.
    const short ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const double realOnes[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Matrix<int> i(3, 3, 2000000000);
    Matrix<int> out(3, 3, 0);
    auto a = ArgsOf(i, out);
    SetKernel(a, realOnes, ones, 3, 3);
    a.factor = 1.0 / 9;
    ASSERT_EQ(0, ConvolveIntegerKernelInt(a));
    EXPECT_EQ(2000000000, out.at(1, 1));
    ASSERT_EQ(0, ConvolveRealKernelInt(a));
    EXPECT_EQ(2000000000, out.at(1, 1));
    a.mask = nullptr;
    unsigned char mask[2] = {0, 0};
    a.mask = mask;
    ASSERT_EQ(0, ConvolveMaskedInt(a));
    EXPECT_EQ(2000000000, out.at(1, 1));
    // Without the factor the value passes INT_MAX and stops there.
    a.factor = 1.0;
    ASSERT_EQ(0, ConvolveIntegerKernelInt(a));
    EXPECT_EQ(INT_MAX, out.at(1, 1));
    // A factor that is no number gives the offset.
    a.factor = theInvalidValue;
    a.offset = 5;
    ASSERT_EQ(0, ConvolveIntegerKernelInt(a));
    EXPECT_EQ(5, out.at(1, 1));
}

TEST_F(Convolution, RealKernelsTruncateEachProduct)
{
    // Nine products trunc(0.5 x 3) = 1 sum to 9, not to trunc(13.5).
    const double halves[9] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    Matrix<unsigned char> b(3, 3, (unsigned char)3);
    Matrix<unsigned char> out(3, 3, (unsigned char)0);
    auto a = ArgsOf(b, out);
    SetKernel(a, halves, nullptr, 3, 3);
    ASSERT_EQ(0, ConvolveRealKernelByte(a));
    EXPECT_EQ(9, out.at(1, 1));
}

TEST_F(Convolution, MaskedPixelsAreLeftOutAndKeepTheOutput)
{
    // Pixel (x, y) of a 5x5 source is bit 5 y + x.
    const short ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Matrix<unsigned char> b(5, 5, [](int x, int y) { return 10 * (y * 5 + x) % 250; });
    b.at(2, 1) = 200;
    unsigned char mask[4] = {};
    SetMaskBit(mask, 5 * 1 + 2);  // a neighbour of (2, 2) and (1, 2)
    SetMaskBit(mask, 5 * 2 + 3);  // the centre (3, 2)
    Matrix<unsigned char> out(5, 5, (unsigned char)99);
    auto a = ArgsOf(b, out);
    SetKernel(a, nullptr, ones, 3, 3);
    a.mask = mask;
    ASSERT_EQ(0, ConvolveMaskedByte(a));
    EXPECT_EQ(99, out.at(3, 2));  // masked centre: not written
    int sum = 0;
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            if (!(x == 2 && y == 1) && !(x == 3 && y == 2))
                sum += b.at(x, y);
    EXPECT_EQ(std::min(sum, 255), out.at(2, 2));

    // With more valid pixels asked for than a window holds, nothing is
    // written inside the border.
    Matrix<unsigned char> none(5, 5, (unsigned char)99);
    a.out = none.rows;
    a.minValid = 10;
    ASSERT_EQ(0, ConvolveMaskedByte(a));
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            EXPECT_EQ(99, none.at(x, y));
}

TEST_F(Convolution, FlexibleDoublesSkipInvalidNeighbours)
{
    const double ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Matrix<double> d(3, 3, [](int x, int y) { return 1.0 + x + 3 * y; });
    d.at(0, 0) = theInvalidValue;
    Matrix<double> out(3, 3, 0.0);
    auto a = ArgsOf(d, out);
    SetKernel(a, ones, nullptr, 3, 3);
    a.factor = 1.0 / 9;
    ASSERT_EQ(0, ConvolveFlexibleDouble(a));
    EXPECT_DOUBLE_EQ((45.0 - 1.0) / 8, out.at(1, 1));
    a.minValid = 9;
    ASSERT_EQ(0, ConvolveFlexibleDouble(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));

    // An invalid centre is filled from its neighbours unless kept.
    d.at(0, 0) = 1.0;
    d.at(1, 1) = thePlusInfinity;
    a.minValid = 0;
    ASSERT_EQ(0, ConvolveFlexibleDouble(a));
    EXPECT_DOUBLE_EQ((45.0 - 5.0) / 8, out.at(1, 1));
    a.keepInvalid = 1;
    ASSERT_EQ(0, ConvolveFlexibleDouble(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));

    // The rigorous convolution lets the infinity spread.
    ASSERT_EQ(0, ConvolveDouble(a));
    EXPECT_TRUE(std::isinf(out.at(1, 1)));

    // Coefficients of the valid pixels summing to 0 give no value.
    const double balanced[9] = {0, 0, 0, 0, 1, -1, 0, 0, 0};
    Matrix<double> e(3, 3, 2.0);
    SetKernel(a, balanced, nullptr, 3, 3);
    a.rows = e.rows;
    a.keepInvalid = 0;
    ASSERT_EQ(0, ConvolveFlexibleDouble(a));
    EXPECT_TRUE(std::isnan(out.at(1, 1)));
}

TEST_F(Convolution, RepeatedPassesWorkOnTheirOwnResult)
{
    const double ones[3] = {1, 1, 1};
    auto value = [](int x, int) { return x == 3 ? 9.0 : 0.0; };
    Matrix<double> d(7, 1, value);
    Matrix<double> out(7, 1, 0.0);
    auto a = ArgsOf(d, out);
    SetKernel(a, ones, nullptr, 3, 1);
    a.factor = 1.0 / 3;
    ASSERT_EQ(0, ConvolveDouble(a));
    EXPECT_EQ((std::vector<double>{0, 0, 3, 3, 3, 0, 0}), out.Values());
    EXPECT_EQ(9.0, d.at(3, 0));  // one pass leaves the source alone

    a.repeat = 2;
    ASSERT_EQ(0, ConvolveDouble(a));
    EXPECT_EQ((std::vector<double>{0, 1, 2, 3, 2, 1, 0}), out.Values());
    EXPECT_EQ(out.Values(), d.Values());  // the source holds the last pass
}

TEST_F(Convolution, ProgressAfterEveryRowAndAbort)
{
    const double ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Matrix<double> d(6, 6, 1.0);
    Matrix<double> out(6, 6, 0.0);
    {
        ProgressRecorder recorder;
        auto a = ArgsOf(d, out);
        SetKernel(a, ones, nullptr, 3, 3);
        a.repeat = 2;
        a.progress = recorder.Handle();
        ASSERT_EQ(0, ConvolveDouble(a));
        // Four rows to filter, two passes: 8 steps of 12.5 % and the end.
        std::vector<int> percents;
        for (const auto& c : recorder.calls())
            percents.push_back(c.percent);
        EXPECT_EQ((std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100, 100}), percents);
        EXPECT_EQ(PROGRESS_CHECK, recorder.calls()[0].mode);
        EXPECT_EQ(PROGRESS_FINISH, recorder.calls().back().mode);
    }
    {
        // Stopped after the second row: the rest of out is as it was.
        ProgressRecorder recorder(2);
        Matrix<double> fresh(6, 6, 1.0);
        Matrix<double> partial(6, 6, -1.0);
        auto a = ArgsOf(fresh, partial);
        SetKernel(a, ones, nullptr, 3, 3);
        a.progress = recorder.Handle();
        ASSERT_EQ(0, ConvolveDouble(a));
        EXPECT_EQ(2u, recorder.calls().size());
        EXPECT_EQ(9.0, partial.at(2, 2));
        EXPECT_EQ(-1.0, partial.at(2, 3));
    }
    {
        // A handle without a frame reports nothing.
        ProgressRecorder recorder;
        ProgressFrame* noFrame = nullptr;
        auto a = ArgsOf(d, out);
        SetKernel(a, ones, nullptr, 3, 3);
        a.progress = &noFrame;
        ASSERT_EQ(0, ConvolveDouble(a));
        EXPECT_TRUE(recorder.calls().empty());
    }
}

TEST_F(Convolution, WideKernelsMatchTheSumInKernelOrder)
{
    // Every kernel width, also those without a fixed tap count, against
    // the plain sum.
    for (int kw : {1, 3, 7, 15, 17, 21}) {
        const int kh = 3, W = 40, H = 9;
        std::vector<double> k(size_t(kw * kh));
        for (size_t i = 0; i < k.size(); ++i)
            k[i] = std::sin(1.7 * double(i)) * 3.1;
        Matrix<double> d(W, H, [](int x, int y) { return std::cos(0.3 * x * x + y); });
        Matrix<double> out(W, H, 0.0);
        auto a = ArgsOf(d, out);
        SetKernel(a, k.data(), nullptr, kw, kh);
        a.factor = 0.25;
        a.offset = -2;
        a.absolute = 1;
        ASSERT_EQ(0, ConvolveDouble(a));
        for (int y = 1; y < H - 1; ++y)
            for (int x = kw / 2; x < W - kw / 2; ++x) {
                double s = 0.0;
                for (int r = 0; r < kh; ++r)
                    for (int c = 0; c < kw; ++c)
                        s += k[size_t(r * kw + c)] * d.at(x - kw / 2 + c, y - 1 + r);
                EXPECT_EQ(std::fabs(s) * 0.25 - 2, out.at(x, y)) << kw;
            }
    }
}

namespace {

struct RowCase {
    int kw, kh;
    std::vector<double> kernel;  // empty: taps of both signs
};

// For every kernel, every length n of the filtered rows and a source with
// and without invalid values (BlockEdgeValue): the settings common to the
// double convolutions, then set(a, n) and filter(a), and every output
// against expected(a, d, kernel, x, y), x the left edge of its window:
// equal bit for bit, or both NaN unless theInvalidValue is expected.
// spreads: an invalid value makes every output of its windows non-finite.
template <class Set, class Filter, class Expected>
void ExpectEveryRowLength(const std::vector<RowCase>& cases, const std::vector<int>& lengths,
                          bool spreads, Set set, Filter filter, Expected expected)
{
    for (const RowCase& k : cases)
        for (int n : lengths)
            for (bool invalid : {false, true}) {
                const int W = n + k.kw - 1, H = k.kh + 2;
                std::vector<double> kernel = k.kernel;
                for (size_t i = kernel.size(); i < size_t(k.kw * k.kh); ++i)
                    kernel.push_back(std::sin(2.3 * double(i) + 3.6) * 1.7);
                Matrix<double> d(W, H, [&](int x, int y) {
                    return BlockEdgeValue(x, y, k.kw, k.kh, invalid);
                });
                Matrix<double> out(W, H, 0.0);
                auto a = ArgsOf(d, out);
                SetKernel(a, kernel.data(), nullptr, k.kw, k.kh);
                a.factor = 0.3;
                a.offset = n % 4 == 3 ? -1.5 : 0.0;
                a.absolute = n % 8 == 1;
                set(a, n);
                ASSERT_EQ(0, filter(a));
                for (int y = k.kh / 2; y < H - k.kh / 2; ++y)
                    for (int x = 0; x < n; ++x) {
                        const double want = expected(a, d, kernel, x, y);
                        const double got = out.at(x + k.kw / 2, y);
                        const bool invalidWanted =
                            memcmp(&want, &theInvalidValue, sizeof want) == 0;
                        EXPECT_TRUE(invalidWanted ? memcmp(&want, &got, sizeof got) == 0
                                                  : SameDouble(want, got))
                            << k.kw << "x" << k.kh << " n " << n << " at " << x << "," << y
                            << ": " << want << " " << got;
                    }
                if (spreads && invalid && n > 32) {
                    // Invalid values reach exactly the outputs of their windows.
                    const int row = k.kh / 2, last = H - 1 - k.kh / 2, cx = k.kw / 2;
                    EXPECT_TRUE(std::isfinite(out.at(cx + 7, row)));
                    EXPECT_TRUE(std::isnan(out.at(cx + 8, row)));
                    EXPECT_FALSE(std::isfinite(out.at(cx + 31, last)));
                    EXPECT_TRUE(std::isfinite(out.at(cx + 32, last)));
                }
            }
}

} // namespace

TEST_F(Convolution, DoubleRowsOfEveryLengthMatchTheSumInKernelOrder)
{
    // Rows a little shorter and longer than the blocks of pixels summed at
    // once, kernels with negative taps, zeros (whose sign |S| and the sum
    // keep), and invalid values just inside the edges of the blocks: every
    // output equals the plain sum in kernel order from 0.0.
    ExpectEveryRowLength(
        {{1, 1, {}}, {3, 3, {}}, {5, 5, {}}, {7, 3, {}}, {15, 15, {}}},
        {1, 7, 8, 9, 31, 32, 33, 41, 65}, true, [](FilterArgs<double>&, int) {}, ConvolveDouble,
        [](const FilterArgs<double>& a, Matrix<double>& d, const std::vector<double>& k, int x,
           int y) {
            double s = 0.0;
            for (int r = 0; r < a.kh; ++r)
                for (int c = 0; c < a.kw; ++c)
                    s += k[size_t(r * a.kw + c)] * d.at(x + c, y - a.kh / 2 + r);
            return (a.absolute ? std::fabs(s) : s) * a.factor + a.offset;
        });
}

TEST_F(Convolution, FlexibleRowsOfEveryLengthMatchTheSumOverTheValidPixels)
{
    // As above, with the flexible rules: the sum and the weight over the
    // valid pixels, the count against minValid, the centre kept invalid;
    // a difference kernel has weight 0 wherever its window is valid.
    ExpectEveryRowLength(
        {{1, 1, {}}, {3, 3, {}}, {5, 5, {}}, {15, 15, {}}, {3, 1, {-1, 0, 1}}},
        {1, 7, 8, 9, 15, 16, 17, 24, 33, 41}, false,
        [](FilterArgs<double>& a, int n) {
            a.keepInvalid = n % 2;
            a.minValid = n % 3 == 0 ? a.kw * a.kh : 1;
        },
        ConvolveFlexibleDouble,
        [](const FilterArgs<double>& a, Matrix<double>& d, const std::vector<double>& k, int x,
           int y) {
            double total = 0.0;
            for (double c : k)
                total += c;
            double sum = 0.0, weight = 0.0;
            int count = 0;
            for (int r = 0; r < a.kh; ++r)
                for (int c = 0; c < a.kw; ++c) {
                    const double v = d.at(x + c, y - a.kh / 2 + r);
                    if (std::isfinite(v)) {
                        sum += k[size_t(r * a.kw + c)] * v;
                        weight += k[size_t(r * a.kw + c)];
                        ++count;
                    }
                }
            if ((a.keepInvalid && !std::isfinite(d.at(x + a.kw / 2, y))) ||
                count < a.minValid || weight == 0.0)
                return theInvalidValue;
            return total * a.factor * (a.absolute ? std::fabs(sum) : sum) / weight + a.offset;
        });
}

TEST_F(Convolution, Resampling)
{
    Matrix<unsigned char> b(5, 5, [](int x, int y) { return 10 * x + 50 * y; });
    int w = 5, h = 5;
    unsigned char** half = ResampleByte(b.rows, &w, &h, 0.5, 0.5, 0);
    ASSERT_NE(nullptr, half);
    EXPECT_EQ(3, w);
    EXPECT_EQ(3, h);
    EXPECT_EQ(20, half[0][1]);   // source (2, 0)
    EXPECT_EQ(240, half[2][2]);  // source (4, 4)
    DeleteByteMatrix(half);

    // Doubling with bilinear sampling: midpoints between pixels, the last
    // row and column repeat the edge pixel.
    w = h = 5;
    unsigned char** twice = ResampleByte(b.rows, &w, &h, 2.0, 2.0, 1);
    ASSERT_NE(nullptr, twice);
    EXPECT_EQ(10, w);
    EXPECT_EQ(5, twice[0][1]);          // between 0 and 10, rounded
    EXPECT_EQ(30, twice[1][1]);         // middle of 0, 10, 50, 60
    EXPECT_EQ(b.at(4, 4), twice[9][9]);
    EXPECT_EQ(b.at(4, 2), twice[5][9]);
    DeleteByteMatrix(twice);

    Matrix<int> i(4, 2, [](int x, int y) { return 100000 * x - y; });
    w = 4;
    h = 2;
    int** wide = ResampleInt(i.rows, &w, &h, 1.5, 1.0, 0);
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(6, w);
    EXPECT_EQ(200000 - 1, wide[1][4]);  // 4 / 1.5 = 2.67: column 2
    DeleteIntMatrix(wide);

    w = h = 5;
    for (double f : {0.0, -1.0, 0.05, theInvalidValue, thePlusInfinity})
        EXPECT_EQ(nullptr, ResampleByte(b.rows, &w, &h, f, 1.0, 1)) << f;
    EXPECT_EQ(5, w);
}
