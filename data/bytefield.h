// ByteField: the 8-bit image.  Camera images and interferograms loaded as
// images, display images computed from data (values mapped onto the
// palette indices of data/palette.h) and drawn masks are ByteFields.
//
// The pixels are a row matrix: one block of width x height bytes, row 0 at
// the top, plus the row pointers, so the whole image moves as one run of
// bytes.  Copying a field moves it (the source is left empty, without
// format); a deep copy is always explicit.  Operations that yield a new
// field build it in the static result (Result()) and the caller moves it
// out at once.
#pragma once

#include "data/rowmatrixfield.h"
#include "base/strings.h"

#include <cstdio>

class ByteArray;
class DoubleField;
class FilterKernel;
class IntArray;
class IntField;
class ProgressFrame;

// The value format of text output: null or "" is "%d".
class ByteField : public RowMatrixField<unsigned char, ByteField> {
public:
    ByteField() = default;
    // width x height, cleared to 0 when asked; empty when the size is
    // invalid (protocol line) or memory runs out.
    ByteField(int w, int h, bool zero) { Create(w, h, zero); }
    // Takes over a row matrix of the given size; the pointer becomes null.
    ByteField(unsigned char**& matrix, int w, int h) { Adopt(matrix, w, h); }
    ByteField(ByteField& other) { MoveFrom(other); }
    ByteField(ByteField&& other) { MoveFrom(other); }
    // An empty field followed by Load.
    ByteField(char*& name, const char* defaultFolder)
    {
        Load(name, defaultFolder);
    }
    ByteField& operator=(ByteField& other) { return MoveFrom(other); }
    ByteField& operator=(ByteField&& other) { return MoveFrom(other); }
    ByteField& Assign(ByteField& other) { return MoveFrom(other); }
    // The move itself: this field's rows are freed, the other's rows, size
    // and format taken over, and the other left empty without format.
    ByteField& MoveFrom(ByteField& other);

    // The format, or "%d" when it is null or empty.
    const char* GetFormat() const;
    // A copy of the text ("" for null).
    ByteField& SetFormat(const char* text);

    // The grey values along the line (x0, y0) - (x1, y1), both ends inside
    // the image, as the static result DoubleArray of kind KIND_1D_DATA;
    // empty when an end lies outside.
    DoubleArray& GetProfile(int x0, int y0, int x1, int y1) override;

    // ---- Conventions of the operations ----
    // An empty image refuses every operation.  Rectangles are inclusive
    // corners x0, y0, x1, y1 (ordered when reversed), or x, y, width, height
    // where said; they must lie inside the image.  Operations that yield a
    // new object build it in the static result of its class (empty on
    // failure); operations in place return false when refused, with
    // nothing changed.  A mask is a ByteArray covering the image (at least
    // (width x height + 7) / 8 bytes), pixel (x, y) at bit y x width + x.

    // ---- Copies and histograms ----
    // Deep copies into the static result, with the format.
    ByteField& Copy() const;
    // The w x h sub-image at x, y; empty unless it lies inside.
    ByteField& CopyRect(int x, int y, int w, int h) const;
    // The static result holding a deep copy (copy set), or this image moved
    // out (this one left empty).
    ByteField& Detach(bool copy);
    // The normalised histogram: 256 values of kind KIND_1D_DATA, value v
    // the share of the pixels of grey value v.
    DoubleArray& HistogramRect(int x0, int y0, int x1, int y1) const;
    DoubleArray& Histogram() const;
    // Every grey value, row after row, as the static result IntArray.
    IntArray& ToIntArray() const;
    // Enlarges in place to the powers of two at or above max(w, width) and
    // max(h, height), the image centred (offsets rounded down) and the new
    // area 0 (PadToWhite: 255); nothing to do when the image has that size
    // already.  False when the new size is not a valid one or memory runs
    // out.
    bool PadTo(int w, int h);
    bool PadToWhite(int w, int h);
    bool PadToPowerOfTwo();
    bool PadToPowerOfTwoWhite();

