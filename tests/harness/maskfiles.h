// Mask files for the tests of commands that read spectrum masks: the file
// format ("ms", the byte count, the bytes) and a mask over the centred
// frequency grid of a field.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

inline void WriteMaskFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << "ms " << bytes.size() << "\n" << bytes;
}

// A mask over the centred (w + 1) x (h + 1) frequency grid of a w x h
// field: a frequency (fu, fv) is removed unless keep(fu, fv) holds.
template <typename Keep>
std::string SpectrumMask(int w, int h, Keep keep)
{
    int gw = w + 1, gh = h + 1;
    std::string bytes((size_t(gw) * gh + 7) / 8, '\0');
    for (int v = 0; v < gh; ++v)
        for (int u = 0; u < gw; ++u)
            if (!keep(u - gw / 2, v - gh / 2)) {
                size_t bit = size_t(v) * gw + u;
                bytes[bit / 8] = char(bytes[bit / 8] | (1 << (bit % 8)));
            }
    return bytes;
}
