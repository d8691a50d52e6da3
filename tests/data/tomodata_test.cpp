/*
 * Exercises the tomography set TomoData from end to end: moving and clearing it, the count of its
 * projection list, sinograms, sorting and equidistant angles, reading and writing the .tom format
 * in both byte orders and both angle modes, probing headers, reading by name through the file
 * dialog, convolution back-projection, forward projections of fields, ART and interpolation. The
 * Tomography fixture undoes in TearDown the global settings that tests change: binary-angle mode,
 * both byte-order preferences and the scripted progress abort. Sets are built by helpers: Fill for
 * arbitrary lists, DiscSet for exact disc projections, PixelDisc for pixel fields, and Reference
 * for hand-built file bytes. RecordedProgress swaps in a recording progress window so that tests
 * can count ART iterations and read the lines each call shows.
 */
#include "data/tomodata.h"

#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/progress.h"
#include "base/seams.h"
#include "data/doublefield.h"
#include "data/filekinds.h"

#include "addressspace.h"
#include "tests/base/strictseams.h"
#include "datafiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Used for radian angles given to Projections and for the disc geometry of DiscSet.
const double kPi = 3.141592653589793;

// Preferences back to their defaults after each test.
class Tomography : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    void TearDown() override
    {
        // Binary mode, byte-order preferences and the scripted abort are process-wide, so each is
        // set back here; otherwise a failing test would leave later tests reading angles or bytes
        // in the wrong mode.
        SetBinaryMode(false);
        SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, true);
        SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, true);
        ScriptProgressAbort(-1);
    }
};

// The 8 bytes of v in little- or big-endian order.
std::string Double(double v, bool little)
{
    // BytesOf gives the host's order; the bytes are reversed only when the wanted order differs
    // from the host's: on a little-endian host, little is true and IsBigEndian false, so they stay
    // as they are.
    std::string b = BytesOf(v);
    if (little == IsBigEndian())
        std::reverse(b.begin(), b.end());
    return b;
}

// The values block of one projection as the file holds it: a space, the count in decimal, a line
// feed, then the count of 8-byte doubles; {1, 2, 3} gives " 3\n" followed by 24 bytes.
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
    // At(i) grows the list so element i exists; names and angles must have at least as many
    // entries as values, and a null name leaves the element unnamed.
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

// A projection that is not ok compares as an empty vector, so a missing array shows as {} in a
// failed expectation.
std::vector<double> ValuesOf(const DoubleArray& a)
{
    return a.IsOk() ? std::vector<double>(a.items, a.items + a.length) : std::vector<double>();
}

// The bytes are read through an in-memory stream, so no file on disk is needed.
bool ReadBytes(TomoData& set, const std::string& bytes)
{
    FilePtr f(StreamWith(bytes));
    return set.ReadFrom(f.File());
}

// The reference file: two projections, one name with '\' separators.
std::string Reference(bool binaryAngles, bool little, const char* secondName = "dir\\b.pjn")
{
    // Binary angles are the 8 bytes in the chosen order; text angles are a decimal line, and only
    // 30.5 and 120 are ever passed, so the text form is picked by comparison.
    auto angle = [&](double a) {
        return binaryAngles ? Double(a, little) : std::string(a == 30.5 ? "30.5\n" : "120\n");
    };
    // Header line with id "to", points 3 and count 2; the title line; one name line per
    // projection; then per projection its angle and its values block. The second projection has 4
    // values against the header's 3.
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

    // Copying moves: the source loses its title and its projections, and as an invalid set it then
    // has no file filter.
    TomoData b(a);
    EXPECT_EQ(nullptr, a.title.data);
    EXPECT_EQ(0, a.projections.Count());
    EXPECT_EQ(nullptr, a.GetFileFilter());
    EXPECT_STREQ("T", b.title.data);
    EXPECT_EQ(2, b.projections.Count());

    TomoData c;
    // Assignment moves in the same way as the copy constructor.
    c = b;
    EXPECT_EQ(0, b.projections.Count());
    EXPECT_EQ(2, c.projections.Count());
    // Clear empties the list, down to its allocated count, yet keeps the title.
    c.Clear();
    EXPECT_EQ(0, c.projections.Count());
    EXPECT_EQ(0, c.projections.count);
    EXPECT_STREQ("T", c.title.data);
    EXPECT_FALSE(c.IsValid());
    // The filter string is also available without a set.
    EXPECT_STREQ(TomoFileFilter(), "Tomographic Input (*.tom)|*.tom");
}

