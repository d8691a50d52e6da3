// The Abel inversion dialogs: first defaults and items, the checks of each
// dialog in order (a text that is no number refused like a value out of
// range), the coordinate pair bounded by twice the caller's centre, the
// caller's maximum that lowers the remembered number, and the check boxes
// that keep their state through Cancel.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/abeldialogs.h"

#include <string>
#include <vector>

namespace {

using AbelDialogs = GuiTest;

// Window titles the scripts wait for; Title maps each Dialog value to one of these four.
const char kFInterpolation[] = "Abel Inversion: f-Interpolation";
const char kFourier[] = "Abel Inversion: Fourier Method";
const char kBackusGilbert[] = "Abel Inversion: Backus-Gilbert Method";
const char kProjections[] = "Abel Inversion";
// Caption of every refusal box and of the zeroth-order question in these tests.
const char kCaption[] = "Error in Abel Inversion";

// Item labels exactly as the dialogs show them; the driver calls address items by these strings,
// so a changed label must be changed here too.
const char kPolynoms[] = "Number of Cubic Polynoms";
const char kMinOrder[] = "Minimum Order of Model Function";
const char kMaxOrder[] = "Maximum Order of Model Function";
const char kTradeoff[] = "Tradeoff Parameter [0,1)";
const char kCount[] = "Number of Radial Projections";
const char kLeft[] = "Left Coordinate";
const char kCentre[] = "Center Coordinate";
const char kIntegral[] = "Show Integral of Reconstructed Data";
const char kDeviation[] = "Show Deviation from Input Data";
const char k2D[] = "Show Radial Symmetric 2D-Data";
const char kConstant[] = "Relative Error Assumed as Constant";

// Used as an index into the titles array of Title, so its order must stay that of kFInterpolation,
// kFourier, kBackusGilbert, kProjections.
enum Dialog { F_INTERPOLATION, FOURIER, BACKUS_GILBERT, PROJECTIONS };

// The caller's variables, set to marks that no dialog writes.
struct Caller {
    // high goes in as the largest number of polynoms the caller admits, and an accepted
    // f-interpolation call writes the typed number into both low and high.
    int low = -7, high = 10, minOrder = -7, maxOrder = -7, best = -7, count = -7;
    double tradeoff = -7;
    int integral = -7, deviation = -7, twoD = -7, constant = -7;
    // These are read and written: left 0 and centre 5 give the bound B = 2 * centre = 10 that the
    // refusal texts quote.
    int left = 0, centre = 5;
    // False passes null for both coordinates, and the dialogs then show no coordinate items.
    bool coordinates = true;

    // Returns the dialog's result: 1 after an accepted OK and 0 after Cancel or a refusal in these
    // tests; the -1 is reached only for a value outside the enum.
    int Call(Dialog d)
    {
        int* l = coordinates ? &left : nullptr;
        int* c = coordinates ? &centre : nullptr;
        switch (d) {
        case F_INTERPOLATION:
            return AbelFInterpolationDialog(nullptr, &low, &high, &integral, &deviation, &twoD, l, c);
        case FOURIER:
            return AbelFourierDialog(nullptr, &minOrder, &maxOrder, &best, &integral, &deviation,
                                     &twoD, l, c);
        case BACKUS_GILBERT:
            return AbelBackusGilbertDialog(nullptr, &tradeoff, &integral, &deviation, &twoD,
                                           &constant, l, c);
        case PROJECTIONS:
            return AbelProjectionsDialog(nullptr, &count, &integral, &deviation, &twoD, l, c);
        }
        return -1;
    }
};

// d must be one of the four Dialog values, or the array is read out of range.
const char* Title(Dialog d)
{
    const char* titles[] = {kFInterpolation, kFourier, kBackusGilbert, kProjections};
    return titles[d];
}

// Includes the OK and Cancel buttons, in the dialog's item order, so the whole layout is compared.
std::vector<std::string> Labels(const DialogDriver& d)
{
    std::vector<std::string> labels;
    for (const ThisDialogBox::Item& item : d.box.Items())
        labels.push_back(item.label);
    return labels;
}

} // namespace

