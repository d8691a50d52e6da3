// DoubleArray: every 1D data set of the program (profiles, projections,
// Abel integral data and reconstructions, fit results) with its kind and
// value format, and the 1D data files.
#pragma once

#include "data/arrays.h"
#include "base/containers.h"
#include "base/strings.h"

#include <cstdio>

// The kinds of 1D data: the file kind code without its body bits.
enum DoubleArrayKind {
    KIND_1D_DATA = 136,
    KIND_PROJECTION = 32904,
    KIND_ABEL_INTEGRAL = 65672,
    KIND_ABEL_RECONSTRUCTION = 82056,
};

bool IsDoubleArrayKind(int code);

class DoubleField;
class ProgressFrame;
struct AbelFourierPlan;
struct AbelFInterpolationPlan;

class DoubleArray : public BaseArray {
public:
    double* items = nullptr;
    int kind = KIND_1D_DATA;
    NewString format;  // value format of text output; null or "" is "%.6g"

    DoubleArray() = default;
    // n values, cleared to 0.0 when asked; empty when n is not a valid
    // length (protocol line) or memory runs out.
    DoubleArray(int n, bool clear) { Create(n, clear); }
    // n values all equal to value.
    DoubleArray(double value, int n) { Create(value, n); }
    // Takes over an array-new buffer of n doubles; the pointer becomes null.
    DoubleArray(double*& buffer, int n) { Adopt(buffer, n); }
    // Moves items, length, kind and format; the source keeps no items, no
    // length and no format.
    DoubleArray(DoubleArray& other) : BaseArray(0) { MoveFrom(other); }
    DoubleArray(DoubleArray&& other) : BaseArray(0) { MoveFrom(other); }
    DoubleArray& operator=(DoubleArray& other) { MoveFrom(other); return *this; }
    DoubleArray& operator=(DoubleArray&& other) { MoveFrom(other); return *this; }
    // The numbers of a text (Parse).
    explicit DoubleArray(const char* text) { Parse(text); }
    // An empty array followed by Load.
    DoubleArray(char*& name, const char* defaultPath) { Load(name, defaultPath); }
    // A projection block read from the stream (ReadBlock).
    explicit DoubleArray(FILE* file) { ReadBlock(file); }
    ~DoubleArray() override { delete[] items; }

    static DoubleArray& Result();

    bool IsOk() const override { return items && InRange(length); }
    bool IsEmpty() const { return !IsOk(); }

    // In place; the old items are freed first, kind and format kept.
    DoubleArray& Create(int n, bool clear);
    DoubleArray& Create(double value, int n);
    DoubleArray& Adopt(double*& buffer, int n);
    // Frees the items, length 0; kind and format kept.
    DoubleArray& Clear();

    // Takes the kind of a code (body bits ignored) when it is a 1D kind.
    bool SetKind(int code);
    const char* GetFormat() const;
    DoubleArray& SetFormat(const char* text);
    // The save filter of the kind; null for an empty array.
    const char* GetFileFilter() const;

    // The numbers of a text: tokens separated by blanks, line ends, tabs,
    // ':' and ';', each in the notation of typed numbers (Atod).
    void Parse(const char* text);
    // Whether a text holds at least one number (or NaN or an infinity)
    // among its tokens; words alone are no data.
    static bool HoldsNumbers(const char* text);

    // ---- Files ----
    // The body chosen by code: FILE_BINARY, FILE_ASCII, FILE_RAW_BINARY or
    // FILE_RAW_ASCII (in this order); the id always follows the kind.
    bool Write(FILE* file, int code, const char* format, int separator,
               const char* substitute) const;
    bool WriteBinary(FILE* file) const;
    bool WriteText(FILE* file, const char* format, int separator) const;
    // The values alone, in the byte order that the preferences ask for.
    bool WriteRaw(FILE* file) const;
    // Each value with the format, then the separator; a non-empty
    // substitute stands for every invalid value.
    bool WriteAsciiValues(FILE* file, const char* format, int separator,
                          const char* substitute) const;
    // The projection block of tomographic input: header and values, no id.
    bool WriteBlock(FILE* file) const;

