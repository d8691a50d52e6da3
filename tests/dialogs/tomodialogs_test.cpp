// The tomography dialogs: ART with its check boxes that act at once and
// its twelve checks in order, the convolution, the making of projections
// with its equidistant angles and bounded count, and the choice of
// projection lines with the preview drawn into a picture's pixels.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "app/bitmapwindow.h"
#include "dialogs/dialogpattern.h"
#include "dialogs/tomodialogs.h"
#include "imaging/databitmap.h"

#include "base/floatingpoint.h"

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TomoDialogs = GuiTest;

// Labels the scripts use to find the ART items; each must match the dialog's text.
const char kArt[] = "Algebraic Reconstruction Technique";
const char kArtError[] = "Error in ART";
const char kSize[] = "Size of Reconstructed 2D-Data";
const char kIterations[] = "Maximum Number of Iterations";
const char kRelaxation[] = "Relaxation Parameter RP";
const char kFixedUpTo[] = "RP Adjustment after Iteration Number";
const char kMinCorrection[] = "Minimum Correction (Break off Condition)";
const char kMinError[] = "Minimum Iteration Error (Break off Condition)";
const char kSmoothing[] = "Size of Smoothing Matrix";
const char kSelective[] = "Selective Smoothing Parameter (%)";
const char kWeighting[] = "Weighting Faktor for Restrictions [0,1]";
const char kZero[] = "Apply Zero Correction";
const char kLimit[] = "Apply Limit Correction";
const char kLower[] = "Lower Limit of Reconstructed Values";
const char kUpper[] = "Upper Limit of Reconstructed Values";
const char kPrecalculated[] = "Initialize with Precalculated Data";
const char kBrowse[] = "Browse ...";
// The file field of the ART dialog has no label, so the empty string finds it.
const char kFile[] = "";
// Shown both when OK finds the precalculated file missing and when Browse returns a nonexistent
// name.
const char kMissing[] = "The Specified Precalculated File does not Exist";

// Opens a window showing a w by h field, to give the dialogs a parent frame whose title heads
// their protocol text and whose name gives the ART file's default.
DataBitmapWindow* DataWindow(int w, int h, const std::string& name)
{
    DoubleField data(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.rows[y][x] = 3.0 * x + 7.0 * y;
    data.kind = KIND_2D_DATA;
    // The full double range is passed as the display limits.
    ByteField display = data.ToByteField(-DBL_MAX, DBL_MAX);
    auto* made = new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_JET));
    made->Show(true);
    return made;
}

std::string FrameTitle(const ChildWindow* w)
{
    // The title as UTF-8, to build the header expected in the protocol.
    return std::string(w->frame->GetTitle().utf8_str().data());
}

void Touch(const std::string& path)
{
    // A one-byte file, enough for the existence checks.
    std::ofstream(path) << "x";
}

// The caller's variables of the ART dialog, set to marks that it never
// writes.
struct ArtCaller {
    // size 21 is both the shown size and the bound the size check compares with; every other
    // number is the mark -7.
    int size = 21, fixedUpTo = -7, iterations = -7, smoothing = -7, limit = -7, zero = -7,
        precalculated = -7;
    double relaxation = -7, minCorrection = -7, minError = -7, selective = -7, lower = -7,
           upper = -7, weighting = -7;
    // Null until an accepted dialog points it at the chosen file name.
    const char* file = nullptr;

    // With sizeEditable 0 the size field is disabled; the default 1 leaves it editable.
    int Call(wxWindow* parent, int sizeEditable = 1)
    {
        return ARTDialog(parent, &size, &relaxation, &fixedUpTo, &iterations, &minCorrection,
                         &minError, &smoothing, &selective, &limit, &lower, &upper, &zero,
                         &weighting, &precalculated, &file, sizeEditable);
    }
};

bool ButtonEnabled(DialogDriver& d, int clientId)
{
    // A button that cannot be found counts as disabled.
    wxButton* b = d.box.ButtonById(clientId);
    return b && b->IsEnabled();
}

} // namespace

