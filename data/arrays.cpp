/*
 * Implements the 1D array classes: the length rules, the length header shared by array files, the
 * static result object of each class, the short/int conversions, and the mask operations and mask
 * file input and output of ByteArray. An operation that makes a new array builds it in a local
 * object and moves it into the class's Result() last, so the caller gets a reference that the next
 * such call of the same class replaces. Mask routines address pixel (x, y) as bit y * w + x. The
 * caller passes w and h because the array does not store them, and each routine checks that the
 * length covers (w * h + 7) / 8 bytes before touching bits. A mask file is the id, the length
 * header and then the raw bytes.
 */
#include "data/arrays.h"

#include "data/doublefield.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "base/numerics.h"
#include "base/shell.h"

#include <cstdint>

namespace {

// Characters skipped before the length number: blanks, line ends, colon, semicolon and comma.
const char kHeaderSeparators[] = " \f\n\r\t\v:;,";
// The id written for mask files, made of the binary, byte-data and mask kind flags; Load and
// ReadInfo accept a file only when its id equals this value exactly.
const int kMaskCode = FILE_BINARY | FILE_BYTE_DATA | FILE_MASK;

// The filter the user last chose in the mask open dialog.
int theMaskFilterIndex = 1;

// Bytes of a w x h mask; false for sizes that are not positive.
bool MaskBytes(int w, int h, size_t* bytes)
{
    // The count is rounded up to whole bytes: a 3 x 5 mask has 15 bits and needs (15 + 7) / 8 = 2
    // bytes. Both sizes are widened to size_t before multiplying, so large sizes do not overflow
    // int.
    if (w <= 0 || h <= 0)
        return false;
    *bytes = (size_t(w) * size_t(h) + 7) / 8;
    return true;
}

// Bit k lives in byte k >> 3 at bit k & 7; for k = 13 that is byte 1, bit 5.
inline void SetBit(unsigned char* m, size_t k, bool on)
{
    unsigned char bit = (unsigned char)(1u << (k & 7));
    if (on)
        m[k >> 3] |= bit;
    else
        m[k >> 3] &= (unsigned char)~bit;
}

} // namespace

// ---- BaseArray ----------------------------------------------------------

bool BaseArray::IsValidLength(int n)
{
    return InRange(n);
}

bool BaseArray::IsValidLength() const
{
    if (InRange(length))
        return true;
    ProtocolPrintf("\nInvalid Dimension Encountered for 1D Data (length = %d)", length);
    return false;
}

bool BaseArray::ReadHeader(FILE* file, int* length)
{
    if (!file || !length)
        return false;
    // Separators are skipped before the number, and SkipLine then drops the rest of the line, so
    // any value format written after the length is ignored here.
    SkipChars(file, kHeaderSeparators);
    int n = 0;
    if (!ReadDecimal(file, &n) || !SkipLine(file))
        return false;
    *length = n;
    // The value read is stored even when it is out of range, so the caller can see it although
    // false is returned.
    return InRange(n);
}

bool BaseArray::WriteHeader(FILE* file, const char* format) const
{
    if (!file || !IsValidLength())
        return false;
    // fprintf returns a negative count on error, and a successful header is never empty, so any
    // success gives a positive count.
    int written = format && *format ? fprintf(file, " %d %s\n", length, format)
                                    : fprintf(file, " %d\n", length);
    return written > 0;
}

// ---- Static results -------------------------------------------------------

ByteArray& ByteArray::Result()
{
    // There is one object per class for the life of the program. Each operation that returns a new
    // ByteArray moves its result in here, replacing the previous content.
    static ByteArray result;
    return result;
}

IntArray& IntArray::Result()
{
    static IntArray result;
    return result;
}

ShortArray& ShortArray::Result()
{
    static ShortArray result;
    return result;
}

// ---- Conversions ----------------------------------------------------------

IntArray& ShortArray::ToIntArray() const
{
    // The result is built in a local and moved into the static result only at the end. When this
    // array is not OK or Create fails, an empty array is moved in.
    IntArray result;
    if (IsOk()) {
        result.Create(length, false);
        for (int i = 0; result.data && i < length; ++i)
            result.data[i] = data[i];
    }
    IntArray::Result() = result;
    return IntArray::Result();
}

ShortArray& IntArray::ToShortArray() const
{
    ShortArray result;
    if (IsOk()) {
        result.Create(length, false);
        // The value is reduced modulo 65536 and read as signed: 70000 gives 4464, and 40000 gives
        // -25536.
        for (int i = 0; result.data && i < length; ++i)
            result.data[i] = short(uint16_t(uint32_t(data[i])));
    }
    ShortArray::Result() = result;
    return ShortArray::Result();
}

// ---- Masks ----------------------------------------------------------------

