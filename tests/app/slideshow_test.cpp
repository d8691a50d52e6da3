// The slide show: pictures loaded from files of every kind, stepping by
// clicks and by the timer, the menus of each state, collecting a clicked
// picture window, the clipboard, adding files, and the roles through which
// the main frame and the file pools make slide shows.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/dialogscript.h"
#include "app/dialogbox.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "app/slideshow.h"
#include "base/filedialogs.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/pictures.h"
#include "tests/data/gifs.h"
#include "tests/imaging/imagingwindows.h"

#include <wx/clipbrd.h>
#include <wx/image.h>
#include <wx/radiobox.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using SlideShow = GuiTest;

namespace {

// The question asked when 2D-data files are loaded. Every scripted box in this file must match it
// exactly.
const char kQuestion[] = "Do You Want to Set the Same Palette for all 2D-Data?";

// A failed open is only an EXPECT, so the test goes on. The path is returned either way.
std::string FileWith(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(nullptr, f) << path;
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

void WriteImage(const std::string& path, const ByteField& image)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    // Writes the picture as a binary grey image.
    ASSERT_TRUE(image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, "%d", ' '));
    fclose(f);
}

// A 2D-data file of kind holding the values row after row.
void WriteData(const std::string& path, int w, int h, int kind, const std::vector<double>& v)
{
    // The values are taken row after row: for w = 3, v[4] is the pixel at x 1, y 1.
    DoubleField data(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.rows[y][x] = v[size_t(y * w + x)];
    // The kind decides how the show colours the values, as the test comments describe.
    data.kind = kind;
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(data.Write(f, FILE_BINARY, "%.6g", ' ', ""));
    fclose(f);
}

// 3 x 2 pixels in three colours, with rows "abc" and "cba". Pixel (2, 0) is therefore 'c', the
// colour checked later.
const char kColourXpm[] =
    "/* XPM */\nstatic char* p[] = {\n\"3 2 3 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n"
    "\"c c #10E020\",\n\"abc\",\n\"cba\"};\n";

// A 24-bit BMP of 5 x 4 pixels (40 x, 50 y, 7).
void WriteColourBmp(const std::string& path)
{
    wxImage rgb(5, 4, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.SetRGB(x, y, 40 * x, 50 * y, 7);
    ASSERT_TRUE(rgb.SaveFile(path, wxBITMAP_TYPE_BMP));
}

// The colour index at (x, y); at (11, 8) it is 33 + 40 = 73.
int GifIndex(int x, int y) { return 3 * x + 5 * y; }

// The RGB of pixel (x, y) of a bitmap.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb Pixel(const wxBitmap* bitmap, int x, int y)
{
    // Converts the whole bitmap on each call, which is fine for the small pictures used here.
    wxImage image = bitmap->ConvertToImage();
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

Rgb PaletteEntry(const unsigned char* palette, int i)
{
    // The palette holds one leading byte and then three blocks of 256: reds, greens and blues.
    // Entry i's parts therefore sit at 1 + i, 257 + i and 513 + i.
    return {palette[1 + i], palette[1 + 256 + i], palette[1 + 512 + i]};
}

// Lets gtest print an Rgb when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The names of a list ended by an empty name.
std::vector<NewString> NameList(const std::vector<std::string>& paths)
{
    // One element longer than the paths. The last one stays default and ends the list.
    std::vector<NewString> names(paths.size() + 1);
    for (size_t i = 0; i < paths.size(); ++i)
        names[i] = StrDupReserve(paths[i].c_str(), 0);
    return names;
}

// A plain bitmap of w x h of one colour.
wxBitmap* Plain(int w, int h, unsigned char grey)
{
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, grey, grey, grey);
    return new wxBitmap(image);
}

// A shown slide show of three plain pictures, 4x3, 5x3 and 6x3, named a, b, c.
FlipWindow* ThreePictures()
{
    // Shades 10, 20 and 30 tell the pictures apart when one of them is copied or pasted.
    wxBitmap* bitmaps[3] = {Plain(4, 3, 10), Plain(5, 3, 20), Plain(6, 3, 30)};
    NewString names[3];
    names[0] = StrDupReserve("a", 0);
    names[1] = StrDupReserve("b", 0);
    names[2] = StrDupReserve("c", 0);
    auto* show = new FlipWindow(bitmaps, names, 3);
    show->Show(true);
    // The show must be the active frame so that menu commands and the status bar refer to it.
    EXPECT_TRUE(ActivateFrame(show->frame));
    return show;
}

std::string Status(int field)
{
    return std::string(TopMainFrame()->GetStatusBar()->GetStatusText(field).utf8_str());
}

void Press(FlipWindow* show, wxEventType type)
{
    // A synthetic press at (1, 2) sent straight to the canvas's handler, with no real input.
    // Status field 3 later shows this position.
    wxMouseEvent e(type);
    e.m_x = 1;
    e.m_y = 2;
    e.m_leftDown = type == wxEVT_LEFT_DOWN;
    e.m_rightDown = type == wxEVT_RIGHT_DOWN;
    e.SetEventObject(show->canvas);
    show->canvas->GetEventHandler()->ProcessEvent(e);
}

bool Enabled(int id) { return theMainWindow->menuBar->IsEnabled(id); }

void CloseShow(ChildWindow* w)
{
    // Closing with force asks nothing. Pumping lets the deferred destruction run before the next
    // step.
    w->frame->Close(true);
    Pump(20);
}

// Answers the next prompt (captioned by the window title) with text.
void AnswerPrompt(const char* text, const char* expectedDefault = nullptr)
{
    std::string expected = expectedDefault ? expectedDefault : "";
    ScriptDialog(nullptr, [text, expected](DialogDriver& d) {
        // An empty expected text skips the check of the offered value.
        if (!expected.empty()) {
            EXPECT_EQ(expected, d.GetText("", 0));
        }
        d.SetText("", 0, text);
        d.PressButton(DIALOG_OK);
    });
}

} // namespace

TEST_F(SlideShow, PicturesFromFilesInOrderWithoutTheFilesThatGiveNone)
{
    Run([&] {
        const std::string dir = workFolder + "/";
        ByteField image = Ramp(7, 5);
        WriteImage(dir + "a.img", image);
        // Phase modulo 2 pi: in "Grey" over its own range.
        WriteData(dir + "b.m2p", 3, 2, KIND_PHASE_MOD_2PI, {-1, 0, 1, 2, -2, 0.5});
        WriteColourBmp(dir + "c.bmp");
        FileWith(dir + "d.xpm", kColourXpm);
        const std::string whole = Gif(12, 9, GifIndex);
        FileWith(dir + "e.gif", whole);
        FileWith(dir + "f.txt", "no picture in here\n");
        // A GIF cut inside its image data.
        FileWith(dir + "g.gif", whole.substr(0, 800));
        // Other 2D data: in "Fenk" over its own range.
        WriteData(dir + "h.bin", 2, 2, KIND_2D_DATA, {3, 7, 5, 4});

        std::vector<std::string> paths;
        // f.txt and g.gif sit among files that load, so the skipping is tested in the middle of
        // the list.
        for (const char* n : {"a.img", "b.m2p", "c.bmp", "f.txt", "d.xpm", "g.gif", "e.gif", "h.bin"})
            paths.push_back(dir + n);
        std::vector<NewString> names = NameList(paths);
        ScriptMessageBox(MSG_YESNO, "Slide Show", kQuestion, ANSWER_NO);
        FlipWindow* show = FlipWindow::CreateFromFiles(TopMainFrame(), names.data());
        EXPECT_EQ(0u, PendingScriptedBoxes());
        ASSERT_NE(nullptr, show);
        // Six of the eight files give pictures, and these keep the order of the list.
        ASSERT_EQ(6, show->pictureCount);
        const char* kept[] = {"a.img", "b.m2p", "c.bmp", "d.xpm", "e.gif", "h.bin"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dir + kept[i], show->pictures[size_t(i)].name) << i;
        // The names of the pictures stand at the front of the list.
        for (int i = 0; i < 6; ++i)
            EXPECT_STREQ((dir + kept[i]).c_str(), names[size_t(i)].data);
        EXPECT_EQ(nullptr, names[6].data);
        // The largest size comes from the 12 x 9 GIF.
        EXPECT_EQ(12, show->maxWidth);
        EXPECT_EQ(9, show->maxHeight);

        // The image through the plain grey ramp.
        const wxBitmap* a = show->pictures[0].bitmap;
        ASSERT_EQ(7, a->GetWidth());
        // The four corners of the ramp must show their byte value as an equal grey.
        for (int y : {0, 4})
            for (int x : {0, 6}) {
                int v = image.rows[y][x];
                EXPECT_EQ((Rgb{v, v, v}), Pixel(a, x, y));
            }
        // The phase through "Grey", lowest value black, highest the top of
        // the scale.
        const unsigned char* grey = theBuiltinPalettes(PALETTE_GREY);
        // b.m2p is 3 x 2. (1, 1) is v[4] = -2, the lowest value, so it maps to entry 0. (0, 1) is
        // v[3] = 2, the highest, so it maps to entry 251.
        EXPECT_EQ(PaletteEntry(grey, 0), Pixel(show->pictures[1].bitmap, 1, 1));
        EXPECT_EQ(PaletteEntry(grey, 251), Pixel(show->pictures[1].bitmap, 0, 1));
        EXPECT_EQ((Rgb{160, 150, 7}), Pixel(show->pictures[2].bitmap, 4, 3));
        EXPECT_EQ((Rgb{0x10, 0xE0, 0x20}), Pixel(show->pictures[3].bitmap, 2, 0));
        unsigned char r, g, b;
        // The expected colour comes from the test GIF's own palette for index 73.
        GifColour(GifIndex(11, 8), &r, &g, &b);
        EXPECT_EQ((Rgb{r, g, b}), Pixel(show->pictures[4].bitmap, 11, 8));
        const unsigned char* fenk = theBuiltinPalettes(PALETTE_FENK);
        // h.bin is 2 x 2. (0, 0) holds 3, its lowest value, and (1, 0) holds 7, its highest.
        EXPECT_EQ(PaletteEntry(fenk, 0), Pixel(show->pictures[5].bitmap, 0, 0));
        EXPECT_EQ(PaletteEntry(fenk, 251), Pixel(show->pictures[5].bitmap, 1, 0));
        CloseShow(show);

        // No file gives a picture: no show.
        std::vector<NewString> none = NameList({dir + "f.txt", dir + "g.gif"});
        // When no file gives a picture, no window is made.
        EXPECT_EQ(nullptr, FlipWindow::CreateFromFiles(TopMainFrame(), none.data()));
    });
}

TEST_F(SlideShow, OnePaletteAndRangeForAll2DDataOrNoneAfterACancel)
{
    Run([&] {
        const std::string dir = workFolder + "/";
        // The value 5 in both files; each file's own range differs.
        WriteData(dir + "p.bin", 2, 2, KIND_2D_DATA, {0, 5, 10, 2});
        // p's range is 0..10 and q's is -3..20. p holds 5 at (1, 0) and q holds 5 at (0, 0).
        WriteData(dir + "q.bin", 2, 2, KIND_2D_DATA, {5, 20, -3, 5});
        std::vector<NewString> names = NameList({dir + "p.bin", dir + "q.bin"});

        // The dialog starts from the first file's own palette and range.
        ScriptMessageBox(MSG_YESNO, "Slide Show", kQuestion, ANSWER_YES);
        // The dialog must open with p's own palette and range, the first file's.
        ScriptDialog("Select Palette", [](DialogDriver& d) {
            auto* radio = dynamic_cast<wxRadioBox*>(d.box.FindWindowByLabel("Palette"));
            ASSERT_NE(nullptr, radio);
            EXPECT_EQ(PALETTE_FENK, radio->GetSelection());
            EXPECT_EQ("0", d.GetText("Mapping Minimum", 0));
            EXPECT_EQ("10", d.GetText("Mapping Maximum", 0));
            d.SetRadio("Palette", 0, PALETTE_HOT);
            d.SetText("Mapping Minimum", 0, "0");
            d.SetText("Mapping Maximum", 0, "10");
            d.PressButton(DIALOG_OK);
        });
        FlipWindow* show = FlipWindow::CreateFromFiles(TopMainFrame(), names.data());
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(0u, PendingScriptedDialogs());
        ASSERT_NE(nullptr, show);
        ASSERT_EQ(2, show->pictureCount);
        // 5 is the middle of 0..10: entry 126 of "Hot" in both pictures;
        // 20 lies above the range, -3 below it.
        const unsigned char* hot = theBuiltinPalettes(PALETTE_HOT);
        EXPECT_EQ(PaletteEntry(hot, 126), Pixel(show->pictures[0].bitmap, 1, 0));
        EXPECT_EQ(PaletteEntry(hot, 126), Pixel(show->pictures[1].bitmap, 0, 0));
        // In q, 20 at (1, 0) lies above 0..10 and -3 at (0, 1) lies below it, so they take the
        // GREY_ABOVE and GREY_BELOW entries.
        EXPECT_EQ(PaletteEntry(hot, GREY_ABOVE), Pixel(show->pictures[1].bitmap, 1, 0));
        EXPECT_EQ(PaletteEntry(hot, GREY_BELOW), Pixel(show->pictures[1].bitmap, 0, 1));
        CloseShow(show);

        // Each over its own range after No: 5 differs between the files.
        names = NameList({dir + "p.bin", dir + "q.bin"});
        ScriptMessageBox(MSG_YESNO, "Slide Show", kQuestion, ANSWER_NO);
        show = FlipWindow::CreateFromFiles(TopMainFrame(), names.data());
        ASSERT_NE(nullptr, show);
        // After No, p maps 5 within 0..10 but q maps it within -3..20, so the two colours differ.
        EXPECT_FALSE(Pixel(show->pictures[0].bitmap, 1, 0) == Pixel(show->pictures[1].bitmap, 0, 0));
        CloseShow(show);

        // A cancel of the palette dialog drops everything.
        names = NameList({dir + "p.bin", dir + "q.bin"});
        ScriptMessageBox(MSG_YESNO, "Slide Show", kQuestion, ANSWER_YES);
        ScriptDialog("Select Palette", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        EXPECT_EQ(nullptr, FlipWindow::CreateFromFiles(TopMainFrame(), names.data()));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        // No half-made child frame may remain after the cancel.
        EXPECT_TRUE(ChildFrames().empty());
    });
}

TEST_F(SlideShow, ClicksStepWithWrapAroundAndTheMenusFollowTheState)
{
    Run([&] {
        FlipWindow* show = ThreePictures();
        EXPECT_EQ(0, show->current);
        // Field 1 shows the 1-based position, the count and the name. Field 2 shows the size and
        // the interval, 100 ms at first.
        EXPECT_EQ("  1:  3    a", Status(1));
        EXPECT_EQ("4x3  100ms", Status(2));
        // Each left click steps forward and wraps from the last picture back to 0.
        for (int expected : {1, 2, 0}) {
            Press(show, wxEVT_LEFT_DOWN);
            EXPECT_EQ(expected, show->current);
        }
        EXPECT_EQ("(1,2)", Status(3));
        // A right click steps back and wraps from 0 to 2.
        Press(show, wxEVT_RIGHT_DOWN);
        EXPECT_EQ(2, show->current);
        EXPECT_EQ("  3:  3    c", Status(1));
        EXPECT_EQ("6x3  100ms", Status(2));

        // Stopped: everything but Stop.
        for (int id : {M_SLIDE_ADD_PICTURE, M_SLIDE_ADD_FILES, M_SLIDE_ADD_N_FILES,
                       M_SLIDE_REMOVE_PICTURE, M_SLIDE_CLEAR, M_SLIDE_FORWARD, M_SLIDE_BACKWARD,
                       M_SLIDE_INTERVAL, M_VIEW_REFRESH, M_EDIT_COPY, M_EDIT_PASTE})
            EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_FALSE(Enabled(M_SLIDE_STOP));

        // Forward: the timer flips 3 -> 1 -> 2; clicks do nothing.
        ASSERT_TRUE(SendCommand(M_SLIDE_FORWARD));
        EXPECT_TRUE(show->timer.running);
        EXPECT_TRUE(show->timer.IsRunning());
        EXPECT_EQ(100, show->timer.GetInterval());
        EXPECT_FALSE(Enabled(M_SLIDE_FORWARD));
        EXPECT_TRUE(Enabled(M_SLIDE_BACKWARD));
        EXPECT_TRUE(Enabled(M_SLIDE_STOP));
        // Calling Notify directly steps as a timer tick would, from 2 to 0 and then to 1.
        show->timer.Notify();
        EXPECT_EQ(0, show->current);
        show->timer.Notify();
        EXPECT_EQ(1, show->current);
        // While the timer runs, clicks leave the picture alone.
        Press(show, wxEVT_LEFT_DOWN);
        Press(show, wxEVT_RIGHT_DOWN);
        EXPECT_EQ(1, show->current);

        // Backward: 2 -> 1 -> 3.
        ASSERT_TRUE(SendCommand(M_SLIDE_BACKWARD));
        EXPECT_TRUE(Enabled(M_SLIDE_FORWARD));
        EXPECT_FALSE(Enabled(M_SLIDE_BACKWARD));
        for (int expected : {0, 2, 1}) {
            show->timer.Notify();
            EXPECT_EQ(expected, show->current);
        }

        ASSERT_TRUE(SendCommand(M_SLIDE_STOP));
        EXPECT_FALSE(show->timer.running);
        EXPECT_FALSE(show->timer.IsRunning());
        EXPECT_FALSE(Enabled(M_SLIDE_STOP));
        // Once stopped, a tick changes nothing, but clicks step again.
        show->timer.Notify();
        EXPECT_EQ(1, show->current);
        Press(show, wxEVT_LEFT_DOWN);
        EXPECT_EQ(2, show->current);

        // Empty: nothing to remove, clear, flip or refresh.
        ASSERT_TRUE(SendCommand(M_SLIDE_CLEAR));
        EXPECT_EQ(0, show->pictureCount);
        EXPECT_EQ(0, show->current);
        // Clearing falls back to the 200-pixel width of an empty show.
        EXPECT_EQ(200, show->maxWidth);
        for (int id : {M_SLIDE_REMOVE_PICTURE, M_SLIDE_CLEAR, M_SLIDE_FORWARD, M_SLIDE_BACKWARD,
                       M_SLIDE_STOP, M_VIEW_REFRESH})
            EXPECT_FALSE(Enabled(id)) << id;
        for (int id : {M_SLIDE_ADD_PICTURE, M_SLIDE_ADD_FILES, M_SLIDE_INTERVAL, M_EDIT_PASTE})
            EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_EQ("  0: 0    No Pictures Available For Slide Show", Status(1));
        EXPECT_EQ("100ms", Status(2));
        // A right click on an empty show stays at 0 instead of wrapping below it.
        Press(show, wxEVT_RIGHT_DOWN);
        EXPECT_EQ(0, show->current);
        CloseShow(show);
    });
}

TEST_F(SlideShow, RemovingKeepsTheCurrentPictureInRange)
{
    Run([&] {
        FlipWindow* show = ThreePictures();
        Press(show, wxEVT_RIGHT_DOWN);
        ASSERT_EQ(2, show->current);
        // The last picture removed while current: the first one shows.
        ASSERT_TRUE(SendCommand(M_SLIDE_REMOVE_PICTURE));
        EXPECT_EQ(2, show->pictureCount);
        EXPECT_EQ(0, show->current);
        EXPECT_EQ(5, show->maxWidth);
        Press(show, wxEVT_LEFT_DOWN);
        // The button removes the current picture, b, just as the menu item does, leaving only a.
        ASSERT_TRUE(SendCommand(M_BUTTON_REMOVE));
        ASSERT_EQ(1, show->pictureCount);
        EXPECT_EQ("a", show->pictures[0].name);
        EXPECT_EQ(0, show->current);
        ASSERT_TRUE(SendCommand(M_SLIDE_REMOVE_PICTURE));
        EXPECT_EQ(0, show->pictureCount);
        EXPECT_EQ(0, show->current);
        CloseShow(show);
    });
}

TEST_F(SlideShow, TimerIntervalTakesTheMagnitudeAndRefusesWhatNoIntHolds)
{
    Run([&] {
        FlipWindow* show = ThreePictures();
        ASSERT_TRUE(SendCommand(M_SLIDE_FORWARD));
        const struct {
            const char* typed;
            int interval;
        } cases[] = {
            {"-250", 250},
            {"0", 250},
            {"40", 40},
            {"-2147483648", 40},
            {"99999999999", 40},
            {"-99999999999", 40},
            {"2147483647", INT_MAX},
            {"-2147483647", INT_MAX},
            {"75", 75},
        };
        for (const auto& c : cases) {
            // Each case answers one prompt, which the command must consume.
            AnswerPrompt(c.typed);
            ASSERT_TRUE(SendCommand(M_SLIDE_INTERVAL));
            EXPECT_EQ(0u, PendingScriptedDialogs()) << c.typed;
            EXPECT_EQ(c.interval, show->interval) << c.typed;
        }
        // A running timer takes the new interval at once.
        EXPECT_EQ(75, show->timer.GetInterval());
        EXPECT_TRUE(show->timer.IsRunning());

        // The prompt offers the interval; a text that is no number is
        // refused with its box.
        AnswerPrompt("abc", "75");
        ScriptMessageBox(MSG_ERROR, nullptr, "Invalid Number Entered!", ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_SLIDE_INTERVAL));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(75, show->interval);
        ASSERT_TRUE(SendCommand(M_SLIDE_STOP));
        CloseShow(show);
    });
}

TEST_F(SlideShow, AClickedPictureWindowIsCollectedOnceAndClosingEndsCollecting)
{
    Run([&] {
        FlipWindow* show = ThreePictures();
        Press(show, wxEVT_LEFT_DOWN);
        ASSERT_EQ(1, show->current);
        // Starting to collect sets theCollectingSlideShow, checks the item and puts a hint in the
        // status bar.
        ASSERT_TRUE(SendCommand(M_SLIDE_ADD_PICTURE));
        EXPECT_EQ(show, theCollectingSlideShow);
        EXPECT_TRUE(theMainWindow->menuBar->IsChecked(M_SLIDE_ADD_PICTURE));
        EXPECT_EQ("Click on Picture to Add to Slide Show", Status(0));

        DataBitmapWindow* image = ShownSaved(MakeImageWindow(9, 7, workFolder + "/clicked.img"));
        SetDrawMode(DRAW_RECTANGLE);
        image->canvas->SetRectangle(1, 1, 5, 4);
        // store holds the pixels with the rectangle's lines drawn. After the first toggle, clean
        // holds them without the lines. The second toggle draws the lines again.
        std::vector<unsigned char> store = image->store;
        image->canvas->ToggleLines();
        std::vector<unsigned char> clean = image->store;
        image->canvas->ToggleLines();
        // Hovering only says what a click does.
        Mouse(image, wxEVT_MOTION, 3, 3);
        EXPECT_EQ("Click to Add Picture to Slide Show", Status(0));
        EXPECT_EQ(3, show->pictureCount);

        // The click ends collecting and inserts the picture at the current position 1, which then
        // shows it. b moves to 2.
        Mouse(image, wxEVT_LEFT_DOWN, 3, 3);
        EXPECT_EQ(nullptr, theCollectingSlideShow);
        ASSERT_EQ(4, show->pictureCount);
        EXPECT_EQ(1, show->current);
        EXPECT_EQ(image->fileName.data, show->pictures[1].name);
        EXPECT_EQ("b", show->pictures[2].name);
        // The picture without the selection, pixel for pixel.
        wxImage added = show->pictures[1].bitmap->ConvertToImage();
        ASSERT_EQ(9, added.GetWidth());
        ASSERT_EQ(7, added.GetHeight());
        // The added picture equals clean, and store differs from clean, so the selection's lines
        // are not copied.
        EXPECT_EQ(0, memcmp(clean.data(), added.GetData(), clean.size()));
        EXPECT_NE(store, clean);
        // The slide show comes to the front with collecting unchecked.
        EXPECT_TRUE(PumpUntil([&] { return theApp().theActiveFrame == show->frame; }));
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(M_SLIDE_ADD_PICTURE));
        EXPECT_EQ(9, show->maxWidth);

        // A click after the collecting draws as usual and adds nothing.
        ASSERT_TRUE(ActivateFrame(image->frame));
        Mouse(image, wxEVT_LEFT_DOWN, 2, 2);
        Mouse(image, wxEVT_LEFT_UP, 2, 2);
        EXPECT_EQ(4, show->pictureCount);

        // Collecting again, then the show closes: no window collects.
        ASSERT_TRUE(ActivateFrame(show->frame));
        // The button starts collecting just as the menu item does.
        ASSERT_TRUE(SendCommand(M_BUTTON_ADD));
        EXPECT_EQ(show, theCollectingSlideShow);
        CloseShow(show);
        // Closing the show clears theCollectingSlideShow, so later clicks on the image reach no
        // closed show.
        EXPECT_EQ(nullptr, theCollectingSlideShow);
        ASSERT_TRUE(ActivateFrame(image->frame));
        Mouse(image, wxEVT_LEFT_DOWN, 2, 2);
        Mouse(image, wxEVT_LEFT_UP, 2, 2);
        CloseWindow(image);
    });
}

