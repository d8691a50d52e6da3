/*
 * Exercises DoubleField's whole-field and rectangle operations: copies, plane subtraction and
 * regression, zoom and padding, windows, value masks, extremes and statistics, constant and
 * pixel-wise arithmetic, pasting, rows and vectors, and finite-difference and spectral
 * derivatives. Each test builds small fields with FieldOf or FieldFrom, runs one family of calls
 * and checks exact values, often with invalid values, infinities and out-of-range rectangles mixed
 * in. MaskOf and SetBits turn pixel lists into bit masks and back, using bit y * w + x for pixel
 * (x, y). The spectral tests take a field through ForwardFFTDouble, change the packed spectrum and
 * bring it back with RealFFT2D before comparing it with the analytic derivative.
 */
#include "data/doublefield.h"

#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "processing/fft.h"
#include "processing/spectrummask.h"

#include "datafiles.h"
#include "doublefields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// A mask of a w x h field with the given pixels set.
ByteArray MaskOf(int w, int h, const std::vector<std::pair<int, int>>& pixels)
{
    // One bit per pixel, rounded up to whole bytes: a 5 x 4 field takes (20 + 7) / 8 = 3 bytes.
    ByteArray m(int((w * h + 7) / 8), true);
    for (const auto& p : pixels)
        SetMaskBit(m.data, unsigned(p.second * w + p.first));
    return m;
}

std::vector<int> SetBits(const ByteArray& m, int n)
{
    std::vector<int> bits;
    // Reading stops after n bits and never starts on a mask without data, so an empty mask yields
    // no bits.
    for (int k = 0; m.data && k < n; ++k)
        if (GetMaskBit(m.data, unsigned(k)))
            bits.push_back(k);
    return bits;
}

std::vector<double> ItemsOf(const DoubleArray& a)
{
    return a.IsEmpty() ? std::vector<double>() : std::vector<double>(a.items, a.items + a.length);
}

double LargestDifference(const DoubleField& a, const DoubleField& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    double worst = 0;
    std::vector<double> va = ValuesOf(a), vb = ValuesOf(b);
    for (size_t i = 0; i < va.size() && i < vb.size(); ++i)
        worst = std::max(worst, std::fabs(va[i] - vb[i]));
    // A field with no values gives infinity, so an EXPECT_LT on the result fails instead of
    // passing on zero.
    return va.empty() ? INFINITY : worst;
}

class FieldOperations : public DoubleFieldTest {};

} // namespace

TEST_F(FieldOperations, CopiesGoToTheStaticResult)
{
    DoubleField d = FieldFrom(3, 2, [](int x, int y) { return 10 * y + x; }, KIND_PHASE);
    d.SetFormat("%.2f");
    // Copy gets its own rows, keeps kind and format, and leaves the static Result() empty.
    DoubleField c = d.Copy();
    EXPECT_TRUE(DoubleField::Result().IsEmpty());
    EXPECT_EQ(ValuesOf(d), ValuesOf(c));
    EXPECT_NE(d.rows, c.rows);
    EXPECT_EQ(KIND_PHASE, c.kind);
    EXPECT_STREQ("%.2f", c.GetFormat());

    // Starting at column 1, row 0, two wide and two high, this takes the values 1, 2, 11 and 12.
    // Starting at column 2 of a 3-wide field, a width of 2 runs past the edge and gives an empty
    // field.
    DoubleField r = d.CopyRect(1, 0, 2, 2);
    EXPECT_EQ((std::vector<double>{1, 2, 11, 12}), ValuesOf(r));
    EXPECT_EQ(KIND_PHASE, r.kind);
    EXPECT_TRUE(d.CopyRect(2, 0, 2, 1).IsEmpty());

    // Detach(true) leaves d holding its data; Detach(false) hands the data over and leaves d
    // empty. Both results hold the same values.
    DoubleField kept = d.Detach(true);
    EXPECT_TRUE(d.IsOk());
    DoubleField taken = d.Detach(false);
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(ValuesOf(kept), ValuesOf(taken));
}