TEST_F(AbelDialogs, ShowTheirItemsInOrderWithTheFirstDefaults)
{
    const struct {
        Dialog dialog;
        std::vector<std::string> labels;
        std::vector<ItemValue> shown;
    } cases[] = {
        {F_INTERPOLATION,
         {kPolynoms, kLeft, kCentre, kIntegral, kDeviation, k2D, "OK", "Cancel"},
         {{TEXT, kPolynoms, 0, "2"}, {TEXT, kLeft, 0, "0"}, {TEXT, kCentre, 0, "5"}}},
        {FOURIER,
         {kMinOrder, kMaxOrder, kLeft, kCentre, kIntegral, kDeviation, k2D, "OK", "Cancel"},
         {{TEXT, kMinOrder, 0, "1"}, {TEXT, kMaxOrder, 0, "15"}}},
        {BACKUS_GILBERT,
         {kTradeoff, kLeft, kCentre, kConstant, kIntegral, kDeviation, k2D, "OK", "Cancel"},
         {{TEXT, kTradeoff, 0, "5e-07"}, {CHECK, kConstant, 0, "0"}}},
        {PROJECTIONS,
         {kCount, kLeft, kCentre, kIntegral, kDeviation, k2D, "OK", "Cancel"},
         {{TEXT, kCount, 0, "10"}, {CHECK, kIntegral, 0, "0"}, {CHECK, k2D, 0, "0"}}},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(Title(c.dialog));
            // A fresh Caller per row, so no row's marks or coordinates carry over into the next.
            Caller caller;
            // The script is set up before Call, which opens the dialog and returns only after the
            // script has pressed a button.
            ScriptDialog(Title(c.dialog), [&](DialogDriver& d) {
                EXPECT_EQ(c.labels, Labels(d));
                ExpectShown(d, c.shown);
                d.PressButton(DIALOG_CANCEL);
            });
            EXPECT_EQ(0, caller.Call(c.dialog));
        }

        // Null pointers leave their items out; the orders and the search
        // flag come out without coordinates, which the caller checks.
        ScriptDialog(kFourier, [](DialogDriver& d) {
            // With all pointers after best null, neither the coordinates nor the three boxes
            // appear.
            EXPECT_EQ((std::vector<std::string>{kMinOrder, kMaxOrder, "OK", "Cancel"}), Labels(d));
            // 40 orders would be refused with coordinates (only 21 points at centre 20), but no
            // point limit applies here.
            SetAll(d, {{TEXT, kMinOrder, 0, "1"}, {TEXT, kMaxOrder, 0, "40"}});
            d.PressButton(DIALOG_OK);
        });
        int minOrder = -7, maxOrder = -7, best = -7;
        EXPECT_EQ(1, AbelFourierDialog(nullptr, &minOrder, &maxOrder, &best, nullptr, nullptr,
                                       nullptr, nullptr, nullptr));
        EXPECT_EQ(1, minOrder);
        EXPECT_EQ(40, maxOrder);
        // best is written 0 although the dialog shows no item for it.
        EXPECT_EQ(0, best);
    });
}

