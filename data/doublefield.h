// DoubleField: every piece of 2D data of the program (plain 2D data,
// unwrapped phase, phase modulo 2 pi, the packed spectrum of a 2D FFT and
// tomographic reconstructions) with its kind and value format, the 2D data
// files, and the everyday operations on fields.
//
// The values are a row matrix: one block of width x height doubles, row 0
// at the top, plus the row pointers.  Copying a field moves it (the source
// is left empty, without format, its kind kept); a deep copy is always
// explicit.  Operations that yield a new field, mask or 1D data build it
// in the static result of that class and the caller moves it out at once;
// operations in place return true when done and false when refused, with
// nothing changed.
//
// Conventions of the operations:
// - Valid means finite; NaN and the infinities are invalid pixels.
// - Rectangles are inclusive corners x0, y0, x1, y1 (reordered when
//   reversed) or x, y, width, height; a rectangle that does not lie inside
//   refuses the operation.  Each has a whole-field form.
// - A bound or value of -DBL_MAX or +DBL_MAX stands for the minimum or
//   maximum of the valid values of the rectangle worked on (of the whole
//   field where there is no rectangle).
// - A mask is a ByteArray of (width x height + 7) / 8 bytes over the whole
//   field, pixel (x, y) at bit y x width + x; a mask operand must be usable
//   and at least that long.
#pragma once

#include "data/rowmatrixfield.h"
#include "base/strings.h"

#include <cstdio>

class ByteArray;
class ByteField;
class DoubleArray;
class FilterKernel;
class Hooks;
class IntField;
struct HooksLinearResult;
struct HooksNonLinearResult;
struct HooksSpectralLineData;
class ProgressFrame;
class TomoData;

// The kinds of 2D data: the file kind code without its body bits.
enum DoubleFieldKind {
    KIND_2D_DATA = 72,
    KIND_PHASE = 2120,
    KIND_PHASE_MOD_2PI = 4168,        // values in -pi..pi
    KIND_FREQUENCY = 8264,            // the packed spectrum of RealFFT2D
    KIND_TOMO_RECONSTRUCTION = 49224,
};

// The filter last chosen in the open dialog of DoubleField::Load and
// DoubleField::ReadInfo.
extern int theData2DFilterIndex;

// The value format of text output: null or "" is "%.6g".
class DoubleField : public RowMatrixField<double, DoubleField> {
public:
    int kind = KIND_2D_DATA;

    DoubleField() = default;
    // w x h values, cleared to 0.0 when asked; empty when the size is
    // invalid (protocol line) or memory runs out.
    DoubleField(int w, int h, bool zero) { Create(w, h, zero); }
    // w x h values all equal to value.
    DoubleField(double value, int w, int h) { Create(value, w, h); }
    // Takes over a row matrix of the given size; the pointer becomes null.
    DoubleField(double**& matrix, int w, int h) { Adopt(matrix, w, h); }
    DoubleField(DoubleField& other) { MoveFrom(other); }
    DoubleField(DoubleField&& other) { MoveFrom(other); }
    // An empty field followed by Load.
    DoubleField(char*& name, const char* defaultFolder)
    {
        Load(name, defaultFolder);
    }
    // An empty field followed by ReadRaw.
    DoubleField(FilePtr& file, int w, int h, int code)
    {
        ReadRaw(file, w, h, code);
    }
    DoubleField& operator=(DoubleField& other) { return MoveFrom(other); }
    DoubleField& operator=(DoubleField&& other) { return MoveFrom(other); }
    // The move itself: this field's rows are freed, the other's rows, size,
    // kind and format taken over, and the other left empty without format.
    DoubleField& MoveFrom(DoubleField& other);

    using RowMatrixField::Create;
    // w x h values all equal to value, in place; kind and format stay.
    DoubleField& Create(double value, int w, int h);

    static bool IsValidKind(int code);
    // Takes the kind of a code (body bits ignored) when it is a 2D kind.
    bool SetKind(int code);
    // The format, or "%.6g" when it is null or empty.
    const char* GetFormat() const;
    // A copy of the text (null for null).
    DoubleField& SetFormat(const char* text);

    // The values along the line (x0, y0) - (x1, y1), both ends inside, as
    // the static result DoubleArray of kind KIND_1D_DATA with the field's
    // format: a row or column segment in either direction, else the
    // pixels of the digital line.
    DoubleArray& GetProfile(int x0, int y0, int x1, int y1) override;

