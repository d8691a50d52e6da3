// The plot canvas: tick marks read back from the backing store, markers in
// exclusive-or, Clear and the drawing mode, mouse capture and the key r.
#include "onedwindows.h"

#include "plot/tickcanvas.h"

#include <wx/sizer.h>

#include <array>
#include <string>

namespace {

// A child frame that records the commands it receives.
class RecordingFrame : public ChildFrame {
public:
    // Points the window's frame field back at this frame, so code that reaches the frame through
    // the window finds this one.
    explicit RecordingFrame(ChildWindow* w) : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
    {
        w->frame = this;
        w->saved = 1;
    }
    void OnMenuCommand(int id) override { ids.push_back(id); }  // records what reaches it; sends no command
    // Command ids in the order they arrived; the key test expects exactly two entries and nothing
    // for other keys.
    std::vector<int> ids;
};

// A frame with one canvas filling it, shown and laid out.
TickCanvas* MakeCanvas(int left, int top, int width, int height, RecordingFrame** host = nullptr)
{
    // The canvas is the frame's only child, and the sizer stretches it over the whole frame.
    auto* frame = new RecordingFrame(new ChildWindow(nullptr));
    auto* canvas = new TickCanvas(frame, -1, -1, -1, -1, wxBORDER_SIMPLE, left, top, width, height,
                                  "tickcanvas");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show(true);
    frame->Activate();
    // The strict comparisons also make the column left + width and the row top + height exist in
    // the canvas, one past the rectangle. For 80, 30, 100, 256 that takes a client size above 180
    // by 286, and the marker test reads row 286.
    EXPECT_TRUE(PumpUntil([&] {
        return canvas->GetClientSize().GetWidth() > left + width &&
               canvas->GetClientSize().GetHeight() > top + height;
    }));
    if (host)
        *host = frame;
    return canvas;
}

using Rgb = std::array<unsigned char, 3>;

Rgb PixelAt(TickCanvas* canvas, int x, int y)
{
    // StorePixel gives the first of the three colour bytes of that pixel in the backing store, or
    // null outside it.
    const unsigned char* p = canvas->StorePixel(x, y);
    if (!p)
        return {1, 2, 3};  // outside the store: matches no colour used here
    return {p[0], p[1], p[2]};
}

Rgb Of(const wxColour& c)
{
    // Puts a pen or constant colour in the same form as the store bytes, so EXPECT_EQ compares the
    // arrays.
    return {c.Red(), c.Green(), c.Blue()};
}

struct Segment {
    int x0, y0, x1, y1;
};

// In both rows of the table, horizontal positions are left + (width - 1) * k / 8 and vertical ones
// top + height * k / 8. For example, 80 + 99 * 2 / 8 = 104, not 105, and 30 + 256 * 1 / 8 = 62.
// Right and bottom ends are left + width - 1 = 179 and top + height - 1 = 285.
struct TickCase {
    int left, top, width, height;
    std::vector<Segment> main;   // 6 pixels each, in the current pen
    std::vector<Segment> grey;   // 3 pixels each, in grey
};

// Worked by hand from the rectangles: the middle of each border and the
// eighths 1, 2, 3, 5, 6, 7 (integer divisions, the product first).
const TickCase kTickCases[] = {
    {80, 30, 100, 256,
     {{80, 158, 85, 158}, {174, 158, 179, 158}, {129, 30, 129, 35}, {129, 280, 129, 285}},
     {{80, 62, 82, 62},    {177, 62, 179, 62},    {92, 30, 92, 32},   {92, 283, 92, 285},
      {80, 94, 82, 94},    {177, 94, 179, 94},    {104, 30, 104, 32}, {104, 283, 104, 285},
      {80, 126, 82, 126},  {177, 126, 179, 126},  {117, 30, 117, 32}, {117, 283, 117, 285},
      {80, 190, 82, 190},  {177, 190, 179, 190},  {141, 30, 141, 32}, {141, 283, 141, 285},
      {80, 222, 82, 222},  {177, 222, 179, 222},  {154, 30, 154, 32}, {154, 283, 154, 285},
      {80, 254, 82, 254},  {177, 254, 179, 254},  {166, 30, 166, 32}, {166, 283, 166, 285}}},
    {0, 0, 256, 200,
     {{0, 100, 5, 100}, {250, 100, 255, 100}, {127, 0, 127, 5}, {127, 194, 127, 199}},
     {{0, 25, 2, 25},   {253, 25, 255, 25},   {31, 0, 31, 2},   {31, 197, 31, 199},
      {0, 50, 2, 50},   {253, 50, 255, 50},   {63, 0, 63, 2},   {63, 197, 63, 199},
      {0, 75, 2, 75},   {253, 75, 255, 75},   {95, 0, 95, 2},   {95, 197, 95, 199},
      {0, 125, 2, 125}, {253, 125, 255, 125}, {159, 0, 159, 2}, {159, 197, 159, 199},
      {0, 150, 2, 150}, {253, 150, 255, 150}, {191, 0, 191, 2}, {191, 197, 191, 199},
      {0, 175, 2, 175}, {253, 175, 255, 175}, {223, 0, 223, 2}, {223, 197, 223, 199}}},
};

// Every pixel of the segment has colour, and so many of them there are.
void ExpectSegment(TickCanvas* canvas, const Segment& s, const Rgb& colour, int pixels)
{
    // Both ends are inclusive, and n counts the pixels visited. A table entry of the wrong length
    // fails here even when every pixel matches; {80, 158, 85, 158} gives 6.
    int n = 0;
    for (int y = s.y0; y <= s.y1; ++y)
        for (int x = s.x0; x <= s.x1; ++x, ++n)
            EXPECT_EQ(colour, PixelAt(canvas, x, y)) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(pixels, n);
}

// The first pixel past the inner end of the segment stays clear.
void ExpectEndsThere(TickCanvas* canvas, const TickCase& c, const Segment& s, const Rgb& clear)
{
    // A horizontal tick starting on the left border is checked one pixel right of x1; otherwise it
    // lies on the right border and is checked left of x0. {174, 158, 179, 158} checks x = 173, and
    // {129, 280, 129, 285} checks y = 279.
    int x = s.x0, y = s.y0;
    if (s.y0 == s.y1)
        x = s.x0 == c.left ? s.x1 + 1 : s.x0 - 1;
    else
        y = s.y0 == c.top ? s.y1 + 1 : s.y0 - 1;
    EXPECT_EQ(clear, PixelAt(canvas, x, y)) << "past the tick at (" << x << ", " << y << ")";
}

} // namespace

