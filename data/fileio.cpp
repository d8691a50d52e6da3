/*
 * Stream helpers for reading and writing data files. The text scanners read one character at a
 * time with getc and push back the first one they do not take with ungetc, so each leaves the
 * stream at the next token. Doubles move in bounded pieces when their bytes must be reversed.
 * TokenReader instead reads its own blocks and cuts tokens from them.
 */
#include "data/fileio.h"

#include "base/floatingpoint.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

long long BytesLeft(FILE* file)
{
    if (!file)
        return -1;
    // Seeks to the end to learn its offset, then back to here; -1 when the stream cannot report or
    // change its position.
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
    // An unknown size (-1) counts as too few bytes, so a stream that cannot seek fails every
    // check.
    return left >= 0 && (unsigned long long)left >= count;
}

namespace {

// Swapped doubles are written in pieces of this many values (256 kB), and
// read in pieces four times as large: few transfers, each piece swapped
// while it is in the cache.
const size_t kSwapPiece = 32768;

// n doubles from one place to another (the same place allowed) with their
// bytes reversed, in one pass.
void SwapCopy(const double* from, double* to, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Copying through a uint64_t keeps the double's bits without reading it as an integer;
        // from and to may coincide, since each value is read whole before it is written.
        uint64_t bits;
        memcpy(&bits, from + i, sizeof bits);
        bits = ByteSwap64(bits);
        memcpy(to + i, &bits, sizeof bits);
    }
}

} // namespace

bool ReadDoubles(double* values, FILE* file, size_t n, bool swap)
{
    if (!values || !file)
        return false;
    if (!swap) {
        if (fread(values, sizeof(double), n, file) != n)
            return false;
    } else {
        for (size_t done = 0; done < n;) {
            // Pieces of at most 131072 values: n = 300000 reads 131072, 131072, then 37856.
            size_t piece = n - done < kSwapPiece * 4 ? n - done : kSwapPiece * 4;
            if (fread(values + done, sizeof(double), piece, file) != piece)
                return false;
            SwapDoubles(values + done, piece);
            done += piece;
        }
    }
    return !ferror(file) && !feof(file);
}

bool WriteDoubles(const double* values, FILE* file, size_t n, bool swap)
{
    if (!values || !file)
        return false;
    if (!swap)
        return fwrite(values, sizeof(double), n, file) == n;
    // Without room for a whole piece a small one on the stack serves.
    double small[512];
    // The caller's values stay untouched; the swapped copy goes through this buffer, or through
    // the 512 doubles on the stack when it cannot be had.
    std::unique_ptr<double[]> buffer(new (std::nothrow) double[kSwapPiece]);
    double* piece = buffer ? buffer.get() : small;
    size_t size = buffer ? kSwapPiece : sizeof small / sizeof small[0];
    for (size_t done = 0; done < n;) {
        size_t count = n - done < size ? n - done : size;
        SwapCopy(values + done, piece, count);
        if (fwrite(piece, sizeof(double), count, file) != count)
            return false;
        done += count;
    }
    return true;
}

void SwapDoubles(double* values, size_t n)
{
    SwapCopy(values, values, n);
}

