#include "fieldkernels/branchcut.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "base/containers.h"
#include "base/numerics.h"
#include "base/shell.h"
#include "fieldkernels/residuepairing.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

namespace {

// 1 / (2 pi) to double precision: the fringe order between neighbours.
const double kInverseTurn = 0.15915494309189535;

// floor(d + 0.5) as an int; values far beyond a phase difference (a huge
// substitute for invalid values) are held where the sum still shows them
// as a huge charge without overflowing.
int Order(double d)
{
    const double limit = double(1 << 20);
    double k = std::floor(d + 0.5);
    return k > limit ? (1 << 20) : k < -limit ? -(1 << 20) : int(k);
}

} // namespace

int ResidueCharge(double d0, double d1, double d2, double d3)
{
    return Order(d0) + Order(d1) + Order(d2) + Order(d3);
}

void FindResidueLoops(const double* const* p, int w, int h, const unsigned char* userMask,
                      const unsigned char* borderMask, unsigned char** map, int counts[3])
{
    int& plus = counts[0];
    int& minus = counts[1];
    int& border = counts[2];
    plus = minus = border = 0;
    for (int y = 0; y + 1 < h; ++y) {
        const double* a = p[y];
        const double* b = p[y + 1];
        for (int x = 0; x + 1 < w; ++x) {
            const size_t k = size_t(y) * size_t(w) + size_t(x);
            const bool onBorder = GetMaskBit(borderMask, k);
            if (!onBorder && GetMaskBit(userMask, k))
                continue;  // inside the masked area: no loop to speak of
            if (!std::isfinite(a[x]) || !std::isfinite(a[x + 1]) || !std::isfinite(b[x + 1]) ||
                !std::isfinite(b[x])) {
                map[y][x] = RESIDUE_BORDER;
                ++border;
                continue;
            }
            int charge = ResidueCharge(a[x + 1] - a[x], b[x + 1] - a[x + 1], b[x] - b[x + 1],
                                       a[x] - b[x]);
            if (charge == 1) {
                map[y][x] = RESIDUE_PLUS;
                ++plus;
            } else if (charge == -1) {
                map[y][x] = RESIDUE_MINUS;
                ++minus;
            } else if (charge == 0) {
                if (onBorder) {
                    map[y][x] = RESIDUE_BORDER;
                    ++border;
                }
            } else if (charge > -10 && charge < 10) {
                ProtocolPrintf("\n Error in pixel[%d][%d]: d = %d", y, x, charge);
                map[y][x] = RESIDUE_BAD;
            }
        }
    }
    // The last column and row close no loop of their own; their border
    // pixels are still places where a cut may end.
    for (int y = 0; y < h; ++y)
        if (GetMaskBit(borderMask, size_t(y) * size_t(w) + size_t(w - 1))) {
            map[y][w - 1] = RESIDUE_BORDER;
            ++border;
        }
    for (int x = 0; x + 1 < w; ++x)
        if (GetMaskBit(borderMask, size_t(h - 1) * size_t(w) + size_t(x))) {
            map[h - 1][x] = RESIDUE_BORDER;
            ++border;
        }
}

bool FloodFillPhase(double** p, int w, int h, unsigned char* integrationMask,
                    unsigned char* visited, int x, int y, double startValue)
{
    // One entry per pixel: its index y * w + x (below 30000^2, which an int
    // holds) and its whole turns.  Every pixel enters at most once, because
    // its bit is set as it is queued.  The phase itself stays wrapped until
    // the fill is done, so that every step is taken between the two input
    // values, whatever the turns already gathered on the way.
    struct Entry {
        int index;
        int turns;
    };
    Entry** queue = nullptr;
    if (!tMatrix(queue, w, h))
        return false;
    Entry* q = queue[0];
    double* v = p[0];
    size_t head = 0, tail = 0;
    const size_t start = size_t(y) * size_t(w) + size_t(x);
    q[tail++] = {int(start), 0};
    SetMaskBit(integrationMask, start);
    SetMaskBit(visited, start);

    auto reach = [&](const Entry& from, size_t to) {
        if (GetMaskBit(integrationMask, to))
            return;
        // Scaled and subtracted as the residue search does it, so that a
        // difference of exactly pi falls on the same side here and there.
        const int order = Order(v[to] * kBranchCutTurnsPerRadian -
                                v[size_t(from.index)] * kBranchCutTurnsPerRadian);
        const long long turns = (long long)from.turns - order;
        SetMaskBit(integrationMask, to);
        SetMaskBit(visited, to);
        q[tail++] = {int(to), turns > INT_MAX ? INT_MAX : turns < INT_MIN ? INT_MIN : int(turns)};
    };
    while (head < tail) {
        const Entry c = q[head++];
        const size_t i = size_t(c.index);
        const size_t cy = i / size_t(w), cx = i - cy * size_t(w);
        if (cx + 1 < size_t(w))
            reach(c, i + 1);
        if (cy + 1 < size_t(h))
            reach(c, i + size_t(w));
        if (cx > 0)
            reach(c, i - 1);
        if (cy > 0)
            reach(c, i - size_t(w));
    }

    const double shift = startValue - v[start];
    for (size_t k = 0; k < tail; ++k) {
        double& value = v[size_t(q[k].index)];
        value = (value + kBranchCutTurn * q[k].turns) + shift;
    }
    tFreeMatrix(queue);
    return true;
}

bool FillCutPixels(double** r, const double* const* f, int w, int h,
                   const unsigned char* cutMask, double tolerance)
{
    const size_t n = size_t(w) * size_t(h);
    std::unique_ptr<unsigned char[]> done(new (std::nothrow) unsigned char[n]);
    if (!done)
        return false;
    for (size_t k = 0; k < n; ++k)
        done[k] = !GetMaskBit(cutMask, k);

    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {-1, 0}, {1, 1},
                                       {0, 1},   {1, 0},  {1, -1}, {-1, 1}};
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t k = size_t(y) * size_t(w) + size_t(x);
                if (done[k] || !std::isfinite(f[y][x]))
                    continue;
                for (const auto& o : kOffsets) {
                    const int nx = x + o[0], ny = y + o[1];
                    if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                        continue;
                    const double near = r[ny][nx];
                    if (!std::isfinite(near))
                        continue;
                    if (pass == 0 && GetMaskBit(cutMask, size_t(ny) * size_t(w) + size_t(nx)))
                        continue;
                    // The step from the neighbour is the wrapped difference
                    // of the inputs, counted in turns as the flood fill
                    // counts them: the neighbour's unwrapped value already
                    // carries the offset of its start value, and so does the
                    // pixel.  A difference near half a turn says nothing
                    // about the direction; another neighbour may.
                    double step = f[y][x] - f[ny][nx];
                    step += kBranchCutTurn * std::floor(-step * kInverseTurn + 0.5);
                    if (kBranchCutHalfTurn - std::fabs(step) > tolerance) {
                        r[y][x] = near + step;
                        done[k] = 1;
                        break;
                    }
                }
            }
    return true;
}

bool ClearMaskWhereSet(ByteArray& mask, const ByteField& field)
{
    if (mask.IsEmpty() || field.IsEmpty() || !mask.CoversSize(field.width, field.height))
        return false;
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            if (field.rows[y][x]) {
                const size_t k = size_t(y) * size_t(field.width) + size_t(x);
                mask.data[k >> 3] = static_cast<unsigned char>(mask.data[k >> 3] & ~(1u << (k & 7)));
            }
    return true;
}
