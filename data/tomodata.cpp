/*
 * Holds a tomography projection set and its file form, and turns it into reconstructions and new
 * sets. A file is the id, the point and projection counts, a title line, one name line per
 * projection, then an angle and a value block per projection; ReadFrom checks all of it before it
 * replaces the set. Sinogram lays the middle p values of each projection into rows of
 * DoubleField::Result, and the reconstructions take it into a local field before they fill that
 * same result. InterpolateProjections, Projections and DeliverSet fill the static
 * TomoData::Result, which each call overwrites.
 */
#include "data/tomodata.h"

#include "base/filedialogs.h"
#include "base/numberlocale.h"
#include "base/preferences.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "data/fileio.h"
#include "data/filekinds.h"
#include "processing/oned/tomography.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The id that ThisFileReadId must return for a tomography set, and that Write puts first.
const int kTomoCode = FILE_BINARY | FILE_PROJECTION_SET | FILE_TOMOGRAPHY;  // 33025, "to"
// Skipped before each of the two header numbers.
const char kHeaderSeparators[] = " \f\n\r\t\v:;,";
// A title line keeps up to 1024 characters and a name line up to 2048. Write cuts them with
// %.1024s and %.2048s to the same lengths.
const size_t kMaxTitle = 1024;
const size_t kMaxName = 2048;
// Degrees times this give radians; angles are stored in degrees and handed to the processing code
// in radians.
const double kRadiansPerDegree = 0.017453292519943295;
const double kPi = 3.141592653589793;

// The filter the user last chose in the open dialog of Read.
int theTomoFilterIndex = 1;

// The two header numbers after the id: separators, a number, separators, a
// number.  False when either is missing.
bool ReadHeaderNumbers(FILE* file, int* points, int* count)
{
    SkipChars(file, kHeaderSeparators);
    if (!ReadDecimal(file, points))
        return false;
    SkipChars(file, kHeaderSeparators);
    return ReadDecimal(file, count);
}

// The rest of a line up to its line feed (consumed), of which the first
// keep characters go into text (NUL-terminated, room for keep + 1).
// Longer lines fail when strict, else the rest is dropped.  False when the
// stream ends before the line feed.
bool ReadLine(FILE* file, char* text, size_t keep, bool strict)
{
    size_t n = 0;
    for (;;) {
        int c = getc(file);
        if (c == EOF)
            return false;
        if (c == '\n')
            break;
        // Characters beyond keep are not stored. A non-strict line (the title) drops them; a
        // strict line (a name) fails, so a name is never cut short.
        if (n < keep)
            text[n++] = char(c);
        else if (strict)
            return false;
    }
    // n never exceeds keep, so the terminator fits in the keep + 1 bytes.
    text[n] = '\0';
    return true;
}

// A new string holding text, made by StrDupReserve with no extra room; null when that fails.
char* NewText(const char* text)
{
    return StrDupReserve(text, 0);
}

// A DoubleArray of kind KIND_PROJECTION holding the p values.
bool SetProjection(DoubleArray& array, const double* values, int p)
{
    // If the array cannot be created it stays empty, and the check below returns false before any
    // copy.
    array.Create(p, false);
    if (array.IsEmpty())
        return false;
    memcpy(array.items, values, size_t(p) * sizeof(double));
    array.kind = KIND_PROJECTION;
    return true;
}

// "\nProjection 3 (name) ..." for the protocol: the number counts from 1,
// as the list of the tomography input window does.
void ReportProjection(const tEntry<tomoProjection>& list, int i, const char* what)
{
    const char* name = list.items[i].name.data;
    if (name && *name)
        ProtocolPrintf("\nProjection %d (%s) %s", i + 1, name, what);
    else
        ProtocolPrintf("\nProjection %d %s", i + 1, what);
}

// Every angle of the projections 0..n - 1 is a finite number; the first
// that is not goes to the protocol.
bool AnglesFinite(const tEntry<tomoProjection>& list, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(list.items[i].angle)) {
            ReportProjection(list, i, "Has an Invalid Angle");
            return false;
        }
    return true;
}