size_t SkipChars(FILE* file, const char* set)
{
    size_t n = 0;
    int c;
    while ((c = getc(file)) != EOF) {
        // strchr finds the terminator of set for a NUL byte, so NUL is tested apart and ends the
        // run.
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

void ReadHeaderText(FILE* file, char* text, size_t size)
{
    SkipChars(file, " \t");
    size_t n = 0;
    int c;
    while ((c = getc(file)) != EOF && c != '\n' && c != '\r') {
        // Characters past size - 1 are consumed but dropped.
        if (n + 1 < size)
            text[n++] = char(c);
    }
    if (size)
        text[n] = '\0';
    // After a carriage return, SkipLine also consumes the line feed that follows it.
    if (c == '\r')
        SkipLine(file);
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
        // The cap lets "-2147483648" through to be negated, while "2147483648" is refused below;
        // it also keeps v from overflowing.
        if (v > (long long)INT_MAX + 1)
            return false;
        c = getc(file);
    }
    // The character after the digits goes back, for ReadDecimalToken to check.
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
    // NUL is refused apart, since strchr would match the terminator.
    return c != 0 && strchr(separators, c) != nullptr;
}

size_t ReadToken(FILE* file, const char* separators, char* buffer, size_t size)
{
    size_t n = 0;
    int c;
    // n + 1 < size keeps room for the terminating NUL.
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

// ---- TokenReader ---------------------------------------------------------

TokenReader::TokenReader(FILE* f, const char* separators, size_t longest)
    : file(f), maxLength(longest < kMaxToken ? longest : kMaxToken)
{
    // Separators are marked by unsigned byte value; a null list marks none.
    for (const char* p = separators; p && *p; ++p)
        separator[(unsigned char)*p] = true;
}

bool TokenReader::Refill()
{
    if (!file)
        return false;
    if (begin > 0) {
        // The areas overlap, so memmove; the unread part of a token moves to the front.
        memmove(buffer, buffer + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    // A full buffer reads nothing, and Refill then reports false.
    size_t got = end < kBlock ? fread(buffer + end, 1, kBlock - end, file) : 0;
    end += got;
    return got > 0;
}

const char* TokenReader::Next()
{
    for (;;) {
        // Separators are skipped across refills; null only when the stream gives no more.
        while (begin < end && separator[(unsigned char)buffer[begin]])
            ++begin;
        if (begin < end)
            break;
        if (!Refill())
            return nullptr;
    }
    size_t n = 0;
    for (;;) {
        // The scan is bounded by the buffered bytes and by maxLength. With maxLength 3 and
        // "abcdef", the token is "abc" and the next call gives "def".
        size_t limit = end - begin < maxLength ? end - begin : maxLength;
        while (n < limit && !separator[(unsigned char)buffer[begin + n]])
            ++n;
        // The token ends at a separator, at its longest, or where the
        // stream ends; else it goes on beyond the buffered bytes.
        if (n < limit || n == maxLength || !Refill())
            break;
    }
    memcpy(token, buffer + begin, n);
    token[n] = '\0';
    // The separator after the token is left for the next call to skip.
    begin += n;
    return token;
}

namespace {

const char kNumberTokenSeparators[] = " \f\n\r\t\v:;";
// One more than a number may have, so that a longer token is seen.
const size_t kNumberTokenLength = kMaxNumberTokenLength + 1;

// A token holds a number when it has a digit or one of the words of the
// typed-number notation.
bool HoldsNumber(const char* token)
{
    // Room for kNumberTokenLength characters and the NUL.
    char upper[kNumberTokenLength + 1];
    size_t i = 0;
    // The first digit settles it; otherwise an upper-case copy is searched for the words, so
    // "-inf" matches INF.
    for (; token[i] && i < kNumberTokenLength; ++i) {
        if (isdigit((unsigned char)token[i]))
            return true;
        upper[i] = char(toupper((unsigned char)token[i]));
    }
    upper[i] = '\0';
    for (const char* word : {"MAX", "MIN", "NAN", "INVALID", "INF", "PI"})
        if (strstr(upper, word))
            return true;
    return false;
}

} // namespace

bool ReadTypedNumberToken(FILE* file, double* value)
{
    char token[kNumberTokenLength + 1];
    SkipChars(file, kNumberTokenSeparators);
    size_t length = ReadToken(file, kNumberTokenSeparators, token, sizeof token);
    // The buffer takes one character more than a number may have, so a token that is too long
    // shows as length kMaxNumberTokenLength + 1 and is refused.
    if (length == 0 || length > kMaxNumberTokenLength || !HoldsNumber(token))
        return false;
    *value = Atod(token);
    return true;
}
