#include "processing/fft.h"

#include "processing/fftkernels.h"
#include "processing/vectorclones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 2.0 * kPi;

int Sign(int direction)
{
    return direction < 0 ? -1 : 1;
}

// Transforms of length n along the middle index of outer blocks of
// n x inner complex values (elements inner apart): batched on the pool of
// threads when there are enough of them and the work buffers can be had,
// else one by one.
void TransformAxis(double* z, size_t n, size_t inner, size_t outer, int sign)
{
    if (n < 2)
        return;
    size_t count = inner == 1 ? outer : inner;
    if (count >= BatchedFFT::kMinimumCount) {
        PooledFFT pooled(n, count);
        if (pooled.IsOk()) {
            if (inner == 1) {
                pooled.Transform(z, 1, n, outer, sign);
            } else {
                for (size_t o = 0; o < outer; ++o)
                    pooled.Transform(z + 2 * o * n * inner, inner, 1, inner, sign);
            }
            return;
        }
    }
    for (size_t o = 0; o < outer; ++o)
        for (size_t c = 0; c < inner; ++c)
            PlainComplexFFT(z + 2 * (o * n * inner + c), n, inner, sign);
}

// The step that turns the complex transform of a real field read as
// H x W/2 complex values into the transform of the real field (forward),
// or prepares the inverse.  Row j pairs with row H - j (row 0 with
// itself), column 2k with column W - 2k; the k = 0 column pairs with the
// Nyquist array.  Visit(j) works row j with its partner.  The pairs of
// distinct columns are disjoint, and the middle column (W/2, paired with
// itself) is worked on the visit of row j and again on that of row H - j;
// so the visits of rows j and H - j, in that order for j < H - j, are all
// that touches those two rows and their Nyquist values, and any order of
// the pairs gives the same result.  Rows j and H - j are last read, and
// last written, on the visit of the later of the two.
//
// A visit may also read its rows from one place and write them to another
// (SplitLines): the columns it reads of row j are 0, 1 and 2k, 2k + 1 for
// 0 < k <= W/4, those of its partner W - 2k, W - 2k + 1, and it writes
// the same ones.
struct SplitLines {
    const double* row;
    const double* mirror;
    // Where the middle column is read (the last k): the earlier visit of
    // the pair may have written it elsewhere.
    const double* rowMiddle;
    const double* mirrorMiddle;
    double* rowOut;
    double* mirrorOut;
};

class SpectrumSplit {
public:
    SpectrumSplit(double** rows, double* nyquist, size_t H, size_t W, int sign)
        : rows(rows), nyquist(nyquist), H(H), W(W), c2(-0.5 * sign)
    {
        // Twiddles exp(sign 2 pi i k / W) by the recurrence, anew for each
        // row.
        const double theta = sign * kTwoPi / double(W);
        const double half = sin(0.5 * theta);
        wpr = -2.0 * half * half;
        wpi = sin(theta);
    }

    size_t Partner(size_t j) const { return j ? H - j : 0; }

    // Row j and its partner in place.
    void Visit(size_t j) const
    {
        double* row = rows[j];
        double* mirror = rows[Partner(j)];
        Visit(j, {row, mirror, row, mirror, row, mirror});
    }

    void Visit(size_t j, const SplitLines& lines) const
    {
        const double c1 = 0.5;
        double* nyq = nyquist + 2 * Partner(j);
        const double* row = lines.row;
        double h1r = c1 * (row[0] + nyq[0]);
        double h1i = c1 * (row[1] - nyq[1]);
        double h2i = c2 * (row[0] - nyq[0]);
        double h2r = -c2 * (row[1] + nyq[1]);
        lines.rowOut[0] = h1r + h2r;
        lines.rowOut[1] = h1i + h2i;
        nyq[0] = h1r - h2r;
        nyq[1] = h2i - h1i;

        double wr = 1.0, wi = 0.0;
        auto column = [&](size_t k, const double* row, const double* mirror) {
            double wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
            size_t a = 2 * k;
            size_t b = W - 2 * k;
            double h1r = c1 * (row[a] + mirror[b]);
            double h1i = c1 * (row[a + 1] - mirror[b + 1]);
            double h2i = c2 * (row[a] - mirror[b]);
            double h2r = -c2 * (row[a + 1] + mirror[b + 1]);
            lines.rowOut[a] = h1r + wr * h2r - wi * h2i;
            lines.rowOut[a + 1] = h1i + wr * h2i + wi * h2r;
            lines.mirrorOut[b] = h1r - wr * h2r + wi * h2i;
            lines.mirrorOut[b + 1] = -h1i + wr * h2i + wi * h2r;
        };
        const size_t quarter = W / 4;
        for (size_t k = 1; k < quarter; ++k)
            column(k, lines.row, lines.mirror);
        if (quarter)
            column(quarter, lines.rowMiddle, lines.mirrorMiddle);
    }

private:
    double** rows;
    double* nyquist;
    size_t H, W;
    double c2, wpr, wpi;
};

