#include "imaging/zoomwindow.h"

ChildWindow* ZoomWindow(DataBitmapWindow*, ByteField&, int, int, int, const unsigned char*)
{
    return nullptr;
}
