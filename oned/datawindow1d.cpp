#include "oned/datawindow1d.h"

#include "app/mainframe.h"

// Until the table is built, opening one says so.
static void TableNotAvailable(const char* name)
{
    if (MainFrame* top = TopMainFrame())
        top->NotAvailable(name);
}

DataWindow1D::DataWindow1D(DoubleArray&, const char* name) : ChildWindow(nullptr)
{
    ok = false;
    TableNotAvailable(name);
}

DataWindow1D::DataWindow1D(ChildWindow*, DoubleArray*, const char* name) : ChildWindow(nullptr)
{
    ok = false;
    TableNotAvailable(name);
}
