// Phase from images: phase shifting of frame stacks and of single frames
// with carrier fringes, the Gerchberg fill of masked regions, synthetic
// interferograms with noise, and the unwrapping of a wrapped phase by an
// image of fringe orders.
#include "data/bytefield.h"

#include "data/arrays.h"
#include "base/containers.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/filedialogs.h"
#include "data/fieldphase.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "base/progress.h"
#include "processing/fft.h"
#include "processing/fringes.h"
#include "processing/phaseshift.h"
#include "processing/spectrummask.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>

namespace {

const double kTwoPi = 6.283185307179586;

// The order of a pixel without one, and of a pixel masked or already
// unwrapped.
const unsigned char kNoOrder = 0;
const unsigned char kMaskedOrder = 255;
const int kOrderZero = 127;

bool Covers(const ByteArray& mask, const BaseField& f)
{
    return mask.CoversSize(f.width, f.height);
}

// "hh:mm:ss" of a number of seconds.
void FormatDuration(char* text, size_t size, const char* label, long long seconds)
{
    snprintf(text, size, "%s%02d:%02d:%02d", label, int(seconds / 3600), int(seconds / 60 % 60),
             int(seconds % 60));
}

// The progress report of round i of n of the Gerchberg fill; true when the
// calculation is to stop.
bool ReportRound(ProgressFrame** progress, int i, int n, time_t start)
{
    long long elapsed = (long long)difftime(time(nullptr), start);
    // Nothing is known of the speed before the first round has run.
    long long remaining = i == 1 ? 359999 : (long long)(n - (i - 1)) * elapsed / (i - 1);
    char round[64], spent[64], left[64];
    snprintf(round, sizeof round, "Working  at  Iteration Nr.:  %8d", i);
    FormatDuration(spent, sizeof spent, "Elapsed  Calculation  Time:  ", elapsed);
    FormatDuration(left, sizeof left, "Remaining Calculation Time:  ", remaining);
    return Progress(progress, "", PROGRESS_CHECK, int(100LL * i / n), 3, round, spent, left) == 1;
}

} // namespace

// ---- Phase shifting ---------------------------------------------------------------------

DoubleField& PhaseShiftFrames(int code, ByteField frames[], ByteArray& mask, bool useMask,
                              double fill, double minVisibility, int minModulation)
{
    return PhaseOfFrames(code, frames, mask, useMask, fill, minVisibility, minModulation);
}

DoubleField& ByteField::CarrierPhase(const ByteArray& inMask, double fill, double minVisibility,
                                     int minModulation, ByteArray& outMask) const
{
    return SpatialPhaseOf(*this, SpatialPhase90Byte, inMask, fill, minVisibility, minModulation,
                        outMask);
}

DoubleField& ByteField::CarrierPhase2(const ByteArray& inMask, double fill, double minVisibility,
                                      int minModulation, ByteArray& outMask) const
{
    return SpatialPhaseOf(*this, SpatialPhase120Byte, inMask, fill, minVisibility, minModulation,
                        outMask);
}

// ---- Gerchberg fill ----------------------------------------------------------------------

ByteField& ByteField::IterativeFill(const ByteArray& fillMask, const ByteArray& spectrumMask,
                                    int n, ProgressFrame** progress) const
{
    const unsigned W = unsigned(width), H = unsigned(height);
    if (IsEmpty() || n < 1 || !Covers(fillMask, *this) || spectrumMask.IsEmpty() ||
        !IsRealFFT2DSize(W, H) ||
        IsFFTError(CheckSpectrumMask(W, PackedSpectrumRows(W, H), spectrumMask.data,
                                     size_t(spectrumMask.length), 1)))
        return Result().Clear();

    // The given pixels about their mean, the pixels to fill at 0: the
    // band limit then extrapolates the fringes rather than the mean.
    DoubleField f(ToDoubleField());
    if (f.IsEmpty())
        return Result().Clear();
    double sum = 0.0;
    long long given = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!GetMaskBit(fillMask.data, unsigned(size_t(y) * W + size_t(x)))) {
                sum += f.rows[y][x];
                ++given;
            }
    const double mean = given > 0 ? sum / double(given) : 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.rows[y][x] = GetMaskBit(fillMask.data, unsigned(size_t(y) * W + size_t(x)))
                               ? 0.0
                               : f.rows[y][x] - mean;
    DoubleField reference(f.Copy());
    if (reference.IsEmpty())
        return Result().Clear();

    const time_t start = time(nullptr);
    bool aborted = false;
    for (int i = 1; i <= n; ++i) {
        if (progress && ReportRound(progress, i, n, start)) {
            aborted = true;
            break;
        }
        DoubleField spectrum(f.FFT());
        if (spectrum.IsEmpty())
            break;
        DoubleField filtered(spectrum.InverseFFTMasked(spectrumMask, nullptr, nullptr, 1, false));
        if (filtered.IsEmpty())
            break;
        f = filtered;
        if (i < n)
            f.PasteMasked(reference, 0, 0, 0, 0, width, height, fillMask, 1);
    }
    // An abort has closed the progress window already.
    if (progress && !aborted)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
    return f.ToByteFieldClipped(-DBL_MAX, DBL_MAX);
}

