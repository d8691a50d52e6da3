/*
 * Builds the batch work of the tomography commands: each factory captures its settings by value,
 * and shared inputs by shared pointer, and returns a closure that reads input 0 of an item,
 * computes only when that input read, and hands the result to output 0 either way. Four of the
 * works turn a projection set into another set or a field, or a field into a set. GatherLinesWork
 * writes no file: each item fills, in every line's set, the slot of its pool entry in the shared
 * gathered sets. FinishLineSet titles and sorts one such set once all items have gathered.
 */
#include "filepool/batchtomo.h"

#include "base/strings.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/tomodata.h"

#include <cstdio>

BatchWork InterpolateWork(int m)
{
    return [m](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        TomoData set;
        ReadBatchInput(plan, item, 0, set, outcome);
        if (set.IsValid())
            set = set.InterpolateProjections(m);
        // Reached even when the set did not read: an empty result leaves the file unwritten with
        // the invalid-data line, as the empty objects of LeaveUnwritten do.
        WriteBatchOutput(plan, item, 0, set, outcome);
    };
}

BatchWork ConvolutionWork(int size, double hanning, int lengthUnit)
{
    return [=](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        TomoData set;
        ReadBatchInput(plan, item, 0, set, outcome);
        DoubleField field;
        if (set.IsValid())
            field = set.ConvolutionReconstruction(size, hanning, lengthUnit, nullptr);
        WriteBatchOutput(plan, item, 0, field, outcome);
    };
}

BatchWork ARTWork(const ARTSettings& s, std::shared_ptr<const DoubleField> start)
{
    // Without a start field no file is reconstructed, and each item gets the invalid-data line.
    return [s, start](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        TomoData set;
        ReadBatchInput(plan, item, 0, set, outcome);
        DoubleField field;
        // The settings are values: every file starts from the dialog's
        // iterations and break-off limits and from the same start field.
        if (set.IsValid() && start)
            field = set.ARTReconstruction(s.size, s.relaxation, s.relaxationFixedUpTo,
                                          s.iterations, s.minimumCorrection,
                                          s.minimumIterationError, s.smoothingSize,
                                          s.selectiveSmoothing, s.limitCorrection, s.lowerLimit,
                                          s.upperLimit, s.zeroCorrection, s.weighting, *start,
                                          nullptr);
        WriteBatchOutput(plan, item, 0, field, outcome);
    };
}

BatchWork ProjectionsWork(int count, int size, std::shared_ptr<const DoubleArray> angles)
{
    return [=](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        DoubleField field;
        ReadBatchInput(plan, item, 0, field, outcome);
        TomoData set;
        // Both the field and the angles must be present; otherwise the empty set goes to the
        // output.
        if (!field.IsEmpty() && angles)
            set = field.Projections(count, size, *angles, nullptr);
        WriteBatchOutput(plan, item, 0, set, outcome);
    };
}

namespace {

bool Inside(int x, int y, int width, int height)
{
    return x >= 0 && y >= 0 && x < width && y < height;
}

}  // namespace

BatchWork GatherLinesWork(const LineSet& lines, std::shared_ptr<LineProjections> gathered)
{
    return [lines, gathered](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        ByteField image;
        DoubleField field;
        if (item.inputType & FILE_GREY_IMAGE)
            ReadBatchInput(plan, item, 0, image, outcome);
        else if (item.inputType & FILE_2D)
            ReadBatchInput(plan, item, 0, field, outcome);
        else
            return;
        // The entry index chooses the slot, the angle and the name; an entry beyond the gathered
        // angles adds nothing.
        int j = item.entry;
        if (j < 0 || size_t(j) >= gathered->angles.size())
            return;
        // Only one of the two was read, by the entry's kind; a file that read empty gives no data,
        // and the item contributes nothing.
        BaseField* data = !image.IsEmpty() ? static_cast<BaseField*>(&image)
                                           : !field.IsEmpty() ? static_cast<BaseField*>(&field)
                                                              : nullptr;
        if (!data)
            return;
        for (size_t k = 0; k < lines.centres.size() && k < gathered->sets.size(); ++k) {
            // The line runs through its centre from centre + (dx, dy) to centre - (dx, dy): centre
            // (50,40) with dx 10, dy 0 gives (60,40) to (40,40).
            int x0 = lines.centres[k].x + lines.dx, y0 = lines.centres[k].y + lines.dy;
            int x1 = lines.centres[k].x - lines.dx, y1 = lines.centres[k].y - lines.dy;
            // The lines were chosen within the sizes the pool knew; a file
            // that changed since is not read outside its field.
            if (!Inside(x0, y0, data->width, data->height) ||
                !Inside(x1, y1, data->width, data->height))
                continue;
            DoubleArray profile;
            profile = data->GetProfile(x0, y0, x1, y1);
            if (profile.IsEmpty())
                continue;
            tomoProjection* p = gathered->sets[k].projections.Slot(j);
            if (!p)
                continue;
            p->angle = gathered->angles[size_t(j)];
            // Each set gets its own copy of the name, since one entry fills a slot in every set.
            p->name = StrDupReserve(gathered->names[size_t(j)].c_str(), 0);
            p->projection = profile;
        }
    };
}

void FinishLineSet(LineProjections& gathered, const LineSet& lines, size_t k)
{
    TomoData& set = gathered.sets[k];
    const IntPoint& c = lines.centres[k];
    char title[200];
    snprintf(title, sizeof title, "Created by Filepool:  Center (%d,%d),  Line (%d,%d) - (%d,%d)",
             c.x, c.y, c.x + lines.dx, c.y + lines.dy, c.x - lines.dx, c.y - lines.dy);
    set.title = StrDupReserve(title, 0);
    // Sorting reorders the slots that Slot(j) fills by entry, so it must follow the last gathered
    // item; one or no projection needs no sort.
    int count = set.projections.Count();
    // Unset elements (angle 360) sort behind every projection and are then
    // no longer counted.
    if (count > 1)
        set.projections.Sort(0, count - 1);
}
