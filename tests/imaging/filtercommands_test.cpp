// The filter commands of the image and 2D-data window, sent through the
// menus to real windows: the preset kernels, the user kernel, the
// treatment of invalid values, the median family, the filters of phase,
// the long calculation around every filter, its abort and the cancels.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/progressframe.h"
#include "base/preferences.h"
#include "base/progress.h"
#include "base/seams.h"
#include "data/filterkernel.h"

#include <wx/toplevel.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using FilterCommands = GuiTest;

namespace {

// Every window in these tests is 16 x 12, so the expected fields are filtered over the whole
// rectangle from (0, 0) to (W, H).
const int W = 16, H = 12;

// Grey values with edges of both signs, so that a high-pass sum is
// negative in places.
ByteField Speckle(int w, int h)
{
    // The third constructor argument is false here and in SpeckleData, and each pixel is set by
    // the loops below.
    ByteField f(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = (unsigned char)((x * 37 + y * 91 + x * y * 13) % 200 + 20);
    return f;
}

// Values between -3 and 3 (inside -pi and pi) without a smooth trend.
DoubleField SpeckleData(int w, int h, int kind)
{
    DoubleField f(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = 3.0 * std::sin(1.7 * x + 2.3 * y + 0.31 * x * y);
    // The caller chooses the kind (2D data, phase, phase mod 2 pi or frequency), and the kind
    // decides which filter commands the window is offered.
    f.kind = kind;
    return f;
}

DataBitmapWindow* ImageWindow(const std::string& folder)
{
    ByteField image = Speckle(W, H);
    // The display bytes are a separate field from the image, so a command that touches only one of
    // them is still caught by Untouched.
    ByteField display = image.Stretch(0, 255);
    return ShownSaved(new DataBitmapWindow(image, display, (folder + "/s.img").c_str(),
                                      theBuiltinPalettes(PALETTE_GREY)));
}

// 2D data of the kind, with an invalid value at (5, 4) when asked.
DataBitmapWindow* DataWindow(const std::string& folder, int kind, bool invalid)
{
    DoubleField data = SpeckleData(W, H, kind);
    if (invalid)
        data.rows[4][5] = theInvalidValue;
    ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
    return ShownSaved(new DataBitmapWindow(data, display, (folder + "/s.bin").c_str(),
                                      theBuiltinPalettes(PALETTE_GREY)));
}

FilterKernel Kernel(int size, const std::vector<int>& coefficients, double num, double den)
{
    // The coefficients are read as size x size values in row order, and the kernel's factor is num
    // / den.
    FilterKernel k(coefficients.data(), size, size, num, den);
    return k;
}

FilterKernel Ones(int size)
{
    // All size * size coefficients are 1, with a factor of 1 over their count; for example 3 gives
    // nine ones and 1/9, the factor the kernel dialog shows first.
    return Kernel(size, std::vector<int>(size_t(size * size), 1), 1, size * size);
}

FilterKernel Gauss()
{
    // The coefficients sum to 1 + 2 + 1 + 2 + 4 + 2 + 1 + 2 + 1 = 16, so a factor of 1/16 keeps a
    // flat field unchanged.
    return Kernel(3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 1, 16);
}

void SetNewWindowPreferences(bool checked)
{
    // Both preferences are set together, so image windows and 2D data windows either both filter
    // in place or both open a new window.
    theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, checked);
    theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, checked);
}

bool ProgressWindowOpen()
{
    // A closed frame can stay in wxTopLevelWindows until its deferred destruction runs, so a frame
    // already being deleted does not count as open.
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<ProgressFrame*>(w) && !w->IsBeingDeleted())
            return true;
    return false;
}

