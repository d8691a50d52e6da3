/*
 * Creates, copies, joins and stores IntField, and reads PCO camera frames. Text and binary bodies
 * go through Write, ReadText and ReadBinary after the id, which ThisFileWriteId writes or the kind
 * probe consumes. Binary ints are little-endian in the file, swapped on a big-endian host. Load
 * opens a file, lets ThisFileKindOfOpen name its kind and dispatches to the PCO, text or binary
 * reader, clearing the name when no field results. The PCO path reads a little-endian header
 * (magic, data offset, size, and an optional extended block carrying a colour mode), then unsigned
 * 16-bit pixels from the data offset into a new row matrix.
 */
#include "data/intfield.h"

#include "base/containers.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "base/floatingpoint.h"
#include "data/integertext.h"
#include "data/lines.h"
#include "data/valueformat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// GetFormat falls back to this when the field's own format is null or empty.
const char kDefaultFormat[] = "%d";

// The filter indices of the int image open dialog and of the PCO probe
// and reader.
int theIntFieldFilterIndex = 1;
// Passed by address to ThisFileOpen by OpenPco, apart from the int image dialog's index.
int thePcoFilterIndex = 1;

// The PCO header: six little-endian words, then eleven more when the
// sixth is -1; the first of those is the colour mode.
const char kPcoMagic[4] = {'P', 'C', 'O', '-'};
// The core header; words[0] holds the magic, words[2] the data offset, words[3] and words[4] the
// size, and words[5] equal to -1 announces the extended block.
const int kPcoWords = 6;
// Only the first word of the extended block is kept; the rest are read to move past them.
const int kPcoExtendedWords = 11;

// Filled by ReadPcoHeader; the accessors reinterpret raw words, so the size may come out negative,
// which callers pass through Magnitude.
struct PcoHeader {
    uint32_t words[kPcoWords] = {};
    int32_t colourMode = 0;

    uint32_t DataOffset() const { return words[2]; }
    int32_t Width() const { return int32_t(words[3]); }
    int32_t Height() const { return int32_t(words[4]); }
};

// Reads and checks the header; false for a short file or another magic.
bool ReadPcoHeader(FILE* file, PcoHeader& h)
{
    if (!file)
        return false;
    // Each word is read as little-endian, so words[0] holds the magic with its first file byte in
    // the low byte.
    for (uint32_t& w : h.words)
        if (!ReadLE32(file, &w))
            return false;
    // The extended block is read only when word 5 equals -1; otherwise colourMode stays 0.
    if (int32_t(h.words[5]) == -1) {
        for (int i = 0; i < kPcoExtendedWords; ++i) {
            uint32_t w;
            if (!ReadLE32(file, &w))
                return false;
            if (i == 0)
                h.colourMode = int32_t(w);
        }
    }
    unsigned char magic[4];
    // Unpacks words[0] low byte first, which gives back the four bytes in file order for the
    // comparison with kPcoMagic.
    for (int i = 0; i < 4; ++i)
        magic[i] = (unsigned char)(h.words[0] >> (8 * i));
    // A read error or end of file during the header also fails, besides a wrong magic.
    return !ferror(file) && !feof(file) && memcmp(magic, kPcoMagic, 4) == 0;
}

// The size as a positive count; INT32_MIN has no positive int, so it maps to INT32_MAX. A stored
// height of -480 gives 480.
int Magnitude(int32_t v)
{
    return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v;
}

FILE* OpenPco(const char* name)
{
    if (!name)
        return nullptr;
    NewString copy;
    // ThisFileOpen takes a char** it may change, so it gets a copy of the name, not the caller's
    // string.
    copy = StrDupReserve(name, 0);
    char* opened = copy.data;
    // The "*.*" filter and null default path go to the same open call that the dialog uses.
    return ThisFileOpen(nullptr, &opened, &thePcoFilterIndex, "*.*", "rb", nullptr);
}

} // namespace

IntField::IntField(int w, int h, bool fill, int value)
{
    // Create leaves rows null on an invalid size or a failed allocation, and the fill is skipped
    // then.
    Create(w, h, false);
    if (fill && rows)
        std::fill(rows[0], rows[0] + size_t(width) * size_t(height), value);
}

IntField& IntField::MoveFrom(IntField& other)
{
    // Moving a field into itself would give up its own matrix, so that case does nothing.
    if (&other != this)
        TakeMatrix(other);
    return *this;
}

