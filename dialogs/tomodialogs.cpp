/*
 * Parameter dialogs for reconstruction from projections: ART, convolution, making projections and
 * choosing projection lines, plus ARTStartField, which prepares the ART starting data. Each dialog
 * keeps one function-local static state. Its entry function puts the caller's size bound into that
 * state, builds a box and runs it. The box's button callback hands OK to an Accept function, which
 * checks every field in turn and writes the state only after all have passed. After the run the
 * control pointers are nulled, and on OK the values go to the caller and a protocol entry is
 * printed. Accepted values stay in the state, so the next call starts from them. The line dialog
 * previews its lines in the canvas pixels and restores them from a copy taken at opening.
 */
#include "dialogs/tomodialogs.h"

#include "dialogs/dialogpattern.h"

#include "app/app.h"
#include "app/bitmapwindow.h"
#include "app/childwindow.h"
#include "app/filedialog.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "data/basefield.h"
#include "data/filekinds.h"
#include "data/lines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The size of a reconstruction: odd, so that the data have a centre pixel.
bool IsOddPositive(int size)
{
    // Example: 5 passes, while 4, 0 and -3 are refused.
    return size > 0 && size % 2 == 1;
}

// Every row except the first starts a new line, so each field stands on a line of its own.
wxTextCtrl* AddRow(ThisDialogBox& box, bool first, const char* label, const std::string& value,
                   int width)
{
    if (!first)
        box.NewLine();
    return box.AddText(label, value.c_str(), width);
}

// ---- ART ------------------------------------------------------------------------

const char kArtError[] = "Error in ART";
const int kArtFieldWidth = 370;
const char kPrecalculatedMissing[] = "The Specified Precalculated File does not Exist";
const char kLowerLimitLabel[] = "Lower Limit of Reconstructed Values";
const char kUpperLimitLabel[] = "Upper Limit of Reconstructed Values";

// The remembered state of the ART dialog: the items of the open dialog,
// then the values.
struct AID {
    // The control pointers are valid only while the dialog runs; ARTDialog nulls them afterwards.
    ThisDialogBox* box = nullptr;
    wxTextCtrl* sizeText = nullptr;
    wxTextCtrl* iterationsText = nullptr;
    wxTextCtrl* relaxationText = nullptr;
    wxTextCtrl* relaxationFixedText = nullptr;
    wxTextCtrl* minimumCorrectionText = nullptr;
    wxTextCtrl* minimumErrorText = nullptr;
    wxTextCtrl* smoothingSizeText = nullptr;
    wxTextCtrl* selectiveSmoothingText = nullptr;
    wxCheckBox* limitCheck = nullptr;
    wxTextCtrl* lowerLimitText = nullptr;
    wxTextCtrl* upperLimitText = nullptr;
    wxCheckBox* zeroCheck = nullptr;
    wxTextCtrl* weightingText = nullptr;
    wxCheckBox* precalculatedCheck = nullptr;
    wxButton* browseButton = nullptr;
    wxTextCtrl* fileText = nullptr;

    // Written by OkOrCancel and read after the run. It is reset to 0 at each call.
    int result = 0;
    int size = 0;  // while the dialog is open also the caller's bound
    // These are the values offered at the first call; later they hold the last accepted ones.
    int iterations = 10;
    double relaxation = 0.05;
    int relaxationFixedUpTo = 100;
    double minimumCorrection = 0.0;
    double minimumIterationError = 0.0;
    int smoothingSize = 0;
    double selectiveSmoothing = 10.0;
    // The three int flags are set directly by checkbox clicks, not by AcceptArt, so a change to
    // them also survives Cancel.
    int limitCorrection = 0;
    double lowerLimit = -1000.0;
    double upperLimit = 1000.0;
    int zeroCorrection = 0;
    double weighting = 0.75;
    int precalculated = 0;
    // Kept across calls. When it is empty, ARTDialog proposes a name built from the parent
    // window's file.
    NewString precalculatedFile;
};

AID& TheAID()
{
    static AID state;
    return state;
}

// The limit fields are usable only with limit correction on, and the file field and Browse only
// with precalculated data on. This runs once after building and again after each checkbox click.
void EnableArtItems()
{
    AID& s = TheAID();
    s.lowerLimitText->Enable(s.limitCorrection != 0);
    s.upperLimitText->Enable(s.limitCorrection != 0);
    s.fileText->Enable(s.precalculated != 0);
    s.browseButton->Enable(s.precalculated != 0);
}

// A click stores the state at once, so that it survives Cancel.
void BindArtCheck(wxCheckBox* check, int AID::*state)
{
    // The member pointer picks which of the three flags this box writes, so the same handler
    // serves all three boxes.
    check->Bind(wxEVT_CHECKBOX, [state](wxCommandEvent& event) {
        TheAID().*state = event.IsChecked() ? 1 : 0;
        EnableArtItems();
    });
}

