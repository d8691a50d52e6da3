// The Abel inversions of a projection window: f-interpolation, Fourier
// method, Backus-Gilbert, the comparison of the first two over their
// parameters, the radial convolution and radial ART of a set of copies of
// the symmetrised profile, and the radial 2D data.  Each works on the
// samples from the left marker to the centre marker and opens its results
// in new windows; the frame's work array stays empty.
#include "oned/multiline.h"
#include "oned/projection.h"

#include "app/app.h"
#include "app/inactive.h"
#include "app/roles.h"
#include "base/paths.h"
#include "base/preferences.h"
#include "base/progress.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "data/tomodata.h"
#include "dialogs/abeldialogs.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/tomodialogs.h"
#include "processing/oned/abel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

// Numbers the Abel result windows across all runs. A numbered command gives all its windows the
// current value and increments it once afterwards, so the windows of one run share a number.
long theAbelResultCounter = 0;

namespace {

// Caption of every message box here and of the 2D result windows.
const char* const kAbelCaption = "Abel Inversion";
// Passed as both display limits to mean an unbounded range for 2D results.
const double kInfinity = std::numeric_limits<double>::infinity();

// The frame refuses input and closing while a kernel runs.
class DisabledFrame {
public:
    // The frame is re-enabled in the destructor, so a kernel that returns early or throws still
    // leaves it usable. Each command scopes this object to the kernel call alone, so result
    // windows open on an enabled frame.
    explicit DisabledFrame(ChildFrame& frame) : frame(frame) { frame.SetEnabled(false); }
    ~DisabledFrame() { frame.SetEnabled(true); }
    DisabledFrame(const DisabledFrame&) = delete;
    DisabledFrame& operator=(const DisabledFrame&) = delete;

private:
    ChildFrame& frame;
};

// A progress window for a kernel, which reports through it and closes it;
// one that a kernel left open goes with this object.
class KernelProgress {
public:
    // Opens a progress window in PROGRESS_CHECK mode with a range of the given number of lines,
    // and keeps the handle the kernel reports through.
    KernelProgress(const char* title, int lines)
    {
        Progress(&handle, title, PROGRESS_CHECK, 0, lines, "", "", "", "", "", "");
    }
    ~KernelProgress()
    {
        // A null handle means the window is already closed, so finishing is skipped.
        if (handle)
            Progress(&handle, "", PROGRESS_FINISH, 100, 0);
    }
    KernelProgress(const KernelProgress&) = delete;
    KernelProgress& operator=(const KernelProgress&) = delete;

    ProgressFrame* handle = nullptr;
};

// Joins the window's file name without its extension, the suffix, the two-digit counter when
// asked, and the extension. With base "scan", suffix "-fint-Abel-Reconstruction", counter 3 and
// ".abr", it gives "scan-fint-Abel-Reconstruction03.abr"; counters from 100 upward take three
// digits.
std::string ResultName(const ProjectionWindow* window, const char* suffix, bool numbered,
                       const char* extension)
{
    NewString base;
    base = RemoveExtension(window->fileName.data);
    // A null base or suffix counts as empty text.
    std::string name = base.data ? base.data : "";
    name += suffix ? suffix : "";
    if (numbered) {
        char number[32];
        snprintf(number, sizeof number, "%02ld", theAbelResultCounter);
        name += number;
    }
    return name + extension;
}

// Opens a profile result as a new projection window with the given kind, name and colour. An empty
// result gives null and no window, as does a window that ShowOrDiscard does not accept.
ProjectionWindow* NewProfileWindow(ProjectionWindow* window, DoubleArray& result, int kind,
                                   const char* suffix, bool numbered, const char* extension,
                                   wxColour* colour)
{
    if (result.IsEmpty())
        return nullptr;
    // The kind is set on the caller's array before the window is built from it.
    result.kind = kind;
    std::string name = ResultName(window, suffix, numbered, extension);
    auto* made = new ProjectionWindow(result, name.c_str(), colour);
    return ShowOrDiscard(made) ? made : nullptr;
}

// The symmetrised profile l..c: the samples followed by their mirror image.
DoubleArray& Symmetrised(const DoubleArray& data, int l, int c)
{
    return data.MirrorLeft(l, c);
}

} // namespace

