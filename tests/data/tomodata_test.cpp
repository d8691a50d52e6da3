#include "data/tomodata.h"

#include "data/base/filedialogs.h"
#include "data/base/floatingpoint.h"
#include "data/base/preferences.h"
#include "data/base/progress.h"
#include "data/base/seams.h"
#include "data/doublefield.h"
#include "data/filekinds.h"

#include "base/strictseams.h"
#include "datafiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Preferences back to their defaults after each test.
class Tomography : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    void TearDown() override
    {
        SetBinaryMode(false);
        SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, true);
        SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, true);
        ScriptProgressAbort(-1);
    }
};

// The 8 bytes of v in little- or big-endian order.
std::string Double(double v, bool little)
{
    std::string b = BytesOf(v);
    if (little == IsBigEndian())
        std::reverse(b.begin(), b.end());
    return b;
}

std::string Values(const std::vector<double>& v, bool little)
{
    std::string out = " " + std::to_string(v.size()) + "\n";
    for (double x : v)
        out += Double(x, little);
    return out;
}

// A set of the given names (null: none), angles and values.
void Fill(TomoData& set, const std::vector<const char*>& names, const std::vector<double>& angles,
          const std::vector<std::vector<double>>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        tomoProjection& e = set.projections.At(int(i));
        e.angle = angles[i];
        if (names[i])
            e.name = StrDupReserve(names[i], 0);
        e.projection.Create(int(values[i].size()), false);
        for (size_t k = 0; k < values[i].size(); ++k)
            e.projection.items[k] = values[i][k];
    }
}

std::vector<double> ValuesOf(const DoubleArray& a)
{
    return a.IsOk() ? std::vector<double>(a.items, a.items + a.length) : std::vector<double>();
}

bool ReadBytes(TomoData& set, const std::string& bytes)
{
    FilePtr f(StreamWith(bytes));
    return set.ReadFrom(f.File());
}

// The reference file: two projections, one name with '\' separators.
std::string Reference(bool binaryAngles, bool little, const char* secondName = "dir\\b.pjn")
{
    auto angle = [&](double a) {
        return binaryAngles ? Double(a, little) : std::string(a == 30.5 ? "30.5\n" : "120\n");
    };
    return std::string("to") + " 3 2\nTwo projections\na.pjn\n" + secondName + "\n" + angle(30.5) +
           Values({1, 2, 3}, little) + angle(120) + Values({4, -5.25, 6e300, 7}, little);
}

} // namespace

// ---- The set and its list ------------------------------------------------------------------

TEST_F(Tomography, SetsMoveAndClearKeepsTheTitle)
{
    TomoData a;
    a.title = StrDupReserve("T", 0);
    Fill(a, {"x", nullptr}, {0, 90}, {{1, 2, 3}, {4, 5, 6, 7}});
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(3, a.PointsPerProjection());
    EXPECT_STREQ("Tomographic Input (*.tom)|*.tom", a.GetFileFilter());

    TomoData b(a);
    EXPECT_EQ(nullptr, a.title.data);
    EXPECT_EQ(0, a.projections.Count());
    EXPECT_EQ(nullptr, a.GetFileFilter());
    EXPECT_STREQ("T", b.title.data);
    EXPECT_EQ(2, b.projections.Count());

    TomoData c;
    c = b;
    EXPECT_EQ(0, b.projections.Count());
    EXPECT_EQ(2, c.projections.Count());
    c.Clear();
    EXPECT_EQ(0, c.projections.Count());
    EXPECT_EQ(0, c.projections.count);
    EXPECT_STREQ("T", c.title.data);
    EXPECT_FALSE(c.IsValid());
    EXPECT_STREQ(TomoFileFilter(), "Tomographic Input (*.tom)|*.tom");
}

