/*
 * Tests the Hooks line record: its text writer and reader, the reading constructor that clears a
 * file name, the polyline helpers that turn nodes into one coordinate per row, and DoubleField's
 * evaluation of the record's lines on one row or on an area. OneLine and kOneLineFile pair a
 * record with the exact bytes its writer is expected to give, and Read parses a string through a
 * stream. HooksScene builds a field holding the synthetic row together with a record whose node
 * curves lie on the row's lines, and the evaluation tests pass both to HooksLines and
 * HooksLinesRect. The evaluation fixture frees its result arrays in TearDown, and tests that
 * evaluate several times call TearDown themselves between the calls.
 */
#include "data/hooks.h"

#include "base/floatingpoint.h"
#include "base/strings.h"
#include "data/doublefield.h"
#include "datafiles.h"
#include "tests/processing/oned/hooksrow.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// A valid record of one line with four nodes on a 640 x 480 picture; written, it must give
// kOneLineFile byte for byte.
Hooks OneLine()
{
    Hooks h;
    h.width = 640;
    h.height = 480;
    h.lineCount = 1;
    h.dispersion = 0.05;
    h.lines[0].wavelength = 589.0;
    h.lines[0].nodeCount = 4;
    const int xs[] = {100, 200, 300, 400}, ys[] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) {
        h.lines[0].x[i] = xs[i];
        h.lines[0].y[i] = ys[i];
    }
    return h;
}

// The writer's output is compared byte for byte with this text, so any change to its spacing, its
// blank lines or its lack of a final newline makes the first test fail.
const char kOneLineFile[] = "HL 640 480\n1 4 0.05\n\n\n589\n      100  200  300  400\n       10   20   30   40";

// The result of Hooks::Read is dropped here; callers check IsValid instead.
Hooks Read(const std::string& text)
{
    FilePtr f(StreamWith(text));
    Hooks h;
    h.Read(f.File());
    return h;
}

class HooksFile : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

TEST_F(HooksFile, WriterGivesTheExactBytesAndTheReaderTakesThemBack)
{
    // The record is written to a temporary file and ContentsOf reads that file back as a string.
    FilePtr f(tmpfile());
    ASSERT_TRUE(OneLine().Write(f.File()));
    EXPECT_EQ(ContentsOf(f.File()), kOneLineFile);

    Hooks h = Read(kOneLineFile);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(h.width, 640);
    EXPECT_EQ(h.height, 480);
    EXPECT_EQ(h.lineCount, 1);
    EXPECT_EQ(h.dispersion, 0.05);
    EXPECT_EQ(h.lines[0].wavelength, 589.0);
    EXPECT_EQ(h.lines[0].x[3], 400);
    EXPECT_EQ(h.lines[0].y[0], 10);
    // Every line takes the file's node count.
    for (const HooksLineCenter& line : h.lines)
        EXPECT_EQ(line.nodeCount, 4);

    // A default record is not valid, so Write refuses it, and Write also refuses a null file.
    Hooks invalid;
    FilePtr g(tmpfile());
    EXPECT_FALSE(invalid.Write(g.File()));
    EXPECT_FALSE(OneLine().Write(nullptr));
}

TEST_F(HooksFile, SeparatorsMayBeMixedAndNumbersTyped)
{
    // The expectations show that space, semicolon, colon, comma and newline all separate the
    // integer fields, that "0,5" and "589,6" are read as 0.5 and 589.6 where a double is due, and
    // that "2*295" is read as 590.
    Hooks h = Read("HL 640;480:2,4\n0,5\n589,6\n1,2,3;4\n5 6 7 8\n\n2*295 -1 2 3 4 5 6 7 8");
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(h.width, 640);
    EXPECT_EQ(h.height, 480);
    EXPECT_EQ(h.lineCount, 2);
    EXPECT_EQ(h.lines[1].nodeCount, 4);
    EXPECT_DOUBLE_EQ(h.dispersion, 0.5);
    EXPECT_DOUBLE_EQ(h.lines[0].wavelength, 589.6);
    EXPECT_EQ(h.lines[0].x[1], 2);
    EXPECT_EQ(h.lines[0].x[3], 4);
    EXPECT_EQ(h.lines[0].y[3], 8);
    EXPECT_DOUBLE_EQ(h.lines[1].wavelength, 590.0);
    EXPECT_EQ(h.lines[1].x[0], -1);
}