TEST_F(FieldOperations, PlaneThroughThreePixels)
{
    auto plane = [](int x, int y) { return 2.0 + 3.0 * x + 5.0 * y; };
    DoubleField d = FieldFrom(5, 4, plane);
    // Three non-collinear pixels fix the plane 2 + 3x + 5y exactly, so subtracting it leaves
    // zeros, within rounding for the farther pixels.
    EXPECT_EQ(std::vector<double>(20, 0.0), ValuesOf(d.SubtractPlane3(0, 0, 1, 0, 0, 1)));
    DoubleField far = d.SubtractPlane3(4, 0, 1, 3, 3, 2);
    EXPECT_LT(LargestDifference(far, DoubleField(0.0, 5, 4)), 1e-12);

    // Only the rectangle changes.
    DoubleField part = d.SubtractPlane3Rect(0, 0, 1, 0, 0, 1, 3, 2, 1, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(x >= 1 && x <= 3 && y >= 1 && y <= 2 ? 0.0 : plane(x, y), part.rows[y][x]);

    // Collinear, repeated or outside pixels, an invalid pixel among the three, and kind
    // KIND_FREQUENCY each give an empty result.
    EXPECT_TRUE(d.SubtractPlane3(0, 0, 1, 0, 2, 0).IsEmpty());  // collinear
    EXPECT_TRUE(d.SubtractPlane3(0, 0, 0, 0, 0, 1).IsEmpty());
    EXPECT_TRUE(d.SubtractPlane3(0, 0, 5, 0, 0, 1).IsEmpty());  // outside
    EXPECT_TRUE(d.SubtractPlane3Rect(0, 0, 1, 0, 0, 1, 0, 0, 5, 0).IsEmpty());
    d.rows[1][0] = theInvalidValue;
    EXPECT_TRUE(d.SubtractPlane3(0, 0, 1, 0, 0, 1).IsEmpty());
    d.kind = KIND_FREQUENCY;
    EXPECT_TRUE(d.SubtractPlane3(0, 0, 1, 0, 1, 1).IsEmpty());
}

TEST_F(FieldOperations, PlanarRegressionRecoversAPlaneFromMaskedPixels)
{
    DoubleField d = FieldFrom(6, 5, [](int x, int y) { return 2.0 - 0.5 * x + 4.0 * y; });
    d.rows[4][5] = theInvalidValue;  // masked but invalid: left out
    ByteArray mask = MaskOf(6, 5, {{0, 0}, {5, 0}, {2, 3}, {0, 4}, {4, 4}, {5, 4}});
    ProtocolCapture protocol;
    int error = -1;
    // Six pixels are masked and (5, 4) drops out, so the fit uses five and recovers the
    // coefficients exactly.
    DoubleField flat = d.SubtractPlanarRegressionRect(mask, 1, 1, 3, 2, &error);
    EXPECT_EQ(0, error);
    EXPECT_EQ("\nPlanar Regression from 5 Points: Z =  2 + -0.5 X + 4 Y", protocol.text());
    // The plane comes from masked pixels anywhere; only the rectangle
    // changes.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            if (std::isnan(d.rows[y][x]))
                EXPECT_TRUE(std::isnan(flat.rows[y][x]));
            else
                EXPECT_NEAR(inside ? 0.0 : d.rows[y][x], flat.rows[y][x], 1e-12) << x << "," << y;
        }

    // Error 1 is for fewer than three masked pixels, 2 for three masked with (5, 4) invalid, 3 for
    // exactly three on the diagonal, and 4 for more than three on one line: the diagonal, or row
    // 0.
    const struct {
        std::vector<std::pair<int, int>> pixels;
        int error;
        const char* message;
    } failures[] = {
        {{{0, 0}, {1, 1}}, 1, "\nPlanar Regression failed: Less than 3 pixels masked"},
        {{{0, 0}, {1, 1}, {5, 4}},
         2,
         "\nPlanar Regression failed: Less than 3 valid pixels masked"},
        {{{0, 0}, {1, 1}, {3, 3}},
         3,
         "\nPlanar Regression failed: The 3 masked pixels are on a line"},
        {{{0, 0}, {1, 1}, {2, 2}, {3, 3}},
         4,
         "\n Invalid pixel selection - plane could not be calculated."},
        {{{1, 0}, {2, 0}, {3, 0}, {4, 0}},
         4,
         "\n Invalid pixel selection - plane could not be calculated."},
    };
    for (const auto& f : failures) {
        ProtocolCapture p;
        error = -1;
        EXPECT_TRUE(d.SubtractPlanarRegression(MaskOf(6, 5, f.pixels), &error).IsEmpty());
        EXPECT_EQ(f.error, error);
        EXPECT_EQ(f.message, p.text());
    }

    error = -1;
    // Three bytes give 24 bits for 30 pixels, which is too short and gives error 5. A rectangle
    // reaching column 6 gives an empty field but error 0, and kind KIND_FREQUENCY reports 5.
    EXPECT_TRUE(d.SubtractPlanarRegression(ByteArray(3, true), &error).IsEmpty());
    EXPECT_EQ(5, error);  // a mask shorter than the field's
    error = -1;
    EXPECT_TRUE(d.SubtractPlanarRegressionRect(mask, 0, 0, 6, 0, &error).IsEmpty());
    EXPECT_EQ(0, error);  // a rectangle not inside
    d.kind = KIND_FREQUENCY;
    d.SubtractPlanarRegression(mask, &error);
    EXPECT_EQ(5, error);
}

TEST_F(FieldOperations, ZoomRepeatsOrAveragesBlocks)
{
    DoubleField d = FieldFrom(5, 5, [](int x, int y) { return 5.0 * y + x; });
    d.SetFormat("%.1f");
    d.kind = KIND_PHASE;
    // Negative factors average 2 x 2 blocks. 5 / 2 gives two blocks each way: the first block 0,
    // 1, 5, 6 averages to 3, and the next, 2, 3, 7, 8, averages to 5.
    ASSERT_TRUE(d.Zoom(-2, -2));  // the last row and column are dropped
    EXPECT_EQ((std::vector<double>{3, 5, 13, 15}), ValuesOf(d));
    EXPECT_EQ(KIND_PHASE, d.kind);
    EXPECT_STREQ("%.1f", d.GetFormat());

    DoubleField e = FieldOf(2, 1, {1, theInvalidValue});
    // Positive factors repeat each pixel 2 wide and 3 high, so the 2 x 1 field becomes 4 x 3 with
    // the invalid value in columns 2 and 3.
    ASSERT_TRUE(e.Zoom(2, 3));
    EXPECT_EQ(4, e.width);
    EXPECT_EQ(3, e.height);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(1, e.rows[y][1]);
        EXPECT_TRUE(std::isnan(e.rows[y][2]));
    }
    ASSERT_TRUE(e.Zoom(-4, -1));  // an invalid value spreads over its block
    EXPECT_TRUE(std::isnan(e.rows[0][0]));

    DoubleField wide(1.0, 20000, 1);
    ProtocolCapture protocol;
    // 20000 * 3 = 60000 is refused with the protocol message and the width stays 20000. Extreme,
    // mixed-sign and zero factors below are refused in the same way and leave the field unchanged.
    EXPECT_FALSE(wide.Zoom(3, 3));
    EXPECT_EQ("\nInvalid Dimension Encountered for 2D Data (width = 60000, height = 3",
              protocol.text());
    EXPECT_EQ(20000, wide.width);
    EXPECT_FALSE(wide.Zoom(INT_MAX, 1));  // no product wraps round
    EXPECT_FALSE(wide.Zoom(INT_MIN, INT_MIN));
    EXPECT_FALSE(wide.Zoom(2, -2));
    EXPECT_FALSE(wide.Zoom(0, 1));
    EXPECT_EQ(20000, wide.width);
}

