// The storage that the 8-bit, int and double fields share: a row matrix of
// T (one block of width x height values plus the row pointers, from
// data/containers.h), its size and the value format of text output.
// Field is the derived class, which the operations return.
//
// Copying a field moves it; a deep copy is always explicit.  The derived
// class's MoveFrom calls TakeMatrix and then moves what it adds itself.
#pragma once

#include "data/basefield.h"
#include "base/containers.h"
#include "base/strings.h"

#include <algorithm>
#include <cstring>

class DoubleArray;

template <class T, class Field>
class RowMatrixField : public BaseField {
public:
    T** rows = nullptr;
    NewString format;  // value format of text output; null or "" is the default

    // The static result of the operations that yield a new field; the
    // caller moves it out at once.
    static Field& Result()
    {
        static Field result;
        return result;
    }

    // width x height in place, cleared to 0 when asked; empty when the size
    // is invalid (protocol line) or memory runs out.  The format (and the
    // kind of 2D data) stays.
    Field& Create(int w, int h, bool zero)
    {
        Clear();
        width = w;
        height = h;
        if (!IsValidSize() || !tMatrix(rows, w, h)) {
            width = height = 0;
            return Self();
        }
        if (zero)
            memset(rows[0], 0, size_t(w) * size_t(h) * sizeof(T));
        return Self();
    }

    // Takes over a row matrix of the given size (the caller's pointer
    // becomes null); an unusable one is freed and the field left empty.
    Field& Adopt(T**& matrix, int w, int h)
    {
        Clear();
        rows = matrix;
        matrix = nullptr;
        width = w;
        height = h;
        if (IsEmpty()) {
            tFreeMatrix(rows);
            width = height = 0;
        }
        return Self();
    }

    // Frees the values, size 0; the format (and kind) stays.
    Field& Clear()
    {
        tFreeMatrix(rows);
        width = height = 0;
        return Self();
    }

    bool IsEmpty() const { return !rows || !IsValidSize(width, height); }
    bool IsOk() const override { return !IsEmpty(); }

    // Every value of the rectangle (corners in any order) becomes op(value);
    // false for an empty field or a rectangle not inside.
    template <class Op>
    bool ChangeRect(int x0, int y0, int x1, int y1, Op op)
    {
        if (IsEmpty() || !OrderCorners(x0, y0, x1, y1))
            return false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                rows[y][x] = op(rows[y][x]);
        return true;
    }

    // ---- Turns in place (format and kind stay); false for an empty field ----
    // (x, y) exchanged with (width - 1 - x, height - 1 - y).
    bool Rotate180()
    {
        if (IsEmpty())
            return false;
        // The rows form one block: reversing it reverses the order of the
        // rows and every row, the middle row of an odd height included.
        std::reverse(rows[0], rows[0] + size_t(width) * size_t(height));
        return true;
    }
    // Rows y and height - 1 - y exchanged.
    bool MirrorTopBottom()
    {
        if (IsEmpty())
            return false;
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(rows[y], rows[y] + width, rows[height - 1 - y]);
        return true;
    }
    // Columns x and width - 1 - x exchanged.
    bool MirrorLeftRight()
    {
        if (IsEmpty())
            return false;
        for (int y = 0; y < height; ++y)
            std::reverse(rows[y], rows[y] + width);
        return true;
    }

protected:
    RowMatrixField() : BaseField(0, 0) {}

    // The values along the line (x0, y0) - (x1, y1), both ends inside, as
    // the static result DoubleArray of kind 1D data with the given value
    // format (null for the default); empty when an end lies outside.
    DoubleArray& ProfileAlong(int x0, int y0, int x1, int y1, const char* valueFormat) const;

    // The source rectangle (sx, sy, w, h), which must lie inside the
    // source, copied to (x, y) of this field, clipped at its right and
    // bottom edges; false when (x, y) is outside or a field is empty.
    bool PasteRect(const RowMatrixField& source, int x, int y, int sx, int sy, int w, int h)
    {
        if (IsEmpty() || source.IsEmpty() || !IsInside(x, y) ||
            !source.IsRectInside(sx, sy, w, h))
            return false;
        int cw = std::min(w, width - x), ch = std::min(h, height - y);
        // Rows are moved in the order that keeps an overlapping source of
        // this same field intact.
        bool upwards = &source == this && y > sy;
        for (int j = 0; j < ch; ++j) {
            int r = upwards ? ch - 1 - j : j;
            memmove(rows[y + r] + x, source.rows[sy + r] + sx, size_t(cw) * sizeof(T));
        }
        return true;
    }

    // The field as the static result: a deep copy, or the field itself
    // moved out (it is left empty).
    Field& DetachField(bool copy)
    {
        if (copy)
            return Self().Copy();
        Result() = Self();
        return Result();
    }
    ~RowMatrixField() override { tFreeMatrix(rows); }

    // This field's values are freed; the other's rows, size and format are
    // taken over and the other is left empty without format.
    void TakeMatrix(RowMatrixField& other)
    {
        tFreeMatrix(rows);
        rows = other.rows;
        width = other.width;
        height = other.height;
        format = other.format;
        other.rows = nullptr;
        other.width = 0;
        other.height = 0;
    }

private:
    Field& Self() { return static_cast<Field&>(*this); }
};
