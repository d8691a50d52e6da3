// The information commands of the image and 2D-data window that open a 1D
// window on what they find: the histogram of the image's grey values.
#include "imaging/commandfamilies.h"

#include "app/commandids.h"
#include "app/roles.h"
#include "data/doublearray.h"

namespace {

// The normalised histogram of the area asked, in a histogram window that
// the common end shows.
void Histogram(CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE, true))
        return;
    DoubleArray histogram(state.window.image.HistogramRect(state.x0, state.y0, state.x1,
                                                           state.y1));
    if (histogram.IsEmpty())
        return;
    ValuesWindowRequest request{histogram, state.window.fileName.data};
    state.show = MakeForRole(Role::Histogram, request);
}

void RunInformation(DataBitmapFrame&, CommandState& state, int id)
{
    if (id == M_INFO_HISTOGRAM)
        Histogram(state);
}

const IdRange kInformationIds[] = {{M_INFO_HISTOGRAM, M_INFO_HISTOGRAM}, {0, 0}};

} // namespace

const CommandFamily& InformationFamily()
{
    static const CommandFamily family = {"information", kInformationIds, RunInformation};
    return family;
}
