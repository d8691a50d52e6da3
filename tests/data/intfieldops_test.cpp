/*
 * Exercises the integer field operations on small hand-built fields: each test fills an IntField
 * with the helpers, runs one operation, then compares the row-major values, the returned flag or
 * whether the result is empty. ValuesOf reads rows[0] as one block of width*height ints. MaskOf
 * sets one bit per pixel at index y*w+x. The fixture calls InitFloatingPoint before every test.
 * The expected numbers show saturation at the ends of the int range and sentinel arguments that
 * stand for a field's extremes.
 */
#include "data/intfield.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "base/floatingpoint.h"
#include "base/numerics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Fills a w by h field from values in row-major order; values must hold at least w*h entries.
IntField Field(int w, int h, const std::vector<int>& values)
{
    IntField f(w, h, false, 0);
    for (int i = 0; i < w * h; ++i)
        f.rows[i / w][i % w] = values[size_t(i)];
    return f;
}

template <class F>
IntField FieldFrom(int w, int h, F value)
{
    IntField f(w, h, false, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = value(x, y);
    return f;
}

// An empty field gives an empty vector, so rows is never read for it.
std::vector<int> ValuesOf(const IntField& f)
{
    if (f.IsEmpty())
        return {};
    return std::vector<int>(f.rows[0], f.rows[0] + f.width * f.height);
}

ByteArray MaskOf(int w, int h, const std::vector<std::pair<int, int>>& pixels)
{
    // One bit per pixel, rounded up to whole bytes: a 3 by 2 mask needs (6 + 7) / 8 = 1 byte.
    ByteArray m(int((w * h + 7) / 8), true);
    for (const auto& p : pixels)
        SetMaskBit(m.data, unsigned(p.second * w + p.first));
    return m;
}

class IntOps : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

TEST_F(IntOps, PastingRowsAndPadding)
{
    IntField f(4, 3, true, 0);
    IntField s = Field(3, 2, {1, 2, 3, 4, 5, 6});
    // Only columns 2 and 3 of target rows 1 and 2 exist, so 1, 2, 4 and 5 land and 3 and 6 are
    // dropped.
    ASSERT_TRUE(f.Paste(s, 2, 1, 0, 0, 3, 2));  // clipped at the right edge
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 4, 5}), ValuesOf(f));
    // A target corner at x = 4 lies outside the 4-wide field, and a source rectangle from x = 1
    // with width 3 leaves the 3-wide source; both are refused.
    EXPECT_FALSE(f.Paste(s, 4, 0, 0, 0, 1, 1));
    EXPECT_FALSE(f.Paste(s, 0, 0, 1, 0, 3, 1));

    IntField m(3, 2, true, 9);
    ByteArray mask = MaskOf(3, 2, {{1, 0}, {2, 1}});
    // The set bits are indices 1 and 5, so only the source values 2 and 6 are copied.
    ASSERT_TRUE(m.PasteMasked(s, 0, 0, 0, 0, 3, 2, mask, 0));  // where the bit is set
    EXPECT_EQ((std::vector<int>{9, 2, 9, 9, 9, 6}), ValuesOf(m));
    // The set pixels already hold 2 and 6, so copying the clear ones makes the field equal to the
    // source.
    ASSERT_TRUE(m.PasteMasked(s, 0, 0, 0, 0, 3, 2, mask, 1));  // where it is clear
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), ValuesOf(m));
    EXPECT_FALSE(m.PasteMasked(s, 0, 0, 0, 0, 3, 2, ByteArray(), 1));

    IntArray row(5, false);
    for (int i = 0; i < 5; ++i)
        row.data[i] = 10 + i;
    // Only the first three of the five items fit the width; row 2 does not exist in a two-row
    // field.
    ASSERT_TRUE(m.SetRow(row, 1));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 10, 11, 12}), ValuesOf(m));
    EXPECT_FALSE(m.SetRow(row, 2));

    // 5 x 3 padded to 8 x 4 with the field at (1, 0).
    IntField p = FieldFrom(5, 3, [](int x, int y) { return 1 + x + 5 * y; });
    // The value 15 comes from (4, 2), where 1 + 4 + 5 * 2 = 15, and ends up at (5, 2); the added
    // pixels hold 0.
    ASSERT_TRUE(p.PadToPowerOfTwo());
    ASSERT_EQ(8, p.width);
    ASSERT_EQ(4, p.height);
    EXPECT_EQ(0, p.rows[0][0]);
    EXPECT_EQ(1, p.rows[0][1]);
    EXPECT_EQ(15, p.rows[2][5]);
    EXPECT_EQ(0, p.rows[3][1]);
    IntField square(4, 4, true, 3);
    ASSERT_TRUE(square.PadTo(0, 0));
    EXPECT_EQ(4, square.width);
}

