// Numerical reconstruction of digital holograms and Fresnel propagation of
// object waves.
//
// A complex field is a DoubleField of width 2N whose rows hold N (real,
// imaginary) pairs: pixel n of row j is (rows[j][2n], rows[j][2n+1]).  Every
// routine returns the static result DoubleField, empty when refused, when
// memory runs out or when the calculation is aborted.  Inputs are never
// changed.  Lengths are in one unit throughout, angles in radians.
#pragma once

class ByteField;
class DoubleField;
class ProgressFrame;

struct FresnelParameters {
    int RefType = 0;             // reference wave: 0 plane, 1 spherical
    int XShift = 0;              // pixel offsets of the impulse response
    int YShift = 0;
    int NewWidth = 0;            // requested size after zero padding
    int NewHeigth = 0;
    double Angle = 0.0;          // plane reference wave to the z axis
    double SourceX = 0.0;        // point source of the spherical wave
    double SourceY = 0.0;
    double SourceZ = 0.0;
    double Amplitude = 1.0;      // reference amplitude
    double DetectDX = 0.0;       // detector pixel pitch
    double DetectDY = 0.0;
    double DRec = 0.0;           // reconstruction distance d
    double Lambda = 0.0;         // wavelength
    char PhaOut = 0;             // the caller shows the phase ...
    char ImgOut = 0;             // ... and/or the intensity of the result
    char SuppressZeroOrder = 0;  // subtract the hologram's mean first
};

// N x H fields of atan2(im, re) (kind KIND_PHASE_MOD_2PI), re^2 + im^2 and
// sqrt(re^2 + im^2); empty for an odd width.
DoubleField& ComplexToPhase(const DoubleField& c);
DoubleField& ComplexToIntensity(const DoubleField& c);
DoubleField& ComplexToAmplitude(const DoubleField& c);
// sqrt(I) (cos phi, sin phi) for an image and a phase field of one size.
DoubleField& IntensityPhaseToComplex(const ByteField& intensity, const DoubleField& phase);
// a * b pixel by pixel as a new complex field.
DoubleField& ComplexProduct(const DoubleField& a, const DoubleField& b);

// Reference waves over a W x H grid: the plane wave (RefType 0) has the
// phase k i DetectDX sin(Angle) at column i; the spherical wave (RefType 1)
// the phase k r, r the distance of pixel (i, j) from the source at
// (W DetectDX / 2 + SourceX, H DetectDY / 2 - SourceY, SourceZ).  Any other
// type: phases of zero, and no complex wave.
DoubleField& ReferenceWavePhase(const FresnelParameters& p, int W, int H);
DoubleField& ReferenceWaveComplex(const FresnelParameters& p, int W, int H);
DoubleField& SphericalWaveComplex(const FresnelParameters& p, int W, int H);
// The same generators with their values given one by one.
DoubleField& PlaneWaveComplex(double amplitude, double angle, double pitch, double lambda, int W,
                              int H);
DoubleField& PointSourceWaveComplex(double amplitude, double x, double y, double z, double dx,
                                    double dy, double lambda, int W, int H);

// The Fresnel transform by one FFT: the field times the chirp
// exp(i pi (i^2 dx^2 + j^2 dy^2) / (d lambda)) (and the reference wave),
// transformed and its quadrants swapped.  The inputs are zero-padded to
// powers of two not below the requested size.
DoubleField& HologramFresnelSingleFFT(const ByteField& hologram, const FresnelParameters& p);
DoubleField& ObjectFresnelSingleFFT(const ByteField& intensity, const DoubleField& phase,
                                    const FresnelParameters& p);
// The convolution with the Fresnel-Kirchhoff impulse response
// G = exp(i (pi/4 - k rho)) / (lambda rho), rho = sqrt(d^2 + x^2 + y^2),
// by three FFTs.
DoubleField& HologramFresnelConvolution(const ByteField& hologram, const FresnelParameters& p,
                                        ProgressFrame** progress);
DoubleField& ObjectFresnelConvolution(const ByteField& intensity, const DoubleField& phase,
                                      const FresnelParameters& p, ProgressFrame** progress);

// The impulse response over a W x H grid (a complex field 2W x H).
DoubleField& ImpulseResponse(const FresnelParameters& p, int W, int H);
