// The table window of 1D values: the grid and its texts, the value
// editor and the angle table with their checks at Ok, the dialog of
// projection angles, loading and saving angles, Goto, Copy, Paste, the
// locking of the parent and the editor's hold on its owner's samples.
#include "onedwindows.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/inactive.h"
#include "app/roles.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "dialogs/griddialogs.h"
#include "oned/datawindow1d.h"
#include "oned/lineinfo.h"
#include "oned/tomoinput.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/weakref.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <string>

namespace {

const char* const kRange = "Cell %d Invalid\nAngle MUST be in a Range from 0° to 180°";
const char* const kOrder = "Cell %d Invalid\nAngle MUST be Greater than Preceeding Angle";

std::string Message(const char* format, int a, int b = 0)
{
    char text[200];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

class TableTest : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }
};

// Stands for the tomographic input window: a set whose frame records the
// refreshes that its tables send.
class RecordingFrame : public ChildFrame {
public:
    explicit RecordingFrame(ChildWindow* w) : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 200, 100, "")
    {
    }
    bool HandlesCommand(int id) const override
    {
        return id == M_REFRESH_TABLE || ChildFrame::HandlesCommand(id);
    }
    void OnMenuCommand(int id) override  // the frame's own handler: it sends nothing past a disabled menu
    {
        if (id == M_REFRESH_TABLE)
            ++refreshes;
        else
            ChildFrame::OnMenuCommand(id);  // passes on what reached it; no menu is bypassed, nothing disabled
    }
    int refreshes = 0;
};

class SetWindow : public ChildWindow {
public:
    explicit SetWindow(const std::string& name) : ChildWindow(nullptr)
    {
        frame = new RecordingFrame(this);
        SetName(name.c_str(), false);
        saved = 1;
    }
    RecordingFrame* Recorder() const { return static_cast<RecordingFrame*>(frame); }
};

tEntry<tomoProjection> Projections(const std::vector<double>& angles)
{
    tEntry<tomoProjection> list(int(angles.size()));
    for (size_t i = 0; i < angles.size(); ++i) {
        list.items[i].angle = angles[i];
        char name[32];
        snprintf(name, sizeof name, "p%zu.pjn", i);
        list.items[i].name = StrDupReserve(name, 0);
        list.items[i].projection = Values({double(i), 1.0}, KIND_PROJECTION);
    }
    return list;
}

DataWindow1D* Shown(DataWindow1D* w)
{
    EXPECT_TRUE(w->IsOk());
    w->Show(true);
    EXPECT_TRUE(ActivateFrame(w->frame));
    return w;
}

std::string Cell(DataWindow1D* w, int row, int column = 0)
{
    return w->panel->grid->GetCellValue(row, column).utf8_str().data();
}

void SetCells(DataWindow1D* w, const std::vector<const char*>& texts)
{
    for (size_t r = 0; r < texts.size(); ++r)
        w->panel->grid->SetCellValue(int(r), 0, wxString::FromUTF8(texts[r]));
}

// True once the window's frame has gone.
bool Closes(DataWindow1D* w)
{
    wxWeakRef<wxWindow> frame(w->frame);
    return PumpUntil([&frame] { return !frame; });
}

std::vector<double> Angles(const tEntry<tomoProjection>& list)
{
    std::vector<double> v;
    for (int i = 0; i < list.count; ++i)
        v.push_back(list.items[i].angle);
    return v;
}

std::string NameOf(const tEntry<tomoProjection>& list, int i)
{
    return list.items[i].name.data ? list.items[i].name.data : "";
}

// Answers the next prompt with text, checking the default it offers.
void AnswerPrompt(const char* text, const char* expected)
{
    ScriptDialog(nullptr, [text, expected](DialogDriver& d) {
        EXPECT_EQ(expected, d.GetText("", 0));
        d.SetText("", 0, text);
        d.PressButton(DIALOG_OK);
    });
}

}  // namespace

