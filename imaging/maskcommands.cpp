// The mask commands of the image and 2D-data window.  A window's mask is
// the set of its display pixels at the mark value (255): the commands load
// and save it, clear and invert it, draw it with the square or circular
// pen, mask values by their size or the zero and Nyquist frequencies of a
// spectrum, write a value into the masked pixels and mirror the mask.
// Most of them change only the display image, never the data, and leave
// the window's saved state alone.
#include "imaging/command.h"
#include "imaging/commandfamilies.h"

#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/menus.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "base/strings.h"
#include "data/lines.h"
#include "dialogs/maskdialogs.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The display made anew from the window's own values, without a mask.
ByteField& FreshDisplay(const DataBitmapWindow& w)
{
    if (w.Kind() == DBW_IMAGE)
        return w.image.Stretch(int(w.displayMin), int(w.displayMax));
    return w.data.ToImage(w.displayType, w.displayMin, w.displayMax,
                          w.spectrumOption ? 1 : -1);
}

// A pen width typed: a number whose integer part lies in the int range.
// The shared reader saturates, and INT_MAX is odd: a text beyond the
// range would pass as the widest pen there is.
bool ReadPenWidth(const char* text, int* width)
{
    int n = 0;
    if (!ReadTypedInt(text, &n) || strtoll(text, nullptr, 10) != n)
        return false;
    *width = n;
    return true;
}

bool ExtremeMaskRect(const DataBitmapWindow& w, int x0, int y0, int x1, int y1, bool minimum,
                     ByteArray& mask)
{
    if (w.Kind() == DBW_IMAGE) {
        int v = minimum ? w.image.MinRect(x0, y0, x1, y1) : w.image.MaxRect(x0, y0, x1, y1);
        if (v < 0)
            return false;
        mask = w.image.MakeMaskRect(x0, y0, x1, y1, v, v, true);
    } else {
        double v = minimum ? w.data.MinRect(x0, y0, x1, y1) : w.data.MaxRect(x0, y0, x1, y1);
        mask = w.data.MakeMaskRect(x0, y0, x1, y1, v, v, true);
    }
    return true;
}

int PickedPoints(BitmapCanvas& canvas, IntField& points)
{
    points = canvas.GetPickedPoints();
    if (points.IsEmpty() || points.width < 2)
        return 0;
    // The canvas's list may hold room for points still to come.
    int count = points.height;
    if (canvas.pointCount > 0 && canvas.pointCount < count)
        count = canvas.pointCount;
    return count;
}

ByteArray& IntervalMaskRect(const DataBitmapWindow& w, int x0, int y0, int x1, int y1,
                            double first, double second, bool within)
{
    if (w.Kind() != DBW_IMAGE)
        return w.data.MakeMaskRect(x0, y0, x1, y1, first, second, within);
    if (std::fabs(first) == DBL_MAX)
        first = w.image.MinRect(x0, y0, x1, y1);
    if (std::fabs(second) == DBL_MAX)
        second = w.image.MaxRect(x0, y0, x1, y1);
    return w.image.MakeMaskRect(x0, y0, x1, y1, int(first), int(second), within);
}

