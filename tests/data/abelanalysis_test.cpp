/*
 * Checks the entry DoubleArray::AbelAnalysis against the kernels it is built on. The analysis runs
 * the Fourier method for orders 1..maxOrder and the f-interpolation for 2..maxCount cubic pieces.
 * It stores each reconstruction, its chi, curvature and change from the previous run, and fills a
 * table of squared changes between every pair of methods. A fake progress window and a protocol
 * sink catch everything the analysis reports, and Block rebuilds the expected protocol from the
 * returned table. Further tests cover the smallest sizes, zero and tiny data, refused arguments
 * and an abort part way through.
 */
#include "data/doublearray.h"

#include "base/floatingpoint.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "processing/oned/abel.h"
#include "processing/oned/abelanalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Collects all protocol text. SetUp clears it and installs the sink that appends to it.
std::string theProtocol;

// One progress call: its mode, its percentage and the text lines it showed.
struct Report {
    int mode, percent;
    std::vector<std::string> lines;
};
std::vector<Report> theReports;

// Fake progress window. It records each call and sets the handle to a non-null address, as if a
// window had opened. It answers with IsProgressFinish for the mode.
int Record(ProgressFrame** handle, const char*, int mode, int percent, int count,
           const char* const* lines)
{
    // Copies the count line pointers into strings, so the record outlives the caller's buffers.
    theReports.push_back(Report{mode, percent, std::vector<std::string>(lines, lines + count)});
    *handle = reinterpret_cast<ProgressFrame*>(&theReports);
    return IsProgressFinish(mode);
}

// HUGE_VAL, which is +infinity here. Slots with no run, or with no previous run, hold it or its
// negation.
const double kInf = HUGE_VAL;

// Everything the analysis hands back.
struct Analysis {
    // fourier rows are indexed by order and fint rows by piece count. The table has a row for each
    // order and a column for each count.
    DoubleField fourier, fint, table;
    DoubleArray chiF, chiI, curvatureF, curvatureI, changeF, changeI;
    // Returns the entry's result, which these tests expect to be 1 on success and 0 on refusal.
    int Run(const DoubleArray& data, int left, int centre, int maxOrder, int maxCount,
            ProgressFrame** progress)
    {
        return data.AbelAnalysis(left, centre, maxOrder, maxCount, fourier, fint, chiF, chiI,
                                 curvatureF, curvatureI, changeF, changeI, table, progress);
    }
};

class AbelAnalysisEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        theProtocol.clear();
        theReports.clear();
        // Capture-free lambda appending every piece of text. Any extra or missing line therefore
        // shows up in the string compares.
        SetProtocolSink([](const char*, const char* text, size_t) { theProtocol += text; });
    }
    // Resets the global sink, progress and scripted abort, so that no test's settings reach the
    // next one.
    void TearDown() override
    {
        SetProtocolSink(nullptr);
        SetProgressImpl(nullptr);
        ScriptProgressAbort(-1);
    }

    // A disc of radius R and height 1 with a ripple, centre at left + R.
    static DoubleArray Disc(int left, int R, int extra)
    {
        // left + 2R + 1 samples span the disc. extra adds zero samples after it, so the centre is
        // not the last sample.
        DoubleArray a(left + 2 * R + 1 + extra, true);
        for (int x = 0; x < a.length; ++x) {
            double y = std::fabs(double(x - left - R));
            // Chord length of a unit-height disc plus a ripple, and 0 outside. For R = 30 on the
            // axis, y = 0 gives 60 + 0.3 = 60.3.
            a.items[x] = y < R ? 2 * std::sqrt(double(R) * R - y * y) + 0.3 * std::cos(y / 3) : 0.0;
        }
        a.kind = KIND_ABEL_INTEGRAL;
        return a;
    }

    // The protocol block for records made from the comparison table.
    static std::string Block(const DoubleField& table, int maxOrder, int maxCount)
    {
        // One record per compared pair (order o, count n). For maxOrder 3 and maxCount 4 that
        // makes 3 * 3 = 9 records.
        std::vector<analysisRecord> records;
        for (int o = 1; o <= maxOrder; ++o)
            for (int n = 2; n <= maxCount; ++n)
                records.push_back(analysisRecord{table.rows[o][n], o, n});
        // Shell's method, whose order of ties the oned tests check.
        SortDeviations(int(records.size()), records.data());
        // Header text the analysis writes before the sorted list.
        std::string text = "\nAbel Analysis\n\nCalculation ready - now evaluating results ..."
                           "\n Sorted\n Sorted Deviations of results from both methods:";
        char line[160];
        // At most nine lines are printed, however many records exist.
        for (size_t k = 0; k < records.size() && k < 9; ++k) {
            snprintf(line, sizeof line, "\n   %d.:  %g   poly = %3d, ord = %3d", int(k + 1),
                     records[k].deviation, records[k].count, records[k].order);
            text += line;
            // Each later line shows how far above the smallest deviation it lies, in percent. This
            // is skipped when the smallest deviation is 0, which avoids dividing by zero.
            double d1 = records[0].deviation;
            if (k > 0 && d1 != 0) {
                snprintf(line, sizeof line, "  (+%.1f%%)", (records[k].deviation - d1) * 100 / d1);
                text += line;
            }
        }
        return text;
    }
};

} // namespace

