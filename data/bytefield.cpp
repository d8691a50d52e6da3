/*
 * Implements ByteField's value format, its writing to and reading from the image file kinds (BMP,
 * ITEX, the binary and ASCII field files, and raw values), and the info probe. Write picks one
 * writer from the bits of the file code. Load finds the kind with ThisFileKindOfOpen and picks the
 * matching reader. Readers clear the field before parsing, so a failed read leaves it empty.
 * Pixels are read and written as one block starting at rows[0], so the rows must lie one after
 * another, width bytes each.
 */
#include "data/bytefield.h"

#include "base/containers.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "data/integertext.h"
#include "data/lines.h"
#include "data/palette.h"
#include "data/pictures.h"
#include "data/valueformat.h"

#include <cstring>

namespace {

const char kDefaultFormat[] = "%d";

const char kItexComment[] = "ITEX Image File: Created by FENK";
// Zero bytes written after the six header fields and skipped on reading.
const int kItexReserved = 50;

// The filter the user last chose in the image open dialog.
int theImageFilterIndex = 1;

// The six 16-bit fields after the "IM" id.
struct ItexHeader {
    int16_t commentLength = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t fileType = 0;
};

// The fields and the reserved bytes; false when the stream ends first, the
// comment length lies outside 0..255 or the file type is not 0.
bool ReadItexHeader(FILE* file, ItexHeader& h)
{
    // The six fields are read in declaration order as little-endian 16-bit words.
    int16_t* fields[] = {&h.commentLength, &h.width, &h.height,
                         &h.xOffset,       &h.yOffset, &h.fileType};
    for (int16_t* f : fields) {
        uint16_t v;
        if (!ReadLE16(file, &v))
            return false;
        *f = int16_t(v);
    }
    unsigned char reserved[kItexReserved];
    // A stream that ends inside the reserved bytes fails.
    if (fread(reserved, 1, sizeof reserved, file) != sizeof reserved || ferror(file) ||
        feof(file))
        return false;
    // The 255 limit lets readPic read the comment into its 256-byte buffer.
    return h.commentLength >= 0 && h.commentLength <= 255 && h.fileType == 0;
}

} // namespace

ByteField& ByteField::MoveFrom(ByteField& other)
{
    // A move from itself leaves the field unchanged.
    if (&other != this)
        TakeMatrix(other);
    return *this;
}

const char* ByteField::GetFormat() const
{
    // An unset or empty format falls back to "%d".
    return format.data && *format.data ? format.data : kDefaultFormat;
}

ByteField& ByteField::SetFormat(const char* text)
{
    format = StrDupReserve(text, 0);
    return *this;
}

DoubleArray& ByteField::GetProfile(int x0, int y0, int x1, int y1)
{
    return ProfileAlong(x0, y0, x1, y1, nullptr);
}

// ---- Writing -------------------------------------------------------------------

bool ByteField::Write(FILE* file, int code, const char* valueFormat, int separator) const
{
    if (!file || IsEmpty())
        return false;
    // BMP is tested first and is written with the plain grey palette, whatever other bits the code
    // carries.
    if (code & FILE_BMP)
        return WriteBmp8(file, *this, theBuiltinPalettes(PALETTE_PLAIN_GREY));
    // ITEX before binary: the ITEX code carries the binary bit as well.
    if (code & FILE_ITEX)
        return writePic(file);
    if (code & FILE_BINARY)
        return WriteBinary(file);
    if (code & FILE_ASCII)
        return WriteText(file, valueFormat, separator);
    if (code & FILE_RAW_BINARY)
        return WriteRaw(file);
    if (code & FILE_RAW_ASCII)
        return WriteAsciiValues(file, valueFormat, separator);
    return false;
}

bool ByteField::WriteBinary(FILE* file) const
{
    // The binary field file is its id, the " w h" header, and then the w x h bytes row after row.
    return IsOk() && ThisFileWriteId(file, 0x11) && WriteHeader(file, nullptr) && WriteRaw(file);
}

bool ByteField::WriteText(FILE* file, const char* valueFormat, int separator) const
{
    // The header names the format the values are printed with; an empty
    // format leaves it out and the values print as "%d".
    const char* header =
        valueFormat && *valueFormat ? CheckedValueFormat(valueFormat, VALUE_INT) : "";
    return IsOk() && ThisFileWriteId(file, 0x12) && WriteHeader(file, header) &&
           WriteAsciiValues(file, valueFormat, separator);
}

bool ByteField::WriteRaw(FILE* file) const
{
    if (!file || IsEmpty())
        return false;
    size_t n = size_t(width) * size_t(height);
    return fwrite(rows[0], 1, n, file) == n;
}

bool ByteField::WriteAsciiValues(FILE* file, const char* valueFormat, int separator) const
{
    if (!file || IsEmpty())
        return false;
    // The format is checked once for int values and then used for every pixel. Each value is
    // preceded by the separator, so a row 1, 2, 3 with a blank prints " 1 2 3" and a line feed.
    const char* checked = CheckedValueFormat(valueFormat, VALUE_INT);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            if (fputc(separator, file) == EOF || fprintf(file, checked, int(rows[y][x])) < 0)
                return false;
        if (fputc('\n', file) == EOF)
            return false;
    }
    return true;
}

