// The multiline graph, as far as the other 1D windows use it: the window
// that collects the 1D data clicked while it is the target.  The graph
// itself (plot, legend, commands) is built later in this file; until then
// this small window only keeps the curves handed to it.
#pragma once

#include "app/childwindow.h"
#include "data/doublearray.h"

#include <string>
#include <vector>

class MultiLineWindow : public ChildWindow {
public:
    MultiLineWindow() : ChildWindow(nullptr) {}
    // Moves data in as a curve named name: 1, or 0 when the data are not
    // valid or 12 curves are there.
    int AddLine(DoubleArray& data, const char* name);

    std::vector<DoubleArray> curves;
    std::vector<std::string> names;
};

// The multiline graph that collects clicked 1D data, or null.
extern MultiLineWindow* theMultiLineTarget;
