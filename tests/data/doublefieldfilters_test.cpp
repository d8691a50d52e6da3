#include "data/doublefield.h"

#include "data/filterkernel.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "base/progress.h"

#include "addressspace.h"
#include "datafiles.h"
#include "doublefields.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

uint64_t Bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

std::vector<uint64_t> BitsOf(const DoubleField& f)
{
    std::vector<uint64_t> bits;
    for (double v : ValuesOf(f))
        bits.push_back(Bits(v));
    return bits;
}

FilterKernel Ones(int w, int h)
{
    FilterKernel k{unsigned(w), unsigned(h)};
    k.Fill(1.0);
    k.SetFactor(1.0, double(w * h));
    return k;
}

// A to the nearest equivalent of b modulo 2 pi.
double Wrapped(double a)
{
    return std::remainder(a, 2 * kPi);
}

double AngleDistance(double a, double b)
{
    return std::fabs(Wrapped(a - b));
}

// Progress calls seen while it lives; "Abort Calculation" is pressed at
// call abortAt (counted from 1).
class Recorder {
public:
    explicit Recorder(int abortAt = 0)
    {
        Percents().clear();
        AbortAt() = abortAt;
        SetProgressImpl(&Record);
    }
    ~Recorder() { SetProgressImpl(nullptr); }
    const std::vector<int>& percents() const { return Percents(); }
    // A handle whose window exists already.
    ProgressFrame** Handle()
    {
        frame = reinterpret_cast<ProgressFrame*>(this);
        return &frame;
    }

private:
    static std::vector<int>& Percents()
    {
        static std::vector<int> p;
        return p;
    }
    static int& AbortAt()
    {
        static int at = 0;
        return at;
    }
    static int Record(ProgressFrame** handle, const char*, int mode, int percent, int,
                      const char* const*)
    {
        Percents().push_back(IsProgressFinish(mode) ? -percent : percent);
        *handle = reinterpret_cast<ProgressFrame*>(&Percents());
        return int(Percents().size()) == AbortAt() || IsProgressFinish(mode);
    }
    ProgressFrame* frame = nullptr;
};

class DoubleFilters : public DoubleFieldTest {};

} // namespace

TEST_F(DoubleFilters, CallsThatCannotBeMadeAreRefused)
{
    DoubleField f = FieldFrom(10, 10, [](int x, int y) { return x + 10.0 * y; });
    FilterKernel five = Ones(5, 5);
    struct Case {
        const char* what;
        std::function<DoubleField&()> call;
    } cases[] = {
        {"5x5 kernel on 3x3", [&]() -> DoubleField& {
             return f.ConvolveRect(five, 2, 2, 3, 3, 0, false, 1, nullptr);
         }},
        {"5x5 median on 4 rows", [&]() -> DoubleField& {
             return f.MedianFilterRect(5, 5, 0, 0, 10, 4, 1, nullptr);
         }},
        {"valid median 3x4", [&]() -> DoubleField& {
             return f.MedianFilterValidRect(3, 4, 0, 0, 10, 10, 1, false, 0, nullptr);
         }},
        {"median 1x3", [&]() -> DoubleField& { return f.MedianFilter(1, 3, 1, nullptr); }},
        {"no pass", [&]() -> DoubleField& { return f.Convolve(five, 0, false, 0, nullptr); }},
        {"rectangle outside", [&]() -> DoubleField& {
             return f.ConvolveValidRect(five, 6, 0, 5, 10, 0, false, 1, false, 0, nullptr);
         }},
        {"empty kernel", [&]() -> DoubleField& {
             return f.Convolve(FilterKernel(), 0, false, 1, nullptr);
         }},
        {"invalid limit", [&]() -> DoubleField& {
             return f.SelectiveMedian(3, theInvalidValue, 0, 1, nullptr);
         }},
        {"smoothing limit", [&]() -> DoubleField& {
             return f.SelectiveSmoothing(3, thePlusInfinity, 0, 0, nullptr);
         }},
        {"adaptive median of unwrapped phase", [&]() -> DoubleField& {
             return f.AdaptiveMedian(3, 2.5, 1, 0.5, 0, 0, 1, nullptr);
         }},
        {"substitution window of even width", [&]() -> DoubleField& {
             return f.SubstituteInvalidMedian(2, 3, 1, 0, nullptr);
         }},
        {"trigonometric filter of 2D data", [&]() -> DoubleField& {
             return f.TrigonometricFilter(Ones(3, 3), 1, false, 0, false, false, nullptr);
         }},
    };
    f.kind = KIND_PHASE;
    for (const Case& c : cases)
        EXPECT_TRUE(c.call().IsEmpty()) << c.what;

    f.kind = KIND_FREQUENCY;
    EXPECT_TRUE(f.Convolve(Ones(3, 3), 0, false, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.MedianFilter(3, 3, 1, nullptr).IsEmpty());
    EXPECT_TRUE(f.SubstituteInvalidMedian(3, 3, 1, 0, nullptr).IsEmpty());
    EXPECT_TRUE(DoubleField().MedianFilter(3, 3, 1, nullptr).IsEmpty());
}

TEST_F(DoubleFilters, RectanglesKeepTheRestOfTheFieldWithKindAndFormat)
{
    DoubleField f = FieldFrom(9, 8, [](int x, int y) { return std::sin(x * 1.3 + y); },
                              KIND_PHASE);
    f.SetFormat("%.3f");
    const std::vector<double> before = ValuesOf(f);
    DoubleField r = f.ConvolveRect(Ones(3, 3), 2, 3, 5, 4, 0, false, 2, nullptr);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(KIND_PHASE, r.kind);
    EXPECT_STREQ("%.3f", r.GetFormat());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            if (!inside) {
                EXPECT_EQ(f.rows[y][x], r.rows[y][x]) << x << "," << y;
            }
        }
    // The mean of nine values of the middle pixel, twice.
    EXPECT_NE(f.rows[4][4], r.rows[4][4]);
    EXPECT_EQ(before, ValuesOf(f));

    DoubleField whole = f.MedianFilter(3, 3, 1, nullptr);
    EXPECT_EQ(KIND_PHASE, whole.kind);
    EXPECT_STREQ("%.3f", whole.GetFormat());
    EXPECT_EQ(f.rows[0][5], whole.rows[0][5]);  // the border strip
}