TEST_F(AbelDialogs, RefuseTheFirstFailingValueInTheOrderOfTheChecks)
{
    // Coordinates left 0 and centre 5 (B = 10) unless a row types others;
    // the f-interpolation caller admits at most 10 polynoms, Fourier is
    // called with centre 20 (B = 40).
    const struct {
        // Worked bounds: left must be >= 0 and < B, centre > left and <= B, so left 2 with centre
        // 2 is refused with "> 2"; polynoms may not exceed centre - left, so 6 fails against 5 - 0
        // while 9 passes against 10 - 1. Fourier rows fit orders = max - min + 1 against points =
        // centre - left + 1: 1..21 is 21 for 21 and passes, 1..22 fails, and 10..30 with left 1
        // gives 21 orders for 20 points.
        Dialog dialog;
        // Items typed before OK; the first one's value also labels the trace.
        std::vector<ItemValue> typed;
        const char* refusal;  // null: accepted
    } cases[] = {
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "1"}}, "Lower Limit for Number of Cubic Polynoms must be >= 2 and <= 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "11"}}, "Lower Limit for Number of Cubic Polynoms must be >= 2 and <= 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "abc"}}, "Lower Limit for Number of Cubic Polynoms must be >= 2 and <= 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, ""}}, "Lower Limit for Number of Cubic Polynoms must be >= 2 and <= 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "3"}, {TEXT, kLeft, 0, "-1"}}, "Left Coordinate must be >= 0 and < 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "3"}, {TEXT, kLeft, 0, "10"}}, "Left Coordinate must be >= 0 and < 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "3"}, {TEXT, kLeft, 0, "x"}}, "Left Coordinate must be >= 0 and < 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "3"}, {TEXT, kLeft, 0, "2"}, {TEXT, kCentre, 0, "2"}}, "Center Coordinate must be > 2 and <= 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "3"}, {TEXT, kCentre, 0, "11"}}, "Center Coordinate must be > 0 and <= 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "3"}, {TEXT, kCentre, 0, ""}}, "Center Coordinate must be > 0 and <= 10"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "6"}}, "Number of Cubic Polynoms must be <= 5"},
        {F_INTERPOLATION, {{TEXT, kPolynoms, 0, "9"}, {TEXT, kLeft, 0, "1"}, {TEXT, kCentre, 0, "10"}}, nullptr},
        {FOURIER, {{TEXT, kMinOrder, 0, "-1"}}, "Minimum Order of Model Function must be >= 0 and <= 40"},
        {FOURIER, {{TEXT, kMinOrder, 0, "41"}}, "Minimum Order of Model Function must be >= 0 and <= 40"},
        {FOURIER, {{TEXT, kMinOrder, 0, "abc"}}, "Minimum Order of Model Function must be >= 0 and <= 40"},
        {FOURIER, {{TEXT, kMinOrder, 0, "5"}, {TEXT, kMaxOrder, 0, "4"}}, "Maximum Order of Model Function must be >= 5 and <= 40"},
        {FOURIER, {{TEXT, kMinOrder, 0, "5"}, {TEXT, kMaxOrder, 0, "41"}}, "Maximum Order of Model Function must be >= 5 and <= 40"},
        {FOURIER, {{TEXT, kLeft, 0, "40"}}, "Left Coordinate must be >= 0 and < 40"},
        {FOURIER, {{TEXT, kMinOrder, 0, "1"}, {TEXT, kMaxOrder, 0, "21"}}, nullptr},
        {FOURIER, {{TEXT, kMinOrder, 0, "1"}, {TEXT, kMaxOrder, 0, "22"}}, "Too Many Orders for the Fourier Method: 22 Orders for 21 Independent Points"},
        {FOURIER, {{TEXT, kMinOrder, 0, "10"}, {TEXT, kMaxOrder, 0, "30"}, {TEXT, kLeft, 0, "1"}}, "Too Many Orders for the Fourier Method: 21 Orders for 20 Independent Points"},
        {BACKUS_GILBERT, {{TEXT, kTradeoff, 0, "1"}}, "Tradeoff Parameter must be in the Intervall [0,1)"},
        {BACKUS_GILBERT, {{TEXT, kTradeoff, 0, "-1e-9"}}, "Tradeoff Parameter must be in the Intervall [0,1)"},
        {BACKUS_GILBERT, {{TEXT, kTradeoff, 0, "nan"}}, "Tradeoff Parameter must be in the Intervall [0,1)"},
        {BACKUS_GILBERT, {{TEXT, kTradeoff, 0, "abc"}}, "Tradeoff Parameter must be in the Intervall [0,1)"},
        {BACKUS_GILBERT, {{TEXT, kTradeoff, 0, "0"}, {TEXT, kCentre, 0, "0"}}, "Center Coordinate must be > 0 and <= 10"},
        {BACKUS_GILBERT, {{TEXT, kTradeoff, 0, "0"}}, nullptr},
        {PROJECTIONS, {{TEXT, kCount, 0, "0"}}, "Number of Projections must be > 0"},
        {PROJECTIONS, {{TEXT, kCount, 0, "abc"}}, "Number of Projections must be > 0"},
        {PROJECTIONS, {{TEXT, kCount, 0, "1"}, {TEXT, kLeft, 0, "10"}}, "Left Coordinate must be >= 0 and < 10"},
        {PROJECTIONS, {{TEXT, kCount, 0, "1"}}, nullptr},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << Title(c.dialog) << ": " << c.typed.front().value
                                              << " -> " << (c.refusal ? c.refusal : "accepted"));
            Caller caller;
            // With B = 40 the left bound is 40, and the default orders 1..15 fit in 21 points.
            if (c.dialog == FOURIER)
                caller.centre = 20;
            // Pairs the caption with the expected message; passed only when a refusal is expected.
            Refusal refusal = {kCaption, c.refusal};
            int result = PlayOk(Title(c.dialog), c.typed, c.refusal ? &refusal : nullptr,
                                [&] { return caller.Call(c.dialog); });
            // A refused row must end with 0, an accepted one with 1.
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            if (!c.refusal)
                continue;
            // A refused call writes nothing.
            EXPECT_EQ(-7, caller.low);
            EXPECT_EQ(-7, caller.minOrder);
            EXPECT_EQ(-7, caller.tradeoff);
            EXPECT_EQ(-7, caller.count);
            EXPECT_EQ(-7, caller.integral);
        }
    });
}