TEST_F(TableTest, GridShowsValuesWithTheirTextsAndTheModesButtons)
{
    Run([this] {
        DoubleArray values = Values({1.5, INFINITY, -INFINITY, std::nan(""), 1.0 / 3});
        auto* table = Shown(new DataWindow1D(values, Path("t.dat").c_str()));
        EXPECT_TRUE(values.IsEmpty()) << "the values are moved in";
        ASSERT_EQ(5, table->panel->grid->GetNumberRows());
        ASSERT_EQ(1, table->panel->grid->GetNumberCols());
        EXPECT_EQ("y", table->panel->grid->GetColLabelValue(0));
        EXPECT_EQ("0", table->panel->grid->GetRowLabelValue(0));
        EXPECT_EQ("4", table->panel->grid->GetRowLabelValue(4));
        EXPECT_EQ(110, table->panel->grid->GetColSize(0));
        for (auto [row, text] : std::vector<std::pair<int, const char*>>{
                 {0, "1.5"}, {1, "+Infinity"}, {2, "-Infinity"}, {3, "Invalid"}, {4, "0.33333333"}})
            EXPECT_EQ(text, Cell(table, row)) << row;
        EXPECT_EQ(kGridPanelHeight, table->panel->GetSize().GetHeight());
        // A plain table only goes to a row.
        EXPECT_EQ(nullptr, table->panel->Button(GRID_OK));
        EXPECT_EQ(nullptr, table->panel->Button(GRID_LOAD_ANGLES));
        ASSERT_NE(nullptr, table->panel->Button(GRID_GOTO));
        EXPECT_EQ("Goto ...", table->panel->Button(GRID_GOTO)->GetLabel());
        EXPECT_EQ(1, table->saved);
        MainMenuBar* bar = theMainWindow->menuBar;
        for (int id : {M_FILE_SAVE, M_FILE_SAVE_AS, M_EDIT_COPY, M_EDIT_PASTE, M_INFO_LINE_GRAPH})
            EXPECT_TRUE(bar->IsEnabled(id)) << id;
        for (int id : {2310, 2390, int(M_INFO_LINE_DATA), int(M_INFO_SUM)})
            EXPECT_FALSE(bar->IsEnabled(id)) << id;

        SetWindow* set = new SetWindow(Path("s.tom"));
        tEntry<tomoProjection> list = Projections({30, 10});
        auto* angles = Shown(new DataWindow1D(set, &list, 2));
        ASSERT_EQ(2, angles->panel->grid->GetNumberCols());
        EXPECT_EQ("Angle", angles->panel->grid->GetColLabelValue(0));
        EXPECT_EQ("Projection Name", angles->panel->grid->GetColLabelValue(1));
        EXPECT_EQ(260, angles->panel->grid->GetColSize(1));
        EXPECT_TRUE(angles->panel->grid->IsReadOnly(0, 1)) << "names are not edited";
        EXPECT_FALSE(angles->panel->grid->IsReadOnly(0, 0));
        EXPECT_EQ("p1.pjn", Cell(angles, 1, 1));
        for (int id : {GRID_OK, GRID_CANCEL, GRID_LOAD_ANGLES, GRID_SAVE_ANGLES, GRID_GOTO})
            EXPECT_NE(nullptr, angles->panel->Button(id)) << id;
        EXPECT_EQ("Projections:  s.tom", std::string(angles->DisplayedTitle().utf8_str().data()));
        angles->panel->Press(GRID_CANCEL);
        EXPECT_TRUE(Closes(angles));
        EXPECT_EQ(std::vector<double>({30, 10}), Angles(list)) << "Cancel writes nothing";
    });
}

