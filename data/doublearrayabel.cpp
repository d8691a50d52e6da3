// Abel inversion of a DoubleArray: the argument checks, the searches over
// counts and orders, the Backus-Gilbert estimates, the Abel analysis and
// the result arrays around the kernels of the 1D target.
#include "data/doublearray.h"

#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "processing/oned/abel.h"
#include "processing/oned/abelanalysis.h"
#include "processing/oned/backusgilbert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Closes the caller's progress frame when there is one: an abort has
// closed it already.
void CloseProgress(ProgressFrame** progress)
{
    // The frame is closed only while the caller still holds one; a null pointer or a null frame
    // leaves nothing to do.
    if (progress && *progress)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
}

// Closes the progress frame and leaves an empty array in the static result, then returns that
// result by reference; each refusal of the Abel methods ends here, so a caller always reads the
// shared result slot.
DoubleArray& Refuse(ProgressFrame** progress)
{
    CloseProgress(progress);
    DoubleArray none;
    // Assigning a fresh empty array drops whatever an earlier operation left in the static result.
    DoubleArray::Result() = none;
    return DoubleArray::Result();
}

// Zero-filled results of n samples: the reconstruction and the caller's
// transformation and deviation; false when memory runs out.
bool MakeResults(const DoubleArray& source, int n, DoubleArray& reconstruction,
                 DoubleArray& transformation, DoubleArray& deviation)
{
    // The reconstruction is tagged as a reconstruction, while the transformation and deviation
    // keep the integral kind of the input; all three take the source's format.
    reconstruction.Create(n, true);
    reconstruction.kind = KIND_ABEL_RECONSTRUCTION;
    reconstruction.SetFormat(source.format.data);
    for (DoubleArray* a : {&transformation, &deviation}) {
        a->Create(n, true);
        a->kind = KIND_ABEL_INTEGRAL;
        a->SetFormat(source.format.data);
    }
    // Allocation is checked once after all three Creates, so a failure of any one of them refuses
    // the whole run.
    return reconstruction.IsOk() && transformation.IsOk() && deviation.IsOk();
}

// The Fourier orders minOrder..maxOrder against the profile's points; a
// refusal goes to the protocol.
bool OrdersFit(int left, int centre, int minOrder, int maxOrder)
{
    // An empty string means the orders fit; any other text is the reason, printed on a fresh
    // protocol line.
    std::string refusal = AbelFourierOrdersCheck(left, centre, minOrder, maxOrder);
    if (refusal.empty())
        return true;
    ProtocolPrintf("\n%s", refusal.c_str());
    return false;
}

// One f-interpolation run with the caller's plan when it fits, else with
// a plan of its own.
int RunFInterpolation(const AbelFInterpolationPlan* plan, double* reconstruction,
                      const double* data, int left, int centre, int count,
                      double* transformation, double* deviation, double* chi, double* curvature)
{
    // The plan is used only when AbelPlanFits accepts it for the half-width centre - left and this
    // count; a null plan or one that does not fit falls through to the unplanned kernel.
    if (plan && AbelPlanFits(*plan, centre - left, count))
        return AbelFInterpolationPlanned(*plan, reconstruction, data, left, transformation,
                                         deviation, chi, curvature);
    return AbelFInterpolationKernel(reconstruction, data, left, centre, count, transformation,
                                    deviation, chi, curvature);
}

// The Fourier counterpart of RunFInterpolation: the plan is checked against the half-width and the
// order range minOrder..maxOrder, and a null or unfitting plan falls back to AbelFourierKernel;
// callers treat any nonzero return as failure.
int RunFourier(const AbelFourierPlan* plan, double* reconstruction, const double* data,
               int left, int centre, int minOrder, int maxOrder, double* transformation,
               double* deviation, double* chi, double* curvature)
{
    if (plan && AbelPlanFits(*plan, centre - left, minOrder, maxOrder))
        return AbelFourierPlanned(*plan, reconstruction, data, left, transformation, deviation,
                                  chi, curvature);
    return AbelFourierKernel(reconstruction, data, left, centre, minOrder, maxOrder,
                             transformation, deviation, chi, curvature);
}

