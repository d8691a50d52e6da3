// Holographic reconstruction on complex fields.

#include "fieldkernels/holography.h"

#include "data/bytefield.h"
#include "data/doublefield.h"
#include "base/progress.h"
#include "base/shell.h"
#include "processing/fft.h"

#include <cmath>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const double kQuarterPi = 0.7853981633974483;

// Every refusal, memory failure and abort in this file returns this same shared result, cleared,
// so callers detect failure only through IsEmpty().
DoubleField& Empty()
{
    return DoubleField::Result().Clear();
}

// The result field moved into the static result.
DoubleField& Deliver(DoubleField& f)
{
    // Every public routine hands back this one shared object, so a result the caller still needs
    // must be copied into its own field before the next routine is called; the callers below do
    // that at each step.
    DoubleField& r = DoubleField::Result();
    r.MoveFrom(f);
    return r;
}

// A new complex field of N x H pixels, cleared.
bool MakeComplex(DoubleField& c, int N, int H)
{
    // Width 2N gives each of the N pixels an adjacent (real, imaginary) pair; the last argument
    // clears the field, so any value not written stays zero.
    c.Create(2 * N, H, true);
    c.kind = KIND_2D_DATA;
    c.SetFormat(nullptr);
    return !c.IsEmpty();
}

// The complex field transformed in place over its H x N pixels.
void Transform(DoubleField& c, int direction)
{
    // The transform is told it has two dimensions, taken from dims[1] and dims[2], with the data
    // pointer one element before the first value. The whole field is passed as one block from
    // rows[0], so its rows must lie contiguously.
    unsigned dims[3] = {0, unsigned(c.height), unsigned(c.width / 2)};
    ComplexFFTND(c.rows[0] - 1, dims, 2, direction);
}

// The field of one value per complex pixel: f(re, im).
template <class F>
DoubleField& FromComplex(const DoubleField& c, F f, int kind)
{
    // An odd width would split the last pair; for example, width 7 is refused.
    if (c.IsEmpty() || c.width % 2)
        return Empty();
    // Every value is written in the loop below, so this field is not cleared first.
    DoubleField r(c.width / 2, c.height, false);
    if (r.IsEmpty())
        return Empty();
    for (int y = 0; y < c.height; ++y)
        for (int n = 0; n < r.width; ++n)
            r.rows[y][n] = f(c.rows[y][2 * n], c.rows[y][2 * n + 1]);
    r.kind = kind;
    return Deliver(r);
}

// A copy of the image as grey values, zero-padded (centred) to powers of
// two not below the requested size; with suppress the mean is taken off.
bool PaddedHologram(const ByteField& image, const FresnelParameters& p, bool suppress,
                    DoubleField& h)
{
    if (image.IsEmpty())
        return false;
    h = image.ToDoubleField();
    // PadTo may also fail, and that is reported as a refusal just like an empty conversion.
    if (h.IsEmpty() || !h.PadTo(p.NewWidth, p.NewHeigth))
        return false;
    // The mean is taken after padding, so the zero border counts. For example, a 2 x 2 image of
    // 100s padded to 4 x 4 has mean 25: the image becomes 75 and the border -25.
    if (suppress) {
        // The field is walked as one run of width * height values from rows[0].
        double* v = h.rows[0];
        size_t n = size_t(h.width) * size_t(h.height);
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
            sum += v[i];
        double mean = sum / double(n);
        for (size_t i = 0; i < n; ++i)
            v[i] -= mean;
    }
    return true;
}

// Padded copies of an object's intensity and phase; padding the two
// real fields alike keeps every complex pair together wherever the
// centring offset falls.
bool PaddedObject(const ByteField& intensity, const DoubleField& phase, int w, int h,
                  ByteField& I, DoubleField& phi)
{
    // Sizes are compared before padding and again after it, because each field is padded on its
    // own.
    if (intensity.IsEmpty() || phase.IsEmpty() || !intensity.HasSameSize(phase))
        return false;
    I = intensity.Copy();
    phi = phase.Copy();
    return !I.IsEmpty() && !phi.IsEmpty() && I.PadTo(w, h) && phi.PadTo(w, h) &&
           I.HasSameSize(phi);
}