TEST_F(IntOps, ArithmeticStopsAtTheEndsOfTheIntRange)
{
    IntField f = Field(2, 2, {1, 2, 3, 2000000000});
    // Here INT_MAX stands for the rectangle's maximum, so 3 is added to column 0 (1 to 4, 3 to 6),
    // and column 1 is left alone.
    ASSERT_TRUE(f.AddConstantRect(INT_MAX, 0, 0, 0, 1));  // the maximum of column 0: 3
    EXPECT_EQ((std::vector<int>{4, 2, 6, 2000000000}), ValuesOf(f));
    // 2000000000 + 500000000 would pass INT_MAX, so the sum stops at INT_MAX instead of wrapping.
    ASSERT_TRUE(f.AddConstant(500000000));
    EXPECT_EQ(INT_MAX, f.rows[1][1]);
    ASSERT_TRUE(f.AddConstant(-INT_MAX));  // adds the minimum, 500000002
    EXPECT_EQ(1000000006, f.rows[0][0]);
    // INT_MAX * -3 stops at INT_MIN.
    ASSERT_TRUE(f.MultiplyConstant(-3));
    EXPECT_EQ(INT_MIN, f.rows[1][1]);

    IntField a = Field(2, 1, {7, -2});
    IntField b = Field(2, 1, {INT_MAX, 5});
    // 7 + INT_MAX stops at INT_MAX, so subtracting INT_MAX afterwards gives 0 and the 7 is lost.
    ASSERT_TRUE(a.Add(b));
    EXPECT_EQ((std::vector<int>{INT_MAX, 3}), ValuesOf(a));
    ASSERT_TRUE(a.Subtract(b));
    EXPECT_EQ((std::vector<int>{0, -2}), ValuesOf(a));
    ASSERT_TRUE(b.Multiply(b));
    EXPECT_EQ((std::vector<int>{INT_MAX, 25}), ValuesOf(b));
    EXPECT_FALSE(a.Add(IntField(3, 1, true, 0)));

    ByteField grey(2, 1, false);
    grey.rows[0][0] = 200;
    grey.rows[0][1] = 255;
    // Bytes count as 0..255: 0 + 200 = 200 and -2 + 255 = 253.
    ASSERT_TRUE(a.Add(grey));  // unsigned grey values
    EXPECT_EQ((std::vector<int>{200, 253}), ValuesOf(a));

    DoubleArray v(2, false);
    v.items[0] = 0.5;
    v.items[1] = -1.0;
    // One product per row: 2*0.5 + 3*(-1) = -2 and 4*0.5 + 5*(-1) = -3. A vector whose length
    // differs from the width gives an empty result.
    DoubleArray products = Field(2, 2, {2, 3, 4, 5}).MultiplyVector(v);
    ASSERT_EQ(2, products.length);
    EXPECT_EQ(-2.0, products.items[0]);
    EXPECT_EQ(-3.0, products.items[1]);
    EXPECT_TRUE(Field(2, 2, {2, 3, 4, 5}).MultiplyVector(DoubleArray(3, true)).IsEmpty());
}

