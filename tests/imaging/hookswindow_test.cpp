// The Hooks window over an image window, made as the Hooks commands make
// it and attached by the common end: the record's first nodes and the
// panel, the mouse on the source's canvas (picking, dragging a node or a
// whole line), the lines drawn into the source's picture and taken out
// again, typing, Save and the size warning of a record read from a file,
// and the windows' order of closing.  Tests that move the pointer or read
// the screen carry Synthesised or Screenshot in their names and run alone.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "base/seams.h"
#include "base/shell.h"
#include "imaging/command.h"
#include "imaging/hookswindow.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using HooksWindowTest = GuiTest;

namespace {

DataBitmapFrame& FrameOf(DataBitmapWindow* w) { return *static_cast<DataBitmapFrame*>(w->frame); }

// The window the way the Hooks commands hand it to the common end.
HooksWindow* Attach(DataBitmapWindow* source, HooksWindow* made)
{
    // The Hooks commands hand their window to CommonEnd through a CommandState on the source's
    // frame. For a window that is not valid, source->hooksWindow stays whatever it was, as the
    // refusal checks expect.
    CommandState state(FrameOf(source), 0);
    state.show = made;
    CommonEnd(state);
    return source->hooksWindow;
}

HooksWindow* NewRecord(DataBitmapWindow* source, int lines, int nodes)
{
    return Attach(source, new HooksWindow(source, lines, nodes));
}

std::string Text(HooksWindow* h, int index)
{
    // A missing field gives "(none)", so a comparison fails with a readable value instead of
    // dereferencing null.
    wxTextCtrl* field = h->panel->Field(index);
    return field ? std::string(field->GetValue().utf8_str().data()) : "(none)";
}

std::vector<std::string> Labels(wxWindow* panel)
{
    // Only static texts that are direct children of the panel are collected.
    std::vector<std::string> labels;
    for (wxWindow* child : panel->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            labels.push_back(std::string(label->GetLabel().utf8_str().data()));
    return labels;
}

void Press(HooksWindow* h, int id)
{
    // The event is built the way a click makes it, with the button as its object, and it goes
    // through the button's own handler.
    wxButton* button = h->panel->Button(id);
    ASSERT_NE(nullptr, button);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

// The pixels a line's drawing covers inside a w x h picture: its curve and
// the 7 x 7 outlines around its nodes.
void LinePixels(const HooksLineCenter& line, int w, int h, std::set<std::pair<int, int>>& out)
{
    // The curve pixels come from PolylinePoints when it succeeds. Each node adds the four sides of
    // a square at distance 3 (7 pixels a side, 24 distinct pixels, the corners shared by the set).
    PolylinePointList curve;
    if (PolylinePoints(line, curve))
        for (int i = 0; i < curve.count; ++i)
            out.insert({curve.x[i], curve.y[i]});
    for (int i = 0; i < line.nodeCount; ++i)
        for (int d = -3; d <= 3; ++d)
            for (auto p : {std::make_pair(line.x[i] + d, line.y[i] - 3),
                           std::make_pair(line.x[i] + d, line.y[i] + 3),
                           std::make_pair(line.x[i] - 3, line.y[i] + d),
                           std::make_pair(line.x[i] + 3, line.y[i] + d)})
                out.insert(p);
    // Pixels outside the w x h picture are removed from everything gathered so far; erase returns
    // the next iterator.
    for (auto it = out.begin(); it != out.end();)
        it = it->first < 0 || it->second < 0 || it->first >= w || it->second >= h ? out.erase(it)
                                                                                  : std::next(it);
}

// The union of all lines' pixels, clipped to the picture.
std::set<std::pair<int, int>> DrawnPixels(const Hooks& record, int w, int h)
{
    std::set<std::pair<int, int>> drawn;
    for (int k = 0; k < record.lineCount; ++k)
        LinePixels(record.lines[k], w, h, drawn);
    return drawn;
}

// The pixels where two stores differ.
std::set<std::pair<int, int>> Changed(const std::vector<unsigned char>& before,
                                      const BitmapWindow* w)
{
    // The old store is packed RGB, 3 bytes per pixel, row by row, and is compared byte for byte
    // with StorePixel.
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x)
            if (memcmp(&before[3 * (size_t(y) * w->width + x)], w->StorePixel(x, y), 3) != 0)
                changed.insert({x, y});
    return changed;
}

// Pen 9 is the colour the lines are expected in; a fixed colour is used when that pen is null.
wxColour PenColour() { return thePens[9] ? thePens[9]->GetColour() : wxColour(255, 128, 192); }

bool HasPenColour(const BitmapWindow* w, int x, int y)
{
    const unsigned char* p = w->StorePixel(x, y);
    wxColour pen = PenColour();
    return p[0] == pen.Red() && p[1] == pen.Green() && p[2] == pen.Blue();
}

// A one-line record from RecordOf(640, 480, 1) has nodes at (100, 100), (110, 300), (120, 500) and
// (130, 700). Line k is shifted right by 200k.
Hooks RecordOf(int width, int height, int lines)
{
    Hooks h;
    h.width = width;
    h.height = height;
    h.lineCount = lines;
    h.dispersion = 0.0125;
    for (int k = 0; k < lines; ++k) {
        HooksLineCenter& line = h.lines[k];
        line.wavelength = 500.5 + k;
        line.nodeCount = 4;
        for (int i = 0; i < 4; ++i) {
            line.x[i] = 100 + 200 * k + 10 * i;
            line.y[i] = 100 + 200 * i;
        }
    }
    return h;
}

// Doubles are compared exactly, and nodes only up to nodeCount.
bool SameRecord(const Hooks& a, const Hooks& b)
{
    if (a.width != b.width || a.height != b.height || a.lineCount != b.lineCount ||
        a.dispersion != b.dispersion)
        return false;
    for (int k = 0; k < a.lineCount; ++k) {
        const HooksLineCenter &p = a.lines[k], &q = b.lines[k];
        if (p.wavelength != q.wavelength || p.nodeCount != q.nodeCount)
            return false;
        for (int i = 0; i < p.nodeCount; ++i)
            if (p.x[i] != q.x[i] || p.y[i] != q.y[i])
                return false;
    }
    return true;
}

bool ReadBack(const std::string& path, Hooks& record)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool read = record.Read(file);
    fclose(file);
    return read;
}

bool IsFrameAlive(ChildFrame* frame)
{
    // A frame counts as alive while ChildFrames still lists it.
    for (ChildFrame* f : ChildFrames())
        if (f == frame)
            return true;
    return false;
}

} // namespace

