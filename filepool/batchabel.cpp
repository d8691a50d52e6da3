#include "filepool/batchabel.h"

#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "base/strings.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/tomodata.h"
#include "processing/oned/abel.h"
#include "processing/oned/backusgilbert.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// What one inversion gives besides its reconstruction; an extra that the
// kernel does not give stays empty and is made from the reconstruction.
struct AbelResults {
    DoubleArray reconstruction, integral, deviation;
    DoubleField field;  // the radial 2D data
};

// The radial 2D data, integral and deviation of a reconstruction, for the
// methods whose kernel gives the reconstruction alone: the integral is the
// re-projection of the radially symmetric object it stands for.
void ProjectBack(const DoubleArray& symmetrised, AbelResults& r, const AbelBatchParameters& p,
                 bool fieldFromReconstruction)
{
    if (r.reconstruction.IsEmpty() || !(p.show2D || p.showIntegral || p.showDeviation))
        return;
    DoubleField radial(r.reconstruction.ToRadialField(0, r.reconstruction.length / 2));
    if (p.showIntegral || p.showDeviation) {
        r.integral = radial.ColumnSums();
        r.integral.kind = KIND_ABEL_INTEGRAL;
        if (p.showDeviation && !r.integral.IsEmpty()) {
            r.deviation = symmetrised.Copy();
            if (!r.deviation.Subtract(r.integral))
                r.deviation.Clear();
            r.deviation.kind = KIND_ABEL_INTEGRAL;
        }
    }
    if (fieldFromReconstruction)
        r.field = radial;
}

// What every file's inversion shares: the Fourier method's and the
// f-interpolation's work for the one geometry and model size, made once
// for the run; a plan that cannot be made leaves each file to make its own.
struct AbelPlans {
    std::shared_ptr<const AbelFourierPlan> fourier;
    std::shared_ptr<const AbelFInterpolationPlan> fint;
};