// The file selector opens on the folder and name of the file stored now.
void BrowsePrecalculated(ThisDialogBox& box)
{
    AID& s = TheAID();
    NewString folder, name;
    folder = GetDirectory(OwnedText(s.precalculatedFile));
    name = GetFileName(OwnedText(s.precalculatedFile));
    char* chosen = ThisFileSelector(box.GetParent(), "Please Specify a Precalculated File",
                                    folder.data, Data2DFileFilter(), FD_OPEN, name.data, nullptr);
    if (!chosen || !*chosen)
        return;
    // A file that does not exist is refused with a message, and the stored name is left as it was.
    if (!IsExistingFile(chosen)) {
        RefuseValue(box, kArtError, kPrecalculatedMissing);
        return;
    }
    // Stored at once, so the chosen file is remembered even if the dialog is cancelled.
    SetOwnedText(s.precalculatedFile, chosen);
    SetPathField(s.fileText, chosen);
}

// Fields are checked in a fixed order, and the first failure shows its message and keeps the
// dialog open. Apart from the file name, nothing is stored until all checks pass.
bool AcceptArt(ThisDialogBox& box)
{
    AID& s = TheAID();
    // The typed name is kept even when a check below refuses the values.
    SetOwnedText(s.precalculatedFile, PathFieldText(s.fileText).c_str());

    int size = 0, iterations = 0, fixedUpTo = 0, smoothing = 0;
    bool sizeRead = ReadIntField(s.sizeText, size);
    if (!sizeRead || !IsOddPositive(size)) {
        RefuseValue(box, kArtError, "Size of Reconstructed 2D-Data must be Odd and > 0");
        return false;
    }
    // Here s.size still holds the caller's bound. Example: with a bound of 255, 255 passes and 257
    // is refused.
    if (size > s.size) {
        RefuseValue(box, kArtError, "Size of Reconstructed 2D-Data Exceeds Size of Projection File");
        return false;
    }
    double relaxation = ReadCheckedDoubleField(s.relaxationText);
    // The test is written negated, so a NaN value fails the comparisons and is refused as well.
    if (!(relaxation > 0.0 && relaxation <= 1.0)) {
        RefuseValue(box, kArtError, "Relaxation Parameter must be > 0 and <= 1");
        return false;
    }
    if (!ReadIntField(s.iterationsText, iterations) || iterations <= 0) {
        RefuseValue(box, kArtError, "Number of Iterations must be > 0");
        return false;
    }
    if (!ReadIntField(s.relaxationFixedText, fixedUpTo) || fixedUpTo < 0) {
        RefuseValue(box, kArtError, "RP Adjustment after Iteration Number must be >= 0");
        return false;
    }
    double selective = ReadCheckedDoubleField(s.selectiveSmoothingText);
    if (!(selective >= 0.0 && selective <= 100.0)) {
        RefuseValue(box, kArtError, "Selective Smoothing Parameter must be in the Range 0-100%%");
        return false;
    }
    if (!ReadIntField(s.smoothingSizeText, smoothing) || smoothing < 0) {
        RefuseValue(box, kArtError, "Size of Smoothing Matrix must be 0 or >=3");
        return false;
    }
    // The smoothing matrix must fit inside the data with a border of one
    // pixel; a reconstruction of size 1 has no room even for none.
    if ((smoothing != 0 && (smoothing < 3 || smoothing % 2 == 0)) || smoothing > size - 2) {
        RefuseValue(box, kArtError, "Size of Smoothing Matrix must be Odd and >= 3 and <= %d",
                    size - 2);
        return false;
    }
    double correction = ReadCheckedDoubleField(s.minimumCorrectionText);
    if (!(correction >= 0.0)) {
        RefuseValue(box, kArtError, "Minimum Correction Sum must be >= 0");
        return false;
    }
    double error = ReadCheckedDoubleField(s.minimumErrorText);
    if (!(error >= 0.0)) {
        RefuseValue(box, kArtError, "Minimum Iteration Error must be >= 0");
        return false;
    }
    double weighting = ReadCheckedDoubleField(s.weightingText);
    if (!(weighting >= 0.0 && weighting <= 1.0)) {
        RefuseValue(box, kArtError, "Weighting Faktor for Restrictions must be >= 0 and <= 1");
        return false;
    }
    // The limits are free, but they must be numbers while they are used.
    double lower = s.lowerLimit, upper = s.upperLimit;
    if (s.limitCorrection) {
        if (!ReadDoubleField(s.lowerLimitText, lower)) {
            RefuseNotANumber(box, kArtError, kLowerLimitLabel);
            return false;
        }
        if (!ReadDoubleField(s.upperLimitText, upper)) {
            RefuseNotANumber(box, kArtError, kUpperLimitLabel);
            return false;
        }
    }
    // The file must exist only while the precalculated check is on.
    if (s.precalculated && !IsExistingFile(OwnedText(s.precalculatedFile))) {
        RefuseValue(box, kArtError, kPrecalculatedMissing);
        return false;
    }
    // The values are stored together only after every check has passed. The flags are left alone
    // here because clicks have already set them.
    s.size = size;
    s.iterations = iterations;
    s.relaxation = relaxation;
    s.relaxationFixedUpTo = fixedUpTo;
    s.minimumCorrection = correction;
    s.minimumIterationError = error;
    s.smoothingSize = smoothing;
    s.selectiveSmoothing = selective;
    s.lowerLimit = lower;
    s.upperLimit = upper;
    s.weighting = weighting;
    return true;
}

