/*
 * Tests the computing operations of DoubleArray: statistics, sums, arithmetic with constants and
 * arrays, zoom, derivative, quantization, copies and ranges, profile mirroring and tilt removal,
 * resampling, combining shifted arrays, turning a profile into a radial field, and text output.
 * The helpers build arrays with a given kind and format and turn results back into vectors, and
 * TextOf prints values so NaN can be compared. Several operations return a reference to a shared
 * static result, which the tests take into their own arrays before the next call. Many tests also
 * check that kind and format carry through, and that out-of-range arguments give an empty result
 * or false.
 */
#include "data/arrays.h"
#include "base/containers.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Like the builder in the loading tests, but also passes format, null by default, to SetFormat.
DoubleArray ArrayOf(std::vector<double> v, int kind = KIND_1D_DATA, const char* format = nullptr)
{
    DoubleArray a(int(v.size()), false);
    for (size_t i = 0; i < v.size(); ++i)
        a.items[i] = v[i];
    a.kind = kind;
    a.SetFormat(format);
    return a;
}

std::vector<double> ValuesOf(const DoubleArray& a)
{
    if (a.IsEmpty())
        return {};
    return std::vector<double>(a.items, a.items + a.length);
}

// The IntArray version, used for the classes that Quantize returns.
std::vector<int> ValuesOf(const IntArray& a)
{
    if (a.IsEmpty())
        return {};
    return std::vector<int>(a.data, a.data + a.length);
}

// NaN compares unequal to itself; the tests compare the texts of values.
std::string TextOf(const std::vector<double>& v)
{
    std::string s;
    char buffer[64];
    for (double x : v) {
        // Every NaN prints as the same "nan", so the invalid value and the indefinite value give
        // the same text.
        snprintf(buffer, sizeof buffer, "%s%.10g", s.empty() ? "" : " ", std::isnan(x) ? NAN : x);
        s += buffer;
    }
    return s;
}

class DoubleArrayOps : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

} // namespace

TEST_F(DoubleArrayOps, StatisticsSkipInvalidSamples)
{
    // The NaN is skipped. Of the two 1s, MinAt reports the first one, at index 2.
    DoubleArray a = ArrayOf({NAN, 3, 1, 1});
    double v;
    EXPECT_EQ(1.0, a.Min());
    EXPECT_EQ(2, a.MinAt(&v));
    EXPECT_EQ(1.0, v);
    EXPECT_EQ(1, a.MaxAt(&v));
    EXPECT_EQ(3.0, v);

    // INFINITY is skipped just like NaN. With no sample left, Max gives the invalid value, while
    // Min, MinAt's value and Sum give the indefinite one, and MinAt returns index 0.
    DoubleArray none = ArrayOf({NAN, INFINITY});
    EXPECT_EQ(0, memcmp(&theInvalidValue, &(v = none.Max()), sizeof v));
    EXPECT_EQ(0, memcmp(&theIndefiniteValue, &(v = none.Min()), sizeof v));
    EXPECT_EQ(0, none.MinAt(&v));
    EXPECT_EQ(0, memcmp(&theIndefiniteValue, &v, sizeof v));
    EXPECT_EQ(0, memcmp(&theIndefiniteValue, &(v = none.Sum()), sizeof v));

    // Sum skips the NaN: 1 + 2 = 3.
    EXPECT_EQ(3.0, ArrayOf({1, NAN, 2}).Sum());
    DoubleArray empty;
    // An empty array sums to the invalid value, unlike an array whose samples are all invalid.
    EXPECT_EQ(0, memcmp(&theInvalidValue, &(v = empty.Sum()), sizeof v));
    EXPECT_EQ(0, memcmp(&theIndefiniteValue, &(v = empty.Min()), sizeof v));
}

TEST_F(DoubleArrayOps, SumAndDotAccumulateBeyondDoublePrecision)
{
    // 1e16 + 1 + 1 - 1e16 loses both ones in double arithmetic.
    EXPECT_EQ(2.0, ArrayOf({1e16, 1, 1, -1e16}).Sum());
    // The products are 1e16, 1, 1 and -1e16, so the dot product faces the same cancellation as the
    // sum.
    DoubleArray a = ArrayOf({1e8, 1, 1, 1e8});
    DoubleArray b = ArrayOf({1e8, 1, 1, -1e8});
    EXPECT_EQ(2.0, a.Dot(b));
    // Unequal lengths give NaN rather than a number.
    EXPECT_TRUE(std::isnan(a.Dot(ArrayOf({1, 2}))));
    EXPECT_TRUE(std::isnan(ArrayOf({1, NAN}).Dot(ArrayOf({1, 1}))));  // invalid ones count
}

