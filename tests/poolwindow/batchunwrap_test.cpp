// The unwrapping batch commands through the menu of a pool of phase maps:
// each method against the true phase, the checks of sizes and start
// points with their boxes, the files skipped with their lines, and the
// result pools.  The data lie in a folder of their own: the branch-cut
// kernels leave "floodmask.msk" in the current folder.
#include "batchtesting.h"

#include "base/floatingpoint.h"
#include "data/arrays.h"
#include "data/intfield.h"
#include "dialogs/dialogpattern.h"
#include "filepool/batch.h"

#include <sys/stat.h>

#include <cmath>

using namespace batchtest;

namespace {

// Command ids handed to SendCommand in the tests below; each unwrapping method has its own id.
const int kDct = 9700, kSpiral = 9130, kNearest = 9610, kGlobal = 9620, kLocal = 9630;

// A tilted plane with a Gaussian bump: several fringes, and neighbours
// that differ by less than pi everywhere.
double Smooth(int x, int y)
{
    // The bump peaks at (13, 11), where the phase is 0.45*13 + 0.3*11 + 6 = 15.15. Its steepest
    // slope is about 6 * 0.25 * exp(-0.5) = 0.91 at radius 4, so one pixel step changes the phase
    // by at most about 1.4.
    double dx = x - 13.0, dy = y - 11.0;
    return 0.45 * x + 0.3 * y + 6.0 * std::exp(-(dx * dx + dy * dy) / 32.0);
}

// The same with a residue pair: the angle around (6.5, 7.5) minus that
// around (9.5, 7.5) jumps by 2 pi on the segment between them.
double Dipole(int x, int y)
{
    // Both centres lie on half coordinates, so atan2 never gets (0, 0) at a pixel. Left of x = 6.5
    // the two jumps across y = 7.5 cancel each other.
    return Smooth(x, y) + std::atan2(y - 7.5, x - 6.5) - std::atan2(y - 7.5, x - 9.5);
}

DoubleField Wrapped(int w, int h, double (*phase)(int, int))
{
    // std::remainder folds every value into [-pi, pi]: a phase of 4.0 is stored as 4 - 2 pi =
    // -2.283.
    return FieldOf(w, h, [phase](int x, int y) { return std::remainder(phase(x, y), 2 * M_PI); },
                   KIND_PHASE_MOD_2PI);
}

// The coordinates page has two columns per row and the values page three. Point i = 1 puts its x
// at entry 2 and its y at entry 3, and its value at entry 3*1 + 2 = 5.
const int kDataField = 1, kValueField = 2;  // the columns of a value page

// "Define Coordinates X,Y" with these points, then the values.
void ScriptStarts(const std::vector<std::pair<int, int>>& xy)
{
    ScriptDialog("Define Coordinates X,Y", [xy](DialogDriver& d) {
        // Any entries already on the page are cleared first, so that only the points given here
        // are left.
        d.PressButton(BUTTON_CLEAR_ENTRIES);
        for (size_t i = 0; i < xy.size(); ++i) {
            d.SetText("", int(2 * i), std::to_string(xy[i].first).c_str());
            d.SetText("", int(2 * i + kDataField), std::to_string(xy[i].second).c_str());
        }
        d.PressButton(DIALOG_OK);
    });
}

void ScriptValues(const std::vector<std::string>& values)
{
    ScriptDialog("Define Values at Coordinates X,Y", [values](DialogDriver& d) {
        for (size_t i = 0; i < values.size(); ++i)
            d.SetText("", int(3 * i + kValueField), values[i].c_str());
        d.PressButton(DIALOG_OK);
    });
}

// The mask dialog answered with no mask, or with the mask file given.
void ScriptMask(const char* title, const std::string& file = "")
{
    ScriptDialog(title, [file](DialogDriver& d) {
        // Radio choice 1 answers with no mask and choice 0 with a mask file; the file name is
        // typed only in the second case.
        d.SetRadio("", 0, file.empty() ? 1 : 0);
        if (!file.empty())
            d.SetText("Mask File", 0, file.c_str());
        d.PressButton(DIALOG_OK);
    });
}

// The method's dialog in pool mode: its extra results are greyed.
void ScriptBranchcut(int id, bool lastPoint = false)
{
    // Any id other than kLocal and kGlobal gets the nearest-neighbour dialog.
    const char* title = id == kLocal    ? "Branchcut: Local Minimum Cost Matching"
                        : id == kGlobal ? "Branchcut: Minimum Cost Matching"
                                        : "Branchcut: Nearest Neighbour";
    ScriptDialog(title, [=](DialogDriver& d) {
        // In pool mode these two extra outputs must be greyed, and the test fails if either can be
        // chosen.
        EXPECT_FALSE(d.IsEnabled("Create Mask to Show Branchcuts"));
        EXPECT_FALSE(d.IsEnabled("Show Residues in Extra Image"));
        d.SetCheck("Set Branchcuts to Invalid", 0, false);
        if (id == kLocal) {
            d.SetText("Invalids Substitute", 0, "0");
            d.SetText("Number of Partners", 0, "1");
            d.SetText("Border-Costfactor", 0, "1");
        } else if (id == kGlobal) {
            // Labels are matched exactly as written here, including the trailing space.
            d.SetText("Invalids Substitute ", 0, "0");
            d.SetText("Border-Costfactor ", 0, "1");
            d.SetRadio("Border Reduction Mode", 0, 0);
            d.SetText("Number of Neighbours ", 0, "1");
        } else {
            d.SetText("Invalids Substitute ", 0, "0");
            d.SetText("Scan Start X ", 0, "0");
            d.SetText("Scan Start Y ", 0, "0");
            // This box is ticked only when the caller asks for the last start point to be the scan
            // start.
            d.SetCheck("Scan-Startpoint is Last in Multiple Points Selection", 0, lastPoint);
        }
        d.PressButton(DIALOG_OK);
    });
}

// Largest |out - (truth - truth(sx, sy) + value)| over the pixels that
// count; a NaN there is a miss.
double LargestError(const DoubleField& out, double (*truth)(int, int), int sx, int sy,
                    double value, const std::function<bool(int, int)>& counts)
{
    // The truth is shifted so that the pixel (sx, sy) has the value given. For example, with value
    // 1.5 a correct output reads exactly 1.5 at the start point.
    double worst = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            if (!counts(x, y))
                continue;
            double e = std::fabs(out.rows[y][x] - (truth(x, y) - truth(sx, sy) + value));
            // A NaN makes the result INFINITY. Later pixels keep it there through std::max, so any
            // EXPECT_LT on the result fails.
            worst = std::isnan(e) ? INFINITY : std::max(worst, e);
        }
    return worst;
}

