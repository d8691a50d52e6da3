// Comparator networks for the 3x3 and 5x5 medians of bytes.  Both start
// from the window's columns sorted (each column is sorted once per row and
// serves every window that holds it) and then select the middle value with
// a fixed sequence of minima and maxima, which the compiler runs over many
// pixels at once.  Internal to the median filters (and their tests, which
// check the networks on every window of zeros and ones: a network that
// selects the median of all of those selects it of any values).
//
// O supplies Min and Max of two values and Order (the smaller into the
// first, the larger into the second).  The networks are always inlined:
// the row loops that call them run many pixels at a time only with the
// network in their body.
#pragma once

#if defined(__GNUC__)
#define FENK_NETWORK inline __attribute__((always_inline))
#else
#define FENK_NETWORK inline
#endif

namespace mediannetworks {

template <class O, class V>
FENK_NETWORK V Median3(V a, V b, V c)
{
    return O::Max(O::Min(a, b), O::Min(O::Max(a, b), c));
}

template <class O, class V>
FENK_NETWORK void SortColumn3(V& a, V& b, V& c)
{
    O::Order(a, b);
    O::Order(b, c);
    O::Order(a, b);
}

template <class O, class V>
FENK_NETWORK void SortColumn5(V& a, V& b, V& c, V& d, V& e)
{
    O::Order(a, b);
    O::Order(d, e);
    O::Order(c, e);
    O::Order(c, d);
    O::Order(b, e);
    O::Order(a, d);
    O::Order(a, c);
    O::Order(b, d);
    O::Order(b, c);
}

// The median of three sorted columns (low, middle and high value of
// column j in v[3 j], v[3 j + 1], v[3 j + 2]): the median of the largest
// low value, the median of the middle values and the smallest high value.
template <class O, class V>
FENK_NETWORK V MedianOfSortedColumns3(const V* v)
{
    V low = O::Max(O::Max(v[0], v[3]), v[6]);
    V middle = Median3<O>(v[1], v[4], v[7]);
    V high = O::Min(O::Min(v[2], v[5]), v[8]);
    return Median3<O>(low, middle, high);
}

// The median of five sorted columns (column j ascending in v[5 j] ..
// v[5 j + 4]); v is used as work space.  The sequence is the part of the
// odd-even merges of the columns ((0 1) 2) and (3 4) that the middle
// output depends on.
template <class O, class V>
FENK_NETWORK V MedianOfSortedColumns5(V* v)
{
    O::Order(v[0], v[5]); O::Order(v[4], v[9]); O::Order(v[4], v[5]); O::Order(v[2], v[7]);
    O::Order(v[2], v[4]); O::Order(v[7], v[5]); O::Order(v[1], v[6]); O::Order(v[3], v[8]);
    O::Order(v[3], v[6]); O::Order(v[1], v[2]); O::Order(v[3], v[4]); O::Order(v[6], v[7]);
    O::Order(v[8], v[5]); O::Order(v[0], v[10]); O::Order(v[5], v[10]); O::Order(v[4], v[14]);
    O::Order(v[4], v[5]); O::Order(v[14], v[10]); O::Order(v[2], v[12]); O::Order(v[7], v[12]);
    O::Order(v[2], v[4]); O::Order(v[7], v[5]); O::Order(v[12], v[14]); O::Order(v[1], v[11]);
    O::Order(v[9], v[11]); O::Order(v[6], v[9]); O::Order(v[3], v[13]); O::Order(v[8], v[13]);
    O::Order(v[3], v[6]); O::Order(v[8], v[9]); O::Order(v[13], v[11]); O::Order(v[1], v[2]);
    O::Order(v[3], v[4]); O::Order(v[6], v[7]); O::Order(v[8], v[5]); O::Order(v[9], v[12]);
    O::Order(v[13], v[14]); v[11] = O::Min(v[11], v[10]); O::Order(v[15], v[20]);
    O::Order(v[19], v[24]); O::Order(v[19], v[20]); O::Order(v[17], v[22]);
    O::Order(v[17], v[19]); O::Order(v[22], v[20]); O::Order(v[16], v[21]);
    O::Order(v[18], v[23]); O::Order(v[18], v[21]); O::Order(v[16], v[17]);
    O::Order(v[18], v[19]); O::Order(v[21], v[22]); O::Order(v[23], v[20]);
    v[15] = O::Max(v[0], v[15]); v[5] = O::Min(v[5], v[20]); v[15] = O::Max(v[5], v[15]);
    v[19] = O::Max(v[4], v[19]); v[14] = O::Min(v[14], v[19]); v[14] = O::Min(v[14], v[15]);
    v[17] = O::Max(v[2], v[17]); v[12] = O::Min(v[12], v[17]); v[7] = O::Min(v[7], v[22]);
    v[12] = O::Max(v[7], v[12]); v[14] = O::Max(v[12], v[14]); v[16] = O::Max(v[1], v[16]);
    v[9] = O::Min(v[9], v[24]); v[16] = O::Max(v[9], v[16]); v[21] = O::Max(v[6], v[21]);
    v[11] = O::Min(v[11], v[21]); v[11] = O::Min(v[11], v[16]); v[18] = O::Max(v[3], v[18]);
    v[13] = O::Min(v[13], v[18]); v[8] = O::Min(v[8], v[23]); v[13] = O::Max(v[8], v[13]);
    v[13] = O::Min(v[13], v[11]); v[14] = O::Max(v[13], v[14]);
    return v[14];
}

} // namespace mediannetworks
