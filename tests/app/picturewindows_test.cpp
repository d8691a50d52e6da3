// Picture windows: the image and 2D-data window of every kind, saving by
// extension, the selection modes driven by mouse events, XOR drawing on
// the backing store, the selection handshake between windows, and the
// picture on the screen.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/bitmapwindow.h"
#include "app/colourbitmap.h"
#include "app/commandids.h"
#include "app/dialogscript.h"
#include "app/dialogbox.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/containers.h"
#include "base/floatingpoint.h"
#include "data/pictures.h"
#include "base/seams.h"
#include "base/shell.h"
#include "tests/data/boundedchild.h"
#include "tests/sanitizer.h"
#include "tests/data/gifs.h"
#include "imaging/databitmap.h"
#include "imaging/zoomwindow.h"
#include "oned/lineinfo.h"

#include <wx/clipbrd.h>
#include <wx/image.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using PictureWindows = GuiTest;

namespace {

// The value at (x, y) is (3x + 5y) mod 256. For example (40, 25) gives 245 and (7, 8) gives 61, as
// the status texts in the last test show.
ByteField Ramp(int w, int h)
{
    ByteField f(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = (unsigned char)((3 * x + 5 * y) % 256);
    return f;
}

// The display is the image stretched over 0 to 255, under the grey palette. The window is made
// with new and freed through Close.
DataBitmapWindow* ImageWindow(int w, int h, const char* name)
{
    ByteField image = Ramp(w, h);
    ByteField display = image.Stretch(0, 255);
    return new DataBitmapWindow(image, display, name, theBuiltinPalettes(PALETTE_GREY));
}

// A tilted field, 0.25 x - 0.5 y + 0.125, whose pixel (0, 0) is invalid. At 20 x 10 the largest
// value is at (19, 0): 0.25 * 19 + 0.125 = 4.875.
DataBitmapWindow* DataFieldWindow(int w, int h, int kind, const char* name)
{
    DoubleField data(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.rows[y][x] = 0.25 * x - 0.5 * y + 0.125;
    data.rows[0][0] = theInvalidValue;
    data.kind = kind;
    ByteField display = data.ToByteField(-DBL_MAX, DBL_MAX);
    return new DataBitmapWindow(data, display, name, theBuiltinPalettes(PALETTE_JET));
}

// The left button counts as held for a press or double click, or when leftHeld is set. This turns
// a motion into a drag, and a motion without it is a hover.
wxMouseEvent Mouse(wxEventType type, int x, int y, bool ctrl = false, bool shift = false,
                   bool leftHeld = false)
{
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.SetControlDown(ctrl);
    e.SetShiftDown(shift);
    e.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK || leftHeld;
    return e;
}

// Press and release at one point, with the same modifiers on both events.
void Click(BitmapCanvas* c, int x, int y, bool ctrl = false, bool shift = false)
{
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, x, y, ctrl, shift);
    c->OnEvent(down);
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, x, y, ctrl, shift);
    c->OnEvent(up);
}

// A motion with no button held.
void Move(BitmapCanvas* c, int x, int y, bool ctrl = false, bool shift = false)
{
    wxMouseEvent move = Mouse(wxEVT_MOTION, x, y, ctrl, shift);
    c->OnEvent(move);
}

// A press at (x0, y0), a motion with the button held and the release at (x1, y1).
void Drag(BitmapCanvas* c, int x0, int y0, int x1, int y1)
{
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, x0, y0);
    c->OnEvent(down);
    wxMouseEvent drag = Mouse(wxEVT_MOTION, x1, y1, false, false, true);
    c->OnEvent(drag);
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, x1, y1);
    c->OnEvent(up);
}

// The window is marked saved before its frame is closed by force. Pump then processes the events
// the close posts before the next step.
void Close(ChildWindow* w)
{
    w->saved = 1;
    w->frame->Close(true);
    Pump(20);
}

std::string Path(const std::string& folder, const char* name) { return folder + "/" + name; }

// A file of the given bytes in folder; its path.
std::string FileWith(const std::string& folder, const char* name, const std::string& bytes)
{
    std::string path = Path(folder, name);
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(nullptr, f) << path;
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

// Saves w under path through Save As (the file dialog answered).
void SaveAs(ChildWindow* w, const std::string& path)
{
    ScriptFileDialog(path.c_str());
    EXPECT_TRUE(ActivateFrame(w->frame));
    EXPECT_TRUE(SendCommand(M_FILE_SAVE_AS));
}

} // namespace

TEST_F(PictureWindows, KindsTitlesAndDisplayRanges)
{
    Run([&] {
        // The last case is a kind outside the named ones; it gets the 2D-Data title with the .dat
        // extension.
        struct { int kind; const char* prefix; const char* extension; } cases[] = {
            {KIND_2D_DATA, "2D-Data:  ", ".bin"},
            {KIND_PHASE, "Phase:  ", ".pha"},
            {KIND_PHASE_MOD_2PI, "Phase Mod 2Pi:  ", ".m2p"},
            {KIND_TOMO_RECONSTRUCTION, "Reconstruction:  ", ".tor"},
            {12345, "2D-Data:  ", ".dat"},
        };
        for (auto& c : cases) {
            DataBitmapWindow* w = DataFieldWindow(20, 10, c.kind, (workFolder + "/d").c_str());
            ASSERT_TRUE(w->IsOk());
            EXPECT_STREQ(c.prefix, w->titlePrefix) << c.kind;
            EXPECT_STREQ(c.extension, w->defaultExtension) << c.kind;
            // Phase mod 2 pi is always shown over -pi to pi. Other kinds show their data's
            // maximum, here 4.875 at (19, 0).
            if (c.kind == KIND_PHASE_MOD_2PI) {
                EXPECT_DOUBLE_EQ(-M_PI, w->displayMin);
                EXPECT_DOUBLE_EQ(M_PI, w->displayMax);
            } else {
                EXPECT_DOUBLE_EQ(0.25 * 19 + 0.125, w->displayMax);
            }
            EXPECT_EQ(20, w->width);
            EXPECT_EQ(10, w->height);
            Close(w);
        }
        DataBitmapWindow* image = ImageWindow(30, 20, (workFolder + "/i.img").c_str());
        EXPECT_EQ(DBW_IMAGE, image->Kind());
        // The displayed title is the prefix and the base name, without the folder.
        EXPECT_EQ("Image:  i.img", std::string(image->DisplayedTitle().utf8_str()));
        Close(image);
        // An empty image with a display alone makes a picture window, and this one reports that it
        // cannot save.
        ByteField none, display = Ramp(8, 8);
        DataBitmapWindow* picture = new DataBitmapWindow(none, display, (workFolder + "/p.gif").c_str(),
                                                         theBuiltinPalettes(PALETTE_HSV));
        EXPECT_EQ(DBW_PICTURE, picture->Kind());
        EXPECT_STREQ("256 Colour Picture:  ", picture->titlePrefix);
        EXPECT_FALSE(picture->CanSave());
        Close(picture);
    });
}