// Picks the display range of the comparison field, from its minimum m to 100·m, so m = 0.02 gives
// 0.02..2. A minimum of zero or below, a non-finite minimum, or one whose hundredfold overflows
// leaves the range unbounded.
void AbelComparisonRange(const DoubleField& field, double* low, double* high)
{
    const double m = field.Min();
    *low = -kInfinity;
    *high = kInfinity;
    if (std::isfinite(m) && m > 0 && std::isfinite(100 * m)) {
        *low = m;
        *high = 100 * m;
    }
}

// ---- Result windows -----------------------------------------------------------------

ProjectionWindow* ProjectionWindow::NewReconstructionWindow(ProjectionWindow* window,
                                                            DoubleArray& result, const char* suffix,
                                                            bool numbered)
{
    // Reconstructions use the default colour and ".abr". Transformations and deviations share
    // ".abl" and the integral kind and differ only in colour.
    return NewProfileWindow(window, result, KIND_ABEL_RECONSTRUCTION, suffix, numbered, ".abr",
                            nullptr);
}

ProjectionWindow* ProjectionWindow::NewTransformationWindow(ProjectionWindow* window,
                                                            DoubleArray& result, const char* suffix,
                                                            bool numbered)
{
    return NewProfileWindow(window, result, KIND_ABEL_INTEGRAL, suffix, numbered, ".abl",
                            theColours[COLOUR_MAGENTA]);
}

ProjectionWindow* ProjectionWindow::NewDeviationWindow(ProjectionWindow* window,
                                                       DoubleArray& result, const char* suffix,
                                                       bool numbered)
{
    return NewProfileWindow(window, result, KIND_ABEL_INTEGRAL, suffix, numbered, ".abl",
                            theColours[COLOUR_DARK_GREEN]);
}

// Shows a reconstructed profile as a radially symmetric 2D field whose centre is the middle
// sample, so 81 samples give ToRadialField(0, 40).
ChildWindow* ProjectionWindow::NewRadial2DWindow(ProjectionWindow* window, DoubleArray& radial,
                                                 const char* suffix, bool numbered)
{
    if (radial.IsEmpty())
        return nullptr;
    DoubleField field(radial.ToRadialField(0, radial.length / 2));
    return New2DResultWindow(window, field, suffix, PALETTE_JET, numbered, -kInfinity,
                             kInfinity);
}

// Opens a 2D field through the DataOfField role with the given palette and display range. The
// extension is the field kind's binary extension, or "bin" when none is known.
ChildWindow* ProjectionWindow::New2DResultWindow(ProjectionWindow* window, DoubleField& field,
                                                 const char* suffix, int palette, bool numbered,
                                                 double low, double high)
{
    if (field.IsEmpty())
        return nullptr;
    const char* extension = ThisFileExtension(field.kind | FILE_BINARY);
    std::string name = ResultName(window, suffix, numbered,
                                  (std::string(".") + (extension ? extension : "bin")).c_str());
    FieldWindowRequest request{field, field.kind, theBuiltinPalettes(palette), name.c_str(),
                               low, high};
    ChildWindow* made = MakeForRole(Role::DataOfField, request, kAbelCaption);
    // Returns null when the role makes no window or ShowOrDiscard refuses it.
    return made && ShowOrDiscard(made) ? made : nullptr;
}

// ---- The input check ---------------------------------------------------------------

int ProjectionWindow::CheckAbelInput()
{
    // Returns 1 when the samples from the left marker to the centre marker may be inverted, and 0
    // otherwise. Missing data or markers outside the array or in the wrong order are refused
    // without a message.
    if (!canvas || data.IsEmpty())
        return 0;
    const int l = canvas->markerLeft, c = canvas->markerCentre;
    if (l < 0 || l > c || c >= data.length)
        return 0;
    // As the messages below show, −4 means the boundary is not zero, −2 not symmetric and −3 too
    // few samples; any other value passes.
    const int check = CheckAbelData(data.items, data.length, l, c);
    const bool strict = PreferenceChecked(PREF_ABEL_STRICT);
    // A symmetry failure blocks the inversion only under the strict preference; otherwise it
    // passes silently.
    if (check == -2 && !strict)
        return 1;
    switch (check) {
    case -4:
        ThisMessageBox(frame, "Boundary of Integral Data must be 0", kAbelCaption, MSG_ERROR);
        return 0;
    case -2:
        ThisMessageBox(frame, "Abel Integral Data must be Radially Symmetric", kAbelCaption,
                       MSG_ERROR);
        return 0;
    case -3:
        // Too few samples only warns, and the answer Yes lets the command go on.
        return ThisMessageBox(frame,
                              "Number of Integral Data Elements is Dangerously Low - Result not "
                              "Reliable.\nAt Least 40 Elements are Recommended. Continue Anyway?",
                              kAbelCaption, MSG_YESNO) == ANSWER_YES
                   ? 1
                   : 0;
    default:
        return 1;
    }
}