// The counting filter that takes every pixel.
bool Everywhere(int, int)
{
    return true;
}

class UnwrapBatch : public GuiTest {
protected:
    // The folder of the pool's files, beside the current folder.
    std::string Data()
    {
        // If the folder already exists, mkdir fails and its result is ignored, so repeated calls
        // return the same folder.
        std::string folder = workFolder + "/data";
        mkdir(folder.c_str(), 0755);
        return folder;
    }
};

std::string Working(const char* operation, const std::string& in)
{
    // Protocol lines are matched by searching for whole consecutive lines; each one starts with
    // its own line break.
    return std::string("\n") + operation + ": Working on File \"" + in + "\"";
}

}  // namespace

TEST_F(UnwrapBatch, DctUnwrapsEachPhaseMapToTheTruePhaseZeroAtThePoint)
{
    Run([&] {
        const std::string f = Data();
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", Wrapped(256, 256, Smooth)));
        ASSERT_TRUE(WriteFieldFile(f + "/b.m2p", Wrapped(300, 256, Smooth)));
        // Plain 2D data pass the type check and are no phase to unwrap.
        ASSERT_TRUE(WriteFieldFile(f + "/c.bin", FieldOf(256, 256, [](int x, int) { return x; })));
        // c.bin is of plain 2D kind, so it is listed but not unwrapped.
        FilePoolWindow* pool = ShownPool(f, {"a.m2p", "b.m2p", "c.bin"});
        // The counter is read before the command because the result pool's name carries it.
        int counter = theFilePoolCounter;

        // "Phase" is the suffix the output names take: a.m2p becomes aPhase.pha.
        ScriptSavingOptions(1, 0, 0, 1, "Phase");
        ScriptDialog("Point Coordinates for Zero Phase", [](DialogDriver& d) {
            // The middle of the smallest sizes.
            EXPECT_EQ("128", d.GetText("x-Coordinate"));
            EXPECT_EQ("128", d.GetText("y-Coordinate"));
            d.SetText("x-Coordinate", 0, "10");
            // The y typed as "20.7" is used as row 20. The check below measures the error against
            // the truth at (10, 20).
            d.SetText("y-Coordinate", 0, "20.7");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kDct));

        DoubleField a = ReadFieldFile(f + "/aPhase.pha");
        ASSERT_EQ(256, a.width);
        EXPECT_EQ(KIND_PHASE, a.kind);
        // At (10, 20) the output is 0, and every other pixel equals the true phase minus its value
        // there.
        EXPECT_LT(LargestError(a, Smooth, 10, 20, 0, Everywhere), 1e-9);
        // b is 300 wide and is still unwrapped when a comes first in the pool.
        EXPECT_FALSE(ReadFieldFile(f + "/bPhase.pha").IsEmpty());
        std::string protocol = ProtocolText();
        // The file refused for its kind is reported under the output name it would have had, and
        // no such file is written.
        EXPECT_NE(std::string::npos,
                  protocol.find(Working("Unwrap with DCT", f + "/c.bin") +
                                "\n  Invalid 2D-Data \"" + f + "/cPhase.pha\""))
            << protocol;

        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        EXPECT_EQ(f + "/Unwrapped-M2P-DCT" + std::to_string(counter) + ".fpl", result->fileName.data);
        // Two entries, a and b; c, which was skipped, is not in the result pool.
        ASSERT_EQ(2, result->Count());
        EXPECT_STREQ("aPhase.pha", result->pool.entries.At(0).name.data);
        EXPECT_EQ(KIND_PHASE | FILE_BINARY, result->pool.entries.At(0).type);
    });
}

