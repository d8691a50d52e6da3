#include "processing/oned/abel.h"

#include "base/numerics.h"
#include "processing/oned/onedkernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cubic polynomials as their four power coefficients.
struct Cubic {
    double c[4] = {0, 0, 0, 0};
};

Cubic operator+(const Cubic& p, const Cubic& q)
{
    Cubic r;
    for (int i = 0; i < 4; ++i)
        r.c[i] = p.c[i] + q.c[i];
    return r;
}

Cubic operator*(double s, const Cubic& p)
{
    Cubic r;
    for (int i = 0; i < 4; ++i)
        r.c[i] = s * p.c[i];
    return r;
}

double Eval(const Cubic& p, double x)
{
    return p.c[0] + x * (p.c[1] + x * (p.c[2] + x * p.c[3]));
}

// p(x) of the sample index rewritten in the radius r = centre - x.
Cubic InRadius(const Cubic& p, double centre)
{
    Cubic q;
    q.c[0] = Eval(p, centre);
    q.c[1] = -(p.c[1] + centre * (2 * p.c[2] + 3 * centre * p.c[3]));
    q.c[2] = p.c[2] + 3 * centre * p.c[3];
    q.c[3] = -p.c[3];
    return q;
}

// The line integral at distance y of the radial polynomial q between the
// radii rIn < rOut.
double RadialProjection(const Cubic& q, double y, double rIn, double rOut)
{
    if (y >= rOut)
        return 0.0;
    double tOut = std::sqrt(rOut * rOut - y * y);
    double tIn = rIn > y ? std::sqrt(rIn * rIn - y * y) : 0.0;
    return CubicChordIntegral(y, tOut, q.c[0], q.c[1], q.c[2], q.c[3]) -
           CubicChordIntegral(y, tIn, q.c[0], q.c[1], q.c[2], q.c[3]);
}

// (x - a)(x - b) and (x - a)(x - b)(x + a + b).
Cubic Quadratic(double a, double b)
{
    Cubic p;
    p.c[0] = a * b;
    p.c[1] = -(a + b);
    p.c[2] = 1;
    return p;
}

Cubic CubicShape(double a, double b)
{
    Cubic p;
    p.c[0] = a * b * (a + b);
    p.c[1] = -(a * a + a * b + b * b);
    p.c[3] = 1;
    return p;
}

// The straight line through (a, va) and (b, vb).
Cubic Line(double a, double va, double b, double vb)
{
    Cubic p;
    double slope = (vb - va) / (b - a);
    p.c[0] = va - slope * a;
    p.c[1] = slope;
    return p;
}

// Least squares of e by lambda phi + mu psi over the sums given.
void SolveTwo(double sff, double sss, double sfs, double sfe, double sse, double* lambda,
              double* mu)
{
    double det = sff * sss - sfs * sfs;
    *lambda = (sss * sfe - sfs * sse) / det;
    *mu = (sff * sse - sfs * sfe) / det;
}

// The four integrals of the chord form at one line distance y and one
// chord length s (the terms of CubicChordIntegral before the factor 2 and
// the coefficients), so that the projections of many cubics on the same
// line share one square root and one logarithm per knot.
struct Chord {
    double v[4];
};

// rho = sqrt(s^2 + y^2), passed in when the caller knows it.
Chord ChordTerms(double y, double s, double rho)
{
    double y2 = y * y;
    double linear = s * rho;
    double cubic = s * rho * rho * rho / 4 + 3 * y2 * linear / 8;
    if (y != 0.0) {
        double lambda = std::log(s + rho);
        linear += y2 * lambda;
        cubic += 3 * y2 * y2 * lambda / 8;
    }
    return {{s, linear / 2, s * (y2 + s * s / 3), cubic}};
}

// The line integral of q between the chord ends whose terms are given.
double Between(const Cubic& q, const Chord& out, const Chord& in)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += q.c[i] * (out.v[i] - in.v[i]);
    return 2 * sum;
}

} // namespace

int CheckAbelData(const double* values, int length, int left, int centre)
{
    for (int i = left; i < centre; ++i) {
        long long mirror = 2LL * centre - i;
        if (mirror >= length)
            return -2;
        double a = values[i], b = values[mirror];
        if (a != b && !std::isnan(a) && !std::isnan(b))
            return -2;
    }
    if (values[left] != 0.0)
        return -4;
    if (2LL * (centre - left) + 1 < 41)
        return -3;
    return 0;
}