    // ---- Intensity ----
    // The display image of the grey values lo..hi: lo gives 0, hi 251, the
    // values between (v - lo) x 252 / (hi - lo) (integer, truncated), below
    // lo GREY_BELOW, above hi GREY_ABOVE.  hi < lo stands for the image's
    // own minimum and maximum; lo = hi gives an image all lo.  No format.
    ByteField& Stretch(int lo, int hi) const;
    // A copy in which the rectangle's grey values are mapped linearly from
    // the image's minimum..maximum (of the whole image) onto lo..hi (swapped
    // when reversed).  For lo = hi or a constant image the whole copy is lo.
    ByteField& NormalizeRect(unsigned char lo, unsigned char hi, int x0, int y0, int x1,
                             int y1) const;
    ByteField& Normalize(unsigned char lo, unsigned char hi) const;
    // The grey values as the static result DoubleField of kind
    // KIND_2D_DATA.
    DoubleField& ToDoubleField() const;
    // The same with function(v) in place of each grey value v inside the
    // rectangle (the grey values outside it stay).
    DoubleField& ApplyFunctionRect(double (*function)(double), int x0, int y0, int x1,
                                   int y1) const;
    DoubleField& ApplyFunction(double (*function)(double)) const;
    // The squared grey values inside the rectangle, the grey values outside
    // it, as the static result DoubleField of kind KIND_2D_DATA.
    DoubleField& SquareRect(int x0, int y0, int x1, int y1) const;
    DoubleField& Square() const;
    // The squares of the grey values inside the rectangle, 0 outside, as
    // the static result IntField (with no format).
    IntField& SquareIntRect(int x0, int y0, int x1, int y1) const;
    IntField& SquareInt() const;
    // Multiplies by a separable apodisation window, the product truncated:
    // 1 Hann, 2 triangle, 3 parabola, each falling to 0 at both ends about
    // the centre (n - 1) / 2 of a row or column of n pixels; a row or
    // column of one pixel keeps its weight 1.  Other types are refused.
    bool Window(int type);
    // Every pixel of the rectangle becomes v + offset, clamped to 0..255.
    bool AddOffsetRect(int offset, int x0, int y0, int x1, int y1);
    bool AddOffset(int offset);
    // Contrast stretch of the rectangle through the plain grey ramp
    // stretched between lo and hi (Palette::Ramp): below lo 0, above hi
    // 255, lo + j gives j x 256 / (hi - lo + 1).  Unless 0 <= lo <= hi <=
    // 255 the ramp stays plain and the pixels keep their values (still
    // true).
    bool ContrastStretchRect(int lo, int hi, int x0, int y0, int x1, int y1);
    bool ContrastStretch(int lo, int hi);
    // Histogram equalisation of the rectangle: grey value v becomes 255
    // times the share of the rectangle's pixels at or below v, truncated.
    bool EqualizeRect(int x0, int y0, int x1, int y1);
    bool Equalize();
    // The contrast stretch of the rectangle between the lowest and the
    // highest grey value whose histogram share reaches level (0..1); false
    // when the level lies outside 0..1 or no share reaches it.
    bool StretchByHistogramRect(double level, int x0, int y0, int x1, int y1);
    bool StretchByHistogram(double level);
    // A copy in which the rectangle's grey values are quantised into
    // intervals of consecutive values, each holding at least 1/n of the
    // rectangle's pixels (the last one what is left); the values of an
    // interval a..b - 1 become (a + b) / 2.  Empty for n < 1.
    ByteField& QuantizeRect(int n, int x0, int y0, int x1, int y1) const;
    ByteField& Quantize(int n) const;
    // In place: |this - other| pixel by pixel; false unless both have the
    // same size.
    bool AbsDifference(const ByteField& other);
    // this - other pixel by pixel as the static result IntField with this
    // image's format; empty unless both have the same size.
    IntField& Difference(const ByteField& other) const;

    // ---- Marks: GREY_MARK (255) drawn in place ----
    // The rectangle x, y, w, h clipped to the image; false when nothing of
    // it lies inside.
    bool MarkRect(int x, int y, int w, int h);
    // The filled disc of radius r about (x, y) (Bresenham's circle); false
    // unless it lies wholly inside.
    bool MarkDisc(int x, int y, int r);
    bool MarkPoint(int x, int y);
    // points: one point per row (x in column 0, y in column 1); the rows
    // before the last are the vertices of a closed polygon, the last is a
    // seed.  The region of the seed bounded by the polygon's edges is
    // filled, the edges themselves not; a seed on an edge starts at its
    // first neighbour (right, below, left, above) off the edges.  False
    // for fewer than two columns, a point outside the image, a seed with
    // no such neighbour, or when memory runs out.
    bool MarkPolygon(const IntField& points);

