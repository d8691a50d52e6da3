// The display bitmap: an 8-bit image drawn through a palette, checked pixel
// by pixel as a bitmap and as it appears on the screen.
#include "harness/guitest.h"

#include "app/bitmap/thisbitmap.h"
#include "data/bytefield.h"
#include "data/palette.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/statbmp.h>

#include <cstdio>
#include <string>

using DisplayBitmaps = GuiTest;

namespace {

// Every palette index in turn along x, the same in every row.
ByteField IndexRamp(int w, int h)
{
    ByteField f(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = (unsigned char)((x + 7 * y) % 256);
    return f;
}

// The first pixel of image that does not show the palette colour of its
// index, as a message; empty when all do.
std::string Mismatch(const wxImage& image, int ox, int oy, const ByteField& f,
                     const unsigned char* palette)
{
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            int v = f.rows[y][x];
            int r = image.GetRed(ox + x, oy + y), g = image.GetGreen(ox + x, oy + y),
                b = image.GetBlue(ox + x, oy + y);
            if (r != palette[1 + v] || g != palette[257 + v] || b != palette[513 + v]) {
                char text[160];
                snprintf(text, sizeof text, "pixel (%d, %d), index %d: (%d, %d, %d) for (%d, %d, %d)",
                         x, y, v, r, g, b, palette[1 + v], palette[257 + v], palette[513 + v]);
                return text;
            }
        }
    }
    return std::string();
}

} // namespace

TEST_F(DisplayBitmaps, EveryPixelShowsItsPaletteColour)
{
    Run([] {
        const int palettes[] = {PALETTE_GREY, PALETTE_JET, PALETTE_ORDER, PALETTE_PLAIN_GREY};
        for (int id : palettes) {
            const unsigned char* palette = theBuiltinPalettes(id);
            ByteField f = IndexRamp(256, 3);
            ThisBitmap bitmap(f, palette);
            ASSERT_TRUE(bitmap.IsOk()) << id;
            EXPECT_EQ(256, bitmap.GetWidth());
            EXPECT_EQ(3, bitmap.GetHeight());
            EXPECT_EQ("", Mismatch(bitmap.ConvertToImage(), 0, 0, f, palette)) << id;
        }
        // A width that is no multiple of 4, a megapixel camera frame and a
        // single pixel.
        for (auto size : {std::pair<int, int>{1001, 10}, {1000, 1000}, {1, 1}}) {
            ByteField f = IndexRamp(size.first, size.second);
            ThisBitmap bitmap(f, theBuiltinPalettes(PALETTE_FENK));
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_EQ(size.first, bitmap.GetWidth());
            EXPECT_EQ(size.second, bitmap.GetHeight());
            EXPECT_EQ("", Mismatch(bitmap.ConvertToImage(), 0, 0, f,
                                   theBuiltinPalettes(PALETTE_FENK)));
        }
        EXPECT_FALSE(ThisBitmap(ByteField(), theBuiltinPalettes(PALETTE_GREY)).IsOk());
        ThisBitmap small(IndexRamp(2, 2), theBuiltinPalettes(PALETTE_GREY));
        wxObject* object = &small;
        EXPECT_NE(nullptr, dynamic_cast<ThisBitmap*>(object));
    });
}

TEST_F(DisplayBitmaps, AGreyRampAndAColourPaletteOnTheScreen)
{
    Run([] {
        // Display images: the value scale 0..251 and the four special
        // entries at the right end, 16 rows high.
        ByteField ramp(256, 16, false);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 256; ++x)
                ramp.rows[y][x] = (unsigned char)x;
        const unsigned char* grey = theBuiltinPalettes(PALETTE_GREY);
        const unsigned char* fenk = theBuiltinPalettes(PALETTE_FENK);

        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Display bitmaps", wxPoint(40, 40),
                                     wxSize(400, 200), wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
        wxPanel* panel = new wxPanel(frame);
        auto* top = new wxStaticBitmap(panel, wxID_ANY, ThisBitmap(ramp, grey), wxPoint(20, 20));
        auto* bottom = new wxStaticBitmap(panel, wxID_ANY, ThisBitmap(ramp, fenk), wxPoint(20, 60));
        frame->Show();

        // Other tests may show their windows on the same display meanwhile;
        // raised again, this frame comes back on top.
        std::string shot = "/tmp/fenk-display-bitmaps.png";
        std::string topMismatch, bottomMismatch;
        for (int attempt = 0; attempt < 10; ++attempt) {
            frame->Raise();
            Pump(attempt == 0 ? 500 : 200);
            remove(shot.c_str());
            Screenshot(shot);
            wxImage screen;
            ASSERT_TRUE(screen.LoadFile(shot, wxBITMAP_TYPE_PNG)) << "no screenshot at " << shot;
            wxPoint a = top->GetScreenPosition(), b = bottom->GetScreenPosition();
            topMismatch = Mismatch(screen, a.x, a.y, ramp, grey);
            bottomMismatch = Mismatch(screen, b.x, b.y, ramp, fenk);
            if (topMismatch.empty() && bottomMismatch.empty())
                break;
        }
        EXPECT_EQ("", topMismatch);
        EXPECT_EQ("", bottomMismatch);
        frame->Destroy();
        Pump(50);
    });
}
