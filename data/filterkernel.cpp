/*
 * Implements FilterKernel: an odd-sized double matrix owned through rows, with a factor kept as
 * numerator and denominator. Copy construction and assignment move the matrix, while Copy,
 * ToShortArray and ToIntArray return function-static results that the next call of the same kind
 * overwrites. Write and Read store a kernel as text after the "FL" id: sizes, numerator,
 * denominator, then the rows. The 26 built-in kernels are built from a constant table on first use
 * and handed out by index, by name or through the Filtering menu presets. OffsetAsInt turns a
 * typed convolution offset into an int without undefined conversions.
 */
#include "data/filterkernel.h"

#include "data/arrays.h"
#include "base/containers.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/fileio.h"
#include "base/floatingpoint.h"
#include "base/numberlocale.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Equals the code of the "FL" id, so a kernel file is accepted only when its id maps exactly to
// this value.
const int kKernelFileCode = FILE_KERNEL | FILE_REAL_DATA | FILE_ASCII;

// Before the sizes any run of these is skipped; the numbers after them are
// typed-number tokens (ReadTypedNumberToken).
const char kSizeSeparators[] = " \f\n\r\t\v:;,";

// Passed by address to ThisFileOpen, so whatever that call stores there carries over to the next
// kernel load.
int theKernelFilterIndex = 1;

// A size made odd: an even size other than 0 grows by one.
long long OddSize(long long n)
{
    // Computed in long long so that growing a size near the top of the unsigned range cannot
    // overflow; e.g. 4 gives 5, 3 stays 3, and 0 stays 0 and is refused later.
    return n > 0 && n % 2 == 0 ? n + 1 : n;
}

// The decimal number at the start of text (0 when there is none).
double LeadingDecimal(const char* text)
{
    char* end = nullptr;
    double v = CStrtod(text, &end);
    // When no number can be parsed the end pointer equals text, so e.g. "x" gives 0, while "3/4"
    // gives 3.
    return end == text ? 0.0 : v;
}

template <class T>
bool FillFromTable(FilterKernel& k, const T* table, int w, int h)
{
    if (!table || w <= 0 || h <= 0)
        return false;
    // Create may enlarge an even size, and only w x h values are copied; e.g. a 4 x 3 table fills
    // a 5 x 3 kernel whose column 4 stays zero.
    k.Create(unsigned(w), unsigned(h));
    if (k.IsEmpty())
        return false;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            k.rows[r][c] = double(table[size_t(r) * size_t(w) + size_t(c)]);
    return true;
}

} // namespace

FilterKernel::FilterKernel(const int* table, int w, int h, double num, double den)
{
    // The factor is set only when the table was taken; on failure the kernel is empty with factor
    // 1/1.
    if (FillFromTable(*this, table, w, h))
        SetFactor(num, den);
}

FilterKernel::FilterKernel(const short* table, int w, int h, double num, double den)
{
    if (FillFromTable(*this, table, w, h))
        SetFactor(num, den);
}

FilterKernel::FilterKernel(char** name)
{
    if (!name)
        return;
    FilePtr file(ThisFileOpen(nullptr, name, &theKernelFilterIndex, KernelFileFilter(), "rb",
                              nullptr));
    // Any other id, or no stream, leaves the kernel empty; Read starts right after the id, where
    // ThisFileReadId left the stream.
    if (!file.File() || ThisFileReadId(file.File()) != kKernelFileCode)
        return;
    Read(file.File());
}

FilterKernel& FilterKernel::MoveFrom(FilterKernel& other)
{
    // Without this guard, Clear would free this kernel's rows and then copy the dangling pointer
    // back.
    if (&other == this)
        return *this;
    Clear();
    rows = other.rows;
    width = other.width;
    height = other.height;
    numerator = other.numerator;
    denominator = other.denominator;
    // The source loses its matrix so that only one destructor frees it; its factor is left as it
    // was.
    other.rows = nullptr;
    other.width = other.height = 0;
    return *this;
}

FilterKernel& FilterKernel::Result()
{
    // One kernel shared by every Copy call; each call replaces what the previous one left there.
    static FilterKernel result;
    return result;
}

FilterKernel& FilterKernel::Create(unsigned w, unsigned h)
{
    Clear();
    // The factor is reset even when the allocation below fails, so a failed Create leaves an empty
    // kernel with factor 1/1.
    numerator = denominator = 1.0;
    long long ow = OddSize(w), oh = OddSize(h);
    // The sizes must fit an int for tMatrix and the fields; a size above INT_MAX leaves the kernel
    // empty.
    if (ow <= 0 || oh <= 0 || ow > INT_MAX || oh > INT_MAX)
        return *this;
    if (!tMatrix(rows, int(ow), int(oh)))
        return *this;
    width = int(ow);
    height = int(oh);
    Fill(0.0);
    return *this;
}

