// The frame that every window filter of processing/ shares: the window
// check, the border rule, the passes with their copy-back and the
// progress reports.  Internal to the filter sources.
#pragma once

#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "processing/filters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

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

// Step 4 of the frame: repeat passes over the part's rows, the part
// copied back into the source after every pass when there is more than
// one, and the progress reports.
//
// Within a pass the rows are independent (the source changes only between
// passes), so they are computed on the pool in bands of consecutive rows,
// each band by one thread into scratch rows, and copied into out on the
// calling thread in row order, each followed by its progress report: an
// abort leaves every later row of out as it was, the same for any thread
// count.  A band runs band(worker, first, count, outRow) with outRow(j)
// the row to fill for source row first + j (part.w values); worker is the
// band's private state from newWorker() (false, or null, when memory runs
// out: then fewer threads run, and without one the filter returns -1
// before anything is written), never touched by two bands at once;
// rowDone(j) tells a band that writes its rows one by one whether to go
// on after row j (false after an abort).  A filter that carries state from row to row
// builds it at the first row of each band.  A filter that leaves some
// pixels unwritten asks for its scratch rows to start as out's rows.

// The state of a filter whose rows need nothing of their own.
struct Stateless {
    explicit operator bool() const { return true; }
};

inline Stateless NoWorker()
{
    return Stateless();
}

// Rows per band: about a quarter of a thread's share of the rows, so
// that every thread gets several bands per pass, at most preferred (what
// a band builds at its first row costs little against that many rows),
// and few enough that the scratch rows of all threads stay within about
// 32 MB.
inline int BandLength(int rows, size_t rowBytes, int threads, int preferred)
{
    const size_t most = size_t(32) << 20;
    long long length = ((long long)rows + 4LL * threads - 1) / (4LL * threads);
    length = std::min<long long>(length, preferred);
    const size_t fit = most / std::max<size_t>(rowBytes * size_t(threads), 1);
    length = std::min<long long>(length, (long long)std::min<size_t>(fit, INT_MAX));
    return int(std::max<long long>(length, 1));
}

enum class Rows { Written, KeepUnwritten };

// How RunPasses goes through the rows.
struct PassOptions {
    // The single pass that reports (row 100) / (h - 1).
    bool once = false;
    // The most rows of a band.
    int preferred = 64;
    // The band writes its rows one at a time in order and asks rowDone(j)
    // after each whether to go on.  Such a band on one thread writes out
    // directly, with no scratch rows to copy.
    bool rowByRow = true;
    // Rows::KeepUnwritten: scratch rows start as out's rows.
    Rows rows = Rows::Written;
    // When given, counts the rows written.
    long long* committed = nullptr;
};