TEST_F(Tomography, CountIgnoresTrailingDefaultElementsAndAnEmptyProjectionInvalidatesTheSet)
{
    TomoData set;
    // At(5) makes six default elements; Count ignores trailing default ones, so it stays 0 until
    // element 2 gets a non-default angle, which makes the count 3.
    set.projections.At(5);
    EXPECT_EQ(6, set.projections.count);
    EXPECT_EQ(0, set.projections.Count());
    set.projections.At(2).angle = 10;
    EXPECT_EQ(3, set.projections.Count());
    // Element 2 has no values, so the shortest projection is empty.
    EXPECT_EQ(0, set.PointsPerProjection());
    EXPECT_FALSE(set.IsValid());
    // An invalid set offers no file filter.
    EXPECT_EQ(nullptr, set.GetFileFilter());
}

TEST_F(Tomography, SinogramTakesTheCentredSamplesOfLongerProjections)
{
    TomoData set;
    std::vector<std::vector<double>> v(3);
    // Lengths 9, 7 and 11 with values length*100 + index, so each value shows which projection and
    // which sample it came from.
    for (int len : {9, 7, 11})
        for (int k = 0; k < len; ++k)
            v[len == 9 ? 0 : len == 7 ? 1 : 2].push_back(len * 100 + k);
    Fill(set, {"a", "b", "c"}, {0, 60, 120}, v);
    ASSERT_EQ(7, set.PointsPerProjection());
    DoubleField& s = set.Sinogram(7, 3);
    ASSERT_EQ(7, s.width);
    ASSERT_EQ(3, s.height);
    // The shortest projection has 7 samples; a longer one gives its centred 7: for 9 samples the
    // offset is (9 - 7) / 2 = 1, giving 901, and for 11 it is 2, giving 1102 to 1108.
    EXPECT_EQ(901, s.rows[0][0]);
    EXPECT_EQ(700, s.rows[1][0]);
    EXPECT_EQ(1102, s.rows[2][0]);
    EXPECT_EQ(1108, s.rows[2][6]);
}

TEST_F(Tomography, SortingByNamePutsUnnamedLastAndSpacesTheAngles)
{
    TomoData set;
    Fill(set, {"b", "a", nullptr}, {5, 170, 360}, {{2}, {1}, {3}});
    // Sorts by name with unnamed elements last, then spaces the angles by 180 / 3 = 60 degrees
    // from 0, ignoring the old angles 5, 170 and 360.
    set.SetEquidistantAngles();
    EXPECT_STREQ("a", set.projections.items[0].name.data);
    EXPECT_STREQ("b", set.projections.items[1].name.data);
    EXPECT_EQ(nullptr, set.projections.items[2].name.data);
    // The values move with their names: "a" held {1}.
    EXPECT_EQ(1, set.projections.items[0].projection.items[0]);
    EXPECT_EQ(0, set.projections.items[0].angle);
    EXPECT_EQ(60, set.projections.items[1].angle);
    EXPECT_EQ(120, set.projections.items[2].angle);
}

// ---- The .tom file ---------------------------------------------------------------------------

