// The branch-cut dialogs: first defaults, the substitute of invalid phases
// within -pi..pi, the order of each dialog's checks, the neighbours field
// that follows the border mode, the scan start within the data or at the
// last selected point, and the switches a file pool cannot use.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/branchcutdialogs.h"

#include <cmath>

namespace {

// Titles the scripts wait for; several labels below keep a trailing space, and the substitute
// label of Local lacks the space that Global and Nearest have.
const char kLocal[] = "Branchcut: Local Minimum Cost Matching";
const char kGlobal[] = "Branchcut: Minimum Cost Matching";
const char kNearest[] = "Branchcut: Nearest Neighbour";
const char kCaption[] = "Error in Branchcut Unwrap";
// The same message in all three dialogs, whose substitute check is shared.
const char kSubstituteRefused[] = "The Substitution Value for Invalids must be between -Pi and +Pi";
const char kCostRefused[] = "The Cost Factor for Connection to Border Must be >0";

// Switches present in every branch-cut dialog; with a file pool only kSetInvalid stays enabled.
const char kSetInvalid[] = "Set Branchcuts to Invalid";
const char kShowResidues[] = "Show Residues in Extra Image";
const char kCreateMask[] = "Create Mask to Show Branchcuts";

const char kMode[] = "Border Reduction Mode";
// The trailing space is part of the label and must match exactly.
const char kNeighbours[] = "Number of Neighbours ";
const char kLastPoint[] = "Scan-Startpoint is Last in Multiple Points Selection";
const char kScanX[] = "Scan Start X ";
const char kScanY[] = "Scan Start Y ";

// The caller's variables of every dialog, set to marks that no dialog
// writes.
struct Branchcut {
    // Each dialog writes only its own fields: Local partners, Global mode and neighbours, Nearest
    // lastPoint and the scan start; the tests read only the fields of the dialog they called.
    double substitute = -7;
    int partners = -7, costFactor = -7, mode = -7, neighbours = -7;
    int lastPoint = -7, scanX = -7, scanY = -7;
    int setInvalid = -7, createMask = -7, showResidues = -7;

    // A non-zero filePool calls the dialog as a file pool does: the residue and mask switches are
    // disabled and returned as remembered.
    int Local(char filePool = 0)
    {
        return BranchcutLocalDialog(nullptr, &substitute, &partners, &costFactor, &setInvalid,
                                    &createMask, &showResidues, filePool);
    }
    int Global(char filePool = 0)
    {
        return BranchcutGlobalDialog(nullptr, &substitute, &costFactor, &mode, &neighbours,
                                     &setInvalid, &createMask, &showResidues, filePool);
    }
    // width and height bound the scan start (x < width, y < height); points is the count of
    // selected points, with the last-point box enabled at 2 or 3 and disabled at 1.
    int Nearest(int width, int height, int points, char filePool = 0)
    {
        return BranchcutNearestDialog(nullptr, &substitute, &lastPoint, &scanX, &scanY,
                                      &setInvalid, &createMask, &showResidues, width, height,
                                      points, filePool);
    }
};

using BranchcutDialogs = GuiTest;

} // namespace

