// The median family: the square windows of 3 and 5 through comparator
// networks, larger byte windows through running histograms, larger int
// and double windows through the ranks of their keys within tiles, and
// the valid, selective and adaptive medians of
// doubles on a sorted window that slides along each row.
//
// Ranking doubles: every value maps to a 64-bit key whose integer order
// is the order of the values, with a NaN whose sign bit is set below -inf
// (the lowest value of every window) and a NaN whose sign bit is clear
// above +inf (the invalid value, counted apart).  The source itself is
// never marked, so genuine +-DBL_MAX values and infinities keep their
// meaning, and a source filtered once is left exactly as it was.
#include "processing/doubles8.h"
#include "processing/filterframe.h"
#include "processing/filters.h"
#include "processing/mediannetworks.h"
#include "processing/vectorclones.h"

#include "base/floatingpoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

using namespace filterframe;

namespace {

// ---- Keys ------------------------------------------------------------------------

struct DoubleKeys {
    using Key = int64_t;
    static Key Of(double v)
    {
        int64_t bits;
        memcpy(&bits, &v, sizeof bits);
        return bits ^ ((bits >> 63) & INT64_MAX);
    }
    static void Row(const double* values, Key* keys, size_t n);
    static bool IsPlain(const double* values, size_t n);
    static double Value(Key key)
    {
        int64_t bits = key ^ ((key >> 63) & INT64_MAX);
        double v;
        memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Keys above this one are NaNs with the sign bit clear.
    static Key High() { return Of(HUGE_VAL); }
};

struct IntKeys {
    using Key = int;
    static Key Of(int v) { return v; }
    static Key High() { return INT_MAX; }
    static void Row(const int* values, Key* keys, size_t n) { memcpy(keys, values, n * sizeof(Key)); }
    static bool IsPlain(const int*, size_t) { return true; }
};

// The keys of a row of values, many at a time.
FENK_VECTOR_CLONES
void DoubleKeyRow(const double* __restrict values, int64_t* __restrict keys, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        keys[i] = DoubleKeys::Of(values[i]);
}

void DoubleKeys::Row(const double* values, Key* keys, size_t n)
{
    DoubleKeyRow(values, keys, n);
}

// True when no value is a NaN or a negative zero: then the values order as
// their keys do, and equal values are equal bit for bit.
FENK_VECTOR_CLONES
bool PlainDoubleRow(const double* __restrict values, size_t n)
{
    int64_t special = 0;
    for (size_t i = 0; i < n; ++i) {
        int64_t bits;
        memcpy(&bits, &values[i], sizeof bits);
        special |= int64_t(values[i] != values[i]) | int64_t(bits == INT64_MIN);
    }
    return special == 0;
}

bool DoubleKeys::IsPlain(const double* values, size_t n)
{
    return PlainDoubleRow(values, n);
}

// A value as the arithmetic of the selective and adaptive medians sees
// it: a NaN counts as the extreme finite value of its sign.
double Extreme(double v)
{
    return std::isnan(v) ? (std::signbit(v) ? -DBL_MAX : DBL_MAX) : v;
}

// ---- Sorting networks ----------------------------------------------------------------

// Batcher's odd-even merge sort of n <= 32 keys as a list of
// compare-exchange pairs (the first index receives the smaller key): the
// network of the next power of two without the pairs that reach beyond
// n, which would only ever meet keys above everything.  Its fixed
// sequence runs without the mispredicted branches that sorting a few
// random keys costs.
struct SortingNetwork {
    static const int kMaxKeys = 32;
    static const int kMaxPairs = 191;  // Batcher's network of 32 keys
    unsigned char first[kMaxPairs];
    unsigned char second[kMaxPairs];
    int count = 0;