// What a command must leave alone: the window's fields, display and
// saved flag, and the number of windows.
class Untouched {
public:
    // The constructor takes copies of the fields and records the window count, so the later
    // comparison sees the state as it was before the command, not the live fields.
    explicit Untouched(DataBitmapWindow* w)
        : w(w), data(w->data.Copy()), image(w->image.Copy()), display(w->displayBytes.Copy()),
          saved(w->saved), windows(ChildFrames().size())
    {
    }
    ::testing::AssertionResult Holds() const
    {
        if (!SameField(data, w->data))
            return ::testing::AssertionFailure() << "the data changed";
        if (!SameBytes(image, w->image))
            return ::testing::AssertionFailure() << "the image changed";
        if (!SameBytes(display, w->displayBytes))
            return ::testing::AssertionFailure() << "the display changed";
        if (saved != w->saved)
            return ::testing::AssertionFailure() << "the saved flag is " << w->saved;
        // The message reports how many windows are left over, which points at a command that
        // opened a result window it should not have.
        if (windows != ChildFrames().size())
            return ::testing::AssertionFailure() << ChildFrames().size() - windows << " new windows";
        return ::testing::AssertionSuccess();
    }

private:
    DataBitmapWindow* w;
    DoubleField data;
    ByteField image, display;
    int saved;
    size_t windows;
};

void Ok(DialogDriver& d) { d.PressButton(DIALOG_OK); }
void Cancel(DialogDriver& d) { d.PressButton(DIALOG_CANCEL); }

const char kKernelDialog[] = "Filter Kernel";
const char kTreatmentDialog[] = "Invalid Data Treatment";
const char kReplaceLabel[] = "Allow Replacement of Invalids by Filter Result";
const char kMinimumLabel[] = "Minimum Number of Valid Neighbours ";

// The treatment dialog answered: flexible or rigorous, the minimum of
// valid neighbours and the replacement flag.
std::function<void(DialogDriver&)> Treatment(bool flexible, const char* minimum, bool replace)
{
    // The lambda captures by value, so it stays usable after Treatment returns; minimum is only
    // read when flexible is set and is a string literal at every call.
    return [=](DialogDriver& d) {
        // Radio index 1 is flexible and 0 is rigorous. The minimum and the replacement flag are
        // set only for flexible, matching the cases that pass null for rigorous.
        d.SetRadio(kTreatmentDialog, 0, flexible ? 1 : 0);
        if (flexible) {
            d.SetText(kMinimumLabel, 0, minimum);
            d.SetCheck(kReplaceLabel, 0, replace);
        }
        Ok(d);
    };
}

} // namespace

TEST_F(FilterCommands, PresetsApplyTheirKernelWithoutADialog)
{
    struct Preset {
        int id;
        FilterKernel kernel;
    };
    // Each id is paired with the kernel the command is expected to apply. The 5 x 5 entry's
    // coefficients add up to 5 + 8 + 7 + 8 + 5 = 33, its denominator, and the high-pass entry's
    // add up to 9 - 8 = 1.
    Preset presets[] = {
        {14110, Ones(3)},
        {14120, Ones(5)},
        {14130, Ones(7)},
        {14140, Gauss()},
        {14150, Kernel(5, {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1},
                       1, 33)},
        {14200, Kernel(3, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 1)},
    };
    Run([&] {
        // With the preferences off, every filter replaces the window's own field, so the result is
        // compared with image->image and data->data.
        SetNewWindowPreferences(false);
        for (Preset& p : presets) {
            SCOPED_TRACE(p.id);
            // Only this id is treated as a high-pass, which changes how image sums are taken but
            // not 2D data sums.
            const bool highPass = p.id == 14200;

            DataBitmapWindow* image = ImageWindow(workFolder);
            // The field is copied before the command, so the expected result is computed from the
            // unfiltered values.
            ByteField before = image->image.Copy();
            ASSERT_TRUE(SendCommand(p.id));
            // The image sums of the high-pass are taken by their size.
            ByteField expectedImage = before.ConvolveRect(p.kernel, 0, 0, W, H, 0, highPass, 1, nullptr);
            ASSERT_TRUE(expectedImage.IsOk());
            EXPECT_TRUE(SameBytes(expectedImage, image->image));
            // A filtered window counts as changed, so its saved flag must be cleared.
            EXPECT_EQ(0, image->saved);
            if (highPass) {
                ByteField clipped = before.ConvolveRect(p.kernel, 0, 0, W, H, 0, false, 1, nullptr);
                // Speckle has edges of both signs, so taking the sums with their sign must give
                // different bytes; this shows the command did not take that path.
                EXPECT_FALSE(SameBytes(clipped, image->image));
            }
            CloseWindow(image);

            DataBitmapWindow* data = DataWindow(workFolder, KIND_2D_DATA, false);
            DoubleField beforeData = data->data.Copy();
            ASSERT_TRUE(SendCommand(p.id));
            // 2D data keep the sign of the sum.
            DoubleField expected = beforeData.ConvolveRect(p.kernel, 0, 0, W, H, 0, false, 1, nullptr);
            ASSERT_TRUE(expected.IsOk());
            EXPECT_TRUE(SameField(expected, data->data));
            // Filtering must not change the kind of the data.
            EXPECT_EQ(KIND_2D_DATA, data->data.kind);
            if (highPass) {
                DoubleField absolute = beforeData.ConvolveRect(p.kernel, 0, 0, W, H, 0, true, 1, nullptr);
                // For 2D data the absolute variant must differ, so the sign-keeping path is the
                // one actually taken.
                EXPECT_FALSE(SameField(absolute, data->data));
            }
            CloseWindow(data);
        }

        // The user kernel still asks, with the kernel its dialog accepted
        // last (at first 3 x 3 ones, 1/9, absolute sums), not the preset
        // applied just before.
        DataBitmapWindow* image = ImageWindow(workFolder);
        ByteField before = image->image.Copy();
        // The script checks the dialog's factor text before accepting. The high-pass preset
        // applied just before has factor 1/1, so "1/9" shows the dialog kept its own kernel.
        ScriptDialog(kKernelDialog, [](DialogDriver& d) {
            EXPECT_EQ("1/9", d.GetText("Factor"));
            Ok(d);
        });
        ASSERT_TRUE(SendCommand(14300));
        // Accepting the first values gives 3 x 3 ones with the absolute sum, passed as true.
        ByteField expected = before.ConvolveRect(Ones(3), 0, 0, W, H, 0, true, 1, nullptr);
        EXPECT_TRUE(SameBytes(expected, image->image));
    });
}

