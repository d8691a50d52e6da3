#include "processing/phaseshift.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "base/parallelmask.h"
#include "processing/arctangents.h"
#include "processing/vectorclones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;
constexpr double kSqrt3 = 1.7320508075688772;

// The temporal kernels work a row in pieces of this many pixels, so that a
// piece's terms, its arc tangents and the end of its row all happen while
// the piece is in the first-level cache.
constexpr int kPiece = 512;

// The most frames a temporal technique takes: the widened byte frames of
// RowWork have room for this many.
constexpr int kMostFrames = 7;

// The work of a kernel along a piece of a row: per pixel the numerator y
// and the denominator x of its phase, the sum of squares q behind its
// modulation and the frame sum S, whether it fails the modulation tests,
// and for Carre's technique the terms that resolve its quadrant.  The arc
// tangents of a piece are then taken at once (ArcTangents): on camera
// frames they are most of the work of a kernel.  About 47 KB, kept on the
// stack of the thread that works the piece: each thread has its own, and
// none is allocated.
struct RowWork {
    alignas(64) double y[kPiece];
    alignas(64) double x[kPiece];
    alignas(64) double q[kPiece];
    alignas(64) double S[kPiece];
    alignas(64) double a[kPiece];  // Carre: the sign term,
    alignas(64) double p[kPiece];  // the product under the root,
    alignas(64) double d[kPiece];  // and the denominator with its sign
    alignas(64) int64_t rejected[kPiece];  // see RowTerms; as wide as the values
    alignas(64) int bytes[kMostFrames * kPiece];  // byte frames widened: frames of kPiece values each
};

// What a technique forms from the frame values of one pixel: the
// numerator y and denominator x of the phase, the sum of squares q whose
// root gives the modulation M (Modulation) and the frame sum S; Carre's
// technique also the terms a, p and d of the quadrant.
struct PixelTerms {
    double y, x, q, S, a, p, d;
};

// Each technique forms its PixelTerms from the frame values I of one pixel
// (Terms) and its modulation M from q (Modulation); M^2 is
// squareModulation q but for rounding, and k scales M / S to the
// visibility.

// The techniques whose phase is the arc tangent itself.
struct PlainPhase {
    static constexpr bool carre = false;
};

struct ThreeFrame90 : PlainPhase {
    static constexpr int frames = 3;
    static constexpr double k = 1;
    static constexpr double squareModulation = 2;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = I[2] - I[1];
        double x = I[0] - I[1];
        t.q = x * x + y * y;
        t.S = I[0] + I[2];
        t.y = y;
        t.x = x;
    }
    static double Modulation(double q) { return std::sqrt(2 * q); }
};

struct ThreeFrame120 : PlainPhase {
    static constexpr int frames = 3;
    static constexpr double k = 1.5;
    static constexpr double squareModulation = 4.0 / 9.0;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = kSqrt3 * (I[2] - I[1]);
        double x = 2 * I[0] - I[1] - I[2];
        t.q = x * x + y * y;
        t.S = I[0] + I[1] + I[2];
        t.y = y;
        t.x = x;
    }
    static double Modulation(double q) { return (2.0 / 3.0) * std::sqrt(q); }
};

struct FourFrame : PlainPhase {
    static constexpr int frames = 4;
    static constexpr double k = 2;
    static constexpr double squareModulation = 1;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = I[3] - I[1];
        double x = I[0] - I[2];
        t.q = x * x + y * y;
        t.S = I[0] + I[1] + I[2] + I[3];
        t.y = y;
        t.x = x;
    }
    static double Modulation(double q) { return std::sqrt(q); }
};

struct FourPlusOne : PlainPhase {
    static constexpr int frames = 5;
    static constexpr double k = 3;
    static constexpr double squareModulation = 0.25;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = 2 * (I[1] - I[3]);
        double x = 2 * I[2] - I[0] - I[4];
        t.q = x * x + y * y;
        t.S = I[0] + I[1] + 2 * I[2] + I[3] + I[4];
        t.y = y;
        t.x = x;
    }
    static double Modulation(double q) { return 0.5 * std::sqrt(q); }
};

