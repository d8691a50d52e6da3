// The display dialogs: the channel weights of the grey conversion, the
// palette choice, and brightness and contrast previewed on the window's
// picture without changing its display bytes or palette.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/displaydialogs.h"

#include "app/bitmapwindow.h"
#include "base/filedialogs.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "data/palette.h"
#include "imaging/databitmap.h"
#include "plot/histogrampanel.h"

#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

using DisplayDialogs = GuiTest;

// ---- Preview fixture ------------------------------------------------------------

const int kWidth = 20, kHeight = 10;
// The rectangle of the brightness and contrast cases, holding the grey
// values 10 (at its first pixel), 200, 75 and otherwise 100; outside it
// every pixel is 250.
const int kX0 = 2, kY0 = 1, kX1 = 11, kY1 = 6;

bool InRect(int x, int y, int x0, int y0, int x1, int y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// An image window whose display bytes are its grey values, shown through
// the plain grey palette, so that the backing store holds the grey values
// themselves.
DataBitmapWindow* PreviewWindow()
{
    ByteField image(kWidth, kHeight, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.rows[y][x] = InRect(x, y, kX0, kY0, kX1, kY1) ? 100 : 250;
    image.rows[kY0][kX0] = 10;
    image.rows[kY0][kX0 + 1] = 200;
    image.rows[kY0][kX0 + 2] = 75;
    ByteField display = image.Copy();
    auto* w = new DataBitmapWindow(image, display, "preview.bmp",
                                   theBuiltinPalettes(PALETTE_PLAIN_GREY));
    EXPECT_TRUE(w->IsOk());
    return w;
}

// The window's image with the display mapping of its picture: each grey
// value shown as itself.
const GreyImageView* ViewOf(const DataBitmapWindow* w)
{
    static GreyImageView view;
    view.image = &w->image;
    for (int g = 0; g < 256; ++g)
        view.displayMap[g] = (unsigned char)g;
    return &view;
}

void CloseWindow(ChildWindow* w)
{
    w->saved = 1;
    w->frame->Close(true);
    Pump(20);
}

int StoreGrey(const BitmapWindow* w, int x, int y)
{
    return w->StorePixel(x, y)[0];
}

// Every store pixel inside the rectangle is map(display value); outside it
// the store still shows the display value.
template <class Map>
void ExpectPreview(const BitmapWindow* w, int x0, int y0, int x1, int y1, Map map)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int v = w->displayBytes.rows[y][x];
            int expected = InRect(x, y, x0, y0, x1, y1) ? map(v) : v;
            ASSERT_EQ(expected, StoreGrey(w, x, y)) << x << "," << y;
        }
}

// What the window keeps of itself while a dialog previews on it.
struct WindowState {
    std::vector<unsigned char> display;
    std::vector<unsigned char> palette;

    explicit WindowState(const BitmapWindow* w)
        : display(w->displayBytes.rows[0], w->displayBytes.rows[0] + kWidth * kHeight),
          palette(w->palette, w->palette + PALETTE_SIZE)
    {
    }
    bool operator==(const WindowState& o) const
    {
        return display == o.display && palette == o.palette;
    }
};

wxSlider* SliderOf(DialogDriver& d)
{
    return dynamic_cast<wxSlider*>(FindItem(d, "", 0));
}

int Clamp(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// ---- Greyscale converter --------------------------------------------------------

const char kGreyscale[] = "Greyscale Converter";
const char kConverters[] = "Converters";
const char kRed[] = "Red  ";
const char kGreen[] = "Green";
const char kBlue[] = "Blue ";

bool IsEditable(DialogDriver& d, const char* label)
{
    auto* t = dynamic_cast<wxTextCtrl*>(FindItem(d, label));
    return t && t->IsEditable();
}

// ---- Palette ----------------------------------------------------------------------

const char kSelectPalette[] = "Select Palette";
const char kFilename[] = "Filename";
const Refusal kUnreadablePalette = {"Error in Select Palette",
                                    "Cannot Read the Specified Palette File"};

// A palette file of red i, green 0, blue 255 - i.
std::string WritePaletteFile(const std::string& path, int entries = 256)
{
    std::ofstream out(path);
    for (int i = 0; i < entries; ++i)
        out << i << " 0 " << 255 - i << "\n";
    return path;
}

bool IsEnabledButton(DialogDriver& d, int id)
{
    wxButton* b = d.box.ButtonById(id);
    return b && b->IsEnabled();
}

} // namespace

