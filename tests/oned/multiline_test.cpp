// The multiline graph: up to twelve curves in their colours, the common
// length and value range, the legend and its popup, collecting clicked
// curves, paste, adding files, and saving the curves as text columns.
#include "onedwindows.h"
#include "tests/dialogs/dialogdriving.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "oned/lineinfo.h"
#include "oned/multiline.h"
#include "oned/projection.h"

#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises the multiline graph window on the same simulated 1024 by 768 display. ShowGraph opens
// an empty MultiLineWindow and waits for its layout. Add moves a vector into the window through
// AddLine, and WriteArray prepares binary 1D files for the file-adding commands. Tests act through
// direct calls such as AddLine, RemoveLine and the canvas's OnEvent, through menu commands, and
// through legend and popup events, with dialog and chooser answers queued before the command that
// shows them. The global theMultiLineTarget links a graph to clicks made on line graphs.
const double NaN = std::nan("");

// The curve colours the window is expected to use, one RGB row per slot, in slot order.
const unsigned char kTable[12][3] = {
    {0, 0, 0},     {255, 0, 0},   {0, 0, 255},  {0, 128, 0},   {255, 0, 128}, {128, 0, 255},
    {128, 64, 0},  {0, 64, 64},   {128, 0, 128}, {100, 100, 0}, {0, 0, 128},   {128, 0, 0}};

wxColour TableColour(int i)
{
    // i must lie in 0..11.
    return wxColour(kTable[i][0], kTable[i][1], kTable[i][2]);
}

std::string StatusField(int i)
{
    return std::string(theMainWindow->frame->GetStatusBar()->GetStatusText(i).utf8_str());
}

class MultiLineGraph : public GuiTest {
protected:
    int DisplayWidth() override { return 1024; }
    int DisplayHeight() override { return 768; }
    std::string Path(const char* name) const { return workFolder + "/" + name; }

    // Waiting for a client height above 200 keeps tests from reading the geometry before the first
    // layout.
    MultiLineWindow* ShowGraph()
    {
        auto* w = new MultiLineWindow;
        w->Show(true);
        EXPECT_TRUE(ActivateFrame(w->frame));
        EXPECT_TRUE(PumpUntil([w] { return w->canvas->GetClientSize().GetHeight() > 200; }));
        return w;
    }

    static void Add(MultiLineWindow* w, const std::vector<double>& v, const std::string& name,
                    int kind = KIND_1D_DATA)
    {
        DoubleArray values = Values(v, kind);
        // AddLine returns 1 when it takes the curve. An ASSERT inside this void helper returns
        // from the helper only, so the calling test carries on.
        ASSERT_EQ(1, w->AddLine(values, name.c_str()));
        EXPECT_TRUE(values.IsEmpty()) << "the data are moved in";
    }

    // A 1D data file of the values.
    static void WriteArray(const std::string& path, const std::vector<double>& v)
    {
        DoubleArray a = Values(v);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        // Writes the array as a binary 1D data file, the form the add-files commands read back.
        ASSERT_TRUE(a.Write(f, FILE_BINARY, "%g", ' ', ""));
        fclose(f);
    }
};

