#include "data/doublearray.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "base/floatingpoint.h"
#include "base/numberlocale.h"
#include "base/preferences.h"
#include "data/valueformat.h"

#include <cstring>
#include <new>

namespace {

const char kDefaultFormat[] = "%.6g";
// Tokens of typed texts and of ASCII bodies; the comma is no separator
// there, it may be a decimal comma.
const char kValueSeparators[] = " \f\n\r\t\v:;";
const char kHeaderSeparators[] = " \f\n\r\t\v:;,";
// Tokens are taken in pieces of at most this many characters: one more
// than a number may have, so that a longer token is seen and refused.
const size_t kTokenLength = kMaxNumberTokenLength + 1;

// The filter the user last chose in the 1D open dialog.
int the1DFilterIndex = 1;

// Moves through the tokens of a text the way the ASCII readers move
// through a file.
const char* NextToken(const char* p, char* token)
{
    p += strspn(p, kValueSeparators);
    size_t n = strcspn(p, kValueSeparators);
    if (n > kTokenLength)
        n = kTokenLength;
    memcpy(token, p, n);
    token[n] = '\0';
    return p + n;
}

} // namespace

bool IsDoubleArrayKind(int code)
{
    return code == KIND_1D_DATA || code == KIND_PROJECTION || code == KIND_ABEL_INTEGRAL ||
           code == KIND_ABEL_RECONSTRUCTION;
}

DoubleArray& DoubleArray::Result()
{
    static DoubleArray result;
    return result;
}

void DoubleArray::MoveFrom(DoubleArray& other)
{
    if (&other == this)
        return;
    delete[] items;
    items = other.items;
    length = other.length;
    kind = other.kind;
    format = other.format;
    other.items = nullptr;
    other.length = 0;
}

DoubleArray& DoubleArray::Create(int n, bool clear)
{
    Clear();
    length = n;
    if (!IsValidLength()) {
        length = 0;
        return *this;
    }
    items = clear ? new (std::nothrow) double[size_t(n)]() : new (std::nothrow) double[size_t(n)];
    if (!items)
        length = 0;
    return *this;
}

DoubleArray& DoubleArray::Create(double value, int n)
{
    Create(n, false);
    for (int i = 0; items && i < length; ++i)
        items[i] = value;
    return *this;
}

DoubleArray& DoubleArray::Adopt(double*& buffer, int n)
{
    Clear();
    double* taken = buffer;
    buffer = nullptr;
    length = n;
    if (!taken || !IsValidLength()) {
        delete[] taken;
        length = 0;
        return *this;
    }
    items = taken;
    return *this;
}

DoubleArray& DoubleArray::Clear()
{
    delete[] items;
    items = nullptr;
    length = 0;
    return *this;
}

bool DoubleArray::SetKind(int code)
{
    int k = code & ~(FILE_BINARY | FILE_ASCII);
    if (!IsDoubleArrayKind(k))
        return false;
    kind = k;
    return true;
}

const char* DoubleArray::GetFormat() const
{
    return format.data && *format.data ? format.data : kDefaultFormat;
}

DoubleArray& DoubleArray::SetFormat(const char* text)
{
    format = text ? StrDupReserve(text, 0) : nullptr;
    return *this;
}

const char* DoubleArray::GetFileFilter() const
{
    return IsOk() ? SaveFileFilter(kind) : nullptr;
}

void DoubleArray::Parse(const char* text)
{
    Clear();
    if (!text)
        text = "";
    char token[kTokenLength + 1];
    long long count = 0;
    for (const char* p = NextToken(text, token); *token; p = NextToken(p, token))
        ++count;
    Create(count > kMaxArrayLength ? kMaxArrayLength + 1 : int(count), false);
    const char* p = text;
    for (int i = 0; items && i < length; ++i) {
        p = NextToken(p, token);
        items[i] = Atod(token);
    }
}

bool DoubleArray::HoldsNumbers(const char* text)
{
    char token[kTokenLength + 1];
    double value;
    for (const char* p = NextToken(text ? text : "", token); *token; p = NextToken(p, token))
        if (ParseDataToken(token, &value))
            return true;
    return false;
}

bool DoubleArray::Write(FILE* file, int code, const char* valueFormat, int separator,
                        const char* substitute) const
{
    if (!file || IsEmpty())
        return false;
    if (code & FILE_BINARY)
        return WriteBinary(file);
    if (code & FILE_ASCII)
        return WriteText(file, valueFormat, separator);
    if (code & FILE_RAW_BINARY)
        return WriteRaw(file);
    if (code & FILE_RAW_ASCII)
        return WriteAsciiValues(file, valueFormat, separator, substitute);
    return false;
}