TEST_F(BranchcutDialogs, FirstCallsShowTheFirstDefaultsAndAFilePoolKeepsTwoSwitches)
{
    Run([] {
        // As a file pool calls them: the residue and mask switches are
        // disabled, shown and returned as remembered.
        auto expectSwitches = [](DialogDriver& d) {
            // First defaults: set invalid on, residues and mask off.
            ExpectShown(d, {{CHECK, kSetInvalid, 0, "1"},
                            {CHECK, kShowResidues, 0, "0"},
                            {CHECK, kCreateMask, 0, "0"}});
            EXPECT_TRUE(d.IsEnabled(kSetInvalid));
            EXPECT_FALSE(d.IsEnabled(kShowResidues));
            EXPECT_FALSE(d.IsEnabled(kCreateMask));
            // The only change, so every switch then reads 0 for expectWritten.
            d.SetCheck(kSetInvalid, 0, false);
        };
        auto expectWritten = [](const Branchcut& b) {
            EXPECT_EQ(0, b.substitute);
            EXPECT_EQ(0, b.setInvalid);
            EXPECT_EQ(0, b.createMask);
            EXPECT_EQ(0, b.showResidues);
        };
        Branchcut local;
        ScriptDialog(kLocal, [&](DialogDriver& d) {
            ExpectShown(d, {{TEXT, "Invalids Substitute", 0, "0"},
                            {TEXT, "Number of Partners", 0, "7"},
                            {TEXT, "Border-Costfactor", 0, "2"}});
            expectSwitches(d);
            d.PressButton(DIALOG_OK);
        });
        // filePool 1 here and in the two calls below.
        EXPECT_EQ(1, local.Local(1));
        expectWritten(local);
        EXPECT_EQ(7, local.partners);
        EXPECT_EQ(2, local.costFactor);

        Branchcut global;
        ScriptDialog(kGlobal, [&](DialogDriver& d) {
            ExpectShown(d, {{TEXT, "Invalids Substitute ", 0, "0"},
                            {TEXT, "Border-Costfactor ", 0, "2"},
                            {RADIO, kMode, 0, "0"},
                            {TEXT, kNeighbours, 0, "7"}});
            EXPECT_TRUE(d.IsEnabled(kNeighbours));
            expectSwitches(d);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, global.Global(1));
        expectWritten(global);
        EXPECT_EQ(2, global.costFactor);
        EXPECT_EQ(0, global.mode);
        EXPECT_EQ(7, global.neighbours);

        Branchcut nearest;
        ScriptDialog(kNearest, [&](DialogDriver& d) {
            ExpectShown(d, {{TEXT, "Invalids Substitute ", 0, "0"},
                            {CHECK, kLastPoint, 0, "0"},
                            {TEXT, kScanX, 0, "0"},
                            {TEXT, kScanY, 0, "0"}});
            EXPECT_TRUE(d.IsEnabled(kLastPoint));
            expectSwitches(d);
            d.PressButton(DIALOG_OK);
        });
        // Two points already enable the last-point box, and 64 x 64 admits the default start 0,0.
        EXPECT_EQ(1, nearest.Nearest(64, 64, 2, 1));
        expectWritten(nearest);
        EXPECT_EQ(0, nearest.lastPoint);
        EXPECT_EQ(0, nearest.scanX);
        EXPECT_EQ(0, nearest.scanY);

        // In a window every switch can be changed.
        Branchcut again;
        ScriptDialog(kLocal, [](DialogDriver& d) {
            // Shows 0 because the unchecking in the first Local call was remembered.
            ExpectShown(d, {{CHECK, kSetInvalid, 0, "0"}});
            EXPECT_TRUE(d.IsEnabled(kShowResidues));
            EXPECT_TRUE(d.IsEnabled(kCreateMask));
            d.SetCheck(kShowResidues, 0, true);
            d.PressButton(DIALOG_OK);
        });
        // No file pool, so the residue switch can be set and is written as 1.
        EXPECT_EQ(1, again.Local());
        EXPECT_EQ(1, again.showResidues);
        EXPECT_EQ(0, again.createMask);
    });
}

TEST_F(BranchcutDialogs, TheSubstituteIsAPhaseWithinMinusPiAndPi)
{
    const struct {
        const char* typed;
        bool accepted;
        // Pi and -Pi are typed as words and give M_PI and -M_PI, so both ends are accepted; 3.2
        // and -3.2 lie just outside, and nan and max are refused as well.
        double value;
    } cases[] = {
        {"3.2", false, 0},   {"-3.2", false, 0}, {"nan", false, 0}, {"max", false, 0},
        {"Pi", true, M_PI},  {"-Pi", true, -M_PI}, {"3.14", true, 3.14}, {"0", true, 0},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            const Refusal refusal = {kCaption, kSubstituteRefused};
            const Refusal* refused = c.accepted ? nullptr : &refusal;
            Branchcut local, global, nearest;
            // The same text is played through all three dialogs, each with its own spelling of the
            // label.
            EXPECT_EQ(c.accepted, PlayOk(kLocal, {{TEXT, "Invalids Substitute", 0, c.typed}},
                                         refused, [&] { return local.Local(); }));
            EXPECT_EQ(c.accepted, PlayOk(kGlobal, {{TEXT, "Invalids Substitute ", 0, c.typed}},
                                         refused, [&] { return global.Global(); }));
            EXPECT_EQ(c.accepted, PlayOk(kNearest, {{TEXT, "Invalids Substitute ", 0, c.typed}},
                                         refused, [&] { return nearest.Nearest(8, 8, 0); }));
            for (const Branchcut* b : {&local, &global, &nearest})
                EXPECT_EQ(c.accepted ? c.value : -7, b->substitute);
        }
        // Shown again in six digits.
        ScriptDialog(kLocal, [](DialogDriver& d) {
            // The last row typed 0, so 0 is what the dialog remembers.
            EXPECT_EQ("0", d.GetText("Invalids Substitute"));
            d.PressButton(DIALOG_CANCEL);
        });
        Branchcut b;
        // The result is ignored; the call only opens the dialog for the script above.
        b.Local();
    });
}

