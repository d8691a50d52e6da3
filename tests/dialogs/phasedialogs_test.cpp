// The phase evaluation dialogs: the interferogram's full and short forms,
// the thresholds of spatial phase shifting, the fit mask of the ramp
// removal and the step-function unwrapping.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/phasedialogs.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"

#include <climits>
#include <cmath>
#include <fstream>

namespace {

// The driver finds each item by its label, so these must match the dialog's labels character for
// character, inner and trailing spaces included; kPhaseShift carries the degree sign as a UTF-8
// escape.
const char kInterferogram[] = "Interferogram";
const char kInterferogramError[] = "Error in Interferogram";
const char kFringes[] = "Number of Fringes";
const char kWidth[] = "Width of Interferogram";
const char kHeight[] = "Height of Interferogram";
const char kImin[] = "Minimum Intensity Imin  [0-254]";
const char kImax[] = "Maximum Intensity Imax  (Imin-255]";
const char kPhaseShift[] = "Phi Shift  ( \u00b0 )";
const char kDensity[] = "Noise Density  (0-1]";
const char kAmplitude[] = "(Relative/Absolute)  Noise Amplitude";
const char kAbsolute[] = "Use Absolute Noise Level";
const char kShape[] = "Fringe Shape";

// Every variable of an interferogram call, set to marks that no dialog
// writes.
struct Fringes {
    // -7 is a value the dialog never writes, so a field still at -7 after a call proves the dialog
    // left it alone; phaseShift starts at 0 because the tests set it before a call.
    int imin = -7, imax = -7;
    double visibility = -7, phaseShift = 0;
    double fringes = -7;
    int width = -7, height = -7, shape = -7;
    double amplitude = -7, density = -7;
    int absolute = -7;

