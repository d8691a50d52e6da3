// The batch commands on grey images as a user runs them on a pool: the
// dialogs that preview on a shown file of the pool, the known answers of
// each operation on small images chosen to hit the clamps, the squares as
// 2D text, rescaling to factors and to typed sizes, and the mean intensity
// of a pool in two new windows.
#include "batchtesting.h"

#include "app/app.h"
#include "app/bitmapwindow.h"
#include "filepool/batch.h"
#include "imaging/databitmap.h"
#include "plot/histogrampanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace batchtest;

namespace {

// Identifiers of the batch commands that SendCommand sends while a pool frame is active; each test
// picks its command by one of these.
enum {
    BRIGHTNESS = 2110,
    CONTRAST_MANUAL = 2121,
    CONTRAST_THRESHOLD = 2122,
    EQUALIZE = 2123,
    INVERT = 2130,
    REMAP = 2140,
    MEAN = 2150,
    SQUARE = 2160,
    FIELD_1 = 2170,
    FIELD_2 = 2180,
    RESCALE = 2553,
    LOCAL_ENHANCE = 14700,
};

// Width and height of every FullRange image; the result checks loop over them too, so the rescale
// sizes follow from them, for example kW / 2 = 4 and 2 x kH = 12.
const int kW = 8, kH = 6;

// An 8 x 6 image over the whole grey range: 0 at the top left, 255 at the
// bottom right, other pixels spread by base.
ByteField FullRange(int base)
{
    ByteField image(kW, kH, false);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image.rows[y][x] = (unsigned char)((base + 37 * x + 11 * y) & 255);
    // Both corners are set after the loop, so every base gives an image whose minimum is 0 and
    // maximum is 255; the brightness offset, the threshold stretch and the corner checks depend on
    // that.
    image.rows[0][0] = 0;
    image.rows[kH - 1][kW - 1] = 255;
    return image;
}

// The cast keeps only the low byte of each value, so 20 x 5 + 30 x 6 = 280 is stored as 24; the
// checks compare against the stored images, not against the callback.
ByteField Filled(int w, int h, int (*grey)(int x, int y))
{
    ByteField image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)grey(x, y);
    return image;
}

// Images move into the list: they have no copy.
template <class... Images>
std::vector<ByteField> ListOf(Images&&... images)
{
    // The comma fold pushes the images in argument order, so list index i becomes the file
    // i<i>.img in ImagePool.
    std::vector<ByteField> list;
    (list.push_back(std::move(images)), ...);
    return list;
}

// Writes the images as i0.img, i1.img, ... and shows a pool of them.
FilePoolWindow* ImagePool(const std::string& folder, std::vector<ByteField>& images,
                          const std::string& name = "images.fpl")
{
    // File i is named "i" + i + ".img", and the tests build each output name the same way with the
    // saving tag before ".img"; a failed write is only an EXPECT, so the pool is still shown.
    std::vector<std::string> files;
    for (size_t i = 0; i < images.size(); ++i) {
        files.push_back("i" + std::to_string(i) + ".img");
        EXPECT_TRUE(WriteImageFile(folder + "/" + files.back(), images[i]));
    }
    return ShownPool(folder, files, name);
}

// Expected brightness result: the sum saturates at 0 and 255 instead of wrapping.
int Clamped(int v) { return std::min(255, std::max(0, v)); }

// Rows selected in the pool's list box; after a refused command, the tests check that only the
// invalid entry is marked.
std::vector<int> Marked(FilePoolWindow* w)
{
    wxArrayInt marks;
    w->panel->listBox->GetSelections(marks);
    return std::vector<int>(marks.begin(), marks.end());
}

// The window that the dialog runs on: the newest child, an image window of
// entry's file, disabled while the dialog is open.
void ExpectShown(const std::string& path)
{
    // The newest child frame is taken to be the preview the dialog opened; an ASSERT here returns
    // only from this helper, so the dialog script goes on.
    ChildWindow* shown = ChildFrames().back()->window;
    ASSERT_NE(nullptr, dynamic_cast<BitmapWindow*>(shown));
    EXPECT_STREQ(path.c_str(), shown->fileName.data);
    EXPECT_FALSE(shown->frame->IsEnabled());
}