// ---- The commands ------------------------------------------------------------------

void ProjectionFrame::AbelCommand(int id, int l, int c)
{
    ProjectionWindow* w = Projection();
    if (!w || !w->canvas || w->data.IsEmpty())
        return;
    // Id 7600 (radial 2D) runs before the kind and input checks, so it takes any 1D data. Every
    // other id needs Abel integral data that passes CheckAbelInput.
    if (id == 7600) {
        Radial2D(l, c);
        return;
    }
    if (w->data.kind != KIND_ABEL_INTEGRAL || !w->CheckAbelInput())
        return;
    switch (id) {
    case 7210:
        FInterpolation(l, c);
        break;
    case 7220:
        Fourier(l, c);
        break;
    case 7230:
        BackusGilbert(l, c);
        break;
    case 7300:
        Analysis(l, c);
        break;
    case 7400:
        RadialConvolution(l, c);
        break;
    case 7500:
        RadialART(l, c);
        break;
    default:
        break;
    }
}

void ProjectionFrame::FInterpolation(int l, int c)
{
    ProjectionWindow* w = Projection();
    // The spline range defaults to 0..c−l, the number of intervals between the markers, so l = 10
    // and c = 50 give 0..40.
    int low = 0, high = c - l, showIntegral = 0, showDeviation = 0, show2D = 0;
    if (!AbelFInterpolationDialog(this, &low, &high, &showIntegral, &showDeviation, &show2D,
                                  nullptr, nullptr))
        return;
    DoubleArray integral, deviation, reconstruction;
    {
        // The block ends before any result window opens, so the frame is enabled again by then.
        DisabledFrame disabled(*this);
        BeginCommandBusyCursor();
        // count, chi and curvature receive the kernel's fit figures, which this command does not
        // show.
        int count = 0;
        double chi = 0, curvature = 0;
        reconstruction = w->data.AbelFInterpolation(l, c, low, high, nullptr, integral, deviation,
                                                    &count, &chi, &curvature);
    }
    // An empty reconstruction means no result: nothing opens and the counter stays.
    if (reconstruction.IsEmpty())
        return;
    if (showIntegral)
        ProjectionWindow::NewTransformationWindow(w, integral, "-fint-Abel-Transformation", true);
    if (showDeviation)
        ProjectionWindow::NewDeviationWindow(w, deviation, "-fint-Abel-Deviation", true);
    if (show2D)
        ProjectionWindow::NewRadial2DWindow(w, reconstruction, "-fint-Abel-2D-Data", true);
    // The reconstruction opens last, after the optional windows, and all of them share the counter
    // value that is incremented below.
    ProjectionWindow::NewReconstructionWindow(w, reconstruction, "-fint-Abel-Reconstruction",
                                              true);
    ++theAbelResultCounter;
}