    explicit SortingNetwork(int n)
    {
        int size = 1;
        while (size < n)
            size *= 2;
        if (n <= kMaxKeys)
            AddMergeSort(0, size - 1, n);
    }

private:
    void Add(int i, int j, int n)
    {
        if (j < n) {
            first[count] = (unsigned char)i;
            second[count] = (unsigned char)j;
            ++count;
        }
    }
    void AddMerge(int lo, int hi, int r, int n)
    {
        int step = 2 * r;
        if (step < hi - lo) {
            AddMerge(lo, hi, step, n);
            AddMerge(lo + r, hi, step, n);
            for (int i = lo + r; i < hi - r; i += step)
                Add(i, i + r, n);
        } else {
            Add(lo, lo + r, n);
        }
    }
    void AddMergeSort(int lo, int hi, int n)
    {
        if (hi - lo < 1)
            return;
        int mid = lo + (hi - lo) / 2;
        AddMergeSort(lo, mid, n);
        AddMergeSort(mid + 1, hi, n);
        AddMerge(lo, hi, 1, n);
    }
};

// The forms of Min and Max are the ones the vector units' minimum and
// maximum of doubles compute, so that the networks on doubles (which see
// no NaNs) take one instruction for each.
template <class Key>
struct KeyOps {
    static Key Min(Key a, Key b) { return a < b ? a : b; }
    static Key Max(Key a, Key b) { return b < a ? a : b; }
    static void Order(Key& a, Key& b)
    {
        Key low = Min(a, b);
        b = Max(a, b);
        a = low;
    }
};

// ---- Comparator networks for 3x3 and 5x5 ---------------------------------------------

using Byte = unsigned char;

// The loops below run over whole rows with the network in the loop body;
// the restrict-qualified rows tell the compiler that nothing overlaps, so
// that it can take many pixels per instruction.  They serve bytes as they
// are and ints and doubles as their keys.
template <class V>
FENK_VECTOR_CLONES void SortColumns3(const V* __restrict r0, const V* __restrict r1,
                                     const V* __restrict r2, V* __restrict c0, V* __restrict c1,
                                     V* __restrict c2, size_t n)
{
    for (size_t x = 0; x < n; ++x) {
        V a = r0[x], b = r1[x], c = r2[x];
        mediannetworks::SortColumn3<KeyOps<V>>(a, b, c);
        c0[x] = a;
        c1[x] = b;
        c2[x] = c;
    }
}

template <class V>
FENK_VECTOR_CLONES void Medians3(const V* __restrict c0, const V* __restrict c1,
                                 const V* __restrict c2, V* __restrict out, int n)
{
    for (int x = 0; x < n; ++x) {
        const V v[9] = {c0[x], c1[x], c2[x], c0[x + 1], c1[x + 1],
                        c2[x + 1], c0[x + 2], c1[x + 2], c2[x + 2]};
        out[x] = mediannetworks::MedianOfSortedColumns3<KeyOps<V>>(v);
    }
}

template <class V>
FENK_VECTOR_CLONES void SortColumns5(const V* __restrict r0, const V* __restrict r1,
                                     const V* __restrict r2, const V* __restrict r3,
                                     const V* __restrict r4, V* __restrict c0, V* __restrict c1,
                                     V* __restrict c2, V* __restrict c3, V* __restrict c4, size_t n)
{
    for (size_t x = 0; x < n; ++x) {
        V a = r0[x], b = r1[x], c = r2[x], d = r3[x], e = r4[x];
        mediannetworks::SortColumn5<KeyOps<V>>(a, b, c, d, e);
        c0[x] = a;
        c1[x] = b;
        c2[x] = c;
        c3[x] = d;
        c4[x] = e;
    }
}

template <class V>
FENK_VECTOR_CLONES void Medians5(const V* __restrict c0, const V* __restrict c1,
                                 const V* __restrict c2, const V* __restrict c3,
                                 const V* __restrict c4, V* __restrict out, int n)
{
    for (int x = 0; x < n; ++x) {
        V v[25];
        for (int j = 0; j < 5; ++j) {
            v[5 * j] = c0[x + j];
            v[5 * j + 1] = c1[x + j];
            v[5 * j + 2] = c2[x + j];
            v[5 * j + 3] = c3[x + j];
            v[5 * j + 4] = c4[x + j];
        }
        out[x] = mediannetworks::MedianOfSortedColumns5<KeyOps<V>>(v);
    }
}

// One row of k x k medians (k = 3 or 5): the window's rows r[0 .. k-1]
// (columns values each) sorted column by column into sorted (k rows of
// columns values), then the median of every window of k sorted columns
// into out (n = columns - k + 1 values).
template <class V>
void SortNetworkColumns(const V* const* r, V* sorted, int k, size_t columns, size_t stride)
{
    V* c[5];
    for (int i = 0; i < k; ++i)
        c[i] = sorted + size_t(i) * stride;
    if (k == 3)
        SortColumns3(r[0], r[1], r[2], c[0], c[1], c[2], columns);
    else
        SortColumns5(r[0], r[1], r[2], r[3], r[4], c[0], c[1], c[2], c[3], c[4], columns);
}

template <class V>
void MedianNetworkRows(const V* const* r, V* sorted, V* out, int k, size_t columns, size_t stride,
                       int n)
{
    SortNetworkColumns(r, sorted, k, columns, stride);
    const V* c = sorted;
    if (k == 3)
        Medians3(c, c + stride, c + 2 * stride, out, n);
    else
        Medians5(c, c + stride, c + 2 * stride, c + 3 * stride, c + 4 * stride, out, n);
}

// ---- 3x3 of doubles in one pass --------------------------------------------------------

// Doubles8 hold the columns or medians of eight neighbouring pixels.
// Minimum and maximum have the forms of KeyOps, which the vector units
// compute in one instruction.  Helpers take the vectors by reference:
// passed by value they would change the calling convention between the
// clones for the wider units.
inline void MinInto(Doubles8& a, const Doubles8& b)
{
    a = a < b ? a : b;
}

inline void MaxInto(Doubles8& a, const Doubles8& b)
{
    a = b < a ? a : b;
}

inline void Order8(Doubles8& a, Doubles8& b)
{
    Doubles8 low = a;
    MinInto(low, b);
    MaxInto(b, a);
    a = low;
}

// a becomes the median of a, b and c.
inline void Median8(Doubles8& a, const Doubles8& b, const Doubles8& c)
{
    Doubles8 high = b;
    Order8(a, high);
    MinInto(high, c);
    MaxInto(a, high);
}

// What tells whether values read are plain (no NaNs, no negative zeros):
// the largest magnitude of their bits, above that of infinity only for a
// NaN, and the smallest bits, INT64_MIN only for a negative zero.
struct PlainCheck {
    Int64s8 largest = {};
    Int64s8 smallest = {};

    void Add(const Doubles8& v)
    {
        const Int64s8 bits = (Int64s8)v;
        const Int64s8 magnitude = bits & INT64_MAX;
        largest = largest < magnitude ? magnitude : largest;
        smallest = bits < smallest ? bits : smallest;
    }