// The row pairs of SpectrumSplit: pair p is row p with row H - p, for
// p = 0 .. H/2, rows 0 and H/2 being alone.  Pairs touch disjoint rows and
// Nyquist values, so they may go to different threads.
size_t RowPairs(size_t H)
{
    return H / 2 + 1;
}

bool IsSingleRow(size_t p, size_t H)
{
    return p == 0 || p == H - p;
}

// Pairs per block handed to a thread: a visit of a row is a few thousand
// operations.
const size_t kPairsPerBlock = 8;

size_t PairBlocks(size_t H)
{
    return (RowPairs(H) + kPairsPerBlock - 1) / kPairsPerBlock;
}

// The rows of the pairs of block b: rows [low, lowEnd), and their
// partners [mirrorLow, mirrorEnd) without rows 0 and H/2 (alone in their
// pairs).
struct BlockRows {
    size_t low, lowEnd, mirrorLow, mirrorEnd;
};

BlockRows RowsOfBlock(size_t b, size_t H)
{
    BlockRows r;
    r.low = b * kPairsPerBlock;
    r.lowEnd = std::min(r.low + kPairsPerBlock, RowPairs(H));
    r.mirrorLow = std::max(H - (r.lowEnd - 1), H / 2 + 1);
    r.mirrorEnd = std::max(std::min(H - r.low, H - 1) + 1, r.mirrorLow);
    return r;
}

// Pairs p of block b, for a loop body.
template <class F>
void ForPairsOfBlock(size_t b, size_t H, F visit)
{
    const BlockRows r = RowsOfBlock(b, H);
    for (size_t p = r.low; p < r.lowEnd; ++p)
        visit(p);
}

// The transforms along the rows of a block, held in one contiguous block
// of rows of n complex values (places as for BatchedFFT::Transform).
void TransformRowsOfBlock(BatchedFFT& batch, double** rows, const BlockRows& r, size_t n,
                          int sign, const ElementPlaces& from = ElementPlaces(),
                          const ElementPlaces& to = ElementPlaces())
{
    batch.Transform(rows[r.low], 1, n, r.lowEnd - r.low, sign, from, to);
    if (r.mirrorLow < r.mirrorEnd)
        batch.Transform(rows[r.mirrorLow], 1, n, r.mirrorEnd - r.mirrorLow, sign, from, to);
}

// The Nyquist array of the forward transform starts as the k = 0 column:
// here rows begin .. end - 1 of it.
void StartNyquist(double** rows, double* nyquist, size_t begin, size_t end)
{
    for (size_t j = begin; j < end; ++j) {
        nyquist[2 * j] = rows[j][0];
        nyquist[2 * j + 1] = rows[j][1];
    }
}

void StartNyquist(double** rows, double* nyquist, size_t h)
{
    StartNyquist(rows, nyquist, 0, h);
}

// The Nyquist start for the rows of a block.
void StartNyquistOfBlock(double** rows, double* nyquist, const BlockRows& r)
{
    StartNyquist(rows, nyquist, r.low, r.lowEnd);
    StartNyquist(rows, nyquist, r.mirrorLow, r.mirrorEnd);
}

// The split of the pairs of block b in place: row j before its partner
// H - j, as the split needs.
void SplitPairsOfBlock(const SpectrumSplit& split, size_t b, size_t H)
{
    ForPairsOfBlock(b, H, [&](size_t p) {
        split.Visit(p);
        if (!IsSingleRow(p, H))
            split.Visit(H - p);
    });
}

void SplitRealSpectrum(double** rows, double* nyquist, size_t H, size_t W, int sign)
{
    SpectrumSplit split(rows, nyquist, H, W, sign);
    // No work space: a slot per thread.
    ForBlocksOnPool(PairBlocks(H), PoolSlots(PairBlocks(H)),
                    [&](size_t b, size_t) { SplitPairsOfBlock(split, b, H); });
}

