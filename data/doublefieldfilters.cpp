// The filters of DoubleField: convolution, the median family, selective
// smoothing, the substitution of invalid values and the trigonometric
// filter of phase modulo 2 pi.  Each checks its arguments and hands the
// row matrices to the kernels of processing/filters.h.
#include "data/doublefield.h"

#include "data/arrays.h"
#include "base/containers.h"
#include "data/filterkernel.h"
#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "base/shell.h"
#include "data/windowfilter.h"
#include "processing/filters.h"

#include <cfloat>
#include <cmath>

// ---- Convolution ---------------------------------------------------------------------

DoubleField& DoubleField::ConvolveRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                       int offset, bool absolute, int repeat,
                                       ProgressFrame** progress) const
{
    // The filter runs only for a non-empty kernel on a field whose kind is not KIND_FREQUENCY.
    // WindowFiltered receives that verdict together with the rectangle, the kernel extents and the
    // repeat count, and calls the lambda with the row arguments it prepares. The lambda captures
    // the parameters by reference, so they are valid only during this call.
    bool accepted = !kernel.IsEmpty() && kind != KIND_FREQUENCY;
    return WindowFiltered(*this, accepted, x, y, w, h, kernel.width, kernel.height, repeat,
                          progress,
                    [&](FilterArgs<double>& a) {
                        SetFilterKernel(a, kernel, nullptr, offset, absolute);
                        return ConvolveDouble(a);
                    });
}

// The whole-field form: the rectangle is the full field, from (0, 0) with size width by height.
DoubleField& DoubleField::Convolve(const FilterKernel& kernel, int offset, bool absolute,
                                   int repeat, ProgressFrame** progress) const
{
    return ConvolveRect(kernel, 0, 0, width, height, offset, absolute, repeat, progress);
}

DoubleField& DoubleField::ConvolveValidRect(const FilterKernel& kernel, int x, int y, int w,
                                            int h, int offset, bool absolute, int repeat,
                                            bool keepInvalid, int minValid,
                                            ProgressFrame** progress) const
{
    // These checks are the same as in ConvolveRect. This form differs only in the kernel it calls,
    // ConvolveFlexibleDouble, and in the two valid-value settings.
    bool accepted = !kernel.IsEmpty() && kind != KIND_FREQUENCY;
    return WindowFiltered(*this, accepted, x, y, w, h, kernel.width, kernel.height, repeat,
                          progress,
                    [&](FilterArgs<double>& a) {
                        SetFilterKernel(a, kernel, nullptr, offset, absolute);
                        // keepInvalid reaches the kernel as the integer 1 or 0.
                        a.keepInvalid = keepInvalid ? 1 : 0;
                        a.minValid = minValid;
                        return ConvolveFlexibleDouble(a);
                    });
}

DoubleField& DoubleField::ConvolveValid(const FilterKernel& kernel, int offset, bool absolute,
                                        int repeat, bool keepInvalid, int minValid,
                                        ProgressFrame** progress) const
{
    return ConvolveValidRect(kernel, 0, 0, width, height, offset, absolute, repeat, keepInvalid,
                             minValid, progress);
}

// ---- Medians -------------------------------------------------------------------------------

DoubleField& DoubleField::MedianFilterRect(int wx, int wy, int x, int y, int w, int h,
                                           int repeat, ProgressFrame** progress) const
{
    // Both window sides must pass IsOddWindow. A window of 3 by 5 is checked side by side, so each
    // extent is tested on its own.
    bool accepted = IsOddWindow(wx) && IsOddWindow(wy) && kind != KIND_FREQUENCY;
    return WindowFiltered(*this, accepted, x, y, w, h, wx, wy, repeat, progress,
                    [&](FilterArgs<double>& a) {
                        a.wx = wx;
                        a.wy = wy;
                        return MedianFilterDouble(a);
                    });
}

DoubleField& DoubleField::MedianFilter(int wx, int wy, int repeat, ProgressFrame** progress) const
{
    return MedianFilterRect(wx, wy, 0, 0, width, height, repeat, progress);
}