    bool IsPlain() const
    {
        const int64_t infinity = 0x7ff0000000000000;
        bool plain = true;
        for (int i = 0; i < 8; ++i)
            plain = plain && largest[i] <= infinity && smallest[i] != INT64_MIN;
        return plain;
    }
};

inline void LoadColumns8(Doubles8& lo, Doubles8& mid, Doubles8& hi, PlainCheck& check,
                         const double* r0, const double* r1, const double* r2)
{
    Load8(lo, r0);
    Load8(mid, r1);
    Load8(hi, r2);
    check.Add(lo);
    check.Add(mid);
    check.Add(hi);
    Order8(lo, mid);
    Order8(mid, hi);
    Order8(lo, mid);
}

// The 3x3 medians of the rows r0, r1, r2 (n + 2 columns each) into out
// (n values), eight pixels at a time, where the values are plain (no NaNs,
// no negative zeros: they order as their keys): the sorted columns of the
// next eight pixels are formed in registers, and the columns one and two
// to the right are taken from them by shuffles rather than stored and read
// back, so that nothing but the rows is read, once, and nothing but the
// medians written.  Returns how many medians it made (a multiple of 8,
// the rest is left to MedianNetworkRows), or -1 when a value it read is
// not plain (then out holds nothing of use).
FENK_VECTOR_CLONES
int PlainDoubleMedians3(const double* __restrict r0, const double* __restrict r1,
                        const double* __restrict r2, double* __restrict out, int n)
{
    // The last block reads the columns x + 8 .. x + 15, which must lie
    // within the n + 2 columns.
    if (n < 14)
        return 0;
    PlainCheck check;
    Doubles8 lo, mid, hi;
    LoadColumns8(lo, mid, hi, check, r0, r1, r2);
    int x = 0;
    for (; x + 14 <= n; x += 8) {
        Doubles8 nlo, nmid, nhi;
        // r0 and r1 were read for the rows above and are at hand; r2 comes
        // from memory, which the processor's own prefetch does not bring
        // early enough for this loop: ask for it 4 kB ahead (an address
        // past the row is harmless, a prefetch never faults).
        __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(r2 + x) + 4096));
        LoadColumns8(nlo, nmid, nhi, check, r0 + x + 8, r1 + x + 8, r2 + x + 8);
        // The largest low, the median of the middles and the smallest high
        // of the columns x, x + 1, x + 2 for each of the eight pixels.
        Doubles8 low = lo, middle = mid, high = hi;
        MaxInto(low, __builtin_shufflevector(lo, nlo, 1, 2, 3, 4, 5, 6, 7, 8));
        MaxInto(low, __builtin_shufflevector(lo, nlo, 2, 3, 4, 5, 6, 7, 8, 9));
        Median8(middle, __builtin_shufflevector(mid, nmid, 1, 2, 3, 4, 5, 6, 7, 8),
                __builtin_shufflevector(mid, nmid, 2, 3, 4, 5, 6, 7, 8, 9));
        MinInto(high, __builtin_shufflevector(hi, nhi, 1, 2, 3, 4, 5, 6, 7, 8));
        MinInto(high, __builtin_shufflevector(hi, nhi, 2, 3, 4, 5, 6, 7, 8, 9));
        Median8(low, middle, high);
        memcpy(out + x, &low, sizeof low);
        lo = nlo;
        mid = nmid;
        hi = nhi;
    }
    return check.IsPlain() ? x : -1;
}

// One row of 3x3 medians of doubles (columns values in each of the rows
// r[0 .. 2]) into out (n values) where every value of the rows is plain;
// false, with out of no use, where one is not.  sorted is room for
// MedianNetworkRows.
bool PlainDoubleMedianRow3(const double* const* r, double* out, size_t columns, int n,
                           double* sorted, size_t stride)
{
    const int done = PlainDoubleMedians3(r[0], r[1], r[2], out, n);
    if (done < 0)
        return false;
    const double* rest[3];
    for (int i = 0; i < 3; ++i) {
        rest[i] = r[i] + done;
        if (!DoubleKeys::IsPlain(rest[i], columns - size_t(done)))
            return false;
    }
    MedianNetworkRows(rest, sorted, out + done, 3, columns - size_t(done), stride, n - done);
    return true;
}

// ---- The sliding sorted window ---------------------------------------------------

// The keys of a wx x wy window in ascending order.  Moving the window one
// column to the right removes the sorted keys of the column that leaves
// and merges in those of the column that enters, one linear pass instead
// of a sort per pixel.  The sorted columns of the window are kept in a
// ring so that each column is sorted once per row.
template <class Keys>
class SortedWindow {
public:
    using Key = typename Keys::Key;

    SortedWindow(int wx, int wy)
        : wx_(size_t(wx)), wy_(size_t(wy)), n_(size_t(wx) * size_t(wy))
    {
        size_t count = 2 * n_ + (wx_ + 1) * wy_;
        buffer_ = new (std::nothrow) Key[count];
        if (buffer_) {
            sorted_ = buffer_;
            spare_ = buffer_ + n_;
            ring_ = buffer_ + 2 * n_;
        }
    }
    ~SortedWindow() { delete[] buffer_; }
    SortedWindow(const SortedWindow&) = delete;
    SortedWindow& operator=(const SortedWindow&) = delete;

    bool IsOk() const { return buffer_ != nullptr; }

    // The window with its top left corner at (left, top).
    template <class T>
    void Start(T** rows, int top, int left)
    {
        for (size_t j = 0; j < wx_; ++j)
            LoadColumn(ring_ + j * wy_, rows, top, left + int(j));
        head_ = 0;
        memcpy(sorted_, ring_, n_ * sizeof(Key));
        std::sort(sorted_, sorted_ + n_);
        high_ = 0;
        for (size_t i = n_; i > 0 && sorted_[i - 1] > Keys::High(); --i)
            ++high_;
    }

    // One column to the right: column entering is the new right edge.
    template <class T>
    void Slide(T** rows, int top, int entering)
    {
        const Key* gone = ring_ + head_ * wy_;
        size_t slot = (head_ + wx_) % (wx_ + 1);
        Key* come = ring_ + slot * wy_;
        LoadColumn(come, rows, top, entering);
        high_ += HighIn(come) - HighIn(gone);

        const Key* s = sorted_;
        Key* u = spare_;
        size_t j = 0, k = 0;
        for (size_t i = 0; i < n_; ++i) {
            const Key v = s[i];
            if (j < wy_ && v == gone[j]) {
                ++j;
                continue;
            }
            while (k < wy_ && come[k] < v)
                *u++ = come[k++];
            *u++ = v;
        }
        while (k < wy_)
            *u++ = come[k++];
        std::swap(sorted_, spare_);
        head_ = (head_ + 1) % (wx_ + 1);
    }