TEST_F(TableTest, AngleTableOkSortsWritesRefreshesAndMarksTheSetUnsaved)
{
    Run([this] {
        SetWindow* set = new SetWindow(Path("s.tom"));
        set->Show(true);
        // The angle not typed over keeps every digit, not the eight shown.
        const double third = 100.0 / 3;
        tEntry<tomoProjection> list = Projections({1, 2, 3, third});
        auto* table = Shown(new DataWindow1D(set, &list, 4));
        EXPECT_EQ(1, theInactiveHandler->Depth(set->frame)) << "the set is locked";
        SetCells(table, {"30", "10.123456", "20"});
        table->panel->Press(GRID_OK);
        EXPECT_EQ(std::vector<double>({10.123456, 20, 30, third}), Angles(list));
        EXPECT_EQ("p1.pjn", NameOf(list, 0)) << "names follow their angles";
        EXPECT_EQ("p2.pjn", NameOf(list, 1));
        EXPECT_EQ("p0.pjn", NameOf(list, 2));
        // The refilled cells keep every digit that a later Ok reads back.
        EXPECT_EQ("10.123456", Cell(table, 0));
        EXPECT_EQ("p1.pjn", Cell(table, 0, 1));
        EXPECT_EQ("30", Cell(table, 2));
        EXPECT_GE(set->Recorder()->refreshes, 1);
        EXPECT_EQ(0, set->saved);
        EXPECT_TRUE(Closes(table));
        EXPECT_EQ(0, theInactiveHandler->Depth(set->frame)) << "unlocked when it closes";
        set->saved = 1;
    });
}

// A refused Ok changes nothing: every check runs on the angles as typed,
// in the order the Ok would sort them, before any is written.  The set
// keeps its angles, their order, names and projections, stays saved and is
// not refreshed; the bad row as typed is selected and the table stays open.
TEST_F(TableTest, AngleTableRefusesEqualAndOutOfRangeAnglesAndChangesNothing)
{
    Run([this] {
        TomoData data;
        for (int i = 0; i < 4; ++i) {
            tomoProjection& p = data.projections.At(i);
            p.angle = i + 1;
            p.name = StrDupReserve(("p" + std::to_string(i) + ".pjn").c_str(), 0);
            p.projection = Values({double(i), 1}, KIND_PROJECTION);
        }
        auto* set = new TomoInputWindow(data, Path("s.tom").c_str());
        set->Show(true);
        set->saved = 1;
        ASSERT_TRUE(ActivateFrame(set->frame));
        // A refresh refills the set's list, and the mark goes with it.
        set->panel->list->SetSelection(3);
        ASSERT_TRUE(SendCommand(2450));
        auto* table = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, table);
        ASSERT_EQ(1, table->mode);

        auto expectSetAsOpened = [set] {
            const tEntry<tomoProjection>& list = set->set.projections;
            EXPECT_EQ(std::vector<double>({1, 2, 3, 4}), Angles(list));
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ("p" + std::to_string(i) + ".pjn", NameOf(list, i));
                EXPECT_TRUE(SameSamples({double(i), 1}, list.items[i].projection)) << i;
            }
            EXPECT_EQ(1, set->saved);
            EXPECT_TRUE(set->panel->list->IsSelected(3)) << "refreshed";
        };
        struct Case {
            std::vector<const char*> typed;
            const char* box;
            int row;
        };
        const Case cases[] = {
            {{"40", "50", "60", "181"}, kRange, 3},
            {{"10", "abc", "20", "30"}, kRange, 1},  // no number is out of range
            {{"10", "10", "20", "30"}, kOrder, 1},
            // Sorted, the second 10 follows the first: the row typed with it.
            {{"30", "10", "10", "20"}, kOrder, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed[0]) + " " + c.typed[1] + " " + c.typed[2] + " " + c.typed[3]);
            SetCells(table, c.typed);
            ScriptMessageBox(MSG_ERROR, "Invalid Angle", Message(c.box, c.row).c_str(), ANSWER_OK);
            table->panel->Press(GRID_OK);
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(c.row, table->panel->grid->GetGridCursorRow());
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(c.typed[r], Cell(table, r)) << "the grid shows what was typed";
                EXPECT_EQ("p" + std::to_string(r) + ".pjn", Cell(table, r, 1));
            }
            expectSetAsOpened();
        }
        Pump(30);
        EXPECT_TRUE(table->frame && IsChildFrame(table->frame)) << "still open";
        EXPECT_EQ(1, theInactiveHandler->Depth(set->frame));

        table->panel->Press(GRID_CANCEL);
        EXPECT_TRUE(Closes(table));
        expectSetAsOpened();
    });
}