TEST_F(AbelDialogs, WriteTheAcceptedValuesAndCoordinates)
{
    Run([] {
        Caller caller;
        caller.centre = 4;  // B = 8: a centre equal to B is accepted
        ScriptDialog(kFInterpolation, [](DialogDriver& d) {
            // Left 1 and centre 8 = B pass, and 7 polynoms fit in 8 - 1 = 7.
            SetAll(d, {{TEXT, kPolynoms, 0, "7"}, {TEXT, kLeft, 0, "1"}, {TEXT, kCentre, 0, "8"},
                       {CHECK, kDeviation, 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, caller.Call(F_INTERPOLATION));
        EXPECT_EQ(7, caller.low);
        // The single typed number is written to both low and high.
        EXPECT_EQ(7, caller.high);
        EXPECT_EQ(1, caller.left);
        EXPECT_EQ(8, caller.centre);
        // Boxes left as shown come back 0, their first default.
        EXPECT_EQ(0, caller.integral);
        EXPECT_EQ(1, caller.deviation);
        EXPECT_EQ(0, caller.twoD);

        ScriptDialog(kBackusGilbert, [](DialogDriver& d) {
            SetAll(d, {{TEXT, kTradeoff, 0, "0.123456789012345"}, {CHECK, kConstant, 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, caller.Call(BACKUS_GILBERT));
        // The full typed precision is stored even though the field later shows fewer digits.
        EXPECT_DOUBLE_EQ(0.123456789012345, caller.tradeoff);
        EXPECT_EQ(1, caller.constant);
        // Shown again with twelve significant digits.
        ScriptDialog(kBackusGilbert, [](DialogDriver& d) {
            EXPECT_EQ("0.123456789012", d.GetText(kTradeoff));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, caller.Call(BACKUS_GILBERT));
    });
}

TEST_F(AbelDialogs, FourierAsksBeforeAcceptingTheZerothOrder)
{
    // The scripted box must match this text exactly, newline included.
    const char kQuestion[] = "It is not Recommended to Use 0th Order Model Function.\nContinue Anyway?";
    Run([&] {
        Caller caller;
        ScriptDialog(kFourier, [&](DialogDriver& d) {
            SetAll(d, {{TEXT, kMinOrder, 0, "0"}, {TEXT, kMaxOrder, 0, "0"}});
            // No leaves the dialog open without a further box.
            ScriptMessageBox(MSG_YESNO, kCaption, kQuestion, ANSWER_NO);
            d.PressButton(DIALOG_OK);
            // The queued No box was used up, so the question was really asked.
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_TRUE(d.IsOpen());
            ScriptMessageBox(MSG_YESNO, kCaption, kQuestion, ANSWER_YES);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, caller.Call(FOURIER));
        EXPECT_EQ(0, caller.minOrder);
        EXPECT_EQ(0, caller.maxOrder);
        // Accepting order 0 still writes best as 0.
        EXPECT_EQ(0, caller.best);
    });
}

TEST_F(AbelDialogs, RememberWhatWasAcceptedAndTheBoxesThroughCancel)
{
    Run([] {
        Caller caller;
        // Without coordinates, 8 polynoms is bounded only by high; centre - left = 5 would
        // otherwise refuse it.
        caller.coordinates = false;
        ScriptDialog(kFInterpolation, [](DialogDriver& d) {
            d.SetText(kPolynoms, 0, "8");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, caller.Call(F_INTERPOLATION));
        // The accepted 8 is also remembered by the dialog for its next call.
        EXPECT_EQ(8, caller.high);

        // A caller that admits 5 sees 5, and the lowered number stays.
        for (int maximum : {5, 10}) {
            // Setting high to 5 shows the remembered 8 lowered to 5; with 10 afterwards it still
            // shows 5, so the lowered value is what is stored.
            caller.high = maximum;
            ScriptDialog(kFInterpolation, [](DialogDriver& d) {
                EXPECT_EQ("5", d.GetText(kPolynoms));
                d.PressButton(DIALOG_CANCEL);
            });
            EXPECT_EQ(0, caller.Call(F_INTERPOLATION));
        }

        // The boxes keep a click through Cancel; typed numbers do not.
        for (Dialog dialog : {F_INTERPOLATION, FOURIER, BACKUS_GILBERT, PROJECTIONS}) {
            SCOPED_TRACE(Title(dialog));
            Caller fresh;
            // high 10 admits the remembered 5 polynoms.
            fresh.high = 10;
            fresh.centre = 20;  // room for the fifteen Fourier orders
            ScriptDialog(Title(dialog), [dialog](DialogDriver& d) {
                // Every dialog has these two boxes; deviation is left as it is, so it must come
                // back 0.
                SetAll(d, {{CHECK, kIntegral, 0, "1"}, {CHECK, k2D, 0, "1"}});
                if (dialog == BACKUS_GILBERT)
                    d.SetCheck(kConstant, 0, true);
                if (dialog == PROJECTIONS)
                    d.SetText(kCount, 0, "33");
                d.PressButton(DIALOG_CANCEL);
            });
            EXPECT_EQ(0, fresh.Call(dialog));
            // Cancel writes nothing to the caller although boxes were clicked.
            EXPECT_EQ(-7, fresh.integral);
            EXPECT_EQ(-7, fresh.constant);
            ScriptDialog(Title(dialog), [dialog](DialogDriver& d) {
                ExpectShown(d, {{CHECK, kIntegral, 0, "1"}, {CHECK, kDeviation, 0, "0"},
                                {CHECK, k2D, 0, "1"}});
                if (dialog == BACKUS_GILBERT)
                    ExpectShown(d, {{CHECK, kConstant, 0, "1"}});
                if (dialog == PROJECTIONS) {
                    // The typed 33 is dropped by Cancel, and the first default 10 shows again.
                    EXPECT_EQ("10", d.GetText(kCount));
                }
                d.PressButton(DIALOG_OK);
            });
            EXPECT_EQ(1, fresh.Call(dialog));
            EXPECT_EQ(1, fresh.integral);
            EXPECT_EQ(0, fresh.deviation);
            EXPECT_EQ(1, fresh.twoD);
            // Only Backus-Gilbert has the constant-error box; the other dialogs leave the mark.
            EXPECT_EQ(dialog == BACKUS_GILBERT ? 1 : -7, fresh.constant);
        }

        // A maximum below 2 refuses every number.
        caller.high = 1;
        // Even the smallest number 2 fails when high is 1, since the range 2..1 is empty.
        Refusal refusal = {kCaption, "Lower Limit for Number of Cubic Polynoms must be >= 2 and <= 1"};
        EXPECT_EQ(0, PlayOk(kFInterpolation, {{TEXT, kPolynoms, 0, "2"}}, &refusal,
                            [&] { return caller.Call(F_INTERPOLATION); }));
    });
}