    const Key* Sorted() const { return sorted_; }
    size_t Count() const { return n_; }
    // How many keys lie above Keys::High() (NaNs with the sign bit clear).
    size_t High() const { return high_; }

private:
    template <class T>
    void LoadColumn(Key* column, T** rows, int top, int x)
    {
        for (size_t r = 0; r < wy_; ++r)
            column[r] = Keys::Of(rows[top + int(r)][x]);
        if (wy_ <= size_t(SortingNetwork::kMaxKeys)) {
            for (int i = 0; i < network_.count; ++i)
                KeyOps<Key>::Order(column[network_.first[i]], column[network_.second[i]]);
        } else {
            std::sort(column, column + wy_);
        }
    }

    size_t HighIn(const Key* column) const
    {
        size_t count = 0;
        for (size_t i = wy_; i > 0 && column[i - 1] > Keys::High(); --i)
            ++count;
        return count;
    }

    size_t wx_, wy_, n_;
    Key* buffer_ = nullptr;
    Key* sorted_ = nullptr;
    Key* spare_ = nullptr;
    Key* ring_ = nullptr;
    size_t head_ = 0;
    size_t high_ = 0;
    SortingNetwork network_{int(wy_)};
};

// The median of large windows by ranks within tiles.  The keys of a tile
// of the source (the windows of up to kTile x kTile pixels) are sorted
// once; every key is then known by its place in that order, ties in the
// order of the pixels, so that no two pixels share a place.  A window is
// a set of places, kept as a bit set with a count for every block of
// kBlockBits places: moving the window one pixel to the right clears the
// bits of the column that leaves and sets those of the column that
// enters, and the median is the set bit with n / 2 set bits below it,
// found through the block counts.  Neither step depends on the values,
// so that nothing mispredicts as the values vary, and the sort costs a
// few steps per key, each key serving the many windows that hold it.
// Keys above Keys::High() (NaNs with the sign bit clear) sort last; the
// window holds one when it holds a place at or above the first of them.
template <class Keys>
class TileMedians {
public:
    using Key = typename Keys::Key;
    static const int kTile = 64;

    TileMedians(int wx, int wy) : wx_(wx), wy_(wy)
    {
        const size_t n = size_t(kTile + wx - 1) * size_t(kTile + wy - 1);
        // Places are 32-bit.
        if (n > UINT32_MAX)
            return;
        const size_t blocks = (n + kBlockBits - 1) / kBlockBits;
        ordered_.reset(new (std::nothrow) uint64_t[2 * n]);
        pixels_.reset(new (std::nothrow) uint32_t[2 * n]);
        places_.reset(new (std::nothrow) uint32_t[n]);
        sorted_.reset(new (std::nothrow) Key[n]);
        bits_.reset(new (std::nothrow) uint64_t[blocks * kBlockWords]);
        counts_.reset(new (std::nothrow) int[blocks + 1]);
        ok_ = ordered_ && pixels_ && places_ && sorted_ && bits_ && counts_;
    }

    bool IsOk() const { return ok_; }

    // The medians of the tw x th pixels whose windows have their top left
    // corners at (left .. left + tw - 1, top .. top + th - 1): pixel (i, j)
    // into out(j)[i] as result(median key, invalid).
    template <class T, class Out, class Result>
    void Tile(T* const* rows, int left, int top, int tw, int th, Out&& out, Result&& result)
    {
        const int columns = tw + wx_ - 1;
        height_ = th + wy_ - 1;
        const size_t n = size_t(columns) * size_t(height_);
        // The keys column by column, so that a window's column is a run of
        // consecutive places.
        uint64_t* ordered = ordered_.get();
        for (int r = 0; r < height_; ++r) {
            const T* row = rows[top + r] + left;
            for (int c = 0; c < columns; ++c)
                ordered[size_t(c) * size_t(height_) + size_t(r)] = Ordered(Keys::Of(row[c]));
        }
        Sort(n);
        // Sort leaves the pixel of each place in pixels_.
        const uint32_t* pixels = pixels_.get();
        uint32_t* places = places_.get();
        Key* sorted = sorted_.get();
        size_t high = n;
        for (size_t p = 0; p < n; ++p) {
            places[pixels[p]] = uint32_t(p);
            sorted[p] = KeyOf(ordered[p]);
        }
        while (high > 0 && sorted[high - 1] > Keys::High())
            --high;
        high_ = uint32_t(high);

        const size_t blocks = (n + kBlockBits - 1) / kBlockBits;
        const int rank = int(size_t(wx_) * size_t(wy_) / 2);
        for (int j = 0; j < th; ++j) {
            std::fill(bits_.get(), bits_.get() + blocks * kBlockWords, uint64_t(0));
            std::fill(counts_.get(), counts_.get() + blocks, 0);
            // A sentinel block that no rank passes.
            counts_[blocks] = INT_MAX;
            highCount_ = 0;
            for (int c = 0; c < wx_; ++c)
                Change<true>(c, j);
            auto* o = out(j);
            for (int i = 0;; ++i) {
                o[i] = result(sorted[Select(rank)], highCount_ > 0);
                if (i + 1 == tw)
                    break;
                Change<false>(i, j);
                Change<true>(i + wx_, j);
            }
        }
    }

private:
    static const int kBlockWords = 8;
    static const int kBlockBits = 64 * kBlockWords;

    static uint64_t Ordered(Key key) { return uint64_t(int64_t(key)) ^ (uint64_t(1) << 63); }
    static Key KeyOf(uint64_t ordered) { return Key(int64_t(ordered ^ (uint64_t(1) << 63))); }

