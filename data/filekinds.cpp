/*
 * Maps the two-character id at the start of a data file to a kind code and back, and maps kind
 * codes to default extensions and to open and save dialog filters. Reading goes through
 * ThisFileReadId, which needs the stream at offset 0 and leaves it after the id.
 * ThisFileKindOfOpen builds on it: it rewinds and hands "BM" and "PC" files to a replaceable
 * header probe. Writing goes through ThisFileWriteId, which rewinds before writing. All lookups
 * are linear scans of constant tables, and the kind and filter tables need exact equality with the
 * whole code.
 */
#include "data/filekinds.h"

#include "data/intfield.h"
#include "data/pictures.h"
#include "base/strings.h"

#include <cstring>
#include <string>

namespace {

// id holds the two id characters plus the literal's terminator; only id[0] and id[1] are ever
// compared or written.
struct FileId {
    char id[3];
    int code;
    bool write;  // ThisFileWriteId writes this id for the code
};

// Read in this order: the first matching id gives the code.
const FileId kFileIds[] = {
    {"ig", 0x11, true},
    {"IG", 0x12, true},
    {"IM", 0x80011, true},
    {"BM", 0x100001, true},
    {"GI", 0x400021, true},
    {"/*", 0x200022, true},
    {"st", 0x200022, false},  // XPM files beginning with "static"
    {"2d", 0x49, true},
    {"2D", 0x4A, true},
    {"ph", 0x849, true},
    {"PH", 0x84A, true},
    {"m2", 0x1049, true},
    {"M2", 0x104A, true},
    {"fr", 0x2049, true},
    {"FR", 0x204A, true},
    {"tr", 0xC049, true},
    {"TR", 0xC04A, true},
    {"1d", 0x89, true},
    {"1D", 0x8A, true},
    {"pj", 0x8089, true},
    {"PJ", 0x808A, true},
    {"ab", 0x10089, true},
    {"AB", 0x1008A, true},
    {"ar", 0x14089, true},
    {"AR", 0x1408A, true},
    {"to", 0x8101, true},
    {"ms", 0x205, true},
    {"or", 0x405, true},
    {"FL", 0x80000A, true},
    {"PO", 0x1000002, true},
    {"HL", 0x8000002, true},
    {"i2", 0x10000001, true},
    {"I2", 0x10000002, true},
    {"PC", 0x20000001, false},
};

struct Extension {
    int code;
    const char* extension;
};

// Default extensions by exact code, checked after the ITEX and BMP bits and before the raw and
// ASCII fallbacks of ThisFileExtension.
const Extension kExtensions[] = {
    {0x11, "img"},      {0x49, "bin"},      {0x89, "bin"},       {0x205, "msk"},
    {0x405, "ord"},     {0x849, "pha"},     {0x1049, "m2p"},     {0x2049, "frq"},
    {0x8089, "pjn"},    {0x8101, "tom"},    {0xC049, "tor"},     {0x10089, "abl"},
    {0x14089, "abr"},   {0x200000, "xpm"},  {0x400000, "gif"},   {0x80000A, "flt"},
    {0x1000002, "fpl"}, {0x8000002, "hlc"}, {0x10000001, "int"},
};

struct KindFilter {
    int kind;
    const char* filter;
};

// Save filters keyed by a data kind without its body bits; SaveFileFilter needs exact equality, so
// adding a bit to a kind needs its own entry here.
const KindFilter kSaveFilters[] = {
    {FILE_REAL_DATA | FILE_2D,
     "2D Binary Data (*.bin)|*.bin|2D Ascii Data (*.dat)|*.dat|2D Raw Binary Data (*.b2d)|*.b2d|"
     "2D Raw Ascii Data (*.asc)|*.asc|256 Colour Palette Bitmap (*.bmp)|*.bmp"},
    {FILE_REAL_DATA | FILE_2D | FILE_PHASE,
     "2D Binary Phase (*.pha)|*.pha|2D Ascii Phase (*.dat)|*.dat|2D Raw Binary Data (*.b2d)|*.b2d|"
     "2D Raw Ascii Data (*.asc)|*.asc|256 Colour Palette Bitmap (*.bmp)|*.bmp"},
    {FILE_REAL_DATA | FILE_2D | FILE_MOD_2PI,
     "2D Binary Phase mod 2Pi (*.m2p)|*.m2p|2D Ascii Phase mod 2Pi (*.dat)|*.dat|"
     "2D Raw Binary Data (*.b2d)|*.b2d|2D Raw Ascii Data (*.asc)|*.asc|"
     "256 Colour Palette Bitmap (*.bmp)|*.bmp"},
    {FILE_REAL_DATA | FILE_2D | FILE_FREQUENCY,
     "2D Binary Frequency (*.frq)|*.frq|2D Ascii Frequency (*.dat)|*.dat|"
     "2D Raw Binary Data (*.b2d)|*.b2d|2D Raw Ascii Data (*.asc)|*.asc|"
     "256 Colour Palette Bitmap (*.bmp)|*.bmp"},
    {FILE_REAL_DATA | FILE_2D | FILE_RECONSTRUCTION | FILE_TOMOGRAPHY,
     "2D Binary Tomographic Reconstruction (*.tor)|*.tor|"
     "2D Ascii Tomographic Reconstruction  (*.dat)|*.dat|2D Raw Binary Data (*.b2d)|*.b2d|"
     "2D Raw Ascii Data (*.asc)|*.asc|256 Colour Palette Bitmap (*.bmp)|*.bmp"},
    {FILE_REAL_DATA | FILE_1D,
     "1D Binary Data (*.bin)|*.bin|1D Ascii Data (*.dat)|*.dat|1D Raw Binary Data (*.b1d)|*.b1d|"
     "1D Raw Ascii Data (*.asc)|*.asc"},
    {FILE_REAL_DATA | FILE_1D | FILE_TOMOGRAPHY,
     "1D Binary Integral Data - Tomography (*.pjn)|*.pjn|"
     "1D Ascii Integral Data - Tomography (*.dat)|*.dat|1D Raw Binary Data (*.b1d)|*.b1d|"
     "1D Raw Ascii Data (*.asc)|*.asc"},
    {FILE_REAL_DATA | FILE_1D | FILE_ABEL,
     "1D Binary Integral Data - Abel Transform (*.abl)|*.abl|"
     "1D Ascii Integral Data - Abel Transform (*.dat)|*.dat|1D Raw Binary Data (*.b1d)|*.b1d|"
     "1D Raw Ascii Data (*.asc)|*.asc"},
    {FILE_REAL_DATA | FILE_1D | FILE_RECONSTRUCTION | FILE_ABEL,
     "1D Binary Abel Reconstruction (*.abr)|*.abr|1D Ascii Abel Reconstruction (*.dat)|*.dat|"
     "1D Raw Binary Data (*.b1d)|*.b1d|1D Raw Ascii Data (*.asc)|*.asc"},
};

// The header probes of the picture and camera-file readers.
FileKindProbe thePictureProbe = ProbeBmpFrom;
// Both probes can be replaced through SetPictureProbe and SetPcoProbe; a null probe makes
// ThisFileKindOfOpen return the plain id code.
FileKindProbe thePcoProbe = ProbePcoFrom;

} // namespace

