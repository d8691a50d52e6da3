// The completion of the two-window operations: a command armed one in a
// window (imaging/arming.cpp); a left click in a second, compatible window
// carries it out, the armed window being the target and the clicked one
// the second operand.
#include "imaging/command.h"

#include "app/app.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "dialogs/pointdialogs.h"

#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace {

bool IsImage(const DataBitmapWindow& w) { return w.Kind() == DBW_IMAGE; }
bool IsPicture(const DataBitmapWindow& w) { return w.Kind() == DBW_PICTURE; }
bool IsPlainData(const DataBitmapWindow& w)
{
    return w.Kind() == DBW_DATA && w.data.kind != KIND_FREQUENCY;
}
bool SameSize(const DataBitmapWindow& a, const DataBitmapWindow& b)
{
    return a.width == b.width && a.height == b.height;
}

// The reason a click cannot complete the operation, or null when it can.
// An empty reason refuses without a word.
using Check = const char* (*)(const DataBitmapWindow& clicked, const DataBitmapWindow& armed);
// Carries the operation out; the new window it made, if any (not shown).
using Run = DataBitmapWindow* (*)(DataBitmapCanvas& canvas, DataBitmapWindow& clicked,
                                  DataBitmapWindow& armed);

struct Operation {
    DataBitmapWindow** source;
    int id;
    const char* request;  // over the armed window
    const char* hint;     // over a window where a click would work
    Check check;
    Run run;
};

const char* CheckSubtract(const DataBitmapWindow& c, const DataBitmapWindow& a)
{
    if (!(IsImage(c) && IsImage(a)) && !(IsPlainData(c) && IsPlainData(a)))
        return "Cannot Subtract this Image/2D-Data because of Different Type";
    if (!SameSize(c, a))
        return "Cannot Subtract this Image/2D-Data because of Different Size";
    return nullptr;
}

template <const char* size, const char* invalid>
const char* CheckArithmetic(const DataBitmapWindow& c, const DataBitmapWindow& a)
{
    if (!SameSize(c, a))
        return size;
    if (!IsPlainData(c) || !IsPlainData(a))
        return invalid;
    return nullptr;
}
const char kAddSize[] = "Cannot Add this 2D-Data because of Different Size";
const char kAddInvalid[] = "Invalid Window Selected for Add";
const char kMultiplySize[] = "Cannot Multiply this 2D-Data because of Different Size";
const char kMultiplyInvalid[] = "Invalid Window Selected for Multiply";
const char kDivideSize[] = "Cannot Divide this 2D-Data because of Different Size";
const char kDivideInvalid[] = "Invalid Window Selected for Divide";

const char* CheckInsert(const DataBitmapWindow& c, const DataBitmapWindow& a)
{
    if ((IsImage(c) && IsImage(a)) || (IsPicture(c) && IsPicture(a)) ||
        (IsPlainData(c) && IsPlainData(a)))
        return nullptr;
    return "Cannot Insert this Image/Picture/2D-Data because of Different Type";
}

const char* CheckMaskCopy(const DataBitmapWindow& c, const DataBitmapWindow&)
{
    return c.Kind() == DBW_IMAGE || c.Kind() == DBW_DATA ? nullptr : "";
}

const char* CheckAny(const DataBitmapWindow&, const DataBitmapWindow&) { return nullptr; }

// Sends the arming id to the armed window's frame again, which disarms it.
void Disarm(DataBitmapWindow& armed, int id)
{
    if (armed.frame)
        armed.frame->OnMenuCommand(id);
}

// The folder of the armed window's file: a new window there is named
// "Noname" with the next number.
NewString& FolderOf(const DataBitmapWindow& armed, NewString& folder)
{
    folder = GetDirectory(armed.fileName.data);
    return folder;
}

DataBitmapWindow* NewDataWindow(DoubleField& data, ByteField& display, DataBitmapWindow& armed,
                                const unsigned char* palette)
{
    NewString folder;
    return new (std::nothrow)
        DataBitmapWindow(data, display, FolderOf(armed, folder).data, palette);
}