TEST_F(FieldOperations, PaddingToPowersOfTwoCentresTheField)
{
    DoubleField d(1.0, 100, 64);
    d.kind = KIND_PHASE;
    // Zero sizes round the field's own sizes up, so 100 becomes 128 and 64 stays. The 28 new
    // columns split evenly, which puts the old data in columns 14 to 113.
    ASSERT_TRUE(d.PadTo(0, 0));
    EXPECT_EQ(128, d.width);
    EXPECT_EQ(64, d.height);
    EXPECT_EQ(KIND_PHASE, d.kind);
    for (int x = 0; x < 128; ++x)
        EXPECT_EQ(x >= 14 && x <= 113 ? 1.0 : 0.0, d.rows[63][x]) << x;

    DoubleField square(2.0, 64, 64);
    double** rows = square.rows;
    // A square field whose sides are already powers of two keeps its rows. PadTo(64, 100) raises
    // the height to 128 and centres the 64 rows at rows 32 to 95.
    EXPECT_TRUE(square.PadToPowerOfTwo());
    EXPECT_EQ(rows, square.rows);
    ASSERT_TRUE(square.PadTo(64, 100));
    EXPECT_EQ(128, square.height);
    EXPECT_EQ(0.0, square.rows[31][0]);
    EXPECT_EQ(2.0, square.rows[32][0]);
    EXPECT_EQ(2.0, square.rows[95][63]);
    EXPECT_EQ(0.0, square.rows[96][63]);

    ProtocolCapture protocol;
    DoubleField wide(1.0, 20000, 2);
    // Width 20000 would pad to 32768, which is refused with the message. A failed PadTo leaves the
    // height at 128.
    EXPECT_FALSE(wide.PadToPowerOfTwo());
    EXPECT_EQ("\nInvalid Dimension Encountered for 2D Data (width = 32768, height = 2",
              protocol.text());
    EXPECT_FALSE(square.PadTo(INT_MAX, 1));
    EXPECT_EQ(128, square.height);
}

TEST_F(FieldOperations, WindowsFallToZeroAtBothEndsSymmetrically)
{
    // Each row lists the weights a window type gives a row of n ones: both ends are zero, the
    // weights are mirror-symmetric, and a single sample stays 1.
    const struct {
        int type;
        int n;
        std::vector<double> weights;
    } windows[] = {
        {1, 5, {0, 0.5, 1, 0.5, 0}},
        {2, 4, {0, 2.0 / 3, 2.0 / 3, 0}},
        {3, 4, {0, 8.0 / 9, 8.0 / 9, 0}},
        {3, 3, {0, 1, 0}},
        {2, 2, {0, 0}},
        {2, 1, {1}},
        {1, 1, {1}},
    };
    for (const auto& w : windows) {
        DoubleField d(1.0, w.n, 1);
        ASSERT_TRUE(d.Window(w.type));
        std::vector<double> v = ValuesOf(d);
        ASSERT_EQ(w.weights.size(), v.size());
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(w.weights[i], v[i], 1e-15) << "type " << w.type << " n " << w.n;
    }
    // Separable: the weight of (x, y) is the product of the side weights.
    DoubleField d(2.0, 3, 5);
    // At pixel (1, 1) of the 3 x 5 field of twos, the column weight is 1 (the middle of three) and
    // the row weight 0.5 (the second of five), giving 2 * 1 * 0.5 = 1. Types 0 and 4 and kind
    // KIND_FREQUENCY are refused.
    ASSERT_TRUE(d.Window(1));
    EXPECT_NEAR(1.0, d.rows[1][1], 1e-15);
    EXPECT_NEAR(0.0, d.rows[2][0], 1e-15);
    EXPECT_FALSE(d.Window(0));
    EXPECT_FALSE(d.Window(4));
    d.kind = KIND_FREQUENCY;
    EXPECT_FALSE(d.Window(1));
}

TEST_F(FieldOperations, MasksFromValueRanges)
{
    DoubleField d = FieldOf(3, 2, {-3.5, 0, 1, thePi, theInvalidValue, 0}, KIND_PHASE_MOD_2PI);
    // Infinite bounds are the range of the kind: -pi..pi for phases.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5}),
              SetBits(d.MakeMask(theMinusInfinity, thePlusInfinity, true), 6));
    // The full range above leaves out -3.5 (bit 0) and the invalid pixel (bit 4), while pi is
    // inside. A range of 0..0 marks the two zeros; with false, the valid pixels outside the range
    // are marked instead, and the invalid one never is.
    EXPECT_EQ((std::vector<int>{1, 5}), SetBits(d.MakeMask(0, 0, true), 6));
    EXPECT_EQ((std::vector<int>{0, 2, 3}), SetBits(d.MakeMask(0, 0, false), 6));
    EXPECT_EQ((std::vector<int>{1, 2, 5}), SetBits(d.MakeMask(1, 0, true), 6));  // swapped
    EXPECT_EQ((std::vector<int>{0, 3}), SetBits(d.MakeMask(0, 1, false), 6));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 5}), SetBits(d.MakeMask(-DBL_MAX, DBL_MAX, true), 6));
    // The rectangle covers columns 1 to 2 of rows 0 to 1, and only (2, 0) there holds a valid
    // value of at least 0.5.
    EXPECT_EQ((std::vector<int>{2}), SetBits(d.MakeMaskRect(2, 1, 1, 0, 0.5, DBL_MAX, true), 6));
    EXPECT_EQ(1, d.MakeMask(0, 0, true).length);
    // An invalid bound, a rectangle with no valid value, or one reaching column 3 gives an empty
    // mask.
    EXPECT_TRUE(d.MakeMask(theInvalidValue, 1, true).IsEmpty());
    EXPECT_TRUE(d.MakeMaskRect(1, 1, 1, 1, -DBL_MAX, 1, true).IsEmpty());  // no valid value
    EXPECT_TRUE(d.MakeMaskRect(0, 0, 3, 0, 0, 1, true).IsEmpty());

    d.kind = KIND_2D_DATA;  // other kinds take every valid value
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 5}),
              SetBits(d.MakeMask(theMinusInfinity, thePlusInfinity, true), 6));

    DoubleField f = FieldOf(4, 1, {thePlusInfinity, theMinusInfinity, theInvalidValue, 1});
    // As these three cases show, the flags pick plus infinity, minus infinity and invalid values,
    // in that order. The rectangle form looks only at columns 2 and 3.
    EXPECT_EQ((std::vector<int>{0, 2}), SetBits(f.MaskNonFinite(true, false, true), 4));
    EXPECT_EQ((std::vector<int>{1}), SetBits(f.MaskNonFinite(false, true, false), 4));
    EXPECT_EQ((std::vector<int>{2}), SetBits(f.MaskNonFiniteRect(2, 0, 3, 0, true, true, true), 4));
}

