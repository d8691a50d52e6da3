// The common end of every command of the image window, driven through the
// working-state record on real windows: where a result goes, how a new
// window is named and what it inherits, the mask kept in place, the error
// box, and the Detach rule that gives the window its field back.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/paths.h"
#include "base/progress.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"
#include "imaging/command.h"

#include <functional>
#include <regex>
#include <string>

using CommonEndTest = GuiTest;

namespace {

// CommandState is built on the window's frame. The static_cast is unchecked, so it holds only for
// a window whose frame is a DataBitmapFrame, as the windows made below are expected to be.
DataBitmapFrame& FrameOf(DataBitmapWindow* w) { return *static_cast<DataBitmapFrame*>(w->frame); }

// The newest window, when one was made since count windows existed.
DataBitmapWindow* NewestSince(size_t count)
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    // With 3 frames before a command and 4 after it, the back frame's window is returned. An equal
    // or smaller count means nothing new was made, and a newest frame holding another kind of
    // window also gives null through the dynamic_cast.
    if (frames.size() <= count)
        return nullptr;
    return dynamic_cast<DataBitmapWindow*>(frames.back()->window);
}

std::string BaseName(const char* path)
{
    NewString name;
    name = GetFileName(path);
    // A null data pointer becomes an empty string, so regex_match and the comparisons never read
    // through null.
    return name.data ? name.data : "";
}

std::string Folder(const char* path)
{
    NewString folder;
    // Follows the same null rule as BaseName; the result is compared with workFolder, so the new
    // window's directory must match it exactly.
    folder = GetDirectory(path);
    return folder.data ? folder.data : "";
}

// The source's folder as rule 1 and rule 3 give it.
void NameByFolder(CommandState& s)
{
    // Only the source's directory is given as the name. In the rows that use this, CommonEnd then
    // makes a "Noname" file with digits in that folder, with the extension of the result's kind.
    s.name = GetDirectory(s.window.fileName.data);
}

// Chooses whether a row starts from a 12 x 8 phase window or a 12 x 8 image window.
enum Source { DATA_SOURCE, IMAGE_SOURCE };

} // namespace

