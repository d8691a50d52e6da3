// The display commands sent through the menus to real windows: the palette
// dialog's range with "min", "max" and the bounds of an image, the palette
// copied in from another window, the display mode of a spectrum with its
// mask, the range extended and the palette inverted.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/menus.h"
#include "dialogs/dialogdriving.h"

#include <wx/radiobox.h>

#include <string>

using DisplayCommands = GuiTest;

namespace {

// Activating the frame makes this window the one that SendCommand reaches.
DataBitmapWindow* Shown(DataBitmapWindow* w)
{
    w->Show(true);
    EXPECT_TRUE(ActivateFrame(w->frame));
    return w;
}

// Both fields are filled as text, so "min" and "max" reach the command exactly as typed.
void AnswerRange(const char* lo, const char* hi)
{
    ScriptDialog("Select Palette", [=](DialogDriver& d) {
        d.SetText("Mapping Minimum", 0, lo);
        d.SetText("Mapping Maximum", 0, hi);
        d.PressButton(DIALOG_OK);
    });
}

} // namespace

TEST_F(DisplayCommands, PaletteRangeResolvesMinMaxAndKeepsImagesInsideTheByteRange)
{
    Run([&] {
        // Plane(6, 4): 0.25 x - 0.5 y + 0.125 spans -1.375 .. 1.375.
        const struct {
            bool image;
            const char* lo;
            const char* hi;
            double min, max;
        } cases[] = {
            {false, "min", "1", -1.375, 1},
            {false, "-1", "max", -1, 1.375},
            {false, "1", "-1", -1.375, 1.375},   // upside down: the whole data
            {true, "10", "300", 10, 255},
            {true, "min", "max", 0, 30},        // Ramp(6, 4): 0 .. 3 * 5 + 5 * 3
            {true, "50", "20", 0, 30},
        };
        // For each row, "min" or "max" becomes the data's own extreme. A lower bound above the
        // upper one gives the whole range. An image's bound of 300 is cut to 255. "50" over "20"
        // on an image falls back to its values, 0 to 30.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.lo) + " " + c.hi);
            DataBitmapWindow* w = Shown(c.image ? MakeImageWindow(6, 4, workFolder + "/a.img")
                                                : MakeDataWindow(6, 4, KIND_2D_DATA,
                                                                 workFolder + "/a.bin"));
            w->saved = 0;  // unsaved values stay unsaved
            AnswerRange(c.lo, c.hi);
            ASSERT_TRUE(SendCommand(3510));
            EXPECT_EQ(c.min, w->displayMin);
            EXPECT_EQ(c.max, w->displayMax);
            // The expected display is rebuilt from the resulting range: Stretch for the image, and
            // ToImage in mode 0 for the data.
            ByteField expected = c.image ? w->image.Stretch(int(c.min), int(c.max))
                                         : w->data.ToImage(0, c.min, c.max, 1);
            EXPECT_TRUE(SameBytes(expected, w->displayBytes));
            EXPECT_EQ(0, w->saved);
            CloseWindow(w);
        }
    });
}

TEST_F(DisplayCommands, CopiedPaletteShowsAsTheRefreshCommandShowsIt)
{
    Run([&] {
        DataBitmapWindow* source = Shown(MakeDataWindow(6, 4, KIND_2D_DATA, workFolder + "/s.bin"));
        source->displayMin = -0.5;
        source->displayMax = 0.75;
        Palette::Copy(source->palette, theBuiltinPalettes(PALETTE_JET));
        DataBitmapWindow* w = Shown(MakeDataWindow(6, 4, KIND_2D_DATA, workFolder + "/a.bin"));
        w->saved = 1;
        // What the canvas does when the copy completes, then the refresh.
        Palette::Copy(w->palette, source->palette);
        w->displayMin = source->displayMin;
        w->displayMax = source->displayMax;
        w->frame->OnMenuCommand(13000);  // disabled: internal, no menu item sends it
        EXPECT_TRUE(SameBytes(w->data.ToImage(0, -0.5, 0.75, 1), w->displayBytes));
        EXPECT_TRUE(Palette::IsEqual(theBuiltinPalettes(PALETTE_JET), w->palette));
        // Neither the copy nor the refresh changes the saved flag.
        EXPECT_EQ(1, w->saved);
        CloseWindow(w);
        CloseWindow(source);
    });
}

TEST_F(DisplayCommands, DisplayModeOfASpectrumOffersNoLinearMappingAndKeepsTheMask)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeDataWindow(6, 4, KIND_FREQUENCY, workFolder + "/a.frq"));
        // Starting from mode 2 shows that the choice made in the dialog is what changes the mode.
        w->displayType = 2;
        w->displayBytes.rows[1][2] = GREY_MARK;
        w->saved = 1;
        ScriptDialog("Display Mode", [](DialogDriver& d) {
            auto* r = dynamic_cast<wxRadioBox*>(FindItem(d, "Choose Mapping Function"));
            ASSERT_TRUE(r);
            // The third mapping entry is disabled for a frequency field.
            EXPECT_FALSE(r->IsItemEnabled(2));
            d.SetRadio("Choose Mapping Function", 0, 1);  // logarithmic
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(3500));
        EXPECT_EQ(1, w->displayType);
        ByteField expected = w->data.ToImage(1, w->displayMin, w->displayMax, 1);
        // The masked pixel must survive the recalculated display.
        expected.rows[1][2] = GREY_MARK;
        EXPECT_TRUE(SameBytes(expected, w->displayBytes));
        CloseWindow(w);
    });
}

TEST_F(DisplayCommands, ExtendAndInvertPalette)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(6, 4, workFolder + "/a.img"));
        w->saved = 1;
        ASSERT_TRUE(SendCommand(3520));
        // With Ramp(6, 4) the image's values span 0 to 30, and the range becomes exactly that
        // span, while the saved flag stays 1.
        EXPECT_EQ(0, w->displayMin);
        EXPECT_EQ(30, w->displayMax);
        EXPECT_TRUE(SameBytes(w->image.Stretch(0, 30), w->displayBytes));
        EXPECT_EQ(1, w->saved);
        CloseWindow(w);

        w = Shown(MakeDataWindow(6, 4, KIND_2D_DATA, workFolder + "/a.bin"));
        w->saved = 1;
        ByteField display = w->displayBytes.Copy();
        ASSERT_TRUE(SendCommand(3540));
        // Inverting maps each display byte v to 251 - v. A second inversion gives back the
        // original bytes, and the saved flag stays 1 through both.
        EXPECT_EQ(251 - display.rows[1][1], w->displayBytes.rows[1][1]);
        ASSERT_TRUE(SendCommand(3540));
        EXPECT_TRUE(SameBytes(display, w->displayBytes));
        EXPECT_EQ(1, w->saved);
        CloseWindow(w);
    });
}
