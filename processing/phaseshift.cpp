#include "processing/phaseshift.h"

#include "data/base/floatingpoint.h"
#include "data/base/numerics.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;
constexpr double kSqrt3 = 1.7320508075688772;

// The phase of one pixel from its numerator and denominator.  The double
// arc tangent of the C library differs from the extended-precision Atan2
// by at most one unit in the last place, on about one pixel in a thousand,
// and is several times faster: on camera frames the arc tangent is most of
// the work of a kernel.
inline double PixelPhase(double y, double x)
{
    return std::atan2(y, x);
}

// Each technique forms, from the frame values I of one pixel, the phase,
// the modulation M and the frame sum S; k scales M / S to the visibility.

struct ThreeFrame90 {
    static constexpr int frames = 3;
    static constexpr double k = 1;
    static constexpr bool rejectsAtThreshold = false;
    static double Evaluate(const double* I, double& M, double& S, unsigned, unsigned char*, double)
    {
        double y = I[2] - I[1];
        double x = I[0] - I[1];
        M = std::sqrt(2 * (x * x + y * y));
        S = I[0] + I[2];
        return PixelPhase(y, x);
    }
};

struct ThreeFrame120 {
    static constexpr int frames = 3;
    static constexpr double k = 1.5;
    static constexpr bool rejectsAtThreshold = false;
    static double Evaluate(const double* I, double& M, double& S, unsigned, unsigned char*, double)
    {
        double y = kSqrt3 * (I[2] - I[1]);
        double x = 2 * I[0] - I[1] - I[2];
        M = (2.0 / 3.0) * std::sqrt(x * x + y * y);
        S = I[0] + I[1] + I[2];
        return PixelPhase(y, x);
    }
};

struct FourFrame {
    static constexpr int frames = 4;
    static constexpr double k = 2;
    static constexpr bool rejectsAtThreshold = false;
    static double Evaluate(const double* I, double& M, double& S, unsigned, unsigned char*, double)
    {
        double y = I[3] - I[1];
        double x = I[0] - I[2];
        M = std::sqrt(x * x + y * y);
        S = I[0] + I[1] + I[2] + I[3];
        return PixelPhase(y, x);
    }
};

struct FourPlusOne {
    static constexpr int frames = 5;
    static constexpr double k = 3;
    static constexpr bool rejectsAtThreshold = false;
    static double Evaluate(const double* I, double& M, double& S, unsigned, unsigned char*, double)
    {
        double y = 2 * (I[1] - I[3]);
        double x = 2 * I[2] - I[0] - I[4];
        M = 0.5 * std::sqrt(x * x + y * y);
        S = I[0] + I[1] + 2 * I[2] + I[3] + I[4];
        return PixelPhase(y, x);
    }
};

struct SixPlusOne {
    static constexpr int frames = 7;
    static constexpr double k = 4;
    // The modulation of this technique is sqrt(3) times too large, and a
    // visibility at the threshold fails.
    static constexpr bool rejectsAtThreshold = true;
    static double Evaluate(const double* I, double& M, double& S, unsigned, unsigned char*, double)
    {
        double y = (I[6] - I[0]) / kSqrt3 + kSqrt3 * (I[1] + I[2] - I[4] - I[5]);
        double x = 2 * I[3] + I[2] + I[4] - I[0] - I[1] - I[5] - I[6];
        M = std::sqrt((x * x + y * y) / 3);
        S = I[0] + I[1] + I[2] + 2 * I[3] + I[4] + I[5] + I[6];
        return PixelPhase(y, x);
    }
};

struct Carre {
    static constexpr int frames = 4;
    static constexpr double k = 2;
    static constexpr bool rejectsAtThreshold = false;
    static double Evaluate(const double* I, double& M, double& S, unsigned pixel,
                           unsigned char* mask, double fill)
    {
        double a = I[1] - I[2];
        double u = (I[0] - I[3]) + (I[1] - I[2]);
        double c = 3 * (I[1] - I[2]) - (I[0] - I[3]);
        double v = (I[1] + I[2]) - (I[0] + I[3]);
        M = std::sqrt(0.5 * (u * u + v * v));
        S = I[0] + I[1] + I[2] + I[3];
        return CarrePhase(a, u, c, v, pixel, mask, fill);
    }
};

struct SixFrameNonlinear {
    static constexpr int frames = 6;
    static constexpr double k = 3;
    static constexpr bool rejectsAtThreshold = false;
    static double Evaluate(const double* I, double& M, double& S, unsigned, unsigned char*, double)
    {
        double y = -kSqrt3 * (5 * (I[0] - I[5]) + 6 * (I[4] - I[1]) + 17 * (I[3] - I[2]));
        double x = I[0] - 26 * I[1] + 25 * I[2] + 25 * I[3] - 26 * I[4] + I[5];
        M = 2 * std::sqrt((x * x + y * y) / 1728);
        S = I[0] + I[1] + I[2] + I[3] + I[4] + I[5];
        return PixelPhase(y, x);
    }
};