TEST_F(UnwrapBatch, DctRefusesThePoolWhereTheSmallestSizesStopBeingPowersOfTwo)
{
    Run([&] {
        const std::string f = Data();
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", Wrapped(256, 256, Smooth)));
        ASSERT_TRUE(WriteFieldFile(f + "/b.m2p", Wrapped(300, 256, Smooth)));
        FilePoolWindow* pool = ShownPool(f, {"b.m2p", "a.m2p"});
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;
        // Here b is the first entry, and the refusal names it.
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Phase Unwrap With DCT",
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"b.m2p\".\n\nWidth/Height not a Power of 2.",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(kDct));
        // The scripted error box must have been shown and answered.
        EXPECT_EQ(0u, PendingScriptedBoxes());
        // Refused before any work: the folder and the pool counter stay as they were, so no result
        // pool is made.
        EXPECT_EQ(before, Snapshot(f));
        EXPECT_EQ(counter, theFilePoolCounter);
        wxArrayInt marks;
        pool->panel->listBox->GetSelections(marks);
        // After the refusal the only marked line is the refused file's, at index 0.
        ASSERT_EQ(1u, marks.size());
        EXPECT_EQ(0, marks[0]);
    });
}

// The zero-phase point on a pixel without phase: nothing to take away.
// Pixels without phase in the input have none in the output either.
TEST_F(UnwrapBatch, DctLeavesThePhaseUnshiftedWhenTheZeroPointHasNoPhase)
{
    Run([&] {
        const std::string f = Data();
        DoubleField wrapped = Wrapped(32, 32, Smooth);
        // This pixel is (x 10, y 20), the zero-phase point chosen below.
        wrapped.rows[20][10] = theInvalidValue;
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", wrapped));
        ShownPool(f, {"a.m2p"});
        ScriptSavingOptions(1, 0, 0, 1, "Phase");
        ScriptDialog("Point Coordinates for Zero Phase", [](DialogDriver& d) {
            d.SetText("x-Coordinate", 0, "10");
            d.SetText("y-Coordinate", 0, "20");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(kDct));

        DoubleField out = ReadFieldFile(f + "/aPhase.pha");
        // The expected output is the field's own DCT unwrap with no shift, since there is no phase
        // at the point to subtract.
        DoubleField unshifted = wrapped.UnwrapDCT();
        ASSERT_EQ(32, out.width);
        // The pixel without phase stays without phase in the output.
        EXPECT_FALSE(IsValid(out.rows[20][10]));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (x != 10 || y != 20) {
                    ASSERT_NEAR(unshifted.rows[y][x], out.rows[y][x], 1e-12) << x << "," << y;
                }
    });
}

TEST_F(UnwrapBatch, SpiralScanGivesTheTruePhaseAndSkipsAFileWithAStartOnNoPhase)
{
    Run([&] {
        const std::string f = Data();
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", Wrapped(32, 24, Smooth)));
        DoubleField holed = Wrapped(32, 24, Smooth);
        // (20, 15) is the second start point given below, so this file fails with "Startpoint 2".
        holed.rows[15][20] = theInvalidValue;
        ASSERT_TRUE(WriteFieldFile(f + "/b.m2p", holed));
        // c is smaller, at 24 x 20, but both start points still lie inside it.
        ASSERT_TRUE(WriteFieldFile(f + "/c.m2p", Wrapped(24, 20, Smooth)));
        ShownPool(f, {"a.m2p", "b.m2p", "c.m2p"});
        int counter = theFilePoolCounter;

        ScriptMask("Common Mask for Unwrapping");
        ScriptSavingOptions(1, 0, 0, 1, "Phase");
        ScriptStarts({{5, 6}, {20, 15}});
        // The values are paired with the start points in order: 1.5 at (5, 6) and 0 at (20, 15).
        ScriptValues({"1.5", "0"});
        ASSERT_TRUE(SendCommand(kSpiral));

        // The scan leaves the border without phase: the interior counts.
        for (const char* name : {"aPhase.pha", "cPhase.pha"}) {
            SCOPED_TRACE(name);
            DoubleField out = ReadFieldFile(f + "/" + name);
            ASSERT_FALSE(out.IsEmpty());
            EXPECT_EQ(KIND_PHASE, out.kind);
            EXPECT_LT(LargestError(out, Smooth, 5, 6, 1.5,
                                   [&](int x, int y) {
                                       return x > 0 && y > 0 && x < out.width - 1 &&
                                              y < out.height - 1;
                                   }),
                      1e-9);
        }
        struct stat s;
        // stat fails because bPhase.pha was never written.
        EXPECT_NE(0, stat((f + "/bPhase.pha").c_str(), &s));
        std::string protocol = ProtocolText();
        // The error line must directly follow b's working line, and c's work must come next, so
        // the batch goes on after a skipped file.
        EXPECT_NE(std::string::npos,
                  protocol.find(Working("Unwrap with Scanning Method", f + "/b.m2p") +
                                "\n  ERROR: Invalid Phase z at Startpoint 2 - File not Created" +
                                Working("Unwrap with Scanning Method", f + "/c.m2p")))
            << protocol;
        FilePoolWindow* result = NewestPool();
        EXPECT_EQ(f + "/One-Step Spiral Scan Unwrap" + std::to_string(counter) + ".fpl",
                  result->fileName.data);
        // Two entries, a and c.
        EXPECT_EQ(2, result->Count());
    });
}

TEST_F(UnwrapBatch, SpiralScanRefusesAStartPointOutsideAnyFile)
{
    Run([&] {
        const std::string f = Data();
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", Wrapped(200, 200, Smooth)));
        ASSERT_TRUE(WriteFieldFile(f + "/b.m2p", Wrapped(100, 100, Smooth)));
        ShownPool(f, {"a.m2p", "b.m2p"});
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;
        ScriptMask("Common Mask for Unwrapping");
        ScriptSavingOptions(1, 0, 0, 1, "Phase");
        // (100, 50) lies outside b, whose x must be below 100, so the whole command is refused.
        ScriptStarts({{10, 10}, {100, 50}});
        ScriptMessageBox(MSG_ERROR, "Error in One-Step Unwrap", "Startpoint(s) out of Range",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(kSpiral));
        // The box must have been shown; the folder and the pool counter stay unchanged.
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(before, Snapshot(f));
        EXPECT_EQ(counter, theFilePoolCounter);
    });
}

TEST_F(UnwrapBatch, EveryBranchCutMethodGivesTheTruePhaseAndOnlyTurnsAroundACut)
{
    Run([&] {
        const std::string f = Data();
        ASSERT_TRUE(WriteFieldFile(f + "/smooth.m2p", Wrapped(16, 16, Smooth)));
        ASSERT_TRUE(WriteFieldFile(f + "/dipole.m2p", Wrapped(16, 16, Dipole)));
        FilePoolWindow* pool = ShownPool(f, {"smooth.m2p", "dipole.m2p"});
        for (int id : {kNearest, kGlobal, kLocal}) {
            SCOPED_TRACE(id);
            // Each round opens a new result pool, so the source pool is activated again before the
            // next command.
            ActivateFrame(pool->frame);
            int counter = theFilePoolCounter;
            ScriptMask("Border Mask for Branchcut Unwrapping");
            // The tag holds the id, so each method writes its own files, such as smoothBC9610.pha.
            const std::string tag = "BC" + std::to_string(id);
            ScriptSavingOptions(1, 0, 0, 1, tag.c_str());
            ScriptStarts({{3, 12}});
            ScriptValues({"-2"});
            ScriptBranchcut(id);
            ASSERT_TRUE(SendCommand(id));

            DoubleField smooth = ReadFieldFile(f + "/smooth" + tag + ".pha");
            ASSERT_FALSE(smooth.IsEmpty()) << ProtocolText();
            EXPECT_LT(LargestError(smooth, Smooth, 3, 12, -2, Everywhere), 1e-9);
            // Around the residue pair: whole turns only, away from the cut
            // between (7, 7) .. (9, 8).
            DoubleField dipole = ReadFieldFile(f + "/dipole" + tag + ".pha");
            ASSERT_FALSE(dipole.IsEmpty());
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // This box skips the pixels next to the cut, x 6..10 and y 7..8.
                    if (x >= 6 && x <= 10 && y >= 7 && y <= 8)
                        continue;
                    double d = dipole.rows[y][x] - (Dipole(x, y) - Dipole(3, 12) - 2);
                    // std::remainder maps a difference of whole turns to 0. The assertion
                    // therefore fails on any error that is not a multiple of 2 pi.
                    ASSERT_NEAR(0, std::remainder(d, 2 * M_PI), 1e-9) << x << "," << y;
                }
            // All three methods name their result pools with the same prefix and the counter read
            // at the start of the round.
            EXPECT_EQ(f + "/Unwrapped-Branchcut" + std::to_string(counter) + ".fpl",
                      NewestPool()->fileName.data);
        }
        std::string protocol = ProtocolText();
        EXPECT_NE(std::string::npos,
                  protocol.find(Working("Branchcut Unwrapping", f + "/smooth.m2p")))
            << protocol;
    });
}

