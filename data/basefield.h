// The abstract base of the 2D fields (8-bit images, int images, 2D data):
// the size, the rules for a valid size, the size header of field files and
// the rectangle tests that every field operation starts with.
#pragma once

#include <cstdio>

class DoubleArray;

// Fields are 1 .. 30000 pixels wide and high.
const int kMaxFieldSize = 30000;

// A side length typed as a real number (the new-size method of rescaling)
// as a pixel count: its whole part when the number is finite and that part
// is a valid field size.  "max", "inf", NaN and values below 1 are none:
// they are never cut to an int.
bool TypedFieldSize(double value, int* size);

class BaseField {
public:
    int width = 0;
    int height = 0;

    BaseField(int w, int h) : width(w), height(h) {}
    BaseField(const BaseField&) = delete;
    BaseField& operator=(const BaseField&) = delete;
    virtual ~BaseField() = default;

    // The values along the line (x0, y0) - (x1, y1) as the static result
    // DoubleArray.
    virtual DoubleArray& GetProfile(int x0, int y0, int x1, int y1) = 0;
    virtual bool IsOk() const = 0;

    // True for sizes in 1 .. kMaxFieldSize; otherwise writes the protocol
    // line of an invalid 2D dimension.
    bool IsValidSize() const;
    static bool IsValidSize(int w, int h);

    // The size header line after a file's id: separators, width,
    // separators, height, the rest of the line (where ASCII files keep
    // their value format) and the line feed.  No protocol line.
    static bool ReadHeader(FILE* file, int* width, int* height);
    // " %d %d\n", or " %d %d %s\n" with a format that is not empty.
    bool WriteHeader(FILE* file, const char* format) const;

    bool IsRectInside(int x, int y, int w, int h) const;
    bool IsInside(int x, int y) const;
    bool IsWholeField(int x, int y, int w, int h) const;
    bool HasSameSize(const BaseField& other) const
    {
        return width == other.width && height == other.height;
    }
    // Orders both corner pairs in place; true when the ordered rectangle
    // lies inside the field.
    bool OrderCorners(int& x0, int& y0, int& x1, int& y1) const;

protected:
    static bool InRange(int n) { return n >= 1 && n <= kMaxFieldSize; }

    // The common steps of the ReadInfo probes of field files: the outputs
    // cleared, the file opened by name (a null name asks the user with the
    // filter) for reading; null when it does not open.
    static FILE* OpenForInfo(const char* name, int* filterIndex, const char* filter, int* w,
                             int* h);
    // The size header after the id code: code with the size in w and h
    // (when both are asked for), 0 when the header does not read.
    static int InfoSize(FILE* file, int code, int* w, int* h);
};
