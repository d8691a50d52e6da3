// Grey-value tables and the images made through them, the plane through
// three points, and the integral test of a coefficient list.
#include "processing/filters.h"

#include "base/numerics.h"

#include <climits>
#include <cstddef>
#include <new>

// Counts each grey value over all pixels and divides by width times height, so the 256 shares sum
// to 1 up to rounding; the array comes from NewDoubles and goes back through DeleteDoubles, as
// QuantizeByte does.
double* NormalisedHistogramByte(unsigned char** rows, int width, int height)
{
    if (!rows || width <= 0 || height <= 0)
        return nullptr;
    double* histogram = NewDoubles(256);
    if (!histogram)
        return nullptr;
    size_t counts[256] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ++counts[rows[y][x]];
    // The product is formed in double so that it cannot overflow int; a 4 x 2 image with three
    // zeros gives histogram[0] = 3 / 8 = 0.375.
    const double pixels = double(width) * double(height);
    for (int g = 0; g < 256; ++g)
        histogram[g] = double(counts[g]) / pixels;
    return histogram;
}

unsigned char** ApplyLookupTableByte(unsigned char** rows, int width, int height,
                                     const unsigned char* table)
{
    if (!rows || !table)
        return nullptr;
    // A new height x width matrix; the source rows are only read.
    unsigned char** m = NewByteMatrix(height, width);
    if (!m)
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m[y][x] = table[rows[y][x]];
    return m;
}

unsigned char** EqualizeByte(unsigned char** rows, const double* histogram, int width,
                             int height)
{
    if (!histogram)
        return nullptr;
    // Grey g maps to 255 times the share of grey values up to g, truncated; with half the pixels
    // at 0 and half at 255, 0 maps to 127 and 255 to 255. The clamp holds sums that round a little
    // above 1.
    unsigned char table[256];
    double sum = 0.0;
    for (int g = 0; g < 256; ++g) {
        sum += histogram[g];
        double v = 255.0 * sum;
        table[g] = v <= 0.0 ? 0 : v >= 255.0 ? 255 : (unsigned char)v;
    }
    return ApplyLookupTableByte(rows, width, height, table);
}

unsigned char** QuantizeByte(unsigned char** rows, int width, int height, unsigned char n)
{
    double* histogram = NormalisedHistogramByte(rows, width, height);
    if (!histogram)
        return nullptr;
    // A class takes grey values from lo upward until their share reaches
    // 1/n or 255 is taken; its pixels become the middle of the class.
    const double share = 1.0 / double(n);
    unsigned char table[256];
    for (int lo = 0; lo <= 255;) {
        int hi = lo;
        double sum = histogram[hi];
        while (sum < share && hi < 255)
            sum += histogram[++hi];
        for (int g = lo; g <= hi; ++g)
            table[g] = (unsigned char)((lo + hi) / 2);
        lo = hi + 1;
    }
    DeleteDoubles(histogram);
    return ApplyLookupTableByte(rows, width, height, table);
}

unsigned char* ShiftLookupTable(unsigned char* table, int offset)
{
    if (!table)
        return nullptr;
    for (int g = 0; g < 256; ++g) {
        // Widened so that the sum never overflows, then clamped: 250 + 10 gives 255, 3 - 10 gives
        // 0.
        long long v = (long long)table[g] + offset;
        table[g] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return table;
}

unsigned char* BuildStretchTable(unsigned char* table, int lo, int hi)
{
    if (!table)
        return nullptr;
    for (int g = 0; g < 256; ++g) {
        if (g < lo)
            table[g] = 0;
        else if (g > hi)
            table[g] = 255;
        else
            table[g] = (unsigned char)((long long)(g - lo) * 256 / ((long long)hi - lo + 1));
    }
    return table;
}

unsigned char* StretchTableFromHistogram(const unsigned char* histogram, unsigned char* table,
                                         int threshold)
{
    if (!histogram || !table)
        return nullptr;
    // lo is the first grey whose count exceeds threshold, hi the last at or above it; with none,
    // both stay 255 and every grey maps to 0.
    int lo = 255;
    for (int g = 0; g < 256; ++g)
        if (histogram[g] > threshold) {
            lo = g;
            break;
        }
    int hi = lo;
    for (int g = 255; g > lo; --g)
        if (histogram[g] > threshold) {
            hi = g;
            break;
        }
    return BuildStretchTable(table, lo, hi);
}

double** SubtractPlaneThroughPoints(double** rows, int width, int height, const double* p1,
                                    const double* p2, const double* p3)
{
    if (!rows || !p1 || !p2 || !p3)
        return nullptr;
    double** m = NewDoubleMatrix(height, width);
    if (!m)
        return nullptr;
    const double x1 = p1[0], y1 = p1[1], z1 = p1[2];
    const double x2 = p2[0], y2 = p2[1], z2 = p2[2];
    const double x3 = p3[0], y3 = p3[1], z3 = p3[2];
    // With p1 = (0,0,0), p2 = (1,0,1) and p3 = (0,1,0), a = -1, b = 0 and d = 1, so the plane is z
    // = col and a pixel in column 3 loses 3.
    const double a = (z3 - z1) * (y2 - y1) - (y3 - y1) * (z2 - z1);
    const double b = (x3 - x1) * (z2 - z1) - (x2 - x1) * (z3 - z1);
    const double d = (y3 - y1) * (x2 - x1) - (y2 - y1) * (x3 - x1);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            m[row][col] = rows[row][col] - z1 - ((x1 - col) * a + (y1 - row) * b) / d;
    return m;
}

short* DoublesToShorts(const double* values, int n)
{
    if (!values || n <= 0)
        return nullptr;
    short* shorts = new (std::nothrow) short[size_t(n)];
    if (!shorts)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        double v = values[i];
        // The range first: a value beyond it (or a NaN) has no short.
        if (!(v >= SHRT_MIN && v <= SHRT_MAX) || double(short(v)) != v) {
            delete[] shorts;
            return nullptr;
        }
        shorts[i] = short(v);
    }
    return shorts;
}
