// The Abel inversions of the projection window end to end: the input
// check, the methods on a known Abel pair, the result windows with their
// names, kinds, colours and palettes, the result counter, the analysis,
// the radial reconstructions and the radial 2D data.
#include "onedwindows.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "imaging/databitmap.h"
#include "oned/multiline.h"
#include "oned/projection.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Titles and labels handed to the dialog script. The first three name the inversion dialogs, the
// next three are the check boxes that SetShows sets, and kSize is the size field of the radial
// dialogs.
const char kFInterpolation[] = "Abel Inversion: f-Interpolation";
const char kFourier[] = "Abel Inversion: Fourier Method";
const char kBackusGilbert[] = "Abel Inversion: Backus-Gilbert Method";
const char kShowIntegral[] = "Show Integral of Reconstructed Data";
const char kShowDeviation[] = "Show Deviation from Input Data";
const char kShow2D[] = "Show Radial Symmetric 2D-Data";
const char kSize[] = "Size of Reconstructed 2D-Data";
// Infinite bounds are what AbelComparisonRange reports when it falls back to the field's own
// range, as the cases of the range test expect.
const double kInf = std::numeric_limits<double>::infinity();

// Path puts input and result files under workFolder, so result names are compared as full paths
// built from the same folder.
class AbelCommandsTest : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }
};

// The line integrals of a uniform disc of value 1 and radius R samples
// about centre: 2 sqrt(R^2 - y^2), 0 outside.
std::vector<double> Disc(int length, int centre, int R)
{
    std::vector<double> v(size_t(length), 0.0);
    for (int i = 0; i < length; ++i) {
        const double y = i - centre;
        // The edge |y| = R gives exactly 0, so with R = c - l the samples l and 2c - l are the
        // zero boundary the input check asks for. For example, length 121, centre 60, R 50: sample
        // 60 is 100, samples 10 and 110 are 0, and sample 70 is 2 sqrt(2400) ≈ 97.98.
        if (std::fabs(y) <= R)
            v[size_t(i)] = 2 * std::sqrt(double(R) * R - y * y);
    }
    return v;
}

// Opens the profile as a projection window of the given kind, activates it and places its markers,
// so the next command sent acts on this window.
ProjectionWindow* Show(const std::vector<double>& v, int kind, const std::string& name, int l,
                       int c)
{
    DoubleArray values = Values(v, kind);
    auto* w = new ProjectionWindow(values, name.c_str(), nullptr);
    EXPECT_TRUE(w->IsOk());
    w->Show(true);
    w->saved = 1;
    EXPECT_TRUE(ActivateFrame(w->frame));
    w->canvas->SetCentre(c);
    w->canvas->SetLeft(l);
    // The markers are read back from the canvas, so a marker the canvas moves or refuses fails
    // here, at the setup, rather than later inside an inversion.
    EXPECT_EQ(l, w->canvas->markerLeft);
    EXPECT_EQ(c, w->canvas->markerCentre);
    return w;
}

void SetStrict(bool on)
{
    // The preference command is sent only when the menu's check differs from the wanted state, so
    // calling SetStrict twice with the same value keeps that state.
    if (theMainWindow->menuBar->IsChecked(PREF_ABEL_STRICT) != on)
        SendCommand(PREF_ABEL_STRICT);
}

void SetShows(DialogDriver& d, bool integral, bool deviation, bool twoD)
{
    d.SetCheck(kShowIntegral, 0, integral);
    d.SetCheck(kShowDeviation, 0, deviation);
    d.SetCheck(kShow2D, 0, twoD);
}

// The windows made since frames were counted, in the order they came.
std::vector<ChildWindow*> NewWindows(size_t before)
{
    std::vector<ChildWindow*> made;
    // Relies on new frames being appended after the counted ones, so indices from the old count
    // give the new windows in the order they opened.
    for (size_t i = before; i < ChildFrames().size(); ++i)
        made.push_back(ChildFrames()[i]->window);
    return made;
}

