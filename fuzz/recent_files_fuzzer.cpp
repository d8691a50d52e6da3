// Recent-file lists ("fenk.ini"): at most four paths, one a line.  The
// paths read, written out one a line, read the same again.
#include "base/shellfiles.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    std::vector<std::string> paths = ReadRecentFileList(in.File());
    if (paths.size() > size_t(kRecentFileCount))
        abort();
    MemoryFile out;
    for (const std::string& path : paths) {
        if (path.size() > kRecentFileLineLength || path.find_first_of("\n\r\\") != std::string::npos)
            abort();
        fwrite(path.data(), 1, path.size(), out.Writer());
        fputc('\n', out.Writer());
    }
    FILE* again = out.Reader();
    if (again ? ReadRecentFileList(again) != paths : !paths.empty())
        abort();
    return 0;
}