TEST_F(IntOps, ExtremesSumsAndMasks)
{
    IntField f = Field(3, 2, {4, -7, 9, -7, 9, 0});
    int x, y;
    // Ties go to the first pixel in row-major order, (1, 0) rather than (0, 1).
    EXPECT_EQ(-7, f.Min(&x, &y));
    EXPECT_EQ(1, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(9, f.MaxRect(2, 1, 0, 0, &x, &y));  // corners put in order
    EXPECT_EQ(2, x);
    // A rectangle reaching x = 3 lies outside the 3-wide field: the result is -1 and x is set to
    // -1, as with an empty field.
    EXPECT_EQ(-1, f.MinRect(0, 0, 3, 1, &x, &y));
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, IntField().Max());

    ByteArray mask = MaskOf(3, 2, {{1, 0}, {0, 1}});
    // Pixels with a set bit are left out; with both -7s excluded, the minimum is 0 and the maximum
    // is 9.
    EXPECT_EQ(0, f.MinMasked(mask, 0, 0, 2, 1, &x, &y));
    EXPECT_EQ(9, f.MaxMasked(mask, 0, 0, 2, 1));
    ByteArray all = MaskOf(3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
    // With every bit set no pixel is left, and each call returns its own failure value.
    EXPECT_EQ(-1, f.MinMasked(all, 0, 0, 2, 1, &x, &y));
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-2147483647, f.MaxMasked(all, 0, 0, 2, 1));
    EXPECT_EQ(-1, f.MinMasked(ByteArray(), 0, 0, 2, 1));

    // 4 - 7 + 9 - 7 + 9 + 0 = 8; without the two masked -7s the sum is 22.
    EXPECT_EQ(8, f.Sum());
    EXPECT_EQ(22, f.SumMasked(mask, 0, 0, 2, 1));
    EXPECT_EQ(-1, f.SumMasked(all, 0, 0, 2, 1));
    // Sums beyond 32 bits.
    IntField big(300, 300, true, 2000000000);
    // 90000 pixels of 2e9 sum to 1.8e14, far beyond 32 bits.
    EXPECT_EQ(180000000000000LL, big.Sum());

    // Column sums are 1 + 3 and 2 + 4.
    DoubleArray columns = Field(2, 2, {1, 2, 3, 4}).ColumnSums();
    EXPECT_EQ(KIND_ABEL_INTEGRAL, columns.kind);
    EXPECT_EQ(std::vector<double>({4, 6}), std::vector<double>(columns.items, columns.items + 2));
    DoubleArray rows = Field(2, 2, {1, 2, 3, 4}).RowSums();
    EXPECT_EQ(std::vector<double>({3, 7}), std::vector<double>(rows.items, rows.items + 2));

    // Masks from value ranges: NaN and the sentinels stand for the extremes.
    IntField r = Field(3, 2, {1, 5, 9, 2, 6, 10});
    // theInvalidValue stands for the field's maximum, so the range 4.9..10 marks 5, 9, 6 and 10.
    ByteArray inside = r.MakeMask(4.9, theInvalidValue, true);
    std::vector<int> bits;
    for (int k = 0; k < 6; ++k)
        bits.push_back(GetMaskBit(inside.data, unsigned(k)));
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0, 1, 1}), bits);
    // A sentinel as lower bound is the rectangle's minimum: outside 1 .. 2
    // of the left two columns are 5 and 6.
    ByteArray outside = r.MakeMaskRect(0, 0, 1, 1, 2147483647.0, 2.0, false);
    bits.clear();
    for (int k = 0; k < 6; ++k)
        bits.push_back(GetMaskBit(outside.data, unsigned(k)));
    EXPECT_EQ((std::vector<int>{0, 1, 0, 0, 1, 0}), bits);

    // DBL_MAX writes the field's maximum, 10, into (0, 0); (2, 1) already held 10.
    ASSERT_TRUE(r.SetMasked(MaskOf(3, 2, {{0, 0}, {2, 1}}), DBL_MAX));
    EXPECT_EQ((std::vector<int>{10, 5, 9, 2, 6, 10}), ValuesOf(r));
    // A value beyond the int range is clipped to INT_MAX.
    ASSERT_TRUE(r.SetMasked(MaskOf(3, 2, {{1, 0}}), 1e300));
    EXPECT_EQ(INT_MAX, r.rows[0][1]);
    EXPECT_FALSE(r.SetMasked(MaskOf(3, 2, {{1, 0}}), theInvalidValue));
}

TEST_F(IntOps, GeometryMovesWholeValues)
{
    IntField f = Field(3, 2, {1, 2, 3, 4, 5, 6});
    // The right column 3, 6 becomes the top row, so the 3 by 2 field turns counterclockwise into 2
    // by 3.
    ASSERT_TRUE(f.Rotate90());
    ASSERT_EQ(2, f.width);
    EXPECT_EQ((std::vector<int>{3, 6, 2, 5, 1, 4}), ValuesOf(f));
    ASSERT_TRUE(f.Rotate270());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), ValuesOf(f));
    ASSERT_TRUE(f.Rotate180());
    EXPECT_EQ((std::vector<int>{6, 5, 4, 3, 2, 1}), ValuesOf(f));
    ASSERT_TRUE(f.MirrorLeftRight());
    EXPECT_EQ((std::vector<int>{4, 5, 6, 1, 2, 3}), ValuesOf(f));
    ASSERT_TRUE(f.MirrorTopBottom());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), ValuesOf(f));

    // Values wider than 16 bits come through unchanged.
    IntField square = Field(2, 2, {300, 70000, -5, 1 << 30});
    ASSERT_TRUE(square.Rotate90());
    EXPECT_EQ((std::vector<int>{70000, 1 << 30, 300, -5}), ValuesOf(square));

    IntField z = Field(2, 2, {-1, -2, -2, -2});
    // Negative factors shrink by averaging blocks: (-1 - 2 - 2 - 2) / 4 = -7/4.
    ASSERT_TRUE(z.Zoom(-2, -2));
    EXPECT_EQ((std::vector<int>{-1}), ValuesOf(z));  // -7/4 toward zero
    // Factors of mixed sign, or a factor of zero, are refused.
    EXPECT_FALSE(z.Zoom(2, -2));
    EXPECT_FALSE(z.Zoom(0, 1));
    ASSERT_TRUE(z.Zoom(2, 3));
    EXPECT_EQ(2, z.width);
    EXPECT_EQ(3, z.height);
    // Doubling a 20000-wide field is refused.
    EXPECT_FALSE(IntField(20000, 1, true, 0).Zoom(2, 2));
}

