// The filter unit: the kernel grid (placement, hidden cells, which kernels
// can be edited, loading and saving), the per-size minimum of valid
// neighbours, and the forms, checks and enabling of the filter option
// dialogs.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/filterdialogs.h"

#include "base/filedialogs.h"
#include "data/filterkernel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The kernel dialog's title and the label of its kernel choice have the same text; FindItem and
// SetChoice find items by label, so both are looked up through this text.
const char kKernelTitle[] = "Filter Kernel";
const char kKernelChoice[] = "Filter Kernel";
const char kKernelCaption[] = "Error in Filter Kernel";
// The Save and Load tests check that both file dialogs are given this exact filter string.
const char kFlt[] = "Filter Kernel (*.flt)|*.flt";
// The grid is GRID x GRID text cells whose unlabelled item ids are row * GRID + column, so they
// run from 0 to 168 and the fill field takes the next id, 169.
const int GRID = 13;
const int FILL_FIELD = GRID * GRID;  // the unlabelled field after the cells
// This index points into the kernel choice list; the first test asserts that entry 26 reads "User
// Defined".
const int USER_DEFINED = 26;
// These indices serve both as choice positions and as arguments to theBuiltinKernels.
const int MATCH_EDGE_VERTICAL = 13;  // "Match Edge Enh. Vert. (3x5)"
const int LOWPASS_GAUSS = 5;         // "Lowpass Gauss (3x3)"

// The dynamic_cast gives null when the item is missing or is not a text control, and ExpectGrid
// then fails on ASSERT_TRUE instead of dereferencing it; for example, row 6, column 6 is id 84.
wxTextCtrl* Cell(const DialogDriver& d, int row, int column)
{
    return dynamic_cast<wxTextCtrl*>(FindItem(d, "", row * GRID + column));
}

// What the grid shows: rows x columns cells from (top, left) with the given
// texts, every other cell hidden; the shown cells, the factor, the fill
// value and "Set Value" editable as given.
void ExpectGrid(const DialogDriver& d, int top, int left,
                const std::vector<std::vector<std::string>>& texts, bool editable)
{
    // The width is taken from the first row, so texts must hold at least one row.
    int height = int(texts.size());
    int width = int(texts[0].size());
    for (int r = 0; r < GRID; ++r) {
        for (int c = 0; c < GRID; ++c) {
            wxTextCtrl* cell = Cell(d, r, c);
            ASSERT_TRUE(cell);
            // A kernel is expected inside a box of its own size; a 3x3 kernel at (5, 5) covers
            // rows and columns 5 to 7, which is (13 - 3) / 2 = 5 from each edge.
            bool inside = r >= top && r < top + height && c >= left && c < left + width;
            // Each of the 169 cells is checked, so a cell left visible outside the box fails with
            // its row and column.
            EXPECT_EQ(inside, cell->IsShown()) << "cell " << r << "," << c;
            if (!inside)
                continue;
            // The control's text is compared as UTF-8 with the expected string.
            EXPECT_EQ(texts[r - top][c - left], std::string(cell->GetValue().utf8_str()))
                << "cell " << r << "," << c;
            EXPECT_EQ(editable, cell->IsEditable()) << "cell " << r << "," << c;
        }
    }
    // The factor, the fill field and "Set Value" must follow the same editable flag as the cells,
    // so a read-only kernel also locks how it is filled and scaled.
    wxTextCtrl* factor = dynamic_cast<wxTextCtrl*>(FindItem(d, "Factor"));
    ASSERT_TRUE(factor);
    EXPECT_EQ(editable, factor->IsEditable());
    EXPECT_EQ(editable, d.IsEnabled("", FILL_FIELD));
    EXPECT_EQ(editable, d.IsEnabled("Set Value"));
}

// The arguments are width and then height, but the result holds height rows of width texts each;
// Texts(3, 3, "1") is three rows of three "1" strings.
std::vector<std::vector<std::string>> Texts(int width, int height, const char* text)
{
    return std::vector<std::vector<std::string>>(size_t(height),
                                                 std::vector<std::string>(size_t(width), text));
}

// The coefficients of a kernel in their "%.6g" form.
std::vector<std::vector<std::string>> Texts(const FilterKernel& k)
{
    // One row is made per kernel row, and each is filled by push_back up to k.width entries.
    std::vector<std::vector<std::string>> texts(size_t(k.height));
    for (int r = 0; r < k.height; ++r)
        for (int c = 0; c < k.width; ++c)
            texts[size_t(r)].push_back(k.ValueText(r, c));
    return texts;
}