// The order in which the cosine transforms read a line of n values: the
// even-indexed values ascending, then the odd-indexed ones descending.
// Element m of the reordered line is element LineOrder(m, n) of the line.
inline size_t LineOrder(size_t m, size_t n)
{
    return m < n / 2 ? 2 * m : 2 * (n - 1 - m) + 1;
}

// The cosine and sine of pi k / 2n scaled by factor, for k = 0 .. n/2,
// as two tables in one block.
std::unique_ptr<double[]> QuarterTwiddles(size_t n, double factor)
{
    const size_t count = n / 2 + 1;
    std::unique_ptr<double[]> t(new (std::nothrow) double[2 * count]);
    if (t) {
        for (size_t k = 0; k < count; ++k) {
            double angle = 0.5 * kPi * double(k) / double(n);
            t[k] = factor * cos(angle);
            t[count + k] = factor * sin(angle);
        }
    }
    return t;
}

// The 2D cosine transform by one real 2D Fourier transform (Makhoul's
// method in two dimensions).  The field v, read in LineOrder along both
// axes, has the spectrum F (exponent +, as RealFFT2D); with
// a = pi k / 2W and b = pi l / 2H,
//   G(k, l) = exp(i a) (exp(i b) F(k, l) + exp(-i b) F(k, H - l))
// holds the cosine transform twice over: Y(k, l) = Re G / 2 and, for
// 0 < k < W/2, Y(W - k, l) = Im G / 2.  Rows l and H - l of G come from the
// same two rows of F (A = exp(i b) F(k, l), B = exp(-i b) F(k, H - l):
// G(k, l) = exp(i a) (A + B), G(k, H - l) = i exp(i a) (B - A)), which is
// why the rows are worked in those pairs, in both directions, each pair
// while the last step of the Fourier transform has it in the cache.  The
// reordering into LineOrder (and back) happens as the batched complex
// transforms copy their values in (and out).  Everything happens in the
// field itself: the work space is a few rows and the batches, so that no
// field-sized block has its pages mapped afresh on every call.

// Columns k and W - k of rows l and H - l from F, for 0 < k < W/2.  With
// paired false, only row l (l = 0 or H/2, where f2 is f1).  ca, sa:
// exp(i a) / 2.  The choices are template arguments, so that the loop has
// no branches and is taken many columns at a time.
template <bool paired>
FENK_VECTOR_CLONES void CosineFromSpectrum(const double* __restrict f1,
                                           const double* __restrict f2, double* __restrict y1,
                                           double* __restrict y2, const double* __restrict ca,
                                           const double* __restrict sa, double br, double bi,
                                           size_t W)
{
    for (size_t k = 1; k < W / 2; ++k) {
        const double fr1 = f1[2 * k], fi1 = f1[2 * k + 1];
        const double fr2 = f2[2 * k], fi2 = f2[2 * k + 1];
        const double ar = br * fr1 - bi * fi1, ai = br * fi1 + bi * fr1;
        const double Br = br * fr2 + bi * fi2, Bi = br * fi2 - bi * fr2;
        const double er = ca[k], ei = sa[k];
        const double sr = ar + Br, si = ai + Bi;
        y1[k] = er * sr - ei * si;
        y1[W - k] = er * si + ei * sr;
        if constexpr (paired) {
            // i exp(i a) (B - A)
            const double dr = Br - ar, di = Bi - ai;
            y2[k] = -(er * di + ei * dr);
            y2[W - k] = er * dr - ei * di;
        }
    }
}

