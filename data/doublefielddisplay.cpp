// Display images of 2D data: the 8-bit pictures through which every field
// is drawn, the views of a packed spectrum, and the phase relative to a
// reference pixel.
#include "data/doublefield.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "base/shell.h"

#include <cfloat>
#include <cmath>

namespace {

// Codes of the display images that lie above the value scale: ScaleIndex with kScale gives 0..251,
// so kTop is the highest scale step, while pixels below the range, above it or not finite take the
// three codes 252..254.
const int kBelow = 252, kAbove = 253, kInvalid = 254, kTop = 251;
// Steps of the value scale of the display images, and of the clipped
// image of a filtered field, which takes the full range of a byte.
const double kScale = 252.0, kClippedScale = 256.0;
// Phase modulo 2 pi lies in -pi..pi whatever jump the scan methods use.
const double kPi = 3.141592653589793;

// Rejects NaN as well as both infinities; every validity test in this file goes through it.
bool Finite(double v)
{
    return std::isfinite(v);
}

// The low eight bits of trunc(v) without converting a huge value to an
// integer; the display of a constant field.
int LowEightBits(double v)
{
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by 256: v =
    // -3.7 truncates to -3, fmod gives -3, and the result is 253.
    double r = std::fmod(std::trunc(v), 256.0);
    if (r < 0)
        r += 256.0;
    return int(r);
}

// trunc((v - lo) * scale / (hi - lo)) for lo <= v <= hi, held within
// 0..scale - 1.  Where hi - lo or the product would overflow (a range as
// wide as the largest double), all three values are first multiplied by
// 2^-10: at that size a power of two changes no digit of the quotient, so
// the index is still that of exact arithmetic.  A quotient that is no
// number ends at 0 and never reaches the integer conversion.
int ScaleIndex(double v, double lo, double hi, double scale)
{
    double above = v - lo, range = hi - lo;
    // Only an overflowed product or span takes the scaled path; ordinary ranges keep the direct
    // differences.
    if (!Finite(above * scale) || !Finite(range)) {
        const double k = 1.0 / 1024.0;
        above = v * k - lo * k;
        range = hi * k - lo * k;
    }
    const double index = std::trunc(above * scale / range);
    const int top = int(scale) - 1;
    // A NaN index fails both comparisons and lands on 0. Example: v = 5, lo = 0, hi = 10, scale
    // 252 gives 126; v = hi would give 252, held at 251.
    return index >= top ? top : index > 0 ? int(index) : 0;
}

// Sizes of a packed spectrum of a W x H real field held in R rows.
struct SpectrumGeometry {
    // H is recovered from the stored row count R as W * R / (W + 2): for W = 8 and H = 8 the field
    // holds 8 + 2 rows, and 8 * 10 / 10 = 8.
    int W, H;
    int kmax, jmax;  // frequencies shown: -kmax..kmax, -jmax..jmax
    int width, height, cx, cy;
};

SpectrumGeometry Geometry(const DoubleField& f, int nyquist)
{
    SpectrumGeometry g;
    g.W = f.width;
    g.H = int((long long)f.width * f.height / (f.width + 2));
    // With the Nyquist column shown, kmax reaches W/2, otherwise it stops one short: W = 8 gives
    // an image width of 9 or 7.
    g.kmax = nyquist > 0 ? g.W / 2 : g.W / 2 - 1;
    g.jmax = nyquist > 0 ? g.H / 2 : g.H / 2 - 1;
    g.width = 2 * g.kmax + 1;
    g.height = 2 * g.jmax + 1;
    // (cx, cy) is where frequency (0, 0) is drawn; frequency (k, j) goes to column cx + k and row
    // cy + j.
    g.cx = g.width / 2;
    g.cy = g.height / 2;
    return g;
}

bool IsSpectrum(const DoubleField& f)
{
    // The second test requires at least two spectrum rows, so H / 2 and modulo H below never meet
    // a zero H.
    return f.IsOk() && f.kind == KIND_FREQUENCY && f.width >= 2 &&
           (long long)f.width * f.height / (f.width + 2) >= 2;
}

// F(k, j) for 0 <= k <= W/2 and any j (taken modulo H): the Nyquist column
// k = W/2 lies in the extra rows, read as one run of 2H doubles.
void Coefficient(const DoubleField& f, const SpectrumGeometry& g, int k, int j, double* re,
                 double* im)
{
    // Folds any j into 0..H-1: j = -1 with H = 8 gives row 7.
    int row = ((j % g.H) + g.H) % g.H;
    if (k < g.W / 2) {
        *re = f.rows[row][2 * k];
        *im = f.rows[row][2 * k + 1];
        return;
    }
    const double* nyq = f.rows[g.H];
    *re = nyq[2 * row];
    *im = nyq[2 * row + 1];
}

double SpectrumScale(double power, int scaling)
{
    // Both scales shrink large powers: scaling 1 is log(amplitude + 1), any other value the fourth
    // root of the amplitude, power^(1/8).
    return scaling == 1 ? std::log(std::sqrt(power) + 1.0) : std::pow(power, 0.125);
}

double Scaled(double v, int scaling)
{
    // Odd in v, so signs survive scaling: v = -16 with scaling 2 gives -2, with scaling 1 gives
    // -log 17.
    if (scaling == 1)
        return v >= 0 ? std::log(v + 1.0) : -std::log(1.0 - v);
    return v >= 0 ? std::pow(v, 0.25) : -std::pow(-v, 0.25);
}

} // namespace