TEST_F(DisplayDialogs, GreyscaleConvertersSetTheFieldsAndTheCustomWeightsAreRemembered)
{
    Run([] {
        unsigned r = 1, g = 1, b = 1;
        ScriptDialog(kGreyscale, [](DialogDriver& d) {
            ExpectShown(d, {{RADIO, kConverters, 0, "0"},
                            {TEXT, kRed, 0, " 77"},
                            {TEXT, kGreen, 0, "151"},
                            {TEXT, kBlue, 0, " 28"}});
            for (const char* label : {kRed, kGreen, kBlue}) {
                EXPECT_TRUE(d.IsEnabled(label)) << label;
                EXPECT_FALSE(IsEditable(d, label)) << label;
            }
            d.SetRadio(kConverters, 0, 2);
            ExpectShown(d, {{TEXT, kRed, 0, "  0"}, {TEXT, kGreen, 0, "256"}, {TEXT, kBlue, 0, "  0"}});
            EXPECT_FALSE(d.IsEnabled(kRed));
            EXPECT_TRUE(d.IsEnabled(kGreen));
            EXPECT_FALSE(d.IsEnabled(kBlue));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, GreyscaleConverterDialog(nullptr, &r, &g, &b));
        EXPECT_EQ(0u, r);
        EXPECT_EQ(256u, g);
        EXPECT_EQ(0u, b);

        // The converter is remembered as soon as it is chosen, even when
        // the dialog is cancelled; Cancel writes nothing.
        ScriptDialog(kGreyscale, [](DialogDriver& d) {
            ExpectShown(d, {{RADIO, kConverters, 0, "2"}});
            d.SetRadio(kConverters, 0, 4);
            EXPECT_TRUE(IsEditable(d, kRed));
            d.PressButton(DIALOG_CANCEL);
        });
        r = g = b = 9;
        EXPECT_EQ(0, GreyscaleConverterDialog(nullptr, &r, &g, &b));
        EXPECT_EQ(9u, r);

        PlayOk(kGreyscale,
               {{TEXT, kRed, 0, "100"}, {TEXT, kGreen, 0, "100"}, {TEXT, kBlue, 0, "56"}}, nullptr,
               [&] { return GreyscaleConverterDialog(nullptr, &r, &g, &b); });
        EXPECT_EQ(100u, r);
        EXPECT_EQ(100u, g);
        EXPECT_EQ(56u, b);
        ScriptDialog(kGreyscale, [](DialogDriver& d) {
            ExpectShown(d, {{RADIO, kConverters, 0, "4"},
                            {TEXT, kRed, 0, "100"},
                            {TEXT, kGreen, 0, "100"},
                            {TEXT, kBlue, 0, " 56"}});
            EXPECT_TRUE(IsEditable(d, kBlue));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, GreyscaleConverterDialog(nullptr, &r, &g, &b));
    });
}

TEST_F(DisplayDialogs, GreyscaleWeightsThatAreNoNumberOrNegativeAreRefusedByName)
{
    Run([] {
        struct Case {
            const char* label;
            const char* text;
            const char* message;
        };
        const Case cases[] = {
            {kRed, "abc", "Red must be a Number"},
            {kGreen, "", "Green must be a Number"},
            {kBlue, "-1", "Blue must be >= 0"},
        };
        for (const Case& c : cases) {
            unsigned r = 5, g = 5, b = 5;
            Refusal refusal = {"Error in Greyscale Converter", c.message};
            EXPECT_EQ(0, PlayOk(kGreyscale,
                                {{RADIO, kConverters, 0, "4"}, {TEXT, c.label, 0, c.text}},
                                &refusal,
                                [&] { return GreyscaleConverterDialog(nullptr, &r, &g, &b); }))
                << c.text;
            EXPECT_EQ(5u, r);
        }
        // The largest int is a weight.
        unsigned r = 0, g = 0, b = 0;
        EXPECT_EQ(1, PlayOk(kGreyscale, {{TEXT, kRed, 0, "2147483647"}}, nullptr,
                            [&] { return GreyscaleConverterDialog(nullptr, &r, &g, &b); }));
        EXPECT_EQ(2147483647u, r);
    });
}

TEST_F(DisplayDialogs, PaletteDialogRecognisesBuiltinsAndRoundTripsPi)
{
    Run([] {
        unsigned char palette[PALETTE_SIZE];
        Palette::Copy(palette, theBuiltinPalettes(PALETTE_JET));
        double minimum = -M_PI, maximum = M_PI;
        ScriptDialog(kSelectPalette, [](DialogDriver& d) {
            ExpectShown(d, {{RADIO, "Palette", 0, "5"},
                            {TEXT, "Mapping Minimum", 0, "-Pi"},
                            {TEXT, "Mapping Maximum", 0, "Pi"}});
            EXPECT_FALSE(d.IsEnabled(kFilename));
            EXPECT_FALSE(IsEnabledButton(d, BUTTON_BROWSE));
            // The default palette file, in the working folder.
            EXPECT_EQ(std::string(theWorkingFolder.data) + "/palette/jet.pal", d.GetText(kFilename));
            auto* radio = dynamic_cast<wxRadioBox*>(FindItem(d, "Palette"));
            ASSERT_NE(nullptr, radio);
            EXPECT_EQ(23u, radio->GetCount());
            EXPECT_EQ("Read File", radio->GetString(22));
            EXPECT_EQ(6u, radio->GetRowCount());
            d.SetRadio("Palette", 0, PALETTE_HOT);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, SelectPaletteDialog(nullptr, nullptr, nullptr, nullptr, palette, &minimum,
                                         &maximum));
        EXPECT_TRUE(Palette::IsEqual(theBuiltinPalettes(PALETTE_HOT), palette));
        EXPECT_EQ(-M_PI, minimum);
        EXPECT_EQ(M_PI, maximum);

        // A mapping bound that is no number is refused by name.
        Refusal notANumber = {"Error in Select Palette", "Mapping Maximum must be a Number"};
        EXPECT_EQ(0, PlayOk(kSelectPalette, {{TEXT, "Mapping Maximum", 0, "abc"}}, &notANumber, [&] {
            return SelectPaletteDialog(nullptr, nullptr, nullptr, nullptr, palette, &minimum,
                                       &maximum);
        }));
        EXPECT_EQ(M_PI, maximum);
        EXPECT_TRUE(Palette::IsEqual(theBuiltinPalettes(PALETTE_HOT), palette));
    });
}

TEST_F(DisplayDialogs, PaletteFromAFileOpensOnReadFileAndAnUnreadableFileIsRefused)
{
    Run([&] {
        std::string path = WritePaletteFile(workFolder + "/blue.pal");
        unsigned char palette[PALETTE_SIZE];
        ASSERT_TRUE(Palette::Read(palette, path.c_str()));
        std::string shortFile = WritePaletteFile(workFolder + "/short.pal", 100);
        const std::string missing = workFolder + "/missing.pal";

        // Without the range the mapping fields are left out.
        ScriptDialog(kSelectPalette, [&](DialogDriver& d) {
            ExpectShown(d, {{RADIO, "Palette", 0, "22"}});
            EXPECT_FALSE(HasItem(d, "Mapping Minimum"));
            EXPECT_TRUE(d.IsEnabled(kFilename));
            EXPECT_TRUE(IsEnabledButton(d, BUTTON_BROWSE));
            for (const std::string& bad : {missing, shortFile}) {
                d.SetText(kFilename, 0, bad.c_str());
                ExpectRefusedOk(d, kUnreadablePalette);
            }
            d.SetText(kFilename, 0, path.c_str());
            d.PressButton(DIALOG_OK);
        });
        unsigned char chosen[PALETTE_SIZE];
        Palette::Copy(chosen, palette);
        ASSERT_EQ(1, SelectPaletteDialog(nullptr, nullptr, nullptr, nullptr, chosen, nullptr, nullptr));
        EXPECT_TRUE(Palette::IsEqual(palette, chosen));

        // The name is remembered; the selection comes from the caller's palette.
        Palette::Copy(chosen, theBuiltinPalettes(PALETTE_GREY));
        ScriptDialog(kSelectPalette, [&](DialogDriver& d) {
            EXPECT_EQ(path, d.GetText(kFilename));
            ExpectShown(d, {{RADIO, "Palette", 0, "0"}});
            EXPECT_FALSE(d.IsEnabled(kFilename));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, SelectPaletteDialog(nullptr, nullptr, nullptr, nullptr, chosen, nullptr, nullptr));
    });
}

TEST_F(DisplayDialogs, PaletteChoicePreviewsOnTheWholePicture)
{
    Run([] {
        DataBitmapWindow* w = PreviewWindow();
        WindowState before(w);
        unsigned char palette[PALETTE_SIZE];
        Palette::Copy(palette, w->palette);
        ScriptDialog(kSelectPalette, [&](DialogDriver& d) {
            d.SetRadio("Palette", 0, PALETTE_JET);
            const unsigned char* jet = theBuiltinPalettes(PALETTE_JET);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    int v = w->displayBytes.rows[y][x];
                    const unsigned char* p = w->StorePixel(x, y);
                    ASSERT_EQ(jet[1 + v], p[0]);
                    ASSERT_EQ(jet[257 + v], p[1]);
                    ASSERT_EQ(jet[513 + v], p[2]);
                }
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, SelectPaletteDialog(w->frame, w->canvas, w->memoryDC, &w->displayBytes, palette,
                                         nullptr, nullptr));
        EXPECT_TRUE(before == WindowState(w));
        CloseWindow(w);
    });
}

TEST_F(DisplayDialogs, BrightnessStartsNearOffsetZeroAndPreviewsOnlyTheRectangle)
{
    Run([] {
        DataBitmapWindow* w = PreviewWindow();
        WindowState before(w);
        for (int answer : {DIALOG_OK, DIALOG_CANCEL}) {
            int offset = 999;
            ScriptDialog("Brightness", [&](DialogDriver& d) {
                wxSlider* slider = SliderOf(d);
                ASSERT_NE(nullptr, slider);
                // 100 x 200 / (255 - 10 + 200); its offset 445 x 44 / 100 - 200
                // is previewed before the dialog shows.
                EXPECT_EQ(44, slider->GetValue());
                ExpectPreview(w, kX0, kY0, kX1, kY1, [](int v) { return Clamp(v - 5); });
                d.SetSlider("", 0, 0);
                ExpectPreview(w, kX0, kY0, kX1, kY1, [](int) { return 0; });
                d.SetSlider("", 0, 100);
                ExpectPreview(w, kX0, kY0, kX1, kY1, [](int) { return 255; });
                d.PressButton(answer);
            });
            int result = BrightnessDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w), &offset,
                                          kX0, kY0, kX1, kY1);
            EXPECT_EQ(answer == DIALOG_OK ? 1 : 0, result);
            EXPECT_EQ(answer == DIALOG_OK ? 245 : 999, offset);
            // The preview stays; the window's own bytes and palette do not change.
            EXPECT_EQ(255, StoreGrey(w, kX0, kY0));
            EXPECT_TRUE(before == WindowState(w));
            w->RecreateBitmap(false);
        }
        ScriptDialog("Brightness", [&](DialogDriver& d) {
            d.SetSlider("", 0, 0);
            d.PressButton(DIALOG_OK);
        });
        int offset = 0;
        EXPECT_EQ(1, BrightnessDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w), &offset,
                                      kX0, kY0, kX1, kY1));
        EXPECT_EQ(-200, offset);
        CloseWindow(w);
    });
}

