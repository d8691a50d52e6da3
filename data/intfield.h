// IntField: the 2D field of 32-bit ints.  A working type rather than a
// document: integer camera frames (PCO ".b16" files) for speckle phase
// shifting, pixel lists (one x, y point per row), order maps and cost
// matrices.  It follows the conventions of ByteField: a row matrix in one
// block, copying moves, new fields come back in the static result.
//
// Files: "i2" (binary: the size line, then little-endian ints), "I2"
// (ASCII with the value format in the header), the raw forms, and the
// PCO camera file (read only).
#pragma once

#include "data/rowmatrixfield.h"
#include "base/strings.h"

#include <cstdio>

class ByteArray;
class ByteField;
class DoubleArray;
class DoubleField;
class FilterKernel;
class IntArray;
class ProgressFrame;

// The value format of text output: null or "" is "%d".
class IntField : public RowMatrixField<int, IntField> {
public:
    IntField() = default;
    // width x height, every pixel set to value when fill is true; empty on
    // an invalid size (protocol line) or when memory runs out.
    IntField(int w, int h, bool fill, int value);
    // Takes over a row matrix; the caller's pointer becomes null.
    IntField(int**& matrix, int w, int h) { Adopt(matrix, w, h); }
    IntField(IntField& other) { MoveFrom(other); }
    IntField(IntField&& other) { MoveFrom(other); }
    // The two fields side by side, or the first above the second.
    IntField(IntField& first, IntField& second, bool sideBySide)
    {
        Join(first, second, sideBySide);
    }
    // An empty field followed by Load.
    IntField(char*& name, const char* defaultFolder)
    {
        Load(name, defaultFolder);
    }
    IntField& operator=(IntField& other) { return MoveFrom(other); }
    IntField& operator=(IntField&& other) { return MoveFrom(other); }

    // Side by side: (w1 + w2) x max(h1, h2), the second field's rows to
    // the right of the first's; else max(w1, w2) x (h1 + h2), the second
    // below the first.  Pixels that neither covers are 0.
    IntField& Join(IntField& first, IntField& second, bool sideBySide);
    const char* GetFormat() const;
    IntField& SetFormat(const char* text);

    // Deep copies into the static result, with the format; empty on
    // failure or for a rectangle not inside.
    IntField& Copy() const;
    IntField& CopyRect(int x, int y, int w, int h) const;
    // The static result holding a deep copy (copy set), or this field moved
    // out (this one left empty).
    IntField& Detach(bool copy);

    // The values along the line (x0, y0) - (x1, y1), both ends inside, as
    // the static result DoubleArray of kind KIND_1D_DATA.
    DoubleArray& GetProfile(int x0, int y0, int x1, int y1) override;

    // ---- Files ----
    // By the first bit of code among FILE_BINARY ("i2"), FILE_ASCII ("I2"),
    // FILE_RAW_BINARY and FILE_RAW_ASCII; false for a null file, an empty
    // field, no matching bit or a failed write.
    bool Write(FILE* file, int code, const char* valueFormat, int separator) const;
    // Row by row: the separator, then each value with the format; a line
    // feed after each row.  An unsafe format prints as "%d".
    bool WriteAsciiValues(FILE* file, const char* valueFormat, int separator) const;
    // Bodies of a stream positioned after the id; empty on any failure.
    void ReadBinary(FILE* file);
    void ReadText(FILE* file);
    // Opens an int image or a PCO file (asks for one when name is null);
    // when it holds neither or does not read, the field is empty and name
    // becomes null.
    void Load(char*& name, const char* defaultFolder);

    // ---- Operations ----
    // As those of ByteField and DoubleField, on ints.  Rectangles are
    // corners x0, y0, x1, y1 (put in order, inside the field) or, for the
    // filters, x, y, w, h.  -2147483647 as an int value or bound stands for
    // the minimum of the rectangle worked on and 2147483647 for its
    // maximum; in the operations that take a double, -DBL_MAX and +DBL_MAX
    // do.  Arithmetic that would leave the range of an int stops at its
    // ends.  Mask operands hold a bit per pixel, a set bit for a masked
    // pixel, and must cover the field.  New fields, masks and 1D data come
    // back in the static results; in-place operations return false when
    // refused, with nothing changed.