TEST_F(SlideShow, CopyThenPasteAddsThePictureFromTheClipboard)
{
    ClipboardLock lock;
    Run([&] {
        // Null arrays with a count of 0 make an empty show.
        auto* empty = new FlipWindow(nullptr, nullptr, 0);
        empty->Show(true);
        ASSERT_TRUE(ActivateFrame(empty->frame));
        // Paste with nothing on the clipboard adds nothing.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
        EXPECT_EQ(0, empty->pictureCount);

        FlipWindow* show = ThreePictures();
        Press(show, wxEVT_LEFT_DOWN);
        // Copies the current picture, b: 5 x 3 in grey 20.
        ASSERT_TRUE(SendCommand(M_EDIT_COPY));

        // A right click on the empty show, then Paste: 1 of 1.
        ASSERT_TRUE(ActivateFrame(empty->frame));
        // Right clicks an empty show so it is active and at position 0 before the paste.
        Press(empty, wxEVT_RIGHT_DOWN);
        ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
        ASSERT_EQ(1, empty->pictureCount);
        EXPECT_EQ("Taken From Clipboard", empty->pictures[0].name);
        EXPECT_EQ(5, empty->pictures[0].bitmap->GetWidth());
        EXPECT_EQ((Rgb{20, 20, 20}), Pixel(empty->pictures[0].bitmap, 4, 2));
        EXPECT_EQ("  1:  1    Taken From Clipboard", Status(1));
        // A paste does not start collecting.
        EXPECT_EQ(nullptr, theCollectingSlideShow);
        CloseShow(show);
        CloseShow(empty);
    });
}