    // ordered_[0 .. n) in ascending order, ties in their order, with the
    // index each came from in pixels_: a radix sort by bytes, leaving out
    // the bytes that all keys share.
    void Sort(size_t n)
    {
        uint64_t* keys = ordered_.get();
        uint64_t* spareKeys = keys + n;
        uint32_t* pixels = pixels_.get();
        uint32_t* sparePixels = pixels + n;
        for (size_t i = 0; i < n; ++i)
            pixels[i] = uint32_t(i);
        uint32_t counts[8][256] = {};
        for (size_t i = 0; i < n; ++i) {
            const uint64_t k = keys[i];
            for (int b = 0; b < 8; ++b)
                ++counts[b][(k >> (8 * b)) & 255];
        }
        bool moved = false;
        for (int b = 0; b < 8; ++b) {
            uint32_t* count = counts[b];
            if (count[(keys[0] >> (8 * b)) & 255] == n)
                continue;
            uint32_t start = 0;
            for (int d = 0; d < 256; ++d) {
                const uint32_t c = count[d];
                count[d] = start;
                start += c;
            }
            for (size_t i = 0; i < n; ++i) {
                const uint32_t to = count[(keys[i] >> (8 * b)) & 255]++;
                spareKeys[to] = keys[i];
                sparePixels[to] = pixels[i];
            }
            std::swap(keys, spareKeys);
            std::swap(pixels, sparePixels);
            moved = !moved;
        }
        if (moved) {
            memcpy(spareKeys, keys, n * sizeof(uint64_t));
            memcpy(sparePixels, pixels, n * sizeof(uint32_t));
        }
    }

    // The places of column c of the window of tile row j set (enter) or
    // cleared.
    template <bool enter>
    void Change(int c, int j)
    {
        const uint32_t* p = places_.get() + size_t(c) * size_t(height_) + size_t(j);
        uint64_t* bits = bits_.get();
        int* counts = counts_.get();
        const uint32_t high = high_;
        int highCount = highCount_;
        for (int r = 0; r < wy_; ++r) {
            const uint32_t place = p[r];
            const uint64_t bit = uint64_t(1) << (place & 63);
            if (enter) {
                bits[place >> 6] |= bit;
                ++counts[place / kBlockBits];
                highCount += int(place >= high);
            } else {
                bits[place >> 6] &= ~bit;
                --counts[place / kBlockBits];
                highCount -= int(place >= high);
            }
        }
        highCount_ = highCount;
    }

    // The place of the window with rank places of the window below it.
    size_t Select(int rank) const
    {
        const int* counts = counts_.get();
        const uint64_t* bits = bits_.get();
        int need = rank;
        size_t block = 0;
        while (need >= counts[block])
            need -= counts[block++];
        size_t w = block * kBlockWords;
        for (;; ++w) {
            const int c = __builtin_popcountll(bits[w]);
            if (need < c)
                break;
            need -= c;
        }
        uint64_t word = bits[w];
        for (; need > 0; --need)
            word &= word - 1;
        return w * 64 + size_t(__builtin_ctzll(word));
    }

    int wx_, wy_;
    int height_ = 0;
    bool ok_ = false;
    std::unique_ptr<uint64_t[]> ordered_;  // the keys as unsigned, in order after Sort
    std::unique_ptr<uint32_t[]> pixels_;   // the pixel of each place
    std::unique_ptr<uint32_t[]> places_;   // the place of each pixel
    std::unique_ptr<Key[]> sorted_;        // the key of each place
    std::unique_ptr<uint64_t[]> bits_;     // the window's places
    std::unique_ptr<int[]> counts_;        // the window's places per block
    uint32_t high_ = 0;                    // the first place above Keys::High()
    int highCount_ = 0;                    // the window's places from high_ on
};

// A new T(args...) whose buffers were all granted, else null.
template <class T, class... Args>
std::unique_ptr<T> NewIfOk(Args... args)
{
    std::unique_ptr<T> made(new (std::nothrow) T(args...));
    if (made && !made->IsOk())
        made.reset();
    return made;
}

// The plain median of windows too large for the networks, by
// TileMedians: result(median key, invalid) gives each pixel.  A band of
// rows is made as tiles of up to kTile rows from its first row; the
// medians do not depend on where a tile begins.
template <class Keys, class T, class Result>
int TileMedianFilter(const FilterArgs<T>& a, const Part& part, Result&& result)
{
    using Tiles = TileMedians<Keys>;
    const int wx = a.wx, wy = a.wy;
    const int hx = wx / 2, hy = wy / 2;
    auto newTiles = [wx, wy] { return NewIfOk<Tiles>(wx, wy); };
    auto band = [&](std::unique_ptr<Tiles>& tiles, int first, int count, auto outRow, auto) {
        for (int done = 0; done < count; done += Tiles::kTile) {
            const int sy = first + done;
            const int th = std::min(int(Tiles::kTile), count - done);
            for (int x = 0; x < part.w; x += Tiles::kTile) {
                const int tw = std::min(int(Tiles::kTile), part.w - x);
                tiles->Tile(a.rows, part.x + x - hx, sy - hy, tw, th,
                            [&](int j) { return outRow(done + j) + x; }, result);
            }
        }
    };
    // A tile makes many rows at once: they go through scratch rows even on
    // one thread, so that an abort leaves the rows below it unwritten.
    PassOptions options;
    options.preferred = Tiles::kTile;
    options.rowByRow = false;
    return RunPasses(a, part, a.repeat, options, newTiles, band);
}