TEST_F(CommonEndTest, ResultsArePlacedNamedAndMaskedByCase)
{
    // Each row is one rule of CommonEnd: fill puts the command's results into the state, and the
    // other fields say what the windows must look like afterwards.
    struct Case {
        const char* what;
        Source source;
        bool newWindowPreference;
        std::function<void(CommandState&)> fill;
        bool newWindow;
        const char* name;  // regular expression of the new window's file name
        bool rangeCopied;
        int sourceSaved;  // the source's saved flag afterwards (1 before)
    };
    // The size 12 x 8 matches the source window. The changed element at row 0, column 0 is read
    // back to show that the result landed in the source window.
    auto dataResult = [](CommandState& s) {
        s.data = Plane(12, 8, KIND_PHASE);
        s.data.rows[0][0] = 5;  // a result differs from the source
    };
    // The display is made over the whole range of the data already in the state, so this must run
    // after dataResult.
    auto displayOf = [](CommandState& s) { s.display = s.data.ToByteField(theMinusInfinity, thePlusInfinity); };
    auto imageResult = [](CommandState& s) {
        s.image = Ramp(12, 8);
        s.image.rows[0][0] = 77;
    };
    // The leading number is the rule each row exercises. The second row 2 changes the data kind to
    // KIND_2D_DATA and expects "field.bin", so the extension follows the result's kind, not the
    // source's. A suffix goes before the extension, as in "field-Abs.pha". Rules 8 and 9 appear
    // twice: with the new-window preference off the result goes into the source window and clears
    // its saved flag, and with it on a "Noname" window is made.
    const Case cases[] = {
        {"1: data, display and name", DATA_SOURCE, false,
         [&](CommandState& s) { dataResult(s); displayOf(s); NameByFolder(s); },
         true, "Noname[0-9]+\\.pha", false, 1},
        {"2: data and display, after the source with a suffix", DATA_SOURCE, false,
         [&](CommandState& s) { dataResult(s); displayOf(s); s.suffix = "-Abs"; },
         true, "field-Abs\\.pha", false, 1},
        {"2: data and display, after the source", DATA_SOURCE, false,
         [&](CommandState& s) { dataResult(s); displayOf(s); s.data.kind = KIND_2D_DATA; },
         true, "field\\.bin", false, 1},
        {"3: data, image and name", DATA_SOURCE, false,
         [&](CommandState& s) { dataResult(s); imageResult(s); NameByFolder(s); },
         true, "Noname[0-9]+\\.pha", true, 1},
        {"4: data and image", DATA_SOURCE, false,
         [&](CommandState& s) { dataResult(s); imageResult(s); },
         true, "field\\.pha", true, 1},
        {"5: image, display and name", IMAGE_SOURCE, false,
         [&](CommandState& s) { imageResult(s); s.display = Ramp(12, 8); NameByFolder(s); },
         true, "Noname[0-9]+\\.img", true, 1},
        {"6: image and display, after the source", IMAGE_SOURCE, false,
         [&](CommandState& s) { imageResult(s); s.display = Ramp(12, 8); s.suffix = "-Inv"; },
         true, "ramp-Inv\\.img", false, 1},
        {"7: display only", DATA_SOURCE, false,
         [&](CommandState& s) { s.display = Ramp(12, 8); }, false, nullptr, false, 1},
        {"8: image into the window", IMAGE_SOURCE, false, imageResult, false, nullptr, false, 0},
        {"8: image into a new window", IMAGE_SOURCE, true, imageResult,
         true, "Noname[0-9]+\\.img", true, 1},
        {"9: data into the window", DATA_SOURCE, false, dataResult, false, nullptr, false, 0},
        {"9: data into a new window", DATA_SOURCE, true, dataResult,
         true, "Noname[0-9]+\\.pha", true, 1},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both preferences are set on every row, so no row depends on the setting left by the
            // row before.
            theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, c.newWindowPreference);
            theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, c.newWindowPreference);
            DataBitmapWindow* w = c.source == DATA_SOURCE
                                      ? MakeDataWindow(12, 8, KIND_PHASE, workFolder + "/field.pha")
                                      : MakeImageWindow(12, 8, workFolder + "/ramp.img");
            w->Show(true);
            // Starting from 1 lets sourceSaved tell a result that clears the flag (rows 8 and 9
            // into the window, expecting 0) from one that leaves it (1).
            w->saved = 1;
            // These ranges differ from any the result would get by itself, so rangeCopied can
            // detect whether a new window took the source's range.
            w->displayMin = c.source == DATA_SOURCE ? -3 : 10;
            w->displayMax = c.source == DATA_SOURCE ? 7 : 200;
            // A new window must inherit these settings; they are checked against the same values
            // after CommonEnd.
            w->squarePen = 0;
            w->subScan2D = 0;
            w->penWidth = 7;
            w->spectrumOption = 0;
            w->zeroPhaseX = 3;
            w->zeroPhaseY = 2;
            w->displayBytes.rows[1][1] = 255;  // a masked pixel
            // The count is taken after the source exists, so NewestSince sees only windows that
            // CommonEnd makes.
            size_t windows = ChildFrames().size();
            const unsigned char* jet = theBuiltinPalettes(PALETTE_JET);
            {
                // The block ends the state before the checks, so whatever its destructor does has
                // happened by then.
                CommandState state(FrameOf(w), 0);
                Palette::Copy(state.palette, jet);
                // Any new window must take displayType 1 from the state, whatever the source had.
                state.displayType = 1;
                c.fill(state);
                CommonEnd(state);
            }
            DataBitmapWindow* made = NewestSince(windows);
            ASSERT_EQ(c.newWindow, made != nullptr);
            // The later palette and mask checks read the new window when one was made, and the
            // source otherwise.
            DataBitmapWindow* target = made ? made : w;
            if (made) {
                EXPECT_TRUE(std::regex_match(BaseName(made->fileName.data), std::regex(c.name)))
                    << made->fileName.data;
                EXPECT_EQ(workFolder, Folder(made->fileName.data));
                EXPECT_EQ(0, made->saved);
                EXPECT_EQ(0, made->squarePen);
                EXPECT_EQ(0, made->subScan2D);
                EXPECT_EQ(7, made->penWidth);
                EXPECT_EQ(0, made->spectrumOption);
                EXPECT_EQ(3, made->zeroPhaseX);
                EXPECT_EQ(2, made->zeroPhaseY);
                EXPECT_EQ(1, made->displayType);
                // Rows 3, 4 and 5 and the new-window rows of 8 and 9 expect the source's
                // displayMin and displayMax. Row 1, both rows 2 and row 6 expect the new window to
                // have a range of its own.
                EXPECT_EQ(c.rangeCopied, made->displayMin == w->displayMin && made->displayMax == w->displayMax);
                EXPECT_TRUE(made->frame->IsShown());
            } else {
                // In place: the mask kept; a new display alone keeps the
                // saved flag, new data or a new image clear it.
                EXPECT_EQ(255, w->displayBytes.rows[1][1]);
                // The marker values 5 and 77, set by dataResult and imageResult, show that rows 8
                // and 9 wrote their result into the source window.
                if (c.sourceSaved == 0 && c.source == DATA_SOURCE) {
                    EXPECT_EQ(5, w->data.rows[0][0]);
                }
                if (c.sourceSaved == 0 && c.source == IMAGE_SOURCE) {
                    EXPECT_EQ(77, w->image.rows[0][0]);
                }
            }
            if (c.newWindowPreference) {
                // Rules 8 and 9 put the window's mask into the new display.
                EXPECT_EQ(255, target->displayBytes.rows[1][1]);
            }
            EXPECT_EQ(c.sourceSaved, w->saved);
            // The palette copy goes with the result; a new display alone
            // keeps the window's palette.
            const unsigned char* palette = made || c.sourceSaved == 0 ? jet : theBuiltinPalettes(PALETTE_GREY);
            EXPECT_EQ(0, memcmp(palette, target->palette, PALETTE_SIZE));
            // Closing both windows leaves the window count as it was for the next row.
            if (made)
                CloseWindow(made);
            CloseWindow(w);
        }
    });
}

