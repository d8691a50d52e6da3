// The window filters run their rows on the pool of threads: every filter
// gives the same bits on one, two and seven threads, and an abort leaves
// out as one thread leaves it.
#include "processing/filters.h"

#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "threadcount.h"

#include "filtermatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Odd sizes, larger than one tile of the big median windows across.
const int kWidth = 97;
// Each case below runs on a 97 x 37 source, and the rectangles in ExpectSameOnEveryThreadCount are
// cut from it.
const int kHeight = 37;

// A named filter with a configure step. The step sets the filter's own fields after ArgsOf and the
// repeat count are in place. Every test here expects the filter to return 0 unless it was stopped.
template <class T>
struct Case {
    std::string name;
    int (*filter)(FilterArgs<T>);
    std::function<void(FilterArgs<T>&)> configure;
};

// What one run leaves behind: the return code, the output and the source after the call, and the
// percent of each progress call in call order. Keeping the source lets any change a filter makes
// to its input be compared across thread counts too.
template <class T>
struct Outcome {
    int code = 0;
    std::vector<T> out;
    std::vector<T> source;
    std::vector<int> percents;
};

// A rectangle in source coordinates; w and h are also the size of the output.
struct Rect {
    int x, y, w, h;
};

// c's filter of a copy of original's rectangle r on threads threads into
// an output filled with a mark, with a progress that stops at call
// abortAt (0: never), or with no progress frame at all (report false),
// where the bands write the output themselves.
template <class T>
Outcome<T> Filtered(const Case<T>& c, const Matrix<T>& original, const Rect& r, int repeat,
                    int abortAt = 0, bool report = true)
{
    // The source is copied element by element, so a filter that writes to its input cannot change
    // the original that later runs start from.
    Matrix<T> src(original.width, original.height,
                  [&](int x, int y) { return original.rows[y][x]; });
    // Every output element starts as 7, so elements that a filter never wrote can be told apart
    // from written ones; the abort test looks for this mark.
    Matrix<T> out(r.w, r.h, T(7));
    // The recorder clears the shared call list when it is built, so only this run's calls end up
    // in percents.
    ProgressRecorder recorder(abortAt);
    FilterArgs<T> a = ArgsOf(src, r.x, r.y, r.w, r.h, out);
    a.repeat = repeat;
    c.configure(a);
    // In a quiet run the record keeps the progress value it already had; its percents are
    // collected but never compared.
    if (report)
        a.progress = recorder.Handle();
    Outcome<T> o;
    o.code = c.filter(a);
    // Values reads width * height elements starting at the first row, so the result is in
    // row-major order.
    o.out = out.Values();
    o.source = src.Values();
    for (const auto& call : recorder.calls())
        o.percents.push_back(call.percent);
    return o;
}

// The outcome on more threads is the one-thread outcome, bit for bit.
struct ExpectSameOutcome {
    template <class T>
    void operator()(const Outcome<T>& one, const Outcome<T>& many, int threads) const
    {
        // Only the code of the run on more threads is checked here; the caller checks the
        // one-thread code.
        EXPECT_EQ(0, many.code);
        EXPECT_TRUE(SameBits(one.out, many.out)) << threads << " threads";
        EXPECT_TRUE(SameBits(one.source, many.source)) << threads << " threads";
        // The percents must come in the same sequence, so progress reporting must not depend on
        // how the rows are split across threads.
        EXPECT_EQ(one.percents, many.percents) << threads << " threads";
    }
};