TEST_F(HooksWindowTest, ANewRecordSpreadsItsNodesAttachesAndShowsThemInThePanel)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(640, 480, workFolder + "/lines.img"));
        HooksWindow* h = NewRecord(w, 3, 4);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(w, h->source);
        EXPECT_EQ(w, h->parent);
        EXPECT_EQ(640, h->record.width);
        EXPECT_EQ(480, h->record.height);
        EXPECT_EQ(3, h->record.lineCount);
        // The expectations follow width * (k + 1) / (lines + 1) and height * (i + 1) / (nodes +
        // 1): 640 * 1 / 4 = 160 and 480 * 1 / 5 = 96.
        const int xs[3] = {160, 320, 480}, ys[4] = {96, 192, 288, 384};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ("0", Text(h, HOOKS_FIELD_WAVELENGTH + k));
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(xs[k], h->record.lines[k].x[i]);
                EXPECT_EQ(ys[i], h->record.lines[k].y[i]);
                EXPECT_EQ(std::to_string(xs[k]), Text(h, HOOKS_FIELD_X + 10 * k + i));
                EXPECT_EQ(std::to_string(ys[i]), Text(h, HOOKS_FIELD_Y + 10 * k + i));
            }
            // Four nodes, so a fifth node field does not exist.
            EXPECT_EQ(nullptr, h->panel->Field(HOOKS_FIELD_X + 10 * k + 4));
        }
        // With several lines there is no dispersion.
        EXPECT_EQ(nullptr, h->panel->Field(HOOKS_FIELD_DISPERSION));
        std::vector<std::string> labels = Labels(h->panel);
        for (const char* label : {"Spectral Line No. 1", "Spectral Line No. 2", "Spectral Line No. 3",
                                  "nm", "x", "y"})
            EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), label)) << label;
        EXPECT_EQ(labels.end(), std::find(labels.begin(), labels.end(), "Dispersion [nm/pix]"));
        const std::pair<int, const char*> buttons[] = {
            {HOOKS_BUTTON_SHOW, "Show"}, {HOOKS_BUTTON_SAVE, "Save ..."}, {HOOKS_BUTTON_CLOSE, "Close"}};
        for (auto b : buttons) {
            ASSERT_NE(nullptr, h->panel->Button(b.first));
            EXPECT_EQ(b.second, std::string(h->panel->Button(b.first)->GetLabel().utf8_str()));
        }
        // The tab takes its size once the toolkit has laid it out.
        PumpUntil([&] { return bool(HoldsItsSizer(*h->panel)); });
        EXPECT_TRUE(HoldsItsSizer(*h->panel));
        // Named after the image, not yet saved; the source says "Hooks".
        EXPECT_EQ(std::string(workFolder + "/lines.hlc"), h->fileName.data);
        EXPECT_EQ("Hooks:  lines.hlc", std::string(h->frame->GetTitle().utf8_str()));
        EXPECT_EQ(0, h->saved);
        EXPECT_EQ(0, h->named);
        EXPECT_EQ(h->frame, theApp().theActiveFrame);

        // One line has the dispersion beside the buttons.
        DataBitmapWindow* v = ShownSaved(MakeImageWindow(100, 50, workFolder + "/one.img"));
        // Checks the formula with one line of 10 nodes on 100 x 50: x = 100 / 2 = 50, and the last
        // y = 50 * 10 / 11 = 45 in integer division.
        HooksWindow* one = NewRecord(v, 1, 10);
        ASSERT_NE(nullptr, one);
        EXPECT_EQ("0", Text(one, HOOKS_FIELD_DISPERSION));
        EXPECT_EQ("50", Text(one, HOOKS_FIELD_X + 9));
        EXPECT_EQ("45", Text(one, HOOKS_FIELD_Y + 9));
        labels = Labels(one->panel);
        EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), "Dispersion [nm/pix]"));

        // Counts outside 1..5 lines and 4..10 nodes make no window.
        for (auto counts : {std::make_pair(0, 4), std::make_pair(6, 4), std::make_pair(1, 3),
                            std::make_pair(5, 11)}) {
            size_t windows = ChildFrames().size();
            auto* refused = new HooksWindow(w, counts.first, counts.second);
            EXPECT_FALSE(refused->IsOk());
            char line[160];
            snprintf(line, sizeof line,
                     "\nInvalid Parameters for Hooks Method:    Number of Spectral Lines = %d"
                     "    Number of Support Nodes  = %d",
                     counts.first, counts.second);
            EXPECT_NE(std::string::npos, ProtocolText().find(line)) << line;
            // Attaching the refused window keeps the earlier Hooks window and adds no frame.
            EXPECT_EQ(h, Attach(w, refused));
            EXPECT_EQ(windows, ChildFrames().size());
        }
        // Marked saved so that closing asks nothing.
        h->saved = one->saved = 1;
        CloseWindow(w);
        CloseWindow(v);
    });
}