bool ByteField::writePic(FILE* file) const
{
    if (!file || IsEmpty() || !ThisFileWriteId(file, 0x80011))
        return false;
    // The comment is written without its terminating zero, and its length goes into the first
    // header field.
    const size_t commentLength = sizeof kItexComment - 1;
    // Sizes of at most 30000 fit the 16-bit fields. Offsets and file type are written as 0, and
    // ReadItexHeader requires 0 for the type.
    const uint16_t fields[] = {uint16_t(commentLength), uint16_t(width), uint16_t(height), 0, 0, 0};
    for (uint16_t f : fields)
        if (!WriteLE16(file, f))
            return false;
    const unsigned char reserved[kItexReserved] = {};
    return fwrite(reserved, 1, sizeof reserved, file) == sizeof reserved &&
           fwrite(kItexComment, 1, commentLength, file) == commentLength && WriteRaw(file);
}

// ---- Reading -------------------------------------------------------------------

void ByteField::ReadBinary(FILE* file)
{
    Clear();
    int w = 0, h = 0;
    if (!ReadHeader(file, &w, &h) || !HasBytesLeft(file, size_t(w) * size_t(h)))
        return;
    Create(w, h, false);
    if (IsEmpty())
        return;
    size_t n = size_t(w) * size_t(h);
    if (fread(rows[0], 1, n, file) != n || ferror(file))
        Clear();
}

void ByteField::ReadText(FILE* file)
{
    ReadIntegerText(*this, file);
}

void ByteField::readPic(FILE* file)
{
    Clear();
    ItexHeader header;
    if (!file || !ReadItexHeader(file, header))
        return;
    char comment[256];
    size_t n = size_t(header.commentLength);
    // The comment is read only to move past it.
    if (fread(comment, 1, n, file) != n)
        return;
    // Sizes above 32767 read as negative and are refused here.
    width = header.width;
    height = header.height;
    // The sizes go into the fields first because the member IsValidSize tests them and writes the
    // protocol line for a bad size.
    if (!IsValidSize()) {
        width = height = 0;
        return;
    }
    size_t pixels = size_t(width) * size_t(height);
    // The pixel count must pass HasBytesLeft before Create allocates it.
    if (!HasBytesLeft(file, pixels)) {
        width = height = 0;
        return;
    }
    Create(header.width, header.height, false);
    // A short read or a stream error leaves the field empty.
    if (!IsEmpty() && (fread(rows[0], 1, pixels, file) != pixels || ferror(file)))
        Clear();
}

void ByteField::Load(char*& name, const char* defaultFolder)
{
    Clear();
    FilePtr file(ThisFileOpen(nullptr, &name, &theImageFilterIndex, ImageFileFilter(), "rb",
                              defaultFolder));
    if (!file.File())
        return;
    int code = ThisFileKindOfOpen(file.File());
    // A file that is not a grey image is not read, and name becomes null.
    if (!(code & FILE_GREY_IMAGE)) {
        name = nullptr;
        return;
    }
    if (code & FILE_BMP) {
        // The probe found a grey 8-bit file; its rows are the grey levels.
        unsigned char palette[PALETTE_SIZE];
        Palette::Init(palette);
        int w = 0, h = 0;
        bool eightBit = false;
        // The kind probe has already read from the file, so it is rewound for ReadBmpFrom to start
        // at the beginning.
        rewind(file.File());
        PictureRows picture = ReadBmpFrom(file.File(), &w, &h, &eightBit, palette);
        // Only the byte rows are used, so the colour matrix is freed at once.
        tFreeMatrix(picture.colours);
        if (eightBit && palette[0])
            Adopt(picture.bytes, w, h);
        tFreeMatrix(picture.bytes);
    } else if (code & FILE_ITEX) {
        readPic(file.File());
    } else if (code & FILE_BINARY) {
        ReadBinary(file.File());
    } else if (code & FILE_ASCII) {
        ReadText(file.File());
    }
    // A null name tells the caller that no image was loaded.
    if (IsEmpty())
        name = nullptr;
}

int ByteField::ReadInfo(const char* name, int* w, int* h)
{
    FilePtr file(OpenForInfo(name, &theImageFilterIndex, ImageFileFilter(), w, h));
    return ReadInfoFrom(file.File(), w, h);
}

int ByteField::ReadInfoFrom(FILE* file, int* w, int* h)
{
    if (w)
        *w = 0;
    if (h)
        *h = 0;
    if (!file)
        return 0;
    int code = ThisFileReadId(file);
    // For this id the kind is refined by probing the BMP from its start. Only a grey result is
    // accepted, and it comes with the size the probe found.
    if (code == 0x100001) {
        int pw = 0, ph = 0;
        rewind(file);
        int refined = ProbeBmpFrom(file, &pw, &ph);
        if (!(refined & FILE_GREY_IMAGE))
            return 0;
        if (w)
            *w = pw;
        if (h)
            *h = ph;
        return refined;
    }
    if (!(code & FILE_GREY_IMAGE))
        return 0;
    // ITEX files carry their size in the binary header rather than in a text size line, so the
    // size is taken from there. With either output null, InfoSize returns the code without
    // reading.
    if (w && h && (code & FILE_ITEX)) {
        ItexHeader header;
        if (!ReadItexHeader(file, header))
            return 0;
        *w = header.width;
        *h = header.height;
        return code;
    }
    return InfoSize(file, code, w, h);
}
