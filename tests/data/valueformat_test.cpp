/*
 * Checks IsSafeValueFormat against a table of printf-style formats, each paired with the value
 * type it will print and the expected verdict. Accepted rows hold exactly one conversion of the
 * matching type, widths and precisions up to 40, and only blanks or tabs around it. Refused rows
 * include text that would not read back as the same value, a second conversion, %n, * widths,
 * positional arguments, L on a double, l on an int, wrong types and null. CheckedValueFormat must
 * return an accepted format unchanged and otherwise fall back to "%.6g" or "%d".
 */
#include "data/valueformat.h"

#include <gtest/gtest.h>

#include <string>

TEST(ValueFormats, OnlyOneConversionOfTheValueTypeIsUsed)
{
    const struct {
        const char* format;
        ValueFormatType type;
        bool safe;
    } cases[] = {
        {"%.6g", VALUE_DOUBLE, true},
        {"%12.4e", VALUE_DOUBLE, true},
        {"%-+ #017.8f", VALUE_DOUBLE, true},
        {"%lf", VALUE_DOUBLE, true},
        {"%.17G", VALUE_DOUBLE, true},
        {" %g\t ", VALUE_DOUBLE, true},
        {"%40.40g", VALUE_DOUBLE, true},
        {"%d", VALUE_INT, true},
        {"%5i", VALUE_INT, true},
        {"%x", VALUE_INT, false},  // read back as decimal it would change
        {"%.d", VALUE_INT, false},  // the value 0 would print as nothing
        {"%6.0i", VALUE_INT, false},
        {"%.3d", VALUE_INT, true},
        {"%#d", VALUE_INT, false},
        {"", VALUE_DOUBLE, false},
        {"value", VALUE_DOUBLE, false},
        {"%%", VALUE_DOUBLE, false},
        {"%g mm", VALUE_DOUBLE, false},  // "mm" would read back as a value
        {"%gE5", VALUE_DOUBLE, false},   // and this as a factor of 100000
        {"100%% %g", VALUE_DOUBLE, false},
        {"%d", VALUE_DOUBLE, false},
        {"%g", VALUE_INT, false},
        {"%s", VALUE_DOUBLE, false},
        {"%n", VALUE_DOUBLE, false},
        {"%g%n", VALUE_DOUBLE, false},
        {"%*g", VALUE_DOUBLE, false},
        {"%.*g", VALUE_DOUBLE, false},
        {"%g %g", VALUE_DOUBLE, false},
        {"%41g", VALUE_DOUBLE, false},
        {"%.41g", VALUE_DOUBLE, false},
        {"%99999999999g", VALUE_DOUBLE, false},
        {"%Lg", VALUE_DOUBLE, false},
        {"%ld", VALUE_INT, false},
        {"%1$g", VALUE_DOUBLE, false},
        {"%g\n", VALUE_DOUBLE, false},
        {"%", VALUE_DOUBLE, false},
        {"%.", VALUE_DOUBLE, false},
        {nullptr, VALUE_DOUBLE, false},
    };
    // The format is streamed into the failure message so the failing row can be identified; null
    // is printed as a word, since a null char pointer cannot be streamed.
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, IsSafeValueFormat(c.format, c.type)) << (c.format ? c.format : "null");

    EXPECT_STREQ("%.6g", CheckedValueFormat("%s", VALUE_DOUBLE));
    EXPECT_STREQ("%d", CheckedValueFormat(nullptr, VALUE_INT));
    EXPECT_STREQ("%12.4e", CheckedValueFormat("%12.4e", VALUE_DOUBLE));
    // A single valid %g after 200 spaces is still refused, so the length of the whole string
    // decides this row and the conversion does not.
    EXPECT_FALSE(IsSafeValueFormat(std::string(200, ' ').append("%g").c_str(), VALUE_DOUBLE));
}