TEST_F(HooksWindowTest, SynthesisedMousePicksWithinThreePixelsTheLowestLineFirst)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(640, 480, workFolder + "/pick.img"));
        HooksWindow* h = NewRecord(w, 3, 4);
        ASSERT_NE(nullptr, h);
        struct Case {
            int x, y, line, node;
        };
        // Each case gives the pointer position and the line and node expected. (163, 99) and (157,
        // 93) are 3 pixels from (160, 96) on both axes and pick it. (164, 96) and (160, 100) are 4
        // away on one axis and pick nothing.
        const Case cases[] = {
            {163, 99, 0, 0}, {157, 93, 0, 0}, {164, 96, -1, -1}, {160, 100, -1, -1},
            {323, 189, 1, 1}, {480, 387, 2, 3}, {5, 5, -1, -1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
            Mouse(w, wxEVT_MOTION, c.x, c.y);
            EXPECT_EQ(c.line, h->selectedLine);
            EXPECT_EQ(c.node, h->selectedNode);
            // Picking a node shows the cross cursor; picking nothing shows the arrow.
            EXPECT_TRUE(w->canvas->GetCursor().IsSameAs(
                *theCursors[c.line >= 0 ? CURSOR_CROSS : CURSOR_ARROW]));
        }
        // Two nodes on one place: the lower line wins.
        h->record.lines[2].x[1] = 320;
        h->record.lines[2].y[1] = 96;
        h->record.lines[1].x[0] = 321;
        // The record was edited directly, so the panel is refilled from it.
        ASSERT_TRUE(h->RecordToPanel());
        Mouse(w, wxEVT_MOTION, 322, 97);
        EXPECT_EQ(1, h->selectedLine);
        EXPECT_EQ(0, h->selectedNode);
        // The source's status line says Hooks.
        EXPECT_STREQ("  Hooks", w->canvas->statusSuffix);
        h->saved = 1;
        CloseWindow(w);
    });
}

