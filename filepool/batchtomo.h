// The per-file work of the tomography commands over a file pool: the
// projections of each tomographic input file interpolated or reconstructed,
// and the projections of each square 2D-data file.
#pragma once

#include "filepool/batch.h"

#include <memory>
#include <string>
#include <vector>

class DoubleField;
class TomoData;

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

// What the files of a pool give along every line: set k holds, as its
// element j, the projection of entry j along line k with entry j's angle
// (degrees) and projection name; an entry without projection stays unset.
struct LineProjections {
    std::vector<double> angles;      // per entry
    std::vector<std::string> names;  // per entry
    std::vector<TomoData> sets;      // per line
};

// Cuts each image or 2D-data file along every line into the gathered sets.
// A line that does not lie inside the file as it was read gives no
// projection.
BatchWork GatherLinesWork(const LineSet& lines, std::shared_ptr<LineProjections> gathered);

// Set k after the last file: titled by its line, its projections sorted by
// angle, those that could not be taken dropped.
void FinishLineSet(LineProjections& gathered, const LineSet& lines, size_t k);
