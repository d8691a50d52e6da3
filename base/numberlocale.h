// Numbers in files and in the protocol always have a decimal point,
// whatever numeric locale the process runs under (a program that embeds
// the data library may set one): floating-point numbers are formatted and
// converted under the "C" locale.  The formats stay printf formats.
#pragma once

#include <locale.h>

// The "C" locale object, made once; (locale_t)0 when it could not be made,
// which leaves the thread's own locale in force.
locale_t CLocale();

// The "C" locale is the calling thread's while this object lives: wrap the
// printf-family calls that format floating-point numbers in it.
class CNumbers {
public:
    CNumbers();
    ~CNumbers();
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t previous;
};

// strtod as under the "C" locale.
double CStrtod(const char* text, char** end);