TEST_F(Tomography, CountIgnoresTrailingDefaultElementsAndAnEmptyProjectionInvalidatesTheSet)
{
    TomoData set;
    set.projections.At(5);
    EXPECT_EQ(6, set.projections.count);
    EXPECT_EQ(0, set.projections.Count());
    set.projections.At(2).angle = 10;
    EXPECT_EQ(3, set.projections.Count());
    // Element 2 has no values, so the shortest projection is empty.
    EXPECT_EQ(0, set.PointsPerProjection());
    EXPECT_FALSE(set.IsValid());
    EXPECT_EQ(nullptr, set.GetFileFilter());
}

TEST_F(Tomography, SinogramTakesTheCentredSamplesOfLongerProjections)
{
    TomoData set;
    std::vector<std::vector<double>> v(3);
    for (int len : {9, 7, 11})
        for (int k = 0; k < len; ++k)
            v[len == 9 ? 0 : len == 7 ? 1 : 2].push_back(len * 100 + k);
    Fill(set, {"a", "b", "c"}, {0, 60, 120}, v);
    ASSERT_EQ(7, set.PointsPerProjection());
    DoubleField& s = set.Sinogram(7, 3);
    ASSERT_EQ(7, s.width);
    ASSERT_EQ(3, s.height);
    EXPECT_EQ(901, s.rows[0][0]);
    EXPECT_EQ(700, s.rows[1][0]);
    EXPECT_EQ(1102, s.rows[2][0]);
    EXPECT_EQ(1108, s.rows[2][6]);
}

TEST_F(Tomography, SortingByNamePutsUnnamedLastAndSpacesTheAngles)
{
    TomoData set;
    Fill(set, {"b", "a", nullptr}, {5, 170, 360}, {{2}, {1}, {3}});
    set.SetEquidistantAngles();
    EXPECT_STREQ("a", set.projections.items[0].name.data);
    EXPECT_STREQ("b", set.projections.items[1].name.data);
    EXPECT_EQ(nullptr, set.projections.items[2].name.data);
    EXPECT_EQ(1, set.projections.items[0].projection.items[0]);
    EXPECT_EQ(0, set.projections.items[0].angle);
    EXPECT_EQ(60, set.projections.items[1].angle);
    EXPECT_EQ(120, set.projections.items[2].angle);
}

// ---- The .tom file ---------------------------------------------------------------------------

TEST_F(Tomography, HandMadeFilesReadInBothByteOrdersAndAngleModes)
{
    for (bool binaryAngles : {false, true})
        for (bool little : {true, false}) {
            SCOPED_TRACE(std::string(binaryAngles ? "binary" : "text") + (little ? " LE" : " BE"));
            SetBinaryMode(binaryAngles);
            SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, little);
            TomoData set;
            ASSERT_TRUE(ReadBytes(set, Reference(binaryAngles, little)));
            EXPECT_STREQ("Two projections", set.title.data);
            ASSERT_EQ(2, set.projections.Count());
            EXPECT_EQ(3, set.PointsPerProjection());
            const tomoProjection* p = set.projections.items;
            EXPECT_STREQ("a.pjn", p[0].name.data);
            EXPECT_STREQ("dir/b.pjn", p[1].name.data);
            EXPECT_EQ(30.5, p[0].angle);
            EXPECT_EQ(120, p[1].angle);
            EXPECT_EQ((std::vector<double>{1, 2, 3}), ValuesOf(p[0].projection));
            EXPECT_EQ((std::vector<double>{4, -5.25, 6e300, 7}), ValuesOf(p[1].projection));
            EXPECT_EQ(KIND_PROJECTION, p[1].projection.kind);

            // Written in the same mode and order, the file is the same bytes
            // (names with '/').
            SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, little);
            FilePtr out(tmpfile());
            ASSERT_TRUE(set.Write(out.File()));
            EXPECT_EQ(Reference(binaryAngles, little, "dir/b.pjn"), ContentsOf(out.File()));
        }
}

