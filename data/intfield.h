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

#include "data/basefield.h"
#include "data/strings.h"

#include <cstdio>

class IntField : public BaseField {
public:
    int** rows = nullptr;
    NewString format;  // value format of text output; null or "" is "%d"

    IntField() : BaseField(0, 0) {}
    // width x height, every pixel set to value when fill is true; empty on
    // an invalid size (protocol line) or when memory runs out.
    IntField(int w, int h, bool fill, int value);
    // Takes over a row matrix; the caller's pointer becomes null.
    IntField(int**& matrix, int w, int h) : BaseField(0, 0) { Adopt(matrix, w, h); }
    IntField(IntField& other) : BaseField(0, 0) { MoveFrom(other); }
    IntField(IntField&& other) : BaseField(0, 0) { MoveFrom(other); }
    // The two fields side by side, or the first above the second.
    IntField(IntField& first, IntField& second, bool sideBySide) : BaseField(0, 0)
    {
        Join(first, second, sideBySide);
    }
    // An empty field followed by Load.
    IntField(char*& name, const char* defaultFolder) : BaseField(0, 0)
    {
        Load(name, defaultFolder);
    }
    ~IntField() override;

    IntField& operator=(IntField& other) { return MoveFrom(other); }
    IntField& operator=(IntField&& other) { return MoveFrom(other); }

    static IntField& Result();

    // In place; the format stays.
    IntField& Create(int w, int h, bool zero);
    IntField& Adopt(int**& matrix, int w, int h);
    // Side by side: (w1 + w2) x max(h1, h2), the second field's rows to
    // the right of the first's; else max(w1, w2) x (h1 + h2), the second
    // below the first.  Pixels that neither covers are 0.
    IntField& Join(IntField& first, IntField& second, bool sideBySide);
    // Frees the pixels; the format stays.
    IntField& Clear();

    bool IsEmpty() const { return !rows || !IsValidSize(width, height); }
    bool IsOk() const override { return !IsEmpty(); }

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

private:
    IntField& MoveFrom(IntField& other);
    bool WriteInts(FILE* file) const;
};

// The refined code of a "PC" file: 0x30000001 for a monochrome PCO file
// (its size to width and height), 0x20000001 for a colour one, 0 for
// anything else.
int ProbePco(const char* name, int* width, int* height);
int ProbePcoFrom(FILE* file, int* width, int* height);

// The pixels of a monochrome PCO file (unsigned 16-bit values) as a new
// int row matrix, or null; width and height receive the size.
int** ReadPco(const char* name, int* width, int* height);
int** ReadPcoFrom(FILE* file, int* width, int* height);