TEST_F(FieldOperations, ExtremesSumsAndCountsTakeValidValuesOnly)
{
    DoubleField nan(theInvalidValue, 2, 2);
    int x = 0, y = 0;
    // With no valid pixel, Min and Max return different invalid bit patterns, which are compared
    // bit for bit, and set both positions to -1; Sum is invalid too.
    EXPECT_EQ(BitsOf(theIndefiniteValue), BitsOf(nan.Min(&x, &y)));
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, y);
    EXPECT_EQ(BitsOf(theInvalidValue), BitsOf(nan.Max(&x, &y)));
    EXPECT_EQ(-1, x);
    EXPECT_TRUE(std::isnan(nan.Sum()));

    DoubleField d = FieldOf(3, 3, {5, 1, thePlusInfinity,   //
                                   7, theInvalidValue, 1,   //
                                   1, 9, theMinusInfinity});
    // Infinities are skipped, so Max is 9, not plus infinity. 1 appears three times, and the first
    // in row order, (1, 0), is reported; MinRect over rows 1 to 2 meets the 1 at (2, 1) first.
    EXPECT_EQ(1, d.Min(&x, &y));  // the first in row order
    EXPECT_EQ(1, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(9, d.Max(&x, &y));
    EXPECT_EQ(1, x);
    EXPECT_EQ(2, y);
    EXPECT_EQ(1, d.MinRect(2, 2, 0, 1, &x, &y));
    EXPECT_EQ(2, x);
    EXPECT_EQ(1, y);
    // The six finite values sum to 5 + 1 + 7 + 1 + 1 + 9 = 24, and row 1 alone gives 7 + 1 = 8.
    EXPECT_EQ(24, d.Sum());
    EXPECT_EQ(8, d.SumRect(0, 1, 2, 1));
    EXPECT_TRUE(std::isnan(d.MinRect(0, 0, 3, 0)));

    // The masked forms take the pixels whose bit is clear.
    ByteArray mask = MaskOf(3, 3, {{1, 0}, {0, 1}, {1, 2}});
    // With the set pixels (1, 0), (0, 1) and (1, 2) left out, the finite values left are 5, 1 and
    // 1: minimum 1, first at (2, 1), maximum 5 and sum 7. A one-byte mask is too short for nine
    // pixels, so the results are invalid and the position is -1.
    EXPECT_EQ(1, d.MinMasked(mask, 0, 0, 2, 2, &x, &y));
    EXPECT_EQ(2, x);
    EXPECT_EQ(1, y);
    EXPECT_EQ(5, d.MaxMasked(mask, 0, 0, 2, 2));
    EXPECT_EQ(7, d.SumMasked(mask, 0, 0, 2, 2));
    EXPECT_TRUE(std::isnan(d.MinMasked(ByteArray(1, true), 0, 0, 2, 2, &x, &y)));
    EXPECT_EQ(-1, x);
    EXPECT_TRUE(std::isnan(d.SumMasked(ByteArray(1, true), 0, 0, 2, 2)));

    // NaN and both infinities count as invalid, and an empty field reports -1 for both counts.
    EXPECT_EQ(6, d.CountValid());
    EXPECT_EQ(3, d.CountInvalid());
    EXPECT_TRUE(d.HasInvalid());
    EXPECT_FALSE(DoubleField(1.0, 2, 2).HasInvalid());
    EXPECT_EQ(-1, DoubleField().CountValid());
    EXPECT_EQ(-1, DoubleField().CountInvalid());
}

TEST_F(FieldOperations, RegionStatistics)
{
    DoubleField d = FieldOf(3, 2, {1, 2, theInvalidValue, 3, 4, thePlusInfinity});
    int count = 0;
    double min = 0, max = 0, mean = 0, deviation = 0;
    // The valid values 1, 2, 3 and 4 give mean 2.5 and squared deviations 2.25 + 0.25 + 0.25 +
    // 2.25 = 5, which are divided by n - 1 = 3.
    ASSERT_EQ(0, d.RegionStatistics(0, 0, 2, 1, &count, &min, &max, &mean, &deviation));
    EXPECT_EQ(4, count);
    EXPECT_EQ(1, min);
    EXPECT_EQ(4, max);
    EXPECT_EQ(2.5, mean);
    EXPECT_DOUBLE_EQ(std::sqrt(5.0 / 3), deviation);

    ASSERT_EQ(0, d.RegionStatistics(1, 0, 2, 0, &count, &min, &max, &mean, &deviation));
    EXPECT_EQ(1, count);
    EXPECT_EQ(2, mean);
    EXPECT_TRUE(std::isnan(deviation));  // one value has no scatter
    // Column 2 holds only an invalid value and an infinity, yet the call returns 0, with count 0
    // and an invalid mean. Reaching column 3, or using an empty field, returns 1.
    ASSERT_EQ(0, d.RegionStatistics(2, 0, 2, 1, &count, &min, &max, &mean, &deviation));
    EXPECT_EQ(0, count);
    EXPECT_TRUE(std::isnan(mean));
    EXPECT_EQ(1, d.RegionStatistics(0, 0, 3, 1, &count, &min, &max, &mean, &deviation));
    EXPECT_EQ(1, DoubleField().RegionStatistics(0, 0, 0, 0, &count, &min, &max, &mean,
                                                &deviation));
}