DataBitmapWindow* NewImageWindow(ByteField& image, ByteField& display, DataBitmapWindow& armed)
{
    NewString folder;
    return new (std::nothrow)
        DataBitmapWindow(image, display, FolderOf(armed, folder).data, armed.palette);
}

DataBitmapWindow* RunSubtract(DataBitmapCanvas&, DataBitmapWindow& c, DataBitmapWindow& a)
{
    Disarm(a, 2551);
    wxBusyCursor busy(wxHOURGLASS_CURSOR);
    if (IsImage(a)) {
        // Image values carry no sign: the difference is |a - b|.
        ByteField image = a.image.Copy();
        if (image.IsEmpty() || !image.AbsDifference(c.image))
            return nullptr;
        ByteField display = image.Stretch(0, 255);
        if (display.IsEmpty())
            return nullptr;
        return NewImageWindow(image, display, a);
    }
    DoubleField data = a.data.Copy();
    if (data.IsEmpty() || !data.Subtract(c.data))
        return nullptr;
    // A symmetric range keeps zero in the middle of the difference palette.
    double m = std::max(std::fabs(data.Min()), std::fabs(data.Max()));
    ByteField display = data.ToByteField(-m, m);
    if (display.IsEmpty())
        return nullptr;
    DataBitmapWindow* made = NewDataWindow(data, display, a, theBuiltinPalettes(PALETTE_DIFF));
    if (made) {
        made->displayMin = -m;
        made->displayMax = m;
    }
    return made;
}

template <bool (DoubleField::*combine)(const DoubleField&), int id>
DataBitmapWindow* RunArithmetic(DataBitmapCanvas&, DataBitmapWindow& c, DataBitmapWindow& a)
{
    Disarm(a, id);
    wxBusyCursor busy(wxHOURGLASS_CURSOR);
    DoubleField data = a.data.Copy();
    if (data.IsEmpty() || !(data.*combine)(c.data))
        return nullptr;
    ByteField display = data.ToByteField(theMinusInfinity, thePlusInfinity);
    if (display.IsEmpty())
        return nullptr;
    return NewDataWindow(data, display, a, a.palette);
}

// The changed display image or field of an insert goes into the armed
// window, or into a new window with the armed window's palette and range.
DataBitmapWindow* PlaceInsert(DataBitmapWindow& a, ByteField* image, DoubleField* data,
                              ByteField& display)
{
    if (image || data) {
        ByteArray mask = a.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
        if (!mask.IsEmpty())
            display.SetMasked(mask, GREY_MARK);
    }
    bool newWindow = image ? IsImageNewWindow() : data ? IsDataNewWindow() : true;
    if (!newWindow) {
        if (image)
            a.image = *image;
        else
            a.data = *data;
        a.displayBytes = display;
        a.saved = 0;
        a.RecreateBitmap(false);
        if (a.frame)
            a.frame->Activate();
        return nullptr;
    }
    DataBitmapWindow* made;
    if (image) {
        made = NewImageWindow(*image, display, a);
    } else if (data) {
        made = NewDataWindow(*data, display, a, a.palette);
    } else {
        ByteField none;
        made = NewImageWindow(none, display, a);
    }
    if (made) {
        made->displayMin = a.displayMin;
        made->displayMax = a.displayMax;
    }
    return made;
}

