// The per-file work of the tomography commands over a file pool: the
// projections of each tomographic input file interpolated or reconstructed,
// and the projections of each square 2D-data file.
#pragma once

#include "filepool/batch.h"

#include <memory>

class DoubleField;

// m projections at i 180 / m degrees interpolated from each set.
BatchWork InterpolateWork(int m);

// Filtered back-projection of each set into a size x size field.
BatchWork ConvolutionWork(int size, double hanning, int lengthUnit);

// What ART needs besides the set: every file starts from these values and
// from the same start field.
struct ARTSettings {
    int size = 0;
    double relaxation = 0;
    int relaxationFixedUpTo = 0;
    int iterations = 0;
    double minimumCorrection = 0;
    double minimumIterationError = 0;
    int smoothingSize = 0;
    double selectiveSmoothing = 0;
    int limitCorrection = 0;
    double lowerLimit = 0;
    double upperLimit = 0;
    int zeroCorrection = 0;
    double weighting = 0;
};
BatchWork ARTWork(const ARTSettings& settings, std::shared_ptr<const DoubleField> start);

// count projections of size samples of each field at the given angles
// (radians).
BatchWork ProjectionsWork(int count, int size, std::shared_ptr<const DoubleArray> angles);
