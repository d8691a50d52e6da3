// The tomography commands over a file pool, sent through their menu items:
// interpolation of the projections, the two reconstructions of a disc from
// its analytic projections, and the projections of a square field.
#include "batchtesting.h"

#include "app/commandids.h"
#include "data/tomodata.h"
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

DoubleField ReadField(const std::string& path)
{
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    DoubleField field;
    if (access(path.c_str(), F_OK) == 0)
        field.Load(n, nullptr);
    return field;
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
        DoubleField conv = ReadField(f + "/discConv.tor");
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
        DoubleField a = ReadField(f + "/aART.tor"), b = ReadField(f + "/bART.tor");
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