std::string NameOf(const ChildWindow* w)
{
    // A null window or a null name gives an empty string, so a wrong result fails the name
    // comparison instead of crashing.
    return w && w->fileName.data ? w->fileName.data : "";
}

bool SamePalette(const DataBitmapWindow* w, int palette)
{
    // Compares the window's palette byte for byte with a built-in one over PALETTE_SIZE bytes; a
    // null window (a failed cast) gives false.
    return w && std::memcmp(w->palette, theBuiltinPalettes(palette), PALETTE_SIZE) == 0;
}

} // namespace

// A known Abel pair: the disc's integrals give 1 inside the disc; the
// windows come in their order with names, kinds, colours and the counter.
TEST_F(AbelCommandsTest, DiscIsInvertedByTheThreeMethodsWithNumberedResults)
{
    // Run executes the body inside the GUI fixture; an ASSERT that fails returns from this lambda
    // only.
    Run([this] {
        SetStrict(true);
        // R = 50 makes the disc reach zero exactly at l = 10 and at 2c - l = 110 of the 121
        // samples, so the strict input check shows no box.
        const int l = 10, c = 60, R = c - l;
        ProjectionWindow* w =
            Show(Disc(121, c, R), KIND_ABEL_INTEGRAL, Path("x.abl"), l, c);
        const std::string x = Path("x");

        // f-interpolation with every result window.
        size_t before = FrameCount();
        // The dialog is scripted before the command is sent, so its answers are waiting when it
        // opens. All three shows are on, which gives four result windows.
        ScriptDialog(kFInterpolation, [](DialogDriver& d) {
            d.SetText("Number of Cubic Polynoms", 0, "10");
            SetShows(d, true, true, true);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7210));
        std::vector<ChildWindow*> made = NewWindows(before);
        ASSERT_EQ(4u, made.size());
        // A result name is the input's path without its extension, then the method tag, the kind
        // of result and the two-digit counter, which is 00 for this first run.
        EXPECT_EQ(x + "-fint-Abel-Transformation00.abl", NameOf(made[0]));
        EXPECT_EQ(x + "-fint-Abel-Deviation00.abl", NameOf(made[1]));
        EXPECT_EQ(x + "-fint-Abel-2D-Data00.bin", NameOf(made[2]));
        EXPECT_EQ(x + "-fint-Abel-Reconstruction00.abr", NameOf(made[3]));
        auto* integral = dynamic_cast<ProjectionWindow*>(made[0]);
        auto* deviation = dynamic_cast<ProjectionWindow*>(made[1]);
        auto* field = dynamic_cast<DataBitmapWindow*>(made[2]);
        auto* rec = dynamic_cast<ProjectionWindow*>(made[3]);
        ASSERT_TRUE(integral && deviation && field && rec);
        EXPECT_EQ(KIND_ABEL_INTEGRAL, integral->data.kind);
        EXPECT_EQ(KIND_ABEL_INTEGRAL, deviation->data.kind);
        EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, rec->data.kind);
        EXPECT_EQ(*theColours[COLOUR_MAGENTA], integral->canvas->curveColour);
        EXPECT_EQ(*theColours[COLOUR_DARK_GREEN], deviation->canvas->curveColour);
        EXPECT_EQ(thePens[COLOUR_BLACK]->GetColour(), rec->canvas->curveColour);
        // The reconstruction spans l..2c - l, which is 2R + 1 = 101 samples with the centre at
        // index R. A disc of value 1 should come back near 1 there.
        ASSERT_EQ(2 * R + 1, rec->data.length);
        EXPECT_NEAR(1.0, rec->data.items[R], 0.05);
        EXPECT_EQ(2 * R + 1, integral->data.length);
        EXPECT_EQ(KIND_2D_DATA, field->data.kind);
        EXPECT_EQ(2 * R + 1, field->data.width);
        EXPECT_EQ(2 * R + 1, field->data.height);
        EXPECT_TRUE(SamePalette(field, PALETTE_JET));
        EXPECT_EQ(0, rec->saved);

        // The Fourier method: the next number.
        ASSERT_TRUE(ActivateFrame(w->frame));
        // Counted again after reactivating the input, because the f-interpolation results were
        // opened after it.
        before = FrameCount();
        // The constant model function (order 0) carries the disc.
        ScriptMessageBox(MSG_YESNO, "Error in Abel Inversion", nullptr, ANSWER_YES);
        ScriptDialog(kFourier, [](DialogDriver& d) {
            d.SetText("Minimum Order of Model Function", 0, "0");
            d.SetText("Maximum Order of Model Function", 0, "10");
            SetShows(d, false, false, false);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7220));
        made = NewWindows(before);
        ASSERT_EQ(1u, made.size());
        // A single window, the reconstruction, because every show is off. The counter has moved on
        // to 01.
        EXPECT_EQ(x + "-four-Abel-Reconstruction01.abr", NameOf(made[0]));
        rec = dynamic_cast<ProjectionWindow*>(made[0]);
        ASSERT_TRUE(rec);
        ASSERT_EQ(2 * R + 1, rec->data.length);
        EXPECT_NEAR(1.0, rec->data.items[R], 0.05);
        // Given a fixed minimum and maximum order, the protocol must carry no best-order result.
        EXPECT_EQ(std::string::npos, ProtocolText().find("Best Minimum Order"))
            << "no search, no best orders";

        // Backus-Gilbert twice: the same number, which it does not step.
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(ActivateFrame(w->frame));
            before = FrameCount();
            // run is captured so that the first pass shows only the reconstruction and the second
            // pass all three extra windows.
            ScriptDialog(kBackusGilbert, [run](DialogDriver& d) {
                d.SetText("Tradeoff Parameter [0,1)", 0, "5e-7");
                SetShows(d, run == 1, run == 1, run == 1);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(7230));
            made = NewWindows(before);
            // The reconstruction opens last in both passes, so made.back() picks it whether one or
            // four windows came.
            ASSERT_EQ(run == 1 ? 4u : 1u, made.size());
            rec = dynamic_cast<ProjectionWindow*>(made.back());
            ASSERT_TRUE(rec);
            EXPECT_EQ(x + "-Backus-Abel-Reconstruction02.abr", NameOf(rec));
            ASSERT_EQ(2 * R + 1, rec->data.length);
            // The tolerance here is ten times tighter than for the other two methods.
            EXPECT_NEAR(1.0, rec->data.items[R], 0.005);
        }
        // The derived integral re-projects the reconstruction: the column
        // through the centre crosses 2 R + 1 samples of 1; the deviation is
        // the input's 2 R less that.
        EXPECT_EQ(x + "-Backus-Abel-Transformation02.abl", NameOf(made[0]));
        EXPECT_EQ(x + "-Backus-Abel-Deviation02.abl", NameOf(made[1]));
        EXPECT_EQ(x + "-Backus-Abel-2D-Data02.bin", NameOf(made[2]));
        integral = dynamic_cast<ProjectionWindow*>(made[0]);
        deviation = dynamic_cast<ProjectionWindow*>(made[1]);
        ASSERT_TRUE(integral && deviation);
        ASSERT_EQ(2 * R + 1, integral->data.length);
        ASSERT_EQ(2 * R + 1, deviation->data.length);
        // The tolerance 0.005 R = 0.25 applies to an expected value of 101.
        EXPECT_NEAR(2.0 * R + 1, integral->data.items[R], 0.005 * R);
        // The input at the centre is exactly 2R = 100, so the deviation there is close to -1 and
        // must match input minus integral to rounding.
        EXPECT_NEAR(2.0 * R - integral->data.items[R], deviation->data.items[R], 1e-9);
    });
}