TEST_F(DoubleArrayOps, WeightedCentreChecksItsRange)
{
    DoubleArray a = ArrayOf({0, 1, 2, 1, 0});
    // Weights 1, 2 and 1 at indices 1, 2 and 3 give (1 + 4 + 3) / 4 = 2.
    EXPECT_DOUBLE_EQ(2.0, a.WeightedCentre(0, 4));
    // A start equal to the end, an end at the length and a negative start all give -DBL_MAX.
    EXPECT_EQ(-DBL_MAX, a.WeightedCentre(2, 2));
    EXPECT_EQ(-DBL_MAX, a.WeightedCentre(0, 5));
    EXPECT_EQ(-DBL_MAX, a.WeightedCentre(-1, 3));
}

TEST_F(DoubleArrayOps, HistogramCountsValidSamplesOverTheWholeLength)
{
    // Bins of width 1.5 from 0; the maximum falls into the last bin, the
    // NaN is counted nowhere but in the length.
    DoubleArray h(ArrayOf({0, 1, 2, 3, NAN}).Histogram(2));
    EXPECT_EQ((std::vector<double>{0.4, 0.4}), ValuesOf(h));
    // Valid values with no spread, no valid value at all, and zero bins each give an empty
    // histogram.
    EXPECT_TRUE(ArrayOf({2, 2, NAN}).Histogram(4).IsEmpty());
    EXPECT_TRUE(ArrayOf({NAN}).Histogram(4).IsEmpty());
    EXPECT_TRUE(ArrayOf({1, 2}).Histogram(0).IsEmpty());
}

TEST_F(DoubleArrayOps, SentinelsStandForTheDataRange)
{
    DoubleArray a = ArrayOf({1, 5, NAN});
    // DBL_MAX stands for the largest valid value, here 5, and the NaN is filled too.
    EXPECT_TRUE(a.Fill(DBL_MAX));
    EXPECT_EQ((std::vector<double>{5, 5, 5}), ValuesOf(a));

    DoubleArray b = ArrayOf({2, INFINITY, -INFINITY, NAN, 7});
    // The three replacements are for +inf, -inf and NaN, in that order: +inf becomes 0, -inf
    // becomes the minimum 2 and NaN becomes the maximum 7.
    EXPECT_TRUE(b.ReplaceInvalid(0, -DBL_MAX, DBL_MAX));
    EXPECT_EQ((std::vector<double>{2, 0, 2, 7, 7}), ValuesOf(b));

    DoubleArray c = ArrayOf({1, 4});
    // -DBL_MAX adds the minimum, 1; DBL_MAX then multiplies by the new maximum, 5.
    EXPECT_TRUE(c.AddConstant(-DBL_MAX));
    EXPECT_EQ((std::vector<double>{2, 5}), ValuesOf(c));
    EXPECT_TRUE(c.MultiplyConstant(DBL_MAX));
    EXPECT_EQ((std::vector<double>{10, 25}), ValuesOf(c));
}

TEST_F(DoubleArrayOps, InvalidConstantsChangeNothing)
{
    DoubleArray a = ArrayOf({1, 2});
    // Both operations refuse NaN and both infinities.
    for (double c : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        EXPECT_FALSE(a.AddConstant(c));
        EXPECT_FALSE(a.MultiplyConstant(c));
    }
    // A sentinel over data without a valid sample is no number either.
    DoubleArray none = ArrayOf({NAN, NAN});
    EXPECT_FALSE(none.AddConstant(DBL_MAX));
    // a is unchanged after all six refused calls.
    EXPECT_EQ((std::vector<double>{1, 2}), ValuesOf(a));
}