// By these cases a record is accepted only with the id HL, 1 to 5 lines, 4 to 10 nodes, a width
// above zero, and numbers where numbers are due.
TEST_F(HooksFile, RecordsOutsideTheLimitsOrCutShortAreRefused)
{
    const std::string body4 = " 1 2 3 4\n5 6 7 8";
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"four nodes", "HL 64 48\n1 4 0.1\n589\n" + body4, true},
        {"ten nodes", "HL 64 48\n1 10 0.1\n589\n1 2 3 4 5 6 7 8 9 10\n1 2 3 4 5 6 7 8 9 10", true},
        {"another id", "HX 64 48\n1 4 0.1\n589\n" + body4, false},
        {"three nodes", "HL 64 48\n1 3 0.1\n589\n1 2 3\n4 5 6", false},
        {"eleven nodes", "HL 64 48\n1 11 0.1\n589\n1 2 3 4 5 6 7 8 9 10 11\n1 2 3 4 5 6 7 8 9 10 11", false},
        {"no line", "HL 64 48\n0 4 0.1\n589\n" + body4, false},
        {"six lines", "HL 64 48\n6 4 0.1\n589\n" + body4, false},
        {"no width", "HL 0 48\n1 4 0.1\n589\n" + body4, false},
        {"cut in the last y", "HL 64 48\n1 4 0.1\n589\n 1 2 3 4\n5 6", false},
        {"a wavelength that is no number", "HL 64 48\n1 4 0.1\nsodium\n" + body4, false},
        {"a coordinate that is no number", "HL 64 48\n1 4 0.1\n589\n 1 2x 3 4\n5 6 7 8", false},
        {"a size that is no number", "HL 64 4.8\n1 4 0.1\n589\n" + body4, false},
    };
    // Read's result and IsValid must agree for every case, and a refused record must leave width,
    // height, lineCount and dispersion at zero rather than the partly read values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilePtr f(StreamWith(c.text));
        Hooks h;
        EXPECT_EQ(h.Read(f.File()), c.valid);
        EXPECT_EQ(h.IsValid(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(h.width, 0);
            EXPECT_EQ(h.height, 0);
            EXPECT_EQ(h.lineCount, 0);
            EXPECT_EQ(h.dispersion, 0.0);
        }
    }
}

// The relative tolerance of 5e-10 requires the writer to keep about ten significant digits of the
// doubles, while the coordinates, negative ones included, must come back exactly.
TEST_F(HooksFile, WrittenRecordsReadBackToTenDigits)
{
    Hooks h;
    h.width = 1024;
    h.height = 768;
    h.lineCount = 5;
    h.dispersion = 0.012345678912345;
    for (int k = 0; k < 5; ++k) {
        h.lines[k].wavelength = 500.0 + k * 1.23456789012345;
        h.lines[k].nodeCount = 10;
        for (int i = 0; i < 10; ++i) {
            h.lines[k].x[i] = -50 + 100 * k + i;
            h.lines[k].y[i] = 12345 - 77 * i;
        }
    }
    FilePtr f(tmpfile());
    ASSERT_TRUE(h.Write(f.File()));
    Hooks back = Read(ContentsOf(f.File()));
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.width, h.width);
    EXPECT_EQ(back.height, h.height);
    EXPECT_NEAR(back.dispersion, h.dispersion, 5e-10 * h.dispersion);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(back.lines[k].wavelength, h.lines[k].wavelength, 5e-10 * h.lines[k].wavelength);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(back.lines[k].x[i], h.lines[k].x[i]);
            EXPECT_EQ(back.lines[k].y[i], h.lines[k].y[i]);
        }
    }
}

