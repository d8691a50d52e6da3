// BMP and XPM pictures: the 8-bit BMP writer, the BMP reader for the
// Windows forms that other programs write, the BMP probe that refines the
// "BM" file kind, and the XPM reader.
//
// BMP integers are little-endian; they are assembled from bytes, so the
// files are the same on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ByteField;

// One pixel of a colour picture; a colour picture is a row matrix of them.
struct RgbPixel {
    unsigned char red, green, blue;
};

// The rows of a picture read from a file: 8-bit rows (grey levels, or
// indices into the picture's palette) or rows of RgbPixels.  A reader
// sets exactly one of them on success and neither on failure; the caller
// takes the matrix over and frees it with tFreeMatrix.
struct PictureRows {
    unsigned char** bytes = nullptr;
    RgbPixel** colours = nullptr;
};

// The two headers at the start of a BMP file.
struct BmpFileHeader {
    uint16_t type = 0;  // "BM": 0x4D42
    uint32_t size = 0;
    uint16_t reserved1 = 0, reserved2 = 0;
    uint32_t offset = 0;  // of the pixel data
};

struct BmpInfoHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;  // positive: rows stored bottom-up; negative: top-down
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    uint32_t coloursUsed = 0, coloursImportant = 0;
};

// Reads both headers field by field; false when the stream ends first.
bool ReadBmpHeaders(FILE* file, BmpFileHeader& fileHeader, BmpInfoHeader& info);

// An 8-bit BMP of a usable image with the palette's 256 colours: rows
// bottom-up, each padded to a multiple of 4 bytes.  True when the whole
// file was written.
bool WriteBmp8(FILE* file, const ByteField& image, const unsigned char* palette);

// A BMP of the Windows forms: info headers of 40, 52, 56, 108 or 124
// bytes; palette pictures of 1, 4 or 8 bits (8 bits also run-length coded)
// with a colour table of the length the header gives; colour pictures of
// 24 bits, or of 16 and 32 bits plain or in bit fields; rows bottom-up or
// top-down.  width and height receive the picture's size and eightBit
// whether it is a palette picture, read as 8-bit rows: the palette (769
// bytes) becomes the plain grey ramp when every colour of the table is
// grey, and the rows then hold grey levels; else the palette takes the
// table's colours (0 for entries the file does not hold) and the rows hold
// the indices.  Colour pictures read as RgbPixels.  OS/2 headers, other
// compressions (embedded JPEG or PNG pictures among them), a size beyond
// the field limits and pixel data cut short give no rows, and the reason
// is written to the protocol.  Run-length data must hold the picture with
// at most 255 pixels in two bytes, as a run does.
PictureRows ReadBmp(const char* name, int* width, int* height, bool* eightBit,
                    unsigned char* palette);
// The same on a stream at the start of the file.
PictureRows ReadBmpFrom(FILE* file, int* width, int* height, bool* eightBit,
                        unsigned char* palette);

// The refined kind code of a picture file: XPM and GIF codes as they are;
// for a BMP 0x100011 (a palette picture whose colours are all grey),
// 0x100021 (a palette picture with a colour) or 0x100001 (a colour
// picture, or a form not read), with the size for the palette pictures
// (either pointer may be null); 0 for anything else or a BMP cut short in
// its headers or colour table.
int ProbePicture(const char* name, int* width, int* height);
// The BMP part of the probe on a stream at the start of the file.
int ProbeBmpFrom(FILE* file, int* width, int* height);

// The four values that open an XPM picture.
struct XpmValues {
    unsigned width = 0, height = 0, colours = 0, charsPerPixel = 0;
};

// The values libXpm reads from an XPM text of size bytes, found the way
// its stream reader finds them: after the header of the XPM form ("XPM",
// or "XPM2" natural, C or Lisp), past the comments of that form.  False
// for the XPM 1 form ("#define"), for a text that ends before the values
// and for a value that is not a decimal number below 2^32.
bool ReadXpmValues(const char* text, size_t size, XpmValues* values);

// An XPM picture whose colours are all given as '#' with 6 or 12 hex
// digits (the "c" key; the other keys are read and not used), read as
// libXpm reads it.  When every colour is grey the rows are bytes (the grey
// levels) and the palette becomes the plain grey ramp; otherwise they are
// RgbPixels and the palette is not touched.  The values (ReadXpmValues)
// must give a size within the field limits, at least one colour, one to
// BUFSIZ - 1 characters per pixel, and no more colours or pixels than the
// file has room for, before anything is allocated for them.  Memory stays
// within a few times the file's size besides the rows, and time linear in
// it, however many colours the file holds.
PictureRows ReadXpm(const char* name, int* width, int* height, bool* grey,
                    unsigned char* palette);

// A GIF ("GIF87a" or "GIF89a") that the toolkit may decode: the logical
// screen and every image within the field limits, every block complete up
// to the trailer (or the end of the file after the last complete block),
// and the compressed data of each image decoding to all of its pixels
// before their end code or their end.  The toolkit allocates each image
// by its stated size before it decodes it, and fills what the data leave
// out with whatever the memory held.
bool IsSoundGif(const char* name);
// The same on a stream at the start of the file.
bool IsSoundGifFrom(FILE* file);

const char* GraphicFileFilter();        // open picture: BMP and XPM
const char* PaletteBitmapFileFilter();  // 256 colour BMP
const char* PaletteBitmapSaveFilter();
