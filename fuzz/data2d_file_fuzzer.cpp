// 2D data files as the Open command reads them, written back and read
// again (see dataroundtrip.h).
#include "data/doublefield.h"

#include "dataroundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return DataFileRoundTrip<DoubleField>(
        data, size, ' ',
        [](const DoubleField& a, const DoubleField& b) { return a.HasSameSize(b); },
        [](const DoubleField& d, size_t* n) {
            *n = size_t(d.width) * size_t(d.height);
            return static_cast<const double*>(d.rows[0]);
        });
}