TEST_F(TomoDialogs, ArtShowsItsDefaultsAndItsBoxesEnableTheirItemsAtOnce)
{
    Run([&] {
        DataBitmapWindow* w = DataWindow(8, 8, workFolder + "/slice.bin");
        ArtCaller caller;
        ScriptDialog(kArt, [&](DialogDriver& d) {
            // The file default is the window's name with .bin replaced by .tor.
            ExpectShown(d, {{TEXT, kSize, 0, "21"}, {TEXT, kIterations, 0, "10"},
                            {TEXT, kRelaxation, 0, "0.05"}, {TEXT, kFixedUpTo, 0, "100"},
                            {TEXT, kMinCorrection, 0, "0"}, {TEXT, kMinError, 0, "0"},
                            {TEXT, kSmoothing, 0, "0"}, {TEXT, kSelective, 0, "10"},
                            {TEXT, kWeighting, 0, "0.75"}, {CHECK, kZero, 0, "0"},
                            {CHECK, kLimit, 0, "0"}, {TEXT, kLower, 0, "-1000"},
                            {TEXT, kUpper, 0, "1000"}, {CHECK, kPrecalculated, 0, "0"},
                            {TEXT, kFile, 0, (workFolder + "/slice.tor").c_str()}});
            // Size is disabled by sizeEditable 0; the limits and the file are disabled while their
            // boxes are unchecked.
            EXPECT_FALSE(d.IsEnabled(kSize));
            EXPECT_FALSE(d.IsEnabled(kLower));
            EXPECT_FALSE(d.IsEnabled(kUpper));
            EXPECT_FALSE(d.IsEnabled(kFile));
            // 33333 is the client id of the button next to the file field, which this test presses
            // to browse for the file.
            EXPECT_FALSE(ButtonEnabled(d, 33333));
            // Checking a box enables its items at once, without OK.
            d.SetCheck(kLimit, 0, true);
            EXPECT_TRUE(d.IsEnabled(kLower));
            EXPECT_TRUE(d.IsEnabled(kUpper));
            d.SetCheck(kPrecalculated, 0, true);
            EXPECT_TRUE(d.IsEnabled(kFile));
            EXPECT_TRUE(ButtonEnabled(d, 33333));
            d.SetCheck(kZero, 0, true);
            d.SetText(kIterations, 0, "77");
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, caller.Call(w->frame, 0));
        // Cancel handed back neither a limit choice nor a file.
        EXPECT_EQ(-7, caller.limit);
        EXPECT_EQ(nullptr, caller.file);

        // The boxes survive Cancel with their items enabled; typed values
        // do not.
        ScriptDialog(kArt, [&](DialogDriver& d) {
            // The checked boxes are shown again after Cancel, while the typed 77 has gone back to
            // 10.
            ExpectShown(d, {{CHECK, kZero, 0, "1"}, {CHECK, kLimit, 0, "1"},
                            {CHECK, kPrecalculated, 0, "1"}, {TEXT, kIterations, 0, "10"}});
            // sizeEditable 1 now enables the size field.
            EXPECT_TRUE(d.IsEnabled(kSize));
            EXPECT_TRUE(d.IsEnabled(kLower));
            EXPECT_TRUE(d.IsEnabled(kFile));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, caller.Call(w->frame, 1));
    });
}

TEST_F(TomoDialogs, ArtRefusesTheFirstFailingValueInTheOrderOfItsChecks)
{
    // The caller's size (and bound) is 21.
    const struct {
        // The values typed into the dialog, and the refusal expected from OK or nullptr for
        // acceptance; rows with two values show which check comes first.
        std::vector<ItemValue> typed;
        const char* refusal;
    } cases[] = {
        {{{TEXT, kSize, 0, "20"}}, "Size of Reconstructed 2D-Data must be Odd and > 0"},
        {{{TEXT, kSize, 0, "-1"}}, "Size of Reconstructed 2D-Data must be Odd and > 0"},
        {{{TEXT, kSize, 0, "abc"}, {TEXT, kRelaxation, 0, "0"}}, "Size of Reconstructed 2D-Data must be Odd and > 0"},
        {{{TEXT, kSize, 0, "23"}, {TEXT, kRelaxation, 0, "0"}}, "Size of Reconstructed 2D-Data Exceeds Size of Projection File"},
        {{{TEXT, kRelaxation, 0, "0"}}, "Relaxation Parameter must be > 0 and <= 1"},
        {{{TEXT, kRelaxation, 0, "1.0001"}}, "Relaxation Parameter must be > 0 and <= 1"},
        {{{TEXT, kRelaxation, 0, "abc"}}, "Relaxation Parameter must be > 0 and <= 1"},
        {{{TEXT, kRelaxation, 0, "max"}}, "Relaxation Parameter must be > 0 and <= 1"},
        {{{TEXT, kIterations, 0, "0"}, {TEXT, kFixedUpTo, 0, "-1"}}, "Number of Iterations must be > 0"},
        {{{TEXT, kIterations, 0, ""}}, "Number of Iterations must be > 0"},
        {{{TEXT, kFixedUpTo, 0, "-1"}, {TEXT, kSelective, 0, "101"}}, "RP Adjustment after Iteration Number must be >= 0"},
        {{{TEXT, kSelective, 0, "100.5"}}, "Selective Smoothing Parameter must be in the Range 0-100%"},
        {{{TEXT, kSelective, 0, "nan"}}, "Selective Smoothing Parameter must be in the Range 0-100%"},
        {{{TEXT, kSmoothing, 0, "-3"}}, "Size of Smoothing Matrix must be 0 or >=3"},
        {{{TEXT, kSmoothing, 0, "x"}}, "Size of Smoothing Matrix must be 0 or >=3"},
        {{{TEXT, kSmoothing, 0, "1"}}, "Size of Smoothing Matrix must be Odd and >= 3 and <= 19"},
        {{{TEXT, kSmoothing, 0, "4"}}, "Size of Smoothing Matrix must be Odd and >= 3 and <= 19"},
        {{{TEXT, kSmoothing, 0, "21"}}, "Size of Smoothing Matrix must be Odd and >= 3 and <= 19"},
        {{{TEXT, kSize, 0, "1"}}, "Size of Smoothing Matrix must be Odd and >= 3 and <= -1"},
        {{{TEXT, kMinCorrection, 0, "-1e-9"}, {TEXT, kWeighting, 0, "2"}}, "Minimum Correction Sum must be >= 0"},
        {{{TEXT, kMinCorrection, 0, "abc"}}, "Minimum Correction Sum must be >= 0"},
        {{{TEXT, kMinError, 0, "-0.5"}}, "Minimum Iteration Error must be >= 0"},
        {{{TEXT, kWeighting, 0, "1.1"}}, "Weighting Faktor for Restrictions must be >= 0 and <= 1"},
        {{{TEXT, kWeighting, 0, "abc"}}, "Weighting Faktor for Restrictions must be >= 0 and <= 1"},
        {{{CHECK, kLimit, 0, "1"}, {TEXT, kLower, 0, "abc"}}, "Lower Limit of Reconstructed Values must be a Number"},
        {{{CHECK, kLimit, 0, "0"}, {CHECK, kPrecalculated, 0, "1"}, {TEXT, kFile, 0, "/no/such/file.tor"}}, kMissing},
        {{{CHECK, kPrecalculated, 0, "0"}, {TEXT, kSize, 0, "19"}, {TEXT, kSmoothing, 0, "17"}, {TEXT, kRelaxation, 0, "1"}}, nullptr},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.typed.front().label << " = "
                                              << c.typed.front().value);
            ArtCaller caller;
            // Caption and text of the error box the case expects.
            Refusal refusal = {kArtError, c.refusal};
            // Passes the refusal only for refused cases, so an accepted case expects no error box.
            int result = PlayOk(kArt, c.typed, c.refusal ? &refusal : nullptr,
                                [&] { return caller.Call(nullptr); });
            // A refusal returns 0 and leaves the caller's size, smoothing and relaxation at 21 and
            // their marks; the accepted row returns 1 with 19, 17 and 1.0.
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.refusal ? 21 : 19, caller.size);
            EXPECT_EQ(c.refusal ? -7 : 17, caller.smoothing);
            EXPECT_EQ(c.refusal ? -7 : 1.0, caller.relaxation);
        }
    });
}