    // Passes a pointer for every value, so the dialog shows all of its rows; the result is 1 for
    // OK and 0 for Cancel, as the tests below expect.
    int Full()
    {
        return InterferogramDialog(nullptr, &imin, &imax, &visibility, &phaseShift, &fringes,
                                   &width, &height, &shape, &amplitude, &density, &absolute);
    }
    // The short form: the window passes null for all seven further values.
    int Short()
    {
        return InterferogramDialog(nullptr, &imin, &imax, &visibility, &phaseShift, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

using PhaseDialogs = GuiTest;

} // namespace

// On the very first call the fringes, size, intensities, noise, check and shape come from the
// dialog's own defaults, while the phase shift row shows the caller's value.
TEST_F(PhaseDialogs, InterferogramFirstCallShowsAndWritesTheFirstDefaults)
{
    Run([] {
        Fringes f;
        f.phaseShift = 1.0 / 3;  // shown in 16 digits
        ScriptDialog(kInterferogram, [](DialogDriver& d) {
            // Each entry gives the item kind, label, index and shown text; a checked box reads
            // "1", and a radio box reads the index of its selected entry.
            ExpectShown(d, {{TEXT, kFringes, 0, "20"},
                            {TEXT, kWidth, 0, "512"},
                            {TEXT, kHeight, 0, "512"},
                            {TEXT, kImin, 0, "0"},
                            {TEXT, kImax, 0, "255"},
                            {TEXT, kPhaseShift, 0, "0.3333333333333333"},
                            {TEXT, kDensity, 0, "1"},
                            {TEXT, kAmplitude, 0, "0"},
                            {CHECK, kAbsolute, 0, "1"},
                            {RADIO, kShape, 0, "0"}});
            // The entries' padding spaces belong to the strings, so each one is compared exactly.
            wxRadioBox* shape = dynamic_cast<wxRadioBox*>(FindItem(d, kShape));
            ASSERT_TRUE(shape);
            EXPECT_EQ(3u, shape->GetCount());
            EXPECT_EQ("  Vertical", shape->GetString(0));
            EXPECT_EQ("  Horizontal   ", shape->GetString(1));
            EXPECT_EQ("  Circular", shape->GetString(2));
            // The degree sign reaches the toolkit as one character.
            bool degree = false;
            // "Phi Shift  ( ° )" has 16 characters: 9 for "Phi Shift", 2 spaces, "(", a space, the
            // degree sign, a space and ")". If the two UTF-8 bytes of the sign were read as two
            // characters, the length would be 17 and no label would match.
            for (wxWindow* w : d.box.GetChildren())
                if (wxStaticText* t = dynamic_cast<wxStaticText*>(w))
                    degree |= t->GetLabel() == wxString::FromUTF8("Phi Shift  ( \u00b0 )") &&
                              t->GetLabel().length() == 16;
            EXPECT_TRUE(degree);
            d.PressButton(DIALOG_OK);
        });
        // OK writes every pointer, visibility included, even though the dialog has no row for it.
        EXPECT_EQ(1, f.Full());
        EXPECT_EQ(20, f.fringes);
        EXPECT_EQ(512, f.width);
        EXPECT_EQ(512, f.height);
        EXPECT_EQ(0, f.imin);
        EXPECT_EQ(255, f.imax);
        EXPECT_DOUBLE_EQ(1.0 / 3, f.phaseShift);
        EXPECT_EQ(1, f.density);
        EXPECT_EQ(0, f.amplitude);
        EXPECT_EQ(1, f.absolute);
        EXPECT_EQ(0, f.shape);
        // Visibility comes back as 0 after an OK, as every later OK in this file also checks.
        EXPECT_EQ(0, f.visibility);
    });
}

TEST_F(PhaseDialogs, InterferogramChecksInOrderAndTakesSizesAsAbsoluteValues)
{
    // Each case gives the items typed before OK, the expected refusal text (null when OK is
    // accepted) and the sizes expected then. A refusal message can quote a typed value: with Imin
    // 100 the Imax bound reads "> 100", and with the default Imin 0 it reads "> 0".
    const struct {
        std::vector<ItemValue> typed;
        const char* refusal;
        int width, height;
    } cases[] = {
        {{{TEXT, kImin, 0, "255"}}, "Minimum Intensity must be >= 0 and <= 254", 0, 0},
        {{{TEXT, kImin, 0, "-1"}}, "Minimum Intensity must be >= 0 and <= 254", 0, 0},
        {{{TEXT, kImin, 0, "100"}, {TEXT, kImax, 0, "100"}},
         "Maximum Intensity must be > 100 and <= 255", 0, 0},
        {{{TEXT, kImax, 0, "256"}}, "Maximum Intensity must be > 0 and <= 255", 0, 0},
        {{{TEXT, kImin, 0, "254"}, {TEXT, kImax, 0, "255"}}, nullptr, 512, 512},
        {{{CHECK, kAbsolute, 0, "0"}, {TEXT, kAmplitude, 0, "1.5"}},
         "Relative Noise Amplitude Must be <= 1", 0, 0},
        {{{CHECK, kAbsolute, 0, "1"}, {TEXT, kAmplitude, 0, "1.5"}}, nullptr, 512, 512},
        {{{TEXT, kAmplitude, 0, "-0.1"}}, "Noise Amplitude Must be >= 0", 0, 0},
        {{{TEXT, kAmplitude, 0, "nan"}}, "Noise Amplitude Must be >= 0", 0, 0},
        {{{TEXT, kDensity, 0, "0"}}, "Noise Density Must be > 0 and <= 1", 0, 0},
        {{{TEXT, kDensity, 0, "1.01"}}, "Noise Density Must be > 0 and <= 1", 0, 0},
        {{{TEXT, kDensity, 0, "1"}}, nullptr, 512, 512},
        {{{TEXT, kFringes, 0, "nan"}}, "Number of Fringes Must be > 0", 0, 0},
        {{{TEXT, kFringes, 0, "0"}}, "Number of Fringes Must be > 0", 0, 0},
        // The fringes are checked first, the noise before the intensities.
        {{{TEXT, kFringes, 0, "0"}, {TEXT, kDensity, 0, "0"}, {TEXT, kImin, 0, "255"}},
         "Number of Fringes Must be > 0", 0, 0},
        {{{TEXT, kDensity, 0, "0"}, {TEXT, kAmplitude, 0, "-1"}},
         "Noise Density Must be > 0 and <= 1", 0, 0},
        {{{TEXT, kAmplitude, 0, "-1"}, {TEXT, kImin, 0, "255"}}, "Noise Amplitude Must be >= 0",
         0, 0},
        {{{TEXT, kWidth, 0, "-300"}, {TEXT, kHeight, 0, "0"}}, nullptr, 300, 0},
        // The most negative int has no absolute value as an int: the size
        // saturates, and the fringe kernel refuses it.
        {{{TEXT, kWidth, 0, "-2147483648"}, {TEXT, kHeight, 0, "-99999999999"}},
         nullptr, INT_MAX, INT_MAX},
    };
    // Each case starts from a fresh Fringes, so a refused case can show that every field is still
    // -7.
    Run([&cases] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << '"' << c.typed[0].label << "\" \""
                                              << c.typed[0].value << '"');
            Fringes f;
            // The caption is the same for every interferogram refusal; only the text differs from
            // case to case.
            Refusal refusal = {kInterferogramError, c.refusal};
            int result = PlayOk(kInterferogram, c.typed, c.refusal ? &refusal : nullptr,
                                [&f] { return f.Full(); });
            // A refused OK ends the call with 0, so a refusal never leaves the dialog with a
            // partial result.
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            // The sizes are stored as absolute values: "-300" gives 300 and "0" stays 0.
            // "-2147483648" has no positive int, and "-99999999999" is beyond the int range, so
            // both come back as INT_MAX.
            EXPECT_EQ(c.refusal ? -7 : c.width, f.width);
            EXPECT_EQ(c.refusal ? -7 : c.height, f.height);
            EXPECT_EQ(c.refusal ? -7 : 0, f.visibility);
        }
    });
}

