// Selective smoothing, local contrast enhancement and the substitution of
// invalid values by the median or the mean of their neighbours.
#include "processing/filterframe.h"
#include "processing/filters.h"

#include "base/floatingpoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

using namespace filterframe;

namespace {

// The range of the non-NaN values of the part (infinities included), or
// NaN when there is none.
double RangeOf(double** rows, const Part& part)
{
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int r = part.y; r < part.y + part.h; ++r)
        for (int i = part.x; i < part.x + part.w; ++i) {
            double v = rows[r][i];
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    return lo <= hi ? hi - lo : theInvalidValue;
}

// The frame of the two substitution filters: a finite pixel is copied, a
// non-finite one takes substitute(values, count) of the finite window
// values when there are at least minValid (and at least one) of them,
// and otherwise stays as it was (an infinity stays that infinity).
template <class Substitute>
int SubstituteInvalid(const FilterArgs<double>& a, Substitute&& substitute)
{
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    const size_t n = size_t(a.wx) * size_t(a.wy);
    // Each band gathers its window values in a buffer of its own.
    auto newBuffer = [n] { return std::unique_ptr<double[]>(new (std::nothrow) double[n]); };
    const int hx = a.wx / 2, hy = a.wy / 2;
    const size_t least = size_t(std::max(a.minValid, 1));
    auto row = [&](std::unique_ptr<double[]>& buffer, int sy, double* out, bool) {
        double* values = buffer.get();
        for (int i = 0; i < part.w; ++i) {
            const int cx = part.x + i;
            const double centre = a.rows[sy][cx];
            out[i] = centre;
            if (IsValid(centre))
                continue;
            size_t count = 0;
            for (int r = sy - hy; r <= sy + hy; ++r) {
                const double* s = a.rows[r] + cx - hx;
                for (int c = 0; c < a.wx; ++c)
                    if (IsValid(s[c]))
                        values[count++] = s[c];
            }
            if (count >= least)
                out[i] = substitute(values, count);
        }
    };
    return NormalisedDoubles(a, RunWith(a, part, a.repeat, newBuffer, row));
}

} // namespace

int SubstituteInvalidMedian(FilterArgs<double> a)
{
    return SubstituteInvalid(a, [](double* values, size_t count) {
        // Selection, not a sort: the middle value, and for an even count
        // the largest value below it.
        double* mid = values + count / 2;
        std::nth_element(values, mid, values + count);
        if (count % 2 == 1)
            return *mid;
        return 0.5 * (*std::max_element(values, mid) + *mid);
    });
}

int SubstituteInvalidMean(FilterArgs<double> a)
{
    return SubstituteInvalid(a, [](double* values, size_t count) {
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i)
            sum += values[i];
        return sum / double(count);
    });
}

int SelectiveSmoothingDouble(FilterArgs<double> a)
{
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    const double limit = a.relative == 1 ? a.limit * RangeOf(a.rows, part) : a.limit;
    const int hx = a.wx / 2, hy = a.wy / 2;
    // The weight of a neighbour: one over its distance from the centre.
    std::unique_ptr<double[]> weights(new (std::nothrow) double[size_t(a.wx) * size_t(a.wy)]);
    if (!weights)
        return -1;
    double* next = weights.get();
    for (int dy = -hy; dy <= hy; ++dy)
        for (int dx = -hx; dx <= hx; ++dx)
            *next++ = dx == 0 && dy == 0 ? 0.0 : 1.0 / std::sqrt(double(dx) * dx + double(dy) * dy);
    return RunOnce(a, part, [&](int sy, double* out) {
        for (int i = 0; i < part.w; ++i) {
            const int cx = part.x + i;
            const double p = a.rows[sy][cx];
            double weight = 1.5, sum = 1.5 * p;
            bool keep = false;
            const double* wgt = weights.get();
            for (int dy = -hy; dy <= hy && !keep; ++dy) {
                const double* s = a.rows[sy + dy] + cx - hx;
                for (int c = 0; c < a.wx; ++c, ++wgt) {
                    if (c == hx && dy == 0)
                        continue;
                    if (fabs(s[c] - p) < limit) {
                        weight += *wgt;
                        sum += *wgt * s[c];
                    } else if (a.strict == 1) {
                        keep = true;
                        break;
                    }
                }
            }
            out[i] = keep ? p : sum / weight;
        }
    });
}

int LocalEnhancementByte(FilterArgs<unsigned char> a)
{
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    const int hx = a.wx / 2, hy = a.wy / 2;
    const int64_t n = int64_t(a.wx) * a.wy;
    // The mean grey value of the filtered area with its half-window rim.
    int64_t total = 0;
    for (int r = part.y - hy; r < part.y + part.h + hy; ++r)
        for (int i = part.x - hx; i < part.x + part.w + hx; ++i)
            total += a.rows[r][i];
    const double mean = double(total) / (double(part.h + a.wy - 1) * double(part.w + a.wx - 1));
    return RunOnce(a, part, [&](int sy, unsigned char* out) {
        for (int i = 0; i < part.w; ++i) {
            const int cx = part.x + i;
            int64_t sum = 0;
            for (int r = sy - hy; r <= sy + hy; ++r)
                for (int c = cx - hx; c <= cx + hx; ++c)
                    sum += a.rows[r][c];
            const int64_t m = sum / n;
            int64_t variance = 0;
            for (int r = sy - hy; r <= sy + hy; ++r)
                for (int c = cx - hx; c <= cx + hx; ++c)
                    variance += (a.rows[r][c] - m) * (a.rows[r][c] - m);
            const unsigned char g = a.rows[sy][cx];
            if (variance == 0) {
                out[i] = g;
                continue;
            }
            const double sd = std::sqrt(double(variance) / double(n - 1));
            const double v = double(g - m) * a.factor * mean / sd + double(m);
            out[i] = !(v > 0.0) ? 0 : v >= 255.0 ? 255 : (unsigned char)v;
        }
    });
}
