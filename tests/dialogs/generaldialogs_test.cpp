// The general value dialogs: typed input to the accepted value or the
// exact refusal, and the enabling of the substitution groups per mode.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/generaldialogs.h"

#include <cfloat>
#include <cmath>

namespace {

// Refusal messages put the label, trailing spaces included, before " must be", so "New Minimum
// " gives five spaces there.
const char kMinimum[] = "New Minimum    ";
const char kMaximum[] = "New Maximum    ";
const char kInvalid[] = "Invalid Value";
const char kSubstitute[] = "Substitute Invalid Values";
const char kIterations[] = "Iterations ";
const char kNeighbours[] = "Minimum Number of Valid Neighbours ";
// One fixed substitute per kind of invalid value, in the order +Infinity, -Infinity, Not a Number.
const char* const kSubstituteLabels[3] = {"Substitution for  \"+Infinity\"   ",
                                          "Substitution for  \"-Infinity\"   ",
                                          "Substitution for  \"Not a Number\""};

using GeneralDialogs = GuiTest;

} // namespace

TEST_F(GeneralDialogs, TwoValuesChecksEachValueAgainstItsRange)
{
    // Both values have the range 0 to 255, and the message names the first value refused.
    const char* const firstRefused = "New Minimum     must be >= 0 and <= 255";
    // "-0.5", "nan" and "inf" are refused as out of range; "2*3" is evaluated to 6; "max" and
    // "min" pass as DBL_MAX and -DBL_MAX though they lie outside 0 to 255.
    const struct {
        const char* first;
        const char* second;
        const char* refusal;
        double a, b;
    } cases[] = {
        {"0", "255", nullptr, 0, 255},
        {"256", "nan", firstRefused, 0, 0},  // the second field is not examined
        {"-0.5", "1", firstRefused, 0, 0},
        {"nan", "1", firstRefused, 0, 0},
        {"inf", "1", firstRefused, 0, 0},
        {"1", "nan", "New Maximum     must be >= 0 and <= 255", 0, 0},
        {"12.5", "2*3", nullptr, 12.5, 6},
        {"max", "min", nullptr, DBL_MAX, -DBL_MAX},
    };
    Run([&cases] {
        for (const auto& c : cases) {
            // Tags any failure with the two texts of the case.
            SCOPED_TRACE(::testing::Message() << '"' << c.first << "\" \"" << c.second << '"');
            double a = -1, b = -1;
            // Pairs the error title with the expected message; it is passed only when a refusal is
            // expected.
            Refusal refusal = {kInvalid, c.refusal};
            int result = PlayOk("Remap Intensity",
                                {{TEXT, kMinimum, 0, c.first}, {TEXT, kMaximum, 0, c.second}},
                                c.refusal ? &refusal : nullptr, [&a, &b] {
                                    return TwoValuesDialog(nullptr, &a, &b, 0, 255, 0, 255,
                                                           kMinimum, kMaximum, "Remap Intensity");
                                });
            // A refused OK returns 0 and leaves both outputs at -1.
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.refusal ? -1 : c.a, a);
            EXPECT_EQ(c.refusal ? -1 : c.b, b);
        }
        // "max" and "min" show again as typed.
        ScriptDialog("Remap Intensity", [](DialogDriver& d) {
            EXPECT_EQ("max", d.GetText(kMinimum));
            EXPECT_EQ("min", d.GetText(kMaximum));
            d.PressButton(DIALOG_CANCEL);
        });
        // The values passed in are the ones accepted last; the call only opens the dialog for the
        // script above, which cancels.
        double a = DBL_MAX, b = -DBL_MAX;
        TwoValuesDialog(nullptr, &a, &b, 0, 255, 0, 255, kMinimum, kMaximum, "Remap Intensity");
    });
}

