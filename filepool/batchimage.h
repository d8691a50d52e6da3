// The per-file work of the batch commands on 8-bit grey images that needs
// more than one call of a ByteField operation: remapping onto bounds that
// may stand for each image's own extremes, rescaling by factors or to a
// typed size, the squares as 2D data, and the mean and spread of the grey
// values of a whole pool.
#pragma once

#include "data/doublefield.h"
#include "filepool/batch.h"

#include <memory>

// Each image's grey range mapped onto lo..hi.  A bound of +-DBL_MAX (the
// texts "MAX" and "MIN") stands for that image's own smallest or largest
// grey value, decided anew for every file; any other bound is truncated.
BatchWork RemapWork(double newMinimum, double newMaximum);

// method 0: resampled by the two factors; any other method: resampled to
// the typed width and height, each cut to its whole part.  A typed size
// that is not a valid field size (below 1, above the limit, "max", "inf")
// makes every file invalid data.
BatchWork RescaleWork(int method, double horizontal, double vertical, bool interpolate);

// The squared grey values as 2D data (kind KIND_2D_DATA).
BatchWork SquareWork();

// The pixelwise mean and sample standard deviation of the grey values of
// images of one size, accumulated one image at a time by Welford's update,
// so that identical images give a spread of exactly 0 and no image is held
// beyond its own step.
class MeanIntensity {
public:
    // Two zero fields of w x h; false when they cannot be made.
    bool Start(int w, int h);
    // Adds the image when it is valid and has the size of the sums; false
    // (the image does not count) otherwise.
    bool Add(const ByteField& image);
    int Count() const { return count; }
    // The mean and, for two images or more, the sample standard deviation
    // (divided by count - 1) of every pixel, both of kind KIND_2D_DATA; one
    // image gives a deviation of +infinity everywhere.  False (nothing
    // moved out) when no image was added.  The sums are used up.
    bool Finish(DoubleField& mean, DoubleField& deviation);

private:
    DoubleField mean;     // running mean
    DoubleField squares;  // running sum of squared differences from the mean
    int count = 0;
};

// Reads the item's image and adds it to the shared sums; writes nothing.
BatchWork MeanIntensityWork(std::shared_ptr<MeanIntensity> sums);