// Linear search over the child frames by file name; frames without a window or a name are skipped.
// It returns null when no frame has the name, and also when the match is not a DataBitmapWindow.
DataBitmapWindow* WindowNamed(const std::string& path)
{
    for (ChildFrame* frame : ChildFrames())
        if (frame->window && frame->window->fileName.data && path == frame->window->fileName.data)
            return dynamic_cast<DataBitmapWindow*>(frame->window);
    return nullptr;
}

// Closes a window that the command made, without the question to save it.
void CloseMade(ChildWindow* w)
{
    ASSERT_NE(nullptr, w);
    // Marking the window as saved lets the forced close go through without the save question,
    // which would otherwise need a scripted answer.
    w->saved = 1;
    w->frame->Close(true);
    // Lets the close events run, so that later frame counts and name lookups no longer see this
    // window.
    Pump(20);
}

}  // namespace

class ImageBatch : public GuiTest {};

TEST_F(ImageBatch, BrightnessPreviewsOnTheFirstMarkedFileAndAppliesItsOffsetToEveryImage)
{
    Run([&] {
        const std::string& f = workFolder;
        std::vector<ByteField> images;
        for (int i = 0; i < 6; ++i)
            images.push_back(FullRange(40 * i));
        FilePoolWindow* pool = ImagePool(f, images);
        // Frames present once the source pool is shown. Cancel must leave the count unchanged, the
        // first OK adds one result pool, and the second OK adds another, giving windows + 2.
        size_t windows = ChildFrames().size();

        {
            SCOPED_TRACE("Cancel: the shown file closes, the pool is active with its menus");
            auto before = Snapshot(f);
            // The last argument is the tag put before ".img" in every output name, read back here
            // as i<i>B.img; the saving options and the dialog script must be set up before
            // SendCommand, because the command runs them while it executes.
            ScriptSavingOptions(1, 1, 0, 1, "B");
            ScriptDialog("Brightness", [&](DialogDriver& d) {
                ExpectShown(f + "/i0.img");
                EXPECT_EQ(windows + 1, ChildFrames().size());
                d.PressButton(DIALOG_CANCEL);
            });
            ASSERT_TRUE(SendCommand(BRIGHTNESS));
            EXPECT_EQ(windows, ChildFrames().size());
            EXPECT_EQ(before, Snapshot(f));
            // After a cancel, focus and the enabled state must return to the source pool, or the
            // next ActivateFrame and SendCommand would not reach it.
            EXPECT_EQ(pool->frame, theApp().theActiveFrame);
            EXPECT_TRUE(pool->frame->IsEnabled());
        }
        {
            SCOPED_TRACE("no line marked: entry 0 is shown");
            // Every image spans the grey values 0..255: the slider at 70 %
            // gives the offset (255 - 0 + 255) x 70 / 100 - 255 = 102,
            // previewed as the result will show: through the display range
            // 0..255 of the shown window and its palette.
            ScriptSavingOptions(1, 1, 0, 1, "B");
            ScriptDialog("Brightness", [&](DialogDriver& d) {
                ExpectShown(f + "/i0.img");
                d.SetSlider("", 0, 70);
                const auto* shown = dynamic_cast<BitmapWindow*>(ChildFrames().back()->window);
                ASSERT_NE(nullptr, shown);
                // The expected preview comes from image 0 with offset 102, stretched through the
                // window's 0..255 range to palette indices; a pixel at 200 clamps to 255 and keeps
                // index 255.
                ByteField result = images[0].Copy();
                result.AddOffset(102);
                ByteField display = result.Stretch(0, 255);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        int index = display.rows[y][x];
                        const unsigned char* p = shown->StorePixel(x, y);
                        // The palette holds three 256-entry tables starting at 1, 257 and 513, one
                        // for each stored channel; every channel must match the table entry for
                        // the pixel's index.
                        ASSERT_EQ(shown->palette[1 + index], p[0]) << x << "," << y;
                        ASSERT_EQ(shown->palette[257 + index], p[1]) << x << "," << y;
                        ASSERT_EQ(shown->palette[513 + index], p[2]) << x << "," << y;
                    }
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(BRIGHTNESS));
            EXPECT_EQ(windows + 1, ChildFrames().size());  // the result pool only
            for (int i = 0; i < 6; ++i) {
                // Each of the six sources must give its own output with the same offset, not only
                // the file shown in the preview.
                ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + "B.img");
                ASSERT_FALSE(out.IsEmpty()) << i;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        ASSERT_EQ(Clamped(images[i].rows[y][x] + 102), out.rows[y][x]) << i;
            }
            FilePoolWindow* result = NewestPool();
            ASSERT_NE(pool, result);
            EXPECT_EQ(6, result->Count());
            // The result pool's file name carries the operation's name, here "/Brightness".
            EXPECT_NE(std::string::npos, std::string(result->fileName.data).find("/Brightness"));
        }
        {
            SCOPED_TRACE("the fourth and the sixth marked: the fourth is shown");
            ASSERT_TRUE(ActivateFrame(pool->frame));
            pool->panel->listBox->SetSelection(5);
            pool->panel->listBox->SetSelection(3);
            // At 20 %: 510 x 20 / 100 - 255 = -153.
            ScriptSavingOptions(1, 1, 0, 1, "D");
            ScriptDialog("Brightness", [&](DialogDriver& d) {
                ExpectShown(f + "/i3.img");
                d.SetSlider("", 0, 20);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(BRIGHTNESS));
            for (int i = 0; i < 6; ++i) {
                ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + "D.img");
                ASSERT_FALSE(out.IsEmpty()) << i;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        ASSERT_EQ(Clamped(images[i].rows[y][x] - 153), out.rows[y][x]) << i;
            }
            EXPECT_EQ(windows + 2, ChildFrames().size());
        }
    });
}