TEST_F(DoubleArrayOps, SampleWiseArithmeticNeedsEqualLengths)
{
    DoubleArray a = ArrayOf({1, 2, 3});
    EXPECT_TRUE(a.Add(ArrayOf({10, 20, 30})));
    EXPECT_TRUE(a.Subtract(ArrayOf({1, 1, 1})));
    // 1 + 10 - 1 = 10, 2 + 20 - 1 = 21 and 3 + 30 - 1 = 32.
    EXPECT_EQ((std::vector<double>{10, 21, 32}), ValuesOf(a));
    // A shorter operand or an empty one is refused and changes nothing.
    EXPECT_FALSE(a.Add(ArrayOf({1, 2})));
    EXPECT_FALSE(a.Subtract(DoubleArray()));
    // fabs leaves these positive values as they are, and a null function is refused.
    EXPECT_TRUE(a.Apply(std::fabs));
    EXPECT_FALSE(a.Apply(nullptr));
    EXPECT_EQ((std::vector<double>{10, 21, 32}), ValuesOf(a));
}

TEST_F(DoubleArrayOps, ZoomRepeatsOrAveragesAndKeepsKindAndFormat)
{
    DoubleArray a = ArrayOf({1, 2}, KIND_PROJECTION, "%.3f");
    // A positive factor repeats each sample that many times.
    EXPECT_TRUE(a.Zoom(2));
    EXPECT_EQ((std::vector<double>{1, 1, 2, 2}), ValuesOf(a));
    EXPECT_EQ(KIND_PROJECTION, a.kind);
    EXPECT_STREQ("%.3f", a.GetFormat());

    DoubleArray b = ArrayOf({1, 2, 3, 10, 20, 30, 99});
    // A negative factor averages blocks of 3: (1+2+3)/3 = 2 and (10+20+30)/3 = 20, while the
    // leftover 99 is dropped.
    EXPECT_TRUE(b.Zoom(-3));
    EXPECT_EQ((std::vector<double>{2, 20}), ValuesOf(b));

    EXPECT_FALSE(b.Zoom(0));
    EXPECT_FALSE(b.Zoom(-3));  // shorter than a block
    EXPECT_EQ((std::vector<double>{2, 20}), ValuesOf(b));
}

TEST_F(DoubleArrayOps, ZoomRefusesALengthBeyondAnyArrayBeforeAllocating)
{
    // 1000 x 1000000 samples would be 8 GB and no valid length; the product
    // is checked in a wider type, and INT_MIN has no magnitude in an int.
    DoubleArray a(1.0, 1000);
    EXPECT_FALSE(a.Zoom(1000000));
    EXPECT_FALSE(a.Zoom(INT_MAX));
    EXPECT_FALSE(a.Zoom(INT_MIN));
    // After each refusal, the length is still 1000 and the samples are untouched.
    EXPECT_EQ(1000, a.length);
    EXPECT_EQ(1.0, a.items[999]);
}

TEST_F(DoubleArrayOps, DerivativeIsTheCentralDifferenceWithOneSidedEnds)
{
    // Inside, central differences: (4-0)/2 = 2, (9-1)/2 = 4, (16-4)/2 = 6. The ends use three
    // points: (-3*0 + 4*1 - 4)/2 = 0 and (3*16 - 4*9 + 4)/2 = 8.
    DoubleArray d(ArrayOf({0, 1, 4, 9, 16}, KIND_ABEL_INTEGRAL, "%.2f").Derivative());
    EXPECT_EQ((std::vector<double>{0, 2, 4, 6, 8}), ValuesOf(d));
    // The result is plain 1D data but keeps the input's format.
    EXPECT_EQ(KIND_1D_DATA, d.kind);
    EXPECT_STREQ("%.2f", d.GetFormat());
    // Two samples are too few for the three-point ends.
    EXPECT_TRUE(ArrayOf({1, 2}).Derivative().IsEmpty());
}

TEST_F(DoubleArrayOps, DerivativeIsLinearInTheData)
{
    std::vector<double> f{0.3, -1, 2.5, 7, 1, 0, 4}, g{5, 5.5, -2, 0, 3, 8, -1}, sum(7);
    for (int i = 0; i < 7; ++i)
        sum[i] = 2 * f[i] + g[i];
    DoubleArray df(ArrayOf(f).Derivative());
    DoubleArray dg(ArrayOf(g).Derivative());
    DoubleArray ds(ArrayOf(sum).Derivative());
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(2 * df.items[i] + dg.items[i], ds.items[i], 1e-12) << i;
}