using TickCanvasTest = GuiTest;

TEST_F(TickCanvasTest, TicksLieAtTheMiddlesAndEighthsOfTheRectangle)
{
    Run([] {
        for (const TickCase& c : kTickCases) {
            SCOPED_TRACE("rectangle at " + std::to_string(c.left) + ", " + std::to_string(c.top));
            TickCanvas* canvas = MakeCanvas(c.left, c.top, c.width, c.height);
            // The protocol line gives right and bottom as the last pixel inside: 80 + 100 - 1 =
            // 179 and 30 + 256 - 1 = 285.
            EXPECT_NE(std::string::npos,
                      ProtocolText().find("\n left = " + std::to_string(c.left) +
                                          ", right = " + std::to_string(c.left + c.width - 1) +
                                          ", top = " + std::to_string(c.top) + ", bottom = " +
                                          std::to_string(c.top + c.height - 1) + ", w = " +
                                          std::to_string(c.width) + ", h = " +
                                          std::to_string(c.height)));
            // Redraw comes first so the pixels past the ticks hold the white the checks expect.
            // The red pen is set afterwards so the main ticks can be told from the grey ones.
            canvas->Redraw();
            canvas->SetPen(*wxRED);
            canvas->DrawTicks();
            EXPECT_EQ(*wxRED, canvas->GetPen()) << "the pen set before is set again";
            const Rgb grey = Of(thePens[COLOUR_GREY]->GetColour());
            for (const Segment& s : c.main) {
                ExpectSegment(canvas, s, Of(*wxRED), 6);
                ExpectEndsThere(canvas, c, s, Of(*wxWHITE));
            }
            for (const Segment& s : c.grey) {
                ExpectSegment(canvas, s, grey, 3);
                ExpectEndsThere(canvas, c, s, Of(*wxWHITE));
            }
        }
    });
}

