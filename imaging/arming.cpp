// The arming of the two-window operations: the command does not compute
// anything; it names its window in a global, and a left click in a second
// window completes the operation there.  Sending it again disarms it.
#include "imaging/command.h"

#include "app/menus.h"

namespace {

struct Arming {
    int id;
    DataBitmapWindow** source;
    unsigned kinds;
    const char* prompt;
};

const Arming kArmings[] = {
    {2251, &theAddSource, WK_DATA, "Click on 2D-Data to Add"},
    {2252, &theMultiplySource, WK_DATA, "Click on 2D-Data to Multiply"},
    {2253, &theDivideSource, WK_DATA, "Click on 2D-Data to Divide"},
    {2551, &theSubtractSource, WK_IMAGE | WK_DATA, "Click on Image/2D-Data to Subtract"},
    {2552, &theInsertSource, WK_DATA | WK_IMAGE | WK_PICTURE,
     "Click on Image/Picture/2D-Data to Insert"},
    {3530, &thePaletteCopySource, WK_EVERY, "Click on Window from which to Copy the Palette"},
    {24105, &theMaskCopySource, WK_ANY_DATA | WK_IMAGE,
     "Click on Image/2D-Data from which to Copy the Mask"},
};

const Arming* FindArming(int id)
{
    for (const Arming& a : kArmings)
        if (a.id == id)
            return &a;
    return nullptr;
}

void ArmCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    const Arming* arming = FindArming(id);
    if (!arming || !OpenCommand(state, arming->kinds, false))
        return;
    DataBitmapWindow* w = &state.window;
    bool disarm = *arming->source == w;
    *arming->source = disarm ? nullptr : w;
    if (frame.menuBar)
        frame.menuBar->Check(id, !disarm);
    frame.SetStatusText(disarm ? "" : arming->prompt, 0);
}

const IdRange kArmingIds[] = {{2251, 2253}, {2551, 2552}, {3530, 3530}, {24105, 24105}, {0, 0}};

} // namespace

DataBitmapWindow** ArmedSource(int id)
{
    const Arming* arming = FindArming(id);
    return arming ? arming->source : nullptr;
}

const CommandFamily& ArmingFamily()
{
    static const CommandFamily family = {"two-window operations (arming)", kArmingIds, ArmCommand};
    return family;
}
