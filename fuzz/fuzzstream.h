// Streams of the fuzz targets: the fuzz input as a read-only stream, and
// a growing stream in memory that a writer fills and a reader reads again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline FILE* FuzzStream(const uint8_t* data, size_t size)
{
    if (size == 0)
        return nullptr;
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

class MemoryFile {
public:
    MemoryFile() : writer(open_memstream(&buffer, &size)) {}
    ~MemoryFile()
    {
        if (writer)
            fclose(writer);
        if (reader)
            fclose(reader);
        free(buffer);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    FILE* Writer() const { return writer; }
    // Ends the writing; the bytes written as a stream at their start
    // (null when nothing was written).
    FILE* Reader()
    {
        if (writer) {
            fclose(writer);
            writer = nullptr;
        }
        if (!reader && size > 0)
            reader = fmemopen(buffer, size, "rb");
        return reader;
    }

private:
    char* buffer = nullptr;
    size_t size = 0;
    FILE* writer = nullptr;
    FILE* reader = nullptr;
};