// Closes progress first, then copies the caller's local reconstruction into the static result,
// which outlives the caller's return.
DoubleArray& Deliver(DoubleArray& reconstruction, ProgressFrame** progress)
{
    CloseProgress(progress);
    DoubleArray::Result() = reconstruction;
    return DoubleArray::Result();
}

} // namespace

// Tries each polynomial count from minCount to maxCount and keeps the one with the smallest chi,
// then runs that count once more so the outputs belong to it. For example, counts 2..5 giving chi
// 3, 1, 1, 2 pick count 3. An abort from the progress frame stops the search, but the best count
// found so far is still run and delivered.
DoubleArray& DoubleArray::AbelFInterpolation(int left, int centre, int minCount, int maxCount,
                                             ProgressFrame** progress,
                                             DoubleArray& transformation, DoubleArray& deviation,
                                             int* bestCount, double* bestChi,
                                             double* curvature,
                                             const AbelFInterpolationPlan* plan) const
{
    // left == centre passes the position tests but then fails on the counts, because maxCount <=
    // centre - left = 0 < 2 <= minCount; on a refusal the outputs are left untouched.
    if (IsEmpty() || kind != KIND_ABEL_INTEGRAL || left < 0 || left > centre ||
        centre >= length || minCount < 2 || minCount > maxCount || maxCount > centre - left)
        return Refuse(progress);
    *bestCount = minCount;
    *bestChi = DBL_MAX;
    *curvature = DBL_MAX;
    // The result spans left..centre and its mirror image: left = 10, centre = 15 gives 11 samples.
    int n = 2 * (centre - left) + 1;
    DoubleArray reconstruction;
    if (!MakeResults(*this, n, reconstruction, transformation, deviation))
        return Refuse(progress);

    for (int count = minCount; count <= maxCount; ++count) {
        if (progress) {
            // Percent runs from 0 at minCount to 100 at maxCount; counts 2..6 at count 4 give 50.
            // A single count reports 100, which also avoids dividing by zero.
            int percent =
                minCount == maxCount ? 100 : (count - minCount) * 100 / (maxCount - minCount);
            // A return of 1 is an abort; the loop breaks rather than returns, so the final run
            // below still delivers the best count so far, or minCount if no trial ran.
            if (Progress(progress, "", PROGRESS_CHECK, percent, 0) == 1)
                break;
        }
        // The trial's curvature in bend is discarded; only the final run's curvature is reported.
        double chi, bend;
        // Each trial overwrites the reconstruction, transformation and deviation; a nonzero return
        // from any trial refuses the whole call.
        if (RunFInterpolation(plan, reconstruction.items, items, left, centre, count,
                              transformation.items, deviation.items, &chi, &bend) != 0)
            return Refuse(progress);
        if (chi < *bestChi) {  // a NaN never wins, ties keep the smaller count
            *bestCount = count;
            *bestChi = chi;
        }
    }
    // The last trial need not be the winner, so the winning count is rerun to make the three
    // arrays, bestChi and curvature all come from one run.
    if (RunFInterpolation(plan, reconstruction.items, items, left, centre, *bestCount,
                          transformation.items, deviation.items, bestChi, curvature) != 0)
        return Refuse(progress);
    return Deliver(reconstruction, progress);
}

