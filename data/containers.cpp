#include "data/containers.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// The size of a large page on this platform's processors.
const size_t kLargePage = size_t(2) << 20;

} // namespace

// A camera frame's result matrix spans tens of megabytes, and a fresh block
// is mapped on its first touch one 4 KB page at a time, which can cost more
// than evaluating the frame (on virtual machines above all).  A block of a
// large page or more therefore starts on a large-page boundary and asks the
// kernel to back the large pages it covers whole with large pages: one
// fault per 2 MB.  The advice is a hint; where large pages are off, the
// block is an ordinary one.  Smaller blocks come from the heap as they are.
void* NewMatrixBlock(size_t bytes, bool cleared)
{
    if (bytes < kLargePage)
        return cleared ? calloc(bytes, 1) : malloc(bytes);
    void* block = nullptr;
    if (posix_memalign(&block, kLargePage, bytes) != 0)
        return nullptr;
    madvise(block, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
    if (cleared)
        memset(block, 0, bytes);
    return block;
}

void DeleteMatrixBlock(void* block)
{
    free(block);
}
