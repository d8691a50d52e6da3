// PCO camera files: the probe and the reader.  Pixels that read agree with
// the probe's size and are unsigned 16-bit values.
#include "base/containers.h"
#include "data/intfield.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int pw = 0, ph = 0, probed = 0;
    {
        FilePtr in(FuzzStream(data, size));
        probed = ProbePcoFrom(in.File(), &pw, &ph);
    }
    FilePtr in(FuzzStream(data, size));
    if (!in.File())
        return 0;
    int w = 0, h = 0;
    int** m = ReadPcoFrom(in.File(), &w, &h);
    if (!m)
        return 0;
    if (probed != 0x30000001 || pw != w || ph != h || w < 1 || h < 1)
        abort();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (m[y][x] < 0 || m[y][x] > 65535)
                abort();
    tFreeMatrix(m);
    return 0;
}
