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

// n doubles, with their bytes reversed when swap is set (the file's byte
// order differs from the host's); false when fewer were read or the
// stream shows an error or its end afterwards.  Swapping works on pieces
// of the block while they are in the cache, so it costs little beside the
// transfer itself.
bool ReadDoubles(double* values, FILE* file, size_t n, bool swap);
// n doubles, reversed on the way out when swap is set (the values stay
// as they are); true when all were written.
bool WriteDoubles(const double* values, FILE* file, size_t n, bool swap);

// Reverses the 8 bytes of each value (the other byte order).
void SwapDoubles(double* values, size_t n);

// Skips a run of the characters of set and returns its length; leaves the
// stream at the first other character (or at the end).
size_t SkipChars(FILE* file, const char* set);

// Skips every character up to the next line feed and consumes it; false
// when the stream ends first.
bool SkipLine(FILE* file);

// The rest of a header line: blanks and tabs skipped, then up to size - 1
// characters before the line end (carriage return or line feed) into text.
// The line end and anything beyond the kept characters are consumed, so a
// header without the text never takes the first values of the body.
void ReadHeaderText(FILE* file, char* text, size_t size);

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

// A number token of the typed-number notation (Atod): a run of blanks, form
// feeds, line ends, tabs, ':' and ';' is skipped, then the characters
// before the next of them are read, so that a decimal comma ("1,5") stays
// part of its number.  False at the end of the stream, for a token longer
// than kMaxNumberTokenLength and for a token with neither a digit nor a
// word of the notation, which would convert to a silent 0.
bool ReadTypedNumberToken(FILE* file, double* value);

// Little-endian integers, as the picture and camera formats store them on
// every host: assembled from and split into bytes, so no swap is needed.
// The readers are false when the stream ends first.
bool ReadLE16(FILE* file, uint16_t* value);
bool ReadLE32(FILE* file, uint32_t* value);
bool WriteLE16(FILE* file, uint16_t value);
bool WriteLE32(FILE* file, uint32_t value);

// The tokens of a text body, read through a buffer of its own: a token is
// a run of characters that are not in separators, of at most maxLength
// characters (a longer run goes on as the next token).  The reader takes
// the stream in blocks, so it may read beyond the last token it hands out;
// it is meant for bodies that end the reading of a file.
class TokenReader {
public:
    TokenReader(FILE* file, const char* separators, size_t maxLength);
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    // The next token, NUL-terminated in the reader's storage (valid until
    // the next call); null at the end of the stream.
    const char* Next();

private:
    // Moves the unread bytes to the front and appends what the stream
    // gives; false when nothing more came.
    bool Refill();

    static const size_t kBlock = 65536;
    static const size_t kMaxToken = 4095;

    FILE* file;
    size_t maxLength;
    bool separator[256] = {};
    char buffer[kBlock];
    size_t begin = 0;
    size_t end = 0;
    char token[kMaxToken + 1];
};
