// The per-file work of the Abel inversions over a pool: every Abel
// integral data file inverted by one method, with the reconstruction and,
// as asked, its radial 2D data, its integral and its deviation from the
// input written beside it.  Display-free: no box, dialog or progress.
#pragma once

#include "base/containers.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "filepool/batch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>


enum AbelBatchMethod {
    ABEL_BATCH_FINT,         // f-interpolation
    ABEL_BATCH_FOURIER,      // Fourier method
    ABEL_BATCH_BACKUS,       // Backus-Gilbert, file by file
    ABEL_BATCH_CONVOLUTION,  // radial projections, convolution back-projection
    ABEL_BATCH_ART,          // radial projections, ART
};

// The outputs of one input, in the order they are written; an item's
// outputs are the reconstruction followed by the ticked extras.
enum AbelBatchOutput {
    ABEL_OUT_RECONSTRUCTION,
    ABEL_OUT_2D,
    ABEL_OUT_INTEGRAL,
    ABEL_OUT_DEVIATION,
    ABEL_OUT_COUNT
};

// Everything one run needs, fixed before the first file.
struct AbelBatchParameters {
    int method = ABEL_BATCH_FINT;
    int left = 0, centre = 0;  // the profile: samples left..centre, left the boundary
    bool show2D = false, showIntegral = false, showDeviation = false;
    int count = 0;                     // f-interpolation: number of cubic polynoms
    int minOrder = 0, maxOrder = 0;    // Fourier method
    double tradeoff = 0;               // Backus-Gilbert
    int projections = 1;               // radial: number of radial projections
    int size = 0;                      // radial: 2 (centre - left) + 1
    double hanning = 1;                // convolution
    int lengthUnit = 1;
    double relaxation = 1;             // ART
    int adjustment = 0, iterations = 1;
    double minimumCorrection = 0, minimumError = 0;
    int smoothingSize = 0;
    double smoothing = 0;
    int limit = 0;
    double lowerLimit = 0, upperLimit = 0;
    int zeroCorrection = 0;
    double weighting = 0;
};

// The outputs that an item gets with these parameters, in order.
std::vector<int> AbelBatchOutputs(const AbelBatchParameters& p);
// The new kind and the extra text of the name of each output.
int AbelOutputKind(int output);
const char* AbelOutputExtra(int output);

// Data that an inversion can start from: read, and 0 at the left
// coordinate (the profile's boundary).
bool AbelInvertible(const DoubleArray& data, int left);

// Reconstructions made before the files are worked on (the shared path of
// Backus-Gilbert), one per pool entry, held by the work of the run.
struct AbelPrecomputed {
    std::unique_ptr<DoubleArray[]> reconstructions;
    int count = 0;
};

// The work of one inversion run.  start is ART's start field (size x
// size), shared by every file; precomputed, when given, holds each entry's
// reconstruction, which replaces the kernel.
BatchWork AbelInversionWork(const AbelBatchParameters& p,
                            std::shared_ptr<const DoubleField> start = nullptr,
                            std::shared_ptr<const AbelPrecomputed> precomputed = nullptr);

// ---- Integral data along lines through pictures ---------------------------

// One file to cut: read as an image when its kind is one, else as 2D data;
// a file of neither kind is passed over (both stay empty).
struct AbelPicture {
    ByteField image;
    DoubleField field;
};
void ReadAbelPicture(const BatchPlan& plan, const BatchItem& item, AbelPicture& picture,
                     BatchOutcome& outcome);
// The data along line k into output k (kind Abel integral data); an empty
// picture gives the invalid-data line.
void WriteAbelLine(const BatchPlan& plan, const BatchItem& item, size_t k, const LineSet& lines,
                   AbelPicture& picture, BatchOutcome& outcome);
// Both for every line of an item (each file read once): the work of a run
// without a display.
BatchWork AbelLinesWork(const LineSet& lines);

// ---- Backus-Gilbert with coefficients shared by all files -----------------
// Without the relative error the coefficient vector of one radius depends
// only on the number of radii, the radius and the tradeoff, so it is
// computed once per radius and applied to every file by a scalar product.

enum AbelSharedStatus {
    ABEL_SHARED_OK,
    ABEL_SHARED_ABORTED,  // the progress step asked to stop
    ABEL_SHARED_RADII,    // no radius grid for left..centre
    ABEL_SHARED_MEMORY,   // memory ran out for the files' arrays
};

// Called before radius i of n (r its value); true stops the run.
using AbelRadiusStep = std::function<bool(int i, int n, double r)>;

// Reads every input (one that cannot be read gives no reconstruction: its
// array stays empty) and fills out with the finished reconstruction of
// each, as DoubleArray::AbelBackusGilbert makes it without the relative
// error.
int AbelSharedBackusGilbert(const std::vector<std::string>& inputs, int left, int centre,
                            double tradeoff, const AbelRadiusStep& step, AbelPrecomputed& out);
