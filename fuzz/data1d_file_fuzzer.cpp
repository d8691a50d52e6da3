// 1D data files as the Open command reads them, written back and read
// again (see dataroundtrip.h).
#include "data/doublearray.h"

#include "dataroundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return DataFileRoundTrip<DoubleArray>(
        data, size, '\n',
        [](const DoubleArray& a, const DoubleArray& b) { return a.length == b.length; },
        [](const DoubleArray& a, size_t* n) {
            *n = size_t(a.length);
            return static_cast<const double*>(a.items);
        });
}