TEST_F(BranchcutDialogs, LocalChecksThePartnersBeforeTheCostFactorAndTheSubstitute)
{
    const char kPartners[] = "Number of Partners";
    const char kCost[] = "Border-Costfactor";
    const char kPartnersRefused[] = "The Number of Partners to Scan for Must be >0";
    const struct {
        const char* partners;
        const char* cost;
        const char* substitute;
        const char* refusal;
        // p and f are the expected partners and cost factor, -7 after a refusal. With 0 or abc
        // partners, nothing else is reported; with partners 1, a cost of 0 or 0.9 is reported
        // before the substitute 9, and only with cost 1 does 9 fail. 0.9 is refused although the
        // message says >0, and 1.9 is stored as 1.
        int p, f;
    } cases[] = {
        {"0", "0", "9", kPartnersRefused, -7, -7},
        {"abc", "2", "0", kPartnersRefused, -7, -7},
        {"1", "0", "9", kCostRefused, -7, -7},
        {"1", "0.9", "0", kCostRefused, -7, -7},
        {"1", "1", "9", kSubstituteRefused, -7, -7},
        {"3", "1.9", "0", nullptr, 3, 1},  // the fraction is cut
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.partners << " " << c.cost << " "
                                              << c.substitute);
            Branchcut b;
            const Refusal refusal = {kCaption, c.refusal};
            int result = PlayOk(kLocal,
                                {{TEXT, kPartners, 0, c.partners},
                                 {TEXT, kCost, 0, c.cost},
                                 {TEXT, "Invalids Substitute", 0, c.substitute}},
                                c.refusal ? &refusal : nullptr, [&b] { return b.Local(); });
            // A refused row must return 0 and an accepted one 1.
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.p, b.partners);
            EXPECT_EQ(c.f, b.costFactor);
        }
    });
}