TEST_F(TomoDialogs, ArtKeepsTheTypedFileAndWritesItsParametersToTheProtocol)
{
    Run([&] {
        DataBitmapWindow* w = DataWindow(8, 8, workFolder + "/slice.bin");
        const std::string missing = workFolder + "/missing.bin";
        const std::string present = workFolder + "/present.bin";
        Touch(present);
        ArtCaller caller;
        // A missing file is refused, but it is the name shown next time.
        Refusal refusal = {kArtError, kMissing};
        EXPECT_EQ(0, PlayOk(kArt, {{CHECK, kPrecalculated, 0, "1"}, {TEXT, kFile, 0, missing.c_str()}},
                            &refusal, [&] { return caller.Call(w->frame); }));

        ScriptDialog(kArt, [&](DialogDriver& d) {
            EXPECT_EQ(missing, d.GetText(kFile));
            // Browse takes only a file that exists.
            ScriptFileDialog((workFolder + "/gone.bin").c_str());
            // Browsing to a nonexistent name shows the missing-file error and keeps the field as
            // it was.
            ScriptMessageBox(MSG_ERROR, kArtError, kMissing, ANSWER_OK);
            d.PressButton(33333);
            EXPECT_EQ(missing, d.GetText(kFile));
            ScriptFileDialog(present.c_str());
            d.PressButton(33333);
            EXPECT_EQ(present, d.GetText(kFile));
            SetAll(d, {{TEXT, kSmoothing, 0, "5"}, {TEXT, kSelective, 0, "12.5"},
                       {CHECK, kLimit, 0, "1"}, {TEXT, kLower, 0, "-2"}, {TEXT, kUpper, 0, "3.5"},
                       {CHECK, kZero, 0, "1"}, {TEXT, kIterations, 0, "40"},
                       {TEXT, kFixedUpTo, 0, "7"}, {TEXT, kRelaxation, 0, "0.125"},
                       {TEXT, kWeighting, 0, "0.5"}, {TEXT, kMinCorrection, 0, "0.25"},
                       {TEXT, kMinError, 0, "1e-6"}});
            d.PressButton(DIALOG_OK);
        });
        // Only the text appended by this call is compared.
        const size_t before = ProtocolText().size();
        // sizeEditable 0, so the caller's 21 comes back unchanged.
        ASSERT_EQ(1, caller.Call(w->frame, 0));
        EXPECT_EQ(21, caller.size);
        EXPECT_EQ(0.125, caller.relaxation);
        EXPECT_EQ(7, caller.fixedUpTo);
        EXPECT_EQ(40, caller.iterations);
        EXPECT_EQ(0.25, caller.minCorrection);
        EXPECT_EQ(1e-6, caller.minError);
        EXPECT_EQ(5, caller.smoothing);
        EXPECT_EQ(12.5, caller.selective);
        EXPECT_EQ(1, caller.limit);
        EXPECT_EQ(-2, caller.lower);
        EXPECT_EQ(3.5, caller.upper);
        EXPECT_EQ(1, caller.zero);
        EXPECT_EQ(0.5, caller.weighting);
        EXPECT_EQ(1, caller.precalculated);
        ASSERT_NE(nullptr, caller.file);
        EXPECT_EQ(present, caller.file);
        // The protocol starts with the quoted frame title, then writes the limits and the zero
        // correction because those boxes are checked; the minimum correction and error appear in
        // no line.
        EXPECT_EQ("\n\"" + FrameTitle(w) +
                      "\"  ART\n  Size 21x21,  Relaxation Parameter 0.125, fixed up to 7,\n"
                      "  Maximum Number of Iterations 40,  Weighting Factor 0.5,\n"
                      "  Smoothing matrix 5x5, Smoothing parameter 12.5,\n"
                      "  Reconstructed data limited between -2 and 3.5,\n"
                      "  Zero correction activated.",
                  ProtocolText().substr(before));
    });
}

