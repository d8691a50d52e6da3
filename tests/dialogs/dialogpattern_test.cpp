// The pattern that every parameter dialog follows, played on several
// dialogs: OK writes the values and they are the next call's defaults;
// Cancel and the close box write nothing; a refused value shows one box,
// keeps the dialog open and stores nothing; a null pointer leaves its item
// out.  Then the shared Browse button, the room that buttons are given,
// and protocol lines.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "app/app.h"
#include "app/selectfolderdialog.h"
#include "dialogs/dialogpattern.h"
#include "dialogs/displaydialogs.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/hooksdialogs.h"
#include "dialogs/pointdialogs.h"
#include "dialogs/selectfiles.h"
#include "dialogs/tomodialogs.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "data/palette.h"

#include <algorithm>
#include <array>
#include <cfloat>

namespace {

// The caller's variables.  The ints hold the coordinates that
// CoordinatesDialog shows and the first two doubles the values that
// TwoValuesDialog shows; every other value is an output only.
struct Caller {
    std::array<double, 3> d = {{-7.0, -7.0, -7.0}};
    std::array<int, 5> i = {{10, 50, 90, -7, -7}};
};

struct PatternCase {
    const char* name;
    const char* title;
    std::function<int(Caller&)> call;
    // Each item with the value it shows at the first call of the run.
    std::vector<ItemValue> first;
    // The same items set to other valid values.
    std::vector<ItemValue> edited;
    // The caller's variables that OK with the edited values writes.
    std::function<void(Caller&)> written;
    // An item of edited set out of range, after items that stay valid, and
    // its refusal; null label for a dialog that checks nothing.
    ItemValue refused;
    Refusal refusal;
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << c.name;
}

const char kMinimum[] = "New Minimum    ";
const char kMaximum[] = "New Maximum    ";
const char kMinimumNeighbours[] = "Minimum Number of Valid Neighbours ";

const PatternCase kCases[] = {
    {"TwoValues", "Remap Intensity",
     [](Caller& c) {
         return TwoValuesDialog(nullptr, &c.d[0], &c.d[1], 0, 255, 0, 255, kMinimum, kMaximum,
                                "Remap Intensity");
     },
     // It shows the caller's values.
     {{TEXT, kMinimum, 0, "-7"}, {TEXT, kMaximum, 0, "-7"}},
     {{TEXT, kMinimum, 0, "17"}, {TEXT, kMaximum, 0, "200"}},
     [](Caller& c) {
         c.d[0] = 17;
         c.d[1] = 200;
     },
     {TEXT, kMaximum, 0, "300"},
     {"Invalid Value", "New Maximum     must be >= 0 and <= 255"}},
    {"Scaling2D", "Scaling Values",
     [](Caller& c) { return ScalingDialog2D(nullptr, &c.d[0], &c.d[1], &c.i[3], &c.i[4]); },
     {{RADIO, "Scaling Method", 0, "0"},
      {TEXT, "Horizontal", 0, "1"},
      {TEXT, "Vertical", 0, "1"},
      {CHECK, "Apply Interpolation", 0, "1"}},
     {{RADIO, "Scaling Method", 0, "0"},
      {TEXT, "Horizontal", 0, "2.5"},
      {TEXT, "Vertical", 0, "0.5"},
      {CHECK, "Apply Interpolation", 0, "0"}},
     [](Caller& c) {
         c.d[0] = 2.5;
         c.d[1] = 0.5;
         c.i[3] = 0;
         c.i[4] = 0;
     },
     {TEXT, "Vertical", 0, "20"},
     {"Invalid Value", "Scale Factor in y-Direction must be >= 0.1 and <= 10"}},
    {"Scaling1D", "Scaling Value",
     [](Caller& c) { return ScalingDialog1D(nullptr, &c.d[0], &c.i[3]); },
     {{RADIO, "Scaling Method", 0, "0"}, {TEXT, "", 0, "1"}},
     {{RADIO, "Scaling Method", 0, "1"}, {TEXT, "", 0, "300"}},
     [](Caller& c) {
         c.d[0] = 300;
         c.i[3] = 1;
     },
     {TEXT, "", 0, "0"},
     {"Invalid Value", "New Width must be > 0"}},
    {"Coordinates", "File Pool: Clip",
     [](Caller& c) {
         return CoordinatesDialog(nullptr, &c.i[0], &c.i[1], &c.i[2], 99, "File Pool: Clip");
     },
     {{TEXT, "Left Coordinate  ", 0, "10"},
      {TEXT, "Center Coordinate", 0, "50"},
      {TEXT, "Right Coordinate ", 0, "90"}},
     {{TEXT, "Left Coordinate  ", 0, "20"},
      {TEXT, "Center Coordinate", 0, "55"},
      {TEXT, "Right Coordinate ", 0, "60"}},
     [](Caller& c) {
         c.i[0] = 20;
         c.i[1] = 55;
         c.i[2] = 60;
     },
     {TEXT, "Right Coordinate ", 0, "55"},
     {"Invalid Value", "Right Coordinate must be >= 56 and <= 99"}},
    {"SubstituteInvalid", "Substitute Invalid Values",
     [](Caller& c) {
         return SubstituteInvalidDialog(nullptr, &c.d[0], &c.d[1], &c.d[2], &c.i[0], &c.i[1],
                                        &c.i[2], &c.i[3], &c.i[4]);
     },
     {{RADIO, "Substitution Mode", 0, "0"},
      {CHOICE, "Filter Width ", 0, "0"},
      {CHOICE, "Filter Height", 0, "0"},
      {TEXT, "Iterations ", 0, "1"},
      {TEXT, kMinimumNeighbours, 0, "5"}},
     {{RADIO, "Substitution Mode", 0, "0"},
      {CHOICE, "Filter Width ", 0, "2"},
      {CHOICE, "Filter Height", 0, "1"},
      {TEXT, "Iterations ", 0, "4"},
      {TEXT, kMinimumNeighbours, 0, "6"}},
     [](Caller& c) {
         c.i[0] = 7;
         c.i[1] = 5;
         c.i[2] = 4;
         c.i[3] = 6;
         c.i[4] = 0;
     },
     {TEXT, kMinimumNeighbours, 0, "0"},
     {"Error in Invalid Treatment", "Number of valid Neighbours must be > 0."}},
    {"Resize", "Resize 2D Data",
     [](Caller& c) { return ResizeDialog(nullptr, &c.i[3], &c.i[4]); },
     {{RADIO, "Resize Mode", 0, "0"},
      {RADIO, "Horizontal Factor", 0, "0"},
      {RADIO, "Vertical Factor", 0, "0"}},
     {{RADIO, "Resize Mode", 0, "1"},
      {RADIO, "Horizontal Factor", 0, "1"},
      {RADIO, "Vertical Factor", 0, "2"}},
     [](Caller& c) {
         c.i[3] = -2;
         c.i[4] = -3;
     },
     {TEXT, nullptr, 0, nullptr},
     {nullptr, nullptr}},
};

std::vector<PatternCase> RefusingCases()
{
    std::vector<PatternCase> cases;
    for (const PatternCase& c : kCases)
        if (c.refused.label)
            cases.push_back(c);
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<PatternCase>& info)
{
    return info.param.name;
}

void ExpectSameValues(const Caller& expected, const Caller& actual)
{
    EXPECT_EQ(expected.d, actual.d);
    EXPECT_EQ(expected.i, actual.i);
}

// The edited value of the refused item: what a correction types.
ItemValue Corrected(const PatternCase& c)
{
    for (const ItemValue& v : c.edited)
        if (v.kind == c.refused.kind && std::string(v.label) == c.refused.label &&
            v.index == c.refused.index)
            return v;
    ADD_FAILURE() << "the refused item is not among the edited ones";
    return c.refused;
}

class DialogPattern : public GuiTest, public ::testing::WithParamInterface<PatternCase> {};
class DialogRefusal : public DialogPattern {};

} // namespace