TEST_F(ImageBatch, ContrastDialogsSeeTheHistogramOfTheShownImage)
{
    Run([&] {
        const std::string& f = workFolder;
        // Both bases still give the corners 0 and 255, since FullRange forces them.
        std::vector<ByteField> images = ListOf(FullRange(0), FullRange(99));
        FilePoolWindow* pool = ImagePool(f, images);

        // Markers at 50 and 150: below 0, above 255, 50 + j gives j x 256 / 101.
        ScriptSavingOptions(1, 1, 0, 1, "M");
        ScriptDialog("Adjust Contrast Manually", [&](DialogDriver& d) {
            ExpectShown(f + "/i0.img");
            auto* panel = dynamic_cast<HistogramPanel*>(FindItem(d, "", 0));
            ASSERT_NE(nullptr, panel);
            // The markers are set directly on the histogram canvas; UpdateMarkerTexts then brings
            // the dialog's texts into line with them, so that OK reads 50 and 150.
            panel->canvas->markerLeft = 50;
            panel->canvas->markerRight = 150;
            panel->UpdateMarkerTexts();
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(CONTRAST_MANUAL));
        for (int i = 0; i < 2; ++i) {
            ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + "M.img");
            ASSERT_FALSE(out.IsEmpty());
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    int v = images[i].rows[y][x];
                    // Worked values: v = 100 gives 50 x 256 / 101 = 126, v = 150 gives 100 x 256 /
                    // 101 = 253, and v = 50 gives 0, all in integer division.
                    int want = v < 50 ? 0 : v > 150 ? 255 : (v - 50) * 256 / 101;
                    ASSERT_EQ(want, out.rows[y][x]) << v;
                }
        }
        EXPECT_NE(std::string::npos, std::string(NewestPool()->fileName.data).find("/Contrast-Manually"));

        // The threshold dialog gets the shown image's histogram; at 0 % every
        // grey value present reaches it, so the stretch runs from the
        // image's minimum to its maximum, 0..255 here: nothing changes.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 1, 0, 1, "T");
        ScriptDialog("Contrast", [&](DialogDriver& d) {
            ExpectShown(f + "/i0.img");
            d.SetSlider("", 0, 0);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(CONTRAST_THRESHOLD));
        for (int i = 0; i < 2; ++i) {
            ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + "T.img");
            ASSERT_FALSE(out.IsEmpty());
            // The forced corners 0 and 255 stay where they are when the stretch spans the whole
            // range.
            EXPECT_EQ(0, out.rows[0][0]);
            EXPECT_EQ(255, out.rows[kH - 1][kW - 1]);
        }
        EXPECT_NE(std::string::npos, std::string(NewestPool()->fileName.data).find("/Contrast-Threshold"));

        // A file to show that no longer reads: the command ends quietly,
        // without a dialog, a file or a pool.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        // The file is overwritten after the pool was shown, so the pool still lists it while the
        // command's attempt to show it fails.
        ASSERT_TRUE(WriteWith(f + "/i0.img", [](FILE* file) { return fputs("garbage", file) >= 0; }));
        auto before = Snapshot(f);
        FilePoolWindow* newest = NewestPool();
        size_t windows = ChildFrames().size();
        ScriptSavingOptions(1, 1, 0, 1, "Q");
        ASSERT_TRUE(SendCommand(BRIGHTNESS));
        // An unchanged snapshot shows that no file with the tag "Q" was written; no dialog was
        // scripted for this run.
        EXPECT_EQ(before, Snapshot(f));
        EXPECT_EQ(newest, NewestPool());
        EXPECT_EQ(windows, ChildFrames().size());
        EXPECT_TRUE(pool->frame->IsEnabled());
    });
}