// This is the Fresnel chirp phase pi (x^2 + y^2) / (d lambda), with x and y measured from pixel
// (0, 0). The double casts keep i * i from overflowing int. For example, with i = 2, j = 0,
// DetectDX = 1e-5, DRec = 0.1 and Lambda = 5e-7, the phase is 4e-10 * pi / 5e-8, about 0.025.
double Chirp(const FresnelParameters& p, int i, int j)
{
    return (double(i) * i * p.DetectDX * p.DetectDX + double(j) * j * p.DetectDY * p.DetectDY) *
           kPi / (p.DRec * p.Lambda);
}

// A plane wave at angle zero has phase zero everywhere, so the reference wave can be left out of
// the product entirely.
bool HasPlainReference(const FresnelParameters& p)
{
    return p.RefType == 0 && p.Angle == 0.0;
}

// Progress of the convolutions: true when the calculation is to stop.
bool Step(ProgressFrame** progress, int percent, const char* text)
{
    // Progress returns 1 when the user asks to stop.
    return Progress(progress, "", PROGRESS_CHECK, percent, 1, text) == 1;
}

bool Finish(ProgressFrame** progress)
{
    // A stop requested at 100 percent still aborts the run, and in that case the frame is not
    // finished here.
    if (Progress(progress, "", PROGRESS_CHECK, 100, 0) == 1)
        return true;
    Progress(progress, "", PROGRESS_FINISH, 100, 1, "Ready.");
    return false;
}

}  // namespace

DoubleField& ComplexToPhase(const DoubleField& c)
{
    // atan2 gives values in (-pi, pi].
    return FromComplex(c, [](double re, double im) { return std::atan2(im, re); },
                       KIND_PHASE_MOD_2PI);
}

DoubleField& ComplexToIntensity(const DoubleField& c)
{
    return FromComplex(c, [](double re, double im) { return re * re + im * im; }, KIND_2D_DATA);
}

DoubleField& ComplexToAmplitude(const DoubleField& c)
{
    return FromComplex(c, [](double re, double im) { return std::sqrt(re * re + im * im); },
                       KIND_2D_DATA);
}

DoubleField& IntensityPhaseToComplex(const ByteField& intensity, const DoubleField& phase)
{
    if (intensity.IsEmpty() || phase.IsEmpty() || !intensity.HasSameSize(phase))
        return Empty();
    DoubleField c;
    if (!MakeComplex(c, phase.width, phase.height))
        return Empty();
    for (int y = 0; y < phase.height; ++y)
        for (int x = 0; x < phase.width; ++x) {
            // Grey value 64 gives amplitude 8, so phase pi/2 stores (0, 8).
            double a = std::sqrt(double(intensity.rows[y][x]));
            c.rows[y][2 * x] = a * std::cos(phase.rows[y][x]);
            c.rows[y][2 * x + 1] = a * std::sin(phase.rows[y][x]);
        }
    return Deliver(c);
}

DoubleField& ComplexProduct(const DoubleField& a, const DoubleField& b)
{
    // Both fields must be complex fields of one size; ComplexMultiply may still refuse.
    if (a.IsEmpty() || b.IsEmpty() || !a.HasSameSize(b) || a.width % 2)
        return Empty();
    DoubleField c(a.Copy());
    if (c.IsEmpty() || !c.ComplexMultiply(b))
        return Empty();
    return Deliver(c);
}

DoubleField& ReferenceWavePhase(const FresnelParameters& p, int W, int H)
{
    // The field is cleared, so a RefType other than 0 or 1 leaves every phase at zero.
    DoubleField f(W, H, true);
    if (f.IsEmpty())
        return Empty();
    double k = kTwoPi / p.Lambda;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            if (p.RefType == 0) {
                f.rows[j][i] = k * i * p.DetectDX * std::sin(p.Angle);
            } else if (p.RefType == 1) {
                // The source position is the grid centre offset by SourceX and SourceY. It is the
                // same for every pixel.
                double cx = W * p.DetectDX / 2 + p.SourceX, cy = H * p.DetectDY / 2 - p.SourceY;
                double dx = i * p.DetectDX - cx, dy = j * p.DetectDY - cy;
                f.rows[j][i] = k * std::sqrt(dx * dx + p.SourceZ * p.SourceZ + dy * dy);
            }
        }
    return Deliver(f);
}

