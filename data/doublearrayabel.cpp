// Abel inversion of a DoubleArray: the argument checks, the searches over
// counts and orders and the result arrays around the kernels of the 1D
// target.
#include "data/doublearray.h"

#include "data/base/progress.h"
#include "oned/kernels/abel.h"

#include <cfloat>
#include <initializer_list>

namespace {

// Closes the caller's progress frame when there is one: an abort has
// closed it already.
void CloseProgress(ProgressFrame** progress)
{
    if (progress && *progress)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
}

DoubleArray& Refuse(ProgressFrame** progress)
{
    CloseProgress(progress);
    DoubleArray none;
    DoubleArray::Result() = none;
    return DoubleArray::Result();
}

// Zero-filled results of n samples: the reconstruction and the caller's
// transformation and deviation; false when memory runs out.
bool MakeResults(const DoubleArray& source, int n, DoubleArray& reconstruction,
                 DoubleArray& transformation, DoubleArray& deviation)
{
    reconstruction.Create(n, true);
    reconstruction.kind = KIND_ABEL_RECONSTRUCTION;
    reconstruction.SetFormat(source.format.data);
    for (DoubleArray* a : {&transformation, &deviation}) {
        a->Create(n, true);
        a->kind = KIND_ABEL_INTEGRAL;
        a->SetFormat(source.format.data);
    }
    return reconstruction.IsOk() && transformation.IsOk() && deviation.IsOk();
}

DoubleArray& Deliver(DoubleArray& reconstruction, ProgressFrame** progress)
{
    CloseProgress(progress);
    DoubleArray::Result() = reconstruction;
    return DoubleArray::Result();
}

} // namespace

DoubleArray& DoubleArray::AbelFInterpolation(int left, int centre, int minCount, int maxCount,
                                             ProgressFrame** progress,
                                             DoubleArray& transformation, DoubleArray& deviation,
                                             int* bestCount, double* bestChi,
                                             double* curvature) const
{
    if (IsEmpty() || kind != KIND_ABEL_INTEGRAL || left < 0 || left > centre ||
        centre >= length || minCount < 2 || minCount > maxCount || maxCount > centre - left)
        return Refuse(progress);
    *bestCount = minCount;
    *bestChi = DBL_MAX;
    *curvature = DBL_MAX;
    int n = 2 * (centre - left) + 1;
    DoubleArray reconstruction;
    if (!MakeResults(*this, n, reconstruction, transformation, deviation))
        return Refuse(progress);

    for (int count = minCount; count <= maxCount; ++count) {
        if (progress) {
            int percent =
                minCount == maxCount ? 100 : (count - minCount) * 100 / (maxCount - minCount);
            if (Progress(progress, "", PROGRESS_CHECK, percent, 0) == 1)
                break;
        }
        double chi, bend;
        if (AbelFInterpolationKernel(reconstruction.items, items, left, centre, count,
                                     transformation.items, deviation.items, &chi, &bend) != 0)
            return Refuse(progress);
        if (chi < *bestChi) {  // a NaN never wins, ties keep the smaller count
            *bestCount = count;
            *bestChi = chi;
        }
    }
    if (AbelFInterpolationKernel(reconstruction.items, items, left, centre, *bestCount,
                                 transformation.items, deviation.items, bestChi, curvature) != 0)
        return Refuse(progress);
    return Deliver(reconstruction, progress);
}

DoubleArray& DoubleArray::AbelFourier(int left, int centre, int minOrder, int maxOrder,
                                      bool search, ProgressFrame** progress,
                                      DoubleArray& transformation, DoubleArray& deviation,
                                      int* bestMin, int* bestMax, double* bestChi,
                                      double* curvature) const
{
    // left = centre leaves no radius to scale the positions by.
    if (IsEmpty() || kind != KIND_ABEL_INTEGRAL || left < 0 || left >= centre ||
        centre >= length || minOrder < 0 || minOrder > maxOrder || maxOrder > kAbelMaxOrder)
        return Refuse(progress);
    *bestMin = minOrder;
    *bestMax = maxOrder;
    *bestChi = DBL_MAX;
    *curvature = DBL_MAX;
    int n = 2 * (centre - left) + 1;
    DoubleArray reconstruction;
    if (!MakeResults(*this, n, reconstruction, transformation, deviation))
        return Refuse(progress);

    if (search) {
        for (int hi = maxOrder; hi >= minOrder; --hi) {
            if (progress) {
                int percent = minOrder == maxOrder
                                  ? 100
                                  : 100 - (hi - minOrder) * 100 / (maxOrder - minOrder);
                if (Progress(progress, "", PROGRESS_CHECK, percent, 0) == 1)
                    break;
            }
            for (int lo = minOrder; lo <= hi; ++lo) {
                double chi, bend;
                if (AbelFourierKernel(reconstruction.items, items, left, centre, lo, hi,
                                      transformation.items, deviation.items, &chi, &bend) != 0)
                    return Refuse(progress);
                if (chi < *bestChi) {  // the first of equal chi stays
                    *bestMin = lo;
                    *bestMax = hi;
                    *bestChi = chi;
                }
            }
        }
    }
    if (AbelFourierKernel(reconstruction.items, items, left, centre, *bestMin, *bestMax,
                          transformation.items, deviation.items, bestChi, curvature) != 0)
        return Refuse(progress);
    return Deliver(reconstruction, progress);
}