TEST_F(TableTest, LoadAnglesSplitsAtBlanksColonsAndSemicolonsOnly)
{
    Run([this] {
        SetWindow* set = new SetWindow(Path("s.tom"));
        set->Show(true);
        tEntry<tomoProjection> list = Projections({1, 2, 3});
        auto* table = Shown(new DataWindow1D(set, &list, 3));
        struct Case {
            std::string text;
            std::vector<const char*> cells;
        };
        const Case cases[] = {
            {"10;20:30", {"10", "20", "30"}},
            {"10,5\n", {"10.5", "Invalid", "Invalid"}},
            {" 7 \t\r\n 8", {"7", "8", "Invalid"}},
            // A token longer than any number is no number, and its rest
            // is not a number of its own.
            {std::string(600, '1') + " 5", {"Invalid", "5", "Invalid"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.substr(0, 20));
            std::string path = Path("angles.asc");
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_NE(nullptr, f);
            fputs(c.text.c_str(), f);
            fclose(f);
            ScriptFileDialog(path.c_str());
            table->panel->Press(GRID_LOAD_ANGLES);
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(c.cells[size_t(r)], Cell(table, r)) << r;
            EXPECT_EQ(0, table->panel->grid->GetGridCursorRow());
        }
        EXPECT_EQ(std::vector<double>({1, 2, 3}), Angles(list)) << "the list changes only at Ok";
        table->panel->Press(GRID_CANCEL);
        EXPECT_TRUE(Closes(table));
    });
}

TEST_F(TableTest, SaveAnglesAndSaveWriteWithTheirOwnCheckedFormats)
{
    Run([this] {
        SetWindow* set = new SetWindow(Path("s.tom"));
        set->Show(true);
        tEntry<tomoProjection> list = Projections({12.5, 100});
        auto* table = Shown(new DataWindow1D(set, &list, 2));
        std::string path = Path("out.asc");
        ScriptFileDialog(path.c_str());
        AnswerPrompt("%8.3f", "%.6g");
        table->panel->Press(GRID_SAVE_ANGLES);
        EXPECT_EQ("  12.500\n 100.000\n", FileContents(path));

        // A refused format keeps the one before.
        std::string again = Path("again.asc");
        ScriptFileDialog(again.c_str());
        AnswerPrompt("%s", "%8.3f");
        table->panel->Press(GRID_SAVE_ANGLES);
        EXPECT_EQ("  12.500\n 100.000\n", FileContents(again));
        table->panel->Press(GRID_CANCEL);
        EXPECT_TRUE(Closes(table));

        // Save of a table keeps a format of its own, "%.6g" at first.
        DoubleArray values = Values({1.25, 2});
        auto* plain = Shown(new DataWindow1D(values, Path("v.dat").c_str()));
        std::string saved = Path("v.asc");
        ScriptFileDialog(saved.c_str());
        ScriptDialog(nullptr, [](DialogDriver& d) {
            EXPECT_EQ("%.6g", d.GetText("", 0));
            d.SetText("", 0, "%d");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_EQ("1.25\n2\n", FileContents(saved));
        EXPECT_EQ(saved, plain->fileName.data);
    });
}

TEST_F(TableTest, PasteFillsFromTheCurrentRowWhileRowsRemain)
{
    ClipboardLock clipboard;
    Run([this] {
        DoubleArray values = Values({1, 2, 3});
        auto* table = Shown(new DataWindow1D(values, Path("t.dat").c_str()));
        if (wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject("7;inf\n9 10 11"));
            wxTheClipboard->Close();
        }
        SetClipboardName(Path("source.dat").c_str());
        table->panel->SelectRow(1);
        ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
        EXPECT_EQ("1", Cell(table, 0));
        EXPECT_EQ("7", Cell(table, 1));
        EXPECT_EQ("Invalid", Cell(table, 2)) << "a pasted infinity";
        EXPECT_EQ(1, table->panel->grid->GetGridCursorRow());
        EXPECT_EQ(Path("source.dat"), table->fileName.data) << "a table takes the source's name";
    });
}

TEST_F(TableTest, CopyWritesEachRowWithCarriageReturnAndLineFeed)
{
    ClipboardLock clipboard;
    Run([this] {
        DoubleArray values = Values({1.5, 2});
        auto* table = Shown(new DataWindow1D(values, Path("c.dat").c_str()));
        ASSERT_TRUE(SendCommand(M_EDIT_COPY));
        wxTextDataObject text;
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->GetData(text);
        wxTheClipboard->Close();
        EXPECT_EQ("1.5\r\n2\r\n", std::string(text.GetText().utf8_str().data()));
        EXPECT_STREQ(Path("c.dat").c_str(), GetClipboardName());
        (void)table;
    });
}

TEST_F(TableTest, GotoSelectsOnlyARowInRangeAndRefusesATextThatIsNoNumber)
{
    Run([this] {
        DoubleArray values = Values({1, 2, 3, 4});
        auto* table = Shown(new DataWindow1D(values, Path("g.dat").c_str()));
        const std::string title(table->DisplayedTitle().utf8_str());
        struct Case {
            const char* answer;
            int row;
            bool refused;  // with the box, the selection kept
        };
        const Case cases[] = {{"2", 2, false},  {"abc", 2, true}, {"", 2, true},
                              {"4", 2, false},  {"-1", 2, false}, {"3", 3, false},
                              {"x1", 3, true},  {"0", 0, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.answer);
            ScriptDialog(nullptr, [&c](DialogDriver& d) {
                EXPECT_EQ("", d.GetText("", 0));
                d.SetText("", 0, c.answer);
                d.PressButton(DIALOG_OK);
            });
            if (c.refused)
                ScriptMessageBox(MSG_ERROR, title.c_str(), "Invalid Number Entered!", ANSWER_OK);
            table->panel->Press(GRID_GOTO);
            EXPECT_EQ(0u, PendingScriptedDialogs());
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(c.row, table->panel->grid->GetGridCursorRow());
        }
    });
}

namespace {

// Whether the samples hold exactly these values, bit for bit.
::testing::AssertionResult SameBits(const std::vector<double>& expected, const DoubleArray& actual)
{
    if (actual.length != int(expected.size()))
        return ::testing::AssertionFailure() << actual.length << " samples";
    for (size_t i = 0; i < expected.size(); ++i)
        if (memcmp(&expected[i], &actual.items[i], sizeof(double)) != 0)
            return ::testing::AssertionFailure()
                   << "sample " << i << " is " << std::setprecision(17) << actual.items[i];
    return ::testing::AssertionSuccess();
}

}  // namespace

// Ok writes what was typed and leaves every other value as it was, bit for
// bit (the cells show only eight digits); a refused Ok writes nothing, and
// Cancel after it leaves the samples as they were.
TEST_F(TableTest, ValueEditorChangesOnlyWhatWasTypedAndAFailedOkNothing)
{
    Run([this] {
        SetNewWindowFor1D(false);
        const std::vector<double> exact = {-2 * M_PI, 1.0 / 3, 0.1 + 0.2, 2};
        DoubleArray samples = Values(exact);
        auto* w = new LineInfoWindow(samples, Path("e.dat").c_str());
        w->Show(true);
        w->saved = 1;
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(2390));
        auto* editor = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, editor);
        EXPECT_EQ(w, editor->parent);
        EXPECT_EQ(0, editor->mode);
        for (int id : {GRID_OK, GRID_CANCEL, GRID_GOTO})
            EXPECT_NE(nullptr, editor->panel->Button(id)) << id;
        EXPECT_EQ(nullptr, editor->panel->Button(GRID_LOAD_ANGLES));

        editor->panel->grid->SetCellValue(1, 0, "5");
        editor->panel->grid->SetCellValue(2, 0, "abc");
        ScriptMessageBox(MSG_ERROR, nullptr, "Cell 2 Invalid", ANSWER_OK);
        editor->panel->Press(GRID_OK);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_TRUE(SameBits(exact, w->data)) << "a refused Ok writes no row";
        EXPECT_EQ(2, editor->panel->grid->GetGridCursorRow());
        EXPECT_EQ(1, w->saved);
        editor->panel->Press(GRID_CANCEL);
        ASSERT_TRUE(Closes(editor));
        EXPECT_TRUE(SameBits(exact, w->data)) << "Cancel after it";

        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(2390));
        editor = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, editor);
        editor->panel->grid->SetCellValue(2, 0, "Invalid");
        editor->panel->grid->SetCellValue(3, 0, "+Infinity");
        editor->panel->Press(GRID_OK);
        EXPECT_TRUE(SameSamples({exact[0], exact[1], std::nan(""), INFINITY}, w->data));
        EXPECT_EQ(0, w->saved);
        EXPECT_TRUE(Closes(editor));
        EXPECT_FALSE(theInactiveHandler->IsInactive(w->frame));
        w->saved = 1;
    });
}

