/*
 * Makes the picture windows and their frames. Each constructor fills an RGB backing store through
 * AttachBitmap, which then builds the toolkit bitmap and a memory context over it. FlushStore
 * later copies changed rectangles of the store to that context and to the canvas. Globals shared
 * by all windows are the drawing-mode flags copied into each new window, theSelectionSource (the
 * window waiting for a selection, cleared when it is destroyed) and the mask dialog's last answer.
 * BitmapFrame sets up the menus on activation and handles Copy, Copy Selection and Refresh for its
 * picture.
 */
#include "app/bitmapwindow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/graphicfiles.h"
#include "app/waitingmark.h"
#include "app/menus.h"
#include "app/bitmap/thisbitmap.h"
#include "base/preferences.h"
#include "base/shell.h"

#include <wx/clipbrd.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <new>

int theDrawModes[DRAW_MODE_COUNT] = {0, 1, 0, 0, 0};
BitmapWindow* theSelectionSource = nullptr;
int theMaskModeChoice = 0;
int theGraphicFilterIndex = 0;

// A mode outside 0 to DRAW_MODE_COUNT - 1 clears every flag; SetDrawMode(DRAW_POLYGON) leaves {0,
// 0, 0, 1, 0}.
void SetDrawMode(int mode)
{
    for (int i = 0; i < DRAW_MODE_COUNT; ++i)
        theDrawModes[i] = i == mode;
}

wxIMPLEMENT_CLASS(BitmapWindow, ChildWindow);

// A window's drawing mode is fixed when it is made; SyncDrawMode brings it
// in line with a later global choice.
void BitmapWindow::CopyDrawModes()
{
    drawLine = theDrawModes[DRAW_LINE];
    drawRectangle = theDrawModes[DRAW_RECTANGLE];
    drawCrosshair = theDrawModes[DRAW_CROSSHAIR];
    drawPolygon = theDrawModes[DRAW_POLYGON];
    drawPoints = theDrawModes[DRAW_POINTS];
}

BitmapWindow::BitmapWindow(const char* fileName, wxBitmapType type) : ChildWindow(nullptr)
{
    CopyDrawModes();
    Palette::Init(palette);
    wxBusyCursor busy;
    wxImage image;
    if (!LoadToolkitPicture(fileName, type, image)) {
        ok = false;
        return;
    }
    // The image is already 3 bytes per pixel, row after row, like the store, so one copy of 3 * w
    // * h bytes fills it; the lambda runs inside AttachBitmap, while image is still alive.
    AttachBitmap(image.GetWidth(), image.GetHeight(), [&image](unsigned char* rgb) {
        memcpy(rgb, image.GetData(), 3 * size_t(image.GetWidth()) * size_t(image.GetHeight()));
        // The decoded copy goes before the bitmap is drawn.
        image.Destroy();
    });
}

BitmapWindow::BitmapWindow(RgbPixel* const* rows, int w, int h) : ChildWindow(nullptr)
{
    CopyDrawModes();
    Palette::Init(palette);
    wxBusyCursor busy;
    // Without rows, or with a size beyond the field limits, the window stays not ok with an empty
    // store.
    if (!rows || !BaseField::IsValidSize(w, h)) {
        ok = false;
        return;
    }
    // Row y goes to byte offset 3 * y * w; each rows[y] must hold w pixels.
    AttachBitmap(w, h, [rows, w, h](unsigned char* rgb) {
        for (int y = 0; y < h; ++y)
            memcpy(rgb + 3 * size_t(y) * size_t(w), rows[y], 3 * size_t(w));
    });
}

BitmapWindow::BitmapWindow(ByteField& display, const unsigned char* source, ChildWindow* parent)
    : ChildWindow(parent)
{
    CopyDrawModes();
    displayBytes = display;
    Palette::Copy(palette, source);
    wxBusyCursor busy;
    if (!BuildBitmap()) {
        ThisMessageBox(nullptr, "Bitmap could not be Created.  Maximum Allowed Size Possibly Exceeded.",
                       "Internal Bitmap Error", MSG_WARNING);
        ok = false;
    }
}

BitmapWindow::BitmapWindow(BitmapWindow* source, int x, int y, int w, int h) : ChildWindow(nullptr)
{
    CopyDrawModes();
    Palette::Init(palette);
    // A region that reaches past the source would read outside its store:
    // only the part inside the source picture is copied.
    int x1 = std::min(x + w, source ? source->width : 0), y1 = std::min(y + h, source ? source->height : 0);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (!source || source->store.empty() || x1 <= x || y1 <= y) {
        ok = false;
        return;
    }
    AttachBitmap(x1 - x, y1 - y, [source, x, y, x1, y1](unsigned char* rgb) {
        for (int row = y; row < y1; ++row)
            memcpy(rgb + 3 * size_t(row - y) * size_t(x1 - x), source->StorePixel(x, row),
                   3 * size_t(x1 - x));
    });
}