TEST_F(TomoDialogs, ConvolutionChecksItsFieldsAndWritesTheProtocol)
{
    const char kTitle[] = "Convolution";
    const char kHanning[] = "Parameter for Hanning Window";
    const char kUnit[] = "Length Unit for Reconstruction";
    // The caller's size 21 bounds both the size and the length unit; typing size 7 moves the
    // unit's bound to "< 7".
    const struct {
        std::vector<ItemValue> typed;
        const char* refusal;
    } cases[] = {
        {{{TEXT, kSize, 0, "20"}}, "Size of Reconstructed 2D-Data must be Odd and > 0"},
        {{{TEXT, kSize, 0, "abc"}}, "Size of Reconstructed 2D-Data must be Odd and > 0"},
        {{{TEXT, kSize, 0, "23"}}, "Size of Reconstructed 2D-Data Exceeds Size of Projection File"},
        {{{TEXT, kHanning, 0, "0.49"}}, "Hanning Parameter must be >= 0.5 and <= 1.0"},
        {{{TEXT, kHanning, 0, "1.01"}}, "Hanning Parameter must be >= 0.5 and <= 1.0"},
        {{{TEXT, kHanning, 0, "abc"}}, "Hanning Parameter must be >= 0.5 and <= 1.0"},
        {{{TEXT, kUnit, 0, "0"}}, "Length Unit for Reconstruction must be > 0 and < 21"},
        {{{TEXT, kUnit, 0, "21"}}, "Length Unit for Reconstruction must be > 0 and < 21"},
        {{{TEXT, kUnit, 0, "8"}, {TEXT, kSize, 0, "7"}}, "Length Unit for Reconstruction must be > 0 and < 7"},
        {{{TEXT, kUnit, 0, "20"}, {TEXT, kHanning, 0, "1"}}, nullptr},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.typed.front().label << " = "
                                              << c.typed.front().value);
            // Marks -7 for the two outputs; size 21 is the bound.
            int size = 21, unit = -7;
            double hanning = -7;
            Refusal refusal = {"Error in Convolution", c.refusal};
            int result = PlayOk(kTitle, c.typed, c.refusal ? &refusal : nullptr, [&] {
                return ConvolutionDialog(nullptr, &size, &hanning, &unit, 1);
            });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            // A refusal leaves the marks; the accepted row hands back unit 20 and Hanning 1, both
            // at their upper bounds.
            EXPECT_EQ(c.refusal ? -7 : 20, unit);
            EXPECT_EQ(c.refusal ? -7 : 1.0, hanning);
        }

        DataBitmapWindow* w = DataWindow(8, 8, workFolder + "/slice.bin");
        int size = 15, unit = -7;
        double hanning = -7;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            ExpectShown(d, {{TEXT, kSize, 0, "15"}, {TEXT, kHanning, 0, "1"}, {TEXT, kUnit, 0, "20"}});
            // The last argument 0 disables the size field.
            EXPECT_FALSE(d.IsEnabled(kSize));
            SetAll(d, {{TEXT, kHanning, 0, "0.54"}, {TEXT, kUnit, 0, "14"}});
            d.PressButton(DIALOG_OK);
        });
        const size_t before = ProtocolText().size();
        ASSERT_EQ(1, ConvolutionDialog(w->frame, &size, &hanning, &unit, 0));
        EXPECT_EQ(15, size);
        EXPECT_EQ(0.54, hanning);
        EXPECT_EQ(14, unit);
        // Header, then size, Hanning parameter and unit on one line.
        EXPECT_EQ("\n\"" + FrameTitle(w) +
                      "\"  Convolution\n  Size 15x15,  Hanning Parameter 0.54,  Length Unit 14.",
                  ProtocolText().substr(before));
    });
}