TEST_F(DisplayDialogs, ReversedAndOutsideRectanglesPreviewOnlyInsideThePicture)
{
    Run([] {
        DataBitmapWindow* w = PreviewWindow();
        struct Case {
            int x0, y0, x1, y1;
            int px0, py0, px1, py1;  // the part of the picture previewed
        };
        const Case cases[] = {
            {11, 6, 2, 1, 2, 1, 11, 6},                        // reversed corners
            {30, 25, 5, 3, 5, 3, kWidth - 1, kHeight - 1},     // reversed, past the picture
            {-1, -1, -1, -1, 0, 0, kWidth - 1, kHeight - 1},   // the whole picture
            {4, 2, -1, -1, 4, 2, kWidth - 1, kHeight - 1},
        };
        for (const Case& c : cases) {
            ScriptDialog("Brightness", [&](DialogDriver& d) {
                d.SetSlider("", 0, 0);
                ExpectPreview(w, c.px0, c.py0, c.px1, c.py1, [](int) { return 0; });
                d.PressButton(DIALOG_CANCEL);
            });
            int offset = 0;
            EXPECT_EQ(0, BrightnessDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w), &offset,
                                          c.x0, c.y0, c.x1, c.y1));
            w->RecreateBitmap(false);
        }
        CloseWindow(w);
    });
}