    // ---- Display images (static result ByteField: 0..251 the value scale,
    // 252 below, 253 above, 254 invalid; 255 is left for drawn marks) ----

    // Linear between lo and hi; -DBL_MAX and +DBL_MAX stand for the data's
    // minimum and maximum, infinite bounds for the data range (-pi..pi for
    // phase modulo 2 pi).
    ByteField& ToByteField(double lo, double hi) const;
    // scaling 1: logarithmic, 2: power 1/4, other: linear over the data.
    ByteField& ToByteFieldScaled(int scaling) const;
    // Range of the scaled finite values, the centre pixel left out.
    void ScaledRange(int scaling, double* minimum, double* maximum) const;
    // The display image of any kind: spectra through SpectrumImage.
    ByteField& ToImage(int scaling, double lo, double hi, int nyquist) const;
    // The power image of a frequency field, centred, point-mirrored; nyquist
    // +1 shows the Nyquist row and column, -1 leaves them out.
    ByteField& SpectrumImage(int scaling, int nyquist) const;
    void SpectrumRange(double* minimum, double* maximum, int nyquist) const;
    // part 1 amplitude, 2 real, 3 imaginary, 4 phase (kind phase mod 2 pi).
    DoubleField& SpectrumPart(int part, int nyquist) const;
    // The full range 0..255: the display of a filtered field.
    ByteField& ToByteFieldClipped(double lo, double hi) const;
    // The cosine fringes of an unwrapped phase, rounded; invalid pixels get
    // invalidValue and their bit in mask.
    ByteField& PhaseToByteFieldMasked(unsigned char invalidValue, ByteArray& mask) const;
    // The phase relative to a reference pixel, wrapped into -pi..pi.
    DoubleField& WrapRelativeTo(int x, int y) const;

    // ---- Files ----
    // The body chosen by the first bit of code among FILE_BINARY (id,
    // size line, the doubles in the byte order of the preferences),
    // FILE_ASCII (id, size line with the value format, one text line per
    // row), FILE_RAW_BINARY and FILE_RAW_ASCII (the values alone); the id
    // always follows the kind.  ASCII bodies print with format (a null or
    // empty one is the field's own), and the header names the format the
    // values were printed with; raw ASCII writes a non-empty substitute
    // for every invalid value.  False for a null file, an empty field, no
    // matching bit or a failed write.
    bool Write(FILE* file, int code, const char* valueFormat, int separator,
               const char* substitute) const;
    // The values alone: raw binary for FILE_BINARY or FILE_RAW_BINARY, raw
    // ASCII with a blank separator for FILE_ASCII or FILE_RAW_ASCII.
    bool WriteValues(FILE* file, int code, const char* valueFormat) const;
    // Row by row: for each pixel the separator, then the value with the
    // format (a non-empty substitute for an invalid value); a line feed
    // after each row.  An unsafe format prints as "%.6g".
    bool WriteAsciiValues(FILE* file, const char* valueFormat, int separator,
                          const char* substitute) const;

    // Bodies of a stream positioned after the id; on any failure the field
    // is empty.  The kind is not touched; ReadText takes the value format
    // of the header when it is safe.
    void ReadBinary(FILE* file);
    void ReadText(FILE* file);
    // Opens the named 2D data file (asks for one, starting at
    // defaultFolder, when name is null); its id gives kind and body.  When
    // the file holds no 2D data or its body does not read, the field is
    // empty and name becomes null.
    void Load(char*& name, const char* defaultFolder);
    // The file code when the named file holds 2D data and, when both size
    // pointers are given, its size line reads well (they receive the
    // size); else 0.
    static int ReadInfo(const char* name, int* w, int* h);
    // The same on a stream at its start (null: 0), without a dialog or box.
    static int ReadInfoFrom(FILE* file, int* w, int* h);
    // A raw body of w x h values whose kind and coding the caller gives
    // (FILE_BINARY in the byte order of the preferences, else ASCII
    // tokens).  The kind must be a 2D kind.
    DoubleField& ReadRaw(FilePtr& file, int w, int h, int code);

    // ---- Copies (static result) ----
    DoubleField& Copy() const;
    // Empty when the rectangle is not inside.
    DoubleField& CopyRect(int x, int y, int w, int h) const;
    // The static result holding a deep copy (copy set), or this field moved
    // out (this one left empty).
    DoubleField& Detach(bool copy);