// Answers the next one-line prompt with text (null: Cancel), checking the
// caption and the text offered when given.
void AnswerPrompt(const char* text, const char* offered = nullptr, const char* message = nullptr)
{
    // Answers whichever dialog comes next. A command that asks twice therefore needs its answers
    // queued in the order it asks.
    ScriptDialog(nullptr, [text, offered, message](DialogDriver& d) {
        if (offered) {
            EXPECT_EQ(offered, d.GetText("", 0));
        }
        if (message) {
            EXPECT_TRUE(d.IsShown(message)) << message;
        }
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// The files named in the dialog that asks for n files.
// Types the names into the rows of the file dialog and presses OK.
void AnswerSelectFiles(const std::vector<std::string>& paths)
{
    ScriptDialog("Select Files", [paths](DialogDriver& d) {
        for (size_t i = 0; i < paths.size(); ++i) {
            char label[16];
            // %2d pads single digits with a space, so the rows are "Nr.  1" through "Nr. 12".
            snprintf(label, sizeof label, "Nr. %2d", int(i + 1));
            d.SetText(label, 0, paths[i].c_str());
        }
        d.PressButton(DIALOG_OK);
    });
}

bool Is(const unsigned char* p, const wxColour& c)
{
    return p && p[0] == c.Red() && p[1] == c.Green() && p[2] == c.Blue();
}

wxMouseEvent Mouse(wxEventType type, int x, int y)
{
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    // Unlike the line graph's helper, this one has no held flag, so only a press sets the left
    // button.
    e.m_leftDown = type == wxEVT_LEFT_DOWN;
    return e;
}

} // namespace

TEST_F(MultiLineGraph, HoldsTwelveCurvesInTheTableColoursAndRefusesTheThirteenth)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        MainMenuBar* bar = theMainWindow->menuBar;
        // An empty graph enables these commands.
        for (int id : {1400, 1500, 2020, 3600, 10211, 10212, 10213, 10220})
            EXPECT_TRUE(bar->IsEnabled(id)) << id;
        for (int i = 0; i < 12; ++i)
            Add(w, {double(i), 1, 2}, "curve " + std::to_string(i));
        ASSERT_EQ(12, w->count);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(TableColour(i), w->curves.items[i].legend->GetColour()) << i;

        DoubleArray more = Values({1, 2});
        // The thirteenth curve is refused and AddLine returns 0.
        EXPECT_EQ(0, w->AddLine(more, "13"));
        EXPECT_FALSE(more.IsEmpty()) << "a refused curve stays with the caller";
        DoubleArray invalid;
        ASSERT_TRUE(w->RemoveLine(0));
        // An empty array is refused even though a slot is free, so the count stays at 11.
        EXPECT_EQ(0, w->AddLine(invalid, "empty"));
        EXPECT_EQ(11, w->count);
        // After the removal the valid indices are 0..10, so both 11 and -1 return 0.
        EXPECT_EQ(0, w->RemoveLine(11));
        EXPECT_EQ(0, w->RemoveLine(-1));
        Add(w, {1}, "again");

        ASSERT_TRUE(ActivateFrame(w->frame));
        // With twelve curves again, these four commands are disabled while the next four stay
        // enabled.
        for (int id : {10211, 10212, 10213, 2020})
            EXPECT_FALSE(bar->IsEnabled(id)) << id;
        for (int id : {1400, 1500, 3600, 10220})
            EXPECT_TRUE(bar->IsEnabled(id)) << id;
        // Commands that were enabled for a line graph are disabled here.
        for (int id : {3101, 10110})
            EXPECT_FALSE(bar->IsEnabled(id)) << id;
    });
}

TEST_F(MultiLineGraph, RemovingACurveKeepsEveryColourAndMovesTheRemovedOneLast)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        for (int i = 0; i < 5; ++i)
            Add(w, {double(i), 2}, "c" + std::to_string(i));
        ASSERT_EQ(1, w->RemoveLine(2));
        ASSERT_EQ(4, w->count);
        const int kept[] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i) {
            // colours lists the slots in use in their original table order: 0, 1, 3, 4.
            EXPECT_EQ(TableColour(kept[i]), w->colours[i]) << i;
            EXPECT_EQ(TableColour(kept[i]), w->curves.items[i].legend->GetColour()) << i;
            EXPECT_STREQ(("c" + std::to_string(kept[i])).c_str(), w->curves.items[i].legend->name.data);
        }
        // The unused colours 5 to 11 follow at positions 4 to 10, and the removed colour 2 goes to
        // the end.
        for (int i = 4; i < 11; ++i)
            EXPECT_EQ(TableColour(i + 1), w->colours[i]) << i;
        EXPECT_EQ(TableColour(2), w->colours[11]);
        // The next curve takes the next free colour.
        Add(w, {1, 2}, "new");
        // The new curve takes colours[4], which is table colour 5, rather than the freed colour 2.
        EXPECT_EQ(TableColour(5), w->curves.items[4].legend->GetColour());
    });
}