TEST_F(TableTest, ParentTakesCommandsAgainOnlyWhenItsLastEditorCloses)
{
    Run([this] {
        DoubleArray samples = Values({1, 2});
        auto* w = new LineInfoWindow(samples, Path("l.dat").c_str());
        w->Show(true);
        w->saved = 1;
        auto* first = Shown(new DataWindow1D(w, &w->data, Path("l.dat").c_str()));
        auto* second = Shown(new DataWindow1D(w, &w->data, Path("l.dat").c_str()));
        EXPECT_EQ(2, theInactiveHandler->Depth(w->frame));

        first->panel->Press(GRID_CANCEL);
        ASSERT_TRUE(Closes(first));
        EXPECT_TRUE(theInactiveHandler->IsInactive(w->frame)) << "one editor is still open";
        // A command reaches the locked window's frame and is swallowed.
        wxCommandEvent sum(wxEVT_MENU, M_INFO_SUM);
        w->frame->GetEventHandler()->ProcessEvent(sum);
        EXPECT_EQ(0u, PendingScriptedBoxes());

        second->panel->Press(GRID_CANCEL);
        ASSERT_TRUE(Closes(second));
        EXPECT_FALSE(theInactiveHandler->IsInactive(w->frame));
        ASSERT_TRUE(ActivateFrame(w->frame));
        const std::string text = "\"" + Path("l.dat") + "\"  Sum: 3";
        ScriptMessageBox(MSG_WARNING, Path("l.dat").c_str(), text.c_str(), ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_INFO_SUM));
        EXPECT_EQ(0u, PendingScriptedBoxes());
    });
}

