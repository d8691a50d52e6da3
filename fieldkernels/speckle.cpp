#include "fieldkernels/speckle.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "base/parallelmask.h"
#include "base/progress.h"
#include "base/shell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <new>

namespace {

constexpr double kPi = 3.141592653589793;

// The most frames a Phase-Of-Difference method reads, plus the object.
constexpr int kMaxFrames = 8;

// The peak of a rebuilt int frame: 2 x 67108863 stays far below the int
// range, so that the smoothing sums of the next round cannot overflow.
constexpr double kIntFramePeak = 67108863.0;

DoubleField& Failed()
{
    return DoubleField::Result().Clear();
}

unsigned BitOf(int w, int x, int y)
{
    return unsigned(size_t(y) * size_t(w) + size_t(x));
}

// The first count frames usable and of one size, and the mask covering
// them; otherwise the protocol says which.
bool StackUsable(ByteField frames[], int count, const ByteArray& mask)
{
    for (int i = 0; i < count; ++i)
        if (!frames || frames[i].IsEmpty() || !frames[i].HasSameSize(frames[0])) {
            ProtocolPrintf("\n Image Array Error");
            return false;
        }
    if (!mask.CoversSize(frames[0].width, frames[0].height)) {
        ProtocolPrintf("\n Mask Error");
        return false;
    }
    return true;
}

// Frame count and phase step of a Phase-Of-Difference method, and what to
// add to the phase that its kernel returns to have the phase of the first
// frame (the three-frame 90 degree kernel measures the first frame's phase
// minus pi/4, 4+1 and 6+1 measure the middle frame's, pi further on);
// false for another code.  The Carre method finds its own step: 0.
bool MethodOf(int code, int* count, double* step, double* toFirstFrame)
{
    *toFirstFrame = 0.0;
    switch (code) {
    case 8100: *count = 3; *step = kPi / 2; *toFirstFrame = kPi / 4; return true;
    case 8200: *count = 3; *step = 2 * kPi / 3; return true;
    case 8300: *count = 4; *step = kPi / 2; return true;
    case 8400: *count = 5; *step = kPi / 2; *toFirstFrame = -kPi; return true;
    case 8500: *count = 7; *step = kPi / 3; *toFirstFrame = -kPi; return true;
    case 8600: *count = 4; *step = 0.0; return true;
    default: return false;
    }
}

// A rebuilt frame's share of the full scale, (cos + 1) / 2; a phase that is
// not a number (a fill value, a rejected pixel) gives 0, which is also what
// the masked smoothing leaves in the pixels it does not write.
double RebuiltLevel(double phase, double shift)
{
    double level = 0.5 * (std::cos(phase + shift) + 1.0);
    return std::isnan(level) ? 0.0 : level;
}

// The stepping of the Phase-Of-Difference progress: one report per step,
// steps done x 100 / total steps; true when the work is to stop.
class Steps {
public:
    Steps(ProgressFrame** progress, int total) : progress_(progress), total_(total) {}
    bool Done()
    {
        ++done_;
        if (Progress(progress_, "", PROGRESS_CHECK, int(100LL * done_ / total_), 0) == 1)
            aborted_ = true;
        return aborted_;
    }
    bool aborted() const { return aborted_; }

private:
    ProgressFrame** progress_;
    int total_;
    int done_ = 0;
    bool aborted_ = false;
};

} // namespace

// ---- Refusals ------------------------------------------------------------------------------

namespace {

std::string LargerThanFrames(const char* what, int w, int h, int W, int H)
{
    char text[160];
    snprintf(text, sizeof text, "The %s (%d x %d) is Larger than the Images (%d x %d)", what, w,
             h, W, H);
    return text;
}

} // namespace

std::string NeighbourhoodRefusal(int w, int h, int W, int H)
{
    if (w < 1 || h < 1)
        return "The Neighbourhood must be at least 1 x 1";
    if (W < w || H < h)
        return LargerThanFrames("Neighbourhood", w, h, W, H);
    return std::string();
}