int ThisFileReadId(FILE* file)
{
    // Only a stream at its very start is read, so an id is never taken from the middle of a file.
    if (!file || ftell(file) != 0)
        return 0;
    char id[2];
    if (fread(id, 1, 2, file) != 2)
        return 0;
    // The first match wins, so "st" is reached only when no entry before it has the same two
    // characters.
    for (const FileId& f : kFileIds)
        if (id[0] == f.id[0] && id[1] == f.id[1])
            return f.code;
    return 0;
}

bool ThisFileWriteId(FILE* file, int code)
{
    if (!file)
        return false;
    // Rewinding puts the id at offset 0 whatever the stream had already written.
    rewind(file);
    for (const FileId& f : kFileIds)
        if (f.write && f.code == code)
            return fwrite(f.id, 1, 2, file) == 2;
    // No writable id: raw exports have no id and count as success with nothing written; e.g.
    // FILE_RAW_BINARY | FILE_2D | FILE_REAL_DATA returns true, while an unknown non-raw code
    // returns false.
    return (code & (FILE_RAW_BINARY | FILE_RAW_ASCII)) != 0;
}

const char* ThisFileExtension(int code)
{
    if (code & FILE_ITEX)
        return "pic";
    if (code & FILE_BMP)
        return "bmp";
    // After the exact table, the bit tests run from most to least specific; e.g. 0x4A (FILE_ASCII
    // | FILE_2D | FILE_REAL_DATA) has no table entry and no raw bit, so it ends at the FILE_ASCII
    // test with "dat".
    for (const Extension& e : kExtensions)
        if (e.code == code)
            return e.extension;
    // Grey images are tested before 2D data, so a raw grey image gets "bim" or "aim" even if
    // FILE_2D is also set.
    if (code & FILE_GREY_IMAGE) {
        if (code & FILE_RAW_BINARY)
            return "bim";
        if (code & FILE_RAW_ASCII)
            return "aim";
    }
    if (code & FILE_2D) {
        if (code & FILE_RAW_BINARY)
            return "b2d";
        if (code & FILE_RAW_ASCII)
            return "asc";
    }
    if (code & FILE_1D) {
        if (code & FILE_RAW_BINARY)
            return "b1d";
        if (code & FILE_RAW_ASCII)
            return "asc";
    }
    if (code & FILE_ASCII)
        return "dat";
    return nullptr;
}