// Browse is handled here and keeps the dialog open; every other button goes to OkOrCancel.
void ArtButtonCallback(ThisDialogBox& box, int clientId)
{
    if (clientId == BUTTON_BROWSE)
        BrowsePrecalculated(box);
    else
        OkOrCancel(box, clientId, TheAID().result, AcceptArt);
}

// Writes the accepted settings to the protocol. The smoothing, limit and zero-correction parts
// appear only when they are in use.
void ProtocolArt(const char* title, const AID& s)
{
    ProtocolPrintf("\n\"%s\"  ART\n  Size %dx%d,  Relaxation Parameter %.6g, fixed up to %d,\n"
                   "  Maximum Number of Iterations %d,  Weighting Factor %g",
                   title, s.size, s.size, s.relaxation, s.relaxationFixedUpTo, s.iterations,
                   s.weighting);
    if (s.smoothingSize)
        ProtocolPrintf(",\n  Smoothing matrix %dx%d, Smoothing parameter %.6g", s.smoothingSize,
                       s.smoothingSize, s.selectiveSmoothing);
    if (s.limitCorrection)
        ProtocolPrintf(",\n  Reconstructed data limited between %.6g and %.6g", s.lowerLimit,
                       s.upperLimit);
    if (s.zeroCorrection)
        ProtocolPrintf(",\n  Zero correction activated");
    ProtocolPrintf(".");
}

// ---- Convolution ------------------------------------------------------------------

const char kConvolutionError[] = "Error in Convolution";
const int kConvolutionFieldWidth = 290;

// Follows the same pattern as the ART state: control pointers while the dialog runs, then the
// remembered values.
struct Convolution {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* sizeText = nullptr;
    wxTextCtrl* hanningText = nullptr;
    wxTextCtrl* lengthUnitText = nullptr;
    int result = 0;
    int size = 0;  // while the dialog is open also the caller's bound
    double hanning = 0.54;
    int lengthUnit = 10;
};

Convolution& TheConvolution()
{
    static Convolution state;
    return state;
}

bool AcceptConvolution(ThisDialogBox& box)
{
    Convolution& s = TheConvolution();
    int size = 0, lengthUnit = 0;
    if (!ReadIntField(s.sizeText, size) || !IsOddPositive(size)) {
        RefuseValue(box, kConvolutionError, "Size of Reconstructed 2D-Data must be Odd and > 0");
        return false;
    }
    if (size > s.size) {
        RefuseValue(box, kConvolutionError,
                    "Size of Reconstructed 2D-Data Exceeds Size of Projection File");
        return false;
    }
    double hanning = ReadCheckedDoubleField(s.hanningText);
    if (!(hanning >= 0.5 && hanning <= 1.0)) {
        RefuseValue(box, kConvolutionError, "Hanning Parameter must be >= 0.5 and <= 1.0");
        return false;
    }
    // The length unit must lie strictly between 0 and the new size. Example: for size 101, 1 to
    // 100 pass.
    if (!ReadIntField(s.lengthUnitText, lengthUnit) || lengthUnit <= 0 || lengthUnit >= size) {
        RefuseValue(box, kConvolutionError, "Length Unit for Reconstruction must be > 0 and < %d",
                    size);
        return false;
    }
    s.size = size;
    s.hanning = hanning;
    s.lengthUnit = lengthUnit;
    return true;
}

void ConvolutionButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheConvolution().result, AcceptConvolution);
}

// ---- Make projection ----------------------------------------------------------------

const char kMakeProjectionError[] = "Error in Make Projection";

struct MakeProjection {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* sizeText = nullptr;
    wxTextCtrl* countText = nullptr;
    int result = 0;
    int size = 0;  // while the dialog is open also the caller's bound
    int count = 6;
    // Owned by this state between an accept and the end of the call. On OK it is handed to the
    // caller; on Cancel it is freed.
    double* angles = nullptr;  // only during a call
};

MakeProjection& TheMakeProjection()
{
    static MakeProjection state;
    return state;
}

bool AcceptMakeProjection(ThisDialogBox& box)
{
    MakeProjection& s = TheMakeProjection();
    int size = 0, count = 0;
    // Unlike ART, this bound check and the oddness test share one message that names the bound.
    if (!ReadIntField(s.sizeText, size) || !IsOddPositive(size) || size > s.size) {
        RefuseValue(box, kMakeProjectionError,
                    "Size of Reconstructed 1D-Data must be Odd and > 0 and <= %d", s.size);
        return false;
    }
    // The angles are allocated from the count: it is bounded by what a 2D
    // data set can hold.
    if (!ReadIntField(s.countText, count) || count <= 0 || count > kMaxFieldSize) {
        RefuseValue(box, kMakeProjectionError, "Number of Projections must be > 0 and <= %d",
                    kMaxFieldSize);
        return false;
    }
    // The nothrow form gives null on failure, which is reported in the dialog instead of throwing.
    double* angles = new (std::nothrow) double[size_t(count)];
    if (!angles) {
        RefuseValue(box, kMakeProjectionError, "Memory Allocation error");
        return false;
    }
    // The angles split half a turn evenly and leave out 180. Example: for count 6 they are 0, 30,
    // 60, 90, 120 and 150.
    for (int i = 0; i < count; ++i)
        angles[i] = (i * 180.0) / count;
    // An array from an earlier accept in the same call is freed, so only the latest is kept.
    delete[] s.angles;
    s.angles = angles;
    s.size = size;
    s.count = count;
    return true;
}

void MakeProjectionButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheMakeProjection().result, AcceptMakeProjection);
}

// ---- Select lines -----------------------------------------------------------------

const char kInvalidPoints[] = "Invalid Points";
// Typed coordinates further out than this are refused: the lines are
// walked pixel by pixel, and their ends are shown in the protocol.
const int kCoordinateReach = kMaxFieldSize;

// This order indexes kLineLabels, the initial values and the fields alike, and LINE_FIELD_COUNT is
// their number.
enum LineField { FIELD_X1, FIELD_Y1, FIELD_X2, FIELD_Y2, FIELD_DX, FIELD_DY, FIELD_SEPARATION,
                 LINE_FIELD_COUNT };
const char* const kLineLabels[LINE_FIELD_COUNT] = {"X1", "Y1", "X2", "Y2", "dx", "dy",
                                                   "Line Separation"};

// The lines of the typed values.
struct LineSet {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, dx = 0, dy = 0, separation = 0;
    // Its count is set by LinePointsEvery.
    IntPoint* centres = nullptr;  // array new, owned
    int count = 0;

    LineSet() = default;
    // Copies are forbidden because two sets would free the same centres.
    LineSet(const LineSet&) = delete;
    LineSet& operator=(const LineSet&) = delete;
    ~LineSet() { delete[] centres; }
};

struct SelectLines {
    ThisDialogBox* box = nullptr;
    // With a single line, X2, Y2 and the separation have no fields.
    wxTextCtrl* fields[LINE_FIELD_COUNT] = {};  // null for the items not made
    BitmapWindow* picture = nullptr;
    // Restores the picture before each preview.
    std::unique_ptr<unsigned char[]> backup;  // the picture's pixels at opening
    size_t backupSize = 0;
    // These are the caller's sizes. Endpoint checks use them, while drawing clips to the window's
    // own size.
    int width = 0, height = 0;  // the caller's picture size
    int result = 0;
    // Moved to the caller on OK.
    LineSet accepted;
};

SelectLines& TheSelectLines()
{
    static SelectLines state;
    return state;
}

// Reads the fields into lines: false (with the box) for a value that is
// no number or lies too far out.
bool ReadLines(ThisDialogBox& box, LineSet& lines)
{
    // The values are read into a local array first, so the set is filled only once every present
    // field has passed.
    SelectLines& s = TheSelectLines();
    int values[LINE_FIELD_COUNT] = {};
    for (int i = 0; i < LINE_FIELD_COUNT; ++i) {
        // A field not made is skipped, so its value stays 0.
        if (!s.fields[i])
            continue;
        if (!ReadIntField(s.fields[i], values[i]) ||
            (i != FIELD_SEPARATION &&
             (values[i] < -kCoordinateReach || values[i] > kCoordinateReach))) {
            RefuseValue(box, kInvalidPoints, "%s must be >= %d and <= %d", kLineLabels[i],
                        -kCoordinateReach, kCoordinateReach);
            return false;
        }
    }
    lines.x1 = values[FIELD_X1];
    lines.y1 = values[FIELD_Y1];
    // A single line has no end field, so its end point is its start point.
    lines.x2 = s.fields[FIELD_X2] ? values[FIELD_X2] : lines.x1;
    lines.y2 = s.fields[FIELD_Y2] ? values[FIELD_Y2] : lines.y1;
    lines.dx = values[FIELD_DX];
    lines.dy = values[FIELD_DY];
    lines.separation = values[FIELD_SEPARATION];
    // A negative separation is not refused. It becomes 0 and the field shows 0.
    if (lines.separation < 0) {
        lines.separation = 0;
        s.fields[FIELD_SEPARATION]->ChangeValue("0");
    }
    // Centres from an earlier read into the same set are freed before the new ones replace them.
    delete[] lines.centres;
    lines.centres = LinePointsEvery(lines.x1, lines.y1, lines.x2, lines.y2, lines.separation,
                                    &lines.count);
    // A null result is reported as an allocation failure, and the set is not used.
    if (!lines.centres) {
        RefuseValue(box, kInvalidPoints, "Memory Allocation error");
        return false;
    }
    return true;
}