TEST_F(CommonEndTest, ResultsKeepTheValueFormatOfTheSource)
{
    Run([&] {
        DataBitmapWindow* w = MakeDataWindow(6, 4, KIND_PHASE, workFolder + "/f.pha");
        // The result built below is never given this format, so finding it in the new window shows
        // that CommonEnd took it from the source.
        w->data.SetFormat("%.3f");
        w->Show(true);
        // With the preference on, the result goes to a new window, whose data are then inspected.
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, true);
        size_t windows = ChildFrames().size();
        {
            CommandState state(FrameOf(w), 0);
            state.data = Plane(6, 4, KIND_PHASE);
            CommonEnd(state);
        }
        DataBitmapWindow* made = NewestSince(windows);
        ASSERT_NE(nullptr, made);
        EXPECT_STREQ("%.3f", made->data.GetFormat());
    });
}

TEST_F(CommonEndTest, AFailureWithNothingLeftShowsTheErrorBoxOnly)
{
    Run([&] {
        DataBitmapWindow* w = MakeDataWindow(6, 4, KIND_PHASE, workFolder + "/f.pha");
        w->Show(true);
        size_t windows = ChildFrames().size();
        // The expected box is scripted before the call: it is titled with the source's file name
        // and answered with OK.
        ScriptMessageBox(MSG_ERROR, w->fileName.data, "An Error Occurred during Calculation",
                         ANSWER_OK);
        {
            CommandState state(FrameOf(w), 0);
            // This is a failure with no result in the state: only the box is expected, and the
            // window count must not change.
            state.ok = false;
            CommonEnd(state);
        }
        EXPECT_EQ(windows, ChildFrames().size());
        // A failure that leaves a result shows nothing: with the preference
        // checked no window is made either.
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, true);
        {
            CommandState state(FrameOf(w), 0);
            // This time a result is present and the checked preference would make a new window,
            // yet with ok false none appears. No box is scripted for this call.
            state.data = Plane(6, 4, KIND_PHASE);
            state.ok = false;
            CommonEnd(state);
        }
        EXPECT_EQ(windows, ChildFrames().size());
    });
}