TEST_F(AbelAnalysisEntry, BothSeriesTheirMeasuresAndTheComparison)
{
    // The centre is left + R. The reconstruction spans the W = 2R + 1 samples from left to the
    // mirror image of left.
    const int left = 2, R = 30, centre = left + R, W = 2 * R + 1;
    const int maxOrder = 3, maxCount = 4;
    DoubleArray d = Disc(left, R, 3);
    Analysis a;
    SetProgressImpl(&Record);
    ProgressFrame* frame = nullptr;
    // frame starts null. Record sets it, as the opened window would.
    ASSERT_EQ(1, a.Run(d, left, centre, maxOrder, maxCount, &frame));

    // Fourier rows 0..maxOrder and interpolation rows 0..maxCount, each W samples wide.
    ASSERT_EQ(W, a.fourier.width);
    ASSERT_EQ(maxOrder + 1, a.fourier.height);
    ASSERT_EQ(W, a.fint.width);
    ASSERT_EQ(maxCount + 1, a.fint.height);
    ASSERT_EQ(maxCount + 1, a.table.width);
    ASSERT_EQ(maxOrder + 1, a.table.height);
    for (const DoubleField* f : {&a.fourier, &a.fint, &a.table})
        EXPECT_EQ(KIND_2D_DATA, f->kind);
    for (const DoubleArray* v : {&a.chiF, &a.curvatureF, &a.changeF})
        EXPECT_EQ(maxOrder + 1, v->length);
    for (const DoubleArray* v : {&a.chiI, &a.curvatureI, &a.changeI})
        EXPECT_EQ(maxCount + 1, v->length);
    for (const DoubleArray* v :
         {&a.chiF, &a.curvatureF, &a.changeF, &a.chiI, &a.curvatureI, &a.changeI})
        EXPECT_EQ(KIND_1D_DATA, v->kind);

    // Row o: the Fourier method with orders 1..o; row n: n cubic pieces.
    std::vector<double> rec(W), trans(W), dev(W);
    double chi, curvature;
    // Each run is recomputed with the kernel alone and must match bit for bit. Each Fourier run
    // uses orders 1..o.
    for (int o = 1; o <= maxOrder; ++o) {
        AbelFourierKernel(rec.data(), d.items, left, centre, 1, o, trans.data(), dev.data(), &chi,
                          &curvature);
        for (int p = 0; p < W; ++p)
            ASSERT_EQ(rec[size_t(p)], a.fourier.rows[o][p]) << o << " " << p;
        EXPECT_EQ(chi, a.chiF.items[o]);
        EXPECT_EQ(curvature, a.curvatureF.items[o]);
        // The change is taken against the run just before, so only from the second run of a series
        // on.
        if (o > 1) {
            EXPECT_EQ(AbelSquaredChange(a.fourier.rows[o], a.fourier.rows[o - 1], W),
                      a.changeF.items[o]);
        }
    }
    for (int n = 2; n <= maxCount; ++n) {
        AbelFInterpolationKernel(rec.data(), d.items, left, centre, n, trans.data(), dev.data(),
                                 &chi, &curvature);
        for (int p = 0; p < W; ++p)
            ASSERT_EQ(rec[size_t(p)], a.fint.rows[n][p]) << n << " " << p;
        EXPECT_EQ(chi, a.chiI.items[n]);
        EXPECT_EQ(curvature, a.curvatureI.items[n]);
        if (n > 2) {
            EXPECT_EQ(AbelSquaredChange(a.fint.rows[n], a.fint.rows[n - 1], W), a.changeI.items[n]);
        }
    }
    EXPECT_GT(a.changeF.items[2], 0.0);
    // No previous run for the first of each series, no run at all below.
    EXPECT_EQ(kInf, a.changeF.items[1]);
    EXPECT_EQ(kInf, a.changeI.items[2]);
    // Order 0 is never run. Counts 0 and 1 are below the two-piece minimum. Their slots keep the
    // presets of +infinity, or -infinity for curvature.
    for (int i : {0}) {
        EXPECT_EQ(kInf, a.chiF.items[i]);
        EXPECT_EQ(-kInf, a.curvatureF.items[i]);
        EXPECT_EQ(kInf, a.changeF.items[i]);
    }
    for (int i : {0, 1}) {
        EXPECT_EQ(kInf, a.chiI.items[i]);
        EXPECT_EQ(-kInf, a.curvatureI.items[i]);
        EXPECT_EQ(kInf, a.changeI.items[i]);
    }
    for (int p = 0; p < W; ++p) {
        EXPECT_EQ(kInf, a.fourier.rows[0][p]);
        EXPECT_EQ(kInf, a.fint.rows[0][p]);
        EXPECT_EQ(kInf, a.fint.rows[1][p]);
    }

    // The table compares every pair; the rest is -infinity.
    for (int o = 0; o <= maxOrder; ++o)
        for (int n = 0; n <= maxCount; ++n) {
            // Cell (o, n) is the squared change between Fourier row o and interpolation row n. Row
            // 0 and columns 0 and 1 stay -infinity.
            double expected = o >= 1 && n >= 2
                                  ? AbelSquaredChange(a.fourier.rows[o], a.fint.rows[n], W)
                                  : -kInf;
            EXPECT_EQ(expected, a.table.rows[o][n]) << o << " " << n;
        }

    // The protocol must be exactly the header plus the sorted records, with nothing written before
    // or after them.
    EXPECT_EQ(Block(a.table, maxOrder, maxCount), theProtocol);

    // Progress after every run as the share of all six.
    const int percents[] = {16, 33, 50, 66, 83, 100};
    // Six check reports, one after each run, then one finish report.
    ASSERT_EQ(7u, theReports.size());
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(PROGRESS_CHECK, theReports[size_t(k)].mode);
        EXPECT_EQ(percents[k], theReports[size_t(k)].percent);
        const char* first =
            k < 3 ? "Fourier Method:  Calculating ..." : "f-Interpolation: Calculating ...";
        EXPECT_EQ((std::vector<std::string>{first, " "}), theReports[size_t(k)].lines);
    }
    EXPECT_EQ(PROGRESS_FINISH, theReports.back().mode);
}