DoubleField& DoubleField::MedianFilterValidRect(int wx, int wy, int x, int y, int w, int h,
                                                int repeat, bool keepInvalid, int minValid,
                                                ProgressFrame** progress) const
{
    // These checks are the same as in MedianFilterRect. The valid-value form adds keepInvalid and
    // minValid for MedianFilterValidDouble.
    bool accepted = IsOddWindow(wx) && IsOddWindow(wy) && kind != KIND_FREQUENCY;
    return WindowFiltered(*this, accepted, x, y, w, h, wx, wy, repeat, progress,
                    [&](FilterArgs<double>& a) {
                        a.wx = wx;
                        a.wy = wy;
                        a.keepInvalid = keepInvalid ? 1 : 0;
                        a.minValid = minValid;
                        return MedianFilterValidDouble(a);
                    });
}

DoubleField& DoubleField::MedianFilterValid(int wx, int wy, int repeat, bool keepInvalid,
                                            int minValid, ProgressFrame** progress) const
{
    return MedianFilterValidRect(wx, wy, 0, 0, width, height, repeat, keepInvalid, minValid,
                                 progress);
}

DoubleField& DoubleField::SelectiveMedianRect(int n, double limit, int relative, int x, int y,
                                              int w, int h, int repeat,
                                              ProgressFrame** progress) const
{
    // The window is square, n by n, and the limit itself must be a valid value. For example, an
    // invalid limit refuses the filter even when the window is odd.
    bool accepted = IsOddWindow(n) && IsValid(limit) && kind != KIND_FREQUENCY;
    return WindowFiltered(*this, accepted, x, y, w, h, n, n, repeat, progress,
                    [&](FilterArgs<double>& a) {
                        a.wx = a.wy = n;
                        a.limit = limit;
                        a.relative = relative;
                        return SelectiveMedianDouble(a);
                    });
}

DoubleField& DoubleField::SelectiveMedian(int n, double limit, int relative, int repeat,
                                          ProgressFrame** progress) const
{
    return SelectiveMedianRect(n, limit, relative, 0, 0, width, height, repeat, progress);
}

DoubleField& DoubleField::AdaptiveMedianRect(int n, double c, double beta, double gamma,
                                             int minValid, double requiredDeviation, int x, int y,
                                             int w, int h, int repeat,
                                             ProgressFrame** progress) const
{
    // Unlike the other filters, which only exclude KIND_FREQUENCY, this one accepts nothing but
    // KIND_PHASE_MOD_2PI fields.
    bool accepted = IsOddWindow(n) && kind == KIND_PHASE_MOD_2PI;
    return WindowFiltered(*this, accepted, x, y, w, h, n, n, repeat, progress,
                    [&](FilterArgs<double>& a) {
                        a.wx = a.wy = n;
                        a.c = c;
                        a.beta = beta;
                        a.gamma = gamma;
                        a.minValid = minValid;
                        a.requiredDeviation = requiredDeviation;
                        return AdaptiveMedianPhase(a);
                    });
}

DoubleField& DoubleField::AdaptiveMedian(int n, double c, double beta, double gamma,
                                         int minValid, double requiredDeviation, int repeat,
                                         ProgressFrame** progress) const
{
    return AdaptiveMedianRect(n, c, beta, gamma, minValid, requiredDeviation, 0, 0, width,
                              height, repeat, progress);
}

// ---- Selective smoothing and substitution -----------------------------------------------

DoubleField& DoubleField::SelectiveSmoothingRect(int n, double limit, int relative, int strict,
                                                 int x, int y, int w, int h,
                                                 ProgressFrame** progress) const
{
    bool accepted = IsOddWindow(n) && IsValid(limit) && kind != KIND_FREQUENCY;
    // Selective smoothing has no repeat parameter; it always runs a single time.
    return WindowFiltered(*this, accepted, x, y, w, h, n, n, 1, progress,
                          [&](FilterArgs<double>& a) {
        a.wx = a.wy = n;
        a.limit = limit;
        a.relative = relative;
        a.strict = strict;
        return SelectiveSmoothingDouble(a);
    });
}

DoubleField& DoubleField::SelectiveSmoothing(int n, double limit, int relative, int strict,
                                             ProgressFrame** progress) const
{
    return SelectiveSmoothingRect(n, limit, relative, strict, 0, 0, width, height, progress);
}