struct SixPlusOne : PlainPhase {
    static constexpr int frames = 7;
    static constexpr double k = 4;
    static constexpr double squareModulation = 1.0 / 3.0;
    // The modulation of this technique is sqrt(3) times too large, and a
    // visibility at the threshold fails.
    static constexpr bool rejectsAtThreshold = true;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = (I[6] - I[0]) / kSqrt3 + kSqrt3 * (I[1] + I[2] - I[4] - I[5]);
        double x = 2 * I[3] + I[2] + I[4] - I[0] - I[1] - I[5] - I[6];
        t.q = x * x + y * y;
        t.S = I[0] + I[1] + I[2] + 2 * I[3] + I[4] + I[5] + I[6];
        t.y = y;
        t.x = x;
    }
    static double Modulation(double q) { return std::sqrt(q / 3); }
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
    static constexpr double squareModulation = 0.5;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double a = I[1] - I[2];
        double u = (I[0] - I[3]) + (I[1] - I[2]);
        double c = 3 * (I[1] - I[2]) - (I[0] - I[3]);
        double v = (I[1] + I[2]) - (I[0] + I[3]);
        t.q = u * u + v * v;
        t.S = I[0] + I[1] + I[2] + I[3];
        double p = u * c;
        t.a = a;
        t.p = p;
        t.d = v;
        t.y = std::sqrt(std::fabs(p));
        t.x = std::fabs(v);
    }
    static double Modulation(double q) { return std::sqrt(0.5 * q); }
};

struct SixFrameNonlinear : PlainPhase {
    static constexpr int frames = 6;
    static constexpr double k = 3;
    static constexpr double squareModulation = 4.0 / 1728;
    static constexpr bool rejectsAtThreshold = false;
    static void Terms(const double* I, PixelTerms& t)
    {
        double y = -kSqrt3 * (5 * (I[0] - I[5]) + 6 * (I[4] - I[1]) + 17 * (I[3] - I[2]));
        double x = I[0] - 26 * I[1] + 25 * I[2] + 25 * I[3] - 26 * I[4] + I[5];
        t.q = x * x + y * y;
        t.S = I[0] + I[1] + I[2] + I[3] + I[4] + I[5];
        t.y = y;
        t.x = x;
    }
    static double Modulation(double q) { return 2 * std::sqrt(q / 1728); }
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

// How the temporal kernels test their pixels.  The tests of Rejected take
// a square root and a division per pixel, as much as the rest of the terms
// together.  A screen decides nearly every pixel by products alone, the
// same way as Rejected, and leaves the few it cannot decide to Rejected:
// - The modulation: M^2 is squareModulation q within a few roundings (a
//   relative error below 6 units of 2^-53, on either side), so M >= m
//   where the product squareModulation q is at least m^2 (1 + 2^-40), and
//   M < m where it is at most m^2 (1 - 2^-40): the margin is hundreds of
//   times the roundings.  A threshold m <= 0 rejects nothing.
// - A visibility threshold vmin > 0: likewise the square of the visibility
//   k M / S by k^2 squareModulation q against (vmin S)^2, where S > 0; with
//   S <= 0 the visibility is below vmin or none, and the pixel rejected.
// - A visibility threshold vmin = 0: the visibility is >= 0 where S > 0,
//   and 0 where q is 0; where S < 0 it is below 0 where q > 0, and -0
//   where q = 0.  Decided exactly.
// This holds while the products are normal numbers, as they are for int
// frames and 2^-200 <= vmin <= 2^200: the frame sums are whole numbers
// below 2^40, and q is 0 or above 2^-110 (y and x are 0 or at least
// 2^-55).  Other thresholds (below 0, tiny, huge) take Rejected throughout.
enum class Screen { None, ZeroVisibility, PositiveVisibility };

constexpr double kMarginUp = 1 + 0x1p-40;
constexpr double kMarginDown = 1 - 0x1p-40;

// A pixel the screen leaves to Rejected (see RowTerms).
constexpr int64_t kUndecided = 2;

struct Thresholds {
    double vmin;
    int minModulation;
    Screen screen;
    // The squared modulation where a pixel passes and fails for sure:
    // m^2 (1 + 2^-40) and m^2 (1 - 2^-40), both -1 for m <= 0.
    double modulationPass, modulationFail;
    // k^2 squareModulation: the squared visibility times S^2 per unit of q.
    double squareVisibility;
};

template <class Technique>
Thresholds ThresholdsOf(double minVisibility, int minModulation)
{
    Thresholds t;
    t.vmin = 0.01 * minVisibility;
    t.minModulation = minModulation;
    const double m = minModulation;
    t.modulationPass = m > 0 ? m * m * kMarginUp : -1;
    t.modulationFail = m > 0 ? m * m * kMarginDown : -1;
    t.squareVisibility = Technique::k * Technique::k * Technique::squareModulation;
    if (t.vmin == 0)
        t.screen = Screen::ZeroVisibility;
    else if (t.vmin >= 0x1p-200 && t.vmin <= 0x1p200)
        t.screen = Screen::PositiveVisibility;
    else
        t.screen = Screen::None;
    return t;
}

// A new result matrix; null, with nothing touched, when a size is not
// positive or memory runs out.
double** NewResult(int w, int h)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    return NewDoubleMatrix(h, w);
}