TEST_F(HooksWindowTest, SynthesisedDragsMoveANodeInsideThePictureOrTheWholeLine)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(640, 480, workFolder + "/drag.img"));
        // The picture store before the record is drawn, for comparing later.
        std::vector<unsigned char> store(w->store);
        HooksWindow* h = NewRecord(w, 3, 4);
        ASSERT_NE(nullptr, h);
        ASSERT_TRUE(ActivateFrame(w->frame));
        // Set to 1 so that any change the mouse makes shows as saved dropping to 0.
        h->saved = 1;

        // A press with nothing picked moves nothing.
        Mouse(w, wxEVT_MOTION, 20, 20);
        Mouse(w, wxEVT_LEFT_DOWN, 20, 20);
        // The drag starts even with nothing picked, but the record stays unchanged and saved stays
        // 1.
        EXPECT_TRUE(h->leftDrag);
        Mouse(w, wxEVT_MOTION, 160, 96, true);
        Mouse(w, wxEVT_LEFT_UP, 160, 96);
        EXPECT_FALSE(h->leftDrag);
        EXPECT_EQ(160, h->record.lines[0].x[0]);
        EXPECT_EQ(1, h->saved);

        // A left drag past the corner leaves the node in the corner pixel.
        Mouse(w, wxEVT_MOTION, 161, 97);
        Mouse(w, wxEVT_LEFT_DOWN, 161, 97);
        EXPECT_TRUE(w->canvas->HasCapture());
        // The pointer jumps onto the node picked.
        EXPECT_EQ(w->canvas->ClientToScreen(w->canvas->CalcScrolledPosition(wxPoint(160, 96))),
                  wxGetMousePosition());
        // The node is clamped to the corner pixel: x to 639 = width - 1 and y to 0.
        Mouse(w, wxEVT_MOTION, 700, -40, true);
        EXPECT_EQ(639, h->record.lines[0].x[0]);
        EXPECT_EQ(0, h->record.lines[0].y[0]);
        EXPECT_EQ("639", Text(h, HOOKS_FIELD_X));
        EXPECT_EQ("0", Text(h, HOOKS_FIELD_Y));
        EXPECT_EQ(192, h->record.lines[0].y[1]) << "the other nodes stay";
        EXPECT_EQ(0, h->saved);
        Mouse(w, wxEVT_LEFT_UP, 700, -40);
        EXPECT_FALSE(w->canvas->HasCapture());
        EXPECT_FALSE(h->leftDrag);

        // A right drag takes the line along, out of the picture too.
        Mouse(w, wxEVT_MOTION, 480, 96);
        Mouse(w, wxEVT_RIGHT_DOWN, 480, 96);
        EXPECT_TRUE(h->rightDrag);
        EXPECT_TRUE(w->canvas->GetCursor().IsSameAs(*theCursors[CURSOR_HAND]));
        Mouse(w, wxEVT_MOTION, 490, 400, false, true);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(490, h->record.lines[2].x[i]);
            EXPECT_EQ(400 + 96 * i, h->record.lines[2].y[i]);
            EXPECT_EQ(std::to_string(400 + 96 * i), Text(h, HOOKS_FIELD_Y + 20 + i));
        }
        Mouse(w, wxEVT_RIGHT_UP, 490, 400);
        EXPECT_FALSE(h->rightDrag);
        EXPECT_FALSE(w->canvas->HasCapture());
        // Shown with nodes below the picture, the lines touch exactly their
        // pixels inside it.
        Press(h, HOOKS_BUTTON_SHOW);
        // The nodes below row 479 are clipped, so the changed pixels are exactly the drawn pixels
        // inside the picture.
        EXPECT_EQ(DrawnPixels(h->record, 640, 480), Changed(store, w));
        h->saved = 1;
        CloseWindow(w);
    });
}

