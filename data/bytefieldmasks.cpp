// ByteField operations on marks, bit masks and statistics.  A mask bit set
// marks a pixel: the mark operations draw GREY_MARK (255) into an image,
// and the masked statistics work on the pixels whose bit is clear.
#include "data/bytefield.h"

#include "data/arrays.h"
#include "data/numerics.h"

namespace {

// Bit index of pixel (x, y) of a w-wide field: at most 30000 x 30000, so
// an unsigned holds it.
inline unsigned BitIndex(int x, int y, int w)
{
    return unsigned(y) * unsigned(w) + unsigned(x);
}

} // namespace

// ---- Masks -----------------------------------------------------------------

ByteArray& ByteField::MakeMaskRect(int x0, int y0, int x1, int y1, int lo, int hi,
                                   bool inside) const
{
    ByteArray mask;
    if (IsOk() && OrderCorners(x0, y0, x1, y1)) {
        if (hi < lo) {
            int t = lo; lo = hi; hi = t;
        }
        size_t bytes = (size_t(width) * size_t(height) + 7) / 8;
        if (mask.Create(int(bytes), true).IsOk()) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    int v = rows[y][x];
                    if ((v >= lo && v <= hi) == inside)
                        SetMaskBit(mask.data, BitIndex(x, y, width));
                }
        }
    }
    ByteArray::Result() = mask;
    return ByteArray::Result();
}

ByteArray& ByteField::MakeMask(int lo, int hi, bool inside) const
{
    return MakeMaskRect(0, 0, width - 1, height - 1, lo, hi, inside);
}