// The frame of the filters on a sorted window: pixel(window, centre)
// gives each result.
template <class Keys, class T, class Pixel>
int SortedWindowFilter(const FilterArgs<T>& a, const Part& part, Pixel&& pixel)
{
    using Window = SortedWindow<Keys>;
    const int wx = a.wx, wy = a.wy;
    const int hx = wx / 2, hy = wy / 2;
    auto newWindow = [wx, wy] { return NewIfOk<Window>(wx, wy); };
    return RunWith(a, part, a.repeat, newWindow,
                   [&](std::unique_ptr<Window>& window, int sy, T* out, bool) {
        const int top = sy - hy;
        window->Start(a.rows, top, part.x - hx);
        out[0] = pixel(*window, a.rows[sy][part.x]);
        for (int i = 1; i < part.w; ++i) {
            window->Slide(a.rows, top, part.x + i + hx);
            out[i] = pixel(*window, a.rows[sy][part.x + i]);
        }
    });
}

// The medians of square windows of 3 and 5 for ints and doubles, as for
// bytes (MedianNetworkRows).  Where every row of a window holds values
// that order as themselves (Keys::IsPlain: all ints; doubles without NaNs
// or negative zeros), the networks run on the values and write the output
// row directly.  Elsewhere they run on the keys of the values; each
// source row is turned into keys at most once, kept in a ring of k key
// rows, and finish(columns, medians, out, n) makes the output row from
// the sorted columns of keys and the median keys, or (withMedians false)
// from the sorted columns alone.  rows counts the rows written.
template <class T, class Key>
struct KeyNetworkBuffers {
    // The sorted columns of values; the ring of key rows, the sorted
    // columns of keys and the median keys.
    std::unique_ptr<T[]> values;
    std::unique_ptr<Key[]> keys;
    // Per slot of the ring: the row's values are plain; its keys are made.
    bool plain[5] = {};
    bool keyed[5] = {};
    explicit operator bool() const { return values && keys; }
};

template <class Keys, bool withMedians, class T, class Finish>
int MedianKeyNetworks(const FilterArgs<T>& a, const Part& part, long long& rows, Finish&& finish)
{
    using Key = typename Keys::Key;
    using Buffers = KeyNetworkBuffers<T, Key>;
    const int k = a.wx, half = k / 2;
    const size_t columns = size_t(part.w) + size_t(2 * half);
    // Rows of the buffers a little more than columns apart, so that rows
    // read and written side by side do not share the low address bits by
    // which the processor matches loads against pending stores.
    const size_t stride = columns + 40;
    auto newBuffers = [k, stride] {
        Buffers b;
        b.values.reset(new (std::nothrow) T[size_t(k) * stride]);
        b.keys.reset(new (std::nothrow) Key[(2 * size_t(k) + 1) * stride]);
        return b;
    };
    // 3 x 3 of doubles checks the values in the pass that filters them.
    const bool checkWhileReading = std::is_same<T, double>::value && k == 3;
    const int left = part.x - half;
    auto filterRow = [&](Buffers& buffers, int sy, T* out, bool first) {
        T* values = buffers.values.get();
        Key* ring = buffers.keys.get();
        Key* sorted = ring + size_t(k) * stride;
        Key* medians = sorted + size_t(k) * stride;
        const Key* c[5] = {};
        for (int i = 0; i < k; ++i)
            c[i] = sorted + size_t(i) * stride;
        bool* plain = buffers.plain;
        bool* keyed = buffers.keyed;
        auto slot = [&](int row) { return ring + size_t(row % k) * stride; };
        // Each band starts from the source as this pass sees it.
        for (int r = first ? sy - half : sy + half; r <= sy + half; ++r) {
            if (!checkWhileReading)
                plain[r % k] = Keys::IsPlain(a.rows[r] + left, columns);
            keyed[r % k] = false;
        }
        const T* window[5];
        for (int i = 0; i < k; ++i)
            window[i] = a.rows[sy - half + i] + left;
        if (checkWhileReading) {
            if constexpr (std::is_same<T, double>::value)
                if (PlainDoubleMedianRow3(window, out, columns, part.w, values, stride))
                    return;
        } else {
            bool allPlain = true;
            for (int i = 0; i < k; ++i)
                allPlain = allPlain && plain[i];
            if (allPlain) {
                MedianNetworkRows(window, values, out, k, columns, stride, part.w);
                return;
            }
        }
        const Key* r[5];
        for (int i = 0; i < k; ++i) {
            const int row = sy - half + i;
            if (!keyed[row % k]) {
                Keys::Row(a.rows[row] + left, slot(row), columns);
                keyed[row % k] = true;
            }
            r[i] = slot(row);
        }
        if (withMedians)
            MedianNetworkRows(r, sorted, medians, k, columns, stride, part.w);
        else
            SortNetworkColumns(r, sorted, k, columns, stride);
        finish(c, medians, out, part.w);
    };
    return RunWith(a, part, a.repeat, newBuffers, filterRow, &rows);
}

// The values of a row of double medians from k sorted columns of keys:
// invalid where a window holds a NaN with the sign bit clear (its largest
// key, the largest of the top column, lies above +inf).  With normalise
// (a single pass) every NaN as theInvalidValue, as the end of the filters
// makes it; between passes a NaN ranked lowest stays one.  The median keys
// are formed in the same loop for 3 x 3 and taken from medians for 5 x 5.
template <int k>
FENK_VECTOR_CLONES void DoubleMedians(const int64_t* __restrict c0, const int64_t* __restrict c1,
                                      const int64_t* __restrict top,
                                      const int64_t* __restrict medians, double* __restrict out,
                                      int n, double invalid, bool normalise)
{
    using Ops = KeyOps<int64_t>;
    const int64_t high = DoubleKeys::High();
    for (int x = 0; x < n; ++x) {
        int64_t largest = top[x];
        for (int j = 1; j < k; ++j)
            largest = Ops::Max(largest, top[x + j]);
        int64_t median;
        if (k == 3) {
            const int64_t v[9] = {c0[x], c1[x], top[x], c0[x + 1], c1[x + 1],
                                  top[x + 1], c0[x + 2], c1[x + 2], top[x + 2]};
            median = mediannetworks::MedianOfSortedColumns3<Ops>(v);
        } else {
            median = medians[x];
        }
        const double value = DoubleKeys::Value(median);
        out[x] = largest > high || (normalise && value != value) ? invalid : value;
    }
}