TEST_F(TickCanvasTest, MarkerDrawnTwiceInExclusiveOrRestoresTheStore)
{
    Run([] {
        // The store is copied only after the ticks and the blue line are drawn, so the comparison
        // covers pixels the marker crosses in every colour.
        TickCanvas* canvas = MakeCanvas(80, 30, 100, 256);
        canvas->Redraw();
        canvas->DrawTicks();
        canvas->SetPen(*wxBLUE);
        canvas->DrawLine(80, 100, 179, 100);
        const std::vector<unsigned char> before = canvas->Store();

        canvas->SetDrawMode(TickCanvas::MODE_XOR);
        canvas->SetPen(*wxRED);
        // Marker 49 lands on column 80 + 49 = 129 and spans rows 30 to 285 only. In exclusive-or,
        // each channel flips where red has 255, so white becomes 0, 255, 255.
        canvas->DrawMarker(49);  // crosses the middle ticks and the blue line
        EXPECT_EQ((Rgb{0, 255, 255}), PixelAt(canvas, 129, 60));   // white ^ red
        EXPECT_EQ((Rgb{255, 0, 255}), PixelAt(canvas, 129, 100));  // blue ^ red
        EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(canvas, 128, 60)) << "one column wide";
        EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(canvas, 129, 29)) << "from the top row";
        EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(canvas, 129, 285)) << "to the bottom row (black tick ^ red)";
        EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(canvas, 129, 286));
        // x ^ red ^ red = x for every byte, so the second draw must bring back the exact copy.
        canvas->DrawMarker(49);
        EXPECT_TRUE(before == canvas->Store()) << "the second marker must remove the first";
    });
}

TEST_F(TickCanvasTest, ClearPaintsInCopyModeAndKeepsTheDrawingMode)
{
    Run([] {
        // With XOR left set, Clear must still write the clear colour outright. The checked points
        // include a main tick, a plain pixel and one at 300, 300 beyond the rectangle.
        TickCanvas* canvas = MakeCanvas(0, 0, 256, 200);
        canvas->Redraw();
        canvas->SetPen(*wxBLACK);
        canvas->DrawTicks();
        canvas->SetClearColour(wxColour(10, 20, 30));
        canvas->SetDrawMode(TickCanvas::MODE_XOR);
        canvas->Clear();
        EXPECT_EQ(TickCanvas::MODE_XOR, canvas->GetDrawMode());
        for (auto [x, y] : {std::pair{0, 100}, {127, 0}, {31, 25}, {300, 300}})
            EXPECT_EQ((Rgb{10, 20, 30}), PixelAt(canvas, x, y)) << x << ", " << y;
    });
}

TEST_F(TickCanvasTest, MouseIsCapturedFromAPressToItsRelease)
{
    Run([] {
        TickCanvas* canvas = MakeCanvas(80, 30, 100, 256);
        // Events go straight to the canvas's handler at a fixed point, 100, 100, inside the plot
        // rectangle, with the button states set by hand.
        auto send = [canvas](wxEventType type, bool left, bool right) {
            wxMouseEvent e(type);
            e.SetEventObject(canvas);
            e.m_x = 100;
            e.m_y = 100;
            e.m_leftDown = left;
            e.m_rightDown = right;
            canvas->GetEventHandler()->ProcessEvent(e);
        };
        send(wxEVT_MOTION, false, false);
        EXPECT_FALSE(canvas->HasCapture()) << "moving alone captures nothing";
        // Left then right: each press must take the capture, motion with that button held must
        // keep it, and the release must free it before the next pair.
        for (auto [down, up] : {std::pair{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP},
                                std::pair{wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP}}) {
            bool left = down == wxEVT_LEFT_DOWN;
            send(down, left, !left);
            EXPECT_TRUE(canvas->HasCapture());
            send(wxEVT_MOTION, left, !left);
            EXPECT_TRUE(canvas->HasCapture()) << "held while dragging";
            send(up, false, false);
            EXPECT_FALSE(canvas->HasCapture());
        }
    });
}

TEST_F(TickCanvasTest, KeyRInEitherCaseSendsRefreshToTheActiveFrame)
{
    Run([] {
        RecordingFrame* frame = nullptr;
        TickCanvas* canvas = MakeCanvas(80, 30, 100, 256, &frame);
        // The refresh goes to the active frame, so this frame is made active before any key is
        // sent.
        ASSERT_TRUE(ActivateFrame(frame));
        for (int key : {'R', 'r', 'x'}) {
            wxKeyEvent e(wxEVT_CHAR);
            e.SetEventObject(canvas);
            e.m_keyCode = key;
            canvas->GetEventHandler()->ProcessEvent(e);
        }
        // Two refreshes for 'R' and 'r', and nothing for 'x'.
        EXPECT_EQ((std::vector<int>{M_VIEW_REFRESH, M_VIEW_REFRESH}), frame->ids);
    });
}