TEST_F(FilterCommands, WindowsOfOtherKindsAreLeftAlone)
{
    // The menus never offer these ids to such windows; the ids are sent
    // to the frame as a program-sent id would reach it.
    struct Case {
        const char* what;
        std::function<DataBitmapWindow*(const std::string&)> make;
        std::vector<int> ids;
    };
    // Each case lists ids whose menu entries are disabled for that window kind; the commands are
    // sent anyway to check that they change nothing.
    const Case cases[] = {
        {"picture", [](const std::string& f) { return ShownSaved(MakePictureWindow(W, H, f + "/p.bmp")); },
         {14110, 14300, 14400, 14700}},
        {"frequency data",
         [](const std::string& f) { return DataWindow(f, KIND_FREQUENCY, false); },
         {14110, 14200, 14300, 14400, 14500, 14600}},
        {"2D data", [](const std::string& f) { return DataWindow(f, KIND_2D_DATA, false); },
         {14550, 14560, 14700}},
        {"phase mod 2 pi", [](const std::string& f) { return DataWindow(f, KIND_PHASE_MOD_2PI, false); },
         {14700}},
        {"image", [](const std::string& f) { return ImageWindow(f); }, {14500, 14550, 14560, 14600}},
        {"step function",
         [](const std::string& f) {
             DataBitmapWindow* w = DataWindow(f, KIND_PHASE_MOD_2PI, false);
             // The mod 2 pi data window also gets an image field, so this case has both a data and
             // an image field set.
             w->image = Speckle(W, H);
             return w;
         },
         {14110, 14400, 14560}},
    };
    Run([&] {
        SetNewWindowPreferences(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            DataBitmapWindow* w = c.make(workFolder);
            // Activating the frame first makes the menu bar show the enabled states for this
            // window before they are checked.
            w->frame->OnActivate(true);
            // One snapshot serves every id in the case, so a change by any earlier id also fails
            // the later checks.
            Untouched untouched(w);
            for (int id : c.ids) {
                SCOPED_TRACE(id);
                EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(id));
                w->frame->OnMenuCommand(id);  // disabled for this kind, asserted above
                // Pumping lets any event queued by the command run before the window is compared.
                Pump(10);
                EXPECT_TRUE(untouched.Holds());
            }
            CloseWindow(w);
        }
    });
}