DoubleField& DoubleField::SubstituteInvalidMeanRect(const FilterKernel& kernel, int x, int y,
                                                    int w, int h, int repeat, int minValid,
                                                    ProgressFrame** progress) const
{
    // This filter does its own checks first. An empty kernel prints both messages, because it also
    // makes accepted false. On refusal it clears the shared Result and returns it, without calling
    // WindowFiltered.
    bool usable = !kernel.IsEmpty();
    // The kernel must fit inside the rectangle. For example, a 5 by 5 kernel on a 4 pixel wide
    // rectangle is refused, and so is a repeat below 1.
    bool accepted = usable && kind != KIND_FREQUENCY && IsOk() && IsRectInside(x, y, w, h) &&
                    kernel.width <= w && kernel.height <= h && repeat >= 1;
    if (!usable)
        ProtocolPrintf("\n Kernel error");
    if (!accepted) {
        ProtocolPrintf("\n Input Check Error");
        DoubleField::Result().Clear();
        return DoubleField::Result();
    }
    return WindowFiltered(*this, accepted, x, y, w, h, kernel.width, kernel.height, repeat,
                          progress,
                    [&](FilterArgs<double>& a) {
                        // Only the extents of the kernel reach the kernel function, not its
                        // coefficients.
                        a.wx = kernel.width;
                        a.wy = kernel.height;
                        a.minValid = minValid;
                        // The global qualifier is needed because, inside a member function, the
                        // unqualified name would find this member of the same name first.
                        return ::SubstituteInvalidMean(a);
                    });
}

DoubleField& DoubleField::SubstituteInvalidMean(const FilterKernel& kernel, int repeat,
                                                int minValid, ProgressFrame** progress) const
{
    return SubstituteInvalidMeanRect(kernel, 0, 0, width, height, repeat, minValid, progress);
}

DoubleField& DoubleField::SubstituteInvalidMedianRect(int x, int y, int w, int h, int wx, int wy,
                                                      int repeat, int minValid,
                                                      ProgressFrame** progress) const
{
    // Oddness and positivity are tested directly here. Note also that the rectangle comes before
    // the window sizes in this signature, the reverse of MedianFilterRect.
    bool accepted = wx > 0 && wy > 0 && wx % 2 == 1 && wy % 2 == 1 && kind != KIND_FREQUENCY;
    return WindowFiltered(*this, accepted, x, y, w, h, wx, wy, repeat, progress,
                    [&](FilterArgs<double>& a) {
                        a.wx = wx;
                        a.wy = wy;
                        a.minValid = minValid;
                        return ::SubstituteInvalidMedian(a);
                    });
}

DoubleField& DoubleField::SubstituteInvalidMedian(int wx, int wy, int repeat, int minValid,
                                                  ProgressFrame** progress) const
{
    return SubstituteInvalidMedianRect(0, 0, width, height, wx, wy, repeat, minValid, progress);
}

// ---- Trigonometric filter -----------------------------------------------------------------