TEST_F(MultiLineGraph, LengthAndWidthFollowTheCurvesOnTheSameCanvas)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        MultiLineCanvas* canvas = w->canvas;
        // The empty graph's defaults: a length of 400 and no value range.
        EXPECT_EQ(400, w->length);
        EXPECT_EQ(562, w->width);
        EXPECT_EQ(565, w->clientWidth);
        EXPECT_EQ(321, w->clientHeight);
        EXPECT_TRUE(std::isnan(w->yMin) && std::isnan(w->yMax));

        // With a curve present, the width is the length plus 160, so 300 gives 460. The client
        // height grows by the legend's height.
        Add(w, std::vector<double>(300, 1.0), "flat");
        EXPECT_EQ(300, w->length);
        EXPECT_EQ(460, w->width);
        EXPECT_EQ(463, w->clientWidth);
        EXPECT_EQ(321 + w->legendHeight, w->clientHeight);
        EXPECT_GT(w->legendHeight, 20);

        // The length is that of the longest curve, which stays 300. The range spans all curves:
        // the flat 1 and the values -3 and 5 give -3 to 5.
        Add(w, {-3, 5}, "short");
        EXPECT_EQ(300, w->length);
        EXPECT_EQ(-3, w->yMin);
        EXPECT_EQ(5, w->yMax);

        // Wider than the display allows: 0.8 of 0.85 of 1024 are shown.
        Add(w, std::vector<double>(1500, 0.0), "wide");
        // 1500 + 160 = 1660. The client width is held at 696, that is 0.8 of 870.
        EXPECT_EQ(1660, w->width);
        EXPECT_EQ(canvas, w->canvas) << "resized, not rebuilt";
        // The new virtual size takes effect only after events are pumped.
        EXPECT_TRUE(PumpUntil([w] { return w->canvas->GetVirtualSize().GetWidth() == 1660; }));
        EXPECT_EQ(696, w->clientWidth);
        EXPECT_EQ(338 + w->legendHeight, w->clientHeight);

        ASSERT_EQ(1, w->RemoveLine(2));
        // Removes "wide" at index 2, then "flat" at index 0, which leaves "short": 2 + 160 = 162.
        ASSERT_EQ(1, w->RemoveLine(0));
        EXPECT_EQ(2, w->length);
        EXPECT_EQ(162, w->width);
        ASSERT_EQ(1, w->RemoveLine(0));
        // Once the last curve is gone, the length is back at 400, the legend takes no height and
        // the canvas object is the same one.
        EXPECT_EQ(400, w->length);
        EXPECT_EQ(560, w->width);
        EXPECT_EQ(0, w->legendHeight);
        EXPECT_TRUE(std::isnan(w->yMin) && std::isnan(w->yMax));
        EXPECT_EQ(canvas, w->canvas);
    });
}

TEST_F(MultiLineGraph, TheLargestValueLiesOnTheFrameAfterAnAddAndBelowItAfterARemove)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {0, 1, 2, 3}, "black");
        Add(w, {0, 10, 10, 10, 0}, "red");
        const SingleLine& red = w->curves.items[1];
        // The range is 0 to 10, so red's 10 quantises to 256. At x 82 (sample 2) it is drawn at y
        // 285 - 256 = 29, on the frame line.
        EXPECT_EQ(256, red.display.data[2]);
        EXPECT_EQ(0, red.display.data[0]);
        const wxColour redColour(255, 0, 0);
        EXPECT_TRUE(Is(w->canvas->StorePixel(82, 29), redColour));
        EXPECT_FALSE(Is(w->canvas->StorePixel(82, 30), redColour));

        ASSERT_EQ(1, w->RemoveLine(0));
        const SingleLine& left = w->curves.items[0];
        // With red alone its range is still 0 to 10, but 10 now quantises to 255 and lands at y
        // 30, inside the frame.
        EXPECT_EQ(255, left.display.data[2]);
        EXPECT_EQ(0, left.display.data[0]);
        EXPECT_TRUE(Is(w->canvas->StorePixel(82, 30), redColour));
        EXPECT_FALSE(Is(w->canvas->StorePixel(82, 29), redColour));
        // Five samples by 256 rows.
        EXPECT_EQ("5x256", StatusField(2));
    });
}