TEST_F(SlideShow, FilesAddedInFileOrderBeforeTheCurrentPicture)
{
    Run([&] {
        const std::string dir = workFolder + "/";
        WriteImage(dir + "x.img", Ramp(3, 3));
        FileWith(dir + "y.xpm", kColourXpm);
        FileWith(dir + "z.txt", "nothing\n");
        FlipWindow* show = ThreePictures();
        Press(show, wxEVT_LEFT_DOWN);
        ASSERT_EQ(1, show->current);

        // z.txt gives no picture. x and y are inserted in the order chosen, before b, the current
        // picture at index 1.
        ScriptFileDialog({dir + "x.img", dir + "z.txt", dir + "y.xpm"}, 0,
                         [&](const FileDialogRequest& r) {
                             EXPECT_STREQ("Choose Files to Add to Slide Show", r.title);
                             EXPECT_STREQ(FileSelectorFilterAll(), r.filters);
                             EXPECT_EQ(FD_OPEN | FD_MULTIPLE, r.flags);
                         });
        ASSERT_TRUE(SendCommand(M_SLIDE_ADD_FILES));
        ASSERT_EQ(5, show->pictureCount);
        const char* order[] = {"a", "x.img", "y.xpm", "b", "c"};
        for (int i = 0; i < 5; ++i) {
            // Files added from disk carry their full path, while a, b and c keep their short
            // names. The current index stays 1, which now shows x.img.
            std::string expected = i == 1 || i == 2 ? dir + order[i] : order[i];
            EXPECT_EQ(expected, show->pictures[size_t(i)].name) << i;
        }
        EXPECT_EQ(1, show->current);
        EXPECT_EQ(nullptr, theCollectingSlideShow);
        // The folder of the selection is where the next one starts.
        ScriptFileDialogCancel(0, [&](const FileDialogRequest& r) {
            EXPECT_EQ(workFolder, std::string(r.initialFolder));
        });
        ASSERT_TRUE(SendCommand(M_SLIDE_ADD_FILES));
        EXPECT_EQ(5, show->pictureCount);

        // By number: a count outside 1..25 is refused, "2" first offered.
        const std::string title(show->DisplayedTitle().utf8_str());
        // 26 is above 25, 0 is below 1, and "x" is no number.
        for (const char* bad : {"26", "0", "x"}) {
            AnswerPrompt(bad);
            ScriptMessageBox(MSG_ERROR, title.c_str(), "Invalid Number of Files Entered!", ANSWER_OK);
            ASSERT_TRUE(SendCommand(M_SLIDE_ADD_N_FILES));
            EXPECT_EQ(0u, PendingScriptedBoxes()) << bad;
        }
        AnswerPrompt("2", "2");
        // The two files go in at position 1: y first, then x. The x added earlier moves to index
        // 3.
        ScriptDialog("Select Files", [&](DialogDriver& d) {
            d.SetText("Nr.  1", 0, (dir + "y.xpm").c_str());
            d.SetText("Nr.  2", 0, (dir + "x.img").c_str());
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_SLIDE_ADD_N_FILES));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        ASSERT_EQ(7, show->pictureCount);
        EXPECT_EQ(dir + "y.xpm", show->pictures[1].name);
        EXPECT_EQ(dir + "x.img", show->pictures[2].name);
        EXPECT_EQ(dir + "x.img", show->pictures[3].name);
        // The accepted count is offered next time.
        AnswerPrompt("3", "2");
        ScriptDialog("Select Files", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(M_SLIDE_ADD_N_FILES));
        AnswerPrompt("1", "3");
        ScriptDialog("Select Files", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(M_SLIDE_ADD_N_FILES));
        EXPECT_EQ(7, show->pictureCount);
        CloseShow(show);
    });
}

