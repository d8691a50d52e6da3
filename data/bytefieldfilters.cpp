// The window filters of the 8-bit image: convolution (plain and masked),
// median and local contrast enhancement, through the kernels of
// processing/filters.h.
#include "data/bytefield.h"

#include "data/arrays.h"
#include "data/filterkernel.h"
#include "base/floatingpoint.h"
#include "data/windowfilter.h"
#include "processing/filters.h"

// All checks, the repeat count and the static result are left to KernelFiltered; of the two
// routines handed over, the integer one serves integral kernels and the real one real kernels.
ByteField& ByteField::ConvolveRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                   int offset, bool absolute, int repeat,
                                   ProgressFrame** progress) const
{
    return KernelFiltered(*this, kernel, x, y, w, h, offset, absolute, repeat, progress,
                          ConvolveIntegerKernelByte, ConvolveRealKernelByte);
}

// The filters take x, y, w, h rather than inclusive corners, so the whole image is width by height
// here, not width - 1 by height - 1.
ByteField& ByteField::Convolve(const FilterKernel& kernel, int offset, bool absolute,
                               int repeat, ProgressFrame** progress) const
{
    return ConvolveRect(kernel, 0, 0, width, height, offset, absolute, repeat, progress);
}

// Only one routine is passed: the masked convolution works with short-integer coefficients alone,
// so there is no real-kernel path.
ByteField& ByteField::ConvolveMaskedRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                         int offset, bool absolute, int repeat,
                                         const ByteArray& mask, int minValid,
                                         ProgressFrame** progress) const
{
    return MaskedKernelFiltered(*this, kernel, x, y, w, h, offset, absolute, repeat, mask,
                                minValid, progress, ConvolveMaskedByte);
}

ByteField& ByteField::ConvolveMasked(const FilterKernel& kernel, int offset, bool absolute,
                                     int repeat, const ByteArray& mask, int minValid,
                                     ProgressFrame** progress) const
{
    return ConvolveMaskedRect(kernel, 0, 0, width, height, offset, absolute, repeat, mask,
                              minValid, progress);
}

ByteField& ByteField::MedianFilterRect(int a, int b, int x, int y, int w, int h, int repeat,
                                       ProgressFrame** progress) const
{
    // The window test is made here and handed over as accepted, so WindowFiltered can refuse
    // without running the filter.
    bool accepted = IsOddWindow(a) && IsOddWindow(b);
    return WindowFiltered(*this, accepted, x, y, w, h, a, b, repeat, progress,
                          [&](FilterArgs<unsigned char>& args) {
                              args.wx = a;
                              args.wy = b;
                              return MedianFilterByte(args);
                          });
}

ByteField& ByteField::MedianFilter(int a, int b, int repeat, ProgressFrame** progress) const
{
    return MedianFilterRect(a, b, 0, 0, width, height, repeat, progress);
}

// A single window size m serves both directions, and the repeat count is fixed at 1: the
// enhancement runs once per call.
ByteField& ByteField::LocalEnhanceRect(int m, double factor, int x, int y, int w, int h,
                                       ProgressFrame** progress) const
{
    // IsValid(factor) keeps a NaN or infinite factor from reaching the enhancement.
    bool accepted = IsOddWindow(m) && IsValid(factor);
    return WindowFiltered(*this, accepted, x, y, w, h, m, m, 1, progress,
                          [&](FilterArgs<unsigned char>& a) {
                              a.wx = a.wy = m;
                              a.factor = factor;
                              return LocalEnhancementByte(a);
                          });
}

// Passes 0, 0, width, height, the whole image in x, y, w, h form.
ByteField& ByteField::LocalEnhance(int m, double factor, ProgressFrame** progress) const
{
    return LocalEnhanceRect(m, factor, 0, 0, width, height, progress);
}