// A border mask that cuts the field into three parts by its columns 5 and
// 10, one start point in each: with the third as scan start, its part has
// no start point left and stays without phase.
TEST_F(UnwrapBatch, NearestNeighbourTakesTheLastStartPointAsScanStartWhenAsked)
{
    Run([&] {
        const std::string f = Data();
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", Wrapped(16, 16, Smooth)));
        // 32 bytes hold 16 x 16 = 256 bits, one per pixel.
        ByteArray mask(32, true);
        for (int y = 0; y < 16; ++y)
            for (int x : {5, 10}) {
                // Pixel bits run row by row, and within a byte from the low bit. For example (5,
                // 1) gives k = 21, which is byte 2, bit 5.
                size_t k = size_t(y) * 16 + size_t(x);
                mask.data[k / 8] |= (unsigned char)(1 << (k % 8));
            }
        ASSERT_TRUE(WriteWith(f + "/cuts.msk", [&](FILE* file) { return mask.Write(file); }));
        ShownPool(f, {"a.m2p"});

        ScriptMask("Border Mask for Branchcut Unwrapping", f + "/cuts.msk");
        ScriptSavingOptions(1, 0, 0, 1, "Phase");
        // One start point lies in each part: (2, 4) left of column 5, (7, 12) between the cut
        // columns, and (13, 2) right of column 10.
        ScriptStarts({{2, 4}, {7, 12}, {13, 2}});
        ScriptValues({"1.25", "-3", "7"});
        ScriptBranchcut(kNearest, true);
        ASSERT_TRUE(SendCommand(kNearest));

        DoubleField out = ReadFieldFile(f + "/aPhase.pha");
        ASSERT_FALSE(out.IsEmpty());
        // rows[4][2] is the first start point, which keeps exactly its value.
        EXPECT_NEAR(1.25, out.rows[4][2], 1e-12);
        EXPECT_NEAR(-3, out.rows[12][7], 1e-12);
        // (13, 2) is the third point, the scan start, and it gets no phase.
        EXPECT_FALSE(IsValid(out.rows[2][13]));
        // (5, 7) lies on a mask column.
        EXPECT_FALSE(IsValid(out.rows[7][5]));
        // Only the left part is checked against the truth, taking the first point as its origin.
        EXPECT_LT(LargestError(out, Smooth, 2, 4, 1.25, [](int x, int) { return x < 5; }), 1e-9);
    });
}