TEST_F(FilterCommands, InvalidTreatmentIsAskedForWindowsOfOnesAndMediansOnInvalidData)
{
    using Expect = std::function<DoubleField(const DoubleField&)>;
    struct Case {
        const char* what;
        int id;
        bool invalid;
        std::vector<std::function<void(DialogDriver&)>> dialogs;  // after the first, in order
        std::vector<const char*> titles;
        Expect expected;
    };
    // The kernel dialog's first values: repeat 1, offset 0, the absolute
    // value of each sum.
    const Case cases[] = {
        {"user kernel of ones, flexible, invalid kept", 14300, true,
         {Ok, Treatment(true, "4", false)}, {kKernelDialog, kTreatmentDialog},
         [](const DoubleField& f) {
             // The first three arguments after the rectangle match the kernel dialog's first
             // values, 4 comes from the treatment script, and true stands for not replacing
             // invalids, the inverse of the dialog's unchecked flag.
             return DoubleField(f.ConvolveValidRect(Ones(3), 0, 0, W, H, 0, true, 1, true, 4, nullptr));
         }},
        {"user kernel of ones, flexible, invalid replaced", 14300, true,
         {Ok, Treatment(true, "6", true)}, {kKernelDialog, kTreatmentDialog},
         [](const DoubleField& f) {
             // Here the replacement box is checked, so the same argument becomes false, with a
             // minimum of 6.
             return DoubleField(f.ConvolveValidRect(Ones(3), 0, 0, W, H, 0, true, 1, false, 6, nullptr));
         }},
        {"user kernel of ones, rigorous", 14300, true,
         {Ok, Treatment(false, nullptr, false)}, {kKernelDialog, kTreatmentDialog},
         [](const DoubleField& f) {
             // The rigorous answer leads to the plain convolution, with no valid-neighbour
             // handling.
             return DoubleField(f.ConvolveRect(Ones(3), 0, 0, W, H, 0, true, 1, nullptr));
         }},
        {"Gauss kernel: not asked", 14300, true,
         {[](DialogDriver& d) {
             d.SetChoice(kKernelDialog, 0, 5);  // "Lowpass Gauss (3x3)"
             Ok(d);
         }},
         {kKernelDialog},
         [](const DoubleField& f) {
             // The Gauss kernel is not all ones, so no treatment dialog is scripted for it; a
             // dialog left pending would fail the check on PendingScriptedDialogs.
             return DoubleField(f.ConvolveRect(Gauss(), 0, 0, W, H, 0, true, 1, nullptr));
         }},
        {"preset of ones", 14120, true, {Treatment(true, "9", false)}, {kTreatmentDialog},
         [](const DoubleField& f) {
             // A preset of ones opens no kernel dialog, only the treatment dialog, and passes
             // false where the user kernel's first values pass true, in line with the presets test
             // where 2D data keep the sign of the sum.
             return DoubleField(f.ConvolveValidRect(Ones(5), 0, 0, W, H, 0, false, 1, true, 9, nullptr));
         }},
        {"median without invalid values: not asked", 14400, false, {Ok}, {"Median Filter"},
         [](const DoubleField& f) {
             // Without an invalid value only the median dialog appears. Its first values give a 3
             // x 3 window and one repetition.
             return DoubleField(f.MedianFilterRect(3, 3, 0, 0, W, H, 1, nullptr));
         }},
        {"median, flexible", 14400, true,
         {Ok, Treatment(true, "4", true)}, {"Median Filter", kTreatmentDialog},
         [](const DoubleField& f) {
             // A checked replacement box gives false here, as in the convolution cases, with a
             // minimum of 4.
             return DoubleField(f.MedianFilterValidRect(3, 3, 0, 0, W, H, 1, false, 4, nullptr));
         }},
        {"median, rigorous", 14400, true,
         {Ok, Treatment(false, nullptr, false)}, {"Median Filter", kTreatmentDialog},
         [](const DoubleField& f) {
             return DoubleField(f.MedianFilterRect(3, 3, 0, 0, W, H, 1, nullptr));
         }},
    };
    Run([&] {
        SetNewWindowPreferences(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // KIND_PHASE is used for every case, and the invalid point at (5, 4) is set only when
            // the case asks for it.
            DataBitmapWindow* w = DataWindow(workFolder, KIND_PHASE, c.invalid);
            DoubleField before = w->data.Copy();
            // The scripts are queued before the command because the dialogs open while it runs;
            // titles[i] names the dialog that dialogs[i] answers.
            for (size_t i = 0; i < c.dialogs.size(); ++i)
                ScriptDialog(c.titles[i], c.dialogs[i]);
            ASSERT_TRUE(SendCommand(c.id));
            // Every scripted dialog must have been consumed, so a dialog that was expected but
            // never asked fails here.
            EXPECT_EQ(0u, PendingScriptedDialogs());
            DoubleField expected = c.expected(before);
            ASSERT_TRUE(expected.IsOk());
            EXPECT_TRUE(SameField(expected, w->data));
            CloseWindow(w);
        }
    });
}

