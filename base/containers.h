// The collections of the program: the growable list tEntry, the owning
// arrays tVector/txVector, and row matrices (one block of rows x cols
// elements plus an array of row pointers; element (x, y) is m[y][x]).
#pragma once

#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// One pixel position: the element of point lists (digital lines, picked
// points).
struct IntPoint {
    int x = 0;
    int y = 0;
};

template <class T>
class tEntry {
public:
    int count = 0;      // allocated elements, not the number in use
    T prototype {};     // an element is in use when it differs from this
    T* items = nullptr;

    explicit tEntry(int n = 0)
    {
        if (n > 0) {
            items = new (std::nothrow) T[size_t(n)];
            count = items ? n : 0;
        }
    }
    tEntry(tEntry& other) : count(other.count), items(other.items)
    {
        other.count = 0;
        other.items = nullptr;
    }
    tEntry(tEntry&& other) : tEntry(static_cast<tEntry&>(other)) {}
    tEntry& operator=(tEntry& other)
    {
        if (&other != this) {
            delete[] items;
            count = other.count;
            items = other.items;
            other.count = 0;
            other.items = nullptr;
        }
        return *this;
    }
    tEntry& operator=(tEntry&& other) { return *this = static_cast<tEntry&>(other); }
    ~tEntry() { delete[] items; }

    // Element |i|, growing the list to exactly |i| + 1 elements first when
    // needed; null when memory runs out (the list then stays as it was).
    T* Slot(int i)
    {
        size_t k = Abs(i);
        if (k < size_t(count))
            return &items[k];
        // |INT_MIN| + 1 elements could not be counted in an int.
        if (k >= size_t(INT_MAX) || !Reallocate(k + 1))
            return nullptr;
        return &items[k];
    }

    // Slot for callers that cannot report a failure: when memory runs out a
    // scratch element (reset to the prototype) is returned instead, so that
    // what is written to it goes nowhere.  Lists whose losses must not pass
    // unnoticed use Slot.
    T& At(int i)
    {
        if (T* slot = Slot(i))
            return *slot;
        T& scratch = Scratch();
        Reset(scratch);
        return scratch;
    }

    // The used length: the index after the last element that differs from
    // the prototype.
    int Count() const
    {
        if (!items || count <= 0)
            return 0;
        for (int j = count - 1; j >= 0; --j)
            if (!(items[j] == prototype))
                return j + 1;
        return 0;
    }

    // Makes room at |i| for the caller to fill: later elements move up by
    // one and element |i| becomes the prototype.  False, with the list
    // unchanged, when the room could not be allocated.
    bool Insert(int i)
    {
        size_t k = Abs(i);
        if (k >= size_t(count))
            return Slot(int(k)) != nullptr;
        if (!(items[count - 1] == prototype) && !Slot(count))
            return false;  // no room: shifting would drop the last element
        for (size_t j = size_t(count) - 1; j > k; --j)
            items[j] = items[j - 1];
        Reset(items[k]);
        return true;
    }

    // Makes room for n elements at |i| at once: the elements in use from
    // |i| on move up by n, and the n elements from |i| become the
    // prototype.  The list grows, once, only when its unused tail is
    // shorter than n.  False, with the list unchanged, when the room could
    // not be allocated.
    bool Insert(int i, int n)
    {
        if (n <= 0)
            return n == 0;
        size_t k = Abs(i);
        size_t used = size_t(Count());
        size_t from = k < used ? used : k;  // the elements from here on stay put
        if (from > size_t(INT_MAX) - size_t(n))
            return false;
        if (from + size_t(n) > size_t(count) && !Reallocate(from + size_t(n)))
            return false;
        for (size_t j = used; j-- > k;)
            items[j + size_t(n)] = items[j];
        for (size_t j = k; j < k + size_t(n); ++j)
            Reset(items[j]);
        return true;
    }

    // Closes every gap in one pass: the elements in use move down, in their
    // order, and the rest become the prototype.  The allocation stays.
    // Returns the number in use.
    int Compact()
    {
        int kept = 0;
        for (int j = 0; j < count; ++j) {
            if (items[j] == prototype)
                continue;
            if (j != kept) {
                items[kept] = items[j];
                Reset(items[j]);
            }
            ++kept;
        }
        return kept;
    }

    // Gives back the allocation past n elements (n at least the number in
    // use); false, with the list unchanged, when memory runs out.
    bool Shrink(int n)
    {
        if (n < Count() || n >= count)
            return n >= Count();
        if (n == 0) {
            delete[] items;
            items = nullptr;
            count = 0;
            return true;
        }
        return Reallocate(size_t(n));
    }

    void Erase(size_t i)
    {
        if (i >= size_t(count))
            return;
        for (size_t j = i; j + 1 < size_t(count); ++j)
            items[j] = items[j + 1];
        Reset(items[count - 1]);
    }
    void Erase(int i) { Erase(Abs(i)); }

    // Every element back to the prototype's value; count stays.
    void Erase()
    {
        for (int j = 0; j < count; ++j)
            Reset(items[j]);
    }

