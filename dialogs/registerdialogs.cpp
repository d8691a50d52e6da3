#include "dialogs/registerdialogs.h"

#include "app/bitmapwindow.h"
#include "dialogs/multipointdialog.h"
#include "dialogs/pointdialogs.h"

void RegisterParameterDialogs()
{
    RegisterAreaDialog(PointCoordinatesDialog);
    RegisterMultiPointDialog(MultiPointDialog);
}
