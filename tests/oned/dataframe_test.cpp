// The common 1D commands of DataFrame, driven through the menu on line
// graphs: the landing of a result in place or in a new window, the
// prompts and their remembered texts, copy and paste, rescale, sum, the
// views, and the tables open on a window's samples.
#include "onedwindows.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "dialogs/griddialogs.h"
#include "oned/datawindow1d.h"
#include "oned/lineinfo.h"
#include "plot/tickcanvas.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace {

const double NaN = std::nan("");

LineInfoWindow* ShowLine(const std::vector<double>& v, const std::string& name)
{
    DoubleArray values = Values(v);
    auto* w = new LineInfoWindow(values, name.c_str());
    EXPECT_TRUE(w->IsOk());
    w->Show(true);
    w->saved = 1;
    EXPECT_TRUE(ActivateFrame(w->frame));
    EXPECT_TRUE(PumpUntil([w] { return w->canvas->GetClientSize().GetHeight() > 300; }));
    return w;
}

// Answers the next text prompt with text (null: Cancel), checking the
// default it offers when expected is given.
void AnswerPrompt(const char* text, const char* expected = nullptr)
{
    ScriptDialog(nullptr, [text, expected](DialogDriver& d) {
        if (expected) {
            EXPECT_EQ(expected, d.GetText("", 0));
        }
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// Rescale (2365) belongs to the common 1D commands, but the line graph
// does not offer it in its menus; the table window, which does, is not
// built yet.  Its item is enabled here as that window will enable it.
bool SendRescale()
{
    theMainWindow->menuBar->EnableItems(2365);
    return SendCommand(2365);
}

const char* const kNaNLabel = "Substitution for  \"Not a Number\"";

struct CommandCase {
    const char* what;
    int id;
    std::function<void()> answer;  // the prompt or dialog the command opens
    std::vector<double> expected;
};

const std::vector<CommandCase>& CommandCases()
{
    static const std::vector<CommandCase> cases = {
        {"shift minimum", 2341, {}, {3, 0, 4, NaN}},
        {"shift maximum", 2342, {}, {-1, -4, 0, NaN}},
        {"shift average (min -1, max 3: minus 1)", 2343, {}, {1, -2, 2, NaN}},
        {"mirror", 2350, {}, {NaN, 3, -1, 2}},
        {"add constant", 2310, [] { AnswerPrompt("2.5"); }, {4.5, 1.5, 5.5, NaN}},
        {"multiply", 2320, [] { AnswerPrompt("-2"); }, {-4, 2, -6, NaN}},
        {"substitute fixed", 2330,
         [] {
             ScriptDialog("Substitute Invalid Values", [](DialogDriver& d) {
                 d.SetRadio("Substitution Mode", 0, 1);
                 d.SetText(kNaNLabel, 0, "7");
                 d.PressButton(DIALOG_OK);
             });
         },
         {2, -1, 3, 7}},
    };
    return cases;
}

} // namespace

class DataFrameTest : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }
};

TEST_F(DataFrameTest, EachCommandLandsInPlaceOrInANewWindow)
{
    Run([this] {
        for (bool newWindow : {false, true}) {
            SetNewWindowFor1D(newWindow);
            for (const CommandCase& c : CommandCases()) {
                SCOPED_TRACE(std::string(c.what) + (newWindow ? " in a new window" : " in place"));
                LineInfoWindow* source = ShowLine({2, -1, 3, NaN}, Path("line.dat"));
                size_t frames = FrameCount();
                if (c.answer)
                    c.answer();
                ASSERT_TRUE(SendCommand(c.id));
                if (!newWindow) {
                    EXPECT_EQ(frames, FrameCount());
                    EXPECT_TRUE(SameSamples(c.expected, source->data));
                    EXPECT_EQ(0, source->saved);
                    EXPECT_EQ(4, source->displayLength) << "13000 recomputed the display";
                } else {
                    EXPECT_TRUE(SameSamples({2, -1, 3, NaN}, source->data)) << "source unchanged";
                    ASSERT_EQ(frames + 1, FrameCount());
                    auto* made = NewestWindow<LineInfoWindow>();
                    ASSERT_NE(nullptr, made);
                    EXPECT_TRUE(SameSamples(c.expected, made->data));
                    ASSERT_NE(nullptr, made->fileName.data);
                    EXPECT_EQ(0u, std::string(made->fileName.data).rfind(Path("Noname"), 0))
                        << made->fileName.data;
                }
                EXPECT_TRUE(source->frame && static_cast<DataFrame*>(source->frame)->work.IsEmpty());
            }
        }
    });
}