    // ---- Planes (static result; refused for spectra) ----
    // A copy in which the pixels of the rectangle x0, y0, xe, ye hold their
    // value minus the plane through the three pixels; refused when a pixel
    // lies outside, the three are collinear or a value is invalid.
    DoubleField& SubtractPlane3Rect(int x1, int y1, int x2, int y2, int x3, int y3, int x0,
                                    int y0, int xe, int ye) const;
    DoubleField& SubtractPlane3(int x1, int y1, int x2, int y2, int x3, int y3) const;
    // A copy in which the pixels of the rectangle hold their value minus
    // the least-squares plane through the valid pixels whose mask bit is
    // set (anywhere in the field).  error: 0 done (or a rectangle not
    // inside), 1 fewer than 3 masked pixels, 2 fewer than 3 valid masked
    // pixels, 3 the three masked pixels on a line, 4 no plane, 5 an empty
    // field, a spectrum or an unusable mask.
    DoubleField& SubtractPlanarRegressionRect(const ByteArray& mask, int x0, int y0, int x1,
                                              int y1, int* error) const;
    DoubleField& SubtractPlanarRegression(const ByteArray& mask, int* error) const;

    // ---- In place ----
    // Positive factors repeat each pixel into an fx x fy block; negative
    // ones replace each |fx| x |fy| block by its mean, dropping the columns
    // and rows left over.  Refused for spectra, a factor 0, factors of
    // opposite signs and an invalid new size.
    bool Zoom(int fx, int fy);
    bool FillRect(double value, int x, int y, int w, int h);
    bool Fill(double value);
    bool ApplyRect(double (*function)(double), int x0, int y0, int x1, int y1);
    bool Apply(double (*function)(double));
    bool AbsRect(int x0, int y0, int x1, int y1);
    bool Abs();
    // Enlarges to the powers of two at or above max(w, width) and
    // max(h, height), zero-filled, the field centred; nothing to do when
    // the field has that size already.
    bool PadTo(int w, int h);
    bool PadToPowerOfTwo();
    // Multiplies by a separable apodisation window: 1 Hann, 2 triangle,
    // 3 parabola.  Refused for spectra.
    bool Window(int type);
    // Every pixel whose bit is set takes value.
    bool SetMasked(const ByteArray& mask, double value);
    // The source rectangle sx, sy, w, h copied to x, y, clipped at this
    // field's right and bottom edges.
    bool Paste(const DoubleField& source, int x, int y, int sx, int sy, int w, int h);
    // The same with a mask over the source field: flag 1 copies only the
    // pixels whose bit is clear, flag 0 only those whose bit is set.
    bool PasteMasked(const DoubleField& source, int x, int y, int sx, int sy, int w, int h,
                     const ByteArray& mask, int flag);
    // The first min(width, length) values of row y replaced.
    bool SetRow(const DoubleArray& values, int y);
    // +Inf pixels take plusInf, -Inf pixels minusInf, NaN pixels nan.
    bool ReplaceInvalidRect(double plusInf, double minusInf, double nan, int x0, int y0, int x1,
                            int y1);
    bool ReplaceInvalid(double plusInf, double minusInf, double nan);
    // Refused for a NaN value.  Phase modulo 2 pi is brought back into
    // -pi..pi by one step of 2 pi.
    bool AddConstantRect(double value, int x0, int y0, int x1, int y1);
    bool AddConstant(double value);
    bool MultiplyConstantRect(double value, int x0, int y0, int x1, int y1);
    bool MultiplyConstant(double value);
    // Pixel by pixel with a field of the same size.
    bool Add(const DoubleField& other);
    bool Add(const IntField& other);
    // Between two fields of phase modulo 2 pi the difference is brought
    // back into -pi..pi by one step of 2 pi.
    bool Subtract(const DoubleField& other);
    bool Multiply(const DoubleField& other);
    bool Divide(const DoubleField& other);
    // The derivative along x or y of a spectrum, in the frequency domain:
    // each coefficient multiplied by -i 2 pi f / N.  Only for spectra.
    bool SpectrumDerivativeX();
    bool SpectrumDerivativeY();

    // ---- Masks (static result ByteArray; bits outside the rectangle clear) ----
    // Valid pixels with lo <= v <= hi (inside) or outside that range; for
    // lo = hi, the pixels equal to lo or different from it.  Infinite
    // bounds stand for the widest range (-pi..pi for phase modulo 2 pi); an
    // empty mask when a bound is NaN.
    ByteArray& MakeMaskRect(int x0, int y0, int x1, int y1, double lo, double hi,
                            bool inside) const;
    ByteArray& MakeMask(double lo, double hi, bool inside) const;
    ByteArray& MaskNonFiniteRect(int x0, int y0, int x1, int y1, bool plusInf, bool minusInf,
                                 bool nan) const;
    ByteArray& MaskNonFinite(bool plusInf, bool minusInf, bool nan) const;