TEST_F(BranchcutDialogs, GlobalAsksTheNeighboursOnlyInTheFirstMode)
{
    const char kCost[] = "Border-Costfactor ";
    const char kNeighboursRefused[] = "The Number of Border Pixels to Scan for Must be >0";
    Run([&] {
        // The cost factor first, then the substitute, then the neighbours.
        Branchcut b;
        ScriptDialog(kGlobal, [&](DialogDriver& d) {
            SetAll(d, {{TEXT, kCost, 0, "0"},
                       {TEXT, "Invalids Substitute ", 0, "9"},
                       {TEXT, kNeighbours, 0, "0"}});
            // Each refused OK leaves the dialog open; correcting one field brings up the next
            // check, which proves the order of cost factor, substitute, neighbours.
            ExpectRefusedOk(d, {kCaption, kCostRefused});
            d.SetText(kCost, 0, "3");
            ExpectRefusedOk(d, {kCaption, kSubstituteRefused});
            d.SetText("Invalids Substitute ", 0, "1");
            ExpectRefusedOk(d, {kCaption, kNeighboursRefused});
            d.SetText(kNeighbours, 0, "5");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, b.Global());
        EXPECT_EQ(3, b.costFactor);
        EXPECT_EQ(5, b.neighbours);

        // "Keep all Borderpixels": the field is disabled, not checked, and
        // the remembered number is returned.
        ScriptDialog(kGlobal, [&](DialogDriver& d) {
            // The dynamic_cast yields null unless the item is a radio box, and the ASSERT then
            // leaves this script before GetString.
            wxRadioBox* mode = dynamic_cast<wxRadioBox*>(FindItem(d, kMode));
            ASSERT_TRUE(mode);
            EXPECT_EQ("Keep all Borderpixels", mode->GetString(2));
            // Index 2 is the choice checked by the label above.
            d.SetRadio(kMode, 0, 2);
            EXPECT_FALSE(d.IsEnabled(kNeighbours));
            // 0 would be refused if read, but the disabled field is ignored.
            d.SetText(kNeighbours, 0, "0");
            d.PressButton(DIALOG_OK);
        });
        Branchcut c;
        EXPECT_EQ(1, c.Global());
        EXPECT_EQ(2, c.mode);
        // 5 is the number remembered from the first call, not the typed 0.
        EXPECT_EQ(5, c.neighbours);

        // The remembered mode keeps the field disabled; back in the first
        // mode it is enabled and checked.
        ScriptDialog(kGlobal, [&](DialogDriver& d) {
            // Mode 2 was remembered from the previous call.
            EXPECT_EQ("2", Shown(d, RADIO, kMode, 0));
            EXPECT_FALSE(d.IsEnabled(kNeighbours));
            d.SetRadio(kMode, 0, 1);
            // Mode 1 also disables the field; only mode 0 enables it.
            EXPECT_FALSE(d.IsEnabled(kNeighbours));
            d.SetRadio(kMode, 0, 0);
            EXPECT_TRUE(d.IsEnabled(kNeighbours));
            d.SetText(kNeighbours, 0, "0");
            ExpectRefusedOk(d, {kCaption, kNeighboursRefused});
            d.PressButton(DIALOG_CANCEL);
        });
        Branchcut e;
        EXPECT_EQ(0, e.Global());
        // Cancel writes no mode.
        EXPECT_EQ(-7, e.mode);
    });
}

TEST_F(BranchcutDialogs, NearestTakesTheScanStartWithinTheData)
{
    const struct {
        const char* x;
        const char* y;
        // For 512 x 256, x runs 0..511 and y 0..255 (0 is accepted elsewhere despite the ">0" in
        // the text); x is checked first, so 512,256 reports x.
        const char* refusal;
    } cases[] = {
        {"511", "255", nullptr},
        {"512", "0", "Scan Start Point Coordinate x must be >0 and <512"},
        {"-1", "0", "Scan Start Point Coordinate x must be >0 and <512"},
        {"10", "256", "Scan Start Point Coordinate y must be >0 and <256"},
        {"512", "256", "Scan Start Point Coordinate x must be >0 and <512"},
        {"300", "10", nullptr},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
            Branchcut b;
            const Refusal refusal = {kCaption, c.refusal};
            int result = PlayOk(kNearest, {{TEXT, kScanX, 0, c.x}, {TEXT, kScanY, 0, c.y}},
                                c.refusal ? &refusal : nullptr,
                                [&b] { return b.Nearest(512, 256, 0); });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            // atoi of the typed text is the start an accepted row must store.
            EXPECT_EQ(c.refusal ? -7 : atoi(c.x), b.scanX);
            EXPECT_EQ(c.refusal ? -7 : atoi(c.y), b.scanY);
            // With 0 points the box stays unchecked, and the flag is written 0.
            EXPECT_EQ(c.refusal ? -7 : 0, b.lastPoint);
        }
        // A remembered start outside the data of this call shows as 0.
        Branchcut b;
        // 400,300 lies within 512 x 512 and becomes the remembered start.
        ASSERT_EQ(1, PlayOk(kNearest, {{TEXT, kScanX, 0, "400"}, {TEXT, kScanY, 0, "300"}},
                            nullptr, [&b] { return b.Nearest(512, 512, 0); }));
        ScriptDialog(kNearest, [](DialogDriver& d) {
            EXPECT_EQ("0", d.GetText(kScanX));
            EXPECT_EQ("0", d.GetText(kScanY));
            d.PressButton(DIALOG_OK);
        });
        // In 256 x 256 both 400 and 300 are >= 256, so both show and return as 0.
        EXPECT_EQ(1, b.Nearest(256, 256, 0));
        EXPECT_EQ(0, b.scanX);
        EXPECT_EQ(0, b.scanY);
    });
}