DoubleField& ReferenceWaveComplex(const FresnelParameters& p, int W, int H)
{
    // The other types are refused here, even though their phase field would be all zeros.
    if (p.RefType != 0 && p.RefType != 1)
        return Empty();
    // The phase is copied out of the shared result, because Deliver below writes into that same
    // result.
    DoubleField phase(ReferenceWavePhase(p, W, H));
    DoubleField c;
    if (phase.IsEmpty() || !MakeComplex(c, W, H))
        return Empty();
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            c.rows[j][2 * i] = p.Amplitude * std::cos(phase.rows[j][i]);
            c.rows[j][2 * i + 1] = p.Amplitude * std::sin(phase.rows[j][i]);
        }
    return Deliver(c);
}

DoubleField& SphericalWaveComplex(const FresnelParameters& p, int W, int H)
{
    // The caller's parameters are left unchanged; only this copy has its type forced to the
    // spherical wave.
    FresnelParameters spherical = p;
    spherical.RefType = 1;
    return ReferenceWaveComplex(spherical, W, H);
}

DoubleField& PlaneWaveComplex(double amplitude, double angle, double pitch, double lambda, int W,
                              int H)
{
    DoubleField c;
    if (!MakeComplex(c, W, H))
        return Empty();
    double k = kTwoPi / lambda;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            // At angle zero the phase is 0, so every pixel becomes (amplitude, 0).
            double phase = angle == 0.0 ? 0.0 : -k * i * pitch * std::sin(angle);
            c.rows[j][2 * i] = amplitude * std::cos(phase);
            c.rows[j][2 * i + 1] = amplitude * std::sin(phase);
        }
    return Deliver(c);
}

DoubleField& PointSourceWaveComplex(double amplitude, double x, double y, double z, double dx,
                                    double dy, double lambda, int W, int H)
{
    // Only the fields below are set; the rest keep their defaults, and RefType is overridden
    // anyway.
    FresnelParameters p;
    p.Amplitude = amplitude;
    p.SourceX = x;
    p.SourceY = y;
    p.SourceZ = z;
    p.DetectDX = dx;
    p.DetectDY = dy;
    p.Lambda = lambda;
    return SphericalWaveComplex(p, W, H);
}

DoubleField& ImpulseResponse(const FresnelParameters& p, int W, int H)
{
    DoubleField g;
    if (!MakeComplex(g, W, H))
        return Empty();
    double k = kTwoPi / p.Lambda;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            // The shifts move the origin. For example, XShift = -256 gives x = 0 at column 256.
            double x = (i + p.XShift) * p.DetectDX, y = (j + p.YShift) * p.DetectDY;
            // rho is never below DRec, so the amplitude 1 / (lambda rho) stays finite while DRec
            // is nonzero.
            double rho = std::sqrt(p.DRec * p.DRec + x * x + y * y);
            double a = 1.0 / (p.Lambda * rho), phase = kQuarterPi - k * rho;
            g.rows[j][2 * i] = a * std::cos(phase);
            g.rows[j][2 * i + 1] = a * std::sin(phase);
        }
    return Deliver(g);
}

DoubleField& HologramFresnelSingleFFT(const ByteField& hologram, const FresnelParameters& p)
{
    DoubleField h;
    if (!PaddedHologram(hologram, p, p.SuppressZeroOrder, h))
        return Empty();
    int W = h.width, H = h.height;
    DoubleField reference;
    if (!HasPlainReference(p)) {
        reference = ReferenceWavePhase(p, W, H);
        if (reference.IsEmpty())
            return Empty();
    }
    DoubleField c;
    if (!MakeComplex(c, W, H))
        return Empty();
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            double phase = Chirp(p, i, j) + (reference.rows ? reference.rows[j][i] : 0.0);
            double a = p.Amplitude * h.rows[j][i];
            c.rows[j][2 * i] = a * std::cos(phase);
            c.rows[j][2 * i + 1] = a * std::sin(phase);
        }
    // After the forward transform, the quadrant swap moves the zero-frequency pixel from the
    // corner to the middle.
    Transform(c, 1);
    if (!c.SwapQuadrants())
        return Empty();
    return Deliver(c);
}