TEST_F(MultiLineGraph, ReadOutUnderTheMouseGivesTheValueOfTheRow)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        // Nothing to read without curves.
        wxMouseEvent none = Mouse(wxEVT_MOTION, 90, 100);
        // Without curves, field 3 stays empty.
        w->canvas->OnEvent(none);
        EXPECT_EQ("", StatusField(3));
        Add(w, {0, 256, 128}, "ramp");
        // x 82 is sample 2. y 221 is 64 rows above the bottom line at 285, and with a range of 0
        // to 256 that row's value is 64, not the sample's 128. The row number shown is 221 - 30 =
        // 191.
        wxMouseEvent e = Mouse(wxEVT_MOTION, 82, 285 - 64);
        w->canvas->OnEvent(e);
        EXPECT_EQ("(2:191)  64", StatusField(3));
        EXPECT_EQ("", StatusField(0));
        EXPECT_EQ("3x256", StatusField(2));
        EXPECT_EQ("Line at x = 0", StatusField(1));
        // Left of the plot the first sample is read.
        wxMouseEvent far = Mouse(wxEVT_MOTION, 10, 285);
        // x 10 is clamped to sample 0, and y 285 is row 255, whose value is 0.
        w->canvas->OnEvent(far);
        EXPECT_EQ("(0:255)  0", StatusField(3));
    });
}

TEST_F(MultiLineGraph, RefreshAndClearAllBySendingTheirCommands)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {1, 2, 3}, "a");
        Add(w, {4, 5}, "b");
        // Command 3600 redraws and keeps the curves.
        ASSERT_TRUE(SendCommand(3600));
        EXPECT_EQ(2, w->count);
        w->canvas->marker = 2;
        // Command 10220 removes every curve. It sets the length to 0, not the default 400, and
        // moves the marker back to 0.
        ASSERT_TRUE(SendCommand(10220));
        EXPECT_EQ(0, w->count);
        EXPECT_EQ(0, w->length);
        EXPECT_EQ(0, w->curves.Count());
        EXPECT_TRUE(std::isnan(w->yMin) && std::isnan(w->yMax));
        EXPECT_EQ(0, w->canvas->marker);
        // The range starts anew.
        Add(w, {7, 9}, "c");
        // The range now comes from "c" alone.
        EXPECT_EQ(7, w->yMin);
        EXPECT_EQ(9, w->yMax);
        EXPECT_EQ(2, w->length);
    });
}

TEST_F(MultiLineGraph, ALineGraphClickedWhileCollectingIsAddedAndCollectingEnds)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        // Command 10211 toggles collecting. It sets the target, the check mark and the hint
        // together.
        ASSERT_TRUE(SendCommand(10211));
        EXPECT_EQ(w, theMultiLineTarget);
        EXPECT_TRUE(theMainWindow->menuBar->IsChecked(10211));
        EXPECT_EQ("Click on 1D-Data to Add to Multi-Line-Graph", StatusField(0));
        ASSERT_TRUE(SendCommand(10211));
        EXPECT_EQ(nullptr, theMultiLineTarget);
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(10211));
        EXPECT_EQ("", StatusField(0));
        // A third send leaves collecting switched on for the click below.
        ASSERT_TRUE(SendCommand(10211));

        DoubleArray values = Values({3, 1, 2});
        auto* line = new LineInfoWindow(values, Path("clicked.dat").c_str());
        line->Show(true);
        ASSERT_TRUE(ActivateFrame(line->frame));
        // left + 1 is sample 1 of the line graph. The click adds the curve and ends collecting.
        wxMouseEvent click = Mouse(wxEVT_LEFT_DOWN, line->canvas->left + 1, 100);
        line->canvas->OnEvent(click);
        ASSERT_EQ(1, w->count);
        EXPECT_TRUE(SameSamples({3, 1, 2}, w->curves.items[0].data));
        EXPECT_STREQ(Path("clicked.dat").c_str(), w->curves.items[0].legend->name.data);
        EXPECT_EQ(nullptr, theMultiLineTarget);
    });
}

TEST_F(MultiLineGraph, CollectingEndsWhenTheTargetIsFullOnActivationOrDestroyed)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        ASSERT_TRUE(SendCommand(10211));
        for (int i = 0; i < 12; ++i)
            Add(w, {1, 2}, std::to_string(i));
        // Activating a graph that has no free slot ends collecting.
        w->frame->OnActivate(true);
        EXPECT_EQ(nullptr, theMultiLineTarget);
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(10211));

        MultiLineWindow* other = ShowGraph();
        Add(other, {1, 2}, "closed with its window");
        ASSERT_TRUE(SendCommand(10211));
        ASSERT_EQ(other, theMultiLineTarget);
        // Closing the target window clears the global target, but only once events have been
        // pumped.
        ASSERT_TRUE(SendCommand(M_FILE_CLOSE));
        EXPECT_TRUE(PumpUntil([] { return theMultiLineTarget == nullptr; }));
    });
}

