// The fuzz input as a read-only stream at its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline FILE* FuzzStream(const uint8_t* data, size_t size)
{
    if (size == 0)
        return nullptr;
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}