template <class T>
void ExpectSameOnEveryThreadCount(const std::vector<Case<T>>& cases, const Matrix<T>& source)
{
    // The whole source, and an inner rectangle. The inner one leaves 4 columns and 3 rows before
    // it, and 97 - 85 = 12 columns and 37 - 32 = 5 rows after it, so windows near its edges reach
    // source pixels outside it.
    const Rect rects[] = {{0, 0, kWidth, kHeight}, {4, 3, 81, 29}};
    for (const auto& c : cases)
        for (const Rect& r : rects)
            for (int repeat : {1, 3}) {
                SCOPED_TRACE(c.name + " at " + std::to_string(r.x) + ", repeat " +
                             std::to_string(repeat));
                // The returned outcome is the one-thread run. The checker gets that outcome, each
                // run on more threads, and the thread count.
                const Outcome<T> one = ExpectOnMoreThreads(
                    [&] { return Filtered(c, source, r, repeat); }, ExpectSameOutcome());
                EXPECT_EQ(0, one.code);
                // Quiet runs are held to the reported one-thread outcome for code, output and
                // source; their percents are left out.
                auto sameAsReported = [&](const Outcome<T>&, const Outcome<T>& quiet, int threads) {
                    EXPECT_EQ(0, quiet.code);
                    EXPECT_TRUE(SameBits(one.out, quiet.out)) << threads << " threads, no progress";
                    EXPECT_TRUE(SameBits(one.source, quiet.source))
                        << threads << " threads, no progress";
                };
                const Outcome<T> quiet = ExpectOnMoreThreads(
                    [&] { return Filtered(c, source, r, repeat, 0, false); }, sameAsReported);
                // The checker sees only the runs on more threads, so the quiet one-thread run is
                // checked against the reported one here.
                sameAsReported(quiet, quiet, 1);
            }
}

// Kernels of odd, unequal sides: 5 x 3 in shorts and in doubles, and
// 15 x 15 in doubles.
const short kShort5x3[15] = {1, -2, 3, 0, 1, 2, 5, -1, 4, 2, -3, 1, 2, 0, 1};
const double kReal5x3[15] = {0.5, -1.25, 2.0, 0.0, 0.75, 1.5, 3.25, -0.5,
                             2.5, 1.0, -2.0, 0.25, 1.0, 0.5, 0.125};

const std::vector<double>& Kernel15()
{
    // Built once on first use. Element i is sin(0.37 i) + 0.1, taken row after row of 15.
    static const std::vector<double> k = [] {
        std::vector<double> v(225);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = std::sin(0.37 * double(i)) + 0.1;
        return v;
    }();
    return k;
}

// A mask of the source's size with about one pixel in six excluded.
const std::vector<unsigned char>& Mask()
{
    static const std::vector<unsigned char> mask = [] {
        // One bit per source pixel: pixel i is bit i % 8 of byte i / 8, in row-major order. 97 *
        // 37 = 3589 pixels round up to 449 bytes.
        std::vector<unsigned char> m(size_t(kWidth * kHeight + 7) / 8, 0);
        // A fixed seed gives the same mask in every run, so each thread count filters with the
        // same excluded pixels.
        std::mt19937 random(11);
        for (int i = 0; i < kWidth * kHeight; ++i)
            if (random() % 6 == 0)
                m[size_t(i) / 8] |= (unsigned char)(1u << (i % 8));
        return m;
    }();
    return mask;
}

template <class T>
std::function<void(FilterArgs<T>&)> Window(int wx, int wy)
{
    return [wx, wy](FilterArgs<T>& a) {
        a.wx = wx;
        a.wy = wy;
    };
}

template <class T>
std::function<void(FilterArgs<T>&)> ShortKernel(int minValid = 0)
{
    // Both the short and the real 5 x 3 kernel are set, so one configure serves all three
    // convolution cases. Only minValid differs between them.
    return [minValid](FilterArgs<T>& a) {
        a.shortKernel = kShort5x3;
        a.kernel = kReal5x3;
        a.kw = 5;
        a.kh = 3;
        a.factor = 0.75;
        a.offset = 3;
        a.absolute = 1;
        a.mask = Mask().data();
        a.minValid = minValid;
    };
}

template <class T>
std::vector<Case<T>> IntegralCases(int (*integral)(FilterArgs<T>), int (*real)(FilterArgs<T>),
                                   int (*masked)(FilterArgs<T>), int (*median)(FilterArgs<T>))
{
    // The same seven cases for byte and int sources: three convolutions, then medians with odd
    // window sides from 3 x 3 up to 9 x 7.
    return {{"integral kernel", integral, ShortKernel<T>()},
            {"real kernel", real, ShortKernel<T>()},
            {"masked kernel", masked, ShortKernel<T>(6)},
            {"median 3 x 3", median, Window<T>(3, 3)},
            {"median 5 x 5", median, Window<T>(5, 5)},
            {"median 7 x 5", median, Window<T>(7, 5)},
            {"median 9 x 7", median, Window<T>(9, 7)}};
}

class FilterThreads : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

