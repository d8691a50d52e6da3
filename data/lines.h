// Digital straight lines (Bresenham's walk) and the resampling of a clicked
// polyline into evenly spaced pixels.  Profiles, drawn marks, branch cuts
// and spectral-line extractions take their pixels from here.
#pragma once

#include "base/containers.h"

// Every pixel of the line from (x0, y0) to (x1, y1), both ends included,
// in the order of the walk; count (when not null) receives
// max(|x1 - x0|, |y1 - y0|) + 1.  Array new, owned by the caller; null when
// memory runs out.
IntPoint* LinePoints(int x0, int y0, int x1, int y1, int* count);

// Every (|step| + 1)-th pixel of the same walk, starting with the first;
// count receives (n + |step|) / (|step| + 1) for a line of n pixels.
IntPoint* LinePointsEvery(int x0, int y0, int x1, int y1, int step, int* count);

// The first n pixels of the walk from (x0, y0) towards (x1, y1); past the
// end pixel the walk goes on with the same pattern.  Null for n <= 0.
IntPoint* LinePointsN(int x0, int y0, int x1, int y1, int n);

enum {
    POLYLINE_MAX_VERTICES = 10,
    POLYLINE_MAX_POINTS = 2000,
};

// A clicked polyline: only the first count vertices are used.
struct PolylineVertices {
    int count = 0;
    int x[POLYLINE_MAX_VERTICES] = {};
    int y[POLYLINE_MAX_VERTICES] = {};
};

// Pixels along a polyline: only the first count entries are used.
struct PolylineSamples {
    int count = 0;
    int x[POLYLINE_MAX_POINTS] = {};
    int y[POLYLINE_MAX_POINTS] = {};
};

// Resamples the polyline through its vertices (a cubic spline over the
// cumulative length) into as many points as the polyline is long in pixels
// (at most 1999), followed by the last vertex.  False for no or more than
// ten vertices (count 0) and when the spline cannot be made: fewer than
// four vertices, or a vertex repeated (count and last point set all the
// same).
bool ResamplePolyline(const PolylineVertices& in, PolylineSamples& out);
