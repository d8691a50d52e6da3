// The 1D arrays of bytes, shorts and ints, and the bit mask of a field.
//
// Copying an array moves its data (the source is left empty); a deep copy
// is always an explicit Copy.  Operations that yield a new array build it
// in the class's static result object (Result()) and return a reference to
// it; the caller moves it out at once.  An empty array is the failure
// result of every operation.
#pragma once

#include <cstddef>
#include <cstdio>
#include <new>

// Arrays hold 1 .. 900000032 elements.
const int kMaxArrayLength = 900000032;

class BaseArray {
public:
    int length = 0;

    explicit BaseArray(int n = 0) : length(n) {}
    BaseArray(const BaseArray&) = delete;
    BaseArray& operator=(const BaseArray&) = delete;
    virtual ~BaseArray() = default;

    virtual bool IsOk() const = 0;

    // True for a length in 1 .. kMaxArrayLength; otherwise writes the
    // protocol line of an invalid 1D dimension.
    bool IsValidLength() const;
    static bool IsValidLength(int n);

    // The length header line after a file's id: separators, the length,
    // the rest of the line (where ASCII files keep their value format) and
    // the line feed.  No protocol line.
    static bool ReadHeader(FILE* file, int* length);
    // " %d\n", or " %d %s\n" with a format that is not empty.
    bool WriteHeader(FILE* file, const char* format) const;

protected:
    static bool InRange(int n) { return n > 0 && n <= kMaxArrayLength; }
};

// The common body of ByteArray, ShortArray and IntArray; Self is the
// derived class, whose static result the operations fill.
template <class T, class Self>
class ElementArray : public BaseArray {
public:
    T* data = nullptr;

    ~ElementArray() override { delete[] data; }

    bool IsOk() const override { return data && InRange(length); }
    bool IsEmpty() const { return !IsOk(); }

    // n elements (cleared to 0 when asked); empty when n is not a valid
    // length (protocol line) or memory runs out.  The old data is freed
    // first.
    Self& Create(int n, bool clear)
    {
        Clear();
        length = n;
        if (!IsValidLength()) {
            length = 0;
            return Me();
        }
        data = clear ? new (std::nothrow) T[size_t(n)]() : new (std::nothrow) T[size_t(n)];
        if (!data)
            length = 0;
        return Me();
    }

    // Takes over an array-new buffer of n elements; the caller's pointer
    // becomes null.  An invalid n frees the buffer and leaves the array
    // empty.
    Self& Adopt(T*& buffer, int n)
    {
        Clear();
        T* taken = buffer;
        buffer = nullptr;
        length = n;
        if (!taken || !IsValidLength()) {
            delete[] taken;
            length = 0;
            return Me();
        }
        data = taken;
        return Me();
    }

    Self& Clear()
    {
        delete[] data;
        data = nullptr;
        length = 0;
        return Me();
    }

    // A deep copy as the static result (emptied when this array is empty).
    Self& Copy() const { return Range(0, length - 1); }

    // Without copy the static result takes this array over; with copy it
    // receives a deep copy.
    Self& Detach(bool copy)
    {
        if (copy)
            return Copy();
        Self::Result() = Me();
        return Self::Result();
    }

    // Elements a..b as the static result; emptied unless 0 <= a <= b <
    // length.
    Self& CopyRange(int a, int b) const { return Range(a, b); }

protected:
    ElementArray() = default;

    void MoveFrom(ElementArray& other)
    {
        if (&other == this)
            return;
        delete[] data;
        data = other.data;
        length = other.length;
        other.data = nullptr;
        other.length = 0;
    }

