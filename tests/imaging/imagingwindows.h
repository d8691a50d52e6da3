// Image and 2D-data windows for the tests of the imaging library, made as
// the program makes them, the comparisons the tests need, and the answers
// of the branch-cut dialogs.
#pragma once

#include "app/childwindow.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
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

// A mouse event of the type at canvas position (x, y), through the
// canvas's event handlers as a real one goes; held buttons for motions.
inline void Mouse(DataBitmapWindow* w, wxEventType type, int x, int y, bool leftHeld = false,
                  bool rightHeld = false)
{
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = type == wxEVT_LEFT_DOWN || leftHeld;
    e.m_rightDown = type == wxEVT_RIGHT_DOWN || rightHeld;
    e.SetEventObject(w->canvas);
    w->canvas->GetEventHandler()->ProcessEvent(e);
}

// Closes the window without the question about saving and lets the
// toolkit delete it.
// The window shown, active and counted as saved, as a test's start.
inline DataBitmapWindow* ShownSaved(DataBitmapWindow* w)
{
    w->Show(true);
    EXPECT_TRUE(ActivateFrame(w->frame));
    w->saved = 1;
    return w;
}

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

// The branch-cut dialog of a method answered: the switches as given.
inline void AnswerBranchcut(int id, bool createMask, bool showResidues, bool lastPoint = false)
{
    const char* title = id == 9630   ? "Branchcut: Local Minimum Cost Matching"
                        : id == 9620 ? "Branchcut: Minimum Cost Matching"
                                     : "Branchcut: Nearest Neighbour";
    ScriptDialog(title, [=](DialogDriver& d) {
        d.SetCheck("Set Branchcuts to Invalid", 0, false);
        d.SetCheck("Create Mask to Show Branchcuts", 0, createMask);
        d.SetCheck("Show Residues in Extra Image", 0, showResidues);
        // The parameters of the kernel calls that the tests compare with.
        if (id == 9630) {
            d.SetText("Invalids Substitute", 0, "0");
            d.SetText("Number of Partners", 0, "1");
            d.SetText("Border-Costfactor", 0, "1");
        } else if (id == 9620) {
            d.SetText("Invalids Substitute ", 0, "0");
            d.SetText("Border-Costfactor ", 0, "1");
            d.SetRadio("Border Reduction Mode", 0, 0);
            d.SetText("Number of Neighbours ", 0, "1");
        } else {
            d.SetText("Invalids Substitute ", 0, "0");
            d.SetCheck("Scan-Startpoint is Last in Multiple Points Selection", 0, lastPoint);
        }
        d.PressButton(DIALOG_OK);
    });
}
