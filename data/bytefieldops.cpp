// ByteField operations that make new images or change grey values: copies,
// histograms, padding, the display stretch, the intensity operations and
// the differences of two images.
#include "data/bytefield.h"

#include "data/containers.h"

ByteField& ByteField::Copy() const
{
    return CopyRect(0, 0, width, height);
}

ByteField& ByteField::CopyRect(int x, int y, int w, int h) const
{
    // Built aside and moved in last, so that the static result may itself
    // be copied.
    ByteField copy;
    if (IsOk() && IsRectInside(x, y, w, h)) {
        unsigned char** m = tCopyMatrix(rows, x, y, w, h);
        if (m) {
            copy.Adopt(m, w, h);
            copy.SetFormat(format.data);
        }
    }
    Result() = copy;
    return Result();
}

ByteField& ByteField::Detach(bool copy)
{
    if (copy)
        return Copy();
    Result() = *this;
    return Result();
}