std::string SmoothingRefusal(int code, const FilterKernel& kernel, int iterations, int W, int H)
{
    if (kernel.IsEmpty())
        return "The Filter Kernel is Empty";
    if (kernel.width > W || kernel.height > H)
        return LargerThanFrames("Filter Kernel", kernel.width, kernel.height, W, H);
    if (iterations < 1)
        return "At least 1 Phaser Reconstruction Iteration would make Sense";
    // A further round rebuilds the frames with the known phase step, which
    // the Carre method finds for itself.
    if (code == 8600 && iterations > 1)
        return "The Carre Technique Allows only 1 Iteration";
    return std::string();
}

// ---- Neighbourhood phase fit --------------------------------------------------------------

DoubleField& SpecklePhaseFourPlusOne(ByteField frames[], ByteArray& mask, bool useMask,
                                     double fill, double minVisibility, int minModulation, int w,
                                     int h, int minValid, ProgressFrame** progress)
{
    if (!StackUsable(frames, 5, mask))
        return Failed();
    const int W = frames[0].width, H = frames[0].height;
    if (!NeighbourhoodRefusal(w, h, W, H).empty())
        return Failed();
    DoubleField result(theInvalidValue, W, H);
    ByteArray rejected(mask.length, true);
    if (result.IsEmpty() || rejected.IsEmpty())
        return Failed();

    const double vmin = 0.01 * minVisibility;
    const int hw = w / 2, hh = h / 2;
    const unsigned char* const* I1 = frames[0].rows;
    const unsigned char* const* I2 = frames[1].rows;
    const unsigned char* const* I3 = frames[2].rows;
    const unsigned char* const* I4 = frames[3].rows;
    const unsigned char* const* I5 = frames[4].rows;
    // The rows are fitted on the pool into scratch rows (phases, and per
    // pixel whether it had too few valid neighbours) and taken over on the
    // calling thread in order, row by row with its progress call: after an
    // abort no later row is written.
    const int rows = H - 2 * hh, batch = InOrderBatch();
    DoubleField phases(W, batch, false);
    std::unique_ptr<unsigned char[]> few(new (std::nothrow) unsigned char[size_t(W) * batch]);
    if (phases.IsEmpty() || !few)
        return Failed();
    bool aborted = false;
    ParallelInOrder(
        rows, batch,
        [&](int row, int slot) {
            const int y = hh + row;
            double* out = phases.rows[slot];
            unsigned char* tooFew = few.get() + size_t(W) * size_t(slot);
            for (int x = hw; x < W - hw; ++x) {
                const bool masked = useMask && GetMaskBit(mask.data, BitOf(W, x, y));
                double Saa = 0, Sbb = 0, Sab = 0, Sar = 0, Sbr = 0;
                int used = 0;
                for (int j = y - hh; !masked && j < y - hh + h; ++j)
                    for (int i = x - hw; i < x - hw + w; ++i) {
                        const double d1 = double(I4[j][i]) - I2[j][i];
                        const double d2 = double(I1[j][i]) - I3[j][i];
                        const double M = std::sqrt(d1 * d1 + d2 * d2);
                        const double S = double(I1[j][i]) + I2[j][i] + I3[j][i] + I4[j][i];
                        if (M < minModulation || S == 0 || 2 * M / S < vmin)
                            continue;
                        const double r = I5[j][i] - 0.25 * S;
                        Saa += d1 * d1;
                        Sbb += d2 * d2;
                        Sab += d1 * d2;
                        Sar += d1 * r;
                        Sbr += d2 * r;
                        ++used;
                    }
                // The least-squares a and b of r = a d1 + b d2, up to their
                // common positive determinant, give the phase as atan2(-a, b).
                out[x] = masked ? fill : std::atan2(Sab * Sbr - Sbb * Sar, Saa * Sbr - Sab * Sar);
                tooFew[x] = used < minValid;
            }
        },
        [&](int row, int slot) {
            const int y = hh + row;
            const unsigned char* tooFew = few.get() + size_t(W) * size_t(slot);
            for (int x = hw; x < W - hw; ++x) {
                result.rows[y][x] = phases.rows[slot][x];
                if (tooFew[x])
                    SetMaskBit(rejected.data, BitOf(W, x, y));
            }
            aborted = Progress(progress, "", PROGRESS_CHECK, row * 100 / rows, 0) == 1;
            return !aborted;
        });
    if (!aborted) {
        mask.Or(rejected);
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
    }
    result.kind = KIND_PHASE_MOD_2PI;
    DoubleField::Result() = result;
    return DoubleField::Result();
}