TEST_F(AbelAnalysisEntry, SmallestCasesPrintOnlyTheRecordsThatExist)
{
    const int left = 0, R = 25;
    DoubleArray d = Disc(left, R, 0);
    struct Case {
        int maxOrder, maxCount;
        size_t lines;
    } cases[] = {{0, 2, 0}, {1, 2, 1}, {1, 5, 4}, {2, 6, 9}, {3, 7, 9}};
    for (const Case& c : cases) {
        theProtocol.clear();
        Analysis a;
        // A null progress handle: the analysis runs without a window.
        ASSERT_EQ(1, a.Run(d, left, left + R, c.maxOrder, c.maxCount, nullptr)) << c.maxOrder;
        EXPECT_EQ(Block(a.table, c.maxOrder, c.maxCount), theProtocol) << c.maxOrder;
        size_t lines = 0;
        // Each printed record line holds ".:  " exactly once, so counting that marker counts the
        // lines.
        for (size_t at = 0; (at = theProtocol.find(".:  ", at)) != std::string::npos; ++at)
            ++lines;
        EXPECT_EQ(c.lines, lines) << c.maxOrder << " " << c.maxCount;
        if (c.maxOrder == 1 && c.maxCount == 2) {
            // One run of each: both changes are +infinity.
            EXPECT_EQ(kInf, a.changeF.items[1]);
            EXPECT_EQ(kInf, a.changeI.items[2]);
        }
    }
}