TEST_F(ImageBatch, OperationsWithoutParametersGiveKnownImages)
{
    Run([&] {
        const std::string& f = workFolder;
        // Height 7: the fields have 4 and 3 rows.  The second image has two
        // grey levels, half of the pixels each.
        std::vector<ByteField> images = ListOf(Filled(6, 7, [](int x, int y) { return 20 * x + 30 * y; }),
                                         Filled(6, 7, [](int x, int) { return x < 3 ? 10 : 200; }));
        FilePoolWindow* pool = ImagePool(f, images);
        // For each command without parameters: the menu id, the output tag, the text expected in
        // the result pool's name, the output height, and the expected value of each output pixel
        // taken from its source.
        const struct {
            int id;
            const char* tag;
            const char* title;
            int height;
            int (*expected)(const ByteField& in, int x, int y);
        } cases[] = {
            {INVERT, "Inv", "/Invert", 7, [](const ByteField& in, int x, int y) { return 255 - in.rows[y][x]; }},
            {FIELD_1, "F1", "/Interlace1", 4, [](const ByteField& in, int x, int y) { return int(in.rows[2 * y][x]); }},
            {FIELD_2, "F2", "/Interlace2", 3, [](const ByteField& in, int x, int y) { return int(in.rows[2 * y + 1][x]); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            // Each command leaves its result pool active, so the source pool is brought to the
            // front again before the next command.
            ASSERT_TRUE(ActivateFrame(pool->frame));
            ScriptSavingOptions(1, 1, 0, 1, c.tag);
            ASSERT_TRUE(SendCommand(c.id));
            for (int i = 0; i < 2; ++i) {
                ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + c.tag + ".img");
                ASSERT_EQ(6, out.width);
                // The width stays 6 for every case; only the field commands halve the height.
                ASSERT_EQ(c.height, out.height);
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < 6; ++x)
                        ASSERT_EQ(c.expected(images[i], x, y), out.rows[y][x]) << x << "," << y;
            }
            EXPECT_NE(std::string::npos, std::string(NewestPool()->fileName.data).find(c.title));
        }

        // Equalisation of the two-level image: half of the pixels at or
        // below 10 gives 127, all of them at or below 200 gives 255.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 1, 0, 1, "Eq");
        ASSERT_TRUE(SendCommand(EQUALIZE));
        // Image 1 has 21 of its 42 pixels at 10: 255 x 21 / 42 = 127.5 becomes 127, and the 42
        // pixels at or below 200 give 255.
        ByteField out = ReadImageFile(f + "/i1Eq.img");
        ASSERT_FALSE(out.IsEmpty());
        EXPECT_EQ(127, out.rows[3][0]);
        EXPECT_EQ(255, out.rows[3][5]);

        // ASCII images are written with the family's format text, "%3d".
        ASSERT_TRUE(ActivateFrame(pool->frame));
        // The second saving argument is 2 here, and the file read back has the ASCII grey image
        // extension.
        ScriptSavingOptions(1, 2, 0, 1, "Ia");
        ASSERT_TRUE(SendCommand(INVERT));
        const std::string ascii = f + "/i1Ia." + ThisFileExtension(FILE_GREY_IMAGE | FILE_ASCII);
        EXPECT_NE(std::string::npos, FileText(ascii).find("%3d")) << FileText(ascii);
        ByteField inverted = ReadImageFile(ascii);
        ASSERT_FALSE(inverted.IsEmpty());
        // Pixels of image 1: 10 at x = 0 inverts to 245, and 200 at x = 5 inverts to 55.
        EXPECT_EQ(245, inverted.rows[0][0]);
        EXPECT_EQ(55, inverted.rows[0][5]);

        // A pool with 2D data refuses every command, under its error name.
        ASSERT_TRUE(WriteFieldFile(f + "/d.bin", FieldOf(6, 7, [](int x, int) { return x; })));
        // The mixed pool has an image at entry 0 and 2D data at entry 1.
        FilePoolWindow* mixed = ShownPool(f, {"i0.img", "d.bin"}, "mixed.fpl");
        auto before = Snapshot(f);
        // The scripted box must match the command's error title and name d.bin as the first
        // invalid file; no pending boxes afterwards shows that it appeared.
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Interlace Field_2",
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"d.bin\".\n",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(FIELD_2));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        // The refused entry, index 1, is left as the only marked line.
        EXPECT_EQ(std::vector<int>{1}, Marked(mixed));
        EXPECT_EQ(before, Snapshot(f));
    });
}