TEST_F(DoubleFilters, TheFieldFilteredIsNeverChanged)
{
    // NaNs of both signs, infinities and the extreme finite values, with
    // one pass and several, and with an abort in the middle.
    DoubleField f = FieldFrom(12, 10, [](int x, int y) { return std::cos(0.7 * x - 0.4 * y); },
                              KIND_PHASE_MOD_2PI);
    f.rows[2][3] = theInvalidValue;
    f.rows[5][5] = theIndefiniteValue;
    f.rows[7][2] = DBL_MAX;
    f.rows[3][8] = -DBL_MAX;
    f.rows[8][9] = thePlusInfinity;
    f.rows[1][6] = theMinusInfinity;
    const std::vector<uint64_t> before = BitsOf(f);
    FilterKernel ones = Ones(3, 3);
    for (int repeat : {1, 3}) {
        for (int abortAt : {0, 2}) {
            Recorder recorder(abortAt);
            ProgressFrame** p = recorder.Handle();
            f.Convolve(ones, 0, false, repeat, p);
            f.ConvolveValid(ones, 0, false, repeat, false, 0, p);
            f.MedianFilter(3, 3, repeat, p);
            f.MedianFilter(5, 3, repeat, p);
            f.MedianFilterValid(3, 3, repeat, false, 0, p);
            f.SelectiveMedian(3, 0.5, 0, repeat, p);
            f.AdaptiveMedian(3, 2.5, 1, 0.5, 0, 0, repeat, p);
            f.SelectiveSmoothing(3, 0.5, 0, 0, p);
            f.SubstituteInvalidMean(ones, repeat, 0, p);
            f.SubstituteInvalidMedian(3, 3, repeat, 0, p);
            f.TrigonometricFilter(ones, repeat, true, 0, true, true, p);
            EXPECT_EQ(before, BitsOf(f)) << repeat << " " << abortAt;
        }
    }
}

