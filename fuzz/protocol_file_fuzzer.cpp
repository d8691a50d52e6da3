// Protocol files: any bytes; the text is the file up to its first NUL.
#include "base/shellfiles.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    std::string text;
    if (!ReadProtocolText(in.File(), text))
        return 0;
    const void* nul = memchr(data, '\0', size);
    size_t expected = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    if (text.size() != expected || memcmp(text.data(), data, expected) != 0)
        abort();
    return 0;
}
