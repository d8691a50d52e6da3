#include "processing/phaseshift.h"

#include "data/base/floatingpoint.h"
#include "data/base/numerics.h"
#include "processing/arctangents.h"
#include "processing/vectorclones.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;
constexpr double kSqrt3 = 1.7320508075688772;

// The work of a kernel along one row: per pixel the numerator y and the
// denominator x of its phase, whether it fails the modulation tests, and
// for Carre's technique the terms that resolve its quadrant.  The arc
// tangents of a whole row are then taken at once (ArcTangents): on camera
// frames they are most of the work of a kernel.
struct RowWork {
    std::unique_ptr<double[]> block;
    std::unique_ptr<int64_t[]> rejected;  // 1 or 0, as wide as the values
    double* y = nullptr;
    double* x = nullptr;
    double* a = nullptr;  // Carre: the sign term,
    double* p = nullptr;  // the product under the root,
    double* d = nullptr;  // and the denominator with its sign

    bool Allocate(int w, bool carre)
    {
        const size_t n = size_t(w);
        block.reset(new (std::nothrow) double[(carre ? 5 : 2) * n]);
        rejected.reset(new (std::nothrow) int64_t[n]);
        if (!block || !rejected)
            return false;
        y = block.get();
        x = y + n;
        if (carre) {
            a = x + n;
            p = a + n;
            d = p + n;
        }
        return true;
    }
};

// What a technique forms from the frame values of one pixel: the
// numerator y and denominator x of the phase, the modulation M and the
// frame sum S; Carre's technique also the terms a, p and d of the quadrant.
struct PixelTerms {
    double y, x, M, S, a, p, d;
};

// Each technique forms its PixelTerms from the frame values I of one pixel
// (Terms); k scales M / S to the visibility.

// The techniques whose phase is the arc tangent itself.
struct PlainPhase {
    static constexpr bool carre = false;
};

struct ThreeFrame90 : PlainPhase {
    static constexpr int frames = 3;
    static constexpr double k = 1;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = I[2] - I[1];
        double x = I[0] - I[1];
        t.M = std::sqrt(2 * (x * x + y * y));
        t.S = I[0] + I[2];
        t.y = y;
        t.x = x;
    }
};

struct ThreeFrame120 : PlainPhase {
    static constexpr int frames = 3;
    static constexpr double k = 1.5;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = kSqrt3 * (I[2] - I[1]);
        double x = 2 * I[0] - I[1] - I[2];
        t.M = (2.0 / 3.0) * std::sqrt(x * x + y * y);
        t.S = I[0] + I[1] + I[2];
        t.y = y;
        t.x = x;
    }
};

struct FourFrame : PlainPhase {
    static constexpr int frames = 4;
    static constexpr double k = 2;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = I[3] - I[1];
        double x = I[0] - I[2];
        t.M = std::sqrt(x * x + y * y);
        t.S = I[0] + I[1] + I[2] + I[3];
        t.y = y;
        t.x = x;
    }
};

struct FourPlusOne : PlainPhase {
    static constexpr int frames = 5;
    static constexpr double k = 3;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = 2 * (I[1] - I[3]);
        double x = 2 * I[2] - I[0] - I[4];
        t.M = 0.5 * std::sqrt(x * x + y * y);
        t.S = I[0] + I[1] + 2 * I[2] + I[3] + I[4];
        t.y = y;
        t.x = x;
    }
};

struct SixPlusOne : PlainPhase {
    static constexpr int frames = 7;
    static constexpr double k = 4;
    // The modulation of this technique is sqrt(3) times too large, and a
    // visibility at the threshold fails.
    static constexpr bool rejectsAtThreshold = true;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = (I[6] - I[0]) / kSqrt3 + kSqrt3 * (I[1] + I[2] - I[4] - I[5]);
        double x = 2 * I[3] + I[2] + I[4] - I[0] - I[1] - I[5] - I[6];
        t.M = std::sqrt((x * x + y * y) / 3);
        t.S = I[0] + I[1] + I[2] + 2 * I[3] + I[4] + I[5] + I[6];
        t.y = y;
        t.x = x;
    }
};