IntField& IntField::Join(IntField& first, IntField& second, bool sideBySide)
{
    // Built aside: either source may be this field itself.
    IntField joined;
    // A source that is not OK counts as 0 x 0, so joining with an empty field gives a copy of the
    // other one.
    int w1 = first.IsOk() ? first.width : 0, h1 = first.IsOk() ? first.height : 0;
    int w2 = second.IsOk() ? second.width : 0, h2 = second.IsOk() ? second.height : 0;
    // Side by side, 3x2 and 4x5 give 7x5 with the second starting at x = 3; stacked, they give 4x7
    // with the second starting at y = 2.
    int w = sideBySide ? w1 + w2 : std::max(w1, w2);
    int h = sideBySide ? std::max(h1, h2) : h1 + h2;
    // The sources' copies below cover only their own areas, so the rest of joined keeps the 0 the
    // header promises.
    joined.Create(w, h, true);
    if (joined.rows) {
        int dx = sideBySide ? w1 : 0, dy = sideBySide ? 0 : h1;
        for (int y = 0; y < h1; ++y)
            std::copy(first.rows[y], first.rows[y] + w1, joined.rows[y]);
        for (int y = 0; y < h2; ++y)
            std::copy(second.rows[y], second.rows[y] + w2, joined.rows[dy + y] + dx);
    }
    // The joined field keeps this field's format, not the sources'.
    joined.format = format;
    MoveFrom(joined);
    return *this;
}

const char* IntField::GetFormat() const
{
    // An empty string is treated like null, so both print as "%d".
    return format.data && *format.data ? format.data : kDefaultFormat;
}

IntField& IntField::SetFormat(const char* text)
{
    format = StrDupReserve(text, 0);
    return *this;
}

IntField& IntField::Copy() const
{
    return CopyRect(0, 0, width, height);
}

IntField& IntField::CopyRect(int x, int y, int w, int h) const
{
    IntField copy;
    // A rectangle not inside or a failed matrix copy leaves copy empty, and that empty field
    // becomes the result.
    if (IsOk() && IsRectInside(x, y, w, h)) {
        int** m = tCopyMatrix(rows, x, y, w, h);
        if (m) {
            copy.Adopt(m, w, h);
            copy.SetFormat(format.data);
        }
    }
    // Every call overwrites the static result, so a caller must take what it needs before the next
    // call that uses it.
    Result() = copy;
    return Result();
}

IntField& IntField::Detach(bool copy)
{
    return DetachField(copy);
}

DoubleArray& IntField::GetProfile(int x0, int y0, int x1, int y1)
{
    return ProfileAlong(x0, y0, x1, y1, nullptr);
}

// ---- Files -------------------------------------------------------------------

bool IntField::WriteInts(FILE* file) const
{
    size_t n = size_t(width) * size_t(height);
    // On a little-endian host the block is written as it lies in memory; otherwise each value goes
    // through WriteLE32, so the file is little-endian either way.
    if (!IsBigEndian())
        return fwrite(rows[0], sizeof(int), n, file) == n;
    for (size_t i = 0; i < n; ++i)
        if (!WriteLE32(file, uint32_t(rows[0][i])))
            return false;
    return true;
}

bool IntField::Write(FILE* file, int code, const char* valueFormat, int separator) const
{
    // Each form refuses a null stream or an empty field before any byte is written.
    if (!file || IsEmpty())
        return false;
    // The bits are tested in this order, so a code with several set takes the first that matches.
    if (code & FILE_BINARY)
        return ThisFileWriteId(file, 0x10000001) && WriteHeader(file, nullptr) && WriteInts(file);
    if (code & FILE_ASCII) {
        // The header carries a format only when one was given, after CheckedValueFormat has
        // checked it; otherwise it carries an empty text.
        const char* header =
            valueFormat && *valueFormat ? CheckedValueFormat(valueFormat, VALUE_INT) : "";
        return ThisFileWriteId(file, 0x10000002) && WriteHeader(file, header) &&
               WriteAsciiValues(file, valueFormat, separator);
    }
    // The raw forms write only the values, with no id and no header.
    if (code & FILE_RAW_BINARY)
        return WriteInts(file);
    if (code & FILE_RAW_ASCII)
        return WriteAsciiValues(file, valueFormat, separator);
    return false;
}

bool IntField::WriteAsciiValues(FILE* file, const char* valueFormat, int separator) const
{
    if (!file || IsEmpty())
        return false;
    const char* checked = CheckedValueFormat(valueFormat, VALUE_INT);
    for (int y = 0; y < height; ++y) {
        // The separator goes before every value, the first of each row included.
        for (int x = 0; x < width; ++x)
            if (fputc(separator, file) == EOF || fprintf(file, checked, rows[y][x]) < 0)
                return false;
        if (fputc('\n', file) == EOF)
            return false;
    }
    return true;
}

