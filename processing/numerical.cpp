#include "processing/numerical.h"

#include "base/numerics.h"
#include "base/shell.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
const double kHalfPi = kPi / 2;
const double kQuarterPiSquared = kPi * kPi / 4;

double ChordP(double a, double b)
{
    return a * a * a / 3 - a * a * b + a * b * b;
}

double ChordQ(double b, double x)
{
    return (45 * b - 30 * x) * b + 8 * x * x;
}

} // namespace

ChordBound AbelChordBound(double a, double c)
{
    ChordBound t;
    t.c = c;
    t.sc = std::sqrt(c);
    t.sac = std::sqrt(a - c);
    // arcsin sqrt(c / a), robust up to c = a.
    t.alpha = Atan2(t.sc, t.sac);
    t.r = t.sc * t.sac;
    return t;
}

double AbelChordIntegral(double a, double b, const ChordBound& c)
{
    double p = ChordP(a, b);
    if (a == c.c)
        return p * kHalfPi;
    return p * c.alpha
           + (b * (b - 2 * c.c / 3) + 8 * c.c * c.c / 45 + a * (a / 15 - b / 3 + 4 * c.c / 45))
                 * c.r;
}

double AbelChordIntegralLog(double a, double logA, double b, const ChordBound& c)
{
    double p = ChordP(a, b);
    double g = c.c * (a * (a / 30 + (4 * c.c - 15 * b) / 45) + logA * ChordQ(b, c.c) / 45);
    if (a == c.c)
        return p * kQuarterPiSquared + g;
    return c.alpha * (p * c.alpha
                      + (2.0 / 45) * c.r * (a * (3 * a + 4 * c.c - 15 * b) + ChordQ(b, c.c)))
           + g;
}

void AbelChordIntegralPairs(double a, double logA, const double* b, int count,
                            const ChordBound& c, const ChordBound& d, double* out)
{
    if (d.c == c.c) {
        for (int i = 0; i < count; ++i)
            out[i] = AbelChordIntegralLog(a, logA, b[i], c);
        return;
    }
    // sqrt(c d) ln(c d) tends to 0 with either chord end; at 0 itself the
    // logarithm alone is -inf and the product not a number.
    const bool zeroEnd = c.c == 0 || d.c == 0;
    const double log1 = zeroEnd ? 0 : std::log((2 * (a + c.sac * d.sac) - (c.c + d.c)) * c.c * d.c);
    const double log5 = std::log((a * (c.c + d.c) - 2 * (c.r * d.r + c.c * d.c)) / a);
    for (int i = 0; i < count; ++i) {
        const double bi = b[i];
        double qc = ChordQ(bi, c.c), qd = ChordQ(bi, d.c);
        double t1 = zeroEnd ? 0
                            : (bi * (bi - d.c / 3) + c.c * (3 * c.c / 40 - bi / 3)
                               + d.c * (3 * d.c / 40 + c.c / 36))
                                  * c.sc * d.sc * log1;
        double t2 = ((a - 10 * bi) / 30 + 11 * (c.c + d.c) / 180) * c.r * d.r;
        double t3 = ChordP(a, bi) * c.alpha * d.alpha;
        double t4 = (1.0 / 45) * d.alpha * (a * (3 * a + 4 * c.c - 15 * bi) + qc) * c.r;
        double t5 = (1.0 / 90) * log5 * (c.c * qc + d.c * qd);
        double t6 = (1.0 / 45) * c.alpha * (a * (3 * a + 4 * d.c - 15 * bi) + qd) * d.r;
        out[i] = t1 + t2 + t3 + t4 + t5 + t6;
    }
}

double AbelChordIntegralPair(double a, double logA, double b, const ChordBound& c,
                             const ChordBound& d)
{
    double out;
    AbelChordIntegralPairs(a, logA, &b, 1, c, d, &out);
    return out;
}

double AbelChordIntegral(double a, double b, double c)
{
    return AbelChordIntegral(a, b, AbelChordBound(a, c));
}

double AbelChordIntegralLog(double a, double b, double c)
{
    return AbelChordIntegralLog(a, std::log(a), b, AbelChordBound(a, c));
}

double AbelChordIntegralPair(double a, double b, double c, double d)
{
    return AbelChordIntegralPair(a, std::log(a), b, AbelChordBound(a, c), AbelChordBound(a, d));
}