FilterKernel& FilterKernel::Adopt(double**& matrix, int w, int h)
{
    Clear();
    numerator = denominator = 1.0;
    rows = matrix;
    // The caller's pointer is nulled so the matrix has a single owner and cannot be freed twice.
    matrix = nullptr;
    width = w;
    height = h;
    // Sizes are taken as given, not made odd; e.g. w = 4 fails IsEmpty, and the matrix is freed at
    // once.
    if (IsEmpty()) {
        tFreeMatrix(rows);
        width = height = 0;
    }
    return *this;
}

FilterKernel& FilterKernel::Clear()
{
    tFreeMatrix(rows);
    width = height = 0;
    return *this;
}

FilterKernel& FilterKernel::Copy() const
{
    // Built aside: this kernel may be the static result itself.
    FilterKernel copy;
    if (!IsEmpty()) {
        double** m = tCopyMatrix(rows, 0, 0, width, height);
        if (m) {
            copy.Adopt(m, width, height);
            copy.numerator = numerator;
            copy.denominator = denominator;
        }
    }
    // Assignment moves the copy into the static result, freeing that result's old matrix after the
    // copy was taken from it.
    Result() = copy;
    return Result();
}

bool FilterKernel::IsEmpty() const
{
    return !rows || width <= 0 || height <= 0 || width % 2 == 0 || height % 2 == 0;
}

const char* FilterKernel::GetFileFilter() const
{
    return IsEmpty() ? nullptr : KernelFileFilter();
}

const char* FilterKernel::ValueText(int row, int column) const
{
    static char text[40];
    if (IsEmpty() || row < 0 || row >= height || column < 0 || column >= width)
        return nullptr;
    CNumbers decimalPoint;
    snprintf(text, sizeof text, "%.6g", rows[row][column]);
    return text;
}

double FilterKernel::Factor() const
{
    // e.g. 1 and 9 give 0.111...; a denominator of 0 is only reachable through Read, since
    // SetFactor replaces 0 by 1.
    return denominator == 0.0 ? numerator : numerator / denominator;
}

const char* FilterKernel::FactorText() const
{
    static char text[80];
    CNumbers decimalPoint;
    // e.g. 1 and 16 give "1/16", while 2 and 1 give "2".
    if (denominator == 0.0 || denominator == 1.0)
        snprintf(text, sizeof text, "%.6g", numerator);
    else
        snprintf(text, sizeof text, "%.6g/%.6g", numerator, denominator);
    return text;
}

bool FilterKernel::GetFactor(double* num, double* den) const
{
    if (!num || !den)
        return false;
    *num = numerator;
    *den = denominator == 0.0 ? 1.0 : denominator;
    return true;
}

void FilterKernel::SetFactor(double num, double den)
{
    numerator = num;
    denominator = den == 0.0 ? 1.0 : den;
}

bool FilterKernel::SetFactorText(const char* text)
{
    if (!text || !*text)
        return false;
    const char* slash = strchr(text, '/');
    // Each part is parsed separately; e.g. "1/16" sets 1/16, "0.5" sets 0.5/1, and "3/" parses a
    // denominator of 0, which SetFactor turns into 1.
    SetFactor(LeadingDecimal(text), slash ? LeadingDecimal(slash + 1) : 1.0);
    return true;
}

void FilterKernel::Fill(double value)
{
    if (IsEmpty())
        return;
    // The values are written through rows[0] as one block of width x height doubles, which needs
    // the rows to lie contiguously in a single allocation.
    double* p = rows[0];
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        p[i] = value;
}

bool FilterKernel::IsAllOnes() const
{
    if (IsEmpty())
        return false;
    const double* p = rows[0];
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        if (p[i] != 1.0)
            return false;
    return true;
}

namespace {

// The coefficients as an array of T when every one is an integer of T's
// range (the test of truncation to an int and back), else an empty array.
template <class Array, class T>
Array& IntegralCoefficients(const FilterKernel& k, T lo, T hi)
{
    Array result;
    size_t n = k.IsEmpty() ? 0 : size_t(k.width) * size_t(k.height);
    // The array length is an int, so kernels above kMaxArrayLength values give an empty result
    // instead of a truncated one.
    if (n > 0 && n <= size_t(kMaxArrayLength)) {
        result.Create(int(n), false);
        const double* p = k.rows[0];
        // The data test also stops the loop when Create could not allocate.
        for (size_t i = 0; result.data && i < n; ++i) {
            double v = p[i];
            // The range test first: converting a value out of range (or a
            // NaN) to an integer is undefined.
            if (!(v >= double(lo) && v <= double(hi)) || double(T(int(v))) != v) {
                result.Clear();
                break;
            }
            result.data[i] = T(v);
        }
    }
    Array::Result() = result;
    return Array::Result();
}

} // namespace