// ---- Synthetic interferograms ------------------------------------------------------------

ByteField& MakeFringeImage(int w, int h, double fringes, unsigned char imin, unsigned char imax,
                           double visibility, double phaseDegrees, int shape)
{
    ByteField image;
    // Without imax the fringes reach imin (1 + v) / (1 - v): a visibility
    // of 1 or more gives no grey value.
    bool usable = BaseField::IsValidSize(w, h) && std::isfinite(fringes) &&
                  std::isfinite(visibility) && std::isfinite(phaseDegrees) &&
                  (imax != 0 || visibility < 1);
    if (usable) {
        unsigned char** m = nullptr;
        if (shape == 0 || shape == 1)
            m = MakeStraightFringes(w, h, fringes, imin, imax, visibility, phaseDegrees, shape);
        else if (shape == 2)
            m = MakeCircularFringes(w, h, fringes, imin, imax, visibility, phaseDegrees);
        image.Adopt(m, w, h);
    }
    ByteField::Result() = image;
    return ByteField::Result();
}

bool ByteField::AddNoise(double p, double amplitude, bool absolute)
{
    if (IsEmpty() || !std::isfinite(p) || !std::isfinite(amplitude))
        return false;
    return AddNoiseByte(rows, width, height, p, amplitude, absolute ? 1 : 0) == 0;
}

// ---- Unwrapping by an order image ----------------------------------------------------------

DoubleField& ByteField::FloodUnwrap(const IntField& starts, const DoubleField& wrapped,
                                    const DoubleArray& references)
{
    DoubleField result;
    bool usable = IsOk() && wrapped.IsOk() && wrapped.kind == KIND_PHASE_MOD_2PI &&
                  wrapped.HasSameSize(*this) && starts.IsOk() && starts.width >= 2 &&
                  references.IsOk() && starts.height == references.length;
    for (int k = 0; usable && k < starts.height; ++k)
        usable = IsInside(starts.rows[k][0], starts.rows[k][1]);
    // Every pixel is queued at most once, when its order is used up: a
    // queue of one entry per pixel cannot overflow.
    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<uint32_t[]> queue;
    if (usable) {
        result.Create(theInvalidValue, width, height);
        queue.reset(new (std::nothrow) uint32_t[count]);
    }
    if (result.IsEmpty() || !queue) {
        DoubleField::Result() = DoubleField();
        return DoubleField::Result();
    }
    result.kind = KIND_PHASE;

    for (int k = 0; k < starts.height; ++k) {
        const int sx = starts.rows[k][0], sy = starts.rows[k][1];
        const int order = rows[sy][sx];
        // A start point without an order has none to refer to, and one that
        // an earlier flood reached belongs to that flood's region.
        if (order == kNoOrder || order == kMaskedOrder)
            continue;
        // The start pixel's own order counts: the offset makes its value
        // the reference value whatever its order.
        const double offset =
            references.items[k] - wrapped.rows[sy][sx] - (order - kOrderZero) * kTwoPi;
        result.rows[sy][sx] = references.items[k];
        rows[sy][sx] = kMaskedOrder;
        size_t head = 0, tail = 0;
        queue[tail++] = uint32_t(size_t(sy) * size_t(width) + size_t(sx));
        while (head < tail) {
            const uint32_t p = queue[head++];
            const int px = int(p % uint32_t(width)), py = int(p / uint32_t(width));
            const int nx[4] = {px + 1, px, px - 1, px};
            const int ny[4] = {py, py + 1, py, py - 1};
            for (int j = 0; j < 4; ++j) {
                if (!IsInside(nx[j], ny[j]))
                    continue;
                unsigned char& t = rows[ny[j]][nx[j]];
                if (t == kNoOrder || t == kMaskedOrder)
                    continue;
                result.rows[ny[j]][nx[j]] =
                    (t - kOrderZero) * kTwoPi + offset + wrapped.rows[ny[j]][nx[j]];
                t = kMaskedOrder;
                queue[tail++] = uint32_t(size_t(ny[j]) * size_t(width) + size_t(nx[j]));
            }
        }
    }
    DoubleField::Result() = result;
    return DoubleField::Result();
}