TEST_F(TableTest, EditorLetsGoOfSamplesThatItsOwnerReplaces)
{
    Run([this] {
        DoubleArray samples = Values({1, 2, 3});
        auto* w = new LineInfoWindow(samples, Path("r.dat").c_str());
        w->Show(true);
        w->saved = 1;
        auto* editor = Shown(new DataWindow1D(w, &w->data, Path("r.dat").c_str()));
        SetCells(editor, {"9", "9", "9"});
        DoubleArray shorter = Values({4});
        w->ReplaceData(shorter);
        // An Ok that comes before the close writes nothing into the new
        // samples, and never past their end.
        editor->panel->Press(GRID_OK);
        EXPECT_TRUE(SameSamples({4}, w->data));
        EXPECT_TRUE(Closes(editor));
        EXPECT_FALSE(theInactiveHandler->IsInactive(w->frame));
        EXPECT_TRUE(SameSamples({4}, w->data));
        w->saved = 1;
    });
}

TEST_F(TableTest, LineDataAndLineGraphOpenFromTheWindows)
{
    Run([this] {
        EXPECT_TRUE(IsRoleRegistered<ValuesWindowRequest>(Role::Table));
        DoubleArray samples = Values({2, -1, 3});
        auto* w = new LineInfoWindow(samples, Path("v.dat").c_str());
        w->Show(true);
        w->saved = 1;
        ASSERT_TRUE(ActivateFrame(w->frame));
        size_t frames = FrameCount();
        ASSERT_TRUE(SendCommand(M_INFO_LINE_DATA));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* table = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(2, table->mode);
        EXPECT_EQ(nullptr, table->parent);
        EXPECT_EQ("-1", Cell(table, 1));
        EXPECT_FALSE(theInactiveHandler->IsInactive(w->frame)) << "a table locks nothing";

        ASSERT_TRUE(ActivateFrame(table->frame));
        table->panel->grid->SetCellValue(1, 0, "8");
        ASSERT_TRUE(SendCommand(M_INFO_LINE_GRAPH));
        auto* graph = NewestWindow<LineInfoWindow>();
        ASSERT_NE(nullptr, graph);
        EXPECT_NE(w, graph);
        EXPECT_TRUE(SameSamples({2, 8, 3}, graph->data));
        EXPECT_TRUE(SameSamples({2, -1, 3}, w->data)) << "a table is a copy";
    });
}