// The windows that the comparator networks take.
template <class T>
bool IsSmallSquare(const FilterArgs<T>& a)
{
    return a.wx == a.wy && (a.wx == 3 || a.wx == 5);
}

template <class Pixel>
int DoubleWindowPasses(const FilterArgs<double>& a, const Part& part, Pixel&& pixel)
{
    return NormalisedDoubles(a, SortedWindowFilter<DoubleKeys>(a, part, pixel));
}

template <class Pixel>
int DoubleWindowFilter(const FilterArgs<double>& a, Pixel&& pixel)
{
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    return DoubleWindowPasses(a, part, pixel);
}

using DoubleWindow = SortedWindow<DoubleKeys>;

double ValueAt(const DoubleWindow& window, size_t i)
{
    return DoubleKeys::Value(window.Sorted()[i]);
}

// The median of the sorted values lo..hi-1: the middle one, or the mean
// of the two middle ones; a mean that would take in a NaN is invalid.
// False for an empty range.
bool MedianOfSortedRange(const DoubleWindow& window, size_t lo, size_t hi, double* median)
{
    if (hi <= lo)
        return false;
    size_t count = hi - lo, mid = lo + count / 2;
    if (count % 2 == 1) {
        *median = ValueAt(window, mid);
        return true;
    }
    double a = ValueAt(window, mid - 1), b = ValueAt(window, mid);
    *median = std::isnan(a) || std::isnan(b) ? theInvalidValue : 0.5 * (a + b);
    return true;
}

// ---- Bytes ---------------------------------------------------------------------------

// The square windows of 3 and 5 of bytes: per row, every column of the
// window's rows is sorted once, then each pixel's network picks the median.
int MedianByteNetworks(const FilterArgs<unsigned char>& a, const Part& part)
{
    const int k = a.wx, half = k / 2;
    const size_t columns = size_t(part.w) + size_t(2 * half);
    auto newSorted = [columns, k] {
        return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[columns * size_t(k)]);
    };
    const int left = part.x - half;
    return RunWith(a, part, a.repeat, newSorted,
                   [&](std::unique_ptr<Byte[]>& sorted, int sy, Byte* out, bool) {
        const Byte* r[5];
        for (int i = 0; i < k; ++i)
            r[i] = a.rows[sy - half + i] + left;
        MedianNetworkRows(r, sorted.get(), out, k, columns, columns, part.w);
    });
}

// ---- Bytes: running histograms ------------------------------------------------------

// The byte median by histograms: one histogram of every column over the
// window's rows (256 fine and 16 coarse bins), moved down one row at a
// time; along a row the coarse histogram of the window is kept by adding
// the column that enters and removing the one that leaves, and the fine
// bins of a coarse bin are brought up to date only when the median falls
// into it.  C counts the window's pixels.  Each band builds its column
// histograms at its first row.
template <class C>
struct ColumnHistograms {
    std::unique_ptr<C[]> fine;
    std::unique_ptr<C[]> coarse;
    explicit operator bool() const { return fine && coarse; }
};

template <class C>
int MedianByteHistograms(const FilterArgs<unsigned char>& a, const Part& part)
{
    const int wx = a.wx, wy = a.wy, hx = wx / 2, hy = wy / 2;
    const size_t columns = size_t(part.w) + size_t(2 * hx);
    const int left = part.x - hx;
    auto newHistograms = [columns] {
        ColumnHistograms<C> h;
        h.fine.reset(new (std::nothrow) C[columns * 256]);
        h.coarse.reset(new (std::nothrow) C[columns * 16]);
        return h;
    };
    // The median is the value at index rank of the sorted window.
    const size_t rank = size_t(wx) * size_t(wy) / 2;
    auto filterRow = [&](ColumnHistograms<C>& histograms, int sy, unsigned char* out,
                         bool first) {
        C* fine = histograms.fine.get();
        C* coarse = histograms.coarse.get();
        if (first) {
            std::fill(fine, fine + columns * 256, C(0));
            std::fill(coarse, coarse + columns * 16, C(0));
            for (int r = sy - hy; r <= sy + hy; ++r) {
                const unsigned char* s = a.rows[r] + left;
                for (size_t j = 0; j < columns; ++j) {
                    ++fine[j * 256 + s[j]];
                    ++coarse[j * 16 + (s[j] >> 4)];
                }
            }
        } else {
            const unsigned char* gone = a.rows[sy - hy - 1] + left;
            const unsigned char* come = a.rows[sy + hy] + left;
            for (size_t j = 0; j < columns; ++j) {
                --fine[j * 256 + gone[j]];
                --coarse[j * 16 + (gone[j] >> 4)];
                ++fine[j * 256 + come[j]];
                ++coarse[j * 16 + (come[j] >> 4)];
            }
        }
        C kc[16] = {};
        C kf[16][16];
        int updated[16];  // the window position of each coarse bin's fine bins
        for (int b = 0; b < 16; ++b)
            updated[b] = -1;
        for (int j = 0; j < wx; ++j)
            for (int b = 0; b < 16; ++b)
                kc[b] = C(kc[b] + coarse[size_t(j) * 16 + b]);
        for (int i = 0; i < part.w; ++i) {
            if (i > 0) {
                const C* come = coarse + size_t(i + wx - 1) * 16;
                const C* gone = coarse + size_t(i - 1) * 16;
                for (int b = 0; b < 16; ++b)
                    kc[b] = C(kc[b] + come[b] - gone[b]);
            }
            size_t below = 0;
            int b = 0;
            while (below + kc[b] <= rank)
                below += kc[b++];
            C* f = kf[b];
            const size_t segment = size_t(b) * 16;
            if (updated[b] < 0 || 2 * (i - updated[b]) > wx) {
                std::fill(f, f + 16, C(0));
                for (int j = i; j < i + wx; ++j) {
                    const C* column = fine + size_t(j) * 256 + segment;
                    for (int v = 0; v < 16; ++v)
                        f[v] = C(f[v] + column[v]);
                }
            } else {
                for (int s = updated[b] + 1; s <= i; ++s) {
                    const C* come = fine + size_t(s + wx - 1) * 256 + segment;
                    const C* gone = fine + size_t(s - 1) * 256 + segment;
                    for (int v = 0; v < 16; ++v)
                        f[v] = C(f[v] + come[v] - gone[v]);
                }
            }
            updated[b] = i;
            int v = 0;
            while (below + f[v] <= rank)
                below += f[v++];
            out[i] = (unsigned char)(segment + v);
        }
    };
    return RunWith(a, part, a.repeat, newHistograms, filterRow);
}

} // namespace