TEST_F(FieldOperations, InvalidValuesAreReplacedByKind)
{
    DoubleField d = FieldOf(4, 1, {theInvalidValue, thePlusInfinity, -2, theMinusInfinity});
    // As both cases show, the arguments replace plus infinity, minus infinity and invalid values,
    // in that order. -DBL_MAX takes the smallest valid value (here -2) and DBL_MAX the largest
    // (here 3).
    ASSERT_TRUE(d.ReplaceInvalid(0, 0, -DBL_MAX));
    EXPECT_EQ((std::vector<double>{-2, 0, -2, 0}), ValuesOf(d));

    DoubleField e = FieldOf(4, 1, {theInvalidValue, thePlusInfinity, 3, theMinusInfinity});
    // Only columns 1 to 3 change, so the 7 for invalid values has nothing to replace there.
    ASSERT_TRUE(e.ReplaceInvalidRect(DBL_MAX, -1, 7, 1, 0, 3, 0));
    EXPECT_TRUE(std::isnan(e.rows[0][0]));  // outside the rectangle
    EXPECT_EQ((std::vector<double>{3, 3, -1}), std::vector<double>(e.rows[0] + 1, e.rows[0] + 4));
    EXPECT_FALSE(e.ReplaceInvalidRect(1, 1, 1, 0, 0, 4, 0));
}

