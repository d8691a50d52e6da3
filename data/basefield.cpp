/*
 * Implements the size rules, the size header of field files and the rectangle tests of BaseField,
 * together with TypedFieldSize for sizes typed as numbers. ReadHeader and WriteHeader mirror each
 * other: a written " w h [format]" line reads back as both sizes. OpenForInfo and InfoSize split
 * the info probes of derived field classes into opening the file and reading its header.
 */
#include "data/basefield.h"

#include "data/fileio.h"
#include "base/filedialogs.h"
#include "base/shell.h"
#include "base/strings.h"

#include <cmath>

namespace {

const char kHeaderSeparators[] = " \f\n\r\t\v:;,";

} // namespace

bool TypedFieldSize(double value, int* size)
{
    // The range is tested on the double before the int cast, because converting NaN, infinity or a
    // value beyond int is undefined. For example, 30000.9 gives 30000, and 30001.0 is refused.
    if (!std::isfinite(value) || value < 1.0 || value >= double(kMaxFieldSize) + 1.0)
        return false;
    *size = int(value);
    return true;
}

bool BaseField::IsValidSize(int w, int h)
{
    return InRange(w) && InRange(h);
}

bool BaseField::IsValidSize() const
{
    if (IsValidSize(width, height))
        return true;
    // The message has always ended without its closing parenthesis.
    ProtocolPrintf("\nInvalid Dimension Encountered for 2D Data (width = %d, height = %d",
                   width, height);
    return false;
}

bool BaseField::ReadHeader(FILE* file, int* width, int* height)
{
    if (!file || !width || !height)
        return false;
    SkipChars(file, kHeaderSeparators);
    int w = 0, h = 0;
    // At least one separator must follow the width: "12 34" reads as two sizes, while "1234" is
    // read as one width and fails.
    if (!ReadDecimal(file, &w) || SkipChars(file, kHeaderSeparators) == 0)
        return false;
    if (!ReadDecimal(file, &h) || !SkipLine(file))
        return false;
    *width = w;
    *height = h;
    return IsValidSize(w, h);
}

bool BaseField::WriteHeader(FILE* file, const char* format) const
{
    if (!file || !IsValidSize())
        return false;
    int written = format && *format ? fprintf(file, " %d %d %s\n", width, height, format)
                                    : fprintf(file, " %d %d\n", width, height);
    return written > 0;
}

bool BaseField::IsRectInside(int x, int y, int w, int h) const
{
    // Comparing w with width - x, not x + w with width, keeps the sum from overflowing for large
    // values.
    return x >= 0 && y >= 0 && w > 0 && h > 0 && w <= width - x && h <= height - y;
}

bool BaseField::IsInside(int x, int y) const
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

bool BaseField::IsWholeField(int x, int y, int w, int h) const
{
    return x == 0 && y == 0 && w == width && h == height;
}

bool BaseField::OrderCorners(int& x0, int& y0, int& x1, int& y1) const
{
    if (x1 < x0) {
        int t = x0; x0 = x1; x1 = t;
    }
    if (y1 < y0) {
        int t = y0; y0 = y1; y1 = t;
    }
    return x0 >= 0 && y0 >= 0 && x1 < width && y1 < height;
}

FILE* BaseField::OpenForInfo(const char* name, int* filterIndex, const char* filter, int* w,
                             int* h)
{
    if (w)
        *w = 0;
    if (h)
        *h = 0;
    NewString copy;
    copy = name ? StrDupReserve(name, 0) : nullptr;
    char* opened = copy.data;
    return ThisFileOpen(nullptr, &opened, filterIndex, filter, "rb", nullptr);
}

int BaseField::InfoSize(FILE* file, int code, int* w, int* h)
{
    // When either output is not asked for, the header is not read and the code alone is returned.
    if (!w || !h)
        return code;
    int rw = 0, rh = 0;
    if (!ReadHeader(file, &rw, &rh))
        return 0;
    *w = rw;
    *h = rh;
    return code;
}