TEST_F(IntOps, Conversions)
{
    IntField f = Field(6, 1, {9, 10, 15, 19, 20, 21});
    // 10..20 maps onto 0..251: 15 gives 125.5 and becomes 126, 19 gives 225.9 and becomes 226.
    // Values below the range become 252 and values above it 253.
    ByteField b = f.ToByteField(10, 20);
    EXPECT_EQ((std::vector<int>{252, 0, 126, 226, 251, 253}),
              std::vector<int>(b.rows[0], b.rows[0] + 6));
    ByteField own = f.ToByteField(1, 0);  // the field's extremes 9 .. 21
    EXPECT_EQ(0, own.rows[0][0]);
    EXPECT_EQ(251, own.rows[0][5]);
    // A field of one value stores that value modulo 256, here 44.
    ByteField flat = IntField(2, 2, true, 300).ToByteField(5, 0);
    EXPECT_EQ(300 % 256, flat.rows[1][1]);
    // The widest range of ints.
    ByteField wide = Field(3, 1, {INT_MIN, 0, INT_MAX}).ToByteField(INT_MIN, INT_MAX);
    EXPECT_EQ((std::vector<int>{0, 126, 251}), std::vector<int>(wide.rows[0], wide.rows[0] + 3));

    IntField g = Field(2, 2, {-3, 4, 5, 6});
    DoubleField d = g.ToDoubleField();
    EXPECT_EQ(KIND_2D_DATA, d.kind);
    EXPECT_EQ(-3.0, d.rows[0][0]);
    // Only column 1 is squared (4 to 16, 6 to 36); the other values are copied as they are.
    DoubleField sq = g.SquareRect(1, 0, 1, 1);
    EXPECT_EQ((std::vector<double>{-3, 16, 5, 36}), std::vector<double>(sq.rows[0], sq.rows[0] + 4));
    DoubleField roots = g.ApplyToDouble([](double v) { return std::sqrt(std::fabs(v)); });
    EXPECT_DOUBLE_EQ(2.0, roots.rows[0][1]);
    // A rectangle reaching x = 2 in a 2-wide field gives an empty result.
    EXPECT_TRUE(g.SquareRect(0, 0, 2, 0).IsEmpty());
}