double CubicChordIntegral(double y, double s, double q0, double q1, double q2, double q3)
{
    Chord t = ChordTerms(y, s, std::sqrt(s * s + y * y));
    return 2 * (q0 * t.v[0] + q1 * t.v[1] + q2 * t.v[2] + q3 * t.v[3]);
}

double PiecewiseCubicProjection(double x, const int* knots, int n, const double* a0,
                                const double* a1, const double* a2, const double* a3)
{
    double centre = knots[n];
    double y = centre - x;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        double rOut = centre - knots[k];
        if (y >= rOut)
            break;
        double rIn = centre - knots[k + 1];
        Cubic p;
        p.c[0] = a0[k];
        p.c[1] = a1[k];
        p.c[2] = a2[k];
        p.c[3] = a3[k];
        sum += RadialProjection(InRadius(p, centre), y, rIn, rOut);
        if (y >= rIn)
            break;
    }
    return sum;
}

double CubicCurvature(double a2, double a3, double x)
{
    return std::fabs(2 * a2 + 6 * a3 * x);
}

namespace {

// One sample of the segment being fitted: the chord terms at its closest
// point and at the two knots that bound the piece fitted before it over
// this sample (outer) and its own piece (own).
struct SampleChords {
    Chord closest, outer, own;
};

} // namespace