// The quadrant of Carre's phase from its terms and h = atan2(sqrt|p|, |D|);
// see CarrePhase.
double CarreQuadrant(double a, double p, double D, double h, unsigned pixel, unsigned char* mask,
                     double fill)
{
    if (std::fabs(p) < 1e-100 && std::fabs(D) < 1e-100) {
        SetMaskBit(mask, pixel);
        return fill;
    }
    if (D == 0) {
        if (a > 0)
            return -kHalfPi;
        if (a < 0)
            return kHalfPi;
    }
    if (a == 0)
        return D < 0 ? 0 : -kPi;
    if (a > 0)
        return D > 0 ? h - kPi : -h;
    return D < 0 ? h : kPi - h;
}

struct Carre {
    static constexpr bool carre = true;
    static constexpr int frames = 4;
    static constexpr double k = 2;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double a = I[1] - I[2];
        double u = (I[0] - I[3]) + (I[1] - I[2]);
        double c = 3 * (I[1] - I[2]) - (I[0] - I[3]);
        double v = (I[1] + I[2]) - (I[0] + I[3]);
        t.M = std::sqrt(0.5 * (u * u + v * v));
        t.S = I[0] + I[1] + I[2] + I[3];
        double p = u * c;
        t.a = a;
        t.p = p;
        t.d = v;
        t.y = std::sqrt(std::fabs(p));
        t.x = std::fabs(v);
    }
};

struct SixFrameNonlinear : PlainPhase {
    static constexpr int frames = 6;
    static constexpr double k = 3;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = -kSqrt3 * (5 * (I[0] - I[5]) + 6 * (I[4] - I[1]) + 17 * (I[3] - I[2]));
        double x = I[0] - 26 * I[1] + 25 * I[2] + 25 * I[3] - 26 * I[4] + I[5];
        t.M = 2 * std::sqrt((x * x + y * y) / 1728);
        t.S = I[0] + I[1] + I[2] + I[3] + I[4] + I[5];
        t.y = y;
        t.x = x;
    }
};

// The modulation and visibility tests.  Without branches, so that a row's
// tests run side by side: with S = 0 the visibility is no number or
// infinite, and the pixel is rejected by the first two tests anyway.
template <bool rejectsAtThreshold>
inline bool Rejected(double M, double S, double k, double vmin, int minModulation)
{
    double visibility = k * M / S;
    bool low = rejectsAtThreshold ? visibility <= vmin : visibility < vmin;
    return (M < minModulation) | (S == 0) | low;
}

// A new result matrix and the work of one row; null, with nothing
// touched, when memory runs out.
double** NewResult(int w, int h, RowWork& work, bool carre)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    double** result = NewDoubleMatrix(h, w);
    if (result && !work.Allocate(w, carre)) {
        DeleteDoubleMatrix(result);
        return nullptr;
    }
    return result;
}

// The terms of one row of pixels, and which of them fail the modulation
// tests.  A loop of its own over plain arrays, so that the compiler takes
// many pixels at a time.  Frame values are converted to double on reading:
// every sum and difference of the tables is then exact, also for int
// frames whose int sums would overflow.
template <class Technique, class T>
FENK_VECTOR_CLONES void RowTerms(const T* const* rows, int w, double vmin, int minModulation, double* __restrict y,
              double* __restrict x, int64_t* __restrict rejected, double* __restrict a,
              double* __restrict p, double* __restrict d)
{
    for (int i = 0; i < w; ++i) {
        double I[Technique::frames];
#pragma GCC unroll 8
        for (int n = 0; n < Technique::frames; ++n)
            I[n] = double(rows[n][i]);
        PixelTerms t;
        Technique::Terms(I, t);
        y[i] = t.y;
        x[i] = t.x;
        rejected[i] = Rejected<Technique::rejectsAtThreshold>(t.M, t.S, Technique::k, vmin,
                                                             minModulation);
        if constexpr (Technique::carre) {
            a[i] = t.a;
            p[i] = t.p;
            d[i] = t.d;
        }
    }
}