// The static DoubleField emptied, as the result of a refused or failed
// reconstruction.
DoubleField& NoReconstruction()
{
    // Clear frees the values but keeps the format; the kind marks even the empty result as a
    // reconstruction.
    DoubleField& result = DoubleField::Result();
    result.Clear();
    result.kind = KIND_TOMO_RECONSTRUCTION;
    return result;
}

// The finished grid becomes the static result, with the reconstruction kind and the default value
// format.
DoubleField& Reconstruction(DoubleField& grid)
{
    DoubleField& result = DoubleField::Result();
    result = grid;
    result.kind = KIND_TOMO_RECONSTRUCTION;
    result.SetFormat(nullptr);
    return result;
}

// The static result set becomes n projections named after pattern, at the
// angles (radians), holding the rows, with the title; it stays empty when
// memory runs out.
TomoData& DeliverSet(int n, int p, const double* const* rows, const double* angles,
                     const char* pattern, const char* title)
{
    TomoData& result = TomoData::Result();
    // Built first and assigned at the end. A count below n means memory ran out, and the result
    // stays as the callers left it (cleared).
    tEntry<tomoProjection> built(n);
    if (built.count != n)
        return result;
    for (int i = 0; i < n; ++i) {
        tomoProjection& e = built.items[i];
        char name[32];
        // pattern holds one %04d: i = 0, 1 give "projection0000.pjn", "projection0001.pjn", which
        // fit in 32 bytes.
        snprintf(name, sizeof name, pattern, i);
        e.name = NewText(name);
        // Angles arrive in radians and are stored in degrees; for example, π/2 becomes 90.
        e.angle = angles[i] / kRadiansPerDegree;
        // Returning here happens before the result is assigned, so it stays empty.
        if (!e.name.data || !SetProjection(e.projection, rows[i], p))
            return result;
    }
    result = built;
    result.title = NewText(title);
    return result;
}

} // namespace

// ---- tomoProjection ------------------------------------------------------------------------

tomoProjection& tomoProjection::operator=(tomoProjection& other)
{
    // The source is a non-const reference. After its name and projection are assigned from it, its
    // angle is set to 360, the unset mark that InterpolateProjections reports as "Has No Angle".
    if (&other != this) {
        angle = other.angle;
        name = other.name;
        projection = other.projection;
        other.angle = 360.0;
    }
    return *this;
}

bool tomoProjection::operator==(const tomoProjection& other) const
{
    // Two projections are equal only when they share the same value block (pointer and length),
    // not merely equal values.
    return angle == other.angle && name == other.name &&
           projection.items == other.projection.items &&
           projection.length == other.projection.length;
}

bool tomoProjection::operator<(const tomoProjection& other) const
{
    // DBL_MAX marks a cleared angle. When either side holds it, the order of the names decides;
    // SetEquidistantAngles relies on this.
    if (angle == DBL_MAX || other.angle == DBL_MAX)
        return name < other.name;
    return angle < other.angle;
}

// ---- Construction ----------------------------------------------------------------------------

TomoData::TomoData(tEntry<tomoProjection>& list)
{
    *this = list;
}

// Only the projections are assigned from the list; the title stays as it is.
TomoData& TomoData::operator=(tEntry<tomoProjection>& list)
{
    projections = list;
    return *this;
}

// Assigns title and projections from other, which is a non-const reference, as in tomoProjection's
// assignment.
TomoData& TomoData::operator=(TomoData& other)
{
    if (&other != this) {
        title = other.title;
        projections = other.projections;
    }
    return *this;
}

// The one static set that InterpolateProjections, Projections and DeliverSet fill. Each call
// overwrites it, so callers take it out at once.
TomoData& TomoData::Result()
{
    static TomoData result;
    return result;
}

void TomoData::Clear()
{
    // Assigning an empty list replaces the projections; the title is not touched.
    tEntry<tomoProjection> none;
    projections = none;
}

int TomoData::PointsPerProjection() const
{
    int n = projections.Count();
    if (n == 0)
        return 0;
    // The result is the shortest usable length, and an empty or unusable projection counts as 0.
    // Lengths 101, 99 and 103 give 99; a single empty projection makes the result 0 and the set
    // invalid.
    int points = INT_MAX;
    for (int i = 0; i < n; ++i) {
        const DoubleArray& a = projections.items[i].projection;
        points = std::min(points, a.IsOk() ? a.length : 0);
    }
    return points;
}