Matrix<unsigned char>* NewBytes()
{
    // A fixed seed, and the constructor calls the lambda in a fixed row-by-row order, so every
    // call of NewBytes returns the same pixels.
    std::mt19937 random(3);
    return new Matrix<unsigned char>(kWidth, kHeight, [&](int x, int y) {
        // Flat patches among the noise give windows without variance.
        return (x / 8 + y / 8) % 5 == 0 ? 120 : int(random() % 256);
    });
}

Matrix<double>* NewDoubles()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-0.4, 0.4);
    auto* d = new Matrix<double>(kWidth, kHeight, [&](int x, int y) {
        // A gentle ramp with noise, wrapped into [-pi, pi] by remainder. Neighbours differ by
        // small steps, with an occasional jump of 2 pi at a wrap.
        return std::remainder(0.21 * x - 0.13 * y + noise(random), 2 * M_PI);
    });
    // Invalid values and the special values the filters rank, in some
    // rows only, so that most rows are plain.
    const double negativeNaN = -std::fabs(theInvalidValue);
    const struct {
        int x, y;
        double v;
    } specials[] = {{5, 2, theInvalidValue},   {50, 2, theInvalidValue}, {6, 3, theInvalidValue},
                    {40, 11, negativeNaN},     {70, 11, thePlusInfinity},
                    {20, 19, theMinusInfinity}, {21, 19, theInvalidValue},
                    {90, 27, -0.0},             {33, 33, theInvalidValue},
                    {34, 33, theInvalidValue}, {33, 34, theInvalidValue}};
    // The specials include an L of three adjacent invalid pixels at 33, 33, so some windows hold
    // several invalid values.
    for (const auto& s : specials)
        d->at(s.x, s.y) = s.v;
    return d;
}

TEST_F(FilterThreads, ByteFiltersGiveTheSameBitsOnOneTwoAndSevenThreads)
{
    std::unique_ptr<Matrix<unsigned char>> bytes(NewBytes());
    auto cases = IntegralCases<unsigned char>(ConvolveIntegerKernelByte, ConvolveRealKernelByte,
                                              ConvolveMaskedByte, MedianFilterByte);
    // Local enhancement runs on bytes only, with a 5 x 5 window and factor 1.5.
    cases.push_back({"local enhancement", LocalEnhancementByte, [](FilterArgs<unsigned char>& a) {
                         a.wx = a.wy = 5;
                         a.factor = 1.5;
                     }});
    ExpectSameOnEveryThreadCount(cases, *bytes);
}

TEST_F(FilterThreads, IntFiltersGiveTheSameBitsOnOneTwoAndSevenThreads)
{
    std::mt19937 random(7);
    // Values lie in -1000..1000, drawn row by row from a fixed seed.
    Matrix<int> ints(kWidth, kHeight, [&](int, int) { return int(random() % 2001) - 1000; });
    // The two extremes of int sit side by side, so windows holding both reach either end of the
    // range.
    ints.at(10, 10) = INT_MAX;
    ints.at(11, 10) = INT_MIN;
    ExpectSameOnEveryThreadCount(IntegralCases<int>(ConvolveIntegerKernelInt, ConvolveRealKernelInt,
                                                    ConvolveMaskedInt, MedianFilterInt),
                                 ints);
}