TEST_F(DisplayDialogs, ManualContrastRampsBetweenTheMarkers)
{
    Run([] {
        DataBitmapWindow* w = PreviewWindow();
        WindowState before(w);
        DoubleArray histogram(256, true);
        histogram.items[75] = 3;
        int lower = -1, upper = -1;
        ScriptDialog("Adjust Contrast Manually", [&](DialogDriver& d) {
            auto* panel = dynamic_cast<HistogramPanel*>(FindItem(d, "", 0));
            ASSERT_NE(nullptr, panel);
            EXPECT_EQ(wxSize(360, 270), panel->GetSize());
            panel->canvas->markerLeft = 50;
            panel->canvas->markerRight = 100;
            panel->UpdateMarkerTexts();
            // 25 x 256 / 51, truncated.
            EXPECT_EQ(125, StoreGrey(w, kX0 + 2, kY0));
            ExpectPreview(w, kX0, kY0, kX1, kY1, [](int v) {
                return v < 50 ? 0 : v > 100 ? 255 : (v - 50) * 256 / 51;
            });
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, ContrastManualDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w),
                                          histogram, &lower, &upper, kX0, kY0, kX1, kY1));
        EXPECT_EQ(50, lower);
        EXPECT_EQ(100, upper);
        EXPECT_EQ(3.0, histogram.items[75]);  // the caller keeps its histogram
        EXPECT_TRUE(before == WindowState(w));
        CloseWindow(w);
    });
}

