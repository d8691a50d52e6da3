// The arc tangent of many pairs at once, for the kernels whose work is
// mostly arc tangents (the phase-shift evaluations).
#pragma once

#include <cstddef>

// angle[i] = atan2(y[i], x[i]) for i < n, by SLEEF's vectorised arc tangent
// of at most one unit in the last place, the vector width chosen for the
// processor when first called.  Zeros of either sign, infinities and NaNs
// give what atan2 gives, bit for bit; finite values differ from the C
// library's atan2 by at most one unit in the last place.  angle may be y
// or x.
void ArcTangents(const double* y, const double* x, double* angle, size_t n);