TEST_F(SlideShow, PicturesMatchThePictureWindowsOfTheSameFiles)
{
    Run([&] {
        const std::string dir = workFolder + "/";
        WriteColourBmp(dir + "deep.bmp");
        {
            FILE* f = fopen((dir + "jet.bmp").c_str(), "wb");
            ASSERT_TRUE(WriteBmp8(f, Ramp(10, 6), theBuiltinPalettes(PALETTE_JET)));
            fclose(f);
        }
        FileWith(dir + "colour.xpm", kColourXpm);
        FileWith(dir + "runs.gif", GifOfRuns(30, 20));
        std::vector<std::string> paths = {dir + "deep.bmp", dir + "jet.bmp", dir + "colour.xpm",
                                          dir + "runs.gif"};
        std::vector<NewString> names = NameList(paths);
        FlipWindow* show = FlipWindow::CreateFromFiles(TopMainFrame(), names.data());
        ASSERT_NE(nullptr, show);
        ASSERT_EQ(4, show->pictureCount);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(paths[size_t(i)]);
            // Each file must give the same RGB bytes as the picture window that loads it.
            BitmapWindow* window = LoadGraphicFile(paths[size_t(i)].c_str());
            ASSERT_NE(nullptr, window);
            wxImage slide = show->pictures[size_t(i)].bitmap->ConvertToImage();
            ASSERT_EQ(window->width, slide.GetWidth());
            ASSERT_EQ(window->height, slide.GetHeight());
            EXPECT_EQ(0, memcmp(window->store.data(), slide.GetData(), window->store.size()));
            // Marking the window saved lets it close without a question.
            window->saved = 1;
            window->frame->Close(true);
            Pump(20);
        }
        DiscardWindow(show);
    });
}