TEST_F(TomoDialogs, MakeProjectionHandsOverEquidistantAnglesOfABoundedCount)
{
    const char kTitle[] = "Make Projection";
    const char kLength[] = "Size of Reconstructed 1D-Data";
    const char kCount[] = "Number of Projections";
    const char kCaption[] = "Error in Make Projection";
    // Length bound 31 is the caller's size; 99999999999 does not fit an int and is refused like
    // the other counts.
    const struct {
        std::vector<ItemValue> typed;
        const char* refusal;
    } cases[] = {
        {{{TEXT, kLength, 0, "22"}}, "Size of Reconstructed 1D-Data must be Odd and > 0 and <= 31"},
        {{{TEXT, kLength, 0, "33"}}, "Size of Reconstructed 1D-Data must be Odd and > 0 and <= 31"},
        {{{TEXT, kLength, 0, "abc"}}, "Size of Reconstructed 1D-Data must be Odd and > 0 and <= 31"},
        {{{TEXT, kCount, 0, "0"}}, "Number of Projections must be > 0 and <= 30000"},
        {{{TEXT, kCount, 0, "abc"}}, "Number of Projections must be > 0 and <= 30000"},
        {{{TEXT, kCount, 0, "30001"}}, "Number of Projections must be > 0 and <= 30000"},
        {{{TEXT, kCount, 0, "99999999999"}}, "Number of Projections must be > 0 and <= 30000"},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.front().value);
            int size = 31, count = -7;
            // The angles pointer starts non-null, at count's address, so the null after a refusal
            // shows that the dialog set it.
            double* angles = reinterpret_cast<double*>(&count);
            Refusal refusal = {kCaption, c.refusal};
            EXPECT_EQ(0, PlayOk(kTitle, c.typed, &refusal,
                                [&] { return MakeProjectionDialog(nullptr, &size, &count, &angles); }));
            EXPECT_EQ(nullptr, angles);
            EXPECT_EQ(-7, count);
        }

        DataBitmapWindow* w = DataWindow(8, 8, workFolder + "/slice.bin");
        int size = 31, count = -7;
        double* angles = nullptr;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The caller's size and a count of 6 are shown first.
            ExpectShown(d, {{TEXT, kLength, 0, "31"}, {TEXT, kCount, 0, "6"}});
            SetAll(d, {{TEXT, kLength, 0, "29"}, {TEXT, kCount, 0, "4"}});
            d.PressButton(DIALOG_OK);
        });
        const size_t before = ProtocolText().size();
        ASSERT_EQ(1, MakeProjectionDialog(w->frame, &size, &count, &angles));
        ASSERT_NE(nullptr, angles);
        EXPECT_EQ(29, size);
        ASSERT_EQ(4, count);
        // The angles split 180 degrees evenly: 180/4 = 45, giving 0, 45, 90 and 135.
        EXPECT_EQ((std::vector<double>{0, 45, 90, 135}), std::vector<double>(angles, angles + 4));
        // The caller releases the array with delete[].
        delete[] angles;
        EXPECT_EQ("\n\"" + FrameTitle(w) + "\"\n  Calculation of 4 projections of length 29",
                  ProtocolText().substr(before));

        // The largest count: every angle below 180 degrees.
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The accepted count is shown again.
            EXPECT_EQ("4", d.GetText(kCount));
            d.SetText(kCount, 0, "30000");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, MakeProjectionDialog(nullptr, &size, &count, &angles));
        ASSERT_EQ(30000, count);
        EXPECT_EQ(0.0, angles[0]);
        // The step is 180/30000 = 0.006, so the last angle is 29999 * 0.006 = 179.994;
        // EXPECT_DOUBLE_EQ allows the rounding.
        EXPECT_DOUBLE_EQ(179.994, angles[29999]);
        delete[] angles;
    });
}