// The way back, for 0 < k < W/2: F of rows l and H - l from columns k and
// W - k of the same rows of Y (see CosineTransform2DWork::Inverse).  With
// partner false, row H - l of Y is zero (l = 0); with two false, only
// row l is written (l = 0 or H/2).  ca, sa: exp(i a) / 2.
template <bool partner, bool two>
FENK_VECTOR_CLONES void SpectrumFromCosine(const double* __restrict y1,
                                           const double* __restrict y2, double* __restrict f1,
                                           double* __restrict f2, const double* __restrict ca,
                                           const double* __restrict sa, double br, double bi,
                                           size_t W)
{
    for (size_t k = 1; k < W / 2; ++k) {
        const double g1r = y1[k], g1i = y1[W - k];
        const double g2r = partner ? y2[k] : 0.0, g2i = partner ? y2[W - k] : 0.0;
        // exp(-i a) = 2 conj(ca + i sa)
        const double er = 2 * ca[k], ei = -2 * sa[k];
        const double pr = er * g1r - ei * g1i, pi = er * g1i + ei * g1r;
        // Q = -i exp(-i a) G(k, H - l)
        const double qr = er * g2i + ei * g2r, qi = ei * g2i - er * g2r;
        const double ar = 0.5 * (pr - qr), ai = 0.5 * (pi - qi);
        // F(k, l) = exp(-i b) A
        f1[2 * k] = br * ar + bi * ai;
        f1[2 * k + 1] = br * ai - bi * ar;
        if constexpr (two) {
            // F(k, H - l) = exp(i b) B
            const double Br = 0.5 * (pr + qr), Bi = 0.5 * (pi + qi);
            f2[2 * k] = br * Br - bi * Bi;
            f2[2 * k + 1] = br * Bi + bi * Br;
        }
    }
}

class CosineTransform2DWork {
public:
    CosineTransform2DWork(size_t h, size_t w)
        : H(h), W(w), rowBatch(w / 2, h), columnBatch(h, w / 2), slots(PoolSlots(PairBlocks(h)))
    {
        // The Nyquist column, the places in LineOrder along a row (w) and
        // down the columns (2 h), and for each thread two rows for a pair.
        nyquistSpace.reset(new (std::nothrow) double[2 * h]);
        pairSpace.reset(new (std::nothrow) double[2 * w * slots]);
        places.reset(new (std::nothrow) size_t[w + 2 * h]);
        // The 1/2 of Y = Re G / 2 goes into exp(i a).
        ta = QuarterTwiddles(w, 0.5);
        tb = QuarterTwiddles(h, 1.0);
        // A row of one complex value needs no transform.
        if (!nyquistSpace || !pairSpace || !places || !ta || !tb || (w > 2 && !rowBatch.IsOk()) ||
            !columnBatch.IsOk())
            return;
        ca = ta.get();
        sa = ca + w / 2 + 1;
        cb = tb.get();
        sb = cb + h / 2 + 1;
        size_t* p = places.get();
        for (size_t m = 0; m < w / 2; ++m) {
            p[m] = LineOrder(2 * m, w);
            p[w / 2 + m] = LineOrder(2 * m + 1, w);
        }
        alongRows = {p, p + w / 2};
        p += w;
        for (size_t m = 0; m < h; ++m) {
            p[m] = LineOrder(m, h) * w;
            p[h + m] = p[m] + 1;
        }
        downColumns = {p, p + h};
        nyquist = nyquistSpace.get();
    }

    bool IsOk() const { return nyquist != nullptr; }

    void Forward(double** field)
    {
        double* block = field[0];
        if (W > 2)
            rowBatch.Transform(block, 1, W / 2, H, 1, alongRows);
        columnBatch.Transform(block, W / 2, 1, W / 2, 1, downColumns);
        // Rows 0 and H/2 pair with themselves, row H - l with row l; each
        // pair is finished while the last step of the Fourier transform
        // has just had it in the cache.  The visits of a pair write F into
        // the work rows, the later one reading the middle column where the
        // earlier one wrote it; Y then goes into the field.
        StartNyquist(field, nyquist, H);
        SpectrumSplit split(field, nyquist, H, W, 1);
        ForBlocksOnPool(PairBlocks(H), slots, [&](size_t b, size_t slot) {
            double* first = pairSpace.get() + 2 * W * slot;
            double* second = first + W;
            ForPairsOfBlock(b, H, [&](size_t l) {
                if (IsSingleRow(l, H)) {
                    split.Visit(l, {field[l], field[l], field[l], field[l], first, first});
                } else {
                    double* row = field[l];
                    double* mirror = field[H - l];
                    split.Visit(l, {row, mirror, row, mirror, first, second});
                    split.Visit(H - l, {mirror, row, second, first, second, first});
                }
                FromSpectrum(field, l, first, second);
            });
        });
    }