namespace {

const unsigned EVERY_IMAGE_OR_DATA = WK_IMAGE | WK_ANY_DATA;
const unsigned IMAGE_OR_VALUES = WK_IMAGE | WK_DATA;  // no spectra

// The window's mask: the bit of every pixel shown at the mark value.
ByteArray& WindowMask(const DataBitmapWindow& w)
{
    return w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
}

DataBitmapCanvas* CanvasOf(const DataBitmapWindow& w)
{
    return dynamic_cast<DataBitmapCanvas*>(w.canvas);
}

void RefreshStatus(DataBitmapWindow& w)
{
    if (DataBitmapCanvas* canvas = CanvasOf(w))
        canvas->ShowStatus();
}


// The kind test, then the area of a mask operation (the selection or the
// whole picture, as preference 1926 and the user say) into the state.
bool OpenMaskArea(CommandState& state, unsigned kinds)
{
    return OpenCommand(state, kinds, false) &&
           state.window.GetMaskArea(&state.x0, &state.y0, &state.x1, &state.y1);
}

// The mask set into the display and shown.
void ShowMask(DataBitmapWindow& w, const ByteArray& mask)
{
    if (w.displayBytes.SetMasked(mask, GREY_MARK))
        w.RecreateBitmap(false);
}

// The pen of the window at (x, y): a p x p square about the point, or a
// disc of radius p / 2.
void MarkWithPen(DataBitmapCanvas& canvas, const DataBitmapWindow& w, int x, int y)
{
    int p = w.penWidth;
    if (w.squarePen)
        canvas.MaskRect(x - p / 2, y - p / 2, p, p);
    else
        canvas.MaskPoint(x, y, p / 2);
}

// Draws with the mark pen for as long as it lives.
class MarkPen {
public:
    explicit MarkPen(DataBitmapCanvas& c) : canvas(c) { canvas.SetMarkPen(); }
    ~MarkPen() { canvas.RestorePen(); }
    MarkPen(const MarkPen&) = delete;
    MarkPen& operator=(const MarkPen&) = delete;

private:
    DataBitmapCanvas& canvas;
};

// 24110: the masked pixels of a mask file added to those shown.
void AddMaskFile(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    char* name = nullptr;
    ByteArray mask(name, w.fileName.data);
    state.ShowBusy();
    if (mask.IsEmpty())
        return;
    size_t bytes = (size_t(w.displayBytes.width) * size_t(w.displayBytes.height) + 7) / 8;
    if (size_t(mask.length) == bytes && w.displayBytes.SetMasked(mask, GREY_MARK))
        w.RecreateBitmap(false);
    else
        ThisMessageBox(&frame, "Cannot set Mask File. Mask File has wrong size.", name,
                       MSG_ERROR);
}

// 24120: the window's mask into a mask file, through a temporary file
// that replaces the target only when every byte is written.
void SaveMask(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    ByteArray mask = WindowMask(w);
    if (mask.IsEmpty())
        return;
    NewString proposal;
    proposal = StrDupReserve(w.fileName.data, 0);
    char* name = proposal.data;
    FILE* file = ThisFileSave(&frame, &name, mask.GetFileFilter(), "wb");
    if (!file)
        return;
    NewString chosen;
    chosen = StrDupReserve(name, 0);
    bool saved = mask.Write(file);
    if (saved)
        saved = ThisFileClose(file);
    else
        ThisFileDiscard(file);
    if (!saved) {
        NewString bare;
        bare = GetFileName(chosen.data);
        ThisMessageBox(&frame, "An Error Occurred while Saving the File", bare.data, MSG_ERROR);
    }
}

// 24130, 24140: the mask of the area cleared or inverted; the display is
// made anew and the common end shows it with the working mask.
void ChangeMaskBits(CommandState& state, int id)
{
    if (!OpenMaskArea(state, EVERY_IMAGE_OR_DATA))
        return;
    DataBitmapWindow& w = state.window;
    const int x0 = state.x0, y0 = state.y0, x1 = state.x1, y1 = state.y1;
    state.ShowBusy();
    state.mask = WindowMask(w);
    bool changed = id == M_MASK_REMOVE ? state.mask.ClearBitsRect(x0, y0, x1, y1, w.width)
                                       : state.mask.InvertBitsRect(x0, y0, x1, y1, w.width);
    if (changed)
        state.display = FreshDisplay(w);
    else
        state.mask.Clear();
}

// 24210, 24220: the shape of the pen.
void PenShape(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    w.squarePen = id == M_MASK_SQUARE_PEN;
    if (frame.menuBar) {
        frame.menuBar->Check(M_MASK_SQUARE_PEN, w.squarePen != 0);
        frame.menuBar->Check(M_MASK_CIRCULAR_PEN, w.squarePen == 0);
    }
    RefreshStatus(w);
}


// 24230: the width of the pen, odd and above 0.
void PenWidth(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    char proposal[16];
    snprintf(proposal, sizeof proposal, "%d", w.penWidth);
    char* text = ThisGetTextFromUser(&frame,
                                     "Please Enter a Pen Width for the Mask (Must be >0 and odd)",
                                     w.fileName.data, proposal, 3);
    if (!text)
        return;
    int n = 0;
    if (ReadPenWidth(text, &n) && n > 0 && n % 2 == 1) {
        w.penWidth = n;
        RefreshStatus(w);
    } else {
        ThisMessageBox(&frame, "Invalid Pen Width for the Mask Entered! Must be >0 and odd!",
                       w.fileName.data, MSG_ERROR);
    }
}

// 24310: the pen along the selected line, pixel by pixel.
void MaskLine(CommandState& state)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    DataBitmapCanvas* canvas = CanvasOf(w);
    int x0, y0, x1, y1;
    if (!canvas || !canvas->GetLineOrAsk(&x0, &y0, &x1, &y1))
        return;
    state.ShowBusy();
    int count = 0;
    std::unique_ptr<IntPoint[]> line(LinePoints(x0, y0, x1, y1, &count));
    if (!line)
        return;
    MarkPen pen(*canvas);
    for (int i = 0; i < count; ++i)
        MarkWithPen(*canvas, w, line[i].x, line[i].y);
}