TEST_F(ImageBatch, RemapTakesEachImagesOwnRangeForMinAndRefusesBoundsAbove255)
{
    Run([&] {
        const std::string& f = workFolder;
        // Ranges 20..120 and 60..250.
        std::vector<ByteField> images = ListOf(Filled(5, 4, [](int x, int y) { return 20 + 20 * x + y; }),
                                         Filled(5, 4, [](int x, int y) { return 250 - 40 * x - 3 * y; }));
        FilePoolWindow* pool = ImagePool(f, images);
        ScriptSavingOptions(1, 1, 0, 1, "R");
        ScriptDialog("File Pool: Remap Intensity", [](DialogDriver& d) {
            EXPECT_EQ("0", d.GetText("New Minimum    "));
            EXPECT_EQ("255", d.GetText("New Maximum    "));
            // "MIN" as the new minimum keeps each image's own minimum instead of a fixed number.
            d.SetText("New Minimum    ", 0, "MIN");
            d.SetText("New Maximum    ", 0, "300");
            // 300 is refused with the range message, and the dialog stays open for the corrected
            // value.
            ExpectRefusedOk(d, {"Invalid Value", "New Maximum     must be >= 0 and <= 255"});
            d.SetText("New Maximum    ", 0, "200");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(REMAP));
        // The expected minimums are each source's own: 20, and 250 - 40 x 4 - 3 x 3 = 81; both
        // images are mapped up to 200.
        const int lows[] = {20, 250 - 160 - 9};
        for (int i = 0; i < 2; ++i) {
            ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + "R.img");
            ASSERT_FALSE(out.IsEmpty());
            EXPECT_EQ(lows[i], out.Min()) << i;
            EXPECT_EQ(200, out.Max()) << i;
            // The order of the grey values stays.
            for (int x = 1; x < 5; ++x)
                EXPECT_EQ(images[i].rows[0][x] > images[i].rows[0][x - 1],
                          out.rows[0][x] > out.rows[0][x - 1]);
        }
        EXPECT_NE(std::string::npos, std::string(NewestPool()->fileName.data).find("/Remap-Intensity"));

        // The bounds accepted are the next run's defaults.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 1, 0, 1, "R");
        ScriptDialog("File Pool: Remap Intensity", [](DialogDriver& d) {
            // The maximum accepted in the previous run is shown as the default; the minimum field
            // is not checked.
            EXPECT_EQ("200", d.GetText("New Maximum    "));
            d.PressButton(DIALOG_CANCEL);
        });
        FilePoolWindow* newest = NewestPool();
        ASSERT_TRUE(SendCommand(REMAP));
        // A cancel adds no result pool.
        EXPECT_EQ(newest, NewestPool());
    });
}