TEST_F(DoubleFilters, ExtremeValuesAndInfinitiesSurviveTheMediansAndSubstitutions)
{
    // A field of +DBL_MAX filters to +DBL_MAX, not to an invalid value.
    DoubleField top(DBL_MAX, 5, 5);
    DoubleField median = top.MedianFilter(3, 3, 1, nullptr);
    EXPECT_EQ(DBL_MAX, median.rows[2][2]);
    DoubleField selective = top.SelectiveMedian(3, 1.0, 0, 2, nullptr);
    EXPECT_EQ(DBL_MAX, selective.rows[2][2]);

    // An infinity with too few finite neighbours stays that infinity,
    // also in the border strip; a NaN stays invalid.
    DoubleField f = FieldFrom(5, 5, [](int x, int y) { return x + 5.0 * y; });
    f.rows[2][2] = thePlusInfinity;
    f.rows[2][0] = theMinusInfinity;
    f.rows[1][2] = theInvalidValue;
    FilterKernel ones = Ones(3, 3);
    for (int repeat : {1, 2}) {
        DoubleField mean = f.SubstituteInvalidMean(ones, repeat, 9, nullptr);
        DoubleField med = f.SubstituteInvalidMedian(3, 3, repeat, 9, nullptr);
        for (DoubleField* r : {&mean, &med}) {
            ASSERT_FALSE(r->IsEmpty());
            EXPECT_EQ(thePlusInfinity, r->rows[2][2]);
            EXPECT_EQ(theMinusInfinity, r->rows[2][0]);
            EXPECT_EQ(Bits(theInvalidValue), Bits(r->rows[1][2]));
        }
    }
    // With enough finite neighbours the infinity is replaced.
    DoubleField filled = f.SubstituteInvalidMedian(3, 3, 1, 5, nullptr);
    EXPECT_EQ(13.0, filled.rows[2][2]);  // 6 8 11 13 16 17 18 and the two invalid
    EXPECT_EQ(6.0, filled.rows[1][2]);  // 1 2 3 6 8 11 13
}

TEST_F(DoubleFilters, TheSubstitutionByTheMeanNamesItsRefusal)
{
    DoubleField f(1.0, 6, 6);
    {
        ProtocolCapture protocol;
        EXPECT_TRUE(f.SubstituteInvalidMeanRect(FilterKernel(), 0, 0, 6, 6, 1, 0, nullptr)
                        .IsEmpty());
        EXPECT_EQ("\n Kernel error\n Input Check Error", protocol.text());
    }
    {
        ProtocolCapture protocol;
        EXPECT_TRUE(f.SubstituteInvalidMean(Ones(3, 3), 0, 0, nullptr).IsEmpty());
        EXPECT_EQ("\n Input Check Error", protocol.text());
    }
    {
        ProtocolCapture protocol;
        f.rows[3][3] = theInvalidValue;
        DoubleField r = f.SubstituteInvalidMean(Ones(3, 3), 1, 0, nullptr);
        EXPECT_EQ(1.0, r.rows[3][3]);
        EXPECT_EQ("", protocol.text());
    }
}

namespace {

// Runs in a child process whose address space ends 1.5 fields above what
// it uses: the output of a filter fits, but not the output together with
// the working copy of several passes, nor with the sorted window of a wide
// median.  Both must give no result, where a field of zeros or an
// unchanged copy would pass for one.  Exit code 0 when the filter gave a
// result, 1 when it gave none, 64 when the limit could not be set.
int FilterWithLittleMemory(const std::function<DoubleField&(const DoubleField&)>& filter)
{
    DoubleField f = FieldFrom(1001, 1001, [](int x, int y) { return double(x ^ y); });
    const rlim_t field = rlim_t(1001) * 1001 * sizeof(double);
    if (!LimitAddressSpace(field + field / 2))
        return 64;
    return filter(f).IsEmpty() ? 1 : 0;
}

} // namespace

TEST_F(DoubleFilters, WithoutMemoryForTheFilterThereIsNoResult)
{
    auto severalPasses = [](const DoubleField& f) -> DoubleField& {
        return f.Convolve(Ones(3, 3), 0, false, 2, nullptr);
    };
    auto wideMedian = [](const DoubleField& f) -> DoubleField& {
        return f.SelectiveMedian(601, 1.0, 0, 1, nullptr);
    };
    auto onePass = [](const DoubleField& f) -> DoubleField& {
        return f.Convolve(Ones(3, 3), 0, false, 1, nullptr);
    };
    EXPECT_EXIT(_exit(FilterWithLittleMemory(severalPasses)), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(_exit(FilterWithLittleMemory(wideMedian)), ::testing::ExitedWithCode(1), "");
    // The limit leaves room for a filter that needs only its output.
    EXPECT_EXIT(_exit(FilterWithLittleMemory(onePass)), ::testing::ExitedWithCode(0), "");
}

TEST_F(DoubleFilters, TrigonometricFilterFollowsThePhaseAcrossTheJump)
{
    // A linear phase that wraps several times: the mean of the sines and
    // cosines of a symmetric window points along its centre's phase, so
    // the filter gives the phase back where the six convolutions of a pass
    // see no border strip (seven pixels in) and on the strip itself, where
    // a plain mean of the phase smears the jumps.
    auto ramp = [](int x, int y) { return Wrapped(0.45 * x + 0.2 * y - 2.0); };
    const int W = 40, H = 18;
    DoubleField f = FieldFrom(W, H, ramp, KIND_PHASE_MOD_2PI);
    FilterKernel ones = Ones(3, 3);
    DoubleField r = f.TrigonometricFilter(ones, 1, false, 0, false, false, nullptr);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, r.kind);
    // The same from the static result, which the filter's own steps fill.
    f.Copy();
    DoubleField again = DoubleField::Result().TrigonometricFilter(ones, 1, false, 0, false,
                                                                  false, nullptr);
    EXPECT_EQ(ValuesOf(r), ValuesOf(again));
    DoubleField plain = f.Convolve(ones, 0, false, 6, nullptr);
    bool smeared = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            EXPECT_LE(std::fabs(r.rows[y][x]), kPi);
            bool strip = x == 0 || y == 0 || x == W - 1 || y == H - 1;
            bool far = x >= 7 && y >= 7 && x < W - 7 && y < H - 7;
            if (strip || far) {
                EXPECT_LT(AngleDistance(ramp(x, y), r.rows[y][x]), 1e-9) << x << "," << y;
            }
            if (far)
                smeared = smeared || AngleDistance(ramp(x, y), plain.rows[y][x]) > 1.0;
        }
    EXPECT_TRUE(smeared);

    // Values jumping from 3.1 to -3.1 stay near the jump, not near 0.
    DoubleField jump = FieldFrom(6, 5, [](int x, int) { return x < 3 ? 3.1 : -3.1; },
                                 KIND_PHASE_MOD_2PI);
    DoubleField j = jump.TrigonometricFilter(Ones(3, 3), 1, false, 0, false, false, nullptr);
    EXPECT_GT(std::fabs(j.rows[2][2]), 3.0);
    EXPECT_GT(std::fabs(j.rows[2][3]), 3.0);
}