// Maps lo..hi onto the codes 0..kTop, with the kBelow, kAbove and kInvalid codes outside it. The
// result is assigned to ByteField::Result() and that reference is returned, as in every image
// method here.
ByteField& DoubleField::ToByteField(double lo, double hi) const
{
    ByteField image;
    if (IsEmpty()) {
        ByteField::Result() = image;
        return ByteField::Result();
    }
    bool phase = kind == KIND_PHASE_MOD_2PI;
    // Sentinel bounds stand for the data's own extremes; infinite bounds do the same, except that
    // a phase modulo 2 pi takes -pi..pi.
    if (IsMinSentinel(lo))
        lo = Min();
    if (IsMaxSentinel(hi))
        hi = Max();
    if (IsInfinite(lo))
        lo = phase ? -kPi : Min();
    if (IsInfinite(hi))
        hi = phase ? kPi : Max();
    image.Create(width, height, false);
    if (!image.IsOk()) {
        ByteField::Result() = image;
        return ByteField::Result();
    }
    // Bounds still not finite after that substitution leave nothing to scale, so every pixel is
    // marked invalid.
    if (!Finite(lo) || !Finite(hi)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.rows[y][x] = kInvalid;
        ByteField::Result() = image;
        return ByteField::Result();
    }
    // A reversed range is replaced by the data range rather than drawn inverted.
    if (lo > hi) {
        lo = Min();
        hi = Max();
    }
    if (lo == hi) {
        // A constant display: the value itself where it fits the scale.
        int bits = LowEightBits(lo);
        // Example: lo = hi = 300 gives 44 for every finite pixel; lo = hi = 253 would collide with
        // the reserved codes and becomes 126.
        unsigned char constant = (unsigned char)(bits > kTop ? 126 : bits);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.rows[y][x] = Finite(rows[y][x]) ? constant : kInvalid;
        ByteField::Result() = image;
        return ByteField::Result();
    }
    // For a phase the clip is also held to -pi..pi, so phase values outside that interval are
    // marked below or above even when lo..hi is wider.
    double lowClip = phase ? std::max(lo, -kPi) : std::max(lo, -DBL_MAX);
    double highClip = phase ? std::min(hi, kPi) : std::min(hi, DBL_MAX);
    for (int y = 0; y < height; ++y) {
        const double* src = rows[y];
        unsigned char* dst = image.rows[y];
        for (int x = 0; x < width; ++x) {
            double v = src[x];
            if (!Finite(v))
                dst[x] = kInvalid;
            else if (v > highClip)
                dst[x] = kAbove;
            else if (v < lowClip)
                dst[x] = kBelow;
            else if (v == hi)
                dst[x] = kTop;
            else
                dst[x] = (unsigned char)ScaleIndex(v, lo, hi, kScale);
        }
    }
    ByteField::Result() = image;
    return ByteField::Result();
}