    // ---- Masks ----
    // Every pixel whose bit is set takes value (its low 8 bits).
    bool SetMasked(const ByteArray& mask, int value);
    // The same with a value given as a double: -DBL_MAX the image's
    // minimum, +DBL_MAX its maximum, an invalid or negative value 0, one
    // above 255 255, else the value truncated.
    bool SetMaskedValue(const ByteArray& mask, double value);
    // The source rectangle sx, sy, w, h copied to x, y; w and h are first
    // clipped to this image's right and bottom edges.  False unless x, y
    // lies inside this image and the clipped rectangle inside the source.
    bool Paste(const ByteField& source, int x, int y, int sx, int sy, int w, int h);
    // The same through a mask covering the source, each pixel's bit taken
    // at its source position: type 0 copies the pixels whose bit is set, 1
    // those whose bit is clear; 2 and 3 mark (255) the destination where
    // the bit is set or clear.  Other types are refused.
    bool PasteMasked(const ByteField& source, int x, int y, int sx, int sy, int w, int h,
                     const ByteArray& mask, int type);
    // The bit of every pixel of the rectangle whose grey value lies in
    // lo..hi (inside set) or outside it (inside clear), as the static
    // result ByteArray of (width x height + 7) / 8 bytes; lo and hi are
    // swapped when reversed, bits outside the rectangle stay clear.
    ByteArray& MakeMaskRect(int x0, int y0, int x1, int y1, int lo, int hi, bool inside) const;
    ByteArray& MakeMask(int lo, int hi, bool inside) const;