TEST_F(HooksFile, TheReadingConstructorClearsTheNameOfAFileThatDoesNotRead)
{
    TempFolder folder;
    std::string good = folder.File("good.hlc", kOneLineFile);
    char* name = &good[0];
    // On success the constructor leaves the name pointer as it was; the bad file below is cut
    // short in its x row, and then the pointer is set to null.
    Hooks h(&name, nullptr);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(name, &good[0]);

    std::string bad = folder.File("bad.hlc", "HL 640 480\n1 4 0.05\n589\n1 2");
    name = &bad[0];
    Hooks refused(&name, nullptr);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(name, nullptr);
    EXPECT_STREQ(HooksFileFilter(), "Hooks Line Center File (*.hlc)|*.hlc");
}

TEST(HooksPolyline, CoordinatesAreFoundOnTheRowOrWithinTheDistance)
{
    // Three points at rows 10, 11 and 13; no point lies on row 12.
    PolylinePointList list;
    list.count = 3;
    const int xs[] = {5, 6, 7}, ys[] = {10, 11, 13};
    for (int i = 0; i < 3; ++i) {
        list.x[i] = xs[i];
        list.y[i] = ys[i];
    }
    struct Case {
        int y, distance, x, distanceAfter;
    };
    // Rows 11 and 13 are both one row from 12, and the first point, x = 6, wins. Row 15 is two
    // rows from 13, so distance 1 finds nothing and INT_MIN is stored. In the last case the
    // distance from row INT_MAX to row 13 is INT_MAX - 13, so that difference must be taken
    // without overflow.
    const Case cases[] = {
        {10, 1, 5, 0},       // on the row
        {12, 1, 6, 1},       // one row away: the first such point
        {15, 1, -1, INT_MIN},  // too far
        {15, 2, 7, 2},
        {-1, 1, -1, 1},      // a negative row: distance untouched
        {INT_MAX, INT_MAX, 7, INT_MAX - 13},  // any distance an int holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        int distance = c.distance;
        EXPECT_EQ(PolylineCoordinateAt(list, c.y, &distance), c.x);
        EXPECT_EQ(distance, c.distanceAfter);
    }
}

// Four nodes at rows 0 to 300 give 301 points, one per row; on the vertical curve at column 170,
// row 57 lies exactly on a point. Eleven nodes are refused, and the list count is reset to 0.
TEST(HooksPolyline, NodesBecomeTheCurveThroughThem)
{
    HooksLineCenter line;
    line.nodeCount = 4;
    const int ys[] = {0, 100, 200, 300};
    for (int i = 0; i < 4; ++i) {
        line.x[i] = 170;
        line.y[i] = ys[i];
    }
    PolylinePointList list;
    ASSERT_TRUE(PolylinePoints(line, list));
    EXPECT_EQ(list.count, 301);
    EXPECT_EQ(list.y[list.count - 1], 300);
    int distance = 1;
    EXPECT_EQ(PolylineCoordinateAt(list, 57, &distance), 170);
    EXPECT_EQ(distance, 0);
    line.nodeCount = 11;
    EXPECT_FALSE(PolylinePoints(line, list));
    EXPECT_EQ(list.count, 0);
}

// A field of 500 x 10 whose rows hold the synthetic row from column x0 on,
// and the record of its two lines as vertical node curves at the columns
// where the lines lie.
struct HooksScene {
    // The synthetic row whose values fill the field and whose centres, positions and strengths the
    // tests expect back.
    SyntheticRow row;
    DoubleField field;
    Hooks hooks;

    // The field's rows each get the row's values from column x0 on. Each line's wavelength is its
    // centre in metres times 1e9, and its four nodes lie at rows 0, 3, 6 and 9 on the column of
    // the rounded line position plus curveShift, so the curves end at row 9.
    HooksScene(int x0, double firstCentre, int curveShift) : field(500, 10, true)
    {
        row.centres = {firstCentre, 507e-9};
        std::vector<double> v = row.Values();
        for (int y = 0; y < field.height; ++y)
            for (int j = 0; j < row.n; ++j)
                field.rows[y][x0 + j] = v[size_t(j)];
        hooks.width = 500;
        hooks.height = 10;
        hooks.lineCount = 2;
        hooks.dispersion = 0.025;
        for (int k = 0; k < 2; ++k) {
            HooksLineCenter& line = hooks.lines[k];
            line.wavelength = row.centres[size_t(k)] * 1e9;
            line.nodeCount = 4;
            for (int i = 0; i < 4; ++i) {
                line.x[i] = x0 + int(std::lround(row.Position(size_t(k)))) + curveShift;
                line.y[i] = 3 * i;
            }
        }
    }
};