TEST_F(DoubleFilters, TrigonometricFilterTurnsWithAConstantPhaseOffset)
{
    // Noisy phase: filtering the phase shifted by c gives the filtered
    // phase shifted by c.
    auto noisy = [](int x, int y) { return Wrapped(0.3 * x - 0.5 * y + std::sin(7.7 * x * y)); };
    DoubleField f = FieldFrom(15, 11, noisy, KIND_PHASE_MOD_2PI);
    FilterKernel gauss = theBuiltinKernels(5)->Copy();
    DoubleField r = f.TrigonometricFilterRect(gauss, 1, 2, 12, 8, 3, false, 0, false, false,
                                              nullptr);
    for (double c : {0.9, -2.5, 3.1}) {
        DoubleField g = FieldFrom(15, 11, [&](int x, int y) { return Wrapped(noisy(x, y) + c); },
                                  KIND_PHASE_MOD_2PI);
        DoubleField s = g.TrigonometricFilterRect(gauss, 1, 2, 12, 8, 3, false, 0, false, false,
                                                  nullptr);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 15; ++x)
                EXPECT_LT(AngleDistance(s.rows[y][x], r.rows[y][x] + c), 1e-9) << x << "," << y;
    }
}

TEST_F(DoubleFilters, TrigonometricFilterGivesTheSameBitsOnOneTwoAndSevenThreads)
{
    // Odd sizes, a rectangle short of the edges, invalid pixels, both the
    // valid-value convolution and the median.
    auto noisy = [](int x, int y) { return Wrapped(0.3 * x - 0.5 * y + std::sin(7.7 * x * y)); };
    DoubleField f = FieldFrom(61, 37, noisy, KIND_PHASE_MOD_2PI);
    f.rows[10][10] = f.rows[20][33] = theInvalidValue;
    FilterKernel ones = Ones(5, 3);
    FilterKernel median = Ones(3, 3);
    median.SetFactor(DBL_MAX, 1.0);
    for (const FilterKernel* kernel : {&ones, &median}) {
        const std::vector<uint64_t> one = ExpectOnMoreThreads(
            [&] {
                return BitsOf(f.TrigonometricFilterRect(*kernel, 2, 3, 55, 31, 2, true, 2, true,
                                                        false, nullptr));
            },
            [](const std::vector<uint64_t>& one, const std::vector<uint64_t>& many, int threads) {
                EXPECT_EQ(one, many) << threads << " threads";
            });
        EXPECT_EQ(size_t(61 * 37), one.size());
    }
}

