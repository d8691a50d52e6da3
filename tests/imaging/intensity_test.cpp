// The intensity commands of the image window sent through the menus to
// real windows: the brightness preview removed on Cancel and the result in
// a new window, remapping with "min" and "max" and the bounds proposed next
// time, quantisation refusing no intervals, the squares as 2D data and the
// fields of an interlaced frame.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"
#include "dialogs/dialogdriving.h"
#include "plot/histogrampanel.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using IntensityCommands = GuiTest;

namespace {

// Builds a grey image from grey(x, y), displays it stretched to 0..255, then shows, activates and
// marks the window as saved. Values are cast to unsigned char, so grey must stay within 0..255 or
// it wraps.
DataBitmapWindow* ImageWindowOf(int w, int h, const std::function<int(int, int)>& grey,
                                const std::string& name)
{
    ByteField image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)grey(x, y);
    ByteField display = image.Stretch(0, 255);
    auto* made = new DataBitmapWindow(image, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    made->Show(true);
    EXPECT_TRUE(ActivateFrame(made->frame));
    made->saved = 1;
    return made;
}

// The minimum sits at (0, 0) and the maximum at (11, 5). The remap test reads exactly these two
// corners after mapping onto 0..100.
int Grey(int x, int y) { return 20 + 15 * x + 3 * y; }  // 20 .. 20 + 15 * 11 + 3 * 5 = 200

// Each test sets this preference itself, and the first test turns it off again before closing its
// source, so later tests don't inherit a checked state.
void SetImageNewWindow(bool checked)
{
    theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, checked);
}

// The area question answered with the selected rectangle.
void SelectArea(DataBitmapWindow* w, int x0, int y0, int x1, int y1)
{
    // Checking "data in selection" makes the next command ask which area to use. The script
    // registered here answers that question when SendCommand later opens it, so this must be
    // called before the command is sent.
    theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, true);
    ASSERT_TRUE(w->canvas->SetRectangle(x0, y0, x1, y1));
    ScriptDialog("Image Operation", [](DialogDriver& d) {
        d.SetRadio("Mode", 0, 0);
        d.PressButton(DIALOG_OK);
    });
}

// Unchecked, commands act on the whole image and no area question is asked.
void WholeImage() { theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, false); }

// Collects 3 bytes per pixel, row by row, giving a vector of 3 * width * height bytes. Two such
// vectors compare equal only if every displayed colour is the same.
std::vector<unsigned char> Store(const DataBitmapWindow* w)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x)
            pixels.insert(pixels.end(), w->StorePixel(x, y), w->StorePixel(x, y) + 3);
    return pixels;
}

// Takes the last child frame as the window just made. dynamic_cast gives null if it isn't a
// DataBitmapWindow, which callers assert against.
DataBitmapWindow* NewestWindow()
{
    return dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
}

// Both corners count as inside, so the tests treat a selected rectangle such as (2, 1)-(6, 4) as
// covering 5 x 4 pixels.
bool Inside(int x, int y, int x0, int y0, int x1, int y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

} // namespace