::testing::AssertionResult SameKernel(const FilterKernel& expected, const FilterKernel& actual)
{
    // The sizes are compared first so that the coefficient loop never reads past the rows of a
    // smaller actual kernel.
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure()
               << actual.width << "x" << actual.height << " where " << expected.width << "x"
               << expected.height << " was expected";
    // Coefficients are compared with != on doubles, so the expected values must be exact; the
    // first one that differs is reported.
    for (int r = 0; r < expected.height; ++r)
        for (int c = 0; c < expected.width; ++c)
            if (expected.rows[r][c] != actual.rows[r][c])
                return ::testing::AssertionFailure()
                       << "coefficient " << r << "," << c << " is " << actual.rows[r][c];
    // The factor is compared last, after the sizes and every coefficient match.
    if (expected.Factor() != actual.Factor())
        return ::testing::AssertionFailure() << "factor " << actual.Factor();
    return ::testing::AssertionSuccess();
}

// Binary mode writes the bytes unchanged; if fopen fails, ASSERT_TRUE returns from this void
// helper before fwrite is called.
void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The -7 and 7 starting values can't be confused with anything the dialog writes, so a test can
// tell that an output was left alone.
struct KernelCall {
    FilterKernel kernel;
    int repeat = -7;
    double offset = -7.0;
    char absolute = 7;

    // The dialog gets pointers to every output and, as these tests assert, returns 1 on OK and 0
    // on Cancel.
    int Run() { return FilterKernelDialog(nullptr, &kernel, &repeat, &offset, &absolute); }
};

using FilterKernelDialogs = GuiTest;
using FilterOptionDialogs = GuiTest;

} // namespace

TEST_F(FilterKernelDialogs, FirstCallShowsTheCentredBoxOfOnesReadOnly)
{
    // Each test queues its script with ScriptDialog and then calls the dialog; the script runs
    // while that dialog is open.
    Run([] {
        KernelCall call;
        ScriptDialog(kKernelTitle, [&call](DialogDriver& d) {
            // The caller's kernel is already the remembered one.
            EXPECT_EQ(3, call.kernel.width);
            // On the first call the remembered kernel is the 3x3 of ones, centred at (5, 5) and
            // read-only.
            ExpectGrid(d, 5, 5, Texts(3, 3, "1"), false);
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "0"},
                            {TEXT, "Factor", 0, "1/9"},
                            {TEXT, "Repeat", 0, "1"},
                            {TEXT, "Offset", 0, "0"},
                            {CHECK, "Use Absolute Value of Sum", 0, "1"},
                            {TEXT, "", FILL_FIELD, "1"}});
            wxChoice* choice = dynamic_cast<wxChoice*>(FindItem(d, kKernelChoice));
            ASSERT_TRUE(choice);
            // The choice holds 33 entries, indices 0 to 32, with "User Defined" at 26 and the
            // 13x13 new kernel last.
            EXPECT_EQ(33u, choice->GetCount());
            EXPECT_EQ("Lowpass 1 (3x3)", choice->GetString(0));
            EXPECT_EQ("User Defined", choice->GetString(USER_DEFINED));
            EXPECT_EQ("New Kernel (13x13)", choice->GetString(32));
            EXPECT_TRUE(HoldsItsSizer(d.box));
            d.PressButton(DIALOG_OK);
        });
        // OK returns 1 and writes the remembered kernel, repeat, offset and absolute flag.
        EXPECT_EQ(1, call.Run());
        // The expected kernel is ones with factor 1/9, which matches the "1/9" shown in the Factor
        // field.
        FilterKernel ones(3, 3);
        ones.Fill(1);
        ones.SetFactor(1, 9);
        EXPECT_TRUE(SameKernel(ones, call.kernel));
        EXPECT_EQ(1, call.repeat);
        EXPECT_EQ(0.0, call.offset);
        EXPECT_EQ(1, call.absolute);
    });
}

