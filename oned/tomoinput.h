// The tomographic input window: a set of projections with their angles.
// Until the window is built, this one keeps the projections it is given
// (in order, with their names) and carries the collect mode that its
// command 2415 ends; the projection window adds clicked projections to it.
#pragma once

#include "app/childwindow.h"
#include "data/doublearray.h"

#include <string>
#include <vector>

class TomoInputWindow : public ChildWindow {
public:
    TomoInputWindow();
    ~TomoInputWindow() override;
    // Takes the data over as a further projection named name; 0 for data
    // that are not valid, else 1.
    int InsertProjection(DoubleArray& values, const char* name);

    std::vector<DoubleArray> projections;
    std::vector<std::string> names;
};

// The tomographic input window collecting clicked projections while its
// 2415 is checked; null when none.
extern TomoInputWindow* theTomoInputTarget;