void ProjectionFrame::Fourier(int l, int c)
{
    ProjectionWindow* w = Projection();
    int minimum = 0, maximum = 0, search = 0, showIntegral = 0, showDeviation = 0, show2D = 0;
    if (!AbelFourierDialog(this, &minimum, &maximum, &search, &showIntegral, &showDeviation,
                           &show2D, nullptr, nullptr))
        return;
    // The dialog knows no coordinates here: more orders than the profile
    // has independent samples are refused with the dialog's message.
    const std::string refusal = AbelFourierOrdersCheck(l, c, minimum, maximum);
    if (!refusal.empty()) {
        ThisMessageBox(this, refusal.c_str(), kAbelCaption, MSG_ERROR);
        return;
    }
    DoubleArray integral, deviation, reconstruction;
    // The best orders and chi are printed to the protocol only when the order search was asked
    // for.
    int bestMinimum = 0, bestMaximum = 0;
    double bestChi = 0;
    {
        DisabledFrame disabled(*this);
        BeginCommandBusyCursor();
        double curvature = 0;
        reconstruction = w->data.AbelFourier(l, c, minimum, maximum, search != 0, nullptr,
                                             integral, deviation, &bestMinimum, &bestMaximum,
                                             &bestChi, &curvature);
    }
    if (reconstruction.IsEmpty())
        return;
    if (search)
        ProtocolPrintf("\n  Best Minimum Order of Model Function: %2d\n  Best Maximum Order of "
                       "Model Function: %2d\n  Best chi found: %g\n",
                       bestMinimum, bestMaximum, bestChi);
    if (showIntegral)
        ProjectionWindow::NewTransformationWindow(w, integral, "-four-Abel-Transformation", true);
    if (showDeviation)
        ProjectionWindow::NewDeviationWindow(w, deviation, "-four-Abel-Deviation", true);
    if (show2D)
        ProjectionWindow::NewRadial2DWindow(w, reconstruction, "-four-Abel-2D-Data", true);
    ProjectionWindow::NewReconstructionWindow(w, reconstruction, "-four-Abel-Reconstruction",
                                              true);
    ++theAbelResultCounter;
}

void ProjectionFrame::BackusGilbert(int l, int c)
{
    ProjectionWindow* w = Projection();
    double tradeoff = 0;
    int showIntegral = 0, showDeviation = 0, show2D = 0, constantError = 0;
    if (!AbelBackusGilbertDialog(this, &tradeoff, &showIntegral, &showDeviation, &show2D,
                                 &constantError, nullptr, nullptr))
        return;
    DoubleArray reconstruction;
    {
        DisabledFrame disabled(*this);
        // The progress range has three lines.
        KernelProgress progress("Abel Inversion - Backus Gilbert Method", 3);
        reconstruction =
            w->data.AbelBackusGilbert(l, c, tradeoff, constantError != 0, &progress.handle);
    }
    // The kernel gives the reconstruction alone: its integral is the
    // re-projection of the 2D distribution it stands for.
    if (reconstruction.IsOk() && (showIntegral || showDeviation || show2D)) {
        DoubleField field(reconstruction.ToRadialField(0, reconstruction.length / 2));
        if (showIntegral || showDeviation) {
            // Summing the columns of the radial field gives its projection, the Abel integral of
            // the reconstruction.
            DoubleArray integral(field.ColumnSums());
            DoubleArray deviation;
            if (showDeviation) {
                // The deviation is the symmetrised input minus that projection. When Subtract
                // fails the array is cleared, so NewDeviationWindow opens nothing.
                deviation = Symmetrised(w->data, l, c);
                if (!deviation.Subtract(integral))
                    deviation.Clear();
            }
            if (showIntegral)
                ProjectionWindow::NewTransformationWindow(w, integral,
                                                          "-Backus-Abel-Transformation", true);
            if (showDeviation)
                ProjectionWindow::NewDeviationWindow(w, deviation, "-Backus-Abel-Deviation", true);
        }
        if (show2D)
            ProjectionWindow::New2DResultWindow(w, field, "-Backus-Abel-2D-Data", PALETTE_JET,
                                                true, -kInfinity, kInfinity);
    }
    // After a failed kernel the empty reconstruction makes NewProfileWindow return null, so no
    // window opens.
    ProjectionWindow::NewReconstructionWindow(w, reconstruction, "-Backus-Abel-Reconstruction",
                                              true);
}