TEST_F(FilterKernelDialogs, BuiltinKernelsAreReadOnlyUserDefinedAndNewKernelsEditable)
{
    Run([] {
        KernelCall call;
        // This built-in kernel is 3 wide and 5 tall, so it is centred at row (13 - 5) / 2 = 4 and
        // column (13 - 3) / 2 = 5.
        const FilterKernel& match = *theBuiltinKernels(MATCH_EDGE_VERTICAL);
        ASSERT_EQ(3, match.width);
        ASSERT_EQ(5, match.height);
        ScriptDialog(kKernelTitle, [&match](DialogDriver& d) {
            d.SetChoice(kKernelChoice, 0, MATCH_EDGE_VERTICAL);
            ExpectGrid(d, 4, 5, Texts(match), false);
            EXPECT_EQ(match.FactorText(), d.GetText("Factor"));

            // A value typed into the grid is dropped when "User Defined"
            // shows the current kernel again, now editable.
            d.SetText("", 6 * GRID + 6, "99");
            d.SetChoice(kKernelChoice, 0, USER_DEFINED);
            ExpectGrid(d, 4, 5, Texts(match), true);

            // Choosing the 13x13 new kernel fills the whole grid with editable zeros and sets the
            // factor to 1.
            d.SetChoice(kKernelChoice, 0, 32);  // "New Kernel (13x13)"
            ExpectGrid(d, 0, 0, Texts(13, 13, "0"), true);
            EXPECT_EQ("1", d.GetText("Factor"));
            // The fill field (id 169) takes the value, and "Set Value" writes it into every shown
            // cell.
            d.SetText("", FILL_FIELD, "2");
            d.PressButton(BUTTON_SET_VALUE);
            ExpectGrid(d, 0, 0, Texts(13, 13, "2"), true);
            // The fill value is not remembered.
            d.PressButton(DIALOG_OK);
        });
        // The kernel is expected with the default factor, since twos never has SetFactor called on
        // it.
        EXPECT_EQ(1, call.Run());
        FilterKernel twos(13, 13);
        twos.Fill(2);
        EXPECT_TRUE(SameKernel(twos, call.kernel));

        ScriptDialog(kKernelTitle, [](DialogDriver& d) {
            // The fill field is back at its starting "1", while the 13x13 choice and its twos were
            // kept by the OK above.
            EXPECT_EQ("1", d.GetText("", FILL_FIELD));
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "32"}});
            ExpectGrid(d, 0, 0, Texts(13, 13, "2"), true);
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel returns 0.
        EXPECT_EQ(0, call.Run());
    });
}

TEST_F(FilterKernelDialogs, OkRemembersTheKernelAndItsIndexCancelForgetsTheEdits)
{
    Run([] {
        KernelCall call;
        ScriptDialog(kKernelTitle, [](DialogDriver& d) {
            d.SetChoice(kKernelChoice, 0, LOWPASS_GAUSS);
            // A negative number, zero and text that is not a number are each refused with the same
            // message, and the dialog stays open for the next try.
            for (const char* refused : {"0", "-3", "abc"}) {
                d.SetText("Repeat", 0, refused);
                ExpectRefusedOk(d, {kKernelCaption, "Number of Iterations must be > 0."});
            }
            d.SetText("Repeat", 0, "3");
            d.SetText("Offset", 0, "2.5");
            d.SetCheck("Use Absolute Value of Sum", 0, false);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call.Run());
        const FilterKernel& gauss = *theBuiltinKernels(LOWPASS_GAUSS);
        EXPECT_TRUE(SameKernel(gauss, call.kernel));
        EXPECT_EQ(3, call.repeat);
        EXPECT_EQ(2.5, call.offset);
        EXPECT_EQ(0, call.absolute);

        // Edits ended by Cancel: the caller keeps the copy of the kernel
        // of the last OK, and its values stay as they were.
        call.repeat = -7;
        ScriptDialog(kKernelTitle, [&gauss](DialogDriver& d) {
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "5"},
                            {TEXT, "Repeat", 0, "3"},
                            {TEXT, "Offset", 0, "2.5"},
                            {CHECK, "Use Absolute Value of Sum", 0, "0"}});
            // The reopened dialog shows the Gaussian kernel that the OK above remembered, still
            // read-only.
            ExpectGrid(d, 5, 5, Texts(gauss), false);
            d.SetChoice(kKernelChoice, 0, USER_DEFINED);
            // The centre cell (id 84) becomes editable only after "User Defined" is chosen.
            d.SetText("", 6 * GRID + 6, "-40");
            d.SetText("Factor", 0, "1/3");
            d.SetText("Repeat", 0, "9");
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call.Run());
        // After Cancel the caller's kernel still equals the Gaussian kernel, and repeat keeps its
        // sentinel.
        EXPECT_TRUE(SameKernel(gauss, call.kernel));
        EXPECT_EQ(-7, call.repeat);

        // A third opening shows the Gaussian kernel and repeat 3 again, so the cancelled edits
        // were not remembered.
        ScriptDialog(kKernelTitle, [&gauss](DialogDriver& d) {
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "5"}, {TEXT, "Repeat", 0, "3"}});
            ExpectGrid(d, 5, 5, Texts(gauss), false);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call.Run());
    });
}