// The modulation and visibility tests.
template <bool rejectsAtThreshold>
inline bool Rejected(double M, double S, double k, double vmin, int minModulation)
{
    if (M < minModulation || S == 0)
        return true;
    double visibility = k * M / S;
    return rejectsAtThreshold ? visibility <= vmin : visibility < vmin;
}

// Frame values are converted to double on reading: every sum and
// difference of the tables is then exact, also for int frames whose int
// sums would overflow.
template <class Technique, class T>
double** Temporal(const T* const* const* frames, unsigned char* mask, unsigned char useMask,
                  double fill, int w, int h, double minVisibility, int minModulation)
{
    double** result = NewDoubleMatrix(h, w);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    for (int y = 0; y < h; ++y) {
        const T* rows[Technique::frames];
        for (int n = 0; n < Technique::frames; ++n)
            rows[n] = frames[n][y];
        double* out = result[y];
        unsigned pixel = unsigned(y) * unsigned(w);
        for (int x = 0; x < w; ++x, ++pixel) {
            if (useMask && GetMaskBit(mask, pixel)) {
                out[x] = fill;
                continue;
            }
            double I[Technique::frames];
#pragma GCC unroll 8
            for (int n = 0; n < Technique::frames; ++n)
                I[n] = double(rows[n][x]);
            double M, S;
            out[x] = Technique::Evaluate(I, M, S, pixel, mask, fill);
            if (Rejected<Technique::rejectsAtThreshold>(M, S, Technique::k, vmin, minModulation))
                SetMaskBit(mask, pixel);
        }
    }
    return result;
}

// Evaluates one window of the spatial kernels and sets the output bit of a
// rejected pixel.
inline double SpatialPixel(double y, double x, double M, double S, double k, double vmin,
                           int minModulation, unsigned pixel, unsigned char* outMask)
{
    if (Rejected<false>(M, S, k, vmin, minModulation))
        SetMaskBit(outMask, pixel);
    return PixelPhase(y, x);
}

template <class T>
double** Spatial120(const T* const* frame, const unsigned char* inMask, unsigned char useMask,
                    double fill, int w, int h, double minVisibility, int minModulation,
                    unsigned char* outMask)
{
    double** result = NewDoubleMatrix(h, w);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    for (int y = 0; y < h; ++y) {
        const T* row = frame[y];
        double* out = result[y];
        unsigned base = unsigned(y) * unsigned(w);
        for (int x = 1; x < w - 1; ++x) {
            unsigned pixel = base + unsigned(x);
            if (useMask && (GetMaskBit(inMask, pixel - 1) || GetMaskBit(inMask, pixel)
                            || GetMaskBit(inMask, pixel + 1))) {
                out[x] = fill;
                continue;
            }
            double pl = row[x - 1], pc = row[x], pr = row[x + 1];
            double ys = kSqrt3 * (pl - pr);
            double xs = 2 * pc - pl - pr;
            double M = (2.0 / 3.0) * std::sqrt(xs * xs + ys * ys);
            out[x] = SpatialPixel(ys, xs, M, pl + pc + pr, 1.5, vmin, minModulation, pixel,
                                  outMask);
        }
        out[0] = theInvalidValue;
        out[w - 1] = theInvalidValue;
    }
    return result;
}

template <class T>
double** Spatial90(const T* const* frame, const unsigned char* inMask, unsigned char useMask,
                   double fill, int w, int h, double minVisibility, int minModulation,
                   unsigned char* outMask)
{
    double** result = NewDoubleMatrix(h, w);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    // Columns 0 .. windows - 1 start a full window of four pixels; a frame
    // of three columns or fewer has none, and every column is invalid.
    const int windows = w > 3 ? w - 3 : 0;
    for (int y = 0; y < h; ++y) {
        const T* row = frame[y];
        double* out = result[y];
        unsigned base = unsigned(y) * unsigned(w);
        for (int x = 0; x < windows; ++x) {
            unsigned pixel = base + unsigned(x);
            if (useMask && (GetMaskBit(inMask, pixel) || GetMaskBit(inMask, pixel + 1)
                            || GetMaskBit(inMask, pixel + 2) || GetMaskBit(inMask, pixel + 3))) {
                out[x] = fill;
                continue;
            }
            double p0 = row[x], p1 = row[x + 1], p2 = row[x + 2], p3 = row[x + 3];
            double ys = p3 - p1;
            double xs = p0 - p2;
            double M = std::sqrt(xs * xs + ys * ys);
            out[x] = SpatialPixel(ys, xs, M, p0 + p1 + p2 + p3, 2, vmin, minModulation, pixel,
                                  outMask);
        }
        for (int x = windows; x < w; ++x)
            out[x] = theInvalidValue;
    }
    return result;
}

} // namespace

double CarrePhase(double a, double b, double c, double D, unsigned pixel, unsigned char* mask,
                  double fill)
{
    double p = b * c;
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
    double h = PixelPhase(std::sqrt(std::fabs(p)), std::fabs(D));
    if (a > 0)
        return D > 0 ? h - kPi : -h;
    return D < 0 ? h : kPi - h;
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