TEST_F(IntensityCommands, BrightnessPreviewGoesOnCancelAndTheResultGoesIntoANewWindow)
{
    Run([&] {
        SetImageNewWindow(true);
        DataBitmapWindow* w = ImageWindowOf(12, 6, Grey, workFolder + "/a.bmp");
        ByteField image = w->image.Copy();
        size_t windows = ChildFrames().size();

        // Cancel: the preview darkened the area, the picture comes back.
        SelectArea(w, 2, 1, 6, 4);
        // The colours with the rectangle set. The preview must differ from them while the dialog
        // is open and match them again after Cancel.
        std::vector<unsigned char> picture = Store(w);
        ScriptDialog("Brightness", [&](DialogDriver& d) {
            d.SetSlider("", 0, 0);
            EXPECT_NE(picture, Store(w));
            d.PressButton(DIALOG_CANCEL);
        });
        // One command meets two scripts in order: first the area question from SelectArea, then
        // the Brightness dialog.
        ASSERT_TRUE(SendCommand(2110));
        EXPECT_EQ(picture, Store(w));
        // Cancel must not leave a result window behind.
        EXPECT_EQ(windows, ChildFrames().size());

        // OK with 1920 checked: the source and its picture stay, a new
        // window holds the brightened area (offset 245, clamped).
        SelectArea(w, 2, 1, 6, 4);
        ScriptDialog("Brightness", [](DialogDriver& d) {
            d.SetSlider("", 0, 100);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2110));
        // With the new-window preference on, the source's values, colours and saved flag all stay
        // as they were.
        EXPECT_TRUE(SameBytes(image, w->image));
        EXPECT_EQ(picture, Store(w));
        EXPECT_EQ(1, w->saved);
        ASSERT_EQ(windows + 1, ChildFrames().size());
        DataBitmapWindow* made = NewestWindow();
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(DBW_IMAGE, made->Kind());
        EXPECT_NE(std::string::npos, std::string(made->fileName.data).find("Noname"));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) {
                int v = Grey(x, y);
                // Every pixel of the area clamps to 255: even the smallest, Grey(2, 1) = 53, gives
                // 53 + 245 = 298.
                int want = Inside(x, y, 2, 1, 6, 4) ? std::min(255, v + 245) : v;
                ASSERT_EQ(want, made->image.rows[y][x]) << x << "," << y;
            }
        // The result is closed first, the preference restored, then the source.
        CloseWindow(made);
        SetImageNewWindow(false);
        CloseWindow(w);
    });
}

namespace {

// 10 at the top left, 200 at the bottom right, rising along the rows.
int Grey10To200(int x, int y) { return 10 + 190 * (x + 12 * y) / 71; }

// The display range of the window through the palette dialog (3510).
void SetDisplayRange(const char* lo, const char* hi)
{
    // A failing ASSERT in this void helper returns only from the helper, so the test goes on.
    // Callers check displayMin afterwards.
    ScriptDialog("Select Palette", [=](DialogDriver& d) {
        d.SetText("Mapping Minimum", 0, lo);
        d.SetText("Mapping Maximum", 0, hi);
        d.PressButton(DIALOG_OK);
    });
    ASSERT_TRUE(SendCommand(3510));
}

} // namespace

TEST_F(IntensityCommands, BrightnessTakesTheGreyRangeOfTheImageWhateverItsDisplayRange)
{
    Run([&] {
        SetImageNewWindow(false);
        WholeImage();
        // The offset (255 - 10 + 200) x p / 100 - 200 of the grey values
        // 10..200, not of the display indices that show them.
        const struct {
            const char* lo;  // display range, none: 0..255
            const char* hi;
            // The expected offset for slider p is (255 - 10 + 200) * p / 100 - 200 in integer
            // arithmetic. For example, p = 50 gives 445 * 50 / 100 = 222, so the offset is 22.
            int slider, offset;
        } cases[] = {
            {nullptr, nullptr, 0, -200},
            {"100", "200", 50, 22},
            {"100", "200", 100, 245},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.slider);
            // A fresh window for each case, so every case starts from the unchanged grey values
            // 10..200.
            DataBitmapWindow* w = ImageWindowOf(12, 6, Grey10To200, workFolder + "/a.bmp");
            if (c.lo) {
                SetDisplayRange(c.lo, c.hi);
                // Confirms the display range really changed, which makes the offset's independence
                // from it meaningful.
                ASSERT_EQ(100, w->displayMin);
            }
            ScriptDialog("Brightness", [&](DialogDriver& d) {
                d.SetSlider("", 0, c.slider);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(2110));
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 12; ++x)
                    ASSERT_EQ(std::clamp(Grey10To200(x, y) + c.offset, 0, 255),
                              w->image.rows[y][x])
                        << x << "," << y;
            CloseWindow(w);
        }
    });
}

