// Point lists of the multiple-point dialog.  The tokens never exceed the
// limit or the token length, hold no separator, and a file with more
// tokens than the limit is refused.
#include "data/pointlist.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the limit, so that both ends are reached.
    size_t limit = size > 0 ? data[0] % 64 : 0;
    FilePtr in(FuzzStream(data, size));
    std::vector<std::string> tokens;
    bool tooMany = false;
    bool ok = ReadPointListTokens(in.File(), limit, tokens, tooMany);
    if (ok == tooMany && ok)
        abort();
    if (!ok && !tokens.empty())
        abort();
    if (tokens.size() > limit)
        abort();
    for (const std::string& t : tokens) {
        if (t.empty() || t.size() > kMaxPointTokenLength)
            abort();
        if (t.find_first_of(" \t\r\n\f\v:;") != std::string::npos)
            abort();
    }
    return 0;
}
