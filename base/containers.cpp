#include "base/containers.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {

// The size of a large page on this platform's processors.
const size_t kLargePage = size_t(2) << 20;

// In front of every block: where its memory came from (the C heap when
// mapped is 0, else a mapping of that many bytes) and a check word over the
// rest, kept next to the block, where a write before the block lands first.
struct BlockHeader {
    void* base;
    size_t mapped;
    size_t bytes;
    uintptr_t check;
};
static_assert(sizeof(BlockHeader) % 16 == 0, "blocks keep the heap's alignment");

uintptr_t CheckWord(const BlockHeader& h)
{
    return (uintptr_t(h.base) ^ (h.mapped * 3) ^ (h.bytes * 5)) + 0x6d617472u;
}

} // namespace

// A camera frame's result matrix spans tens of megabytes, and a fresh block
// is mapped on its first touch one 4 KB page at a time, which can cost more
// than evaluating the frame (on virtual machines above all).  A block of a
// large page or more is therefore mapped on its own, starts on a
// large-page boundary and asks the kernel to back the large pages it
// covers whole with large pages: one fault per 2 MB, and the memory goes
// back to the system when the block is freed.  (Aligned blocks from the C
// heap would not do: the heap serves an aligned request from a larger
// piece, so a block just freed cannot take the next one of its own size,
// and the heap grows by fresh, unmapped memory every time.)  The advice is
// a hint; where large pages are off, the block is an ordinary mapping.
// Smaller blocks come from the heap as they are.
void* NewMatrixBlock(size_t bytes, bool cleared)
{
    const size_t head = sizeof(BlockHeader);
    if (bytes > SIZE_MAX - 2 * kLargePage)
        return nullptr;
    void* base;
    char* block;
    size_t mapped = 0;
    if (bytes < kLargePage) {
        base = cleared ? calloc(head + bytes, 1) : malloc(head + bytes);
        if (!base)
            return nullptr;
        block = static_cast<char*>(base) + head;
    } else {
        // A fresh mapping is cleared by the system.
        mapped = bytes + kLargePage;
        base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return nullptr;
        uintptr_t start = (uintptr_t(base) + head + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
        block = reinterpret_cast<char*>(start);
        madvise(block, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
    }
    BlockHeader* h = reinterpret_cast<BlockHeader*>(block) - 1;
    h->base = base;
    h->mapped = mapped;
    h->bytes = bytes;
    h->check = CheckWord(*h);
    return block;
}

void DeleteMatrixBlock(void* block)
{
    if (!block)
        return;
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    // Memory in front of the block has been written over: freeing or
    // unmapping what the header now names would damage memory elsewhere.
    if (h->check != CheckWord(*h))
        abort();
    if (h->mapped)
        munmap(h->base, h->mapped);
    else
        free(h->base);
}