TEST_F(DoubleFilters, TrigonometricFilterWithInvalidValuesAndTheMedian)
{
    // Two passes of six convolutions reach 12 pixels: (3, 3) lies beyond
    // the reach of the invalid pixel at (20, 20).
    auto ramp = [](int x, int y) { return Wrapped(0.4 * x + 0.3 * y); };
    DoubleField clean = FieldFrom(31, 31, ramp, KIND_PHASE_MOD_2PI);
    DoubleField f = FieldFrom(31, 31, ramp, KIND_PHASE_MOD_2PI);
    f.rows[20][20] = theInvalidValue;
    FilterKernel ones = Ones(3, 3);
    // Without the valid-value forms the invalid pixel spreads; with them
    // and keepInvalid it stays alone; filling on the last pass fills it.
    DoubleField spread = f.TrigonometricFilter(ones, 1, false, 0, false, false, nullptr);
    EXPECT_TRUE(std::isnan(spread.rows[19][19]));
    DoubleField kept = f.TrigonometricFilter(ones, 2, true, 0, true, false, nullptr);
    EXPECT_TRUE(std::isnan(kept.rows[20][20]));
    EXPECT_FALSE(std::isnan(kept.rows[19][19]));
    DoubleField reference = clean.TrigonometricFilter(ones, 2, true, 0, true, false, nullptr);
    EXPECT_EQ(reference.rows[3][3], kept.rows[3][3]);
    DoubleField filled = f.TrigonometricFilter(ones, 2, true, 0, true, true, nullptr);
    EXPECT_LT(AngleDistance(filled.rows[20][20], ramp(20, 20)), 0.1);

    // A factor of DBL_MAX asks for the median: a single spike goes.
    DoubleField spike = FieldFrom(7, 7, [](int, int) { return 1.0; }, KIND_PHASE_MOD_2PI);
    spike.rows[3][3] = -2.0;
    FilterKernel median = Ones(3, 3);
    median.SetFactor(DBL_MAX, 1.0);
    DoubleField m = spike.TrigonometricFilter(median, 1, false, 0, false, false, nullptr);
    EXPECT_NEAR(1.0, m.rows[3][3], 1e-12);
    // A median window of one pixel cannot be made: no result.
    FilterKernel single(1u, 1u);
    single.SetFactor(DBL_MAX, 1.0);
    EXPECT_TRUE(spike.TrigonometricFilter(single, 1, false, 0, false, false, nullptr).IsEmpty());
}

TEST_F(DoubleFilters, TrigonometricFilterReportsFourStepsAPass)
{
    DoubleField f = FieldFrom(8, 8, [](int x, int) { return 0.1 * x; }, KIND_PHASE_MOD_2PI);
    {
        Recorder recorder;
        ASSERT_FALSE(
            f.TrigonometricFilter(Ones(3, 3), 2, false, 0, false, false, recorder.Handle())
                .IsEmpty());
        // 12.5 % a step, rounded; the finish is recorded negative.
        EXPECT_EQ((std::vector<int>{13, 25, 38, 50, 63, 75, 88, 100, -100}), recorder.percents());
    }
    {
        // Stopped after the first pass: its phase is the result.
        Recorder recorder(5);
        DoubleField once = f.TrigonometricFilter(Ones(3, 3), 1, false, 0, false, false, nullptr);
        DoubleField r =
            f.TrigonometricFilter(Ones(3, 3), 3, false, 0, false, false, recorder.Handle());
        EXPECT_EQ(5u, recorder.percents().size());
        EXPECT_EQ(ValuesOf(once), ValuesOf(r));
    }
}

TEST_F(DoubleFilters, MediansAndSelectiveFilters)
{
    // Salt and pepper on a step: gone; the step stays.
    DoubleField f = FieldFrom(12, 10, [](int x, int y) {
        double v = x < 6 ? -1.0 : 2.0;
        return (x * 5 + y * 3) % 13 == 0 ? v + 40.0 : v;
    });
    DoubleField m = f.MedianFilter(3, 3, 1, nullptr);
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 11; ++x)
            EXPECT_EQ(x < 6 ? -1.0 : 2.0, m.rows[y][x]) << x << "," << y;
    DoubleField s = f.SelectiveMedian(3, 1.0, 0, 1, nullptr);
    EXPECT_EQ(39.0, f.rows[1][2]);
    EXPECT_EQ(-1.0, s.rows[1][2]);  // a lone spike lies outside the middle half
    DoubleField smooth = f.SelectiveSmoothing(3, 1.0, 0, 0, nullptr);
    EXPECT_EQ(-1.0, smooth.rows[4][2]);
    EXPECT_EQ(39.0, smooth.rows[2][4]);  // a spike has no neighbour within the limit

    // Adaptive median of phase keeps its kind.
    DoubleField phase = FieldFrom(7, 7, [](int x, int y) { return Wrapped(0.6 * x + 0.1 * y); },
                                  KIND_PHASE_MOD_2PI);
    DoubleField a = phase.AdaptiveMedian(3, 2.5, 1.0, 0.5, 0, 0.0, 1, nullptr);
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_EQ(KIND_PHASE_MOD_2PI, a.kind);
}