    // The source rectangle sx, sy, w, h copied to x, y, clipped at this
    // field's right and bottom edges.
    bool Paste(const IntField& source, int x, int y, int sx, int sy, int w, int h);
    // The same with a mask over the source: flag 1 copies the pixels whose
    // bit is clear, flag 0 those whose bit is set.
    bool PasteMasked(const IntField& source, int x, int y, int sx, int sy, int w, int h,
                     const ByteArray& mask, int flag);
    // The first min(width, length) values of row y.
    bool SetRow(const IntArray& values, int y);
    bool AddConstantRect(int value, int x0, int y0, int x1, int y1);
    bool AddConstant(int value);
    bool MultiplyConstantRect(int value, int x0, int y0, int x1, int y1);
    bool MultiplyConstant(int value);
    // Pixel by pixel with a field of the same size (grey values 0..255 of
    // an image).
    bool Add(const IntField& other);
    bool Add(const ByteField& other);
    bool Multiply(const IntField& other);
    bool Subtract(const IntField& other);
    // For an array of length width: element y is the sum over x of
    // value(x, y) v[x] (static result DoubleArray).
    DoubleArray& MultiplyVector(const DoubleArray& v) const;
    // Enlarges to the powers of two at or above max(w, width) and
    // max(h, height), the new area 0 and the field centred.
    bool PadTo(int w, int h);
    bool PadToPowerOfTwo();

    // The display image between lo and hi (lo > hi: the field's extremes):
    // lo gives 0, hi 251, values between trunc(252 (v - lo) / (hi - lo)),
    // values below 252 and above 253; lo = hi gives every pixel the byte
    // lo.  Static result ByteField.
    ByteField& ToByteField(int lo, int hi) const;
    // Static result DoubleField of kind KIND_2D_DATA.
    DoubleField& ToDoubleField() const;
    // The values as doubles, with the function applied (squared) inside
    // the rectangle.
    DoubleField& ApplyToDoubleRect(double (*function)(double), int x0, int y0, int x1,
                                   int y1) const;
    DoubleField& ApplyToDouble(double (*function)(double)) const;
    DoubleField& SquareRect(int x0, int y0, int x1, int y1) const;
    DoubleField& Square() const;