// Checks against the caller's width and height. Example: for width 101 valid x runs from 0 to 100.
bool InPicture(int x, int y)
{
    const SelectLines& s = TheSelectLines();
    return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

// ---- Drawing into the picture's pixels: every pixel clipped to it.

void InvertPixel(BitmapWindow& w, int x, int y)
{
    // The store holds 3 bytes per pixel, row by row. Example: with width 100, pixel (2,1) starts
    // at byte 3 * (1 * 100 + 2) = 306. size_t keeps the product from overflowing int.
    if (x < 0 || y < 0 || x >= w.width || y >= w.height)
        return;
    unsigned char* p = &w.store[3 * (size_t(y) * w.width + x)];
    for (int c = 0; c < 3; ++c)
        p[c] = (unsigned char)(255 - p[c]);
}

void PaintPixel(BitmapWindow& w, int x, int y, unsigned char grey)
{
    if (x < 0 || y < 0 || x >= w.width || y >= w.height)
        return;
    // The same grey value goes into all three channels.
    memset(&w.store[3 * (size_t(y) * w.width + x)], grey, 3);
}

void InvertLine(BitmapWindow& w, int x0, int y0, int x1, int y1)
{
    int n = 0;
    // The array from LinePoints is freed with delete[]. If it is null, nothing is drawn.
    IntPoint* line = LinePoints(x0, y0, x1, y1, &n);
    for (int i = 0; line && i < n; ++i)
        InvertPixel(w, line[i].x, line[i].y);
    delete[] line;
}

// A pen of the given width (1 or 3): a square of pixels at every pixel of
// the walk.
void PaintLine(BitmapWindow& w, int x0, int y0, int x1, int y1, int penWidth, unsigned char grey)
{
    int n = 0;
    IntPoint* line = LinePoints(x0, y0, x1, y1, &n);
    // Example: pen width 3 gives reach 1, a 3 by 3 square at each pixel, while width 1 gives reach
    // 0, the pixel alone.
    const int reach = penWidth / 2;
    for (int i = 0; line && i < n; ++i)
        for (int y = line[i].y - reach; y <= line[i].y + reach; ++y)
            for (int x = line[i].x - reach; x <= line[i].x + reach; ++x)
                PaintPixel(w, x, y, grey);
    delete[] line;
}

void FlushPicture(BitmapWindow& w)
{
    // Sends the whole picture to the screen again, from (0,0) to (width-1, height-1).
    w.FlushStore(0, 0, w.width - 1, w.height - 1);
}

void RestorePicture()
{
    SelectLines& s = TheSelectLines();
    BitmapWindow& w = *s.picture;
    // The copy is used only while it matches the store's current size; otherwise the pixels are
    // left as they are.
    if (s.backup && s.backupSize == w.store.size())
        memcpy(w.store.data(), s.backup.get(), s.backupSize);
}

void ShowLines(const LineSet& lines)
{
    SelectLines& s = TheSelectLines();
    BitmapWindow& w = *s.picture;
    // Removes the previous preview before drawing the new one.
    RestorePicture();
    for (int i = 0; i < lines.count; ++i) {
        const IntPoint& c = lines.centres[i];
        // Each line runs from centre + (dx,dy) to centre - (dx,dy). Example: centre (50,40) with
        // dx -50 and dy 0 gives (0,40) to (100,40).
        InvertLine(w, c.x + lines.dx, c.y + lines.dy, c.x - lines.dx, c.y - lines.dy);
    }
    const IntPoint& first = lines.centres[0];
    const IntPoint& last = lines.centres[lines.count - 1];
    // The centre line is painted white 3 pixels wide, then black 1 pixel wide over it, so it shows
    // as a black line edged in white.
    PaintLine(w, first.x, first.y, last.x, last.y, 3, 255);
    PaintLine(w, first.x, first.y, last.x, last.y, 1, 0);
    FlushPicture(w);
}

// Reads into a local set, then checks only the four outer ends: both ends of the first line and
// both ends of the last.
bool AcceptLines(ThisDialogBox& box)
{
    SelectLines& s = TheSelectLines();
    LineSet lines;
    if (!ReadLines(box, lines))
        return false;
    const IntPoint& first = lines.centres[0];
    const IntPoint& last = lines.centres[lines.count - 1];
    if (!InPicture(first.x + lines.dx, first.y + lines.dy) ||
        !InPicture(first.x - lines.dx, first.y - lines.dy) ||
        !InPicture(last.x + lines.dx, last.y + lines.dy) ||
        !InPicture(last.x - lines.dx, last.y - lines.dy)) {
        RefuseValue(box, kInvalidPoints,
                    "Invalid Endpoints of the Line(s)\nValid Range:   X [0,%d],  Y [0,%d]",
                    s.width - 1, s.height - 1);
        return false;
    }
    // The centres are moved into the accepted set, and the local pointer is nulled so that the
    // local destructor does not free them.
    LineSet& a = s.accepted;
    delete[] a.centres;
    a.centres = lines.centres;
    lines.centres = nullptr;
    a.count = lines.count;
    a.x1 = lines.x1, a.y1 = lines.y1, a.x2 = lines.x2, a.y2 = lines.y2;
    a.dx = lines.dx, a.dy = lines.dy, a.separation = lines.separation;
    return true;
}

void SelectLinesButtonCallback(ThisDialogBox& box, int clientId)
{
    // Show reads and previews the lines without closing the dialog. The local set frees its
    // centres when it goes out of scope.
    if (clientId == BUTTON_SHOW) {
        LineSet lines;
        if (ReadLines(box, lines))
            ShowLines(lines);
        return;
    }
    OkOrCancel(box, clientId, TheSelectLines().result, AcceptLines);
}

} // namespace