int AbelFInterpolationKernel(double* reconstruction, const double* data, int left, int centre,
                             int n, double* transformation, double* deviation, double* chi,
                             double* curvature)
{
    *chi = 0.0;
    *curvature = 0.0;
    const int R = centre - left;
    // The coefficients, the knots and their values, and the chord terms of
    // two segments: the one whose piece is being fitted and the next one,
    // which the fit reaches into.  Sample j lies in segment m when
    // knots[m] < j <= knots[m + 1]; pieces 0..m reach it.  The sum of the
    // projections of the pieces fixed so far on sample j is kept in
    // transformation[j - left], which ends as the projection of the whole
    // model: the work memory grows with n and R/n, never with R n.
    double* a0 = NewDoubles(4 * n);
    double* values = NewDoubles(n + 1);
    int* knots = new (std::nothrow) int[size_t(n) + 1];
    Cubic* radial = new (std::nothrow) Cubic[size_t(n)];  // the pieces in the radius
    const int longest = R / n + 1;
    SampleChords* buffer = new (std::nothrow) SampleChords[2 * size_t(longest)];
    auto release = [&] {
        DeleteDoubles(a0);
        DeleteDoubles(values);
        delete[] knots;
        delete[] radial;
        delete[] buffer;
    };
    if (!a0 || !knots || !values || !radial || !buffer) {
        release();
        return -1;
    }
    double* a1 = a0 + n;
    double* a2 = a1 + n;
    double* a3 = a2 + n;
    for (int k = 0; k <= n; ++k)
        knots[k] = left + int((long long)k * R / n);
    const double c = centre;
    double* fixed = transformation;  // sample j at j - left
    fixed[0] = 0.0;                  // no piece reaches the boundary

    // The chord to knot radius r ends on the circle of radius r.
    auto knotChord = [&](double y, int k) {
        double r = c - knots[k];
        return ChordTerms(y, std::sqrt((r - y) * (r + y)), r);
    };
    auto piece = [&](int k) {
        Cubic p;
        p.c[0] = a0[k];
        p.c[1] = a1[k];
        p.c[2] = a2[k];
        p.c[3] = a3[k];
        return p;
    };
    // Segment m into a buffer: the projections of the pieces 0..m - 2,
    // each over its own radii, sharing the chord terms of every knot
    // between two pieces.
    auto prepare = [&](int m, SampleChords* chords) {
        for (int j = knots[m] + 1; j <= knots[m + 1]; ++j) {
            const double y = c - j;
            SampleChords& t = chords[j - knots[m] - 1];
            t.closest = ChordTerms(y, 0.0, y);
            double sum = 0.0;
            Chord outer = knotChord(y, 0);
            for (int k = 0; k + 1 < m; ++k) {
                Chord inner = knotChord(y, k + 1);
                sum += Between(radial[k], outer, inner);
                outer = inner;
            }
            t.outer = outer;
            t.own = m == 0 ? outer : knotChord(y, m);
            fixed[j - left] = sum;
        }
    };

    SampleChords* own = buffer;
    SampleChords* next = buffer + longest;
    prepare(0, own);
    values[0] = 0.0;
    for (int k = 0; k < n; ++k) {
        if (k + 1 < n)
            prepare(k + 1, next);
        Cubic fit;
        if (k < n - 1) {
            // Piece 0 vanishes with its slope at the boundary; a middle
            // piece passes through the previous piece's two knot values.
            // Either is fitted over its own segment and the next, extended
            // inward from knot k.
            Cubic base, phi, psi;
            if (k == 0) {
                double x0 = knots[0];
                phi.c[0] = x0 * x0;
                phi.c[1] = -2 * x0;
                phi.c[2] = 1;
                psi.c[0] = 2 * x0 * x0 * x0;
                psi.c[1] = -3 * x0 * x0;
                psi.c[3] = 1;
            } else {
                double a = knots[k - 1], b = knots[k];
                base = Line(a, values[k - 1], b, values[k]);
                phi = Quadratic(a, b);
                psi = CubicShape(a, b);
            }
            Cubic qBase = InRadius(base, c), qPhi = InRadius(phi, c), qPsi = InRadius(psi, c);
            double sff = 0, sss = 0, sfs = 0, sfe = 0, sse = 0;
            for (int j = knots[k] + 1; j <= knots[k + 2]; ++j) {
                const bool inOwn = j <= knots[k + 1];
                const SampleChords& t =
                    inOwn ? own[j - knots[k] - 1] : next[j - knots[k + 1] - 1];
                const Chord& out = inOwn ? t.own : t.outer;
                double e = data[j] - fixed[j - left] - Between(qBase, out, t.closest);
                double f = Between(qPhi, out, t.closest);
                double s = Between(qPsi, out, t.closest);
                sff += f * f;
                sss += s * s;
                sfs += f * s;
                sfe += f * e;
                sse += s * e;
            }
            double lambda, mu;
            SolveTwo(sff, sss, sfs, sfe, sse, &lambda, &mu);
            fit = base + lambda * phi + mu * psi;
        } else {
            // The last piece: flat at the axis, mu its only free
            // coefficient.
            double a = knots[n - 2], b = knots[n - 1], z = centre;
            Cubic line = Line(a, values[n - 2], b, values[n - 1]);
            double slope = line.c[1];
            double lambda0 = -slope / (2 * z - a - b);
            double beta = -(3 * z * z - (a * a + a * b + b * b)) / (2 * z - a - b);
            Cubic phi = Quadratic(a, b);
            Cubic fixedPart = line + lambda0 * phi;
            Cubic omega = CubicShape(a, b) + beta * phi;
            Cubic qFixed = InRadius(fixedPart, c), qOmega = InRadius(omega, c);
            double soo = 0, soe = 0;
            for (int j = knots[n - 1] + 1; j <= centre; ++j) {
                const SampleChords& t = own[j - knots[n - 1] - 1];
                double e = data[j] - fixed[j - left] - Between(qFixed, t.own, t.closest);
                double w = Between(qOmega, t.own, t.closest);
                soo += w * w;
                soe += w * e;
            }
            double mu = soe / soo;
            fit = fixedPart + mu * omega;
        }

        a0[k] = fit.c[0];
        a1[k] = fit.c[1];
        a2[k] = fit.c[2];
        a3[k] = fit.c[3];
        values[k + 1] = Eval(fit, knots[k + 1]);
        radial[k] = InRadius(fit, c);
        // The fixed piece over its own radii: down to the closest point on
        // its own segment, down to the next knot beyond it.
        const Cubic& q = radial[k];
        for (int j = knots[k] + 1; j <= knots[k + 1]; ++j) {
            const SampleChords& t = own[j - knots[k] - 1];
            fixed[j - left] += Between(q, t.own, t.closest);
        }
        if (k + 1 < n)
            for (int j = knots[k + 1] + 1; j <= knots[k + 2]; ++j) {
                const SampleChords& t = next[j - knots[k + 1] - 1];
                fixed[j - left] += Between(q, t.outer, t.own);
            }
        std::swap(own, next);
    }

    // The outputs; a knot sample belongs to the piece that starts there.
    int k = 0;
    for (int m = left; m <= centre; ++m) {
        while (k < n - 1 && m >= knots[k + 1])
            ++k;
        int i = m - left;
        reconstruction[i] = Eval(piece(k), m);
        deviation[i] = data[m] - transformation[i];
        *chi += deviation[i] * deviation[i];
        *curvature += CubicCurvature(a2[k], a3[k], m);
        if (m < centre) {
            int mirror = 2 * R - i;
            reconstruction[mirror] = reconstruction[i];
            transformation[mirror] = transformation[i];
            deviation[mirror] = deviation[i];
        }
    }

    release();
    return 0;
}

