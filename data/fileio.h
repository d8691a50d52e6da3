// Stream helpers shared by the readers and writers of the data files:
// block moves of doubles, byte reversal, and character-level scanning of
// the text headers that never reads past what it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The bytes between the stream's position and its end, or -1 when the
// stream cannot tell (not seekable).
long long BytesLeft(FILE* file);

// True when at least count bytes are left in the stream.  What a header
// declares is checked against this before anything is allocated, so a
// hostile size never turns into a huge allocation.
bool HasBytesLeft(FILE* file, size_t count);

// n doubles in host order; false when fewer were read or the stream shows
// an error or its end afterwards.
bool ReadDoubles(double* values, FILE* file, int n);
// n doubles in host order; true when all were written.
bool WriteDoubles(const double* values, FILE* file, int n);

// Reverses the 8 bytes of each value (the other byte order).
double SwapDouble(double value);
void SwapDoubles(double* values, size_t n);

// Skips a run of the characters of set and returns its length; leaves the
// stream at the first other character (or at the end).
size_t SkipChars(FILE* file, const char* set);

// Skips every character up to the next line feed and consumes it; false
// when the stream ends first.
bool SkipLine(FILE* file);

// A decimal int: an optional sign and at least one digit, read at the
// stream's position.  False when there is no digit or the number does not
// fit an int.
bool ReadDecimal(FILE* file, int* value);

// A whole token that is a decimal int: ReadDecimal, and the character
// after the digits must be one of separators or the end of the stream
// ("2.5" or "7x" is no int).
bool ReadDecimalToken(FILE* file, const char* separators, int* value);

// Reads up to size - 1 characters that are not in separators into buffer
// (NUL-terminated) and returns how many were read; 0 at the end of the
// stream or at a separator.  A longer run is left for the next call.
size_t ReadToken(FILE* file, const char* separators, char* buffer, size_t size);

// Little-endian integers, as the picture and camera formats store them on
// every host: assembled from and split into bytes, so no swap is needed.
// The readers are false when the stream ends first.
bool ReadLE16(FILE* file, uint16_t* value);
bool ReadLE32(FILE* file, uint32_t* value);
bool WriteLE16(FILE* file, uint16_t value);
bool WriteLE32(FILE* file, uint32_t value);