// Whether the input check lets the inversion reach its dialog, and the
// box it shows on the way.
TEST_F(AbelCommandsTest, InputCheckAsksRefusesOrPasses)
{
    // Each case builds a disc of radius c - l and may change one sample (and also its mirror 2c -
    // changed). It names the box expected before the dialog, with the box's kind and the scripted
    // answer.
    struct Case {
        const char* what;
        bool strict;
        int length, l, c;
        int changed;      // a sample set to value (-1: none)
        double value;
        bool mirrored;    // and its mirror sample about the centre
        const char* box;  // text expected (prefix), null for none
        int kind;
        int answer;
        bool reachesDialog;
    };
    const char* const low = "Number of Integral Data Elements is Dangerously Low";
    // 19 samples from l to c raise the low-count question, while 20 pass. In "mirror past the
    // end", 2c - l = 170 lies beyond the 101 samples. In "asymmetric", sample 70 becomes 1 while
    // its mirror 50 stays ≈ 97.98. In "boundary 1", samples 10 and 110 both become 1. -0.0
    // compares equal to 0 and passes.
    const std::vector<Case> cases = {
        {"c - l = 19, answered No", true, 61, 10, 29, -1, 0, false, low, MSG_YESNO, ANSWER_NO, false},
        {"c - l = 19, answered Yes", true, 61, 10, 29, -1, 0, false, low, MSG_YESNO, ANSWER_YES, true},
        {"c - l = 20", true, 61, 10, 30, -1, 0, false, nullptr, 0, 0, true},
        {"asymmetric, strict", true, 121, 10, 60, 70, 1.0, false,
         "Abel Integral Data must be Radially Symmetric", MSG_ERROR, ANSWER_OK, false},
        {"asymmetric, not strict, boundary 1, c - l = 19", false, 61, 10, 29, 10, 1.0, false, nullptr, 0, 0,
         true},
        {"boundary 1", true, 121, 10, 60, 10, 1.0, true, "Boundary of Integral Data must be 0", MSG_ERROR,
         ANSWER_OK, false},
        {"boundary -0.0", true, 121, 10, 60, 10, -0.0, true, nullptr, 0, 0, true},
        {"mirror past the end", true, 101, 10, 90, -1, 0, false,
         "Abel Integral Data must be Radially Symmetric", MSG_ERROR, ANSWER_OK, false},
    };
    Run([&] {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            SetStrict(k.strict);
            std::vector<double> v = Disc(k.length, k.c, k.c - k.l);
            if (k.changed >= 0) {
                v[size_t(k.changed)] = k.value;
                if (k.mirrored)
                    v[size_t(2 * k.c - k.changed)] = k.value;
            }
            ProjectionWindow* w = Show(v, KIND_ABEL_INTEGRAL, Path("in.abl"), k.l, k.c);
            // A box is scripted only when one is expected. PendingScriptedBoxes then confirms that
            // the box was shown and consumed, and that no unexpected one was scripted.
            if (k.box)
                ScriptMessageBox(k.kind, "Abel Inversion", nullptr, k.answer);
            bool reached = false;
            // The dialog is cancelled as soon as it is reached, so no case may open a window,
            // which the frame count then checks.
            ScriptDialog(kFInterpolation, [&reached](DialogDriver& d) {
                reached = true;
                d.PressButton(DIALOG_CANCEL);
            });
            const size_t before = FrameCount();
            ASSERT_TRUE(SendCommand(7210));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(k.reachesDialog, reached);
            EXPECT_EQ(before, FrameCount());
            // Drops a dialog answer left unused when the check stopped the command, so it cannot
            // answer the next case.
            ClearDialogScript();
            // The input is closed so that the next case's window is the only profile open.
            w->frame->Close(true);
            Pump();
        }
    });
}