bool DoubleArray::WriteBinary(FILE* file) const
{
    return IsOk() && ThisFileWriteId(file, kind | FILE_BINARY) && WriteHeader(file, nullptr) &&
           WriteRaw(file);
}

bool DoubleArray::WriteText(FILE* file, const char* valueFormat, int separator) const
{
    // The header always names the format the values were printed with, so
    // that the file reads back whatever the caller passed.
    const char* checked = CheckedValueFormat(valueFormat, VALUE_DOUBLE);
    return IsOk() && ThisFileWriteId(file, kind | FILE_ASCII) && WriteHeader(file, checked) &&
           WriteAsciiValues(file, checked, separator, nullptr);
}

bool DoubleArray::WriteRaw(FILE* file) const
{
    if (!file || IsEmpty())
        return false;
    return WriteDoubles(items, file, size_t(length), NeedsSwapOnSave());
}

bool DoubleArray::WriteAsciiValues(FILE* file, const char* valueFormat, int separator,
                                   const char* substitute) const
{
    if (!file || IsEmpty())
        return false;
    const char* checked = CheckedValueFormat(valueFormat, VALUE_DOUBLE);
    bool substituting = substitute && *substitute;
    CNumbers decimalPoint;
    for (int i = 0; i < length; ++i) {
        int written = substituting && !IsValid(items[i]) ? fprintf(file, "%s", substitute)
                                                         : fprintf(file, checked, items[i]);
        if (written < 0 || fputc(separator, file) == EOF)
            return false;
    }
    return true;
}

bool DoubleArray::WriteBlock(FILE* file) const
{
    return file && IsOk() && WriteHeader(file, nullptr) && WriteRaw(file);
}

void DoubleArray::ReadBinary(FILE* file)
{
    Clear();
    int n = 0;
    if (!ReadHeader(file, &n) || !HasBytesLeft(file, size_t(n) * sizeof(double)))
        return;
    Create(n, false);
    if (IsEmpty())
        return;
    if (!ReadDoubles(items, file, size_t(length), NeedsSwapOnOpen()))
        Clear();
}

void DoubleArray::ReadText(FILE* file)
{
    Clear();
    if (!file)
        return;
    SkipChars(file, kHeaderSeparators);
    int n = 0;
    if (!ReadDecimal(file, &n))
        return;
    // The header may name the value format; a missing or unsafe one gives
    // the default.
    char header[kMaxFormatLength + 1];
    ReadHeaderText(file, header, sizeof header);
    SetFormat(IsSafeValueFormat(header, VALUE_DOUBLE) ? header : kDefaultFormat);
    if (!IsValidLength(n)) {
        Create(n, false);  // the protocol line of an invalid length
        return;
    }
    // Every value takes at least one character of the file.
    if (!HasBytesLeft(file, size_t(n)))
        return;
    Create(n, false);
    char token[kTokenLength + 1];
    for (int i = 0; items && i < length; ++i) {
        SkipChars(file, kValueSeparators);
        if (ReadToken(file, kValueSeparators, token, sizeof token) == 0 ||
            !ParseDataToken(token, &items[i])) {
            Clear();
            return;
        }
    }
}

void DoubleArray::ReadBlock(FILE* file)
{
    ReadBinary(file);
    kind = KIND_PROJECTION;
}

void DoubleArray::Load(char*& name, const char* defaultPath)
{
    Clear();
    FilePtr file(ThisFileOpen(nullptr, &name, &the1DFilterIndex, Data1DFileFilter(), "rb",
                              defaultPath));
    if (!file.File())
        return;
    // A file of another kind leaves the kind as it was: an array never
    // carries a kind that would write a 1D body under a 2D id.
    int code = ThisFileReadId(file.File());
    if (SetKind(code)) {
        if (code & FILE_BINARY)
            ReadBinary(file.File());
        else
            ReadText(file.File());
    }
    if (IsEmpty())
        name = nullptr;
}

int DoubleArray::ReadInfo(const char* name, int* length)
{
    if (length)
        *length = 0;
    NewString copy;
    copy = name ? StrDupReserve(name, 0) : nullptr;
    char* opened = copy.data;
    FilePtr file(ThisFileOpen(nullptr, &opened, &the1DFilterIndex, Data1DFileFilter(), "rb",
                              nullptr));
    return ReadInfoFrom(file.File(), length);
}

int DoubleArray::ReadInfoFrom(FILE* file, int* length)
{
    if (length)
        *length = 0;
    int code = ThisFileReadId(file);
    if (!IsDoubleArrayKind(code & ~(FILE_BINARY | FILE_ASCII)))
        return 0;
    if (length && !ReadHeader(file, length))
        return 0;
    return code;
}