// Byte frames are read as ints (see TemporalScreened).
FENK_VECTOR_CLONES void WidenBytes(const unsigned char* __restrict in, int n,
                                   int* __restrict out)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i];
}

// The terms of n pixels, and which of them fail the modulation tests:
// rejected[i] is 1 or 0, or with a screen kUndecided where Rejected is
// still to decide (RejectUndecided), which the return value tells.  A loop
// of its own over plain arrays, so that the compiler takes many pixels at
// a time.  Frame values are converted to double on reading: every sum and
// difference of the tables is then exact, also for int frames whose int
// sums would overflow.
template <class Technique, Screen screen, class T>
FENK_VECTOR_CLONES bool RowTerms(const T* const* rows, int n, const Thresholds& th,
                                 double* __restrict y, double* __restrict x,
                                 double* __restrict q, double* __restrict S,
                                 int64_t* __restrict rejected, double* __restrict a,
                                 double* __restrict p, double* __restrict d)
{
    const double vmin = th.vmin;
    const int minModulation = th.minModulation;
    const double modulationPass = th.modulationPass, modulationFail = th.modulationFail;
    const double squareVisibility = th.squareVisibility;
    int64_t seen = 0;
    for (int i = 0; i < n; ++i) {
        double I[Technique::frames];
#pragma GCC unroll 8
        for (int f = 0; f < Technique::frames; ++f)
            I[f] = double(rows[f][i]);
        PixelTerms t;
        Technique::Terms(I, t);
        y[i] = t.y;
        x[i] = t.x;
        if constexpr (screen == Screen::None) {
            rejected[i] = Rejected<Technique::rejectsAtThreshold>(
                Technique::Modulation(t.q), t.S, Technique::k, vmin, minModulation);
        } else {
            const double mq = Technique::squareModulation * t.q;
            bool fail = mq <= modulationFail;
            bool pass = mq >= modulationPass;
            if constexpr (screen == Screen::PositiveVisibility) {
                const double vs = vmin * t.S;
                const double v2 = vs * vs;
                const double kq = squareVisibility * t.q;
                fail = fail | (t.S <= 0) | (kq <= v2 * kMarginDown);
                pass = pass & (kq >= v2 * kMarginUp);
            } else {
                fail = fail | (t.S == 0) | ((t.S < 0) & (t.q > 0)) |
                       (Technique::rejectsAtThreshold & (t.q == 0));
            }
            const int64_t decision = int64_t(fail) | int64_t(!(fail | pass)) * kUndecided;
            rejected[i] = decision;
            seen |= decision;
            q[i] = t.q;
            S[i] = t.S;
        }
        if constexpr (Technique::carre) {
            a[i] = t.a;
            p[i] = t.p;
            d[i] = t.d;
        }
    }
    return (seen & kUndecided) != 0;
}