int ThisFileReadIdByName(const char* name)
{
    if (!name)
        return 0;
    FilePtr file(name, "rb");
    return ThisFileReadId(file.File());
}

int ThisFileKindOf(const char* name)
{
    if (!name)
        return 0;
    FilePtr file(name, "rb");
    return ThisFileKindOfOpen(file.File());
}

int ThisFileKindOfOpen(FILE* file, int* width, int* height)
{
    // Sizes are zeroed first so a caller sees 0 when no probe runs or the id cannot be read.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    const int code = ThisFileReadId(file);
    // 0x100001 and 0x20000001 are the codes of the "BM" and "PC" entries of kFileIds; only these
    // two are refined.
    FileKindProbe probe = code == 0x100001 ? thePictureProbe : code == 0x20000001 ? thePcoProbe : nullptr;
    if (!probe)
        return code;
    // ThisFileReadId left the stream after the id, and the probe expects the start of the file.
    rewind(file);
    return probe(file, width, height);
}

void SetPictureProbe(FileKindProbe probe)
{
    thePictureProbe = probe;
}

void SetPcoProbe(FileKindProbe probe)
{
    thePcoProbe = probe;
}

const char* IntFieldFileFilter()
{
    return "Integer-Daten(*.int,*.dat)|*.int";
}

const char* ImageFileFilter()
{
    return "Image (*.pic,*.img,*.dat,*.bmp)|*.pic;*.img;*.dat;*.bmp";
}

const char* Data2DFileFilter()
{
    return "2D-Data (*.pha,*.m2p,*.frq,*.tor,*.bin,*.dat)|*.pha;*.m2p;*.frq;*.tor;*.bin;*.dat";
}

const char* Data2DRealFileFilter()
{
    return "2D Real Data (*.pha,*.m2p,*.tor,*.bin,*.dat)|*.pha;*.m2p;*.tor;*.bin;*.dat";
}

const char* Data1DFileFilter()
{
    return "1D-Data (*.pjn,*.abl,*.abr,*.bin,*.dat)|*.pjn;*.abl;*.abr;*.bin;*.dat";
}

const char* MaskFileFilter()
{
    return "Binary Mask (*.msk)|*.msk";
}

const char* TomoFileFilter()
{
    return "Tomographic Input (*.tom)|*.tom";
}

const char* GetFilePoolFilter()
{
    return "File Pool (*.fpl)|*.fpl";
}

const char* FileSelectorFilterAll()
{
    // Built once on first call as a function-local static, so the returned pointer stays valid for
    // the rest of the program.
    static const std::string filter = std::string("All Supported Formats|*.pha;*.m2p;*.frq;*.tor;"
                                                  "*.bin;*.dat;*.pic;*.img;*.bmp;*.xpm|") +
                                      ImageFileFilter() + "|" + Data2DFileFilter() + "|" +
                                      GraphicFileFilter();
    return filter.c_str();
}

const char* GetFilePoolAddFilter()
{
    static const std::string filter =
        std::string("All Supported Formats|*.pic;*.img;*.bmp;*.pha;*.m2p;*.tor;*.bin;*.dat;*.abl;"
                    "*.abr;*.pjn;*.tom|") +
        ImageFileFilter() + "|" + Data2DRealFileFilter() + "|" + Data1DFileFilter() + "|" +
        TomoFileFilter();
    return filter.c_str();
}

const char* SelectFilesFilter(int typeMask)
{
    // The mask is matched as a whole value, not bit by bit; e.g. FILE_1D | FILE_ABEL falls to the
    // default and gets the real 2D filter.
    switch (typeMask) {
    case FILE_GREY_IMAGE | FILE_COLOUR_PICTURE | FILE_2D:
        return FileSelectorFilterAll();
    case FILE_1D:
        return Data1DFileFilter();
    case FILE_GREY_IMAGE | FILE_2D | FILE_1D | FILE_PROJECTION_SET:
        return GetFilePoolAddFilter();
    default:
        return Data2DRealFileFilter();
    }
}

const char* SaveFileFilter(int kind)
{
    // e.g. FILE_REAL_DATA | FILE_2D | FILE_PHASE (0x848) gives the phase filter, but 0x849, the
    // same kind with FILE_BINARY, matches nothing and gives null.
    for (const KindFilter& k : kSaveFilters)
        if (k.kind == kind)
            return k.filter;
    return nullptr;
}