TEST_F(SlideShow, TitlesNumberEveryNamingAndTheShowClosesWithoutAQuestion)
{
    Run([&] {
        // File > New "Slide Show": an empty show in front.
        ASSERT_TRUE(SendCommand(M_FILE_NEW_SLIDE_SHOW));
        auto* first = dynamic_cast<FlipWindow*>(static_cast<ChildFrame*>(theApp().theActiveFrame)->window);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(0, first->pictureCount);
        EXPECT_EQ(200, first->maxWidth);
        EXPECT_EQ(200, first->maxHeight);
        // The first show took n - 1. The constructor takes n, and SetName with an empty name takes
        // n + 1, leaving the counter at n + 2.
        unsigned n = theSlideShowCounter;
        EXPECT_EQ("Slide Show  " + std::to_string(n - 1), std::string(first->DisplayedTitle().utf8_str()));
        auto* second = new FlipWindow(nullptr, nullptr, 0);
        EXPECT_EQ("Slide Show  " + std::to_string(n), std::string(second->DisplayedTitle().utf8_str()));
        second->SetName("", false);
        EXPECT_EQ("Slide Show  " + std::to_string(n + 1), std::string(second->DisplayedTitle().utf8_str()));
        EXPECT_EQ(n + 2, theSlideShowCounter);
        second->Show(true);
        CloseShow(second);

        // Save and Save As write nothing; Close asks nothing.
        EXPECT_EQ(1, first->saved);
        ASSERT_TRUE(ActivateFrame(first->frame));
        EXPECT_TRUE(first->Save());
        EXPECT_TRUE(first->SaveAs());
        ASSERT_TRUE(SendCommand(M_FILE_CLOSE));
        EXPECT_TRUE(PumpUntil([] { return ChildFrames().empty(); }));
    });
}

