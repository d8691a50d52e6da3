#include "processing/oned/abel.h"

#include "base/numerics.h"
#include "base/parallel.h"
#include "processing/vectorclones.h"
#include "processing/oned/onedkernels.h"

#include <algorithm>
#include <atomic>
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

// ---- The f-interpolation ----------------------------------------------------

namespace {

// What a fit over one sample needs of it: the projections there of the
// base line's two knot values (the line through them is linear in them)
// and the weights that turn the residual into the fit's two free
// coefficients, which solve its 2 x 2 normal equations once for all data.
struct FitWeights {
    double b1 = 0, b2 = 0;
    double lambda = 0, mu = 0;
};

// One sample of the profile: the chord terms at its closest point, at the
// outer knot of the piece fitted before the one over its segment (outer)
// and at the outer knot of its own segment (own), and the two fits that
// reach it: the piece of its own segment, and the piece before it, which
// is fitted over the next segment too.
struct SamplePlan {
    Chord closest, outer, own;
    FitWeights ownFit, nextFit;
};

// The chord to knot radius r ends on the circle of radius r.
Chord KnotChord(double y, double r)
{
    return ChordTerms(y, std::sqrt((r - y) * (r + y)), r);
}

// The straight lines through the knots a and b that are 1 at one of them
// and 0 at the other: the base line of values va and vb is va L1 + vb L2.
Cubic LineBasis(double a, double b, bool atA)
{
    return atA ? Line(a, 1.0, b, 0.0) : Line(a, 0.0, b, 1.0);
}

// Piece 0 vanishes with its slope at the boundary x0: its two shapes.
Cubic FirstQuadratic(double x0)
{
    Cubic p;
    p.c[0] = x0 * x0;
    p.c[1] = -2 * x0;
    p.c[2] = 1;
    return p;
}

Cubic FirstCubic(double x0)
{
    Cubic p;
    p.c[0] = 2 * x0 * x0 * x0;
    p.c[1] = -3 * x0 * x0;
    p.c[3] = 1;
    return p;
}

// The last piece is flat at the axis z: lambda = lambda0 + beta mu, with
// lambda0 = -slope / (2 z - a - b) of the base line.
double LastBeta(double a, double b, double z)
{
    return -(3 * z * z - (a * a + a * b + b * b)) / (2 * z - a - b);
}

} // namespace

struct AbelFInterpolationPlan {
    int R = 0, n = 0;
    // Positions are counted from left: knot k at knots[k], the axis at R.
    int* knots = nullptr;           // n + 1
    SamplePlan* samples = nullptr;  // sample s at s, 1 <= s <= R
    // The doubled chord differences over which a fixed piece projects on
    // a sample, per power (R + 1 each): of its own segment (own down to
    // closest), then of the next one (outer down to own).
    double* spans = nullptr;
    ~AbelFInterpolationPlan()
    {
        delete[] knots;
        delete[] samples;
        delete[] spans;
    }
};

void AbelPlanDelete::operator()(AbelFInterpolationPlan* plan) const
{
    delete plan;
}

