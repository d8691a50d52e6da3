/*
 * Keeps each curve handed to the multiline graph with its name, up to twelve non-empty ones.
 */
#include "oned/multilinewindow.h"

MultiLineWindow* theMultiLineTarget = nullptr;

int MultiLineWindow::AddLine(DoubleArray& data, const char* name)
{
    if (data.IsEmpty() || curves.size() >= 12)
        return 0;
    curves.emplace_back();
    curves.back() = data;
    names.emplace_back(name ? name : "");
    return 1;
}