class HooksRowEvaluation : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    // The result arrays are freed for every degree; tests call this by hand before evaluating
    // again into the same arrays.
    void TearDown() override
    {
        for (int d = 0; d < HOOKS_DEGREES; ++d)
            FreeHooksArrays(linear[d], nonLinear[d]);
    }
    HooksLinearResult linear[HOOKS_DEGREES];
    HooksNonLinearResult nonLinear[HOOKS_DEGREES];
    // Only the first of the HOOKS_DEGREES degrees is asked for, so the tests expect no corrected
    // data for degree 1.
    const int degree1[HOOKS_DEGREES] = {1, 0, 0};
};

TEST_F(HooksRowEvaluation, TheLinesAreFoundOnTheEvaluatedRow)
{
    struct Case {
        int x0, x1, offsetX, curveShift;
    };
    // Reversed ends, and a record whose curves lie 10 pixels right of the
    // lines with the offset that takes them back.
    for (Case c : {Case{50, 449, 0, 0}, Case{449, 50, 0, 0}, Case{50, 449, 10, 10}}) {
        SCOPED_TRACE(c.x0);
        SCOPED_TRACE(c.offsetX);
        HooksScene scene(50, 503e-9, c.curveShift);
        ASSERT_TRUE(scene.field.HooksLines(scene.hooks, c.x0, c.x1, 5, c.offsetX, 0, 50, 1e-5, degree1, 0,
                                           linear, nonLinear));
        ASSERT_EQ(linear[0].status, 0);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(nonLinear[0].centre[k], scene.row.Position(k), 1e-3);
            EXPECT_NEAR(nonLinear[0].nfl[k], scene.row.nfl[k], 1e-6 * scene.row.nfl[k]);
        }
        EXPECT_EQ(linear[1].corrected, nullptr);
        // The arrays filled by this case are freed before the next case evaluates into them.
        TearDown();
    }
}

TEST_F(HooksRowEvaluation, ALineLeftOfTheSegmentLiesAtANegativePosition)
{
    // The first line at 499.5 nm lies 20 pixels left of the segment's
    // first pixel; its mirror image would bend the lambda scale.
    HooksScene scene(70, 499.5e-9, 0);
    ASSERT_EQ(scene.hooks.lines[0].x[0], 50);
    ASSERT_TRUE(scene.field.HooksLines(scene.hooks, 70, 469, 5, 0, 0, 50, 1e-5, degree1, 0, linear, nonLinear));
    ASSERT_EQ(linear[0].status, 0);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_NEAR(linear[0].nfl[k], scene.row.nfl[k], 1e-6 * scene.row.nfl[k]);
    EXPECT_NEAR(nonLinear[0].centre[1], scene.row.Position(1), 1e-3);
}

TEST_F(HooksRowEvaluation, RowsOutsideTheFieldOrTheCurvesAreNotEvaluated)
{
    HooksScene scene(50, 503e-9, 0);
    // Row 10 is past the last row of a field 10 high, column 500 is past the last column of a
    // field 500 wide, and a default record has no lines.
    EXPECT_FALSE(scene.field.HooksLines(scene.hooks, 50, 449, 10, 0, 0, 50, 1e-5, degree1, 0, linear, nonLinear));
    EXPECT_FALSE(scene.field.HooksLines(scene.hooks, 50, 500, 5, 0, 0, 50, 1e-5, degree1, 0, linear, nonLinear));
    Hooks empty;
    EXPECT_FALSE(scene.field.HooksLines(empty, 50, 449, 5, 0, 0, 50, 1e-5, degree1, 0, linear, nonLinear));
    // The curves end at row 9: one row further they are still found, two
    // rows further not, and the lambda scale cannot be made.
    ASSERT_TRUE(scene.field.HooksLines(scene.hooks, 50, 449, 5, 0, 5, 50, 1e-5, degree1, 0, linear, nonLinear));
    EXPECT_EQ(linear[0].status, 0);
    TearDown();
    ASSERT_TRUE(scene.field.HooksLines(scene.hooks, 50, 449, 5, 0, 6, 50, 1e-5, degree1, 0, linear, nonLinear));
    EXPECT_EQ(linear[0].corrected, nullptr);
    // The tests expect a field of frequency kind to be refused.
    scene.field.kind = KIND_FREQUENCY;
    EXPECT_FALSE(scene.field.HooksLines(scene.hooks, 50, 449, 5, 0, 0, 50, 1e-5, degree1, 0, linear, nonLinear));
}