TEST_F(MultiLineGraph, LegendEntriesAnswerTheMouse)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {1, 2, 3}, Path("first.dat"));
        Add(w, {4, 5, 6}, Path("second.pjn"), KIND_PROJECTION);
        ColourMessage* first = w->curves.items[0].legend;
        ColourMessage* second = w->curves.items[1].legend;
        // The first legend entry sits at (80, 20). Each further entry is placed 5 pixels below the
        // one above it.
        EXPECT_EQ(80, first->GetPosition().x);
        EXPECT_EQ(20, first->GetPosition().y);
        EXPECT_EQ(20 + first->GetSize().GetHeight() + 5, second->GetPosition().y);

        wxMouseEvent move(wxEVT_MOTION);
        // A motion over an entry shows the popup hint in field 0.
        first->GetEventHandler()->ProcessEvent(move);
        EXPECT_EQ("Right Double Click for Popup Menu", StatusField(0));

        // A left double click extracts the curve into a window of its kind.
        size_t frames = FrameCount();
        // The double-clicked entry holds a projection, so the extracted window is a
        // ProjectionWindow that carries the curve's kind and file name.
        wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
        second->GetEventHandler()->ProcessEvent(dclick);
        ASSERT_EQ(frames + 1, FrameCount());
        auto* made = NewestWindow<ProjectionWindow>();
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(SameSamples({4, 5, 6}, made->data));
        EXPECT_EQ(KIND_PROJECTION, made->data.kind);
        EXPECT_EQ(Path("second.pjn"), made->fileName.data);
        EXPECT_EQ(2, w->count) << "the graph keeps its curve";
    });
}

TEST_F(MultiLineGraph, PopupDeleteAndExtractLeaveNoDanglingWindow)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {1, 2, 3}, Path("a.dat"));
        Add(w, {4, 5}, Path("b.dat"));
        Add(w, {6}, Path("c.dat"));
        MultiLinePopup* popup = w->popup;

        // The popup's entry is set directly. Extracting a 1D curve opens a LineInfoWindow.
        popup->entry = w->curves.items[1].legend;
        size_t frames = FrameCount();
        wxCommandEvent extract(wxEVT_MENU, MultiLinePopup::ITEM_EXTRACT);
        popup->OnCommand(extract);
        ASSERT_EQ(frames + 1, FrameCount());
        auto* line = NewestWindow<LineInfoWindow>();
        ASSERT_NE(nullptr, line);
        EXPECT_TRUE(SameSamples({4, 5}, line->data));
        ASSERT_TRUE(ActivateFrame(w->frame));

        // The entry whose menu this is survives the handler it is in.
        wxWeakRef<ColourMessage> entry(w->curves.items[1].legend);
        // The weak reference lets the test see when the entry object is destroyed. Delete hides
        // the entry and drops it from the curves at once, but the object survives until the
        // handler has returned. The c.dat entry moves up to index 1.
        popup->entry = entry.get();
        wxCommandEvent remove(wxEVT_MENU, MultiLinePopup::ITEM_DELETE);
        popup->OnCommand(remove);
        ASSERT_TRUE(entry) << "deleted inside its own handler";
        EXPECT_FALSE(entry->IsShown());
        EXPECT_EQ(-1, w->IndexOf(entry.get()));
        ASSERT_EQ(2, w->count);
        EXPECT_STREQ(Path("c.dat").c_str(), w->curves.items[1].legend->name.data);
        EXPECT_TRUE(PumpUntil([&entry] { return !entry; }));

        // A menu left over from a removed entry does nothing.
        popup->OnCommand(remove);
        // The popup still points at the destroyed entry, and the command changes nothing.
        EXPECT_EQ(2, w->count);
    });
}

TEST_F(MultiLineGraph, PasteAddsTheClipboardUnderItsName)
{
    // The clipboard lock is taken before Run and held until the test ends.
    ClipboardLock clipboard;
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        DoubleArray values = Values({1.5, 2.5});
        // The values are copied with a name, and paste uses that name as the legend.
        CopyValuesToClipboard(values, "copied curve");
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
        ASSERT_EQ(1, w->count);
        EXPECT_TRUE(SameSamples({1.5, 2.5}, w->curves.items[0].data));
        EXPECT_STREQ("copied curve", w->curves.items[0].legend->name.data);
    });
}