// The end of a row of phases: pixels masked when the kernel started get
// the fill value, rejected ones their bit (a masked pixel has its bit
// already).  Eight pixels at a time where they fill a byte of the mask.
void FinishRow(double* out, const int64_t* rejected, int w, unsigned base, unsigned char* mask,
               unsigned char useMask, double fill)
{
    auto one = [&](int i) {
        const unsigned pixel = base + unsigned(i);
        if (useMask && GetMaskBit(mask, pixel))
            out[i] = fill;
        else if (rejected[i])
            SetMaskBit(mask, pixel);
    };
    int i = 0;
    for (; i < w && (base + unsigned(i)) % 8 != 0; ++i)
        one(i);
    for (; i + 8 <= w; i += 8) {
        unsigned char* byte = mask + (base + unsigned(i)) / 8;
        const unsigned char old = *byte;
        if (useMask && old)
            for (int b = 0; b < 8; ++b)
                if ((old >> b) & 1)
                    out[i + b] = fill;
        unsigned bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= unsigned(rejected[i + b]) << b;
        *byte = (unsigned char)(old | bits);
    }
    for (; i < w; ++i)
        one(i);
}

// A pixel masked when the kernel starts is filled; its terms are formed
// with the rest of the row but not used.
template <class Technique, class T>
double** Temporal(const T* const* const* frames, unsigned char* mask, unsigned char useMask,
                  double fill, int w, int h, double minVisibility, int minModulation)
{
    RowWork work;
    double** result = NewResult(w, h, work, Technique::carre);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    for (int y = 0; y < h; ++y) {
        const T* rows[Technique::frames];
        for (int n = 0; n < Technique::frames; ++n)
            rows[n] = frames[n][y];
        double* out = result[y];
        RowTerms<Technique>(rows, w, vmin, minModulation, work.y, work.x, work.rejected.get(),
                            work.a, work.p, work.d);
        ArcTangents(work.y, work.x, out, size_t(w));
        const unsigned base = unsigned(y) * unsigned(w);
        if constexpr (Technique::carre) {
            // The quadrant may find a pixel without information, which
            // is filled and marked whatever useMask says.
            for (int x = 0; x < w; ++x) {
                const unsigned pixel = base + unsigned(x);
                if (useMask && GetMaskBit(mask, pixel)) {
                    out[x] = fill;
                    continue;
                }
                out[x] = CarreQuadrant(work.a[x], work.p[x], work.d[x], out[x], pixel, mask, fill);
                if (work.rejected[x])
                    SetMaskBit(mask, pixel);
            }
        } else {
            FinishRow(out, work.rejected.get(), w, base, mask, useMask, fill);
        }
    }
    return result;
}

// The spatial kernels along one row: windows first .. last - 1 (of
// span pixels from window x + origin) are evaluated, the others hold
// theInvalidValue; a window that touches a masked pixel gets the fill
// value; a rejected pixel has its output bit set.  terms(x, M, S) forms
// window x's numerator and denominator in work.
template <class Terms>
void SpatialRow(double* out, int w, int first, int last, int origin, int span, unsigned base,
                const unsigned char* inMask, unsigned char useMask, double fill, double k,
                double vmin, int minModulation, unsigned char* outMask, RowWork& work,
                Terms&& terms)
{
    for (int x = 0; x < first; ++x)
        out[x] = theInvalidValue;
    for (int x = last; x < w; ++x)
        out[x] = theInvalidValue;
    if (first >= last)
        return;
    for (int x = first; x < last; ++x) {
        double M, S;
        terms(x, M, S);
        work.rejected[x] = Rejected<false>(M, S, k, vmin, minModulation);
    }
    ArcTangents(work.y + first, work.x + first, out + first, size_t(last - first));
    for (int x = first; x < last; ++x) {
        unsigned pixel = base + unsigned(x);
        bool masked = false;
        if (useMask)
            for (int j = 0; j < span; ++j)
                masked = masked || GetMaskBit(inMask, pixel + unsigned(origin + j));
        if (masked)
            out[x] = fill;
        else if (work.rejected[x])
            SetMaskBit(outMask, pixel);
    }
}

