#include "base/numberlocale.h"

#include <cstdlib>

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// uselocale with a null locale only reports the current one.
CNumbers::CNumbers() : previous(uselocale(CLocale())) {}

CNumbers::~CNumbers()
{
    if (previous)
        uselocale(previous);
}

double CStrtod(const char* text, char** end)
{
    if (locale_t c = CLocale())
        return strtod_l(text, end, c);
    return strtod(text, end);
}