// ---- Selecting projection lines on a picture --------------------------------------

namespace {

// The title by which the scripts find the line dialog.
const char kSelect[] = "Select Line(s)";

// The picture pixels that a preview must leave: the pixels before it,
// with the vertical projection lines through (x, yc) from row yc + dy to
// yc - dy inverted, then the horizontal centre line from x0 to x1 in row
// yc drawn white 3 pixels wide and black 1 pixel wide; all clipped.
struct Picture {
    // Three bytes per pixel, row by row from the top.
    std::vector<unsigned char> rgb;
    int width, height;

    void Invert(int x, int y)
    {
        // Pixels outside the picture are skipped, which clips the lines; XOR with 0xff flips each
        // channel.
        if (x >= 0 && y >= 0 && x < width && y < height)
            for (int c = 0; c < 3; ++c)
                rgb[3 * (size_t(y) * width + x) + c] ^= 0xff;
    }
    void Paint(int x, int y, unsigned char grey)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            for (int c = 0; c < 3; ++c)
                rgb[3 * (size_t(y) * width + x) + c] = grey;
    }
    // The loops run from the smaller to the larger end, so a negative dy works: yc 6 and dy -3
    // invert rows 3 to 9.
    Picture Preview(const std::vector<int>& xs, int yc, int dy, int x0, int x1) const
    {
        Picture p = *this;
        for (int x : xs)
            for (int y = std::min(yc - dy, yc + dy); y <= std::max(yc - dy, yc + dy); ++y)
                p.Invert(x, y);
        // White first, one pixel wider than the line on each side, then the black line over its
        // middle row.
        for (int x = x0 - 1; x <= x1 + 1; ++x)
            for (int y = yc - 1; y <= yc + 1; ++y)
                p.Paint(x, y, 255);
        for (int x = x0; x <= x1; ++x)
            p.Paint(x, yc, 0);
        return p;
    }
};

