// The geometry commands of the image and 2D-data window, sent through the
// menus to real windows: resizing 2D data with the mask following the
// blocks, rescaling images and pictures and the refusal of sizes that are
// no pixel counts, clipping every kind of window, and the turns and
// mirrors of data, image and display together.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/paths.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/arrays.h"

#include <cmath>
#include <functional>
#include <string>

using GeometryCommands = GuiTest;

namespace {

// Returns the window of the last child frame when the frame count grew past count, else null. A
// frame whose window is not a DataBitmapWindow also gives null.
DataBitmapWindow* NewestSince(size_t count)
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    return frames.size() > count ? dynamic_cast<DataBitmapWindow*>(frames.back()->window) : nullptr;
}

// Takes the part after the last slash. With no slash, rfind gives npos and npos plus one wraps to
// 0, so the whole name is kept; an unset name yields an empty string.
std::string BaseName(const DataBitmapWindow* w)
{
    std::string path = w->fileName.data ? w->fileName.data : "";
    return path.substr(path.rfind('/') + 1);
}

// Both preferences are set together, so image and 2D-data commands see the same choice. The tests
// pass false and then expect resize and rescale to work in place.
void SetNewWindowPreferences(bool checked)
{
    theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, checked);
    theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, checked);
}

// Values that differ at every pixel, so that any misplaced pixel shows.
DoubleField Distinct(int w, int h, int kind)
{
    // The value at (x, y) is 1000 y + x + 0.5; for example, (3, 2) gives 2003.5. Every pixel
    // differs as long as the width stays below 1000.
    DoubleField data(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.rows[y][x] = 1000.0 * y + x + 0.5;
    data.kind = kind;
    return data;
}

// Scripts the next Scaling Values dialog. method picks the radio entry, the two factors go in as
// text so that words and out-of-range numbers can be tried, and the interpolation box is set
// before OK.
void AnswerScaling(int method, const char* horizontal, const char* vertical, bool interpolate)
{
    // Copied into std::string so the lambda owns the text by value, rather than holding caller
    // pointers until the dialog opens.
    std::string h = horizontal, v = vertical;
    ScriptDialog("Scaling Values", [=](DialogDriver& d) {
        d.SetRadio("Scaling Method", 0, method);
        d.SetText("Horizontal", 0, h.c_str());
        d.SetText("Vertical", 0, v.c_str());
        d.SetCheck("Apply Interpolation", 0, interpolate);
        d.PressButton(DIALOG_OK);
    });
}

} // namespace

