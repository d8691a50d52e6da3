// The rows of an image whose pixels own one bit each of a mask (bit
// y W + x, as the masks of the fields are laid out) on the pool of threads.
#pragma once

#include "base/parallel.h"

#include <algorithm>

// body(y0, y1) for the rows y0 .. y1 - 1 of h rows, on the pool.  The rows
// go in groups of eight: the bits of a group, from y0 W on with y0 a
// multiple of 8, fill whole bytes whatever W is, so that threads may set
// the bits of their own rows while no two of them ever write one byte.
template <class Body>
void ParallelForMaskRows(int h, const Body& body)
{
    ParallelFor((h + 7) / 8, [&](int g0, int g1) { body(8 * g0, std::min(h, 8 * g1)); });
}