// ---- Phase of difference ------------------------------------------------------------------

DoubleField& SpecklePhaseOfDifference(ByteField frames[], bool subtract, bool squaredInt,
                                      int code, ByteArray& mask, bool useMask, double fill,
                                      double minVisibility, int minModulation,
                                      const FilterKernel& kernel, int offset, bool absolute,
                                      int repeat, int minValid, int iterations,
                                      ProgressFrame** progress)
{
    int N;
    double step, toFirstFrame;
    if (!MethodOf(code, &N, &step, &toFirstFrame)) {
        ProtocolPrintf("\n mode error");
        return Failed();
    }
    if (!StackUsable(frames, N, mask))
        return Failed();
    const int W = frames[0].width, H = frames[0].height;
    if (!SmoothingRefusal(code, kernel, iterations, W, H).empty())
        return Failed();

    if (subtract) {
        const ByteField& object = frames[N];
        for (int k = 0; k < N; ++k)
            if (!frames[k].AbsDifference(object)) {
                ProtocolPrintf("\n Subtraction failed");
                return Failed();
            }
    }
    // Squared differences are the intensities of subtraction fringes
    // proper; the bytes cannot hold them.
    const bool ints = subtract && squaredInt;
    IntField intFrames[kMaxFrames];
    for (int k = 0; ints && k < N; ++k) {
        intFrames[k] = frames[k].SquareInt();
        if (intFrames[k].IsEmpty())
            return Failed();
    }

    DoubleField result(theInvalidValue, W, H);
    if (result.IsEmpty())
        return Failed();
    const bool rebuild = iterations > 1;
    Steps steps(progress, iterations * (N + 1 + (rebuild ? N : 0)));
    for (int round = 0; round < iterations && !steps.aborted(); ++round) {
        for (int k = 0; k < N; ++k) {
            if (ints)
                intFrames[k] = intFrames[k].ConvolveMasked(kernel, offset, absolute, repeat, mask,
                                                           minValid, nullptr);
            else
                frames[k] = frames[k].ConvolveMasked(kernel, offset, absolute, repeat, mask,
                                                     minValid, nullptr);
            if (steps.Done())
                break;
        }
        if (steps.aborted())
            break;
        DoubleField phase(ints ? PhaseShiftFramesInt(code, intFrames, mask, useMask, fill,
                                                     minVisibility, minModulation)
                               : PhaseShiftFrames(code, frames, mask, useMask, fill,
                                                  minVisibility, minModulation));
        if (phase.IsEmpty()) {
            ProtocolPrintf("\n Error in Phase Shifting Routine Occured: Phase.IsOk() = false.");
            return Failed();
        }
        result = phase;
        if (steps.Done())
            break;
        for (int k = 0; rebuild && k < N; ++k) {
            ParallelFor(H, [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    for (int x = 0; x < W; ++x) {
                        const double level =
                            RebuiltLevel(result.rows[y][x] + toFirstFrame, k * step);
                        if (ints)
                            intFrames[k].rows[y][x] = int(2 * level * kIntFramePeak);
                        else
                            frames[k].rows[y][x] =
                                (unsigned char)std::min(2 * level * 127.5, 255.0);
                    }
            });
            if (steps.Done())
                break;
        }
    }

    result.InvalidateBorder(mask, kernel.width / 2, kernel.height / 2);
    if (!steps.aborted() && Progress(progress, "", PROGRESS_CHECK, 100, 0) == 0)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
    result.kind = KIND_PHASE_MOD_2PI;
    result.MultiplyConstant(-1.0);
    DoubleField::Result() = result;
    return DoubleField::Result();
}

// ---- Four frames for subtraction fringes ------------------------------------------------------