// Resizes a 101 by 51 field, and the answers given halve it to 50 by 25. Each value is the mean of
// a 2 by 2 block, and the odd last column and row are dropped.
TEST_F(GeometryCommands, ResizeShrinksToBlockMeansAndKeepsOnlyWhollyMaskedBlocks)
{
    Run([&] {
        SetNewWindowPreferences(false);
        DoubleField data = Distinct(101, 51, KIND_2D_DATA);
        // The display is built from the data so that GREY_MARK pixels can then be placed on it as
        // a mask.
        ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
        // Block (0, 0) wholly masked, block (1, 0) masked in one pixel only.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                display.rows[y][x] = GREY_MARK;
        // Pixel (3, 1) lies in block (1, 0), which covers x 2 to 3 and y 0 to 1. Only one of its
        // four pixels is marked, so that block must come out unmarked.
        display.rows[1][3] = GREY_MARK;
        auto* w = ShownSaved(new DataBitmapWindow(data, display, (workFolder + "/r.bin").c_str(),
                                             theBuiltinPalettes(PALETTE_GREY)));
        DoubleField before = w->data.Copy();
        // The dialog is scripted before the command that opens it.
        ScriptDialog("Resize 2D Data", [](DialogDriver& d) {
            d.SetRadio("Resize Mode", 0, 1);
            d.SetRadio("Horizontal Factor", 0, 1);
            d.SetRadio("Vertical Factor", 0, 1);
            d.PressButton(DIALOG_OK);
        });
        size_t windows = ChildFrames().size();
        // The frame count is unchanged, so the resize replaced the window's own fields instead of
        // opening a new window.
        ASSERT_TRUE(SendCommand(2240));
        EXPECT_EQ(windows, ChildFrames().size());
        ASSERT_EQ(50, w->data.width);
        ASSERT_EQ(25, w->data.height);
        EXPECT_EQ(50, w->width);
        EXPECT_EQ(25, w->height);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 50; ++x) {
                // Worked example: block (0, 0) averages 0.5, 1.5, 1000.5 and 1001.5 to 501.
                double mean = (before.rows[2 * y][2 * x] + before.rows[2 * y][2 * x + 1] +
                               before.rows[2 * y + 1][2 * x] + before.rows[2 * y + 1][2 * x + 1]) /
                              4;
                ASSERT_DOUBLE_EQ(mean, w->data.rows[y][x]) << x << "," << y;
            }
        // Block (0, 0) had all four pixels marked, so its result stays marked; block (1, 0) does
        // not.
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[0][0]);
        EXPECT_NE(GREY_MARK, w->displayBytes.rows[0][1]);
        ByteArray mask = w->displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
        // Exactly one marked pixel in the 50 by 25 mask means no other block picked up the mark.
        EXPECT_EQ(1, mask.CountBitsRect(0, 0, 49, 24, 50, 25));
        // saved becomes 0, so the resize marks the window modified.
        EXPECT_EQ(0, w->saved);
        CloseWindow(w);
    });
}

// Rescales a 40 by 20 ramp with nearest neighbours and checks the size, one sampled pixel and the
// mask. Texts that give no usable pixel count raise an error box and leave the image and saved
// flag untouched.
TEST_F(GeometryCommands, RescaleResamplesImagesAndRefusesSizesThatAreNoPixelCounts)
{
    struct Case {
        int method;
        const char* horizontal;
        const char* vertical;
        int width, height;  // 0: refused, the window unchanged
    };
    // Method 1 takes the texts as target sizes, so 100.7 by 50.2 truncates to 100 by 50. Method 0
    // takes them as factors, so 2 by 2 gives 80 by 40. "max", "inf", 0.5 and 30001 are each
    // refused.
    const Case cases[] = {
        {1, "100.7", "50.2", 100, 50},
        {0, "2", "2", 80, 40},
        {1, "max", "50", 0, 0},
        {1, "inf", "inf", 0, 0},
        {1, "0.5", "20", 0, 0},
        {1, "30001", "20", 0, 0},
    };
    Run([&] {
        SetNewWindowPreferences(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.horizontal) + " x " + c.vertical);
            ByteField image = Ramp(40, 20);
            ByteField display = image.Stretch(0, 255);
            // One marked pixel at (3, 4), so the resampled mask can be compared with a reference.
            display.rows[4][3] = GREY_MARK;
            ByteField firstDisplay = display.Copy();
            auto* w = ShownSaved(new DataBitmapWindow(image, display, (workFolder + "/i.img").c_str(),
                                                 theBuiltinPalettes(PALETTE_GREY)));
            ByteField original = w->image.Copy();
            AnswerScaling(c.method, c.horizontal, c.vertical, false);
            // The error box is titled with the window's file name and must be scripted before the
            // command.
            if (!c.width)
                ScriptMessageBox(MSG_ERROR, w->fileName.data,
                                 "An Error Occurred during Calculation", ANSWER_OK);
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(2553));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(windows, ChildFrames().size());
            if (!c.width) {
                EXPECT_TRUE(SameBytes(original, w->image));
                EXPECT_EQ(1, w->saved);
            } else {
                ASSERT_EQ(c.width, w->image.width);
                ASSERT_EQ(c.height, w->image.height);
                EXPECT_EQ(c.width, w->width);
                // Nearest neighbours: the pixel sampled at x / f.
                double fx = double(c.width) / 40, fy = double(c.height) / 20;
                // Worked example for 100 by 50: fx and fy are both 2.5, so target (7, 9) samples
                // source (2, 3), since 2.8 and 3.6 truncate.
                int sx = int(7 / fx), sy = int(9 / fy);
                EXPECT_EQ(original.rows[sy][sx], w->image.rows[9][7]);
                // The mask follows the display resampled.
                ByteArray mask = w->displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
                // The reference resamples the first display with the same factors and no
                // interpolation. The two masks must then match byte for byte.
                ByteArray expected =
                    firstDisplay.Resample(fx, fy, false).MakeMask(GREY_MARK, GREY_MARK, true);
                // At least one marked pixel must survive, so an all-clear mask cannot pass by
                // matching an all-clear reference.
                EXPECT_GT(mask.CountBitsRect(0, 0, c.width - 1, c.height - 1, c.width, c.height),
                          0);
                EXPECT_EQ(0, memcmp(mask.data, expected.data, size_t(mask.length)));
            }
            CloseWindow(w);
        }
    });
}