int ARTDialog(wxWindow* parent, int* size, double* relaxation, int* relaxationFixedUpTo,
              int* iterations, double* minimumCorrection, double* minimumIterationError,
              int* smoothingSize, double* selectiveSmoothing, int* limitCorrection,
              double* lowerLimit, double* upperLimit, int* zeroCorrection, double* weighting,
              int* precalculated, const char** precalculatedFile, int sizeEditable)
{
    // If any output pointer is null, 0 is returned and no dialog is shown.
    if (!size || !relaxation || !relaxationFixedUpTo || !iterations || !minimumCorrection ||
        !minimumIterationError || !smoothingSize || !selectiveSmoothing || !limitCorrection ||
        !lowerLimit || !upperLimit || !zeroCorrection || !weighting || !precalculated ||
        !precalculatedFile)
        return 0;
    AID& s = TheAID();
    s.result = 0;
    // For the rest of the call, s.size holds the caller's size as the upper bound checked in
    // AcceptArt.
    s.size = *size;
    // The first proposal: the data of the window beside its projections.
    if (!*OwnedText(s.precalculatedFile)) {
        const ChildFrame* frame = dynamic_cast<const ChildFrame*>(parent);
        const char* name = frame ? frame->GetFileName() : nullptr;
        if (name && *name)
            s.precalculatedFile = ReplaceExtension(name, ".tor");
    }
    s.box = NewParameterDialog(parent, "Algebraic Reconstruction Technique", ArtButtonCallback);
    ThisDialogBox& b = *s.box;
    const char* const g = "%.8g";
    s.sizeText = AddRow(b, true, "Size of Reconstructed 2D-Data", IntText(*size), kArtFieldWidth);
    // When the size may not be edited, the field keeps the caller's size, but AcceptArt still
    // reads and checks it.
    s.sizeText->Enable(sizeEditable != 0);
    s.iterationsText = AddRow(b, false, "Maximum Number of Iterations", IntText(s.iterations),
                              kArtFieldWidth);
    s.relaxationText = AddRow(b, false, "Relaxation Parameter RP",
                              FormattedDouble(g, s.relaxation), kArtFieldWidth);
    s.relaxationFixedText = AddRow(b, false, "RP Adjustment after Iteration Number",
                                   IntText(s.relaxationFixedUpTo), kArtFieldWidth);
    s.minimumCorrectionText = AddRow(b, false, "Minimum Correction (Break off Condition)",
                                     FormattedDouble(g, s.minimumCorrection), kArtFieldWidth);
    s.minimumErrorText = AddRow(b, false, "Minimum Iteration Error (Break off Condition)",
                                FormattedDouble(g, s.minimumIterationError), kArtFieldWidth);
    s.smoothingSizeText = AddRow(b, false, "Size of Smoothing Matrix", IntText(s.smoothingSize),
                                 kArtFieldWidth);
    s.selectiveSmoothingText = AddRow(b, false, "Selective Smoothing Parameter (%)",
                                      FormattedDouble(g, s.selectiveSmoothing), kArtFieldWidth);
    s.weightingText = AddRow(b, false, "Weighting Faktor for Restrictions [0,1]",
                             FormattedDouble(g, s.weighting), kArtFieldWidth);
    b.NewLine();
    s.zeroCheck = b.AddCheckBox("Apply Zero Correction", s.zeroCorrection != 0);
    b.NewLine();
    s.limitCheck = b.AddCheckBox("Apply Limit Correction", s.limitCorrection != 0);
    s.lowerLimitText = AddRow(b, false, kLowerLimitLabel, FormattedDouble(g, s.lowerLimit),
                              kArtFieldWidth);
    s.upperLimitText = AddRow(b, false, kUpperLimitLabel, FormattedDouble(g, s.upperLimit),
                              kArtFieldWidth);
    b.NewLine();
    s.precalculatedCheck = b.AddCheckBox("Initialize with Precalculated Data", s.precalculated != 0);
    s.browseButton = b.AddButton("Browse ...", BUTTON_BROWSE);
    // The file field has an empty label and shows the remembered name.
    s.fileText = AddRow(b, false, "", "", kArtFieldWidth);
    SetPathField(s.fileText, OwnedText(s.precalculatedFile));
    // The handlers are bound after all items exist, because each click calls EnableArtItems, which
    // uses them.
    BindArtCheck(s.zeroCheck, &AID::zeroCorrection);
    BindArtCheck(s.limitCheck, &AID::limitCorrection);
    BindArtCheck(s.precalculatedCheck, &AID::precalculated);
    EnableArtItems();
    b.AddOkCancel();
    const std::string title = WindowTitle(parent);
    RunParameterDialog(s.box);
    s.sizeText = s.iterationsText = s.relaxationText = s.relaxationFixedText = nullptr;
    s.minimumCorrectionText = s.minimumErrorText = s.smoothingSizeText = nullptr;
    s.selectiveSmoothingText = s.lowerLimitText = s.upperLimitText = s.weightingText = nullptr;
    s.fileText = nullptr;
    s.limitCheck = s.zeroCheck = s.precalculatedCheck = nullptr;
    s.browseButton = nullptr;
    // On Cancel the caller's values are left as they were. Flags changed by clicks and a browsed
    // file name stay in the state.
    if (!s.result)
        return 0;
    *size = s.size;
    *relaxation = s.relaxation;
    *relaxationFixedUpTo = s.relaxationFixedUpTo;
    *iterations = s.iterations;
    *minimumCorrection = s.minimumCorrection;
    *minimumIterationError = s.minimumIterationError;
    *smoothingSize = s.smoothingSize;
    *selectiveSmoothing = s.selectiveSmoothing;
    *limitCorrection = s.limitCorrection;
    *lowerLimit = s.lowerLimit;
    *upperLimit = s.upperLimit;
    *zeroCorrection = s.zeroCorrection;
    *weighting = s.weighting;
    *precalculated = s.precalculated;
    *precalculatedFile = OwnedText(s.precalculatedFile);
    // Reached only after OK. *precalculatedFile points into the state's own text, which a later
    // ART dialog may replace.
    ProtocolArt(title.c_str(), s);
    return 1;
}