TEST_F(PictureWindows, ImagesSavedUnderEachExtensionReadBackEqual)
{
    Run([&] {
        DataBitmapWindow* w = ImageWindow(13, 7, (workFolder + "/start.img").c_str());
        const char* names[] = {"a.img", "b.BMP", "c.pic", "d.dat"};
        for (const char* name : names) {
            std::string path = Path(workFolder, name);
            // Only the .dat export asks for a number format, proposing "%d"; "%4d" is typed.
            if (std::string(name) == "d.dat")
                ScriptDialog("Saving Image", [](DialogDriver& d) {
                    EXPECT_EQ("%d", d.GetText("", 0));
                    d.SetText("", 0, "%4d");
                    d.PressButton(DIALOG_OK);
                });
            SaveAs(w, path);
            // ByteField's constructor takes a char*, so the path is passed through const_cast.
            char* p = const_cast<char*>(path.c_str());
            ByteField back(p, nullptr);
            ASSERT_FALSE(back.IsEmpty()) << name;
            ASSERT_EQ(13, back.width);
            ASSERT_EQ(7, back.height);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x)
                    ASSERT_EQ(w->image.rows[y][x], back.rows[y][x]) << name << " " << x << "," << y;
            // Each Save As renames the window to the file just written.
            EXPECT_EQ(path, std::string(w->fileName.data));
        }
        // The raw exports: the bytes alone, and the asked format once more.
        SaveAs(w, Path(workFolder, "e.bim"));
        // The 91 bytes from row 0 onward cover all 13 x 7 pixels. The .bim file is therefore the
        // pixels alone, with rows one after another and no header.
        EXPECT_EQ(std::string((const char*)w->image.rows[0], 13 * 7), FileContents(Path(workFolder, "e.bim")));
        ScriptDialog("Saving Image", [](DialogDriver& d) {
            // The format typed for d.dat is proposed again here.
            EXPECT_EQ("%4d", d.GetText("", 0));
            d.PressButton(DIALOG_OK);
        });
        SaveAs(w, Path(workFolder, "f.aim"));
        std::string aim = FileContents(Path(workFolder, "f.aim"));
        // One line per row, each value a space followed by %4d, so row 0 starts 0, 3, 6.
        EXPECT_EQ(7, std::count(aim.begin(), aim.end(), '\n'));
        EXPECT_EQ(0u, aim.find("    0    3    6")) << aim.substr(0, 60);
        // A typed format that would read past the value is not used.
        ScriptDialog("Saving Image", [](DialogDriver& d) {
            d.SetText("", 0, "%s%n");
            d.PressButton(DIALOG_OK);
        });
        SaveAs(w, Path(workFolder, "g.aim"));
        // With "%s%n" refused, the values come out as " 0 3 6", not through the typed text.
        EXPECT_EQ(0u, FileContents(Path(workFolder, "g.aim")).find(" 0 3 6"));
        Close(w);
    });
}

TEST_F(PictureWindows, DataSavedUnderEachExtensionReadBackEqual)
{
    Run([&] {
        DataBitmapWindow* w = DataFieldWindow(9, 5, KIND_2D_DATA, (workFolder + "/start.bin").c_str());
        for (const char* name : {"a.bin", "b.pha", "c.dat"}) {
            std::string path = Path(workFolder, name);
            if (std::string(name) == "c.dat")
                ScriptDialog("Saving 2D-Data", [](DialogDriver& d) {
                    EXPECT_EQ("%.6g", d.GetText("", 0));
                    d.SetText("", 0, "%.17g");
                    d.PressButton(DIALOG_OK);
                });
            SaveAs(w, path);
            // The id follows the data's kind, whatever the extension.
            EXPECT_EQ(std::string(name) == "c.dat" ? "2D" : "2d", FileContents(path).substr(0, 2)) << name;
            char* p = const_cast<char*>(path.c_str());
            DoubleField back(p, nullptr);
            ASSERT_FALSE(back.IsEmpty()) << name;
            EXPECT_EQ(KIND_2D_DATA, back.kind);
            // The invalid pixel comes back as NaN and is left out of the exact comparison, since
            // NaN equals nothing.
            EXPECT_TRUE(std::isnan(back.rows[0][0]));
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 9; ++x) {
                    if (x || y) {
                        ASSERT_EQ(w->data.rows[y][x], back.rows[y][x]) << name;
                    }
                }
            }
        }
        // Invalid pixels in the ASCII export are written as this text. Row 0 then reads gap,
        // 0.375, 0.625.
        theInvalidSubstitute = StrDupReserve("gap", 0);
        ScriptDialog("Saving 2D-Data", [](DialogDriver& d) {
            d.SetText("", 0, "%g");
            d.PressButton(DIALOG_OK);
        });
        SaveAs(w, Path(workFolder, "d.asc"));
        std::string asc = FileContents(Path(workFolder, "d.asc"));
        EXPECT_EQ(0u, asc.find(" gap 0.375 0.625"));
        SaveAs(w, Path(workFolder, "e.b2d"));
        // The .b2d export is 8 bytes for each of the 45 values and nothing else.
        EXPECT_EQ(9u * 5 * 8, FileContents(Path(workFolder, "e.b2d")).size());
        Close(w);
    });
}

TEST_F(PictureWindows, APictureSavesOnlyAsBmp)
{
    Run([&] {
        ByteField none, display = Ramp(6, 4);
        DataBitmapWindow* w = new DataBitmapWindow(none, display, (workFolder + "/p.bmp").c_str(),
                                                   theBuiltinPalettes(PALETTE_JET));
        FILE* f = fopen(Path(workFolder, "x.img").c_str(), "wb");
        // Saving a picture as an image file reports failure (0).
        EXPECT_EQ(0, w->SaveFile(f, Path(workFolder, "x.img").c_str()));
        fclose(f);
        SaveAs(w, Path(workFolder, "q.bmp"));
        int width = 0, height = 0;
        bool eightBit = false;
        unsigned char palette[PALETTE_SIZE];
        PictureRows rows = ReadBmp(Path(workFolder, "q.bmp").c_str(), &width, &height, &eightBit, palette);
        ASSERT_NE(nullptr, rows.bytes);
        // The 24 bytes are all 6 x 4 display pixels, read from the BMP as stored.
        EXPECT_EQ(0, memcmp(rows.bytes[0], w->displayBytes.rows[0], 24));
        // The palette's colour planes start at offset 1, which is why both sides skip the first
        // byte.
        EXPECT_EQ(0, memcmp(palette + 1, theBuiltinPalettes(PALETTE_JET) + 1, 768));
        tFreeMatrix(rows.bytes);
        Close(w);
    });
}

TEST_F(PictureWindows, MasksSurviveRemapping)
{
    Run([&] {
        DataBitmapWindow* image = ImageWindow(16, 8, (workFolder + "/m.img").c_str());
        // A marked pixel must keep GREY_MARK when the display is remapped.
        image->displayBytes.rows[3][4] = GREY_MARK;
        image->displayMin = 10, image->displayMax = 100;
        image->RemapImage(1);
        EXPECT_EQ(GREY_MARK, image->displayBytes.rows[3][4]);
        // Pixel (0, 0) holds 0, below the new minimum of 10.
        EXPECT_EQ(GREY_BELOW, image->displayBytes.rows[0][0]);
        Close(image);

        DataBitmapWindow* data = DataFieldWindow(16, 8, KIND_2D_DATA, (workFolder + "/m.bin").c_str());
        data->displayBytes.rows[2][5] = GREY_MARK;
        data->displayMin = 0, data->displayMax = 1;
        data->RemapData(1);
        EXPECT_EQ(GREY_MARK, data->displayBytes.rows[2][5]);
        // (0, 0) is invalid and (15, 0) holds 3.875, above the maximum of 1.
        EXPECT_EQ(GREY_INVALID, data->displayBytes.rows[0][0]);
        EXPECT_EQ(GREY_ABOVE, data->displayBytes.rows[0][15]);
        // The bitmap shows the mark colour there.
        const unsigned char* p = data->StorePixel(5, 2);
        const unsigned char* jet = theBuiltinPalettes(PALETTE_JET);
        EXPECT_EQ(jet[1 + 255], p[0]);
        EXPECT_EQ(jet[257 + 255], p[1]);
        Close(data);
    });
}