// The maximum order typed as "MAX" is the largest the profile bears:
// 40, or c - l + 1 for fewer samples.  The graph gets six named curves,
// then the three fields open.
TEST_F(AbelCommandsTest, AnalysisTakesMaxAsTheLargestOrderAndShowsItsCurves)
{
    Run([this] {
        SetStrict(true);
        for (int R : {50, 30}) {
            SCOPED_TRACE(R);
            const int l = 10, c = l + R;
            ProjectionWindow* w =
                Show(Disc(2 * c + 1, c, R), KIND_ABEL_INTEGRAL, Path("a.abl"), l, c);
            ScriptDialog("Abel Analysis", [](DialogDriver& d) {
                d.SetText("f-Interpolation:  Number of Cubic Splines", 0, "6");
                d.SetText("Fourier Method: Maximum Order of Function", 0, "MAX");
                d.PressButton(DIALOG_OK);
            });
            const size_t before = FrameCount();
            ASSERT_TRUE(SendCommand(7300));
            std::vector<ChildWindow*> made = NewWindows(before);
            ASSERT_EQ(4u, made.size());
            auto* graph = dynamic_cast<MultiLineWindow*>(made[0]);
            ASSERT_TRUE(graph);
            const std::string a = Path("a");
            EXPECT_EQ(a + "-Abel-Inversion-Analysis.asc", NameOf(graph));
            const std::vector<std::string> names = {
                a + "-four-Deviations.dat", a + "-fint-Deviations.dat", a + "-four-Chi.dat",
                a + "-fint-Chi.Dat",        a + "-four-Curvature.dat", a + "-fint-Curvature.dat"};
            std::vector<std::string> shown;
            // The legends are read in curve order, so the order of the six names is part of the
            // check.
            for (int i = 0; i < graph->count; ++i)
                shown.push_back(graph->curves.items[i].legend->name.data);
            EXPECT_EQ(names, shown);
            // R = 50 gives min(40, 51) = 40 orders, so 41 rows. R = 30 gives 31 orders, so 32
            // rows.
            const int order = std::min(40, R + 1);
            // The counter runs on across the loop: the first pass gets 00 and the second 01.
            const std::string number = R == 50 ? "00" : "01";
            EXPECT_EQ(a + "-fint-four-Deviations" + number + ".bin", NameOf(made[1]));
            EXPECT_EQ(a + "-four-AllAbelInversions" + number + ".bin", NameOf(made[2]));
            EXPECT_EQ(a + "-fint-AllAbelInversions" + number + ".bin", NameOf(made[3]));
            auto* comparison = dynamic_cast<DataBitmapWindow*>(made[1]);
            auto* fourier = dynamic_cast<DataBitmapWindow*>(made[2]);
            ASSERT_TRUE(comparison && fourier);
            EXPECT_EQ(order + 1, fourier->data.height) << "one row per order";
            EXPECT_EQ(2 * R + 1, fourier->data.width);
            EXPECT_TRUE(SamePalette(comparison, PALETTE_SPECTRUM));
            EXPECT_TRUE(SamePalette(fourier, PALETTE_JET));
            EXPECT_TRUE(comparison->displayMin < comparison->displayMax);
            ASSERT_TRUE(ActivateFrame(w->frame));
        }
    });
}