// Range of the scaled finite values, with the pixel at (width/2, height/2) left out. Without any
// such value the pair is theIndefiniteValue and theInvalidValue, which the caller tests for
// finiteness.
void DoubleField::ScaledRange(int scaling, double* minimum, double* maximum) const
{
    if (IsEmpty()) {
        *minimum = theIndefiniteValue;
        *maximum = theInvalidValue;
        return;
    }
    double m = DBL_MAX, M = -DBL_MAX;
    bool any = false;
    int cx = width / 2, cy = height / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x == cx && y == cy)
                continue;
            double v = rows[y][x];
            if (!Finite(v))
                continue;
            double s = Scaled(v, scaling);
            m = std::min(m, s);
            M = std::max(M, s);
            any = true;
        }
    *minimum = any ? m : theIndefiniteValue;
    *maximum = any ? M : theInvalidValue;
}

ByteField& DoubleField::ToByteFieldScaled(int scaling) const
{
    // Scalings other than 1 and 2 fall back to the plain display over the full data range.
    if (scaling != 1 && scaling != 2)
        return ToByteField(theMinusInfinity, thePlusInfinity);
    ByteField image;
    image.Create(width, height, true);
    // A frequency field, or an empty one, gets the freshly created image without the scan.
    if (kind == KIND_FREQUENCY || IsEmpty() || !image.IsOk()) {
        ByteField::Result() = image;
        return ByteField::Result();
    }
    double m, M;
    ScaledRange(scaling, &m, &M);
    // A range that is empty, not finite or a single value cannot be divided, so every finite pixel
    // then shows 126.
    bool spread = Finite(m) && Finite(M) && m != M;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = rows[y][x];
            unsigned char& out = image.rows[y][x];
            if (!Finite(v)) {
                out = kInvalid;
                continue;
            }
            if (!spread) {
                out = 126;
                continue;
            }
            double s = Scaled(v, scaling);
            // Only the pixel left out of ScaledRange can fall outside m..M and take kBelow or
            // kAbove.
            if (s < m)
                out = kBelow;
            else if (s > M)
                out = kAbove;
            else if (s == M)
                out = kTop;
            else
                out = (unsigned char)ScaleIndex(s, m, M, kScale);
        }
    ByteField::Result() = image;
    return ByteField::Result();
}

ByteField& DoubleField::ToImage(int scaling, double lo, double hi, int nyquist) const
{
    // Spectra always take the spectrum view, whatever lo and hi say; scaling 0 selects the linear
    // display over lo..hi.
    if (kind == KIND_FREQUENCY)
        return SpectrumImage(scaling, nyquist);
    if (scaling != 0)
        return ToByteFieldScaled(scaling);
    return ToByteField(lo, hi);
}

