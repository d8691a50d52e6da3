/*
 * Keeps one window's values in up to three fields (image bytes, 2D double data, display bytes),
 * and Kind derives the window kind from which of them are set. Each constructor first fills the
 * fields, then CreateFrame sets the display range and builds frame and canvas, then SetName picks
 * the title prefix and default extension by kind; that order matters because both read Kind.
 * SaveFile, RemapImage and RemapData also branch on Kind. RecreateBitmap rebuilds the canvas
 * around a resize, and LoadGraphicFile opens a graphic file and builds the window that fits its
 * rows.
 */
#include "imaging/databitmap.h"

#include "app/colourbitmap.h"
#include "app/commondialogs.h"
#include "app/graphicfiles.h"
#include "data/arrays.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "base/paths.h"
#include "data/pictures.h"
#include "base/shell.h"
#include "imaging/hookswindow.h"

#include <wx/utils.h>

#include <cctype>
#include <cmath>
#include <cstring>

wxIMPLEMENT_CLASS(DataBitmapWindow, BitmapWindow);

// The display goes to the base window; the image is taken even when the base failed, and such a
// window gets no frame or name, so callers such as Made in the command handler delete it.
DataBitmapWindow::DataBitmapWindow(ByteField& img, ByteField& display, const char* name,
                                   const unsigned char* pal)
    : BitmapWindow(display, pal, nullptr)
{
    image = img;
    if (!ok)
        return;
    CreateFrame();
    SetName(name, false);
}

DataBitmapWindow::DataBitmapWindow(DoubleField& values, ByteField& display, const char* name,
                                   const unsigned char* pal)
    : BitmapWindow(display, pal, nullptr)
{
    data = values;
    if (!ok)
        return;
    CreateFrame();
    SetName(name, false);
}

// The base takes the area x, y, w by h of the source; the display and palette given here then
// replace what it set, and the source's selection is drawn shifted into the new window.
DataBitmapWindow::DataBitmapWindow(ByteField& img, ByteField& display, BitmapWindow* source, int x,
                                   int y, int w, int h, const char* name, const unsigned char* pal)
    : BitmapWindow(source, x, y, w, h)
{
    image = img;
    displayBytes = display;
    Palette::Copy(palette, pal);
    if (!ok)
        return;
    CreateFrame();
    DrawSourceSelection(source, x, y);
    SetName(name, false);
}

DataBitmapWindow::DataBitmapWindow(DoubleField& values, ByteField& display, BitmapWindow* source,
                                   int x, int y, int w, int h, const char* name,
                                   const unsigned char* pal)
    : BitmapWindow(source, x, y, w, h)
{
    data = values;
    displayBytes = display;
    Palette::Copy(palette, pal);
    if (!ok)
        return;
    CreateFrame();
    DrawSourceSelection(source, x, y);
    SetName(name, false);
}

// Each arming global that still points at this window is cleared, so an armed add, subtract or
// copy cannot later reach freed memory.
DataBitmapWindow::~DataBitmapWindow()
{
    // A pending two-window operation must not complete on a deleted window.
    for (DataBitmapWindow** source : {&theSubtractSource, &theAddSource, &theMultiplySource,
                                      &theDivideSource, &theInsertSource, &theMaskCopySource,
                                      &thePaletteCopySource})
        if (*source == this)
            *source = nullptr;
    // At Exit the source may go before its Hooks window.
    if (hooksWindow)
        hooksWindow->ForgetSource();
}

// The order decides the kind: no display is an error whatever else is set, image and data together
// make a step function, and a display alone is a picture.
int DataBitmapWindow::Kind() const
{
    bool hasImage = image.IsOk(), hasData = data.IsOk(), hasDisplay = displayBytes.IsOk();
    if (!hasDisplay)
        return DBW_ERROR;
    if (hasImage && hasData)
        return DBW_STEP_FUNCTION;
    if (hasImage)
        return DBW_IMAGE;
    if (hasData)
        return DBW_DATA;
    return DBW_PICTURE;
}