TEST_F(DoubleArrayOps, QuantizeSortsIntoClassesZeroToN)
{
    DoubleArray a = ArrayOf({-1, 0.1, 0.5, 0.99, 1, NAN});
    // With bounds 0 and 1, each value x goes to class x * 3 rounded: 0.1 gives 0.3, so class 0;
    // 0.5 gives 1.5, so 2; 0.99 gives 2.97, so 3. -1 is clamped to 0, and the NaN lands in class
    // 3.
    EXPECT_EQ((std::vector<int>{0, 0, 2, 3, 3, 3}), ValuesOf(a.Quantize(3, 0, 1)));
    // Sentinel, invalid or reversed bounds take the data's range.
    DoubleArray b = ArrayOf({2, 4, 6, -INFINITY, INFINITY});
    // Over the data range 2..6, 4 gives 1.5 and class 2, while -inf and +inf are clamped to 0 and
    // 3.
    std::vector<int> expected{0, 2, 3, 0, 3};
    EXPECT_EQ(expected, ValuesOf(b.Quantize(3, -DBL_MAX, DBL_MAX)));
    EXPECT_EQ(expected, ValuesOf(b.Quantize(3, NAN, 6)));
    EXPECT_EQ(expected, ValuesOf(b.Quantize(3, 6, 2)));
    // One value for every sample when the bounds meet.
    EXPECT_EQ((std::vector<int>{2, 2}), ValuesOf(ArrayOf({5, NAN}).Quantize(4, 5, 5)));
    // Zero classes are refused.
    EXPECT_TRUE(a.Quantize(0, 0, 1).IsEmpty());
}

TEST_F(DoubleArrayOps, QuantizeNeverGoesBeyondTheTopClass)
{
    // Just below the upper bound the product rounds up to n + 1.
    DoubleArray a = ArrayOf({std::nextafter(2.0, 0.0), std::nextafter(0.1, 0.0)});
    EXPECT_EQ(2, a.Quantize(2, -1, 2).data[0]);
    EXPECT_EQ(4, a.Quantize(4, 0, 0.1).data[1]);
}

TEST_F(DoubleArrayOps, CopiesKeepKindAndFormat)
{
    DoubleArray a = ArrayOf({1, 2, 3, 4}, KIND_ABEL_RECONSTRUCTION, "%.4e");
    DoubleArray copy(a.Copy());
    EXPECT_EQ(ValuesOf(a), ValuesOf(copy));
    EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, copy.kind);
    EXPECT_STREQ("%.4e", copy.GetFormat());

    // Indices 1 to 2, both included.
    DoubleArray range(a.CopyRange(1, 2));
    EXPECT_EQ((std::vector<double>{2, 3}), ValuesOf(range));
    EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, range.kind);
    // A reversed range is refused, and so is one ending at the length.
    EXPECT_TRUE(a.CopyRange(2, 1).IsEmpty());
    EXPECT_TRUE(a.CopyRange(0, 4).IsEmpty());

    // Detach(false) takes the data out of a, leaving it empty, and the format goes with them.
    DoubleArray taken(a.Detach(false));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_STREQ("%.4e", taken.GetFormat());
    DoubleArray again(taken.Detach(true));
    EXPECT_EQ(ValuesOf(taken), ValuesOf(again));
}

TEST_F(DoubleArrayOps, ARangeOfTheStaticResultIsReadBeforeItIsReplaced)
{
    // Copy returns the shared static result, and binding it by reference keeps no copy of its own.
    DoubleArray& result = ArrayOf({1, 2, 3, 4}).Copy();
    // CopyRange on the static result returns the same object, so it must read its source before
    // overwriting it: indices 1..3 give 2, 3, 4.
    DoubleArray& range = result.CopyRange(1, 3);
    EXPECT_EQ(&result, &range);
    EXPECT_EQ((std::vector<double>{2, 3, 4}), ValuesOf(range));
    // MirrorRight(0, 1) on 2, 3, 4 reflects samples 0..1 about index 0, giving 3, 2, 3.
    EXPECT_EQ((std::vector<double>{3, 2, 3}), ValuesOf(range.MirrorRight(0, 1)));
}