    // The steps of Forward undone: G / 2 from Y (the 1/2 of the inverse
    // scale: RealFFT2D's inverse gives W H / 2, the cosine transform's
    // W H / 4): G(k, l) / 2 = Y(k, l) + i Y(W - k, l), where Y(W, l) = 0 and
    // Y(k, H) = 0; then P = exp(-i a) G(k, l), Q = -i exp(-i a) G(k, H - l),
    // A = (P - Q) / 2, B = (P + Q) / 2, and F from A and B; the inverse
    // transform, and the field in its order.
    void Inverse(double** field)
    {
        // ToSpectrum leaves F in the work rows; the visits of the pair
        // write into the field, the later one reading the middle column
        // where the earlier one wrote it.
        SpectrumSplit split(field, nyquist, H, W, -1);
        ForBlocksOnPool(PairBlocks(H), slots, [&](size_t b, size_t slot) {
            double* first = pairSpace.get() + 2 * W * slot;
            double* second = first + W;
            ForPairsOfBlock(b, H, [&](size_t l) {
                ToSpectrum(field, l, first, second);
                if (IsSingleRow(l, H)) {
                    split.Visit(l, {first, first, first, first, field[l], field[l]});
                } else {
                    double* row = field[l];
                    double* mirror = field[H - l];
                    split.Visit(l, {first, second, first, second, row, mirror});
                    split.Visit(H - l, {second, first, mirror, row, mirror, row});
                }
            });
        });
        double* block = field[0];
        columnBatch.Transform(block, W / 2, 1, W / 2, -1, ElementPlaces(), downColumns);
        if (W > 2)
            rowBatch.Transform(block, 1, W / 2, H, -1, ElementPlaces(), alongRows);
    }

private:
    // Rows l and H - l of Y in the field from those of F in the work rows
    // (row l in the first; row H - l, unless it is row l, in the second).
    void FromSpectrum(double** field, size_t l, const double* first, const double* second)
    {
        const size_t mirror = l ? H - l : 0;
        const bool paired = mirror != l;
        double* y1 = field[l];
        double* y2 = field[mirror];
        const double* f1 = first;
        const double* f2 = paired ? second : f1;
        const double br = cb[l], bi = sb[l];
        if (paired)
            CosineFromSpectrum<true>(f1, f2, y1, y2, ca, sa, br, bi, W);
        else
            CosineFromSpectrum<false>(f1, f2, y1, y2, ca, sa, br, bi, W);
        // k = 0 and k = W/2 (from the Nyquist column), where G gives only
        // Y(k, l).
        for (size_t k : {size_t(0), W / 2}) {
            const double* p1 = k ? nyquist + 2 * l : f1;
            const double* p2 = k ? nyquist + 2 * mirror : f2;
            const double ar = br * p1[0] - bi * p1[1], ai = br * p1[1] + bi * p1[0];
            const double Br = br * p2[0] + bi * p2[1], Bi = br * p2[1] - bi * p2[0];
            const double er = ca[k], ei = sa[k];
            y1[k] = er * (ar + Br) - ei * (ai + Bi);
            if (paired)
                y2[k] = -(er * (Bi - ai) + ei * (Br - ar));
        }
    }

    // Rows l and H - l of F in the work rows (as FromSpectrum reads them)
    // from those of Y in the field, before the inverse Fourier transform
    // reads them.
    void ToSpectrum(double** field, size_t l, double* first, double* second)
    {
        const size_t mirror = l ? H - l : 0;
        double* f1 = first;
        double* f2 = second;
        const double* y1 = field[l];
        const double* y2 = field[mirror];
        const double br = cb[l], bi = sb[l];
        if (mirror != l)
            SpectrumFromCosine<true, true>(y1, y2, f1, f2, ca, sa, br, bi, W);
        else if (l != 0)
            SpectrumFromCosine<true, false>(y1, y2, f1, f2, ca, sa, br, bi, W);
        else
            SpectrumFromCosine<false, false>(y1, y2, f1, f2, ca, sa, br, bi, W);
        // k = 0, where Y(W, l) = 0, and k = W/2, where Y(W - k, l) is
        // Y(k, l); F(W/2, l) goes to the Nyquist column.
        for (size_t k : {size_t(0), W / 2}) {
            const double g1r = y1[k], g1i = k ? y1[k] : 0.0;
            const double g2r = l ? y2[k] : 0.0, g2i = l && k ? y2[k] : 0.0;
            const double er = 2 * ca[k], ei = -2 * sa[k];
            const double pr = er * g1r - ei * g1i, pi = er * g1i + ei * g1r;
            const double qr = er * g2i + ei * g2r, qi = ei * g2i - er * g2r;
            const double ar = 0.5 * (pr - qr), ai = 0.5 * (pi - qi);
            const double Br = 0.5 * (pr + qr), Bi = 0.5 * (pi + qi);
            double* d1 = k ? nyquist + 2 * l : f1;
            d1[0] = br * ar + bi * ai;
            d1[1] = br * ai - bi * ar;
            if (mirror != l) {
                double* d2 = k ? nyquist + 2 * mirror : f2;
                d2[0] = br * Br - bi * Bi;
                d2[1] = br * Bi + bi * Br;
            }
        }
    }