    // The result is built aside and moved in last, so that a range of the
    // static result itself is read before the static result is replaced.
    Self& Range(int a, int b) const
    {
        Self result;
        if (IsOk() && a >= 0 && a <= b && b < length) {
            result.Create(b - a + 1, false);
            for (int i = 0; result.data && i <= b - a; ++i)
                result.data[i] = data[a + i];
        }
        Self::Result() = result;
        return Self::Result();
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class DoubleField;
class IntArray;

class ShortArray : public ElementArray<short, ShortArray> {
public:
    ShortArray() = default;
    ShortArray(int n, bool clear) { Create(n, clear); }
    ShortArray(short*& buffer, int n) { Adopt(buffer, n); }
    ShortArray(ShortArray& other) { MoveFrom(other); }
    ShortArray(ShortArray&& other) { MoveFrom(other); }
    ShortArray& operator=(ShortArray& other) { MoveFrom(other); return *this; }
    ShortArray& operator=(ShortArray&& other) { MoveFrom(other); return *this; }

    static ShortArray& Result();

    // Every value widened to int, as the static result IntArray.
    IntArray& ToIntArray() const;
};

class IntArray : public ElementArray<int, IntArray> {
public:
    IntArray() = default;
    IntArray(int n, bool clear) { Create(n, clear); }
    IntArray(int*& buffer, int n) { Adopt(buffer, n); }
    IntArray(IntArray& other) { MoveFrom(other); }
    IntArray(IntArray&& other) { MoveFrom(other); }
    IntArray& operator=(IntArray& other) { MoveFrom(other); return *this; }
    IntArray& operator=(IntArray&& other) { MoveFrom(other); return *this; }

    static IntArray& Result();

    // Every value reduced to its low 16 bits, as the static result
    // ShortArray.
    ShortArray& ToShortArray() const;
};

// A byte array, and the bit mask of a w x h field: (w * h + 7) / 8 bytes,
// pixel (x, y) is bit k = y * w + x, in byte k >> 3 at bit k & 7 (least
// significant first).  A set bit marks a masked pixel.
class ByteArray : public ElementArray<unsigned char, ByteArray> {
public:
    ByteArray() = default;
    ByteArray(int n, bool clear) { Create(n, clear); }
    ByteArray(unsigned char*& buffer, int n) { Adopt(buffer, n); }
    ByteArray(ByteArray& other) { MoveFrom(other); }
    ByteArray(ByteArray&& other) { MoveFrom(other); }
    ByteArray& operator=(ByteArray& other) { MoveFrom(other); return *this; }
    ByteArray& operator=(ByteArray&& other) { MoveFrom(other); return *this; }
    // An empty array followed by Load.
    ByteArray(char*& name, const char* defaultPath) { Load(name, defaultPath); }

    static ByteArray& Result();

    // ---- Masks ----
    bool FitsSize(int w, int h) const;
    // The length is that of the mask of the field: (width x height + 7) / 8.
    bool FitsField(const DoubleField& field) const;
    // Usable as the mask of a w x h field: at least (w * h + 7) / 8 bytes
    // (a longer mask is read over its first bytes only).
    bool CoversSize(int w, int h) const;
    // Set bits in the rectangle x0..x1, y0..y1 (each pair ordered) of a
    // w x h mask; -1 when the mask is empty or too short or the rectangle
    // is not inside.
    int CountBitsRect(int x0, int y0, int x1, int y1, int w, int h) const;
    // ORs other into this mask over this mask's length.
    bool Or(const ByteArray& other);
    bool Invert();
    bool InvertBitsRect(int x0, int y0, int x1, int y1, int w);
    bool ClearBitsRect(int x0, int y0, int x1, int y1, int w);
    // Symmetry about the centre, the middle row or the middle column: a
    // pixel pair stays set when both are set (the intersection with the
    // mirrored mask), or when either is (the union) with useOr.
    bool SymmetrizePoint(int w, int h, bool useOr);
    bool SymmetrizeTopBottom(int w, int h, bool useOr);
    bool SymmetrizeLeftRight(int w, int h, bool useOr);
    // A new W x H mask, all clear, into which the cw x ch block of this
    // w x h mask at (sx, sy) is copied to (dx, dy), clipped to both masks.
    ByteArray& CutRect(int w, int h, int sx, int sy, int W, int H, int dx, int dy, int cw,
                       int ch) const;

    // ---- Mask files: "ms", " %d\n", the bytes ----
    const char* GetFileFilter() const;
    bool Write(FILE* file) const;
    // The body of a stream positioned after the id.
    void ReadBinary(FILE* file);
    // Opens the named mask file (asks for one, starting at defaultPath,
    // when name is null).  When the file is no mask file or its body does
    // not read, the array is empty and name becomes null.
    void Load(char*& name, const char* defaultPath);
    // 0x205 when the named file is a mask file and, when length is not
    // null, its header reads well (length receives the byte count); else 0.
    static int ReadInfo(const char* name, int* length);

private:
    bool ChangeBitsRect(int x0, int y0, int x1, int y1, int w, bool invert);
    template <class Pair>
    bool Symmetrize(int w, int h, bool useOr, int xEnd, int yEnd, Pair mirror);
};