void DataBitmapWindow::CreateFrame()
{
    // Only 2D data sets a range here: frequency data gets display type 2 and its spectrum range,
    // phase mod 2pi the fixed range -pi..pi, any other kind its own minimum and maximum.
    if (data.IsOk()) {
        if (data.kind == KIND_FREQUENCY) {
            displayType = 2;
            data.SpectrumRange(&displayMin, &displayMax, 1);
        } else if (data.kind == KIND_PHASE_MOD_2PI) {
            displayMin = -M_PI;
            displayMax = M_PI;
        } else {
            displayMin = data.Min();
            displayMax = data.Max();
        }
    }
    // The canvas needs the frame as its parent, so the frame is made first.
    auto* f = new DataBitmapFrame(this);
    frame = f;
    canvas = new DataBitmapCanvas(f, this);
    Layout(true);
}

void DataBitmapWindow::DrawSourceSelection(BitmapWindow* source, int x, int y)
{
    BitmapCanvas* from = source ? source->canvas : nullptr;
    if (!from || !canvas)
        return;
    int x0, y0, x1, y1;
    IntField& list = from->GetPointList();
    if (!list.IsEmpty()) {
        for (int i = 0; i < list.height; ++i)
            canvas->DrawLine(list.rows[i][0] - x, list.rows[i][1] - y,
                             list.rows[(i + 1) % list.height][0] - x,
                             list.rows[(i + 1) % list.height][1] - y);
    } else if (from->GetLine(&x0, &y0, &x1, &y1)) {
        canvas->DrawLine(x0 - x, y0 - y, x1 - x, y1 - y);
    } else if (from->GetRectangle(&x0, &y0, &x1, &y1)) {
        canvas->DrawSelectionRectangle(x0 - x, y0 - y, x1 - x, y1 - y);
    } else if (from->GetCrosshair(&x0, &y0)) {
        canvas->DrawPoint(x0 - x, y0 - y);
    }
    canvas->curX0 = canvas->curY0 = canvas->curX1 = canvas->curY1 = -1;
}

void DataBitmapWindow::SetName(const char* name, bool replaceExtension)
{
    // Frequency, mod 2pi, phase and reconstruction data, image and picture windows each get their
    // own extension; plain 2D data ".bin", other data kinds ".dat", and a step function, like a
    // picture, ".bmp".
    switch (Kind()) {
    case DBW_DATA:
        switch (data.kind) {
        case KIND_FREQUENCY:
            titlePrefix = "Frequency:  ", defaultExtension = ".frq";
            break;
        case KIND_PHASE_MOD_2PI:
            titlePrefix = "Phase Mod 2Pi:  ", defaultExtension = ".m2p";
            break;
        case KIND_PHASE:
            titlePrefix = "Phase:  ", defaultExtension = ".pha";
            break;
        case KIND_TOMO_RECONSTRUCTION:
            titlePrefix = "Reconstruction:  ", defaultExtension = ".tor";
            break;
        case KIND_2D_DATA:
            titlePrefix = "2D-Data:  ", defaultExtension = ".bin";
            break;
        default:
            titlePrefix = "2D-Data:  ", defaultExtension = ".dat";
        }
        break;
    case DBW_IMAGE:
        titlePrefix = "Image:  ", defaultExtension = ".img";
        break;
    case DBW_PICTURE:
        titlePrefix = "256 Colour Picture:  ", defaultExtension = ".bmp";
        break;
    case DBW_STEP_FUNCTION:
        titlePrefix = "Step Function:  ", defaultExtension = ".bmp";
        break;
    default:
        titlePrefix = "Error:  ", defaultExtension = ".XXX";
    }
    ChildWindow::SetName(name, replaceExtension);
}

const char* DataBitmapWindow::GetFileFilter()
{
    switch (Kind()) {
    case DBW_IMAGE:
        return ImageFileFilter();
    case DBW_DATA:
        return SaveFileFilter(data.kind);
    case DBW_PICTURE:
        return PaletteBitmapSaveFilter();
    case DBW_STEP_FUNCTION:
        return PaletteBitmapFileFilter();
    default:
        return nullptr;
    }
}