// A text that is no number is refused with its own box and changes
// nothing; an invalid constant (a NaN or an infinity) is reported by the
// reader of checked numbers.  Only a text that was read becomes the next
// default.
TEST_F(DataFrameTest, ConstantsRefuseTextsThatAreNoNumberAndRememberTheRest)
{
    Run([this] {
        const char* offered = "1";
        for (bool newWindow : {false, true}) {
            SCOPED_TRACE(newWindow ? "new window" : "in place");
            SetNewWindowFor1D(newWindow);
            LineInfoWindow* w = ShowLine({2, -1, 3}, Path("line.dat"));
            size_t frames = FrameCount();
            for (const char* typed : {"abc", ""}) {
                SCOPED_TRACE('"' + std::string(typed) + '"');
                AnswerPrompt(typed, offered);
                ScriptMessageBox(MSG_ERROR, Path("line.dat").c_str(), "Invalid Number Entered!",
                                 ANSWER_OK);
                ASSERT_TRUE(SendCommand(2320));
                EXPECT_EQ(0u, PendingScriptedBoxes());
                EXPECT_TRUE(SameSamples({2, -1, 3}, w->data));
                EXPECT_EQ(1, w->saved);
                EXPECT_EQ(frames, FrameCount()) << "no window for a refused text";
            }
            AnswerPrompt("inf", offered);
            ScriptMessageBox(MSG_ERROR, "Floating Point Error", nullptr, ANSWER_OK);
            ASSERT_TRUE(SendCommand(2320));
            EXPECT_TRUE(SameSamples({2, -1, 3}, w->data));
            EXPECT_EQ(frames, FrameCount()) << "no window for a failed command";
            offered = "inf";
        }
        AnswerPrompt(nullptr, "inf");
        ASSERT_TRUE(SendCommand(2320));
        // The constant's prompt remembers its own text.
        AnswerPrompt(nullptr, "0");
        ASSERT_TRUE(SendCommand(2310));
    });
}

TEST_F(DataFrameTest, CopyThenPasteGivesTheValuesAndTheCopiedName)
{
    ClipboardLock clipboard;
    Run([this] {
        SetNewWindowFor1D(false);
        LineInfoWindow* a = ShowLine({1.23456789012, -2, 3e-5, 7}, Path("a.dat"));
        ASSERT_TRUE(SendCommand(M_EDIT_COPY));
        LineInfoWindow* b = ShowLine({5, 6}, Path("b.dat"));
        ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
        EXPECT_TRUE(SameSamples({1.2345679, -2, 3e-5, 7}, b->data));
        EXPECT_EQ(4, b->displayLength);
        EXPECT_STREQ(a->fileName.data, b->fileName.data);

        LineInfoWindow* c = ShowLine({5, 6}, Path("c.dat"));
        for (const char* text : {"abc def", ""}) {
            SCOPED_TRACE(std::string("clipboard \"") + text + "\"");
            ASSERT_TRUE(wxTheClipboard->Open());
            if (*text)
                wxTheClipboard->SetData(new wxTextDataObject(text));
            else
                wxTheClipboard->Clear();
            wxTheClipboard->Close();
            ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
            EXPECT_TRUE(SameSamples({5, 6}, c->data));
            EXPECT_EQ(Path("c.dat"), c->fileName.data);
        }
    });
}

TEST_F(DataFrameTest, RescaleTakesTheAbsoluteCountAndRefusesCountsThatDoNotFit)
{
    Run([this] {
        SetNewWindowFor1D(false);
        LineInfoWindow* w = ShowLine({0, 1, 2, 3, 4}, Path("ramp.dat"));
        AnswerPrompt("9", "5");
        ASSERT_TRUE(SendRescale());
        // The cubics pass through the samples, which fall on every other
        // new position.
        ASSERT_EQ(9, w->data.length);
        EXPECT_EQ(9, w->displayLength);
        for (int k = 0; k <= 4; ++k)
            EXPECT_NEAR(k, w->data.items[2 * k], 1e-12);

        for (const char* count : {"-2147483648", "99999999999999999999", "-900000033", "0", "x"}) {
            SCOPED_TRACE(count);
            AnswerPrompt(count, "9");
            if (!strcmp(count, "x"))
                ScriptMessageBox(MSG_ERROR, Path("ramp.dat").c_str(), "Invalid Number Entered!",
                                 ANSWER_OK);
            ASSERT_TRUE(SendRescale());
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(9, w->data.length);
        }
        AnswerPrompt("-3");
        ASSERT_TRUE(SendRescale());
        EXPECT_TRUE(SameSamples({0, 2, 4}, w->data, 1e-12));
    });
}

TEST_F(DataFrameTest, SumShowsItsBoxAndProtocolLine)
{
    Run([this] {
        LineInfoWindow* w = ShowLine({2, -1, 3.5}, Path("sum.dat"));
        const std::string text = "\"" + Path("sum.dat") + "\"  Sum: 4.5";
        ScriptMessageBox(MSG_WARNING, Path("sum.dat").c_str(), text.c_str(), ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_INFO_SUM));
        EXPECT_NE(std::string::npos, ProtocolText().find("\n" + text + "\n"));
        EXPECT_TRUE(SameSamples({2, -1, 3.5}, w->data));
    });
}

