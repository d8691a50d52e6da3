// File > New "Interferogram": the fringes, size, intensity range, phase
// shift and noise asked in the full interferogram dialog become a grey
// image in a new window, numbered Interferogram00.img, 01, 02 ... in the
// working folder.
#include "imaging/newinterferogram.h"

#include "imaging/databitmap.h"

#include "app/mainframe.h"
#include "app/roles.h"
#include "base/paths.h"
#include "base/shell.h"
#include "base/strings.h"
#include "data/bytefield.h"
#include "data/palette.h"
#include "dialogs/phasedialogs.h"

#include <wx/utils.h>

#include <new>
#include <string>

namespace {

// The running name of the next interferogram, after the working folder.
NewString& TheInterferogramName()
{
    static NewString name;
    if (!name.data)
        name = StrDupReserve("/Interferogram00.img", 0);
    return name;
}

// The phase shift accepted last; the dialog shows it at its next call.
double& ThePhaseShift()
{
    static double shift = 0.0;
    return shift;
}

ChildWindow* NewInterferogram(FileWindowRequest&)
{
    int imin = 0, imax = 0, width = 0, height = 0, shape = 0, absoluteNoise = 0;
    double visibility = 0.0, fringes = 0.0, noiseAmplitude = 0.0, noiseDensity = 0.0;
    double shift = ThePhaseShift();
    if (!InterferogramDialog(TopMainFrame(), &imin, &imax, &visibility, &shift, &fringes, &width,
                             &height, &shape, &noiseAmplitude, &noiseDensity, &absoluteNoise))
        return nullptr;
    ThePhaseShift() = shift;

    wxBusyCursor busy;
    ByteField image(MakeFringeImage(width, height, fringes, (unsigned char)imin,
                                    (unsigned char)imax, visibility, shift, shape));
    // Noise that could not be added leaves an image other than the one asked
    // for: it counts as a failed image.
    if (!image.IsEmpty() && !image.AddNoise(noiseDensity, noiseAmplitude, absoluteNoise != 0))
        image = ByteField();
    ByteField display;
    if (!image.IsEmpty())
        display = image.Stretch(0, 255);
    if (image.IsEmpty() || display.IsEmpty()) {
        ProtocolPrintf("\nInternal Error Creating new Interferogram\n"
                       "imin = %d, imax = %d, w = %d, h = %d, fringeMode = %d\n"
                       "noiseMode = %d, nFringe = %g, vis = %g, phishift = %g\n"
                       "noise = %g, density = %g",
                       imin, imax, width, height, shape, absoluteNoise, fringes, visibility, shift,
                       noiseAmplitude, noiseDensity);
        return nullptr;
    }
    const std::string name = std::string(theWorkingFolder.data ? theWorkingFolder.data : "") +
                             TheInterferogramName().data;
    auto* window = new (std::nothrow)
        DataBitmapWindow(image, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    if (!window)
        return nullptr;
    if (!window->IsOk()) {
        DiscardWindow(window);
        return nullptr;
    }
    NewString next;
    next = NextNumberedFileName(TheInterferogramName().data);
    if (next.data && *next.data)
        TheInterferogramName() = next;
    return window;
}

}  // namespace

void RegisterNewInterferogram()
{
    RegisterRole(Role::NewInterferogram, NewInterferogram);
}
