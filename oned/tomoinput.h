// The tomographic input window: a set of projections with their angles.
// Until the window is built, this one keeps the projections it is given
// (in order, with their names) and carries the collect mode that its
// command 2415 ends; the projection window adds clicked projections to it.
#pragma once

#include "app/childwindow.h"
#include "data/doublearray.h"
#include "data/tomodata.h"

#include <string>
#include <vector>

class TomoInputWindow : public ChildWindow {
public:
    TomoInputWindow();
    // Takes the set over (it is left empty) and names the window after
    // name with its own extension.
    TomoInputWindow(TomoData& data, const char* name);
    ~TomoInputWindow() override;
    // The set as a ".tom" file; 0 when it is not valid or a write fails.
    int SaveFile(FILE* file, const char* name) override;
    // The ".tom" filter while the set can be saved, else null.
    const char* GetFileFilter() override;
    // Takes the data over as a further projection named name; 0 for data
    // that are not valid, else 1.
    int InsertProjection(DoubleArray& values, const char* name);

    std::vector<DoubleArray> projections;
    std::vector<std::string> names;
    // The set that the window was made of (empty for a collecting window).
    TomoData set;
};

// The tomographic input window collecting clicked projections while its
// 2415 is checked; null when none.
extern TomoInputWindow* theTomoInputTarget;