TEST_F(GeneralDialogs, ScalingChecksFactorsOrNewSizesByMethod)
{
    // Method 0 takes scale factors in 0.1 to 10, both ends accepted; method 1 takes new widths
    // that must be above zero. "max" is refused here, since DBL_MAX is above 10.
    const struct {
        const char* method;
        const char* horizontal;
        const char* vertical;
        const char* refusal;
    } cases2D[] = {
        {"0", "0.1", "10", nullptr},
        {"0", "0.09", "1", "Scale Factor in x-Direction must be >= 0.1 and <= 10"},
        {"0", "1", "10.5", "Scale Factor in y-Direction must be >= 0.1 and <= 10"},
        {"0", "max", "1", "Scale Factor in x-Direction must be >= 0.1 and <= 10"},
        {"0", "1", "nan", "Scale Factor in y-Direction must be >= 0.1 and <= 10"},
        {"1", "0", "480", "New Width in x-Direction must be > 0"},
        {"1", "640", "-1", "New Width in y-Direction must be > 0"},
        {"1", "640", "480", nullptr},
    };
    const struct {
        const char* method;
        const char* value;
        const char* refusal;
    } cases1D[] = {
        {"0", "10", nullptr},
        {"0", "0.09", "Scale Factor must be >= 0.1 and <= 10"},
        {"0", "10.5", "Scale Factor must be >= 0.1 and <= 10"},
        {"1", "0", "New Width must be > 0"},
        {"1", "abc", "New Width must be > 0"},
        {"1", "1000", nullptr},
    };
    Run([&] {
        for (const auto& c : cases2D) {
            SCOPED_TRACE(::testing::Message() << "method " << c.method << " \"" << c.horizontal
                                              << "\" \"" << c.vertical << '"');
            double h = -1, v = -1;
            int method = -1, interpolation = -1;
            Refusal refusal = {kInvalid, c.refusal};
            int result = PlayOk("Scaling Values",
                                {{RADIO, "Scaling Method", 0, c.method},
                                 {TEXT, "Horizontal", 0, c.horizontal},
                                 {TEXT, "Vertical", 0, c.vertical}},
                                c.refusal ? &refusal : nullptr, [&] {
                                    return ScalingDialog2D(nullptr, &h, &v, &method,
                                                           &interpolation);
                                });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            // On OK the factors or sizes come back as the numbers typed and the method as its
            // radio index.
            if (!c.refusal) {
                EXPECT_EQ(atof(c.horizontal), h);
                EXPECT_EQ(atof(c.vertical), v);
                EXPECT_EQ(atoi(c.method), method);
                // The script does not set the interpolation, and it comes back as 1.
                EXPECT_EQ(1, interpolation);
            } else {
                // A refusal writes neither the factor nor the method.
                EXPECT_EQ(-1, h);
                EXPECT_EQ(-1, method);
            }
        }
        for (const auto& c : cases1D) {
            SCOPED_TRACE(::testing::Message() << "method " << c.method << " \"" << c.value << '"');
            double value = -1;
            int method = -1;
            Refusal refusal = {kInvalid, c.refusal};
            int result = PlayOk("Scaling Value",
                                {{RADIO, "Scaling Method", 0, c.method}, {TEXT, "", 0, c.value}},
                                c.refusal ? &refusal : nullptr,
                                [&] { return ScalingDialog1D(nullptr, &value, &method); });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            // -1 on refusal, else the typed number and the method index.
            EXPECT_EQ(c.refusal ? -1 : atof(c.value), value);
            EXPECT_EQ(c.refusal ? -1 : atoi(c.method), method);
        }
    });
}