TEST_F(MultiLineGraph, AddFilesTakesTheChosen1DFilesAndSkipsOthers)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        // Two 1D data files and one text file that holds no data.
        WriteArray(Path("one.dat"), {1, 2, 3});
        WriteArray(Path("two.dat"), {4, 5});
        FILE* f = fopen(Path("text.txt").c_str(), "w");
        ASSERT_NE(nullptr, f);
        fputs("no data here\n", f);
        fclose(f);
        // The chooser returns all three paths. The text file is skipped and the two data files are
        // added in order.
        ScriptFileDialog({Path("one.dat"), Path("text.txt"), Path("two.dat")});
        ASSERT_TRUE(SendCommand(10212));
        ASSERT_EQ(2, w->count);
        EXPECT_TRUE(SameSamples({1, 2, 3}, w->curves.items[0].data));
        EXPECT_TRUE(SameSamples({4, 5}, w->curves.items[1].data));
        EXPECT_STREQ(Path("two.dat").c_str(), w->curves.items[1].legend->name.data);
        // The window remembers the folder of the chosen files. A null folder counts as empty and
        // fails the check.
        EXPECT_EQ(workFolder, std::string(w->folder.data ? w->folder.data : "").substr(0, workFolder.size()));
        // A cancelled chooser adds nothing.
        ScriptFileDialogCancel();
        ASSERT_TRUE(SendCommand(10212));
        EXPECT_EQ(2, w->count);
    });
}

TEST_F(MultiLineGraph, AddNFilesOffersAtMostTheFreePlaces)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {1}, "x");
        Add(w, {2}, "y");
        const char* caption = "Error in Add Files to Multiline Graph";
        for (const char* typed : {"11", "0", "abc"}) {
            SCOPED_TRACE(typed);
            // With two curves there are 10 free places. Each typed value outside 1..10, or not a
            // number, brings up the error box, and the check that no scripted box is left over
            // shows the box was shown.
            AnswerPrompt(typed, "2",
                         "to Add to Multiline Graph  (1 <= n <= 10)");
            ScriptMessageBox(MSG_ERROR, caption, "Invalid Number of Files Entered!", ANSWER_OK);
            ASSERT_TRUE(SendCommand(10213));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(2, w->count);
        }
        WriteArray(Path("a.dat"), {1, 2});
        WriteArray(Path("b.dat"), {3, 4});
        WriteArray(Path("c.dat"), {5, 6});
        // Three is accepted and three files are added, which brings the count to 5.
        AnswerPrompt("3", "2");
        AnswerSelectFiles({Path("a.dat"), Path("b.dat"), Path("c.dat")});
        ASSERT_TRUE(SendCommand(10213));
        ASSERT_EQ(5, w->count);
        EXPECT_TRUE(SameSamples({5, 6}, w->curves.items[4].data));

        // A kept number above the free places becomes 1.
        for (int i = 0; i < 5; ++i)
            Add(w, {1}, std::to_string(i));
        // With 10 curves only two places are free, so the kept 3 is offered as 1. Cancel adds
        // nothing.
        AnswerPrompt(nullptr, "1",
                     "to Add to Multiline Graph  (1 <= n <= 2)");
        ASSERT_TRUE(SendCommand(10213));
        EXPECT_EQ(10, w->count);
    });
}

TEST_F(MultiLineGraph, AddNFilesHoldsTwelveNames)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        std::vector<std::string> names;
        for (int i = 0; i < 12; ++i) {
            names.push_back(Path(("f" + std::to_string(i) + ".dat").c_str()));
            WriteArray(names.back(), {double(i), double(i + 1)});
        }
        // Twelve fill an empty graph, with rows "Nr.  1" to "Nr. 12".
        AnswerPrompt("12", "2");
        AnswerSelectFiles(names);
        ASSERT_TRUE(SendCommand(10213));
        ASSERT_EQ(12, w->count);
        for (int i = 0; i < 12; ++i)
            EXPECT_STREQ(names[i].c_str(), w->curves.items[i].legend->name.data) << i;
    });
}

namespace {

void SaveGraphAs(MultiLineWindow* w, const std::string& path)
{
    // The chooser answer is queued first, and the graph's frame is activated so that the save
    // command reaches it.
    ScriptFileDialog(path.c_str());
    ASSERT_TRUE(ActivateFrame(w->frame));
    ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
}

} // namespace