namespace {

// The fit of piece k over the samples of its segment and, unless it is the
// last, of the next one: the projections of the base line's two knot
// values (L1, L2) and of the free shapes over the radii from the piece's
// outer knot down to each sample.  The last piece has one shape (psi).
void PlanFit(AbelFInterpolationPlan& plan, int k, const Cubic& L1, const Cubic& L2,
             const Cubic& phi, const Cubic& psi)
{
    const int* knots = plan.knots;
    const double c = plan.R;
    const bool last = k == plan.n - 1;
    const int end = last ? plan.R : knots[k + 2];
    const Cubic q1 = InRadius(L1, c), q2 = InRadius(L2, c), qPhi = InRadius(phi, c),
                qPsi = InRadius(psi, c);
    double sff = 0, sss = 0, sfs = 0;
    for (int s = knots[k] + 1; s <= end; ++s) {
        SamplePlan& t = plan.samples[s];
        const bool inOwn = s <= knots[k + 1];
        FitWeights& w = inOwn ? t.ownFit : t.nextFit;
        const Chord& out = inOwn ? t.own : t.outer;
        w.b1 = Between(q1, out, t.closest);
        w.b2 = Between(q2, out, t.closest);
        // The shapes' projections, until the sums are complete.
        w.lambda = last ? 0.0 : Between(qPhi, out, t.closest);
        w.mu = Between(qPsi, out, t.closest);
        sff += w.lambda * w.lambda;
        sss += w.mu * w.mu;
        sfs += w.lambda * w.mu;
    }
    // The least squares of the residual e by lambda phi + mu psi give
    // lambda = (sss sfe - sfs sse) / det and mu = (sff sse - sfs sfe) / det,
    // sums of e times these weights; the last piece mu = sse / sss.  A
    // vanishing determinant gives NaN or infinities, which such a fit's
    // chi carries.
    const double det = sff * sss - sfs * sfs;
    for (int s = knots[k] + 1; s <= end; ++s) {
        SamplePlan& t = plan.samples[s];
        FitWeights& w = s <= knots[k + 1] ? t.ownFit : t.nextFit;
        const double f = w.lambda, g = w.mu;
        if (last) {
            w.mu = g / sss;
        } else {
            w.lambda = (sss * f - sfs * g) / det;
            w.mu = (sff * g - sfs * f) / det;
        }
    }
}

// The projections of the pieces 0..pieces - 1 of G rows on one sample:
// radial holds per piece and power the rows' coefficients in the radius,
// differences per piece and power the doubled chord differences of the
// sample.
FENK_VECTOR_CLONES void SumPieceProjections(int pieces, size_t G, const double* __restrict radial,
                                            const double* __restrict differences,
                                            double* __restrict sum)
{
    for (size_t r = 0; r < G; ++r)
        sum[r] = 0.0;
    for (int j = 0; j < pieces; ++j) {
        const double* q = radial + 4 * size_t(j) * G;
        const double* d = differences + 4 * size_t(j);
        for (size_t r = 0; r < G; ++r)
            sum[r] += q[r] * d[0] + q[G + r] * d[1] + q[2 * G + r] * d[2] + q[3 * G + r] * d[3];
    }
}

// The projection of the piece q (in the radius) on the samples first..last
// over the spans given per power, stride apart.
FENK_VECTOR_CLONES void AddProjection(const Cubic& q, const double* __restrict spans,
                                      size_t stride, int first, int last,
                                      double* __restrict fixed)
{
    const double* d0 = spans;
    const double* d1 = spans + stride;
    const double* d2 = spans + 2 * stride;
    const double* d3 = spans + 3 * stride;
    const double q0 = q.c[0], q1 = q.c[1], q2 = q.c[2], q3 = q.c[3];
    for (int s = first; s <= last; ++s)
        fixed[s] += q0 * d0[s] + q1 * d1[s] + q2 * d2[s] + q3 * d3[s];
}

// Rows [0, count) of a group of profiles, fitted piece by piece in step so
// that the chord terms of the knots outside each sample's segment are made
// once for the group.  Every row's arithmetic is the same whatever group
// it is in.  0, or -1 when working memory cannot be had.
int FInterpolationGroup(const AbelFInterpolationPlan& plan, int count, const double* const* data,
                        int left, double* const* reconstruction, double* const* transformation,
                        double* const* deviation, double* chi, double* curvature)
{
    const int n = plan.n, R = plan.R;
    const int* knots = plan.knots;
    const SamplePlan* samples = plan.samples;
    const double c = R;
    const size_t N = size_t(n), G = size_t(count);
    // Per row its coefficients and knot values; per piece and power the
    // pieces in the radius, row after row (so that the rows of a sum go in
    // one stride); per knot the doubled chord differences of one sample.
    std::unique_ptr<double[]> coefficients(new (std::nothrow) double[4 * N * G]);
    std::unique_ptr<double[]> values(new (std::nothrow) double[(N + 1) * G]);
    std::unique_ptr<double[]> radial(new (std::nothrow) double[4 * N * G]);
    std::unique_ptr<double[]> differences(new (std::nothrow) double[4 * N]);
    std::unique_ptr<double[]> sums(new (std::nothrow) double[G]);
    if (!coefficients || !values || !radial || !differences || !sums)
        return -1;
    auto piece = [&](size_t r, int k) {
        Cubic p;
        for (int i = 0; i < 4; ++i)
            p.c[i] = coefficients[(r * N + size_t(k)) * 4 + size_t(i)];
        return p;
    };

    // The transformation holds, at sample s, the projections of the pieces
    // fixed so far; it ends as the projection of the whole model.  No
    // piece reaches the boundary, none before piece 1 the first two
    // segments.
    for (size_t r = 0; r < G; ++r) {
        for (int s = 0; s <= knots[2]; ++s)
            transformation[r][s] = 0.0;
        values[r * (N + 1)] = 0.0;
    }
    for (int k = 0; k < n; ++k) {
        // The next segment from the pieces 0..k - 1, each over its own
        // radii; the chord at knot k is the sample's outer one.
        if (k >= 1 && k + 1 < n) {
            for (int s = knots[k + 1] + 1; s <= knots[k + 2]; ++s) {
                const double y = c - s;
                Chord outer = KnotChord(y, c - knots[0]);
                for (int j = 0; j < k; ++j) {
                    Chord inner = j + 1 == k ? samples[s].outer : KnotChord(y, c - knots[j + 1]);
                    for (int i = 0; i < 4; ++i)
                        differences[4 * size_t(j) + size_t(i)] = 2 * (outer.v[i] - inner.v[i]);
                    outer = inner;
                }
                SumPieceProjections(k, G, radial.get(), differences.get(), sums.get());
                for (size_t r = 0; r < G; ++r)
                    transformation[r][s] = sums[r];
            }
        }

        for (size_t r = 0; r < G; ++r) {
            const double* d = data[r] + left;
            double* fixed = transformation[r];
            double* v = values.get() + r * (N + 1);
            Cubic fit;
            if (k < n - 1) {
                // Piece 0 vanishes with its slope at the boundary; a middle
                // piece passes through the previous piece's two knot
                // values.  Either is fitted over its own segment and the
                // next, extended inward from knot k.
                const double va = k ? v[k - 1] : 0.0, vb = k ? v[k] : 0.0;
                double lambda = 0, mu = 0;
                for (int s = knots[k] + 1; s <= knots[k + 2]; ++s) {
                    const FitWeights& w =
                        s <= knots[k + 1] ? samples[s].ownFit : samples[s].nextFit;
                    double e = d[s] - fixed[s] - (va * w.b1 + vb * w.b2);
                    lambda += w.lambda * e;
                    mu += w.mu * e;
                }
                if (k == 0) {
                    fit = lambda * FirstQuadratic(knots[0]) + mu * FirstCubic(knots[0]);
                } else {
                    double a = knots[k - 1], b = knots[k];
                    fit = Line(a, va, b, vb) + lambda * Quadratic(a, b) + mu * CubicShape(a, b);
                }
            } else {
                // The last piece: flat at the axis, mu its only free
                // coefficient.
                double a = knots[n - 2], b = knots[n - 1], z = c;
                double va = v[n - 2], vb = v[n - 1];
                double mu = 0;
                for (int s = knots[n - 1] + 1; s <= R; ++s) {
                    const FitWeights& w = samples[s].ownFit;
                    mu += w.mu * (d[s] - fixed[s] - (va * w.b1 + vb * w.b2));
                }
                Cubic line = Line(a, va, b, vb);
                double lambda0 = -line.c[1] / (2 * z - a - b);
                Cubic phi = Quadratic(a, b);
                fit = line + lambda0 * phi + mu * (CubicShape(a, b) + LastBeta(a, b, z) * phi);
            }
            for (int i = 0; i < 4; ++i)
                coefficients[(r * N + size_t(k)) * 4 + size_t(i)] = fit.c[i];
            v[k + 1] = Eval(fit, knots[k + 1]);
            const Cubic q = InRadius(fit, c);
            for (int i = 0; i < 4; ++i)
                radial[(4 * size_t(k) + size_t(i)) * G + r] = q.c[i];
            // The fixed piece over its own radii: down to the closest point
            // on its own segment, down to the next knot beyond it.
            AddProjection(q, plan.spans, size_t(R) + 1, knots[k] + 1, knots[k + 1], fixed);
            if (k + 1 < n)
                AddProjection(q, plan.spans + 4 * (size_t(R) + 1), size_t(R) + 1,
                              knots[k + 1] + 1, knots[k + 2], fixed);
        }
    }

    // The outputs; a knot sample belongs to the piece that starts there.
    for (size_t r = 0; r < G; ++r) {
        const double* d = data[r] + left;
        double* rec = reconstruction[r];
        double* trans = transformation[r];
        double* dev = deviation[r];
        double squares = 0.0, bend = 0.0;
        int k = 0;
        Cubic p = piece(r, 0);
        for (int m = 0; m <= R; ++m) {
            while (k < n - 1 && m >= knots[k + 1])
                p = piece(r, ++k);
            rec[m] = Eval(p, m);
            dev[m] = d[m] - trans[m];
            squares += dev[m] * dev[m];
            bend += CubicCurvature(p.c[2], p.c[3], m);
            if (m < R) {
                int mirror = 2 * R - m;
                rec[mirror] = rec[m];
                trans[mirror] = trans[m];
                dev[mirror] = dev[m];
            }
        }
        chi[r] = squares;
        curvature[r] = bend;
    }
    return 0;
}

} // namespace