TEST_F(SlideShow, TheRoleMakesAShowOfTheFilesOfAList)
{
    Run([&] {
        const std::string dir = workFolder + "/";
        WriteImage(dir + "one.img", Ramp(4, 4));
        FileWith(dir + "two.xpm", kColourXpm);
        NewString paths[4];
        paths[0] = StrDupReserve((dir + "one.img").c_str(), 0);
        paths[1] = StrDupReserve((dir + "two.xpm").c_str(), 0);
        // The empty entry ends the list, so the second "one.img" after it is not loaded.
        paths[2] = StrDupReserve("", 0);
        paths[3] = StrDupReserve((dir + "one.img").c_str(), 0);
        SlideShowRequest request{TopMainFrame(), paths};
        auto* show = dynamic_cast<FlipWindow*>(MakeForRole(Role::SlideShowOfFiles, request));
        ASSERT_NE(nullptr, show);
        ASSERT_EQ(2, show->pictureCount);
        EXPECT_EQ(dir + "one.img", show->pictures[0].name);
        EXPECT_EQ(dir + "two.xpm", show->pictures[1].name);
        // The caller's list stays as it was.
        EXPECT_STREQ((dir + "two.xpm").c_str(), paths[1].data);
        show->Show(true);
        EXPECT_TRUE(ActivateFrame(show->frame));
        // The status bar shows the full path of the first picture.
        EXPECT_EQ("  1:  2    " + dir + "one.img", Status(1));
        CloseShow(show);
    });
}