TEST_F(FilterCommands, AdaptiveMedianSplitsAtHalfTheCentreWidth)
{
    Run([&] {
        SetNewWindowPreferences(false);
        DataBitmapWindow* w = DataWindow(workFolder, KIND_PHASE_MOD_2PI, false);
        DoubleField before = w->data.Copy();
        // 2 pi / 3 is about 2.0944, the same value typed into the dialog below, so the expected
        // calls use exactly the entered width.
        const double width = 2.0 * M_PI / 3.0;
        ScriptDialog("Adaptive Median Filter", [](DialogDriver& d) {
            d.SetText("Width of Center Inverval", 0, "2.0943951023931953");
            Ok(d);
        });
        ASSERT_TRUE(SendCommand(14550));
        // The dialog's other first values: size 3, repeat 1, beta 1,
        // gamma 0.7, 3 valid values, no deviation required.
        DoubleField half = before.AdaptiveMedianRect(3, width / 2, 1.0, 0.7, 3, 0.0, 0, 0, W, H, 1, nullptr);
        DoubleField whole = before.AdaptiveMedianRect(3, width, 1.0, 0.7, 3, 0.0, 0, 0, W, H, 1, nullptr);
        ASSERT_TRUE(half.IsOk());
        ASSERT_FALSE(SameField(half, whole));  // the field tells the two apart
        EXPECT_TRUE(SameField(half, w->data));
        // The result stays phase mod 2 pi rather than turning into plain data.
        EXPECT_EQ(KIND_PHASE_MOD_2PI, w->data.kind);
    });
}