TEST_F(DataFrameTest, ViewsOpenOnACopyOrNotAtAll)
{
    Run([this] {
        SetNewWindowFor1D(false);
        LineInfoWindow* w = ShowLine({2, -1, 3}, Path("view.dat"));
        size_t frames = FrameCount();
        // The table is a copy; the value editor a child over the samples,
        // of which the window takes only one.
        ASSERT_TRUE(SendCommand(M_INFO_LINE_DATA));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* table = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(nullptr, table->parent);
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(2390));
        ASSERT_EQ(frames + 2, FrameCount());
        auto* editor = NewestWindow<DataWindow1D>();
        ASSERT_EQ(1u, w->children.size());
        EXPECT_EQ(editor, w->children.front());
        // The editor locks its parent until it closes.
        editor->panel->Press(GRID_CANCEL);
        ASSERT_TRUE(PumpUntil([&] { return FrameCount() == frames + 1; }));
        EXPECT_TRUE(w->children.empty());
        frames = FrameCount();
        ASSERT_TRUE(ActivateFrame(w->frame));

        ASSERT_TRUE(SendCommand(M_INFO_LINE_GRAPH));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* graph = NewestWindow<LineInfoWindow>();
        ASSERT_NE(nullptr, graph);
        EXPECT_TRUE(SameSamples({2, -1, 3}, graph->data));
        EXPECT_NE(w->data.items, graph->data.items) << "a deep copy";
        EXPECT_STREQ(w->fileName.data, graph->fileName.data);
        EXPECT_EQ(1, w->saved) << "a view changes nothing in the source";
    });
}

namespace {
// Stands for a table open on a window's samples: records what the window
// held when it was told to let go.
struct RecordingTable : SampleTable {
    explicit RecordingTable(DataWindow* w) : owner(w) { owner->AttachTable(this); }
    void LoseSamples() override
    {
        ++told;
        lengthWhenTold = owner->data.length;
    }
    DataWindow* owner;
    int told = 0;
    int lengthWhenTold = -1;
};
} // namespace

TEST_F(DataFrameTest, TablesOnTheSamplesAreToldBeforeTheSamplesAreReplaced)
{
    ClipboardLock clipboard;
    Run([this] {
        SetNewWindowFor1D(false);
        LineInfoWindow* w = ShowLine({0, 1, 2, 3, 4}, Path("owned.dat"));

        RecordingTable rescaled(w);
        AnswerPrompt("3");
        ASSERT_TRUE(SendRescale());
        EXPECT_EQ(1, rescaled.told);
        EXPECT_EQ(5, rescaled.lengthWhenTold) << "told before the new samples came in";

        RecordingTable pasted(w);
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject("1 2"));
        wxTheClipboard->Close();
        ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
        EXPECT_EQ(1, pasted.told);
        EXPECT_EQ(3, pasted.lengthWhenTold);

        RecordingTable mirrored(w);
        ASSERT_TRUE(SendCommand(2350));
        EXPECT_EQ(1, mirrored.told);
        EXPECT_TRUE(SameSamples({2, 1}, w->data));
        EXPECT_EQ(1, rescaled.told) << "a table is told once, then forgotten";
    });
}

TEST_F(DataFrameTest, PaintingLooksOnlyAtTheSamplesTheWindowHolds)
{
    Run([this] {
        LineInfoWindow* w = ShowLine({0, 100, 50, 25}, Path("paint.dat"));
        LineInfoPanelCanvas* canvas = w->canvas;
        canvas->curveColour = *wxGREEN;
        // The marker is XORed over the curve: keep it off the samples looked at.
        canvas->marker = 2;
        auto curveAt = [canvas, w](int j) {
            const unsigned char* p = canvas->StorePixel(canvas->left + j, canvas->bottom - w->display.data[j]);
            return p && p[0] == 0 && p[1] == 255 && p[2] == 0;
        };
        canvas->Redraw();
        EXPECT_TRUE(curveAt(1));
        EXPECT_TRUE(curveAt(3));

        // A command in replace mode has the data out of the window: a paint
        // meanwhile draws no curve and reads nothing.
        DoubleArray out(w->data);
        canvas->Redraw();
        EXPECT_FALSE(curveAt(1));
        // Fewer samples than display values: only the samples held are drawn.
        DoubleArray two = Values({0, 100});
        w->data = two;
        canvas->Redraw();
        EXPECT_TRUE(curveAt(1));
        EXPECT_FALSE(curveAt(3));
        w->data = out;
    });
}

TEST_F(DataFrameTest, CloseFromTheMenuEndsTheCommandWithTheFrameGone)
{
    Run([this] {
        LineInfoWindow* w = ShowLine({1, 2, 3}, Path("closed.dat"));
        ChildFrame* frame = w->frame;
        ASSERT_TRUE(SendCommand(M_FILE_CLOSE));
        EXPECT_TRUE(PumpUntil([frame] { return !IsChildFrame(frame); }));
    });
}