TEST_F(MultiLineGraph, SavesColumnsFilledUpBehindShorterCurves)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {1, 2, 3}, "short");
        Add(w, {4, 5, 6, 7, 8.25}, "long");
        // The delimiter is a global. Each value is written followed by it, and then the newline.
        theAsciiDelimiter = ' ';

        // The save asks for the format first and the fill-up value second. Typing "invalid" fills
        // the missing rows with nan.
        AnswerPrompt("%g", "%.6g", "Please Enter the C-Format String how the Ascii Data should be Saved");
        AnswerPrompt("invalid", "invalid", "Please Enter Fill-Up Value for Shorter 1D-Data");
        SaveGraphAs(w, Path("g.asc"));
        // The short curve's rows 4 and 5 are filled up.
        EXPECT_EQ("1 4 \n2 5 \n3 6 \nnan 7 \nnan 8.25 \n", FileContents(Path("g.asc")));
        EXPECT_EQ(Path("g.asc"), w->fileName.data);

        // The offered texts show that the last format and fill-up value are kept. A numeric fill
        // value of -1 is written in the chosen format as -1.00.
        theInvalidSubstitute = StrDupReserve("---", 0);
        AnswerPrompt("%.2f", "%g");
        AnswerPrompt("-1", "invalid");
        SaveGraphAs(w, Path("h.asc"));
        EXPECT_EQ("1.00 4.00 \n2.00 5.00 \n3.00 6.00 \n-1.00 7.00 \n-1.00 8.25 \n",
                  FileContents(Path("h.asc")));
        AnswerPrompt("%.2f", "%.2f");
        AnswerPrompt("invalid", "-1");
        // With a substitute string set, an invalid fill-up is written as "---".
        SaveGraphAs(w, Path("i.asc"));
        EXPECT_EQ("1.00 4.00 \n2.00 5.00 \n3.00 6.00 \n--- 7.00 \n--- 8.25 \n",
                  FileContents(Path("i.asc")));
        // The global is reset so that later tests see no substitute.
        theInvalidSubstitute = nullptr;
    });
}

TEST_F(MultiLineGraph, OneCurveIsSavedWithoutTheFillUpQuestion)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {1, NaN, 3}, "one");
        theAsciiDelimiter = '\t';
        // With one curve only the format is asked. The curve's own NaN is written as nan.
        AnswerPrompt("%.6g", "%.6g");
        SaveGraphAs(w, Path("one.asc"));
        EXPECT_EQ("1\t\nnan\t\n3\t\n", FileContents(Path("one.asc")));
        // No scripted answer is left over, so the format prompt was consumed.
        EXPECT_EQ(0u, PendingScriptedDialogs());
    });
}

TEST_F(MultiLineGraph, ATypedFormatThatIsNotOneNumberIsRefused)
{
    Run([this] {
        MultiLineWindow* w = ShowGraph();
        Add(w, {1.5, 2}, "one");
        theAsciiDelimiter = ' ';
        // Each rejected format leaves the default "%.6g" in use.
        for (const char* typed : {"%d", "%s", "%g %g", "%n"}) {
            SCOPED_TRACE(typed);
            AnswerPrompt(typed, "%.6g");
            // The name is built from the character code of typed[1] and the string's length: "%d"
            // gives f1002.asc and "%g %g" gives f1035.asc, which keeps every case's file distinct.
            std::string path = Path((std::string("f") + std::to_string(typed[1]) + std::to_string(strlen(typed)) + ".asc").c_str());
            SaveGraphAs(w, path);
            EXPECT_EQ("1.5 \n2 \n", FileContents(path));
        }
    });
}

TEST_F(MultiLineGraph, NewMultilineGraphFromTheMainFrame)
{
    Run([] {
        size_t frames = FrameCount();
        // The main frame's command opens an empty graph with the default length of 400, marked as
        // saved, whose title starts with a Noname .asc name.
        ASSERT_TRUE(SendCommand(M_FILE_NEW_MULTILINE));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* w = NewestWindow<MultiLineWindow>();
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(0, w->count);
        EXPECT_EQ(400, w->length);
        EXPECT_EQ(1, w->saved);
        std::string title(w->DisplayedTitle().utf8_str());
        EXPECT_EQ(0u, title.find("Multiline Graph:  Noname")) << title;
        EXPECT_NE(std::string::npos, title.find(".asc")) << title;
    });
}