TEST_F(FieldOperations, ConstantsWithSentinelsAndPhaseWrapping)
{
    DoubleField p = FieldOf(3, 1, {3.0, -3.0, theInvalidValue}, KIND_PHASE_MOD_2PI);
    // Only pixel 0 changes: 3 + 1 = 4 wraps to 4 - 2 pi. Then -3 - 1 = -4 wraps to -4 + 2 pi.
    ASSERT_TRUE(p.AddConstantRect(1.0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(4.0 - 2 * kPi, p.rows[0][0]);
    EXPECT_EQ(-3.0, p.rows[0][1]);
    ASSERT_TRUE(p.AddConstant(-1.0));
    EXPECT_DOUBLE_EQ(-4.0 + 2 * kPi, p.rows[0][1]);
    EXPECT_TRUE(std::isnan(p.rows[0][2]));  // invalid pixels stay invalid

    DoubleField d = FieldOf(3, 1, {1, 2, thePlusInfinity});
    EXPECT_FALSE(d.AddConstant(theInvalidValue));
    // DBL_MAX adds the largest valid value, 2, and -DBL_MAX then multiplies by the smallest, 3;
    // the infinity stays as it is. Invalid constants and rectangles past column 2 are refused.
    ASSERT_TRUE(d.AddConstant(DBL_MAX));  // the maximum of the valid values
    EXPECT_EQ((std::vector<double>{3, 4, thePlusInfinity}), ValuesOf(d));
    ASSERT_TRUE(d.MultiplyConstant(-DBL_MAX));
    EXPECT_EQ((std::vector<double>{9, 12, thePlusInfinity}), ValuesOf(d));
    ASSERT_TRUE(d.MultiplyConstantRect(0.5, 1, 0, 0, 0));
    EXPECT_EQ((std::vector<double>{4.5, 6, thePlusInfinity}), ValuesOf(d));
    EXPECT_FALSE(d.MultiplyConstant(theInvalidValue));
    EXPECT_FALSE(d.AddConstantRect(1, 0, 0, 3, 0));

    DoubleField empty(theInvalidValue, 2, 1);
    // With no valid value there is no maximum to add, so the call fails and leaves the field
    // invalid.
    EXPECT_FALSE(empty.AddConstant(DBL_MAX));  // no maximum to add
    EXPECT_TRUE(std::isnan(empty.rows[0][0]));
}

TEST_F(FieldOperations, PixelWiseArithmeticWithInvalidValues)
{
    DoubleField a = FieldOf(2, 2, {3.0, -3.0, 1.0, theInvalidValue}, KIND_PHASE_MOD_2PI);
    DoubleField b = FieldOf(2, 2, {-3.0, 3.0, 0.5, 1.0}, KIND_PHASE_MOD_2PI);
    DoubleField c = a.Copy();
    // Both fields are phases modulo 2 pi, so 3 - (-3) = 6 wraps to 6 - 2 pi and -6 wraps to -6 + 2
    // pi; an invalid operand makes the result invalid.
    ASSERT_TRUE(c.Subtract(b));
    EXPECT_DOUBLE_EQ(6.0 - 2 * kPi, c.rows[0][0]);
    EXPECT_DOUBLE_EQ(-6.0 + 2 * kPi, c.rows[0][1]);
    EXPECT_EQ(0.5, c.rows[1][0]);
    EXPECT_TRUE(std::isnan(c.rows[1][1]));
    b.kind = KIND_2D_DATA;  // only two phases modulo 2 pi wrap
    c = a.Copy();
    ASSERT_TRUE(c.Subtract(b));
    EXPECT_EQ(6.0, c.rows[0][0]);

    DoubleField x = FieldOf(2, 2, {1, 2, 3, theInvalidValue});
    DoubleField y = FieldOf(2, 2, {0, -2, thePlusInfinity, 1});
    DoubleField s = x.Copy();
    // Plus infinity survives addition. Division gives 1 / 0 = plus infinity, 2 / -2 = -1 and 3 /
    // infinity = 0.
    ASSERT_TRUE(s.Add(y));
    EXPECT_EQ(1, s.rows[0][0]);
    EXPECT_EQ(thePlusInfinity, s.rows[1][0]);
    EXPECT_TRUE(std::isnan(s.rows[1][1]));
    DoubleField q = x.Copy();
    ASSERT_TRUE(q.Divide(y));
    EXPECT_EQ(thePlusInfinity, q.rows[0][0]);
    EXPECT_EQ(-1, q.rows[0][1]);
    EXPECT_EQ(0, q.rows[1][0]);
    DoubleField m = x.Copy();
    ASSERT_TRUE(m.Multiply(y));
    EXPECT_EQ(-4, m.rows[0][1]);
    ASSERT_TRUE(m.Add(m));  // a field with itself
    EXPECT_EQ(-8, m.rows[0][1]);

    IntField ints(2, 2, true, 7);
    // An IntField of sevens adds 7 to each pixel. Fields of another size, or an empty one, are
    // refused, and x keeps its values.
    ASSERT_TRUE(x.Add(ints));
    EXPECT_EQ(8, x.rows[0][0]);
    EXPECT_FALSE(x.Add(IntField(2, 1, true, 1)));
    EXPECT_FALSE(x.Add(DoubleField(1.0, 1, 2)));
    EXPECT_FALSE(x.Multiply(DoubleField()));
    EXPECT_EQ(8, x.rows[0][0]);
}

TEST_F(FieldOperations, FillingApplyingAndSettingMaskedPixels)
{
    DoubleField d = FieldOf(3, 2, {1, -2, 3, -4, 5, theInvalidValue});
    // The rectangle holds 1, -2, -4 and 5, so DBL_MAX fills columns 0 to 1 of both rows with 5. A
    // rectangle from column 2, two wide, is refused, while Fill covers every pixel, the invalid
    // one included.
    ASSERT_TRUE(d.FillRect(DBL_MAX, 0, 0, 2, 2));  // the rectangle's maximum
    EXPECT_EQ((std::vector<double>{5, 5, 3, 5, 5}), std::vector<double>(d.rows[0], d.rows[0] + 5));
    EXPECT_FALSE(d.FillRect(0, 2, 0, 2, 1));
    ASSERT_TRUE(d.Fill(-2));
    EXPECT_EQ(std::vector<double>(6, -2), ValuesOf(d));

    DoubleField e = FieldOf(3, 1, {-4, 9, -1});
    ASSERT_TRUE(e.Abs());
    // After Abs, the square root touches only columns 0 to 1, so 4 and 9 become 2 and 3 and the 1
    // stays.
    ASSERT_TRUE(e.ApplyRect(std::sqrt, 1, 0, 0, 0));
    EXPECT_EQ((std::vector<double>{2, 3, 1}), ValuesOf(e));
    EXPECT_FALSE(e.Apply(nullptr));
    // Masked pixels 0 and 2 take the smallest valid value, 1, so pixel 0 changes from 2 to 1. An
    // empty mask or a null function is refused.
    ASSERT_TRUE(e.SetMasked(MaskOf(3, 1, {{0, 0}, {2, 0}}), -DBL_MAX));
    EXPECT_EQ((std::vector<double>{1, 3, 1}), ValuesOf(e));
    EXPECT_FALSE(e.SetMasked(ByteArray(), 0));

    DoubleArray row(7.0, 5);
    // A five-item array is accepted for the 3-wide row 0, but the field has no row 1.
    ASSERT_TRUE(e.SetRow(row, 0));
    EXPECT_EQ(std::vector<double>(3, 7), ValuesOf(e));
    EXPECT_FALSE(e.SetRow(row, 1));
}

TEST_F(FieldOperations, InvalidatedBordersAreInvalidAndMasked)
{
    struct Case {
        int m, n;
        std::vector<int> invalid;  // pixels of the 5 x 4 field, row by row
    } cases[] = {
        {1, 1, {0, 1, 2, 3, 4, 5, 9, 10, 14, 15, 16, 17, 18, 19}},
        {0, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {2, 0, {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19}},
        {0, 0, {}},
        {9, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << ", " << c.n);
        DoubleField d = FieldFrom(5, 4, [](int x, int y) { return 10.0 * y + x; });
        ByteArray mask = MaskOf(5, 4, {{2, 2}});
        // m sets the width of the left and right borders and n the height of the top and bottom
        // ones. With m = n = 1 only the inner pixels 6, 7, 8, 11, 12 and 13 stay valid; n = 2
        // covers all four rows, m = 2 leaves column 2, and m = 9 covers everything.
        ASSERT_TRUE(d.InvalidateBorder(mask, c.m, c.n));
        std::vector<int> invalid, expectedBits = c.invalid;
        std::vector<double> v = ValuesOf(d);
        for (int k = 0; k < 20; ++k)
            if (std::isnan(v[k]))
                invalid.push_back(k);
        EXPECT_EQ(c.invalid, invalid);
        // Each invalidated pixel also gets its mask bit set. The bit already set for pixel 12, at
        // (2, 2), stays set whether or not that pixel is invalidated.
        if (std::find(expectedBits.begin(), expectedBits.end(), 12) == expectedBits.end()) {
            expectedBits.push_back(12);
            std::sort(expectedBits.begin(), expectedBits.end());
        }
        EXPECT_EQ(expectedBits, SetBits(mask, 20));
    }
    DoubleField d(1.0, 5, 4);
    ByteArray shortMask(2, true);
    // A two-byte mask has 16 bits for 20 pixels, and a negative border width is refused; in both
    // cases the field keeps its ones.
    EXPECT_FALSE(d.InvalidateBorder(shortMask, 1, 1));
    ByteArray mask(3, true);
    EXPECT_FALSE(d.InvalidateBorder(mask, -1, 1));
    EXPECT_EQ(std::vector<double>(20, 1.0), ValuesOf(d));
}

TEST_F(FieldOperations, PastingClipsAtTheTargetEdges)
{
    DoubleField source = FieldFrom(3, 3, [](int x, int y) { return 10 * y + x + 1; });
    DoubleField d(0.0, 4, 3);
    // The 3 x 3 source rectangle from (0, 0) goes to column 2, row 1 and is cut at the right and
    // bottom edges, which leaves 1, 2, 11 and 12.
    ASSERT_TRUE(d.Paste(source, 2, 1, 0, 0, 3, 3));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0,  //
                                   0, 0, 1, 2,  //
                                   0, 0, 11, 12}),
              ValuesOf(d));
    // A target column of 4 lies outside, and a source rectangle three wide starting at column 1
    // runs past the source's edge.
    EXPECT_FALSE(d.Paste(source, 4, 0, 0, 0, 1, 1));
    EXPECT_FALSE(d.Paste(source, 0, 0, 1, 1, 3, 1));

    // Within one field, overlapping rectangles move as a whole.
    DoubleField s = FieldFrom(4, 4, [](int x, int y) { return 10 * y + x; });
    ASSERT_TRUE(s.Paste(s, 1, 1, 0, 0, 3, 3));
    // Row 3 gets 20, 21, 22, the old row 2. Copying row by row from the top would have given 10,
    // 11, 12, which are already written into row 2.
    EXPECT_EQ((std::vector<double>{0, 1, 2}), std::vector<double>(s.rows[1] + 1, s.rows[1] + 4));
    EXPECT_EQ((std::vector<double>{20, 21, 22}), std::vector<double>(s.rows[3] + 1, s.rows[3] + 4));

    // The mask lies over the source: flag 1 copies clear bits, 0 set ones.
    ByteArray mask = MaskOf(3, 3, {{0, 0}, {2, 1}});
    DoubleField clear(0.0, 3, 2);
    // The mask sets (0, 0) and (2, 1). With flag 1, those two target pixels stay 0 and the rest
    // are copied; with flag 0, only 1 and 13 are copied. A one-byte mask is too short for nine
    // source pixels.
    ASSERT_TRUE(clear.PasteMasked(source, 0, 0, 0, 0, 3, 2, mask, 1));
    EXPECT_EQ((std::vector<double>{0, 2, 3, 11, 12, 0}), ValuesOf(clear));
    DoubleField set(0.0, 3, 2);
    ASSERT_TRUE(set.PasteMasked(source, 0, 0, 0, 0, 3, 2, mask, 0));
    EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 0, 13}), ValuesOf(set));
    EXPECT_FALSE(set.PasteMasked(source, 0, 0, 0, 0, 3, 2, ByteArray(1, true), 0));
}