TEST_F(FilterCommands, TrigonometricFilterBuildsTheMeanTheMedianOrTheUserKernel)
{
    using Expect = std::function<DoubleField(const DoubleField&)>;
    struct Case {
        const char* what;
        std::vector<std::function<void(DialogDriver&)>> dialogs;
        std::vector<const char*> titles;
        Expect expected;
    };
    // The dialog's first values: 1 iteration, flexible, 5 valid values,
    // replacement not always allowed, only in the last iteration.
    const Case cases[] = {
        {"median of 5 x 5",
         {[](DialogDriver& d) {
             // Selection index 1 and choice index 1 for both sides give the 5 x 5 median that the
             // expected field is computed with.
             d.SetRadio("Filter Selection", 0, 1);
             d.SetChoice("Filter Width ", 0, 1);
             d.SetChoice("Filter Height", 0, 1);
             Ok(d);
         }},
         {"Trigonometric Filter"},
         [](const DoubleField& f) {
             FilterKernel median(5, 5);
             // The expected median kernel is given a factor of DBL_MAX over DBL_MAX, the form this
             // test compares against.
             median.SetFactor(DBL_MAX, DBL_MAX);
             return DoubleField(f.TrigonometricFilterRect(median, 0, 0, W, H, 1, true, 5, true, true, nullptr));
         }},
        {"mean of 3 x 5, rigorous, replacing",
         {[](DialogDriver& d) {
             d.SetRadio("Filter Selection", 0, 0);
             d.SetChoice("Filter Width ", 0, 0);
             // Width choice 0 and height choice 1 give a 3 x 5 mean; its 15 ones go with the
             // factor 1/15 below.
             d.SetChoice("Filter Height", 0, 1);
             d.SetText("Iterations", 0, "2");
             d.SetCheck("Always Allow Replacement of Invalids by Filter Result", 0, true);
             // Choosing rigorous turns into false for the flexible argument, and the checked box
             // for always replacing turns into false in the argument after 5, so the minimum of 5
             // is still passed but does not apply.
             d.SetRadio(kTreatmentDialog, 0, 0);
             Ok(d);
         }},
         {"Trigonometric Filter"},
         [](const DoubleField& f) {
             FilterKernel mean(3, 5);
             mean.Fill(1.0);
             // The factor is 1 over 3 x 5 = 15 cells, so the weights sum to 1.
             mean.SetFactor(1.0, 15.0);
             return DoubleField(f.TrigonometricFilterRect(mean, 0, 0, W, H, 2, false, 5, false, true, nullptr));
         }},
        {"user kernel of ones with its own treatment",
         {[](DialogDriver& d) {
              // Index 2 selects the user kernel, which then opens the kernel dialog and, for data
              // with invalid values, the treatment dialog in that order.
              d.SetRadio("Filter Selection", 0, 2);
              Ok(d);
          },
          [](DialogDriver& d) {
              d.SetText("Repeat", 0, "2");
              Ok(d);
          },
          Treatment(true, "4", false)},
         {"Trigonometric Filter", kKernelDialog, kTreatmentDialog},
         [](const DoubleField& f) {
             // The kernel dialog's Repeat of 2 becomes the iteration count, and the treatment
             // script's flexible answer with minimum 4 replaces the trigonometric dialog's own 5.
             return DoubleField(f.TrigonometricFilterRect(Ones(3), 0, 0, W, H, 2, true, 4, true, false, nullptr));
         }},
    };
    Run([&] {
        SetNewWindowPreferences(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Every trigonometric case starts from mod 2 pi data with the invalid point, so a
            // treatment always applies.
            DataBitmapWindow* w = DataWindow(workFolder, KIND_PHASE_MOD_2PI, true);
            DoubleField before = w->data.Copy();
            for (size_t i = 0; i < c.dialogs.size(); ++i)
                ScriptDialog(c.titles[i], c.dialogs[i]);
            ASSERT_TRUE(SendCommand(14560));
            EXPECT_EQ(0u, PendingScriptedDialogs());
            DoubleField expected = c.expected(before);
            ASSERT_TRUE(expected.IsOk());
            EXPECT_TRUE(SameField(expected, w->data));
            EXPECT_EQ(KIND_PHASE_MOD_2PI, w->data.kind);
            CloseWindow(w);
        }
    });
}

namespace {

// A progress window that records what the commands open and whether
// their frame takes input meanwhile.
struct ProgressRecord {
    // The frame whose enabled state is read when the progress window opens; each case sets it
    // before sending the command.
    wxWindow* frame = nullptr;
    std::vector<std::string> titles;
    int calls = 0;
    bool frameEnabled = true;
};
// The progress function is a plain function with no context argument, so it records into this
// global, which each case resets.
ProgressRecord theRecord;

int RecordingProgress(ProgressFrame** handle, const char* title, int mode, int, int,
                      const char* const*)
{
    // A null handle marks the opening call of a run, so one title is recorded for each progress
    // window opened.
    if (!*handle) {
        theRecord.titles.push_back(title);
        theRecord.frameEnabled = theRecord.frame->IsEnabled();
    }
    ++theRecord.calls;
    // On the finish call the handle is cleared, so a later run is again seen as an opening.
    if (IsProgressFinish(mode)) {
        *handle = nullptr;
        return 1;
    }
    *handle = reinterpret_cast<ProgressFrame*>(&theRecord);
    return 0;
}

} // namespace