// The passes of Run, RunWith and RunOnce: band(worker, first, count,
// outRow, rowDone) as above.
template <class T, class NewWorker, class Band>
int RunPasses(const FilterArgs<T>& a, const Part& part, int repeat, const PassOptions& options,
              NewWorker&& newWorker, Band&& band)
{
    using Worker = decltype(newWorker());
    const size_t w = size_t(std::max(part.w, 0));
    const int h = std::max(part.h, 0);
    // The cost of a pixel: a convolution's kernel elements; for the
    // filters that rank their windows, which update their window as it
    // slides and build it anew at each band's first row, its width plus
    // its height.
    const double window = std::max({1.0, double(a.kw) * a.kh, double(a.wx) + a.wy});
    const int threads = ThreadsForWork(double(w) * h * window);
    int length = BandLength(h, w * sizeof(T), threads, options.preferred);
    int slots = std::max(1, std::min(threads, (h + length - 1) / length));
    // Short of memory, fewer threads, then one row at a time: slower, but
    // the filter still runs where its one-thread form would.
    std::vector<Worker> workers;
    workers.reserve(size_t(slots));
    for (int s = 0; s < slots; ++s) {
        Worker worker = newWorker();
        if (!worker)
            break;
        workers.push_back(std::move(worker));
    }
    if (workers.empty())
        return -1;
    slots = int(workers.size());
    const bool direct = slots == 1 && options.rowByRow;
    // Without a progress frame nothing can stop a pass, so no row can be
    // written too early: the bands write into out themselves, which saves
    // the scratch rows' memory traffic that the cheap filters are bound by.
    const bool straight = !HasProgress(a.progress);
    std::unique_ptr<T[]> scratch;
    if (!direct && !straight) {
        scratch.reset(new (std::nothrow) T[size_t(slots) * size_t(length) * w + 1]);
        if (!scratch) {
            slots = length = 1;
            workers.erase(workers.begin() + 1, workers.end());
            scratch.reset(new (std::nothrow) T[w + 1]);
            if (!scratch)
                return -1;
        }
    }
    const int bands = (h + length - 1) / length;
    const size_t slotSize = size_t(length) * w;
    const long long total = (long long)h * repeat;
    if (options.committed)
        *options.committed = 0;
    bool stopped = false;
    // Row r of the pass is in out: the progress report; false after an
    // abort.
    auto written = [&](int pass, int r) {
        if (options.committed)
            ++*options.committed;
        const long long percent = options.once ? (h > 1 ? (long long)r * 100 / (h - 1) : 100)
                                               : ((long long)pass * h + r + 1) * 100 / total;
        stopped = ReportRow(a.progress, percent);
        return !stopped;
    };
    auto goOn = [](int) { return true; };
    for (int pass = 0; pass < repeat && !stopped; ++pass) {
        if (direct) {
            band(workers[0], part.y, h, [&](int j) { return OutRow(a, part, part.y + j); },
                 [&](int j) { return written(pass, j); });
        } else {
            ParallelInOrder(
                bands, slots,
                [&](int b, int slot) {
                    const int first = b * length, count = std::min(length, h - first);
                    if (straight) {
                        band(workers[size_t(slot)], part.y + first, count,
                             [&](int j) { return OutRow(a, part, part.y + first + j); }, goOn);
                        return;
                    }
                    T* band0 = scratch.get() + size_t(slot) * slotSize;
                    // out's rows are written only by the commits, after
                    // the batch is computed.
                    if (options.rows == Rows::KeepUnwritten)
                        for (int j = 0; j < count; ++j)
                            memcpy(band0 + size_t(j) * w, OutRow(a, part, part.y + first + j),
                                   w * sizeof(T));
                    band(workers[size_t(slot)], part.y + first, count,
                         [band0, w](int j) { return band0 + size_t(j) * w; }, goOn);
                },
                [&](int b, int slot) {
                    const int first = b * length, count = std::min(length, h - first);
                    for (int j = 0; j < count; ++j) {
                        if (!straight)
                            memcpy(OutRow(a, part, part.y + first + j),
                                   scratch.get() + size_t(slot) * slotSize + size_t(j) * w,
                                   w * sizeof(T));
                        if (!written(pass, first + j))
                            return false;
                    }
                    return true;
                });
        }
        if (!stopped && repeat > 1)
            for (int r = 0; r < h; ++r)
                memcpy(a.rows[part.y + r] + part.x, OutRow(a, part, part.y + r), w * sizeof(T));
    }
    if (!stopped)
        ReportDone(a.progress);
    return 0;
}

// A band as row(worker, sy, out, first) for each of its rows in order,
// first at the band's first row.
template <class RowFunction>
auto RowByRow(RowFunction& row)
{
    return [&row](auto& worker, int sy, int count, auto outRow, auto rowDone) {
        for (int j = 0; j < count; ++j) {
            row(worker, sy + j, outRow(j), j == 0);
            if (!rowDone(j))
                return;
        }
    };
}

// The passes of row(sy, out), which keeps no state between rows.  0 after
// a full run or an abort.
template <class T, class RowFunction>
int Run(const FilterArgs<T>& a, const Part& part, int repeat, RowFunction&& row,
        Rows rows = Rows::Written)
{
    auto plain = [&row](Stateless&, int sy, T* out, bool) { row(sy, out); };
    PassOptions options;
    options.rows = rows;
    return RunPasses(a, part, repeat, options, NoWorker, RowByRow(plain));
}

// The passes of row(worker, sy, out, first) with a worker of
// newWorker() for each band; first at the band's first row.  0 after a
// full run or an abort, -1 when memory runs out.
template <class T, class NewWorker, class RowFunction>
int RunWith(const FilterArgs<T>& a, const Part& part, int repeat, NewWorker&& newWorker,
            RowFunction&& row, long long* committed = nullptr)
{
    PassOptions options;
    options.committed = committed;
    return RunPasses(a, part, repeat, options, newWorker, RowByRow(row));
}

// The single pass of selective smoothing and local enhancement, which
// report (row 100) / (h - 1).
template <class T, class RowFunction>
int RunOnce(const FilterArgs<T>& a, const Part& part, RowFunction&& row)
{
    auto plain = [&row](Stateless&, int sy, T* out, bool) { row(sy, out); };
    PassOptions options;
    options.once = true;
    return RunPasses(a, part, 1, options, NoWorker, RowByRow(plain));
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