void IntField::ReadBinary(FILE* file)
{
    Clear();
    int w = 0, h = 0;
    // The size is checked against the bytes still in the stream before anything is allocated, so a
    // header that claims a huge field on a short file is refused early.
    if (!ReadHeader(file, &w, &h) || !HasBytesLeft(file, size_t(w) * size_t(h) * 4))
        return;
    Create(w, h, false);
    if (IsEmpty())
        return;
    size_t n = size_t(w) * size_t(h);
    // A short read or a stream error clears the field, so no partly filled matrix is left.
    if (fread(rows[0], sizeof(int), n, file) != n || ferror(file)) {
        Clear();
        return;
    }
    // The values were read as little-endian bytes; on a big-endian host each is byte-swapped back.
    if (IsBigEndian())
        for (size_t i = 0; i < n; ++i)
            rows[0][i] = int(ByteSwap32(uint32_t(rows[0][i])));
}

void IntField::ReadText(FILE* file)
{
    ReadIntegerText(*this, file);
}

void IntField::Load(char*& name, const char* defaultFolder)
{
    // Cleared first, so the field is empty on every early return.
    Clear();
    FilePtr file(ThisFileOpen(nullptr, &name, &theIntFieldFilterIndex, IntFieldFileFilter(), "rb",
                              defaultFolder));
    if (!file.File())
        return;
    int code = ThisFileKindOfOpen(file.File());
    // A file of another kind clears name, as a file that held no int image.
    if (!(code & FILE_INT_IMAGE)) {
        name = nullptr;
        return;
    }
    if (code & FILE_PCO) {
        int w = 0, h = 0;
        // The kind probe consumed bytes, and the PCO header, magic included, starts at offset 0,
        // so the stream is rewound before ReadPcoFrom.
        rewind(file.File());
        int** m = ReadPcoFrom(file.File(), &w, &h);
        Adopt(m, w, h);
    } else if (code & FILE_ASCII) {
        ReadText(file.File());
    } else if (code & FILE_BINARY) {
        ReadBinary(file.File());
    }
    // Any path that ends without pixels, a PCO frame that failed included, clears name.
    if (IsEmpty())
        name = nullptr;
}

// ---- PCO camera files ----------------------------------------------------------

int ProbePcoFrom(FILE* file, int* width, int* height)
{
    // Outputs are zeroed first, so every failure reports a 0 x 0 size.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    PcoHeader header;
    if (!ReadPcoHeader(file, header))
        return 0;
    // A colour file is recognised but its size is not reported, and it gets its own code.
    if (header.colourMode != 0)
        return 0x20000001;
    // Width and height are filled in only for a monochrome file.
    if (width)
        *width = Magnitude(header.Width());
    if (height)
        *height = Magnitude(header.Height());
    return FILE_INT_IMAGE | FILE_PCO | FILE_BINARY;
}

int ProbePco(const char* name, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    // Quietly, and on one open: the header's magic holds the file's id.
    FilePtr file(name, "rb");
    return ProbePcoFrom(file.File(), width, height);
}

int** ReadPcoFrom(FILE* file, int* width, int* height)
{
    PcoHeader header;
    // Only monochrome files are read; a colour one returns null as a bad file does.
    if (!ReadPcoHeader(file, header) || header.colourMode != 0)
        return nullptr;
    // The size is taken as the probe reports it, and only a size that a
    // field can hold and that the file's pixel area covers is read.
    int w = Magnitude(header.Width()), h = Magnitude(header.Height());
    *width = w;
    *height = h;
    // fseek takes a long, so an offset above 0x7fffffff is refused rather than passed through.
    if (!BaseField::IsValidSize(w, h) || header.DataOffset() > 0x7fffffffu ||
        fseek(file, long(header.DataOffset()), SEEK_SET) != 0)
        return nullptr;
    size_t n = size_t(w) * size_t(h);
    // Each pixel takes two bytes; checking the remaining length before new[] keeps a forged size
    // from taking memory it cannot fill.
    if (!HasBytesLeft(file, 2 * n))
        return nullptr;
    // Allocation failure returns null instead of throwing.
    unsigned char* block = new (std::nothrow) unsigned char[2 * n];
    if (!block)
        return nullptr;
    int** m = nullptr;
    // tMatrix runs only after a full read, and m stays null if either step fails, so the result is
    // either a complete frame or null.
    if (fread(block, 2, n, file) == n && tMatrix(m, w, h)) {
        for (size_t i = 0; i < n; ++i)
            m[0][i] = block[2 * i] | block[2 * i + 1] << 8;
    }
    delete[] block;
    return m;
}

int** ReadPco(const char* name, int* width, int* height)
{
    // OpenPco copies the name before opening, and the FilePtr closes the stream after the read.
    FilePtr file(OpenPco(name));
    if (!file.File())
        return nullptr;
    return ReadPcoFrom(file.File(), width, height);
}