// Fits a Fourier series over the order range lo..hi. With search, every pair minOrder <= lo <= hi
// <= maxOrder is tried, hi falling from maxOrder and lo rising, so orders 0..2 take the six runs
// (0,2), (1,2), (2,2), (0,1), (1,1), (0,0). Without search only minOrder..maxOrder is run. The
// winner is rerun as in AbelFInterpolation.
DoubleArray& DoubleArray::AbelFourier(int left, int centre, int minOrder, int maxOrder,
                                      bool search, ProgressFrame** progress,
                                      DoubleArray& transformation, DoubleArray& deviation,
                                      int* bestMin, int* bestMax, double* bestChi,
                                      double* curvature, const AbelFourierPlan* plan) const
{
    // left = centre leaves no radius to scale the positions by.
    if (IsEmpty() || kind != KIND_ABEL_INTEGRAL || left < 0 || left >= centre ||
        centre >= length || minOrder < 0 || minOrder > maxOrder || maxOrder > kAbelMaxOrder)
        return Refuse(progress);
    // OrdersFit runs after the cheaper checks, so its protocol line appears only for arguments
    // that pass them.
    if (!OrdersFit(left, centre, minOrder, maxOrder))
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
                // Percent rises as hi falls: orders 0..4 at hi = 3 give 100 - 75 = 25, and the
                // first pass, at hi = maxOrder, reports 0.
                int percent = minOrder == maxOrder
                                  ? 100
                                  : 100 - (hi - minOrder) * 100 / (maxOrder - minOrder);
                // An abort breaks out of the search, and the best pair found so far is still rerun
                // and delivered.
                if (Progress(progress, "", PROGRESS_CHECK, percent, 0) == 1)
                    break;
            }
            for (int lo = minOrder; lo <= hi; ++lo) {
                double chi, bend;
                if (RunFourier(plan, reconstruction.items, items, left, centre, lo, hi,
                               transformation.items, deviation.items, &chi, &bend) != 0)
                    return Refuse(progress);
                // Because hi descends, on equal chi the pair with the larger hi, and then the
                // smaller lo, is the one kept.
                if (chi < *bestChi) {  // the first of equal chi stays
                    *bestMin = lo;
                    *bestMax = hi;
                    *bestChi = chi;
                }
            }
        }
    }
    // Without search this is the only run, made with the given minOrder..maxOrder.
    if (RunFourier(plan, reconstruction.items, items, left, centre, *bestMin, *bestMax,
                   transformation.items, deviation.items, bestChi, curvature) != 0)
        return Refuse(progress);
    return Deliver(reconstruction, progress);
}

// ---- Backus-Gilbert inversion ------------------------------------------------

DoubleArray& BackusGilbertRadii(int left, int centre)
{
    // Radii are spaced evenly over 0..1: left = 2, centre = 6 gives n = 5 and the radii 0, 0.25,
    // 0.5, 0.75, 1. A single sample has no spacing and gets the invalid value.
    DoubleArray& radii = DoubleArray::Result();
    // The count is formed in long long, so centre - left + 1 cannot overflow int before the length
    // check.
    long long count = std::llabs(static_cast<long long>(centre) - left + 1);
    if (count == 0 || count > kMaxArrayLength)
        return radii.Clear();
    int n = int(count);
    DoubleArray r(n, false);
    if (r.IsEmpty())
        return radii.Clear();
    for (int i = 0; i < n; ++i)
        r.items[i] = n == 1 ? theInvalidValue : i / (n - 1.0);
    // The radii are built in a local array and assigned to the static result only once they are
    // complete.
    radii = r;
    radii.kind = KIND_1D_DATA;
    return radii;
}

// Reverses the profile so that index 0 is the centre sample (item centre - i) and weights each
// sample by the width of the radius interval it stands for.
DoubleArray& DoubleArray::BackusGilbertInput(int left, int centre) const
{
    if (IsEmpty() || kind != KIND_ABEL_INTEGRAL || left < 0 || left > centre || centre >= length)
        return Result().Clear();
    int n = centre - left + 1;
    DoubleArray d(n, false);
    if (d.IsEmpty())
        return Result().Clear();
    // Interval i covers the line distances (i -+ 0.5)/(n - 1), clipped to
    // the axis and the boundary; a single sample covers them all.
    for (int i = 0; i < n; ++i) {
        // For n = 5 the widths are 0.125 at both ends and 0.25 inside, so the widths add up to 1.
        double width = n == 1 ? 1.0 : (i == 0 || i == n - 1 ? 0.5 : 1.0) / (n - 1);
        d.items[i] = items[centre - i] * width;
    }
    // The weighted input keeps the integral kind and the source's format.
    d.kind = kind;
    d.SetFormat(format.data);
    Result() = d;
    return Result();
}