TEST_F(DoubleArrayOps, CopyRangePaddedPlacesTheArrayInALargerFrame)
{
    DoubleArray a = ArrayOf({7, 8, 9}, KIND_PROJECTION);
    // Indices -2 to 3 of a three-sample array give two NaN pads before the samples and one after.
    DoubleArray p(a.CopyRangePadded(-2, 3));
    EXPECT_EQ("nan nan 7 8 9 nan", TextOf(ValuesOf(p)));
    EXPECT_EQ(KIND_PROJECTION, p.kind);
    EXPECT_EQ("7 8", TextOf(ValuesOf(a.CopyRangePadded(0, 1))));
    EXPECT_TRUE(a.CopyRangePadded(1, 3).IsEmpty());
    EXPECT_TRUE(a.CopyRangePadded(0, -1).IsEmpty());
}

TEST_F(DoubleArrayOps, CopyFromClipsAtTheTargetsEnd)
{
    DoubleArray target(0.0, 4);
    DoubleArray src = ArrayOf({1, 2, 3, 4, 5});
    // Three samples from index 1 of src go to target index 2, but only two fit, so target 2 and 3
    // become 2 and 3.
    EXPECT_TRUE(target.CopyFrom(src, 2, 1, 3));
    EXPECT_EQ((std::vector<double>{0, 0, 2, 3}), ValuesOf(target));
    // These are refused: a target index at the length, a negative source index, a source run past
    // its end, and an empty source.
    EXPECT_FALSE(target.CopyFrom(src, 4, 0, 1));
    EXPECT_FALSE(target.CopyFrom(src, 0, -1, 1));
    EXPECT_FALSE(target.CopyFrom(src, 0, 3, 3));
    EXPECT_FALSE(target.CopyFrom(DoubleArray(), 0, 0, 0));
    // Within one array the samples move like memmove.
    EXPECT_TRUE(src.CopyFrom(src, 1, 0, 4));
    EXPECT_EQ((std::vector<double>{1, 1, 2, 3, 4}), ValuesOf(src));
    // Reverse works in place.
    EXPECT_TRUE(src.Reverse());
    EXPECT_EQ((std::vector<double>{4, 3, 2, 1, 1}), ValuesOf(src));
}

TEST_F(DoubleArrayOps, ProfileOperationsCheckTheirIndicesAndKeepKindAndFormat)
{
    DoubleArray a = ArrayOf({5, 1, 2, 3, 4, 9}, KIND_ABEL_INTEGRAL, "%.2f");
    // MirrorLeft keeps samples 1..3 (1, 2, 3) and reflects them about index 3.
    DoubleArray left(a.MirrorLeft(1, 3));
    EXPECT_EQ((std::vector<double>{1, 2, 3, 2, 1}), ValuesOf(left));
    EXPECT_EQ(KIND_ABEL_INTEGRAL, left.kind);
    EXPECT_STREQ("%.2f", left.GetFormat());
    // MirrorRight reflects the same samples about index 1 instead.
    EXPECT_EQ((std::vector<double>{3, 2, 1, 2, 3}), ValuesOf(a.MirrorRight(1, 3)));
    // About centre 3 within 1..4, distance 0 is 3, distance 1 averages 2 and 4 to 3, and distance
    // 2 has only the left sample, 1.
    EXPECT_EQ((std::vector<double>{1, 3, 3, 3, 1}), ValuesOf(a.AverageSides(1, 3, 4)));
    // Subtracting the line through the end samples 1 and 3 leaves only zeros.
    EXPECT_EQ((std::vector<double>{0, 0, 0}), ValuesOf(a.RemoveLinearTilt(1, 3)));

    // A negative start, a range that is empty or reversed, and an end at the length are all
    // refused.
    struct Case {
        int a, b;
    } bad[] = {{-1, 3}, {3, 3}, {4, 3}, {0, 6}};
    for (const Case& c : bad) {
        EXPECT_TRUE(a.MirrorLeft(c.a, c.b).IsEmpty()) << c.a << " " << c.b;
        EXPECT_TRUE(a.MirrorRight(c.a, c.b).IsEmpty()) << c.a << " " << c.b;
        EXPECT_TRUE(a.RemoveLinearTilt(c.a, c.b).IsEmpty()) << c.a << " " << c.b;
    }
    // AverageSides refuses a limit equal to the centre, a centre equal to the start, and a limit
    // at the length.
    EXPECT_TRUE(a.AverageSides(1, 3, 3).IsEmpty());
    EXPECT_TRUE(a.AverageSides(1, 1, 3).IsEmpty());
    EXPECT_TRUE(a.AverageSides(1, 3, 6).IsEmpty());
}