TEST_F(HooksWindowTest, ScreenshotAfterShowHasTheLinesInThePenColourAndCloseTakesThemOut)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(320, 240, workFolder + "/shot.img"));
        // Drawing goes into the store only; the display bytes are checked to stay as they were.
        ByteField display = w->displayBytes.Copy();
        std::vector<unsigned char> store(w->store);
        HooksWindow* h = NewRecord(w, 2, 5);
        ASSERT_NE(nullptr, h);
        ASSERT_TRUE(h->record.lines[0].nodeCount == 5);
        // Exactly the drawn pixels changed, each to the pen's colour.
        std::set<std::pair<int, int>> drawn = DrawnPixels(h->record, 320, 240);
        EXPECT_EQ(drawn, Changed(store, w));
        for (auto p : drawn)
            ASSERT_TRUE(HasPenColour(w, p.first, p.second)) << p.first << "," << p.second;
        EXPECT_TRUE(SameBytes(display, w->displayBytes));

        // A moved node, then Show: the old place is gone, the new one drawn.
        wxTextCtrl* x = h->panel->Field(HOOKS_FIELD_X + 10 + 2);
        // Typing alone marks the record unsaved. Show reads the panel into the record and redraws
        // it.
        x->SetValue("250");
        EXPECT_EQ(0, h->saved);
        Press(h, HOOKS_BUTTON_SHOW);
        EXPECT_EQ(250, h->record.lines[1].x[2]);
        drawn = DrawnPixels(h->record, 320, 240);
        EXPECT_EQ(drawn, Changed(store, w));

        // On the screen too, with the source in front.
        ASSERT_TRUE(ActivateFrame(w->frame));
        std::string shot = "/tmp/fenk-hooks-window.png", mismatch;
        wxColour pen = PenColour();
        // The screen is read up to ten times, 500 ms before the first try and 200 ms after that,
        // until every drawn pixel shows the pen colour. mismatch keeps the first pixel that does
        // not.
        for (int attempt = 0; attempt < 10; ++attempt) {
            Pump(attempt == 0 ? 500 : 200);
            remove(shot.c_str());
            Screenshot(shot);
            wxImage screen;
            ASSERT_TRUE(screen.LoadFile(shot, wxBITMAP_TYPE_PNG));
            wxPoint origin = w->canvas->GetScreenPosition();
            mismatch.clear();
            for (auto p : drawn) {
                int sx = origin.x + p.first, sy = origin.y + p.second;
                if (screen.GetRed(sx, sy) != pen.Red() || screen.GetGreen(sx, sy) != pen.Green() ||
                    screen.GetBlue(sx, sy) != pen.Blue()) {
                    mismatch = std::to_string(p.first) + "," + std::to_string(p.second);
                    break;
                }
            }
            if (mismatch.empty())
                break;
        }
        EXPECT_EQ("", mismatch);

        // A button of no known id only says so.
        h->panel->OnButton(HOOKS_BUTTON_NONE);
        h->panel->OnButton(77);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nInternal Error: Hooks - No Button found!"));

        // Close: the picture as it was, the source free of its Hooks window.
        ChildFrame* frame = h->frame;
        // Answering No closes without saving.
        ScriptMessageBox(MSG_YESNOCANCEL, nullptr, "Save the File Before Closing?", ANSWER_NO);
        Press(h, HOOKS_BUTTON_CLOSE);
        ASSERT_TRUE(PumpUntil([&] { return !IsFrameAlive(frame); }));
        EXPECT_EQ(nullptr, w->hooksWindow);
        EXPECT_TRUE(w->children.empty());
        EXPECT_TRUE(SameBytes(display, w->displayBytes));
        // Closing takes the lines out again and restores the store byte for byte.
        EXPECT_TRUE(store == w->store);
        CloseWindow(w);
    });
}

TEST_F(HooksWindowTest, TypingMarksUnsavedEnterRedrawsAndSaveWritesWhatReadsBack)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(640, 480, workFolder + "/read.img"));
        Hooks given = RecordOf(640, 480, 1);
        const std::string path = workFolder + "/given.hlc";
        // Made from a record and a path, the window counts as named and saved.
        HooksWindow* h = Attach(w, new HooksWindow(w, given, path.c_str()));
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(1, h->named);
        EXPECT_EQ(1, h->saved) << "filling the panel is no change";
        EXPECT_EQ("Hooks:  given.hlc", std::string(h->frame->GetTitle().utf8_str()));
        EXPECT_EQ("0.0125", Text(h, HOOKS_FIELD_DISPERSION));
        EXPECT_EQ("500.5", Text(h, HOOKS_FIELD_WAVELENGTH));

        h->panel->Field(HOOKS_FIELD_WAVELENGTH)->SetValue("656.28");
        EXPECT_EQ(0, h->saved);
        h->panel->Field(HOOKS_FIELD_DISPERSION)->SetValue("0.02");
        wxTextCtrl* y = h->panel->Field(HOOKS_FIELD_Y + 3);
        // A text with no number gives 0. Enter takes the panel into the record, including the
        // wavelength typed earlier.
        y->SetValue("x7");  // no number: 0
        wxCommandEvent enter(wxEVT_TEXT_ENTER, y->GetId());
        enter.SetEventObject(y);
        y->GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(0, h->record.lines[0].y[3]);
        EXPECT_DOUBLE_EQ(656.28, h->record.lines[0].wavelength);

        const std::string saved = workFolder + "/saved.hlc";
        ScriptFileDialog(saved.c_str());
        // Saving through the scripted file selector marks the record saved and renames the window
        // to the chosen path.
        Press(h, HOOKS_BUTTON_SAVE);
        EXPECT_EQ(1, h->saved);
        EXPECT_EQ(saved, h->fileName.data);
        Hooks back;
        ASSERT_TRUE(ReadBack(saved, back));
        // What was written reads back equal to the record in memory, dispersion included.
        EXPECT_TRUE(SameRecord(h->record, back));
        EXPECT_DOUBLE_EQ(0.02, back.dispersion);
        CloseWindow(w);
    });
}