    size_t H, W;
    PooledFFT rowBatch, columnBatch;
    // Work rows of the pairs: two rows for each slot of the loop.
    size_t slots;
    std::unique_ptr<double[]> nyquistSpace, pairSpace;
    std::unique_ptr<size_t[]> places;
    ElementPlaces alongRows, downColumns;
    std::unique_ptr<double[]> ta, tb;
    const double* ca = nullptr;
    const double* sa = nullptr;
    const double* cb = nullptr;
    const double* sb = nullptr;
    double* nyquist = nullptr;
};

} // namespace

bool IsPowerOfTwo(unsigned n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

bool IsRealFFT2DSize(unsigned W, unsigned H)
{
    // One column leaves no complex column to pack the halves into; one row
    // has no vertical frequencies for the spectrum masks to work on.
    return W >= 2 && H >= 2 && IsPowerOfTwo(W) && IsPowerOfTwo(H);
}

void ComplexFFT(double* data, unsigned n, int direction)
{
    if (!IsPowerOfTwo(n))
        return;
    PlainComplexFFT(data + 1, n, 1, Sign(direction));
}

void RealFFT(double* data, unsigned n, int direction)
{
    if (n < 2 || !IsPowerOfTwo(n))
        return;
    double* d = data;
    const int sign = Sign(direction);
    const double c1 = 0.5;
    double c2;
    double theta = kPi / double(n >> 1);
    if (sign == 1) {
        c2 = -0.5;
        ComplexFFT(data, n >> 1, 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    double wtemp = sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = sin(theta);
    double wr = 1.0 + wpr;
    double wi = wpi;
    const unsigned np3 = n + 3;
    for (unsigned i = 2; i <= (n >> 2); ++i) {
        unsigned i1 = i + i - 1, i2 = 1 + i1, i3 = np3 - i2, i4 = 1 + i3;
        double h1r = c1 * (d[i1] + d[i3]);
        double h1i = c1 * (d[i2] - d[i4]);
        double h2r = -c2 * (d[i2] + d[i4]);
        double h2i = c2 * (d[i1] - d[i3]);
        d[i1] = h1r + wr * h2r - wi * h2i;
        d[i2] = h1i + wr * h2i + wi * h2r;
        d[i3] = h1r - wr * h2r + wi * h2i;
        d[i4] = -h1i + wr * h2i + wi * h2r;
        wtemp = wr;
        wr = wtemp * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
    double first = d[1];
    if (sign == 1) {
        d[1] = first + d[2];
        d[2] = first - d[2];
    } else {
        d[1] = c1 * (first + d[2]);
        d[2] = c1 * (first - d[2]);
        ComplexFFT(data, n >> 1, -1);
    }
}

void CosineTransform(double* y, int n, int direction)
{
    if ((direction != 1 && direction != -1) || n < 2 || !IsPowerOfTwo(unsigned(n)))
        return;
    const double theta = 0.5 * kPi / n;
    double wr = 1.0, wi = 0.0;
    double wr1 = cos(theta), wi1 = sin(theta);
    const double wpr = -2.0 * wi1 * wi1;
    const double wpi = sin(2.0 * theta);
    double wtemp;
    if (direction == 1) {
        for (int i = 1; i <= n / 2; ++i) {
            double y1 = 0.5 * (y[i] + y[n - i + 1]);
            double y2 = wi1 * (y[i] - y[n - i + 1]);
            y[i] = y1 + y2;
            y[n - i + 1] = y1 - y2;
            wtemp = wr1;
            wr1 = wtemp * wpr - wi1 * wpi + wr1;
            wi1 = wi1 * wpr + wtemp * wpi + wi1;
        }
        RealFFT(y, unsigned(n), 1);
        for (int i = 3; i <= n; i += 2) {
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
            double y1 = y[i] * wr - y[i + 1] * wi;
            double y2 = y[i + 1] * wr + y[i] * wi;
            y[i] = y1;
            y[i + 1] = y2;
        }
        double sum = 0.5 * y[2];
        for (int i = n; i >= 2; i -= 2) {
            double previous = sum;
            sum += y[i];
            y[i] = previous;
        }
    } else {
        double last = y[n];
        for (int i = n; i >= 4; i -= 2)
            y[i] = y[i - 2] - y[i];
        y[2] = 2.0 * last;
        for (int i = 3; i <= n; i += 2) {
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
            double y1 = y[i] * wr + y[i + 1] * wi;
            double y2 = y[i + 1] * wr - y[i] * wi;
            y[i] = y1;
            y[i + 1] = y2;
        }
        RealFFT(y, unsigned(n), -1);
        for (int i = 1; i <= n / 2; ++i) {
            double y1 = y[i] + y[n - i + 1];
            double y2 = (0.5 / wi1) * (y[i] - y[n - i + 1]);
            y[i] = 0.5 * (y1 + y2);
            y[n - i + 1] = 0.5 * (y1 - y2);
            wtemp = wr1;
            wr1 = wtemp * wpr - wi1 * wpi + wr1;
            wi1 = wi1 * wpr + wtemp * wpi + wi1;
        }
    }
}

void RealFFT2D(double** rows, double* nyquist, unsigned H, unsigned W, int direction)
{
    if (!IsRealFFT2DSize(W, H))
        return;
    double* block = rows[0];
    const size_t h = H, columns = W / 2;
    const int sign = Sign(direction);
    // The transforms along the columns first: then the rows of a pair are
    // transformed and split in one visit while they are in the cache, one
    // pass over the field fewer than rows, columns and split one after the
    // other.  The order of the two 1D passes changes nothing but rounding.
    PooledFFT rowFFT(columns, h);
    if (!rowFFT.IsOk()) {
        // A row of one complex value, or no memory for the batches.
        if (sign == 1) {
            TransformAxis(block, columns, 1, h, 1);
            TransformAxis(block, h, columns, 1, 1);
            StartNyquist(rows, nyquist, h);
            SplitRealSpectrum(rows, nyquist, h, W, 1);
        } else {
            SplitRealSpectrum(rows, nyquist, h, W, -1);
            TransformAxis(block, h, columns, 1, -1);
            TransformAxis(block, columns, 1, h, -1);
        }
        return;
    }
    if (sign == 1)
        TransformAxis(block, h, columns, 1, 1);
    SpectrumSplit split(rows, nyquist, h, W, sign);
    ForBlocksOnPool(PairBlocks(h), rowFFT.Slots(), [&](size_t b, size_t slot) {
        const BlockRows r = RowsOfBlock(b, h);
        if (sign == 1) {
            TransformRowsOfBlock(rowFFT.Batch(slot), rows, r, columns, 1);
            StartNyquistOfBlock(rows, nyquist, r);
            SplitPairsOfBlock(split, b, h);
        } else {
            SplitPairsOfBlock(split, b, h);
            TransformRowsOfBlock(rowFFT.Batch(slot), rows, r, columns, -1);
        }
    });
    if (sign == -1)
        TransformAxis(block, h, columns, 1, -1);
}

bool CosineTransform2D(double** rows, unsigned H, unsigned W, int direction)
{
    if ((direction != 1 && direction != -1) || !IsRealFFT2DSize(W, H))
        return false;
    CosineTransform2DWork work(H, W);
    if (!work.IsOk())
        return false;
    if (direction == 1)
        work.Forward(rows);
    else
        work.Inverse(rows);
    return true;
}

void ComplexFFTND(double* data, const unsigned* dims, int ndim, int direction)
{
    const int sign = Sign(direction);
    size_t total = 1;
    // The array holds twice the product in doubles: that count must be
    // addressable too.
    for (int d = 1; d <= ndim; ++d) {
        if (!IsPowerOfTwo(dims[d]) || dims[d] > SIZE_MAX / 2 / total)
            return;
        total *= dims[d];
    }
    size_t inner = 1;
    for (int d = ndim; d >= 1; --d) {
        size_t n = dims[d];
        TransformAxis(data + 1, n, inner, total / (n * inner), sign);
        inner *= n;
    }
}
