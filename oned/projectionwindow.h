// The projection window of tomographic and Abel data.  Until it is built,
// it opens its data in a line graph that keeps their kind.
#pragma once

#include "oned/lineinfo.h"

class ProjectionWindow : public LineInfoWindow {
public:
    // Takes the data over; colour (or null) is the curve's colour.
    ProjectionWindow(DoubleArray& data, char* name, wxColour* colour);

private:
    ProjectionWindow(int kind, DoubleArray& data, char* name);
};