TEST_F(IntensityCommands, BrightnessAndContrastPreviewTheColoursOfTheirResult)
{
    Run([&] {
        SetImageNewWindow(false);
        WholeImage();
        const struct {
            int id;
            const char* caption;
            std::function<void(DialogDriver&)> set;
        } cases[] = {
            {2110, "Brightness", [](DialogDriver& d) { d.SetSlider("", 0, 60); }},
            {2121, "Adjust Contrast Manually",
             [](DialogDriver& d) {
                 // The contrast dialog is driven through its histogram panel: the markers are set
                 // directly, then their texts are refreshed from them.
                 auto* panel = dynamic_cast<HistogramPanel*>(FindItem(d, "", 0));
                 ASSERT_NE(nullptr, panel);
                 panel->canvas->markerLeft = 60;
                 panel->canvas->markerRight = 150;
                 panel->UpdateMarkerTexts();
             }},
            {2122, "Contrast", [](DialogDriver& d) { d.SetSlider("", 0, 50); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.caption);
            DataBitmapWindow* w = ImageWindowOf(12, 6, Grey10To200, workFolder + "/a.bmp");
            // Shown over 100..200 in the grey palette, whose ends and mark
            // have colours of their own; one pixel masked.
            SetDisplayRange("100", "200");
            // One display byte is replaced by the mark and the bitmap rebuilt. The command must
            // keep this pixel marked.
            w->displayBytes.rows[2][3] = GREY_MARK;
            w->RecreateBitmap(false);
            std::vector<unsigned char> preview;
            ScriptDialog(c.caption, [&](DialogDriver& d) {
                c.set(d);
                // The preview is read while the dialog is still open, before OK applies the
                // result.
                preview = Store(w);
                d.PressButton(DIALOG_OK);
            });
            ByteField before = w->image.Copy();
            ASSERT_TRUE(SendCommand(c.id));
            ASSERT_FALSE(SameBytes(before, w->image));
            EXPECT_EQ(GREY_MARK, w->displayBytes.rows[2][3]);
            std::vector<unsigned char> result = Store(w);
            // Compares colour triples pixel by pixel. For a width of 12, i / 3 % 12 gives x and i
            // / 36 gives y.
            for (size_t i = 0; i < result.size(); i += 3)
                ASSERT_EQ(std::vector<unsigned char>(result.begin() + i, result.begin() + i + 3),
                          std::vector<unsigned char>(preview.begin() + i, preview.begin() + i + 3))
                    << "pixel " << i / 3 % 12 << "," << i / 36;
            CloseWindow(w);
        }
    });
}

TEST_F(IntensityCommands, RemapWithMinAndMaxKeepsTheAreaRangeAndProposesItNextTime)
{
    Run([&] {
        SetImageNewWindow(false);
        DataBitmapWindow* w = ImageWindowOf(12, 6, Grey, workFolder + "/a.bmp");
        WholeImage();
        // "min" and "max" stand for the image's own range, 20..200 here, so the mapping changes no
        // value.
        ScriptDialog("Remap Intensity", [](DialogDriver& d) {
            d.SetText("New Minimum    ", 0, "min");
            d.SetText("New Maximum    ", 0, "max");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2140));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(Grey(x, y), w->image.rows[y][x]) << x << "," << y;
        // The command still clears the saved flag, even though the values are the same.
        EXPECT_EQ(0, w->saved);

        // The bounds used are proposed; 0..100 then maps 20..200 onto it.
        ScriptDialog("Remap Intensity", [](DialogDriver& d) {
            EXPECT_EQ("20", d.GetText("New Minimum    "));
            EXPECT_EQ("200", d.GetText("New Maximum    "));
            d.SetText("New Minimum    ", 0, "0");
            d.SetText("New Maximum    ", 0, "100");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2140));
        // 0..100 maps 20 to 0 and 200 to 100, found at (0, 0) and (11, 5).
        EXPECT_EQ(0, w->image.rows[0][0]);
        EXPECT_EQ(100, w->image.rows[5][11]);
        CloseWindow(w);
    });
}

TEST_F(IntensityCommands, QuantisationRefusesNoIntervalsAndInversionWorksOnTheArea)
{
    Run([&] {
        SetImageNewWindow(false);
        DataBitmapWindow* w = ImageWindowOf(12, 6, Grey, workFolder + "/a.bmp");
        ByteField image = w->image.Copy();
        WholeImage();
        // 2124 has no menu item: SendCommand refuses it, so it goes past the menu.
        ScriptDialog(nullptr, [](DialogDriver& d) {
            EXPECT_EQ("1", d.GetText("", 0));
            d.SetText("", 0, "0");
            d.PressButton(DIALOG_OK);
        });
        ScriptMessageBox(MSG_ERROR, "Contrast", "Number of Intervals must be > 0", ANSWER_OK);
        w->frame->OnMenuCommand(2124);  // disabled: no menu item sends it
        // After the refusal the image and its saved flag are unchanged.
        EXPECT_TRUE(SameBytes(image, w->image));
        EXPECT_EQ(1, w->saved);

        // The area question for 2130 is answered by this script. Only the 3 x 2 rectangle is
        // inverted to 255 - v.
        SelectArea(w, 1, 1, 3, 2);
        ASSERT_TRUE(SendCommand(2130));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) {
                int v = Grey(x, y);
                ASSERT_EQ(Inside(x, y, 1, 1, 3, 2) ? 255 - v : v, w->image.rows[y][x]);
            }
        CloseWindow(w);
    });
}