TEST_F(IntOps, FiltersOfIntFields)
{
    IntField f = FieldFrom(8, 7, [](int x, int y) { return 1000000000 + 1000 * x + y; });
    // The Gauss kernel (factor 1/16) keeps a linear field; its sums of
    // these values need 64 bits.
    const FilterKernel& gauss = *theBuiltinKernels(2);
    IntField mean = f.ConvolveRect(gauss, 2, 1, 5, 5, 0, false, 1, nullptr);
    ASSERT_FALSE(mean.IsEmpty());
    // At (4, 3), inside the rectangle, the smoothed value equals the ramp's own value.
    EXPECT_EQ(f.rows[3][4], mean.rows[3][4]);
    EXPECT_EQ(f.rows[0][0], mean.rows[0][0]);  // outside the rectangle
    // A kernel that is not integral runs with truncated products.
    FilterKernel half{3u, 1u};
    half.Fill(0.5);
    IntField small = FieldFrom(5, 1, [](int, int) { return 3; });
    IntField h = small.Convolve(half, 1, false, 1, nullptr);
    EXPECT_EQ((std::vector<int>{3, 4, 4, 4, 3}), ValuesOf(h));  // 1 + 3 trunc(1.5)
    // Neither an empty kernel nor builtin kernel 0 produces a result.
    EXPECT_TRUE(small.Convolve(FilterKernel(), 0, false, 1, nullptr).IsEmpty());
    EXPECT_TRUE(small.Convolve(*theBuiltinKernels(0), 0, false, 1, nullptr).IsEmpty());

    // Masked: only integral kernels; a masked pixel keeps 0, and with all
    // nine pixels asked for, so do its neighbours.
    ByteArray mask = MaskOf(8, 7, {{3, 3}});
    IntField m = f.ConvolveMasked(gauss, 0, false, 1, mask, 0, nullptr);
    ASSERT_FALSE(m.IsEmpty());
    // The masked pixel is 0, its neighbour (2, 2) is still computed, and (5, 5), beyond the
    // kernel's reach, is unchanged.
    EXPECT_EQ(0, m.rows[3][3]);
    EXPECT_EQ(f.rows[5][5], m.rows[5][5]);
    EXPECT_NE(0, m.rows[2][2]);
    IntField nine = f.ConvolveMasked(gauss, 0, false, 1, mask, 9, nullptr);
    EXPECT_EQ(0, nine.rows[2][2]);
    EXPECT_EQ(f.rows[5][5], nine.rows[5][5]);
    // A kernel that is not integral is refused, and so is an empty mask.
    EXPECT_TRUE(f.ConvolveMasked(half, 0, false, 1, MaskOf(8, 7, {}), 0, nullptr).IsEmpty());
    EXPECT_TRUE(f.ConvolveMasked(gauss, 0, false, 1, ByteArray(), 0, nullptr).IsEmpty());

    // Median: salt and pepper goes, the window must be odd and at least 3.
    IntField noisy = FieldFrom(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 99999 : 7; });
    // In the 3 by 3 window the spike is one value among nine 7s, so the median is 7.
    IntField med = noisy.MedianFilter(3, 3, 2, nullptr);
    EXPECT_EQ(7, med.rows[4][4]);
    EXPECT_EQ(99999, noisy.rows[4][4]);  // the field itself is not touched
    // A window width of 4 is refused, and so is a window of 1.
    EXPECT_TRUE(noisy.MedianFilterRect(3, 4, 0, 0, 9, 9, 1, nullptr).IsEmpty());
    EXPECT_TRUE(noisy.MedianFilter(1, 1, 1, nullptr).IsEmpty());
    EXPECT_TRUE(noisy.MedianFilterRect(5, 5, 0, 0, 9, 4, 1, nullptr).IsEmpty());
}

TEST_F(IntOps, PhaseFromIntFrames)
{
    // Four frames pi/2 apart of 2e6 + 1e6 cos(phase + k pi/2): the phase of
    // the first frame comes back.
    const int w = 16, h = 3;
    auto phase = [](int x, int y) { return -3.0 + 0.37 * x + 0.2 * y; };
    IntField frames[4];
    for (int k = 0; k < 4; ++k)
        frames[k] = FieldFrom(w, h, [&](int x, int y) {
            return int(std::lround(2e6 + 1e6 * std::cos(phase(x, y) + k * kPi / 2)));
        });
    ByteArray mask(int((w * h + 7) / 8), true);
    // With code 8300 the phase of frame 0 comes back within 1e-5 modulo 2 pi.
    DoubleField p = PhaseShiftFramesInt(8300, frames, mask, true, 0.0, 10, 100);
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, p.kind);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_LT(std::fabs(std::remainder(p.rows[y][x] - phase(x, y), 2 * kPi)), 1e-5);

    // Code 8800, an empty mask and frames of different widths each give an empty field.
    EXPECT_TRUE(PhaseShiftFramesInt(8800, frames, mask, true, 0.0, 10, 100).IsEmpty());
    ByteArray none;
    EXPECT_TRUE(PhaseShiftFramesInt(8300, frames, none, true, 0.0, 10, 100).IsEmpty());
    frames[2] = IntField(w + 1, h, true, 0);
    EXPECT_TRUE(PhaseShiftFramesInt(8300, frames, mask, true, 0.0, 10, 100).IsEmpty());

    // A carrier of a quarter fringe per pixel: the phase of each window's
    // first pixel; the last three columns have no window.
    IntField carrier = FieldFrom(12, 2, [&](int x, int y) {
        return int(std::lround(2e6 + 1e6 * std::cos(0.3 * y + x * kPi / 2)));
    });
    ByteArray out;
    // 12 by 2 pixels need 3 mask bytes, and out comes back with the same length.
    DoubleField c = carrier.CarrierPhase(ByteArray(3, true), 0.0, 10, 100, out);
    ASSERT_FALSE(c.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, c.kind);
    EXPECT_EQ(3, out.length);
    // At (2, 1) the phase is 0.3 * 1 + 2 * pi / 2 = 0.3 + pi.
    EXPECT_LT(std::fabs(std::remainder(c.rows[1][2] - (0.3 + kPi), 2 * kPi)), 1e-5);
    EXPECT_TRUE(std::isnan(c.rows[0][11]));
    EXPECT_TRUE(carrier.CarrierPhase(ByteArray(), 0.0, 10, 100, out).IsEmpty());
}