ShortArray& FilterKernel::ToShortArray() const
{
    return IntegralCoefficients<ShortArray, short>(*this, SHRT_MIN, SHRT_MAX);
}

IntArray& FilterKernel::ToIntArray() const
{
    return IntegralCoefficients<IntArray, int>(*this, INT_MIN, INT_MAX);
}

bool FilterKernel::Write(FILE* file) const
{
    // ThisFileWriteId rewinds first, so the kernel always starts at offset 0; e.g. Lowpass 1 is
    // written as "FL 3 3 1 9" followed by three lines " 1 1 1".
    if (!file || IsEmpty() || !ThisFileWriteId(file, kKernelFileCode))
        return false;
    CNumbers decimalPoint;
    if (fprintf(file, " %d %d %.6g %.6g", width, height, numerator, denominator) < 0)
        return false;
    for (int r = 0; r < height; ++r) {
        if (fputc('\n', file) == EOF)
            return false;
        for (int c = 0; c < width; ++c)
            if (fprintf(file, " %.6g", rows[r][c]) < 0)
                return false;
    }
    // ferror also reports errors that the buffered writes above did not return.
    return !ferror(file);
}

bool FilterKernel::Read(FILE* file)
{
    // Cleared first so that every failure return below leaves the kernel empty.
    Clear();
    if (!file)
        return false;
    SkipChars(file, kSizeSeparators);
    int w = 0, h = 0;
    // At least one separator must lie between the sizes; in "33 3" the first ReadDecimal takes 33
    // as the width.
    if (!ReadDecimal(file, &w) || SkipChars(file, kSizeSeparators) == 0 || !ReadDecimal(file, &h))
        return false;
    double num = 0.0, den = 0.0;
    if (!ReadTypedNumberToken(file, &num) || !ReadTypedNumberToken(file, &den))
        return false;
    long long ow = OddSize(w), oh = OddSize(h);
    // A negative or zero size gives a non-positive odd size and is refused here; because h is then
    // positive, the division below is defined.
    if (ow <= 0 || oh <= 0 || ow > INT_MAX || oh > INT_MAX)
        return false;
    // Every declared value takes at least one character of the file, so a
    // size that the file cannot hold is refused before anything is
    // allocated.
    if (size_t(w) > SIZE_MAX / size_t(h) || !HasBytesLeft(file, size_t(w) * size_t(h)))
        return false;
    // An even size from the file is enlarged by Create, but only w values per row are read; e.g. a
    // 4 x 3 file fills a 5 x 3 kernel from 12 values and leaves the added column zero.
    FilterKernel read{unsigned(w), unsigned(h)};
    if (read.IsEmpty())
        return false;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (!ReadTypedNumberToken(file, &read.rows[r][c]))
                return false;
    // The denominator stays as read, 0 included; Factor treats 0 as 1.
    read.numerator = num;
    read.denominator = den;
    *this = read;
    return true;
}

const char* KernelFileFilter()
{
    return "Filter Kernel (*.flt)|*.flt";
}

// ---- Built-in kernels --------------------------------------------------------