bool BitmapWindow::BuildBitmap()
{
    const ByteField& display = displayBytes;
    if (display.IsEmpty())
        return false;
    // The rectangle's corners are inclusive, so the whole display image is mapped through the
    // palette into the store.
    return AttachBitmap(display.width, display.height, [this, &display](unsigned char* rgb) {
        MapThroughPalette(palette, display, PixelRect{0, 0, display.width - 1, display.height - 1}, rgb);
    });
}

bool BitmapWindow::AttachBitmap(int w, int h, const std::function<void(unsigned char* rgb)>& colours)
{
    // The memory context must let go of the old bitmap, which is drawn from the store, before the
    // store is resized or freed.
    ReleaseBitmap();
    // A width or height of zero or less gives zero bytes, hence an empty store and a false result.
    const size_t bytes = w > 0 && h > 0 ? 3 * size_t(w) * size_t(h) : 0;
    // A picture of the same size is drawn into the store it already has;
    // any other size gives the old store back before the new one is taken.
    if (store.size() != bytes)
        std::vector<unsigned char>().swap(store);
    // A failed allocation leaves an empty store instead of an exception, so the window turns not
    // ok.
    try {
        store.resize(bytes);
    } catch (const std::bad_alloc&) {
        std::vector<unsigned char>().swap(store);
    }
    if (store.empty()) {
        ok = false;
        return false;
    }
    // The colours are written before the bitmap exists, so the bitmap is made from the filled
    // store.
    colours(store.data());
    bitmap = new (std::nothrow) ThisBitmap(store.data(), w, h);
    if (!bitmap || !bitmap->IsOk()) {
        ReleaseBitmap();
        std::vector<unsigned char>().swap(store);
        ok = false;
        return false;
    }
    // Width and height change only on success; on failure they keep the previous picture's size.
    width = w;
    height = h;
    memoryDC = new wxMemoryDC(*bitmap);
    return true;
}

void BitmapWindow::ReleaseBitmap()
{
    // The bitmap is deselected before the context and then the bitmap are deleted.
    if (memoryDC)
        memoryDC->SelectObject(wxNullBitmap);
    delete memoryDC;
    delete bitmap;
    memoryDC = nullptr;
    bitmap = nullptr;
}

BitmapWindow::~BitmapWindow()
{
    // Clears the global so that no waiting selection points at a destroyed window.
    if (theSelectionSource == this)
        theSelectionSource = nullptr;
    ReleaseBitmap();
}

// Flags are checked in a fixed order, so with several set the first wins; none set gives the
// rectangle mode.
int BitmapWindow::DrawMode() const
{
    if (drawLine)
        return DRAW_LINE;
    if (drawCrosshair)
        return DRAW_CROSSHAIR;
    if (drawPolygon)
        return DRAW_POLYGON;
    if (drawPoints)
        return DRAW_POINTS;
    return DRAW_RECTANGLE;
}

void BitmapWindow::FlushStore(int x0, int y0, int x1, int y1)
{
    // Corners are inclusive and clipped to the picture: on a 100 x 50 picture, (-3, 0, 120, 9)
    // becomes columns 0..99 and rows 0..9, a 100 x 10 block drawn with a row stride of 300 bytes.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    if (x1 < x0 || y1 < y0 || store.empty())
        return;
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (memoryDC)
        DrawColours(*memoryDC, StorePixel(x0, y0), 3 * size_t(width), x0, y0, w, h);
    if (canvas) {
        // The canvas rectangle is moved by the scroll offset and refreshed without erasing.
        wxPoint p = canvas->CalcScrolledPosition(wxPoint(x0, y0));
        canvas->RefreshRect(wxRect(p.x, p.y, w, h), false);
    }
}

wxImage BitmapWindow::StoreImage() const
{
    wxImage image(width, height, false);
    if (image.IsOk() && !store.empty())
        memcpy(image.GetData(), store.data(), store.size());
    return image;
}

void BitmapWindow::Layout(bool resize)
{
    if (!canvas || !frame)
        return;
    // The sizer is made on the first call only; later calls reuse it.
    if (!frame->GetSizer()) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
    }
    if (resize) {
        // A sized window fits its client area to the picture within the frame's limits; otherwise
        // only the scrollbars are set.
        if (sized)
            frame->SetClientSizeLimited(width, height);
        else
            canvas->SetMyScrollbars();
    }
    frame->Layout();
}