TEST_P(DialogPattern, OkWritesTheValuesAndTheNextCallShowsThem)
{
    const PatternCase& c = GetParam();
    Run([&c] {
        Caller caller;
        Caller expected;
        c.written(expected);
        ScriptDialog(c.title, [&c](DialogDriver& d) {
            ExpectShown(d, c.first);
            SetAll(d, c.edited);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, c.call(caller));
        ExpectSameValues(expected, caller);

        ScriptDialog(c.title, [&c](DialogDriver& d) {
            ExpectShown(d, c.edited);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, c.call(caller));
        ExpectSameValues(expected, caller);
    });
}

TEST_P(DialogPattern, CancelAndTheCloseBoxWriteNothing)
{
    const PatternCase& c = GetParam();
    Run([&c] {
        Caller caller;
        const Caller before = caller;
        ScriptDialog(c.title, [&c](DialogDriver& d) {
            SetAll(d, c.edited);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, c.call(caller));
        ExpectSameValues(before, caller);

        ScriptDialog(c.title, [&c](DialogDriver& d) {
            ExpectShown(d, c.first);
            SetAll(d, c.edited);
            d.PressCloseBox();
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(0, c.call(caller));
        ExpectSameValues(before, caller);

        ScriptDialog(c.title, [&c](DialogDriver& d) {
            ExpectShown(d, c.first);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, c.call(caller));
    });
}

TEST_P(DialogRefusal, ARefusedValueShowsOneBoxAndStoresNothing)
{
    const PatternCase& c = GetParam();
    Run([&c] {
        Caller caller;
        const Caller before = caller;
        ScriptDialog(c.title, [&c](DialogDriver& d) {
            SetAll(d, c.edited);
            Set(d, c.refused);
            ExpectRefusedOk(d, c.refusal);
            // Every field keeps what was typed.
            EXPECT_EQ(c.refused.value, Shown(d, c.refused.kind, c.refused.label, c.refused.index));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, c.call(caller));
        ExpectSameValues(before, caller);

        // The valid values of the refused press were not stored; a
        // correction then passes.
        Caller expected;
        c.written(expected);
        ScriptDialog(c.title, [&c](DialogDriver& d) {
            ExpectShown(d, c.first);
            SetAll(d, c.edited);
            Set(d, c.refused);
            ExpectRefusedOk(d, c.refusal);
            Set(d, Corrected(c));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, c.call(caller));
        ExpectSameValues(expected, caller);
    });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogPattern, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogRefusal, ::testing::ValuesIn(RefusingCases()), CaseName);

using DialogPatternItems = GuiTest;

TEST_F(DialogPatternItems, ANullPointerLeavesItsItemOutAndKeepsItsLastValue)
{
    Run([] {
        int left = 10, center = 50, right = 90;
        ScriptDialog("Clip", [](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, "Center Coordinate"));
            d.SetText("Right Coordinate ", 0, "11");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, CoordinatesDialog(nullptr, &left, nullptr, &right, 99, "Clip"));
        EXPECT_EQ(10, left);
        EXPECT_EQ(50, center);
        EXPECT_EQ(11, right);

        double plus = 1, minus = 2, nan = 3;
        int width = 0, height = 0, iterations = 0, minimum = 0, mode = -1;
        auto substitute = [&](int* iterationsOut, double* plusOut) {
            return SubstituteInvalidDialog(nullptr, plusOut, &minus, &nan, &width, &height,
                                           iterationsOut, &minimum, &mode);
        };
        ScriptDialog("Substitute Invalid Values", [](DialogDriver& d) {
            d.SetText("Iterations ", 0, "4");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, substitute(&iterations, &plus));
        EXPECT_EQ(4, iterations);

        // Without the pointers: no item, no check (an iterations field of 0
        // would be refused), no write.
        iterations = -5;
        ScriptDialog("Substitute Invalid Values", [](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, "Iterations "));
            EXPECT_FALSE(HasItem(d, "Substitution for  \"+Infinity\"   "));
            EXPECT_TRUE(HasItem(d, "Substitution for  \"-Infinity\"   "));
            d.SetText(kMinimumNeighbours, 0, "7");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, substitute(nullptr, nullptr));
        EXPECT_EQ(-5, iterations);
        EXPECT_EQ(7, minimum);

        ScriptDialog("Substitute Invalid Values", [](DialogDriver& d) {
            EXPECT_EQ("4", d.GetText("Iterations "));
            EXPECT_EQ("7", d.GetText(kMinimumNeighbours));
            d.SetRadio("Substitution Mode", 0, 2);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, substitute(&iterations, nullptr));
        EXPECT_EQ(-5, iterations);
        EXPECT_EQ(1, plus);
        EXPECT_EQ(-DBL_MAX, minus);
        EXPECT_EQ(0, nan);
    });
}

// ---- Browse and protocol lines -----------------------------------------------------

namespace {

const char kMaskLabel[] = "FFT Mask File";
const char kMaskPrompt[] = "Please Specify a FFT Mask File";
const char kMaskFilter[] = "Bit Mask Files (*.msk)|*.msk";

// A dialog with one file field and its bitmap Browse button, as the mask
// dialogs have.
struct MaskState {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* field = nullptr;
    int result = 0;
    std::string accepted;
};

MaskState& TheMask()
{
    static MaskState state;
    return state;
}

bool AcceptMask(ThisDialogBox&)
{
    TheMask().accepted = FieldText(TheMask().field);
    return true;
}

void MaskButtonCallback(ThisDialogBox& box, int clientId)
{
    MaskState& s = TheMask();
    if (clientId == BUTTON_BROWSE_MAIN_FILE)
        BrowseIntoField(box, s.field, kMaskPrompt, "/tmp/masks", kMaskFilter, "old.msk");
    else
        OkOrCancel(box, clientId, s.result, AcceptMask);
}

int MaskDialog(wxWindow* parent)
{
    MaskState& s = TheMask();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Mask", MaskButtonCallback);
    s.field = s.box->AddText(kMaskLabel, "first.msk", 300);
    AddBrowseButton(*s.box, s.field, BUTTON_BROWSE_MAIN_FILE);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.field = nullptr;
    return s.result;
}

} // namespace

// A number field whose text is no number is refused like a value out of
// its range, in fields where 0 (what such a text once read as) passes; a
// field that has no range names itself.  Nothing reaches the caller.
TEST_F(DialogPatternItems, NumberFieldsRefuseTextsThatAreNoNumber)
{
    int corners[4];
    double values[3];
    int mode = -7;
    const struct {
        const char* title;
        const char* label;
        std::vector<ItemValue> before;  // what the field needs to be read
        Refusal refusal;
        std::function<int()> call;
    } fields[] = {
        {"Point Coordinates", "x1", {}, {"Invalid Points", "Value of x1 must be >= 0 and <= 99"},
         [&] {
             int bounds[4] = {0, 0, 99, 49};
             std::copy(bounds, bounds + 4, corners);
             return PointCoordinatesDialog(nullptr, &corners[0], &corners[1], &corners[2],
                                           &corners[3]);
         }},
        {"Remap Intensity",
         kMinimum,
         {},
         {"Invalid Value", "New Minimum     must be >= 0 and <= 255"},
         [&] {
             return TwoValuesDialog(nullptr, &values[0], &values[1], 0, 255, 0, 255, kMinimum,
                                    kMaximum, "Remap Intensity");
         }},
        {"Substitute Invalid Values", "Substitution for  \"Not a Number\"",
         {{RADIO, "Substitution Mode", 0, "1"}},
         {"Error in Invalid Data Treatment", "Substitution for  \"Not a Number\" must be a Number"},
         [&] {
             return SubstituteInvalidFixedDialog(nullptr, &values[0], &values[1], &values[2],
                                                 &mode);
         }},
    };
    Run([&] {
        for (const auto& f : fields)
            for (const char* typed : {"abc", "", " ", "x5", "- 5"}) {
                SCOPED_TRACE(::testing::Message() << f.title << " \"" << typed << '"');
                std::fill(corners, corners + 4, -7);
                std::fill(values, values + 3, -7.0);
                std::vector<ItemValue> set = f.before;
                set.push_back({TEXT, f.label, 0, typed});
                EXPECT_EQ(0, PlayOk(f.title, set, &f.refusal, f.call));
                EXPECT_EQ(-7.0, values[0]);
                EXPECT_EQ(-7.0, values[2]);
                EXPECT_EQ(-7, mode);
            }
    });
}

TEST_F(DialogPatternItems, BrowsePutsTheChosenPathIntoTheField)
{
    Run([] {
        wxWindow* parent = wxTheApp->GetTopWindow();
        ScriptDialog("Mask", [parent](DialogDriver& d) {
            wxBitmapButton* browse =
                dynamic_cast<wxBitmapButton*>(d.box.ButtonById(BUTTON_BROWSE_MAIN_FILE));
            ASSERT_TRUE(browse);
            EXPECT_EQ(theToolBitmap->GetSize(), browse->GetBitmapLabel().GetSize());

            ScriptFileDialog("/tmp/masks/new.msk", 0, [parent](const FileDialogRequest& r) {
                EXPECT_STREQ(kMaskPrompt, r.title);
                EXPECT_STREQ("/tmp/masks", r.initialFolder);
                EXPECT_STREQ("old.msk", r.defaultName);
                EXPECT_STREQ(kMaskFilter, r.filters);
                EXPECT_EQ(FD_OPEN, r.flags & (FD_OPEN | FD_SAVE));
                EXPECT_EQ(parent, r.parent);  // the dialog's parent
            });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            EXPECT_TRUE(d.IsOpen());
            EXPECT_EQ("/tmp/masks/new.msk", d.GetText(kMaskLabel));

            // A cancelled selector leaves the field as it was.
            ScriptFileDialogCancel();
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            EXPECT_EQ("/tmp/masks/new.msk", d.GetText(kMaskLabel));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, MaskDialog(parent));
        EXPECT_EQ("/tmp/masks/new.msk", TheMask().accepted);
    });
}

// No button of these dialogs is given less room than its label or picture
// needs: not the bitmap Browse buttons sized from their fields, nor text
// buttons of a fixed height of 28 pixels or of a share of the dialog's
// width, where the toolkit's button needs more.
TEST_F(DialogPatternItems, EveryButtonHoldsItsLabelOrPicture)
{
    Run([this] {
        NewString names[3];
        unsigned char palette[PALETTE_SIZE] = {};
        double minimum = 0, maximum = 1;
        int offsetX = 0, offsetY = 0, degrees[4] = {1, 0, 0, 0};
        int size = 21, fixedUpTo = 0, iterations = 0, smoothing = 0, limit = 0, zero = 0,
            precalculated = 0;
        double relaxation = 0, minCorrection = 0, minError = 0, selective = 0, lower = 0,
               upper = 0, weighting = 0;
        const char* start = nullptr;
        const struct {
            const char* title;
            std::function<void()> open;
        } dialogs[] = {
            {"Select Files", [&] { SelectFilesDialog(nullptr, 3, names, FILE_1D, nullptr); }},
            {"Select Palette",
             [&] {
                 SelectPaletteDialog(nullptr, nullptr, nullptr, nullptr, palette, &minimum,
                                     &maximum);
             }},
            {"Algebraic Reconstruction Technique",
             [&] {
                 ARTDialog(nullptr, &size, &relaxation, &fixedUpTo, &iterations, &minCorrection,
                           &minError, &smoothing, &selective, &limit, &lower, &upper, &zero,
                           &weighting, &precalculated, &start, 1);
             }},
            {"Set Working Folder",
             [&] { SelectFolderDialog(nullptr, workFolder.c_str(), "Set Working Folder", false); }},
            {"Sellmeier Input", [&] { SellmeierDialog(nullptr, &offsetX, &offsetY, degrees); }},
        };
        for (const auto& dialog : dialogs) {
            ScriptDialog(dialog.title, [](DialogDriver& d) {
                for (const ThisDialogBox::Item& item : d.box.Items()) {
                    if (!dynamic_cast<wxAnyButton*>(item.control))
                        continue;
                    wxWindow& button = *item.control;
                    PumpUntil([&button] { return bool(HoldsItsContent(button)); }, 2000);
                    EXPECT_TRUE(HoldsItsContent(button)) << d.Title();
                }
                d.PressButton(DIALOG_CANCEL);
            });
            dialog.open();
        }
    });
}

TEST_F(DialogPatternItems, ProtocolLinesNameTheWindowAndTheFiles)
{
    Run([] {
        ProtocolDialogHeader("2D-Data:  phase.bin", "Fast Fourier Transform");
        ProtocolFileLine("FFT Mask File", "/tmp/masks/new.msk");
        const std::string expected =
            "\n\"2D-Data:  phase.bin\"  Fast Fourier Transform\n"
            "  FFT Mask File:  \"/tmp/masks/new.msk\"";
        std::string text = ProtocolText();
        ASSERT_GE(text.size(), expected.size());
        EXPECT_EQ(expected, text.substr(text.size() - expected.size()));
    });
}
