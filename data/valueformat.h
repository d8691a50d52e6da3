// Value formats: the printf formats with which ASCII bodies print their
// values.  A format may come from a data file's header or from the user,
// so it is used only after it has been checked.
#pragma once

enum ValueFormatType {
    VALUE_DOUBLE,  // e, E, f, F, g, G, a, A (an 'l' before them is allowed)
    VALUE_INT,     // d, i (the readers take ints in decimal)
};

// The widest field and the highest precision a format may ask for.
const int kMaxFormatWidth = 40;
const int kMaxFormatPrecision = 40;
// The longest format text (the header line keeps at most this much).
const int kMaxFormatLength = 199;

// True when format prints exactly one value of the type: one conversion
// with the flags "-+ #0" ("-+ 0" for ints), a width and a precision of at
// most the bounds above (an int's precision not 0, which would print the
// value 0 as nothing) and no '*', with nothing but blanks and tabs around
// it.  Other
// text around a value would read back as part of it (or as a value of its
// own) when the file is opened again.
bool IsSafeValueFormat(const char* format, ValueFormatType type);

// format when it is safe, else the type's default ("%.6g" for doubles,
// "%d" for ints).
const char* CheckedValueFormat(const char* format, ValueFormatType type);