TEST_F(GeneralDialogs, CoordinatesMustIncreaseStrictlyWithinTheLargest)
{
    const char* const kLeft = "Left Coordinate  ";
    const char* const kCenter = "Center Coordinate";
    const char* const kRight = "Right Coordinate ";
    // Null texts leave the field out.
    const struct {
        const char* left;
        const char* center;
        const char* right;
        const char* refusal;
        // 4294967346 is 2^32 + 50 and 4294967297 is 2^32 + 1; both are refused.
        int l, c, r;
    } cases[] = {
        {"10", nullptr, "10", "Right Coordinate must be >= 11 and <= 99", 0, 0, 0},
        {"10", nullptr, "11", nullptr, 10, 0, 11},
        {"10", nullptr, "99", nullptr, 10, 0, 99},
        {"10", nullptr, "100", "Right Coordinate must be >= 11 and <= 99", 0, 0, 0},
        // Would wrap to 50 and pass if the int read wrapped.
        {"10", nullptr, "4294967346", "Right Coordinate must be >= 11 and <= 99", 0, 0, 0},
        {"4294967297", nullptr, "50", "Left Coordinate must be >= 0 and <= 99", 0, 0, 0},
        {"-1", nullptr, "5", "Left Coordinate must be >= 0 and <= 99", 0, 0, 0},
        // A text that is no number is refused like a value out of range.
        {"abc", nullptr, "5", "Left Coordinate must be >= 0 and <= 99", 0, 0, 0},
        {"", nullptr, "5", "Left Coordinate must be >= 0 and <= 99", 0, 0, 0},
        {"10", "10", "20", "Center Coordinate must be >= 11 and <= 99", 0, 0, 0},
        {"10", "11", "11", "Right Coordinate must be >= 12 and <= 99", 0, 0, 0},
        {"10", "11", "12", nullptr, 10, 11, 12},
        {nullptr, "-1", "5", "Center Coordinate must be >= 0 and <= 99", 0, 0, 0},
        {nullptr, "5", "5", "Right Coordinate must be >= 6 and <= 99", 0, 0, 0},
        {nullptr, "0", "6", nullptr, 0, 0, 6},
        {nullptr, nullptr, "0", nullptr, 0, 0, 0},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << (c.left ? c.left : "-") << " "
                                              << (c.center ? c.center : "-") << " " << c.right);
            // The outputs start at 0, the value the refused cases expect, so only the result of 0
            // tells a refusal here.
            int l = 0, m = 0, r = 0;
            std::vector<ItemValue> typed;
            if (c.left)
                typed.push_back({TEXT, kLeft, 0, c.left});
            if (c.center)
                typed.push_back({TEXT, kCenter, 0, c.center});
            typed.push_back({TEXT, kRight, 0, c.right});
            Refusal refusal = {kInvalid, c.refusal};
            int result = PlayOk("Clip", typed, c.refusal ? &refusal : nullptr, [&] {
                // 99 bounds every coordinate from above; the null outputs go with the fields left
                // untyped.
                return CoordinatesDialog(nullptr, c.left ? &l : nullptr, c.center ? &m : nullptr,
                                         &r, 99, "Clip");
            });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.l, l);
            EXPECT_EQ(c.c, m);
            EXPECT_EQ(c.r, r);
        }
    });
}

TEST_F(GeneralDialogs, SubstituteInvalidChecksTheFilterParameters)
{
    // The three checks use different error titles.
    const Refusal iterationsRefused = {"Error in Filter Kernel",
                                       "Number of Iterations must be > 0."};
    const Refusal noneValid = {"Error in Invalid Treatment",
                               "Number of valid Neighbours must be > 0."};
    const Refusal nineElements = {
        "Error in Invalid Data Treatment",
        "Number of Valid Neighbours must be <= 9 (Number of Filter Elements)."};
    const Refusal elements155 = {
        "Error in Invalid Data Treatment",
        "Number of Valid Neighbours must be <= 155 (Number of Filter Elements)."};
    const struct {
        const char* widthIndex;
        const char* heightIndex;
        const char* iterations;
        const char* minimum;
        const Refusal* refusal;
        // Filter size index i gives 2i + 3 elements on that side: 0 gives 3, 1 gives 5, 14 gives
        // 31. Valid neighbours must lie in 1 to width times height, 3*3 = 9 or 31*5 = 155, and
        // iterations must be above zero, so "abc" is refused too.
        int width, height;
    } cases[] = {
        {"0", "0", "1", "10", &nineElements, 0, 0},
        // Would wrap to 1 and pass if the int read wrapped.
        {"0", "0", "1", "4294967297", &nineElements, 0, 0},
        {"0", "0", "0", "5", &iterationsRefused, 0, 0},
        {"0", "0", "abc", "5", &iterationsRefused, 0, 0},
        {"0", "0", "2", "0", &noneValid, 0, 0},
        {"0", "0", "2", "9", nullptr, 3, 3},
        {"14", "1", "3", "156", &elements155, 0, 0},
        {"14", "1", "3", "155", nullptr, 31, 5},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.widthIndex << " " << c.heightIndex << " \""
                                              << c.iterations << "\" \"" << c.minimum << '"');
            double plus = -1, minus = -1, nan = -1;
            int width = 0, height = 0, iterations = 0, minimum = 0, mode = -1;
            int result = PlayOk(kSubstitute,
                                {{CHOICE, "Filter Width ", 0, c.widthIndex},
                                 {CHOICE, "Filter Height", 0, c.heightIndex},
                                 {TEXT, kIterations, 0, c.iterations},
                                 {TEXT, kNeighbours, 0, c.minimum}},
                                c.refusal, [&] {
                                    return SubstituteInvalidDialog(nullptr, &plus, &minus, &nan,
                                                                   &width, &height, &iterations,
                                                                   &minimum, &mode);
                                });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.width, width);
            EXPECT_EQ(c.height, height);
            EXPECT_EQ(c.refusal ? 0 : atoi(c.iterations), iterations);
            EXPECT_EQ(c.refusal ? 0 : atoi(c.minimum), minimum);
            // The mode stays -1 on refusal; OK returns the default mode 0.
            EXPECT_EQ(c.refusal ? -1 : 0, mode);
            EXPECT_EQ(-1, plus);  // no substitutes outside mode 2
        }
        // The accepted choices are the next call's.
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            EXPECT_EQ("14", Shown(d, CHOICE, "Filter Width ", 0));
            EXPECT_EQ("1", Shown(d, CHOICE, "Filter Height", 0));
            d.PressButton(DIALOG_CANCEL);
        });
        // The call only opens the dialog for the script above, which cancels.
        int width, height, mode;
        SubstituteInvalidDialog(nullptr, nullptr, nullptr, nullptr, &width, &height, nullptr,
                                nullptr, &mode);
    });
}