struct Lines {
    // Starts at address 1, neither null nor an array the dialog made, so the test can see whether
    // the dialog wrote the pointer; the destructor frees only a pointer the dialog wrote.
    IntPoint* centres = reinterpret_cast<IntPoint*>(1);
    int count = -7, dx = -7, dy = -7;
    ~Lines()
    {
        if (centres != reinterpret_cast<IntPoint*>(1))
            delete[] centres;
    }
    int Call(DataBitmapWindow* w)
    {
        // A null window passes null for both frame and canvas.
        return SelectLinesDialog(w ? w->frame : nullptr, w ? w->canvas : nullptr, 12, 12,
                                 &centres, &count, &dx, &dy, 1);
    }
};

void Type(DialogDriver& d, const char* x1, const char* y1, const char* x2, const char* y2,
          const char* dx, const char* dy, const char* separation)
{
    // Sets all seven fields in the dialog's order.
    SetAll(d, {{TEXT, "X1", 0, x1}, {TEXT, "Y1", 0, y1}, {TEXT, "X2", 0, x2}, {TEXT, "Y2", 0, y2},
               {TEXT, "dx", 0, dx}, {TEXT, "dy", 0, dy}, {TEXT, "Line Separation", 0, separation}});
}

} // namespace

TEST_F(TomoDialogs, SelectLinesPreviewsOnlyTheLastShownLinesInThePicture)
{
    Run([&] {
        DataBitmapWindow* w = DataWindow(12, 12, workFolder + "/slice.bin");
        // A copy of the picture's bytes before any drawing.
        const Picture before = {w->store, 12, 12};
        std::vector<int> every(12);
        for (int x = 0; x < 12; ++x)
            every[size_t(x)] = x;
        Lines lines;
        ScriptDialog(kSelect, [&](DialogDriver& d) {
            // The first values: the centre of the picture, one line across
            // it, drawn before the dialog shows.
            ExpectShown(d, {{TEXT, "X1", 0, "5"}, {TEXT, "Y1", 0, "5"}, {TEXT, "X2", 0, "5"},
                            {TEXT, "Y2", 0, "5"}, {TEXT, "dx", 0, "-5"}, {TEXT, "dy", 0, "0"},
                            {TEXT, "Line Separation", 0, "0"}});
            // The line drawn before the dialog shows is inverted only, with no centre-line
            // marking.
            Picture initial = before;
            for (int x = 0; x <= 10; ++x)
                initial.Invert(x, 5);
            EXPECT_TRUE(initial.rgb == w->store);

            Type(d, "2", "2", "2", "9", "-2", "0", "0");
            d.PressButton(BUTTON_SHOW);
            // Show draws into the picture at once.
            EXPECT_FALSE(before.rgb == w->store);
            // Separation 2 along a centre line of 10 pixels: centres at
            // its points 1, 4, 7 and 10; the first preview is gone.
            Type(d, "1", "6", "10", "6", "0", "-3", "2");
            d.PressButton(BUTTON_SHOW);
            // Exactly the new preview over the unchanged picture, so Show first removed the
            // previous one.
            EXPECT_TRUE(before.Preview({1, 4, 7, 10}, 6, -3, 1, 10).rgb == w->store);
            // Return does what Show does; a negative separation counts as 0.
            Type(d, "0", "3", "11", "3", "0", "2", "-4");
            d.PressReturn("dx");
            EXPECT_EQ("0", d.GetText("Line Separation"));
            EXPECT_TRUE(before.Preview(every, 3, 2, 0, 11).rgb == w->store);
            // OK with the second preview's values, which are not shown again.
            Type(d, "1", "6", "10", "6", "0", "-3", "2");
            d.PressButton(DIALOG_OK);
        });
        const size_t protocolBefore = ProtocolText().size();
        ASSERT_EQ(1, lines.Call(w));
        ASSERT_EQ(4, lines.count);
        for (int i = 0; i < 4; ++i) {
            // Centres at x 1 + 3i for i = 0 to 3: 1, 4, 7 and 10, all on row 6.
            EXPECT_EQ(1 + 3 * i, lines.centres[i].x);
            EXPECT_EQ(6, lines.centres[i].y);
        }
        EXPECT_EQ(0, lines.dx);
        EXPECT_EQ(-3, lines.dy);
        EXPECT_EQ("\n\"" + FrameTitle(w) +
                      "\"\n  Projection Line Coordinates\n  Centerline (1,6) -> (10,6),  dx = 0,  "
                      "dy = -3,  Separation = 2",
                  ProtocolText().substr(protocolBefore));
        // The last preview stays in the picture for the caller.
        EXPECT_TRUE(before.Preview(every, 3, 2, 0, 11).rgb == w->store);
    });
}