double SpeckleCandidatePhase(double theta, double c1, double c2, double q, double* chosen)
{
    // The values whose arc cosines build the candidates, theta - acos(c)
    // before theta + acos(c).
    double from[2];
    int arcs = 0;
    if (std::fabs(c1) > 1) {
        from[arcs++] = c2;
    } else {
        from[arcs++] = c1;
        if (std::fabs(c2) <= 1)
            from[arcs++] = c2;
    }
    // The first of the nearest; without a reference the first candidate.
    double best = theInvalidValue, distance = 0;
    for (int i = 0; i < arcs; ++i) {
        const double a = std::acos(from[i]);
        for (double candidate : {WrapPhaseDifference(theta, a), WrapPhaseDifference(theta, -a)}) {
            if (std::isnan(candidate))
                continue;
            const double d = std::fabs(WrapPhaseDifference(candidate, q));
            if (std::isnan(best) || d < distance) {
                best = candidate;
                distance = d;
                *chosen = from[i];
            }
        }
    }
    return best;
}

DoubleField& SpecklePhaseFourFrame(ByteField frames[], bool subtract, bool squaredInt,
                                   ByteArray& mask, bool useMask, double fill,
                                   double minVisibility, int minModulation,
                                   const FilterKernel& kernel, int offset, bool absolute,
                                   int repeat, int minValid, int iterations,
                                   ProgressFrame** progress)
{
    const int count = subtract ? 5 : 4;
    if (!StackUsable(frames, count, mask))
        return Failed();
    ByteField copies[5];
    for (int k = 0; k < count; ++k) {
        copies[k] = frames[k].Copy();
        if (copies[k].IsEmpty())
            return Failed();
    }
    ProtocolPrintf("\n through");
    ProtocolPrintf("\n through 2");
    // The reference phase from the smoothed copies, a quarter period back.
    DoubleField q(SpecklePhaseOfDifference(copies, subtract, squaredInt, 8300, mask, useMask,
                                           fill, minVisibility, minModulation, kernel, offset,
                                           absolute, repeat, minValid, iterations, progress));
    if (q.IsEmpty())
        return Failed();
    q.kind = KIND_PHASE_MOD_2PI;
    q.AddConstant(-kPi / 2);
    const int W = frames[0].width, H = frames[0].height;
    DoubleField result(W, H, true);
    if (result.IsEmpty())
        return Failed();
    if (subtract)
        for (int k = 0; k < 4; ++k)
            frames[k].AbsDifference(frames[4]);

    // Every pixel on its own, rows on the pool; a pixel sets only its own
    // bit of the mask.
    ParallelForMaskRows(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < W; ++x) {
                const unsigned bit = BitOf(W, x, y);
                double& out = result.rows[y][x];
                if (useMask && GetMaskBit(mask.data, bit)) {
                    out = fill;
                    continue;
                }
                auto squared = [&](int k) {
                    const double v = frames[k].rows[y][x];
                    return v * v;
                };
                const double a = squared(3), b = squared(0), c = squared(2), d = squared(1);
                const double X = d - a, Y = c - b, S = a + b + c + d;
                const double M = std::sqrt(X * X + Y * Y);
                const double theta = std::atan2(Y, X);
                const double u = S / (2 * M), v = std::sqrt(S * S - 2 * M * M) / (2 * M);
                const double c1 = u - v, c2 = u + v;
                if (!std::isfinite(c1)) {
                    out = fill;
                    if (S == 0)
                        SetMaskBit(mask.data, bit);
                    continue;
                }
                double chosen = 0;
                const double phase = SpeckleCandidatePhase(theta, c1, c2, q.rows[y][x], &chosen);
                // A pixel that no arc cosine gives a phase is invalid, and the
                // mask says so.
                if (std::isnan(phase)) {
                    out = theInvalidValue;
                    SetMaskBit(mask.data, bit);
                    continue;
                }
                out = std::max(-kPi, std::min(kPi, phase));
                if (chosen < 0 || std::sqrt(0.25 * M / chosen) < minModulation || S == 0)
                    SetMaskBit(mask.data, bit);
            }
    });
    result.InvalidateBorder(mask, kernel.width / 2, kernel.height / 2);
    result.kind = KIND_PHASE_MOD_2PI;
    DoubleField::Result() = result;
    return DoubleField::Result();
}