    // The first and last n rows, and the first and last m columns of the
    // rows between them, set to theInvalidValue with their bits set in the
    // mask: the frame where a window of 2m + 1 x 2n + 1 pixels found no
    // full neighbourhood.  Refused for negative widths and a mask that does
    // not cover the field.
    bool InvalidateBorder(ByteArray& mask, int m, int n);

    // ---- Values and statistics ----
    // The smallest / largest valid value, the first such pixel in row
    // order to x, y (either may be null; -1 when there is none).  Without
    // a valid value the minimum is theIndefiniteValue, the maximum
    // theInvalidValue.
    double MinRect(int x0, int y0, int x1, int y1, int* x = nullptr, int* y = nullptr) const;
    double MaxRect(int x0, int y0, int x1, int y1, int* x = nullptr, int* y = nullptr) const;
    double Min(int* x = nullptr, int* y = nullptr) const;
    double Max(int* x = nullptr, int* y = nullptr) const;
    // The same over the valid pixels whose bit is clear.
    double MinMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x = nullptr,
                     int* y = nullptr) const;
    double MaxMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x = nullptr,
                     int* y = nullptr) const;
    // Sums of the valid values (the masked form: whose bit is clear);
    // theInvalidValue when there is none.
    double SumRect(int x0, int y0, int x1, int y1) const;
    double Sum() const;
    double SumMasked(const ByteArray& mask, int x0, int y0, int x1, int y1) const;
    bool HasInvalid() const;
    // -1 for an empty field.
    long long CountValid() const;
    long long CountInvalid() const;
    // 0 with the number, extremes, mean and standard deviation of the
    // valid values of the rectangle; 1 for an empty field or a rectangle
    // not inside.  The mean is invalid without a valid value, the
    // deviation with fewer than two.
    int RegionStatistics(int x0, int y0, int x1, int y1, int* count, double* min, double* max,
                         double* mean, double* deviation) const;

    // ---- 1D data (static result DoubleArray, kind KIND_1D_DATA) ----
    DoubleArray& GetRow(int y) const;
    DoubleArray& GetColumn(int x) const;
    // For an array of length width: element y is the sum over x of
    // value(x, y) x v[x].
    DoubleArray& MultiplyVector(const DoubleArray& v) const;

    // ---- Derivatives (static result, kind KIND_2D_DATA; refused for spectra) ----
    // The central difference inside, one-sided second-order differences at
    // both ends; with two samples the plain difference, with one an
    // invalid value.
    DoubleField& DerivativeX() const;
    DoubleField& DerivativeY() const;

    // ---- Geometry (in place; kind and format stay) ----
    // Rotate90: (x, y) goes to (y, W-1-x), counterclockwise on the screen;
    // Rotate270: (x, y) goes to (H-1-y, x), clockwise.  False for an empty
    // field or when memory runs out.  Rotate180 and the mirrors: see
    // rowmatrixfield.h.
    bool Rotate90();
    bool Rotate270();
    // (x, y) goes to (y, x): columns become rows.
    bool Transpose();

    // ---- Tomography (data/tomodata.h) ----
    // The count projections of samples rays (odd, at most the width) of this
    // square field of kind 72, 2120 or 49224, at the angles (radians; when
    // fewer than count are given, i pi / count), as the static result
    // TomoData: names "projection%04d.pjn", title "Reconstructed
    // Projections".  Empty when refused (an angle that is no finite number
    // with a protocol line), out of memory or aborted.  The caller moves it
    // out at once.
    TomoData& Projections(int count, int samples, const DoubleArray& angles,
                          ProgressFrame** progress) const;

    // ---- Sums (static result DoubleArray of kind KIND_ABEL_INTEGRAL) ----
    // The sum of the valid values of each column / row (0 where there is
    // none), format copied; refused for spectra.
    DoubleArray& ColumnSums() const;
    DoubleArray& RowSums() const;

    // ---- The field as a square matrix A(row, column) = rows[row][column] ----
    // A = U^T U in place, U in the upper triangle; refused for spectra and
    // fields that are not square, false with a protocol line when A is not
    // positive definite.
    bool CholeskyFactor();
    // With the factor in this field: the static result x of A x = b; empty
    // when the sizes do not match.
    DoubleArray& CholeskySolve(const DoubleArray& b) const;
    // The solution improved by 10 rounds of iterative refinement against
    // the unfactored matrix a.
    DoubleArray& SolveRefined(const DoubleField& a, const DoubleArray& b) const;
    // The indefinite form A = U^T S U with the signs S (+1.0 or -1.0 per
    // row) in signs, which is made anew.  A negative pivot marks its row
    // with -1.0 and is reported in the protocol; a zero pivot stops the
    // factorisation (protocol line, false).
    bool CholeskyDecomposition(DoubleArray& signs);
    DoubleArray& CholeskySolveSigned(const DoubleArray& b, const DoubleArray& signs) const;
    DoubleArray& SolveRefinedSigned(const DoubleField& a, const DoubleArray& b,
                                    const DoubleArray& signs) const;

    // ---- Spectral lines (Hooks evaluation, processing/oned/hooksfit.h) ----
    // Evaluates row y from x0 to x1 (ordered; all inside) with the line
    // record: wavelengths and dispersion from nanometres to metres, each
    // line located where its node curve crosses row y + offsetY (at most
    // one row away) at position x - x0 - offsetX, or flagged not found.
    // fitFlags[d - 1] asks for degree d.  The results and their arrays go
    // to the caller as EvaluateHooks leaves them.  False, with nothing
    // evaluated, for an empty field, a spectrum, a record that is not
    // valid or a row not inside.
    bool HooksLines(const Hooks& hooks, int x0, int x1, int y, int offsetX, int offsetY, int iterations,
                    double epsilon, const int* fitFlags, int errorPropagation, HooksLinearResult* linear,
                    HooksNonLinearResult* nonLinear);
    // The same for every row of the rectangle: results gets one entry per
    // line holding, per degree, the non-linear Nfl of every row (0 where a
    // degree was not evaluated or a line not fitted).  False as above or
    // when memory runs out.
    bool HooksLinesRect(const Hooks& hooks, int x0, int y0, int x1, int y1, int offsetX, int offsetY,
                        int iterations, double epsilon, const int* fitFlags, int errorPropagation,
                        txVector<HooksSpectralLineData>& results);

    // ---- Transforms ----
    // The packed spectrum of RealFFT2D as the static result of kind
    // KIND_FREQUENCY (W x PackedSpectrumRows(W, H)); refused for spectra and
    // sides that are not powers of two.
    DoubleField& FFT() const;
    // The separable unnormalised type-II cosine transform, in place; the
    // inverse undoes it exactly.  Refused unless both sides are powers of
    // two.
    bool DCT();
    bool InverseDCT();
    // Least-squares unwrapping of a phase modulo 2 pi (Neumann boundary,
    // solved by the cosine transform): the static result of kind
    // KIND_PHASE, padded with zeros to powers of two, no format.  Refused
    // unless at least one side is a power of two.
    DoubleField& UnwrapDCT() const;
    // The phase plus 2 pi times the fringe orders of the step function:
    // the static result of kind KIND_PHASE.
    DoubleField& UnwrapByImage(const ByteField& steps) const;
    // The step function filled in place by the 2D scan or the spiral scan
    // from (x, y); the mask (a set bit excludes a pixel) must cover the
    // field and the threshold be finite.
    bool StepFunctionScan(ByteField& steps, const ByteArray& mask, int x, int y,
                          double threshold) const;
    bool StepFunctionSpiral(ByteField& steps, const ByteArray& mask, int x, int y,
                            double threshold) const;
    // The same within the rectangle x0..x1, y0..y1 with the start's order.
    bool StepFunctionScanRect(ByteField& steps, const ByteArray& mask, int x, int y, int x0,
                              int y0, int x1, int y1, int startOrder, double threshold) const;
    bool StepFunctionSpiralRect(ByteField& steps, const ByteArray& mask, int x, int y, int x0,
                                int y0, int x1, int y1, int startOrder, double threshold) const;
    // The step function grown from every seed (one x, y per row of an
    // IntField of width 2) as the static result ByteField.  The pixels each
    // run determines are set in the mask, so that later seeds leave them
    // alone.
    ByteField& StepFunctionFromSeeds(const IntField& seeds, ByteArray& mask, double threshold,
                                     bool spiral) const;

    // ---- Branch-cut unwrapping of phase modulo 2 pi ----
    // The residues are the 2 x 2 loops around which the wrapped phase does
    // not add up to zero; each is joined by a cut to a residue of the
    // opposite sign or to the border of the valid area, and the phase is
    // then integrated from the start points by flood fills that never
    // cross a cut.  The error codes are those of fieldkernels/residuepairing.h
    // (BranchCutError).  mask is the user mask (a set bit excludes the
    // pixel) and must fit the field; startPoints holds one x, y per row,
    // startValues the phase each start pixel receives.  Non-finite pixels
    // take invalidSubstitute while the residues are searched and are
    // invalid in the result.  The three unwrappings differ in the pairing
    // only: the nearest free partner in ring order around the scan start,
    // minimum-cost matching of local groups, or one global minimum-cost
    // matching after a reduction of the border pixels (mode 0 those near
    // the residues, 1 the nearest of each residue, 2 or any other all).
    // On success the static result holds the phase (KIND_PHASE) and the
    // statistics are set: the sum of squared cut lengths, the RMS cut
    // length (0 without a cut) and that sum per valid pixel of the
    // result; on request the residue map and the cut mask are copied out.
    // On failure the result is empty, error holds the code and the map and
    // mask outputs are left as they were.  Every run writes the mask that
    // the integration may not cross to "floodmask.msk" in the current
    // folder.  The field itself is never changed.
    DoubleField& UnwrapBranchCutNearest(const ByteArray& mask, const IntField& startPoints,
                                        int scanX, int scanY, const DoubleArray& startValues,
                                        double invalidSubstitute, double tolerance,
                                        bool integrateCutPixels, bool returnResidues,
                                        bool returnCuts, int& error, int& sumSquared,
                                        double& rmsLength, double& perValidPixel,
                                        ByteField& residues, ByteArray& cuts) const;
    DoubleField& UnwrapBranchCutLocalMatching(
        const ByteArray& mask, const IntField& startPoints, const DoubleArray& startValues,
        int partners, int borderFactor, double invalidSubstitute, double tolerance,
        bool integrateCutPixels, bool returnResidues, bool returnCuts, int& error,
        int& sumSquared, double& rmsLength, double& perValidPixel, ByteField& residues,
        ByteArray& cuts, ProgressFrame** progress) const;
    DoubleField& UnwrapBranchCutMatching(
        const ByteArray& mask, const IntField& startPoints, const DoubleArray& startValues,
        int borderFactor, int reduction, int neighbours, double invalidSubstitute,
        double tolerance, bool integrateCutPixels, bool returnResidues, bool returnCuts,
        int& error, int& sumSquared, double& rmsLength, double& perValidPixel,
        ByteField& residues, ByteArray& cuts, ProgressFrame** progress) const;
    // The numbers of positive and negative residues and of border pixels
    // of a phase modulo 2 pi (within the rectangle, corners reordered);
    // false, with the counts untouched, for another kind, a rectangle not
    // inside, a mask that does not cover the field, or when memory runs
    // out.
    bool CountResidues(const ByteArray& mask, double invalidSubstitute, int& plus, int& minus,
                       int& border) const;
    bool CountResiduesInRect(int x0, int y0, int x1, int y1, const ByteArray& mask,
                             double invalidSubstitute, int& plus, int& minus, int& border) const;
    // The pixels where a cut may end, as the static result ByteArray: the
    // unmasked pixels of the outermost rows and columns, every other pixel
    // whose mask state differs from that of its left or upper neighbour,
    // and the non-finite pixels.
    ByteArray& BorderMask(const ByteArray& mask) const;
    // The residue map (RESIDUE_PLUS, RESIDUE_MINUS, RESIDUE_BORDER,
    // RESIDUE_BAD or 0 for the loop whose upper left corner is the pixel)
    // as the static result ByteField, with the counts of positive and
    // negative residues and of border pixels.  A loop that adds up to
    // neither 0 nor +-1 is written to the protocol and its pixel in this
    // field becomes invalid.  tolerance is not used.
    ByteField& FindResidues(const ByteArray& mask, const ByteArray& borderMask,
                            double tolerance, int& plus, int& minus, int& border);
    // 0, or 9 when the field or the masks are unusable, or 10 when a start
    // point lies outside, on a masked or on a non-finite pixel.
    int CheckUnwrapStartPoints(const IntField& startPoints, const ByteArray& mask) const;
    // The flood fills from every start point around the cuts, as the static
    // result of kind KIND_PHASE; pixels that no fill reached are invalid.
    // Codes 9, 11 (a start point outside, on an invalid value or on the
    // integration mask) and 13 (a fill had no queue: the other start points
    // are still filled, the result is empty).  A start point that an
    // earlier fill has reached keeps that fill's value.
    DoubleField& IntegrateAroundCuts(const IntField& startPoints, const DoubleArray& startValues,
                                     const ByteArray& mask, const ByteArray& cutMask,
                                     double tolerance, int& error) const;
    // Breadth-first fill from (x, y) over the 4-neighbours whose bit in
    // integrationMask is clear, each taking the value of its own 2 pi
    // class nearest to the pixel it was reached from; the area is then
    // shifted so that (x, y) holds startValue.  Every pixel reached is set
    // in both masks.  False when the queue cannot be had, or for masks that
    // do not cover the field or a start outside it.
    bool FloodFillUnwrap(ByteArray& integrationMask, int x, int y, double startValue,
                         double tolerance, ByteArray& visited);
    // Fills the cut pixels of this integrated result from a neighbour:
    // its value plus the input difference to it wrapped into -pi..pi, so
    // that the cut pixels keep the offset of the start value; first from
    // neighbours off the cuts, then from any.  Masked and non-finite input
    // pixels become invalid; error is 9 when a mask cannot be made.
    void IntegrateCutPixels(const DoubleField& input, const ByteArray& cutMask,
                            const ByteArray& mask, double tolerance, int& error);

    // The real field of this spectrum with the frequencies removed that the
    // spectrum mask removes, as the static result of kind KIND_2D_DATA and
    // size W x H; the out values are set to 0 when given.  With check set a
    // mask that is not point-symmetric is refused.
    DoubleField& InverseFFTMasked(const ByteArray& mask, double* min, double* max, int nyquist,
                                  bool check) const;
    // The same field shown over its own range (ToByteFieldClipped) as the
    // static result ByteField; its minimum and maximum go to the out
    // values that are given.
    ByteField& FilteredImage(const ByteArray& mask, double* min, double* max, int nyquist,
                             bool check) const;
    // The wrapped phase of the sideband the mask leaves open, of kind
    // KIND_PHASE_MOD_2PI and size W x H.  Pixels where the sideband is zero
    // are set in validity, which is made (cleared) when empty.
    DoubleField& FourierPhase(const ByteArray& mask, ByteArray& validity, bool check) const;
    // The synthetic interferogram of this wrapped phase between the grey
    // values minimum and maximum, as the static result ByteField.
    ByteField& FringeImage(int minimum, int maximum, double visibility,
                           double offsetDegrees) const;

    // ---- Complex fields: width 2N, N (real, imaginary) pairs per row ----
    // a = a * b pixel by pixel; false when a field is empty or the sizes
    // differ.
    bool ComplexMultiply(const DoubleField& b);
    // The diagonally opposite quadrants exchanged (halves of the width in
    // doubles and of the height).
    bool SwapQuadrants();

    // ---- Filters (static result) ----
    // Each filters the rectangle x, y, w, h (the whole field in the forms
    // without it) and gives the whole field with the filtered rectangle in
    // it, kind and format kept; the field itself is never changed.  Border
    // strips closer to the field's edge than half a window keep their
    // values.  The result is empty when the call is refused (an empty
    // field, a rectangle not inside, a window or kernel larger than the
    // rectangle, repeat < 1, a spectrum, or as said below) and when the
    // filter cannot run for lack of memory.  progress is the handle of the
    // progress window (may be null).
    // Convolution: S factor + offset over the whole window (|S| with
    // absolute), repeat times.
    DoubleField& ConvolveRect(const FilterKernel& kernel, int x, int y, int w, int h, int offset,
                              bool absolute, int repeat, ProgressFrame** progress) const;
    DoubleField& Convolve(const FilterKernel& kernel, int offset, bool absolute, int repeat,
                          ProgressFrame** progress) const;
    // Convolution over the valid pixels of each window, renormalised by
    // their coefficients; invalid with fewer than minValid of them, and
    // with keepInvalid where the pixel itself is invalid.
    DoubleField& ConvolveValidRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                   int offset, bool absolute, int repeat, bool keepInvalid,
                                   int minValid, ProgressFrame** progress) const;
    DoubleField& ConvolveValid(const FilterKernel& kernel, int offset, bool absolute, int repeat,
                               bool keepInvalid, int minValid, ProgressFrame** progress) const;
    // The median of a wx x wy window (both odd, at least 3); invalid where
    // the window holds an invalid value.
    DoubleField& MedianFilterRect(int wx, int wy, int x, int y, int w, int h, int repeat,
                                  ProgressFrame** progress) const;
    DoubleField& MedianFilter(int wx, int wy, int repeat, ProgressFrame** progress) const;
    // The median of the valid values of each window.
    DoubleField& MedianFilterValidRect(int wx, int wy, int x, int y, int w, int h, int repeat,
                                       bool keepInvalid, int minValid,
                                       ProgressFrame** progress) const;
    DoubleField& MedianFilterValid(int wx, int wy, int repeat, bool keepInvalid, int minValid,
                                   ProgressFrame** progress) const;
    // The n x n median where the window's middle half spans less than
    // limit (relative 1: limit times the range of the values); refused for
    // an invalid limit.
    DoubleField& SelectiveMedianRect(int n, double limit, int relative, int x, int y, int w,
                                     int h, int repeat, ProgressFrame** progress) const;
    DoubleField& SelectiveMedian(int n, double limit, int relative, int repeat,
                                 ProgressFrame** progress) const;
    // The n x n median of phase modulo 2 pi that keeps the jump between -pi
    // and pi; only for KIND_PHASE_MOD_2PI.
    DoubleField& AdaptiveMedianRect(int n, double c, double beta, double gamma, int minValid,
                                    double requiredDeviation, int x, int y, int w, int h,
                                    int repeat, ProgressFrame** progress) const;
    DoubleField& AdaptiveMedian(int n, double c, double beta, double gamma, int minValid,
                                double requiredDeviation, int repeat,
                                ProgressFrame** progress) const;
    // The weighted mean of the n x n neighbours within limit of each
    // pixel (one pass); refused for an invalid limit.
    DoubleField& SelectiveSmoothingRect(int n, double limit, int relative, int strict, int x,
                                        int y, int w, int h, ProgressFrame** progress) const;
    DoubleField& SelectiveSmoothing(int n, double limit, int relative, int strict,
                                    ProgressFrame** progress) const;
    // Invalid pixels replaced by the mean of the valid values of a window
    // of the kernel's size, with at least minValid of them.  A refusal
    // writes "\n Input Check Error" to the protocol, after "\n Kernel
    // error" for an unusable kernel.
    DoubleField& SubstituteInvalidMeanRect(const FilterKernel& kernel, int x, int y, int w,
                                           int h, int repeat, int minValid,
                                           ProgressFrame** progress) const;
    DoubleField& SubstituteInvalidMean(const FilterKernel& kernel, int repeat, int minValid,
                                       ProgressFrame** progress) const;
    // The same by the median of a wx x wy window (both odd).
    DoubleField& SubstituteInvalidMedianRect(int x, int y, int w, int h, int wx, int wy,
                                             int repeat, int minValid,
                                             ProgressFrame** progress) const;
    DoubleField& SubstituteInvalidMedian(int wx, int wy, int repeat, int minValid,
                                         ProgressFrame** progress) const;
    // Phase modulo 2 pi smoothed through its sine and cosine, passes
    // times: a kernel whose factor holds DBL_MAX asks for the median of a
    // window of its size, any other for the convolution with it (six
    // times per pass).  validTreatment takes the valid-value forms (for a
    // kernel of ones, or the median), with keepInvalid and minValid;
    // fillOnLastPass lets the last pass fill invalid pixels.  Only for
    // KIND_PHASE_MOD_2PI; an abort keeps the passes done.
    DoubleField& TrigonometricFilterRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                         int passes, bool validTreatment, int minValid,
                                         bool keepInvalid, bool fillOnLastPass,
                                         ProgressFrame** progress) const;
    DoubleField& TrigonometricFilter(const FilterKernel& kernel, int passes,
                                     bool validTreatment, int minValid, bool keepInvalid,
                                     bool fillOnLastPass, ProgressFrame** progress) const;

private:
    // True for a valid size, else the protocol line of an invalid one.
    static bool AcceptsSize(long long w, long long h);
    bool ReadValueTokens(FILE* file, int w, int h);
    // The rectangle's minimum or maximum for a sentinel, else the value.
    double Resolved(double value, int x0, int y0, int x1, int y1) const;
    bool MaskCovers(const ByteArray& mask) const;
    DoubleField& Derivative(bool alongX) const;
};

// The coefficient stored at columns (column, column + 1) of a row of a
// packed spectrum.
double SpectrumAmplitudeAt(const DoubleField& field, int row, int column);
double SpectrumPhaseAt(const DoubleField& field, int row, int column);
double SpectrumRealAt(const DoubleField& field, int row, int column);
double SpectrumImagAt(const DoubleField& field, int row, int column);
