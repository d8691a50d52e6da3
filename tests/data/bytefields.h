// Helpers of the image tests: images from value lists and back, and the
// bits of a mask.
#pragma once

#include "data/arrays.h"
#include "data/bytefield.h"

#include <gtest/gtest.h>

#include <vector>

// A w x h image holding the values row by row.
inline ByteField Image(int w, int h, const std::vector<int>& values)
{
    ByteField f(w, h, false);
    EXPECT_EQ(size_t(w) * size_t(h), values.size());
    for (size_t i = 0; f.rows && i < values.size(); ++i)
        f.rows[0][i] = (unsigned char)values[i];
    return f;
}

// A w x h image holding value(x, y).
template <class F>
ByteField ImageFrom(int w, int h, F value)
{
    ByteField f(w, h, false);
    for (int y = 0; f.rows && y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = (unsigned char)value(x, y);
    return f;
}

inline std::vector<int> PixelsOf(const ByteField& f)
{
    if (f.IsEmpty())
        return {};
    return std::vector<int>(f.rows[0], f.rows[0] + size_t(f.width) * size_t(f.height));
}

// Bit i of the mask as 0 or 1, for the first n pixels.
inline std::vector<int> BitsOf(const ByteArray& mask, int n)
{
    std::vector<int> bits;
    for (int i = 0; mask.data && i < n && i / 8 < mask.length; ++i)
        bits.push_back((mask.data[i / 8] >> (i % 8)) & 1);
    return bits;
}

// A mask of a w x h field with the bits of the pixels listed row by row
// (0 or 1 each).
inline ByteArray MaskOf(int w, int h, const std::vector<int>& bits)
{
    ByteArray mask((w * h + 7) / 8, true);
    EXPECT_EQ(size_t(w) * size_t(h), bits.size());
    for (size_t i = 0; mask.data && i < bits.size(); ++i)
        if (bits[i])
            mask.data[i / 8] = (unsigned char)(mask.data[i / 8] | (1u << (i % 8)));
    return mask;
}