TEST_F(ImageBatch, SquareIntensityWritesTwoDimensionalTextOfTheSquares)
{
    Run([&] {
        const std::string& f = workFolder;
        std::vector<ByteField> images = ListOf(FullRange(3), FullRange(77));
        ImagePool(f, images);
        // Only the protocol text written after this point is searched, so that earlier runs cannot
        // satisfy the check.
        size_t mark = ProtocolText().size();
        ScriptSavingOptions(1, 2, 0, 1, "Sq");
        ASSERT_TRUE(SendCommand(SQUARE));
        const std::string extension = ThisFileExtension(KIND_2D_DATA | FILE_ASCII);
        for (int i = 0; i < 2; ++i) {
            std::string out = f + "/i" + std::to_string(i) + "Sq." + extension;
            std::string text = FileText(out);
            ASSERT_GE(text.size(), 2u) << out;
            // The output text starts with "2D", and the read-id of the file by its name must be
            // the ASCII 2D data kind.
            EXPECT_EQ("2D", text.substr(0, 2));
            EXPECT_EQ(KIND_2D_DATA | FILE_ASCII, ThisFileReadIdByName(out.c_str()));
            DoubleField back = ReadFieldFile(out);
            ASSERT_EQ(kW, back.width);
            ASSERT_EQ(kH, back.height);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    double v = images[i].rows[y][x];
                    // Exact equality holds: the largest square, 255 x 255 = 65025, is exact in a
                    // double.
                    ASSERT_EQ(v * v, back.rows[y][x]);
                }
        }
        FilePoolWindow* result = NewestPool();
        EXPECT_NE(std::string::npos, std::string(result->fileName.data).find("/Square"));
        ASSERT_EQ(2, result->Count());
        // The result pool lists its entries as ASCII 2D data, not as grey images.
        EXPECT_EQ(KIND_2D_DATA | FILE_ASCII, result->pool.entries.At(0).type);
        // The family's integer format does not print doubles: the protocol
        // says that their own format was used.
        EXPECT_NE(std::string::npos, ProtocolText().substr(mark).find("\"%3d\" does not Suit"));
    });
}

TEST_F(ImageBatch, RescaleByFactorsOrToTypedSizesAndLocalEnhancement)
{
    Run([&] {
        const std::string& f = workFolder;
        std::vector<ByteField> images = ListOf(FullRange(5), FullRange(60));
        FilePoolWindow* pool = ImagePool(f, images);
        auto answer = [](int method, const char* horizontal, const char* vertical) {
            // The capture is by value, since the dialog script runs later, inside SendCommand,
            // after this lambda has returned; interpolation is switched off so that the
            // nearest-pixel check below holds.
            ScriptDialog("Scaling Values", [=](DialogDriver& d) {
                d.SetRadio("Scaling Method", 0, method);
                d.SetText("Horizontal", 0, horizontal);
                d.SetText("Vertical", 0, vertical);
                d.SetCheck("Apply Interpolation", 0, false);
                d.PressButton(DIALOG_OK);
            });
        };
        const struct {
            int method;
            const char* horizontal;
            const char* vertical;
            int width, height;
        } sizes[] = {{0, "0.5", "2", kW / 2, 2 * kH}, {1, "100.9", "50.2", 100, 50}};
        for (const auto& c : sizes) {
            SCOPED_TRACE(c.horizontal);
            ASSERT_TRUE(ActivateFrame(pool->frame));
            ScriptSavingOptions(1, 1, 0, 1, "Sc");
            answer(c.method, c.horizontal, c.vertical);
            ASSERT_TRUE(SendCommand(RESCALE));
            for (int i = 0; i < 2; ++i) {
                // Both rounds use the tag "Sc", so the second round overwrites the first round's
                // files before they are read.
                ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + "Sc.img");
                EXPECT_EQ(c.width, out.width);
                EXPECT_EQ(c.height, out.height);
            }
            EXPECT_NE(std::string::npos, std::string(NewestPool()->fileName.data).find("/Rescaled-Images"));
        }
        // Nearest pixels at the factors 0.5 and 2: (x, y) from (2x, y / 2).
        {
            ASSERT_TRUE(ActivateFrame(pool->frame));
            ScriptSavingOptions(1, 1, 0, 1, "H");
            answer(0, "0.5", "2");
            ASSERT_TRUE(SendCommand(RESCALE));
            ByteField out = ReadImageFile(f + "/i1H.img");
            ASSERT_EQ(kW / 2, out.width);
            for (int y = 0; y < 2 * kH; ++y)
                for (int x = 0; x < kW / 2; ++x)
                    ASSERT_EQ(images[1].rows[y / 2][2 * x], out.rows[y][x]) << x << "," << y;
        }

        // A new size below 1, "max" or "inf" is no size: every file is
        // invalid, nothing is written and no pool made.
        for (const char* size : {"0.5", "max", "inf"}) {
            SCOPED_TRACE(size);
            ASSERT_TRUE(ActivateFrame(pool->frame));
            auto before = Snapshot(f);
            FilePoolWindow* newest = NewestPool();
            // An unchanged pool counter, together with the unchanged newest pool, shows that no
            // result pool was numbered or opened.
            int counter = theFilePoolCounter;
            size_t mark = ProtocolText().size();
            ScriptSavingOptions(1, 1, 0, 1, "Bad");
            answer(1, size, "4");
            ASSERT_TRUE(SendCommand(RESCALE));
            // Each output name is still listed in the protocol as an invalid image, even though no
            // file is written.
            std::string protocol = ProtocolText().substr(mark);
            for (int i = 0; i < 2; ++i)
                EXPECT_NE(std::string::npos,
                          protocol.find("\n  Invalid Image \"" + f + "/i" + std::to_string(i) + "Bad.img\""))
                    << protocol;
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(newest, NewestPool());
            EXPECT_EQ(counter, theFilePoolCounter);
        }

        // Local enhancement through its own form of the filter dialog.
        ASSERT_TRUE(ActivateFrame(pool->frame));
        ScriptSavingOptions(1, 1, 0, 1, "Le");
        ScriptDialog("Local Enhance Pixel Filter", [](DialogDriver& d) {
            // The reference below is computed with 3 and 2.0, the values this test pairs with size
            // choice 0 and a factor of 2.
            d.SetChoice("Size", 0, 0);
            d.SetText("Enh. Factor", 0, "2");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(LOCAL_ENHANCE));
        for (int i = 0; i < 2; ++i) {
            ByteField expected = images[i].LocalEnhance(3, 2.0, nullptr);
            ByteField out = ReadImageFile(f + "/i" + std::to_string(i) + "Le.img");
            ASSERT_EQ(expected.width, out.width);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(expected.rows[y][x], out.rows[y][x]);
        }
        EXPECT_NE(std::string::npos, std::string(NewestPool()->fileName.data).find("/Local-Enhance"));
    });
}