// Minimum and maximum of the finite power re^2 + im^2 over the stored coefficients, skipping
// frequency (0, 0). Without the Nyquist view, row H/2 and the Nyquist column are skipped as well,
// so the range matches what SpectrumImage draws.
void DoubleField::SpectrumRange(double* minimum, double* maximum, int nyquist) const
{
    if (!IsSpectrum(*this)) {
        *minimum = theIndefiniteValue;
        *maximum = theInvalidValue;
        return;
    }
    SpectrumGeometry g = Geometry(*this, nyquist);
    double lo = DBL_MAX, hi = -DBL_MAX;
    auto take = [&](double re, double im) {
        double p = re * re + im * im;
        if (Finite(p)) {
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
    };
    for (int row = 0; row < g.H; ++row) {
        if (nyquist <= 0 && row == g.H / 2)
            continue;
        for (int k = 0; k < g.W / 2; ++k) {
            if (row == 0 && k == 0)
                continue;  // the zero frequency
            take(rows[row][2 * k], rows[row][2 * k + 1]);
        }
        if (nyquist > 0) {
            double re, im;
            Coefficient(*this, g, g.W / 2, row, &re, &im);
            take(re, im);
        }
    }
    *minimum = lo;
    *maximum = hi;
}

// Draws the power spectrum centred on frequency (0, 0). Only k >= 0 is stored, and F(-k, -j) is
// the conjugate of F(k, j) with the same power, so each value is written at (k, j) and at its
// mirror (-k, -j).
ByteField& DoubleField::SpectrumImage(int scaling, int nyquist) const
{
    ByteField image;
    if (!IsSpectrum(*this)) {
        ByteField::Result() = image;
        return ByteField::Result();
    }
    if (scaling != 1)
        scaling = 2;
    // Scaling and nyquist are reduced to 1 or 2 and to +1 or -1 before Geometry and SpectrumRange
    // see them.
    nyquist = nyquist > 0 ? 1 : -1;
    SpectrumGeometry g = Geometry(*this, nyquist);
    image.Create(g.width, g.height, true);
    if (!image.IsOk()) {
        ByteField::Result() = image;
        return ByteField::Result();
    }
    double pmin, pmax;
    SpectrumRange(&pmin, &pmax, nyquist);
    // With no usable spread only the centre is marked invalid; the rest of the image stays as
    // Create left it.
    if (pmin == pmax || !Finite(pmin) || !Finite(pmax)) {
        image.rows[g.cy][g.cx] = kInvalid;
        ByteField::Result() = image;
        return ByteField::Result();
    }
    double fmin = SpectrumScale(pmin, scaling);
    // q maps the scaled range onto kScale steps, so a power just under pmax truncates to at most
    // 251.
    double q = kScale / (SpectrumScale(pmax, scaling) - fmin);
    for (int k = 0; k <= g.kmax; ++k)
        for (int j = -g.jmax; j <= g.jmax; ++j) {
            double re, im;
            Coefficient(*this, g, k, j, &re, &im);
            double p = re * re + im * im;
            unsigned char v;
            if (!Finite(p))
                v = kInvalid;
            else if (p == pmin)
                v = 0;
            else if (p == pmax)
                v = kTop;
            else if (p < pmin)
                v = kBelow;
            else if (p > pmax)
                v = kAbove;
            else
                v = (unsigned char)std::trunc((SpectrumScale(p, scaling) - fmin) * q);
            image.rows[g.cy + j][g.cx + k] = v;
            image.rows[g.cy - j][g.cx - k] = v;
        }
    if (nyquist > 0) {
        // Copies the top-left corner, (-kmax, -jmax), into the bottom-left and top-right corners,
        // so all three show the same value.
        unsigned char corner = image.rows[0][0];
        image.rows[g.height - 1][0] = corner;
        image.rows[0][g.width - 1] = corner;
    }
    ByteField::Result() = image;
    return ByteField::Result();
}

double SpectrumRealAt(const DoubleField& f, int row, int column)
{
    // column is the index of the real part of a coefficient; the imaginary part follows at column
    // + 1.
    return f.rows[row][column];
}

double SpectrumImagAt(const DoubleField& f, int row, int column)
{
    return f.rows[row][column + 1];
}

double SpectrumAmplitudeAt(const DoubleField& f, int row, int column)
{
    double re = f.rows[row][column], im = f.rows[row][column + 1];
    return std::sqrt(re * re + im * im);
}

double SpectrumPhaseAt(const DoubleField& f, int row, int column)
{
    // atan2 gives the phase in -pi..pi, and 0 for a zero coefficient.
    return std::atan2(f.rows[row][column + 1], f.rows[row][column]);
}

// Expands the packed spectrum into a full centred field: part 2 real, 3 imaginary, 4 phase, and 1
// or any out-of-range value the amplitude.
DoubleField& DoubleField::SpectrumPart(int part, int nyquist) const
{
    DoubleField out;
    if (!IsSpectrum(*this)) {
        DoubleField::Result() = out;
        return DoubleField::Result();
    }
    if (part < 1 || part > 4)
        part = 1;
    nyquist = nyquist > 0 ? 1 : -1;
    SpectrumGeometry g = Geometry(*this, nyquist);
    out.Create(g.width, g.height, true);
    if (!out.IsOk()) {
        DoubleField::Result() = out;
        return DoubleField::Result();
    }
    for (int k = 0; k <= g.kmax; ++k)
        for (int j = -g.jmax; j <= g.jmax; ++j) {
            double re, im;
            Coefficient(*this, g, k, j, &re, &im);
            double v, mirrored;
            switch (part) {
            case 2: v = mirrored = re; break;
            // The mirrored point holds the conjugate, so the imaginary part and the phase change
            // sign there while amplitude and real part repeat.
            case 3: v = im; mirrored = -im; break;
            case 4: v = std::atan2(im, re); mirrored = std::atan2(-im, re); break;
            default: v = mirrored = std::sqrt(re * re + im * im); break;
            }
            out.rows[g.cy + j][g.cx + k] = v;
            // conj F(k, j) stands at (-k, -j); the column k = 0 is stored whole.
            if (k > 0)
                out.rows[g.cy - j][g.cx - k] = mirrored;
        }
    out.kind = part == 4 ? KIND_PHASE_MOD_2PI : KIND_2D_DATA;
    DoubleField::Result() = out;
    return DoubleField::Result();
}

// Stretches lo..hi over the full byte range 0..255. Non-finite and low pixels give 0 and high ones
// 255. Example: lo = 0, hi = 10, v = 5 gives 128.
ByteField& DoubleField::ToByteFieldClipped(double lo, double hi) const
{
    ByteField image;
    if (IsEmpty()) {
        ByteField::Result() = image;
        return ByteField::Result();
    }
    // Any sentinel bound, whatever its sign, is replaced by the data's own extreme.
    if (SentinelSign(lo))
        lo = Min();
    if (SentinelSign(hi))
        hi = Max();
    if (lo > hi) {
        lo = Min();
        hi = Max();
    }
    image.Create(width, height, true);
    if (!image.IsOk()) {
        ProtocolPrintf("\n bfield error");
        ByteField::Result() = image;
        return ByteField::Result();
    }
    // Non-finite bounds leave the image as created; a constant range writes its low eight bits to
    // every pixel, finite or not.
    if (Finite(lo) && Finite(hi)) {
        int constant = LowEightBits(lo);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double v = rows[y][x];
                unsigned char& out = image.rows[y][x];
                if (lo == hi)
                    out = (unsigned char)constant;
                else if (!Finite(v) || v <= lo)
                    out = 0;
                else if (v >= hi)
                    out = 255;
                else
                    out = (unsigned char)ScaleIndex(v, lo, hi, kClippedScale);
            }
    }
    ByteField::Result() = image;
    return ByteField::Result();
}

