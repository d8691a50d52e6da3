// The frame that every window filter of processing/ shares: the window
// check, the border rule, the passes with their copy-back and the
// progress reports.  Internal to the filter sources.
#pragma once

#include "base/floatingpoint.h"
#include "base/progress.h"
#include "processing/filters.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace filterframe {

// The filterable part of the rectangle, in source coordinates.
struct Part {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

template <class T>
void FitRect(T** rows, int W, int H, int* x, int* y, int* w, int* h, T** out, int hx, int hy)
{
    const int x0 = *x, y0 = *y, w0 = *w, h0 = *h;
    auto copyRows = [&](int outRow, int count) {
        for (int r = outRow; r < outRow + count; ++r)
            memcpy(out[r], rows[y0 + r] + x0, size_t(w0) * sizeof(T));
    };
    auto copyColumns = [&](int outCol, int count) {
        for (int r = 0; r < h0; ++r)
            memcpy(out[r] + outCol, rows[y0 + r] + x0 + outCol, size_t(count) * sizeof(T));
    };
    if (y0 < hy) {
        copyRows(0, hy);
        *y += hy;
        *h -= hy;
    }
    if (y0 + h0 > H - hy) {
        copyRows(h0 - hy, hy);
        *h -= hy;
    }
    if (x0 < hx) {
        copyColumns(0, hx);
        *x += hx;
        *w -= hx;
    }
    if (x0 + w0 > W - hx) {
        copyColumns(w0 - hx, hx);
        *w -= hx;
    }
}

// Steps 1 and 2 of the frame: false (the caller returns -9) when the
// window does not fit the rectangle; else the border strips are in out and
// part is what is left to filter.
template <class T>
bool Prepare(const FilterArgs<T>& a, int kw, int kh, Part& part)
{
    if (a.w < kw || a.h < kh)
        return false;
    part.x = a.x;
    part.y = a.y;
    part.w = a.w;
    part.h = a.h;
    FitRect(a.rows, a.width, a.height, &part.x, &part.y, &part.w, &part.h, a.out, kw / 2, kh / 2);
    return true;
}

// The output element of source pixel (part.x, sy).
template <class T>
T* OutRow(const FilterArgs<T>& a, const Part& part, int sy)
{
    return a.out[sy - a.y] + (part.x - a.x);
}

inline bool HasProgress(ProgressFrame** progress)
{
    return progress && *progress;
}

// True when the user asked to stop.
inline bool ReportRow(ProgressFrame** progress, long long percent)
{
    return HasProgress(progress) && Progress(progress, "", PROGRESS_CHECK, int(percent), 0) == 1;
}

inline void ReportDone(ProgressFrame** progress)
{
    if (HasProgress(progress))
        Progress(progress, "", PROGRESS_FINISH, 100, 0);
}

// Step 4 of the frame: repeat passes of row(sy, outRow) over the part's
// rows, the part copied back into the source after every pass when there
// is more than one, and the progress reports.  0 after a full run or an
// abort.
template <class T, class RowFunction>
int Run(const FilterArgs<T>& a, const Part& part, int repeat, RowFunction&& row)
{
    const long long total = (long long)part.h * repeat;
    for (int pass = 0; pass < repeat; ++pass) {
        for (int r = 0; r < part.h; ++r) {
            int sy = part.y + r;
            row(sy, OutRow(a, part, sy));
            if (ReportRow(a.progress, ((long long)pass * part.h + r + 1) * 100 / total))
                return 0;
        }
        if (repeat > 1)
            for (int r = 0; r < part.h; ++r)
                memcpy(a.rows[part.y + r] + part.x, OutRow(a, part, part.y + r),
                       size_t(part.w) * sizeof(T));
    }
    ReportDone(a.progress);
    return 0;
}

// The single pass of selective smoothing and local enhancement, which
// report (row 100) / (h - 1).
template <class T, class RowFunction>
int RunOnce(const FilterArgs<T>& a, const Part& part, RowFunction&& row)
{
    for (int r = 0; r < part.h; ++r) {
        int sy = part.y + r;
        row(sy, OutRow(a, part, sy));
        long long percent = part.h > 1 ? (long long)r * 100 / (part.h - 1) : 100;
        if (ReportRow(a.progress, percent))
            return 0;
    }
    ReportDone(a.progress);
    return 0;
}

// The end of the double filters that rank their windows: after the
// passes (or an abort) every NaN of the output is theInvalidValue, and so
// is every NaN of a source that the passes wrote into (repeat > 1: the
// caller's working copy).  A source filtered once is never written.  With
// clean, the passes wrote that part of the output normalised already, and
// only the strips around it are left.
inline int NormalisedDoubles(const FilterArgs<double>& a, int code, const Part* clean = nullptr)
{
    auto normalise = [](double* p, double* end) {
        for (; p < end; ++p)
            if (std::isnan(*p))
                *p = theInvalidValue;
    };
    if (code == 0) {
        for (int r = 0; r < a.h; ++r) {
            double* row = a.out[r];
            const int sy = a.y + r;
            if (clean && sy >= clean->y && sy < clean->y + clean->h) {
                const int from = clean->x - a.x, to = from + clean->w;
                normalise(row, row + from);
                normalise(row + to, row + a.w);
            } else {
                normalise(row, row + a.w);
            }
        }
        if (a.repeat > 1)
            for (int r = 0; r < a.height; ++r)
                normalise(a.rows[r], a.rows[r] + a.width);
    }
    return code;
}

// A double as an integer, truncated toward zero and limited to
// -2^62..2^62 (a NaN gives 0), so that adding an int offset cannot
// overflow.
inline int64_t TruncToInt64(double v)
{
    const double limit = 4611686018427387904.0;  // 2^62
    if (!(v == v))
        return 0;
    if (v >= limit)
        return int64_t(limit);
    if (v <= -limit)
        return -int64_t(limit);
    return int64_t(v);
}

} // namespace filterframe
