// The dialogs of the Hooks evaluation: line and node counts, the Sellmeier
// input with its line-centre file, and the fit preferences with the main
// frame's "Fit &Preferences" that stores them.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/hooksdialogs.h"

#include "app/commandids.h"
#include "base/filedialogs.h"
#include "data/hooks.h"
#include "processing/oned/hooksfit.h"

#include <cstdio>
#include <fstream>

namespace {

using HooksDialogs = GuiTest;

// The dialog items are found by their label text, so every label constant keeps its exact spelling
// and padding spaces.
const char kLineCenterTitle[] = "Determine Line Center";
const char kLines[] = "Number of Lines";
const char kNodes[] = "Support Nodes [4-10]";
// Each Refusal pairs the title of the error box with its text.
const Refusal kNodesRefused = {"Error in Determine Line Center",
                               "Number of Support Nodes per Line must be >= 4 and <= 10"};

const char kSellmeierTitle[] = "Sellmeier Input";
const char kDegree1[] = "  Calculate Sellmeier Fit of Degree 1";
const char kDegree2[] = "  Calculate Sellmeier Fit of Degree 2";
const char kDegree3[] = "  Calculate Sellmeier Fit of Degree 3";
const char kOffsetX[] = "Offset X";
const char kOffsetY[] = "Offset Y";
const char kFile[] = "Hooks Line Center File";
const Refusal kFileRefused = {"Sellmeier Input", "Invalid Line Center File Selected"};

const char kPreferencesTitle[] = "Hooks Preferences";
const char kIterations[] = "Number of Iterations";
const char kEpsilon[] = "Relative Epsilon    ";
const char kDeviation[] = "Standard Devation   ";
const char kPropagation[] = "Use Error Propagation";
const char kPreferencesError[] = "Error in Hooks Preferences";
const Refusal kIterationsRefused = {kPreferencesError, "Number of Iterations be >= 5 and <= 200"};

// A line-centre file of one line with four nodes.
std::string WriteLineCenterFile(const std::string& path)
{
    // The file holds one line of four nodes at x 30 and y 2, 11, 20 and 29 (2 + 9·i), all inside
    // the 64 × 32 frame.
    Hooks h;
    h.width = 64;
    h.height = 32;
    h.lineCount = 1;
    h.dispersion = 0.01;
    h.lines[0].wavelength = 500.0;
    h.lines[0].nodeCount = 4;
    for (int i = 0; i < 4; ++i) {
        h.lines[0].x[i] = 30;
        h.lines[0].y[i] = 2 + 9 * i;
    }
    // The file is written in binary mode. A failed open or write is recorded, but the path is
    // still returned, so the later steps fail visibly.
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_TRUE(f && h.Write(f));
    if (f)
        fclose(f);
    return path;
}

int CallLineCenter(int& lines, int& nodes)
{
    return LineCenterDialog(nullptr, &lines, &nodes);
}

} // namespace