TEST_F(FilterThreads, DoubleFiltersGiveTheSameBitsOnOneTwoAndSevenThreads)
{
    std::unique_ptr<Matrix<double>> doubles(NewDoubles());
    using A = FilterArgs<double>&;
    const std::vector<Case<double>> cases = {
        {"convolution 5 x 3", ConvolveDouble, ShortKernel<double>()},
        {"convolution 15 x 15", ConvolveDouble,
         [](A a) {
             a.kernel = Kernel15().data();
             a.kw = a.kh = 15;
             a.factor = 0.01;
         }},
        {"convolution of valid values", ConvolveFlexibleDouble,
         [](A a) {
             // ShortKernel supplies the kernels, the mask and minValid 4; keepInvalid is added on
             // top.
             ShortKernel<double>(4)(a);
             a.keepInvalid = 1;
         }},
        {"median 3 x 3", MedianFilterDouble, Window<double>(3, 3)},
        {"median 5 x 5", MedianFilterDouble, Window<double>(5, 5)},
        {"median 7 x 5", MedianFilterDouble, Window<double>(7, 5)},
        {"median of valid values", MedianFilterValidDouble,
         [](A a) {
             Window<double>(5, 3)(a);
             a.keepInvalid = 1;
             a.minValid = 3;
         }},
        {"selective median", SelectiveMedianDouble,
         [](A a) {
             // The limit is 0.3, taken as relative because relative is 1.
             Window<double>(5, 5)(a);
             a.limit = 0.3;
             a.relative = 1;
         }},
        {"adaptive median of phase", AdaptiveMedianPhase,
         [](A a) {
             Window<double>(5, 5)(a);
             a.c = 2.0;
             a.beta = 1.0;
             a.gamma = 0.5;
             a.minValid = 3;
             a.requiredDeviation = 0.1;
         }},
        {"selective smoothing", SelectiveSmoothingDouble,
         [](A a) {
             Window<double>(5, 5)(a);
             a.limit = 0.5;
         }},
        {"strict selective smoothing", SelectiveSmoothingDouble,
         [](A a) {
             Window<double>(3, 3)(a);
             a.limit = 0.5;
             a.strict = 1;
         }},
        {"invalid by the median", SubstituteInvalidMedian,
         [](A a) {
             Window<double>(3, 3)(a);
             a.minValid = 2;
         }},
        {"invalid by the mean", SubstituteInvalidMean, Window<double>(5, 3)},
    };
    ExpectSameOnEveryThreadCount(cases, *doubles);
}

TEST_F(FilterThreads, AnAbortLeavesTheOutputThatOneThreadLeaves)
{
    std::unique_ptr<Matrix<unsigned char>> bytes(NewBytes());
    std::unique_ptr<Matrix<double>> doubles(NewDoubles());
    const Rect whole = {0, 0, kWidth, kHeight};
    const Case<unsigned char> byteCases[] = {
        {"histogram median", MedianFilterByte, Window<unsigned char>(7, 5)},
        {"masked kernel", ConvolveMaskedByte, ShortKernel<unsigned char>(6)},
    };
    const Case<double> doubleCases[] = {
        {"median 3 x 3", MedianFilterDouble, Window<double>(3, 3)},
        {"median 7 x 5", MedianFilterDouble, Window<double>(7, 5)},
        {"invalid by the median", SubstituteInvalidMedian, Window<double>(3, 3)},
    };
    // Stopped in the first pass, and in the second of two.
    const struct {
        int repeat, abortAt;
    } stops[] = {{1, 1}, {1, 9}, {2, 40}};
    auto check = [&](const auto& c, const auto& source) {
        for (const auto& stop : stops) {
            SCOPED_TRACE(c.name + ", stopped at call " + std::to_string(stop.abortAt));
            const auto one = ExpectOnMoreThreads(
                [&] { return Filtered(c, source, whole, stop.repeat, stop.abortAt); },
                ExpectSameOutcome());
            // The recorder answers stop on call abortAt, and there must be no progress call after
            // it, so the count equals abortAt.
            EXPECT_EQ(size_t(stop.abortAt), one.percents.size());
        }
    };
    for (const auto& c : byteCases)
        check(c, *bytes);
    for (const auto& c : doubleCases)
        check(c, *doubles);

    // In the first pass, the rows below the one stopped at keep the mark
    // (the border strips of half a 7 x 5 window aside), also where a
    // filter makes many rows at once on one thread.
    auto expectMarkBelow = [&](const auto& outcome, const auto& source) {
        // The check starts at row 2 + 9 = 11, the rows below the one stopped at.
        for (int y = 2 + 9; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Border strips hold the source value there, the rest still hold the mark 7. The
                // strips are the last 2 rows and the first and last 3 columns, half the 5 rows and
                // 7 columns rounded down.
                const bool border = y >= kHeight - 2 || x < 3 || x >= kWidth - 3;
                ASSERT_EQ(border ? source.rows[y][x] : 7, outcome.out[size_t(y) * kWidth + x])
                    << x << ", " << y;
            }
    };
    // Checked directly on one and seven threads, because ExpectSameOutcome only compares runs and
    // would pass if both were wrong in the same way.
    for (int threads : {1, 7}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ThreadCountScope scope(threads);
        // byteCases[0] and doubleCases[1] are the two 7 x 5 medians, both stopped at call 9.
        expectMarkBelow(Filtered(byteCases[0], *bytes, whole, 1, 9), *bytes);
        expectMarkBelow(Filtered(doubleCases[1], *doubles, whole, 1, 9), *doubles);
    }
}

} // namespace
