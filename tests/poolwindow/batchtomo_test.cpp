// The tomography commands over a file pool, sent through their menu items:
// interpolation of the projections, the two reconstructions of a disc from
// its analytic projections, and the projections of a square field.
#include "batchtesting.h"

#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "data/tomodata.h"
#include "dialogs/griddialogs.h"
#include "filepool/batch.h"

#include <cmath>

#include <unistd.h>

using namespace batchtest;

namespace {

// n projections at i 180 / n degrees of a disc of radius r and value 1:
// each sample is the chord through the disc at its distance from the
// centre.
TomoData DiscSet(int points, int n, double r)
{
    TomoData set;
    for (int i = 0; i < n; ++i) {
        tomoProjection& p = set.projections.At(i);
        p.angle = i * 180.0 / n;
        p.projection.Create(points, true);
        for (int k = 0; k < points; ++k) {
            double s = k - (points - 1) / 2.0;
            p.projection.items[k] = std::fabs(s) < r ? 2 * std::sqrt(r * r - s * s) : 0;
        }
        p.name = StrDupReserve(("p" + std::to_string(i) + ".pjn").c_str(), 0);
    }
    return set;
}

bool WriteSet(const std::string& path, const TomoData& set)
{
    return WriteWith(path, [&](FILE* f) { return set.Write(f); });
}

TomoData ReadSet(const std::string& path)
{
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    TomoData set;
    if (access(path.c_str(), F_OK) == 0)
        set.Read(&n);
    return set;
}

FilePoolWindow* ResultOf(FilePoolWindow* source)
{
    FilePoolWindow* newest = NewestPool();
    return newest == source ? nullptr : newest;
}

}  // namespace

class BatchTomo : public GuiTest {};

TEST_F(BatchTomo, InterpolationWritesEquidistantProjectionsOfEveryFile)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteSet(f + "/scan1.tom", DiscSet(21, 5, 6)));
        ASSERT_TRUE(WriteSet(f + "/scan2.tom", DiscSet(21, 3, 4)));
        FilePoolWindow* pool = ShownPool(f, {"scan1.tom", "scan2.tom"});

        ScriptSavingOptions(1, 1, 0, 1, "Interpolated");
        AnswerPrompt("6", "10");
        ASSERT_TRUE(SendCommand(5300));
        TomoData out = ReadSet(f + "/scan1Interpolated.tom");
        ASSERT_EQ(6, out.projections.Count());
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(i * 30.0, out.projections.At(i).angle);
        // The disc looks the same from every side.
        EXPECT_NEAR(12.0, out.projections.At(3).projection.items[10], 1e-9);
        FilePoolWindow* result = ResultOf(pool);
        ASSERT_NE(nullptr, result);
        const poolFile& e = result->pool.entries.At(0);
        EXPECT_EQ(21, e.width);
        EXPECT_EQ(6, e.height);
        EXPECT_EQ(33025, e.type);
        EXPECT_EQ(0, access((f + "/scan2Interpolated.tom").c_str(), F_OK));

        // 0 ends quietly, a text without digits is refused; both offer the
        // last answer again next time.
        ActivateFrame(pool->frame);
        ScriptSavingOptions(1, 1, 0, 1, "Zero");
        AnswerPrompt("0", "6");
        ASSERT_TRUE(SendCommand(5300));
        EXPECT_EQ(result, NewestPool());
        ScriptSavingOptions(1, 1, 0, 1, "Zero");
        AnswerPrompt("abc", "0");
        ScriptMessageBox(MSG_ERROR, "Tomographic Interpolation", "Invalid Number Entered!", ANSWER_OK);
        ASSERT_TRUE(SendCommand(5300));
        EXPECT_NE(0, access((f + "/scan1Zero.tom").c_str(), F_OK));
    });
}

