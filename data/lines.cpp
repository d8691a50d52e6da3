#include "data/lines.h"

#include "processing/numerical.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Bresenham's walk: the major axis is the one of the larger distance (y on
// a diagonal); the decision value says when the minor coordinate moves.
// Distances are taken in 64 bits so that no pair of int end points
// overflows.
class LineWalk {
public:
    LineWalk(int x0, int y0, int x1, int y1) : x(x0), y(y0)
    {
        long long dx = std::llabs((long long)x1 - x0);
        long long dy = std::llabs((long long)y1 - y0);
        sx = x1 < x0 ? -1 : 1;
        sy = y1 < y0 ? -1 : 1;
        xMajor = dy < dx;
        major = xMajor ? dx : dy;
        minor = xMajor ? dy : dx;
        decision = 2 * minor - major;
    }

    long long Pixels() const { return major + 1; }

    void Step()
    {
        if (decision < 0) {
            decision += 2 * minor;
            if (xMajor)
                x += sx;
            else
                y += sy;
        } else {
            decision += 2 * (minor - major);
            x += sx;
            y += sy;
        }
    }

    long long x, y;

private:
    int sx, sy;
    bool xMajor;
    long long major, minor, decision;
};

// A list longer than an int can count is not made.
IntPoint* Walk(int x0, int y0, int x1, int y1, long long every, long long pixels,
               long long wanted)
{
    if (wanted > INT_MAX)
        return nullptr;
    IntPoint* points = new (std::nothrow) IntPoint[size_t(wanted)];
    if (!points)
        return nullptr;
    LineWalk walk(x0, y0, x1, y1);
    long long stored = 0;
    for (long long i = 0; i < pixels && stored < wanted; ++i) {
        if (i % every == 0) {
            points[stored].x = int(walk.x);
            points[stored].y = int(walk.y);
            ++stored;
        }
        walk.Step();
    }
    return points;
}

} // namespace

IntPoint* LinePoints(int x0, int y0, int x1, int y1, int* count)
{
    long long n = LineWalk(x0, y0, x1, y1).Pixels();
    if (count)
        *count = int(n);
    return Walk(x0, y0, x1, y1, 1, n, n);
}

IntPoint* LinePointsEvery(int x0, int y0, int x1, int y1, int step, int* count)
{
    long long n = LineWalk(x0, y0, x1, y1).Pixels();
    long long every = std::llabs((long long)step) + 1;
    long long wanted = (n + every - 1) / every;
    if (count)
        *count = int(wanted);
    return Walk(x0, y0, x1, y1, every, n, wanted);
}

IntPoint* LinePointsN(int x0, int y0, int x1, int y1, int n)
{
    if (n <= 0)
        return nullptr;
    return Walk(x0, y0, x1, y1, 1, n, n);
}

bool ResamplePolyline(const PolylineVertices& in, PolylineSamples& out)
{
    out.count = 0;
    int n = in.count;
    if (n < 1 || n > POLYLINE_MAX_VERTICES)
        return false;

    // Cumulative length in single precision, and the length in pixels
    // (the longer of the two distances per segment).  The squares are
    // taken in double: a distance between two ints needs 33 bits, its
    // square more than a long long holds.
    float t[POLYLINE_MAX_VERTICES];
    t[0] = 0.0f;
    long long m = 0;
    for (int i = 1; i < n; ++i) {
        long long dx = std::llabs((long long)in.x[i] - in.x[i - 1]);
        long long dy = std::llabs((long long)in.y[i] - in.y[i - 1]);
        t[i] = t[i - 1] + float(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
        m += std::max(dx, dy);
    }
    if (m > POLYLINE_MAX_POINTS - 1)
        m = POLYLINE_MAX_POINTS - 1;

    bool xOk = PolylineSpline(in.x, t, n, int(m), out.x);
    bool yOk = PolylineSpline(in.y, t, n, int(m), out.y);
    out.count = int(m) + 1;
    out.x[m] = in.x[n - 1];
    out.y[m] = in.y[n - 1];
    return xOk && yOk;
}