TEST_F(FieldOperations, RowsColumnsAndVectors)
{
    DoubleField d = FieldFrom(3, 2, [](int x, int y) { return 10 * y + x; });
    d.SetFormat("%.1e");
    // GetRow returns kind KIND_1D_DATA with the field's format. Row 2 and column -1 lie outside
    // and give empty arrays.
    DoubleArray row = d.GetRow(1);
    EXPECT_EQ((std::vector<double>{10, 11, 12}), ItemsOf(row));
    EXPECT_EQ(KIND_1D_DATA, row.kind);
    EXPECT_STREQ("%.1e", row.GetFormat());
    EXPECT_EQ((std::vector<double>{2, 12}), ItemsOf(d.GetColumn(2)));
    EXPECT_TRUE(d.GetRow(2).IsEmpty());
    EXPECT_TRUE(d.GetColumn(-1).IsEmpty());

    DoubleArray v(3, false);
    v.items[0] = 1;
    v.items[1] = 0.5;
    v.items[2] = -1;
    // Rows (0, 1, 2) and (10, 11, 12) times (1, 0.5, -1) give 0 + 0.5 - 2 = -1.5 and 10 + 5.5 - 12
    // = 3.5. A vector of length 2 does not match the width 3.
    EXPECT_EQ((std::vector<double>{-1.5, 3.5}), ItemsOf(d.MultiplyVector(v)));
    EXPECT_TRUE(d.MultiplyVector(DoubleArray(1.0, 2)).IsEmpty());
}

TEST_F(FieldOperations, DerivativesAreLinearInTheData)
{
    // Both the central difference and the end formulas are exact for
    // quadratics: x^2 gives 2x, including 0 and 2(n - 1) at the ends.
    DoubleField line = FieldFrom(5, 2, [](int x, int) { return 2.0 * x + 1; });
    line.SetFormat("%.3f");
    DoubleField dx = line.DerivativeX();
    EXPECT_EQ(std::vector<double>(10, 2.0), ValuesOf(dx));
    EXPECT_EQ(KIND_2D_DATA, dx.kind);
    EXPECT_STREQ("%.3f", dx.GetFormat());

    DoubleField square = FieldFrom(5, 1, [](int x, int) { return double(x * x); });
    // Inside, ((x + 1)^2 - (x - 1)^2) / 2 gives 2x, e.g. (9 - 1) / 2 = 4 at x = 2. Scaling the
    // data by 10 scales every derivative by 10.
    EXPECT_EQ((std::vector<double>{0, 2, 4, 6, 8}), ValuesOf(square.DerivativeX()));
    DoubleField scaled = FieldFrom(5, 1, [](int x, int) { return 10.0 * x * x; });
    EXPECT_EQ((std::vector<double>{0, 20, 40, 60, 80}), ValuesOf(scaled.DerivativeX()));

    DoubleField columns =
        FieldFrom(2, 4, [](int x, int y) { return double(y * y) - x; }, KIND_PHASE);
    // Along y, each column holds 0, 1, 4, 9 minus its x, giving 0, 2, 4, 6; along x, the two
    // columns differ by -1 everywhere.
    EXPECT_EQ((std::vector<double>{0, 0, 2, 2, 4, 4, 6, 6}), ValuesOf(columns.DerivativeY()));
    EXPECT_EQ(std::vector<double>(8, -1.0), ValuesOf(columns.DerivativeX()));

    // Two samples give the plain difference, one none.
    DoubleField two = FieldOf(2, 1, {1, 4});
    EXPECT_EQ((std::vector<double>{3, 3}), ValuesOf(two.DerivativeX()));
    DoubleField one = two.DerivativeY();
    ASSERT_EQ(2u, ValuesOf(one).size());
    // A single row has no neighbour along y, so each pixel becomes invalid while the size stays 2
    // x 1. Kind KIND_FREQUENCY is refused in both directions.
    EXPECT_TRUE(std::isnan(one.rows[0][0]));

    line.kind = KIND_FREQUENCY;
    EXPECT_TRUE(line.DerivativeX().IsEmpty());
    EXPECT_TRUE(line.DerivativeY().IsEmpty());
}