TEST_F(BatchTomo, ReconstructionsOfADiscFindItsValue)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteSet(f + "/disc.tom", DiscSet(101, 12, 30)));
        FilePoolWindow* pool = ShownPool(f, {"disc.tom"});

        // The size is proposed from the pool and bounded by it.
        ScriptSavingOptions(1, 1, 0, 1, "Conv");
        ScriptDialog("Convolution", [](DialogDriver& d) {
            EXPECT_EQ("101", d.GetText("Size of Reconstructed 2D-Data"));
            d.SetText("Size of Reconstructed 2D-Data", 0, "103");
            ScriptMessageBox(MSG_ERROR, nullptr, nullptr, ANSWER_OK);
            d.PressButton(DIALOG_OK);
            EXPECT_TRUE(d.IsOpen());
            d.SetText("Size of Reconstructed 2D-Data", 0, "101");
            d.SetText("Parameter for Hanning Window", 0, "1");
            d.SetText("Length Unit for Reconstruction", 0, "1");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(5400));
        DoubleField conv = ReadFieldFile(f + "/discConv.tor");
        ASSERT_EQ(101, conv.width);
        EXPECT_NEAR(1.0, conv.rows[50][50], 0.1);
        EXPECT_NEAR(0.0, conv.rows[50][95], 0.1);
        EXPECT_EQ(KIND_TOMO_RECONSTRUCTION | FILE_BINARY, ResultOf(pool)->pool.entries.At(0).type);

        // ART over two files: both start from the dialog's values and the
        // same start field, so two equal inputs give equal outputs.
        ASSERT_TRUE(WriteSet(f + "/a.tom", DiscSet(21, 8, 6)));
        ASSERT_TRUE(WriteSet(f + "/b.tom", DiscSet(21, 8, 6)));
        FilePoolWindow* pair = ShownPool(f, {"a.tom", "b.tom"}, "pair.fpl");
        ScriptSavingOptions(1, 1, 0, 1, "ART");
        ScriptDialog(nullptr, [](DialogDriver& d) {
            EXPECT_EQ("21", d.GetText("Size of Reconstructed 2D-Data"));
            d.SetText("Maximum Number of Iterations", 0, "20");
            d.SetText("Relaxation Parameter RP", 0, "0.5");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(5500));
        DoubleField a = ReadFieldFile(f + "/aART.tor"), b = ReadFieldFile(f + "/bART.tor");
        ASSERT_EQ(21, a.width);
        ASSERT_EQ(21, b.width);
        EXPECT_NEAR(1.0, a.rows[10][10], 0.3);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(a.rows[y][x], b.rows[y][x]);
        ASSERT_NE(nullptr, ResultOf(pair));
        EXPECT_EQ(2, ResultOf(pair)->Count());

        // A start file of the wrong size: No ends the run, nothing written.
        ASSERT_TRUE(WriteFieldFile(f + "/start.bin", FieldOf(3, 3, [](int, int) { return 1; })));
        ActivateFrame(pair->frame);
        ScriptSavingOptions(1, 1, 0, 1, "ART2");
        std::string start = f + "/start.bin";
        ScriptDialog(nullptr, [start](DialogDriver& d) {
            d.SetCheck("Initialize with Precalculated Data", 0, true);
            d.SetText("", 0, start.c_str());
            d.PressButton(DIALOG_OK);
        });
        ScriptMessageBox(MSG_YESNO, "ART Input Error", nullptr, ANSWER_NO);
        ASSERT_TRUE(SendCommand(5500));
        EXPECT_NE(0, access((f + "/aART2.tor").c_str(), F_OK));
    });
}