template <class Plan, class Delete>
std::shared_ptr<const Plan> Shared(std::unique_ptr<Plan, Delete> plan)
{
    try {
        return std::shared_ptr<const Plan>(std::move(plan));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

AbelPlans MakePlans(const AbelBatchParameters& p)
{
    AbelPlans plans;
    const long long R = (long long)p.centre - p.left;
    if (p.method == ABEL_BATCH_FOURIER && p.left >= 0 && R >= 1 && p.minOrder >= 0 &&
        p.minOrder <= p.maxOrder && p.maxOrder <= kAbelMaxOrder &&
        AbelFourierOrdersCheck(p.left, p.centre, p.minOrder, p.maxOrder).empty())
        plans.fourier = Shared(MakeAbelFourierPlan(int(R), p.minOrder, p.maxOrder));
    if (p.method == ABEL_BATCH_FINT && p.left >= 0 && p.count >= 2 && p.count <= R)
        plans.fint = Shared(MakeAbelFInterpolationPlan(int(R), p.count));
    return plans;
}

void Invert(const DoubleArray& data, const AbelBatchParameters& p, const DoubleField* start,
            const DoubleArray* precomputed, const AbelPlans& plans, AbelResults& r,
            std::string& protocol)
{
    switch (p.method) {
    case ABEL_BATCH_FINT: {
        int best = 0;
        double chi = 0, curvature = 0;
        r.reconstruction = data.AbelFInterpolation(p.left, p.centre, p.count, p.count, nullptr,
                                                   r.integral, r.deviation, &best, &chi,
                                                   &curvature, plans.fint.get());
        if (r.reconstruction.IsOk())
            AppendFormatted(protocol, "  Best Number of Polynoms: %d\n", best);
        if (p.show2D && r.reconstruction.IsOk())
            r.field = r.reconstruction.ToRadialField(0, r.reconstruction.length / 2);
        break;
    }
    case ABEL_BATCH_FOURIER: {
        int bestMin = 0, bestMax = 0;
        double chi = 0, curvature = 0;
        r.reconstruction = data.AbelFourier(p.left, p.centre, p.minOrder, p.maxOrder, false,
                                            nullptr, r.integral, r.deviation, &bestMin, &bestMax,
                                            &chi, &curvature, plans.fourier.get());
        if (r.reconstruction.IsOk())
            AppendFormatted(protocol, "  Best Order of Model Functions: %2d - %2d\n", bestMin, bestMax);
        if (p.show2D && r.reconstruction.IsOk())
            r.field = r.reconstruction.ToRadialField(0, r.reconstruction.length / 2);
        break;
    }
    case ABEL_BATCH_BACKUS: {
        if (precomputed)
            r.reconstruction = precomputed->Copy();
        else
            r.reconstruction =
                data.AbelBackusGilbert(p.left, p.centre, p.tradeoff, true, nullptr);
        DoubleArray symmetrised(data.MirrorLeft(p.left, p.centre));
        ProjectBack(symmetrised, r, p, true);
        break;
    }
    case ABEL_BATCH_CONVOLUTION:
    case ABEL_BATCH_ART: {
        DoubleArray symmetrised(data.MirrorLeft(p.left, p.centre));
        TomoData set;
        RadialProjectionSet(symmetrised, p.projections, set);
        if (p.method == ABEL_BATCH_CONVOLUTION)
            r.field = set.ConvolutionReconstruction(p.size, p.hanning, p.lengthUnit, nullptr);
        else if (start)
            // The iteration count and break-off values go in by value: every
            // file starts from the dialog's values and the one start field.
            r.field = set.ARTReconstruction(p.size, p.relaxation, p.adjustment, p.iterations,
                                            p.minimumCorrection, p.minimumError, p.smoothingSize,
                                            p.smoothing, p.limit, p.lowerLimit, p.upperLimit,
                                            p.zeroCorrection, p.weighting, *start, nullptr);
        if (r.field.IsOk()) {
            r.reconstruction = r.field.GetRow(r.field.height / 2);
            r.reconstruction.kind = KIND_ABEL_RECONSTRUCTION;
        }
        ProjectBack(symmetrised, r, p, false);
        break;
    }
    default:
        break;
    }
}

}  // namespace

std::vector<int> AbelBatchOutputs(const AbelBatchParameters& p)
{
    std::vector<int> outputs{ABEL_OUT_RECONSTRUCTION};
    if (p.show2D)
        outputs.push_back(ABEL_OUT_2D);
    if (p.showIntegral)
        outputs.push_back(ABEL_OUT_INTEGRAL);
    if (p.showDeviation)
        outputs.push_back(ABEL_OUT_DEVIATION);
    return outputs;
}

int AbelOutputKind(int output)
{
    switch (output) {
    case ABEL_OUT_RECONSTRUCTION:
        return KIND_ABEL_RECONSTRUCTION;
    case ABEL_OUT_2D:
        return KIND_2D_DATA;
    default:
        return KIND_ABEL_INTEGRAL;
    }
}

const char* AbelOutputExtra(int output)
{
    switch (output) {
    case ABEL_OUT_2D:
        return "2D-Data";
    case ABEL_OUT_INTEGRAL:
        return "Integral";
    case ABEL_OUT_DEVIATION:
        return "Deviation";
    default:
        return "";
    }
}

bool AbelInvertible(const DoubleArray& data, int left)
{
    // NaN is not 0 either.
    return data.IsOk() && left >= 0 && left < data.length && data.items[left] == 0;
}

BatchWork AbelInversionWork(const AbelBatchParameters& p, std::shared_ptr<const DoubleField> start,
                            std::shared_ptr<const AbelPrecomputed> precomputed)
{
    // The shared plans are made here, on the thread that builds the run.
    AbelPlans plans = MakePlans(p);
    return [p, start, precomputed, plans](const BatchPlan& plan, const BatchItem& item,
                                          BatchOutcome& outcome) {
        DoubleArray data;
        ReadBatchInput(plan, item, 0, data, outcome);
        if (!AbelInvertible(data, p.left)) {
            AppendFormatted(outcome.protocol,
                    "\n  Error! File \"%s\" cannot be Abel-Inverted.\n  Data are either Invalid "
                    "or Left Coordinate is not 0.",
                    item.inputs.empty() ? "" : item.inputs[0].c_str());
            outcome.status = BatchOutcome::INVALID;
            return;
        }
        const DoubleArray* shared = nullptr;
        if (precomputed) {
            static const DoubleArray none;
            shared = item.entry >= 0 && item.entry < precomputed->count
                         ? &precomputed->reconstructions[item.entry]
                         : &none;
        }
        AbelResults r;
        Invert(data, p, start.get(), shared, plans, r, outcome.protocol);
        std::vector<int> outputs = AbelBatchOutputs(p);
        // Every ticked extra is attempted, also when the main output was
        // invalid or could not be written.
        for (size_t k = 0; k < outputs.size(); ++k) {
            switch (outputs[k]) {
            case ABEL_OUT_RECONSTRUCTION:
                WriteBatchOutput(plan, item, k, r.reconstruction, outcome);
                break;
            case ABEL_OUT_2D:
                WriteBatchOutput(plan, item, k, r.field, outcome);
                break;
            case ABEL_OUT_INTEGRAL:
                WriteBatchOutput(plan, item, k, r.integral, outcome);
                break;
            case ABEL_OUT_DEVIATION:
                WriteBatchOutput(plan, item, k, r.deviation, outcome);
                break;
            }
        }
    };
}

void ReadAbelPicture(const BatchPlan& plan, const BatchItem& item, AbelPicture& picture,
                     BatchOutcome& outcome)
{
    picture.image.Clear();
    picture.field.Clear();
    if (item.inputType & FILE_GREY_IMAGE)
        ReadBatchInput(plan, item, 0, picture.image, outcome);
    else if (item.inputType & FILE_2D)
        ReadBatchInput(plan, item, 0, picture.field, outcome);
}

void WriteAbelLine(const BatchPlan& plan, const BatchItem& item, size_t k, const LineSet& lines,
                   AbelPicture& picture, BatchOutcome& outcome)
{
    if (k >= lines.centres.size())
        return;
    const IntPoint& c = lines.centres[k];
    const int x0 = c.x + lines.dx, y0 = c.y + lines.dy, x1 = c.x - lines.dx, y1 = c.y - lines.dy;
    DoubleArray profile;
    if (picture.image.IsOk())
        profile = picture.image.GetProfile(x0, y0, x1, y1);
    else if (picture.field.IsOk())
        profile = picture.field.GetProfile(x0, y0, x1, y1);
    profile.kind = KIND_ABEL_INTEGRAL;
    WriteBatchOutput(plan, item, k, profile, outcome);
}

BatchWork AbelLinesWork(const LineSet& lines)
{
    return [lines](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        if (!(item.inputType & (FILE_GREY_IMAGE | FILE_2D)))
            return;
        AbelPicture picture;
        ReadAbelPicture(plan, item, picture, outcome);
        for (size_t k = 0; k < item.outputs.size(); ++k)
            WriteAbelLine(plan, item, k, lines, picture, outcome);
    };
}

int AbelSharedBackusGilbert(const std::vector<std::string>& inputs, int left, int centre,
                            double tradeoff, const AbelRadiusStep& step, AbelPrecomputed& out)
{
    out.reconstructions.reset();
    out.count = 0;
    const size_t n = inputs.size();
    const int u = centre - left + 1;
    // Every file is held at once: its weighted data and its estimates.
    std::unique_ptr<DoubleArray[]> weighted(new (std::nothrow) DoubleArray[n]);
    std::unique_ptr<DoubleArray[]> estimates(new (std::nothrow) DoubleArray[n]);
    if (!weighted || !estimates)
        return ABEL_SHARED_MEMORY;
    for (size_t j = 0; j < n; ++j) {
        DoubleArray data;
        LoadQuietly(inputs[j], data);
        if (u > 0 && estimates[j].Create(theInvalidValue, u).IsEmpty())
            return ABEL_SHARED_MEMORY;
        estimates[j].kind = KIND_ABEL_RECONSTRUCTION;
        if (data.IsOk())
            weighted[j] = data.BackusGilbertInput(left, centre);
    }
    DoubleArray radii(BackusGilbertRadii(left, centre));
    if (radii.IsEmpty() || u < 1)
        return ABEL_SHARED_RADII;
    // Without the relative error the data's values do not enter the
    // coefficients: a template of u samples gives them, so that an
    // unreadable first file does not leave every file without them.
    DoubleArray shape(1.0, u);
    if (shape.IsEmpty())
        return ABEL_SHARED_MEMORY;
    // The coefficients of every radius from one reduction; groups of radii
    // and their products with every file on the pool, committed in radius
    // order.  A radius the reduction does not settle (or every radius,
    // when it cannot be made) is solved directly on this thread.
    std::unique_ptr<BackusGilbertAllRadii> all(
        BackusGilbertAllRadii::Make(u, shape.items, tradeoff));
    const int group = BackusGilbertAllRadii::kGroup;
    const int groups = BackusGilbertAllRadii::Groups(u), batch = InOrderBatch(1);
    // The files whose data fit the radii, in file order, and each file's
    // place among them (-1: none; its estimates stay invalid).
    std::unique_ptr<const double*[]> data(new (std::nothrow) const double*[n + 1]);
    std::unique_ptr<int[]> place(new (std::nothrow) int[n + 1]);
    if (!data || !place)
        return ABEL_SHARED_MEMORY;
    int files = 0;
    for (size_t m = 0; m < n; ++m) {
        place[m] = weighted[m].length == u ? files : -1;
        if (place[m] >= 0)
            data[files++] = weighted[m].items;
    }
    // Per slot: the estimates of every usable file at the settled radii of
    // the group (file by file, settledCount[slot] of them each).
    std::unique_ptr<double[]> slotValues(
        all ? new (std::nothrow) double[size_t(batch) * group * size_t(files + 1)] : nullptr);
    std::unique_ptr<int[]> settledCount(slotValues ? new (std::nothrow) int[batch] : nullptr);
    BackusGilbertSlots slots(settledCount ? all.get() : nullptr, batch);
    auto estimate = [&](size_t m, const double* a) {
        return place[m] >= 0 ? BackusGilbertEstimate(weighted[m].items, a, u) : theInvalidValue;
    };
    // Each file's data are read once per group for all its settled radii.
    auto compute = [&](int g, int slot) {
        const double* coefficients[BackusGilbertAllRadii::kGroup];
        int count = 0;
        slots.Compute(g, slot, radii.items,
                      [&](int, const double* a) { coefficients[count++] = a; });
        settledCount[slot] = count;
        BackusGilbertEstimates(data.get(), files, coefficients, count, u,
                               slotValues.get() + size_t(slot) * group * size_t(files + 1));
    };
    auto commit = [&](int g, int slot) {
        const int first = g * group, count = std::min(group, u - first);
        const int stride = settledCount[slot];
        const double* values = slotValues.get() + size_t(slot) * group * size_t(files + 1);
        int k = 0;  // the settled radii before radius t of the group
        for (int t = 0; t < count; ++t) {
            const int i = first + t;
            if (step && step(i, u, radii.items[i]))
                return false;
            const bool settled = slots.Settled(slot, t);
            DoubleArray a;
            if (!settled)
                a = BackusGilbertAt(shape, radii.items[i], tradeoff, false);
            for (size_t m = 0; m < n; ++m) {
                if (!estimates[m].IsOk())
                    continue;
                if (!settled)
                    estimates[m].items[i] = a.IsEmpty() ? theInvalidValue : estimate(m, a.items);
                else if (place[m] < 0)
                    estimates[m].items[i] = theInvalidValue;
                else
                    estimates[m].items[i] = values[size_t(place[m]) * size_t(stride) + size_t(k)];
            }
            k += settled;
        }
        return true;
    };
    if (ParallelInOrder(groups, batch, compute, commit) < groups)
        return ABEL_SHARED_ABORTED;
    for (size_t j = 0; j < n; ++j) {
        estimates[j] = BackusGilbertReconstruction(estimates[j]);
        weighted[j].Clear();
    }
    out.reconstructions = std::move(estimates);
    out.count = int(n);
    return ABEL_SHARED_OK;
}