// The panel's marker fields show a normalised histogram's texts whole and
// apart; the panel grows past 360 x 270 where they need it.
TEST_F(DisplayDialogs, ManualContrastMarkerFieldsShowTheirWholeTexts)
{
    Run([] {
        DataBitmapWindow* w = PreviewWindow();
        DoubleArray histogram(256, true);
        for (int g = 0; g < 256; ++g)
            histogram.items[g] = 1.0 / 256;
        ScriptDialog("Adjust Contrast Manually", [&](DialogDriver& d) {
            auto* panel = dynamic_cast<HistogramPanel*>(FindItem(d, "", 0));
            ASSERT_NE(nullptr, panel);
            wxTextCtrl* left = panel->markerTexts[0];
            wxTextCtrl* right = panel->markerTexts[1];
            EXPECT_EQ("0/0.00390625", std::string(left->GetValue().utf8_str().data()));
            EXPECT_EQ("255/0.00390625", std::string(right->GetValue().utf8_str().data()));
            EXPECT_TRUE(PumpUntil(
                [=] { return ShowsItsWholeText(*left) && ShowsItsWholeText(*right); }));
            EXPECT_TRUE(ShowsItsWholeText(*left));
            EXPECT_TRUE(ShowsItsWholeText(*right));
            EXPECT_LT(left->GetRect().GetRight(), right->GetRect().GetLeft());
            for (wxTextCtrl* field : {left, right}) {
                EXPECT_FALSE(field->GetRect().Intersects(panel->canvas->GetRect()));
                EXPECT_TRUE(wxRect(panel->GetClientSize()).Contains(field->GetRect()));
            }
            EXPECT_GE(panel->GetSize().GetWidth(), 360);
            EXPECT_GE(panel->GetSize().GetHeight(), 270);
            EXPECT_TRUE(HoldsItsSizer(d.box));
            d.PressButton(DIALOG_CANCEL);
        });
        int lower = -1, upper = -1;
        EXPECT_EQ(0, ContrastManualDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w), histogram,
                                          &lower, &upper, kX0, kY0, kX1, kY1));
        CloseWindow(w);
    });
}

