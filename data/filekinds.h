// File kind codes and the two-character file ids.
//
// A file kind code is a bit set: what a file holds (image, 2D or 1D data
// of a kind, mask, kernel, pool ...) and how its body is coded (binary or
// ASCII after the id, or a raw export without id and header).  Every data
// file the program writes begins with the id of its code; reading the id
// tells how to open a file.
#pragma once

#include <cstdio>

enum FileKindBits {
    FILE_BINARY = 0x1,             // binary body after the id
    FILE_ASCII = 0x2,              // ASCII body after the id
    FILE_BYTE_DATA = 0x4,          // byte data (masks and the kind "or")
    FILE_REAL_DATA = 0x8,          // double data (1D and 2D data, kernels)
    FILE_GREY_IMAGE = 0x10,        // 8-bit grey image
    FILE_COLOUR_PICTURE = 0x20,    // colour picture
    FILE_2D = 0x40,                // 2D data
    FILE_1D = 0x80,                // 1D data
    FILE_PROJECTION_SET = 0x100,   // tomographic input, several projections
    FILE_MASK = 0x200,             // bit mask
    FILE_ORD = 0x400,              // the kind "or"
    FILE_PHASE = 0x800,            // unwrapped phase
    FILE_MOD_2PI = 0x1000,         // phase modulo 2 pi
    FILE_FREQUENCY = 0x2000,       // complex spectrum
    FILE_RECONSTRUCTION = 0x4000,  // tomographic or Abel reconstruction
    FILE_TOMOGRAPHY = 0x8000,      // tomography data
    FILE_ABEL = 0x10000,           // Abel inversion data
    FILE_ITEX = 0x80000,           // ITEX picture
    FILE_BMP = 0x100000,           // BMP picture
    FILE_XPM = 0x200000,           // XPM picture
    FILE_GIF = 0x400000,           // GIF picture
    FILE_KERNEL = 0x800000,        // filter kernel
    FILE_POOL = 0x1000000,         // file pool list
    FILE_RAW_BINARY = 0x2000000,   // raw binary values, no id or header
    FILE_RAW_ASCII = 0x4000000,    // raw ASCII values, no id or header
    FILE_HOOKS = 0x8000000,        // Hooks line-centre file
    FILE_INT_IMAGE = 0x10000000,   // int image
    FILE_PCO = 0x20000000,         // PCO camera image
};

// The code of the two id bytes at the start of the stream; 0 for a null
// stream, a stream not at its start, fewer than two bytes or an unknown
// id.  The stream is left after the id.
int ThisFileReadId(FILE* file);

// Rewinds the stream and writes the id of code.  Codes without an id
// write nothing and succeed only as raw exports.
bool ThisFileWriteId(FILE* file, int code);

// The default extension of code without the dot (static text), or null.
const char* ThisFileExtension(int code);

// ThisFileReadId of the named file; 0 when it cannot be opened.
int ThisFileReadIdByName(const char* name);

// The code by which the named file is opened: its id, with BMP and PCO
// files refined by their headers.
int ThisFileKindOf(const char* name);
// The same on a stream at the start of the file: the refining probes read
// their headers from this stream, so that a file is opened once however
// it is classified.  width and height, when given, receive the size that a
// refining probe reports (0 when there is none).  The stream is left where
// the last reader stopped.
int ThisFileKindOfOpen(FILE* file, int* width = nullptr, int* height = nullptr);

// The header probes that refine "BM" and "PC" files: given the stream at
// the start of the file, they return the refined code (and the size when
// asked).  They are ProbeBmpFrom and ProbePcoFrom from the start; tests may
// put others in their place, and while a probe is null the unrefined code
// stands.
using FileKindProbe = int (*)(FILE* file, int* width, int* height);
void SetPictureProbe(FileKindProbe probe);
void SetPcoProbe(FileKindProbe probe);

// File filters of the open and save dialogs: description|pattern pairs.
const char* IntFieldFileFilter();
const char* ImageFileFilter();
const char* Data2DFileFilter();
const char* Data2DRealFileFilter();
const char* Data1DFileFilter();
const char* MaskFileFilter();
const char* TomoFileFilter();
const char* GetFilePoolFilter();
// Every picture and 2D-data format at once (the slide show and the pools).
const char* FileSelectorFilterAll();
// Every format a file pool takes at once, then each family's filter.
const char* GetFilePoolAddFilter();
// The filter that asks for files of a type mask: the pictures for 112
// (grey images, colour pictures and 2D data), the 1D data for 128, the pool
// formats for 464, else the real 2D data.
const char* SelectFilesFilter(int typeMask);

// The save filter of a 2D or 1D data kind (the kind without its body
// bits); null for any other kind.
const char* SaveFileFilter(int kind);