bool TomoData::IsValid() const
{
    return projections.Count() > 0 && PointsPerProjection() > 0;
}

const char* TomoData::GetFileFilter() const
{
    return IsValid() ? TomoFileFilter() : nullptr;
}

DoubleField& TomoData::Sinogram(int p, int n) const
{
    DoubleField& field = DoubleField::Result();
    // Cleared to 0: rows whose projection is shorter than p, or which lie beyond the list, stay
    // all zero.
    field.Create(p, n, true);
    field.kind = KIND_2D_DATA;
    field.SetFormat(nullptr);
    if (field.IsEmpty())
        return field;
    for (int i = 0; i < n && i < projections.count; ++i) {
        const DoubleArray& a = projections.items[i].projection;
        if (a.IsOk() && a.length >= p)
            memcpy(field.rows[i], a.items + (a.length - p) / 2, size_t(p) * sizeof(double));
    }
    return field;
}

void TomoData::SetEquidistantAngles()
{
    int n = projections.Count();
    if (n == 0)
        return;
    // Every angle is first set to DBL_MAX, so the sort orders the projections by name. The sorted
    // projections then get i·180/n degrees: for n = 4, that is 0, 45, 90 and 135.
    for (int i = 0; i < n; ++i)
        projections.items[i].angle = DBL_MAX;
    projections.Sort(0, n - 1);
    for (int i = 0; i < n; ++i)
        projections.items[i].angle = i * 180.0 / n;
}

// ---- Files -----------------------------------------------------------------------------------

int ProbeTomoStream(FILE* file, int* points, int* count)
{
    *points = *count = 0;
    int a = 0, b = 0;
    // Both header numbers must be at least 1. The outputs are set only when they are, so otherwise
    // they stay 0 and the result is 0.
    if (ThisFileReadId(file) != kTomoCode || !ReadHeaderNumbers(file, &a, &b) || a < 1 || b < 1)
        return 0;
    *points = a;
    *count = b;
    return kTomoCode;
}

int ProbeTomoFile(const char* name, int* points, int* count)
{
    *points = *count = 0;
    if (!name)
        return 0;
    // ThisFileOpen takes a char** to a writable name. It gets a copy held by copy, so the caller's
    // const string never passes through it.
    NewString copy;
    copy = NewText(name);
    char* opened = copy.data;
    FilePtr file(ThisFileOpen(nullptr, &opened, &theTomoFilterIndex, TomoFileFilter(), "rb",
                              nullptr));
    if (!file.File())
        return 0;
    return ProbeTomoStream(file.File(), points, count);
}

bool TomoData::ReadFrom(FILE* file)
{
    CNumbers decimalPoint;
    int points = 0, n = 0;
    if (ThisFileReadId(file) != kTomoCode || !ReadHeaderNumbers(file, &points, &n) ||
        !SkipLine(file) || n < 1)
        return false;
    const bool binaryAngles = IsBinaryMode();
    // Every record takes at least its name's line feed, an angle (one
    // digit, or 8 bytes), a length line and one value: a count that the
    // rest of the file cannot hold is refused before the list is sized.
    const size_t perRecord = 1 + (binaryAngles ? 8 : 1) + 2 + sizeof(double);
    if (!HasBytesLeft(file, size_t(n) * perRecord + 1))
        return false;

    // One buffer of kMaxName + 1 bytes serves the title (up to kMaxTitle characters kept) and
    // every name.
    std::unique_ptr<char[]> line(new (std::nothrow) char[kMaxName + 1]);
    if (!line || !ReadLine(file, line.get(), kMaxTitle, false))
        return false;
    NewString newTitle;
    newTitle = NewText(line.get());
    // A count below n means the list could not be allocated.
    tEntry<tomoProjection> list(n);
    if (!newTitle.data || list.count != n)
        return false;

    for (int i = 0; i < n; ++i) {
        if (!ReadLine(file, line.get(), kMaxName, true))
            return false;
        // The entry keeps a null name, which Write later writes as an empty line.
        if (!*line.get())
            continue;  // an empty line: no name
        // Names written where '\' separates folders read as paths here.
        for (char* c = line.get(); *c; ++c)
            if (*c == '\\')
                *c = '/';
        list.items[i].name = NewText(line.get());
        if (!list.items[i].name.data)
            return false;
    }
    // All names come first; then, for each projection, its angle and its value block, in the order
    // Write puts them.
    for (int i = 0; i < n; ++i) {
        tomoProjection& e = list.items[i];
        double angle = 0;
        // A binary angle is 8 bytes, byte-swapped when the open settings ask for it. A text angle
        // is a number after any white space.
        bool ok = binaryAngles ? ReadDoubles(&angle, file, 1, NeedsSwapOnOpen())
                               : fscanf(file, " %lf", &angle) == 1;
        // A single missing or non-finite angle refuses the whole file.
        if (!ok || !std::isfinite(angle))
            return false;
        e.angle = angle;
        e.projection.ReadBlock(file);
        if (e.projection.IsEmpty())
            return false;
    }
    // Only a file read to the end replaces the projections and the title. Every earlier return
    // leaves the set as it was.
    projections = list;
    title = newTitle;
    return true;
}