template <class T>
double** Spatial120(const T* const* frame, const unsigned char* inMask, unsigned char useMask,
                    double fill, int w, int h, double minVisibility, int minModulation,
                    unsigned char* outMask)
{
    RowWork work;
    double** result = NewResult(w, h, work, false);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    // The window of x is x - 1 .. x + 1: columns 0 and W - 1 have none.
    const int first = 1, last = w > 1 ? w - 1 : 1;
    for (int y = 0; y < h; ++y) {
        const T* row = frame[y];
        SpatialRow(result[y], w, first, last, -1, 3, unsigned(y) * unsigned(w), inMask, useMask,
                   fill, 1.5, vmin, minModulation, outMask, work,
                   [&](int x, double& M, double& S) {
                       double pl = row[x - 1], pc = row[x], pr = row[x + 1];
                       double ys = kSqrt3 * (pl - pr);
                       double xs = 2 * pc - pl - pr;
                       M = (2.0 / 3.0) * std::sqrt(xs * xs + ys * ys);
                       S = pl + pc + pr;
                       work.y[x] = ys;
                       work.x[x] = xs;
                   });
    }
    return result;
}

template <class T>
double** Spatial90(const T* const* frame, const unsigned char* inMask, unsigned char useMask,
                   double fill, int w, int h, double minVisibility, int minModulation,
                   unsigned char* outMask)
{
    RowWork work;
    double** result = NewResult(w, h, work, false);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    // Columns 0 .. windows - 1 start a full window of four pixels; a frame
    // of three columns or fewer has none, and every column is invalid.
    const int windows = w > 3 ? w - 3 : 0;
    for (int y = 0; y < h; ++y) {
        const T* row = frame[y];
        SpatialRow(result[y], w, 0, windows, 0, 4, unsigned(y) * unsigned(w), inMask, useMask,
                   fill, 2, vmin, minModulation, outMask, work,
                   [&](int x, double& M, double& S) {
                       double p0 = row[x], p1 = row[x + 1], p2 = row[x + 2], p3 = row[x + 3];
                       double ys = p3 - p1;
                       double xs = p0 - p2;
                       M = std::sqrt(xs * xs + ys * ys);
                       S = p0 + p1 + p2 + p3;
                       work.y[x] = ys;
                       work.x[x] = xs;
                   });
    }
    return result;
}

} // namespace

double CarrePhase(double a, double b, double c, double D, unsigned pixel, unsigned char* mask,
                  double fill)
{
    double p = b * c;
    return CarreQuadrant(a, p, D, std::atan2(std::sqrt(std::fabs(p)), std::fabs(D)), pixel, mask,
                         fill);
}

// ---- The named kernels -------------------------------------------------------

