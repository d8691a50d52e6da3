// Phase-shift kernels: phase-stepped intensity frames in, a wrapped phase
// map (-pi..pi) out.  The temporal kernels take 3 to 7 frames of one scene
// and evaluate every pixel on its own; the spatial kernels take one frame
// with carrier fringes and use the neighbours in x as the stepped samples.
//
// Every kernel returns a new H x W double matrix (NewDoubleMatrix; the
// caller frees it with DeleteDoubleMatrix), or null when W or H is not
// positive or memory runs out (the masks are then untouched).  Frames are
// row matrices of W x H bytes or ints.  Masks hold one bit per pixel, bit
// y W + x, a set bit marking an invalid pixel.
//
// Common parameters: with useMask non-zero, pixels whose mask bit is set
// get the fill value and are not evaluated.  A pixel is rejected (its bit
// set) when its modulation M is below minModulation ("Imax - Imin"), its
// frame sum S is 0, or its visibility k M / S is below minVisibility / 100;
// a rejected pixel keeps its computed phase.  For noise-free frames M is
// Imax - Imin and k M / S the fringe visibility, except for the 6+1 frame
// technique, where both are sqrt(3) times larger and a visibility equal to
// the threshold is rejected too.
#pragma once

// ---- Temporal kernels -------------------------------------------------------
// The one mask is read (with useMask) and written: bits are only ever set.
// The result is the phase of the frame named below, for frames
// I = A + B cos(phase + step).

// Three frames pi/2 apart; the phase of the first frame minus pi/4.
double** PhaseThreeFrame90Byte(const unsigned char* const* i1, const unsigned char* const* i2,
                               const unsigned char* const* i3, unsigned char* mask,
                               unsigned char useMask, double fill, int w, int h,
                               double minVisibility, int minModulation);
double** PhaseThreeFrame90Int(const int* const* i1, const int* const* i2, const int* const* i3,
                              unsigned char* mask, unsigned char useMask, double fill, int w,
                              int h, double minVisibility, int minModulation);

// Three frames 2 pi/3 apart; the phase of the first frame.
double** PhaseThreeFrame120Byte(const unsigned char* const* i1, const unsigned char* const* i2,
                                const unsigned char* const* i3, unsigned char* mask,
                                unsigned char useMask, double fill, int w, int h,
                                double minVisibility, int minModulation);
double** PhaseThreeFrame120Int(const int* const* i1, const int* const* i2, const int* const* i3,
                               unsigned char* mask, unsigned char useMask, double fill, int w,
                               int h, double minVisibility, int minModulation);

// Four frames pi/2 apart; the phase of the first frame.
double** PhaseFourFrameByte(const unsigned char* const* i1, const unsigned char* const* i2,
                            const unsigned char* const* i3, const unsigned char* const* i4,
                            unsigned char* mask, unsigned char useMask, double fill, int w, int h,
                            double minVisibility, int minModulation);
double** PhaseFourFrameInt(const int* const* i1, const int* const* i2, const int* const* i3,
                           const int* const* i4, unsigned char* mask, unsigned char useMask,
                           double fill, int w, int h, double minVisibility, int minModulation);

// Five frames pi/2 apart; the phase of the middle (third) frame.
double** PhaseFourPlusOneByte(const unsigned char* const* i1, const unsigned char* const* i2,
                              const unsigned char* const* i3, const unsigned char* const* i4,
                              const unsigned char* const* i5, unsigned char* mask,
                              unsigned char useMask, double fill, int w, int h,
                              double minVisibility, int minModulation);
double** PhaseFourPlusOneInt(const int* const* i1, const int* const* i2, const int* const* i3,
                             const int* const* i4, const int* const* i5, unsigned char* mask,
                             unsigned char useMask, double fill, int w, int h,
                             double minVisibility, int minModulation);

// Seven frames pi/3 apart; the phase of the middle (fourth) frame.
double** PhaseSixPlusOneByte(const unsigned char* const* i1, const unsigned char* const* i2,
                             const unsigned char* const* i3, const unsigned char* const* i4,
                             const unsigned char* const* i5, const unsigned char* const* i6,
                             const unsigned char* const* i7, unsigned char* mask,
                             unsigned char useMask, double fill, int w, int h,
                             double minVisibility, int minModulation);
double** PhaseSixPlusOneInt(const int* const* i1, const int* const* i2, const int* const* i3,
                            const int* const* i4, const int* const* i5, const int* const* i6,
                            const int* const* i7, unsigned char* mask, unsigned char useMask,
                            double fill, int w, int h, double minVisibility, int minModulation);