TEST_F(PictureWindows, RectangleSelectionByMouse)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* w = ImageWindow(200, 150, (workFolder + "/r.img").c_str());
        BitmapCanvas* c = w->canvas;
        int x0, y0, x1, y1;

        // A single click is a point, not a rectangle.
        Click(c, 10, 10);
        EXPECT_FALSE(c->HasRectangle());
        Move(c, 40, 25);
        Click(c, 40, 25);
        ASSERT_TRUE(c->GetRectangle(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{10, 10, 40, 25}), (std::vector<int>{x0, y0, x1, y1}));
        EXPECT_TRUE(c->HasRectangle());
        EXPECT_FALSE(c->GetLine(&x0, &y0, &x1, &y1));

        // The second corner above and left of the first: ordered corners.
        Click(c, 50, 60);
        Move(c, 20, 30);
        Click(c, 20, 30);
        c->GetRectangle(&x0, &y0, &x1, &y1);
        EXPECT_EQ((std::vector<int>{20, 30, 50, 60}), (std::vector<int>{x0, y0, x1, y1}));

        // Ctrl: a square, limited by the picture's edge in the dragged direction.
        Click(c, 180, 20);
        Move(c, 400, 60, true);
        Click(c, 400, 60);
        c->GetRectangle(&x0, &y0, &x1, &y1);
        EXPECT_EQ((std::vector<int>{180, 20, 199, 39}), (std::vector<int>{x0, y0, x1, y1}));

        // Shift: powers of two; a distance of 100 gives 64 pixels.
        Click(c, 10, 10);
        Move(c, 110, 50, false, true);
        Click(c, 110, 50);
        c->GetRectangle(&x0, &y0, &x1, &y1);
        EXPECT_EQ(64, x1 - x0 + 1);
        EXPECT_EQ(32, y1 - y0 + 1);

        Close(w);
    });
}

TEST_F(PictureWindows, APressDragAndReleaseEndsTheRectangleAtTheRelease)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        MainFrame* main = theMainWindow->frame;
        auto status = [main] { return std::string(main->GetStatusBar()->GetStatusText(1).utf8_str()); };
        DataBitmapWindow* w = ImageWindow(200, 150, (workFolder + "/r.img").c_str());
        BitmapCanvas* c = w->canvas;
        Drag(c, 39, 33, 119, 89);
        // The status gives both corners, the centre ((39 + 119) / 2, (33 + 89) / 2) = (79, 61) and
        // the size 119 - 39 + 1 by 89 - 33 + 1.
        EXPECT_EQ("[39:33] [119:89]    [79:61] 81x57", status());

        // Moving on without a button, as on the way to a menu over the
        // picture, leaves the rectangle where it was released.
        Move(c, 180, 140);
        int x0, y0, x1, y1;
        ASSERT_TRUE(c->GetRectangle(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{39, 33, 119, 89}), (std::vector<int>{x0, y0, x1, y1}));
        // Both the stored selection and the drawn outline (curX0 onward) stay at the release.
        EXPECT_EQ((std::vector<int>{39, 33, 119, 89}),
                  (std::vector<int>{c->curX0, c->curY0, c->curX1, c->curY1}));
        EXPECT_EQ("[39:33] [119:89]    [79:61] 81x57", status());
        Close(w);
    });
}

TEST_F(PictureWindows, APressDragAndReleaseEndsTheLineAtTheRelease)
{
    Run([&] {
        SetDrawMode(DRAW_LINE);
        MainFrame* main = theMainWindow->frame;
        auto status = [main] { return std::string(main->GetStatusBar()->GetStatusText(1).utf8_str()); };
        auto drawnEnds = [](BitmapCanvas* c) { return std::vector<int>{c->curX0, c->curY0, c->curX1, c->curY1}; };
        DataBitmapWindow* w = ImageWindow(256, 256, (workFolder + "/l.img").c_str());
        BitmapCanvas* c = w->canvas;
        Drag(c, 20, 20, 60, 60);
        // For a line the status gives both ends, the centre (40, 40) and the 41 x 41 box the line
        // spans.
        EXPECT_EQ("(20:20) (60:60)    (40:40) 41x41", status());

        // Moving on without a button leaves the drawn line and the status
        // where the line was released, and Line Graph takes that line.
        Move(c, 200, 200);
        EXPECT_EQ((std::vector<int>{20, 20, 60, 60}), drawnEnds(c));
        EXPECT_EQ("(20:20) (60:60)    (40:40) 41x41", status());
        ASSERT_TRUE(ActivateFrame(w->frame));
        const size_t frames = ChildFrames().size();
        ASSERT_TRUE(SendCommand(M_INFO_LINE_GRAPH));
        ASSERT_EQ(frames + 1, ChildFrames().size());
        auto* graph = dynamic_cast<LineInfoWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, graph);
        // Line Graph samples the 20, 20 to 60, 60 line in 41 values, one per step of 60 - 20 + 1.
        EXPECT_EQ(41, graph->data.length);
        Close(graph);
        ASSERT_TRUE(ActivateFrame(w->frame));

        // The next press, drag and release draws a new line.
        Drag(c, 100, 30, 100, 90);
        int x0, y0, x1, y1;
        ASSERT_TRUE(c->GetLine(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{100, 30, 100, 90}), (std::vector<int>{x0, y0, x1, y1}));
        EXPECT_EQ((std::vector<int>{100, 30, 100, 90}), drawnEnds(c));

        // A click leaves the end following until the second click.
        Click(c, 10, 10);
        Move(c, 50, 30);
        EXPECT_EQ((std::vector<int>{10, 10, 50, 30}), drawnEnds(c));
        Move(c, 70, 40);
        Click(c, 70, 40);
        Move(c, 200, 200);
        ASSERT_TRUE(c->GetLine(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{10, 10, 70, 40}), (std::vector<int>{x0, y0, x1, y1}));
        EXPECT_EQ((std::vector<int>{10, 10, 70, 40}), drawnEnds(c));
        Close(w);
    });
}

namespace {

// The texts of status fields 1 to 3.
std::vector<std::string> StatusFields()
{
    // Fields 1 to 3 hold the selection, the picture size and mode, and the cursor position with
    // its value.
    std::vector<std::string> f;
    for (int i = 1; i <= 3; ++i)
        f.push_back(std::string(theMainWindow->frame->GetStatusBar()->GetStatusText(i).utf8_str()));
    return f;
}

// Each of status fields 1 to 3 is empty or no longer what it was before;
// their texts.
std::vector<std::string> NoneLeftOver(const std::vector<std::string>& before)
{
    // Returns the current texts so that the caller can use them as the next before.
    std::vector<std::string> now = StatusFields();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(now[i].empty() || now[i] != before[i]) << "field " << i + 1 << ": " << now[i];
    return now;
}

} // namespace

TEST_F(PictureWindows, AWindowOpenedOrBroughtToTheFrontShowsNoStatusTextsOfTheFrameBefore)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* big = ImageWindow(512, 512, (workFolder + "/big.img").c_str());
        Pump(200);
        // The drag and the move to the far corner leave 512x512 and (511:511) in the fields, texts
        // that no other window here would show.
        Drag(big->canvas, 10, 10, 100, 100);
        Move(big->canvas, 511, 511);
        std::vector<std::string> before = StatusFields();
        ASSERT_EQ(0u, before[1].find("512x512")) << before[1];
        ASSERT_EQ(0u, before[2].find("(511:511)")) << before[2];

        // A window of another size, once the toolkit has delivered the
        // activations (the deactivation of the frame before comes late).
        DataBitmapWindow* small = ImageWindow(256, 256, (workFolder + "/small.img").c_str());
        // Pump gives the toolkit time to deliver the activations, including the late deactivation
        // of the big window.
        Pump(300);
        ASSERT_EQ(small->frame, theApp().theActiveFrame);
        std::vector<std::string> now = NoneLeftOver(before);
        // Field 2 may be empty or show the new window's size, but never the old one.
        EXPECT_TRUE(now[1].empty() || now[1].find("256x256") == 0) << now[1];
        Move(small->canvas, 255, 255);
        before = StatusFields();
        EXPECT_EQ(0u, before[1].find("256x256"));

        ASSERT_TRUE(ActivateFrame(big->frame));
        Pump(200);
        NoneLeftOver(before);

        // A new tomographic input window after a zoom window with a selection.
        ASSERT_TRUE(big->canvas->SetRectangle(0, 0, 63, 63));
        size_t frames = ChildFrames().size();
        // Command 3102, with a selection set, makes the ZoomWindow taken from the newest frame
        // below.
        ASSERT_TRUE(SendCommand(3102));
        ASSERT_EQ(frames + 1, ChildFrames().size());
        auto* zoom = dynamic_cast<ZoomWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, zoom);
        Pump(200);
        Drag(zoom->canvas, 4, 4, 40, 30);
        before = StatusFields();
        ASSERT_FALSE(before[0].empty());
        frames = ChildFrames().size();
        ASSERT_TRUE(SendCommand(M_FILE_NEW_TOMO_INPUT));
        ASSERT_EQ(frames + 1, ChildFrames().size());
        Pump(300);
        NoneLeftOver(before);

        // Every window left open is marked saved, iterating over a copy of the frame list.
        for (ChildFrame* f : std::vector<ChildFrame*>(ChildFrames()))
            f->window->saved = 1;
    });
}