// Asks for a 1.5 by 2 rescale with interpolation. A new Noname picture of 45 by 40 is expected in
// the same folder, with the same palette and only the two original indices, while the source stays
// saved and unchanged.
TEST_F(GeometryCommands, RescaleOfAPictureAlwaysOpensANewNonameWindowOfItsOwnColours)
{
    Run([&] {
        SetNewWindowPreferences(false);
        // Two colours of the palette side by side: an interpolated index
        // between them would be a third, unrelated colour.
        ByteField picture(30, 20, false);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                picture.rows[y][x] = x < 15 ? 10 : 200;
        // An empty image field with display bytes and a palette gives a picture window.
        ByteField none;
        auto* w = ShownSaved(new DataBitmapWindow(none, picture, (workFolder + "/p.bmp").c_str(),
                                             theBuiltinPalettes(PALETTE_JET)));
        ByteField original = w->displayBytes.Copy();
        AnswerScaling(0, "1.5", "2", true);
        size_t windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(2553));
        // The new window is the last child frame, or null if none opened.
        DataBitmapWindow* made = NewestSince(windows);
        ASSERT_NE(nullptr, made);
        ASSERT_NE(w, made);
        EXPECT_EQ(DBW_PICTURE, made->Kind());
        EXPECT_EQ(45, made->width);
        EXPECT_EQ(40, made->height);
        // Every pixel must be 10 or 200, so the checked interpolation box did not blend palette
        // indices.
        for (int y = 0; y < made->height; ++y)
            for (int x = 0; x < made->width; ++x)
                ASSERT_TRUE(made->displayBytes.rows[y][x] == 10 ||
                            made->displayBytes.rows[y][x] == 200)
                    << x << "," << y;
        // find returning 0 means the base name starts with Noname.
        EXPECT_EQ(0, BaseName(made).find("Noname")) << BaseName(made);
        // The two directories are compared as C strings, so both windows' names must lie in the
        // same folder.
        NewString folder, madeFolder;
        folder = GetDirectory(w->fileName.data);
        madeFolder = GetDirectory(made->fileName.data);
        EXPECT_STREQ(folder.data, madeFolder.data);
        EXPECT_EQ(0, memcmp(made->palette, w->palette, PALETTE_SIZE));
        EXPECT_TRUE(SameBytes(original, w->displayBytes));
        EXPECT_EQ(1, w->saved);
        CloseWindow(made);
        CloseWindow(w);
    });
}