TEST_F(SlideShow, TheCurrentPictureOnTheScreenMatchesItsPictureWindow)
{
    Run([&] {
        const std::string dir = workFolder + "/";
        FileWith(dir + "runs.gif", GifOfRuns(40, 24));
        WriteColourBmp(dir + "deep.bmp");
        std::vector<NewString> names = NameList({dir + "deep.bmp", dir + "runs.gif"});
        FlipWindow* show = FlipWindow::CreateFromFiles(TopMainFrame(), names.data());
        ASSERT_NE(nullptr, show);
        BitmapWindow* window = LoadGraphicFile((dir + "runs.gif").c_str());
        ASSERT_NE(nullptr, window);
        // A copy is made because the window and its store are discarded before the screen is
        // checked.
        const std::vector<unsigned char> store = window->store;
        const int width = window->width;
        window->saved = 1;
        DiscardWindow(window);
        show->Show(true);
        ASSERT_TRUE(ActivateFrame(show->frame));
        // The click brings picture 1, the GIF, onto the screen.
        Press(show, wxEVT_LEFT_DOWN);
        ASSERT_EQ(1, show->current);
        std::string mismatch = AwaitScreen(
            show->frame, show->canvas, 40, 24, "/tmp/fenk-slide-show.png",
            [&](int x, int y, int red, int green, int blue) {
                // Compares each screen pixel with the same pixel in the window's RGB store, three
                // bytes per pixel, row after row. An empty result means every pixel matched.
                const unsigned char* p = &store[3 * (size_t(y) * size_t(width) + size_t(x))];
                return red == p[0] && green == p[1] && blue == p[2];
            });
        EXPECT_EQ("", mismatch);
        CloseShow(show);
    });
}
