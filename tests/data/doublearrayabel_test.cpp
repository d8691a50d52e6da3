/*
 * Tests the two Abel entries of DoubleArray, the f-interpolation count search and the Fourier
 * order search, by comparing them with runs of their kernels. Protocol text is collected in
 * theProtocol, and progress calls in thePercents through the Record hook; SetUp clears both, and
 * TearDown detaches the hooks and resets the scripted abort. Input profiles come from Disc. For
 * each search, the chosen count or order range must be the one with the smallest chi, found in the
 * same order as the test's own kernel loop, and its outputs must match a rerun exactly.
 */
#include "data/doublearray.h"

#include "base/floatingpoint.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "processing/oned/abel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Every protocol text written during a test, appended in order.
std::string theProtocol;
// The percent of each progress call, with finishing calls negated, so a closing 100 is stored as
// -100.
std::vector<int> thePercents;

// Records the percentages of every Progress call (finishing calls negated)
// and answers as the headless window does.
int Record(ProgressFrame** handle, const char*, int mode, int percent, int, const char* const*)
{
    thePercents.push_back(IsProgressFinish(mode) ? -percent : percent);
    *handle = reinterpret_cast<ProgressFrame*>(&thePercents);
    return IsProgressFinish(mode);
}

class AbelEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        theProtocol.clear();
        thePercents.clear();
        // The sink appends each text to theProtocol and ignores its other arguments.
        SetProtocolSink([](const char*, const char* text, size_t) { theProtocol += text; });
    }
    void TearDown() override
    {
        SetProtocolSink(nullptr);
        SetProgressImpl(nullptr);
        // The protocol sink, the progress hook and the scripted abort are all reset, so none of
        // them carries into the next test.
        ScriptProgressAbort(-1);
    }

    // Abel integral data of a disc of radius R and height 1 (projection
    // 2 sqrt(R^2 - y^2)) plus a little ripple, centre at left + R, with
    // extra samples right of the mirror image.
    static DoubleArray Disc(int left, int R, int extra)
    {
        // Disc(2, 30, 3) has 2 + 61 + 3 = 66 samples with the centre at index 32, the values the
        // refusal cases use.
        DoubleArray a(left + 2 * R + 1 + extra, true);
        for (int x = 0; x < a.length; ++x) {
            double y = std::fabs(double(x - left - R));
            // Outside the radius, both in the left margin and in the extra samples, the value is
            // 0.
            a.items[x] = y < R ? 2 * std::sqrt(double(R) * R - y * y) + 0.05 * std::sin(y) : 0.0;
        }
        a.kind = KIND_ABEL_INTEGRAL;
        a.SetFormat("%.4f");
        return a;
    }
};

struct Outputs {
    // Each output starts at a distinct marker value (arrays of 3.0 and 4.0, counts -5 and -6, chi
    // -7, curvature -8), so a refused call can be shown to leave them untouched.
    DoubleArray trans{3.0, 3}, dev{4.0, 3};
    int a = -5, b = -6;
    double chi = -7, curvature = -8;
};

} // namespace