TEST_F(IntensityCommands, SquareGivesTheExactSquaresInANewDataWindow)
{
    Run([&] {
        SetImageNewWindow(false);
        DataBitmapWindow* w = ImageWindowOf(12, 6, Grey, workFolder + "/a.bmp");
        size_t windows = ChildFrames().size();
        // The rectangle covers columns 0..5 of rows 0..2. Outside it the new data keeps the plain
        // grey values.
        SelectArea(w, 0, 0, 5, 2);
        ASSERT_TRUE(SendCommand(2160));
        ASSERT_EQ(windows + 1, ChildFrames().size());
        DataBitmapWindow* made = NewestWindow();
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(DBW_DATA, made->Kind());
        // The data window's name comes from the source's, a.bmp giving a.bin.
        EXPECT_NE(std::string::npos, std::string(made->fileName.data).find("/a.bin"));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) {
                double v = Grey(x, y);
                // The squares are exact in doubles. For example, Grey(5, 0) = 95 gives 9025.
                ASSERT_EQ(Inside(x, y, 0, 0, 5, 2) ? v * v : v, made->data.rows[y][x]);
            }
        // Squares above the source's display range show as "above".
        EXPECT_EQ(GREY_ABOVE, made->displayBytes.rows[0][5]);
        // The source stays saved, since the result goes into the new window.
        EXPECT_EQ(1, w->saved);
        CloseWindow(made);
        CloseWindow(w);
    });
}

TEST_F(IntensityCommands, InterlaceFieldsChangeTheHeight)
{
    Run([&] {
        SetImageNewWindow(false);
        WholeImage();
        const struct {
            int id;
            std::vector<int> rows;
        } cases[] = {{2170, {0, 2, 4}}, {2180, {1, 3}}};
        for (const auto& c : cases) {
            DataBitmapWindow* w = ImageWindowOf(4, 5, Grey, workFolder + "/a.bmp");
            ASSERT_TRUE(SendCommand(c.id));
            ASSERT_EQ(int(c.rows.size()), w->image.height);
            EXPECT_EQ(int(c.rows.size()), w->height);
            for (size_t r = 0; r < c.rows.size(); ++r)
                EXPECT_EQ(Grey(1, c.rows[r]), w->image.rows[r][1]);
            CloseWindow(w);
        }
    });
}
