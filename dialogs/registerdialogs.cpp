#include "dialogs/registerdialogs.h"

#include "app/bitmapwindow.h"
#include "app/mainframe.h"
#include "dialogs/filterdialogs.h"
#include "dialogs/multipointdialog.h"
#include "dialogs/phaseshiftdialogs.h"
#include "dialogs/pointdialogs.h"

void RegisterParameterDialogs()
{
    RegisterAreaDialog(PointCoordinatesDialog);
    RegisterMultiPointDialog(MultiPointDialog);
    PhaseShiftDialogHooks phaseShift;
    phaseShift.speckle = SpecklePhaseShiftDialog;
    phaseShift.filterOptions = PhaseFilterOptionsDialog;
    phaseShift.kernel = FilterKernelDialog;
    RegisterPhaseShiftDialogs(phaseShift);
}