TEST_F(AbelEntries, RefusedArgumentsLeaveEverythingAndCloseTheProgress)
{
    DoubleArray d = Disc(2, 30, 3);
    DoubleArray wrongKind = Disc(2, 30, 3);
    wrongKind.kind = KIND_1D_DATA;
    DoubleArray empty;
    empty.kind = KIND_ABEL_INTEGRAL;
    // Each case gives its arguments and whether each method refuses them. Order 1 as the minimum
    // and hi = R + 1 = 31 are refused only by the f-interpolation, while hi = R = 30 is accepted
    // by both.
    struct Case {
        const char* what;
        const DoubleArray* a;
        int left, centre, lo, hi;
        bool fi, fo;  // refused by the f-interpolation, by the Fourier method
    } cases[] = {
        {"empty", &empty, 0, 0, 2, 2, true, true},
        {"kind", &wrongKind, 2, 32, 2, 3, true, true},
        {"left < 0", &d, -1, 32, 2, 3, true, true},
        {"left > centre", &d, 33, 32, 2, 3, true, true},
        {"centre at the end", &d, 2, d.length, 2, 3, true, true},
        {"lo too small", &d, 2, 32, 1, 3, true, false},
        {"negative order", &d, 2, 32, -1, 3, true, true},
        {"lo > hi", &d, 2, 32, 4, 3, true, true},
        {"count R", &d, 2, 32, 2, 30, false, false},
        {"count R + 1", &d, 2, 32, 2, 31, true, false},
        {"order 40 beyond R", &d, 20, 32, 0, 40, true, true},
        {"order 41", &d, 2, 32, 2, 41, true, true},
        {"left = centre", &d, 32, 32, 2, 2, true, true},
    };
    for (const Case& c : cases) {
        for (bool fourier : {false, true}) {
            Outputs o;
            SetProgressImpl(&Record);
            thePercents.clear();
            // Each call starts with an open frame, so closing it is tested for refused calls as
            // well.
            ProgressFrame* frame = reinterpret_cast<ProgressFrame*>(&o);  // a window is up
            DoubleArray& r =
                fourier ? c.a->AbelFourier(c.left, c.centre, c.lo, c.hi, false, &frame, o.trans,
                                           o.dev, &o.a, &o.b, &o.chi, &o.curvature)
                        : c.a->AbelFInterpolation(c.left, c.centre, c.lo, c.hi, &frame, o.trans,
                                                  o.dev, &o.a, &o.chi, &o.curvature);
            bool refused = fourier ? c.fo : c.fi;
            EXPECT_EQ(refused, r.IsEmpty()) << c.what << " " << fourier;
            ASSERT_FALSE(thePercents.empty()) << c.what;
            EXPECT_EQ(-100, thePercents.back()) << c.what << " " << fourier;
            // A refused call writes none of its outputs.
            if (refused) {
                EXPECT_EQ(3, o.trans.length);
                EXPECT_EQ(3.0, o.trans.items[0]);
                EXPECT_EQ(4.0, o.dev.items[0]);
                EXPECT_EQ(-5, o.a);
                EXPECT_EQ(-7.0, o.chi);
            }
        }
    }
}

TEST_F(AbelEntries, FourierOrdersBeyondTheIndependentPointsAreRefusedWithAMessage)
{
    // A Gaussian over 41 samples: 21 independent points from the boundary
    // to the axis.  More orders would fit the points to rounding and swing
    // far from the profile between them.
    const int left = 3, R = 20, centre = left + R;
    const double sigma = 5;
    // Only samples left + 1 to centre + R - 1 are given the Gaussian here; the samples at left and
    // at centre + R are not set.
    DoubleArray g(centre + R + 1, true);
    for (int x = left + 1; x < centre + R; ++x)
        g.items[x] = std::sqrt(M_PI) * sigma * std::exp(-std::pow((x - centre) / sigma, 2));
    g.kind = KIND_ABEL_INTEGRAL;
    // The order count is hi - lo + 1, compared with R + 1 = 21 points. 1..30 gives 30, 0..40 gives
    // 41 and 0..21 gives 22, all refused, while 1..21 and 20..40 give exactly 21 and are run.
    struct Case {
        int lo, hi;
        const char* protocol;  // empty when accepted
    } cases[] = {
        {1, 30, "\nToo Many Orders for the Fourier Method: 30 Orders for 21 Independent Points"},
        {0, 40, "\nToo Many Orders for the Fourier Method: 41 Orders for 21 Independent Points"},
        {0, 21, "\nToo Many Orders for the Fourier Method: 22 Orders for 21 Independent Points"},
        {1, 21, ""},
        {20, 40, ""},
    };
    for (const Case& c : cases) {
        // The limit applies both with and without the range search.
        for (bool search : {false, true}) {
            Outputs o;
            theProtocol.clear();
            DoubleArray r = g.AbelFourier(left, centre, c.lo, c.hi, search, nullptr, o.trans,
                                          o.dev, &o.a, &o.b, &o.chi, &o.curvature);
            const bool refused = *c.protocol != 0;
            EXPECT_EQ(refused, r.IsEmpty()) << c.lo << ".." << c.hi;
            EXPECT_EQ(c.protocol, theProtocol) << c.lo << ".." << c.hi;
            if (refused) {
                EXPECT_EQ(-7.0, o.chi) << c.lo << ".." << c.hi;
            }
        }
    }
}