TEST_F(BranchcutDialogs, NearestCanStartAtTheLastSelectedPoint)
{
    Run([] {
        Branchcut b;
        // Remembers 40,30 as the start for the calls below.
        ASSERT_EQ(1, PlayOk(kNearest, {{TEXT, kScanX, 0, "40"}, {TEXT, kScanY, 0, "30"}},
                            nullptr, [&b] { return b.Nearest(64, 64, 0); }));

        // With three points: checking the box disables the coordinates,
        // which are neither read nor checked; the remembered start is
        // returned.
        ScriptDialog(kNearest, [](DialogDriver& d) {
            EXPECT_TRUE(d.IsEnabled(kLastPoint));
            // 1000 is outside 64 and would be refused if the field were still read.
            d.SetText(kScanX, 0, "1000");
            d.SetCheck(kLastPoint, 0, true);
            EXPECT_FALSE(d.IsEnabled(kScanX));
            EXPECT_FALSE(d.IsEnabled(kScanY));
            d.PressButton(DIALOG_OK);
        });
        // Three points enable the box; the returned start is the remembered 40,30, not the typed
        // 1000.
        EXPECT_EQ(1, b.Nearest(64, 64, 3));
        EXPECT_EQ(1, b.lastPoint);
        EXPECT_EQ(40, b.scanX);
        EXPECT_EQ(30, b.scanY);

        // The remembered box comes checked, with the coordinates disabled;
        // unchecking shows the remembered start again, taken to 0 where it
        // lies outside this call's data.
        ScriptDialog(kNearest, [](DialogDriver& d) {
            EXPECT_EQ("1", Shown(d, CHECK, kLastPoint, 0));
            EXPECT_FALSE(d.IsEnabled(kScanX));
            // The 7 typed into the disabled field is replaced when unchecking refills it.
            d.SetText(kScanX, 0, "7");
            d.SetCheck(kLastPoint, 0, false);
            EXPECT_TRUE(d.IsEnabled(kScanX));
            EXPECT_TRUE(d.IsEnabled(kScanY));
            // Width 32 leaves x = 40 outside (40 >= 32), so it shows 0, while y = 30 < 64 stays.
            EXPECT_EQ("0", d.GetText(kScanX));
            EXPECT_EQ("30", d.GetText(kScanY));
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel returns 0.
        EXPECT_EQ(0, b.Nearest(32, 64, 3));

        // A selection of one point cannot give the start: the box is
        // disabled and unchecked, and the flag returned is 0.  (The x
        // taken to 0 above stays 0: the remembered start was reset.)
        ScriptDialog(kNearest, [](DialogDriver& d) {
            EXPECT_FALSE(d.IsEnabled(kLastPoint));
            EXPECT_EQ("0", Shown(d, CHECK, kLastPoint, 0));
            EXPECT_TRUE(d.IsEnabled(kScanX));
            EXPECT_EQ("0", d.GetText(kScanX));
            EXPECT_EQ("30", d.GetText(kScanY));
            d.PressButton(DIALOG_OK);
        });
        // One point: the flag is written 0, and the start comes from the fields as 0,30.
        EXPECT_EQ(1, b.Nearest(64, 64, 1));
        EXPECT_EQ(0, b.lastPoint);
        EXPECT_EQ(0, b.scanX);
        EXPECT_EQ(30, b.scanY);
    });
}