TEST_F(PictureWindows, AWindowClosedBehindLeavesTheStatusTextsOfTheOneInFront)
{
    Run([&] {
        DataBitmapWindow* behind = ImageWindow(64, 64, (workFolder + "/behind.img").c_str());
        DataBitmapWindow* front = ImageWindow(128, 96, (workFolder + "/front.img").c_str());
        ASSERT_TRUE(ActivateFrame(front->frame));
        Pump(200);
        Move(front->canvas, 100, 50);
        const std::vector<std::string> shown = StatusFields();
        ASSERT_EQ(0u, shown[1].find("128x96")) << shown[1];
        Close(behind);
        // Closing the window behind must not touch the texts of the one in front.
        EXPECT_EQ(shown, StatusFields());
        Close(front);
        // With no window left all three fields are empty.
        EXPECT_EQ((std::vector<std::string>{"", "", ""}), StatusFields());
    });
}

TEST_F(PictureWindows, LineCrosshairPolygonAndPointsByMouse)
{
    Run([&] {
        SetDrawMode(DRAW_LINE);
        DataBitmapWindow* w = ImageWindow(120, 90, (workFolder + "/l.img").c_str());
        BitmapCanvas* c = w->canvas;
        int x0, y0, x1, y1;
        Click(c, 5, 6);
        // Ctrl keeps the line horizontal, so the end takes y = 6 from the start.
        Move(c, 70, 20, true);  // Ctrl: horizontal
        Click(c, 70, 20);
        ASSERT_TRUE(c->GetLine(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{5, 6, 70, 6}), (std::vector<int>{x0, y0, x1, y1}));

        // A new mode takes effect at the next press, with the old selection gone.
        SetDrawMode(DRAW_CROSSHAIR);
        // Removing the line changes the store, proving the line was drawn into it. The store after
        // removal is the base for the crosshair.
        std::vector<unsigned char> before(w->store);
        c->RemoveLines();
        EXPECT_NE(before, w->store);
        before = w->store;
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 30, 40);
        c->OnEvent(down);
        wxMouseEvent drag = Mouse(wxEVT_MOTION, 33, 44, false, false, true);
        c->OnEvent(drag);
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, 33, 44);
        c->OnEvent(up);
        int x, y;
        // The crosshair lands where the button is released, not where it was pressed.
        ASSERT_TRUE(c->GetCrosshair(&x, &y));
        EXPECT_EQ(33, x);
        EXPECT_EQ(44, y);
        EXPECT_TRUE(c->SetCrosshair(5, 7));
        c->GetCrosshair(&x, &y);
        EXPECT_EQ(5, x);
        EXPECT_EQ(7, y);

        // Polygon: three vertices and a double click (GTK: down, up, down,
        // double click) give three vertices and the marker.
        SetDrawMode(DRAW_POLYGON);
        Click(c, 10, 10);
        Click(c, 60, 10);
        Move(c, 60, 50);
        Click(c, 60, 50);
        // The double click arrives as a press, release, press, double click and release at one
        // place. The result is three vertices and a fourth row in the point list holding that
        // place.
        wxMouseEvent d1 = Mouse(wxEVT_LEFT_DOWN, 30, 70), u1 = Mouse(wxEVT_LEFT_UP, 30, 70),
                     d2 = Mouse(wxEVT_LEFT_DOWN, 30, 70), dc = Mouse(wxEVT_LEFT_DCLICK, 30, 70),
                     u2 = Mouse(wxEVT_LEFT_UP, 30, 70);
        for (wxMouseEvent* e : {&d1, &u1, &d2, &dc, &u2})
            c->OnEvent(*e);
        EXPECT_TRUE(c->polygonClosed);
        EXPECT_EQ(3, c->pointCount);
        IntField list = c->GetPointList();
        ASSERT_EQ(4, list.height);
        EXPECT_EQ(30, list.rows[3][0]);
        EXPECT_EQ(70, list.rows[3][1]);

        // Points: a right click with one point left changes nothing.
        SetDrawMode(DRAW_POINTS);
        Click(c, 1, 2);
        Click(c, 3, 4);
        EXPECT_EQ(2, c->pointCount);
        // The first right press removes the second point; the second, with one point left, removes
        // nothing.
        wxMouseEvent right = Mouse(wxEVT_RIGHT_DOWN, 0, 0);
        c->OnEvent(right);
        c->OnEvent(right);
        EXPECT_EQ(1, c->pointCount);
        Click(c, 9, 9, false, true);  // Shift: all points gone
        EXPECT_EQ(0, c->pointCount);
        Close(w);
    });
}

TEST_F(PictureWindows, XorDrawnTwiceRestoresTheBackingStore)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* w = ImageWindow(64, 48, (workFolder + "/x.img").c_str());
        BitmapCanvas* c = w->canvas;
        const std::vector<unsigned char> clean(w->store);
        // A shown selection changes the store. Toggling it once restores the store, since drawing
        // twice by XOR cancels. Toggling back and then removing must also restore it.
        auto check = [&](const char* what) {
            EXPECT_NE(clean, w->store) << what;
            c->ToggleLines();
            EXPECT_EQ(clean, w->store) << what;
            c->ToggleLines();
            c->RemoveLines();
            EXPECT_EQ(clean, w->store) << what;
        };
        c->SetRectangle(3, 4, 60, 40);
        check("rectangle");
        // A rebuilt bitmap shows the selection again, still reversible.
        c->SetRectangle(3, 4, 60, 40);
        // The rebuilt bitmap draws the selection again, so the same check applies.
        w->RecreateBitmap(false);
        check("rectangle after a rebuild");
        SetDrawMode(DRAW_LINE);
        // A new mode otherwise takes effect at the next press. With no press here, SyncDrawMode
        // applies it.
        c->SyncDrawMode();
        c->SetLine(0, 0, 63, 20);
        check("line");
        SetDrawMode(DRAW_CROSSHAIR);
        c->SyncDrawMode();
        c->SetCrosshair(2, 46);
        check("crosshair");
        SetDrawMode(DRAW_POLYGON);
        c->SyncDrawMode();
        IntField polygon(2, 5, false, 0);
        const int xy[5][2] = {{5, 5}, {50, 8}, {40, 40}, {6, 30}, {20, 20}};
        for (int i = 0; i < 5; ++i)
            polygon.rows[i][0] = xy[i][0], polygon.rows[i][1] = xy[i][1];
        c->SetPolygon(polygon);
        // The five rows given count as four points.
        EXPECT_EQ(4, c->pointCount);
        check("polygon");
        SetDrawMode(DRAW_POINTS);
        c->SyncDrawMode();
        c->SetPoints(polygon);
        check("points");

        // The pixel list is guarded: a count past its size draws no more
        // than the list holds.
        auto* list = new PixelList;
        list->count = 1 << 30;
        for (int i = 0; i < PIXEL_LIST_SIZE; ++i)
            list->x[i] = i % 64, list->y[i] = i / 64 % 48;
        // The count of 1 << 30 is far past PIXEL_LIST_SIZE. Drawing twice still restores the
        // store, so each draw touches only the entries the list holds.
        c->DrawPixels(list);
        c->DrawPixels(list);
        EXPECT_EQ(clean, w->store);
        delete list;
        Close(w);
    });
}

