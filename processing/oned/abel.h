// Abel inversion kernels: the check of Abel integral data, the
// f-interpolation (piecewise cubics fitted from the outer boundary inwards)
// and the Fourier method (cosine expansion fitted by least squares).
//
// Positions are sample indices: left is the outer boundary, centre the
// sample on the axis, R = centre - left.  The kernels read data[left ..
// centre] only and write results of 2 R + 1 values, symmetric about the
// middle (result index i stands for sample left + i).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// 0 for acceptable data, -2 when the data are not mirror-symmetric about
// the centre (a mirror sample beyond length counts as not symmetric; a pair
// holding a NaN counts as equal), -4 when values[left] is not zero, -3 when
// fewer than 41 samples take part.  Tested in this order.
// 0 <= left <= centre < length.
int CheckAbelData(const double* values, int length, int left, int centre);

// Twice the integral of q0 + q1 r + q2 r^2 + q3 r^3 along the line at
// distance y >= 0 from the axis, from its closest point to the point at
// distance s along it, up to a constant that cancels in differences.
double CubicChordIntegral(double y, double s, double q0, double q1, double q2, double q3);

// The projection of the piecewise model (piece k a cubic in the sample
// index on knots[k] .. knots[k + 1], knots[n] the centre) on the line
// through sample position x.
double PiecewiseCubicProjection(double x, const int* knots, int n, const double* a0,
                                const double* a1, const double* a2, const double* a3);

// |2 a2 + 6 a3 x|.
double CubicCurvature(double a2, double a3, double x);

// n cubic pieces fitted one after another from the outer boundary in.
// chi is the sum of squared deviations over left .. centre, curvature the
// sum of |p''| there.  0, or -1 when working memory cannot be had; the
// work memory grows with R and n, never with R n.  2 <= n <= centre - left.
int AbelFInterpolationKernel(double* reconstruction, const double* data, int left, int centre,
                             int n, double* transformation, double* deviation, double* chi,
                             double* curvature);

// The projections of the cosine basis functions of orders 0..40 on a disk
// of radius 255: 41 rows, each four arrays c0, c1, c2, c3 of 256 doubles
// (piece k covers [k, k + 1) as c0 + c1 eta + c2 eta^2 + c3 eta^3).  Built
// once at first use.
const double* AbelProjectionTable();
constexpr int kAbelMaxOrder = 40;
// Row order of the table at 0 <= eta <= 255.
double AbelProjection(int order, double eta);

// The Fourier method fits one coefficient per order to the centre - left
// + 1 independent samples of a profile (the other half is their mirror
// image).  With more orders than samples the fit is underdetermined: it
// passes through the data with a vanishing chi and swings far from them
// in between.  Empty when the orders minOrder..maxOrder fit the profile,
// else the message that refuses them: the entries and the analysis check
// with it, and so does any dialog that asks for orders.
std::string AbelFourierOrdersCheck(int left, int centre, int minOrder, int maxOrder);

// The cosine expansion of orders minOrder..maxOrder fitted to the data;
// chi and curvature run over all 2 R + 1 result points.  0, or -1 when
// working memory cannot be had.  0 <= minOrder <= maxOrder <= 40, R >= 1.
int AbelFourierKernel(double* reconstruction, const double* data, int left, int centre,
                      int minOrder, int maxOrder, double* transformation, double* deviation,
                      double* chi, double* curvature);

// 1 when the stream starts with "INTCOS" followed by the order count 40 as
// a 32-bit integer in host byte order (the header of a stored projection
// table), else 0; a short stream is 0.
int CheckIntcosHeader(FILE* file);

// ---- Many profiles of one geometry ----------------------------------------
// An image inverted row by row, or a batch of profiles with one left and
// centre, repeats for every profile the work that depends only on R =
// centre - left and the orders or the count of pieces.  A plan holds that
// work, done once; the kernels above are a plan and one profile.
//
// The Fourier plan: the table rows at the sample positions, the normal
// matrix's LU factors and the cosines of the reconstruction, K (R + 1)
// values each.  The f-interpolation plan: the knots, and per sample its
// chord terms at its closest point and its two knots and, for the one or
// two pieces fitted over it, the projections of the base line's two knot
// values and the weights that turn the residual into the piece's two free
// coefficients (the 2 x 2 normal equations solved once).  Neither grows
// with R times the orders or pieces: the projections of the pieces fixed
// before a sample's segment, which need the chord terms of every outer
// knot, are made per group of rows (see AbelFInterpolationRows).

struct AbelFourierPlan;
struct AbelFInterpolationPlan;
struct AbelPlanDelete {
    void operator()(AbelFourierPlan* plan) const;
    void operator()(AbelFInterpolationPlan* plan) const;
};
using AbelFourierPlanPtr = std::unique_ptr<AbelFourierPlan, AbelPlanDelete>;
using AbelFInterpolationPlanPtr = std::unique_ptr<AbelFInterpolationPlan, AbelPlanDelete>;

// Null when memory cannot be had.  R >= 1, 0 <= minOrder <= maxOrder <= 40.
AbelFourierPlanPtr MakeAbelFourierPlan(int R, int minOrder, int maxOrder);
// Null when memory cannot be had.  2 <= n <= R.
AbelFInterpolationPlanPtr MakeAbelFInterpolationPlan(int R, int n);

// Whether the plan was made for this geometry.
bool AbelPlanFits(const AbelFourierPlan& plan, int R, int minOrder, int maxOrder);
bool AbelPlanFits(const AbelFInterpolationPlan& plan, int R, int n);

// The kernels with a plan that fits centre - left and the orders or count:
// the same results as the kernels, 0, or -1 when working memory cannot be
// had.
int AbelFourierPlanned(const AbelFourierPlan& plan, double* reconstruction, const double* data,
                       int left, double* transformation, double* deviation, double* chi,
                       double* curvature);
int AbelFInterpolationPlanned(const AbelFInterpolationPlan& plan, double* reconstruction,
                              const double* data, int left, double* transformation,
                              double* deviation, double* chi, double* curvature);

// Many profiles (the rows of an image), each read at data[row][left ..
// centre] and written to the row's three results of 2 R + 1 values and its
// chi and curvature, exactly as the kernels would write them, on the pool
// of threads with one plan.  0, or -1 when working memory cannot be had
// (rows may then be left unwritten).
int AbelFourierRows(int rows, const double* const* data, int left, int centre, int minOrder,
                    int maxOrder, double* const* reconstruction, double* const* transformation,
                    double* const* deviation, double* chi, double* curvature);
// The rows go in groups that share the chord terms of the pieces fixed
// before each sample: the square roots and logarithms are made once per
// group, and each row of it only multiplies and adds.
int AbelFInterpolationRows(int rows, const double* const* data, int left, int centre, int n,
                           double* const* reconstruction, double* const* transformation,
                           double* const* deviation, double* chi, double* curvature);