    // ---- Statistics: -1 on failure ----
    // The smallest / largest grey value and its first pixel in row order
    // (x, y may be null; -1 on failure).
    int Min(int* x = nullptr, int* y = nullptr) const;
    int Max(int* x = nullptr, int* y = nullptr) const;
    int MinRect(int x0, int y0, int x1, int y1, int* x = nullptr, int* y = nullptr) const;
    int MaxRect(int x0, int y0, int x1, int y1, int* x = nullptr, int* y = nullptr) const;
    // Over the pixels of the rectangle whose bit is clear; -1 when there
    // is none.
    int MinMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x = nullptr,
                  int* y = nullptr) const;
    int MaxMasked(const ByteArray& mask, int x0, int y0, int x1, int y1, int* x = nullptr,
                  int* y = nullptr) const;
    // Sums of grey values, in 64 bits: a full-size image sums to more than
    // an int holds.  The masked sum is over the pixels whose bit is clear.
    long long Sum() const;
    long long SumRect(int x0, int y0, int x1, int y1) const;
    long long SumMasked(const ByteArray& mask, int x0, int y0, int x1, int y1) const;
    // The sums of the columns (width values) and of the rows (height
    // values) as the static result DoubleArray of kind KIND_ABEL_INTEGRAL.
    DoubleArray& ColumnSums() const;
    DoubleArray& RowSums() const;
    // 0 with the number, extremes, mean and standard deviation (about the
    // mean, divided by count - 1) of the rectangle's grey values; 1 for an
    // empty image or a rectangle not inside.  A single pixel has an invalid
    // deviation.  Any pointer may be null.
    int RegionStatistics(int x0, int y0, int x1, int y1, int* count, double* min, double* max,
                         double* mean, double* deviation) const;

    // ---- Window filters (static result: the whole image filtered, or a
    // copy of this image with the filtered rectangle x, y, w, h pasted in;
    // the rest of the image keeps its pixels) ----
    // Empty for an empty kernel, a rectangle not inside, a kernel wider or
    // higher than the rectangle, repeat < 1, or when the filter cannot run
    // (memory).  Integral kernels sum exactly, real ones sum the truncated
    // products; results are offset + trunc(S factor) limited to 0..255.
    // The arguments come in the order of the IntField filters.
    ByteField& ConvolveRect(const FilterKernel& kernel, int x, int y, int w, int h, int offset,
                            bool absolute, int repeat, ProgressFrame** progress) const;
    ByteField& Convolve(const FilterKernel& kernel, int offset, bool absolute, int repeat,
                        ProgressFrame** progress) const;
    // Over the pixels whose mask bit is clear only; a pixel with its bit
    // set or fewer than minValid clear window pixels keeps 0 in the output.
    // Kernels whose coefficients are not short integers are refused.
    ByteField& ConvolveMaskedRect(const FilterKernel& kernel, int x, int y, int w, int h,
                                  int offset, bool absolute, int repeat, const ByteArray& mask,
                                  int minValid, ProgressFrame** progress) const;
    ByteField& ConvolveMasked(const FilterKernel& kernel, int offset, bool absolute, int repeat,
                              const ByteArray& mask, int minValid,
                              ProgressFrame** progress) const;
    // An a x b window, both odd and at least 3.
    ByteField& MedianFilterRect(int a, int b, int x, int y, int w, int h, int repeat,
                                ProgressFrame** progress) const;
    ByteField& MedianFilter(int a, int b, int repeat, ProgressFrame** progress) const;
    // Local contrast enhancement in an m x m window (m odd, at least 3)
    // with a finite factor.
    ByteField& LocalEnhanceRect(int m, double factor, int x, int y, int w, int h,
                                ProgressFrame** progress) const;
    ByteField& LocalEnhance(int m, double factor, ProgressFrame** progress) const;

    // ---- Geometry (in place) ----
    // A quarter turn counter-clockwise as seen on the screen: (x, y) moves
    // to (y, width - 1 - x); clockwise: to (height - 1 - y, x).  A square
    // image turns in place by cycles of four pixels and keeps its format;
    // any other is rebuilt and comes out without a format.
    bool Rotate90();
    bool Rotate270();
    // Rotate180, MirrorTopBottom and MirrorLeftRight: see rowmatrixfield.h.
    // Every pixel of the rectangle becomes 255 - v.
    bool InvertRect(int x0, int y0, int x1, int y1);
    bool Invert();
    // The inversion of a display image that keeps the meaning of the
    // palette's special indices: 0..251 becomes 251 - v, GREY_BELOW and
    // GREY_ABOVE change places, GREY_INVALID and GREY_MARK stay.
    bool InvertScaleRect(int x0, int y0, int x1, int y1);
    bool InvertScale();
    // Positive factors repeat each pixel into an fx x fy block; negative
    // ones replace each |fx| x |fy| block by its mean (truncated), the
    // columns and rows left over dropped.  With mark set a shrinking block
    // takes the first value of 252 or more met in row order, so that marks
    // and the out-of-range colours survive.  Refused for a factor 0,
    // factors of opposite signs and a new size that is not valid; the
    // image comes out without a format.
    bool Zoom(int fx, int fy, bool mark);
    // Enlarges by fx, fy (both 1 or more) as Zoom does, into to, which
    // already has the enlarged size and keeps its format; refused (to
    // unchanged) for any other size or factor, so that a large field made
    // again can be written over the old one instead of beside it.
    bool ZoomInto(int fx, int fy, ByteField& to) const;

    // ---- Resampling and interlaced fields (static result, with the format) ----
    // Sampled at (x / fx, y / fy), the nearest pixel or bilinear, onto
    // trunc(width fx + 0.5) x trunc(height fy + 0.5) pixels; empty unless
    // both factors are finite and positive and the new size is valid.
    ByteField& Resample(double fx, double fy, bool bilinear) const;
    // Resample onto a new width and height (both positive).
    ByteField& ResampleTo(int w, int h, bool bilinear) const;
    // The rows 0, 2, 4, ... ((height + 1) / 2 rows) and the rows 1, 3,
    // 5, ... (height / 2 rows; empty for an image of one row): the two
    // half-images of an interlaced camera frame.
    ByteField& EvenLines() const;
    ByteField& OddLines() const;

    // ---- Transforms ----
    // The packed spectrum of the grey values as the static result
    // DoubleField of kind KIND_FREQUENCY (width x PackedSpectrumRows);
    // empty unless both sides are powers of two and at least 2.
    DoubleField& FFT() const;

    // ---- Phase ----
    // Spatial phase shifting of a frame with carrier fringes along x,
    // neighbours pi/2 (CarrierPhase) or 2 pi/3 (CarrierPhase2) apart:
    // static result DoubleField of kind KIND_PHASE_MOD_2PI.  The input mask
    // is read (pixels whose bit is set get the fill value); outMask
    // receives the rejected pixels.  Empty for a mask that does not cover
    // the image.
    DoubleField& CarrierPhase(const ByteArray& inMask, double fill, double minVisibility,
                              int minModulation, ByteArray& outMask) const;
    DoubleField& CarrierPhase2(const ByteArray& inMask, double fill, double minVisibility,
                               int minModulation, ByteArray& outMask) const;
    // The Gerchberg extrapolation: the pixels whose bit of fillMask is set
    // are filled by n rounds of band limiting with the spectrum mask (a
    // filter mask, CheckSpectrumMask mode 1) and putting the given pixels
    // back.  The static result ByteField over the filled field's own
    // range; empty unless both sides are powers of two, both masks are
    // usable and n >= 1.  An abort or a failed transform ends the rounds
    // early and still gives the image of the last state.  With a progress
    // handle each round shows its number and the elapsed and remaining
    // time.
    ByteField& IterativeFill(const ByteArray& fillMask, const ByteArray& spectrumMask, int n,
                             ProgressFrame** progress) const;
    // Adds uniform noise of the amplitude (grey values with absolute set,
    // else relative to each pixel's value, at most 1) to a share p of the
    // pixels (0 < p <= 1); false on other parameters, before any change.
    bool AddNoise(double p, double amplitude, bool absolute);
    // Unwraps a wrapped phase (KIND_PHASE_MOD_2PI, this image's size) with
    // this image of fringe orders (127 order zero, n adds 2 pi (n - 127);
    // 0 no order, 255 masked).  From each start point (row k of starts: x
    // in column 0, y in column 1) a four-neighbour flood through the
    // pixels with an order gives each pixel wrapped + 2 pi (order - 127)
    // plus the offset that makes the start point take references[k].  A
    // start point without an order, or already reached from an earlier
    // one, starts nothing.  Every pixel reached is set to 255 here: the
    // order image is used up.  Static result DoubleField of kind
    // KIND_PHASE, theInvalidValue where no flood came; empty on bad
    // arguments.
    DoubleField& FloodUnwrap(const IntField& starts, const DoubleField& wrapped,
                             const DoubleArray& references);

    // ---- Files ----
    // Chooses the format by the first bit of code found among FILE_BMP
    // (8-bit BMP with the plain grey ramp), FILE_ITEX ("IM"), FILE_BINARY
    // ("ig"), FILE_ASCII ("IG"), FILE_RAW_BINARY (".bim") and FILE_RAW_ASCII
    // (".aim"); false for an empty field, a null file, a code without an
    // image format or a failed write.
    bool Write(FILE* file, int code, const char* valueFormat, int separator) const;
    bool WriteBinary(FILE* file) const;
    bool WriteText(FILE* file, const char* valueFormat, int separator) const;
    // The width x height bytes of the row block, nothing else.
    bool WriteRaw(FILE* file) const;
    // The ITEX picture: "IM", a 64-byte little-endian header, the comment
    // "ITEX Image File: Created by FENK" and the pixels.
    bool writePic(FILE* file) const;
    // Row by row: each value printed with the format after the separator,
    // a line feed after each row.  An unsafe format prints as "%d".
    bool WriteAsciiValues(FILE* file, const char* valueFormat, int separator) const;

    // Bodies of a stream positioned after the id; on any failure the field
    // is empty.
    void ReadBinary(FILE* file);
    void ReadText(FILE* file);
    void readPic(FILE* file);

    // Opens the named image file (asks for one, starting at defaultFolder,
    // when name is null): "ig", "IG", ITEX or a grey 8-bit BMP.  When the
    // file holds no grey image or does not read, the field is empty and
    // name becomes null.
    void Load(char*& name, const char* defaultFolder);
    // The kind code of a loadable image file with the size from its header
    // (either pointer may be null); 0 otherwise.
    static int ReadInfo(const char* name, int* w, int* h);
    // The same on a stream at its start (null: 0), without a dialog or box.
    static int ReadInfoFrom(FILE* file, int* w, int* h);

