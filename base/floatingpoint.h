// Floating-point policy: faults never trap, they yield NaN and infinities,
// and those non-finite values are the program's invalid values.
// +DBL_MAX and -DBL_MAX passed as bounds stand for the data's maximum and
// minimum.  Also the number notations typed by the user and read from
// ASCII data files, the host byte order and the power-of-two helpers.
#pragma once

#include <cstddef>
#include <cstdint>

extern double thePlusInfinity;    // +inf
extern double theMinusInfinity;   // -inf
extern double theInvalidValue;    // quiet NaN, sign clear: a missing value
extern double theIndefiniteValue; // the processor's default NaN, sign set
extern double thePi;     // the phase jump of the scan unwrapping methods

// The one setter of thePi: a value that is not finite and above 0 (NaN,
// an infinity, a sentinel, 0, a negative) leaves the old one.  True when
// stored.
bool SetPhaseJump(double value);

// Ignores SIGFPE and masks every floating-point exception.  The four
// special values need no call: they are computed by masked arithmetic when
// the library is loaded.
void InitFloatingPoint();

int IsValid(double v);       // 0 for NaN/inf, else +1/-1 by the sign bit
int IsNaN(double v);         // +1/-1 by the sign bit for a NaN, else 0
int IsInfinite(double v);    // +1/-1 for +inf/-inf, else 0
int SentinelSign(double v);  // +1 for +DBL_MAX, -1 for -DBL_MAX, else 0
int IsMinSentinel(double v);
int IsMaxSentinel(double v);

double MinValid(double a, double b);
double MaxValid(double a, double b);

// The longest number token that the conversions below take whole and the
// ASCII data readers accept: the longest number that a value format of
// bounded width and precision prints is a sign, the 309 digits of DBL_MAX,
// the point and 40 decimals, so every file the program writes reads back.
// A data token longer than this is a failed read, never a shorter number.
const size_t kMaxNumberTokenLength = 399;

// The notation of numbers typed by the user: MAX, MIN, INF, NAN, INVALID,
// PI multiples, '*' and '/' chains evaluated from the left, decimal comma.
double ParseNumber(const char* text);
double Atod(const char* text);
double vAtod(const char* text);   // reports invalid results and sentinels
double vmAtod(const char* text);  // reports invalid results only
// The notation of tokens in ASCII data files: plain numbers, NaN, infinities.
double ParseDataValue(const char* token);
// The same, telling whether the token holds a value at all: false (and
// 0.0) for a token with neither a number nor NaN or an infinity, and for a
// token longer than kMaxNumberTokenLength, which a reader takes as a
// failed read.
bool ParseDataToken(const char* token, double* value);
int ParseByte(const char* text);
// An int typed into a dialog field, read as atol reads it (leading blanks,
// a sign, then digits; a text that does not begin with a number reads 0),
// except that a number outside the int range reads as the nearest int, so
// that a bounded check refuses it instead of seeing a wrapped value.
int ParseTypedInt(const char* text);

// The one reader of a number typed into a dialog field or answered to a
// prompt.  A text that is not a number of the typed notation, that is one
// that does not begin (after blanks and one sign) with a digit, a decimal
// point or comma and a digit, or a word of the notation (MAX, MIN, PI, INF,
// NAN, INVALID), is refused: false, and value is left as it was.  An empty
// text is no number either.  Otherwise ints read as ParseTypedInt reads
// them ("3.5" and "5x" give 3 and 5) and doubles as Atod.
bool IsTypedNumber(const char* text);
bool ReadTypedInt(const char* text, int* value);
bool ReadTypedDouble(const char* text, double* value);

// A value as read-outs show it: with format (one double conversion) when
// valid, else "+Infinity", "-Infinity" or "Invalid".
void FormatValue(char* out, size_t size, const char* format, double v);

bool IsBigEndian();
// Inline, so that loops over whole blocks of values compile to vector
// shuffles.
inline uint16_t ByteSwap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap64(uint64_t v) { return __builtin_bswap64(v); }

int NextPowerOf2(unsigned n);
int PrevPowerOf2(unsigned n);
bool ArePowersOf2(int w, int h);
