// Helpers of the 2D data tests: fields from value lists and back, and the
// byte-order preferences set for a test's length.
#pragma once

#include "data/doublefield.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"

#include <gtest/gtest.h>

#include <vector>

// A w x h field holding values row by row.
inline DoubleField FieldOf(int w, int h, const std::vector<double>& values,
                           int kind = KIND_2D_DATA)
{
    DoubleField f(w, h, false);
    EXPECT_EQ(size_t(w) * size_t(h), values.size());
    for (size_t i = 0; f.rows && i < values.size(); ++i)
        f.rows[0][i] = values[i];
    f.kind = kind;
    return f;
}

// A w x h field holding value(x, y).
template <class F>
DoubleField FieldFrom(int w, int h, F value, int kind = KIND_2D_DATA)
{
    DoubleField f(w, h, false);
    for (int y = 0; f.rows && y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = value(x, y);
    f.kind = kind;
    return f;
}

inline std::vector<double> ValuesOf(const DoubleField& f)
{
    if (f.IsEmpty())
        return {};
    return std::vector<double>(f.rows[0], f.rows[0] + size_t(f.width) * size_t(f.height));
}

// Starts each test with the floating-point values set and the file byte
// order little-endian, and leaves it so.
class DoubleFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        SetFileOrder(true, true);
    }
    void TearDown() override { SetFileOrder(true, true); }

    static void SetFileOrder(bool openLittle, bool saveLittle)
    {
        SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, openLittle);
        SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, saveLittle);
    }
};