    // Bodies of a stream positioned after the id; on failure the array is
    // empty.  Kind and format are not touched by ReadBinary; ReadText takes
    // the format of the header.
    void ReadBinary(FILE* file);
    void ReadText(FILE* file);
    // ReadBinary without an id before it; the kind becomes KIND_PROJECTION.
    void ReadBlock(FILE* file);
    // Opens the named 1D file (asks for one, starting at defaultPath, when
    // name is null); its id gives kind and body.  When the file holds no
    // 1D data or its body does not read, the array is empty and name
    // becomes null.
    void Load(char*& name, const char* defaultPath);
    // The file code when the named file holds 1D data and, when length is
    // not null, its header reads well (length receives the length); else 0.
    static int ReadInfo(const char* name, int* length);
    // The same on a stream at its start (null: 0), without a dialog or box.
    static int ReadInfoFrom(FILE* file, int* length);

    // ---- Operations ----
    // Operations that yield an array build it in the static result
    // (Result()) and return it, emptied when refused or when memory runs
    // out; in-place operations return false and change nothing when they
    // refuse.  Every operation refuses an empty array.  "Kind and format
    // copied": the result takes this array's kind and value format.

    // A deep copy, kind and format copied.
    DoubleArray& Copy() const;
    // The static result takes this array over (this one left empty), or
    // with copy receives a deep copy.
    DoubleArray& Detach(bool copy);
    // Samples a..b, kind and format copied; refused unless
    // 0 <= a <= b < length.
    DoubleArray& CopyRange(int a, int b) const;
    // The positions first..last (first <= 0 <= last) of this array: those
    // inside it hold its samples, the others theInvalidValue.
    DoubleArray& CopyRangePadded(int first, int last) const;
    // count samples of src from index from into this array from index to,
    // clipped at this array's end; false when either array is empty, to
    // lies outside this array, from < 0 or src is shorter than from + count.
    bool CopyFrom(const DoubleArray& src, int to, int from, int count);
    bool Reverse();

    // Statistics over the valid samples, scanned from index 0 up.  The
    // minimum of nothing is theIndefiniteValue, the maximum theInvalidValue.
    double Min() const;
    double Max() const;
    // The index of the first smallest (largest) valid sample, its value
    // through the pointer; 0 and the NaN above when there is none.
    int MinAt(double* value) const;
    int MaxAt(double* value) const;
    // Summed in extended precision; theIndefiniteValue when no sample is
    // valid, theInvalidValue for an empty array.
    double Sum() const;
    // The scalar product over all samples in extended precision;
    // theInvalidValue for an empty array or different lengths.
    double Dot(const DoubleArray& other) const;
    // The centre of the magnitudes over a..b (index units); -DBL_MAX
    // unless 0 <= a < b < length.
    double WeightedCentre(int a, int b) const;
    // n bins from Min to Max, each valid sample counted in its bin, every
    // bin divided by the length; refused when the bin width is not
    // positive.
    DoubleArray& Histogram(int n) const;

    // In place.  -DBL_MAX and +DBL_MAX given as values stand for Min and
    // Max of the array, taken before the change.
    bool Apply(double (*fn)(double));
    bool Fill(double v);
    // +infinity samples become plusInf, -infinity samples minusInf, NaN
    // samples nan.
    bool ReplaceInvalid(double plusInf, double minusInf, double nan);
    // False when the constant is not valid.
    bool AddConstant(double c);
    bool MultiplyConstant(double c);
    // Sample by sample with an array of the same length.
    bool Add(const DoubleArray& other);
    bool Subtract(const DoubleArray& other);
    // n > 0 repeats every sample n times; n < 0 replaces every complete
    // block of |n| samples by its mean, a remainder dropped.  False for
    // n = 0, a result longer than an array may be, an array shorter than
    // |n|, or when memory runs out.
    bool Zoom(int n);

