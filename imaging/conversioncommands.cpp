// A window converted, or copied, into another kind of window: an image
// (grey values weighted from a picture's palette, 2D data over their own
// range, or a copy of an image), a picture of the display, or 2D data.
#include "imaging/commandfamilies.h"

#include "base/paths.h"
#include "base/strings.h"
#include "dialogs/displaydialogs.h"

#include <cfloat>
#include <cstdint>

namespace {

enum ConversionId { TO_IMAGE = 1610, TO_PICTURE = 1620, TO_DATA = 1630 };

// The result named "Noname" in the source's folder.
void NameInFolder(CommandState& state)
{
    state.name = GetDirectory(state.window.fileName.data);
}

ByteArray WindowMask(const DataBitmapWindow& w)
{
    return w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
}

void PutWindowMask(const DataBitmapWindow& w, ByteField& display)
{
    ByteArray mask = WindowMask(w);
    if (display.IsOk() && mask.IsOk())
        display.SetMasked(mask, GREY_MARK);
}

// The grey value of every display index of a picture, weighted from its
// palette's colour tables.  The sums are taken in 64 bits: weights up to
// INT_MAX each would wrap in 32, and a weight sum wrapped to 0 would make
// the conversion do nothing.
bool GreyFromPalette(const DataBitmapWindow& w, ByteField& grey, unsigned r, unsigned g,
                     unsigned b)
{
    const uint64_t sum = uint64_t(r) + g + b;
    if (sum == 0)
        return false;
    const unsigned char* red = w.palette + 1;
    const unsigned char* green = red + 256;
    const unsigned char* blue = green + 256;
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = (unsigned char)((uint64_t(red[i]) * r + uint64_t(green[i]) * g +
                                    uint64_t(blue[i]) * b) / sum);
    const ByteField& display = w.displayBytes;
    grey.Create(display.width, display.height, false);
    if (grey.IsEmpty())
        return false;
    for (int y = 0; y < display.height; ++y)
        for (int x = 0; x < display.width; ++x)
            grey.rows[y][x] = table[display.rows[y][x]];
    return true;
}

// 1610.
void ToImage(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_PICTURE | WK_DATA | WK_IMAGE, false))
        return;
    DataBitmapWindow& w = state.window;
    if (w.Kind() == DBW_PICTURE) {
        unsigned r = 0, g = 0, b = 0;
        if (!GreyscaleConverterDialog(&frame, &r, &g, &b))
            return;
        state.ShowBusy();
        if (!GreyFromPalette(w, state.image, r, g, b))
            return;
        state.display = state.image.Stretch(0, 255);
        Palette::Assign(state.palette, theBuiltinPalettes(PALETTE_GREY));
    } else if (w.Kind() == DBW_DATA) {
        state.ShowBusy();
        state.image = w.data.ToByteFieldClipped(-DBL_MAX, DBL_MAX);
        if (state.image.IsEmpty())
            return;
        state.display = state.image.Stretch(0, 255);
        PutWindowMask(w, state.display);
        Palette::Assign(state.palette, theBuiltinPalettes(PALETTE_GREY));
    } else {
        state.ShowBusy();
        state.image = w.image.Copy();
        state.display = w.displayBytes.Copy();
        NameInFolder(state);
    }
}

// 1620: a picture of the display, with the source's selection; a picture
// source gives a "Noname" window, any other its own name as a picture.
void ToPicture(CommandState& state)
{
    if (!OpenCommand(state, WK_EVERY, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    ByteField display = w.displayBytes.Copy();
    if (display.IsEmpty())
        return;
    ByteField none;
    auto* made = new (std::nothrow)
        DataBitmapWindow(none, display, &w, 0, 0, w.width, w.height, nullptr, w.palette);
    if (!made)
        return;
    if (made->IsOk()) {
        if (w.Kind() == DBW_PICTURE) {
            NewString folder;
            folder = GetDirectory(w.fileName.data);
            made->SetName(folder.data, false);
        } else {
            made->SetName(w.fileName.data, true);
        }
    }
    state.show = made;
}

// 1630.
void ToData(CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE | WK_ANY_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    if (w.Kind() == DBW_IMAGE) {
        state.data = w.image.ToDoubleField();
        if (state.data.IsEmpty())
            return;
        state.image = state.data.ToByteField(w.displayMin, w.displayMax);
        PutWindowMask(w, state.image);
    } else {
        state.data = w.data.Copy();
        state.image = w.displayBytes.Copy();
        NameInFolder(state);
    }
}

void ConversionCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case TO_IMAGE:
        ToImage(frame, state);
        break;
    case TO_PICTURE:
        ToPicture(state);
        break;
    case TO_DATA:
        ToData(state);
        break;
    default:
        break;
    }
}

const IdRange kConversionIds[] = {{1610, 1610}, {1620, 1620}, {1630, 1630}, {0, 0}};

} // namespace

const CommandFamily& ConversionFamily()
{
    static const CommandFamily family = {"conversion", kConversionIds, ConversionCommand};
    return family;
}