private:
    bool Pad(int w, int h, unsigned char fill);
    // The smallest or largest grey value of the rectangle, over the pixels
    // whose bit is clear when a mask is given.
    int Extreme(bool largest, const ByteArray* mask, int x0, int y0, int x1, int y1, int* x,
                int* y) const;
    // The number of pixels of each grey value in the rectangle (corners
    // ordered and inside); their total to total.
    void CountLevels(int x0, int y0, int x1, int y1, long long* counts, long long* total) const;
};

// |a - b| pixel by pixel as the static result ByteField with a's format;
// empty unless both have the same size.
ByteField& AbsDifferenceImage(const ByteField& a, const ByteField& b);

// Phase shifting of a stack of frames: code 8100 (three frames 90 degrees),
// 8200 (three frames 120 degrees), 8300 (four frames), 8400 (4+1), 8500
// (6+1), 8600 (Carre) or 8700 (six frames with nonlinearity correction);
// frames holds at least as many images as the method reads, and mask one
// bit per pixel: read with useMask (masked pixels get the fill value), and
// the rejected pixels are set in it.  Static result DoubleField of kind
// KIND_PHASE_MOD_2PI; empty for another code, frames of different sizes or
// a mask that does not cover them.
DoubleField& PhaseShiftFrames(int code, ByteField frames[], ByteArray& mask, bool useMask,
                              double fill, double minVisibility, int minModulation);

// A synthetic interferogram as the static result: shape 0 vertical and 1
// horizontal straight fringes, 2 circular fringes (MakeStraightFringes,
// MakeCircularFringes), phase shift in degrees.  With imax 0 the fringes
// start at imin with the given visibility, which must then be below 1.
// Empty for a size that is not valid, a parameter that is not finite or
// another shape.
ByteField& MakeFringeImage(int w, int h, double fringes, unsigned char imin, unsigned char imax,
                           double visibility, double phaseDegrees, int shape);
