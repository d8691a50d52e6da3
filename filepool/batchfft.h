// The per-file work of the FFT batch commands: zero padding to powers of
// two, the Gerchberg fringe extrapolation, and the forward 2D FFT of a file
// padded to the run's common size followed by a masked back transformation
// to an image, to 2D data, to phase modulo 2 pi or on to unwrapped phase.
// Masks and sizes are fixed before the first file and shared read-only by
// every item of the run.
#pragma once

#include "data/arrays.h"
#include "filepool/batch.h"

#include <memory>

// mode 0: each file padded to the powers of two at or above its own sizes;
// mode 1: every file padded to the powers of two at or above the largest
// width and height.  Images and 2D data are told apart by the output's
// kind; a padding that cannot be made leaves the file invalid.
BatchWork ZeroPadWork(int mode, int largestWidth, int largestHeight);

// The pixels of imageMask filled by iterations rounds of band limiting
// with the filter mask fftMask (ByteField::IterativeFill).  The plan fixes
// the image size that both masks were made for.
BatchWork GerchbergWork(std::shared_ptr<const ByteArray> imageMask,
                        std::shared_ptr<const ByteArray> fftMask, int iterations);

// What the masked back transformation gives.
enum FFTBackOutput {
    FFT_BACK_IMAGE,    // the filtered field as a grey image over its own range
    FFT_BACK_DATA,     // the filtered real field
    FFT_BACK_MOD_2PI,  // the phase of the open sideband, modulo 2 pi
    FFT_BACK_PHASE,    // that phase unwrapped
};

// The unwrap methods of FFT_BACK_PHASE.
enum FFTUnwrapMethod {
    FFT_UNWRAP_SCAN = 0,
    FFT_UNWRAP_SPIRAL = 1,
    FFT_UNWRAP_DCT = 2,
    FFT_UNWRAP_DCT_MASKED = 3,
};

struct FFTBackParameters {
    FFTBackOutput output = FFT_BACK_IMAGE;
    // The common size W x H (powers of two) every file is padded to: the
    // FFT mask was made for its spectrum.
    int width = 0, height = 0;
    std::shared_ptr<const ByteArray> fftMask;
    // FFT_BACK_PHASE: the unwrap mask over W x H (null or empty for the
    // cosine transform without mask), the method, the scan start with its
    // phase jump, and the point that is shifted to zero phase.  The points
    // are in the pixels of each file as stored; each file's padding offset
    // moves them into its padded field.
    std::shared_ptr<const ByteArray> unwrapMask;
    int method = FFT_UNWRAP_DCT;
    int startX = 0, startY = 0;
    double phaseJump = 0;
    int zeroX = 0, zeroY = 0;
};

// Reads the file (an image when the item's input is one, else 2D data),
// pads it to W x H with its content at the integer-half offset, transforms
// it and writes the output.  The protocol names each step after the item's
// line.  A padded field of another size than W x H (a file that grew since
// it was probed) is invalid data: the mask fits no other spectrum.
BatchWork FFTBackWork(const FFTBackParameters& parameters);