TEST_F(HooksDialogs, LineCenterAcceptsFourToTenNodesAndRefusesTheRest)
{
    Run([] {
        // The -1 sentinels show whether a call wrote anything; Cancel must leave both at -1.
        int lines = -1, nodes = -1;
        ScriptDialog(kLineCenterTitle, [](DialogDriver& d) {
            // These are the first-time defaults: radio index 1 and 4 nodes.
            ExpectShown(d, {{RADIO, kLines, 0, "1"}, {TEXT, kNodes, 0, "4"}});
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, CallLineCenter(lines, nodes));
        EXPECT_EQ(-1, lines);
        EXPECT_EQ(-1, nodes);

        struct Case {
            const char* nodes;
            bool accepted;
        };
        // 3 and 11 lie just outside 4..10, "seven" and "" are not numbers, and 4 and 10 are the
        // two bounds, which must pass.
        for (const Case& c : {Case{"3", false}, Case{"11", false}, Case{"seven", false},
                              Case{"", false}, Case{"4", true}, Case{"10", true}}) {
            SCOPED_TRACE(c.nodes);
            lines = nodes = -1;
            // Accepted cases pass a null refusal. Every case selects radio index 4.
            int result = PlayOk(kLineCenterTitle, {{RADIO, kLines, 0, "4"}, {TEXT, kNodes, 0, c.nodes}},
                                c.accepted ? nullptr : &kNodesRefused,
                                [&] { return CallLineCenter(lines, nodes); });
            EXPECT_EQ(c.accepted ? 1 : 0, result);
            // The number of lines comes back one above the selected radio index: index 4 gives 5.
            EXPECT_EQ(c.accepted ? 5 : -1, lines);
            EXPECT_EQ(c.accepted ? atoi(c.nodes) : -1, nodes);
        }

        // Return acts as OK; the last accepted values show again.
        ScriptDialog(kLineCenterTitle, [](DialogDriver& d) {
            // The dialog reopens with the last accepted case: index 4 and 10 nodes.
            ExpectShown(d, {{RADIO, kLines, 0, "4"}, {TEXT, kNodes, 0, "10"}});
            d.SetRadio(kLines, 0, 2);
            d.SetText(kNodes, 0, "6");
            // Return in the nodes field closes the dialog as OK does.
            d.PressReturn(kNodes);
        });
        EXPECT_EQ(1, CallLineCenter(lines, nodes));
        // Radio index 2 yields 3 lines.
        EXPECT_EQ(3, lines);
        EXPECT_EQ(6, nodes);
    });
}

TEST_F(HooksDialogs, SellmeierTakesOnlyAnExistingLineCenterFileAndAnyIntegerOffsets)
{
    Run([this] {
        const std::string good = WriteLineCenterFile(workFolder + "/lines.hlc");
        const std::string other = workFolder + "/other.hlc";
        // This file has the "ms <size>" header of a 3-byte mask file, not a line-centre file, so
        // it must be refused.
        std::ofstream(other) << "ms 3\nabc";
        // Sentinels 99 and 7 show that refused or cancelled calls write nothing.
        int x = 99, y = 99, flags[4] = {7, 7, 7, 7};

        // An empty name and a file of another kind are refused; Cancel
        // afterwards writes nothing.
        for (const std::string& name : {std::string(), other, workFolder + "/missing.hlc"}) {
            SCOPED_TRACE(name);
            ScriptDialog(kSellmeierTitle, [&](DialogDriver& d) {
                // The defaults are all three degrees checked, both offsets 0, and an empty file
                // name.
                ExpectShown(d, {{CHECK, kDegree1, 0, "1"}, {CHECK, kDegree2, 0, "1"},
                                {CHECK, kDegree3, 0, "1"}, {TEXT, kOffsetX, 0, "0"},
                                {TEXT, kOffsetY, 0, "0"}, {TEXT, kFile, 0, ""}});
                d.SetText(kFile, 0, name.c_str());
                // Offset X is set to 5 only to prove that a Cancel after a refused OK does not
                // store it.
                d.SetText(kOffsetX, 0, "5");
                ExpectRefusedOk(d, kFileRefused);
                d.PressButton(DIALOG_CANCEL);
            });
            // On Cancel the dialog returns nullptr and leaves x and the flags untouched.
            EXPECT_EQ(nullptr, SellmeierDialog(nullptr, &x, &y, flags));
            EXPECT_EQ(99, x);
            EXPECT_EQ(7, flags[1]);
        }

        // A non-numeric offset is refused by its own box.
        ScriptDialog(kSellmeierTitle, [&](DialogDriver& d) {
            d.SetText(kFile, 0, good.c_str());
            // The file name is valid here, so the only refusal left is the offset.
            d.SetText(kOffsetY, 0, "down");
            ExpectRefusedOk(d, {"Sellmeier Input", "Offset Y must be a Number"});
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(nullptr, SellmeierDialog(nullptr, &x, &y, flags));
        // y keeps its sentinel of 99.
        EXPECT_EQ(99, y);

        // Negative offsets pass; the degrees come back in flags[1..3].
        ScriptDialog(kSellmeierTitle, [&](DialogDriver& d) {
            d.SetText(kFile, 0, good.c_str());
            d.SetText(kOffsetX, 0, "-12");
            d.SetText(kOffsetY, 0, "-3");
            d.SetCheck(kDegree2, 0, false);
            d.PressReturn(kOffsetY);
        });
        // On OK the dialog returns the chosen file name, compared here by content.
        const char* chosen = SellmeierDialog(nullptr, &x, &y, flags);
        ASSERT_NE(nullptr, chosen);
        EXPECT_EQ(good, chosen);
        EXPECT_EQ(-12, x);
        EXPECT_EQ(-3, y);
        // flags[0] keeps its sentinel, because the dialog writes only flags[1] to flags[3].
        EXPECT_EQ(7, flags[0]);
        EXPECT_EQ(1, flags[1]);
        EXPECT_EQ(0, flags[2]);
        EXPECT_EQ(1, flags[3]);

        // The last checked degree cannot be unchecked.
        ScriptDialog(kSellmeierTitle, [&](DialogDriver& d) {
            // The dialog reopens with the last accepted state: degree 2 unchecked, offset -12 and
            // the file.
            ExpectShown(d, {{CHECK, kDegree2, 0, "0"}, {TEXT, kOffsetX, 0, "-12"},
                            {TEXT, kFile, 0, good.c_str()}});
            // Degrees 1 and 2 are now off. Unchecking degree 3 as well would leave none checked,
            // so that click is ignored.
            d.SetCheck(kDegree1, 0, false);
            d.SetCheck(kDegree3, 0, false);
            ExpectShown(d, {{CHECK, kDegree1, 0, "0"}, {CHECK, kDegree3, 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        ASSERT_NE(nullptr, SellmeierDialog(nullptr, &x, &y, flags));
        EXPECT_EQ(0, flags[1]);
        EXPECT_EQ(0, flags[2]);
        EXPECT_EQ(1, flags[3]);
    });
}

TEST_F(HooksDialogs, SellmeierBrowseFillsTheFileAndStartsNextTimeInItsFolder)
{
    Run([this] {
        const std::string good = WriteLineCenterFile(workFolder + "/lines.hlc");
        // The sentinel text tells "never asked" apart from a request that carried no folder, which
        // is recorded as "".
        std::string folderAsked = "(not asked)";
        ScriptDialog(kSellmeierTitle, [&](DialogDriver& d) {
            // The file dialog must be scripted before the press that opens it. The request check
            // confirms its title and its one *.hlc filter.
            ScriptFileDialog(good.c_str(), 0, [](const FileDialogRequest& r) {
                EXPECT_STREQ("Select Line Center File", r.title);
                EXPECT_STREQ("Hooks Line Center File (*.hlc)|*.hlc", r.filters);
            });
            d.PressButton(BUTTON_BROWSE);
            EXPECT_EQ(good, d.GetText(kFile));
            // A file that does not exist leaves the field alone.
            ScriptFileDialog((workFolder + "/gone.hlc").c_str());
            d.PressButton(BUTTON_BROWSE);
            EXPECT_EQ(good, d.GetText(kFile));
            d.PressButton(DIALOG_OK);
        });
        int x = 0, y = 0, flags[4] = {};
        ASSERT_NE(nullptr, SellmeierDialog(nullptr, &x, &y, flags));

        ScriptDialog(kSellmeierTitle, [&](DialogDriver& d) {
            // Browsing is cancelled here; the callback only records the folder the file dialog was
            // asked to start in.
            ScriptFileDialogCancel(0, [&](const FileDialogRequest& r) {
                folderAsked = r.initialFolder ? r.initialFolder : "";
            });
            d.PressButton(BUTTON_BROWSE);
            EXPECT_EQ(good, d.GetText(kFile));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(nullptr, SellmeierDialog(nullptr, &x, &y, flags));
        // That folder is the one holding the file accepted last time.
        EXPECT_EQ(workFolder, folderAsked);
    });
}

TEST_F(HooksDialogs, PreferencesCheckIterationsEpsilonAndDeviation)
{
    Run([] {
        int iterations = -1, propagation = -1;
        double epsilon = -1, deviation = -1;
        auto call = [&] {
            return HooksPreferencesDialog(nullptr, &iterations, &epsilon, &deviation, &propagation);
        };
        ScriptDialog(kPreferencesTitle, [](DialogDriver& d) {
            // These are the first-time defaults. Cancel leaves iterations at -1.
            ExpectShown(d, {{TEXT, kIterations, 0, "50"}, {TEXT, kEpsilon, 0, "1e-05"},
                            {TEXT, kDeviation, 0, "0.314"}, {CHECK, kPropagation, 0, "0"}});
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call());
        EXPECT_EQ(-1, iterations);

        const Refusal epsilonRefused = {kPreferencesError, "Epsilon must be > 0"};
        const Refusal deviationRefused = {kPreferencesError, "Standard Deviation must be > 0"};
        struct Case {
            const char *iterations, *epsilon, *deviation;
            const Refusal* refusal;
        };
        // Each case breaks only its own field and keeps the others valid: 4 and 201 lie just
        // outside 5..200, epsilon 0 fails "> 0", and the deviation is negative or empty. Only the
        // last case passes, with iterations 200.
        for (const Case& c : {Case{"4", "1e-3", "0.5", &kIterationsRefused},
                              Case{"201", "1e-3", "0.5", &kIterationsRefused},
                              Case{"many", "1e-3", "0.5", &kIterationsRefused},
                              Case{"5", "0", "0.5", &epsilonRefused},
                              Case{"5", "small", "0.5", &epsilonRefused},
                              Case{"5", "1e-3", "-0.5", &deviationRefused},
                              Case{"5", "1e-3", "", &deviationRefused},
                              Case{"200", "1e-3", "0.5", nullptr}}) {
            SCOPED_TRACE(std::string(c.iterations) + " " + c.epsilon + " " + c.deviation);
            iterations = -1;
            int result = PlayOk(kPreferencesTitle,
                                {{TEXT, kIterations, 0, c.iterations}, {TEXT, kEpsilon, 0, c.epsilon},
                                 {TEXT, kDeviation, 0, c.deviation}, {CHECK, kPropagation, 0, "1"}},
                                c.refusal, call);
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.refusal ? -1 : 200, iterations);
        }
        // These values come from the one accepted case, since refused cases write nothing.
        EXPECT_DOUBLE_EQ(1e-3, epsilon);
        EXPECT_DOUBLE_EQ(0.5, deviation);
        EXPECT_EQ(1, propagation);

        // A refused OK and Cancel keep what was accepted last.
        ScriptDialog(kPreferencesTitle, [](DialogDriver& d) {
            // The fields reopen as last accepted; the epsilon 1e-3 now shows as "0.001".
            ExpectShown(d, {{TEXT, kIterations, 0, "200"}, {TEXT, kEpsilon, 0, "0.001"},
                            {TEXT, kDeviation, 0, "0.5"}, {CHECK, kPropagation, 0, "1"}});
            d.SetText(kIterations, 0, "1000");
            ExpectRefusedOk(d, kIterationsRefused);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call());
        ScriptDialog(kPreferencesTitle, [](DialogDriver& d) {
            ExpectShown(d, {{TEXT, kIterations, 0, "200"}});
            d.SetText(kIterations, 0, "7");
            // Return in the epsilon field also acts as OK and takes the edited iterations, 7.
            d.PressReturn(kEpsilon);
        });
        EXPECT_EQ(1, call());
        EXPECT_EQ(7, iterations);
    });
}

TEST_F(HooksDialogs, FitPreferencesOfTheMainFrameStoreThroughTheSetters)
{
    Run([] {
        ScriptDialog(kPreferencesTitle, [](DialogDriver& d) {
            // The dialog shows its own values, not the program's.
            ExpectShown(d, {{TEXT, kIterations, 0, "50"}, {TEXT, kDeviation, 0, "0.314"}});
            SetAll(d, {{TEXT, kIterations, 0, "120"}, {TEXT, kEpsilon, 0, "2.5e-4"},
                       {TEXT, kDeviation, 0, "0.2"}, {CHECK, kPropagation, 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        // SendCommand returns true when the command was handled. It runs the scripted dialog, and
        // the accepted values are stored in the program's globals.
        ASSERT_TRUE(SendCommand(M_HOOKS_FIT_PREFERENCES));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        EXPECT_EQ(120, theFitIterations);
        EXPECT_DOUBLE_EQ(2.5e-4, theFitEpsilon);
        EXPECT_DOUBLE_EQ(0.2, theHooksDeviation);
        EXPECT_EQ(1, theFitErrorPropagation);

        ScriptDialog(kPreferencesTitle, [](DialogDriver& d) {
            d.SetText(kIterations, 0, "9");
            d.SetText(kDeviation, 0, "0.9");
            // Cancel must leave the stored 120 and 0.2 unchanged.
            d.PressButton(DIALOG_CANCEL);
        });
        ASSERT_TRUE(SendCommand(M_HOOKS_FIT_PREFERENCES));
        EXPECT_EQ(120, theFitIterations);
        EXPECT_DOUBLE_EQ(0.2, theHooksDeviation);
    });
}