TEST_F(Tomography, HandMadeFilesReadInBothByteOrdersAndAngleModes)
{
    // All four combinations of angle mode and byte order read the same reference content.
    for (bool binaryAngles : {false, true})
        for (bool little : {true, false}) {
            SCOPED_TRACE(std::string(binaryAngles ? "binary" : "text") + (little ? " LE" : " BE"));
            SetBinaryMode(binaryAngles);
            // The reading byte order comes from this preference, not from the file.
            SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, little);
            TomoData set;
            ASSERT_TRUE(ReadBytes(set, Reference(binaryAngles, little)));
            EXPECT_STREQ("Two projections", set.title.data);
            ASSERT_EQ(2, set.projections.Count());
            // The header's 3 points match the shortest projection; the second keeps all 4 of its
            // values.
            EXPECT_EQ(3, set.PointsPerProjection());
            const tomoProjection* p = set.projections.items;
            EXPECT_STREQ("a.pjn", p[0].name.data);
            // A '\' in a name is read as '/'.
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

// Bit patterns are compared for the values, so NaN, infinity, -0.0 and 1e-300 must survive both
// modes; angles are compared bitwise only in binary mode, as 1/3 written as text comes back only
// nearly equal.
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
            // The comparison also holds for the unnamed second projection.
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

TEST_F(Tomography, ATitleOrANameWithALineBreakIsRefusedBeforeAnythingIsWritten)
{
    // Written, each would shift the lines after it: the file would not
    // read back as a set.
    const struct {
        const char* what;
        const char* title;
        const char* name;
    } cases[] = {
        {"line feed in the title", "two\nlines", "b.pjn"},
        {"carriage return in the title", "two\rlines", "b.pjn"},
        {"line feed in a name", "T", "run\n1.pjn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TomoData set;
        set.title = StrDupReserve(c.title, 0);
        Fill(set, {"a.pjn", c.name}, {0, 90}, {{1, 2, 3}, {4, 5, 6}});
        FilePtr f(tmpfile());
        EXPECT_FALSE(set.Write(f.File()));
        // A refused write leaves the file empty rather than holding a partial header.
        EXPECT_EQ("", ContentsOf(f.File()));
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
        {"NaN angle", "to 1 1\nT\na\nnan\n" + Values({1}, true), false, 0},
        {"infinite angle", "to 1 1\nT\na\n-inf\n" + Values({1}, true), false, 0},
        {"binary NaN angle", "to 1 1\nT\na\n" + Double(NAN, true) + Values({1}, true), true, 0},
        {"binary infinite angle",
         "to 1 1\nT\na\n" + Double(INFINITY, true) + Values({1}, true), true, 0},
        {"binary finite angle", "to 1 1\nT\na\n" + Double(-7.5, true) + Values({1}, true),
         true, 1},
        {"length 0", "to 1 1\nT\na\n0\n 0\n", false, 0},
        {"wrong id", "tr 1 1\nT\na\n0\n" + Values({1}, true), false, 0},
        {"more projections claimed than the file holds",
         "to 1 2000000000\nT\na\n0\n" + Values({1}, true), false, 0},
    };
    // A read counts as successful exactly when a positive point count is expected; a fresh set
    // that fails to read reports 0 points per projection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBinaryMode(c.binaryAngles);
        TomoData set;
        bool ok = ReadBytes(set, c.bytes);
        // Among the cases: points come from the shortest projection, not the header (5 claimed, 7
        // and 9 held, 7 reported); a name of 2048 characters is read but 2049 is refused; NaN and
        // infinite angles are refused in both modes, while a finite binary angle such as -7.5 is
        // accepted.
        EXPECT_EQ(c.points > 0, ok);
        EXPECT_EQ(c.points, set.PointsPerProjection());
    }

    TomoData longTitle;
    // A title beyond 1024 characters does not fail the read; only its first 1024 characters are
    // kept.
    ASSERT_TRUE(ReadBytes(longTitle, "to 1 1\n" + title1024 + "xyz\na\n0\n" + Values({1}, true)));
    EXPECT_EQ(title1024, longTitle.title.data);

    // Only a valid set is written.
    TomoData empty, hollow;
    FilePtr f(tmpfile());
    EXPECT_FALSE(empty.Write(f.File()));
    // One element with an angle but no values: the set has a projection yet is not valid.
    hollow.projections.At(0).angle = 3;
    EXPECT_FALSE(hollow.Write(f.File()));
    EXPECT_EQ("", ContentsOf(f.File()));
    Fill(empty, {"a"}, {0}, {{1}});
    // Even a valid set is refused when there is no file to write to.
    EXPECT_FALSE(empty.Write(nullptr));
}

TEST_F(Tomography, AFailedReadLeavesTheSetAsItWas)
{
    TomoData set;
    set.title = StrDupReserve("Kept", 0);
    Fill(set, {"k"}, {12}, {{1, 2, 3}});
    // The address of the old values shows that the projection itself is kept, not replaced by an
    // equal copy.
    double* before = set.projections.items[0].projection.items;
    std::string bad = Reference(false, true);
    // The reference file with its last byte cut off fails in its final value.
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
        // The code for a readable header is compared as a raw number; the point and count outputs
        // are set to 0 whenever the header is refused, overwriting their initial -1.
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
    // ProbeTomoFile gives the same results for a file named by its path.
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
    // A name given in: on success it is left pointing at the same path.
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
    // A cancelled dialog: the request's filter string is captured so the test can check it is the
    // .tom filter.
    ScriptFileDialogCancel(0, [&filters](const FileDialogRequest& r) { filters = r.filters; });
    name = nullptr;
    set.Read(&name);
    EXPECT_EQ(TomoFileFilter(), filters);
    EXPECT_EQ(0, set.projections.Count());
    EXPECT_STREQ("Two projections", set.title.data);

    // The dialog's choice comes back through the name.
    ScriptFileDialog(good.c_str());
    name = nullptr;
    // The constructor taking a name pointer reads the same way, here through the dialog, and sets
    // the name to the chosen path.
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
    // Sample k sits at offset k - h from the centre; with p = 9, h = 4 and sample 4 lies on the
    // axis.
    const int h = (p - 1) / 2;
    for (int i = 0; i < n; ++i) {
        // The projection angle is i * pi / n whatever angle is stored, and s0 is where the disc
        // centre falls on that projection's axis.
        double theta = i * kPi / n, s0 = x0 * std::cos(theta) + y0 * std::sin(theta);
        tomoProjection& e = set.projections.At(i);
        e.angle = angles.empty() ? i * 180.0 / n : angles[size_t(i)];
        e.projection.Create(p, false);
        for (int k = 0; k < p; ++k) {
            double d = (k - h) - s0;
            // The chord through a disc of radius r at distance d is 2 * sqrt(r^2 - d^2): with r =
            // 2 and d = 0 the value is 4, and outside the disc it is 0.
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
        // The result is taken by reference and checked only through IsOk, kind and size.
        DoubleField& r = c.set->ConvolutionReconstruction(c.size, c.hanning, c.L, nullptr);
        EXPECT_EQ(c.accepted, r.IsOk()) << c.size << " " << c.hanning << " " << c.L;
        if (c.accepted) {
            EXPECT_EQ(KIND_TOMO_RECONSTRUCTION, r.kind);
            EXPECT_EQ(c.size, r.width);
            EXPECT_EQ(c.size, r.height);
        }
    }
    TomoData none;
    // An empty set gives no reconstruction.
    EXPECT_FALSE(none.ConvolutionReconstruction(3, 1.0, 1, nullptr).IsOk());
}

TEST_F(Tomography, ConvolutionIgnoresTheStoredAnglesAndPutsYUp)
{
    const int p = 65, n = 90, hs = 32;
    TomoData a, b;
    DiscSet(a, p, n, 3, -8, 12, {});
    std::vector<double> scrambled(n);
    // Angles scrambled by i * 37 mod 180; as DiscSet builds both sets from the index, equal
    // results show the stored angles play no part.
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
    // The disc centre is at x = -8, y = 12, so the brightest cell is row hs - 12 = 20 (y grows
    // upward) and column hs - 8 = 24.
    EXPECT_EQ(hs - 12, bi);
    EXPECT_EQ(hs - 8, bj);
}

TEST_F(Tomography, AnAbortedConvolutionGivesNothing)
{
    TomoData set;
    DiscSet(set, 9, 4, 2, 0, 0, {});
    ProtocolCapture protocol;
    ProgressFrame* window = nullptr;
    // With this scripted abort the run stops halfway, as the 50% in the protocol shows.
    ScriptProgressAbort(1);
    EXPECT_FALSE(set.ConvolutionReconstruction(9, 1.0, 1, &window).IsOk());
    EXPECT_EQ("\nCalculation Aborted (50%)", protocol.text());

    ProtocolCapture finished;
    // ProtocolCapture sees only what is written after it is made, so this capture holds the
    // finished run alone.
    EXPECT_TRUE(set.ConvolutionReconstruction(9, 1.0, 1, &window).IsOk());
    EXPECT_EQ("\nCalculation Finished", finished.text());
}

// ---- Forward projections of fields -------------------------------------------------------------

namespace {

// A pixelised disc of value 1 and radius r about the centre of an S x S
// field.
void PixelDisc(DoubleField& field, int S, double r)
{
    // Cells are 1 within distance r of the centre, with x = j - hs and y = hs - i, so y grows
    // upward as in the reconstruction.
    const int hs = (S - 1) / 2;
    field.Create(S, S, true);
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j)
            field.rows[i][j] = std::hypot(j - hs, hs - i) <= r ? 1 : 0;
}

// The calls of the progress window: mode and lines.
struct ProgressCall {
    int mode;
    std::vector<std::string> lines;
};
std::vector<ProgressCall> theCalls;

int RecordProgress(ProgressFrame** handle, const char*, int mode, int, int count,
                   const char* const* lines)
{
    // Each call is recorded with its mode and all count lines it shows.
    theCalls.push_back({mode, std::vector<std::string>(lines, lines + count)});
    *handle = IsProgressFinish(mode) ? nullptr : reinterpret_cast<ProgressFrame*>(&theCalls);
    // Returns nonzero for a finishing mode, as the window's close.
    return IsProgressFinish(mode);
}

class RecordedProgress : public Tomography {
protected:
    void SetUp() override
    {
        // Calls from earlier tests are cleared before the recorder is installed, and TearDown
        // removes it so that other fixtures get the normal progress window.
        Tomography::SetUp();
        theCalls.clear();
        SetProgressImpl(&RecordProgress);
    }
    void TearDown() override
    {
        SetProgressImpl(nullptr);
        Tomography::TearDown();
    }
};

} // namespace

TEST_F(Tomography, ProjectionsOfAFieldRefuseWhatCannotBeTraced)
{
    DoubleField square;
    PixelDisc(square, 9, 3);
    DoubleArray none;
    // A field made by PixelDisc, of default kind, is accepted.
    EXPECT_TRUE(square.Projections(2, 9, none, nullptr).IsValid());
    struct Case {
        const char* what;
        int kind, width, height, count, samples;
    } cases[] = {
        {"phase modulo 2 pi", KIND_PHASE_MOD_2PI, 9, 9, 2, 9},
        {"not square", KIND_2D_DATA, 9, 11, 2, 9},
        {"no projection", KIND_2D_DATA, 9, 9, 0, 9},
        {"even samples", KIND_2D_DATA, 9, 9, 2, 8},
        {"no sample", KIND_2D_DATA, 9, 9, 2, 0},
        {"rays wider than the field", KIND_2D_DATA, 9, 9, 2, 11},
    };
    for (const Case& c : cases) {
        // A constant field of the case's width and height, given the case's kind.
        DoubleField f(1.0, c.width, c.height);
        f.kind = c.kind;
        TomoData& set = f.Projections(c.count, c.samples, none, nullptr);
        EXPECT_FALSE(set.IsValid()) << c.what;
        EXPECT_EQ(0, set.projections.Count()) << c.what;
    }
    // Phase and reconstruction fields may also be projected.
    for (int kind : {KIND_PHASE, KIND_TOMO_RECONSTRUCTION}) {
        square.kind = kind;
        EXPECT_TRUE(square.Projections(1, 3, none, nullptr).IsValid()) << kind;
    }
}

TEST_F(Tomography, ProjectionsOfAFieldAreNamedAndTakeDefaultOrGivenAngles)
{
    DoubleField field;
    PixelDisc(field, 11, 4);
    DoubleArray none;
    // With no angles given, projection i of 4 lies at i * 180 / 4 degrees: 0, 45, 90 and 135.
    TomoData set(field.Projections(4, 7, none, nullptr));
    ASSERT_EQ(4, set.projections.Count());
    EXPECT_STREQ("Reconstructed Projections", set.title.data);
    const double degrees[4] = {0, 45, 90, 135};
    for (int i = 0; i < 4; ++i) {
        const tomoProjection& e = set.projections.items[i];
        char name[32];
        // Names count from projection0000.pjn upward with four digits.
        snprintf(name, sizeof name, "projection%04d.pjn", i);
        EXPECT_STREQ(name, e.name.data);
        EXPECT_NEAR(degrees[i], e.angle, 1e-12);
        EXPECT_EQ(7, e.projection.length);
        EXPECT_EQ(KIND_PROJECTION, e.projection.kind);
    }
    // Through the disc's centre at 0 degrees: nine cells of the disc, of
    // which the seven of the traced central square count.
    EXPECT_NEAR(7, set.projections.items[0].projection.items[3], 1e-9);

    // Given angles are in radians and stored in degrees: pi / 3 becomes 60, and 0.25 becomes about
    // 14.32.
    DoubleArray angles(2, false);
    angles.items[0] = kPi / 3;
    angles.items[1] = 0.25;
    TomoData given(field.Projections(2, 7, angles, nullptr));
    ASSERT_EQ(2, given.projections.Count());
    EXPECT_NEAR(60, given.projections.items[0].angle, 1e-12);
    EXPECT_NEAR(0.25 * 180 / kPi, given.projections.items[1].angle, 1e-12);
}

namespace {

// The field being projected and its copy, compared at every Progress call:
// while the window yields, a repaint or another command may read the field.
const DoubleField* theProjected = nullptr;
const DoubleField* theOriginal = nullptr;
int theChangedCalls = 0;

int CompareWhileYielding(ProgressFrame** handle, const char*, int mode, int, int,
                         const char* const*)
{
    // The whole field is compared as one block of width * height doubles starting at rows[0].
    size_t bytes = size_t(theOriginal->width) * theOriginal->height * sizeof(double);
    if (memcmp(theOriginal->rows[0], theProjected->rows[0], bytes) != 0)
        ++theChangedCalls;
    // An abort counts only on a check call; on the end of the window, ProgressReportEnd writes the
    // Finished or Aborted line seen in the protocol.
    bool aborted = ScriptedProgressAbort() && mode == PROGRESS_CHECK;
    bool end = IsProgressFinish(mode) || aborted;
    if (end)
        ProgressReportEnd(aborted, 0);
    *handle = end ? nullptr : reinterpret_cast<ProgressFrame*>(&theChangedCalls);
    return end;
}

} // namespace

TEST_F(Tomography, TheProjectedFieldStaysAsItWasAlsoWhileProgressYieldsAndAfterAnAbort)
{
    DoubleField field;
    PixelDisc(field, 21, 6);
    // A single odd value, so that any rewrite of the field, even one restoring the disc, shows in
    // the comparison.
    field.rows[2][17] = -3.5;
    DoubleField copy(field.Copy());
    theProjected = &field;
    theOriginal = &copy;
    theChangedCalls = 0;
    SetProgressImpl(&CompareWhileYielding);
    DoubleArray none;
    ProgressFrame* window = nullptr;
    ProtocolCapture protocol;
    // The first run finishes and leaves the field unchanged.
    EXPECT_TRUE(field.Projections(6, 21, none, &window).IsValid());
    EXPECT_EQ(0, memcmp(copy.rows[0], field.rows[0], 21 * 21 * sizeof(double)));
    // The second run is aborted at its start, as its 0% shows, and gives no set.
    ScriptProgressAbort(2);
    EXPECT_FALSE(field.Projections(6, 21, none, &window).IsValid());
    SetProgressImpl(nullptr);
    EXPECT_EQ(0, memcmp(copy.rows[0], field.rows[0], 21 * 21 * sizeof(double)));
    // No progress call ever saw the field differ from its copy.
    EXPECT_EQ(0, theChangedCalls);
    EXPECT_EQ("\nCalculation Finished\nCalculation Aborted (0%)", protocol.text());
}

// ---- ART -------------------------------------------------------------------------------------

TEST_F(RecordedProgress, ProjectedDiscReconstructsByConvolutionAndByART)
{
    const int S = 129, hs = 64;
    // A disc of radius 38.4 in a 129 x 129 field, projected 180 times with 129 samples each.
    const double r = 0.6 * hs;
    DoubleField disc;
    PixelDisc(disc, S, r);
    DoubleArray none;
    TomoData set(disc.Projections(180, S, none, nullptr));
    ASSERT_TRUE(set.IsValid());

    // Only cells more than 3 inside the edge count, so edge blur does not move the mean away from
    // the disc's value 1.
    auto interiorMean = [&](const DoubleField& f) {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < S; ++i)
            for (int j = 0; j < S; ++j)
                if (std::hypot(j - hs, hs - i) < r - 3) {
                    sum += f.rows[i][j];
                    ++n;
                }
        return sum / n;
    };
    DoubleField cbp(set.ConvolutionReconstruction(S, 1.0, 1, nullptr));
    ASSERT_TRUE(cbp.IsOk());
    EXPECT_NEAR(1.0, interiorMean(cbp), 0.02);

    DoubleField start;
    ProgressFrame* window = nullptr;
    // Adjustment 10, at most 10 iterations, zero limits and smoothing, weighting 1 and an empty
    // start field.
    DoubleField art(set.ARTReconstruction(S, 1.0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 1.0, start,
                                          &window));
    ASSERT_TRUE(art.IsOk());
    EXPECT_EQ(KIND_TOMO_RECONSTRUCTION, art.kind);
    EXPECT_NEAR(1.0, interiorMean(art), 0.02);

    // The correction value of every iteration, from the call at its end.
    std::vector<double> Q;
    // Every call but an update ends an iteration; its fifth line carries the correction after a
    // ':'.
    for (const ProgressCall& c : theCalls)
        if (c.mode != PROGRESS_UPDATE) {
            ASSERT_EQ(6u, c.lines.size());
            Q.push_back(atof(c.lines[4].substr(c.lines[4].find(':') + 1).c_str()));
        }
    ASSERT_EQ(10u, Q.size());
    EXPECT_EQ(PROGRESS_FINISH, theCalls.back().mode);
    // The correction must fall strictly at each iteration, and the last call must be the finishing
    // one.
    for (size_t i = 1; i < Q.size(); ++i)
        EXPECT_LT(Q[i], Q[i - 1]) << "iteration " << i + 1;
}

