// The median family: the square windows of 3 and 5 through comparator
// networks, larger byte windows through running histograms, larger int
// and double windows through a sorted window that slides along each row,
// and the selective and adaptive medians of doubles on the same sorted
// window.
//
// Ranking doubles: every value maps to a 64-bit key whose integer order
// is the order of the values, with a NaN whose sign bit is set below -inf
// (the lowest value of every window) and a NaN whose sign bit is clear
// above +inf (the invalid value, counted apart).  The source itself is
// never marked, so genuine +-DBL_MAX values and infinities keep their
// meaning, and a source filtered once is left exactly as it was.
#include "processing/filterframe.h"
#include "processing/filters.h"
#include "processing/mediannetworks.h"

#include "data/base/floatingpoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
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
};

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

template <class Key>
struct KeyOps {
    static Key Min(Key a, Key b) { return a < b ? a : b; }
    static Key Max(Key a, Key b) { return a < b ? b : a; }
    static void Order(Key& a, Key& b)
    {
        Key low = Min(a, b);
        b = Max(a, b);
        a = low;
    }
};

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

// The frame of the filters on a sorted window: pixel(window, centre)
// gives each result.
template <class Keys, class T, class Pixel>
int SortedWindowFilter(const FilterArgs<T>& a, const Part& part, Pixel&& pixel)
{
    SortedWindow<Keys> window(a.wx, a.wy);
    if (!window.IsOk())
        return -1;
    const int hx = a.wx / 2, hy = a.wy / 2;
    return Run(a, part, a.repeat, [&](int sy, T* out) {
        const int top = sy - hy;
        window.Start(a.rows, top, part.x - hx);
        out[0] = pixel(window, a.rows[sy][part.x]);
        for (int i = 1; i < part.w; ++i) {
            window.Slide(a.rows, top, part.x + i + hx);
            out[i] = pixel(window, a.rows[sy][part.x + i]);
        }
    });
}