    // The smallest / largest value and its first position in row order
    // (either pointer may be null); -1 and positions -1 for an empty field
    // or a rectangle not inside.
    int Min(int* x = nullptr, int* y = nullptr) const;
    int Max(int* x = nullptr, int* y = nullptr) const;
    int MinRect(int x0, int y0, int x1, int y1, int* x = nullptr, int* y = nullptr) const;
    int MaxRect(int x0, int y0, int x1, int y1, int* x = nullptr, int* y = nullptr) const;
    // Over the pixels whose bit is clear: -1 for a bad mask or rectangle;
    // without a clear bit the minimum is -1 and the maximum -2147483647.
    int MinMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x = nullptr,
                  int* y = nullptr) const;
    int MaxMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x = nullptr,
                  int* y = nullptr) const;
    // Sums of columns and rows as DoubleArrays of kind KIND_ABEL_INTEGRAL.
    DoubleArray& ColumnSums() const;
    DoubleArray& RowSums() const;
    // Sums in 64 bits; -1 for an empty field, a rectangle not inside, a
    // bad mask or no clear bit.
    long long SumRect(int x0, int y0, int x1, int y1) const;
    long long Sum() const;
    long long SumMasked(const ByteArray& mask, int x0, int y0, int x1, int y1) const;

    // A quarter turn counter-clockwise as seen on the screen: (x, y) moves
    // to (y, width - 1 - x); clockwise: to (height - 1 - y, x).
    bool Rotate90();
    bool Rotate270();
    // Rotate180, MirrorTopBottom and MirrorLeftRight: see rowmatrixfield.h.
    // Positive factors repeat each pixel into an fx x fy block; negative
    // ones replace each block by its mean truncated toward zero.
    bool Zoom(int fx, int fy);
    // Every pixel whose bit is set takes the value (truncated; -DBL_MAX and
    // +DBL_MAX the field's extremes); refused for a NaN.
    bool SetMasked(const ByteArray& mask, double value);
    // Pixels of the rectangle with lo <= v <= hi (inside) or outside that
    // range; a bound that is NaN or a sentinel (of ints or doubles) is the
    // rectangle's minimum (lo) or maximum (hi).  Bits outside the rectangle
    // are clear.
    ByteArray& MakeMaskRect(int x0, int y0, int x1, int y1, double lo, double hi,
                            bool inside) const;
    ByteArray& MakeMask(double lo, double hi, bool inside) const;

    // ---- Filters (static result; the whole field or this field with the
    // filtered rectangle x, y, w, h pasted in) ----
    // Empty for an empty kernel, a kernel larger than the rectangle,
    // repeat < 1, or when the filter cannot run (memory).
    IntField& ConvolveRect(const FilterKernel& kernel, int x, int y, int w, int h, int offset,
                           bool absolute, int repeat, ProgressFrame** progress) const;
    IntField& Convolve(const FilterKernel& kernel, int offset, bool absolute, int repeat,
                       ProgressFrame** progress) const;
    // Only the pixels whose bit is clear, for kernels of short integers.
    IntField& ConvolveMaskedRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                 int offset, bool absolute, int repeat, const ByteArray& mask,
                                 int minValid, ProgressFrame** progress) const;
    IntField& ConvolveMasked(const FilterKernel& kernel, int offset, bool absolute, int repeat,
                             const ByteArray& mask, int minValid, ProgressFrame** progress) const;
    // An a x b window, both odd and at least 3.
    IntField& MedianFilterRect(int a, int b, int x, int y, int w, int h, int repeat,
                               ProgressFrame** progress) const;
    IntField& MedianFilter(int a, int b, int repeat, ProgressFrame** progress) const;

    // Spatial phase shifting of a frame with carrier fringes along x
    // (neighbours pi/2 or 2 pi/3 apart): static result DoubleField of kind
    // KIND_PHASE_MOD_2PI; outMask receives the rejected pixels.
    DoubleField& CarrierPhase(const ByteArray& inMask, double fill, double minVisibility,
                              int minModulation, ByteArray& outMask) const;
    DoubleField& CarrierPhase2(const ByteArray& inMask, double fill, double minVisibility,
                               int minModulation, ByteArray& outMask) const;

private:
    IntField& MoveFrom(IntField& other);
    bool WriteInts(FILE* file) const;
};

// Phase shifting of int frames: code 8100 (three frames 90 degrees), 8200
// (three frames 120 degrees), 8300 (four frames), 8400 (4+1), 8500 (6+1),
// 8600 (Carre) or 8700 (six frames with nonlinearity correction); frames
// holds at least as many fields as the method reads, all of one size, and
// mask one bit per pixel.  Static result DoubleField of kind
// KIND_PHASE_MOD_2PI; empty for another code, frames of other sizes or a
// mask that does not cover them.
DoubleField& PhaseShiftFramesInt(int code, IntField frames[], ByteArray& mask, bool useMask,
                                 double fill, double minVisibility, int minModulation);

// The refined code of a "PC" file: 0x30000001 for a monochrome PCO file
// (its size to width and height), 0x20000001 for a colour one, 0 for
// anything else.
int ProbePco(const char* name, int* width, int* height);
int ProbePcoFrom(FILE* file, int* width, int* height);

// The pixels of a monochrome PCO file (unsigned 16-bit values) as a new
// int row matrix, or null; width and height receive the size.
int** ReadPco(const char* name, int* width, int* height);
int** ReadPcoFrom(FILE* file, int* width, int* height);