void TomoData::Read(char** name)
{
    FilePtr file(ThisFileOpen(nullptr, name, &theTomoFilterIndex, TomoFileFilter(), "rb",
                              nullptr));
    // If the file cannot be opened, the set is cleared. If the read fails, the set is kept and
    // *name is set to null.
    if (!file.File()) {
        Clear();
        return;
    }
    if (!ReadFrom(file.File()))
        *name = nullptr;
}

bool TomoData::Write(FILE* file) const
{
    // A set that is empty, or whose shortest projection has no values, is not written.
    if (!file || !IsValid())
        return false;
    // The header gives p, the shortest length, while each WriteBlock writes its projection from
    // its own array.
    const int p = PointsPerProjection(), n = projections.Count();
    // The title and each name take one line: a line break in one would
    // shift every line after it, and the set would not read back.
    if (HoldsLineBreak(title.data))
        return false;
    for (int i = 0; i < n; ++i)
        if (HoldsLineBreak(projections.items[i].name.data))
            return false;
    CNumbers decimalPoint;
    // The title is cut to the 1024 characters that ReadFrom keeps. A name longer than 2048
    // characters is cut here, because ReadFrom reads name lines strictly and a longer one would
    // fail.
    if (!ThisFileWriteId(file, kTomoCode) || fprintf(file, " %d %d\n", p, n) < 0 ||
        fprintf(file, "%.1024s\n", title.data ? title.data : "") < 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const char* name = projections.items[i].name.data;
        if (fprintf(file, "%.2048s\n", name ? name : "") < 0)
            return false;
    }
    const bool binaryAngles = IsBinaryMode();
    for (int i = 0; i < n; ++i) {
        const tomoProjection& e = projections.items[i];
        bool ok = binaryAngles ? WriteDoubles(&e.angle, file, 1, NeedsSwapOnSave())
                               : fprintf(file, "%.16g\n", e.angle) > 0;
        if (!ok || !e.projection.WriteBlock(file))
            return false;
    }
    return true;
}

// ---- Reconstructions -----------------------------------------------------------------------

DoubleField& TomoData::ConvolutionReconstruction(int size, double hanning, int lengthUnit,
                                                 ProgressFrame** progress) const
{
    const int p = PointsPerProjection(), n = projections.Count();
    // The parameters are checked before any work: p and size odd, size at most p, a Hanning weight
    // in 0.5..1, and lengthUnit in 1..size - 1. Anything else yields the empty result.
    if (p % 2 == 0 || n == 0 || size < 1 || size % 2 == 0 || size > p ||
        !(hanning >= 0.5 && hanning <= 1) || lengthUnit < 1 || lengthUnit >= size)
        return NoReconstruction();
    // The sinogram lives in the static field that receives the result:
    // taken out first.
    DoubleField sinogram(Sinogram(p, n));
    if (sinogram.IsEmpty())
        return NoReconstruction();
    double** matrix =
        ConvolutionBackProject(sinogram.rows, size, p, n, hanning, lengthUnit, progress);
    // A null matrix from ConvolutionBackProject gives an empty grid, which the next check turns
    // into no reconstruction.
    DoubleField grid(matrix, size, size);
    if (grid.IsEmpty())
        return NoReconstruction();
    return Reconstruction(grid);
}

