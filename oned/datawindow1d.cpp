#include "oned/datawindow1d.h"

DataWindow1D::DataWindow1D(DoubleArray&, const char*) : ChildWindow(nullptr)
{
    ok = false;
}

DataWindow1D::DataWindow1D(ChildWindow*, DoubleArray*, const char*) : ChildWindow(nullptr)
{
    ok = false;
}