TEST_F(PictureWindows, CopySelectionBetweenWindows)
{
    Run([&] {
        SetDrawMode(DRAW_POLYGON);
        DataBitmapWindow* small = ImageWindow(50, 40, (workFolder + "/small.img").c_str());
        DataBitmapWindow* big = ImageWindow(200, 150, (workFolder + "/big.img").c_str());
        // The last click and the double click below are both at (25, 25), so the small window
        // takes over three vertices.
        for (auto p : {std::pair<int, int>{10, 10}, {30, 12}, {20, 30}, {25, 25}})
            Click(big->canvas, p.first, p.second);
        wxMouseEvent dc = Mouse(wxEVT_LEFT_DCLICK, 25, 25);
        big->canvas->OnEvent(dc);
        ASSERT_TRUE(big->canvas->polygonClosed);

        // The polygon fits: the small window takes it over, and a new
        // polygon started there grows its list without overrunning it.
        ActivateFrame(small->frame);
        // Copy Selection makes small wait for a source; the next press in another window supplies
        // the selection and ends the wait.
        SendCommand(M_EDIT_COPY_SELECTION);
        EXPECT_EQ(small, theSelectionSource);
        Click(big->canvas, 100, 100);
        EXPECT_EQ(nullptr, theSelectionSource);
        EXPECT_EQ(3, small->canvas->pointCount);
        EXPECT_TRUE(small->canvas->polygonClosed);
        Click(small->canvas, 1, 1);
        // Together with (1, 1) these are 29 points. The point matrix must have grown to hold them
        // all.
        for (int i = 2; i < 30; ++i)
            Click(small->canvas, i, i);
        EXPECT_EQ(29, small->canvas->pointCount);
        EXPECT_GE(small->canvas->points.height, 29);

        // An open polygon of many vertices taken over keeps growing there.
        for (int i = 0; i < 12; ++i)
            Click(big->canvas, 5 + 3 * i, 5 + (i % 2) * 10);
        ASSERT_FALSE(big->canvas->polygonClosed);
        ASSERT_EQ(12, big->canvas->pointCount);
        ActivateFrame(small->frame);
        SendCommand(M_EDIT_COPY_SELECTION);
        Click(big->canvas, 100, 100);
        EXPECT_EQ(12, small->canvas->pointCount);
        for (int i = 0; i < 20; ++i)
            Click(small->canvas, 45 - i, 35);
        EXPECT_EQ(32, small->canvas->pointCount);
        EXPECT_GE(small->canvas->points.height, 32);
        EXPECT_EQ(26, small->canvas->points.rows[31][0]);

        // A selection that reaches past the destination is refused; a
        // rectangle as well, since Clip would read outside the picture.
        SetDrawMode(DRAW_RECTANGLE);
        // A rectangle from 20, 20 to 120, 100 cannot fit the 50 x 40 window.
        Click(big->canvas, 20, 20);
        Move(big->canvas, 120, 100);
        Click(big->canvas, 120, 100);
        ActivateFrame(small->frame);
        SendCommand(M_EDIT_COPY_SELECTION);
        // The error box carries the source window's title and is answered when the press in big
        // delivers the selection.
        ScriptMessageBox(MSG_ERROR, big->DisplayedTitle().utf8_str(), "Selection does not fit to Destination",
                         ANSWER_OK);
        wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 5, 5);
        big->canvas->OnEvent(press);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(nullptr, theSelectionSource);
        EXPECT_FALSE(small->canvas->HasRectangle());

        // Deleting the waiting window ends the wait.
        ActivateFrame(small->frame);
        SendCommand(M_EDIT_COPY_SELECTION);
        Close(small);
        // Closing the waiting window must clear theSelectionSource; up to 2000 is allowed for
        // that.
        PumpUntil([] { return theSelectionSource == nullptr; }, 2000);
        EXPECT_EQ(nullptr, theSelectionSource);
        Close(big);
    });
}

TEST_F(PictureWindows, ARegionCopyShowsTheSourceSelectionMoved)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* source = ImageWindow(60, 40, (workFolder + "/src.img").c_str());
        source->canvas->SetRectangle(10, 12, 30, 25);
        // Clip hides the selection before it copies the region.
        source->canvas->ToggleLines();
        const std::vector<unsigned char> clean(source->store);
        // The rectangle 10, 12 to 30, 25 is 21 x 14 pixels.
        ByteField part = source->image.CopyRect(10, 12, 21, 14);
        ByteField display = part.Stretch(0, 255);
        DataBitmapWindow* copy = new DataBitmapWindow(part, display, source, 10, 12, 21, 14,
                                                      (workFolder + "/part.img").c_str(),
                                                      theBuiltinPalettes(PALETTE_GREY));
        ASSERT_TRUE(copy->IsOk());
        EXPECT_EQ(21, copy->width);
        EXPECT_EQ(14, copy->height);
        // The outline lies on the copy's border, the inside is the picture.
        const unsigned char* inside = copy->StorePixel(5, 5);
        // Copy pixel (5, 5) is source pixel (15, 17), three bytes per pixel in a 60-pixel row.
        EXPECT_EQ(0, memcmp(inside, &clean[3 * (17 * 60 + 15)], 3));
        // The copy's corner differs from the source's, since the outline is drawn there.
        EXPECT_NE(0, memcmp(copy->StorePixel(0, 0), &clean[3 * (12 * 60 + 10)], 3));
        Close(copy);
        Close(source);
    });
}

TEST_F(PictureWindows, SettingsSurviveRecreatingTheBitmap)
{
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* w = ImageWindow(40, 30, (workFolder + "/s.img").c_str());
        w->canvas->SetRectangle(2, 3, 20, 25);
        CanvasSettings kept;
        w->canvas->GetSettings(&kept);
        // With sized cleared and RecreateBitmap(true), the bitmap is rebuilt from scratch. The
        // rectangle must come back from the canvas settings.
        w->sized = false;
        w->RecreateBitmap(true);
        int x0, y0, x1, y1;
        ASSERT_TRUE(w->canvas->GetRectangle(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{2, 3, 20, 25}), (std::vector<int>{x0, y0, x1, y1}));
        w->canvas->ToggleLines();
        ByteField display = w->image.Stretch(0, 255);
        // With the outline hidden, the first store byte is the grey palette's red entry for
        // display pixel (0, 0).
        EXPECT_EQ(w->store[0], theBuiltinPalettes(PALETTE_GREY)[1 + display.rows[0][0]]);
        Close(w);
    });
}