TEST_F(RecordedProgress, ARTRefusesParametersOutOfRangeAndStopsByItsRules)
{
    TomoData set;
    DiscSet(set, 9, 6, 2, 0, 0, {});
    DoubleField none;
    auto run = [&](int size, double rp, int adjust, int maxIt, double minCorr, double minErr,
                   int smooth, double pct, double g, const DoubleField& start) {
        theCalls.clear();
        ProgressFrame* window = nullptr;
        return set.ARTReconstruction(size, rp, adjust, maxIt, minCorr, minErr, smooth, pct, 0, 0,
                                     0, 0, g, start, &window)
            .IsOk();
    };
    // Accepted: smoothing 0 or 7 with percentage 50, RP 0.5, weighting 0 or 1.
    EXPECT_TRUE(run(9, 1, 0, 3, 0, 0, 0, 0, 1, none));
    EXPECT_TRUE(run(9, 0.5, 0, 3, 0, 0, 7, 50, 0, none));
    struct Case {
        const char* what;
        int size;
        double rp;
        int adjust, maxIt;
        double minCorr, minErr;
        int smooth;
        double pct, g;
    } refused[] = {
        {"even size", 8, 1, 0, 3, 0, 0, 0, 0, 1},      {"size above p", 11, 1, 0, 3, 0, 0, 0, 0, 1},
        {"RP 0", 9, 0, 0, 3, 0, 0, 0, 0, 1},           {"RP above 1", 9, 1.1, 0, 3, 0, 0, 0, 0, 1},
        {"adjustment -1", 9, 1, -1, 3, 0, 0, 0, 0, 1}, {"no iteration", 9, 1, 0, 0, 0, 0, 0, 0, 1},
        {"correction < 0", 9, 1, 0, 3, -1, 0, 0, 0, 1}, {"error < 0", 9, 1, 0, 3, 0, -1, 0, 0, 1},
        {"smoothing 1", 9, 1, 0, 3, 0, 0, 1, 0, 1},     {"smoothing 4", 9, 1, 0, 3, 0, 0, 4, 0, 1},
        {"smoothing 9", 9, 1, 0, 3, 0, 0, 9, 0, 1},     {"percentage", 9, 1, 0, 3, 0, 0, 3, 101, 1},
        {"weighting", 9, 1, 0, 3, 0, 0, 0, 0, 1.5},     {"weighting NaN", 9, 1, 0, 3, 0, 0, 0, 0, NAN},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(run(c.size, c.rp, c.adjust, c.maxIt, c.minCorr, c.minErr, c.smooth, c.pct,
                         c.g, none))
            << c.what;

    // A start field must be size x size; it is copied, never changed.
    DoubleField wide(0.5, 11, 9);
    EXPECT_FALSE(run(9, 1, 0, 3, 0, 0, 0, 0, 1, wide));
    DoubleField start(0.5, 9, 9);
    EXPECT_TRUE(run(9, 1, 0, 1, 0, 0, 0, 0, 1, start));
    // The start field keeps its value after the run.
    EXPECT_EQ(0.5, start.rows[4][4]);

    // Maximum 1: one iteration, the finishing call after it.
    auto iterations = [] {
        // Counts the calls that end an iteration, that is, all but updates.
        int n = 0;
        for (const ProgressCall& c : theCalls)
            n += c.mode != PROGRESS_UPDATE;
        return n;
    };
    EXPECT_TRUE(run(9, 1, 100, 1, 0, 0, 0, 0, 1, none));
    EXPECT_EQ(1, iterations());
    // The first iteration never stops on the iteration error; a huge
    // minimum correction stops after it.
    EXPECT_TRUE(run(9, 1, 100, 50, 0, 1e50, 0, 0, 1, none));
    EXPECT_EQ(2, iterations());
    EXPECT_TRUE(run(9, 1, 100, 50, 1e300, 0, 0, 0, 1, none));
    EXPECT_EQ(1, iterations());
}

TEST_F(Tomography, AnglesThatAreNoNumbersAreRefusedWithTheProjectionNamed)
{
    for (double bad : {NAN, INFINITY}) {
        TomoData set;
        // Projection 2 gets the bad angle; the protocol numbers from 1 and names it in
        // parentheses.
        DiscSet(set, 9, 3, 2, 0, 0, {0, bad, 120});
        set.projections.items[1].name = StrDupReserve("b.pjn", 0);
        DoubleField none;
        ProtocolCapture protocol;
        EXPECT_FALSE(
            set.ARTReconstruction(9, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, none, nullptr).IsOk());
        EXPECT_EQ("\nProjection 2 (b.pjn) Has an Invalid Angle", protocol.text());
    }
    DoubleField field;
    PixelDisc(field, 9, 3);
    DoubleArray angles(3, true);
    angles.items[2] = -INFINITY;
    ProtocolCapture protocol;
    EXPECT_FALSE(field.Projections(3, 9, angles, nullptr).IsValid());
    // Projections of a field report the bad angle's number alone, as those have no names yet.
    EXPECT_EQ("\nProjection 3 Has an Invalid Angle", protocol.text());
}

namespace {

// In a child process whose address space ends 24 MB above what it uses
// with a set of 16 MB made: room for the sinogram of the same size, not
// for the correction terms of ART beside it.  Exit code 0 when ART gave a
// reconstruction, 1 when it gave none, 64 when the limit could not be set.
int ARTWithLittleMemory()
{
    TomoData set;
    // 2000 projections of 1001 doubles, about 16 MB, are made before the limit is set.
    DiscSet(set, 1001, 2000, 100, 0, 0, {});
    if (!LimitAddressSpace(rlim_t(24) << 20))
        return 64;
    // A 3 x 3 start field, so that returning the start field would count as a reconstruction.
    DoubleField start(0.5, 3, 3);
    return set.ARTReconstruction(3, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, start, nullptr).IsOk()
               ? 0
               : 1;
}

} // namespace

TEST_F(Tomography, ARTWithoutWorkingMemoryGivesNoReconstruction)
{
    // The start field is no reconstruction.
    EXPECT_EXIT(_exit(ARTWithLittleMemory()), ::testing::ExitedWithCode(1), "");
}

TEST_F(Tomography, ARTOfOneCellGivesTheStartField)
{
    TomoData set;
    DiscSet(set, 9, 4, 2, 0, 0, {});
    DoubleField start(0.5, 1, 1), none;
    // Size 1, refused by convolution, is accepted here and returns the start value unchanged.
    DoubleField r(set.ARTReconstruction(1, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, start, nullptr));
    ASSERT_TRUE(r.IsOk());
    EXPECT_EQ(KIND_TOMO_RECONSTRUCTION, r.kind);
    EXPECT_EQ(0.5, r.rows[0][0]);
    // Without a start field the single cell is 0.
    DoubleField zero(set.ARTReconstruction(1, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, none, nullptr));
    ASSERT_TRUE(zero.IsOk());
    EXPECT_EQ(0.0, zero.rows[0][0]);
}

TEST_F(Tomography, AnAbortedARTKeepsThePartialGrid)
{
    TomoData set;
    DiscSet(set, 9, 6, 2, 0, 0, {});
    DoubleField none;
    ProgressFrame* window = nullptr;
    ProtocolCapture protocol;
    // Pressed during the first iteration: seen at its end.
    ScriptProgressAbort(3);
    DoubleField r(set.ARTReconstruction(9, 1, 20, 20, 0, 0, 0, 0, 0, 0, 0, 0, 1, none, &window));
    ASSERT_TRUE(r.IsOk());
    EXPECT_EQ(0u, protocol.text().find("\nCalculation Aborted"));
    // The disc's centre lies at cell (4, 4), where each projection of the disc is 4, so a partial
    // grid already rises above 0.5.
    EXPECT_GT(r.rows[4][4], 0.5);
}

// ---- Interpolation ---------------------------------------------------------------------------

TEST_F(Tomography, InterpolationGivesNamedEquidistantProjections)
{
    TomoData set;
    Fill(set, {"a", "b", "c"}, {0, 60, 120}, {{1, 2, 3}, {10, 20, 30}, {100, 200, 400}});
    // Angles 0, 60 and 120 are spread to 6 projections at 30 degree steps, each between its two
    // stored neighbours.
    TomoData out(set.InterpolateProjections(6));
    ASSERT_EQ(6, out.projections.Count());
    EXPECT_STREQ("Interpolated Projections", out.title.data);
    // At 30 the mean of the 0 and 60 projections, 5.5 = (1 + 10) / 2; at 150 the 120 projection
    // meets the 0 projection reversed at 180: (100 + 3) / 2 = 51.5, (200 + 2) / 2 = 101, (400 + 1)
    // / 2 = 200.5.
    const double expected[6][3] = {{1, 2, 3},      {5.5, 11, 16.5}, {10, 20, 30},
                                   {55, 110, 215}, {100, 200, 400}, {51.5, 101, 200.5}};
    for (int j = 0; j < 6; ++j) {
        const tomoProjection& e = out.projections.items[j];
        char name[32];
        snprintf(name, sizeof name, "interpolated%04d.pjn", j);
        EXPECT_STREQ(name, e.name.data);
        EXPECT_NEAR(j * 30.0, e.angle, 1e-12);
        EXPECT_EQ(KIND_PROJECTION, e.projection.kind);
        ASSERT_EQ(3, e.projection.length);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(expected[j][k], e.projection.items[k], 1e-12) << j << " " << k;
    }

    // Edited in another order, the same set gives the same projections.
    TomoData shuffled;
    // The same projections stored in another order give equal results value for value.
    Fill(shuffled, {"c", "a", "b"}, {120, 0, 60}, {{100, 200, 400}, {1, 2, 3}, {10, 20, 30}});
    TomoData again(shuffled.InterpolateProjections(6));
    ASSERT_EQ(6, again.projections.Count());
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(ValuesOf(out.projections.items[j].projection),
                  ValuesOf(again.projections.items[j].projection));
}

TEST_F(Tomography, InterpolationRefusesWhatItCannotPlace)
{
    TomoData set, even;
    Fill(set, {"a"}, {0}, {{1, 2, 3}});
    Fill(even, {"a"}, {0}, {{1, 2}});
    // A single projection can be spread to 2; 0 projections, an even sample count and an empty set
    // are refused.
    EXPECT_TRUE(set.InterpolateProjections(2).IsValid());
    EXPECT_FALSE(set.InterpolateProjections(0).IsValid());
    EXPECT_FALSE(even.InterpolateProjections(2).IsValid());
    TomoData none;
    EXPECT_FALSE(none.InterpolateProjections(2).IsValid());

    // An angle it cannot place: the protocol names the first projection.
    struct Case {
        std::vector<const char*> names;
        std::vector<double> angles;
        const char* protocol;
    } cases[] = {
        {{"a", "b", "c"}, {0, 360, 360}, "\nProjection 2 (b) Has No Angle"},
        {{"a", nullptr}, {0, 360}, "\nProjection 2 Has No Angle"},
        {{"a", "b"}, {-1, 90}, "\nProjection 1 (a) Has an Angle Outside 0..180"},
        {{"a", "b"}, {0, NAN}, "\nProjection 2 (b) Has an Invalid Angle"},
    };
    for (const Case& c : cases) {
        TomoData bad;
        Fill(bad, c.names, c.angles, std::vector<std::vector<double>>(c.names.size(), {1, 2, 3}));
        ProtocolCapture protocol;
        EXPECT_FALSE(bad.InterpolateProjections(2).IsValid()) << c.protocol;
        EXPECT_EQ(c.protocol, protocol.text());
    }
}