namespace {

struct BuiltinKernel {
    const char* name;
    int width;
    int height;
    // Every factor is built as 1 / denominator; e.g. 9 for the 3 x 3 box filter.
    int denominator;  // every built-in factor is 1 / denominator
    // Room for a 7 x 7 kernel; smaller kernels use the first width x height values in row order,
    // and aggregate initialisation zeroes the rest.
    int coefficients[49];
};

// The table order is the index used by theBuiltinKernels, BuiltinKernelName and kPresets.
const BuiltinKernel kBuiltinKernels[BUILTIN_KERNEL_COUNT] = {
    {"Lowpass 1 (3x3)", 3, 3, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Lowpass 2 (3x3)", 3, 3, 10, {1, 1, 1, 1, 2, 1, 1, 1, 1}},
    {"Lowpass 3 (3x3)", 3, 3, 16, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
    {"Lowpass (Blur) (5x5)", 5, 5, 25,
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Lowpass (7x7)", 7, 7, 49,
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
      1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Lowpass Gauss (3x3)", 3, 3, 16, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
    {"Pillbox Blur (5x5)", 5, 5, 33,
     {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1}},
    {"Highpass 1 (3x3)", 3, 3, 1, {-1, -1, -1, -1, 9, -1, -1, -1, -1}},
    {"Highpass 2 (3x3)", 3, 3, 1, {0, -1, 0, -1, 5, -1, 0, -1, 0}},
    {"Highpass 3 (3x3)", 3, 3, 1, {1, -2, 1, -2, 5, -2, 1, -2, 1}},
    {"Vertical Edge (3x3)", 3, 3, 1, {0, 0, 0, -1, 1, 0, 0, 0, 0}},
    {"Horizontal Edge (3x3)", 3, 3, 1, {0, -1, 0, 0, 1, 0, 0, 0, 0}},
    {"Horiz./Vert. Edge (3x3)", 3, 3, 1, {-1, 0, 0, 0, 1, 0, 0, 0, 0}},
    {"Match Edge Enh. Vert. (3x5)", 3, 5, 1, {-1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1}},
    {"Match Edge Enh. Horiz. (5x3)", 5, 3, 1, {-1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
    {"Grad. Dir. Edge. Enh. North", 3, 3, 1, {1, 1, 1, 1, -2, 1, -1, -1, -1}},
    {"Grad. Dir. Edge. Enh. NE", 3, 3, 1, {1, 1, 1, -1, -2, 1, -1, -1, 1}},
    {"Grad. Dir. Edge. Enh. East", 3, 3, 1, {-1, 1, 1, -1, -2, 1, -1, 1, 1}},
    {"Grad. Dir. Edge. Enh. SE", 3, 3, 1, {-1, -1, 1, -1, -2, 1, 1, 1, 1}},
    {"Grad. Dir. Edge. Enh. South", 3, 3, 1, {-1, -1, -1, 1, -2, 1, 1, 1, 1}},
    {"Grad. Dir. Edge. Enh. SW", 3, 3, 1, {1, -1, -1, 1, -2, -1, 1, 1, 1}},
    {"Grad. Dir. Edge. Enh. West", 3, 3, 1, {1, 1, -1, 1, -2, -1, 1, 1, -1}},
    {"Grad. Dir. Edge. Enh. NW", 3, 3, 1, {1, 1, 1, 1, -2, -1, 1, -1, -1}},
    {"Laplace Edge Enh. 1 (3x3)", 3, 3, 1, {0, 1, 0, 1, -4, 1, 0, 1, 0}},
    {"Laplace Edge Enh. 2 (3x3)", 3, 3, 1, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
    {"Laplace Edge Enh. 3 (3x3)", 3, 3, 1, {1, -2, 1, -2, 4, -2, 1, -2, 1}},
};

// The presets of the Filtering menu: command id and kernel index.
const struct {
    int command;
    // Index into kBuiltinKernels; e.g. command 14110 applies kernel 0, "Lowpass 1 (3x3)", and
    // 14200 applies kernel 7, "Highpass 1 (3x3)".
    int kernel;
} kPresets[] = {
    {14110, 0}, {14120, 3}, {14130, 4}, {14140, 5}, {14150, 6}, {14200, 7},
};

// The kernels are built on first use, before any window can ask for one.
FilterKernel* BuiltinKernels()
{
    static FilterKernel kernels[BUILTIN_KERNEL_COUNT];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < BUILTIN_KERNEL_COUNT; ++i) {
            const BuiltinKernel& b = kBuiltinKernels[i];
            // The temporary is moved into the static slot, so the matrix is allocated once per
            // kernel.
            kernels[i] = FilterKernel(b.coefficients, b.width, b.height, 1.0, b.denominator);
        }
        built = true;
    }
    return kernels;
}

} // namespace

const FilterKernel* theBuiltinKernels(int index)
{
    // Checked before BuiltinKernels so that a bad index never triggers building the kernels.
    if (index < 0 || index >= BUILTIN_KERNEL_COUNT)
        return nullptr;
    return &BuiltinKernels()[index];
}

const char* BuiltinKernelName(int index)
{
    if (index < 0 || index >= BUILTIN_KERNEL_COUNT)
        return nullptr;
    // Names come straight from the table, so asking for a name does not build the kernels.
    return kBuiltinKernels[index].name;
}

const FilterKernel* PresetKernel(int commandId)
{
    for (const auto& preset : kPresets)
        if (preset.command == commandId)
            return theBuiltinKernels(preset.kernel);
    return nullptr;
}

int OffsetAsInt(double offset)
{
    // NaN is tested first because it fails both range comparisons and would otherwise reach the
    // int conversion.
    if (std::isnan(offset))
        return 0;
    if (offset >= double(INT_MAX))
        return INT_MAX;
    if (offset <= double(INT_MIN))
        return INT_MIN;
    // Conversion truncates toward zero; e.g. -3.7 gives -3, and 1e10 has already been saturated to
    // INT_MAX above.
    return int(offset);
}