namespace {

// Runs body and expects the resident size to rise above its size before
// body by less than bytesPerPixel for each of pixels, at its highest while
// body ran.  Only the
// plain allocator is measured: AddressSanitizer maps shadow memory beside
// every block and keeps freed blocks resident in its quarantine, so under
// it the rise tells nothing of the copies that the program holds.
void ExpectResidentRiseBelow(double pixels, double bytesPerPixel, const char* what,
                             const std::function<void()>& body)
{
    // "5" sets the resident peak back to the resident size of now.
    FILE* refs = fopen("/proc/self/clear_refs", "w");
    // If clear_refs cannot be opened the peak is not reset; the failure is recorded and the
    // measurement runs on.
    EXPECT_NE(nullptr, refs);
    if (refs) {
        fputs("5", refs);
        fclose(refs);
    }
    const size_t before = ProcessStatusBytes("VmRSS");
    body();
    const size_t peak = ProcessStatusBytes("VmHWM");
    // A peak at or below the starting size counts as no rise.
    const double rise = peak > before ? double(peak - before) : 0;
    // The rise is measured in every build, but only compared without AddressSanitizer.
    if (!kAddressSanitizer)
        EXPECT_LT(rise, bytesPerPixel * pixels) << what << ": " << rise / pixels << " bytes a pixel";
}

// The first pixel where the window's toolkit bitmap does not show its
// store, as a message; empty when all do.
std::string BitmapShowsStore(BitmapWindow* w)
{
    // Null, invalid bitmaps and size mismatches are reported before any pixel is read, so the loop
    // never reads past either buffer.
    if (!w->bitmap || !w->bitmap->IsOk())
        return "no bitmap";
    wxImage shown = w->bitmap->ConvertToImage();
    if (shown.GetWidth() != w->width || shown.GetHeight() != w->height ||
        w->store.size() != 3 * size_t(w->width) * size_t(w->height))
        return "sizes differ";
    const unsigned char* p = shown.GetData();
    // Both are RGB, three bytes per pixel, so byte i belongs to pixel i / 3, at column (i / 3) %
    // width and row (i / 3) / width.
    for (size_t i = 0; i < w->store.size(); ++i)
        if (p[i] != w->store[i])
            return "pixel " + std::to_string(i / 3 % size_t(w->width)) + ", " +
                   std::to_string(i / 3 / size_t(w->width));
    return "";
}

} // namespace

