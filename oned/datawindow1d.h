// The table window of 1D values.  Until the table is built, its
// constructors say that the command is not available yet and make a
// window that is not ok, which every caller deletes.
#pragma once

#include "app/childwindow.h"
#include "data/doublearray.h"

class DataWindow1D : public ChildWindow {
public:
    // A table of one value column over values (taken over), named name.
    DataWindow1D(DoubleArray& values, const char* name);
    // A child table of parent over parent's own samples: its edits change
    // them in place.
    DataWindow1D(ChildWindow* parent, DoubleArray* samples, const char* name);
};