DoubleField& TomoData::ARTReconstruction(int size, double relaxation, int adjustmentIteration,
                                         int maximumIterations, double minimumCorrection,
                                         double minimumIterationError, int smoothingSize,
                                         double smoothingPercentage, int limitCorrection,
                                         double lowerLimit, double upperLimit, int zeroCorrection,
                                         double weighting, const DoubleField& start,
                                         ProgressFrame** progress) const
{
    const int p = PointsPerProjection(), n = projections.Count();
    // Smoothing is either off (0) or an odd width from 3 to size - 2; for size 11, that is 3, 5, 7
    // or 9.
    bool smoothingOk = smoothingSize == 0 ||
                       (smoothingSize >= 3 && smoothingSize % 2 == 1 && smoothingSize <= size - 2);
    if (p % 2 == 0 || n == 0 || size < 1 || size % 2 == 0 || size > p ||
        !(relaxation > 0 && relaxation <= 1) || adjustmentIteration < 0 ||
        maximumIterations < 1 || !(minimumCorrection >= 0) || !(minimumIterationError >= 0) ||
        !smoothingOk || !(smoothingPercentage >= 0 && smoothingPercentage <= 100) ||
        !(weighting >= 0 && weighting <= 1) || !AnglesFinite(projections, n))
        return NoReconstruction();

    DoubleField grid;
    // Without a start field, ART begins from zeros. A start field of the matching size is copied,
    // so start stays unchanged. A start of any other size leaves grid empty, which gives no
    // reconstruction.
    if (start.IsEmpty())
        grid.Create(size, size, true);
    else if (start.width == size && start.height == size)
        grid = start.Copy();
    if (grid.IsEmpty())
        return NoReconstruction();

    DoubleField sinogram(Sinogram(p, n));
    std::unique_ptr<double[]> angles(new (std::nothrow) double[size_t(n)]);
    if (sinogram.IsEmpty() || !angles)
        return NoReconstruction();
    // The list holds degrees; ARTReconstruct takes radians.
    for (int i = 0; i < n; ++i)
        angles[i] = projections.items[i].angle * kRadiansPerDegree;

    ARTParameters q;
    q.relaxation = relaxation;
    q.adjustmentIteration = adjustmentIteration;
    q.maximumIterations = maximumIterations;
    q.minimumCorrection = minimumCorrection;
    q.minimumIterationError = minimumIterationError;
    q.smoothingSize = smoothingSize;
    q.smoothingPercentage = smoothingPercentage;
    // Any nonzero limitCorrection turns limiting on, while zeroCorrection counts only when it is
    // exactly 1.
    q.limitCorrection = limitCorrection != 0;
    q.lowerLimit = lowerLimit;
    q.upperLimit = upperLimit;
    q.zeroCorrection = zeroCorrection == 1;
    q.weighting = weighting;
    // Without its working memory ART has not run: the start grid is no
    // reconstruction.
    if (ARTReconstruct(grid.rows, sinogram.rows, size, p, n, angles.get(), q, progress) != 1)
        return NoReconstruction();
    return Reconstruction(grid);
}

