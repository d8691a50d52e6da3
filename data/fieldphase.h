// The phase evaluations that the 8-bit and int images share: temporal
// phase shifting of a stack of frames and spatial phase shifting of one
// frame with carrier fringes, around the kernels of processing/phaseshift.h.
// Only the field operations of data/ include it.
#pragma once

#include "data/arrays.h"
#include "data/doublefield.h"
#include "processing/phaseshift.h"

// A new phase matrix (or null) as the static result DoubleField of kind
// KIND_PHASE_MOD_2PI; empty for null.
inline DoubleField& PhaseFieldResult(double** phase, int w, int h)
{
    DoubleField result;
    if (phase) {
        result.Adopt(phase, w, h);
        result.kind = KIND_PHASE_MOD_2PI;
    }
    DoubleField::Result() = result;
    return DoubleField::Result();
}

// The technique of the phase-shift code over the first frames of the
// array.  The kernels read every frame over the first frame's size and the
// mask over its bits, so frames of other sizes and a mask that does not
// cover them are refused here (empty result).
template <class Field>
DoubleField& PhaseOfFrames(int code, Field frames[], ByteArray& mask, bool useMask, double fill,
                           double minVisibility, int minModulation)
{
    using Elem = std::remove_pointer_t<std::remove_pointer_t<decltype(frames[0].rows)>>;
    const int count = PhaseShiftFrameCount(code);
    bool usable = count > 0 && frames && frames[0].IsOk() &&
                  mask.CoversSize(frames[0].width, frames[0].height);
    for (int i = 1; usable && i < count; ++i)
        usable = frames[i].IsOk() && frames[i].HasSameSize(frames[0]);
    if (!usable)
        return PhaseFieldResult(nullptr, 0, 0);
    const Elem* const* rows[7];
    for (int i = 0; i < count; ++i)
        rows[i] = frames[i].rows;
    const int w = frames[0].width, h = frames[0].height;
    double** phase = PhaseShiftByCode(code, rows, mask.data, useMask ? 1 : 0, fill, w, h,
                                      minVisibility, minModulation);
    return PhaseFieldResult(phase, w, h);
}

// A spatial kernel (SpatialPhase90Byte ... SpatialPhase120Int) on the
// field with the input mask in use; the pixels it rejects go to outMask,
// which is left alone when the kernel cannot run.
template <class Field, class Kernel>
DoubleField& SpatialPhaseOf(const Field& f, Kernel kernel, const ByteArray& inMask, double fill,
                            double minVisibility, int minModulation, ByteArray& outMask)
{
    double** phase = nullptr;
    ByteArray rejected;
    if (f.IsOk() && inMask.CoversSize(f.width, f.height)) {
        rejected.Create(int((size_t(f.width) * size_t(f.height) + 7) / 8), true);
        if (rejected.IsOk())
            phase = kernel(f.rows, inMask.data, 1, fill, f.width, f.height, minVisibility,
                           minModulation, rejected.data);
    }
    if (phase)
        outMask = rejected;
    return PhaseFieldResult(phase, f.width, f.height);
}
