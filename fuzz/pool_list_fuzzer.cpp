// File pool lists (".fpl"): the reader, then the writer on what it read in
// both modes and the reader again, which must give the names back.
#include "base/strings.h"
#include "filepool/filepool.h"

#include "fuzzstream.h"

#include <cstring>
#include <memory>

namespace {

const char* const kListName = "/data/pools/list.fpl";

std::unique_ptr<FilePool> ReadBack(MemoryFile& file)
{
    return std::unique_ptr<FilePool>(FilePool::Read(file.Reader(), kListName));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    if (!in.File())
        return 0;
    std::unique_ptr<FilePool> pool(FilePool::Read(in.File(), kListName));
    if (!pool)
        return 0;
    const int n = pool->Count();
    for (int i = 0; i < n; ++i)
        if (!pool->entries.items[i].name.data || !pool->entries.items[i].name.data[0] ||
            strpbrk(pool->entries.items[i].name.data, "\r\n\\"))
            __builtin_trap();

    for (int mode : {POOL_RELATIVE, POOL_ABSOLUTE}) {
        MemoryFile copy;
        tEntry<NewString> rebased;
        if (pool->Write(copy.Writer(), kListName, mode, rebased) != 2 || rebased.count != 0)
            __builtin_trap();
        std::unique_ptr<FilePool> back = ReadBack(copy);
        // Through absolute paths a name of the list's own folder ("../pools")
        // comes back empty and is dropped; every other one comes back.
        if (!back || back->Count() > n || (mode == POOL_RELATIVE && back->Count() != n))
            __builtin_trap();
        // Names of a relative list come back as they were written.
        for (int i = 0; mode == POOL_RELATIVE && i < n; ++i)
            if (strcmp(back->entries.items[i].name.data, pool->entries.items[i].name.data) != 0)
                __builtin_trap();
    }
    return 0;
}
