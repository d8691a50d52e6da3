#include "dialogs/registerdialogs.h"

#include "app/bitmapwindow.h"
#include "app/colourbitmap.h"
#include "app/mainframe.h"
#include "dialogs/displaydialogs.h"
#include "dialogs/filterdialogs.h"
#include "dialogs/multipointdialog.h"
#include "dialogs/phaseshiftdialogs.h"
#include "dialogs/pointdialogs.h"

void RegisterParameterDialogs()
{
    RegisterAreaDialog(PointCoordinatesDialog);
    RegisterMultiPointDialog(MultiPointDialog);
    RegisterGreyscaleConverterDialog(GreyscaleConverterDialog);
    PhaseShiftDialogHooks phaseShift;
    phaseShift.speckle = SpecklePhaseShiftDialog;
    phaseShift.filterOptions = PhaseFilterOptionsDialog;
    phaseShift.kernel = FilterKernelDialog;
    RegisterPhaseShiftDialogs(phaseShift);
}