    // The first derivative per sample: central differences inside, the
    // one-sided second-order forms at both ends; kind 136, format copied.
    // Refused below three samples.
    DoubleArray& Derivative() const;
    // m samples of the piecewise cubics through the samples, kind and
    // format copied.
    DoubleArray& Resample(int m) const;
    // m samples of a natural spline through the valid samples; with
    // keepInvalid the outputs that fall on invalid samples stay invalid.
    DoubleArray& SplineResample(int m, bool keepInvalid) const;
    // Samples a..b minus the line through the samples a and b.
    DoubleArray& RemoveLinearTilt(int a, int b) const;
    // Every sample minus the line fitted to the valid samples before a and
    // from b on; the first and last results are 0.  The fit's parameters
    // and their standard deviations go to the pointers that are given.
    DoubleArray& RemoveFittedTilt(int a, int b, double* intercept, double* sigmaIntercept,
                                  double* slope, double* sigmaSlope) const;
    // Samples a..b completed by their mirror image about b (MirrorLeft) or
    // about a (MirrorRight).
    DoubleArray& MirrorLeft(int a, int b) const;
    DoubleArray& MirrorRight(int a, int b) const;
    // 2 (c - a) + 1 samples symmetric about the centre c: the mean of both
    // sides where the right side reaches, else the left side mirrored.
    DoubleArray& AverageSides(int a, int c, int b) const;
    // The class 0..n of every sample between lo and hi (invalid bounds
    // and the sentinels stand for Min and Max), as the static result
    // IntArray.
    IntArray& Quantize(int n, double lo, double hi) const;
    // The radial profile a..b turned about its end b: a square field of
    // side 2 (b - a) + 1 and kind KIND_2D_DATA whose rings of radius r
    // about the centre take sample b - r, the corners outside 0.0 (static
    // result DoubleField).  Refused unless 0 <= a <= b < length.
    DoubleField& ToRadialField(int a, int b) const;

    // ---- Abel inversion (Abel integral data, kind KIND_ABEL_INTEGRAL) ----
    // Both build the reconstruction (kind KIND_ABEL_RECONSTRUCTION) of the
    // samples left..centre, mirrored to 2 (centre - left) + 1 samples, as
    // the static result, and re-create transformation and deviation at
    // that length (kind KIND_ABEL_INTEGRAL); all three take this array's
    // format.  Refused arguments or memory running out give the empty
    // result; the progress frame, when given, is closed either way.
    //
    // f-interpolation with every count of pieces minCount..maxCount; the
    // count of the strictly smallest chi is run once more and kept.  An
    // abort keeps the best count so far.
    //
    // Both take a plan (processing/oned/abel.h) that a caller with many
    // profiles of one geometry made once; a run whose R and count or orders
    // it fits uses it, every other run makes its own.  The results are the
    // same either way.
    DoubleArray& AbelFInterpolation(int left, int centre, int minCount, int maxCount,
                                    ProgressFrame** progress, DoubleArray& transformation,
                                    DoubleArray& deviation, int* bestCount, double* bestChi,
                                    double* curvature,
                                    const AbelFInterpolationPlan* plan = nullptr) const;
    // The Fourier method with orders minOrder..maxOrder (at most 40); with
    // search every sub-range is tried, higher maximum orders first.  Refused
    // also for left = centre, where no position can be scaled.
    DoubleArray& AbelFourier(int left, int centre, int minOrder, int maxOrder, bool search,
                             ProgressFrame** progress, DoubleArray& transformation,
                             DoubleArray& deviation, int* bestMin, int* bestMax, double* bestChi,
                             double* curvature, const AbelFourierPlan* plan = nullptr) const;
    // The Abel analysis: the Fourier method with orders 1..o for every
    // o = 1..maxOrder (at most 40) and the f-interpolation with every count
    // 2..maxCount (at most centre - left), each reconstruction a row of 2
    // (centre - left) + 1 points in the result fields (kind KIND_2D_DATA,
    // row o and row n; the rows of no run +infinity), chi, curvature and
    // the change from the run before in the six arrays (kind KIND_1D_DATA,
    // indexed like the rows; entries of no run +infinity, -infinity,
    // +infinity), and the comparison table (maxCount + 1 wide, maxOrder + 1
    // high, -infinity but at [o][n]: the AbelSquaredChange of the two rows).
    // The closest comparisons go to the protocol.  An abort or a kernel out
    // of memory ends the series early and the evaluation still runs.  1, or
    // 0 for refused arguments (nothing made, progress closed).
    int AbelAnalysis(int left, int centre, int maxOrder, int maxCount, DoubleField& fourierResults,
                     DoubleField& fintResults, DoubleArray& fourierChi, DoubleArray& fintChi,
                     DoubleArray& fourierCurvature, DoubleArray& fintCurvature,
                     DoubleArray& fourierChange, DoubleArray& fintChange, DoubleField& comparison,
                     ProgressFrame** progress) const;