TEST_F(AbelEntries, FInterpolationResultsAndPercentages)
{
    const int left = 4, R = 40, centre = left + R;
    DoubleArray d = Disc(left, R, 5);
    Outputs o;
    SetProgressImpl(&Record);
    ProgressFrame* frame = nullptr;
    DoubleArray rec = d.AbelFInterpolation(left, centre, 2, 6, &frame, o.trans, o.dev, &o.a,
                                           &o.chi, &o.curvature);
    ASSERT_FALSE(rec.IsEmpty());
    // Counts 2 to 6 are five runs, reported as 0, 25, 50, 75 and 100 percent before the finishing
    // call.
    EXPECT_EQ((std::vector<int>{0, 25, 50, 75, 100, -100}), thePercents);
    EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, rec.kind);
    EXPECT_EQ(KIND_ABEL_INTEGRAL, o.trans.kind);
    EXPECT_EQ(KIND_ABEL_INTEGRAL, o.dev.kind);
    // All three outputs span the reconstructed interval of 2R + 1 = 81 samples and take the
    // input's format.
    for (const DoubleArray* a : {&rec, &o.trans, &o.dev}) {
        EXPECT_EQ(2 * R + 1, a->length);
        EXPECT_STREQ("%.4f", a->GetFormat());
    }

    // The best count is the one of the smallest chi, run once more.
    std::vector<double> r(2 * R + 1), t(2 * R + 1), v(2 * R + 1);
    double best = DBL_MAX, chi, bend;
    int bestN = 0;
    // A strict less-than keeps the first of equal chi values, matching the entry.
    for (int n = 2; n <= 6; ++n) {
        AbelFInterpolationKernel(r.data(), d.items, left, centre, n, t.data(), v.data(), &chi, &bend);
        if (chi < best)
            best = chi, bestN = n;
    }
    EXPECT_EQ(bestN, o.a);
    // Rerunning the best count gives the exact values the entry must report.
    AbelFInterpolationKernel(r.data(), d.items, left, centre, bestN, t.data(), v.data(), &chi, &bend);
    EXPECT_EQ(chi, o.chi);
    EXPECT_EQ(bend, o.curvature);
    for (int i = 0; i <= 2 * R; ++i) {
        EXPECT_EQ(r[size_t(i)], rec.items[i]);
        EXPECT_EQ(t[size_t(i)], o.trans.items[i]);
    }
    // A disc of height 1 away from the boundary.
    EXPECT_NEAR(1.0, rec.items[R], 0.05);

    // One count: 100 % at once.
    thePercents.clear();
    d.AbelFInterpolation(left, centre, 5, 5, &frame, o.trans, o.dev, &o.a, &o.chi, &o.curvature);
    EXPECT_EQ((std::vector<int>{100, -100}), thePercents);
    EXPECT_EQ(5, o.a);
}

TEST_F(AbelEntries, SamplesRightOfTheCentreAreNeverRead)
{
    const int left = 3, R = 30, centre = left + R;
    DoubleArray d = Disc(left, R, 4), other = Disc(left, R, 4);
    // Samples beyond the centre become NaN in the copy; equal results show they are never read.
    for (int x = centre + 1; x < other.length; ++x)
        other.items[x] = std::nan("");
    for (bool fourier : {false, true}) {
        Outputs o1, o2;
        auto run = [&](const DoubleArray& a, Outputs& o) {
            DoubleArray& r = fourier ? a.AbelFourier(left, centre, 1, 6, false, nullptr, o.trans,
                                                     o.dev, &o.a, &o.b, &o.chi, &o.curvature)
                                     : a.AbelFInterpolation(left, centre, 4, 4, nullptr, o.trans,
                                                            o.dev, &o.a, &o.chi, &o.curvature);
            // r is taken into a new array before the second run overwrites it.
            return DoubleArray(r);
        };
        DoubleArray r1 = run(d, o1), r2 = run(other, o2);
        ASSERT_FALSE(r2.IsEmpty());
        for (int i = 0; i <= 2 * R; ++i) {
            EXPECT_EQ(r1.items[i], r2.items[i]) << i;
            EXPECT_EQ(o1.dev.items[i], o2.dev.items[i]) << i;
            // The reconstruction is mirror-symmetric about index R.
            EXPECT_EQ(r2.items[i], r2.items[2 * R - i]) << i;
        }
        EXPECT_EQ(o1.chi, o2.chi);
        // At the left boundary, the transform is 0 and the deviation equals the input sample at
        // left.
        EXPECT_EQ(0.0, o2.trans.items[0]);
        EXPECT_EQ(d.items[left], o2.dev.items[0]);
    }
}

