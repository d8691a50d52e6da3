// The multiline graph: up to 12 curves of 1D data in one plot.  Until the
// graph is built, this window keeps the curves it is given (in order,
// with their names) and carries the collect mode that its command 10211
// ends; the projection window adds clicked distributions to it.
#pragma once

#include "app/childwindow.h"
#include "data/doublearray.h"

#include <string>
#include <vector>

class MultiLineWindow : public ChildWindow {
public:
    MultiLineWindow();
    ~MultiLineWindow() override;
    // Takes the data over as the next curve named name: 0 (nothing
    // changed) for data that are not valid or when 12 curves are shown,
    // else 1.
    int AddLine(DoubleArray& values, const char* name);

    std::vector<DoubleArray> lines;
    std::vector<std::string> names;
};

// The multiline graph collecting clicked distributions while its "&Add
// Single 1D Data" (10211) is checked; null when none.
extern MultiLineWindow* theMultiLineTarget;
