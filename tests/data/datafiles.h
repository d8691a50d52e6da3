// Helpers of the data-file tests: streams holding given bytes, the bytes
// a stream holds, and the protocol text written meanwhile.
#pragma once

#include "base/shell.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// A temporary stream holding bytes, positioned at its start.
inline FILE* StreamWith(const std::string& bytes)
{
    FILE* f = tmpfile();
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        rewind(f);
    }
    return f;
}

// Every byte of the stream; the stream is left at its end.
inline std::string ContentsOf(FILE* f)
{
    fflush(f);
    rewind(f);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

// The 8 bytes of a double in memory order.
inline std::string BytesOf(double v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

inline uint64_t BitsOf(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// Little-endian integers as the picture and camera files store them.
inline std::string LE16(unsigned v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

inline std::string LE32(uint32_t v)
{
    return LE16(v & 0xFFFF) + LE16(v >> 16);
}

// Collects the protocol text for its lifetime.
class ProtocolCapture {
public:
    ProtocolCapture()
    {
        Text().clear();
        SetProtocolSink(&Sink);
    }
    ~ProtocolCapture() { SetProtocolSink(nullptr); }
    const std::string& text() const { return Text(); }

private:
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static void Sink(const char*, const char* text, size_t length) { Text().append(text, length); }
};