TEST_F(AbelEntries, NaNNeverWinsAndTiesKeepTheFirst)
{
    const int left = 0, R = 30, centre = R;
    DoubleArray d = Disc(left, R, 0);
    // With one NaN sample, chi ends up NaN. NaN is never less than anything, so the first count
    // tried, 3, is kept.
    d.items[10] = std::nan("");
    Outputs o;
    DoubleArray r = d.AbelFInterpolation(left, centre, 3, 7, nullptr, o.trans, o.dev, &o.a,
                                         &o.chi, &o.curvature);
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_EQ(3, o.a);
    EXPECT_TRUE(std::isnan(o.chi));

    // Zero data fit every order range with chi 0: the first range tried,
    // the highest maximum with the lowest minimum, stays.
    DoubleArray zero = Disc(left, R, 0);
    zero.Fill(0.0);
    SetProgressImpl(&Record);
    ProgressFrame* frame = nullptr;
    r = zero.AbelFourier(left, centre, 2, 6, true, &frame, o.trans, o.dev, &o.a, &o.b, &o.chi,
                         &o.curvature);
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_EQ(2, o.a);
    EXPECT_EQ(6, o.b);
    EXPECT_EQ(0.0, o.chi);
    EXPECT_EQ((std::vector<int>{0, 25, 50, 75, 100, -100}), thePercents);
}

TEST_F(AbelEntries, FourierSearchFindsTheBestRange)
{
    const int left = 1, R = 40, centre = left + R;
    DoubleArray d = Disc(left, R, 2);
    Outputs o;
    DoubleArray r = d.AbelFourier(left, centre, 1, 4, true, nullptr, o.trans, o.dev, &o.a, &o.b,
                                  &o.chi, &o.curvature);
    ASSERT_FALSE(r.IsEmpty());
    std::vector<double> a(2 * R + 1), t(2 * R + 1), v(2 * R + 1);
    double best = DBL_MAX, chi, bend;
    int lo = 0, hi = 0;
    // This follows the search order the entry uses: maxima from highest down, and for each maximum
    // the minima upward. A strict less-than keeps the first of any ties.
    for (int h = 4; h >= 1; --h)
        for (int l = 1; l <= h; ++l) {
            AbelFourierKernel(a.data(), d.items, left, centre, l, h, t.data(), v.data(), &chi, &bend);
            if (chi < best)
                best = chi, lo = l, hi = h;
        }
    EXPECT_EQ(lo, o.a);
    EXPECT_EQ(hi, o.b);
    EXPECT_EQ(best, o.chi);
    // Without the search one fit with the orders given.
    r = d.AbelFourier(left, centre, 2, 3, false, nullptr, o.trans, o.dev, &o.a, &o.b, &o.chi,
                      &o.curvature);
    EXPECT_EQ(2, o.a);
    EXPECT_EQ(3, o.b);
    EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, r.kind);
}

TEST_F(AbelEntries, AbortedCountSearchKeepsTheBestSoFar)
{
    const int left = 0, R = 60, centre = R;
    DoubleArray d = Disc(left, R, 0);
    // chi of every count, to know which is best among the first ones.
    std::vector<double> a(2 * R + 1), t(2 * R + 1), v(2 * R + 1), chis(13, 0.0);
    double bend;
    // chi for every count from 2 to 12, stored at the index of its count.
    for (int n = 2; n <= 12; ++n)
        AbelFInterpolationKernel(a.data(), d.items, left, centre, n, t.data(), v.data(),
                                 &chis[size_t(n)], &bend);
    int bestOfFirst = 2;
    for (int n = 3; n <= 4; ++n)
        if (chis[size_t(n)] < chis[size_t(bestOfFirst)])
            bestOfFirst = n;

    ScriptProgressAbort(3);  // counts 2, 3, 4 run, the press ends the search at 5
    ProgressFrame* frame = nullptr;
    Outputs o;
    DoubleArray r = d.AbelFInterpolation(left, centre, 2, 12, &frame, o.trans, o.dev, &o.a,
                                         &o.chi, &o.curvature);
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(bestOfFirst, o.a);
    EXPECT_EQ(chis[size_t(bestOfFirst)], o.chi);
    // Eleven counts make ten steps, so an abort during count 5 reports (5 - 2) * 10 = 30 percent.
    EXPECT_EQ("\nCalculation Aborted (30%)", theProtocol);  // closed once, by the abort
    // Closing the window on abort also nulls the caller's frame.
    EXPECT_EQ(nullptr, frame);
}
