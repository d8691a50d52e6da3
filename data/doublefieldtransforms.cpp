// DoubleField transforms: the 2D FFT, the 2D cosine transform, least-squares
// unwrapping by the cosine transform, the step functions of the scan
// methods, the spectrum-mask evaluations, the fringe image, and the complex
// field helpers of the holographic reconstruction.

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "base/parallel.h"
#include "processing/fft.h"
#include "processing/scanunwrap.h"
#include "processing/spectrummask.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 2 * kPi;

// Rows handed to a thread at a time by the row loops: enough work to be
// worth a hand-over.
const int kRowsPerRange = 16;

bool IsPowerOfTwoSide(int n)
{
    return n > 0 && NextPowerOf2(unsigned(n)) == n;
}

bool Transform2D(DoubleField& f, int direction)
{
    if (f.IsEmpty() || !IsPowerOfTwoSide(f.width) || !IsPowerOfTwoSide(f.height))
        return false;
    return CosineTransform2D(f.rows, unsigned(f.height), unsigned(f.width), direction);
}

// A phase difference of a wrapped field taken back into -pi..pi; a step of
// more than 2 pi (or an invalid one: NaN fails both comparisons) is no
// fringe and counts as flat.
inline double WrapDifference(double d)
{
    if (!(d >= -kTwoPi && d <= kTwoPi))
        return 0.0;
    if (d > kPi)
        return d - kTwoPi;
    if (d <= -kPi)
        return d + kTwoPi;
    return d;
}

bool IsWrappedPhase(const DoubleField& f)
{
    return !f.IsEmpty() && f.kind == KIND_PHASE_MOD_2PI;
}

size_t MaskBytesOf(const DoubleField& f)
{
    return (size_t(f.width) * size_t(f.height) + 7) / 8;
}

// The field, step function and mask fit together for the scan kernels.
bool CanScan(const DoubleField& f, const ByteField& steps, const ByteArray& mask, int x, int y,
             double threshold)
{
    return IsWrappedPhase(f) && IsValid(threshold) && steps.rows && steps.HasSameSize(f) &&
           mask.IsOk() && size_t(mask.length) >= MaskBytesOf(f) && f.IsInside(x, y);
}

// The spectrum's real-field height from its width and packed rows.
unsigned SpectrumHeight(const DoubleField& f)
{
    return unsigned(size_t(f.width) * size_t(f.height) / (size_t(f.width) + 2));
}

bool CanUseSpectrumMask(const DoubleField& f, const ByteArray& mask, bool check, int mode)
{
    if (f.IsEmpty() || f.kind != KIND_FREQUENCY || !mask.IsOk())
        return false;
    return !check || !IsFFTError(CheckSpectrumMask(unsigned(f.width), unsigned(f.height),
                                                   mask.data, size_t(mask.length), mode));
}

}  // namespace

DoubleField& DoubleField::FFT() const
{
    DoubleField& r = Result();
    r.Clear();
    if (IsEmpty() || kind == KIND_FREQUENCY || !IsRealFFT2DSize(unsigned(width), unsigned(height)))
        return r;
    double** m = ForwardFFTDouble(rows, unsigned(width), unsigned(height));
    r.Adopt(m, width, int(PackedSpectrumRows(unsigned(width), unsigned(height))));
    r.kind = KIND_FREQUENCY;
    r.SetFormat(format.data);
    return r;
}

bool DoubleField::DCT()
{
    return Transform2D(*this, 1);
}

bool DoubleField::InverseDCT()
{
    if (!Transform2D(*this, -1))
        return false;
    // Each 1D inverse returns n/2 times the data.
    double factor = 4.0 / (double(width) * double(height));
    double* v = rows[0];
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        v[i] *= factor;
    return true;
}