// ---- The Fourier method -----------------------------------------------------

namespace {

constexpr int kTablePieces = 256;
constexpr int kTableRow = 4 * kTablePieces;
constexpr double kDisk = 255.0;

// 2 * integral over t in [0, T] of cos(w sqrt(t^2 + eta^2)), composite
// Gauss-Legendre with 10 nodes on 32 panels: the integrand is smooth in t
// and has at most 20 periods on the disk.
double CosineChordIntegral(double w, double eta, double T)
{
    static const double node[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                   0.8650633666889845, 0.9739065285171717};
    static const double weight[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                     0.1494513491505806, 0.0666713443086881};
    const int panels = 32;
    double h = T / panels, sum = 0.0, e2 = eta * eta;
    for (int p = 0; p < panels; ++p) {
        double mid = (p + 0.5) * h, half = h / 2, part = 0.0;
        for (int i = 0; i < 5; ++i) {
            double d = half * node[i];
            double t1 = mid - d, t2 = mid + d;
            part += weight[i] * (std::cos(w * std::sqrt(t1 * t1 + e2)) +
                                 std::cos(w * std::sqrt(t2 * t2 + e2)));
        }
        sum += part * half;
    }
    return 2 * sum;
}

// The exact projection of basis function n at eta, the cosine part by
// quadrature: phi_n = 1 - (-1)^n cos(n pi rho / 255), phi_0 = 1.
double ExactProjection(int n, double eta)
{
    double T = eta < kDisk ? std::sqrt(kDisk * kDisk - eta * eta) : 0.0;
    double value = 2 * T;
    if (n > 0 && T > 0) {
        double sign = n % 2 ? -1.0 : 1.0;
        value -= sign * CosineChordIntegral(n * kPi / kDisk, eta, T);
    }
    return value;
}

// Rows built from the exact projections at the integers by the piecewise
// cubics of the 1D kernels; piece 255 stays 0.
std::vector<double> BuildTable()
{
    std::vector<double> table(size_t(kAbelMaxOrder + 1) * kTableRow, 0.0);
    double x[kTablePieces], v[kTablePieces];
    for (int j = 0; j < kTablePieces; ++j)
        x[j] = j;
    for (int n = 0; n <= kAbelMaxOrder; ++n) {
        for (int j = 0; j < kTablePieces; ++j)
            v[j] = ExactProjection(n, j);
        v[kTablePieces - 1] = 0.0;
        double* row = table.data() + size_t(n) * kTableRow;
        CubicInterpolationCoefficients(kTablePieces, x, v, row, row + kTablePieces,
                                       row + 2 * kTablePieces, row + 3 * kTablePieces, false);
        for (int i = 0; i < 4; ++i)
            row[i * kTablePieces + kTablePieces - 1] = 0.0;
    }
    return table;
}

} // namespace

const double* AbelProjectionTable()
{
    static const std::vector<double> table = BuildTable();
    return table.data();
}

double AbelProjection(int order, double eta)
{
    const double* row = AbelProjectionTable() + size_t(order) * kTableRow;
    int k = int(eta);
    if (k < 0)
        k = 0;
    if (k > kTablePieces - 1)
        k = kTablePieces - 1;
    return row[k] + eta * (row[kTablePieces + k] +
                           eta * (row[2 * kTablePieces + k] + eta * row[3 * kTablePieces + k]));
}

std::string AbelFourierOrdersCheck(int left, int centre, int minOrder, int maxOrder)
{
    const long long orders = (long long)maxOrder - minOrder + 1;
    const long long points = (long long)centre - left + 1;
    if (orders <= points)
        return std::string();
    char text[160];
    snprintf(text, sizeof text,
             "Too Many Orders for the Fourier Method: %lld Orders for %lld Independent Points",
             orders, points);
    return text;
}