TEST_F(AbelAnalysisEntry, IdenticalResultsDeviateByZeroWithoutPercentages)
{
    // Zero data: every reconstruction is 0.
    DoubleArray zero = Disc(0, 25, 0);
    // Every reconstruction is then 0, so every deviation and change is exactly 0.
    zero.Fill(0.0);
    Analysis a;
    ASSERT_EQ(1, a.Run(zero, 0, 25, 3, 5, nullptr));
    for (int o = 1; o <= 3; ++o)
        for (int n = 2; n <= 5; ++n)
            EXPECT_EQ(0.0, a.table.rows[o][n]);
    EXPECT_EQ(0.0, a.changeF.items[3]);
    EXPECT_EQ(0.0, a.changeI.items[5]);
    // With a smallest deviation of 0, Block and the entry both leave out the percentage suffix.
    EXPECT_EQ(std::string::npos, theProtocol.find("(+"));
    // 3 * 4 = 12 records, so the ninth line exists and prints its deviation as 0.
    EXPECT_NE(std::string::npos, theProtocol.find("\n   9.:  0   poly = "));
}

TEST_F(AbelAnalysisEntry, DeviationsOfSmallValuesKeepTheirDigits)
{
    // A disc a hundred thousand times lower: deviations of some 1e-9,
    // which six decimals would all print as 0.
    const int left = 0, R = 25;
    DoubleArray d = Disc(left, R, 0);
    for (int x = 0; x < d.length; ++x)
        d.items[x] *= 1e-5;
    Analysis a;
    ASSERT_EQ(1, a.Run(d, left, left + R, 3, 5, nullptr));
    EXPECT_LT(a.table.rows[3][5], 1e-6);
    EXPECT_GT(a.table.rows[3][5], 0.0);
    EXPECT_EQ(Block(a.table, 3, 5), theProtocol);
    // The deviations must be printed with %g. A fixed six-decimal format would show them as
    // 0.000000.
    EXPECT_EQ(std::string::npos, theProtocol.find("0.000000"));
    EXPECT_NE(std::string::npos, theProtocol.find("e-"));
}