namespace {

std::string MaskFile(const std::string& folder, const char* name, int w, int h)
{
    // One bit per pixel, rounded up to whole bytes: 8 x 16 takes 16 bytes and 16 x 16 takes 32.
    ByteArray mask(int((w * h + 7) / 8), true);
    std::string path = folder + "/" + name;
    EXPECT_TRUE(WriteWith(path, [&](FILE* file) { return mask.Write(file); }));
    return path;
}

}  // namespace

// Refusals before anything is written: a kind that is no phase, a mask
// that does not fit the first file, and with a mask a file of another
// size (marked in the list).
TEST_F(UnwrapBatch, RefusalsNameTheCommandAndTheFirstFileThatDoesNotFit)
{
    // Each row gives the command, the mask dialog it expects, the pool's files, and the error box
    // it must show.
    struct Case {
        int id;
        const char* mask;  // title of the mask dialog; null: no mask asked
        const char* maskFile;
        std::vector<std::string> files;
        const char* caption;
        const char* text;
        int marked;  // -1: the marks stay
    };
    const std::string refusal = "Selected Operation cannot be Applied to all Files in Filepool.\n"
                                "The 1st Invalid File is  ";
    // The kind refusal names pic.img and adds nothing after the line break.
    const std::string imageRefused = refusal + "\"pic.img\".\n";
    const std::string sizeRefused = refusal + "\"b.m2p\".\nSize Does not Match to Other Files in Pool";
    // The first three rows refuse the image, and the mark falls on its index in the list.
    // small.msk is 8 x 16 and does not fit a's 16 x 16, so no file is marked. full.msk fits a, so
    // the refusal falls on b, which is 8 wide, at index 1.
    const Case cases[] = {
        {kDct, nullptr, nullptr, {"a.m2p", "pic.img"}, "Filepool Error: Phase Unwrap With DCT",
         imageRefused.c_str(), 1},
        {kSpiral, nullptr, nullptr, {"a.m2p", "pic.img"},
         "Filepool Error: Phase Unwrap With Spiral Scan", imageRefused.c_str(), 1},
        {kLocal, nullptr, nullptr, {"pic.img", "a.m2p"},
         "Filepool Error: Phase Unwrap With Branchcut", imageRefused.c_str(), 0},
        {kSpiral, "Common Mask for Unwrapping", "small.msk", {"a.m2p", "b.m2p"},
         "Error in One-Step Unwrap", "Mask Size does not Fit the Fields in File Pool", -1},
        {kGlobal, "Border Mask for Branchcut Unwrapping", "small.msk", {"a.m2p", "b.m2p"},
         "Error in Branchcut Unwrap", "Mask Size does not Fit the Fields in File Pool", -1},
        {kSpiral, "Common Mask for Unwrapping", "full.msk", {"a.m2p", "b.m2p"}, "Filepool Error: ",
         sizeRefused.c_str(), 1},
        {kNearest, "Border Mask for Branchcut Unwrapping", "full.msk", {"a.m2p", "b.m2p"},
         "Filepool Error: ", sizeRefused.c_str(), 1},
    };
    Run([&] {
        const std::string f = Data();
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", Wrapped(16, 16, Smooth)));
        ASSERT_TRUE(WriteFieldFile(f + "/b.m2p", Wrapped(8, 16, Smooth)));
        ASSERT_TRUE(WriteImageFile(f + "/pic.img", Ramp(16, 16)));
        MaskFile(f, "small.msk", 8, 16);
        MaskFile(f, "full.msk", 16, 16);
        // The snapshot is taken once, before all rows, and compared after all of them, so no row
        // may write anything.
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
            // Each row shows a pool of its own.
            FilePoolWindow* pool = ShownPool(f, c.files);
            if (c.mask)
                ScriptMask(c.mask, f + "/" + c.maskFile);
            ScriptMessageBox(MSG_ERROR, c.caption, c.text, ANSWER_OK);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            if (c.marked >= 0) {
                wxArrayInt marks;
                pool->panel->listBox->GetSelections(marks);
                ASSERT_EQ(1u, marks.size());
                EXPECT_EQ(c.marked, marks[0]);
            }
        }
        EXPECT_EQ(before, Snapshot(f));
        // No row made a result pool.
        EXPECT_EQ(counter, theFilePoolCounter);
    });
}
