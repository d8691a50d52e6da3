#include "filepool/batchtomo.h"

#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/tomodata.h"

BatchWork InterpolateWork(int m)
{
    return [m](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        TomoData set;
        ReadBatchInput(plan, item, 0, set, outcome);
        if (set.IsValid())
            set = set.InterpolateProjections(m);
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
        if (!field.IsEmpty() && angles)
            set = field.Projections(count, size, *angles, nullptr);
        WriteBatchOutput(plan, item, 0, set, outcome);
    };
}
