#include "data/fileio.h"

#include "data/floatingpoint.h"

#include <climits>
#include <cstdint>
#include <cstring>

long long BytesLeft(FILE* file)
{
    if (!file)
        return -1;
    long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(file);
    if (fseek(file, here, SEEK_SET) != 0 || end < here)
        return -1;
    return (long long)end - here;
}

bool HasBytesLeft(FILE* file, size_t count)
{
    long long left = BytesLeft(file);
    return left >= 0 && (unsigned long long)left >= count;
}

bool ReadDoubles(double* values, FILE* file, int n)
{
    if (!values || !file || n < 0)
        return false;
    size_t got = fread(values, sizeof(double), size_t(n), file);
    return got == size_t(n) && !ferror(file) && !feof(file);
}

bool WriteDoubles(const double* values, FILE* file, int n)
{
    if (!values || !file || n < 0)
        return false;
    return fwrite(values, sizeof(double), size_t(n), file) == size_t(n);
}

double SwapDouble(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    bits = ByteSwap64(bits);
    memcpy(&value, &bits, sizeof bits);
    return value;
}

void SwapDoubles(double* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        values[i] = SwapDouble(values[i]);
}

size_t SkipChars(FILE* file, const char* set)
{
    size_t n = 0;
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == 0 || !strchr(set, c)) {
            ungetc(c, file);
            break;
        }
        ++n;
    }
    return n;
}

bool SkipLine(FILE* file)
{
    int c;
    while ((c = getc(file)) != EOF)
        if (c == '\n')
            return true;
    return false;
}

bool ReadDecimal(FILE* file, int* value)
{
    int c = getc(file);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = getc(file);
    }
    long long v = 0;
    bool digits = false;
    while (c >= '0' && c <= '9') {
        digits = true;
        v = v * 10 + (c - '0');
        if (v > (long long)INT_MAX + 1)
            return false;
        c = getc(file);
    }
    if (c != EOF)
        ungetc(c, file);
    if (!digits)
        return false;
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    *value = int(v);
    return true;
}

bool ReadDecimalToken(FILE* file, const char* separators, int* value)
{
    if (!ReadDecimal(file, value))
        return false;
    int c = getc(file);
    if (c == EOF)
        return true;
    ungetc(c, file);
    return c != 0 && strchr(separators, c) != nullptr;
}

size_t ReadToken(FILE* file, const char* separators, char* buffer, size_t size)
{
    size_t n = 0;
    int c;
    while (n + 1 < size && (c = getc(file)) != EOF) {
        if (c != 0 && strchr(separators, c)) {
            ungetc(c, file);
            break;
        }
        buffer[n++] = char(c);
    }
    if (size)
        buffer[n] = '\0';
    return n;
}

bool ReadLE16(FILE* file, uint16_t* value)
{
    unsigned char b[2];
    if (fread(b, 1, 2, file) != 2)
        return false;
    *value = uint16_t(b[0] | b[1] << 8);
    return true;
}

bool ReadLE32(FILE* file, uint32_t* value)
{
    unsigned char b[4];
    if (fread(b, 1, 4, file) != 4)
        return false;
    *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool WriteLE16(FILE* file, uint16_t value)
{
    const unsigned char b[2] = {(unsigned char)value, (unsigned char)(value >> 8)};
    return fwrite(b, 1, 2, file) == 2;
}

bool WriteLE32(FILE* file, uint32_t value)
{
    const unsigned char b[4] = {(unsigned char)value, (unsigned char)(value >> 8),
                                (unsigned char)(value >> 16), (unsigned char)(value >> 24)};
    return fwrite(b, 1, 4, file) == 4;
}