// Rejected for the pixels a screen left undecided.
template <class Technique>
void RejectUndecided(int n, const Thresholds& th, const double* q, const double* S,
                     int64_t* rejected)
{
    for (int i = 0; i < n; ++i)
        if (rejected[i] == kUndecided)
            rejected[i] = Rejected<Technique::rejectsAtThreshold>(
                Technique::Modulation(q[i]), S[i], Technique::k, th.vmin, th.minModulation);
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

// Row y of a temporal kernel into out.  A pixel masked when the kernel
// starts is filled; its terms are formed with the rest of the row but not
// used.  Frames are asked for ahead only before row prefetchEnd, the end
// of the rows of the calling thread.
template <class Technique, Screen screen, class T>
void TemporalRow(const T* const* const* frames, int y, int prefetchEnd, double* out,
                 unsigned char* mask, unsigned char useMask, double fill, int w,
                 const Thresholds& th, RowWork& work)
{
    constexpr bool bytes = std::is_same<T, unsigned char>::value;
    static_assert(Technique::frames <= kMostFrames, "RowWork has no room for the frames");
    for (int x0 = 0; x0 < w; x0 += kPiece) {
        const int n = std::min(kPiece, w - x0);
        // Bytes are widened to ints first: a loop over bytes and
        // doubles together takes more pixels at a time than the vector
        // registers hold.
        std::conditional_t<bytes, const int*, const T*> rows[Technique::frames];
        for (int f = 0; f < Technique::frames; ++f) {
            if constexpr (bytes) {
                WidenBytes(frames[f][y] + x0, n, work.bytes + f * kPiece);
                rows[f] = work.bytes + f * kPiece;
            } else {
                rows[f] = frames[f][y] + x0;
            }
        }
        // The frames of the next piece are asked for now, so that they
        // arrive from memory while this piece's arc tangents are taken.
        const int nextY = x0 + kPiece < w ? y : y + 1;
        const int nextX = x0 + kPiece < w ? x0 + kPiece : 0;
        if (nextY < prefetchEnd) {
            const size_t bytes = size_t(std::min(kPiece, w - nextX)) * sizeof(T);
            for (int f = 0; f < Technique::frames; ++f) {
                const char* next = reinterpret_cast<const char*>(frames[f][nextY] + nextX);
                for (size_t b = 0; b < bytes; b += 64)
                    __builtin_prefetch(next + b);
            }
        }
        if (RowTerms<Technique, screen>(rows, n, th, work.y, work.x, work.q, work.S,
                                        work.rejected, work.a, work.p, work.d))
            RejectUndecided<Technique>(n, th, work.q, work.S, work.rejected);
        double* piece = out + x0;
        ArcTangents(work.y, work.x, piece, size_t(n));
        const unsigned base = unsigned(y) * unsigned(w) + unsigned(x0);
        if constexpr (Technique::carre) {
            // The quadrant may find a pixel without information, which
            // is filled and marked whatever useMask says.
            for (int i = 0; i < n; ++i) {
                const unsigned pixel = base + unsigned(i);
                if (useMask && GetMaskBit(mask, pixel)) {
                    piece[i] = fill;
                    continue;
                }
                piece[i] = CarreQuadrant(work.a[i], work.p[i], work.d[i], piece[i], pixel,
                                         mask, fill);
                if (work.rejected[i])
                    SetMaskBit(mask, pixel);
            }
        } else {
            FinishRow(piece, work.rejected, n, base, mask, useMask, fill);
        }
    }
}

template <class Technique, Screen screen, class T>
double** TemporalScreened(const T* const* const* frames, unsigned char* mask,
                          unsigned char useMask, double fill, int w, int h, const Thresholds& th)
{
    double** result = NewResult(w, h);
    if (!result)
        return nullptr;
    // Every pixel is evaluated on its own: how the rows are shared out
    // among the threads changes no result.
    ParallelForMaskRows(h, [&](int y0, int y1) {
        RowWork work;
        for (int y = y0; y < y1; ++y)
            TemporalRow<Technique, screen>(frames, y, y1, result[y], mask, useMask, fill, w, th,
                                           work);
    });
    return result;
}

template <class Technique, class T>
double** Temporal(const T* const* const* frames, unsigned char* mask, unsigned char useMask,
                  double fill, int w, int h, double minVisibility, int minModulation)
{
    const Thresholds th = ThresholdsOf<Technique>(minVisibility, minModulation);
    switch (th.screen) {
    case Screen::ZeroVisibility:
        return TemporalScreened<Technique, Screen::ZeroVisibility>(frames, mask, useMask, fill,
                                                                   w, h, th);
    case Screen::PositiveVisibility:
        return TemporalScreened<Technique, Screen::PositiveVisibility>(frames, mask, useMask,
                                                                       fill, w, h, th);
    default:
        return TemporalScreened<Technique, Screen::None>(frames, mask, useMask, fill, w, h, th);
    }
}

// The spatial kernels along one row: windows first .. last - 1 (of
// span pixels from window x + origin) are evaluated, the others hold
// theInvalidValue; a window that touches a masked pixel gets the fill
// value; a rejected pixel has its output bit set.  terms(x, M, S, ys, xs)
// forms window x's modulation, sum, numerator and denominator.  The
// windows go in pieces of kPiece, as the temporal kernels' pixels do.
template <class Terms>
void SpatialRow(double* out, int w, int first, int last, int origin, int span, unsigned base,
                const unsigned char* inMask, unsigned char useMask, double fill, double k,
                double vmin, int minModulation, unsigned char* outMask, RowWork& work,
                const Terms& terms)
{
    for (int x = 0; x < first; ++x)
        out[x] = theInvalidValue;
    for (int x = last; x < w; ++x)
        out[x] = theInvalidValue;
    for (int x0 = first; x0 < last; x0 += kPiece) {
        const int n = std::min(kPiece, last - x0);
        for (int i = 0; i < n; ++i) {
            double M, S;
            terms(x0 + i, M, S, work.y[i], work.x[i]);
            work.rejected[i] = Rejected<false>(M, S, k, vmin, minModulation);
        }
        ArcTangents(work.y, work.x, out + x0, size_t(n));
        for (int i = 0; i < n; ++i) {
            const unsigned pixel = base + unsigned(x0 + i);
            bool masked = false;
            if (useMask)
                for (int j = 0; j < span; ++j)
                    masked = masked || GetMaskBit(inMask, pixel + unsigned(origin + j));
            if (masked)
                out[x0 + i] = fill;
            else if (work.rejected[i])
                SetMaskBit(outMask, pixel);
        }
    }
}

template <class T>
double** Spatial120(const T* const* frame, const unsigned char* inMask, unsigned char useMask,
                    double fill, int w, int h, double minVisibility, int minModulation,
                    unsigned char* outMask)
{
    double** result = NewResult(w, h);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    // The window of x is x - 1 .. x + 1: columns 0 and W - 1 have none.
    const int first = 1, last = w > 1 ? w - 1 : 1;
    ParallelForMaskRows(h, [&](int y0, int y1) {
        RowWork work;
        for (int y = y0; y < y1; ++y) {
            const T* row = frame[y];
            SpatialRow(result[y], w, first, last, -1, 3, unsigned(y) * unsigned(w), inMask,
                       useMask, fill, 1.5, vmin, minModulation, outMask, work,
                       [row](int x, double& M, double& S, double& ys, double& xs) {
                           double pl = row[x - 1], pc = row[x], pr = row[x + 1];
                           ys = kSqrt3 * (pl - pr);
                           xs = 2 * pc - pl - pr;
                           M = (2.0 / 3.0) * std::sqrt(xs * xs + ys * ys);
                           S = pl + pc + pr;
                       });
        }
    });
    return result;
}

template <class T>
double** Spatial90(const T* const* frame, const unsigned char* inMask, unsigned char useMask,
                   double fill, int w, int h, double minVisibility, int minModulation,
                   unsigned char* outMask)
{
    double** result = NewResult(w, h);
    if (!result)
        return nullptr;
    const double vmin = 0.01 * minVisibility;
    // Columns 0 .. windows - 1 start a full window of four pixels; a frame
    // of three columns or fewer has none, and every column is invalid.
    const int windows = w > 3 ? w - 3 : 0;
    ParallelForMaskRows(h, [&](int y0, int y1) {
        RowWork work;
        for (int y = y0; y < y1; ++y) {
            const T* row = frame[y];
            SpatialRow(result[y], w, 0, windows, 0, 4, unsigned(y) * unsigned(w), inMask,
                       useMask, fill, 2, vmin, minModulation, outMask, work,
                       [row](int x, double& M, double& S, double& ys, double& xs) {
                           double p0 = row[x], p1 = row[x + 1], p2 = row[x + 2],
                                  p3 = row[x + 3];
                           ys = p3 - p1;
                           xs = p0 - p2;
                           M = std::sqrt(xs * xs + ys * ys);
                           S = p0 + p1 + p2 + p3;
                       });
        }
    });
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
