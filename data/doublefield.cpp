#include "data/doublefield.h"

#include "base/containers.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "base/floatingpoint.h"
#include "data/lines.h"
#include "base/numberlocale.h"
#include "base/preferences.h"
#include "data/valueformat.h"

#include <climits>
#include <cstring>

int theData2DFilterIndex = 0;

namespace {

const char kDefaultFormat[] = "%.6g";
// Separators of the size line.
const char kHeaderSeparators[] = " \f\n\r\t\v:;,";
// Separators of the values of ASCII bodies; the comma is none, it may be
// a decimal comma.
const char kValueSeparators[] = " \f\n\r\t\v:;";
// Values are taken in tokens of at most this many characters: one more
// than a number may have, so that a longer token is seen and refused.
const size_t kTokenLength = kMaxNumberTokenLength + 1;
const int kBodyBits = FILE_BINARY | FILE_ASCII;

size_t ValueCount(int w, int h)
{
    return size_t(w) * size_t(h);
}

} // namespace

DoubleField& DoubleField::MoveFrom(DoubleField& other)
{
    if (&other != this) {
        TakeMatrix(other);
        kind = other.kind;
    }
    return *this;
}

DoubleField& DoubleField::Create(double value, int w, int h)
{
    Create(w, h, false);
    if (rows) {
        double* v = rows[0];
        for (size_t i = 0, n = ValueCount(w, h); i < n; ++i)
            v[i] = value;
    }
    return *this;
}

bool DoubleField::IsValidKind(int code)
{
    return code == KIND_2D_DATA || code == KIND_PHASE || code == KIND_PHASE_MOD_2PI ||
           code == KIND_FREQUENCY || code == KIND_TOMO_RECONSTRUCTION;
}

bool DoubleField::SetKind(int code)
{
    int k = code & ~kBodyBits;
    if (!IsValidKind(k))
        return false;
    kind = k;
    return true;
}

const char* DoubleField::GetFormat() const
{
    return format.data && *format.data ? format.data : kDefaultFormat;
}

DoubleField& DoubleField::SetFormat(const char* text)
{
    format = text ? StrDupReserve(text, 0) : nullptr;
    return *this;
}

DoubleArray& DoubleField::GetProfile(int x0, int y0, int x1, int y1)
{
    return ProfileAlong(x0, y0, x1, y1, format.data);
}

// ---- Writing -------------------------------------------------------------------

bool DoubleField::Write(FILE* file, int code, const char* valueFormat, int separator,
                        const char* substitute) const
{
    if (!file || IsEmpty())
        return false;
    // The header names the format the values are printed with, so that
    // the file reads back whatever the caller passed.
    const char* checked =
        CheckedValueFormat(valueFormat && *valueFormat ? valueFormat : GetFormat(), VALUE_DOUBLE);
    if (code & FILE_BINARY)
        return ThisFileWriteId(file, kind | FILE_BINARY) && WriteHeader(file, nullptr) &&
               WriteValues(file, FILE_RAW_BINARY, nullptr);
    if (code & FILE_ASCII)
        return ThisFileWriteId(file, kind | FILE_ASCII) && WriteHeader(file, checked) &&
               WriteAsciiValues(file, checked, separator, nullptr);
    if (code & FILE_RAW_BINARY)
        return WriteValues(file, FILE_RAW_BINARY, nullptr);
    if (code & FILE_RAW_ASCII)
        return WriteAsciiValues(file, checked, separator, substitute);
    return false;
}

bool DoubleField::WriteValues(FILE* file, int code, const char* valueFormat) const
{
    if (!file || IsEmpty())
        return false;
    if (code & (FILE_BINARY | FILE_RAW_BINARY))
        return WriteDoubles(rows[0], file, ValueCount(width, height), NeedsSwapOnSave());
    if (code & (FILE_ASCII | FILE_RAW_ASCII))
        return WriteAsciiValues(file, valueFormat, ' ', nullptr);
    return false;
}

bool DoubleField::WriteAsciiValues(FILE* file, const char* valueFormat, int separator,
                                   const char* substitute) const
{
    if (!file || IsEmpty())
        return false;
    const char* checked = CheckedValueFormat(valueFormat, VALUE_DOUBLE);
    bool substituting = substitute && *substitute;
    CNumbers decimalPoint;
    for (int y = 0; y < height; ++y) {
        const double* row = rows[y];
        for (int x = 0; x < width; ++x) {
            if (fputc(separator, file) == EOF)
                return false;
            int written = substituting && !IsValid(row[x]) ? fputs(substitute, file)
                                                           : fprintf(file, checked, row[x]);
            if (written < 0)
                return false;
        }
        if (fputc('\n', file) == EOF)
            return false;
    }
    return true;
}

