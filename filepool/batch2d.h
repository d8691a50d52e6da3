// The per-file work of the batch commands on 2D data: each reads one field,
// changes it (or replaces it by an operation's result) and writes it under
// the item's output name.  An operation that refuses a file's data leaves
// nothing to write: the file gets the invalid-data line, never a copy of
// its input reported as created.  Parameters are taken by value (masks,
// kernels and operands shared read-only), so that a plan holds all it
// needs.
#pragma once

#include "data/arrays.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "filepool/batch.h"

#include <memory>

// Add Constant and Multiply With Constant.  -DBL_MAX and +DBL_MAX stand
// for each file's own minimum and maximum; NaN is refused for every file.
BatchWork AddConstantWork(double c);
BatchWork MultiplyConstantWork(double c);

enum FieldShift { SHIFT_MINIMUM, SHIFT_MAXIMUM, SHIFT_MIDRANGE };
// Each file shifted so that its smallest, largest or middle finite value
// (half the sum of the two extremes, not the mean) becomes zero.  A file
// without a finite value has nothing to shift by and is written as read.
BatchWork ShiftToZeroWork(FieldShift shift);

BatchWork ModulusWork();

// How Substitute Invalid Values replaces the invalid pixels.
struct SubstitutionParameters {
    int mode = 0;  // 0 neighbourhood mean, 1 neighbourhood median, 2 fixed values
    int width = 3, height = 3;
    int iterations = 1, minValid = 1;
    double plusInfinity = 0.0, minusInfinity = 0.0, notANumber = 0.0;
};
BatchWork SubstituteInvalidWork(const SubstitutionParameters& p);

// The plane through each file's own values at three pixels subtracted.
BatchWork SubtractPlane3Work(int x1, int y1, int x2, int y2, int x3, int y3);

// The least-squares plane through the masked finite pixels subtracted.  The
// mask is used as it is for a file of its size; any other file gets a
// mask of its own size that holds, at its top-left corner, the top-left
// maskWidth x maskHeight block of the mask read as a mask of that size.
BatchWork SubtractFittedPlaneWork(std::shared_ptr<const ByteArray> mask, int maskWidth,
                                  int maskHeight);

// The derivative along x (or y), 2D data whatever the input's kind.  The
// result entry carries the kind written, so that a later batch does not
// take the file for the input's kind.
BatchWork DerivativeWork(bool alongX);

// Zoom by integer factors (negative: shrink by block means).
BatchWork ZoomWork(int fx, int fy);

enum FieldOperation { OPERAND_ADD, OPERAND_MULTIPLY, OPERAND_DIVIDE };
// Pixel by pixel with one operand field of every file's size.
BatchWork OperandWork(FieldOperation operation, std::shared_ptr<const DoubleField> operand);

// The edge-preserving and phase filters, without a progress window.
BatchWork SelectiveMedianWork(int size, double limit, int relative, int repeat);
BatchWork SelectiveSmoothingWork(int size, double limit, int relative, int strict);
// centreLimit is half the width of the centre interval.
BatchWork AdaptiveMedianWork(int size, double centreLimit, double beta, double gamma,
                             int minValid, double deviation, int repeat);
BatchWork TrigonometricWork(std::shared_ptr<const FilterKernel> kernel, int passes,
                            bool validTreatment, int minValid, bool keepInvalid,
                            bool fillOnLastPass);

// Mean and sample standard deviation over files, pixel by pixel, by
// Welford's update: the running mean and the sum of squared deviations
// from it, so that a small spread around a large mean keeps its digits
// (identical files give exactly 0).  An invalid value in any added file
// makes that pixel invalid in both results.
class FieldMoments {
public:
    // Two zero fields of w x h; false when memory runs out.
    bool Start(int w, int h);
    // Adds a field of the started size; false (nothing added) otherwise.
    bool Add(const DoubleField& data);
    int Count() const { return count; }
    // The mean and the deviation (+infinity everywhere for one field), as
    // 2D data; both empty before the first field was added.  The sums are
    // given away.
    void Finish(DoubleField& meanOut, DoubleField& sigmaOut);

private:
    DoubleField mean, squares;
    int count = 0;
};

// Reads the item's input and adds it to the moments; a file that does not
// read, or has another size, is passed over.  Nothing is written.
BatchWork AccumulateWork(std::shared_ptr<FieldMoments> moments);