// ---- Medians ---------------------------------------------------------------------------

int MedianFilterByte(FilterArgs<unsigned char> a)
{
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    if (IsSmallSquare(a))
        return MedianByteNetworks(a, part);
    if (size_t(a.wx) * size_t(a.wy) <= 0xFFFF)
        return MedianByteHistograms<uint16_t>(a, part);
    return MedianByteHistograms<uint32_t>(a, part);
}

int MedianFilterInt(FilterArgs<int> a)
{
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    if (IsSmallSquare(a)) {
        long long rows;
        return MedianKeyNetworks<IntKeys, true>(
            a, part, rows, [](const int* const*, const int* medians, int* out, int n) {
                memcpy(out, medians, size_t(n) * sizeof(int));
            });
    }
    return TileMedianFilter<IntKeys>(a, part, [](int median, bool) { return median; });
}

int MedianFilterDouble(FilterArgs<double> a)
{
    if (IsSmallSquare(a)) {
        Part part;
        if (!Prepare(a, a.wx, a.wy, part))
            return -9;
        const int k = a.wx;
        const bool once = a.repeat == 1;
        long long rows = 0;
        auto finish = [&](const int64_t* const* c, const int64_t* medians, double* out, int n) {
            if (k == 3)
                DoubleMedians<3>(c[0], c[1], c[2], medians, out, n, theInvalidValue, once);
            else
                DoubleMedians<5>(c[0], c[1], c[4], medians, out, n, theInvalidValue, once);
        };
        // 3 x 3 forms its median keys in the last loop.
        int code = k == 3 ? MedianKeyNetworks<DoubleKeys, false>(a, part, rows, finish)
                          : MedianKeyNetworks<DoubleKeys, true>(a, part, rows, finish);
        // After a full single pass the filtered part is normalised already.
        const bool complete = rows == (long long)part.h;
        return NormalisedDoubles(a, code, once && complete ? &part : nullptr);
    }
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    return NormalisedDoubles(a, TileMedianFilter<DoubleKeys>(a, part, [](int64_t median, bool invalid) {
        return invalid ? theInvalidValue : DoubleKeys::Value(median);
    }));
}

int MedianFilterValidDouble(FilterArgs<double> a)
{
    return DoubleWindowFilter(a, [&](const DoubleWindow& window, double centre) {
        if (a.keepInvalid && std::isnan(centre) && !std::signbit(centre))
            return theInvalidValue;
        size_t valid = window.Count() - window.High();
        double median;
        if (valid < size_t(std::max(a.minValid, 0)) || !MedianOfSortedRange(window, 0, valid, &median))
            return theInvalidValue;
        return median;
    });
}

int SelectiveMedianDouble(FilterArgs<double> a)
{
    Part part;
    if (!Prepare(a, a.wx, a.wy, part))
        return -9;
    double limit = a.limit;
    if (a.relative == 1) {
        // The range of the values to filter, NaNs left out.
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int r = part.y; r < part.y + part.h; ++r)
            for (int i = part.x; i < part.x + part.w; ++i) {
                double v = a.rows[r][i];
                if (!std::isnan(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        limit *= lo <= hi ? hi - lo : theInvalidValue;
    }
    return DoubleWindowPasses(a, part, [&](const DoubleWindow& window, double centre) {
        const size_t n = window.Count(), q = n / 4;
        double spread = Extreme(ValueAt(window, n - 1 - q)) - Extreme(ValueAt(window, q));
        return spread < limit ? ValueAt(window, n / 2) : centre;
    });
}

int AdaptiveMedianPhase(FilterArgs<double> a)
{
    return DoubleWindowFilter(a, [&](const DoubleWindow& window, double centre) {
        const size_t k = window.Count() - window.High();
        if (k < size_t(std::max(a.minValid, 0)) || k == 0)
            return theInvalidValue;
        // The classes are runs of the sorted values: low <= -c, high > c.
        size_t low = 0;
        while (low < k && Extreme(ValueAt(window, low)) <= -a.c)
            ++low;
        size_t high = 0;
        while (high < k - low && Extreme(ValueAt(window, k - 1 - high)) > a.c)
            ++high;
        const size_t mid = k - low - high;
        double estimate;
        bool found;
        if (double(mid) > double(low + high) * a.beta) {
            estimate = ValueAt(window, k / 2);
            found = true;
        } else if (low < high) {
            found = double(high) < a.gamma * double(k) && low < mid
                        ? MedianOfSortedRange(window, low, k, &estimate)
                        : MedianOfSortedRange(window, k - high, k, &estimate);
        } else {
            found = double(low) < a.gamma * double(k) && high < mid
                        ? MedianOfSortedRange(window, 0, low + mid, &estimate)
                        : MedianOfSortedRange(window, 0, low, &estimate);
        }
        if (!found)
            return theInvalidValue;
        return fabs(Extreme(estimate) - Extreme(centre)) >= a.requiredDeviation ? estimate : centre;
    });
}