TEST_F(GeneralDialogs, SubstitutionByFixedValuesReturnsTheTextsAsAtodReadsThem)
{
    Run([] {
        double plus = -1, minus = -1, nan = -1;
        int width = -1, height = -1, iterations = -1, minimum = -1, mode = -1;
        auto call = [&] {
            return SubstituteInvalidDialog(nullptr, &plus, &minus, &nan, &width, &height,
                                           &iterations, &minimum, &mode);
        };
        // The substitutes default to "max", "min" and "0".
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            EXPECT_EQ("max", d.GetText(kSubstituteLabels[0]));
            EXPECT_EQ("min", d.GetText(kSubstituteLabels[1]));
            EXPECT_EQ("0", d.GetText(kSubstituteLabels[2]));
            // Mode 2 is fixed value substitution; the filter fields are neither checked nor
            // written, so width and iterations keep their marks.
            d.SetRadio("Substitution Mode", 0, 2);
            d.SetText(kIterations, 0, "0");  // not checked in this mode
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call());
        EXPECT_EQ(2, mode);
        // "max" and "min" come back as DBL_MAX and -DBL_MAX.
        EXPECT_EQ(DBL_MAX, plus);
        EXPECT_EQ(-DBL_MAX, minus);
        EXPECT_EQ(0.0, nan);
        EXPECT_EQ(-1, width);
        EXPECT_EQ(-1, iterations);

        // Stored as typed, with no check.
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            // "2*PI" is evaluated to 2π and "nan" gives a NaN; the next call shows both texts
            // unchanged.
            d.SetText(kSubstituteLabels[0], 0, "2*PI");
            d.SetText(kSubstituteLabels[2], 0, "nan");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call());
        EXPECT_DOUBLE_EQ(2 * M_PI, plus);
        EXPECT_TRUE(std::isnan(nan));
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            EXPECT_EQ("2*PI", d.GetText(kSubstituteLabels[0]));
            EXPECT_EQ("nan", d.GetText(kSubstituteLabels[2]));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call());

        // The one-dimensional form keeps its own texts: its +Infinity field still reads "max"
        // after the other form accepted "2*PI", so plus1D comes back as DBL_MAX.
        double plus1D = -1, minus1D = -1, nan1D = -1;
        int mode1D = -1;
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            // In this form mode 1 is fixed value substitution.
            d.SetRadio("Substitution Mode", 0, 1);
            d.SetText(kSubstituteLabels[1], 0, "-5");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, SubstituteInvalidFixedDialog(nullptr, &plus1D, &minus1D, &nan1D, &mode1D));
        EXPECT_EQ(1, mode1D);
        EXPECT_EQ(DBL_MAX, plus1D);
        EXPECT_EQ(-5.0, minus1D);
        EXPECT_EQ(0.0, nan1D);

        // Spline interpolation writes only the mode.
        plus1D = minus1D = nan1D = -1;
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            d.SetRadio("Substitution Mode", 0, 0);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, SubstituteInvalidFixedDialog(nullptr, &plus1D, &minus1D, &nan1D, &mode1D));
        EXPECT_EQ(0, mode1D);
        EXPECT_EQ(-1, plus1D);
        EXPECT_EQ(-1, minus1D);
    });
}