void ProjectionFrame::Analysis(int l, int c)
{
    ProjectionWindow* w = Projection();
    // More orders than independent samples leave the Fourier fit
    // underdetermined.
    const int maxOrder = std::min(40, c - l + 1);
    // maxCount, c − l, bounds the spline count. l = 10 and c = 50 give maxCount 40 and maxOrder
    // min(40, 41) = 40, while c − l = 20 gives 20 and 21.
    const int maxCount = c - l;
    double polynoms = maxCount, order = maxOrder;
    // The spline count is asked within 2..maxCount and the order within 1..maxOrder, both starting
    // at their maxima.
    if (!TwoValuesDialog(this, &polynoms, &order, 2, maxCount, 1, maxOrder,
                         "f-Interpolation:  Number of Cubic Splines",
                         "Fourier Method: Maximum Order of Function", "Abel Analysis"))
        return;
    // An answer of −DBL_MAX or DBL_MAX from the dialog is taken as the lower or upper bound of
    // that value's range.
    if (order == -DBL_MAX)
        order = 1;
    else if (order == DBL_MAX)
        order = maxOrder;
    if (polynoms == -DBL_MAX)
        polynoms = 2;
    else if (polynoms == DBL_MAX)
        polynoms = maxCount;
    DoubleField fourierAll, fintAll, comparison;
    DoubleArray fourierChi, fintChi, fourierCurvature, fintCurvature, fourierChange, fintChange;
    {
        DisabledFrame disabled(*this);
        KernelProgress progress("Abel Inversion Analysis", 2);
        // One kernel call fills all nine outputs, which open below as one graph of six curves and
        // three 2D windows.
        w->data.AbelAnalysis(l, c, int(order), int(polynoms), fourierAll, fintAll, fourierChi,
                             fintChi, fourierCurvature, fintCurvature, fourierChange, fintChange,
                             comparison, &progress.handle);
    }
    // The busy cursor starts only after the kernel has returned.
    BeginCommandBusyCursor();

    NewString base;
    base = RemoveExtension(w->fileName.data);
    const std::string stem = base.data ? base.data : "";
    // The six curves share one multi-line graph named after the input. A graph that fails IsOk is
    // discarded, and the 2D windows still open.
    auto* graph = new MultiLineWindow();
    if (graph->IsOk()) {
        graph->SetName((stem + "-Abel-Inversion-Analysis.asc").c_str(), false);
        // Each Curve refers to one of the kernel's arrays and pairs it with the suffix of its line
        // name.
        struct Curve {
            DoubleArray& values;
            const char* suffix;
        };
        const Curve curves[] = {
            {fourierChange, "-four-Deviations.dat"}, {fintChange, "-fint-Deviations.dat"},
            {fourierChi, "-four-Chi.dat"},           {fintChi, "-fint-Chi.Dat"},
            {fourierCurvature, "-four-Curvature.dat"}, {fintCurvature, "-fint-Curvature.dat"},
        };
        for (const Curve& curve : curves)
            graph->AddLine(curve.values, (stem + curve.suffix).c_str());
        graph->Show(true);
    } else {
        DiscardWindow(graph);
    }

    // The comparison field uses the spectrum palette and the range from AbelComparisonRange; both
    // sets of inversions are shown unbounded.
    double low = 0, high = 0;
    AbelComparisonRange(comparison, &low, &high);
    ProjectionWindow::New2DResultWindow(w, comparison, "-fint-four-Deviations", PALETTE_SPECTRUM,
                                        true, low, high);
    ProjectionWindow::New2DResultWindow(w, fourierAll, "-four-AllAbelInversions", PALETTE_JET,
                                        true, -kInfinity, kInfinity);
    ProjectionWindow::New2DResultWindow(w, fintAll, "-fint-AllAbelInversions", PALETTE_JET, true,
                                        -kInfinity, kInfinity);
    ++theAbelResultCounter;
}

void ProjectionFrame::RadialConvolution(int l, int c)
{
    ProjectionWindow* w = Projection();
    int count = 0, showIntegral = 0, showDeviation = 0, show2D = 0;
    if (!AbelProjectionsDialog(this, &count, &showIntegral, &showDeviation, &show2D, nullptr,
                               nullptr))
        return;
    // The reconstruction size defaults to 2·(c − l) + 1, so l = 10 and c = 50 give 81. Cancelling
    // either dialog stops the command.
    int size = 2 * (c - l) + 1, lengthUnit = 0;
    double hanning = 0;
    if (!ConvolutionDialog(this, &size, &hanning, &lengthUnit, 0))
        return;
    TomoData set;
    // The symmetrised profile becomes a set of count projections, which is the input of the 2D
    // convolution.
    RadialProjectionSet(DoubleArray(Symmetrised(w->data, l, c)), count, set);
    DoubleField field;
    {
        DisabledFrame disabled(*this);
        KernelProgress progress("Convolution - Radially Symmetric Data", 3);
        field = set.ConvolutionReconstruction(size, hanning, lengthUnit, &progress.handle);
    }
    BeginCommandBusyCursor();
    RadialResults(field, "Convolution", l, c, showIntegral, showDeviation, show2D);
}

