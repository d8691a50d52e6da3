// The main frame's commands that make data without a data window: the
// simulated interferogram of File > New and Combine and Average of 1D
// files, driven through their menus and read back from the new windows
// and the protocol.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/childwindow.h"
#include "app/commandids.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "base/containers.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "imaging/databitmap.h"
#include "oned/projection.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using EvaluationCommands = GuiTest;

namespace {

// Caption of every error box that Combine and Average shows in these tests.
const char kCombineCaption[] = "Error in Combine and Average 1D Data Files";
// The count prompt's message; AnswerPrompt checks it is shown, which tells this untitled-by-script
// prompt apart from others.
const char kCountPrompt[] = "Please Enter the Number n of 1D Data Files to Combine  (1 <= n <= 25)";

// The last child frame is the newest one; null when there are none, so the dynamic_cast and ASSERT
// that follow fail cleanly instead of crashing.
ChildWindow* NewestWindow()
{
    return ChildFrames().empty() ? nullptr : ChildFrames().back()->window;
}

// The values of the interferogram dialog, typed into its full form.
struct Fringes {
    // Each value is kept as the text typed into the dialog; the tests parse the same strings with
    // atoi and atof to build the expected image.
    const char* fringes;
    const char* width;
    const char* height;
    const char* imin;
    const char* imax;
    const char* shift;
    // Index of the button chosen in the "Fringe Shape" radio group.
    int shape;
};

void AnswerInterferogram(const Fringes& f)
{
    // Every field is typed, so the result never depends on defaults left by an earlier call; noise
    // density and amplitude are always 1 and 0.
    ScriptDialog("Interferogram", [f](DialogDriver& d) {
        d.SetText("Number of Fringes", 0, f.fringes);
        d.SetText("Width of Interferogram", 0, f.width);
        d.SetText("Height of Interferogram", 0, f.height);
        d.SetText("Minimum Intensity Imin  [0-254]", 0, f.imin);
        d.SetText("Maximum Intensity Imax  (Imin-255]", 0, f.imax);
        d.SetText("Phi Shift  ( \u00b0 )", 0, f.shift);
        d.SetText("Noise Density  (0-1]", 0, "1");
        d.SetText("(Relative/Absolute)  Noise Amplitude", 0, "0");
        d.SetRadio("Fringe Shape", 0, f.shape);
        d.PressButton(DIALOG_OK);
    });
}

// Answers the next one-line prompt with text (null: Cancel), checking the
// text offered.
void AnswerPrompt(const char* text, const char* offered)
{
    // The title is left to the script, which checks it through Title() and checks that the offered
    // text equals offered: "2" on first use, then the count accepted last.
    ScriptDialog(nullptr, [text, offered](DialogDriver& d) {
        EXPECT_EQ("Number of Files", d.Title());
        EXPECT_TRUE(d.IsShown(kCountPrompt));
        EXPECT_EQ(offered, d.GetText("", 0));
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// Types names and offsets into the rows of "Select Files", checking the
// offsets it offers first.
void AnswerSelectFiles(const std::vector<std::string>& paths, const std::vector<int>& offsets,
                       const std::vector<std::string>& offered = {})
{
    // The script runs only when the dialog opens, after this function has returned, so the vectors
    // are captured by copy.
    ScriptDialog("Select Files", [=](DialogDriver& d) {
        for (size_t i = 0; i < offered.size(); ++i)
            EXPECT_EQ(offered[i], d.GetText("Offset", int(i)));
        for (size_t i = 0; i < paths.size(); ++i) {
            char label[16];
            // Rows are labelled with the number padded to two places: for i = 0 the label is "Nr.
            // 1". All offset fields share the label "Offset" and are told apart by the row index.
            snprintf(label, sizeof label, "Nr. %2d", int(i + 1));
            d.SetText(label, 0, paths[i].c_str());
            d.SetText("Offset", int(i), std::to_string(offsets[i]).c_str());
        }
        d.PressButton(DIALOG_OK);
    });
}

DoubleArray ArrayOf(const std::vector<double>& v, int kind)
{
    DoubleArray a(int(v.size()), false);
    for (size_t i = 0; i < v.size(); ++i)
        a.items[i] = v[i];
    // The kind is set after the values; WriteArray uses KIND_PROJECTION so Combine reads the file
    // as 1D data.
    a.kind = kind;
    return a;
}

void WriteArray(const std::string& path, const std::vector<double>& v)
{
    DoubleArray a = ArrayOf(v, KIND_PROJECTION);
    FILE* f = fopen(path.c_str(), "wb");
    // ASSERT in a void helper only returns from the helper; the test carries on unless it checks
    // for failure itself.
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(a.Write(f, FILE_BINARY, "%g", ' ', ""));
    fclose(f);
}

}  // namespace

TEST_F(EvaluationCommands, NewInterferogramShowsTheFringesAndNumbersItsNames)
{
    Run([] {
        // The folder is read before any window exists, since new names are expected inside it.
        const std::string folder = theWorkingFolder.data;
        const Fringes cases[] = {
            {"3.5", "40", "24", "10", "200", "30", 0},
            {"2", "17", "33", "0", "255", "-75", 2},
        };
        // Successive interferograms are numbered 00, 01, and so on.
        const char* numbers[] = {"00", "01"};
        for (int k = 0; k < 2; ++k) {
            const Fringes& f = cases[k];
            SCOPED_TRACE(k);
            AnswerInterferogram(f);
            const size_t before = ChildFrames().size();
            ASSERT_TRUE(SendCommand(M_FILE_NEW_INTERFEROGRAM));
            ASSERT_EQ(before + 1, ChildFrames().size());
            auto* w = dynamic_cast<DataBitmapWindow*>(NewestWindow());
            ASSERT_TRUE(w);
            EXPECT_EQ(folder + "/Interferogram" + numbers[k] + ".img", w->fileName.data);
            // The expected image is made from the same strings parsed the way the test parses
            // them, so any difference comes from how the command reads or shows its values.
            ByteField expected(MakeFringeImage(atoi(f.width), atoi(f.height), atof(f.fringes),
                                               (unsigned char)atoi(f.imin),
                                               (unsigned char)atoi(f.imax), 0.0, atof(f.shift),
                                               f.shape));
            ASSERT_FALSE(expected.IsEmpty());
            ASSERT_EQ(expected.width, w->image.width);
            ASSERT_EQ(expected.height, w->image.height);
            for (int y = 0; y < expected.height; ++y)
                ASSERT_EQ(0, memcmp(expected.rows[y], w->image.rows[y], size_t(expected.width)))
                    << "row " << y;
            // The shown bytes are the image stretched to the full 0..255 range.
            ByteField shown(expected.Stretch(0, 255));
            for (int y = 0; y < expected.height; ++y)
                ASSERT_EQ(0, memcmp(shown.rows[y], w->displayBytes.rows[y], size_t(shown.width)));
            EXPECT_EQ(0, memcmp(w->palette, theBuiltinPalettes(PALETTE_GREY), 768));
            ASSERT_TRUE(w->frame);
            EXPECT_TRUE(w->frame->IsShown());
            EXPECT_EQ(0, w->named);
        }
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCreating New File ..."));

        // The dialog offers the phase shift accepted last.
        ScriptDialog("Interferogram", [](DialogDriver& d) {
            // The shift from the second case, -75, is offered as the default.
            EXPECT_EQ("-75", d.GetText("Phi Shift  ( \u00b0 )", 0));
            d.PressButton(DIALOG_CANCEL);
        });
        const size_t before = ChildFrames().size();
        ASSERT_TRUE(SendCommand(M_FILE_NEW_INTERFEROGRAM));
        // Cancel makes no window, and the check that follows confirms the script was used up.
        EXPECT_EQ(before, ChildFrames().size());
        EXPECT_EQ(0u, PendingScriptedDialogs());
    });
}

TEST_F(EvaluationCommands, InterferogramThatCannotBeMadeWritesItsValuesAndMakesNoWindow)
{
    Run([] {
        // A width of 99999999999 does not fit in an int; the protocol reports w as INT_MAX, so the
        // read value is clamped, and no image can be made at that size.
        AnswerInterferogram({"4", "99999999999", "16", "5", "250", "12.5", 1});
        ASSERT_TRUE(SendCommand(M_FILE_NEW_INTERFEROGRAM));
        EXPECT_TRUE(ChildFrames().empty());
        char expected[400];
        snprintf(expected, sizeof expected,
                 "\nInternal Error Creating new Interferogram\n"
                 "imin = 5, imax = 250, w = %d, h = 16, fringeMode = 1\n"
                 "noiseMode = 1, nFringe = 4, vis = 0, phishift = 12.5\n"
                 "noise = 0, density = 1",
                 INT_MAX);
        EXPECT_NE(std::string::npos, ProtocolText().find(expected)) << ProtocolText();
        // A failed attempt writes no "Creating New File" line.
        EXPECT_EQ(std::string::npos, ProtocolText().find("\nCreating New File ..."));

        // The name is not used up: the next window is the first one.
        AnswerInterferogram({"4", "8", "8", "5", "250", "0", 0});
        ASSERT_TRUE(SendCommand(M_FILE_NEW_INTERFEROGRAM));
        // The failed attempt used up no number, so this window is Interferogram00.
        ASSERT_EQ(1u, ChildFrames().size());
        EXPECT_EQ(std::string(theWorkingFolder.data) + "/Interferogram00.img",
                  NewestWindow()->fileName.data);
    });
}

TEST_F(EvaluationCommands, CombineAndAverageMeansTheShiftedFiles)
{
    Run([this] {
        const std::vector<std::string> files = {workFolder + "/a.pjn", workFolder + "/b.pjn",
                                                workFolder + "/c.pjn"};
        // The files hold 4, 2 and 3 values, so the shifted arrays overlap only in part.
        const std::vector<std::vector<double>> values = {{1, 2, 3, 4}, {10, 20}, {-5, 7, 9}};
        for (size_t i = 0; i < files.size(); ++i)
            WriteArray(files[i], values[i]);
        const std::vector<int> offsets = {0, 2, 1};

        AnswerPrompt("3", "2");
        AnswerSelectFiles(files, offsets);
        ASSERT_TRUE(SendCommand(M_HOOKS_COMBINE));
        ASSERT_EQ(1u, ChildFrames().size());
        auto* w = dynamic_cast<ProjectionWindow*>(NewestWindow());
        ASSERT_TRUE(w);
        txVector<DoubleArray> arrays(3);
        tVector<int> shifts(3);
        for (int i = 0; i < 3; ++i) {
            arrays[i] = ArrayOf(values[size_t(i)], KIND_PROJECTION);
            shifts[i] = offsets[size_t(i)];
        }
        // The expected values come from the same CombineAndAverage with the same arrays and
        // shifts, so the test checks that the files, offsets and result reach it intact rather
        // than the averaging itself.
        DoubleArray expected(CombineAndAverage(arrays, shifts));
        ASSERT_EQ(expected.length, w->data.length);
        for (int i = 0; i < expected.length; ++i)
            EXPECT_DOUBLE_EQ(expected.items[i], w->data.items[i]) << i;
        // rfind with position 0 yields 0 only when the name starts with the working folder plus
        // "/Noname".
        EXPECT_EQ(0, std::string(w->fileName.data).rfind(std::string(theWorkingFolder.data) +
                                                         "/Noname", 0))
            << w->fileName.data;
        EXPECT_TRUE(w->frame && w->frame->IsShown());
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCreating New File ..."));

        // The count answered and the offsets typed are the next defaults;
        // a count outside 1..25 and a text that is no number are refused.
        for (const char* refused : {"26", "0", "x"}) {
            SCOPED_TRACE(refused);
            AnswerPrompt(refused, "3");
            ScriptMessageBox(MSG_ERROR, kCombineCaption, "Invalid Number of Files Entered!",
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(M_HOOKS_COMBINE));
            // Zero pending boxes means the error box really appeared and was answered.
            EXPECT_EQ(0u, PendingScriptedBoxes());
        }
        // Cancel in the file dialog makes nothing.
        AnswerPrompt("3", "3");
        // The offsets typed before, 2 and 1 for the second and third rows, are offered again.
        ScriptDialog("Select Files", [](DialogDriver& d) {
            EXPECT_EQ("2", d.GetText("Offset", 1));
            EXPECT_EQ("1", d.GetText("Offset", 2));
            d.PressButton(DIALOG_CANCEL);
        });
        ASSERT_TRUE(SendCommand(M_HOOKS_COMBINE));
        // Only the window from the first Combine remains.
        EXPECT_EQ(1u, ChildFrames().size());
        EXPECT_EQ(0u, PendingScriptedDialogs());
    });
}

TEST_F(EvaluationCommands, CombineStopsAtABrokenFileWithItsName)
{
    Run([this] {
        const std::string good = workFolder + "/good.pjn";
        const std::string broken = workFolder + "/broken.pjn";
        WriteArray(good, {1, 2, 3});
        // A 1D id whose body is cut short.
        WriteArray(broken, {4, 5, 6, 7, 8});
        std::string bytes = FileContents(broken);
        // The file must be longer than the 12 bytes cut off, so some of it stays.
        ASSERT_GT(bytes.size(), 12u);
        FILE* f = fopen(broken.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(bytes.data(), 1, bytes.size() - 12, f);
        fclose(f);

        AnswerPrompt("2", "2");
        AnswerSelectFiles({good, broken}, {0, 0});
        // The error names the broken file by its full path in quotes.
        ScriptMessageBox(MSG_ERROR, kCombineCaption,
                         ("Invalid 1D Data File \"" + broken + "\" encountered.").c_str(),
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_HOOKS_COMBINE));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        // Nothing is made even though the first file was good: Combine stops at the broken one.
        EXPECT_TRUE(ChildFrames().empty());
    });
}
