/*
 * Connects the program's dialogs to the hooks of the shell layer below it, so that code there
 * reaches them at run time without calling them directly.
 */
#include "dialogs/registerdialogs.h"

#include "app/bitmapwindow.h"
#include "app/colourbitmap.h"
#include "app/mainframe.h"
#include "app/roles.h"
#include "app/selectfileshook.h"
#include "app/slideshow.h"
#include "dialogs/displaydialogs.h"
#include "dialogs/filterdialogs.h"
#include "dialogs/hooksdialogs.h"
#include "dialogs/multipointdialog.h"
#include "dialogs/phaseshiftdialogs.h"
#include "dialogs/pointdialogs.h"
#include "dialogs/selectfiles.h"

void RegisterParameterDialogs()
{
    RegisterAreaDialog(PointCoordinatesDialog);
    RegisterMultiPointDialog(MultiPointDialog);
    RegisterGreyscaleConverterDialog(GreyscaleConverterDialog);
    RegisterSelectFilesDialog(SelectFilesDialog);
    // The slide show chooses the palette of its 2D data without a picture
    // to preview it on.
    RegisterSlideShowPaletteDialog([](wxWindow* parent, unsigned char* palette, double* minimum,
                                      double* maximum) {
        // The three null arguments give the palette dialog no picture to preview on; only the
        // palette and the two limits are passed through.
        return SelectPaletteDialog(parent, nullptr, nullptr, nullptr, palette, minimum, maximum);
    });
    // The three phase-shift dialogs are gathered into one hooks value and registered together.
    PhaseShiftDialogHooks phaseShift;
    phaseShift.speckle = SpecklePhaseShiftDialog;
    phaseShift.filterOptions = PhaseFilterOptionsDialog;
    phaseShift.kernel = FilterKernelDialog;
    RegisterPhaseShiftDialogs(phaseShift);
    // The fit preferences run on the request's frame and open no child window, so the role returns
    // nullptr.
    RegisterRole<MainCommandRequest>(Role::HooksFitPreferences,
                                     [](MainCommandRequest& request) -> ChildWindow* {
                                         RunHooksFitPreferences(request.frame);
                                         return nullptr;
                                     });
}