DataBitmapWindow* RunInsert(DataBitmapCanvas& canvas, DataBitmapWindow& c, DataBitmapWindow& a)
{
    int dx = -1, dy = -1, sx = -1, sy = -1, x1 = -1, y1 = -1;
    if (a.canvas)
        a.canvas->GetCrosshair(&dx, &dy);
    int w = -1, h = -1;
    if (canvas.GetRectangle(&sx, &sy, &x1, &y1))
        w = x1 - sx + 1, h = y1 - sy + 1;
    int mode = INSERT_WHOLE_AREA;
    bool picture = IsPicture(a);
    if (!InsertAreaDialog(c.frame, &dx, &dy, &sx, &sy, &w, &h, picture ? nullptr : &mode,
                          a.width - 1, a.height - 1, c.width - 1, c.height - 1)) {
        // The operation stays armed for another area.
        if (theInsertSource == &a && a.frame)
            a.frame->Activate();
        return nullptr;
    }
    // The armed window may have gone while the dialog was up.
    if (theInsertSource != &a)
        return nullptr;
    ByteArray mask;
    if (mode != INSERT_WHOLE_AREA)
        mask = c.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    wxBusyCursor busy(wxHOURGLASS_CURSOR);

    if (mode == INSERT_MASK_ONLY || mode == INSERT_INVERTED_MASK_ONLY) {
        // Only the mask: the armed display image is marked in place.
        a.displayBytes.PasteMasked(c.displayBytes, dx, dy, sx, sy, w, h, mask,
                                   mode == INSERT_MASK_ONLY ? 2 : 3);
        Disarm(a, 2552);
        a.RecreateBitmap(false);
        if (a.frame)
            a.frame->Activate();
        return nullptr;
    }
    // Byte masks copy the set bits with type 0; field masks with flag 0.
    int maskType = mode == INSERT_MASKED_VALUES ? 0 : 1;
    bool masked = mode != INSERT_WHOLE_AREA;
    if (IsImage(a)) {
        ByteField image = a.image.Copy();
        bool done = !image.IsEmpty() &&
                    (masked ? image.PasteMasked(c.image, dx, dy, sx, sy, w, h, mask, maskType)
                            : image.Paste(c.image, dx, dy, sx, sy, w, h));
        Disarm(a, 2552);
        if (!done)
            return nullptr;
        ByteField display = image.Stretch(int(a.displayMin), int(a.displayMax));
        if (display.IsEmpty())
            return nullptr;
        return PlaceInsert(a, &image, nullptr, display);
    }
    if (IsPlainData(a)) {
        DoubleField data = a.data.Copy();
        bool done = !data.IsEmpty() &&
                    (masked ? data.PasteMasked(c.data, dx, dy, sx, sy, w, h, mask, maskType)
                            : data.Paste(c.data, dx, dy, sx, sy, w, h));
        Disarm(a, 2552);
        if (!done)
            return nullptr;
        ByteField display = data.ToByteField(a.displayMin, a.displayMax);
        if (display.IsEmpty())
            return nullptr;
        return PlaceInsert(a, nullptr, &data, display);
    }
    ByteField display = a.displayBytes.Copy();
    bool done = !display.IsEmpty() && display.Paste(c.displayBytes, dx, dy, sx, sy, w, h);
    Disarm(a, 2552);
    if (!done)
        return nullptr;
    return PlaceInsert(a, nullptr, nullptr, display);
}

DataBitmapWindow* RunMaskCopy(DataBitmapCanvas&, DataBitmapWindow& c, DataBitmapWindow& a)
{
    int x = -1, y = -1;
    if (a.canvas)
        a.canvas->GetCrosshair(&x, &y);
    if (x < 0 || y < 0)
        x = 0, y = 0;
    {
        wxBusyCursor busy(wxHOURGLASS_CURSOR);
        ByteArray mask = c.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
        // Paste cuts the mask at the armed picture's right and bottom edges.
        if (!mask.IsEmpty())
            a.displayBytes.PasteMasked(c.displayBytes, x, y, 0, 0, c.width, c.height, mask, 2);
        a.RecreateBitmap(false);
    }
    Disarm(a, 24105);
    if (a.frame)
        a.frame->Activate();
    return nullptr;
}

DataBitmapWindow* RunPaletteCopy(DataBitmapCanvas&, DataBitmapWindow& c, DataBitmapWindow& a)
{
    {
        wxBusyCursor busy(wxHOURGLASS_CURSOR);
        Palette::Copy(a.palette, c.palette);
        a.displayMin = c.displayMin;
        a.displayMax = c.displayMax;
    }
    Disarm(a, 3530);
    // The window shows the copied palette and range as after its own
    // palette dialog.
    if (a.frame)
        a.frame->OnMenuCommand(13000);
    if (a.frame)
        a.frame->Activate();
    return nullptr;
}