namespace {

// The packed spectrum of a W x H field as a field of kind KIND_FREQUENCY.
DoubleField SpectrumOf(const DoubleField& f)
{
    double** m = ForwardFFTDouble(f.rows, unsigned(f.width), unsigned(f.height));
    // The field wraps the rows ForwardFFTDouble returns, with the row count PackedSpectrumRows
    // gives for the packed layout.
    DoubleField s(m, f.width, int(PackedSpectrumRows(unsigned(f.width), unsigned(f.height))));
    s.kind = KIND_FREQUENCY;
    return s;
}

// The real field of H rows back from a packed spectrum.
DoubleField FieldOfSpectrum(DoubleField& s, int H)
{
    unsigned W = unsigned(s.width);
    // The inverse transform runs in place. Its second pointer starts just past the first H rows of
    // W values, so the rows must lie one after another in a single block; the 2 / (W H) factor, 1
    // / 64 for 16 x 8, brings the round trip back to the input scale.
    RealFFT2D(s.rows, s.rows[0] + size_t(H) * W, unsigned(H), W, -1);
    DoubleField f = s.CopyRect(0, 0, int(W), H);
    f.MultiplyConstant(2.0 / (double(W) * H));
    return f;
}

} // namespace

TEST_F(FieldOperations, SpectralDerivativesMatchTheAnalyticDerivatives)
{
    const int W = 16, H = 8;
    // a and b make one cycle across the width and the height, so f holds the frequencies (3, 2)
    // and (2, -3) plus the Nyquist term, and fx and fy are its exact derivatives.
    const double a = 2 * kPi / W, b = 2 * kPi / H;
    // Positive and negative vertical frequencies, and the horizontal
    // Nyquist column (cos pi x) with a vertical frequency of its own.
    auto f = [=](int x, int y) {
        return std::cos(a * 3 * x + b * 2 * y) + std::sin(a * 2 * x - b * 3 * y) +
               std::cos(kPi * x) * std::sin(b * y);
    };
    auto fx = [=](int x, int y) {
        return -3 * a * std::sin(a * 3 * x + b * 2 * y) + 2 * a * std::cos(a * 2 * x - b * 3 * y);
    };
    auto fy = [=](int x, int y) {
        return -2 * b * std::sin(a * 3 * x + b * 2 * y) - 3 * b * std::cos(a * 2 * x - b * 3 * y) +
               std::cos(kPi * x) * b * std::cos(b * y);
    };
    DoubleField field = FieldFrom(W, H, f);

    DoubleField sy = SpectrumOf(field);
    ASSERT_TRUE(sy.SpectrumDerivativeY());
    // After the derivative and the inverse transform, every pixel must match fy to 1e-12.
    EXPECT_LT(LargestDifference(FieldOfSpectrum(sy, H), FieldFrom(W, H, fy)), 1e-12);

    // Along x the Nyquist column has no derivative at the samples:
    // d/dx cos(pi x) = -pi sin(pi x) = 0 there.
    DoubleField withoutNyquist = FieldFrom(W, H, [&](int x, int y) {
        return f(x, y) - std::cos(kPi * x) * std::sin(b * y);
    });
    DoubleField sx = SpectrumOf(withoutNyquist);
    ASSERT_TRUE(sx.SpectrumDerivativeX());
    EXPECT_LT(LargestDifference(FieldOfSpectrum(sx, H), FieldFrom(W, H, fx)), 1e-12);

    // A field not of kind KIND_FREQUENCY is refused, and so is a 6 x 5 spectrum.
    EXPECT_FALSE(field.SpectrumDerivativeX());  // not a spectrum
    DoubleField odd(1.0, 6, 5);
    odd.kind = KIND_FREQUENCY;
    EXPECT_FALSE(odd.SpectrumDerivativeY());
}

TEST_F(FieldOperations, SpectralDerivativeXMultipliesTheNyquistColumnByMinusIPi)
{
    DoubleField s(0.0, 4, 3);  // a 4 x 2 field: two rows and the Nyquist column
    s.kind = KIND_FREQUENCY;
    s.rows[0][2] = 1.0;  // F(1, 0) = 1
    s.rows[2][0] = 2.0;  // F(2, 0) = 2
    s.rows[2][3] = 1.0;  // F(2, 1) = i
    // In both checked columns the factor is -i 2 pi k / 4. F(1, 0) = 1 becomes -i pi / 2, stored
    // in the imaginary slot rows[0][3]. In the Nyquist column, where k = 2 and the factor is -i
    // pi, 2 becomes -2 pi i in rows[2][1], and i becomes pi in the real slot rows[2][2].
    ASSERT_TRUE(s.SpectrumDerivativeX());
    EXPECT_DOUBLE_EQ(-kPi / 2, s.rows[0][3]);  // -i pi/2
    EXPECT_DOUBLE_EQ(-2 * kPi, s.rows[2][1]);
    EXPECT_DOUBLE_EQ(kPi, s.rows[2][2]);
}
