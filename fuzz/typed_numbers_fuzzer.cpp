// Texts of typed numbers turned into 1D data (pasted or entered values).
#include "data/doublearray.h"
#include "base/floatingpoint.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (InitFloatingPoint(), true);
    (void)started;
    std::string text(reinterpret_cast<const char*>(data), size);
    DoubleArray a(text.c_str());
    (void)a;
    return 0;
}