AbelFInterpolationPlanPtr MakeAbelFInterpolationPlan(int R, int n)
{
    AbelFInterpolationPlanPtr plan(new (std::nothrow) AbelFInterpolationPlan);
    if (!plan)
        return nullptr;
    plan->R = R;
    plan->n = n;
    plan->knots = new (std::nothrow) int[size_t(n) + 1];
    plan->samples = new (std::nothrow) SamplePlan[size_t(R) + 1];
    plan->spans = new (std::nothrow) double[8 * (size_t(R) + 1)];
    if (!plan->knots || !plan->samples || !plan->spans)
        return nullptr;
    int* knots = plan->knots;
    for (int k = 0; k <= n; ++k)
        knots[k] = int((long long)k * R / n);
    const double c = R;
    for (int m = 0; m < n; ++m)
        for (int s = knots[m] + 1; s <= knots[m + 1]; ++s) {
            const double y = c - s;
            SamplePlan& t = plan->samples[s];
            t.closest = ChordTerms(y, 0.0, y);
            t.outer = KnotChord(y, c - knots[m == 0 ? 0 : m - 1]);
            t.own = m == 0 ? t.outer : KnotChord(y, c - knots[m]);
            for (int i = 0; i < 4; ++i) {
                plan->spans[size_t(i) * (size_t(R) + 1) + size_t(s)] =
                    2 * (t.own.v[i] - t.closest.v[i]);
                plan->spans[size_t(4 + i) * (size_t(R) + 1) + size_t(s)] =
                    2 * (t.outer.v[i] - t.own.v[i]);
            }
        }

    const Cubic none;
    PlanFit(*plan, 0, none, none, FirstQuadratic(knots[0]), FirstCubic(knots[0]));
    for (int k = 1; k < n - 1; ++k) {
        double a = knots[k - 1], b = knots[k];
        PlanFit(*plan, k, LineBasis(a, b, true), LineBasis(a, b, false), Quadratic(a, b),
                CubicShape(a, b));
    }
    // The last piece's fixed part L + lambda0 phi, with the slope of L
    // (vb - va) / (b - a), in its two knot values; its shape omega.
    double a = knots[n - 2], b = knots[n - 1], z = c;
    double h = 1.0 / ((b - a) * (2 * z - a - b));
    Cubic phi = Quadratic(a, b);
    PlanFit(*plan, n - 1, LineBasis(a, b, true) + h * phi, LineBasis(a, b, false) + -h * phi,
            Cubic(), CubicShape(a, b) + LastBeta(a, b, z) * phi);
    return plan;
}