// Same pattern as ARTDialog, for three values and without a browse button.
int ConvolutionDialog(wxWindow* parent, int* size, double* hanning, int* lengthUnit,
                      int sizeEditable)
{
    if (!size || !hanning || !lengthUnit)
        return 0;
    Convolution& s = TheConvolution();
    s.result = 0;
    s.size = *size;
    s.box = NewParameterDialog(parent, "Convolution", ConvolutionButtonCallback);
    ThisDialogBox& b = *s.box;
    s.sizeText = AddRow(b, true, "Size of Reconstructed 2D-Data", IntText(*size),
                        kConvolutionFieldWidth);
    s.sizeText->Enable(sizeEditable != 0);
    s.hanningText = AddRow(b, false, "Parameter for Hanning Window",
                           FormattedDouble("%.8g", s.hanning), kConvolutionFieldWidth);
    s.lengthUnitText = AddRow(b, false, "Length Unit for Reconstruction", IntText(s.lengthUnit),
                              kConvolutionFieldWidth);
    b.AddOkCancel();
    const std::string title = WindowTitle(parent);
    RunParameterDialog(s.box);
    s.sizeText = s.hanningText = s.lengthUnitText = nullptr;
    if (!s.result)
        return 0;
    *size = s.size;
    *hanning = s.hanning;
    *lengthUnit = s.lengthUnit;
    // The protocol entry is written only after OK.
    ProtocolPrintf("\n\"%s\"  Convolution\n  Size %dx%d,  Hanning Parameter %g,  Length Unit %d.",
                   title.c_str(), s.size, s.size, s.hanning, s.lengthUnit);
    return 1;
}

int MakeProjectionDialog(wxWindow* parent, int* size, int* count, double** angles)
{
    // *angles is cleared first, even when another pointer is null.
    if (angles)
        *angles = nullptr;
    if (!size || !count || !angles)
        return 0;
    MakeProjection& s = TheMakeProjection();
    s.result = 0;
    s.size = *size;
    // No array from an earlier call is held here: each call either hands its array over or frees
    // it.
    s.angles = nullptr;
    s.box = NewParameterDialog(parent, "Make Projection", MakeProjectionButtonCallback);
    s.sizeText = AddRow(*s.box, true, "Size of Reconstructed 1D-Data", IntText(*size), 280);
    s.countText = AddRow(*s.box, false, "Number of Projections", IntText(s.count), 280);
    s.box->AddOkCancel();
    const std::string title = WindowTitle(parent);
    RunParameterDialog(s.box);
    s.sizeText = s.countText = nullptr;
    // On Cancel any array made by an accept is freed, and the caller gets nothing.
    if (!s.result) {
        delete[] s.angles;
        s.angles = nullptr;
        return 0;
    }
    *size = s.size;
    *count = s.count;
    *angles = s.angles;
    // Ownership passes to the caller, who frees it with delete[]. The state forgets the array so
    // it is not freed here.
    s.angles = nullptr;
    ProtocolPrintf("\n\"%s\"\n  Calculation of %d projections of length %d", title.c_str(),
                   s.count, s.size);
    return 1;
}