DoubleField& ObjectFresnelSingleFFT(const ByteField& intensity, const DoubleField& phase,
                                    const FresnelParameters& p)
{
    ByteField I;
    DoubleField phi;
    if (!PaddedObject(intensity, phase, p.NewWidth, p.NewHeigth, I, phi))
        return Empty();
    int W = phi.width, H = phi.height;
    DoubleField c;
    if (!MakeComplex(c, W, H))
        return Empty();
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            double a = std::sqrt(double(I.rows[j][i])), t = phi.rows[j][i] + Chirp(p, i, j);
            c.rows[j][2 * i] = a * std::cos(t);
            c.rows[j][2 * i + 1] = a * std::sin(t);
        }
    Transform(c, 1);
    if (!c.SwapQuadrants())
        return Empty();
    return Deliver(c);
}

DoubleField& HologramFresnelConvolution(const ByteField& hologram, const FresnelParameters& p,
                                        ProgressFrame** progress)
{
    DoubleField h;
    if (!PaddedHologram(hologram, p, p.SuppressZeroOrder, h))
        return Empty();
    int W = h.width, H = h.height;
    if (Step(progress, 1, "Calculating Impulse Response Function ..."))
        return Empty();
    // The impulse response must be copied, because ReferenceWaveComplex below overwrites the
    // shared result.
    DoubleField g(ImpulseResponse(p, W, H));
    if (g.IsEmpty() || Step(progress, 5, "FFT of the Impulse Response Function ..."))
        return Empty();
    // The impulse response is transformed once and then multiplied with the transformed field. The
    // inverse transform of that product gives the convolution: three transforms in all.
    Transform(g, 1);
    if (Step(progress, 35, "Calculation of Reference Wave ..."))
        return Empty();
    DoubleField c;
    if (HasPlainReference(p)) {
        // The cleared field leaves every imaginary part at zero, so the hologram enters as a real
        // wave.
        if (!MakeComplex(c, W, H))
            return Empty();
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                c.rows[j][2 * i] = h.rows[j][i];
    } else {
        c = ReferenceWaveComplex(p, W, H);
        if (c.IsEmpty())
            return Empty();
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                // Multiplying both halves of a pair by the real hologram value scales the
                // reference wave at each pixel.
                c.rows[j][2 * i] *= h.rows[j][i];
                c.rows[j][2 * i + 1] *= h.rows[j][i];
            }
    }
    if (Step(progress, 40, "Multiplication with Hologram and FFT ..."))
        return Empty();
    Transform(c, 1);
    if (Step(progress, 70, "Final Backtransformation ..."))
        return Empty();
    // The product is formed in c in place, leaving g unchanged.
    if (!c.ComplexMultiply(g))
        return Empty();
    Transform(c, -1);
    if (Finish(progress))
        return Empty();
    return Deliver(c);
}

DoubleField& ObjectFresnelConvolution(const ByteField& intensity, const DoubleField& phase,
                                      const FresnelParameters& p, ProgressFrame** progress)
{
    ByteField I;
    DoubleField phi;
    if (!PaddedObject(intensity, phase, p.NewWidth, p.NewHeigth, I, phi))
        return Empty();
    // The object wave is copied out of the shared result before ImpulseResponse overwrites it.
    DoubleField c(IntensityPhaseToComplex(I, phi));
    if (c.IsEmpty())
        return Empty();
    // The grid size is taken from the padded object, so the impulse response matches it pixel for
    // pixel.
    int W = c.width / 2, H = c.height;
    if (Step(progress, 5, "Calculating Impulse Response Function ..."))
        return Empty();
    DoubleField g(ImpulseResponse(p, W, H));
    if (g.IsEmpty() || Step(progress, 10, "FFT of the Impulse Response Function ..."))
        return Empty();
    Transform(g, 1);
    if (Step(progress, 40, "FFT of Complex Amplitude..."))
        return Empty();
    Transform(c, 1);
    if (Step(progress, 70, "Final Backtransformation ..."))
        return Empty();
    if (!c.ComplexMultiply(g)) {
        ProtocolPrintf("\n Error in Complex Multiplication");
        return Empty();
    }
    Transform(c, -1);
    if (Finish(progress))
        return Empty();
    return Deliver(c);
}