DoubleField& DoubleField::UnwrapDCT() const
{
    DoubleField& result = Result();
    result.Clear();
    if (!IsWrappedPhase(*this) || (!IsPowerOfTwoSide(width) && !IsPowerOfTwoSide(height)))
        return result;
    int W = width, H = height;
    int Wp = NextPowerOf2(unsigned(W)), Hp = NextPowerOf2(unsigned(H));
    // A single row or column has no cosine transform.
    if (Wp < 2 || Hp < 2)
        return result;
    // Every value is written below unless the field is padded.
    DoubleField rho(Wp, Hp, Wp != W || Hp != H);
    std::unique_ptr<double[]> cx(new (std::nothrow) double[size_t(Wp)]);
    std::unique_ptr<double[]> cy(new (std::nothrow) double[size_t(Hp)]);
    if (rho.IsEmpty() || !cx || !cy)
        return result;
    // The divergence of the wrapped gradient, rows on the pool of threads:
    // each row takes the vertical differences of the row above afresh
    // rather than from the row before it, the same numbers either way.
    ParallelFor(
        H,
        [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                const double* f = rows[y];
                const double* above = y > 0 ? rows[y - 1] : nullptr;
                const double* below = y + 1 < H ? rows[y + 1] : nullptr;
                double* r = rho.rows[y];
                double gxLeft = 0.0;
                for (int x = 0; x < W; ++x) {
                    double gx = x + 1 < W ? WrapDifference(f[x + 1] - f[x]) : 0.0;
                    double g = below ? WrapDifference(below[x] - f[x]) : 0.0;
                    double gAbove = above ? WrapDifference(f[x] - above[x]) : 0.0;
                    r[x] = gx - gxLeft + g - gAbove;
                    gxLeft = gx;
                }
            }
        },
        kRowsPerRange);
    // The 2D transform forward, the solution of the Poisson equation in the
    // cosine basis, and the transform back; the inverse's factor
    // 4 / (Wp Hp) is taken into the division.
    if (!CosineTransform2D(rho.rows, unsigned(Hp), unsigned(Wp), 1))
        return result;
    // The eigenvalues 2 (cos(pi k / N) - 1) of the discrete Laplacian, in
    // the equal form -4 sin^2(pi k / 2N): the cosine form cancels nearly
    // all its digits at the low frequencies, which carry a field of many
    // fringes.
    for (int k = 0; k < Wp; ++k) {
        double s = std::sin(kPi * k / (2.0 * Wp));
        cx[k] = -4 * s * s;
    }
    for (int l = 0; l < Hp; ++l) {
        double s = std::sin(kPi * l / (2.0 * Hp));
        cy[l] = -4 * s * s;
    }
    // The mean, at (0, 0), has the eigenvalue 0: it is kept, scaled.
    double factor = 4.0 / (double(Wp) * double(Hp));
    double mean = rho.rows[0][0];
    ParallelFor(
        Hp,
        [&](int begin, int end) {
            for (int l = begin; l < end; ++l) {
                double* row = rho.rows[l];
                const double eigenvalue = cy[l];
                for (int k = 0; k < Wp; ++k)
                    row[k] *= factor / (cx[k] + eigenvalue);
            }
        },
        kRowsPerRange);
    rho.rows[0][0] = mean * factor;
    if (!CosineTransform2D(rho.rows, unsigned(Hp), unsigned(Wp), -1))
        return result;
    rho.kind = KIND_PHASE;
    rho.SetFormat(nullptr);
    return result.MoveFrom(rho);
}

DoubleField& DoubleField::UnwrapByImage(const ByteField& steps) const
{
    DoubleField& r = Result();
    r.Clear();
    if (!IsWrappedPhase(*this) || !steps.rows || !steps.HasSameSize(*this))
        return r;
    double** m = AddFringeOrders(rows, steps.rows, width, height);
    r.Adopt(m, width, height);
    r.kind = KIND_PHASE;
    r.SetFormat(format.data);
    return r;
}

bool DoubleField::StepFunctionScan(ByteField& steps, const ByteArray& mask, int x, int y,
                                   double threshold) const
{
    return CanScan(*this, steps, mask, x, y, threshold) &&
           ScanUnwrapOrders(rows, steps.rows, width, height, mask.data, x, y, threshold) == 0;
}

bool DoubleField::StepFunctionSpiral(ByteField& steps, const ByteArray& mask, int x, int y,
                                     double threshold) const
{
    return CanScan(*this, steps, mask, x, y, threshold) &&
           SpiralUnwrapOrders(rows, steps.rows, mask.data, width, height, x, y, threshold) == 0;
}

namespace {

bool RectFits(const DoubleField& f, int x, int y, int x0, int y0, int x1, int y1)
{
    return 0 <= x0 && x0 < x1 && x1 < f.width && 0 <= y0 && y0 < y1 && y1 < f.height &&
           x0 <= x && x <= x1 && y0 <= y && y <= y1;
}

}  // namespace

bool DoubleField::StepFunctionScanRect(ByteField& steps, const ByteArray& mask, int x, int y,
                                       int x0, int y0, int x1, int y1, int startOrder,
                                       double threshold) const
{
    return CanScan(*this, steps, mask, x, y, threshold) && RectFits(*this, x, y, x0, y0, x1, y1) &&
           ScanUnwrapOrdersInRect(rows, steps.rows, width, x0, y0, x1, y1, mask.data, x, y,
                                  startOrder, threshold) == 0;
}

bool DoubleField::StepFunctionSpiralRect(ByteField& steps, const ByteArray& mask, int x, int y,
                                         int x0, int y0, int x1, int y1, int startOrder,
                                         double threshold) const
{
    return CanScan(*this, steps, mask, x, y, threshold) && RectFits(*this, x, y, x0, y0, x1, y1) &&
           SpiralUnwrapOrdersInRect(rows, steps.rows, mask.data, width, height, x0, y0, x1, y1, x,
                                    y, threshold, startOrder) == 0;
}