TEST_F(FilterCommands, EveryFilterRunsLongWithItsTitleAndGoesToANewWindowByPreference)
{
    enum Source { IMAGE, DATA, MOD_2PI };
    struct Case {
        int id;
        Source source;
        const char* dialog;  // answered with its first values, or null
        const char* title;
    };
    const Case cases[] = {
        {14110, IMAGE, nullptr, "Convolution Filter"},
        {14120, DATA, nullptr, "Convolution Filter"},
        {14130, IMAGE, nullptr, "Convolution Filter"},
        {14140, DATA, nullptr, "Convolution Filter"},
        {14150, IMAGE, nullptr, "Convolution Filter"},
        {14200, DATA, nullptr, "Convolution Filter"},
        {14300, IMAGE, kKernelDialog, "Convolution Filter"},
        {14400, DATA, "Median Filter", "Median Filter"},
        {14400, IMAGE, "Median Filter", "Median Filter"},
        {14500, DATA, "Selective Median Filter", "Selective Median Filter"},
        {14550, MOD_2PI, "Adaptive Median Filter", "Adaptive Median Filter"},
        {14560, MOD_2PI, "Trigonometric Filter", "Trigonometric Filter"},
        {14600, MOD_2PI, "Selective Smoothing Filter", "Selective Smoothing Filter"},
        {14700, IMAGE, "Local Enhance Pixel Filter", "Local Pixel Enhancement"},
    };
    Run([&] {
        SetNewWindowPreferences(true);
        // The recording function replaces the progress window for this test, and
        // InstallProgressWindow puts the real one back at the end.
        SetProgressImpl(RecordingProgress);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            // The source kind decides which field the new window must carry: an image for IMAGE,
            // data otherwise.
            DataBitmapWindow* w = c.source == IMAGE ? ImageWindow(workFolder)
                                  : DataWindow(workFolder, c.source == DATA ? KIND_2D_DATA
                                                                             : KIND_PHASE_MOD_2PI,
                                               false);
            DoubleField data = w->data.Copy();
            ByteField image = w->image.Copy();
            size_t windows = ChildFrames().size();
            theRecord = ProgressRecord();
            theRecord.frame = w->frame;
            if (c.dialog)
                ScriptDialog(c.dialog, Ok);
            ASSERT_TRUE(SendCommand(c.id));
            // Exactly one progress window must open, and it must carry the filter's title.
            EXPECT_EQ((std::vector<std::string>{c.title}), theRecord.titles);
            // The frame must take no input while the calculation runs; the value was read at the
            // opening call.
            EXPECT_FALSE(theRecord.frameEnabled);
            // The operation reported through the handle between the
            // opening and the closing call.
            EXPECT_GT(theRecord.calls, 2);
            // The frame must be enabled again once the command returns.
            EXPECT_TRUE(w->frame->IsEnabled());

            // The source keeps its field; the result is in a new window.
            EXPECT_TRUE(SameField(data, w->data));
            EXPECT_TRUE(SameBytes(image, w->image));
            // The new-window preference is on, so the source keeps its field and exactly one
            // window is added.
            ASSERT_EQ(windows + 1, ChildFrames().size());
            // The result is taken to be the last child frame, the one just opened.
            auto* made = dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(c.source == IMAGE, made->image.IsOk());
            EXPECT_EQ(c.source != IMAGE, made->data.IsOk());
            CloseWindow(made);
            CloseWindow(w);
        }
        InstallProgressWindow();
    });
}

TEST_F(FilterCommands, AnAbortedFilterLeavesTheWindowAsItWas)
{
    struct Case {
        const char* what;
        int id;
        bool image;
        bool newWindowPreference;
    };
    const Case cases[] = {
        {"median of 2D data in place", 14400, false, false},
        {"median of 2D data into a new window", 14400, false, true},
        {"median of an image in place", 14400, true, false},
        {"low-pass of an image in place", 14110, true, false},
        {"low-pass of 2D data in place", 14110, false, false},
        {"low-pass of an image into a new window", 14110, true, true},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The preference is set per case, since the cases differ in whether the result goes
            // into a new window.
            SetNewWindowPreferences(c.newWindowPreference);
            DataBitmapWindow* w = c.image ? ImageWindow(workFolder)
                                          : DataWindow(workFolder, KIND_2D_DATA, false);
            // The snapshot counts the windows as well, so a result window left behind by an
            // aborted run into a new window also fails Holds.
            Untouched untouched(w);
            // Among these ids only the median opens a dialog first; the low-pass preset starts the
            // calculation directly.
            if (c.id == 14400)
                ScriptDialog("Median Filter", Ok);
            // The opening call of the progress window goes on; the press
            // comes at the first row the filter reports.
            ScriptProgressAbort(1);
            ASSERT_TRUE(SendCommand(c.id));
            // The abort must be written to the protocol.
            EXPECT_NE(std::string::npos, ProtocolText().find("Calculation Aborted"));
            // The progress window closes through deferred deletion, so events are pumped until it
            // is gone before anything is checked.
            PumpUntil([] { return !ProgressWindowOpen(); });
            EXPECT_FALSE(ProgressWindowOpen());
            EXPECT_TRUE(w->frame->IsEnabled());
            EXPECT_TRUE(untouched.Holds());
            CloseWindow(w);
        }
    });
}