bool ByteArray::FitsSize(int w, int h) const
{
    size_t bytes;
    // Only an exact length fits: a 10 x 10 field needs 13 bytes, so 12 or 14 bytes fail here,
    // while CoversSize accepts 14.
    return IsOk() && MaskBytes(w, h, &bytes) && bytes == size_t(length);
}

bool ByteArray::FitsField(const DoubleField& field) const
{
    return FitsSize(field.width, field.height);
}

bool ByteArray::CoversSize(int w, int h) const
{
    size_t bytes;
    return IsOk() && MaskBytes(w, h, &bytes) && size_t(length) >= bytes;
}

int ByteArray::CountBitsRect(int x0, int y0, int x1, int y1, int w, int h) const
{
    size_t bytes;
    if (IsEmpty() || !MaskBytes(w, h, &bytes) || size_t(length) < bytes)
        return -1;
    if (x1 < x0) {
        int t = x0; x0 = x1; x1 = t;
    }
    if (y1 < y0) {
        int t = y0; y0 = y1; y1 = t;
    }
    // Bounds are checked after the corners are ordered, so (5, 2, 1, 0) counts the same rectangle
    // as (1, 0, 5, 2). A corner outside w x h gives -1, not a clipped count.
    if (x0 < 0 || y0 < 0 || x1 >= w || y1 >= h)
        return -1;
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            count += GetMaskBit(data, size_t(y) * size_t(w) + size_t(x));
    return count;
}

bool ByteArray::Or(const ByteArray& other)
{
    // Only the first length bytes of other are used. A shorter other is refused, and this mask is
    // left unchanged.
    if (IsEmpty() || other.IsEmpty() || other.length < length)
        return false;
    for (int i = 0; i < length; ++i)
        data[i] |= other.data[i];
    return true;
}

bool ByteArray::Invert()
{
    if (IsEmpty())
        return false;
    for (int i = 0; i < length; ++i)
        data[i] = (unsigned char)~data[i];
    return true;
}

bool ByteArray::ChangeBitsRect(int x0, int y0, int x1, int y1, int w, bool invert)
{
    int xa = x0 < x1 ? x0 : x1, xb = x0 < x1 ? x1 : x0;
    int ya = y0 < y1 ? y0 : y1, yb = y0 < y1 ? y1 : y0;
    if (IsEmpty() || xa < 0 || ya < 0 || w <= 0)
        return false;
    // The bottom-right pixel has the largest bit index. With w = 10 and corner (9, 4) it is bit
    // 49, in byte 6, so the mask needs at least 7 bytes.
    size_t last = size_t(yb) * size_t(w) + size_t(xb);
    if ((last >> 3) >= size_t(length))
        return false;
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            size_t k = size_t(y) * size_t(w) + size_t(x);
            // Clearing writes false; inverting writes the opposite of the current bit.
            SetBit(data, k, invert ? !GetMaskBit(data, k) : false);
        }
    return true;
}

bool ByteArray::InvertBitsRect(int x0, int y0, int x1, int y1, int w)
{
    return ChangeBitsRect(x0, y0, x1, y1, w, true);
}

bool ByteArray::ClearBitsRect(int x0, int y0, int x1, int y1, int w)
{
    return ChangeBitsRect(x0, y0, x1, y1, w, false);
}

template <class Pair>
bool ByteArray::Symmetrize(int w, int h, bool useOr, int xEnd, int yEnd, Pair mirror)
{
    size_t bytes;
    if (IsEmpty() || !MaskBytes(w, h, &bytes) || size_t(length) < bytes)
        return false;
    // Each pixel in the first xEnd columns and yEnd rows is paired with its mirror, and both bits
    // get the same value: the OR or the AND of the two. A pixel that is its own mirror has a equal
    // to b and keeps its value.
    for (int y = 0; y < yEnd; ++y)
        for (int x = 0; x < xEnd; ++x) {
            int mx, my;
            mirror(x, y, mx, my);
            size_t a = size_t(y) * size_t(w) + size_t(x);
            size_t b = size_t(my) * size_t(w) + size_t(mx);
            bool on = useOr ? GetMaskBit(data, a) || GetMaskBit(data, b)
                            : GetMaskBit(data, a) && GetMaskBit(data, b);
            SetBit(data, a, on);
            SetBit(data, b, on);
        }
    return true;
}

bool ByteArray::SymmetrizePoint(int w, int h, bool useOr)
{
    // Columns 0 .. (w - 1) / 2 of every row are visited: for w = 5 that is columns 0..2 against
    // 4..2, and for w = 4 columns 0..1 against 3..2. Pairs in the middle column are met twice,
    // from y and from h - 1 - y. The second visit finds two equal bits and changes nothing.
    return Symmetrize(w, h, useOr, (w - 1) / 2 + 1, h, [w, h](int x, int y, int& mx, int& my) {
        mx = w - 1 - x;
        my = h - 1 - y;
    });
}

