#include "oned/projectionwindow.h"

ProjectionWindow::ProjectionWindow(DoubleArray& values, char* name, wxColour*)
    : ProjectionWindow(values.kind, values, name)
{
}

ProjectionWindow::ProjectionWindow(int kind, DoubleArray& values, char* name)
    : LineInfoWindow(values, name)
{
    // The line graph makes every array 1D data; this window keeps the kind.
    data.kind = kind;
}