    // ---- Backus-Gilbert inversion (see processing/oned/backusgilbert.h) ----
    // The weighted data d_i = F[centre - i] times the width of interval i,
    // i = 0..centre - left, kind and format copied.  Refused unless the
    // array holds Abel integral data and 0 <= left <= centre < length.
    DoubleArray& BackusGilbertInput(int left, int centre) const;
    // One estimate per radius from the axis out, each the weighted data
    // times the coefficients of BackusGilbertAt, finished by
    // BackusGilbertReconstruction: 2 (centre - left) + 1 samples of kind
    // KIND_ABEL_RECONSTRUCTION, in the units of the other methods.  A
    // radius without an estimate (fewer than three samples, a spread matrix
    // that is not positive definite, left out by an abort) holds
    // theInvalidValue.  Empty for refused arguments (as BackusGilbertInput,
    // and tradeoff outside 0 <= t < 1 or NaN); the progress frame is closed.
    DoubleArray& AbelBackusGilbert(int left, int centre, double tradeoff,
                                   bool constantRelativeError, ProgressFrame** progress) const;

    // A new array-new text: every sample printed with format and "\r\n";
    // it ends before the first sample whose line would not fit 49
    // characters.  Null when memory runs out.
    char* ToText(const char* format) const;

private:
    void MoveFrom(DoubleArray& other);
};

// The mean of several arrays, array i shifted right by offsets[i] (>= 0):
// at each position the mean of the valid samples there, theInvalidValue
// where there is none; kind KIND_ABEL_INTEGRAL, no format.
// The Backus-Gilbert radius grid of the samples left..centre: n =
// |centre - left + 1| radii i/(n - 1) from the axis out (a single radius is
// theInvalidValue), kind KIND_1D_DATA, as the static result.
DoubleArray& BackusGilbertRadii(int left, int centre);
// The reconstruction from the estimates at the n radii of the grid (axis
// first, moved out of the array): divided by n - 1, the samples per unit
// radius, so that the result is in input units per sample like that of
// the other Abel methods; turned to run from the boundary to the axis and
// mirrored about the axis, 2 n - 1 samples of kind
// KIND_ABEL_RECONSTRUCTION, as the static result.
DoubleArray& BackusGilbertReconstruction(DoubleArray& estimates);
// The coefficients a_i of the estimate at radius r0 (0..1) from the
// weighted data (BackusGilbertInput): the averaging kernel's spread about
// r0, traded off by theta = tradeoff pi/2 against the error of the data
// (1 for every datum, or |d_i| with a constant relative error), minimised
// under sum a_i u_i = 1.  The static result; empty for fewer than three
// data, r0 outside 0..1, tradeoff outside 0 <= t < 1 or NaN (tested in this
// order), a matrix that is not positive definite (protocol line) or
// memory running out.
DoubleArray& BackusGilbertAt(const DoubleArray& data, double r0, double tradeoff,
                             bool constantRelativeError);

DoubleArray& CombineAndAverage(const txVector<DoubleArray>& arrays, const tVector<int>& offsets);