TEST_F(PictureWindows, APictureIsMadeOnceFromItsColours)
{
    // A picture lives as its store (3 bytes a pixel) and the one toolkit
    // bitmap (4 bytes a pixel on the screen).  Making it, and making it
    // again after a change of its display, holds no other full-size copy
    // at any moment; large pictures make each copy a block of its own.
    Run([&] {
        // 4096 x 4096 is 16,777,216 pixels. The limit of 8 bytes a pixel is 128 MiB, above the 3
        // of the store plus the 4 of the bitmap, but not enough for another full copy beside them.
        const int w = 4096, h = 4096;
        const double pixels = double(w) * h;
        const unsigned char* grey = theBuiltinPalettes(PALETTE_GREY);

        ByteField image = Ramp(w, h);
        ByteField display = Ramp(w, h);
        DataBitmapWindow* window = nullptr;
        ExpectResidentRiseBelow(pixels, 8, "image window", [&] {
            window = new DataBitmapWindow(image, display, (workFolder + "/m.img").c_str(), grey);
        });
        ASSERT_TRUE(window && window->IsOk());
        EXPECT_EQ("", BitmapShowsStore(window)) << "image window";
        const ByteField& shown = window->displayBytes;
        // Every 7th row and 5th column is sampled, the green plane at grey[257 + value].
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 5)
                ASSERT_EQ(grey[257 + shown.rows[y][x]], window->StorePixel(x, y)[1]) << x << "," << y;

        // Drawn again (a zoom window's tab brought back, a new palette) at
        // the same size, the picture reuses its store and takes no more
        // than the bitmap it gave back.
        const unsigned char* jet = theBuiltinPalettes(PALETTE_JET);
        Palette::Copy(window->palette, jet);
        // At the same size the store is reused, so the rise must stay below 1 byte a pixel.
        ExpectResidentRiseBelow(pixels, 1, "recreated", [&] { window->RecreateBitmap(false); });
        EXPECT_EQ("", BitmapShowsStore(window)) << "recreated";
        // Red at offset 1 and blue at offset 513 show that the new palette was applied.
        EXPECT_EQ(jet[1 + shown.rows[h - 1][w - 1]], window->StorePixel(w - 1, h - 1)[0]);
        EXPECT_EQ(jet[513 + shown.rows[h / 2][w / 3]], window->StorePixel(w / 3, h / 2)[2]);
        Close(window);

        RgbPixel** rows = nullptr;
        ASSERT_NE(nullptr, tMatrix(rows, w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = RgbPixel{(unsigned char)x, (unsigned char)y, (unsigned char)(x ^ y)};
        ColourBitmapWindow* colour = nullptr;
        ExpectResidentRiseBelow(pixels, 8, "colour rows", [&] {
            colour = new ColourBitmapWindow((workFolder + "/m.bmp").c_str(), rows, w, h);
        });
        ASSERT_TRUE(colour && colour->IsOk());
        EXPECT_EQ("", BitmapShowsStore(colour)) << "colour rows";
        // The store must equal the rows byte for byte, so RgbPixel rows are red, green and blue
        // with no padding.
        EXPECT_EQ(0, memcmp(colour->store.data(), rows[0], colour->store.size()));

        BitmapWindow* region = nullptr;
        ExpectResidentRiseBelow(pixels, 8, "region",
                                [&] { region = new BitmapWindow(colour, 7, 3, w - 7, h - 3); });
        ASSERT_TRUE(region && region->IsOk());
        EXPECT_EQ("", BitmapShowsStore(region)) << "region";
        EXPECT_EQ(0, memcmp(region->StorePixel(0, 0), colour->StorePixel(7, 3), 3));
        EXPECT_EQ(0, memcmp(region->StorePixel(w - 8, h - 4), colour->StorePixel(w - 1, h - 1), 3));
        delete region;
        Close(colour);
    });
}

TEST_F(PictureWindows, CopyToTheClipboardLeavesTheSelectionOut)
{
    // The clipboard lock is taken outside Run and held for the whole test.
    ClipboardLock clipboard;
    Run([&] {
        SetDrawMode(DRAW_RECTANGLE);
        DataBitmapWindow* w = ImageWindow(32, 24, (workFolder + "/c.img").c_str());
        const std::vector<unsigned char> clean(w->store);
        w->canvas->SetRectangle(1, 1, 30, 20);
        SendCommand(2010);
        // Command 2010 leaves the outline on the screen.
        EXPECT_NE(clean, w->store);  // the selection is still shown
        ASSERT_TRUE(wxTheClipboard->Open());
        wxBitmapDataObject object;
        bool got = wxTheClipboard->GetData(object);
        wxTheClipboard->Close();
        ASSERT_TRUE(got);
        wxImage copied = object.GetBitmap().ConvertToImage();
        ASSERT_EQ(32, copied.GetWidth());
        // The clipboard holds the picture as it was before the outline was drawn.
        EXPECT_EQ(0, memcmp(clean.data(), copied.GetData(), clean.size()));
        Close(w);
    });
}

TEST_F(PictureWindows, GreyConversionWeightsAndOverflow)
{
    RgbPixel** rows = nullptr;
    tMatrix(rows, 3, 1);
    rows[0][0] = {255, 255, 255};
    rows[0][1] = {255, 0, 0};
    rows[0][2] = {10, 20, 30};
    // The weights sum to 256. Red alone gives 255 * 77 / 256 = 76.7, which comes out as 76.
    ByteField grey = GreyFromRgb(rows, 3, 1, 77, 151, 28);
    ASSERT_FALSE(grey.IsEmpty());
    EXPECT_EQ(255, grey.rows[0][0]);
    EXPECT_EQ(76, grey.rows[0][1]);
    // Weights whose products pass 32 bits still average correctly.
    ByteField big = GreyFromRgb(rows, 3, 1, 4000000000u, 4000000000u, 4000000000u);
    ASSERT_FALSE(big.IsEmpty());
    EXPECT_EQ(255, big.rows[0][0]);
    EXPECT_EQ(85, big.rows[0][1]);
    EXPECT_EQ(20, big.rows[0][2]);
    // Weights that sum to zero give an empty field.
    EXPECT_TRUE(GreyFromRgb(rows, 3, 1, 0, 0, 0).IsEmpty());
    tFreeMatrix(rows);
}

TEST_F(PictureWindows, LoadGraphicFileByKind)
{
    Run([&] {
        // A grey 8-bit BMP: an image window with the Grey palette.
        ByteField image = Ramp(10, 6);
        std::string grey = Path(workFolder, "grey.bmp"), colour = Path(workFolder, "colour.bmp");
        FILE* f = fopen(grey.c_str(), "wb");
        ASSERT_TRUE(WriteBmp8(f, image, theBuiltinPalettes(PALETTE_PLAIN_GREY)));
        fclose(f);
        f = fopen(colour.c_str(), "wb");
        ASSERT_TRUE(WriteBmp8(f, image, theBuiltinPalettes(PALETTE_JET)));
        fclose(f);

        // A BMP written with the plain grey palette opens as an image under PALETTE_GREY, not
        // under the palette in the file.
        BitmapWindow* w = LoadGraphicFile(grey.c_str());
        ASSERT_NE(nullptr, w);
        auto* d = dynamic_cast<DataBitmapWindow*>(w);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(DBW_IMAGE, d->Kind());
        EXPECT_EQ(0, memcmp(d->palette, theBuiltinPalettes(PALETTE_GREY), PALETTE_SIZE));
        EXPECT_EQ(image.rows[5][9], d->image.rows[5][9]);
        Close(w);

        w = LoadGraphicFile(colour.c_str());
        d = dynamic_cast<DataBitmapWindow*>(w);
        ASSERT_NE(nullptr, d);
        // The same bytes under the jet palette open as a 256-colour picture keeping that palette.
        EXPECT_EQ(DBW_PICTURE, d->Kind());
        EXPECT_EQ(0, memcmp(d->palette + 1, theBuiltinPalettes(PALETTE_JET) + 1, 768));
        Close(w);

        // A 24-bit BMP and an XPM with colours: colour pictures; an XPM of
        // greys: an image window.
        wxImage rgb(5, 4, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                rgb.SetRGB(x, y, 40 * x, 50 * y, 7);
        std::string deep = Path(workFolder, "deep.bmp");
        ASSERT_TRUE(rgb.SaveFile(deep, wxBITMAP_TYPE_BMP));
        w = LoadGraphicFile(deep.c_str());
        auto* c = dynamic_cast<ColourBitmapWindow*>(w);
        ASSERT_NE(nullptr, c);
        // Pixel (4, 3) was written as 40 * 4 = 160 red and 50 * 3 = 150 green.
        EXPECT_EQ(160, c->rgbRows[3][4].red);
        EXPECT_EQ(150, c->rgbRows[3][4].green);
        EXPECT_EQ(160, c->StorePixel(4, 3)[0]);
        Close(w);
        const char* xpms[2] = {
            "/* XPM */\nstatic char* p[] = {\n\"2 1 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n\"ab\"};\n",
            "/* XPM */\nstatic char* p[] = {\n\"2 1 2 1\",\n\"a c #101010\",\n\"b c #C0C0C0\",\n\"ab\"};\n"};
        for (int i = 0; i < 2; ++i) {
            std::string xpm = Path(workFolder, i ? "grey.xpm" : "colour.xpm");
            f = fopen(xpm.c_str(), "wb");
            fputs(xpms[i], f);
            fclose(f);
            w = LoadGraphicFile(xpm.c_str());
            ASSERT_NE(nullptr, w) << i;
            if (i) {
                d = dynamic_cast<DataBitmapWindow*>(w);
                ASSERT_NE(nullptr, d);
                EXPECT_EQ(DBW_IMAGE, d->Kind());
                // Two grey colours give an image window whose pixel (1, 0) holds 0xC0, and that
                // window cannot save.
                EXPECT_EQ(0xC0, d->image.rows[0][1]);
                EXPECT_FALSE(d->CanSave());
            } else {
                c = dynamic_cast<ColourBitmapWindow*>(w);
                ASSERT_NE(nullptr, c);
                EXPECT_EQ(255, c->rgbRows[0][0].red);
                EXPECT_EQ(255, c->rgbRows[0][1].blue);
            }
            Close(w);
        }

        // A file of no picture kind.
        std::string junk = Path(workFolder, "junk.bmp");
        f = fopen(junk.c_str(), "wb");
        fputs("xx not a picture", f);
        fclose(f);
        // The box names the file; answering it lets LoadGraphicFile return null.
        ScriptMessageBox(MSG_ERROR, junk.c_str(), "Invalid Graphic File Encountered", ANSWER_OK);
        EXPECT_EQ(nullptr, LoadGraphicFile(junk.c_str()));
        EXPECT_EQ(0u, PendingScriptedBoxes());
    });
}

TEST_F(PictureWindows, ColourPictureClipIsClampedAndNamedNoname)
{
    Run([&] {
        wxImage picture(40, 30, false);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.SetRGB(x, y, x * 6, y * 8, 100);
        std::string path = Path(workFolder, "c.png");
        ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
        SetDrawMode(DRAW_RECTANGLE);
        auto* w = new ColourBitmapWindow(path.c_str(), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(w->IsOk());
        EXPECT_STREQ("RGB Colour Picture:  ", w->titlePrefix);
        // A picture read from a file starts out saved.
        EXPECT_EQ(1, w->saved);
        Move(w->canvas, 3, 3);
        EXPECT_STREQ("  R", w->canvas->statusSuffix);
        w->drawRectangle = 0, w->drawPoints = 1;  // points mode keeps the last letter
        // Both the window's flags and the global modes switch to points, and the suffix still
        // reads R.
        theDrawModes[DRAW_RECTANGLE] = 0, theDrawModes[DRAW_POINTS] = 1;
        Move(w->canvas, 3, 3);
        EXPECT_STREQ("  R", w->canvas->statusSuffix);
        SetDrawMode(DRAW_RECTANGLE);
        w->drawRectangle = 1, w->drawPoints = 0;
        // The rectangle 10, 20 to 19, 29 gives a 10 x 10 clip whose first pixel is red 10 * 6 and
        // green 20 * 8.
        w->canvas->SetRectangle(10, 20, 19, 29);
        SendCommand(M_EDIT_CLIP);
        ChildFrame* last = ChildFrames().back();
        auto* clip = dynamic_cast<ColourBitmapWindow*>(last->window);
        ASSERT_NE(nullptr, clip);
        ASSERT_NE(w, clip);
        EXPECT_EQ(10, clip->width);
        EXPECT_EQ(10, clip->height);
        EXPECT_EQ(10 * 6, clip->rgbRows[0][0].red);
        EXPECT_EQ(20 * 8, clip->rgbRows[0][0].green);
        EXPECT_EQ(10 * 6, clip->StorePixel(0, 0)[0]);
        EXPECT_NE(std::string::npos, std::string(clip->fileName.data).find("Noname"));

        // A rectangle that reaches past the picture is cut at its edge.
        w->canvas->selX1 = 500;
        w->canvas->selY1 = 500;
        ActivateFrame(w->frame);
        SendCommand(M_EDIT_CLIP);
        auto* edge = dynamic_cast<ColourBitmapWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, edge);
        EXPECT_EQ(30, edge->width);
        EXPECT_EQ(10, edge->height);
        Close(edge);
        Close(clip);
        Close(w);
    });
}

TEST_F(PictureWindows, AColourXpmIsDecodedOnceAndClipsWithinItsRows)
{
    Run([&] {
        // libXpm takes the comment opened inside the single quotes and
        // reads a 2 x 2 picture; a decoder that skips quoted text, single
        // quotes too, would read the 40 x 40 one inside it.
        std::string text = "/* XPM */\nstatic char * p[] = {\n' /* '\n\"40 40 1 1\",\n\"a c #00FF00\",\n";
        for (int y = 0; y < 40; ++y)
            text += "\"" + std::string(40, 'a') + "\",\n";
        text += "*/\n\"2 2 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n\"ab\",\n\"ba\"};\n";
        std::string path = FileWith(workFolder, "decoy.xpm", text);

        SetDrawMode(DRAW_RECTANGLE);
        auto* w = dynamic_cast<ColourBitmapWindow*>(LoadGraphicFile(path.c_str()));
        ASSERT_NE(nullptr, w);
        ASSERT_EQ(2, w->width);
        ASSERT_EQ(2, w->height);
        EXPECT_EQ(255, w->rgbRows[0][0].red);
        EXPECT_EQ(255, w->rgbRows[0][1].blue);
        EXPECT_EQ(255, w->StorePixel(0, 0)[0]);
        EXPECT_EQ(255, w->StorePixel(1, 0)[2]);
        EXPECT_EQ(255, w->StorePixel(0, 1)[2]);

        // A rectangle as large as the other reading is cut at the rows.
        w->canvas->SetRectangle(0, 0, 39, 39);
        ASSERT_TRUE(SendCommand(M_EDIT_CLIP));
        auto* clip = dynamic_cast<ColourBitmapWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, clip);
        ASSERT_NE(w, clip);
        EXPECT_EQ(2, clip->width);
        EXPECT_EQ(2, clip->height);
        EXPECT_EQ(255, clip->rgbRows[1][1].red);
        EXPECT_EQ(255, clip->StorePixel(0, 1)[2]);
        Close(clip);
        Close(w);
    });
}

TEST_F(PictureWindows, GifsAreCheckedBeforeTheToolkitDecodesThem)
{
    Run([&] {
        auto ramp = [](int x, int y) { return 3 * x + 5 * y; };
        const std::string whole = Gif(80, 80, ramp);
        const struct {
            const char* name;
            std::string bytes;
        } refused[] = {
            {"cut.gif", whole.substr(0, 5000)},
            {"claim.gif", GifClaimingLargePicture()},
            {"padded claim.gif", GifClaimingLargePicture(36798)},
            {"short data.gif", Gif(80, 80, ramp, "", 80 * 80 - 1)},
        };
        for (const auto& r : refused) {
            std::string path = FileWith(workFolder, r.name, r.bytes);
            ScriptMessageBox(MSG_ERROR, path.c_str(), "Invalid Graphic File Encountered", ANSWER_OK);
            // Each one must raise the box and give no window, without the toolkit decoding the
            // file.
            EXPECT_EQ(nullptr, LoadGraphicFile(path.c_str())) << r.name;
            EXPECT_EQ(0u, PendingScriptedBoxes()) << r.name;
        }

        std::string path = FileWith(workFolder, "whole.gif", whole);
        auto* w = dynamic_cast<ColourBitmapWindow*>(LoadGraphicFile(path.c_str()));
        ASSERT_NE(nullptr, w);
        ASSERT_EQ(80, w->width);
        ASSERT_EQ(80, w->height);
        // The first, a middle and the last row and column are sampled, each against the colour the
        // generator gave the ramp's low byte.
        for (int y : {0, 41, 79})
            for (int x : {0, 17, 79}) {
                unsigned char r, g, b;
                GifColour(ramp(x, y) & 0xFF, &r, &g, &b);
                EXPECT_EQ(r, w->rgbRows[y][x].red) << x << "," << y;
                EXPECT_EQ(g, w->rgbRows[y][x].green) << x << "," << y;
                EXPECT_EQ(b, w->StorePixel(x, y)[2]) << x << "," << y;
            }
        Close(w);

        // True LZW data decode in the toolkit to the picture coded.
        path = FileWith(workFolder, "runs.gif", GifOfRuns(90, 70));
        auto* runs = dynamic_cast<ColourBitmapWindow*>(LoadGraphicFile(path.c_str()));
        ASSERT_NE(nullptr, runs);
        ASSERT_EQ(90, runs->width);
        ASSERT_EQ(70, runs->height);
        // Every pixel of the LZW picture is compared and the mismatches are counted, so one
        // failure reports the total.
        int wrong = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x) {
                unsigned char r, g, b;
                GifColour(GifRunPixel(x, y), &r, &g, &b);
                const RgbPixel& p = runs->rgbRows[y][x];
                wrong += p.red != r || p.green != g || p.blue != b;
            }
        EXPECT_EQ(0, wrong);
        Close(runs);
    });
}