// For each kind, sets display limits and a marked pixel, selects 3, 4 to 12, 10 and clips. The new
// window must have the source's kind, a 10 by 7 copy of each field present, the same limits and a
// Noname name, while the source stays saved.
TEST_F(GeometryCommands, ClipCopiesTheSelectionOfEveryKindIntoANewWindow)
{
    struct Case {
        const char* what;
        std::function<DataBitmapWindow*(const std::string&)> make;
        int kind;
    };
    const Case cases[] = {
        {"step function",
         [](const std::string& f) {
             DataBitmapWindow* w = MakeDataWindow(20, 16, KIND_PHASE_MOD_2PI, f + "/s.m2p");
             w->image = Ramp(20, 16);
             return w;
         },
         DBW_STEP_FUNCTION},
        {"2D data", [](const std::string& f) { return MakeDataWindow(20, 16, KIND_PHASE, f + "/d.pha"); },
         DBW_DATA},
        {"image", [](const std::string& f) { return MakeImageWindow(20, 16, f + "/i.img"); },
         DBW_IMAGE},
        {"picture", [](const std::string& f) { return MakePictureWindow(20, 16, f + "/p.bmp"); },
         DBW_PICTURE},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            DataBitmapWindow* w = ShownSaved(c.make(workFolder));
            // Limits that differ from the defaults, so their copy into the new window can be seen.
            w->displayMin = -1.5;
            w->displayMax = 2.5;
            w->displayBytes.rows[5][4] = GREY_MARK;
            w->RecreateBitmap(false);
            ASSERT_TRUE(w->canvas->SetRectangle(3, 4, 12, 10));
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(2700));
            DataBitmapWindow* made = NewestSince(windows);
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(c.kind, made->Kind());
            // Corners are inclusive: 3 to 12 is 10 columns and 4 to 10 is 7 rows.
            EXPECT_EQ(10, made->width);
            EXPECT_EQ(7, made->height);
            EXPECT_TRUE(SameBytes(w->displayBytes.CopyRect(3, 4, 10, 7), made->displayBytes));
            // Source pixel (4, 5) lands at (1, 1) once the corner (3, 4) is subtracted.
            EXPECT_EQ(GREY_MARK, made->displayBytes.rows[1][1]);
            // A field the source lacks fails IsOk and is skipped.
            if (w->data.IsOk())
                EXPECT_TRUE(SameField(w->data.CopyRect(3, 4, 10, 7), made->data));
            if (w->image.IsOk())
                EXPECT_TRUE(SameBytes(w->image.CopyRect(3, 4, 10, 7), made->image));
            EXPECT_EQ(-1.5, made->displayMin);
            EXPECT_EQ(2.5, made->displayMax);
            EXPECT_EQ(0, BaseName(made).find("Noname")) << BaseName(made);
            EXPECT_EQ(1, w->saved);
            CloseWindow(made);
            CloseWindow(w);
        }
    });
}

// A frequency window gets no clip. Sent straight to the frame, the id must open no window and must
// leave the 16-wide data as it was.
TEST_F(GeometryCommands, ClipOfFrequencyDataDoesNothing)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeDataWindow(16, 16, KIND_FREQUENCY, workFolder + "/f.frq"));
        w->drawRectangle = 1;
        ASSERT_TRUE(w->canvas->SetRectangle(2, 2, 8, 8));
        size_t windows = ChildFrames().size();
        static_cast<DataBitmapFrame*>(w->frame)->OnMenuCommand(2700);  // disabled for frequency
        EXPECT_EQ(windows, ChildFrames().size());
        EXPECT_EQ(16, w->data.width);
        CloseWindow(w);
    });
}