bool choldc(double** a, int n)
{
    for (int i = 0; i < n; ++i) {
        long double s = a[i][i];
        for (int j = 0; j < i; ++j)
            s -= (long double)a[j][i] * a[j][i];
        // A NaN pivot leaves no factor either.
        if (!(s > 0)) {
            ProtocolPrintf("\nInternal Error:\n  Aborting Calculation in choldc()\n"
                           "  Matrix not positive definite");
            return false;
        }
        a[i][i] = double(std::sqrt(s));
        // Four elements of the row at a time: their sums are independent,
        // so the extended-precision additions overlap; each element still
        // takes its terms in the order l = 0, 1, ...
        int k = i + 1;
        for (; k + 3 < n; k += 4) {
            long double t0 = a[i][k], t1 = a[i][k + 1], t2 = a[i][k + 2], t3 = a[i][k + 3];
            for (int l = 0; l < i; ++l) {
                long double f = a[l][i];
                const double* row = a[l] + k;
                t0 -= f * row[0];
                t1 -= f * row[1];
                t2 -= f * row[2];
                t3 -= f * row[3];
            }
            a[i][k] = double(t0 / a[i][i]);
            a[i][k + 1] = double(t1 / a[i][i]);
            a[i][k + 2] = double(t2 / a[i][i]);
            a[i][k + 3] = double(t3 / a[i][i]);
        }
        for (; k < n; ++k) {
            long double t = a[i][k];
            for (int l = 0; l < i; ++l)
                t -= (long double)a[l][i] * a[l][k];
            a[i][k] = double(t / a[i][i]);
        }
    }
    return true;
}

void CholeskySolve(const double* const* u, const double* b, int n, double* x)
{
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int j = 0; j < i; ++j)
            s -= x[j] * u[j][i];
        x[i] = s / u[i][i];
    }
    for (int j = n - 1; j >= 0; --j) {
        double s = x[j];
        for (int i = j + 1; i < n; ++i)
            s -= u[j][i] * x[i];
        x[j] = s / u[j][j];
    }
}

double RayStep(double& u, double& v, double du, double dv, double lu, double lv, double wu,
               double wv)
{
    bool movesU = du > 0 || du < 0;
    bool movesV = dv > 0 || dv < 0;
    double sideU = du > 0 ? lu + wu : lu;
    double sideV = dv > 0 ? lv + wv : lv;
    // The coordinate that reaches its side is set exactly onto it, so that
    // the walk through the grid finds the next cell without rounding.
    double nu = u, nv = v;
    if (!movesU) {
        nv = sideV;
    } else if (!movesV) {
        nu = sideU;
    } else {
        double tu = (sideU - u) / du, tv = (sideV - v) / dv;
        if (tu < tv) {
            nu = sideU;
            nv = v + tu * dv;
        } else {
            nu = u + tv * du;
            nv = sideV;
        }
    }
    double length = std::sqrt((nu - u) * (nu - u) + (nv - v) * (nv - v));
    u = nu;
    v = nv;
    return length;
}

namespace {

// Moves a point of the ray that lies outside the square |u|, |v| <= half
// to the middle of the ray's chord through it; false when the ray misses
// the square (or only touches a corner), or is not finite.
bool MoveIntoSquare(double& u, double& v, double du, double dv, double half)
{
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    const double point[2] = {u, v}, dir[2] = {du, dv};
    for (int k = 0; k < 2; ++k) {
        if (dir[k] > 0 || dir[k] < 0) {
            double t1 = (-half - point[k]) / dir[k], t2 = (half - point[k]) / dir[k];
            lo = std::fmax(lo, std::fmin(t1, t2));
            hi = std::fmin(hi, std::fmax(t1, t2));
        } else if (!(std::fabs(point[k]) <= half)) {
            return false;
        }
    }
    if (!(lo < hi))
        return false;
    double t = (lo + hi) / 2;
    u += t * du;
    v += t * dv;
    return true;
}

// Cell index of a coordinate, kept inside -c..c: a segment lying on the
// grid's outer edge belongs to the border cell.
int CellIndex(double w, int c)
{
    if (w < -c)
        return -c;
    if (w > c)
        return c;
    return int(w);
}

} // namespace