TEST_F(PictureWindows, AKnownFieldOnTheScreen)
{
    Run([&] {
        ByteField image = Ramp(64, 32);
        ByteField display = image.Stretch(0, 255);
        // The check compares against this copy, taken before display is handed to the window.
        ByteField shown = display.Copy();
        DataBitmapWindow* w = new DataBitmapWindow(image, display, (workFolder + "/screen.img").c_str(),
                                                   theBuiltinPalettes(PALETTE_JET));
        w->Show(true);
        const unsigned char* jet = theBuiltinPalettes(PALETTE_JET);
        std::string mismatch = AwaitScreen(
            w->frame, w->canvas, 64, 32, "/tmp/fenk-picture-window.png",
            [&](int x, int y, int red, int green, int blue) {
                int v = shown.rows[y][x];
                return red == jet[1 + v] && green == jet[257 + v] && blue == jet[513 + v];
            });
        EXPECT_EQ("", mismatch);
        Close(w);
    });
}

TEST_F(PictureWindows, DrawingModeCommandsAndStatusTexts)
{
    Run([&] {
        MainFrame* main = theMainWindow->frame;
        SendCommand(M_DRAW_LINE);
        // Drawing modes are exclusive: choosing Line clears Rectangle, both in theDrawModes and in
        // the menu's check marks.
        EXPECT_EQ(1, theDrawModes[DRAW_LINE]);
        EXPECT_EQ(0, theDrawModes[DRAW_RECTANGLE]);
        EXPECT_TRUE(theMainWindow->menuBar->IsChecked(M_DRAW_LINE));
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(M_DRAW_RECTANGLE));
        SendCommand(M_DRAW_RECTANGLE);
        EXPECT_TRUE(theMainWindow->menuBar->IsChecked(M_DRAW_RECTANGLE));

        DataBitmapWindow* w = ImageWindow(100, 60, (workFolder + "/t.img").c_str());
        auto field = [main](int i) { return std::string(main->GetStatusBar()->GetStatusText(i).utf8_str()); };
        Click(w->canvas, 10, 10);
        Move(w->canvas, 40, 25);
        Click(w->canvas, 40, 25);
        // The centre is ((10 + 40) / 2, (10 + 25) / 2) = (25, 17) in whole pixels, and the size is
        // 31 by 16.
        EXPECT_EQ("[10:10] [40:25]    [25:17] 31x16", field(1));
        // The image window's canvas adds its mode and pen label and the
        // image value under the cursor.
        EXPECT_EQ("100x60  R  S13", field(2));
        // The value under the cursor is the ramp's 3 * 40 + 5 * 25 = 245.
        EXPECT_EQ("(40:25)  245", field(3));

        SendCommand(M_DRAW_LINE);
        Click(w->canvas, 50, 5);
        Move(w->canvas, 20, 15);
        Click(w->canvas, 20, 15);
        // The ends in the order clicked, the centre (35, 10) and the 31 x 11 box they span.
        EXPECT_EQ("(50:5) (20:15)    (35:10) 31x11", field(1));

        SendCommand(M_DRAW_CROSSHAIRS);
        Click(w->canvas, 7, 8);
        // The three-point record with the image values, newest first.
        EXPECT_EQ("[7:8, 61]  [0:0, 0]  [0:0, 0]", field(1));
        // Without values in the record the crosshair shows its own value.
        w->canvas->threePoints[0].value = DBL_MAX;
        // With DBL_MAX in the newest entry, field 1 shows the crosshair with markValue instead; an
        // invalid value reads Invalid.
        w->canvas->markValue = theInvalidValue;
        w->canvas->ShowPosition(INT_MIN, INT_MIN);
        EXPECT_EQ("[7:8]  Invalid", field(1));
        w->canvas->markValue = 2.5;
        w->canvas->mouseValue = thePlusInfinity;
        w->canvas->ShowPosition(3, 4);
        EXPECT_EQ("[7:8]  2.5", field(1));
        // An infinite value under the cursor reads +Infinity.
        EXPECT_EQ("(3:4)  +Infinity", field(3));
        SendCommand(M_DRAW_RECTANGLE);
        Close(w);
    });
}
