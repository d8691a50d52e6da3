// DoubleField rotations, mirrors, row and column sums, and the field used as
// a square matrix for the Cholesky solvers.

#include "data/doublearray.h"
#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "processing/numerical.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Rows and columns are exchanged in small tiles: the rows of a field whose
// width is a power of two lie a power of two apart and fall into the same
// few cache sets, so a tile keeps only as many rows as a set has ways.
const int kBlock = 8;

// Square fields are transposed in place, others into a new field; both
// by blocks, so that the rows read and the rows written stay in the cache.
void TransposeSquare(double** a, int n)
{
    for (int i0 = 0; i0 < n; i0 += kBlock)
        for (int j0 = i0; j0 < n; j0 += kBlock)
            for (int i = i0; i < std::min(n, i0 + kBlock); ++i)
                for (int j = std::max(j0, i + 1); j < std::min(n, j0 + kBlock); ++j)
                    std::swap(a[i][j], a[j][i]);
}

bool TransposeIntoNew(DoubleField& f)
{
    int W = f.width, H = f.height;
    DoubleField t(H, W, false);
    if (t.IsEmpty())
        return false;
    for (int y0 = 0; y0 < H; y0 += kBlock)
        for (int x0 = 0; x0 < W; x0 += kBlock)
            for (int y = y0; y < std::min(H, y0 + kBlock); ++y)
                for (int x = x0; x < std::min(W, x0 + kBlock); ++x)
                    t.rows[x][y] = f.rows[y][x];
    t.kind = f.kind;
    t.format = f.format;
    f.MoveFrom(t);
    return true;
}

// A square matrix that a solver may use; the right-hand side (and the signs)
// must have one value per row.
bool IsSquareMatrix(const DoubleField& f)
{
    return !f.IsEmpty() && f.kind != KIND_FREQUENCY && f.width == f.height;
}

bool FitsMatrix(const DoubleField& f, const DoubleArray& v)
{
    return IsSquareMatrix(f) && !v.IsEmpty() && v.length == f.width;
}

// x = b solved with the factor u (n x n) and, for the indefinite form, the
// signs s.
void SolveFactored(const double* const* u, const double* s, const double* b, int n, double* x)
{
    if (!s) {
        CholeskySolve(u, b, n, x);
        return;
    }
    for (int i = 0; i < n; ++i) {
        double t = b[i];
        for (int j = 0; j < i; ++j)
            t -= s[j] * x[j] * u[j][i];
        x[i] = t * s[i] / u[i][i];
    }
    for (int i = n - 1; i >= 0; --i) {
        double t = x[i];
        for (int j = i + 1; j < n; ++j)
            t -= u[i][j] * x[j];
        x[i] = t / u[i][i];
    }
}

DoubleArray& Solve(const DoubleField& u, const DoubleArray& b, const double* signs)
{
    DoubleArray& x = DoubleArray::Result();
    x.Clear();
    int n = u.width;
    x.Create(n, true);
    x.kind = KIND_1D_DATA;
    x.SetFormat(nullptr);
    if (x.IsEmpty())
        return x;
    SolveFactored(u.rows, signs, b.items, n, x.items);
    return x;
}

// x = solve(b), then ten rounds of x -= solve(A x - b) with the residual
// summed in extended precision: the rounding of the factorisation is
// corrected against the original matrix.
DoubleArray& SolveAndRefine(const DoubleField& u, const DoubleField& a, const DoubleArray& b,
                            const double* signs)
{
    DoubleArray& x = Solve(u, b, signs);
    if (x.IsEmpty())
        return x;
    int n = u.width;
    DoubleArray r(n, true), dx(n, true);
    if (r.IsEmpty() || dx.IsEmpty()) {
        x.Clear();
        return x;
    }
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < n; ++i) {
            long double s = -(long double)b.items[i];
            for (int j = 0; j < n; ++j)
                s += (long double)a.rows[i][j] * x.items[j];
            r.items[i] = double(s);
        }
        SolveFactored(u.rows, signs, r.items, n, dx.items);
        for (int i = 0; i < n; ++i)
            x.items[i] -= dx.items[i];
    }
    return x;
}