// 24315: the pen at the crosshair point, else at each picked point.
void MaskPoints(CommandState& state)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    DataBitmapCanvas* canvas = CanvasOf(w);
    if (!canvas)
        return;
    int x, y;
    if (canvas->HasCrosshair() && canvas->GetCrosshair(&x, &y)) {
        MarkPen pen(*canvas);
        MarkWithPen(*canvas, w, x, y);
        return;
    }
    IntField points;
    int count = PickedPoints(*canvas, points);
    if (count == 0)
        return;
    MarkPen pen(*canvas);
    for (int i = 0; i < count; ++i)
        MarkWithPen(*canvas, w, points.rows[i][0], points.rows[i][1]);
}

// 24320, 24330: the selected rectangle, or the four bands around it.
void MaskArea(CommandState& state, int id)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    DataBitmapCanvas* canvas = CanvasOf(w);
    int x0, y0, x1, y1;
    if (!canvas || !canvas->GetRectangleOrAsk(&x0, &y0, &x1, &y1))
        return;
    const int rw = x1 - x0 + 1, rh = y1 - y0 + 1;
    const int W = w.displayBytes.width, H = w.displayBytes.height;
    MarkPen pen(*canvas);
    if (id == M_MASK_INSIDE) {
        canvas->MaskRect(x0, y0, rw, rh);
        return;
    }
    if (y0 > 0)
        canvas->MaskRect(0, 0, W, y0);
    if (x0 > 0)
        canvas->MaskRect(0, y0, x0, rh);
    if (x1 < W - 1)
        canvas->MaskRect(x1 + 1, y0, W - x1 - 1, rh);
    if (y1 < H - 1)
        canvas->MaskRect(0, y1 + 1, W, H - y1 - 1);
}

// 24340: the polygon of the picked points filled from its seed.
void MaskPolygon(CommandState& state)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapCanvas* canvas = CanvasOf(state.window);
    if (!canvas)
        return;
    IntField points = canvas->GetPickedPoints();
    if (!points.IsEmpty())
        canvas->ApplyPointsToImage(points);
}

// 24410, 24420: the pixels of the area equal to its smallest or largest
// value.
void MaskExtreme(CommandState& state, int id)
{
    if (!OpenMaskArea(state, IMAGE_OR_VALUES))
        return;
    DataBitmapWindow& w = state.window;
    const int x0 = state.x0, y0 = state.y0, x1 = state.x1, y1 = state.y1;
    state.ShowBusy();
    ByteArray mask;
    if (ExtremeMaskRect(w, x0, y0, x1, y1, id == 24410, mask))
        ShowMask(w, mask);
}

// 24430: the invalid values of the area, of the kinds chosen.
void MaskInvalid(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenMaskArea(state, WK_DATA))
        return;
    DataBitmapWindow& w = state.window;
    const int x0 = state.x0, y0 = state.y0, x1 = state.x1, y1 = state.y1;
    int plusInf = 1, minusInf = 1, nan = 1;
    if (!MaskInvalidDialog(&frame, &plusInf, &minusInf, &nan))
        return;
    state.ShowBusy();
    ByteArray mask = w.data.MaskNonFiniteRect(x0, y0, x1, y1, plusInf != 0, minusInf != 0,
                                              nan != 0);
    ShowMask(w, mask);
}

// 24440: the values of the area within or outside an interval; a limit
// typed as "min" or "max" stands for the area's smallest (first limit)
// or largest (second limit) value.
void MaskInterval(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenMaskArea(state, IMAGE_OR_VALUES))
        return;
    DataBitmapWindow& w = state.window;
    const int x0 = state.x0, y0 = state.y0, x1 = state.x1, y1 = state.y1;
    bool image = w.Kind() == DBW_IMAGE;
    double first = 0, second = 0;
    int mode = 1;
    if (!MaskIntervalDialog(&frame, &first, &second, &mode, image ? 0.0 : -DBL_MAX,
                            image ? 255.0 : DBL_MAX))
        return;
    state.ShowBusy();
    ShowMask(w, IntervalMaskRect(w, x0, y0, x1, y1, first, second, mode == 1));
}

// 24450, 24460: the zero frequency (at the centre of the display) or the
// Nyquist frequencies (its border rows and columns).
void MaskFrequencies(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_FREQUENCY, false))
        return;
    DataBitmapWindow& w = state.window;
    DataBitmapCanvas* canvas = CanvasOf(w);
    if (!canvas)
        return;
    const int W = w.displayBytes.width, H = w.displayBytes.height;
    MarkPen pen(*canvas);
    if (id == 24450) {
        canvas->MaskPoint(W / 2, H / 2, 0);
        return;
    }
    canvas->MaskRect(0, 0, W, 1);
    canvas->MaskRect(0, H - 1, W, 1);
    canvas->MaskRect(0, 0, 1, H);
    canvas->MaskRect(W - 1, 0, 1, H);
}