// Turns a 300 by 200 step-function window counter-clockwise and back. Data, image and display must
// move together, the canvas must take the new size, only the first turn logs Rotating, and the two
// turns restore every field.
TEST_F(GeometryCommands, QuarterTurnsMoveEveryFieldAsThePictureTurnsAndResizeTheCanvas)
{
    const int W = 300, H = 200;
    Run([&] {
        DoubleField data = Distinct(W, H, KIND_PHASE_MOD_2PI);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                data.rows[y][x] = std::fmod(data.rows[y][x], 3.0) - 1.5;
        ByteField display = data.ToImage(0, -M_PI, M_PI, 1);
        display.rows[20][10] = GREY_MARK;  // the marked pixel
        auto* w = ShownSaved(new DataBitmapWindow(data, display, (workFolder + "/t.m2p").c_str(),
                                             theBuiltinPalettes(PALETTE_GREY)));
        w->image = Ramp(W, H);  // a step-function window: all three fields turn
        w->RecreateBitmap(false);
        ASSERT_EQ(DBW_STEP_FUNCTION, w->Kind());
        ASSERT_TRUE(ActivateFrame(w->frame));
        DoubleField firstData = w->data.Copy();
        ByteField firstImage = w->image.Copy(), firstDisplay = w->displayBytes.Copy();

        std::string protocol = ProtocolText();
        ASSERT_TRUE(SendCommand(3310));
        // The search starts at the old protocol length, so only text added by this command counts.
        EXPECT_NE(std::string::npos, ProtocolText().find("\n Rotating", protocol.size()));
        ASSERT_EQ(H, w->data.width);
        ASSERT_EQ(W, w->data.height);
        EXPECT_EQ(H, w->width);
        EXPECT_EQ(W, w->height);
        EXPECT_EQ(wxSize(H, W), w->canvas->GetVirtualSize());
        // Counter-clockwise: (x, y) moves to (y, W - 1 - x).
        bool same = true;
        // The loop stops at the first mismatch, so a failure gives one expectation rather than
        // sixty thousand.
        for (int y = 0; y < H && same; ++y)
            for (int x = 0; x < W && same; ++x)
                same = w->data.rows[W - 1 - x][y] == firstData.rows[y][x] &&
                       w->image.rows[W - 1 - x][y] == firstImage.rows[y][x] &&
                       w->displayBytes.rows[W - 1 - x][y] == firstDisplay.rows[y][x];
        EXPECT_TRUE(same);
        // Marked pixel (10, 20) goes to (20, 289) under the counter-clockwise rule.
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[W - 1 - 10][20]);
        EXPECT_EQ(0, w->saved);

        // Clockwise: (x, y) moves to (h - 1 - y, x) of the turned field.
        DoubleField turned = w->data.Copy();
        protocol = ProtocolText();
        ASSERT_TRUE(SendCommand(3320));
        EXPECT_EQ(std::string::npos, ProtocolText().find("Rotating", protocol.size()));
        EXPECT_EQ(wxSize(W, H), w->canvas->GetVirtualSize());
        // The turned (0, 0) came from first (299, 0). The clockwise turn must put it back at row
        // 0, column 299.
        EXPECT_EQ(turned.rows[0][0], w->data.rows[0][W - 1]);
        EXPECT_TRUE(SameField(firstData, w->data));
        EXPECT_TRUE(SameBytes(firstImage, w->image));
        EXPECT_TRUE(SameBytes(firstDisplay, w->displayBytes));
        CloseWindow(w);
    });
}

// Sends each id twice to a 7 by 5 field. Pixel (1, 1) must land in its expected place and the
// window must be marked modified; the second send must restore the original exactly.
TEST_F(GeometryCommands, HalfTurnsAndMirrorsDoneTwiceRestoreTheFirstFieldBitForBit)
{
    struct Case {
        int id;
        int x, y;  // where pixel (1, 1) of a 7 x 5 field goes
    };
    // 3330 sends (1, 1) to (5, 3), opposite through the centre. 3410 keeps x and takes y to 3.
    // 3420 takes x to 5 and keeps y.
    const Case cases[] = {{3330, 5, 3}, {3410, 1, 3}, {3420, 5, 1}};
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            DoubleField data = Distinct(7, 5, KIND_2D_DATA);
            // An invalid value in the last corner must survive both moves.
            data.rows[4][6] = theInvalidValue;
            ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
            auto* w = ShownSaved(new DataBitmapWindow(data, display, (workFolder + "/m.bin").c_str(),
                                                 theBuiltinPalettes(PALETTE_GREY)));
            DoubleField first = w->data.Copy();
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(first.rows[1][1], w->data.rows[c.y][c.x]);
            EXPECT_EQ(0, w->saved);
            // The first move must change the field, or the restore check would pass trivially.
            EXPECT_FALSE(SameField(first, w->data));
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_TRUE(SameField(first, w->data));
            CloseWindow(w);
        }
    });
}
