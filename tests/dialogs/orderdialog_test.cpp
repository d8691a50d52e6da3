// The order picker: which order a press on the bars returns, what it
// ignores, the close box, the owner made inactive, the seam's strict mode,
// and the bars' colours on the screen.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/dialogscript.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "dialogs/orderdialog.h"

#include "base/seams.h"
#include "data/palette.h"

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every entry its own colour, so that a bar in a wrong entry's colour shows.
std::vector<unsigned char> DistinctPalette()
{
    std::vector<unsigned char> p(PALETTE_SIZE);
    p[0] = 0;
    for (int k = 0; k < 256; ++k) {
        p[1 + k] = (unsigned char)k;
        p[257 + k] = (unsigned char)(255 - k);
        p[513 + k] = (unsigned char)(7 * k);
    }
    return p;
}

wxWindow* Owner()
{
    return TopMainFrame();
}

using OrderPicker = GuiTest;

} // namespace

TEST_F(OrderPicker, APressWithTheLeftOrRightButtonPicksTheOrderOfItsBar)
{
    const struct {
        wxEventType type;
        int y;
        int order;
    } cases[] = {
        {wxEVT_LEFT_DOWN, 0, 92},    {wxEVT_LEFT_DOWN, 24, 92},   {wxEVT_LEFT_DOWN, 25, 93},
        {wxEVT_LEFT_DOWN, 200, 100}, {wxEVT_LEFT_DOWN, 224, 100}, {wxEVT_LEFT_DOWN, 425, 109},
        {wxEVT_LEFT_DOWN, 449, 109}, {wxEVT_RIGHT_DOWN, 0, 92},   {wxEVT_RIGHT_DOWN, 200, 100},
        {wxEVT_RIGHT_DOWN, 449, 109},
        // Reported outside the bars (a canvas sized larger, a press at its
        // edge): the pick stays within 92..109.
        {wxEVT_LEFT_DOWN, 450, 109}, {wxEVT_LEFT_DOWN, 700, 109}, {wxEVT_RIGHT_DOWN, -30, 92},
    };
    std::vector<unsigned char> palette = DistinctPalette();
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << (c.type == wxEVT_LEFT_DOWN ? "left" : "right")
                                              << " at y " << c.y);
            ScriptCanvasDialog("Order", [&c](CanvasDialogDriver& d) {
                EXPECT_TRUE(theInactiveHandler->IsInactive(Owner()));
                d.Mouse(c.type, 60, c.y);
                EXPECT_FALSE(d.IsOpen());
            });
            EXPECT_EQ(c.order, OrderDialog(Owner(), 100, palette.data()));
            EXPECT_FALSE(theInactiveHandler->IsInactive(Owner()));
        }
    });
}

TEST_F(OrderPicker, OtherMouseEventsPickNothingAndTheCloseBoxReturnsMinusOne)
{
    std::vector<unsigned char> palette = DistinctPalette();
    Run([&] {
        ScriptCanvasDialog("Order", [](CanvasDialogDriver& d) {
            // The box goes to the top left once it is up, fitted around the
            // 120 x 450 canvas.
            EXPECT_EQ(wxSize(120, 450), d.canvas.GetClientSize());
            EXPECT_TRUE(PumpUntil([&d] { return d.box.GetPosition() == wxPoint(0, 0); }, 2000))
                << d.box.GetPosition().x << "," << d.box.GetPosition().y;
            for (wxEventType type : {wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_LEFT_UP,
                                     wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_ENTER_WINDOW,
                                     wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL}) {
                d.Mouse(type, 60, 200);
                EXPECT_TRUE(d.IsOpen()) << "event type " << type;
            }
            d.PressCloseBox();
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(-1, OrderDialog(Owner(), 100, palette.data()));

        // Below order 8 the top bars stand for negative orders, which the
        // callers take as no choice.
        ScriptCanvasDialog("Order", [](CanvasDialogDriver& d) { d.Mouse(wxEVT_LEFT_DOWN, 10, 30); });
        EXPECT_EQ(-4, OrderDialog(Owner(), 3, palette.data()));
    });
}

namespace {

std::vector<std::string> theSeamFailures;

void CollectSeamFailure(const std::string& what)
{
    theSeamFailures.push_back(what);
}

void FailOnSeamFailure(const std::string& what)
{
    ADD_FAILURE() << what;
}

} // namespace

TEST_F(OrderPicker, AnUnscriptedPickerFailsInStrictModeAndIsClosed)
{
    std::vector<unsigned char> palette = DistinctPalette();
    Run([&] {
        SetSeamFailureHandler(CollectSeamFailure);
        int order = OrderDialog(Owner(), 100, palette.data());
        SetSeamFailureHandler(FailOnSeamFailure);
        EXPECT_EQ(-1, order);
        EXPECT_EQ(std::vector<std::string>{"unscripted dialog \"Order\""}, theSeamFailures);
    });
}

TEST_F(OrderPicker, BarsInThePaletteColoursOfTheirOrdersOnTheScreen)
{
    std::vector<unsigned char> palette = DistinctPalette();
    Run([&] {
        // Orders -5..12 and 242..259: the bars outside the palette show its
        // nearest entry.
        for (int proposed : {3, 250}) {
            SCOPED_TRACE(::testing::Message() << "order " << proposed);
            ScriptCanvasDialog("Order", [&](CanvasDialogDriver& d) {
                std::string shot = "/tmp/fenk-order-dialog-" + std::to_string(proposed) + ".png";
                std::string mismatch;
                for (int attempt = 0; attempt < 10; ++attempt) {
                    d.box.Raise();
                    Pump(attempt == 0 ? 300 : 200);
                    remove(shot.c_str());
                    Screenshot(shot);
                    wxImage screen;
                    ASSERT_TRUE(screen.LoadFile(shot, wxBITMAP_TYPE_PNG)) << "no screenshot";
                    wxPoint origin = d.canvas.GetScreenPosition();
                    mismatch.clear();
                    for (int i = 0; i < 18 && mismatch.empty(); ++i) {
                        int k = std::clamp(proposed - 8 + i, 0, 255);
                        // Every row of the bar, at its left edge, middle and
                        // right edge.
                        for (int y = 25 * i; y < 25 * i + 25 && mismatch.empty(); ++y)
                            for (int x : {0, 60, 119}) {
                                int sx = origin.x + x, sy = origin.y + y;
                                if (screen.GetRed(sx, sy) != palette[1 + k] ||
                                    screen.GetGreen(sx, sy) != palette[257 + k] ||
                                    screen.GetBlue(sx, sy) != palette[513 + k]) {
                                    mismatch = "bar " + std::to_string(i) + " at " +
                                               std::to_string(x) + "," + std::to_string(y);
                                    break;
                                }
                            }
                    }
                    if (mismatch.empty())
                        break;
                }
                EXPECT_EQ("", mismatch);
                // The pointer waits on the bar of the proposed order.
                EXPECT_EQ(d.canvas.ClientToScreen(wxPoint(50, 212)), wxGetMousePosition());
                d.PressCloseBox();
            });
            EXPECT_EQ(-1, OrderDialog(Owner(), proposed, palette.data()));
        }
    });
}