// A full OK first stores its values, so that the later full call can show which rows the short
// form changed.
TEST_F(PhaseDialogs, InterferogramShortFormAsksTheIntensitiesAndThePhaseShiftOnly)
{
    Run([] {
        Fringes f;
        ScriptDialog(kInterferogram, [](DialogDriver& d) {
            // Only some fields are set; height, the intensities and the phase shift keep the
            // defaults shown in the first test.
            SetAll(d, {{TEXT, kFringes, 0, "3.5"},
                       {TEXT, kWidth, 0, "640"},
                       {TEXT, kDensity, 0, "0.5"},
                       {TEXT, kAmplitude, 0, "0.25"},
                       {CHECK, kAbsolute, 0, "0"},
                       {RADIO, kShape, 0, "2"}});
            d.PressButton(DIALOG_OK);
        });
        // The checks at the end of this test depend on this OK having been stored.
        ASSERT_EQ(1, f.Full());

        Fringes g;
        // 90 appears as "90", which shows the phase shift row takes the caller's value rather than
        // a remembered one.
        g.phaseShift = 90;
        ScriptDialog(kInterferogram, [](DialogDriver& d) {
            // With a null fringes pointer, none of the seven further rows are built.
            for (const char* label :
                 {kFringes, kWidth, kHeight, kDensity, kAmplitude, kAbsolute, kShape})
                EXPECT_FALSE(HasItem(d, label)) << label;
            ExpectShown(d, {{TEXT, kImin, 0, "0"},
                            {TEXT, kImax, 0, "255"},
                            {TEXT, kPhaseShift, 0, "90"}});
            // The short form checks its intensity range just like the full form, and the dialog
            // stays open afterwards, so the items can be set again.
            d.SetText(kImin, 0, "300");
            ExpectRefusedOk(d, {kInterferogramError, "Minimum Intensity must be >= 0 and <= 254"});
            SetAll(d, {{TEXT, kImin, 0, "10"},
                       {TEXT, kImax, 0, "200"},
                       {TEXT, kPhaseShift, 0, "-45.5"}});
            d.PressButton(DIALOG_OK);
        });
        // The pointers behind the null fringes pointer are given here, and
        // still untouched.
        EXPECT_EQ(1, InterferogramDialog(nullptr, &g.imin, &g.imax, &g.visibility, &g.phaseShift,
                                         nullptr, &g.width, &g.height, &g.shape, &g.amplitude,
                                         &g.density, &g.absolute));
        // Only imin, imax, visibility and phaseShift are written. The other six keep -7, even
        // though their pointers were passed after the null fringes pointer.
        EXPECT_EQ(10, g.imin);
        EXPECT_EQ(200, g.imax);
        EXPECT_EQ(0, g.visibility);
        EXPECT_EQ(-45.5, g.phaseShift);
        EXPECT_EQ(-7, g.width);
        EXPECT_EQ(-7, g.height);
        EXPECT_EQ(-7, g.shape);
        EXPECT_EQ(-7, g.amplitude);
        EXPECT_EQ(-7, g.density);
        EXPECT_EQ(-7, g.absolute);

        // The full form shows the intensities of the short form's OK, the
        // rest of the last full OK, and the caller's phase shift.
        Fringes h;
        // Shows 10/200 from the short form's OK, 3.5, 640 and the rest from the first full OK, and
        // height 512, which that OK never changed.
        h.phaseShift = 12;
        ScriptDialog(kInterferogram, [](DialogDriver& d) {
            ExpectShown(d, {{TEXT, kFringes, 0, "3.5"},
                            {TEXT, kWidth, 0, "640"},
                            {TEXT, kHeight, 0, "512"},
                            {TEXT, kImin, 0, "10"},
                            {TEXT, kImax, 0, "200"},
                            {TEXT, kPhaseShift, 0, "12"},
                            {TEXT, kDensity, 0, "0.5"},
                            {TEXT, kAmplitude, 0, "0.25"},
                            {CHECK, kAbsolute, 0, "0"},
                            {RADIO, kShape, 0, "2"}});
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel writes nothing: imin and density stay -7, and phaseShift keeps the 12 set here.
        EXPECT_EQ(0, h.Full());
        EXPECT_EQ(-7, h.imin);
        EXPECT_EQ(12, h.phaseShift);
        EXPECT_EQ(-7, h.density);
    });
}

// Both thresholds are checked on one OK, and every failed one gets its own box, the visibility box
// first.
TEST_F(PhaseDialogs, SpatialPhaseShiftChecksBothThresholdsAndShowsEveryFailure)
{
    const char kVisibility[] = "Minimal Required Visibilility (%)";
    const char kRange[] = "Minimal Value for Imax-Imin";
    const char kCaption[] = "Phase-Shift: Mask";
    const char kVisibilityRefused[] = "The Minimal Visibility must be in the Range 0-100%";
    const char kRangeRefused[] = "The Minimal Value for Imax-Imin must be > 0";
    // "nan" is refused, like any value outside 0..100; both ends of that range are accepted.
    const struct {
        const char* visibility;
        const char* range;
        std::vector<const char*> refusals;
    } cases[] = {
        {"100", "0", {}},
        {"0", "17", {}},
        {"100.5", "0", {kVisibilityRefused}},
        {"-0.1", "0", {kVisibilityRefused}},
        {"nan", "0", {kVisibilityRefused}},
        {"50", "-1", {kRangeRefused}},
        {"100.5", "-1", {kVisibilityRefused, kRangeRefused}},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.visibility << " " << c.range);
            double visibility = -7;
            int range = -7;
            ScriptDialog("Spatial Phase Shifting", [&](DialogDriver& d) {
                d.SetText(kVisibility, 0, c.visibility);
                d.SetText(kRange, 0, c.range);
                // An accepted case ends the call with OK, and both values are written.
                if (c.refusals.empty()) {
                    d.PressButton(DIALOG_OK);
                    return;
                }
                // The boxes are queued in the order they must appear; no pending box afterwards
                // means each one came up, and the dialog still being open means the refusal kept
                // it there.
                for (const char* text : c.refusals)
                    ScriptMessageBox(MSG_ERROR, kCaption, text, ANSWER_OK);
                d.PressButton(DIALOG_OK);
                EXPECT_EQ(0u, PendingScriptedBoxes());
                EXPECT_TRUE(d.IsOpen());
                d.PressButton(DIALOG_CANCEL);
            });
            int result = SpatialPhaseShiftDialog(nullptr, &visibility, &range);
            EXPECT_EQ(c.refusals.empty() ? 1 : 0, result);
            // The expected values are parsed from the same strings, so "100" and "17" compare as
            // numbers.
            EXPECT_EQ(c.refusals.empty() ? atof(c.visibility) : -7, visibility);
            EXPECT_EQ(c.refusals.empty() ? atoi(c.range) : -7, range);
        }
        // The values of the last OK are the next call's.
        ScriptDialog("Spatial Phase Shifting", [&](DialogDriver& d) {
            // The last accepted case in the table is "0"/"17"; the refused cases after it are not
            // remembered.
            EXPECT_EQ("0", d.GetText(kVisibility));
            EXPECT_EQ("17", d.GetText(kRange));
            d.PressButton(DIALOG_CANCEL);
        });
        double visibility;
        int range;
        EXPECT_EQ(0, SpatialPhaseShiftDialog(nullptr, &visibility, &range));
    });
}