TEST_F(ImageBatch, MeanIntensityOpensTheMeanAndTheSpreadOfThePool)
{
    Run([&] {
        const std::string& f = workFolder;
        {
            SCOPED_TRACE("one image: its range spread over 0..255, an infinite spread");
            // Values run from 10 at (0, 0) to 10 + 60 + 10 = 80 at (3, 2); the mean of a single
            // image is stretched so that these corners become 0 and 255.
            std::vector<ByteField> one = ListOf(Filled(4, 3, [](int x, int y) { return 10 + 20 * x + 5 * y; }));
            ImagePool(f, one, "one.fpl");
            size_t windows = ChildFrames().size();
            int counter = theFilePoolCounter;
            size_t mark = ProtocolText().size();
            ASSERT_TRUE(SendCommand(MEAN));
            // The command opens two windows, a mean image and a spread data field, but no pool, so
            // the pool counter stays the same.
            EXPECT_EQ(windows + 2, ChildFrames().size());
            EXPECT_EQ(counter, theFilePoolCounter);
            EXPECT_NE(std::string::npos,
                      ProtocolText().substr(mark).find("\nMean Intensity: Working on File \"" + f + "/i0.img\""));
            DataBitmapWindow* mean = WindowNamed(f + "/i0-Mean.img");
            ASSERT_NE(nullptr, mean);
            EXPECT_EQ(DBW_IMAGE, mean->Kind());
            EXPECT_EQ(0, mean->image.Min());
            EXPECT_EQ(255, mean->image.Max());
            EXPECT_EQ(0, mean->image.rows[0][0]);
            EXPECT_EQ(255, mean->image.rows[2][3]);
            DataBitmapWindow* sigma = WindowNamed(f + "/i0-Sigma.bin");
            ASSERT_NE(nullptr, sigma);
            EXPECT_EQ(DBW_DATA, sigma->Kind());
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_TRUE(std::isinf(sigma->data.rows[y][x]) && sigma->data.rows[y][x] > 0);
            // The spread window starts unsaved; CloseMade marks it as saved before closing it.
            EXPECT_EQ(0, sigma->saved);
            CloseMade(mean);
            CloseMade(sigma);
        }
        {
            SCOPED_TRACE("three images, the second unreadable: two count");
            std::vector<ByteField> three = ListOf(Filled(4, 3, [](int x, int) { return 10 + x; }),
                                            Filled(4, 3, [](int, int) { return 99; }),
                                            Filled(4, 3, [](int x, int y) { return 10 + x + 2 * y; }));
            for (size_t i = 0; i < three.size(); ++i)
                ASSERT_TRUE(WriteImageFile(f + "/t" + std::to_string(i) + ".img", three[i]));
            ShownPool(f, {"t0.img", "t1.img", "t2.img"}, "three.fpl");
            // The unreadable file is skipped, so only t0 and t2 count. They differ by 2y, each
            // lies y from their mean, and dividing by n - 1 = 1 gives sqrt(y² + y²) = sqrt(2) y,
            // for example 2.828 at y = 2.
            ASSERT_TRUE(WriteWith(f + "/t1.img", [](FILE* file) { return fputs("IMgarbage", file) >= 0; }));
            ASSERT_TRUE(SendCommand(MEAN));
            // The two values of each pixel differ by 2y: sigma = 2y / sqrt(2).
            DataBitmapWindow* sigma = WindowNamed(f + "/t0-Sigma.bin");
            ASSERT_NE(nullptr, sigma);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_DOUBLE_EQ(std::sqrt(2.0) * y, sigma->data.rows[y][x]);
            ASSERT_NE(nullptr, WindowNamed(f + "/t0-Mean.img"));
            CloseMade(WindowNamed(f + "/t0-Mean.img"));
            CloseMade(sigma);
        }
        {
            SCOPED_TRACE("91 identical images of grey 3: no spread at all");
            std::vector<std::string> names;
            ByteField grey3 = Filled(4, 3, [](int, int) { return 3; });
            for (int i = 0; i < 91; ++i) {
                names.push_back("g" + std::to_string(i) + ".img");
                ASSERT_TRUE(WriteImageFile(f + "/" + names.back(), grey3));
            }
            ShownPool(f, names, "grey.fpl");
            // Identical inputs must give a spread of exactly 0.0, not a small rounding residue.
            ASSERT_TRUE(SendCommand(MEAN));
            DataBitmapWindow* sigma = WindowNamed(f + "/g0-Sigma.bin");
            ASSERT_NE(nullptr, sigma);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(0.0, sigma->data.rows[y][x]);
            ASSERT_NE(nullptr, WindowNamed(f + "/g0-Mean.img"));
            CloseMade(WindowNamed(f + "/g0-Mean.img"));
            CloseMade(sigma);
        }
        {
            SCOPED_TRACE("aborted during the second file: no window");
            ShownPool(f, {"g0.img", "g1.img", "g2.img"}, "abort.fpl");
            size_t windows = ChildFrames().size();
            // The abort is scripted before the command; no mean or spread window may appear, and
            // the count of frames stays the same.
            ScriptProgressAbort(3);
            ASSERT_TRUE(SendCommand(MEAN));
            EXPECT_EQ(windows, ChildFrames().size());
            EXPECT_EQ(nullptr, WindowNamed(f + "/g0-Mean.img"));
        }
        {
            SCOPED_TRACE("the second entry of another size: its box and its line marked");
            // At 5 x 3, this image differs in width from the 4 x 3 images around it in the pool.
            ASSERT_TRUE(WriteImageFile(f + "/big.img", Filled(5, 3, [](int, int) { return 1; })));
            FilePoolWindow* pool = ShownPool(f, {"g0.img", "big.img", "g1.img", "t0.img"}, "sizes.fpl");
            pool->panel->listBox->SetSelection(0);
            size_t windows = ChildFrames().size();
            ScriptMessageBox(MSG_ERROR, "Filepool Error: Mean Intensity",
                             "Selected Operation cannot be Applied to all Files in Filepool.\n"
                             "The 1st Invalid File is  \"big.img\".\n"
                             "The Images do not have all the Same Size",
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(MEAN));
            // The scripted box was used up, so the size message appeared with big.img named as the
            // first invalid file.
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(std::vector<int>{1}, Marked(pool));
            EXPECT_EQ(windows, ChildFrames().size());
        }
    });
}
