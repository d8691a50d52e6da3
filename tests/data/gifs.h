// GIF files made by the tests: a global table of 256 colours and one
// image, compressed with literal codes only.  A clear code before every
// 128 pixels keeps the string table far from 512 entries, so every code
// stays 9 bits wide and any decoder reads the pixels back exactly.
#pragma once

#include "datafiles.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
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
// blocks (each from its introducer on) go before the image.  Only the
// first pixels of the image are coded (all when negative), followed by the
// end code when end is set.
inline std::string Gif(int w, int h, const std::function<int(int, int)>& index,
                       const std::string& extensions = "", long pixels = -1, bool end = true)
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
    long coded = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w && (pixels < 0 || coded < pixels); ++x, ++coded) {
            if (sinceClear == 128) {
                put(256);
                sinceClear = 0;
            }
            put(index(x, y) & 0xFF);
            ++sinceClear;
        }
    if (end)
        put(257);
    if (count > 0)
        data += char(bits & 0xFF);
    return out + GifSubBlocks(data) + ';';
}

// The pixel of GifOfRuns: bands of a few colours, so that the table's
// strings grow long.
inline int GifRunPixel(int x, int y)
{
    return (x / 23 + y / 5) % 3;
}

// A w x h GIF of GifRunPixel coded as other programs code it: true LZW,
// whose table strings grow to runs of many pixels, whose codes widen up
// to 12 bits and whose table is cleared when it is full; the last cut
// pixels are left out.
inline std::string GifOfRuns(int w, int h, long cut = 0)
{
    std::string out = "GIF89a" + LE16(unsigned(w)) + LE16(unsigned(h)) +
                      std::string{char(0xF7), 0, 0};
    for (int i = 0; i < 256; ++i) {
        unsigned char r, g, b;
        GifColour(i, &r, &g, &b);
        out += std::string{char(r), char(g), char(b)};
    }
    out += ',' + LE16(0) + LE16(0) + LE16(unsigned(w)) + LE16(unsigned(h)) + '\0' + char(8);
    const int clear = 256, end = 257;
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2, size = 9;
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        for (count += size; count >= 8; count -= 8, bits >>= 8)
            data += char(bits & 0xFF);
        if (next >= (1 << size) && size < 12)
            ++size;
    };
    put(clear);
    int prefix = -1;
    long pixels = long(w) * h - cut;
    for (long i = 0; i < pixels; ++i) {
        int p = GifRunPixel(int(i % w), int(i / w));
        if (prefix < 0) {
            prefix = p;
            continue;
        }
        auto found = table.find({prefix, p});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        if (next >= 4095) {
            put(clear);
            table.clear();
            next = clear + 2;
            size = 9;
        } else {
            table[{prefix, p}] = next++;
        }
        prefix = p;
    }
    if (prefix >= 0)
        put(prefix);
    put(end);
    if (count > 0)
        data += char(bits & 0xFF);
    return out + GifSubBlocks(data) + ';';
}

// A GIF that states a 20000 x 20000 picture: no colour table, and
// compressed data (clear, one pixel, end) for a single pixel, padded with
// zeros after the end code to size bytes (35 bytes without padding).
inline std::string GifClaimingLargePicture(size_t size = 35)
{
    std::string data = {0x44, 0x01, 0, 0, 0, 0, 0, 0};
    auto gif = [&data] {
        return "GIF89a" + LE16(20000) + LE16(20000) + std::string{0, 0, 0} + ',' + LE16(0) +
               LE16(0) + LE16(20000) + LE16(20000) + '\0' + char(2) + GifSubBlocks(data) + ';';
    };
    for (size_t made = gif().size(); made < size; made = gif().size()) {
        size_t gap = size - made;  // each 255 bytes of data take a count byte
        data.append(gap > 512 ? gap * 255 / 256 - 2 : 1, '\0');
    }
    return gif();
}