TEST_F(CommonEndTest, AFailedCommandOnADetachedFieldLeavesTheWindowAsItWas)
{
    Run([&] {
        // With both preferences off, DetachData moves the field out of the window instead of
        // copying it.
        theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, false);
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, false);
        DataBitmapWindow* data = MakeDataWindow(6, 4, KIND_PHASE, workFolder + "/f.pha");
        DataBitmapWindow* image = MakeImageWindow(6, 4, workFolder + "/f.img");
        data->Show(true);
        image->Show(true);
        // These copies, taken before detaching, are what each window must hold again afterwards.
        DoubleField dataBefore = data->data.Copy();
        ByteField imageBefore = image->image.Copy();
        size_t windows = ChildFrames().size();

        // Through the common end.
        {
            CommandState state(FrameOf(data), 0);
            DoubleField& field = DetachData(state);
            EXPECT_FALSE(data->data.IsOk());  // moved out, not copied
            EXPECT_TRUE(field.IsOk());
            state.ok = false;  // the operation failed and left its field
            // ok is false and the field is still in the state, so CommonEnd must put it back
            // unchanged into the window.
            CommonEnd(state);
        }
        EXPECT_TRUE(SameField(dataBefore, data->data));

        // A command that ends before the common end (a cancelled dialog).
        {
            CommandState state(FrameOf(image), 0);
            // No CommonEnd is called here. Leaving the block ends the state, and the check after
            // it shows that the image came back to the window then.
            DetachImage(state);
            EXPECT_FALSE(image->image.IsOk());
        }
        EXPECT_TRUE(SameBytes(imageBefore, image->image));

        // With the preference checked the window keeps its field.
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, true);
        {
            CommandState state(FrameOf(data), 0);
            DoubleField& field = DetachData(state);
            EXPECT_TRUE(SameField(dataBefore, data->data));
            // Different row pointers show that the state holds a copy while the window keeps its
            // own field.
            EXPECT_NE(data->data.rows, field.rows);
            state.ok = false;
            CommonEnd(state);
        }
        EXPECT_TRUE(SameField(dataBefore, data->data));
        // Neither the failure nor the checked preference made a window.
        EXPECT_EQ(windows, ChildFrames().size());
    });
}

TEST_F(CommonEndTest, OpeningTestsTheKindSilentlyAndALongCalculationFreesTheFrameOnEveryRoad)
{
    Run([&] {
        DataBitmapWindow* phase = MakeDataWindow(6, 4, KIND_PHASE, workFolder + "/f.pha");
        DataBitmapWindow* spectrum = MakeDataWindow(8, 8, KIND_FREQUENCY, workFolder + "/f.frq");
        DataBitmapWindow* image = MakeImageWindow(6, 4, workFolder + "/f.img");
        // Each row pairs a window with a kind mask and whether OpenCommand accepts it. WK_DATA
        // takes the phase field but not the frequency one, WK_ANY_DATA takes the frequency one,
        // WK_IMAGE takes the image, and WK_MOD_2PI refuses a plain phase field.
        struct { DataBitmapWindow* w; unsigned kinds; bool opens; } cases[] = {
            {phase, WK_DATA, true},        {spectrum, WK_DATA, false},
            {spectrum, WK_ANY_DATA, true}, {image, WK_DATA, false},
            {image, WK_IMAGE, true},       {phase, WK_MOD_2PI, false},
        };
        for (auto& c : cases) {
            CommandState state(FrameOf(c.w), 0);
            // The false argument keeps a refusal silent, and no box is scripted for the three
            // refusals.
            EXPECT_EQ(c.opens, OpenCommand(state, c.kinds, false)) << c.w->fileName.data;
        }

        phase->Show(true);
        {
            CommandState state(FrameOf(phase), 0);
            {
                // While the calculation object lives, the frame is disabled and cannot be closed.
                LongCalculation calculation(state, "Filtering", "Line one");
                EXPECT_FALSE(phase->frame->IsEnabled());
                EXPECT_EQ(0, phase->frame->closable);
                // The operation returns early without closing its progress.
                EXPECT_EQ(0, Progress(calculation.Handle(), "Filtering", 1, 10, 0));
            }
            // Leaving the block, even with its progress left open, enables the frame again, makes
            // it closable and clears state.progress.
            EXPECT_TRUE(phase->frame->IsEnabled());
            EXPECT_EQ(1, phase->frame->closable);
            EXPECT_EQ(nullptr, state.progress);
        }
    });
}