TEST_F(HooksRowEvaluation, NodesAndOffsetsAnywhereInTheIntRangeAreEvaluated)
{
    // Curves at the ends of the int range, or swinging between them, and
    // offsets that take the row or the position past them: the row is
    // evaluated, and a line whose row lies outside the int range is on no
    // row, so no lambda scale can be made.
    struct Case {
        int nodeX[4], nodeY[4];
        int offsetX, offsetY;
        bool scale;
    };
    // The third case also puts node rows at INT_MIN and INT_MAX. The last two cases push the row
    // past the int range with INT_MAX or INT_MIN, so they expect no lambda scale.
    const Case cases[] = {
        {{INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 3, 6, 9}, INT_MAX, 0, true},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 3, 6, 9}, INT_MIN, 0, true},
        {{INT_MIN, INT_MAX, INT_MIN, INT_MAX}, {INT_MIN, 0, INT_MAX, 5}, -7, 0, true},
        {{100, 100, 100, 100}, {0, 3, 6, 9}, 0, INT_MAX, false},
        {{100, 100, 100, 100}, {0, 3, 6, 9}, 0, INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetX);
        SCOPED_TRACE(c.offsetY);
        HooksScene scene(50, 503e-9, 0);
        for (int i = 0; i < 4; ++i) {
            scene.hooks.lines[0].x[i] = c.nodeX[i];
            scene.hooks.lines[0].y[i] = c.nodeY[i];
            scene.hooks.lines[1].y[i] = c.nodeY[i];
        }
        // Every case must evaluate, and only the lambda scale depends on whether the shifted row
        // still fits in an int.
        ASSERT_TRUE(scene.field.HooksLines(scene.hooks, 50, 449, 5, c.offsetX, c.offsetY, 50, 1e-5, degree1, 0,
                                           linear, nonLinear));
        EXPECT_EQ(linear[0].corrected != nullptr, c.scale);
        TearDown();
        txVector<HooksSpectralLineData> results;
        // The area evaluation must also succeed with the same extreme nodes and offsets.
        EXPECT_TRUE(scene.field.HooksLinesRect(scene.hooks, 50, 4, 449, 5, c.offsetX, c.offsetY, 50, 1e-5,
                                               degree1, 0, results));
    }
}

TEST_F(HooksRowEvaluation, AnAreaKeepsTheLineStrengthsOfEveryRow)
{
    HooksScene scene(50, 503e-9, 0);
    txVector<HooksSpectralLineData> results;
    // Both ends are reversed, columns 449 to 50 and rows 4 to 2, and the three rows 2, 3 and 4
    // give arrays of length 3 for each of the two lines.
    ASSERT_TRUE(scene.field.HooksLinesRect(scene.hooks, 449, 4, 50, 2, 0, 0, 50, 1e-5, degree1, 0, results));
    ASSERT_EQ(results.count, 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        for (int d = 0; d < HOOKS_DEGREES; ++d) {
            ASSERT_EQ(results[k].nfl[d].length, 3);
            EXPECT_EQ(results[k].nfl[d].kind, KIND_1D_DATA);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(results[k].nfl[0].items[i], scene.row.nfl[size_t(k)], 1e-6 * scene.row.nfl[size_t(k)]);
            // Degree 1 was not asked for, so its strengths stay zero.
            EXPECT_EQ(results[k].nfl[1].items[i], 0.0);
        }
    }
    // Row 10 lies outside the field, so the area is refused.
    EXPECT_FALSE(scene.field.HooksLinesRect(scene.hooks, 50, 4, 449, 10, 0, 0, 50, 1e-5, degree1, 0, results));
}

} // namespace
