// Eight doubles in one vector value, and eight 64-bit integers of the same
// width for masks and bit operations: the row loops of the filters that
// compute eight neighbouring pixels at once.  Internal to processing/.
#pragma once

#include <cstdint>
#include <cstring>

typedef double Doubles8 __attribute__((vector_size(64)));
typedef int64_t Int64s8 __attribute__((vector_size(64)));

// The small helpers of the vector loops: always inlined, and taking
// vectors by reference, since a call, or a vector passed by value, would
// change the calling convention between the clones for the wider units.
#define FENK_INLINE inline __attribute__((always_inline))

// Eight doubles from p on.
FENK_INLINE void Load8(Doubles8& v, const double* p)
{
    memcpy(&v, p, sizeof v);
}

// The eight doubles of v to p on.
FENK_INLINE void Store8(double* p, const Doubles8& v)
{
    memcpy(p, &v, sizeof v);
}
