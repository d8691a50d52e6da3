// DoubleArray: every 1D data set of the program (profiles, projections,
// Abel integral data and reconstructions, fit results) with its kind and
// value format, and the 1D data files.
#pragma once

#include "data/arrays.h"
#include "data/strings.h"

#include <cstdio>

// The kinds of 1D data: the file kind code without its body bits.
enum DoubleArrayKind {
    KIND_1D_DATA = 136,
    KIND_PROJECTION = 32904,
    KIND_ABEL_INTEGRAL = 65672,
    KIND_ABEL_RECONSTRUCTION = 82056,
};

bool IsDoubleArrayKind(int code);

class DoubleArray : public BaseArray {
public:
    double* items = nullptr;
    int kind = KIND_1D_DATA;
    NewString format;  // value format of text output; null or "" is "%.6g"

    DoubleArray() = default;
    // n values, cleared to 0.0 when asked; empty when n is not a valid
    // length (protocol line) or memory runs out.
    DoubleArray(int n, bool clear) { Create(n, clear); }
    // n values all equal to value.
    DoubleArray(double value, int n) { Create(value, n); }
    // Takes over an array-new buffer of n doubles; the pointer becomes null.
    DoubleArray(double*& buffer, int n) { Adopt(buffer, n); }
    // Moves items, length, kind and format; the source keeps no items, no
    // length and no format.
    DoubleArray(DoubleArray& other) : BaseArray(0) { MoveFrom(other); }
    DoubleArray(DoubleArray&& other) : BaseArray(0) { MoveFrom(other); }
    DoubleArray& operator=(DoubleArray& other) { MoveFrom(other); return *this; }
    DoubleArray& operator=(DoubleArray&& other) { MoveFrom(other); return *this; }
    // The numbers of a text (Parse).
    explicit DoubleArray(const char* text) { Parse(text); }
    // An empty array followed by Load.
    DoubleArray(char*& name, const char* defaultPath) { Load(name, defaultPath); }
    // A projection block read from the stream (ReadBlock).
    explicit DoubleArray(FILE* file) { ReadBlock(file); }
    ~DoubleArray() override { delete[] items; }

    static DoubleArray& Result();

    bool IsOk() const override { return items && InRange(length); }
    bool IsEmpty() const { return !IsOk(); }

    // In place; the old items are freed first, kind and format kept.
    DoubleArray& Create(int n, bool clear);
    DoubleArray& Create(double value, int n);
    DoubleArray& Adopt(double*& buffer, int n);
    // Frees the items, length 0; kind and format kept.
    DoubleArray& Clear();

    // Takes the kind of a code (body bits ignored) when it is a 1D kind.
    bool SetKind(int code);
    const char* GetFormat() const;
    DoubleArray& SetFormat(const char* text);
    // The save filter of the kind; null for an empty array.
    const char* GetFileFilter() const;

    // The numbers of a text: tokens separated by blanks, line ends, tabs,
    // ':' and ';', each in the notation of typed numbers (Atod).
    void Parse(const char* text);

    // ---- Files ----
    // The body chosen by code: FILE_BINARY, FILE_ASCII, FILE_RAW_BINARY or
    // FILE_RAW_ASCII (in this order); the id always follows the kind.
    bool Write(FILE* file, int code, const char* format, int separator,
               const char* substitute) const;
    bool WriteBinary(FILE* file) const;
    bool WriteText(FILE* file, const char* format, int separator) const;
    // The values alone, in the byte order that the preferences ask for.
    bool WriteRaw(FILE* file) const;
    // Each value with the format, then the separator; a non-empty
    // substitute stands for every invalid value.
    bool WriteAsciiValues(FILE* file, const char* format, int separator,
                          const char* substitute) const;
    // The projection block of tomographic input: header and values, no id.
    bool WriteBlock(FILE* file) const;

    // Bodies of a stream positioned after the id; on failure the array is
    // empty.  Kind and format are not touched by ReadBinary; ReadText takes
    // the format of the header.
    void ReadBinary(FILE* file);
    void ReadText(FILE* file);
    // ReadBinary without an id before it; the kind becomes KIND_PROJECTION.
    void ReadBlock(FILE* file);
    // Opens the named 1D file (asks for one, starting at defaultPath, when
    // name is null); its id gives kind and body.  When the file holds no
    // 1D data or its body does not read, the array is empty and name
    // becomes null.
    void Load(char*& name, const char* defaultPath);
    // The file code when the named file holds 1D data and, when length is
    // not null, its header reads well (length receives the length); else 0.
    static int ReadInfo(const char* name, int* length);

private:
    void MoveFrom(DoubleArray& other);
};