// 24520: a value written into the masked pixels of the area; the result
// takes the road of every changed image or 2D data, and the mask stays.
void SubstituteMasked(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenMaskArea(state, IMAGE_OR_VALUES))
        return;
    DataBitmapWindow& w = state.window;
    const int x0 = state.x0, y0 = state.y0, x1 = state.x1, y1 = state.y1;
    static std::string imageText = "255";
    static std::string dataText = "invalid";
    bool image = w.Kind() == DBW_IMAGE;
    std::string& remembered = image ? imageText : dataText;
    char* text = ThisGetTextFromUser(
        &frame,
        image ? "Please Enter the Mask Value to Write into the Image (0<=value<=255)"
              : "Please Enter the Mask Value to Write into the 2D-Data",
        w.fileName.data, remembered.c_str(), 3);
    if (!text)
        return;
    double v = 0.0;
    if (image) {
        bool number = ReadTypedDouble(text, &v);
        if (number && v == -DBL_MAX)
            v = w.image.Min();
        else if (number && v == DBL_MAX)
            v = w.image.Max();
        if (!number || std::isnan(v) || v < 0 || v > 255) {
            ThisMessageBox(&frame, "Invalid Mask Value Entered. Value Must be >=0 and <=255",
                           w.fileName.data, MSG_ERROR);
            return;
        }
    } else if (!IsNumberAnswer(&frame, text, w.fileName.data) || !ReadTypedDouble(text, &v)) {
        return;
    }
    remembered = text;
    state.ShowBusy();
    ByteArray mask = w.displayBytes.MakeMaskRect(x0, y0, x1, y1, GREY_MARK, GREY_MARK, true);
    if (mask.IsEmpty())
        return;
    if (image)
        state.ok = DetachImage(state).SetMaskedValue(mask, v);
    else
        state.ok = DetachData(state).SetMasked(mask, v);
}

// 24610 to 24820: the mask mirrored about the middle row or column or the
// centre; with mask priority a pixel is masked when it or its mirror is,
// with image priority only when both are.
void MirrorMask(CommandState& state, int id)
{
    if (!OpenCommand(state, EVERY_IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    const int W = w.width, H = w.height;
    bool maskPriority = id % 100 == 10;
    if (!maskPriority)
        state.ShowBusy();
    ByteArray mask = WindowMask(w);
    bool done;
    switch (id / 100) {
    case 246:
        done = mask.SymmetrizeTopBottom(W, H, maskPriority);
        break;
    case 247:
        done = mask.SymmetrizeLeftRight(W, H, maskPriority);
        break;
    default:
        done = mask.SymmetrizePoint(W, H, maskPriority);
    }
    if (!done)
        return;
    if (maskPriority) {
        ShowMask(w, mask);
        return;
    }
    if (mask.CountBitsRect(0, 0, W - 1, H - 1, W, H) == 0)
        ProtocolPrintf("\n Helpmask INVALID");
    state.mask = mask;
    state.display = FreshDisplay(w);
}

void MaskCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case M_MASK_ADD_FILE:
        AddMaskFile(frame, state);
        break;
    case M_MASK_SAVE:
        SaveMask(frame, state);
        break;
    case M_MASK_REMOVE:
    case M_MASK_INVERT:
        ChangeMaskBits(state, id);
        break;
    case M_MASK_SQUARE_PEN:
    case M_MASK_CIRCULAR_PEN:
        PenShape(frame, state, id);
        break;
    case 24230:
        PenWidth(frame, state);
        break;
    case M_MASK_LINE:
        MaskLine(state);
        break;
    case 24315:
        MaskPoints(state);
        break;
    case M_MASK_OUTSIDE:
    case M_MASK_INSIDE:
        MaskArea(state, id);
        break;
    case M_MASK_POLYGON:
        MaskPolygon(state);
        break;
    case 24410:
    case 24420:
        MaskExtreme(state, id);
        break;
    case 24430:
        MaskInvalid(frame, state);
        break;
    case 24440:
        MaskInterval(frame, state);
        break;
    case 24450:
    case 24460:
        MaskFrequencies(state, id);
        break;
    case 24520:
        SubstituteMasked(frame, state);
        break;
    default:
        MirrorMask(state, id);
    }
}

const IdRange kMaskIds[] = {{24110, 24110}, {24120, 24120}, {24130, 24130}, {24140, 24140},
                            {24210, 24210}, {24220, 24220}, {24230, 24230}, {24310, 24310},
                            {24315, 24315}, {24320, 24320}, {24330, 24330}, {24340, 24340},
                            {24410, 24410}, {24420, 24420}, {24430, 24430}, {24440, 24440},
                            {24450, 24450}, {24460, 24460}, {24520, 24520}, {24610, 24610},
                            {24620, 24620}, {24710, 24710}, {24720, 24720}, {24810, 24810},
                            {24820, 24820}, {0, 0}};

} // namespace

const CommandFamily& MaskFamily()
{
    static const CommandFamily family = {"masks", kMaskIds, MaskCommand};
    return family;
}
