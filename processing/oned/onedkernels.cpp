/*
 * Implements the 1D editing kernels on plain double vectors. Each kernel that builds a result
 * allocates it with NewDoubles, frees its scratch vectors on every return path, and returns null
 * when an allocation or a fit fails. ResampleDoubles builds piecewise cubics in Newton's form,
 * expands them into powers of the index and evaluates them at evenly spaced fractional indices.
 * InterpolateInvalid instead runs a spline from processing/fitting.h through the valid indices,
 * then can mark the outputs that fall on gaps. RemoveFittedTilt takes its line from FitLine of the
 * same fitting code.
 */
#include "processing/oned/onedkernels.h"

#include "base/floatingpoint.h"
#include "base/numerics.h"
#include "processing/fitting.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <new>

double* ReverseDoubles(double* v, int n)
{
    // The two indices meet in the middle, so n <= 1 swaps nothing and with odd n the middle value
    // stays put.
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        double t = v[i];
        v[i] = v[j];
        v[j] = t;
    }
    return v;
}

double* MirrorLeftSide(const double* v, int a, int b)
{
    int half = b - a;
    double* out = NewDoubles(2 * half + 1);
    if (!out)
        return nullptr;
    for (int k = 0; k <= half; ++k)
        out[k] = out[2 * half - k] = v[a + k];
    return out;
}

double* MirrorRightSide(const double* v, int a, int b)
{
    int half = b - a;
    double* out = NewDoubles(2 * half + 1);
    if (!out)
        return nullptr;
    // For a = 2, b = 4 the result is v4 v3 v2 v3 v4.
    for (int k = 0; k <= half; ++k)
        out[half + k] = out[half - k] = v[a + k];
    return out;
}

double WeightedCentre(const double* v, int a, int b)
{
    double weight = 0.0, moment = 0.0;
    for (int i = a; i <= b; ++i) {
        double m = fabs(v[i]);
        // Invalid samples are skipped rather than counted with weight zero.
        if (!IsValid(m))
            continue;
        weight += m;
        moment += m * i;
    }
    // With no counted weight this is 0 / 0.
    return moment / weight;
}

double* AverageSides(const double* v, int a, int c, int b)
{
    int half = c - a;
    double* out = NewDoubles(2 * half + 1);
    if (!out)
        return nullptr;
    out[half] = v[c];
    for (int i = a; i < c; ++i) {
        int mirror = 2 * c - i;
        // A left sample whose mirror lies past b is copied to both sides. For a = 0, c = 2, b = 3
        // the result is v0, (v1 + v3) / 2, v2, (v1 + v3) / 2, v0.
        double value = mirror <= b ? (v[i] + v[mirror]) * 0.5 : v[i];
        // mirror - a equals 2 half - (i - a), the position symmetric to i - a about the middle.
        out[i - a] = out[mirror - a] = value;
    }
    return out;
}

double* SubtractEndLine(const double* v, int a, int b)
{
    double* out = NewDoubles(b - a + 1);
    if (!out)
        return nullptr;
    double rise = v[b] - v[a];
    for (int i = a; i <= b; ++i)
        out[i - a] = v[i] - (v[a] + rise * (i - a) / (b - a));
    return out;
}

double* RemoveFittedTilt(const double* v, int n, int lo, int hi, double* intercept, double* slope,
                         double* sigmaIntercept, double* sigmaSlope)
{
    // This is the number of samples outside lo..hi - 1, the most the fit can take; count then
    // keeps only the valid ones.
    int outside = lo + (n - hi);
    double* x = NewDoubles(outside);
    double* y = NewDoubles(outside);
    double* out = NewDoubles(n);
    if (!x || !y || !out) {
        DeleteDoubles(x);
        DeleteDoubles(y);
        DeleteDoubles(out);
        return nullptr;
    }
    int count = 0;
    for (int j = 0; j < n; ++j) {
        if ((j < lo || j >= hi) && IsValid(v[j])) {
            x[count] = j;
            y[count] = v[j];
            ++count;
        }
    }
    if (count < 2) {
        DeleteDoubles(x);
        DeleteDoubles(y);
        DeleteDoubles(out);
        return nullptr;
    }
    double a, b, sa, sb, chiSquare, q;
    // Only x and y enter the fit. The samples in lo..hi - 1 are still corrected below but do not
    // shape the line.
    FitLine(x, y, count, nullptr, false, &a, &b, &sa, &sb, &chiSquare, &q);
    *intercept = a;
    *slope = b;
    *sigmaIntercept = sa;
    *sigmaSlope = sb;
    // The ends are overwritten with 0 after the loop, so it skips them.
    for (int j = 1; j < n - 1; ++j)
        out[j] = v[j] - a - j * b;
    out[0] = out[n - 1] = 0.0;
    DeleteDoubles(x);
    DeleteDoubles(y);
    return out;
}