void ProjectionFrame::RadialART(int l, int c)
{
    ProjectionWindow* w = Projection();
    int count = 0, showIntegral = 0, showDeviation = 0, show2D = 0;
    if (!AbelProjectionsDialog(this, &count, &showIntegral, &showDeviation, &show2D, nullptr,
                               nullptr))
        return;
    // The size default is the same as for the convolution.
    int size = 2 * (c - l) + 1, adjustment = 0, iterations = 0, smoothingSize = 0, limit = 0;
    int zeroCorrection = 0, precalculated = 0;
    double relaxation = 0, minimumCorrection = 0, minimumError = 0, smoothing = 0;
    double lowerLimit = 0, upperLimit = 0, weighting = 0;
    const char* precalculatedFile = nullptr;
    if (!ARTDialog(this, &size, &relaxation, &adjustment, &iterations, &minimumCorrection,
                   &minimumError, &smoothingSize, &smoothing, &limit, &lowerLimit, &upperLimit,
                   &zeroCorrection, &weighting, &precalculated, &precalculatedFile, 0))
        return;
    DoubleField start;
    // ARTStartField fills start according to the precalculated choice and file. When it fails, the
    // command stops before any projection set is built.
    if (!ARTStartField(this, precalculated, precalculatedFile, size, &start))
        return;
    TomoData set;
    RadialProjectionSet(DoubleArray(Symmetrised(w->data, l, c)), count, set);
    DoubleField field;
    {
        DisabledFrame disabled(*this);
        // The ART progress range has six lines.
        KernelProgress progress("ART - Radially Symmetric Data", 6);
        field = set.ARTReconstruction(size, relaxation, adjustment, iterations, minimumCorrection,
                                      minimumError, smoothingSize, smoothing, limit, lowerLimit,
                                      upperLimit, zeroCorrection, weighting, start,
                                      &progress.handle);
    }
    BeginCommandBusyCursor();
    RadialResults(field, "ART", l, c, showIntegral, showDeviation, show2D);
}

// Shared ending of both radial reconstructions. The middle row of the 2D field becomes the profile
// (row 40 of a field 81 high), and the 2D, deviation, transformation and reconstruction windows
// open in that order.
void ProjectionFrame::RadialResults(DoubleField& field, const char* method, int l, int c,
                                    int showIntegral, int showDeviation, int show2D)
{
    ProjectionWindow* w = Projection();
    const std::string prefix = std::string("-") + method + "-Abel-";
    DoubleArray reconstruction;
    // A failed field leaves the reconstruction empty. Every window call below then returns null,
    // while the counter still advances.
    if (field.IsOk())
        reconstruction = field.GetRow(field.height / 2);
    reconstruction.kind = KIND_ABEL_RECONSTRUCTION;
    if (show2D)
        ProjectionWindow::New2DResultWindow(w, field, (prefix + "2D-Data").c_str(), PALETTE_JET,
                                            true, -kInfinity, kInfinity);
    if (reconstruction.IsOk() && (showIntegral || showDeviation)) {
        // As with Backus-Gilbert, the reconstruction is re-projected by summing the columns of its
        // radial field.
        DoubleField radial(reconstruction.ToRadialField(0, reconstruction.length / 2));
        DoubleArray integral(radial.ColumnSums());
        if (showDeviation) {
            DoubleArray deviation(Symmetrised(w->data, l, c));
            // The deviation window opens only when Subtract succeeds.
            if (deviation.Subtract(integral))
                ProjectionWindow::NewDeviationWindow(w, deviation, (prefix + "Deviation").c_str(),
                                                     true);
        }
        if (showIntegral)
            ProjectionWindow::NewTransformationWindow(w, integral,
                                                      (prefix + "Transformation").c_str(), true);
    }
    ProjectionWindow::NewReconstructionWindow(w, reconstruction,
                                              (prefix + "Reconstruction").c_str(), true);
    ++theAbelResultCounter;
}

// Shows the samples between the left and centre markers directly as a radially symmetric 2D field,
// without the Abel checks. The window is unnumbered and has an empty suffix, so its name is the
// input's base plus the field's extension.
void ProjectionFrame::Radial2D(int l, int c)
{
    ProjectionWindow* w = Projection();
    BeginCommandBusyCursor();
    DoubleField field(w->data.ToRadialField(l, c));
    ProjectionWindow::New2DResultWindow(w, field, "", PALETTE_JET, false, -kInfinity, kInfinity);
}