DoubleArray& Sums(const DoubleField& f, bool columns)
{
    DoubleArray& s = DoubleArray::Result();
    s.Clear();
    if (f.IsEmpty() || f.kind == KIND_FREQUENCY)
        return s;
    s.Create(columns ? f.width : f.height, true);
    if (s.IsEmpty())
        return s;
    s.kind = KIND_ABEL_INTEGRAL;
    s.SetFormat(f.format.data);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            double v = f.rows[y][x];
            if (IsValid(v))
                s.items[columns ? x : y] += v;
        }
    return s;
}

}  // namespace

bool DoubleField::Transpose()
{
    if (IsEmpty())
        return false;
    if (width != height)
        return TransposeIntoNew(*this);
    TransposeSquare(rows, width);
    return true;
}

// A quarter turn is the transpose followed by a mirror.
bool DoubleField::Rotate90()
{
    return Transpose() && MirrorTopBottom();
}

bool DoubleField::Rotate270()
{
    return Transpose() && MirrorLeftRight();
}

DoubleArray& DoubleField::ColumnSums() const
{
    return Sums(*this, true);
}

DoubleArray& DoubleField::RowSums() const
{
    return Sums(*this, false);
}

bool DoubleField::CholeskyFactor()
{
    return IsSquareMatrix(*this) && choldc(rows, width);
}

DoubleArray& DoubleField::CholeskySolve(const DoubleArray& b) const
{
    if (!FitsMatrix(*this, b))
        return DoubleArray::Result().Clear();
    return Solve(*this, b, nullptr);
}

DoubleArray& DoubleField::SolveRefined(const DoubleField& a, const DoubleArray& b) const
{
    if (!FitsMatrix(*this, b) || !HasSameSize(a) || a.IsEmpty())
        return DoubleArray::Result().Clear();
    return SolveAndRefine(*this, a, b, nullptr);
}

bool DoubleField::CholeskyDecomposition(DoubleArray& signs)
{
    if (!IsSquareMatrix(*this))
        return false;
    int n = width;
    signs.Create(1.0, n);
    if (signs.IsEmpty())
        return false;
    double** a = rows;
    double* s = signs.items;
    for (int p = 0; p < n; ++p) {
        long double b = a[p][p];
        for (int i = 0; i < p; ++i)
            b -= (long double)a[i][p] * a[i][p] * s[i];
        // A NaN pivot compares neither way and stops like a zero one.
        if (!(b > 0 || b < 0)) {
            ProtocolPrintf("\nError: Aborting Calculation in DoubleField::CholeskyDecomposition()\n"
                           "  Zero Element at Position (%d,%d) encountered",
                           p, p);
            return false;
        }
        if (b < 0) {
            s[p] = -1.0;
            ProtocolPrintf("\nInformation: DoubleField::CholeskyDecomposition()\n"
                           "  Matrix not positive definite, Row %d",
                           p);
        }
        a[p][p] = double(std::sqrt(std::fabs(b)));
        for (int i = p + 1; i < n; ++i) {
            long double t = a[p][i];
            for (int j = 0; j < p; ++j)
                t -= (long double)s[j] * a[j][i] * a[j][p];
            a[p][i] = double(t * s[p] / a[p][p]);
        }
    }
    return true;
}

DoubleArray& DoubleField::CholeskySolveSigned(const DoubleArray& b,
                                              const DoubleArray& signs) const
{
    if (!FitsMatrix(*this, b) || !FitsMatrix(*this, signs))
        return DoubleArray::Result().Clear();
    return Solve(*this, b, signs.items);
}

DoubleArray& DoubleField::SolveRefinedSigned(const DoubleField& a, const DoubleArray& b,
                                             const DoubleArray& signs) const
{
    if (!FitsMatrix(*this, b) || !FitsMatrix(*this, signs) || !HasSameSize(a) || a.IsEmpty())
        return DoubleArray::Result().Clear();
    return SolveAndRefine(*this, a, b, signs.items);
}