DoubleField& DoubleField::TrigonometricFilterRect(const FilterKernel& kernel, int x, int y,
                                                  int w, int h, int passes,
                                                  bool validTreatment, int minValid,
                                                  bool keepInvalid, bool fillOnLastPass,
                                                  ProgressFrame** progress) const
{
    // The empty field is what a refused call leaves in Result.
    DoubleField phase;
    // A refusal assigns the empty field to Result. This covers an empty kernel, fewer than one
    // pass, a field of the wrong kind, an empty field, a rectangle outside the field, and a kernel
    // larger than the rectangle.
    if (kernel.IsEmpty() || passes < 1 || kind != KIND_PHASE_MOD_2PI || IsEmpty() ||
        !IsRectInside(x, y, w, h) || kernel.width > w || kernel.height > h) {
        DoubleField::Result() = phase;
        return DoubleField::Result();
    }
    // The dialog asks for the median by a factor of DBL_MAX; the
    // valid-value forms of the convolution only make sense for a kernel of
    // ones, whose renormalised sum is the mean of the valid neighbours.
    double numerator = 1.0, denominator = 1.0;
    kernel.GetFactor(&numerator, &denominator);
    const bool median = numerator == DBL_MAX || denominator == DBL_MAX;
    if (!median && !kernel.IsAllOnes())
        validTreatment = false;

    // From here on only the copy is read: the smoothing below fills the
    // static result, which may be this field itself.
    phase = DeepFieldCopy(*this);
    // Sine and cosine cover the whole field, while the smoothing and the recombination touch only
    // the rectangle.
    const int W = width, H = height;
    DoubleField sine(W, H, false), cosine(W, H, false);
    // If any of the three allocations fails, the call returns an empty Result.
    if (phase.IsEmpty() || sine.IsEmpty() || cosine.IsEmpty()) {
        DoubleField::Result().Clear();
        return DoubleField::Result();
    }
    // The smoothing of one of the two fields, in place; false when it was
    // refused (a median window below 3) or could not run.
    auto smooth = [&](DoubleField& f, bool keep) {
        // A median runs once per call; a convolution runs with a repeat of 6, offset 0 and
        // absolute false. No progress frame is passed, so the inner filters report nothing.
        if (median && validTreatment)
            f.MedianFilterValidRect(kernel.width, kernel.height, x, y, w, h, 1, keep, minValid,
                                    nullptr);
        else if (median)
            f.MedianFilterRect(kernel.width, kernel.height, x, y, w, h, 1, nullptr);
        else if (validTreatment)
            f.ConvolveValidRect(kernel, x, y, w, h, 0, false, 6, keep, minValid, nullptr);
        else
            f.ConvolveRect(kernel, x, y, w, h, 0, false, 6, nullptr);
        // Each smoothing writes into the shared static Result. The field must take that result
        // before the next smoothing overwrites it.
        f = DoubleField::Result();
        return f.IsOk();
    };
    // Each pass reports four times, adding 25 / passes each time, so all passes together reach
    // 100. For example, with passes = 3 the steps are 8.33, so the first report shows int(8.33 +
    // 0.5) = 8.
    double percent = 0.0;
    auto report = [&]() {
        percent += 25.0 / passes;
        // Only a return value of exactly 1 from Progress counts as a request to stop.
        return Progress(progress, "", PROGRESS_CHECK, int(percent + 0.5), 0) == 1;
    };
    // An abort keeps the passes done; a smoothing that fails leaves no
    // result.
    bool stopped = false, failed = false;
    for (int pass = 0; pass < passes && !stopped && !failed; ++pass) {
        bool keep = keepInvalid;
        // The keep flag is dropped only on the final pass, and only when validTreatment,
        // keepInvalid and fillOnLastPass are all set. For example, with passes = 3 this is pass 2.
        if (pass == passes - 1 && validTreatment && keepInvalid && fillOnLastPass)
            keep = false;
        // Every pixel on its own: the rows go to the pool.
        ParallelFor(H, [&](int begin, int end) {
            for (int j = begin; j < end; ++j)
                for (int i = 0; i < W; ++i) {
                    double p = phase.rows[j][i];
                    bool valid = IsValid(p) != 0;
                    // An invalid phase makes both components invalid, so the smoothing sees the
                    // gap in each of them.
                    sine.rows[j][i] = valid ? std::sin(p) : theInvalidValue;
                    cosine.rows[j][i] = valid ? std::cos(p) : theInvalidValue;
                }
        }, 8);
        if ((stopped = report()))
            break;
        if ((failed = !smooth(sine, keep)))
            break;
        if ((stopped = report()))
            break;
        if ((failed = !smooth(cosine, keep)))
            break;
        if ((stopped = report()))
            break;
        // The recombination runs over the h rows of the rectangle only. The indices begin and end
        // are relative, so the row offset y is added to them.
        ParallelFor(h, [&](int begin, int end) {
            for (int j = y + begin; j < y + end; ++j)
                for (int i = x; i < x + w; ++i) {
                    double s = sine.rows[j][i], c = cosine.rows[j][i];
                    // Smoothing the components avoids the jump at plus or minus pi. For example,
                    // neighbours at 3.0 and -3.0 average to a sine of 0 and a cosine of -0.99, and
                    // atan2 gives pi rather than the 0 that the plain mean would give. A pixel
                    // that is invalid in either component stays invalid.
                    phase.rows[j][i] =
                        IsValid(s) && IsValid(c) ? std::atan2(s, c) : theInvalidValue;
                }
        }, 8);
        // A stop requested here comes after the pass is complete, so its result is kept.
        stopped = report();
    }
    // A failed smoothing returns an empty field. A stopped run returns the passes already done,
    // without the final 100 percent report.
    if (failed)
        phase.Clear();
    else if (!stopped)
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
    // The result lives in the static Result that all these filters share. Callers who need it to
    // last past the next filter call must copy it.
    DoubleField::Result() = phase;
    return DoubleField::Result();
}

DoubleField& DoubleField::TrigonometricFilter(const FilterKernel& kernel, int passes,
                                              bool validTreatment, int minValid,
                                              bool keepInvalid, bool fillOnLastPass,
                                              ProgressFrame** progress) const
{
    // The whole-field form of the trigonometric filter.
    return TrigonometricFilterRect(kernel, 0, 0, width, height, passes, validTreatment,
                                   minValid, keepInvalid, fillOnLastPass, progress);
}