TEST_F(FilterKernelDialogs, AnEditedKernelIsSavedAndLoadedBack)
{
    const std::string path = workFolder + "/edited.flt";
    Run([&path] {
        // Typed coefficients (row r, column c) and a hidden cell that must
        // not be read.
        auto typed = [](int r, int c) { return std::to_string(r - c) + ".25"; };
        KernelCall call;
        ScriptDialog(kKernelTitle, [&](DialogDriver& d) {
            // A 5x5 kernel is centred at offset (13 - 5) / 2 = 4, so cell (r, c) has id (r + 4) *
            // 13 + c + 4, and (0, 0) is id 56.
            d.SetChoice(kKernelChoice, 0, 28);  // "New Kernel (5x5)"
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    d.SetText("", (r + 4) * GRID + c + 4, typed(r, c).c_str());
            // Id 0 is the top-left cell, which is hidden for a 5x5 kernel; 1000 must not show up
            // in the saved or loaded kernel.
            d.SetText("", 0, "1000");
            d.SetText("Factor", 0, "1/7");
            // The file dialog is scripted before Save is pressed; it answers with path and checks
            // the save title and the filter.
            ScriptFileDialog(path.c_str(), 0, [](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify a Filename to Save", r.title);
                EXPECT_STREQ(kFlt, r.filters);
            });
            d.PressButton(BUTTON_SAVE);
            // Saving keeps the kernel dialog open.
            EXPECT_TRUE(d.IsOpen());
            // Cancel ends the dialog, but the file written by Save stays on disk.
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call.Run());
        ASSERT_FALSE(FileContents(path).empty());

        ScriptDialog(kKernelTitle, [&](DialogDriver& d) {
            // With no OK given, the grid still shows the 3x3 ones from the first call.
            ExpectGrid(d, 5, 5, Texts(3, 3, "1"), false);
            ScriptFileDialog(path.c_str(), 0, [](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify a File to Open", r.title);
                EXPECT_STREQ(kFlt, r.filters);
            });
            d.PressButton(BUTTON_LOAD);
            // Loading switches the choice to "User Defined" (26) and shows the factor stored in
            // the file.
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "26"}, {TEXT, "Factor", 0, "1/7"}});
            std::vector<std::vector<std::string>> texts(5);
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    texts[size_t(r)].push_back(typed(r, c));
            // The loaded 5x5 kernel is placed at (4, 4) and is editable.
            ExpectGrid(d, 4, 4, texts, true);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call.Run());
        FilterKernel expected(5, 5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                expected.rows[r][c] = atof(typed(r, c).c_str());
        expected.SetFactor(1, 7);
        EXPECT_TRUE(SameKernel(expected, call.kernel));
    });
}

TEST_F(FilterKernelDialogs, LoadRefusesAnUnusableFileAndKeepsTheGridForOneTooLarge)
{
    const std::string junk = workFolder + "/junk.flt";
    const std::string large = workFolder + "/large.flt";
    // A file with text that is not a kernel tests the error path of Load.
    WriteFile(junk, "no kernel here");
    {
        FILE* f = fopen(large.c_str(), "wb");
        ASSERT_TRUE(f);
        // A 15x15 kernel is larger than the 13x13 grid; it is written with FilterKernel::Write so
        // the file itself is a valid kernel file.
        FilterKernel fifteen(15, 15);
        ASSERT_TRUE(fifteen.Write(f));
        fclose(f);
    }
    Run([&] {
        KernelCall call;
        ScriptDialog(kKernelTitle, [&](DialogDriver& d) {
            ScriptFileDialogCancel();
            d.PressButton(BUTTON_LOAD);  // no box: strict scripting would fail
            // A cancelled file dialog leaves the choice at 0.
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "0"}});

            ScriptFileDialog(junk.c_str());
            // The error box is scripted before Load is pressed; the count of pending boxes below
            // confirms the dialog showed it.
            ScriptMessageBox(MSG_ERROR, kKernelCaption, "Invalid Filter Kernel File Selected",
                             ANSWER_OK);
            d.PressButton(BUTTON_LOAD);
            EXPECT_EQ(0u, PendingScriptedBoxes());
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "0"}});
            // The refused file leaves both the grid and the choice unchanged.
            ExpectGrid(d, 5, 5, Texts(3, 3, "1"), false);

            ScriptFileDialog(large.c_str());
            d.PressButton(BUTTON_LOAD);
            // The oversized kernel moves the choice to "User Defined", yet the grid still shows
            // the earlier read-only 3x3 ones.
            ExpectShown(d, {{CHOICE, kKernelChoice, 0, "26"}});
            ExpectGrid(d, 5, 5, Texts(3, 3, "1"), false);
            d.PressButton(DIALOG_OK);
        });
        // OK gives back a 3x3 kernel, so the 15x15 kernel is never handed to the caller.
        EXPECT_EQ(1, call.Run());
        EXPECT_EQ(3, call.kernel.width);
        EXPECT_EQ(3, call.kernel.height);
    });
}

// ---- Invalid treatment -----------------------------------------------------------

