// Helpers of the window filter tests: owned row matrices, the filter
// record over a rectangle, and a progress window that records its calls
// and presses "Abort Calculation" when asked.
#pragma once

#include "base/containers.h"
#include "base/progress.h"
#include "processing/filters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

template <class T>
class Matrix {
public:
    Matrix(int w, int h, T fill = T()) : width(w), height(h)
    {
        tMatrix(rows, w, h);
        for (int y = 0; rows && y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = fill;
    }
    // Each element value(x, y).
    template <class F, class = decltype(std::declval<F>()(0, 0))>
    Matrix(int w, int h, F value) : Matrix(w, h)
    {
        for (int y = 0; rows && y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = T(value(x, y));
    }
    ~Matrix() { tFreeMatrix(rows); }
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    T& at(int x, int y) { return rows[y][x]; }
    std::vector<T> Values() const
    {
        return std::vector<T>(rows[0], rows[0] + size_t(width) * size_t(height));
    }
    std::vector<T> Row(int y) const { return std::vector<T>(rows[y], rows[y] + width); }

    T** rows = nullptr;
    int width;
    int height;
};

// The record of a filter of src's rectangle x, y, w, h into out (w x h).
template <class T>
FilterArgs<T> ArgsOf(Matrix<T>& src, int x, int y, int w, int h, Matrix<T>& out)
{
    FilterArgs<T> a;
    a.rows = src.rows;
    a.width = src.width;
    a.height = src.height;
    a.x = x;
    a.y = y;
    a.w = w;
    a.h = h;
    a.out = out.rows;
    return a;
}

// The whole source filtered into out.
template <class T>
FilterArgs<T> ArgsOf(Matrix<T>& src, Matrix<T>& out)
{
    return ArgsOf(src, 0, 0, src.width, src.height, out);
}

// While it lives, Progress goes to a window that records each call and
// answers 1 (stop) at call number abortAt (counted from 1) and for the
// finishing modes.
class ProgressRecorder {
public:
    struct Call {
        int mode;
        int percent;
        std::vector<std::string> lines;
    };

    explicit ProgressRecorder(int abortAt = 0)
    {
        Calls().clear();
        AbortAt() = abortAt;
        SetProgressImpl(&Record);
    }
    ~ProgressRecorder() { SetProgressImpl(nullptr); }

    // A handle whose frame exists, as the filters want it.
    ProgressFrame** Handle()
    {
        frame = reinterpret_cast<ProgressFrame*>(this);
        return &frame;
    }
    const std::vector<Call>& calls() const { return Calls(); }

private:
    static std::vector<Call>& Calls()
    {
        static std::vector<Call> calls;
        return calls;
    }
    static int& AbortAt()
    {
        static int at = 0;
        return at;
    }
    static int Record(ProgressFrame**, const char*, int mode, int percent, int lineCount,
                      const char* const* lines)
    {
        Calls().push_back({mode, percent, std::vector<std::string>(lines, lines + lineCount)});
        return int(Calls().size()) == AbortAt() || IsProgressFinish(mode);
    }

    ProgressFrame* frame = nullptr;
};