namespace {

// 0 <= t < 1; a NaN is no trade-off.
bool BackusGilbertTradeoffOk(double tradeoff)
{
    // Tradeoff 1 is excluded: it would make theta pi/2, and the spread term, scaled by cos theta,
    // would all but vanish.
    return tradeoff >= 0 && tradeoff < 1;
}

// The coefficients of every radius of one grid of n data, with the spread
// terms and the matrices made once for all radii.
class BackusGilbertSolver {
public:
    // grid holds the geometry of n data. M is the working matrix and unfactored its copy, both n
    // by n. u takes the grid's kernel integrals and serves as both the right-hand side and the
    // normalisation vector.
    explicit BackusGilbertSolver(int n) : grid(n), M(n, n, false), unfactored(n, n, false)
    {
        u.Create(n, false);
        if (u.IsOk())
            for (int i = 0; i < n; ++i)
                u.items[i] = grid.KernelIntegrals()[i];
    }
    // Reports failure if any member's allocation failed; At must not be called then.
    bool IsOk() const { return grid.IsOk() && M.IsOk() && unfactored.IsOk() && u.IsOk(); }

    // BackusGilbertAt for weighted data of the grid's size.
    DoubleArray& At(const DoubleArray& data, double r0, double tradeoff,
                    bool constantRelativeError)
    {
        DoubleArray& result = DoubleArray::Result();
        if (r0 < 0 || r0 > 1 || !BackusGilbertTradeoffOk(tradeoff))
            return result.Clear();
        const int n = grid.Size();
        // Spread writes the spread matrix for r0 squared over M's previous content, so one solver
        // can be reused radius after radius.
        grid.Spread(r0 * r0, M.rows);
        // M = cos theta P + sin theta diag(E).
        const double theta = tradeoff * 1.5707963267948966;
        const double c = std::cos(theta), s = std::sin(theta);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                M.rows[i][j] *= c;
            // The error diagonal is 1, or the absolute weighted datum when relative errors are
            // constant; a zero datum then adds nothing to its row.
            M.rows[i][i] += s * (constantRelativeError ? std::fabs(data.items[i]) : 1.0);
        }
        // CholeskyFactor overwrites M, so the matrix is saved first for SolveRefined. The single
        // copy relies on the field's n*n doubles being contiguous from rows[0].
        std::memcpy(unfactored.rows[0], M.rows[0], size_t(n) * size_t(n) * sizeof(double));
        // A matrix that cannot be factored gives no coefficients, only the empty result.
        if (!M.CholeskyFactor())
            return result.Clear();
        DoubleArray z(M.SolveRefined(unfactored, u));
        if (z.IsEmpty())
            return result.Clear();
        // The averaging kernel has unit area: sum a_i u_i = 1.
        const double scale = 1.0 / z.Dot(u);
        for (int i = 0; i < n; ++i)
            z.items[i] *= scale;
        result = z;
        return result;
    }

private:
    // Spread terms and kernel integrals for n data, made once in the constructor.
    BackusGilbertGrid grid;
    // M is rebuilt and factored by each call to At; unfactored keeps the matrix as it was before
    // factoring.
    DoubleField M, unfactored;
    DoubleArray u;
};

} // namespace