TEST_F(HooksWindowTest, ARecordOfAnotherSizeWarnsTakesThePicturesSizeAndDrawsOnlyInside)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(512, 512, workFolder + "/small.img"));
        std::vector<unsigned char> store(w->store);
        Hooks given = RecordOf(1024, 1024, 3);
        // A node just past the right edge and one far outside.
        given.lines[2].x[0] = 512;
        given.lines[2].y[0] = 100;
        given.lines[2].x[1] = 900;
        // The warning names the image and both sizes; the record then takes the picture's size.
        ScriptMessageBox(MSG_WARNING, w->fileName.data,
                         "Size of Image:  512x512\nSize of Hooks Line Center File:  1024x1024\n"
                         "Size of Hooks Line Center File is Adjusted to Fit Size of Image.",
                         ANSWER_OK);
        const std::string path = workFolder + "/big.hlc";
        HooksWindow* h = Attach(w, new HooksWindow(w, given, path.c_str()));
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(512, h->record.width);
        EXPECT_EQ(512, h->record.height);
        EXPECT_EQ(900, h->record.lines[2].x[1]) << "nodes stay where they are";
        // Nothing of the squares outside wraps round into the next rows.
        std::set<std::pair<int, int>> drawn = DrawnPixels(h->record, 512, 512);
        EXPECT_EQ(drawn, Changed(store, w));
        // Had a square at x = 512..515 been written as the offset y * width + x, it would land at
        // the start of the next row. Column 0 around y = 100 must therefore stay free of the pen
        // colour.
        for (int y = 96; y <= 105; ++y)
            EXPECT_FALSE(HasPenColour(w, 0, y)) << y;

        const std::string saved = workFolder + "/fitted.hlc";
        ScriptFileDialog(saved.c_str());
        Press(h, HOOKS_BUTTON_SAVE);
        Hooks back;
        ASSERT_TRUE(ReadBack(saved, back));
        // The saved file carries the adjusted 512 x 512 size.
        EXPECT_EQ(512, back.width);
        EXPECT_EQ(512, back.height);

        // A record that is not valid makes no window.
        Hooks none;
        auto* refused = new HooksWindow(w, none, path.c_str());
        EXPECT_FALSE(refused->IsOk());
        EXPECT_NE(std::string::npos, ProtocolText().find("\nInvalid Input Parameters for Hooks Method!"));
        EXPECT_EQ(h, Attach(w, refused));
        CloseWindow(w);
    });
}

TEST_F(HooksWindowTest, ClosingTheSourceClosesTheHooksWindowFirst)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(64, 48, workFolder + "/parent.img"));
        HooksWindow* h = NewRecord(w, 2, 4);
        ASSERT_NE(nullptr, h);
        ChildFrame* hooksFrame = h->frame;
        ChildFrame* sourceFrame = w->frame;
        // The Hooks window asks first: its record is new.
        ScriptMessageBox(MSG_YESNOCANCEL, nullptr, "Save the File Before Closing?", ANSWER_NO);
        // The source is marked saved, so the Hooks window's question is the only one asked.
        w->saved = 1;
        // A close that is not forced must close the Hooks window first, then the source.
        ASSERT_TRUE(sourceFrame->Close(false));
        Pump(20);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_FALSE(IsFrameAlive(hooksFrame));
        EXPECT_FALSE(IsFrameAlive(sourceFrame));
    });
}