void BitmapWindow::RecreateBitmap(bool resize)
{
    // The XOR selection is taken off the old store before it goes, then drawn again on the new
    // one.
    if (canvas)
        canvas->HideLinesForRebuild();
    ReleaseBitmap();
    bool built = BuildBitmap();
    ok = true;
    if (!built) {
        ReleaseBitmap();
        store.clear();
        ProtocolPrintf("\n Bitmap creation error");
        return;
    }
    if (canvas) {
        canvas->ShowLinesAfterRebuild();
        // The virtual size follows the picture so the scrollbars cover all of it.
        canvas->SetVirtualSize(width, height);
    }
    Layout(resize);
    if (canvas)
        canvas->Refresh(false);
}

bool BitmapWindow::GetMaskArea(int* x0, int* y0, int* x1, int* y1)
{
    if (PreferenceChecked(PREF_MASK_IN_SELECTION) && canvas) {
        int a, b, c, d;
        canvas->GetRectangle(&a, &b, &c, &d);
        // Only a rectangle with all four corners set offers the choice; theMaskModeChoice keeps
        // the answer for the next time.
        if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
            char first[] = "Apply Mask Operation to SELECTED Area Only";
            char second[] = "Apply Mask Operation to WHOLE Image/2D-Data";
            char* choices[] = {first, second};
            int choice = ThisGetRadioChoice(frame, "Mask", "Mask Mode", 2, choices, &theMaskModeChoice, 1, 2);
            // A cancelled dialog gives false and leaves the four ints untouched.
            if (choice < 0)
                return false;
            if (choice == 0) {
                *x0 = a, *y0 = b, *x1 = c, *y1 = d;
                return true;
            }
        }
    }
    *x0 = 0, *y0 = 0, *x1 = width - 1, *y1 = height - 1;
    return true;
}

// ---- BitmapFrame ----------------------------------------------------------

BitmapFrame::BitmapFrame(BitmapWindow* window)
    : ChildFrame(window, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
    // The base constructor's call reaches only ChildFrame::OnActivate, so this call sets up the
    // picture window's own menu items.
    OnActivate(true);
}

int BitmapFrame::GetPictureWidth() const { return Picture()->width; }
int BitmapFrame::GetPictureHeight() const { return Picture()->height; }

void BitmapFrame::OnActivate(bool active)
{
    ChildFrame::OnActivate(active);
    if (active) {
        if (menuBar) {
            // The Copy Selection mark shows whether this picture is the window waiting for a
            // selection; the Edit menu is disabled except for the listed items.
            menuBar->Check(M_EDIT_COPY_SELECTION, theSelectionSource == Picture());
            menuBar->DisableItems(M_EDIT);
            for (int id : {M_EDIT_COPY, M_DRAW_SELECTION_BY_COORDINATES, M_EDIT_CLIP,
                           M_EDIT_COPY_SELECTION})
                menuBar->EnableItems(id);
            menuBar->DisableItems(M_VIEW);
            menuBar->EnableItems(M_VIEW_REFRESH);
        }
    } else if (Picture()->canvas && Picture()->canvas->HasCapture()) {
        Picture()->canvas->ReleaseMouse();
    }
}

bool BitmapFrame::HandlesCommand(int id) const
{
    return id == M_EDIT_COPY || id == M_EDIT_COPY_SELECTION || id == M_VIEW_REFRESH ||
           ChildFrame::HandlesCommand(id);
}

void BitmapFrame::OnMenuCommand(int id)
{
    BitmapWindow* picture = Picture();
    switch (id) {
    case M_EDIT_COPY:
        // The store holds the selection XOR-ed in: the clipboard gets the
        // picture without it.
        if (picture->canvas)
            picture->canvas->ToggleLines();
        if (wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(picture->StoreImage())));
            wxTheClipboard->Close();
        }
        if (picture->canvas)
            picture->canvas->ToggleLines();
        break;
    case M_EDIT_COPY_SELECTION:
        // Choosing it again on the waiting window cancels the wait; from another window, that
        // window takes over.
        theSelectionSource = theSelectionSource == picture ? nullptr : picture;
        ShowWaiting(*this, M_EDIT_COPY_SELECTION, theSelectionSource == picture,
                    "Click on Window from which to get the Selection");
        break;
    case M_VIEW_REFRESH:
        // Redraws the whole picture from the store onto the memory context and the screen.
        picture->FlushStore(0, 0, picture->width - 1, picture->height - 1);
        break;
    default:
        ChildFrame::OnMenuCommand(id);
    }
}