// Builds a whole solver for one radius, so its matrices are made on each call; AbelBackusGilbert
// instead keeps one solver for all its radii.
DoubleArray& BackusGilbertAt(const DoubleArray& data, double r0, double tradeoff,
                             bool constantRelativeError)
{
    // Fewer than three data give the empty result.
    if (data.IsEmpty() || data.length < 3)
        return DoubleArray::Result().Clear();
    BackusGilbertSolver solver(data.length);
    if (!solver.IsOk())
        return DoubleArray::Result().Clear();
    return solver.At(data, r0, tradeoff, constantRelativeError);
}

// Estimates the reconstruction at each of n = centre - left + 1 radii from the width-weighted,
// centre-first samples. Groups of kGroup radii are computed on other threads through the slots and
// committed in group order on this thread. A radius the slots do not settle is solved with the
// direct solver. BackusGilbertReconstruction then scales, reverses and mirrors the estimates.
DoubleArray& DoubleArray::AbelBackusGilbert(int left, int centre, double tradeoff,
                                            bool constantRelativeError,
                                            ProgressFrame** progress) const
{
    if (IsEmpty() || kind != KIND_ABEL_INTEGRAL || left < 0 || left > centre ||
        centre >= length || !BackusGilbertTradeoffOk(tradeoff))
        return Refuse(progress);
    // The start time feeds the elapsed and remaining times in the progress text.
    const double start = MonotonicSeconds();
    const int n = centre - left + 1;
    // Radii that get no estimate keep the invalid value.
    DoubleArray estimate(theInvalidValue, n);
    estimate.kind = KIND_ABEL_RECONSTRUCTION;
    // Both helpers return the shared static result, so each is copied at once; otherwise the
    // second call would overwrite the first.
    DoubleArray weighted(BackusGilbertInput(left, centre));
    DoubleArray radii(BackusGilbertRadii(left, centre));
    if (estimate.IsEmpty() || weighted.IsEmpty() || radii.IsEmpty())
        return Refuse(progress);
    // Every radius at once where the reduction can be made; a radius it
    // does not settle, and every radius without it, is solved directly on
    // this thread, whose protocol lines so come in radius order.
    std::vector<double> weights(size_t(n), 1.0);
    // Under a constant relative error each weight is the absolute weighted datum; otherwise all
    // weights stay 1.
    if (constantRelativeError)
        for (int i = 0; i < n; ++i)
            weights[size_t(i)] = std::fabs(weighted.items[i]);
    // all is declared before slots, so it is destroyed after them.
    std::unique_ptr<BackusGilbertAllRadii> all(
        BackusGilbertAllRadii::Make(n, weights.data(), tradeoff));
    // The direct solve, made when a radius first needs it; without the
    // reduction every radius does, and a run without memory for it is
    // refused.  Fewer than three data give no estimate at all.
    std::unique_ptr<BackusGilbertSolver> solver;
    auto direct = [&]() {
        if (!solver && n >= 3) {
            // nothrow new gives null when memory runs out; a solver that is not ok is dropped too,
            // and construction is tried again on the next call.
            solver.reset(new (std::nothrow) BackusGilbertSolver(n));
            if (solver && !solver->IsOk())
                solver.reset();
        }
        return solver.get();
    };

    const int group = BackusGilbertAllRadii::kGroup;
    const int groups = BackusGilbertAllRadii::Groups(n), batch = InOrderBatch(1);
    // One group's estimates per batch slot, batch × group doubles indexed by slot * group + t.
    std::vector<double> slotEstimates(size_t(batch) * group);
    BackusGilbertSlots slots(all.get(), batch);
    // If the slots cannot be used and no direct solver can be made, no radius could be estimated,
    // so the run is refused; with n < 3 the run goes on.
    if (n >= 3 && !slots.IsOk() && !direct())
        return Refuse(progress);
    // compute writes only into its own slot's part of slotEstimates.
    auto compute = [&](int g, int slot) {
        slots.Compute(g, slot, radii.items, [&](int t, const double* a) {
            slotEstimates[size_t(slot) * group + size_t(t)] =
                BackusGilbertEstimate(weighted.items, a, n);
        });
    };
    // Commit runs on this thread in group order, reads the slot that compute filled, and returns
    // false to ParallelInOrder on an abort.
    auto commit = [&](int g, int slot) {
        // The last group may be short: with n = 10 and a group of 4, group 2 starts at 8 and holds
        // 2 radii.
        const int first = g * group, count = std::min(group, n - first);
        for (int t = 0; t < count; ++t) {
            const int i = first + t;
            if (progress) {
                BackusGilbertProgressText text =
                    BackusGilbertProgressLines(radii.items[i], MonotonicSeconds() - start, i, n);
                // Taken in long long so that 100 * i cannot overflow int for large profiles.
                int percent = int(100LL * i / n);
                if (Progress(progress, "", PROGRESS_CHECK, percent, 3, text.radius, text.elapsed,
                             text.remaining) == 1)
                    return false;
            }
            // A settled radius takes its slot estimate; any other is solved directly. If no direct
            // solver can be made, it keeps the invalid value.
            if (slots.Settled(slot, t)) {
                estimate.items[i] = slotEstimates[size_t(slot) * group + size_t(t)];
            } else if (direct()) {
                // At returns the static result, so its coefficients are copied before
                // BackusGilbertEstimate runs.
                DoubleArray a(solver->At(weighted, radii.items[i], tradeoff, constantRelativeError));
                estimate.items[i] =
                    a.IsEmpty() ? theInvalidValue : BackusGilbertEstimate(weighted.items, a.items, n);
            }
        }
        return true;
    };
    ParallelInOrder(groups, batch, compute, commit);
    CloseProgress(progress);
    return BackusGilbertReconstruction(estimate);
}

