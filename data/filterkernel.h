// FilterKernel: the convolution kernel of the program, an odd-sized matrix
// of double coefficients with a factor held as numerator and denominator,
// the 26 built-in kernels with the presets of the Filtering menu, and the
// kernel file ".flt" (id "FL", text).
//
// Coefficient (row r, column c) is rows[r][c]; the filters weight the
// source pixel at row y - height/2 + r and column x - width/2 + c with it
// (the kernel is not mirrored).  Copying a kernel moves its coefficients:
// the source keeps its factor and is left without rows.  A deep copy is an
// explicit Copy, which fills the static result (Result()).
#pragma once

#include <cstdio>

class IntArray;
class ShortArray;

class FilterKernel {
public:
    double** rows = nullptr;
    int width = 0;
    int height = 0;
    double numerator = 1.0;
    double denominator = 1.0;  // 0 counts as 1 in the factor

    FilterKernel() = default;
    // width x height zeros, factor 1/1; an even size grows by one so that
    // the kernel has a centre.  Empty when a size is 0 or memory runs out.
    FilterKernel(unsigned w, unsigned h) { Create(w, h); }
    // Takes over a row matrix (the pointer becomes null); a size that is
    // not positive and odd frees it and leaves the kernel empty.
    FilterKernel(double**& matrix, int w, int h) { Adopt(matrix, w, h); }
    // Coefficients from a table of w x h values, row 0 first.
    FilterKernel(const int* table, int w, int h, double num, double den);
    FilterKernel(const short* table, int w, int h, double num, double den);
    FilterKernel(FilterKernel& other) { MoveFrom(other); }
    FilterKernel(FilterKernel&& other) { MoveFrom(other); }
    // Loads a kernel file (asks for one when *name is null); empty on any
    // failure.
    explicit FilterKernel(char** name);
    ~FilterKernel() { Clear(); }

    FilterKernel& operator=(FilterKernel& other) { return MoveFrom(other); }
    FilterKernel& operator=(FilterKernel&& other) { return MoveFrom(other); }

    static FilterKernel& Result();

    FilterKernel& Create(unsigned w, unsigned h);
    FilterKernel& Adopt(double**& matrix, int w, int h);
    // Frees the coefficients; the factor stays.
    FilterKernel& Clear();
    // A deep copy (coefficients and factor) as the static result; empty
    // when this kernel is empty or memory runs out.
    FilterKernel& Copy() const;

    // True unless rows exist and both sizes are positive and odd.
    bool IsEmpty() const;

    // "Filter Kernel (*.flt)|*.flt" for a usable kernel, else null.
    const char* GetFileFilter() const;
    // "%.6g" of a coefficient in a buffer valid until the next call; null
    // out of range.
    const char* ValueText(int row, int column) const;
    // numerator / denominator, the numerator alone for a denominator of 0.
    double Factor() const;
    // "%.6g/%.6g", or "%.6g" of the numerator when the denominator is 0
    // or 1; a buffer valid until the next call.
    const char* FactorText() const;
    // Both parts (a denominator of 0 given as 1); false for a null pointer.
    bool GetFactor(double* num, double* den) const;
    void SetFactor(double num, double den);
    // "n" or "n/d", each a decimal number; a zero denominator becomes 1.
    // False for a null or empty text.
    bool SetFactorText(const char* text);
    void Fill(double value);
    bool IsAllOnes() const;

    // The coefficients row by row as the static result ShortArray when
    // every one is an integer that fits a short, else that result emptied.
    ShortArray& ToShortArray() const;
    // The same for ints into the static result IntArray.
    IntArray& ToIntArray() const;

    // The kernel file into an open stream; false for a null stream, an
    // empty kernel or a failed write.
    bool Write(FILE* file) const;
    // The body after the id; the kernel is emptied first and stays empty
    // on any failure.
    bool Read(FILE* file);

private:
    FilterKernel& MoveFrom(FilterKernel& other);
};

const char* KernelFileFilter();

// The offset of a convolution is any number a user types ("max" included);
// the filters add it as an int.  Out-of-range values saturate and a NaN
// adds nothing, rather than an undefined conversion.
int OffsetAsInt(double offset);

// The built-in kernels in the order of the kernel dialog (index 0 is
// "Lowpass 1 (3x3)"); null out of range.  They are never changed.
const int BUILTIN_KERNEL_COUNT = 26;
const FilterKernel* theBuiltinKernels(int index);
const char* BuiltinKernelName(int index);

// The built-in kernel that a preset of the Filtering menu applies (command
// ids 14110 to 14200); null for any other id.
const FilterKernel* PresetKernel(int commandId);