TEST_F(TomoDialogs, SelectLinesDrawsLinesPartlyOutsideButAdmitsOnlyLinesInside)
{
    // The refusal text with its valid ranges, expected by every refused OK here.
    const char kInvalid[] = "Invalid Endpoints of the Line(s)\nValid Range:   X [0,11],  Y [0,11]";
    Run([&] {
        DataBitmapWindow* w = DataWindow(12, 12, workFolder + "/slice.bin");
        const Picture before = {w->store, 12, 12};
        Lines lines;
        ScriptDialog(kSelect, [&](DialogDriver& d) {
            // Every projection line runs out at both ends, the centre line
            // at its right end: drawn clipped to the picture.
            Type(d, "2", "5", "14", "5", "0", "-9", "5");
            d.PressButton(BUTTON_SHOW);
            ASSERT_EQ(before.rgb.size(), w->store.size());
            // Drawing is clipped: only rows 0 to 11 and columns up to 11 change.
            EXPECT_TRUE(before.Preview({2, 8, 14}, 5, -9, 2, 14).rgb == w->store);
            // Lines outside the picture are drawn by Show but refused by OK.
            ExpectRefusedOk(d, {"Invalid Points", kInvalid});
            // Only the first and the last line count.
            const char* const refused[][7] = {
                {"0", "5", "11", "5", "0", "-6", "0"},   // every line too long
                {"0", "0", "0", "11", "-1", "0", "0"},   // the first line starts left
                {"11", "0", "11", "11", "1", "0", "0"},  // one column past the right side
            };
            for (const auto& r : refused) {
                Type(d, r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
                ExpectRefusedOk(d, {"Invalid Points", kInvalid});
            }
            // A value that is no number is refused, naming its field.
            Type(d, "3", "abc", "3", "3", "0", "0", "0");
            // "abc" in Y1 is refused with the field's range, and the scripted box is used up by
            // Show.
            ScriptMessageBox(MSG_ERROR, "Invalid Points", "Y1 must be >= -30000 and <= 30000",
                             ANSWER_OK);
            d.PressButton(BUTTON_SHOW);
            EXPECT_EQ(0u, PendingScriptedBoxes());
            // Start and end point equal: one line.
            Type(d, "3", "4", "3", "4", "-3", "-4", "0");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, lines.Call(w));
        ASSERT_EQ(1, lines.count);
        EXPECT_EQ(3, lines.centres[0].x);
        EXPECT_EQ(4, lines.centres[0].y);
        EXPECT_EQ(-3, lines.dx);
        EXPECT_EQ(-4, lines.dy);

        // Cancel hands back no centres.
        Lines cancelled;
        ScriptDialog(kSelect, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        // Cancel returns 0 and sets the centres pointer to null, replacing the mark.
        EXPECT_EQ(0, cancelled.Call(w));
        EXPECT_EQ(nullptr, cancelled.centres);

        // Without a picture to copy the dialog does not open.
        Lines none;
        // Without a window there is no picture, so an error box comes instead of the dialog and no
        // dialog script is needed.
        ScriptMessageBox(MSG_ERROR, "Internal Bitmap Error", "Bitmap could not be Created", ANSWER_OK);
        EXPECT_EQ(0, none.Call(nullptr));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(nullptr, none.centres);
    });
}