// In the order in which the mouse road looks at them.
const Operation kOperations[] = {
    {&theSubtractSource, 2551, "Left Click on another Image/2D-Data you want to subtract",
     "Left Click on Image/2D-Data to Subtract", CheckSubtract, RunSubtract},
    {&theAddSource, 2251, "Left Click on another 2D-Data you want to Add",
     "Left Click on 2D-Data to Add", CheckArithmetic<kAddSize, kAddInvalid>,
     RunArithmetic<&DoubleField::Add, 2251>},
    {&theMultiplySource, 2252, "Left Click on another 2D-Data you want to Multiply",
     "Left Click on 2D-Data to Multiply", CheckArithmetic<kMultiplySize, kMultiplyInvalid>,
     RunArithmetic<&DoubleField::Multiply, 2252>},
    {&theDivideSource, 2253, "Left Click on another 2D-Data you want to Divide",
     "Click on 2D-Data to Divide", CheckArithmetic<kDivideSize, kDivideInvalid>,
     RunArithmetic<&DoubleField::Divide, 2253>},
    {&theInsertSource, 2552, "Left Click on another Image/Picture/2D-Data you want to Insert",
     "Left Click on Image/Picture/2D-Data to Insert", CheckInsert, RunInsert},
    {&theMaskCopySource, 24105, "Left Click on another Image/2D-Data from which to Copy Mask",
     "Left Click on Image/2D-Data to Copy Mask", CheckMaskCopy, RunMaskCopy},
    {&thePaletteCopySource, 3530, "Left Click on another Window from which to Copy Palette",
     "Left Click on Window to Copy Palette", CheckAny, RunPaletteCopy},
};

void SetCanvasCursor(DataBitmapCanvas& canvas, int cursor)
{
    if (!wxIsBusy() && theCursors[cursor])
        canvas.SetCursor(*theCursors[cursor]);
}

// A new window takes over the armed window's pen, scan and display
// settings and is shown; one that could not be made goes at once.
void ShowMade(DataBitmapWindow* made, const DataBitmapWindow& a)
{
    if (!made)
        return;
    if (!made->IsOk()) {
        delete made;
        return;
    }
    made->squarePen = a.squarePen;
    made->subScan2D = a.subScan2D;
    made->penWidth = a.penWidth;
    made->displayType = a.displayType;
    made->spectrumOption = a.spectrumOption;
    made->zeroPhaseX = a.zeroPhaseX;
    made->zeroPhaseY = a.zeroPhaseY;
    made->Show(true);
}

} // namespace

bool CompleteTwoWindowOperation(DataBitmapCanvas& canvas, wxMouseEvent& event,
                                bool* armedElsewhere)
{
    DataBitmapWindow& w = *canvas.Window();
    *armedElsewhere = false;
    for (const Operation& op : kOperations)
        *armedElsewhere |= *op.source && *op.source != &w;
    for (const Operation& op : kOperations) {
        DataBitmapWindow* armed = *op.source;
        if (!armed)
            continue;
        if (armed == &w) {
            SetCanvasCursor(canvas, CURSOR_CROSS);
            w.SetStatusText(op.request, 0);
            return false;
        }
        const char* reason = op.check(w, *armed);
        if (event.LeftDown()) {
            if (reason)
                return false;
            DataBitmapWindow* made = op.run(canvas, w, *armed);
            if (canvas.HasCapture())
                canvas.ReleaseMouse();
            ShowMade(made, *armed);
            return true;
        }
        if (!reason) {
            SetCanvasCursor(canvas, CURSOR_HAND);
            w.SetStatusText(op.hint, 0);
        } else if (*reason) {
            SetCanvasCursor(canvas, CURSOR_NO_ENTRY);
            w.SetStatusText(reason, 0);
        }
        return false;
    }
    return false;
}