// The medians of square windows of 3 and 5 for ints and doubles: per
// row, every column of the window's rows is sorted as keys once, then each
// pixel's network picks the median key.  result(median, largest) gives
// the pixel from the median key and the largest key of the window.
template <class Keys, class T, class Result>
int MedianKeyNetworks(const FilterArgs<T>& a, const Part& part, Result&& result)
{
    using Key = typename Keys::Key;
    using Ops = KeyOps<Key>;
    const int k = a.wx, half = k / 2;
    const size_t columns = size_t(part.w) + size_t(2 * half);
    Key* sorted = new (std::nothrow) Key[columns * size_t(k)];
    if (!sorted)
        return -1;
    const int left = part.x - half;
    int code = Run(a, part, a.repeat, [&](int sy, T* out) {
        T* const* r = a.rows + (sy - half);
        for (size_t x = 0; x < columns; ++x) {
            Key c[5];
            for (int i = 0; i < k; ++i)
                c[i] = Keys::Of(r[i][left + int(x)]);
            if (k == 3)
                mediannetworks::SortColumn3<Ops>(c[0], c[1], c[2]);
            else
                mediannetworks::SortColumn5<Ops>(c[0], c[1], c[2], c[3], c[4]);
            for (int i = 0; i < k; ++i)
                sorted[x * size_t(k) + size_t(i)] = c[i];
        }
        for (int x = 0; x < part.w; ++x) {
            Key v[25];
            const Key* window = sorted + size_t(x) * size_t(k);
            Key largest = window[k - 1];
            for (int i = 0; i < k * k; ++i)
                v[i] = window[i];
            for (int j = 1; j < k; ++j)
                largest = Ops::Max(largest, window[j * k + k - 1]);
            Key median = k == 3 ? mediannetworks::MedianOfSortedColumns3<Ops>(v)
                                : mediannetworks::MedianOfSortedColumns5<Ops>(v);
            out[x] = result(median, largest);
        }
    });
    delete[] sorted;
    return code;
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

// ---- Bytes: comparator networks for 3x3 and 5x5 ---------------------------------------

using Byte = unsigned char;

struct ByteOps {
    static Byte Min(Byte a, Byte b) { return a < b ? a : b; }
    static Byte Max(Byte a, Byte b) { return a < b ? b : a; }
    static void Order(Byte& a, Byte& b)
    {
        Byte low = Min(a, b);
        b = Max(a, b);
        a = low;
    }
};

// The loops below run over whole rows with the network in the loop body;
// the restrict-qualified rows tell the compiler that nothing overlaps, so
// that it can take many pixels per instruction.  They are kept out of
// line for the same reason.
__attribute__((noinline)) void SortColumns3(const Byte* __restrict r0, const Byte* __restrict r1,
                                            const Byte* __restrict r2, Byte* __restrict c0,
                                            Byte* __restrict c1, Byte* __restrict c2, int n)
{
    for (int x = 0; x < n; ++x) {
        Byte a = r0[x], b = r1[x], c = r2[x];
        mediannetworks::SortColumn3<ByteOps>(a, b, c);
        c0[x] = a;
        c1[x] = b;
        c2[x] = c;
    }
}

__attribute__((noinline)) void Medians3(const Byte* __restrict c0, const Byte* __restrict c1,
                                        const Byte* __restrict c2, Byte* __restrict out, int n)
{
    for (int x = 0; x < n; ++x) {
        const Byte v[9] = {c0[x], c1[x], c2[x], c0[x + 1], c1[x + 1],
                           c2[x + 1], c0[x + 2], c1[x + 2], c2[x + 2]};
        out[x] = mediannetworks::MedianOfSortedColumns3<ByteOps>(v);
    }
}

__attribute__((noinline)) void SortColumns5(const Byte* __restrict r0, const Byte* __restrict r1,
                                            const Byte* __restrict r2, const Byte* __restrict r3,
                                            const Byte* __restrict r4, Byte* __restrict c0,
                                            Byte* __restrict c1, Byte* __restrict c2,
                                            Byte* __restrict c3, Byte* __restrict c4, int n)
{
    for (int x = 0; x < n; ++x) {
        Byte a = r0[x], b = r1[x], c = r2[x], d = r3[x], e = r4[x];
        mediannetworks::SortColumn5<ByteOps>(a, b, c, d, e);
        c0[x] = a;
        c1[x] = b;
        c2[x] = c;
        c3[x] = d;
        c4[x] = e;
    }
}

__attribute__((noinline)) void Medians5(const Byte* __restrict c0, const Byte* __restrict c1,
                                        const Byte* __restrict c2, const Byte* __restrict c3,
                                        const Byte* __restrict c4, Byte* __restrict out, int n)
{
    for (int x = 0; x < n; ++x) {
        Byte v[25];
        for (int j = 0; j < 5; ++j) {
            v[5 * j] = c0[x + j];
            v[5 * j + 1] = c1[x + j];
            v[5 * j + 2] = c2[x + j];
            v[5 * j + 3] = c3[x + j];
            v[5 * j + 4] = c4[x + j];
        }
        out[x] = mediannetworks::MedianOfSortedColumns5<ByteOps>(v);
    }
}

// The square windows of 3 and 5: per row, every column of the window's
// rows is sorted once, then each pixel's network picks the median.
int MedianByteNetworks(const FilterArgs<unsigned char>& a, const Part& part)
{
    const int k = a.wx, half = k / 2;
    const size_t columns = size_t(part.w) + size_t(2 * half);
    Byte* sorted = new (std::nothrow) Byte[columns * size_t(k)];
    if (!sorted)
        return -1;
    Byte* c[5];
    for (int i = 0; i < k; ++i)
        c[i] = sorted + size_t(i) * columns;
    const int left = part.x - half;
    int code = Run(a, part, a.repeat, [&](int sy, Byte* out) {
        Byte* const* r = a.rows + (sy - half);
        if (k == 3) {
            SortColumns3(r[0] + left, r[1] + left, r[2] + left, c[0], c[1], c[2], int(columns));
            Medians3(c[0], c[1], c[2], out, part.w);
        } else {
            SortColumns5(r[0] + left, r[1] + left, r[2] + left, r[3] + left, r[4] + left, c[0],
                         c[1], c[2], c[3], c[4], int(columns));
            Medians5(c[0], c[1], c[2], c[3], c[4], out, part.w);
        }
    });
    delete[] sorted;
    return code;
}

// ---- Bytes: running histograms ------------------------------------------------------

// The byte median by histograms: one histogram of every column over the
// window's rows (256 fine and 16 coarse bins), moved down one row at a
// time; along a row the coarse histogram of the window is kept by adding
// the column that enters and removing the one that leaves, and the fine
// bins of a coarse bin are brought up to date only when the median falls
// into it.  C counts the window's pixels.
template <class C>
int MedianByteHistograms(const FilterArgs<unsigned char>& a, const Part& part)
{
    const int wx = a.wx, wy = a.wy, hx = wx / 2, hy = wy / 2;
    const size_t columns = size_t(part.w) + size_t(2 * hx);
    const int left = part.x - hx;
    C* fine = new (std::nothrow) C[columns * 256];
    C* coarse = new (std::nothrow) C[columns * 16];
    if (!fine || !coarse) {
        delete[] fine;
        delete[] coarse;
        return -1;
    }
    // The median is the value at index rank of the sorted window.
    const size_t rank = size_t(wx) * size_t(wy) / 2;
    int code = Run(a, part, a.repeat, [&](int sy, unsigned char* out) {
        if (sy == part.y) {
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
    });
    delete[] fine;
    delete[] coarse;
    return code;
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
    if (IsSmallSquare(a))
        return MedianKeyNetworks<IntKeys>(a, part, [](int median, int) { return median; });
    return SortedWindowFilter<IntKeys>(a, part, [](const SortedWindow<IntKeys>& window, int) {
        return window.Sorted()[window.Count() / 2];
    });
}

int MedianFilterDouble(FilterArgs<double> a)
{
    if (IsSmallSquare(a)) {
        Part part;
        if (!Prepare(a, a.wx, a.wy, part))
            return -9;
        using Key = DoubleKeys::Key;
        return NormalisedDoubles(a, MedianKeyNetworks<DoubleKeys>(a, part, [](Key median, Key largest) {
            return largest > DoubleKeys::High() ? theInvalidValue : DoubleKeys::Value(median);
        }));
    }
    return DoubleWindowFilter(a, [](const DoubleWindow& window, double) {
        return window.High() > 0 ? theInvalidValue : ValueAt(window, window.Count() / 2);
    });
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