TEST_F(BatchTomo, ProjectionsOfSquareFieldsAreTheChordsOfTheirDisc)
{
    Run([&] {
        const std::string& f = workFolder;
        const double r = 20;
        auto disc = [r](int x, int y) {
            double dx = x - 30, dy = y - 30;
            return dx * dx + dy * dy <= r * r ? 1.0 : 0.0;
        };
        ASSERT_TRUE(WriteFieldFile(f + "/plate1.bin", FieldOf(61, 61, disc)));
        ASSERT_TRUE(WriteFieldFile(f + "/plate2.bin", FieldOf(61, 61, disc)));
        ASSERT_TRUE(WriteFieldFile(f + "/wide.bin", FieldOf(256, 200, disc)));

        // A file that is not square is named and marked; nothing is asked.
        FilePoolWindow* mixed = ShownPool(f, {"plate1.bin", "wide.bin", "plate2.bin"}, "mixed.fpl");
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Process",
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"wide.bin\".\n\n2D-Data has Different Width and Height",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(5600));
        wxArrayInt marks;
        mixed->panel->listBox->GetSelections(marks);
        ASSERT_EQ(1u, marks.size());
        EXPECT_EQ(1, marks[0]);

        FilePoolWindow* pool = ShownPool(f, {"plate1.bin", "plate2.bin"});
        ScriptSavingOptions(1, 1, 0, 1, "Proc");
        ScriptDialog("Make Projection", [](DialogDriver& d) {
            EXPECT_EQ("61", d.GetText("Size of Reconstructed 1D-Data"));
            d.SetText("Number of Projections", 0, "6");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(5600));
        TomoData out = ReadSet(f + "/plate1Proc.tom");
        ASSERT_EQ(6, out.projections.Count());
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(i * 30.0, out.projections.At(i).angle, 1e-9);
            const DoubleArray& p = out.projections.At(i).projection;
            ASSERT_EQ(61, p.length);
            // The chord through the centre and one 12 pixels off it; the
            // pixel disc is rough at its rim.
            EXPECT_NEAR(2 * r, p.items[30], 1.5);
            EXPECT_NEAR(2 * std::sqrt(r * r - 144), p.items[42], 2.0);
            EXPECT_NEAR(0.0, p.items[2], 1e-9);
        }
        FilePoolWindow* result = ResultOf(pool);
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(2, result->Count());
        EXPECT_EQ(61, result->pool.entries.At(0).width);
        EXPECT_EQ(6, result->pool.entries.At(0).height);
    });
}

namespace {

GridPanel* AnglesPanel(DialogDriver& d)
{
    for (const ThisDialogBox::Item& item : d.box.Items())
        if (auto* p = dynamic_cast<GridPanel*>(item.control))
            return p;
    return nullptr;
}

// The angles dialog answered with OK, after setting the given rows.
void AnswerAngles(std::vector<std::pair<int, const char*>> rows = {}, std::function<void()> meanwhile = {})
{
    ScriptDialog("Projection Angles", [rows, meanwhile](DialogDriver& d) {
        if (meanwhile)
            meanwhile();
        GridPanel* panel = AnglesPanel(d);
        ASSERT_NE(nullptr, panel);
        for (const auto& [row, text] : rows)
            panel->grid->SetCellValue(row, 0, text);
        panel->Press(GRID_OK);
    });
}

// Lines along x through the centres from (x1, y) to (x2, y), every
// (separation + 1)-th pixel, each reaching dy up and down.
void AnswerLines(const char* x1, const char* x2, const char* y, const char* dy, const char* separation)
{
    ScriptDialog("Select Line(s)", [=](DialogDriver& d) {
        for (const auto& [label, text] : std::vector<std::pair<const char*, const char*>>{
                 {"X1", x1}, {"Y1", y}, {"X2", x2}, {"Y2", y}, {"dx", "0"}, {"dy", dy},
                 {"Line Separation", separation}})
            d.SetText(label, 0, text);
        d.PressButton(DIALOG_OK);
    });
}

}  // namespace