TEST_F(DisplayDialogs, ThresholdContrastTakesTheHistogramAndStartsAtZero)
{
    Run([] {
        DataBitmapWindow* w = PreviewWindow();
        WindowState before(w);
        DoubleArray histogram(256, true);
        histogram.items[10] = 0.1;
        histogram.items[75] = 0.4;
        histogram.items[100] = 0.8;
        histogram.items[200] = 0.1;
        double threshold = -1;
        ScriptDialog("Contrast", [](DialogDriver& d) {
            EXPECT_EQ(0, SliderOf(d)->GetValue());
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, ContrastThresholdDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w),
                                             histogram, &threshold, kX0, kY0, kX1, kY1));
        EXPECT_EQ(0.0, threshold);
        EXPECT_TRUE(histogram.IsEmpty());

        // At 50 % of the peak 0.8 the ramp runs over the bins 75..100.
        DoubleArray again(256, true);
        again.items[10] = 0.1;
        again.items[75] = 0.4;
        again.items[100] = 0.8;
        ScriptDialog("Contrast", [&](DialogDriver& d) {
            d.SetSlider("", 0, 50);
            ExpectPreview(w, kX0, kY0, kX1, kY1, [](int v) {
                return v < 75 ? 0 : v > 100 ? 255 : (v - 75) * 256 / 26;
            });
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, ContrastThresholdDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w), again,
                                             &threshold, kX0, kY0, kX1, kY1));
        EXPECT_DOUBLE_EQ(0.4, threshold);
        EXPECT_TRUE(before == WindowState(w));
        CloseWindow(w);
    });
}

TEST_F(DisplayDialogs, BrightnessPreviewStaysOnTheScreen)
{
    Run([] {
        DataBitmapWindow* w = PreviewWindow();
        w->Show(true);
        ScriptDialog("Brightness", [](DialogDriver& d) {
            d.SetSlider("", 0, 0);
            d.PressButton(DIALOG_CANCEL);
        });
        int offset = 0;
        EXPECT_EQ(0, BrightnessDialog(w->frame, w->canvas, w->memoryDC, ViewOf(w), &offset,
                                      kX1, kY1, kX0, kY0));
        std::string mismatch = AwaitScreen(
            w->frame, w->canvas, kWidth, kHeight, "/tmp/fenk-brightness-preview.png",
            [w](int x, int y, int red, int green, int) {
                int expected = InRect(x, y, kX0, kY0, kX1, kY1) ? 0 : w->displayBytes.rows[y][x];
                return red == expected && green == expected;
            });
        EXPECT_EQ("", mismatch);
        CloseWindow(w);
    });
}

TEST_F(DisplayDialogs, BrowseReadsAndPreviewsThePaletteAndAFailedReadKeepsTheLastOne)
{
    Run([&] {
        DataBitmapWindow* w = PreviewWindow();
        WindowState before(w);
        std::string good = WritePaletteFile(workFolder + "/good.pal");
        std::string shortFile = WritePaletteFile(workFolder + "/short.pal", 100);
        unsigned char expected[PALETTE_SIZE];
        ASSERT_TRUE(Palette::Read(expected, good.c_str()));
        unsigned char palette[PALETTE_SIZE];
        Palette::Copy(palette, theBuiltinPalettes(PALETTE_GREY));
        ScriptDialog(kSelectPalette, [&](DialogDriver& d) {
            d.SetRadio("Palette", 0, 22);
            ScriptFileDialog(good.c_str(), 0, [](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify a Ascii Palette", r.title);
                EXPECT_STREQ("ASCII 256 Colour Palette (*.pal)|*.pal", r.filters);
            });
            d.PressButton(BUTTON_BROWSE);
            EXPECT_EQ(good, d.GetText(kFilename));
            // Red i, green 0, blue 255 - i on every pixel.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    int v = w->displayBytes.rows[y][x];
                    const unsigned char* p = w->StorePixel(x, y);
                    ASSERT_EQ(v, p[0]);
                    ASSERT_EQ(0, p[1]);
                    ASSERT_EQ(255 - v, p[2]);
                }
            ScriptFileDialog(shortFile.c_str());
            ScriptMessageBox(MSG_ERROR, kUnreadablePalette.caption, kUnreadablePalette.message,
                             ANSWER_OK);
            d.PressButton(BUTTON_BROWSE);
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_TRUE(d.IsOpen());
            // OK reads the file of the field, the short one: refused.
            ExpectRefusedOk(d, kUnreadablePalette);
            d.SetText(kFilename, 0, good.c_str());
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, SelectPaletteDialog(w->frame, w->canvas, w->memoryDC, &w->displayBytes, palette,
                                         nullptr, nullptr));
        EXPECT_TRUE(Palette::IsEqual(expected, palette));
        EXPECT_TRUE(before == WindowState(w));
        CloseWindow(w);
    });
}