namespace {

const int kLong = 1000000;

// 0.25, 1.25, ... with +Infinity in row 1: each row's text tells its row.
DoubleArray LongSamples()
{
    DoubleArray values(kLong, false);
    for (int i = 0; i < kLong; ++i)
        values.items[i] = i + 0.25;
    values.items[1] = INFINITY;
    values.kind = KIND_1D_DATA;
    return values;
}

// The grid asks the window's own table for the cells that it shows: no
// text is made per row when a long set opens.
void ExpectLongCells(DataWindow1D* w)
{
    wxGrid* grid = w->panel->grid;
    EXPECT_EQ(nullptr, dynamic_cast<wxGridStringTable*>(grid->GetTable())) << "a text per cell";
    ASSERT_EQ(kLong, grid->GetNumberRows());
    EXPECT_EQ("y", grid->GetColLabelValue(0));
    for (auto [row, text] : std::vector<std::pair<int, const char*>>{
             {0, "0.25"}, {1, "+Infinity"}, {500000, "500000.25"}, {kLong - 1, "999999.25"}}) {
        EXPECT_EQ(text, Cell(w, row)) << row;
        EXPECT_EQ(std::to_string(row), std::string(grid->GetRowLabelValue(row).utf8_str()));
    }
}

// The Line Data table of a line graph of the long samples, in front; null
// (with a failure) when it did not open.
DataWindow1D* LongLineData(const std::string& path)
{
    DoubleArray samples = LongSamples();
    auto* w = new LineInfoWindow(samples, path.c_str());
    w->Show(true);
    w->saved = 1;
    if (!ActivateFrame(w->frame) || !SendCommand(M_INFO_LINE_DATA))
        return nullptr;
    auto* table = NewestWindow<DataWindow1D>();
    EXPECT_NE(nullptr, table);
    return table && ActivateFrame(table->frame) ? table : nullptr;
}

}  // namespace

TEST_F(TableTest, LineDataOfALongSetShowsItsCellsFromTheValues)
{
    Run([this] {
        DataWindow1D* table = LongLineData(Path("long.dat"));
        ASSERT_NE(nullptr, table);
        ExpectLongCells(table);

        // The last row is reached, and a typed text stays as typed.
        ScriptDialog(nullptr, [](DialogDriver& d) {
            d.SetText("", 0, "999999");
            d.PressButton(DIALOG_OK);
        });
        table->panel->Press(GRID_GOTO);
        EXPECT_EQ(kLong - 1, table->panel->grid->GetGridCursorRow());
        table->panel->grid->SetCellValue(kLong - 1, 0, "2*PI");
        EXPECT_EQ("2*PI", Cell(table, kLong - 1));
        EXPECT_EQ("500000.25", Cell(table, 500000));
    });
}