double** PhaseThreeFrame90Byte(const unsigned char* const* i1, const unsigned char* const* i2,
                               const unsigned char* const* i3, unsigned char* mask,
                               unsigned char useMask, double fill, int w, int h,
                               double minVisibility, int minModulation)
{
    const unsigned char* const* frames[] = {i1, i2, i3};
    return Temporal<ThreeFrame90>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseThreeFrame90Int(const int* const* i1, const int* const* i2, const int* const* i3,
                              unsigned char* mask, unsigned char useMask, double fill, int w, int h,
                              double minVisibility, int minModulation)
{
    const int* const* frames[] = {i1, i2, i3};
    return Temporal<ThreeFrame90>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseThreeFrame120Byte(const unsigned char* const* i1, const unsigned char* const* i2,
                                const unsigned char* const* i3, unsigned char* mask,
                                unsigned char useMask, double fill, int w, int h,
                                double minVisibility, int minModulation)
{
    const unsigned char* const* frames[] = {i1, i2, i3};
    return Temporal<ThreeFrame120>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseThreeFrame120Int(const int* const* i1, const int* const* i2, const int* const* i3,
                               unsigned char* mask, unsigned char useMask, double fill, int w,
                               int h, double minVisibility, int minModulation)
{
    const int* const* frames[] = {i1, i2, i3};
    return Temporal<ThreeFrame120>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseFourFrameByte(const unsigned char* const* i1, const unsigned char* const* i2,
                            const unsigned char* const* i3, const unsigned char* const* i4,
                            unsigned char* mask, unsigned char useMask, double fill, int w, int h,
                            double minVisibility, int minModulation)
{
    const unsigned char* const* frames[] = {i1, i2, i3, i4};
    return Temporal<FourFrame>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseFourFrameInt(const int* const* i1, const int* const* i2, const int* const* i3,
                           const int* const* i4, unsigned char* mask, unsigned char useMask,
                           double fill, int w, int h, double minVisibility, int minModulation)
{
    const int* const* frames[] = {i1, i2, i3, i4};
    return Temporal<FourFrame>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseFourPlusOneByte(const unsigned char* const* i1, const unsigned char* const* i2,
                              const unsigned char* const* i3, const unsigned char* const* i4,
                              const unsigned char* const* i5, unsigned char* mask,
                              unsigned char useMask, double fill, int w, int h,
                              double minVisibility, int minModulation)
{
    const unsigned char* const* frames[] = {i1, i2, i3, i4, i5};
    return Temporal<FourPlusOne>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseFourPlusOneInt(const int* const* i1, const int* const* i2, const int* const* i3,
                             const int* const* i4, const int* const* i5, unsigned char* mask,
                             unsigned char useMask, double fill, int w, int h, double minVisibility,
                             int minModulation)
{
    const int* const* frames[] = {i1, i2, i3, i4, i5};
    return Temporal<FourPlusOne>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseSixPlusOneByte(const unsigned char* const* i1, const unsigned char* const* i2,
                             const unsigned char* const* i3, const unsigned char* const* i4,
                             const unsigned char* const* i5, const unsigned char* const* i6,
                             const unsigned char* const* i7, unsigned char* mask,
                             unsigned char useMask, double fill, int w, int h, double minVisibility,
                             int minModulation)
{
    const unsigned char* const* frames[] = {i1, i2, i3, i4, i5, i6, i7};
    return Temporal<SixPlusOne>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseSixPlusOneInt(const int* const* i1, const int* const* i2, const int* const* i3,
                            const int* const* i4, const int* const* i5, const int* const* i6,
                            const int* const* i7, unsigned char* mask, unsigned char useMask,
                            double fill, int w, int h, double minVisibility, int minModulation)
{
    const int* const* frames[] = {i1, i2, i3, i4, i5, i6, i7};
    return Temporal<SixPlusOne>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseCarreByte(const unsigned char* const* i1, const unsigned char* const* i2,
                        const unsigned char* const* i3, const unsigned char* const* i4,
                        unsigned char* mask, unsigned char useMask, double fill, int w, int h,
                        double minVisibility, int minModulation)
{
    const unsigned char* const* frames[] = {i1, i2, i3, i4};
    return Temporal<Carre>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseCarreInt(const int* const* i1, const int* const* i2, const int* const* i3,
                       const int* const* i4, unsigned char* mask, unsigned char useMask,
                       double fill, int w, int h, double minVisibility, int minModulation)
{
    const int* const* frames[] = {i1, i2, i3, i4};
    return Temporal<Carre>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseSixFrameNonlinearByte(const unsigned char* const* i1, const unsigned char* const* i2,
                                    const unsigned char* const* i3, const unsigned char* const* i4,
                                    const unsigned char* const* i5, const unsigned char* const* i6,
                                    unsigned char* mask, unsigned char useMask, double fill, int w,
                                    int h, double minVisibility, int minModulation)
{
    const unsigned char* const* frames[] = {i1, i2, i3, i4, i5, i6};
    return Temporal<SixFrameNonlinear>(frames, mask, useMask, fill, w, h, minVisibility,
                                       minModulation);
}

double** PhaseSixFrameNonlinearInt(const int* const* i1, const int* const* i2, const int* const* i3,
                                   const int* const* i4, const int* const* i5, const int* const* i6,
                                   unsigned char* mask, unsigned char useMask, double fill, int w,
                                   int h, double minVisibility, int minModulation)
{
    const int* const* frames[] = {i1, i2, i3, i4, i5, i6};
    return Temporal<SixFrameNonlinear>(frames, mask, useMask, fill, w, h, minVisibility,
                                       minModulation);
}

// ---- By command code ---------------------------------------------------------

namespace {

template <class T>
double** ByCode(int code, const T* const* const* frames, unsigned char* mask,
                unsigned char useMask, double fill, int w, int h, double minVisibility,
                int minModulation)
{
    switch (code) {
    case 8100:
        return Temporal<ThreeFrame90>(frames, mask, useMask, fill, w, h, minVisibility,
                                      minModulation);
    case 8200:
        return Temporal<ThreeFrame120>(frames, mask, useMask, fill, w, h, minVisibility,
                                       minModulation);
    case 8300:
        return Temporal<FourFrame>(frames, mask, useMask, fill, w, h, minVisibility,
                                   minModulation);
    case 8400:
        return Temporal<FourPlusOne>(frames, mask, useMask, fill, w, h, minVisibility,
                                     minModulation);
    case 8500:
        return Temporal<SixPlusOne>(frames, mask, useMask, fill, w, h, minVisibility,
                                    minModulation);
    case 8600:
        return Temporal<Carre>(frames, mask, useMask, fill, w, h, minVisibility, minModulation);
    case 8700:
        return Temporal<SixFrameNonlinear>(frames, mask, useMask, fill, w, h, minVisibility,
                                           minModulation);
    default:
        return nullptr;
    }
}

} // namespace

int PhaseShiftFrameCount(int code)
{
    switch (code) {
    case 8100: return ThreeFrame90::frames;
    case 8200: return ThreeFrame120::frames;
    case 8300: return FourFrame::frames;
    case 8400: return FourPlusOne::frames;
    case 8500: return SixPlusOne::frames;
    case 8600: return Carre::frames;
    case 8700: return SixFrameNonlinear::frames;
    default: return 0;
    }
}

double** PhaseShiftByCode(int code, const unsigned char* const* const* frames,
                          unsigned char* mask, unsigned char useMask, double fill, int w, int h,
                          double minVisibility, int minModulation)
{
    return ByCode(code, frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

double** PhaseShiftByCode(int code, const int* const* const* frames, unsigned char* mask,
                          unsigned char useMask, double fill, int w, int h,
                          double minVisibility, int minModulation)
{
    return ByCode(code, frames, mask, useMask, fill, w, h, minVisibility, minModulation);
}

// ---- Spatial kernels, named ----------------------------------------------------

double** SpatialPhase120Byte(const unsigned char* const* frame, const unsigned char* inMask,
                             unsigned char useMask, double fill, int w, int h, double minVisibility,
                             int minModulation, unsigned char* outMask)
{
    return Spatial120(frame, inMask, useMask, fill, w, h, minVisibility, minModulation, outMask);
}

double** SpatialPhase120Int(const int* const* frame, const unsigned char* inMask,
                            unsigned char useMask, double fill, int w, int h, double minVisibility,
                            int minModulation, unsigned char* outMask)
{
    return Spatial120(frame, inMask, useMask, fill, w, h, minVisibility, minModulation, outMask);
}

double** SpatialPhase90Byte(const unsigned char* const* frame, const unsigned char* inMask,
                            unsigned char useMask, double fill, int w, int h, double minVisibility,
                            int minModulation, unsigned char* outMask)
{
    return Spatial90(frame, inMask, useMask, fill, w, h, minVisibility, minModulation, outMask);
}

double** SpatialPhase90Int(const int* const* frame, const unsigned char* inMask,
                           unsigned char useMask, double fill, int w, int h, double minVisibility,
                           int minModulation, unsigned char* outMask)
{
    return Spatial90(frame, inMask, useMask, fill, w, h, minVisibility, minModulation, outMask);
}