ByteField& DoubleField::StepFunctionFromSeeds(const IntField& seeds, ByteArray& mask,
                                              double threshold, bool spiral) const
{
    ByteField& result = ByteField::Result();
    result.Clear();
    if (!IsWrappedPhase(*this) || !seeds.rows || seeds.width != 2 || seeds.height < 1 ||
        !mask.IsOk() || size_t(mask.length) < MaskBytesOf(*this))
        return result;
    ByteField steps(width, height, true);
    if (!steps.rows)
        return result;
    for (int s = 0; s < seeds.height; ++s) {
        int x = seeds.rows[s][0], y = seeds.rows[s][1];
        if (!IsInside(x, y))
            return result;
        if (steps.rows[y][x] != 0)
            continue;
        int code = spiral ? SpiralUnwrapOrders(rows, steps.rows, mask.data, width, height, x, y,
                                               threshold)
                          : ScanUnwrapOrders(rows, steps.rows, width, height, mask.data, x, y,
                                             threshold);
        if (code != 0)
            return result;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                unsigned char o = steps.rows[py][px];
                if (o != 0 && o != 255)
                    SetMaskBit(mask.data, unsigned(size_t(py) * size_t(width) + size_t(px)));
            }
    }
    return result.MoveFrom(steps);
}

DoubleField& DoubleField::InverseFFTMasked(const ByteArray& mask, double* min, double* max,
                                           int nyquist, bool check) const
{
    DoubleField& r = Result();
    r.Clear();
    if (min)
        *min = 0.0;
    if (max)
        *max = 0.0;
    if (!CanUseSpectrumMask(*this, mask, check, 1))
        return r;
    unsigned H = SpectrumHeight(*this);
    double** m = ::InverseFFTMasked(rows, unsigned(width), unsigned(height), mask.data,
                                    size_t(mask.length), nyquist);
    if (!m)
        return r;
    // The rows after H held the Nyquist column: the block keeps them until
    // the field is freed.
    r.Adopt(m, width, int(H));
    if (r.IsEmpty())
        return r;
    double factor = 2.0 / (double(H) * double(width));
    double* v = r.rows[0];
    for (size_t i = 0, n = size_t(width) * H; i < n; ++i)
        v[i] *= factor;
    r.kind = KIND_2D_DATA;
    r.SetFormat(format.data);
    return r;
}

ByteField& DoubleField::FilteredImage(const ByteArray& mask, double* min, double* max,
                                      int nyquist, bool check) const
{
    DoubleField filtered(InverseFFTMasked(mask, nullptr, nullptr, nyquist, check));
    if (filtered.IsEmpty())
        return ByteField::Result().Clear();
    if (min)
        *min = filtered.Min();
    if (max)
        *max = filtered.Max();
    return filtered.ToByteFieldClipped(-DBL_MAX, DBL_MAX);
}

DoubleField& DoubleField::FourierPhase(const ByteArray& mask, ByteArray& validity,
                                       bool check) const
{
    DoubleField& r = Result();
    r.Clear();
    if (!CanUseSpectrumMask(*this, mask, check, 2))
        return r;
    unsigned H = SpectrumHeight(*this);
    size_t validityBytes = size_t(H) * ((size_t(width) + 7) / 8);
    if (validity.IsEmpty())
        validity.Create(int(validityBytes), true);
    // The kernel marks bit y*W + x, which must lie inside the mask given.
    if (validity.IsEmpty() || size_t(validity.length) < validityBytes)
        return r;
    double** m = SidebandPhase(rows, unsigned(width), unsigned(height), mask.data,
                               size_t(mask.length), validity.data);
    r.Adopt(m, width, int(H));
    r.kind = KIND_PHASE_MOD_2PI;
    r.SetFormat(format.data);
    return r;
}

ByteField& DoubleField::FringeImage(int minimum, int maximum, double visibility,
                                    double offsetDegrees) const
{
    ByteField& r = ByteField::Result();
    r.Clear();
    if (!IsWrappedPhase(*this) || !IsValid(visibility) || !IsValid(offsetDegrees) ||
        minimum < 0 || minimum >= maximum || maximum > 255)
        return r;
    unsigned char** m = PhaseToFringeImage(rows, width, height, (unsigned char)minimum,
                                           (unsigned char)maximum, visibility, offsetDegrees);
    return r.Adopt(m, width, height);
}

// ---- Complex fields ------------------------------------------------------------

bool DoubleField::ComplexMultiply(const DoubleField& b)
{
    if (IsEmpty() || b.IsEmpty() || !HasSameSize(b) || width % 2)
        return false;
    for (int y = 0; y < height; ++y) {
        double* p = rows[y];
        const double* q = b.rows[y];
        for (int x = 0; x < width; x += 2) {
            double re = p[x] * q[x] - p[x + 1] * q[x + 1];
            double im = p[x] * q[x + 1] + p[x + 1] * q[x];
            p[x] = re;
            p[x + 1] = im;
        }
    }
    return true;
}

bool DoubleField::SwapQuadrants()
{
    if (IsEmpty())
        return false;
    DoubleField copy(Copy());
    if (copy.IsEmpty())
        return false;
    // Halves of the width in doubles and of the height: the zero frequency
    // of a transform moves to the centre and back.
    int hw = width / 2, hh = height / 2;
    for (int y = 0; y < height; ++y) {
        const double* src = copy.rows[(y + hh) % height];
        double* dst = rows[y];
        for (int x = 0; x < width; ++x)
            dst[x] = src[(x + hw) % width];
    }
    return true;
}