int AbelFourierKernel(double* reconstruction, const double* data, int left, int centre,
                      int minOrder, int maxOrder, double* transformation, double* deviation,
                      double* chi, double* curvature)
{
    *chi = 0.0;
    *curvature = 0.0;
    int R = centre - left;
    int N = 2 * R + 1;
    int K = maxOrder - minOrder + 1;
    double** M = NewDoubleMatrix(K, K);
    double** B = NewDoubleMatrix(K, N);
    double* eta = NewDoubles(N);
    double* scaled = NewDoubles(N);
    double* rhs = NewDoubles(K);
    double* second = NewDoubles(N);
    auto release = [&] {
        DeleteDoubleMatrix(M);
        DeleteDoubleMatrix(B);
        DeleteDoubles(eta);
        DeleteDoubles(scaled);
        DeleteDoubles(rhs);
        DeleteDoubles(second);
    };
    if (!M || !B || !eta || !scaled || !rhs || !second) {
        release();
        return -1;
    }

    for (int m = 0; m < N; ++m) {
        eta[m] = std::fabs(double(R - m)) * kDisk / R;
        reconstruction[m] = 0.0;
        transformation[m] = 0.0;
    }
    for (int m = 0; m <= R; ++m)
        scaled[m] = scaled[2 * R - m] = kDisk * data[left + m] / R;

    // Positions m and 2R - m coincide, so the basis projections and the
    // reconstruction are evaluated on the left half and the centre, and
    // the sums take the left half twice.
    for (int i = 0; i < K; ++i) {
        for (int m = 0; m <= R; ++m)
            B[i][m] = AbelProjection(minOrder + i, eta[m]);
        for (int m = R + 1; m < N; ++m)
            B[i][m] = B[i][2 * R - m];
    }
    auto sum = [R](const double* u, const double* v) {
        double half = 0.0;
        for (int m = 0; m < R; ++m)
            half += u[m] * v[m];
        return 2 * half + u[R] * v[R];
    };
    for (int i = 0; i < K; ++i) {
        rhs[i] = sum(scaled, B[i]);
        for (int j = i; j < K; ++j)
            M[i][j] = M[j][i] = sum(B[j], B[i]);
    }
    if (LuSolve(M, rhs, K) == -1) {
        release();
        return -1;
    }

    // cos(o pi eta / 255) for the orders one after another by the
    // recurrence of the Chebyshev polynomials.
    const double step = R / kDisk;
    for (int m = 0; m <= R; ++m) {
        double c1 = std::cos(kPi * eta[m] / kDisk);
        double prev = 1.0, gamma = c1;  // orders o - 1 and o
        double rec = 0.0, acc = 0.0, trans = 0.0;
        for (int o = 0; o <= maxOrder; ++o) {
            if (o > 1) {
                double next = 2 * c1 * gamma - prev;
                prev = gamma;
                gamma = next;
            }
            if (o < minOrder)
                continue;
            double x = rhs[o - minOrder];
            if (o == 0) {
                rec += x;
            } else {
                double kappa = (o * kPi / R) * (o * kPi / R);
                if (o % 2) {
                    rec += (1 + gamma) * x;
                    acc += gamma * x * kappa;
                } else {
                    rec += (1 - gamma) * x;
                    acc -= gamma * x * kappa;
                }
            }
            trans += step * x * B[o - minOrder][m];
        }
        reconstruction[m] = reconstruction[2 * R - m] = rec;
        transformation[m] = transformation[2 * R - m] = trans;
        second[m] = second[2 * R - m] = acc;
    }

    for (int m = 0; m < N; ++m) {
        int source = m < R ? left + m : left + 2 * R - m;
        deviation[m] = data[source] - transformation[m];
        *chi += deviation[m] * deviation[m];
        *curvature += std::fabs(second[m]);
    }
    release();
    return 0;
}

int CheckIntcosHeader(FILE* file)
{
    char id[6];
    if (!file || fread(id, 1, sizeof id, file) != sizeof id || memcmp(id, "INTCOS", 6) != 0)
        return 0;
    int32_t orders = 0;
    if (fread(&orders, sizeof orders, 1, file) != 1)
        return 0;
    return orders == kAbelMaxOrder ? 1 : 0;
}