TEST_F(FilterCommands, ACancelInAnyDialogChangesNothing)
{
    enum Source { IMAGE, DATA_WITH_INVALID, MOD_2PI_WITH_INVALID };
    struct Case {
        const char* what;
        int id;
        Source source;
        std::vector<std::function<void(DialogDriver&)>> dialogs;
        std::vector<const char*> titles;
        // Only the area case checks the data-in-selection preference; every other case leaves it
        // unchecked.
        bool askArea = false;
    };
    const Case cases[] = {
        {"area question", 14110, IMAGE, {[](DialogDriver& d) { d.PressCloseBox(); }},
         {"Image Operation"}, true},
        {"user kernel", 14300, DATA_WITH_INVALID, {Cancel}, {kKernelDialog}},
        {"treatment after the user kernel", 14300, DATA_WITH_INVALID, {Ok, Cancel},
         {kKernelDialog, kTreatmentDialog}},
        {"treatment of a preset", 14110, DATA_WITH_INVALID, {Cancel}, {kTreatmentDialog}},
        {"median of an image", 14400, IMAGE, {Cancel}, {"Median Filter"}},
        {"treatment of the median", 14400, DATA_WITH_INVALID, {Ok, Cancel},
         {"Median Filter", kTreatmentDialog}},
        {"selective median", 14500, DATA_WITH_INVALID, {Cancel}, {"Selective Median Filter"}},
        {"adaptive median", 14550, MOD_2PI_WITH_INVALID, {Cancel}, {"Adaptive Median Filter"}},
        {"trigonometric filter", 14560, MOD_2PI_WITH_INVALID, {Cancel}, {"Trigonometric Filter"}},
        {"kernel of the trigonometric filter", 14560, MOD_2PI_WITH_INVALID,
         {[](DialogDriver& d) {
              d.SetRadio("Filter Selection", 0, 2);
              Ok(d);
          },
          Cancel},
         {"Trigonometric Filter", kKernelDialog}},
        {"treatment of the trigonometric kernel", 14560, MOD_2PI_WITH_INVALID,
         {[](DialogDriver& d) {
              d.SetRadio("Filter Selection", 0, 2);
              Ok(d);
          },
          Ok, Cancel},
         {"Trigonometric Filter", kKernelDialog, kTreatmentDialog}},
        {"selective smoothing", 14600, DATA_WITH_INVALID, {Cancel}, {"Selective Smoothing Filter"}},
        {"local enhancement", 14700, IMAGE, {Cancel}, {"Local Enhance Pixel Filter"}},
    };
    Run([&] {
        SetNewWindowPreferences(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            DataBitmapWindow* w = c.source == IMAGE ? ImageWindow(workFolder)
                                  : DataWindow(workFolder, c.source == DATA_WITH_INVALID
                                                               ? KIND_2D_DATA
                                                               : KIND_PHASE_MOD_2PI,
                                               true);
            // The preference is set in every case, so a case without the area question is not
            // affected by the previous one.
            theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, c.askArea);
            if (c.askArea) {
                // The rectangle lies inside the 16 x 12 window; with the selection preference
                // checked, it makes the command ask which area to filter.
                ASSERT_TRUE(w->canvas->SetRectangle(2, 3, 8, 7));
            }
            Untouched untouched(w);
            // The protocol is saved before the command, so any text a progress window writes shows
            // up as a difference.
            std::string protocol = ProtocolText();
            for (size_t i = 0; i < c.dialogs.size(); ++i)
                ScriptDialog(c.titles[i], c.dialogs[i]);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(0u, PendingScriptedDialogs());
            // No progress window was opened: it would have written its end.
            EXPECT_EQ(protocol, ProtocolText());
            EXPECT_FALSE(ProgressWindowOpen());
            EXPECT_TRUE(w->frame->IsEnabled());
            // Each cancel, whether at the first dialog or after earlier ones were accepted, must
            // leave the fields, the display, the saved flag and the window count unchanged.
            EXPECT_TRUE(untouched.Holds());
            CloseWindow(w);
        }
    });
}
