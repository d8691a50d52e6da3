// Image and 2D-data windows for the tests of the imaging library, made as
// the program makes them, and the comparisons the tests need.
#pragma once

#include "app/childwindow.h"
#include "base/floatingpoint.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/palette.h"
#include "harness/guitest.h"
#include "imaging/databitmap.h"

#include <cstring>
#include <string>

inline ByteField Ramp(int w, int h)
{
    ByteField f(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = (unsigned char)((3 * x + 5 * y) % 256);
    return f;
}

// A plane 0.25 x - 0.5 y + 0.125 of the kind, invalid at (0, 0).
inline DoubleField Plane(int w, int h, int kind)
{
    DoubleField data(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.rows[y][x] = 0.25 * x - 0.5 * y + 0.125;
    data.rows[0][0] = theInvalidValue;
    data.kind = kind;
    return data;
}

inline DataBitmapWindow* MakeDataWindow(int w, int h, int kind, const std::string& name)
{
    DoubleField data = Plane(w, h, kind);
    ByteField display = data.ToImage(kind == KIND_FREQUENCY ? 2 : 0, theMinusInfinity,
                                     thePlusInfinity, 1);
    return new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
}

inline DataBitmapWindow* MakeImageWindow(int w, int h, const std::string& name)
{
    ByteField image = Ramp(w, h);
    ByteField display = image.Stretch(0, 255);
    return new DataBitmapWindow(image, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
}

inline DataBitmapWindow* MakePictureWindow(int w, int h, const std::string& name)
{
    ByteField none;
    ByteField picture = Ramp(w, h);
    return new DataBitmapWindow(none, picture, name.c_str(), theBuiltinPalettes(PALETTE_JET));
}

// Closes the window without the question about saving and lets the
// toolkit delete it.
inline void CloseWindow(ChildWindow* w)
{
    w->saved = 1;
    w->frame->Close(true);
    Pump(20);
}

// Same size and every value the same bit for bit (NaN included).
inline bool SameField(const DoubleField& a, const DoubleField& b)
{
    if (a.width != b.width || a.height != b.height || a.IsEmpty() != b.IsEmpty())
        return false;
    for (int y = 0; y < a.height; ++y)
        if (memcmp(a.rows[y], b.rows[y], sizeof(double) * size_t(a.width)) != 0)
            return false;
    return true;
}

inline bool SameBytes(const ByteField& a, const ByteField& b)
{
    if (a.width != b.width || a.height != b.height || a.IsEmpty() != b.IsEmpty())
        return false;
    for (int y = 0; y < a.height; ++y)
        if (memcmp(a.rows[y], b.rows[y], size_t(a.width)) != 0)
            return false;
    return true;
}