TomoData& TomoData::InterpolateProjections(int n) const
{
    TomoData& result = Result();
    result.Clear();
    const int d = projections.Count(), p = PointsPerProjection();
    // At least one projection, at least one target angle, and an odd, non-zero shortest length are
    // required; otherwise the result stays empty.
    if (d < 1 || n < 1 || p < 1 || p % 2 == 0)
        return result;
    // Sets are edited in any order and 360 marks an unset angle: the rows
    // are taken in the order of their angles, which must lie in 0..180.
    std::unique_ptr<int[]> order(new (std::nothrow) int[size_t(d)]);
    std::unique_ptr<double[]> sourceAngles(new (std::nothrow) double[size_t(d)]);
    std::unique_ptr<double[]> targetAngles(new (std::nothrow) double[size_t(n)]);
    std::unique_ptr<const double*[]> source(new (std::nothrow) const double*[size_t(d)]);
    if (!order || !sourceAngles || !targetAngles || !source)
        return result;
    for (int i = 0; i < d; ++i) {
        double a = projections.items[i].angle;
        // A NaN angle also fails this test. The unset mark 360 is reported apart from other angles
        // outside the range and from values that are not finite.
        if (!(a >= 0 && a <= 180)) {
            const char* what = a == 360.0         ? "Has No Angle"
                               : std::isfinite(a) ? "Has an Angle Outside 0..180"
                                                  : "Has an Invalid Angle";
            ReportProjection(projections, i, what);
            return result;
        }
        order[i] = i;
    }
    // stable_sort keeps equal angles in list order, and order[k] is the index of the k-th smallest
    // angle. For example, angles 90, 0 and 45 give the order 1, 2, 0.
    std::stable_sort(order.get(), order.get() + d, [this](int x, int y) {
        return projections.items[x].angle < projections.items[y].angle;
    });

    DoubleField sinogram(Sinogram(p, d));
    double** target = nullptr;
    if (sinogram.IsEmpty() || !tMatrix(target, p, n, true))
        return result;
    // The sinogram rows follow list order; source points at them in angle order, so no row is
    // copied.
    for (int i = 0; i < d; ++i) {
        source[i] = sinogram.rows[order[i]];
        sourceAngles[i] = projections.items[order[i]].angle * kRadiansPerDegree;
    }
    // The n target angles are spread evenly over 0..π, with π itself left out. For n = 4 they are
    // 0, π/4, π/2 and 3π/4, stored by DeliverSet as 0, 45, 90 and 135 degrees.
    for (int j = 0; j < n; ++j)
        targetAngles[j] = j * kPi / n;
    InterpolateSinogram(d, n, p, source.get(), target, sourceAngles.get(), targetAngles.get());

    DeliverSet(n, p, target, targetAngles.get(), "interpolated%04d.pjn",
               "Interpolated Projections");
    // DeliverSet copies each row into its projection, so target is freed here whether or not
    // delivery succeeded.
    tFreeMatrix(target);
    return result;
}

// ---- Forward projections of a field ----------------------------------------------------------

TomoData& DoubleField::Projections(int count, int samples, const DoubleArray& angles,
                                   ProgressFrame** progress) const
{
    TomoData& result = TomoData::Result();
    result.Clear();
    // Only 2D data, phase and reconstruction fields are projected, and only square ones.
    bool kindOk = kind == KIND_2D_DATA || kind == KIND_PHASE || kind == KIND_TOMO_RECONSTRUCTION;
    // A ray wider than the field would read outside it.
    if (!kindOk || IsEmpty() || width != height || count < 1 || samples < 1 ||
        samples % 2 == 0 || samples > width)
        return result;
    std::unique_ptr<double[]> radians(new (std::nothrow) double[size_t(count)]);
    if (!radians)
        return result;
    for (int i = 0; i < count; ++i) {
        // angles (in radians) is used only when it holds at least count values; otherwise the
        // angles are spread evenly, i·π/count.
        radians[i] = angles.IsOk() && angles.length >= count ? angles.items[i] : i * kPi / count;
        if (!std::isfinite(radians[i])) {
            ProtocolPrintf("\nProjection %d Has an Invalid Angle", i + 1);
            return result;
        }
    }

    // m holds one row of samples values for each of the count angles, as DeliverSet reads them.
    double** m = ForwardProject(rows, width, samples, count, radians.get(), progress);
    if (!m)
        return result;
    DeliverSet(count, samples, m, radians.get(), "projection%04d.pjn",
               "Reconstructed Projections");
    tFreeMatrix(m);
    return result;
}

// Builds count copies of profile at i·180/count degrees. set is assigned only when every copy
// succeeded; otherwise it stays as it was. The set's title is never touched.
void RadialProjectionSet(const DoubleArray& profile, int count, TomoData& set)
{
    if (count < 1)
        return;
    tEntry<tomoProjection> list(count);
    if (list.count != count)
        return;
    for (int i = 0; i < count; ++i) {
        list.items[i].angle = i * 180.0 / count;
        list.items[i].projection = profile.Copy();
        if (list.items[i].projection.IsEmpty())
            return;
    }
    set = list;
}