// ---- Reading -------------------------------------------------------------------

void DoubleField::ReadBinary(FILE* file)
{
    Clear();
    int w = 0, h = 0;
    // A size is allocated only when the file holds its values.
    if (!ReadHeader(file, &w, &h) || !HasBytesLeft(file, ValueCount(w, h) * sizeof(double)))
        return;
    Create(w, h, false);
    if (IsEmpty())
        return;
    if (!ReadDoubles(rows[0], file, ValueCount(w, h), NeedsSwapOnOpen()))
        Clear();
}

void DoubleField::ReadText(FILE* file)
{
    Clear();
    if (!file)
        return;
    SkipChars(file, kHeaderSeparators);
    int w = 0, h = 0;
    if (!ReadDecimal(file, &w) || SkipChars(file, kHeaderSeparators) == 0 ||
        !ReadDecimal(file, &h))
        return;
    // The rest of the size line may name the value format; a missing or
    // unsafe one gives the default.
    char header[kMaxFormatLength + 1];
    ReadHeaderText(file, header, sizeof header);
    SetFormat(IsSafeValueFormat(header, VALUE_DOUBLE) ? header : kDefaultFormat);
    if (AcceptsSize(w, h) && !ReadValueTokens(file, w, h))
        Clear();
}

bool DoubleField::AcceptsSize(long long w, long long h)
{
    // A size beyond the int range is reported at the end of that range.
    auto clamp = [](long long n) {
        return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
    };
    DoubleField probe;
    probe.width = clamp(w);
    probe.height = clamp(h);
    return probe.IsValidSize();
}

bool DoubleField::ReadValueTokens(FILE* file, int w, int h)
{
    // Every value is a token of at least one character, and a separator
    // stands between two tokens: a size is allocated only when the file
    // can hold its values.
    size_t n = ValueCount(w, h);
    if (!HasBytesLeft(file, 2 * n - 1))
        return false;
    Create(w, h, false);
    if (IsEmpty())
        return false;
    TokenReader tokens(file, kValueSeparators, kTokenLength);
    double* v = rows[0];
    for (size_t i = 0; i < n; ++i) {
        const char* token = tokens.Next();
        if (!token || !ParseDataToken(token, &v[i]))
            return false;
    }
    return true;
}

void DoubleField::Load(char*& name, const char* defaultFolder)
{
    Clear();
    FilePtr file(ThisFileOpen(nullptr, &name, &theData2DFilterIndex, Data2DFileFilter(), "rb",
                              defaultFolder));
    if (!file.File())
        return;
    // A file of another kind leaves the kind as it was: a field never
    // carries a kind that would write its values under a foreign id.
    int code = ThisFileReadId(file.File());
    if (SetKind(code)) {
        if (code & FILE_BINARY)
            ReadBinary(file.File());
        else if (code & FILE_ASCII)
            ReadText(file.File());
    }
    if (IsEmpty())
        name = nullptr;
}

int DoubleField::ReadInfo(const char* name, int* w, int* h)
{
    FilePtr file(OpenForInfo(name, &theData2DFilterIndex, Data2DFileFilter(), w, h));
    return ReadInfoFrom(file.File(), w, h);
}

int DoubleField::ReadInfoFrom(FILE* file, int* w, int* h)
{
    if (w)
        *w = 0;
    if (h)
        *h = 0;
    int code = ThisFileReadId(file);
    if (!IsValidKind(code & ~kBodyBits))
        return 0;
    return InfoSize(file, code, w, h);
}

DoubleField& DoubleField::ReadRaw(FilePtr& file, int w, int h, int code)
{
    Clear();
    if (!file.File() || !SetKind(code) || !AcceptsSize(w, h))
        return *this;
    if (code & FILE_BINARY) {
        if (!HasBytesLeft(file.File(), ValueCount(w, h) * sizeof(double)))
            return *this;
        Create(w, h, false);
        if (rows && !ReadDoubles(rows[0], file.File(), ValueCount(w, h), NeedsSwapOnOpen()))
            Clear();
    } else if (!ReadValueTokens(file.File(), w, h)) {
        Clear();
    }
    return *this;
}