double RayGridSum(const double* const* grid, int g, int c, double theta, double s,
                  double* rows, double* cols, double* lengths, int* last)
{
    const double half = c + 0.5;
    const double du = -std::sin(theta), dv = std::cos(theta);
    double u = s * std::cos(theta), v = s * std::sin(theta);
    const double su = du > 0 ? 1 : -1, sv = dv > 0 ? 1 : -1;
    const int offset = g != -1 ? g : c;

    int segments = 0;
    double sum = 0;
    bool inside = std::fabs(u) <= half && std::fabs(v) <= half;
    if (inside || MoveIntoSquare(u, v, du, dv, half)) {
        // Back along the ray to where it enters the grid.  Through a corner
        // the coordinate not set onto its side may round past it.
        RayStep(u, v, -du, -dv, -half, -half, 2 * half, 2 * half);
        u = std::fmin(std::fmax(u, -half), half);
        v = std::fmin(std::fmax(v, -half), half);
        double boxU = std::fabs(u) == half ? u + su / 2 : std::floor(u + 0.5);
        double boxV = std::fabs(v) == half ? v + sv / 2 : std::floor(v + 0.5);
        // From the entry on, the ray meets the sides of its box at the
        // distances tU and tV (infinite along an axis it does not move on),
        // the next of each a whole 1/|du| or 1/|dv| further: each segment
        // ends at the nearer, and the box moves across that side (across
        // both at a corner).  The walk ends where it leaves the window
        // -c..c; a box beyond it (the ray running on the outer edge) reads
        // the border cell.
        const double inf = HUGE_VAL;
        const bool movesU = du > 0 || du < 0, movesV = dv > 0 || dv < 0;
        const double stepTU = movesU ? 1 / std::fabs(du) : inf;
        const double stepTV = movesV ? 1 / std::fabs(dv) : inf;
        double tU = movesU ? (boxU + su / 2 - u) / du : inf;
        double tV = movesV ? (boxV + sv / 2 - v) / dv : inf;
        double t = 0;
        const int room = 4 * c + 1;
        int cellU = CellIndex(boxU, c), cellV = CellIndex(boxV, c);
        while (segments < room) {
            const double next = std::fmin(tU, tV);
            const double length = next - t;
            const int row = cellU + offset, col = cellV + offset;
            sum += length * grid[row][col];
            if (rows)
                rows[segments] = row;
            if (cols)
                cols[segments] = col;
            if (lengths)
                lengths[segments] = length;
            ++segments;
            t = next;
            bool out = false;
            if (tU - next < 1e-12) {
                boxU += su;
                tU += stepTU;
                cellU = CellIndex(boxU, c);
                out = std::fabs(boxU) > c;
            }
            if (tV - next < 1e-12) {
                boxV += sv;
                tV += stepTV;
                cellV = CellIndex(boxV, c);
                out = out || std::fabs(boxV) > c;
            }
            if (out || !(next < inf))
                break;
        }
    }
    if (rows)
        rows[segments] = RAY_LIST_END;
    if (last)
        *last = segments - 1;
    return sum;
}

bool PolylineSpline(const int* values, const float* t, int b, int c, int* samples)
{
    enum { MAX_NODES = 1999 };
    if (b < 4 || b > MAX_NODES || c < 4)
        return false;
    // Repeated nodes (a vertex clicked twice) would divide by a zero
    // interval.
    for (int i = 1; i < b; ++i)
        if (!(t[i] > t[i - 1]))
            return false;

    // de Boor's CUBSPL with not-a-knot ends: f holds the values, s the
    // slopes (then the first derivatives), h and d the interval lengths and
    // divided differences, later the second and third derivatives.
    float f[MAX_NODES], s[MAX_NODES], h[MAX_NODES], d[MAX_NODES];
    for (int i = 0; i < b; ++i)
        f[i] = float(values[i]);
    for (int m = 1; m < b; ++m) {
        h[m] = t[m] - t[m - 1];
        d[m] = (f[m] - f[m - 1]) / h[m];
    }
    // First equation: d[0] s[0] + h[0] s[1] = s[0] from the condition that
    // the third derivative is continuous at the second node.
    d[0] = h[2];
    h[0] = h[1] + h[2];
    s[0] = ((h[1] + 2.0f * h[0]) * d[1] * h[2] + h[1] * h[1] * d[2]) / h[0];
    // Interior equations, eliminated forward.
    for (int m = 1; m < b - 1; ++m) {
        float g = -h[m + 1] / d[m - 1];
        s[m] = g * s[m - 1] + 3.0f * (h[m] * d[m + 1] + h[m + 1] * d[m]);
        d[m] = g * h[m - 1] + 2.0f * (h[m] + h[m + 1]);
    }
    // Last equation, the same condition at the last but one node.
    int n = b - 1;
    float g = h[n - 1] + h[n];
    s[n] = ((h[n] + 2.0f * g) * d[n] * h[n - 1] + h[n] * h[n] * (f[n - 1] - f[n - 2]) / h[n - 1])
           / g;
    g = -g / d[n - 1];
    d[n] = h[n - 1];
    d[n] = g * h[n - 1] + d[n];
    s[n] = (g * s[n - 1] + s[n]) / d[n];
    for (int j = n - 1; j >= 0; --j)
        s[j] = (s[j] - h[j] * s[j + 1]) / d[j];
    // Second and third derivatives at the left end of every interval.
    for (int i = 1; i < b; ++i) {
        float dt = h[i];
        float divdf1 = (f[i] - f[i - 1]) / dt;
        float divdf3 = s[i - 1] + s[i] - 2.0f * divdf1;
        h[i - 1] = 2.0f * (divdf1 - s[i - 1] - divdf3) / dt;
        d[i - 1] = (divdf3 / dt) * (6.0f / dt);
    }

    float last = t[n];
    int j = 0;
    for (int i = 0; i < c; ++i) {
        float x = last * float(i) / float(c - 1);
        if (x > t[j + 1] && j < n - 1)
            ++j;
        float dx = x - t[j];
        double v = f[j] + dx * (s[j] + dx * (h[j] + dx * d[j] / 3.0f) / 2.0f);
        // Nodes near the ends of the int range make a curve that swings
        // past them: its samples are clipped to the range of an int.
        if (std::isnan(v))
            return false;
        samples[i] = v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
    }
    return true;
}