TEST_F(AbelAnalysisEntry, RefusedArgumentsTouchNothing)
{
    const int left = 2, R = 20, centre = left + R;
    DoubleArray d = Disc(left, R, 2);
    // Same data under another kind, which the entry refuses.
    DoubleArray wrongKind(d.Copy());
    wrongKind.kind = KIND_1D_DATA;
    DoubleArray empty;
    struct Case {
        const char* what;
        const DoubleArray* a;
        int left, centre, maxOrder, maxCount;
        bool refused;
        const char* protocol;  // of a refusal
    } cases[] = {
        {"empty", &empty, 0, 0, 1, 2, true, ""},
        {"kind", &wrongKind, left, centre, 1, 2, true, ""},
        {"left < 0", &d, -1, centre, 1, 2, true, ""},
        {"left > centre", &d, centre + 1, centre, 1, 2, true, ""},
        {"centre at the end", &d, left, d.length, 1, 2, true, ""},
        {"order < 0", &d, left, centre, -1, 2, true, ""},
        {"order 41", &d, left, centre, 41, 2, true, ""},
        // The orders 1..maxOrder against the R + 1 independent points.
        {"order 40", &d, left, centre, 40, 2, true,
         "\nToo Many Orders for the Fourier Method: 40 Orders for 21 Independent Points"},
        {"order R + 2", &d, left, centre, R + 2, 2, true,
         "\nToo Many Orders for the Fourier Method: 22 Orders for 21 Independent Points"},
        {"order R + 1", &d, left, centre, R + 1, 2, false, ""},
        {"count 1", &d, left, centre, 1, 1, true, ""},
        {"count R", &d, left, centre, 1, R, false, ""},
        {"count R + 1", &d, left, centre, 1, R + 1, true, ""},
    };
    SetProgressImpl(&Record);
    for (const Case& c : cases) {
        Analysis a;
        // Presets that a refused call must leave alone, along with a non-empty shared result.
        a.chiF.Create(5.0, 2);
        a.table.Create(7.0, 2, 2);
        DoubleArray::Result().Create(1.0, 3);
        theReports.clear();
        theProtocol.clear();
        // A non-null frame stands for an open window. Even a refused call must close it with a
        // finish report.
        ProgressFrame* frame = reinterpret_cast<ProgressFrame*>(&theReports);  // a window is up
        EXPECT_EQ(c.refused ? 0 : 1, a.Run(*c.a, c.left, c.centre, c.maxOrder, c.maxCount, &frame))
            << c.what;
        ASSERT_FALSE(theReports.empty());
        EXPECT_EQ(PROGRESS_FINISH, theReports.back().mode) << c.what;
        // A refusal sets no output, and only the order checks write a protocol line.
        if (c.refused) {
            EXPECT_EQ(2, a.chiF.length) << c.what;
            EXPECT_EQ(7.0, a.table.rows[0][0]) << c.what;
            EXPECT_TRUE(a.fourier.IsEmpty()) << c.what;
            EXPECT_TRUE(DoubleArray::Result().IsEmpty()) << c.what;
            EXPECT_EQ(c.protocol, theProtocol) << c.what;
        } else {
            EXPECT_EQ(c.maxOrder + 1, a.chiF.length) << c.what;
            EXPECT_EQ(c.maxCount + 1, a.table.width) << c.what;
        }
    }
}

TEST_F(AbelAnalysisEntry, AbortKeepsThePresetsOfTheRunsLeftOut)
{
    // The abort leaves the interpolation rows at 0 and their measures at the infinity presets.
    const int left = 0, R = 30, W = 2 * R + 1;
    DoubleArray d = Disc(left, R, 0);
    ScriptProgressAbort(2);  // the press ends the analysis after the third Fourier run
    ProgressFrame* frame = nullptr;
    Analysis a;
    // An aborted analysis still returns 1 and closes the window, setting frame back to null.
    EXPECT_EQ(1, a.Run(d, left, left + R, 3, 4, &frame));
    EXPECT_EQ(nullptr, frame);
    for (int o = 1; o <= 3; ++o) {
        EXPECT_NE(0.0, a.fourier.rows[o][R]) << o;
        EXPECT_LT(a.chiF.items[o], kInf) << o;
    }
    for (int n = 2; n <= 4; ++n) {
        for (int p = 0; p < W; ++p)
            ASSERT_EQ(0.0, a.fint.rows[n][p]) << n << " " << p;
        EXPECT_EQ(kInf, a.chiI.items[n]);
        EXPECT_EQ(-kInf, a.curvatureI.items[n]);
        EXPECT_EQ(kInf, a.changeI.items[n]);
    }
    // The evaluation still compares every pair.
    EXPECT_EQ(AbelSquaredChange(a.fourier.rows[2], a.fint.rows[3], W), a.table.rows[2][3]);
    // After three of six runs the abort reports 50%, then the evaluation writes its usual block.
    EXPECT_EQ("\nCalculation Aborted (50%)" + Block(a.table, 3, 4), theProtocol);
}