// Works on the estimates in place and returns the static result.
DoubleArray& BackusGilbertReconstruction(DoubleArray& estimates)
{
    // The estimates are in input units per unit radius, which spans
    // centre - left samples; the other Abel methods give input units per
    // sample.
    const int n = estimates.length;
    // Five estimates span 4 samples, so each estimate is divided by 4.
    if (n > 1)
        estimates.MultiplyConstant(1.0 / (n - 1));
    // After reversing, the centre estimate (index 0 of BackusGilbertInput) is last, and
    // MirrorLeft(0, n - 1) gives 2n - 1 samples, the same width 2 * (centre - left) + 1 as the
    // other methods.
    estimates.Reverse();
    estimates.kind = KIND_ABEL_RECONSTRUCTION;
    if (n <= 1) {  // the axis alone is its own mirror image
        DoubleArray::Result() = estimates;
        return DoubleArray::Result();
    }
    return estimates.MirrorLeft(0, n - 1);
}

// ---- Abel analysis ---------------------------------------------------------------

int DoubleArray::AbelAnalysis(int left, int centre, int maxOrder, int maxCount,
                              DoubleField& fourierResults, DoubleField& fintResults,
                              DoubleArray& fourierChi, DoubleArray& fintChi,
                              DoubleArray& fourierCurvature, DoubleArray& fintCurvature,
                              DoubleArray& fourierChange, DoubleArray& fintChange,
                              DoubleField& comparison, ProgressFrame** progress) const
{
    // Orders run 1..maxOrder and counts 2..maxCount; OrdersFit is asked only when at least one
    // order will run.
    if (IsEmpty() || kind != KIND_ABEL_INTEGRAL || left < 0 || left > centre ||
        centre >= length || maxOrder < 0 || maxOrder > kAbelMaxOrder || maxCount < 2 ||
        maxCount > centre - left || (maxOrder >= 1 && !OrdersFit(left, centre, 1, maxOrder))) {
        // On a refusal the outputs are untouched, the static result is empty and 0 is returned.
        Refuse(progress);
        return 0;
    }
    const int W = 2 * (centre - left) + 1;
    // Rows are indexed directly by order or count, so the first row of the Fourier results and the
    // first two of the f-interpolation results are never filled by a run.
    const int fourierRows = maxOrder + 1, fintRows = maxCount + 1;
    // Entries of runs that are not done keep the presets: no fit (chi and
    // change +infinity), no curvature (-infinity).
    DoubleField fourier(W, fourierRows, true), fint(W, fintRows, true);
    // table is indexed [order][count], as it is filled below.
    DoubleField table(theMinusInfinity, fintRows, fourierRows);
    DoubleArray chiF(thePlusInfinity, fourierRows), curvatureF(theMinusInfinity, fourierRows),
        changeF(thePlusInfinity, fourierRows);
    DoubleArray chiI(thePlusInfinity, fintRows), curvatureI(theMinusInfinity, fintRows),
        changeI(thePlusInfinity, fintRows);
    // One comparison per pair of order and count: maxOrder 3 with maxCount 5 gives 3 × 4 = 12.
    const int count = maxOrder * (maxCount - 1);
    std::unique_ptr<analysisRecord[]> records(new (std::nothrow) analysisRecord[size_t(count) + 1]);
    if (fourier.IsEmpty() || fint.IsEmpty() || table.IsEmpty() || chiF.IsEmpty() ||
        curvatureF.IsEmpty() || changeF.IsEmpty() || chiI.IsEmpty() || curvatureI.IsEmpty() ||
        changeI.IsEmpty() || !records) {
        Refuse(progress);
        return 0;
    }

    // A run cut short leaves the rest as made; the evaluation goes on.
    AbelAnalysisRun(maxOrder, fourier.rows + 1, chiF.items + 1, curvatureF.items + 1,
                    changeF.items + 1, 2, maxCount - 1, fint.rows + 2, chiI.items + 2,
                    curvatureI.items + 2, changeI.items + 2, items, left, centre, progress);
    ProtocolPrintf("\nAbel Analysis\n");
    ProtocolPrintf("\nCalculation ready - now evaluating results ...");

    int r = 0;
    for (int o = 1; o <= maxOrder; ++o)
        for (int c = 2; c <= maxCount; ++c) {
            // The squared change compares the Fourier result of order o with the f-interpolation
            // result of count c over all W samples.
            double deviation = AbelSquaredChange(fourier.rows[o], fint.rows[c], W);
            table.rows[o][c] = deviation;
            records[size_t(r++)] = analysisRecord{deviation, o, c};
        }
    ProtocolPrintf("\n Sorted");
    // Only the records are sorted; table keeps its [order][count] layout.
    SortDeviations(count, records.get());
    ProtocolPrintf("\n Sorted Deviations of results from both methods:");
    // Up to nine of the best comparisons are shown.
    const int shown = std::min(9, count);
    for (int k = 0; k < shown; ++k) {
        const analysisRecord& record = records[size_t(k)];
        ProtocolPrintf("\n   %d.:  %g   poly = %3d, ord = %3d", k + 1, record.deviation,
                       record.count, record.order);
        // Each later entry shows how far it lies above the best: a best of 2 and an entry of 2.5
        // print +25.0%. A zero best prints no percentages.
        double first = records[0].deviation;
        if (k >= 1 && first != 0)
            ProtocolPrintf("  (+%.1f%%)", (record.deviation - first) * 100 / first);
    }

    CloseProgress(progress);
    // The rows no run fills are set to +infinity only after the comparisons have read the rows
    // that were run.
    fourier.FillRect(thePlusInfinity, 0, 0, W, 1);
    fint.FillRect(thePlusInfinity, 0, 0, W, 2);
    // The outputs are assigned only on success, after every allocation has been checked.
    fourierResults = fourier;
    fintResults = fint;
    fourierChi = chiF;
    fourierCurvature = curvatureF;
    fourierChange = changeF;
    fintChi = chiI;
    fintCurvature = curvatureI;
    fintChange = changeI;
    comparison = table;
    return 1;
}