namespace {

const char kTreatment[] = "Invalid Data Treatment";
const char kTreatmentCaption[] = "Error in Invalid Data Treatment";
// The trailing space is part of the label and must match exactly for the lookup.
const char kNeighbours[] = "Minimum Number of Valid Neighbours ";
const char kReplace[] = "Allow Replacement of Invalids by Filter Result";

// The -7 starting values show which outputs the dialog wrote.
struct TreatmentCall {
    int replace = -7;
    int mode = -7;
    int minimum = -7;

    // elements is the count of kernel elements; it sets the upper limit for the minimum and picks
    // the remembered value.
    int Run(int elements) { return InvalidTreatmentDialog(nullptr, elements, &replace, &mode, &minimum); }
};

// One call that shows `shown` for the minimum and ends by Cancel.
void ExpectMinimumShown(int elements, const char* shown)
{
    // The script reads the shown minimum and cancels, so this helper only observes the dialog's
    // remembered state.
    ScriptDialog(kTreatment, [shown](DialogDriver& d) {
        EXPECT_EQ(shown, d.GetText(kNeighbours));
        d.PressButton(DIALOG_CANCEL);
    });
    TreatmentCall call;
    EXPECT_EQ(0, call.Run(elements)) << elements << " elements";
    // Cancel must leave the minimum untouched.
    EXPECT_EQ(-7, call.minimum);
}

} // namespace