TEST_F(Tomography, WrittenSetsReadBackEqual)
{
    for (bool binaryAngles : {false, true}) {
        SetBinaryMode(binaryAngles);
        TomoData set;
        set.title = StrDupReserve("Round trip", 0);
        Fill(set, {"p0.pjn", nullptr, "sub/p2.pjn"}, {0, 1.0 / 3, 179.5},
             {{1, 2, 3, 4, 5}, {NAN, INFINITY, -0.0, 1e-300, 2}, {9, 8, 7, 6, 5, 4, 3}});
        FilePtr f(tmpfile());
        ASSERT_TRUE(set.Write(f.File()));
        rewind(f.File());
        TomoData back;
        ASSERT_TRUE(back.ReadFrom(f.File()));
        EXPECT_STREQ("Round trip", back.title.data);
        ASSERT_EQ(3, back.projections.Count());
        for (int i = 0; i < 3; ++i) {
            const tomoProjection& a = set.projections.items[i];
            const tomoProjection& b = back.projections.items[i];
            EXPECT_TRUE(a.name == b.name) << i;
            if (binaryAngles)
                EXPECT_EQ(BitsOf(a.angle), BitsOf(b.angle)) << i;
            else
                EXPECT_DOUBLE_EQ(a.angle, b.angle) << i;
            ASSERT_EQ(a.projection.length, b.projection.length);
            for (int k = 0; k < a.projection.length; ++k)
                EXPECT_EQ(BitsOf(a.projection.items[k]), BitsOf(b.projection.items[k]));
        }
    }
}

TEST_F(Tomography, FileEdgeCases)
{
    const std::string title1024(1024, 't'), name2048(2048, 'n');
    const std::string two = Values({1, 2, 3, 4, 5, 6, 7}, true) + "0\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool binaryAngles;
        int points;  // expected points per projection, 0: not readable
    } cases[] = {
        {"count 0", "to 5 0\nT\n\n0\n" + Values({1}, true), false, 0},
        {"one header number", "to 5\nT\na\n0\n" + Values({1}, true), false, 0},
        {"no line feed after the header", "to 5 1", false, 0},
        {"5 points claimed, 7 and 9 values",
         "to 5 2\nT\na\nb\n0\n" + Values({1, 2, 3, 4, 5, 6, 7}, true) + "90\n" +
             Values({1, 2, 3, 4, 5, 6, 7, 8, 9}, true),
         false, 7},
        {"title of 1024 characters", "to 1 1\n" + title1024 + "\na\n0\n" + Values({1}, true),
         false, 1},
        {"name of 2048 characters", "to 1 1\nT\n" + name2048 + "\n0\n" + Values({1}, true),
         false, 1},
        {"name of 2049 characters", "to 1 1\nT\n" + name2048 + "x\n0\n" + Values({1}, true),
         false, 0},
        {"text angles read as binary", Reference(false, true), true, 0},
        {"binary angles read as text", Reference(true, true), false, 0},
        {"values cut short", Reference(false, true).substr(0, Reference(false, true).size() - 3),
         false, 0},
        {"angle that is no number", "to 1 1\nT\na\nx\n" + Values({1}, true), false, 0},
        {"length 0", "to 1 1\nT\na\n0\n 0\n", false, 0},
        {"wrong id", "tr 1 1\nT\na\n0\n" + Values({1}, true), false, 0},
        {"more projections claimed than the file holds",
         "to 1 2000000000\nT\na\n0\n" + Values({1}, true), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBinaryMode(c.binaryAngles);
        TomoData set;
        bool ok = ReadBytes(set, c.bytes);
        EXPECT_EQ(c.points > 0, ok);
        EXPECT_EQ(c.points, set.PointsPerProjection());
    }

    TomoData longTitle;
    ASSERT_TRUE(ReadBytes(longTitle, "to 1 1\n" + title1024 + "xyz\na\n0\n" + Values({1}, true)));
    EXPECT_EQ(title1024, longTitle.title.data);

    // Only a valid set is written.
    TomoData empty, hollow;
    FilePtr f(tmpfile());
    EXPECT_FALSE(empty.Write(f.File()));
    hollow.projections.At(0).angle = 3;
    EXPECT_FALSE(hollow.Write(f.File()));
    EXPECT_EQ("", ContentsOf(f.File()));
    Fill(empty, {"a"}, {0}, {{1}});
    EXPECT_FALSE(empty.Write(nullptr));
}

