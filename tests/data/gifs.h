// GIF files made by the tests: a global table of 256 colours and one
// image, compressed with literal codes only.  A clear code before every
// 128 pixels keeps the string table far from 512 entries, so every code
// stays 9 bits wide and any decoder reads the pixels back exactly.
#pragma once

#include "datafiles.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

// The colour of table entry i.
inline void GifColour(int i, unsigned char* red, unsigned char* green, unsigned char* blue)
{
    *red = (unsigned char)i;
    *green = (unsigned char)(255 - i);
    *blue = (unsigned char)(2 * i);
}

// Sub-blocks of at most 255 bytes and the empty block that ends them.
inline std::string GifSubBlocks(const std::string& data)
{
    std::string out;
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out += char(n) + data.substr(i, n);
    }
    return out + '\0';
}

// A w x h GIF whose pixel (x, y) is table entry index(x, y); extension
// blocks (each from its introducer on) go before the image.
inline std::string Gif(int w, int h, const std::function<int(int, int)>& index,
                       const std::string& extensions = "")
{
    std::string out = "GIF89a" + LE16(unsigned(w)) + LE16(unsigned(h)) +
                      std::string{char(0xF7), 0, 0};  // 256 colours follow
    for (int i = 0; i < 256; ++i) {
        unsigned char r, g, b;
        GifColour(i, &r, &g, &b);
        out += std::string{char(r), char(g), char(b)};
    }
    out += extensions;
    out += ',' + LE16(0) + LE16(0) + LE16(unsigned(w)) + LE16(unsigned(h)) + '\0';
    out += char(8);  // minimum code size: clear 256, end 257
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8)
            data += char(bits & 0xFF);
    };
    int sinceClear = 128;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 128) {
                put(256);
                sinceClear = 0;
            }
            put(index(x, y) & 0xFF);
            ++sinceClear;
        }
    put(257);
    if (count > 0)
        data += char(bits & 0xFF);
    return out + GifSubBlocks(data) + ';';
}

// 35 bytes that state a 20000 x 20000 picture: no colour table, and
// compressed data (clear, one pixel, end) for a single pixel.
inline std::string GifClaimingLargePicture()
{
    std::string data = {0x44, 0x01, 0, 0, 0, 0, 0, 0};
    return "GIF89a" + LE16(20000) + LE16(20000) + std::string{0, 0, 0} + ',' + LE16(0) +
           LE16(0) + LE16(20000) + LE16(20000) + '\0' + char(2) + GifSubBlocks(data) + ';';
}