bool AbelPlanFits(const AbelFInterpolationPlan& plan, int R, int n)
{
    return plan.R == R && plan.n == n;
}

int AbelFInterpolationPlanned(const AbelFInterpolationPlan& plan, double* reconstruction,
                              const double* data, int left, double* transformation,
                              double* deviation, double* chi, double* curvature)
{
    *chi = 0.0;
    *curvature = 0.0;
    return FInterpolationGroup(plan, 1, &data, left, &reconstruction, &transformation,
                               &deviation, chi, curvature);
}

int AbelFInterpolationKernel(double* reconstruction, const double* data, int left, int centre,
                             int n, double* transformation, double* deviation, double* chi,
                             double* curvature)
{
    *chi = 0.0;
    *curvature = 0.0;
    AbelFInterpolationPlanPtr plan = MakeAbelFInterpolationPlan(centre - left, n);
    if (!plan)
        return -1;
    return AbelFInterpolationPlanned(*plan, reconstruction, data, left, transformation,
                                     deviation, chi, curvature);
}

namespace {

// Rows per group of the f-interpolation: enough to share the chord terms
// of a sample widely, few enough that the groups spread over the threads.
constexpr int kFInterpolationGroup = 32;

} // namespace

int AbelFInterpolationRows(int rows, const double* const* data, int left, int centre, int n,
                           double* const* reconstruction, double* const* transformation,
                           double* const* deviation, double* chi, double* curvature)
{
    if (rows <= 0)
        return 0;
    AbelFInterpolationPlanPtr plan = MakeAbelFInterpolationPlan(centre - left, n);
    if (!plan)
        return -1;
    const int groups = (rows + kFInterpolationGroup - 1) / kFInterpolationGroup;
    std::atomic<bool> failed{false};
    ParallelFor(groups, [&](int begin, int end) {
        for (int g = begin; g < end; ++g) {
            int first = g * kFInterpolationGroup;
            int count = std::min(kFInterpolationGroup, rows - first);
            if (FInterpolationGroup(*plan, count, data + first, left, reconstruction + first,
                                    transformation + first, deviation + first, chi + first,
                                    curvature + first) != 0)
                failed = true;
        }
    });
    return failed ? -1 : 0;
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

struct AbelFourierPlan {
    int R = 0, minOrder = 0, maxOrder = 0, K = 0;
    double** lu = nullptr;  // the normal matrix's LU factors, K x K
    int* pivots = nullptr;
    // The table rows of the orders at the samples 0..R, order after order
    // (along) and sample after sample (across); the cosines of the
    // reconstruction, +-cos(o pi eta / 255) signed as the order adds them
    // (0 for order 0), order after order; the orders' (o pi / R)^2.
    double* along = nullptr;
    double* across = nullptr;
    double* cosine = nullptr;
    double kappa[kAbelMaxOrder + 1] = {};
    ~AbelFourierPlan()
    {
        DeleteDoubleMatrix(lu);
        delete[] pivots;
        delete[] along;
        delete[] across;
        delete[] cosine;
    }
};

void AbelPlanDelete::operator()(AbelFourierPlan* plan) const
{
    delete plan;
}

AbelFourierPlanPtr MakeAbelFourierPlan(int R, int minOrder, int maxOrder)
{
    AbelFourierPlanPtr plan(new (std::nothrow) AbelFourierPlan);
    if (!plan)
        return nullptr;
    const int K = maxOrder - minOrder + 1;
    const size_t span = size_t(R) + 1, cells = size_t(K) * span;
    plan->R = R;
    plan->minOrder = minOrder;
    plan->maxOrder = maxOrder;
    plan->K = K;
    plan->lu = NewDoubleMatrix(K, K);
    plan->pivots = new (std::nothrow) int[size_t(K)];
    plan->along = new (std::nothrow) double[cells];
    plan->across = new (std::nothrow) double[cells];
    plan->cosine = new (std::nothrow) double[cells];
    if (!plan->lu || !plan->pivots || !plan->along || !plan->across || !plan->cosine)
        return nullptr;

    // Positions m and 2R - m coincide, so the basis projections and the
    // reconstruction are evaluated on the left half and the centre, and
    // the sums take the left half twice.
    for (int i = 0; i < K; ++i) {
        double* row = plan->along + size_t(i) * span;
        for (int m = 0; m <= R; ++m) {
            row[m] = AbelProjection(minOrder + i, std::fabs(double(R - m)) * kDisk / R);
            plan->across[size_t(m) * size_t(K) + size_t(i)] = row[m];
        }
    }
    auto sum = [R](const double* u, const double* v) {
        double half = 0.0;
        for (int m = 0; m < R; ++m)
            half += u[m] * v[m];
        return 2 * half + u[R] * v[R];
    };
    double** M = plan->lu;
    for (int i = 0; i < K; ++i)
        for (int j = i; j < K; ++j)
            M[i][j] = M[j][i] = sum(plan->along + size_t(j) * span, plan->along + size_t(i) * span);
    double parity;
    if (LuDecompose(M, K, plan->pivots, &parity) == -1)
        return nullptr;

    // cos(o pi eta / 255) for the orders one after another by the
    // recurrence of the Chebyshev polynomials.
    for (int m = 0; m <= R; ++m) {
        double c1 = std::cos(kPi * (std::fabs(double(R - m)) * kDisk / R) / kDisk);
        double prev = 1.0, gamma = c1;  // orders o - 1 and o
        for (int o = 0; o <= maxOrder; ++o) {
            if (o > 1) {
                double next = 2 * c1 * gamma - prev;
                prev = gamma;
                gamma = next;
            }
            if (o >= minOrder)
                plan->cosine[size_t(o - minOrder) * span + size_t(m)] =
                    o == 0 ? 0.0 : o % 2 ? gamma : -gamma;
        }
    }
    for (int o = 1; o <= maxOrder; ++o)
        plan->kappa[o] = (o * kPi / R) * (o * kPi / R);
    return plan;
}

bool AbelPlanFits(const AbelFourierPlan& plan, int R, int minOrder, int maxOrder)
{
    return plan.R == R && plan.minOrder == minOrder && plan.maxOrder == maxOrder;
}

namespace {

// One profile with the plan; second holds R + 1 doubles of scratch.
FENK_VECTOR_CLONES void FourierRow(const AbelFourierPlan& plan, double* reconstruction, const double* data,
                int left, double* transformation, double* deviation, double* chi,
                double* curvature, double* second)
{
    const int R = plan.R, K = plan.K, N = 2 * R + 1;
    const size_t span = size_t(R) + 1;
    *chi = 0.0;
    *curvature = 0.0;

    // The right-hand sides: the data scaled to the disk of radius 255
    // against every order's row, all orders in one pass over the samples.
    double rhs[kAbelMaxOrder + 1], half[kAbelMaxOrder + 1];
    for (int i = 0; i < K; ++i)
        half[i] = 0.0;
    for (int m = 0; m < R; ++m) {
        const double s = kDisk * data[left + m] / R;
        const double* b = plan.across + size_t(m) * size_t(K);
        for (int i = 0; i < K; ++i)
            half[i] += s * b[i];
    }
    const double sR = kDisk * data[left + R] / R;
    for (int i = 0; i < K; ++i)
        rhs[i] = 2 * half[i] + sR * plan.across[size_t(R) * size_t(K) + size_t(i)];
    LuBackSubstitute(plan.lu, K, plan.pivots, rhs);

    // The reconstruction (odd orders add x (1 + cos), even ones x (1 - cos),
    // order 0 x), its negated second derivative in the radius and the
    // re-projection, order after order.
    for (int m = 0; m <= R; ++m)
        reconstruction[m] = transformation[m] = second[m] = 0.0;
    const double step = R / kDisk;
    for (int i = 0; i < K; ++i) {
        const int o = plan.minOrder + i;
        const double x = rhs[i], sx = step * x, kappa = plan.kappa[o];
        const double* g = plan.cosine + size_t(i) * span;
        const double* b = plan.along + size_t(i) * span;
        for (int m = 0; m <= R; ++m) {
            reconstruction[m] += (1 + g[m]) * x;
            transformation[m] += sx * b[m];
        }
        if (o > 0)
            for (int m = 0; m <= R; ++m)
                second[m] += g[m] * x * kappa;
    }
    for (int m = 0; m < R; ++m) {
        reconstruction[2 * R - m] = reconstruction[m];
        transformation[2 * R - m] = transformation[m];
    }

    for (int m = 0; m < N; ++m) {
        int folded = m <= R ? m : 2 * R - m;
        deviation[m] = data[left + folded] - transformation[m];
        *chi += deviation[m] * deviation[m];
        *curvature += std::fabs(second[folded]);
    }
}

} // namespace

int AbelFourierPlanned(const AbelFourierPlan& plan, double* reconstruction, const double* data,
                       int left, double* transformation, double* deviation, double* chi,
                       double* curvature)
{
    *chi = 0.0;
    *curvature = 0.0;
    std::unique_ptr<double[]> second(new (std::nothrow) double[size_t(plan.R) + 1]);
    if (!second)
        return -1;
    FourierRow(plan, reconstruction, data, left, transformation, deviation, chi, curvature,
               second.get());
    return 0;
}

int AbelFourierKernel(double* reconstruction, const double* data, int left, int centre,
                      int minOrder, int maxOrder, double* transformation, double* deviation,
                      double* chi, double* curvature)
{
    *chi = 0.0;
    *curvature = 0.0;
    AbelFourierPlanPtr plan = MakeAbelFourierPlan(centre - left, minOrder, maxOrder);
    if (!plan)
        return -1;
    return AbelFourierPlanned(*plan, reconstruction, data, left, transformation, deviation, chi,
                              curvature);
}

int AbelFourierRows(int rows, const double* const* data, int left, int centre, int minOrder,
                    int maxOrder, double* const* reconstruction, double* const* transformation,
                    double* const* deviation, double* chi, double* curvature)
{
    if (rows <= 0)
        return 0;
    AbelFourierPlanPtr plan = MakeAbelFourierPlan(centre - left, minOrder, maxOrder);
    if (!plan)
        return -1;
    std::atomic<bool> failed{false};
    ParallelFor(
        rows,
        [&](int begin, int end) {
            std::unique_ptr<double[]> second(new (std::nothrow) double[size_t(plan->R) + 1]);
            if (!second) {
                failed = true;
                return;
            }
            for (int r = begin; r < end; ++r)
                FourierRow(*plan, reconstruction[r], data[r], left, transformation[r],
                           deviation[r], &chi[r], &curvature[r], second.get());
        },
        8);
    return failed ? -1 : 0;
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