TEST_F(BatchTomo, BuildCutsEveryFileAlongTheChosenLinesIntoOneSetPerLine)
{
    Run([&] {
        const std::string& f = workFolder;
        // The files change under the pool on purpose: no update may drop
        // them when the dialogs close.
        theMainWindow->menuBar->Check(1923, false);
        std::vector<std::string> names;
        for (int i = 0; i < 4; ++i) {
            names.push_back("img0" + std::to_string(i) + ".img");
            ASSERT_TRUE(WriteImageFile(f + "/" + names.back(), Ramp(21, 15, 10 * i)));
        }
        FilePoolWindow* pool = ShownPool(f, names);
        pool->panel->listBox->SetSelection(1);
        // The output folder is not used: the sets lie beside the chosen file.
        pool->pool.outputFolder = StrDupReserve("/nonexistent", 0);

        // One vertical line through the centre, chosen on img01.
        ScriptSavingOptions(1, 1, 0, 1, "Tomo");
        AnswerAngles();
        AnswerLines("10", "10", "7", "-5", "0");
        size_t windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(5200));
        EXPECT_EQ(windows + 1, ChildFrames().size()) << "the line window is closed, the result pool shown";
        TomoData set = ReadSet(f + "/img01Tomo0000.tom");
        ASSERT_EQ(4, set.projections.Count());
        EXPECT_STREQ("Created by Filepool:  Center (10,7),  Line (10,2) - (10,12)", set.title.data);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const tomoProjection& p = set.projections.At(i);
            EXPECT_DOUBLE_EQ(45.0 * i, p.angle);
            EXPECT_EQ(names[size_t(i)].substr(0, 5) + ".pjn", p.name.data);
            ASSERT_EQ(11, p.projection.length);
            // Pixel (10, 2 + t) of image i: 10 i + 30 + 5 (2 + t).
            for (int t = 0; t < 11; ++t)
                EXPECT_EQ((10 * i + 30 + 5 * (2 + t)) & 255, p.projection.items[t]) << t;
        }
        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        ASSERT_EQ(1, result->Count());
        EXPECT_STREQ("img01Tomo0000.tom", result->pool.entries.At(0).name.data);
        EXPECT_EQ(11, result->pool.entries.At(0).width);
        EXPECT_EQ(4, result->pool.entries.At(0).height);

        // Three lines, angles edited so that file 2 comes first and file 1
        // last, one file that no longer reads and one that shrank since the
        // pool knew it (its lines would leave the field).
        ActivateFrame(pool->frame);
        pool->panel->listBox->SetSelection(1);
        ScriptSavingOptions(1, 1, 0, 1, "Three");
        AnswerAngles({{2, "10"}, {1, "170"}}, [&f] {
            // After the pool's sizes were taken for the lines.
            WriteWith(f + "/img03.img", [](FILE* file) { return fputs("ig 21 15\n", file) >= 0; });
            WriteImageFile(f + "/img00.img", Ramp(8, 8));
        });
        AnswerLines("5", "15", "7", "-5", "4");
        ASSERT_TRUE(SendCommand(5200));
        for (const char* number : {"0000", "0001", "0002"}) {
            SCOPED_TRACE(number);
            TomoData lineSet = ReadSet(f + "/img01Three" + number + ".tom");
            ASSERT_EQ(2, lineSet.projections.Count());
            EXPECT_EQ(10.0, lineSet.projections.At(0).angle);
            EXPECT_EQ(170.0, lineSet.projections.At(1).angle);
            EXPECT_STREQ("img02.pjn", lineSet.projections.At(0).name.data);
        }
        EXPECT_EQ(3, NewestPool()->Count());

        // An abort writes no set at all.
        ActivateFrame(pool->frame);
        pool->panel->listBox->SetSelection(1);
        ScriptSavingOptions(1, 1, 0, 1, "Abort");
        AnswerAngles();
        AnswerLines("10", "10", "7", "-5", "0");
        ScriptProgressAbort(2);
        FilePoolWindow* before = NewestPool();
        ASSERT_TRUE(SendCommand(5200));
        EXPECT_NE(0, access((f + "/img01Abort0000.tom").c_str(), F_OK));
        EXPECT_EQ(before, NewestPool());
    });
}