TEST_F(TableTest, ValueEditorOfALongSetWritesItsTypedTextsOnlyAtOk)
{
    Run([this] {
        SetWindow* owner = new SetWindow(Path("o.dat"));
        owner->Show(true);
        DoubleArray samples = LongSamples();
        auto* editor = Shown(new DataWindow1D(owner, &samples, Path("o.dat").c_str()));
        ExpectLongCells(editor);
        editor->panel->grid->SetCellValue(500000, 0, "2*3");
        EXPECT_EQ("2*3", Cell(editor, 500000));
        EXPECT_EQ(500000.25, samples.items[500000]) << "nothing is written before Ok";
        editor->panel->Press(GRID_CANCEL);
        ASSERT_TRUE(Closes(editor));
        EXPECT_EQ(500000.25, samples.items[500000]) << "Cancel writes nothing";

        editor = Shown(new DataWindow1D(owner, &samples, Path("o.dat").c_str()));
        editor->panel->grid->SetCellValue(500000, 0, "2*3");
        editor->panel->grid->SetCellValue(kLong - 1, 0, "abc");
        ScriptMessageBox(MSG_ERROR, nullptr, "Cell 999999 Invalid", ANSWER_OK);
        editor->panel->Press(GRID_OK);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(500000.25, samples.items[500000]) << "a refused Ok writes no row";
        EXPECT_EQ(kLong - 1, editor->panel->grid->GetGridCursorRow());
        editor->panel->grid->SetCellValue(kLong - 1, 0, "7");
        editor->panel->Press(GRID_OK);
        EXPECT_EQ(6, samples.items[500000]);
        EXPECT_EQ(7, samples.items[kLong - 1]);
        EXPECT_EQ(0.25, samples.items[0]);
        EXPECT_TRUE(std::isinf(samples.items[1]));
        EXPECT_TRUE(Closes(editor));
        owner->saved = 1;
    });
}

namespace {

// A key pressed in window, as the toolkit hands it on.
void PressKey(wxWindow* window, int code, bool control = false)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(window);
    key.m_keyCode = code;
    key.SetControlDown(control);
    window->GetEventHandler()->ProcessEvent(key);
}

}  // namespace

// An edit ends with its text kept, whether the grid ends it itself (Enter)
// or a Goto during it does, and the cells then scroll far down without a
// critical from the toolkit, which the editor's hidden control drew from
// GTK at each scroll: Goto drops the control before it scrolls, and the
// grid's own scrolling (Ctrl+End here, the wheel, the scroll bar) finds it
// gone once the grid has ended the edit.
TEST_F(TableTest, AfterAnEditALongTableScrollsFarWithoutAToolkitCritical)
{
    Run([this] {
        DataWindow1D* table = LongLineData(Path("long.dat"));
        ASSERT_NE(nullptr, table);
        Pump(100);
        wxGrid* grid = table->panel->grid;
        struct Case {
            int row;
            const char* text;
            bool byEnter;  // else by a Goto during the edit
        };
        const Case cases[] = {{5, "2.5", true}, {7, "3.5", false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.byEnter ? "ended by Enter" : "ended by Goto");
            ToolkitLogCount log;
            grid->SetGridCursor(c.row, 0);
            grid->MakeCellVisible(c.row, 0);
            grid->EnableCellEditControl();
            ASSERT_TRUE(grid->IsCellEditControlShown());
            wxGridCellEditor* editor = grid->GetCellEditor(c.row, 0);
            auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl());
            editor->DecRef();
            ASSERT_NE(nullptr, field);
            // Typed and ended with no event in between: the suite shares its
            // display, and a focus taken by another test's window would end
            // the edit (and drop the field) first.
            field->ChangeValue(c.text);
            if (c.byEnter) {
                PressKey(field, WXK_RETURN);
                Pump(50);
                ASSERT_FALSE(grid->IsCellEditControlEnabled());
                EXPECT_EQ(c.row + 1, grid->GetGridCursorRow());
                PressKey(grid->GetGridWindow(), WXK_END, true);
                Pump(200);
                EXPECT_EQ(kLong - 1, grid->GetGridCursorRow());
            } else {
                ScriptDialog(nullptr, [](DialogDriver& d) {
                    d.SetText("", 0, "999990");
                    d.PressButton(DIALOG_OK);
                });
                table->panel->Press(GRID_GOTO);
                Pump(200);
                EXPECT_EQ(999990, grid->GetGridCursorRow());
            }
            EXPECT_EQ(c.text, Cell(table, c.row)) << "the edit ends with its text";
            EXPECT_EQ(0, log.Criticals()) << log.Messages();
        }
    });
}