namespace {

// The value format asked for an ASCII body, kept as the field's format.
template <class Field>
const char* AskFormat(Field& field, const char* caption)
{
    // A cancelled box returns null and leaves the field's format unchanged; either way the format
    // now held by the field is returned.
    char* answer = ThisGetTextFromUser(nullptr, "Please Enter the C-Format String how the Ascii Data should be Saved",
                                       caption, field.GetFormat(), 1);
    if (answer)
        field.SetFormat(answer);
    return field.GetFormat();
}

} // namespace

bool DataBitmapWindow::CanSave()
{
    // Files named with the xpm or gif extension are not written back.
    std::string ext = LowerExtension(fileName.data);
    return ext != "xpm" && ext != "gif";
}

// Returns 0 when nothing was written or the extension does not fit the kind, 1 for the raw ASCII
// and raw binary forms, 2 for the other forms; on success the window takes the given name with its
// extension kept.
int DataBitmapWindow::SaveFile(FILE* file, const char* name)
{
    wxBusyCursor busy;
    std::string ext = LowerExtension(name);
    int result = 0;
    switch (Kind()) {
    case DBW_IMAGE: {
        struct { const char* ext; int code; int result; } table[] = {
            {"bmp", FILE_BMP | FILE_BINARY, 2},
            {"pic", FILE_ITEX | FILE_GREY_IMAGE | FILE_BINARY, 2},
            {"dat", FILE_GREY_IMAGE | FILE_ASCII, 2},
            {"aim", FILE_GREY_IMAGE | FILE_RAW_ASCII, 1},
            {"img", FILE_GREY_IMAGE | FILE_BINARY, 2},
            {"bim", FILE_GREY_IMAGE | FILE_RAW_BINARY, 1},
        };
        for (auto& row : table) {
            if (ext != row.ext)
                continue;
            // Only the ASCII rows ask for a value format and use the ASCII delimiter; the binary
            // rows write with "%d" and a space.
            bool ascii = row.code & (FILE_ASCII | FILE_RAW_ASCII);
            const char* format = ascii ? AskFormat(image, "Saving Image") : "%d";
            if (image.Write(file, row.code, format, ascii ? theAsciiDelimiter : ' '))
                result = row.result;
        }
        break;
    }
    case DBW_PICTURE:
        if (ext == "bmp" && WriteBmp8(file, displayBytes, palette))
            result = 2;
        break;
    case DBW_STEP_FUNCTION:
        // A step function writes its image bytes, not its display, as the bitmap's pixels.
        if (ext == "bmp" && WriteBmp8(file, image, palette))
            result = 2;
        break;
    case DBW_DATA:
        if (ext == "dat") {
            const char* format = AskFormat(data, "Saving 2D-Data");
            if (data.Write(file, FILE_ASCII, format, theAsciiDelimiter, ""))
                result = 2;
        } else if (ext == "asc") {
            const char* format = AskFormat(data, "Saving 2D-Data");
            // The raw ASCII form is the only one that passes the invalid-value substitute; the
            // other writes pass an empty string.
            if (data.Write(file, FILE_RAW_ASCII, format, theAsciiDelimiter, theInvalidSubstitute.data))
                result = 1;
        } else if (ext == "pha" || ext == "m2p" || ext == "frq" || ext == "tor" || ext == "bin") {
            if (data.Write(file, FILE_BINARY, "%.6g", ' ', ""))
                result = 2;
        } else if (ext == "b2d") {
            if (data.Write(file, FILE_RAW_BINARY, "%.6g", ' ', ""))
                result = 1;
        } else if (ext == "bmp") {
            if (WriteBmp8(file, displayBytes, palette))
                result = 2;
        }
        break;
    default:
        break;
    }
    if (result)
        SetName(name, false);
    return result;
}