bool ByteArray::SymmetrizeTopBottom(int w, int h, bool useOr)
{
    // Rows 0 .. h / 2 - 1 are paired with the rows from h - 1 upward. For h = 5, rows 0 and 1 meet
    // rows 4 and 3, and the middle row 2 stays as it is.
    return Symmetrize(w, h, useOr, w, h / 2, [h](int x, int y, int& mx, int& my) {
        mx = x;
        my = h - 1 - y;
    });
}

bool ByteArray::SymmetrizeLeftRight(int w, int h, bool useOr)
{
    // Columns 0 .. w / 2 - 1 meet their mirrors; for an odd w the middle column stays as it is.
    return Symmetrize(w, h, useOr, w / 2, h, [w](int x, int y, int& mx, int& my) {
        mx = w - 1 - x;
        my = y;
    });
}

ByteArray& ByteArray::CutRect(int w, int h, int sx, int sy, int W, int H, int dx, int dy,
                              int cw, int ch) const
{
    ByteArray result;
    size_t bytes, outBytes;
    // The new mask must not exceed kMaxArrayLength, so that Create accepts its length, and both
    // corners must lie inside their masks. Otherwise the empty result is returned.
    bool usable = IsOk() && MaskBytes(w, h, &bytes) && size_t(length) >= bytes &&
                  MaskBytes(W, H, &outBytes) && outBytes <= size_t(kMaxArrayLength) &&
                  sx >= 0 && sy >= 0 && dx >= 0 && dy >= 0 && sx < w && sy < h && dx < W &&
                  dy < H;
    if (usable && result.Create(int(outBytes), true).IsOk()) {
        // The block is clipped to what fits after the source corner and after the destination
        // corner. For example, w = 10, sx = 7 and cw = 5 give cw = 3, and then W = 4 and dx = 2
        // give cw = 2. A cw or ch of 0 or less copies nothing and leaves an all-clear mask.
        if (cw > w - sx)
            cw = w - sx;
        if (cw > W - dx)
            cw = W - dx;
        if (ch > h - sy)
            ch = h - sy;
        if (ch > H - dy)
            ch = H - dy;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                size_t from = size_t(sy + y) * size_t(w) + size_t(sx + x);
                size_t to = size_t(dy + y) * size_t(W) + size_t(dx + x);
                SetBit(result.data, to, GetMaskBit(data, from));
            }
    }
    Result() = result;
    return Result();
}

// ---- Mask files -----------------------------------------------------------

const char* ByteArray::GetFileFilter() const
{
    // No filter is offered for an empty array.
    return IsOk() ? MaskFileFilter() : nullptr;
}

bool ByteArray::Write(FILE* file) const
{
    if (!file || IsEmpty())
        return false;
    // The id, the length header without a format, and then the bytes as they are; all three steps
    // must succeed.
    return ThisFileWriteId(file, kMaskCode) &&
           WriteHeader(file, nullptr) &&
           fwrite(data, 1, size_t(length), file) == size_t(length);
}

void ByteArray::ReadBinary(FILE* file)
{
    // The array is cleared first, so every early return leaves it empty.
    Clear();
    int n = 0;
    // The byte count must pass HasBytesLeft before Create allocates n bytes.
    if (!ReadHeader(file, &n) || !HasBytesLeft(file, size_t(n)))
        return;
    Create(n, false);
    if (IsEmpty())
        return;
    size_t got = fread(data, 1, size_t(n), file);
    // A short read, a stream error or end of file empties the array again.
    if (got != size_t(n) || ferror(file) || feof(file))
        Clear();
}

void ByteArray::Load(char*& name, const char* defaultPath)
{
    Clear();
    // ThisFileOpen receives the addresses of name and of the filter index that ReadInfo shares.
    FilePtr file(ThisFileOpen(nullptr, &name, &theMaskFilterIndex, MaskFileFilter(), "rb",
                              defaultPath));
    if (!file.File())
        return;
    // A file whose id differs from kMaskCode is not read and leaves the array empty.
    if (ThisFileReadId(file.File()) == kMaskCode)
        ReadBinary(file.File());
    if (IsEmpty())
        name = nullptr;
}

int ByteArray::ReadInfo(const char* name, int* length)
{
    if (length)
        *length = 0;
    NewString copy;
    // The open works on a copy, so the caller's const name is never passed as the writable pointer
    // that ThisFileOpen takes.
    copy = name ? StrDupReserve(name, 0) : nullptr;
    char* opened = copy.data;
    FilePtr file(ThisFileOpen(nullptr, &opened, &theMaskFilterIndex, MaskFileFilter(), "rb",
                              nullptr));
    if (ThisFileReadId(file.File()) != kMaskCode)
        return 0;
    // Without a length pointer the id alone decides. With one, a header that does not read or is
    // out of range gives 0.
    if (length && !ReadHeader(file.File(), length))
        return 0;
    return kMaskCode;
}