namespace {

const char kRemoveRamp[] = "Remove Fitted Ramp";
const char kFitMask[] = "Fit Mask";
// This one refusal covers every mask that cannot be used: a missing file, a short one, or one that
// is not a mask.
const Refusal kNoOverlap = {"Error in Remove Fitted Ramp Dialog", "No Overlap with Mask"};

// A mask file of the given bytes, as the mask writer lays it out.
void WriteMaskFile(const std::string& path, const std::string& bytes)
{
    // The header "ms", the byte count and a newline come before the raw bytes.
    std::ofstream out(path, std::ios::binary);
    out << "ms " << bytes.size() << "\n" << bytes;
}

} // namespace

TEST_F(PhaseDialogs, RemoveRampReadsTheMaskOnOkAndRefusesOneThatDoesNotCover)
{
    const std::string folder = workFolder;
    Run([&folder] {
        const std::string missing = folder + "/missing.msk";
        const std::string small = folder + "/small.msk";
        const std::string empty = folder + "/empty.msk";
        const std::string full = folder + "/full.msk";
        const std::string text = folder + "/text.msk";
        // 10 x 10 pixels need 13 bytes; 9 x 9 need 11.
        WriteMaskFile(small, std::string(11, '\xff'));
        WriteMaskFile(empty, std::string(13, '\0'));
        WriteMaskFile(full, std::string(13, '\xff'));
        // Plain text with no "ms" header, to check that the mask reader rejects it.
        std::ofstream(text) << "no mask\n";

        // A 3-byte mask whose length shows whether a call replaced it.
        ByteArray caller(3, true);
        // The data are 10 x 10, so a mask needs 13 bytes to cover them.
        auto call = [&caller] { return RemoveRampDialog(nullptr, &caller, 10, 10); };

        // A missing file: the reader's own box, then the refusal.
        ScriptDialog(kRemoveRamp, [&](DialogDriver& d) {
            // The first call starts with an empty name.
            EXPECT_EQ("", d.GetText(kFitMask));
            d.SetText(kFitMask, 0, missing.c_str());
            // For a missing file, the reader shows its own box, with the path as caption, before
            // the dialog refuses.
            ScriptMessageBox(MSG_ERROR, missing.c_str(),
                             "Cannot Open the Specified File: File Does not Exist.", ANSWER_OK);
            ExpectRefusedOk(d, kNoOverlap);
            // 11 bytes cover only 88 of the 100 pixels, so this is refused without a reader box.
            d.SetText(kFitMask, 0, small.c_str());
            ExpectRefusedOk(d, kNoOverlap);
            d.SetText(kFitMask, 0, text.c_str());
            ExpectRefusedOk(d, kNoOverlap);
            d.PressButton(DIALOG_CANCEL);
        });
        // After three refusals and a Cancel, the caller's mask still has its 3 bytes.
        EXPECT_EQ(0, call());
        EXPECT_EQ(3, caller.length);

        // A mask without a set pixel still covers the data.
        ScriptDialog(kRemoveRamp, [&](DialogDriver& d) {
            EXPECT_EQ("", d.GetText(kFitMask));  // nothing refused is remembered
            d.SetText(kFitMask, 0, empty.c_str());
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call());
        // An accepted mask replaces the caller's with the file's 13 bytes.
        ASSERT_EQ(13, caller.length);
        // Counts the set bits in the rectangle from (0,0) to (9,9) of a 10 x 10 field: all zero
        // here.
        EXPECT_EQ(0, caller.CountBitsRect(0, 0, 9, 9, 10, 10));

        // Cancel leaves the caller's mask as it is.
        ScriptDialog(kRemoveRamp, [&](DialogDriver& d) {
            // Read or not, the full mask is never given to the caller, because the call ends with
            // Cancel.
            d.SetText(kFitMask, 0, full.c_str());
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call());
        EXPECT_EQ(0, caller.CountBitsRect(0, 0, 9, 9, 10, 10));

        // The next call shows the name accepted last and reads the file
        // afresh.
        WriteMaskFile(empty, std::string(13, '\x01'));
        // The name shown is the last accepted one, empty.msk; full.msk was cancelled. The file now
        // holds 0x01 in each byte, one set bit per byte.
        ScriptDialog(kRemoveRamp, [&](DialogDriver& d) {
            EXPECT_EQ(empty, d.GetText(kFitMask));
            d.PressButton(DIALOG_OK);
        });
        ByteArray second;
        EXPECT_EQ(1, RemoveRampDialog(nullptr, &second, 10, 10));
        ASSERT_EQ(13, second.length);
        // 13 set bits, one per byte, prove the file was read again rather than reused from the
        // earlier OK.
        EXPECT_EQ(13, second.CountBitsRect(0, 0, 9, 9, 10, 10));
    });
}

TEST_F(PhaseDialogs, RemoveRampBrowseTakesOnlyAnExistingFile)
{
    const std::string folder = workFolder;
    Run([&folder] {
        const std::string first = folder + "/first.msk";
        // 4 x 4 pixels are 16 bits, so 2 bytes cover them.
        WriteMaskFile(first, std::string(2, '\0'));
        ByteArray mask;
        ScriptDialog(kRemoveRamp, [&](DialogDriver& d) {
            // The first browse has no folder or default name to start from and offers the mask
            // file filter.
            ScriptFileDialog(first.c_str(), 0, [](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify a Fit Mask File", r.title);
                EXPECT_TRUE(!r.initialFolder || !*r.initialFolder);
                EXPECT_TRUE(!r.defaultName || !*r.defaultName);
                EXPECT_STREQ(MaskFileFilter(), r.filters);
            });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            // The chosen path goes straight into the field.
            EXPECT_EQ(first, d.GetText(kFitMask));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, RemoveRampDialog(nullptr, &mask, 4, 4));

        ScriptDialog(kRemoveRamp, [&](DialogDriver& d) {
            // The second browse starts from the folder and name of the current field; a chosen
            // file that does not exist leaves the field as it was.
            ScriptFileDialog((folder + "/none.msk").c_str(), 0,
                             [&folder, &first](const FileDialogRequest& r) {
                                 EXPECT_EQ(folder, r.initialFolder);
                                 EXPECT_EQ(first, r.defaultName);
                             });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            EXPECT_EQ(first, d.GetText(kFitMask));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, RemoveRampDialog(nullptr, &mask, 4, 4));
    });
}

TEST_F(PhaseDialogs, StepFunctionUnwrapChecksThePointsWithinTheData)
{
    const char kJump[] = "Phase  Jump    ";
    const char kStartX[] = "Unwrap Start  x";
    const char kStartY[] = "Unwrap Start  y";
    const char kZeroX[] = "Zero Phase  x  ";
    const char kZeroY[] = "Zero Phase  y  ";
    // The bounds come from the data size: x must be within 0..99 for width 100, and y within 0..49
    // for height 50. The points are checked start x, start y, zero x, zero y, so "100","-1"
    // reports only x.
    const struct {
        const char* startX;
        const char* startY;
        const char* zeroX;
        const char* zeroY;
        const char* refusal;
    } cases[] = {
        {"0", "0", "0", "0", nullptr},
        {"99", "49", "99", "49", nullptr},
        {"100", "-1", "0", "0", "Value of Unwrap Start x must be >= 0 and <= 99"},
        {"0", "50", "100", "0", "Value of Unwrap Start y must be >= 0 and <= 49"},
        {"0", "0", "100", "50", "Value of Zero Phase x must be >= 0 and <= 99"},
        {"0", "0", "-1", "0", "Value of Zero Phase x must be >= 0 and <= 99"},
        {"0", "0", "0", "50", "Value of Zero Phase y must be >= 0 and <= 49"},
    };
    Run([&] {
        // The first phase jump is "Pi"; the coordinates are the caller's.
        int x = 3, y = 4, zx = 5, zy = 6;
        // -7 shows that the OK replaces the caller's jump with the parsed "Pi".
        double jump = -7;
        ScriptDialog("Unwrap with Step Function", [&](DialogDriver& d) {
            ExpectShown(d, {{TEXT, kJump, 0, "Pi"},
                            {TEXT, kStartX, 0, "3"},
                            {TEXT, kStartY, 0, "4"},
                            {TEXT, kZeroX, 0, "5"},
                            {TEXT, kZeroY, 0, "6"}});
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, StepFunctionUnwrapDialog(nullptr, &x, &y, &jump, &zx, &zy, 100, 50));
        EXPECT_EQ(M_PI, jump);

        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.startX << " " << c.startY << " " << c.zeroX
                                              << " " << c.zeroY);
            // Reset so that a refused case can show that no coordinate was written.
            x = y = zx = zy = -7;
            Refusal refusal = {"Invalid Point", c.refusal};
            int result = PlayOk("Unwrap with Step Function",
                                {{TEXT, kStartX, 0, c.startX},
                                 {TEXT, kStartY, 0, c.startY},
                                 {TEXT, kZeroX, 0, c.zeroX},
                                 {TEXT, kZeroY, 0, c.zeroY}},
                                c.refusal ? &refusal : nullptr, [&] {
                                    return StepFunctionUnwrapDialog(nullptr, &x, &y, &jump, &zx,
                                                                    &zy, 100, 50);
                                });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            // The first and last coordinates stand for all four; a refused OK leaves both at -7.
            EXPECT_EQ(c.refusal ? -7 : atoi(c.startX), x);
            EXPECT_EQ(c.refusal ? -7 : atoi(c.zeroY), zy);
        }

        // Without the zero-phase point: the other title and no such rows;
        // the phase jump shows as typed last.
        x = 1;
        y = 2;
        // Null zero-phase pointers give the other title, and the dialog builds no zero-phase rows.
        ScriptDialog("Determine Orders", [&](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, kZeroX));
            EXPECT_FALSE(HasItem(d, kZeroY));
            EXPECT_EQ("Pi", d.GetText(kJump));
            // "2*PI" is parsed to 2π and is shown as typed on the next call.
            d.SetText(kJump, 0, "2*PI");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, StepFunctionUnwrapDialog(nullptr, &x, &y, &jump, nullptr, nullptr, 100, 50));
        EXPECT_DOUBLE_EQ(2 * M_PI, jump);
        // The start coordinates come back as the caller's, since they were not changed.
        EXPECT_EQ(1, x);
        EXPECT_EQ(2, y);
        ScriptDialog("Determine Orders", [&](DialogDriver& d) {
            EXPECT_EQ("2*PI", d.GetText(kJump));
            d.PressButton(DIALOG_CANCEL);
        });
        jump = -7;
        // Cancel leaves the jump at the caller's -7.
        EXPECT_EQ(0, StepFunctionUnwrapDialog(nullptr, &x, &y, &jump, nullptr, nullptr, 100, 50));
        EXPECT_EQ(-7, jump);
    });
}
