// ByteField: the 8-bit image.  Camera images and interferograms loaded as
// images, display images computed from data (values mapped onto the
// palette indices of data/palette.h) and drawn masks are ByteFields.
//
// The pixels are a row matrix: one block of width x height bytes, row 0 at
// the top, plus the row pointers, so the whole image moves as one run of
// bytes.  Copying a field moves it (the source is left empty, without
// format); a deep copy is always explicit.  Operations that yield a new
// field build it in the static result (Result()) and the caller moves it
// out at once.
#pragma once

#include "data/basefield.h"
#include "data/strings.h"

#include <cstdio>

class ByteArray;

class ByteField : public BaseField {
public:
    unsigned char** rows = nullptr;
    NewString format;  // value format of text output; null or "" is "%d"

    ByteField() : BaseField(0, 0) {}
    // width x height, cleared to 0 when asked; empty when the size is
    // invalid (protocol line) or memory runs out.
    ByteField(int w, int h, bool zero) : BaseField(0, 0) { Create(w, h, zero); }
    // Takes over a row matrix of the given size; the pointer becomes null.
    ByteField(unsigned char**& matrix, int w, int h) : BaseField(0, 0) { Adopt(matrix, w, h); }
    ByteField(ByteField& other) : BaseField(0, 0) { MoveFrom(other); }
    ByteField(ByteField&& other) : BaseField(0, 0) { MoveFrom(other); }
    // An empty field followed by Load.
    ByteField(char*& name, const char* defaultFolder) : BaseField(0, 0)
    {
        Load(name, defaultFolder);
    }
    ~ByteField() override;

    ByteField& operator=(ByteField& other) { return MoveFrom(other); }
    ByteField& operator=(ByteField&& other) { return MoveFrom(other); }
    ByteField& Assign(ByteField& other) { return MoveFrom(other); }
    // The move itself: this field's rows are freed, the other's rows, size
    // and format taken over, and the other left empty without format.
    ByteField& MoveFrom(ByteField& other);

    static ByteField& Result();

    // In place; the format stays.
    ByteField& Create(int w, int h, bool zero);
    // Takes over a row matrix; an unusable result frees it.
    ByteField& Adopt(unsigned char**& matrix, int w, int h);
    // Frees the pixels; the format stays.
    ByteField& Clear();

    bool IsEmpty() const { return !rows || !IsValidSize(width, height); }
    bool IsOk() const override { return !IsEmpty(); }

    // The format, or "%d" when it is null or empty.
    const char* GetFormat() const;
    // A copy of the text ("" for null).
    ByteField& SetFormat(const char* text);

    // The grey values along the line (x0, y0) - (x1, y1), both ends inside
    // the image, as the static result DoubleArray of kind KIND_1D_DATA;
    // empty when an end lies outside.
    DoubleArray& GetProfile(int x0, int y0, int x1, int y1) override;

    // ---- Copies (static result, with the format) ----
    // Empty for an empty image.
    ByteField& Copy() const;
    // The w x h sub-image at x, y; empty unless it lies inside.
    ByteField& CopyRect(int x, int y, int w, int h) const;
    // The static result holding a deep copy (copy set), or this image moved
    // out (this one left empty).
    ByteField& Detach(bool copy);

    // ---- Masks (static result ByteArray of (width x height + 7) / 8 bytes) ----
    // The bit of every pixel of the rectangle x0, y0, x1, y1 whose grey
    // value lies in lo..hi (inside set) or outside it (inside clear); lo
    // and hi are swapped when reversed, bits outside the rectangle stay
    // clear.  Empty for an empty image or a rectangle not inside.
    ByteArray& MakeMaskRect(int x0, int y0, int x1, int y1, int lo, int hi, bool inside) const;
    ByteArray& MakeMask(int lo, int hi, bool inside) const;

    // ---- Files ----
    // Chooses the format by the first bit of code found among FILE_BMP
    // (8-bit BMP with the plain grey ramp), FILE_ITEX ("IM"), FILE_BINARY
    // ("ig"), FILE_ASCII ("IG"), FILE_RAW_BINARY (".bim") and FILE_RAW_ASCII
    // (".aim"); false for an empty field, a null file, a code without an
    // image format or a failed write.
    bool Write(FILE* file, int code, const char* valueFormat, int separator) const;
    bool WriteBinary(FILE* file) const;
    bool WriteText(FILE* file, const char* valueFormat, int separator) const;
    // The width x height bytes of the row block, nothing else.
    bool WriteRaw(FILE* file) const;
    // The ITEX picture: "IM", a 64-byte little-endian header, the comment
    // "ITEX Image File: Created by FENK" and the pixels.
    bool writePic(FILE* file) const;
    // Row by row: each value printed with the format after the separator,
    // a line feed after each row.  An unsafe format prints as "%d".
    bool WriteAsciiValues(FILE* file, const char* valueFormat, int separator) const;

    // Bodies of a stream positioned after the id; on any failure the field
    // is empty.
    void ReadBinary(FILE* file);
    void ReadText(FILE* file);
    void readPic(FILE* file);

    // Opens the named image file (asks for one, starting at defaultFolder,
    // when name is null): "ig", "IG", ITEX or a grey 8-bit BMP.  When the
    // file holds no grey image or does not read, the field is empty and
    // name becomes null.
    void Load(char*& name, const char* defaultFolder);
    // The kind code of a loadable image file with the size from its header
    // (either pointer may be null); 0 otherwise.
    static int ReadInfo(const char* name, int* w, int* h);
};