TEST_F(DoubleArrayOps, RemoveFittedTiltReportsTheFitAndAcceptsTheWholeTail)
{
    DoubleArray a = ArrayOf({1, 2, 9, 9, 5, 6}, KIND_PROJECTION);
    double intercept = 0, sigmaIntercept = 0, slope = 0, sigmaSlope = 0;
    // Samples 0, 1 and 5 (1, 2 and 6) lie on 1 + x, so the fit gives intercept 1 and slope 1. The
    // 9 at index 2 becomes 9 - 3 = 6, and the 6 at index 5 becomes 0.
    DoubleArray r(a.RemoveFittedTilt(2, 4, &intercept, &sigmaIntercept, &slope, &sigmaSlope));
    EXPECT_NEAR(1.0, intercept, 1e-12);
    EXPECT_NEAR(1.0, slope, 1e-12);
    EXPECT_EQ(KIND_PROJECTION, r.kind);
    ASSERT_EQ(6, r.length);
    EXPECT_NEAR(6.0, r.items[2], 1e-12);
    EXPECT_EQ(0.0, r.items[5]);
    // b may reach the length: only the samples before a are fitted then.
    EXPECT_TRUE(a.RemoveFittedTilt(2, 6, nullptr, nullptr, nullptr, nullptr).IsOk());
    EXPECT_TRUE(a.RemoveFittedTilt(2, 7, nullptr, nullptr, nullptr, nullptr).IsEmpty());
    EXPECT_TRUE(a.RemoveFittedTilt(1, 6, nullptr, nullptr, nullptr, nullptr).IsEmpty());
}

TEST_F(DoubleArrayOps, ResamplingKeepsKindAndFormat)
{
    DoubleArray a = ArrayOf({0, 1, 2, 3, 4}, KIND_PROJECTION, "%.1f");
    // Going from five samples to nine halves the step, so index 5 lies at 2.5.
    DoubleArray r(a.Resample(9));
    ASSERT_EQ(9, r.length);
    EXPECT_EQ(KIND_PROJECTION, r.kind);
    EXPECT_STREQ("%.1f", r.GetFormat());
    EXPECT_NEAR(2.5, r.items[5], 1e-12);
    EXPECT_TRUE(a.Resample(0).IsEmpty());

    DoubleArray gaps = ArrayOf({0, NAN, 2, 3, 4}, KIND_ABEL_INTEGRAL);
    DoubleArray filled(gaps.SplineResample(5, false));
    ASSERT_EQ(5, filled.length);
    EXPECT_NEAR(1.0, filled.items[1], 1e-12);
    EXPECT_EQ(KIND_ABEL_INTEGRAL, filled.kind);
    EXPECT_TRUE(std::isnan(gaps.SplineResample(5, true).items[1]));
    // A single output sample is refused, and so is a leading NaN.
    EXPECT_TRUE(gaps.SplineResample(1, false).IsEmpty());
    EXPECT_TRUE(ArrayOf({NAN, 1}).SplineResample(4, false).IsEmpty());
}

TEST_F(DoubleArrayOps, CombineAndAverageMeansTheShiftedArrays)
{
    txVector<DoubleArray> arrays(3);
    arrays[0] = ArrayOf({1, 2, 3}, KIND_PROJECTION, "%.2f");
    arrays[1] = ArrayOf({10, 20});
    arrays[2] = ArrayOf({NAN});
    tVector<int> offsets(3);
    offsets[0] = 0;
    offsets[1] = 2;
    offsets[2] = 5;
    // Array 0 covers positions 0..2, array 1 covers 2..3 and array 2 covers 5, so position 2
    // averages 3 and 10 to 6.5.
    DoubleArray r(CombineAndAverage(arrays, offsets));
    // Position 4 holds no sample, position 5 only an invalid one.
    EXPECT_EQ("1 2 6.5 20 nan nan", TextOf(ValuesOf(r)));
    // The result has the Abel integral kind and no format, whatever the inputs carry.
    EXPECT_EQ(KIND_ABEL_INTEGRAL, r.kind);
    EXPECT_EQ(nullptr, r.format.data);

    // A negative offset, fewer offsets than arrays, and no arrays at all are each refused.
    offsets[1] = -1;
    EXPECT_TRUE(CombineAndAverage(arrays, offsets).IsEmpty());
    tVector<int> tooFew(2);
    EXPECT_TRUE(CombineAndAverage(arrays, tooFew).IsEmpty());
    EXPECT_TRUE(CombineAndAverage(txVector<DoubleArray>(), offsets).IsEmpty());
}