TEST_F(FilterOptionDialogs, InvalidTreatmentRemembersTheMinimumPerSquareSize)
{
    Run([] {
        TreatmentCall call;
        ScriptDialog(kTreatment, [](DialogDriver& d) {
            // For 9 elements the first minimum is 5, which is 9 / 2 + 1.
            ExpectShown(d, {{RADIO, kTreatment, 0, "1"},
                            {TEXT, kNeighbours, 0, "5"},
                            {CHECK, kReplace, 0, "0"}});
            EXPECT_TRUE(d.IsEnabled(kNeighbours));
            EXPECT_TRUE(d.IsEnabled(kReplace));
            d.SetText(kNeighbours, 0, "0");
            ExpectRefusedOk(d, {kTreatmentCaption, "Number of Valid Neighbours must be > 0."});
            d.SetText(kNeighbours, 0, "10");
            // The upper limit is the element count passed in, here 9.
            ExpectRefusedOk(d, {kTreatmentCaption, "Number of Valid Neighbours must be <= 9 "
                                                   "(Number of Kernel Elements)."});
            d.SetText(kNeighbours, 0, "7");
            d.SetCheck(kReplace, 0, true);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call.Run(9));
        EXPECT_EQ(7, call.minimum);
        EXPECT_EQ(1, call.mode);
        EXPECT_EQ(1, call.replace);

        // The accepted 7 is remembered for 9 elements, while 25 elements still shows its first
        // value, 25 / 2 + 1 = 13.
        ExpectMinimumShown(9, "7");
        ExpectMinimumShown(25, "13");

        // Another count shows half of it plus one and is kept out of the
        // table.
        ScriptDialog(kTreatment, [](DialogDriver& d) {
            // 15 is not one of the remembered sizes, so it shows 15 / 2 + 1 = 8 in integer
            // division.
            EXPECT_EQ("8", d.GetText(kNeighbours));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call.Run(15));
        EXPECT_EQ(8, call.minimum);
        EXPECT_EQ(1, call.mode);
        // Accepting 8 for 15 elements changes neither the remembered sizes nor the first value for
        // 169, which is 169 / 2 + 1 = 85.
        ExpectMinimumShown(9, "7");
        ExpectMinimumShown(25, "13");
        ExpectMinimumShown(169, "85");
    });
}

TEST_F(FilterOptionDialogs, InvalidTreatmentStoresTheModeOnSelectionAndReadsNothingWhenRigorous)
{
    Run([] {
        TreatmentCall call;
        ScriptDialog(kTreatment, [](DialogDriver& d) {
            // Mode 0 disables both the minimum and the replacement check; mode 1 enables them
            // again.
            d.SetRadio(kTreatment, 0, 0);
            EXPECT_FALSE(d.IsEnabled(kNeighbours));
            EXPECT_FALSE(d.IsEnabled(kReplace));
            d.SetRadio(kTreatment, 0, 1);
            EXPECT_TRUE(d.IsEnabled(kNeighbours));
            d.SetRadio(kTreatment, 0, 0);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call.Run(9));
        // Cancel leaves the caller's mode at its sentinel.
        EXPECT_EQ(-7, call.mode);

        ScriptDialog(kTreatment, [](DialogDriver& d) {
            // The reopened dialog shows mode 0 even though the last call was cancelled, so the
            // mode was stored when the radio button was selected, not on OK.
            ExpectShown(d, {{RADIO, kTreatment, 0, "0"}});
            EXPECT_FALSE(d.IsEnabled(kNeighbours));
            EXPECT_FALSE(d.IsEnabled(kReplace));
            d.SetText(kNeighbours, 0, "0");  // not read in the rigorous mode
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call.Run(9));
        // In mode 0 the refused minimum of 0 does not block OK, and replace is written as 0.
        EXPECT_EQ(0, call.mode);
        EXPECT_EQ(0, call.replace);

        // Without the mode pointer nothing is written.
        int replace = -7, minimum = -7;
        ScriptDialog(kTreatment, [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        // With a null mode pointer, OK still returns 1 but neither replace nor minimum is written.
        EXPECT_EQ(1, InvalidTreatmentDialog(nullptr, 9, &replace, nullptr, &minimum));
        EXPECT_EQ(-7, replace);
        EXPECT_EQ(-7, minimum);
    });
}

// ---- Selective and adaptive median filters -----------------------------------------

TEST_F(FilterOptionDialogs, SelectiveFilterFormFollowsTheGivenPointers)
{
    // Each form sets which output pointers are passed, and so which fields are expected to appear,
    // along with the title and the label of the limit field.
    const struct {
        bool repeat, limit, relative, strict;
        const char* title;
        const char* limitLabel;
    } forms[] = {
        {false, true, false, false, "Local Enhance Pixel Filter", "Enh. Factor"},
        {true, false, false, false, "Median Filter", nullptr},
        {true, true, true, false, "Selective Median Filter", "Smooth Limit"},
        {false, true, true, true, "Selective Smoothing Filter", "Smooth Limit"},
    };
    Run([&forms] {
        int sizeIndex = 0;
        // The values accepted last, whichever form accepted them.
        std::string repeatShown = "1", limitShown = "1";
        for (const auto& f : forms) {
            SCOPED_TRACE(f.title);
            // sizeIndex runs from 1 to 4, and size 2 * sizeIndex + 3 gives 5, 7, 9 and 11, so
            // choice index 0 stands for 3.
            ++sizeIndex;
            int size = -7, repeat = -7, relative = -7, strict = -7;
            double limit = -7;
            ScriptDialog(f.title, [&](DialogDriver& d) {
                EXPECT_EQ(f.repeat, HasItem(d, "Repeat"));
                EXPECT_EQ(f.limitLabel && std::string(f.limitLabel) == "Enh. Factor",
                          HasItem(d, "Enh. Factor"));
                EXPECT_EQ(f.limitLabel && std::string(f.limitLabel) == "Smooth Limit",
                          HasItem(d, "Smooth Limit"));
                EXPECT_EQ(f.relative, HasItem(d, "Relative Smooth Limit"));
                EXPECT_EQ(f.strict, HasItem(d, "Use Strict Filtermode"));
                d.SetChoice("Size", 0, sizeIndex);
                if (f.repeat) {
                    EXPECT_EQ(repeatShown, d.GetText("Repeat"));
                    d.SetText("Repeat", 0, "0");
                    // This refusal uses the caption of the kernel dialog.
                    ExpectRefusedOk(d, {kKernelCaption, "Number of Iterations must be > 0."});
                    d.SetText("Repeat", 0, "4");
                }
                if (f.limitLabel) {
                    EXPECT_EQ(limitShown, d.GetText(f.limitLabel));
                    d.SetText(f.limitLabel, 0, "2.5");
                }
                if (f.relative)
                    d.SetCheck("Relative Smooth Limit", 0, false);
                d.PressButton(DIALOG_OK);
            });
            // An absent field matches a null pointer, and that output keeps its -7.
            EXPECT_EQ(1, SelectiveFilterDialog(nullptr, &size, f.repeat ? &repeat : nullptr,
                                               f.limit ? &limit : nullptr,
                                               f.relative ? &relative : nullptr,
                                               f.strict ? &strict : nullptr));
            EXPECT_EQ(2 * sizeIndex + 3, size);
            EXPECT_EQ(f.repeat ? 4 : -7, repeat);
            EXPECT_EQ(f.limit ? 2.5 : -7, limit);
            EXPECT_EQ(f.relative ? 0 : -7, relative);
            // The strict form writes 1, even though the script never touches that check box.
            EXPECT_EQ(f.strict ? 1 : -7, strict);
            if (f.repeat)
                repeatShown = "4";
            if (f.limit)
                limitShown = "2.5";
        }
    });
}

TEST_F(FilterOptionDialogs, AdaptiveMedianShowsItsFirstValuesAndWritesEveryGivenOne)
{
    const char kTitle[] = "Adaptive Median Filter";
    // The labels must match the dialog's items exactly, trailing spaces included.
    const std::vector<ItemValue> first = {{CHOICE, "Size", 0, "0"},
                                          {TEXT, "Repeat", 0, "1"},
                                          {TEXT, "Width of Center Inverval", 0, "2.0944"},
                                          {TEXT, "Beta Factor       ", 0, "1"},
                                          {TEXT, "Gamma Factor      ", 0, "0.7"},
                                          {TEXT, "Minimum Valid Data", 0, "3"},
                                          {TEXT, "Required Deviation", 0, "0"}};
    // The width is typed as an expression and beta with a decimal comma; the assertions below
    // expect pi/2 and 1.5.
    const std::vector<ItemValue> edited = {{CHOICE, "Size", 0, "5"},
                                           {TEXT, "Repeat", 0, "2"},
                                           {TEXT, "Width of Center Inverval", 0, "PI/2"},
                                           {TEXT, "Beta Factor       ", 0, "1,5"},
                                           {TEXT, "Gamma Factor      ", 0, "0.25"},
                                           {TEXT, "Minimum Valid Data", 0, "6"},
                                           {TEXT, "Required Deviation", 0, "0.125"}};
    Run([&] {
        int size = -7, repeat = -7, minimum = -7;
        double width = -7, beta = -7, gamma = -7, deviation = -7;
        // Only the repeat pointer changes between the two calls; every other output is always
        // passed.
        auto call = [&](int* repeatOut) {
            return AdaptiveMedianDialog(nullptr, &size, repeatOut, &width, &beta, &gamma,
                                        &minimum, &deviation);
        };
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            ExpectShown(d, first);
            SetAll(d, edited);
            d.SetText("Repeat", 0, "0");
            ExpectRefusedOk(d, {kKernelCaption, "Number of Iterations must be > 0."});
            d.SetText("Repeat", 0, "2");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call(&repeat));
        // Size choice 5 gives 2 * 5 + 3 = 13.
        EXPECT_EQ(13, size);
        EXPECT_EQ(2, repeat);
        EXPECT_DOUBLE_EQ(M_PI / 2, width);
        EXPECT_EQ(1.5, beta);
        EXPECT_EQ(0.25, gamma);
        EXPECT_EQ(6, minimum);
        EXPECT_EQ(0.125, deviation);

        // Without the repeat pointer only its field is left out.
        ScriptDialog(kTitle, [](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, "Repeat"));
            // The remembered beta is shown again as "1.5", not as the "1,5" that was typed.
            ExpectShown(d, {{TEXT, "Minimum Valid Data", 0, "6"}, {TEXT, "Beta Factor       ", 0, "1.5"}});
            d.SetText("Minimum Valid Data", 0, "4");
            d.PressButton(DIALOG_OK);
        });
        repeat = -7;
        EXPECT_EQ(1, call(nullptr));
        // With no repeat pointer, repeat stays at -7 while the other fields are still written.
        EXPECT_EQ(-7, repeat);
        EXPECT_EQ(4, minimum);
    });
}

// ---- Trigonometric filter -----------------------------------------------------------

namespace {

const char kTrigonometric[] = "Trigonometric Filter";
const char kSelection[] = "Filter Selection";
const char kAlways[] = "Always Allow Replacement of Invalids by Filter Result";
const char kLastOnly[] = "Allow Replacement of Invalids Only for Last Iteration";

// Every output starts at -7 so the tests can see which ones a call wrote.
struct TrigonometricCall {
    int selection = -7, width = -7, height = -7, iterations = -7, mode = -7, minimum = -7,
        always = -7, lastOnly = -7;

    int Run()
    {
        return TrigonometricFilterDialog(nullptr, &selection, &width, &height, &iterations, &mode,
                                         &minimum, &always, &lastOnly);
    }
};

// Which of the items below the selection can be used.
void ExpectEnabled(DialogDriver& d, bool sizes, bool flexibleItems, bool lastOnly)
{
    // The sizes, the iteration count and the treatment mode are enabled together, so one flag
    // covers all four.
    EXPECT_EQ(sizes, d.IsEnabled("Filter Width "));
    EXPECT_EQ(sizes, d.IsEnabled("Filter Height"));
    EXPECT_EQ(sizes, d.IsEnabled("Iterations"));
    EXPECT_EQ(sizes, d.IsEnabled(kTreatment));
    EXPECT_EQ(flexibleItems, d.IsEnabled(kNeighbours));
    EXPECT_EQ(flexibleItems, d.IsEnabled(kAlways));
    EXPECT_EQ(lastOnly, d.IsEnabled(kLastOnly));
}

} // namespace

TEST_F(FilterOptionDialogs, TrigonometricChecksTheCountsInOrderAgainstTheFilterSize)
{
    Run([] {
        TrigonometricCall call;
        ScriptDialog(kTrigonometric, [](DialogDriver& d) {
            ExpectShown(d, {{RADIO, kSelection, 0, "0"},
                            {CHOICE, "Filter Width ", 0, "0"},
                            {CHOICE, "Filter Height", 0, "0"},
                            {TEXT, "Iterations", 0, "1"},
                            {RADIO, kTreatment, 0, "1"},
                            {TEXT, kNeighbours, 0, "5"},
                            {CHECK, kAlways, 0, "0"},
                            {CHECK, kLastOnly, 0, "1"}});
            // Width choice 1 gives width 5 and height choice 0 gives height 3, so the filter has
            // 15 elements.
            d.SetChoice("Filter Width ", 0, 1);
            d.SetText(kNeighbours, 0, "16");
            // Iterations are checked before the neighbours: with both invalid, only the iteration
            // error appears.
            d.SetText("Iterations", 0, "0");
            ExpectRefusedOk(d, {kKernelCaption, "Number of Iterations must be > 0."});
            d.SetText("Iterations", 0, "2");
            // The upper limit for the neighbours is the width times height of the filter, 5 x 3 =
            // 15.
            ExpectRefusedOk(d, {kTreatmentCaption, "Number of Valid Neighbours must be <= 15 "
                                                   "(Number of Filter Elements)."});
            d.SetText(kNeighbours, 0, "0");
            // The lower-limit refusal comes after the upper one and uses a different caption and
            // wording.
            ExpectRefusedOk(d, {"Error in Invalid Treatment",
                                "Number of valid Neighbours must be > 0."});
            d.SetText(kNeighbours, 0, "15");
            d.SetCheck(kAlways, 0, true);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call.Run());
        EXPECT_EQ(0, call.selection);
        EXPECT_EQ(5, call.width);
        EXPECT_EQ(3, call.height);
        EXPECT_EQ(2, call.iterations);
        EXPECT_EQ(1, call.mode);
        EXPECT_EQ(15, call.minimum);
        EXPECT_EQ(1, call.always);
        // The "last iteration only" check keeps its default of 1 and is written as 1.
        EXPECT_EQ(1, call.lastOnly);
    });
}

TEST_F(FilterOptionDialogs, TrigonometricUserKernelReadsNothingAndWritesTheSelectionOnly)
{
    Run([] {
        TrigonometricCall call;
        ScriptDialog(kTrigonometric, [](DialogDriver& d) {
            ExpectEnabled(d, true, true, true);
            // Checking "Always Allow" disables the "last iteration only" box; unchecking it
            // enables the box again.
            d.SetCheck(kAlways, 0, true);
            ExpectEnabled(d, true, true, false);
            d.SetCheck(kAlways, 0, false);
            ExpectEnabled(d, true, true, true);
            // Mode 0 also disables the neighbours and both replacement boxes.
            d.SetRadio(kTreatment, 0, 0);
            ExpectEnabled(d, true, false, false);
            // Selection 2 disables every item below the selection; selection 1 enables the sizes
            // again, but the items that depend on the mode stay disabled while mode 0 is kept.
            d.SetRadio(kSelection, 0, 2);
            ExpectEnabled(d, false, false, false);
            d.SetRadio(kSelection, 0, 1);
            ExpectEnabled(d, true, false, false);
            d.SetRadio(kTreatment, 0, 1);
            d.SetRadio(kSelection, 0, 2);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, call.Run());
        // Cancel writes no selection.
        EXPECT_EQ(-7, call.selection);

        // The selection and the mode were stored when they were selected.
        ScriptDialog(kTrigonometric, [](DialogDriver& d) {
            // Selection 2 and mode 1 were both stored when selected, so they show again after the
            // Cancel.
            ExpectShown(d, {{RADIO, kSelection, 0, "2"}, {RADIO, kTreatment, 0, "1"}});
            ExpectEnabled(d, false, false, false);
            // With selection 2 the zero iterations and zero neighbours are not checked, and OK
            // succeeds.
            d.SetText("Iterations", 0, "0");
            d.SetText(kNeighbours, 0, "0");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, call.Run());
        EXPECT_EQ(2, call.selection);
        // Only the selection is written; every other output keeps -7.
        for (int value : {call.width, call.height, call.iterations, call.mode, call.minimum,
                          call.always, call.lastOnly})
            EXPECT_EQ(-7, value);

        // Without the iterations and minimum pointers their fields are left
        // out.
        int selection = -7;
        ScriptDialog(kTrigonometric, [](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, "Iterations"));
            EXPECT_FALSE(HasItem(d, kNeighbours));
            d.SetRadio(kSelection, 0, 1);
            d.PressButton(DIALOG_OK);
        });
        // With the iteration and minimum pointers null their fields are absent, and only the
        // selection is needed.
        EXPECT_EQ(1, TrigonometricFilterDialog(nullptr, &selection, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(1, selection);
    });
}