// The comparison field shows from its smallest value m to 100 m; where
// that range is empty or reversed the field's own range stands.
TEST_F(AbelCommandsTest, ComparisonRangeFallsBackToTheFieldsOwnRange)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        double low, high;
    };
    const double nan = std::nan("");
    // The -inf entries are skipped as minima. A minimum of 2 gives 2..200. A minimum of 0 gives
    // the empty range 0..0, and -1 gives the reversed range -1..-100, so both fall back. With no
    // valid value there is no minimum at all.
    const std::vector<Case> cases = {
        {"positive minimum", {2, 5, -kInf, 9}, 2, 200},
        {"zero minimum", {0, 5, -kInf, 9}, -kInf, kInf},
        {"negative minimum", {-1, 5, 3, 9}, -kInf, kInf},
        {"no valid value", {nan, -kInf, nan, -kInf}, -kInf, kInf},
    };
    Run([&] {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            DoubleField field(2, 2, false);
            // Values fill the 2 by 2 field row by row: index i goes to row i / 2 and column i % 2.
            for (int i = 0; i < 4; ++i)
                field.rows[i / 2][i % 2] = k.values[size_t(i)];
            double low = 0, high = 0;
            AbelComparisonRange(field, &low, &high);
            EXPECT_EQ(k.low, low);
            EXPECT_EQ(k.high, high);
        }
        // The 2D-data window of a field shows an empty, reversed or
        // unnumbered range over the field's own range.
        ProjectionWindow* w =
            Show(Disc(121, 60, 50), KIND_ABEL_INTEGRAL, Path("f.abl"), 10, 60);
        for (std::pair<double, double> range :
             {std::make_pair(0.0, 0.0), std::make_pair(-1.0, -100.0), std::make_pair(nan, nan),
              std::make_pair(-kInf, kInf), std::make_pair(1.0, 3.0)}) {
            DoubleField field(3, 1, false);
            field.rows[0][0] = 0;
            field.rows[0][1] = 2;
            field.rows[0][2] = 5;
            auto* made = dynamic_cast<DataBitmapWindow*>(ProjectionWindow::New2DResultWindow(
                w, field, "-range", PALETTE_JET, false, range.first, range.second));
            ASSERT_TRUE(made);
            // (1, 3) is taken as given even though the field runs from 0 to 5. (-inf, inf) and the
            // NaN pair count as the field's own range, which gives 0..5.
            const bool own = !(range.first < range.second) || std::isinf(range.first);
            EXPECT_EQ(own ? 0.0 : range.first, made->displayMin) << range.first;
            EXPECT_EQ(own ? 5.0 : range.second, made->displayMax) << range.second;
            EXPECT_EQ(Path("f-range.bin"), NameOf(made));
        }
    });
}