void DataBitmapWindow::RecreateBitmap(bool resize)
{
    CanvasSettings kept;
    // The canvas is rebuilt only when the size changes, the window is not sized, and a canvas
    // exists; its settings are kept, lines toggled before it is destroyed and again on the new
    // one, and the sizer is cleared so the base can build the new bitmap without the old canvas.
    bool rebuild = resize && !sized && canvas;
    if (rebuild) {
        canvas->ToggleLines();
        canvas->GetSettings(&kept);
        canvas->Destroy();
        canvas = nullptr;
        if (frame)
            frame->SetSizer(nullptr);
    }
    BitmapWindow::RecreateBitmap(resize);
    if (rebuild && frame) {
        canvas = new DataBitmapCanvas(static_cast<DataBitmapFrame*>(frame), this);
        canvas->SetSettings(kept);
        canvas->ToggleLines();
        Layout(resize);
    }
}

void DataBitmapWindow::ReplaceDisplay(ByteField& display)
{
    // The mask is read from the old display's GREY_MARK pixels before the swap and painted onto
    // the new display; an empty new display leaves the old one and its mask in place.
    ByteArray mask = displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    if (!display.IsEmpty()) {
        displayBytes = display;
        if (!mask.IsEmpty())
            displayBytes.SetMasked(mask, GREY_MARK);
    }
}

void DataBitmapWindow::RemapImage(int savedFlag)
{
    if (Kind() != DBW_IMAGE)
        return;
    // The image bytes are stretched over displayMin..displayMax, each cut to int; savedFlag lets
    // the caller keep or clear the unsaved mark.
    ByteField display = image.Stretch(int(displayMin), int(displayMax));
    ReplaceDisplay(display);
    RecreateBitmap(false);
    saved = savedFlag;
}

void DataBitmapWindow::RemapData(int savedFlag)
{
    // Frequency data and windows that are not plain 2D data are left untouched.
    if (Kind() != DBW_DATA || data.kind == KIND_FREQUENCY)
        return;
    ByteField display = data.ToImage(displayType, displayMin, displayMax, spectrumOption ? 1 : -1);
    ReplaceDisplay(display);
    RecreateBitmap(false);
    saved = savedFlag;
}

BitmapWindow* LoadGraphicFile(const char* given)
{
    // The open box may give a new name through this pointer; it is copied into path before the
    // file is closed, and the rows are read again by that path.
    char* name = given ? const_cast<char*>(given) : nullptr;
    FILE* file = ThisFileOpen(nullptr, &name, &theGraphicFilterIndex, GraphicFileFilter(), "rb", nullptr);
    if (!file)
        return nullptr;
    NewString path;
    path = StrDupReserve(name, 0);
    int kind = ThisFileKindOfOpen(file);
    fclose(file);
    unsigned char pal[PALETTE_SIZE];
    wxBusyCursor busy;
    int w = 0, h = 0;
    BitmapWindow* window = nullptr;
    bool greyRows = false;
    // greyRows tells grey-value rows, which make an image window with the grey palette, from
    // palette rows, which make a picture window with the file's palette.
    PictureRows rows = ReadGraphicRows(path.data, kind, &w, &h, &greyRows, pal);
    if ((kind & FILE_GIF) == FILE_GIF)
        window = new (std::nothrow) ColourBitmapWindow(path.data, wxBITMAP_TYPE_GIF);
    if (rows.bytes) {
        ByteField picture(rows.bytes, w, h);
        if (greyRows) {
            ByteField display = picture.Stretch(0, 255);
            if (!picture.IsEmpty() && !display.IsEmpty())
                window = new (std::nothrow)
                    DataBitmapWindow(picture, display, path.data, theBuiltinPalettes(PALETTE_GREY));
        } else if (!picture.IsEmpty()) {
            ByteField none;
            window = new (std::nothrow) DataBitmapWindow(none, picture, path.data, pal);
        }
    } else if (rows.colours) {
        window = new (std::nothrow) ColourBitmapWindow(path.data, rows.colours, w, h);
        // When the colour window cannot be allocated, the colour rows it would have owned are
        // freed here.
        if (!window)
            tFreeMatrix(rows.colours);
    }
    // Every failure, whether no rows, an allocation or a window that did not build, ends in the
    // one message box and a null result.
    if (!window || !window->IsOk()) {
        ThisMessageBox(nullptr, "Invalid Graphic File Encountered", path.data, MSG_ERROR);
        delete window;
        return nullptr;
    }
    return window;
}
