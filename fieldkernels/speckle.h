// Speckle phase shifting: wrapped phase maps of the change between a
// reference and a deformed object from speckle interferograms.  A speckle
// pattern has a random phase in every pixel, so the evaluations either fit
// the phase change over a neighbourhood of pixels, or smooth the frames
// (which turns speckle subtraction fringes into plain fringes) and
// evaluate them with the phase-shift kernels.
//
// Common parameters: frames are same-size images, I1, I2, ... below.  The
// mask holds one bit per pixel (a set bit marks an invalid pixel) and must
// cover the frames; with useMask the pixels whose bit is set get the fill
// value, and every evaluation adds the pixels it rejects.  Visibility
// thresholds are in percent, compared against 0.01 times the value.
// progress is the handle of the progress window (may be null); an abort
// stops at the next report.
//
// Every evaluation returns the static result DoubleField of kind
// KIND_PHASE_MOD_2PI, empty on failure (with a protocol line where said).
#pragma once

#include <string>

class ByteArray;
class ByteField;
class DoubleField;
class FilterKernel;
class ProgressFrame;

// Neighbourhood phase fit.  I1..I4 are reference frames 90 degrees apart
// (I = A + B cos(phi + k pi/2), k = 0..3), I5 the frame of the deformed
// object (A + B cos(phi + delta)).  Over the w x h window about each pixel
// the least-squares fit of I5 - S/4 = a (I4 - I2) + b (I1 - I3) gives
// delta; window pixels with a modulation sqrt((I4 - I2)^2 + (I1 - I3)^2)
// below minModulation, a frame sum S of 0 or a visibility 2 M / S below
// the threshold take no part.  A pixel fitted from fewer than minValid
// window pixels is set in the mask.  Pixels without a full window stay
// theInvalidValue.  Empty for frames of different sizes, a mask that does
// not cover them, a window larger than the frames or not positive.  An
// abort returns the rows done so far and leaves the mask alone.
DoubleField& SpecklePhaseFourPlusOne(ByteField frames[], ByteArray& mask, bool useMask,
                                     double fill, double minVisibility, int minModulation, int w,
                                     int h, int minValid, ProgressFrame** progress);

// Why SpecklePhaseFourPlusOne refuses a w x h neighbourhood over W x H
// frames, in words for the user; empty when it accepts it.
std::string NeighbourhoodRefusal(int w, int h, int W, int H);

// Phase of difference: the N phase-stepped frames of the method code
// (8100, 8200, 8300, 8400, 8500 or 8600, as PhaseShiftFrames), followed by
// the object frame when subtracting.  With subtract each frame becomes
// its absolute difference from the object frame, with squaredInt as well
// the int frame of its squared grey values.  Then, iterations times: each
// frame is smoothed by the masked convolution with the kernel (offset,
// absolute, repeat, minValid as ConvolveMasked) and the frames evaluated
// by the method; with more than one iteration the frames are rebuilt as
// cosines of the phase for the next round.  The result is the negated
// phase with a border of half the kernel invalid and masked.  The frames
// are changed in place.  An abort finishes the phase computed so far
// (theInvalidValue everywhere when none was).  Empty ("\n mode error",
// "\n Image Array Error", "\n Mask Error", "\n Subtraction failed" or
// "\n Error in Phase Shifting Routine Occured: Phase.IsOk() = false." in
// the protocol) for another code, frames that are not usable or of
// different sizes, a mask that does not cover them, an empty kernel or one
// larger than the frames, iterations < 1, or more than one iteration with
// the Carre method (8600), whose step is not known.
DoubleField& SpecklePhaseOfDifference(ByteField frames[], bool subtract, bool squaredInt,
                                      int code, ByteArray& mask, bool useMask, double fill,
                                      double minVisibility, int minModulation,
                                      const FilterKernel& kernel, int offset, bool absolute,
                                      int repeat, int minValid, int iterations,
                                      ProgressFrame** progress);

// Why SpecklePhaseOfDifference (and so SpecklePhaseFourFrame) refuses to
// smooth W x H frames by the kernel and evaluate them iterations times by
// the method code, in words for the user; empty when it accepts.
std::string SmoothingRefusal(int code, const FilterKernel& kernel, int iterations, int W, int H);

// Four frames for speckle subtraction fringes: I1..I4 90 degrees apart,
// followed by the object frame I5 when subtracting (the caller's I1..I4
// are then replaced by their absolute differences from I5).  A smoothed
// reference phase Q from SpecklePhaseOfDifference (method 8300, on copies)
// chooses, pixel by pixel, among the phases that the unsmoothed squared
// frames allow.  A pixel whose frames give no arc cosine gets the fill
// value (set in the mask when its frame sum is 0); one whose candidates
// are not numbers is invalid and set in the mask, as is one whose
// modulation is below minModulation.  The border of half the kernel is
// invalid and masked.  Empty where
// SpecklePhaseOfDifference is, or when memory runs out.
DoubleField& SpecklePhaseFourFrame(ByteField frames[], bool subtract, bool squaredInt,
                                   ByteArray& mask, bool useMask, double fill,
                                   double minVisibility, int minModulation,
                                   const FilterKernel& kernel, int offset, bool absolute,
                                   int repeat, int minValid, int iterations,
                                   ProgressFrame** progress);

// The phase of one pixel of the four-frame evaluation: the candidates
// theta -+ acos(c2) when |c1| > 1, theta -+ acos(c1) when only |c2| > 1,
// else those two followed by theta -+ acos(c2), each wrapped into
// -pi..pi; the first candidate nearest to q.  *chosen receives the value
// whose arc cosine built it.  NaN when no candidate is a number.
double SpeckleCandidatePhase(double theta, double c1, double c2, double q, double* chosen);