TEST_F(DoubleArrayOps, ToRadialFieldTurnsTheProfileAboutItsEnd)
{
    DoubleArray a = ArrayOf({7, 8, 9}, KIND_PROJECTION);
    // Sample 2 (the 9) becomes the centre pixel and the samples down to index 0 become rings
    // further out, making a 5 x 5 field.
    DoubleField f(a.ToRadialField(0, 2));
    ASSERT_EQ(5, f.width);
    ASSERT_EQ(5, f.height);
    EXPECT_EQ(KIND_2D_DATA, f.kind);
    // The diagonal neighbours of the centre keep 8 from the extra pixels
    // of ring 1; the corners lie outside the outer ring.
    const double expected[5][5] = {{0, 7, 7, 7, 0},
                                   {7, 8, 8, 8, 7},
                                   {7, 8, 9, 8, 7},
                                   {7, 8, 8, 8, 7},
                                   {0, 7, 7, 7, 0}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(expected[y][x], f.rows[y][x]) << x << " " << y;

    // A single sample gives a 1 x 1 field; a start past the end, or an end at the length, is
    // refused.
    DoubleField one(a.ToRadialField(1, 1));
    ASSERT_EQ(1, one.width);
    EXPECT_EQ(8.0, one.rows[0][0]);
    EXPECT_TRUE(a.ToRadialField(2, 1).IsEmpty());
    EXPECT_TRUE(a.ToRadialField(0, 3).IsEmpty());
}

TEST_F(DoubleArrayOps, ToRadialFieldLeavesNoGapsBetweenRings)
{
    // Sample b - r = 100 + r: every pixel inside the outer ring carries
    // the ring of about its own radius, with the field's eight symmetries.
    const int c = 24;
    std::vector<double> profile(c + 1);
    for (int i = 0; i <= c; ++i)
        profile[i] = 100 + c - i;
    DoubleField f(ArrayOf(profile).ToRadialField(0, c));
    ASSERT_EQ(2 * c + 1, f.width);
    for (int y = 0; y <= 2 * c; ++y) {
        for (int x = 0; x <= 2 * c; ++x) {
            double v = f.rows[y][x];
            EXPECT_EQ(v, f.rows[2 * c - y][x]);
            EXPECT_EQ(v, f.rows[y][2 * c - x]);
            EXPECT_EQ(v, f.rows[x][y]);
            double radius = std::hypot(x - c, y - c);
            // Pixels at the edge of the outer ring are left out of the radius check.
            if (radius < c - 0.5) {
                EXPECT_NEAR(radius, v - 100, 1.0) << x << " " << y;
            }
        }
    }
    // The pixel at the right end of the middle row takes the outermost sample, 100 + 24 = 124.
    EXPECT_EQ(100 + c, f.rows[c][2 * c]);
}

TEST_F(DoubleArrayOps, ToTextWritesOneLineEndedByCrLfPerSample)
{
    // Every line ends with CR LF.
    char* text = ArrayOf({1, 0.5}).ToText("%.8g");
    EXPECT_STREQ("1\r\n0.5\r\n", text);
    delete[] text;

    // A line of 48 characters with its line end does not fit: the text
    // ends before it.
    text = ArrayOf({1, -1e-100, 2}).ToText("%.40e");
    // The first line is 46 characters plus CR LF. -1e-100 prints as 48 characters plus CR LF, so
    // neither that line nor the 2 after it is written.
    EXPECT_EQ(std::string("1.") + std::string(40, '0') + "e+00\r\n", text);
    delete[] text;

    // An empty array still gives an allocated empty string, which the caller deletes.
    text = DoubleArray().ToText("%.8g");
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("", text);
    delete[] text;
}