int SelectLinesDialog(wxWindow* parent, BitmapCanvas* canvas, int width, int height,
                      IntPoint** centres, int* count, int* dx, int* dy, int several)
{
    // Returns 0 without touching *centres when any output pointer is null.
    if (!centres || !count || !dx || !dy)
        return 0;
    *centres = nullptr;
    SelectLines& s = TheSelectLines();
    s.result = 0;
    s.width = width;
    s.height = height;
    // With no canvas there are no pixels to back up, so the error box below is shown.
    s.picture = canvas ? canvas->window : nullptr;
    // The preview is undone from a copy of the picture's pixels.
    s.backupSize = s.picture ? s.picture->store.size() : 0;
    s.backup.reset(s.backupSize ? new (std::nothrow) unsigned char[s.backupSize] : nullptr);
    if (!s.backup) {
        ThisMessageBox(parent, "Bitmap could not be Created", "Internal Bitmap Error", MSG_ERROR);
        s.picture = nullptr;
        return 0;
    }
    memcpy(s.backup.get(), s.picture->store.data(), s.backupSize);

    // Example: width 101 and height 81 give a = 50 and b = 40. The first line is centred at
    // (50,40) with dx -50, running from (0,40) to (100,40).
    const int a = (width - 1) / 2, b = (height - 1) / 2;
    const int initial[LINE_FIELD_COUNT] = {a, b, a, b, -a, 0, 0};
    s.box = NewParameterDialog(parent, "Select Line(s)", SelectLinesButtonCallback);
    ThisDialogBox& d = *s.box;
    for (wxTextCtrl*& field : s.fields)
        field = nullptr;
    auto addField = [&](LineField f) {
        s.fields[f] = d.AddText(kLineLabels[f], IntText(initial[f]).c_str(), 100);
    };
    d.AddMessage("Starting Point of Center Line");
    addField(FIELD_X1);
    addField(FIELD_Y1);
    if (several) {
        d.NewLine();
        d.AddMessage("Ending Point of Center Line");
        addField(FIELD_X2);
        addField(FIELD_Y2);
    }
    d.NewLine();
    d.AddMessage("Coordinate of Starting Point");
    d.NewLine();
    d.AddMessage("Relative to Line Center");
    addField(FIELD_DX);
    addField(FIELD_DY);
    if (several) {
        d.NewLine();
        addField(FIELD_SEPARATION);
    }
    d.NewLine();
    // The three buttons share the content width less four 5-pixel gaps, and each is at least 80
    // pixels wide.
    int buttonWidth = (d.ContentWidth() - 4 * 5) / 3;
    if (buttonWidth < 80)
        buttonWidth = 80;
    d.AddButton("OK", DIALOG_OK, buttonWidth);
    d.AddButton("Cancel", DIALOG_CANCEL, buttonWidth);
    d.AddButton("Show", BUTTON_SHOW, buttonWidth);
    // Return presses Show, so typing values and pressing Return previews them.
    ReturnPressesButton(d, BUTTON_SHOW);

    // The line of the first values, before the dialog shows.
    InvertLine(*s.picture, 0, b, 2 * a, b);
    FlushPicture(*s.picture);

    const std::string title = WindowTitle(parent);
    RunParameterDialog(s.box);
    for (wxTextCtrl*& field : s.fields)
        field = nullptr;
    // The backup is freed and the picture released once the dialog has run.
    s.backup.reset();
    s.picture = nullptr;
    if (!s.result)
        return 0;
    // The accepted centres are moved to the caller, who frees them with delete[]; the state keeps
    // no ownership.
    LineSet& l = s.accepted;
    *centres = l.centres;
    l.centres = nullptr;
    *count = l.count;
    *dx = l.dx;
    *dy = l.dy;
    const IntPoint& first = (*centres)[0];
    const IntPoint& last = (*centres)[*count - 1];
    // The centre line is reported from the first centre to the last, together with the offsets and
    // the separation.
    ProtocolPrintf("\n\"%s\"\n  Projection Line Coordinates\n  Centerline (%d,%d) -> (%d,%d),  "
                   "dx = %d,  dy = %d,  Separation = %d",
                   title.c_str(), first.x, first.y, last.x, last.y, l.dx, l.dy, l.separation);
    return 1;
}

bool ARTStartField(wxWindow* parent, int precalculated, const char* file, int size,
                   DoubleField* start)
{
    // Starts empty, so a field from an earlier use never carries over.
    start->Clear();
    if (precalculated) {
        int width = 0, height = 0;
        const char* name = file ? file : "";
        // The file is loaded only when its header reports exactly size by size. Example: for size
        // 255, a 255 by 127 file is not loaded.
        if (*name && DoubleField::ReadInfo(name, &width, &height) && width == size &&
            height == size) {
            NewString path;
            // Load receives a writable copy of the name.
            path = StrDupReserve(name, 0);
            char* loadName = path.data;
            start->Load(loadName, nullptr);
        }
        // A missing, unreadable or wrongly sized file asks the user. "No" returns false; "Yes"
        // clears the field and carries on without it.
        if (start->IsEmpty() || start->width != size || start->height != size) {
            if (ThisMessageBox(parent,
                               "The Precalculated File to Use is not Valid. Should the "
                               "Calculation Proceed Without a Precalculated File?",
                               "ART Input Error", MSG_YESNO) != ANSWER_YES)
                return false;
            start->Clear();
        }
    }
    // Without usable precalculated data, a fresh size by size field is created as the start.
    if (start->IsEmpty())
        start->Create(size, size, true);
    return true;
}
