// The text body that 8-bit and int images share ("IG" and "I2" files): the
// size header, the value format on the rest of its line, then width x
// height decimal ints.  Only the readers of data/ include it.
#pragma once

#include "data/fileio.h"
#include "data/valueformat.h"

#include <cstdio>
#include <type_traits>

// Separators of the header and the values.
const char kIntegerTextSeparators[] = " \f\n\r\t\v:;,";
// The header line keeps at most this much of the value format.
const size_t kIntegerTextFormatLength = 39;

// Reads the body at the stream's position into f (emptied first); an unsafe
// or missing format becomes "%d".  Every value must be a whole decimal
// token; a value outside the element's range is cast as C casts ints.  On
// any failure f is empty.
template <class Field>
void ReadIntegerText(Field& f, FILE* file)
{
    using Elem = std::remove_pointer_t<std::remove_pointer_t<decltype(f.rows)>>;
    f.Clear();
    if (!file)
        return;
    SkipChars(file, kIntegerTextSeparators);
    int w = 0, h = 0;
    if (!ReadDecimal(file, &w) || SkipChars(file, kIntegerTextSeparators) == 0 ||
        !ReadDecimal(file, &h))
        return;
    char text[kIntegerTextFormatLength + 1];
    ReadHeaderText(file, text, sizeof text);
    f.SetFormat(IsSafeValueFormat(text, VALUE_INT) ? text : "%d");
    f.width = w;
    f.height = h;
    // Every value takes at least one character of the file.
    if (!f.IsValidSize() || !HasBytesLeft(file, size_t(w) * size_t(h))) {
        f.width = f.height = 0;
        return;
    }
    f.Create(w, h, false);
    for (int y = 0; f.rows && y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            int v;
            SkipChars(file, kIntegerTextSeparators);
            if (!ReadDecimalToken(file, kIntegerTextSeparators, &v)) {
                f.Clear();
                return;
            }
            f.rows[y][x] = static_cast<Elem>(v);
        }
    }
}