TEST_F(GeneralDialogs, SubstitutionGroupsFollowTheModeAtOnce)
{
    // Filter items are enabled outside mode 2 and the fixed value items only in mode 2; the
    // one-dimensional form enables its three substitutes only in mode 1.
    const char* const filterItems[] = {"Filter Parameters", "Filter Width ", "Filter Height",
                                       kIterations, kNeighbours};
    const char* const fixedItems[] = {"Fixed Value Substitution", kSubstituteLabels[0],
                                      kSubstituteLabels[1], kSubstituteLabels[2]};
    auto expectEnabling = [&](DialogDriver& d, int mode) {
        for (const char* label : filterItems)
            EXPECT_EQ(mode != 2, d.IsEnabled(label)) << "mode " << mode << " \"" << label << '"';
        for (const char* label : fixedItems)
            EXPECT_EQ(mode == 2, d.IsEnabled(label)) << "mode " << mode << " \"" << label << '"';
    };
    auto expectFixedEnabling = [](DialogDriver& d, int mode) {
        for (const char* label : kSubstituteLabels)
            EXPECT_EQ(mode == 1, d.IsEnabled(label)) << "mode " << mode << " \"" << label << '"';
    };
    Run([&] {
        double plus, minus, nan;
        int width, height, iterations, minimum, mode;
        auto call = [&] {
            return SubstituteInvalidDialog(nullptr, &plus, &minus, &nan, &width, &height,
                                           &iterations, &minimum, &mode);
        };
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            expectEnabling(d, 0);
            // Enabling follows each radio change at once, with no OK, back and forth through all
            // three modes.
            for (int m : {2, 1, 0, 2}) {
                d.SetRadio("Substitution Mode", 0, m);
                expectEnabling(d, m);
            }
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call());
        // The mode selected before Cancel is the next default, with its
        // enabling.
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            EXPECT_EQ("2", Shown(d, RADIO, "Substitution Mode", 0));
            expectEnabling(d, 2);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call());
        EXPECT_EQ(2, mode);

        int mode1D = -1;
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            expectFixedEnabling(d, 0);
            d.SetRadio("Substitution Mode", 0, 1);
            expectFixedEnabling(d, 1);
            // Closing the window returns 0 and writes no mode, yet the selected mode 1 is shown at
            // the next call, as after Cancel.
            d.PressCloseBox();
        });
        EXPECT_EQ(0, SubstituteInvalidFixedDialog(nullptr, &plus, &minus, &nan, &mode1D));
        EXPECT_EQ(-1, mode1D);
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            EXPECT_EQ("1", Shown(d, RADIO, "Substitution Mode", 0));
            expectFixedEnabling(d, 1);
            d.SetRadio("Substitution Mode", 0, 0);
            expectFixedEnabling(d, 0);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, SubstituteInvalidFixedDialog(nullptr, &plus, &minus, &nan, &mode1D));
    });
}

TEST_F(GeneralDialogs, ResizeReturnsTheFactorsNegatedForShrink)
{
    // The factor is the radio index plus one, negated in mode 1: index 1 gives -2 and index 4
    // gives -5, while mode 0 with index 2 gives 3.
    const struct {
        const char* mode;
        const char* horizontal;
        const char* vertical;
        int h, v;
    } cases[] = {
        {"1", "1", "2", -2, -3},
        {"0", "0", "0", 1, 1},
        {"0", "4", "2", 5, 3},
        {"1", "0", "4", -1, -5},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.mode << " " << c.horizontal << " " << c.vertical);
            int h = 0, v = 0;
            int result = PlayOk("Resize 2D Data",
                                {{RADIO, "Resize Mode", 0, c.mode},
                                 {RADIO, "Horizontal Factor", 0, c.horizontal},
                                 {RADIO, "Vertical Factor", 0, c.vertical}},
                                nullptr, [&] { return ResizeDialog(nullptr, &h, &v); });
            // No choice in these cases is refused.
            EXPECT_EQ(1, result);
            EXPECT_EQ(c.h, h);
            EXPECT_EQ(c.v, v);
        }
    });
}