namespace {

// The cubic c0 + c1 (x - x0) + c2 (x - x0)(x - x1) + c3 (x - x0)(x - x1)(x - x2)
// of Newton's form, expanded into the powers of x: p[k] is the factor of x^k.
void NewtonToPowers(const double* c, const double* nodes, double* p)
{
    // The polynomial starts as the constant c3. Each outer pass multiplies it by (x - node) and
    // adds the next lower coefficient, shifting the coefficients up one power.
    p[0] = c[3];
    p[1] = p[2] = p[3] = 0.0;
    // Horner's scheme on polynomials: p = p (x - node) + c, three times.
    for (int k = 2; k >= 0; --k) {
        double r = nodes[k];
        for (int j = 3; j > 0; --j)
            p[j] = p[j - 1] - r * p[j];
        p[0] = -r * p[0] + c[k];
    }
}

void StorePiece(const double* p, int i, double* A, double* B, double* C, double* D)
{
    A[i] = p[0];
    B[i] = p[1];
    C[i] = p[2];
    D[i] = p[3];
}

// Divided differences f[x0, x1] and f[x0, x1, x2].
double Difference1(const double* x, const double* y, int i)
{
    return (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
}

double Difference2(const double* x, const double* y, int i)
{
    return (Difference1(x, y, i + 1) - Difference1(x, y, i)) / (x[i + 2] - x[i]);
}

// The quadratic through the points i, i + 1, i + 2 plus the multiple of
// (x - x[i])(x - x[i + 1])(x - x[i + 2]) that makes the slope zero at the
// node `flat`, one of the three.
void FlatEndPiece(const double* x, const double* y, int i, double flat, double* p)
{
    double c[4] = {y[i], Difference1(x, y, i), Difference2(x, y, i), 0.0};
    // This is the derivative at flat of the quadratic part c0 + c1 (x - x0) + c2 (x - x0)(x - x1).
    double slope = c[1] + c[2] * ((flat - x[i]) + (flat - x[i + 1]));
    double cubicSlope = 1.0;
    // At one of its own roots, the derivative of the cubic product is the product of the two other
    // factors. Adding any multiple of it leaves the three node values unchanged.
    for (int k = i; k <= i + 2; ++k)
        if (x[k] != flat)
            cubicSlope *= flat - x[k];
    c[3] = -slope / cubicSlope;
    NewtonToPowers(c, x + i, p);
}

} // namespace

void CubicInterpolationCoefficients(int n, const double* x, const double* y, double* A, double* B,
                                    double* C, double* D, bool interiorOnly)
{
    if (n <= 3)
        return;
    double p[4];
    if (!interiorOnly) {
        FlatEndPiece(x, y, 0, x[0], p);
        StorePiece(p, 0, A, B, C, D);
    }
    // Piece i uses the nodes i - 1 .. i + 2, and d3 is their third divided difference. For n = 4
    // this writes only piece 1, between the two end pieces 0 and 2.
    for (int i = 1; i <= n - 3; ++i) {
        int s = i - 1;
        double d3 = (Difference2(x, y, s + 1) - Difference2(x, y, s)) / (x[s + 3] - x[s]);
        double c[4] = {y[s], Difference1(x, y, s), Difference2(x, y, s), d3};
        NewtonToPowers(c, x + s, p);
        StorePiece(p, i, A, B, C, D);
    }
    if (!interiorOnly) {
        FlatEndPiece(x, y, n - 3, x[n - 1], p);
        StorePiece(p, n - 2, A, B, C, D);
    }
}

double* ResampleDoubles(const double* v, int count, int m)
{
    if (m <= 0 || count < 4)
        return nullptr;
    double* out = NewDoubles(m);
    double* x = NewDoubles(count);
    double* A = NewDoubles(count);
    double* B = NewDoubles(count);
    double* C = NewDoubles(count);
    double* D = NewDoubles(count);
    if (!out || !x || !A || !B || !C || !D) {
        for (double* p : {out, x, A, B, C, D})
            DeleteDoubles(p);
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        x[i] = i;
    CubicInterpolationCoefficients(count, x, v, A, B, C, D, false);
    if (m > 1) {
        // For count = 5 and m = 9 the step is 0.5, so k = 3 gives p = 1.5 and piece j = 1.
        double step = double(count - 1) / (m - 1);
        for (int k = 0; k < m - 1; ++k) {
            double p = k * step;
            int j = int(p);
            // This keeps j at or below count - 2, the last piece written.
            if (j > count - 2)
                j = count - 2;
            // The coefficients are in powers of x itself, so p is used as the absolute index, not
            // as an offset within the piece.
            out[k] = A[j] + p * (B[j] + p * (C[j] + p * D[j]));
        }
    }
    // This is set directly, so m == 1 yields just the last sample.
    out[m - 1] = v[count - 1];
    for (double* p : {x, A, B, C, D})
        DeleteDoubles(p);
    return out;
}

double* InterpolateInvalid(const double* v, int count, int m, int markInvalid)
{
    if (m < 2 || count < 2)
        return nullptr;
    int valid = 0;
    for (int i = 0; i < count; ++i)
        if (IsValid(v[i]))
            ++valid;
    if (valid < 2)
        return nullptr;
    int invalid = count - valid;
    double* out = NewDoubles(m);
    double* x = NewDoubles(valid);
    double* y = NewDoubles(valid);
    double* y2 = NewDoubles(valid);
    int* gaps = invalid > 0 ? new (std::nothrow) int[size_t(invalid)] : nullptr;
    bool ok = out && x && y && y2 && (invalid == 0 || gaps);
    if (ok) {
        // Invalid indices are collected in ascending order, which the two-pointer walk below
        // relies on.
        for (int i = 0, k = 0, g = 0; i < count; ++i) {
            if (IsValid(v[i])) {
                x[k] = i;
                y[k++] = v[i];
            } else {
                gaps[g++] = i;
            }
        }
        ok = SplineSecondDerivatives(x, y, valid, 1e50, 1e50, y2) == 0;
    }
    if (ok) {
        double step = double(count - 1) / (m - 1);
        for (int l = 0; l < m; ++l)
            SplineInterpolate(x, y, y2, valid, step * l, &out[l]);
        if (markInvalid == 1 && invalid > 0) {
            if (m >= count) {
                // The positions are at most one sample apart: walk them and
                // the gaps together, marking every position that rounds to a
                // gap.
                int l = 0, g = 0;
                while (l < m && g < invalid) {
                    // For count = 3, m = 5 and a gap at 1, step is 0.5, so l = 1 and l = 2
                    // (positions 1.0 and 1.5) round to 1 and are marked, while l = 3 rounds to 2.
                    int nearest = int(step * l + 0.5);
                    if (nearest < gaps[g]) {
                        ++l;
                    } else if (nearest == gaps[g]) {
                        while (l < m && int(step * l + 0.5) == gaps[g])
                            out[l++] = theInvalidValue;
                        ++g;
                    } else {
                        ++g;
                    }
                }
            } else {
                for (int g = 0; g < invalid; ++g) {
                    // Each gap marks only its nearest output, and several gaps may mark the same
                    // one. For count = 9 and m = 3 the step is 4, so gap 5 marks l = 1.
                    int l = int(gaps[g] / step + 0.5);
                    out[l < m ? l : m - 1] = theInvalidValue;
                }
            }
        }
    }
    DeleteDoubles(x);
    DeleteDoubles(y);
    DeleteDoubles(y2);
    // gaps may be null here when no sample was invalid.
    delete[] gaps;
    if (!ok) {
        DeleteDoubles(out);
        return nullptr;
    }
    return out;
}