    // Heap sort of the elements |a|..|b| (b clipped to the last element)
    // by the element type's operator<.  Not stable.
    void Sort(int a, int b)
    {
        if (!items || count <= 0)
            return;
        size_t lo = Abs(a), hi = Abs(b);
        if (hi > size_t(count) - 1)
            hi = size_t(count) - 1;
        if (lo >= hi)
            return;
        T* base = items + lo;
        size_t n = hi - lo + 1;
        for (size_t start = n / 2; start-- > 0;)
            SiftDown(base, start, n);
        for (size_t end = n - 1; end > 0; --end) {
            Swap(base[0], base[end]);
            SiftDown(base, 0, end);
        }
    }

private:
    static size_t Abs(int i) { return i < 0 ? size_t(-(long long)i) : size_t(i); }

    // Reallocates to exactly n elements (n <= INT_MAX), moving the first
    // min(n, count) over; false, with the list unchanged, when memory runs
    // out.
    bool Reallocate(size_t n)
    {
        T* grown = new (std::nothrow) T[n];
        if (!grown)
            return false;
        const size_t moved = n < size_t(count) ? n : size_t(count);
        for (size_t j = 0; j < moved; ++j)
            grown[j] = items[j];
        delete[] items;
        items = grown;
        count = int(n);
        return true;
    }

    static T& Scratch()
    {
        static T scratch;
        return scratch;
    }

    // Assigning a fresh default element frees what the element held and
    // leaves the prototype untouched (assignment moves).
    void Reset(T& element)
    {
        T fresh;
        element = fresh;
    }

    static void Swap(T& x, T& y)
    {
        T tmp;
        tmp = x;
        x = y;
        y = tmp;
    }

    static void SiftDown(T* a, size_t root, size_t n)
    {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= n)
                return;
            if (child + 1 < n && a[child] < a[child + 1])
                ++child;
            if (!(a[root] < a[child]))
                return;
            Swap(a[root], a[child]);
            root = child;
        }
    }
};

template <class T>
class tVector {
public:
    T* data = nullptr;
    int count = 0;

    explicit tVector(int n = 0) { Allocate(n); }
    tVector(tVector& other) : data(other.data), count(other.count)
    {
        other.data = nullptr;
        other.count = 0;
    }
    tVector(tVector&& other) : tVector(static_cast<tVector&>(other)) {}
    tVector& operator=(tVector& other)
    {
        if (&other != this) {
            Free();
            data = other.data;
            count = other.count;
            other.data = nullptr;
            other.count = 0;
        }
        return *this;
    }
    tVector& operator=(tVector&& other) { return *this = static_cast<tVector&>(other); }
    ~tVector() { Free(); }

    // All elements destroyed, then n new default-built ones for n > 0.
    void Resize(int n)
    {
        Free();
        Allocate(n);
    }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }

private:
    void Allocate(int n)
    {
        if (n > 0) {
            data = new (std::nothrow) T[size_t(n)];
            count = data ? n : 0;
        }
    }
    void Free()
    {
        delete[] data;
        data = nullptr;
        count = 0;
    }
};

// The same layout and behaviour as tVector, kept as its own name where the
// element type is itself an owning class.
template <class T>
using txVector = tVector<T>;

// The element block of a row matrix, cleared to zero on request: bytes
// from the C heap, or for a large block a mapping of its own, backed by
// large pages where the system has them.  bytes > 0; null when memory runs
// out.  Every row matrix, tMatrix's and the cleared ones of
// data/numerics.h, takes its block from here and gives it back to
// DeleteMatrixBlock (never to free), so that either free function releases
// a matrix made by the other.
void* NewMatrixBlock(size_t bytes, bool cleared);
void DeleteMatrixBlock(void* block);

// Allocates a rows x cols row matrix into m, its block cleared to zero on
// request.  Null, and m null, when a size is not positive or memory runs
// out.  The elements are plain values: the block is raw memory, never
// constructed or destroyed.
template <class T>
T** tMatrix(T**& m, int cols, int rows, bool cleared = false)
{
    static_assert(std::is_trivially_default_constructible<T>::value
                      && std::is_trivially_destructible<T>::value,
                  "row matrices hold plain values");
    m = nullptr;
    if (cols <= 0 || rows <= 0)
        return nullptr;
    size_t c = size_t(cols), r = size_t(rows);
    // More than an object can span is refused before asking for memory.
    if (c > (size_t(PTRDIFF_MAX) / sizeof(T)) / r)
        return nullptr;
    T** rowPtrs = new (std::nothrow) T*[r];
    if (!rowPtrs)
        return nullptr;
    T* block = static_cast<T*>(NewMatrixBlock(c * r * sizeof(T), cleared));
    if (!block) {
        delete[] rowPtrs;
        return nullptr;
    }
    for (size_t y = 0; y < r; ++y)
        rowPtrs[y] = block + y * c;
    m = rowPtrs;
    return m;
}

template <class T>
void tFreeMatrix(T**& m)
{
    if (!m)
        return;
    DeleteMatrixBlock(m[0]);
    delete[] m;
    m = nullptr;
}

// A new w x h matrix holding src[y .. y+h-1][x .. x+w-1]; the caller keeps
// the rectangle inside src.
template <class T>
T** tCopyMatrix(T** src, int x, int y, int w, int h)
{
    if (!src)
        return nullptr;
    T** m = nullptr;
    if (!tMatrix(m, w, h))
        return nullptr;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            m[i][j] = src[y + i][x + j];
    return m;
}
