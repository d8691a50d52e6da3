// The frame that the window filters of the three field types share: the
// checks, the output and working copy, the FilterArgs record and the
// result formed from the kernel's output.  Only the field operations of
// data/ include it.
#pragma once

#include "data/arrays.h"
#include "base/containers.h"
#include "data/filterkernel.h"
#include "processing/filters.h"

#include <type_traits>
#include <utility>

class ProgressFrame;

namespace windowfilter {

template <class F, class = void>
struct HasKind : std::false_type {};
template <class F>
struct HasKind<F, std::void_t<decltype(std::declval<F&>().kind)>> : std::true_type {};

// The kind (2D data only) and value format of from.
template <class Field>
void TakeAttributes(Field& to, const Field& from)
{
    if constexpr (HasKind<Field>::value)
        to.kind = from.kind;
    to.SetFormat(from.format.data);
}

} // namespace windowfilter

// A window side of the median-type filters: odd and at least 3.
inline bool IsOddWindow(int n)
{
    return n >= 3 && n % 2 == 1;
}

// A deep copy with its attributes that leaves the static result alone (the
// field copied may be the static result itself); empty when memory runs out.
template <class Field>
Field DeepFieldCopy(const Field& f)
{
    Field copy;
    if (f.IsOk()) {
        auto m = tCopyMatrix(f.rows, 0, 0, f.width, f.height);
        copy.Adopt(m, f.width, f.height);
        if (copy.IsOk())
            windowfilter::TakeAttributes(copy, f);
    }
    return copy;
}

// accepted holds the checks particular to the filter; then the common ones
// (a usable field, the rectangle inside, the window kw x kh not larger than
// the rectangle, repeat >= 1) and run(args) with the rectangle filtered
// from the field itself (one pass: the kernels never write their source
// then) or from a working copy (several passes, which the kernels write
// back into their source) into a zeroed w x h output.  The result, in
// Field::Result(), is the output with the field's attributes for the whole
// field, else a copy of the field with the output pasted in; empty when
// refused or when the kernel fails.
template <class Field, class Run>
Field& WindowFiltered(const Field& f, bool accepted, int x, int y, int w, int h, int kw, int kh,
                      int repeat, ProgressFrame** progress, Run run)
{
    using Elem = std::remove_pointer_t<std::remove_pointer_t<decltype(f.rows)>>;
    Field result;
    if (accepted && f.IsOk() && f.IsRectInside(x, y, w, h) && kw <= w && kh <= h &&
        repeat >= 1) {
        Field out;
        out.Create(w, h, true);
        Field copy;
        if (repeat > 1)
            copy = DeepFieldCopy(f);
        if (out.IsOk() && (repeat == 1 || copy.IsOk())) {
            FilterArgs<Elem> a;
            a.rows = repeat > 1 ? copy.rows : f.rows;
            a.width = f.width;
            a.height = f.height;
            a.x = x;
            a.y = y;
            a.w = w;
            a.h = h;
            a.repeat = repeat;
            a.out = out.rows;
            a.progress = progress;
            if (run(a) == 0) {
                if (f.IsWholeField(x, y, w, h)) {
                    result = std::move(out);
                    windowfilter::TakeAttributes(result, f);
                } else {
                    result = DeepFieldCopy(f);
                    if (!result.Paste(out, x, y, 0, 0, w, h))
                        result.Clear();
                }
            }
        }
    }
    Field::Result() = std::move(result);
    return Field::Result();
}

// The kernel's part of the record: the coefficients as shorts (null for
// the real families) and as doubles, the size, factor, offset and the
// absolute flag.
template <class T>
void SetFilterKernel(FilterArgs<T>& a, const FilterKernel& kernel, const short* shorts,
                     int offset, bool absolute)
{
    a.shortKernel = shorts;
    a.kernel = kernel.rows[0];
    a.kw = kernel.width;
    a.kh = kernel.height;
    a.factor = kernel.Factor();
    a.offset = offset;
    a.absolute = absolute ? 1 : 0;
}

// Convolution of the rectangle with a kernel: the integral kernel function
// when every coefficient is a short integer, the real one otherwise.
template <class Field, class Integral, class Real>
Field& KernelFiltered(const Field& f, const FilterKernel& kernel, int x, int y, int w, int h,
                      int offset, bool absolute, int repeat, ProgressFrame** progress,
                      Integral integral, Real real)
{
    using Elem = std::remove_pointer_t<std::remove_pointer_t<decltype(f.rows)>>;
    ShortArray shorts;
    if (!kernel.IsEmpty())
        shorts = kernel.ToShortArray();
    return WindowFiltered(f, !kernel.IsEmpty(), x, y, w, h, kernel.width, kernel.height, repeat,
                          progress, [&](FilterArgs<Elem>& a) {
                              SetFilterKernel(a, kernel, shorts.data, offset, absolute);
                              return shorts.IsOk() ? integral(a) : real(a);
                          });
}

// Convolution over the pixels whose mask bit is clear; only kernels of
// short integers, and a mask that covers the field.
template <class Field, class Masked>
Field& MaskedKernelFiltered(const Field& f, const FilterKernel& kernel, int x, int y, int w,
                            int h, int offset, bool absolute, int repeat, const ByteArray& mask,
                            int minValid, ProgressFrame** progress, Masked masked)
{
    using Elem = std::remove_pointer_t<std::remove_pointer_t<decltype(f.rows)>>;
    ShortArray shorts;
    if (!kernel.IsEmpty())
        shorts = kernel.ToShortArray();
    bool accepted = shorts.IsOk() && mask.CoversSize(f.width, f.height);
    return WindowFiltered(f, accepted, x, y, w, h, kernel.width, kernel.height, repeat, progress,
                          [&](FilterArgs<Elem>& a) {
                              SetFilterKernel(a, kernel, shorts.data, offset, absolute);
                              a.mask = mask.data;
                              a.minValid = minValid;
                              return masked(a);
                          });
}