// The radial reconstructions work on N copies of the symmetrised profile
// at the fixed size 2 (c - l) + 1 and take the middle row.
TEST_F(AbelCommandsTest, RadialConvolutionAndArtHaveTheSizeOfTheProfile)
{
    Run([this] {
        SetStrict(true);
        const int l = 10, c = 60, R = c - l;
        ProjectionWindow* w = Show(Disc(121, c, R), KIND_ABEL_INTEGRAL, Path("x.abl"), l, c);
        const std::string x = Path("x");
        size_t before = FrameCount();
        ScriptDialog("Abel Inversion", [](DialogDriver& d) {
            d.SetText("Number of Radial Projections", 0, "8");
            SetShows(d, true, true, true);
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog("Convolution", [](DialogDriver& d) {
            // 101 = 2 (60 - 10) + 1. The size follows the markers and cannot be edited.
            EXPECT_EQ("101", d.GetText(kSize));
            EXPECT_FALSE(d.IsEnabled(kSize));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7400));
        std::vector<ChildWindow*> made = NewWindows(before);
        ASSERT_EQ(4u, made.size());
        // Unlike the one-dimensional methods, the radial ones open the 2D field first, with a .tor
        // extension.
        EXPECT_EQ(x + "-Convolution-Abel-2D-Data00.tor", NameOf(made[0]));
        EXPECT_EQ(x + "-Convolution-Abel-Deviation00.abl", NameOf(made[1]));
        EXPECT_EQ(x + "-Convolution-Abel-Transformation00.abl", NameOf(made[2]));
        EXPECT_EQ(x + "-Convolution-Abel-Reconstruction00.abr", NameOf(made[3]));
        auto* field = dynamic_cast<DataBitmapWindow*>(made[0]);
        auto* rec = dynamic_cast<ProjectionWindow*>(made[3]);
        ASSERT_TRUE(field && rec);
        EXPECT_EQ(2 * R + 1, field->data.width);
        EXPECT_EQ(2 * R + 1, field->data.height);
        EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, rec->data.kind);
        ASSERT_EQ(2 * R + 1, rec->data.length);
        // Exact equality is expected: the reconstruction is the field's middle row R = 50 copied
        // sample by sample.
        for (int i = 0; i <= 2 * R; ++i)
            EXPECT_EQ(field->data.rows[R][i], rec->data.items[i]) << i;

        // The input is activated again because the convolution results opened after it.
        ASSERT_TRUE(ActivateFrame(w->frame));
        before = FrameCount();
        ScriptDialog("Abel Inversion", [](DialogDriver& d) {
            d.SetText("Number of Radial Projections", 0, "8");
            SetShows(d, false, false, false);
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog("Algebraic Reconstruction Technique", [](DialogDriver& d) {
            EXPECT_EQ("101", d.GetText(kSize));
            EXPECT_FALSE(d.IsEnabled(kSize));
            d.SetText("Maximum Number of Iterations", 0, "2");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7500));
        made = NewWindows(before);
        ASSERT_EQ(1u, made.size());
        // The ART result takes 01, since the convolution used 00.
        EXPECT_EQ(x + "-ART-Abel-Reconstruction01.abr", NameOf(made[0]));
        rec = dynamic_cast<ProjectionWindow*>(made[0]);
        ASSERT_TRUE(rec);
        EXPECT_EQ(2 * R + 1, rec->data.length);
    });
}

// A precalculated start field of another size: the question; No makes
// nothing, Yes runs from a zero field.
TEST_F(AbelCommandsTest, ArtAsksAboutAPrecalculatedFieldOfAnotherSize)
{
    Run([this] {
        SetStrict(true);
        const std::string start = Path("start.bin");
        {
            // A 99 by 99 field against the 101 the markers require, so the precalculated file does
            // not fit.
            DoubleField small(99, 99, true);
            FILE* f = fopen(start.c_str(), "wb");
            ASSERT_TRUE(f);
            ASSERT_TRUE(small.Write(f, small.kind | FILE_BINARY, nullptr, ' ', nullptr));
            fclose(f);
        }
        ProjectionWindow* w = Show(Disc(121, 60, 50), KIND_ABEL_INTEGRAL, Path("x.abl"), 10, 60);
        for (int answer : {ANSWER_NO, ANSWER_YES}) {
            SCOPED_TRACE(answer);
            ASSERT_TRUE(ActivateFrame(w->frame));
            ScriptDialog("Abel Inversion", [](DialogDriver& d) {
                d.SetText("Number of Radial Projections", 0, "4");
                SetShows(d, false, false, false);
                d.PressButton(DIALOG_OK);
            });
            ScriptDialog("Algebraic Reconstruction Technique", [&start](DialogDriver& d) {
                d.SetText("Maximum Number of Iterations", 0, "1");
                d.SetCheck("Initialize with Precalculated Data", 0, true);
                // The file name goes into the field whose label is empty, beside the check box set
                // above.
                d.SetText("", 0, start.c_str());
                d.PressButton(DIALOG_OK);
            });
            ScriptMessageBox(MSG_YESNO, "ART Input Error",
                             "The Precalculated File to Use is not Valid. Should the Calculation "
                             "Proceed Without a Precalculated File?",
                             answer);
            const size_t before = FrameCount();
            ASSERT_TRUE(SendCommand(7500));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            std::vector<ChildWindow*> made = NewWindows(before);
            // With No, nothing opens and the next pass starts from the same counter.
            if (answer == ANSWER_NO) {
                EXPECT_TRUE(made.empty());
                continue;
            }
            ASSERT_EQ(1u, made.size());
            // The Yes pass still gets 00, so the refused No pass used up no number.
            EXPECT_EQ(Path("x-ART-Abel-Reconstruction00.abr"), NameOf(made[0]))
                << "No stepped no number";
        }
    });
}

// Radial data l..c turned about c: rings hold the samples; the name is
// the source's with ".bin", without a number.
TEST_F(AbelCommandsTest, RadialTwoDDataTurnsTheProfileAboutTheCentre)
{
    Run([this] {
        // Distinct values 100 + i let each field cell be traced back to its sample index.
        std::vector<double> v(40);
        for (int i = 0; i < 40; ++i)
            v[size_t(i)] = 100 + i;
        const int l = 5, c = 25;
        ProjectionWindow* w = Show(v, KIND_ABEL_RECONSTRUCTION, Path("r.abr"), l, c);
        (void)w;
        const size_t before = FrameCount();
        ASSERT_TRUE(SendCommand(7600));
        std::vector<ChildWindow*> made = NewWindows(before);
        ASSERT_EQ(1u, made.size());
        EXPECT_EQ(Path("r.bin"), NameOf(made[0]));
        auto* field = dynamic_cast<DataBitmapWindow*>(made[0]);
        ASSERT_TRUE(field);
        // With l = 5 and c = 25, m = 20 and side = 41, and sample 25 (value 125) sits at the
        // centre.
        const int side = 2 * (c - l) + 1, m = c - l;
        ASSERT_EQ(side, field->data.width);
        ASSERT_EQ(side, field->data.height);
        EXPECT_EQ(v[size_t(c)], field->data.rows[m][m]);
        for (int r = 0; r <= m; ++r) {
            // Only samples l..c are used. For example, r = 20 puts v[5] = 105 at rows[20][40] and
            // at rows[0][20].
            EXPECT_EQ(v[size_t(c - r)], field->data.rows[m][m + r]) << r;
            EXPECT_EQ(v[size_t(c - r)], field->data.rows[m - r][m]) << r;
        }
        // The counter stays at 0, so this command takes no result number.
        EXPECT_EQ(0, theAbelResultCounter);
        EXPECT_TRUE(SamePalette(field, PALETTE_JET));
    });
}

// An aborted convolution gives no field: no window opens, and the number
// is used up all the same.
TEST_F(AbelCommandsTest, AbortedRadialConvolutionOpensNothingAndStepsTheCounter)
{
    Run([this] {
        SetStrict(true);
        ProjectionWindow* w = Show(Disc(121, 60, 50), KIND_ABEL_INTEGRAL, Path("x.abl"), 10, 60);
        (void)w;
        ScriptDialog("Abel Inversion", [](DialogDriver& d) {
            d.SetText("Number of Radial Projections", 0, "8");
            SetShows(d, true, true, true);
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog("Convolution", [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        // The progress is set to abort on its first step, so the convolution stops before any
        // field exists.
        ScriptProgressAbort(1);
        const size_t before = FrameCount();
        ASSERT_TRUE(SendCommand(7400));
        EXPECT_TRUE(ProgressAborted());
        EXPECT_EQ(before, FrameCount());
        // The counter is 1 even though nothing opened: the number was taken before the abort.
        EXPECT_EQ(1, theAbelResultCounter);
    });
}

// Without coordinates in its dialog the Fourier method checks its orders
// against the profile here: more orders than independent samples are
// refused with a box, and nothing opens.
TEST_F(AbelCommandsTest, FourierOrdersBeyondTheProfileAreRefused)
{
    Run([this] {
        SetStrict(true);
        // Here c - l = 20, and a maximum order of 30 is more than this profile bears.
        ProjectionWindow* w = Show(Disc(61, 30, 20), KIND_ABEL_INTEGRAL, Path("x.abl"), 10, 30);
        (void)w;
        ScriptDialog(kFourier, [](DialogDriver& d) {
            d.SetText("Minimum Order of Model Function", 0, "1");
            d.SetText("Maximum Order of Model Function", 0, "30");
            SetShows(d, false, false, false);
            d.PressButton(DIALOG_OK);
        });
        // The refusal is an error box answered with OK, and it must be consumed, which
        // PendingScriptedBoxes checks.
        ScriptMessageBox(MSG_ERROR, "Abel Inversion", nullptr, ANSWER_OK);
        const size_t before = FrameCount();
        ASSERT_TRUE(SendCommand(7220));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(before, FrameCount());
        // The refusal comes before any number is taken, so the counter stays at 0.
        EXPECT_EQ(0, theAbelResultCounter);
    });
}