ByteField& DoubleField::PhaseToByteFieldMasked(unsigned char invalidValue, ByteArray& mask) const
{
    ByteField image;
    // Only unwrapped phase (KIND_PHASE) is drawn; other kinds give an empty image.
    if (IsEmpty() || kind != KIND_PHASE) {
        ByteField::Result() = image;
        return ByteField::Result();
    }
    size_t pixels = size_t(width) * size_t(height);
    // One mask bit per pixel, in row-major order, rounded up to whole bytes: 10 x 3 pixels need 4
    // bytes.
    mask.Create(int((pixels + 7) / 8), true);
    image.Create(width, height, false);
    if (!image.IsOk() || !mask.IsOk()) {
        // On a failed allocation a new empty image is returned, not the partly created one.
        ByteField::Result() = ByteField();
        return ByteField::Result();
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = rows[y][x];
            if (Finite(v)) {
                // cos v spread over 0..255 with rounding: v = 0 gives 255, v = pi/2 gives 128, v =
                // pi gives 0.
                image.rows[y][x] = (unsigned char)std::trunc((std::cos(v) + 1.0) * 127.5 + 0.5);
            } else {
                image.rows[y][x] = invalidValue;
                SetMaskBit(mask.data, unsigned(size_t(y) * size_t(width) + size_t(x)));
            }
        }
    ByteField::Result() = image;
    return ByteField::Result();
}

// Phase relative to the pixel (x, y), wrapped into -pi..pi. A bad position, a non-finite reference
// pixel or another kind gives an empty field.
DoubleField& DoubleField::WrapRelativeTo(int x, int y) const
{
    DoubleField out;
    if (IsEmpty() || kind != KIND_PHASE || x < 0 || y < 0 || x >= width || y >= height ||
        !Finite(rows[y][x])) {
        DoubleField::Result() = out;
        return DoubleField::Result();
    }
    double r = rows[y][x];
    out.Create(width, height, false);
    if (!out.IsOk()) {
        DoubleField::Result() = out;
        return DoubleField::Result();
    }
    const double twoPi = 2.0 * kPi;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            double v = rows[j][i];
            if (!Finite(v)) {
                out.rows[j][i] = v;
                continue;
            }
            double c = v - kPi - r;
            // w is c reduced modulo 2 pi toward zero, so it keeps the sign of c; adding or
            // subtracting pi then lands in -pi..pi. Example: r = 0, v = 3pi/2 gives c = pi/2 and a
            // result of -pi/2; v = r gives c = -pi and 0.
            double w = c - twoPi * std::trunc(c / twoPi);
            out.rows[j][i] = c > 0 ? w - kPi : w + kPi;
        }
    out.kind = KIND_PHASE_MOD_2PI;
    // The result keeps the source's format while its kind becomes phase modulo 2 pi.
    out.SetFormat(GetFormat());
    DoubleField::Result() = out;
    return DoubleField::Result();
}