TEST_F(Tomography, AFailedReadLeavesTheSetAsItWas)
{
    TomoData set;
    set.title = StrDupReserve("Kept", 0);
    Fill(set, {"k"}, {12}, {{1, 2, 3}});
    double* before = set.projections.items[0].projection.items;
    std::string bad = Reference(false, true);
    EXPECT_FALSE(ReadBytes(set, bad.substr(0, bad.size() - 1)));
    EXPECT_STREQ("Kept", set.title.data);
    ASSERT_EQ(1, set.projections.Count());
    EXPECT_EQ(before, set.projections.items[0].projection.items);
    EXPECT_EQ(12, set.projections.items[0].angle);
}

TEST_F(Tomography, ProbeReportsTheHeaderNumbersOfReadableHeaders)
{
    struct Case {
        std::string bytes;
        int code, points, count;
    } cases[] = {
        {Reference(false, true), 33025, 3, 2},
        {"to:7;,9\nanything", 33025, 7, 9},
        {"to 5 0\n", 0, 0, 0},
        {"to 0 5\n", 0, 0, 0},
        {"to 5\n", 0, 0, 0},
        {"tr 5 5\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        FilePtr f(StreamWith(c.bytes));
        int points = -1, count = -1;
        EXPECT_EQ(c.code, ProbeTomoStream(f.File(), &points, &count)) << c.bytes;
        EXPECT_EQ(c.points, points) << c.bytes;
        EXPECT_EQ(c.count, count) << c.bytes;
    }
    TempFolder tmp;
    std::string file = tmp.File("set.tom", Reference(false, true));
    int points = 0, count = 0;
    EXPECT_EQ(33025, ProbeTomoFile(file.c_str(), &points, &count));
    EXPECT_EQ(3, points);
    EXPECT_EQ(2, count);
}

TEST_F(Tomography, ReadByNameHasThreeOutcomes)
{
    BeginStrictSeams();
    TempFolder tmp;
    std::string good = tmp.File("good.tom", Reference(false, true));
    std::string bad = tmp.File("bad.tom", "to 1 1\n");

    TomoData set;
    char* name = &good[0];
    set.Read(&name);
    EXPECT_EQ(&good[0], name);
    EXPECT_EQ(2, set.projections.Count());

    // Opened but unreadable: unchanged set, null name.
    name = &bad[0];
    set.Read(&name);
    EXPECT_EQ(nullptr, name);
    EXPECT_EQ(2, set.projections.Count());

    // Nothing opened (the dialog cancelled): the set emptied, title kept.
    std::string filters;
    ScriptFileDialogCancel(0, [&filters](const FileDialogRequest& r) { filters = r.filters; });
    name = nullptr;
    set.Read(&name);
    EXPECT_EQ(TomoFileFilter(), filters);
    EXPECT_EQ(0, set.projections.Count());
    EXPECT_STREQ("Two projections", set.title.data);

    // The dialog's choice comes back through the name.
    ScriptFileDialog(good.c_str());
    name = nullptr;
    TomoData asked(&name);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(good, name);
    EXPECT_TRUE(asked.IsValid());
    EndStrictSeams();
}

// ---- Convolution back-projection -------------------------------------------------------------

namespace {

// A set of n projections of p samples: a disc of radius r about (x0, y0),
// stored with the given angles.
void DiscSet(TomoData& set, int p, int n, double r, double x0, double y0,
             const std::vector<double>& angles)
{
    const int h = (p - 1) / 2;
    for (int i = 0; i < n; ++i) {
        double theta = i * kPi / n, s0 = x0 * std::cos(theta) + y0 * std::sin(theta);
        tomoProjection& e = set.projections.At(i);
        e.angle = angles.empty() ? i * 180.0 / n : angles[size_t(i)];
        e.projection.Create(p, false);
        for (int k = 0; k < p; ++k) {
            double d = (k - h) - s0;
            e.projection.items[k] = d * d < r * r ? 2 * std::sqrt(r * r - d * d) : 0;
        }
    }
}

} // namespace

TEST_F(Tomography, ConvolutionRefusesParametersOutOfRange)
{
    TomoData set, even;
    DiscSet(set, 9, 4, 2, 0, 0, {});
    DiscSet(even, 10, 4, 2, 0, 0, {});
    struct Case {
        const TomoData* set;
        int size;
        double hanning;
        int L;
        bool accepted;
    } cases[] = {
        {&set, 9, 1.0, 1, true},   {&set, 3, 0.5, 2, true},    {&even, 9, 1.0, 1, false},
        {&set, 8, 1.0, 1, false},  {&set, 11, 1.0, 1, false},  {&set, 1, 1.0, 1, false},
        {&set, 9, 0.49, 1, false}, {&set, 9, 1.01, 1, false},  {&set, 9, NAN, 1, false},
        {&set, 9, 1.0, 0, false},  {&set, 9, 1.0, 9, false},   {&set, -1, 1.0, 1, false},
    };
    for (const Case& c : cases) {
        DoubleField& r = c.set->ConvolutionReconstruction(c.size, c.hanning, c.L, nullptr);
        EXPECT_EQ(c.accepted, r.IsOk()) << c.size << " " << c.hanning << " " << c.L;
        if (c.accepted) {
            EXPECT_EQ(KIND_TOMO_RECONSTRUCTION, r.kind);
            EXPECT_EQ(c.size, r.width);
            EXPECT_EQ(c.size, r.height);
        }
    }
    TomoData none;
    EXPECT_FALSE(none.ConvolutionReconstruction(3, 1.0, 1, nullptr).IsOk());
}

TEST_F(Tomography, ConvolutionIgnoresTheStoredAnglesAndPutsYUp)
{
    const int p = 65, n = 90, hs = 32;
    TomoData a, b;
    DiscSet(a, p, n, 3, -8, 12, {});
    std::vector<double> scrambled(n);
    for (int i = 0; i < n; ++i)
        scrambled[size_t(i)] = (i * 37) % 180;
    DiscSet(b, p, n, 3, -8, 12, scrambled);
    DoubleField ra(a.ConvolutionReconstruction(p, 1.0, 1, nullptr));
    DoubleField rb(b.ConvolutionReconstruction(p, 1.0, 1, nullptr));
    ASSERT_TRUE(ra.IsOk());
    ASSERT_TRUE(rb.IsOk());
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            ASSERT_EQ(ra.rows[i][j], rb.rows[i][j]);
    int bi = 0, bj = 0;
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            if (ra.rows[i][j] > ra.rows[bi][bj]) {
                bi = i;
                bj = j;
            }
    EXPECT_EQ(hs - 12, bi);
    EXPECT_EQ(hs - 8, bj);
}

TEST_F(Tomography, AnAbortedConvolutionGivesNothing)
{
    TomoData set;
    DiscSet(set, 9, 4, 2, 0, 0, {});
    ProtocolCapture protocol;
    ProgressFrame* window = nullptr;
    ScriptProgressAbort(1);
    EXPECT_FALSE(set.ConvolutionReconstruction(9, 1.0, 1, &window).IsOk());
    EXPECT_EQ("\nCalculation Aborted (50%)", protocol.text());

    ProtocolCapture finished;
    EXPECT_TRUE(set.ConvolutionReconstruction(9, 1.0, 1, &window).IsOk());
    EXPECT_EQ("\nCalculation Finished", finished.text());
}
