// Tomographic input sets: the projections of one plane of an object, each
// with its viewing angle and the name of the file it came from, their
// ".tom" file, the sinogram the reconstructions start from, and the
// reconstructions themselves (convolution back-projection, ART) and the
// interpolation to equidistant angles.
//
// Copying a set moves it, as for every data type; a deep copy is never
// made.
#pragma once

#include "base/containers.h"
#include "base/strings.h"
#include "data/doublearray.h"

#include <cstdio>

class DoubleField;
class ProgressFrame;

// One projection: angle in degrees (360 means not set), file name (null:
// none) and values.
class tomoProjection {
public:
    double angle = 360.0;
    NewString name;
    DoubleArray projection;

    tomoProjection() = default;
    tomoProjection(tomoProjection& other) { *this = other; }
    tomoProjection(tomoProjection&& other) { *this = other; }
    tomoProjection& operator=(tomoProjection& other);
    tomoProjection& operator=(tomoProjection&& other) { return *this = other; }

    // Equal angle, equal name and the same values (both empty, or one
    // array): a list element equal to the default one is not in use.
    bool operator==(const tomoProjection& other) const;
    // The order of the sort: by name (bytes, unnamed last) when either
    // angle is the largest finite double, else by angle.  Not a strict weak
    // order where angles are NaN or only one is the largest double, so it
    // is only used by the list's own heap sort.
    bool operator<(const tomoProjection& other) const;
};

// The file-dialog filter of ".tom" files.
const char* TomoFileFilter();

// 33025 with *points and *count the two header numbers of the named
// ".tom" file, or 0 (both 0) when it cannot be opened or its id or header
// does not read; no dialog.
int ProbeTomoFile(const char* name, int* points, int* count);
// The same on a stream positioned at its start.
int ProbeTomoStream(FILE* file, int* points, int* count);

class TomoData {
public:
    NewString title;
    tEntry<tomoProjection> projections;

    TomoData() = default;
    // Takes over the element array of the list; no title.
    explicit TomoData(tEntry<tomoProjection>& list);
    TomoData(TomoData& other) { *this = other; }
    TomoData(TomoData&& other) { *this = other; }
    // An empty set followed by Read.
    explicit TomoData(char** name) { Read(name); }
    TomoData& operator=(tEntry<tomoProjection>& list);
    TomoData& operator=(TomoData& other);
    TomoData& operator=(TomoData&& other) { return *this = other; }

    // The program-wide set that receives interpolated and forward
    // projections; the caller moves it out at once.
    static TomoData& Result();

    // Every projection removed; the title stays.
    void Clear();

    // The shortest length among the used projections; 0 for none.
    int PointsPerProjection() const;
    bool IsValid() const;
    // The ".tom" filter when the set can be saved, else null.
    const char* GetFileFilter() const;

    // The static result DoubleField re-created as p columns x n rows: row i
    // the centred p values of projection i.  p <= every length, n <=
    // Count().  Empty when it cannot be made.
    DoubleField& Sinogram(int p, int n) const;

    // Sorts the set by name (unnamed last) and gives projection i the angle
    // i 180 / n.
    void SetEquidistantAngles();

    // ---- Files ----
    // Reads a ".tom" file; with *name null the open dialog asks for one.
    // Not opened: the set emptied (*name as the open left it).  Opened but
    // not readable (an angle that is no finite number among the causes):
    // the set unchanged and *name null.  Files are read and written with a
    // decimal point whatever the numeric locale.
    void Read(char** name);
    // The body of Read on an open stream at its start: true with the set
    // replaced, false with the set unchanged.
    bool ReadFrom(FILE* file);
    // Writes the set from the start of the stream; false when the stream
    // is null, the set is not valid, the title or a name holds a line
    // break (nothing is written then) or a write fails.
    bool Write(FILE* file) const;

    // ---- Reconstructions (static result DoubleField, kind
    // KIND_TOMO_RECONSTRUCTION, empty when refused, out of memory or
    // aborted) ----

    // Filtered back-projection of projection i at i 180 / n degrees.
    // Refused unless the points per projection are odd, the set is not
    // empty, size is odd with 1 <= size <= points, 0.5 <= hanning <= 1 and
    // 1 <= lengthUnit < size.
    DoubleField& ConvolutionReconstruction(int size, double hanning, int lengthUnit,
                                           ProgressFrame** progress) const;

    // ART with the stored angles; the start field (empty, or size x size)
    // is copied.  An abort returns the grid after the aborted iteration;
    // size 1 returns the start field.  Empty also when an angle is no
    // finite number (a protocol line names the projection) or ART cannot
    // get its working memory.
    DoubleField& ARTReconstruction(int size, double relaxation, int adjustmentIteration,
                                   int maximumIterations, double minimumCorrection,
                                   double minimumIterationError, int smoothingSize,
                                   double smoothingPercentage, int limitCorrection,
                                   double lowerLimit, double upperLimit, int zeroCorrection,
                                   double weighting, const DoubleField& start,
                                   ProgressFrame** progress) const;

    // n projections at i 180 / n degrees interpolated from this set, in the
    // static result: names "interpolated%04d.pjn", title "Interpolated
    // Projections".  Empty when the set is empty, n < 1, the points per
    // projection are even, an angle is unset (360) or lies outside 0..180
    // (a protocol line names the first such projection) or memory runs out.
    TomoData& InterpolateProjections(int n) const;
};

// The projection set of a radially symmetric object: count copies of its
// symmetrised profile at the angles i 180 / count degrees, unnamed; set
// stays empty when the copies cannot be had.
void RadialProjectionSet(const DoubleArray& profile, int count, TomoData& set);