// Carré: four frames of any constant step; the phase midway between the
// second and the third frame plus pi.  A pixel without information
// (see CarrePhase) gets the fill value and a set bit whatever useMask says.
double** PhaseCarreByte(const unsigned char* const* i1, const unsigned char* const* i2,
                        const unsigned char* const* i3, const unsigned char* const* i4,
                        unsigned char* mask, unsigned char useMask, double fill, int w, int h,
                        double minVisibility, int minModulation);
double** PhaseCarreInt(const int* const* i1, const int* const* i2, const int* const* i3,
                       const int* const* i4, unsigned char* mask, unsigned char useMask,
                       double fill, int w, int h, double minVisibility, int minModulation);

// Six frames pi/3 apart with correction of a non-linear phase step (the
// Hibino formula); the phase midway between the third and the fourth frame.
double** PhaseSixFrameNonlinearByte(const unsigned char* const* i1,
                                    const unsigned char* const* i2,
                                    const unsigned char* const* i3,
                                    const unsigned char* const* i4,
                                    const unsigned char* const* i5,
                                    const unsigned char* const* i6, unsigned char* mask,
                                    unsigned char useMask, double fill, int w, int h,
                                    double minVisibility, int minModulation);
double** PhaseSixFrameNonlinearInt(const int* const* i1, const int* const* i2,
                                   const int* const* i3, const int* const* i4,
                                   const int* const* i5, const int* const* i6,
                                   unsigned char* mask, unsigned char useMask, double fill, int w,
                                   int h, double minVisibility, int minModulation);

// The quadrant-resolving step of Carré's method: atan2(-sign(a) sqrt|P|, -D)
// with P = b c, -pi in place of +pi.  P and D both below 1e-100 in size
// carry no phase: the pixel's bit is set and the fill value returned.
double CarrePhase(double a, double b, double c, double D, unsigned pixel, unsigned char* mask,
                  double fill);

// ---- By command code -------------------------------------------------------
// The temporal technique of a phase-shift command: 8100 three frames pi/2,
// 8200 three frames 2 pi/3, 8300 four frames, 8400 four plus one, 8500 six
// plus one, 8600 Carre, 8700 six frames with nonlinearity correction.
// PhaseShiftFrameCount gives how many frames it reads (0 for any other
// code); PhaseShiftByCode runs it on frames[0 .. count - 1], all W x H,
// as the named kernels above (null for any other code).
int PhaseShiftFrameCount(int code);
double** PhaseShiftByCode(int code, const unsigned char* const* const* frames,
                          unsigned char* mask, unsigned char useMask, double fill, int w, int h,
                          double minVisibility, int minModulation);
double** PhaseShiftByCode(int code, const int* const* const* frames, unsigned char* mask,
                          unsigned char useMask, double fill, int w, int h,
                          double minVisibility, int minModulation);

// ---- Spatial kernels --------------------------------------------------------
// One frame with carrier fringes along x.  The input mask is only read
// (with useMask), the output mask only written: it receives the rejected
// pixels, so the caller passes it all clear.  Columns without a full
// window hold theInvalidValue and keep their output bits clear, as do
// pixels whose window touches a masked pixel (those hold the fill value).

// Neighbours 2 pi/3 apart; the phase of the pixel itself.  Columns 0 and
// W - 1 have no window.
double** SpatialPhase120Byte(const unsigned char* const* frame, const unsigned char* inMask,
                             unsigned char useMask, double fill, int w, int h,
                             double minVisibility, int minModulation, unsigned char* outMask);
double** SpatialPhase120Int(const int* const* frame, const unsigned char* inMask,
                            unsigned char useMask, double fill, int w, int h,
                            double minVisibility, int minModulation, unsigned char* outMask);

// Neighbours pi/2 apart; the phase of the first pixel of the window x..x+3.
// Columns W - 3 .. W - 1 have no window.
double** SpatialPhase90Byte(const unsigned char* const* frame, const unsigned char* inMask,
                            unsigned char useMask, double fill, int w, int h,
                            double minVisibility, int minModulation, unsigned char* outMask);
double** SpatialPhase90Int(const int* const* frame, const unsigned char* inMask,
                           unsigned char useMask, double fill, int w, int h,
                           double minVisibility, int minModulation, unsigned char* outMask);
