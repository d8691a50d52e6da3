// The dialogs of the file pools: the saving options with what each option
// mask offers, the in-pool subtraction and the mask of a batch.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/pooldialogs.h"
#include "dialogs/selectfiles.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

using PoolDialogs = GuiTest;

// Titles and item labels by which the scripts find the saving dialog and its controls; each must
// match the dialog's text exactly, or FindItem and ScriptDialog find nothing.
const char kSaving[] = "Saving Options For File Pool";
const char kMode[] = "Saving Mode";
const char kName[] = "New Filename";
const char kFormat[] = "Saving Format";
const char kImage[] = "Binary Image File Type";
const char kTag[] = "* in New Filename";
const char kAscii[] = "Ascii Format String";
// The text of the yes/no box that OK raises for some formats; ScriptMessageBox expects it word for
// word, with the line break.
const char kRawQuestion[] =
    "Data Saved as Raw Data Files cannot be Further Processed.\nContinue Anyway?";

// Whether each item of a radio box can be chosen: '1' or '0' per item.
std::string Choosable(DialogDriver& d, const char* label)
{
    // A missing item and an item that is not a radio box both fail the cast; the empty string
    // returned then fails every EXPECT_EQ against a pattern as well.
    wxRadioBox* r = dynamic_cast<wxRadioBox*>(FindItem(d, label));
    if (!r) {
        ADD_FAILURE() << "no radio box \"" << label << '"';
        return "";
    }
    std::string items;
    // A disabled box reads all '0' even where its items are enabled, so "00" covers both a
    // disabled box and two disabled items; an enabled box whose first item alone is off reads
    // "01".
    for (unsigned i = 0; i < r->GetCount(); ++i)
        items += r->IsEnabled() && r->IsItemEnabled(i) ? '1' : '0';
    return items;
}

// The caller's variables for FilePoolSavingOptionsDialog, preset to marks (-1 for each int, "tag"
// and "%g" for the texts) so a test can tell whether the dialog wrote anything back.
struct SavingCall {
    int mode = -1, format = -1, namePos = -1, imageType = -1;
    // Both texts are passed as buffers of SAVING_TEXT_SIZE bytes, the size the dialog may fill.
    char tag[SAVING_TEXT_SIZE] = "tag";
    char ascii[SAVING_TEXT_SIZE] = "%g";
};

} // namespace

TEST_F(PoolDialogs, SavingOptionsOfferWhatTheOptionMaskAllows)
{
    // One row per call: the option mask and output folder passed in, the radio choices the script
    // makes first, the mode and format then shown, one '1'/'0' per item as Choosable builds them,
    // and whether the tag and ascii fields are enabled.
    const struct {
        int mask;
        const char* folder;
        int setMode, setFormat;  // -1: left as shown
        int mode, format;        // shown at the end
        const char* modes;
        const char* formats;
        const char* names;
        const char* images;
        bool tag, ascii;
    } cases[] = {
        // Nothing offered: a new binary file only.
        {0, "", -1, -1, 1, 1, "01", "01000", "11", "000", true, false},
        // An output folder takes overwriting away.
        {23, "/out", -1, -1, 1, 0, "01", "11111", "11", "000", true, true},
        {23, "", -1, -1, 0, 0, "11", "00000", "00", "000", false, true},
        {31, "", 1, 1, 1, 1, "11", "11111", "11", "111", true, false},
        {31, "/out", -1, -1, 1, 0, "01", "11111", "11", "000", true, true},
        {28, "", -1, -1, 1, 1, "01", "01111", "11", "111", true, false},
        {28, "", -1, 2, 1, 2, "01", "01111", "11", "000", true, true},
        {30, "/out", -1, 3, 1, 3, "01", "11111", "11", "000", true, true},
        {1, "", -1, -1, 0, 1, "11", "00000", "00", "000", false, false},
        {1, "", 1, -1, 1, 1, "11", "01000", "11", "000", true, false},
        {20, "", -1, -1, 1, 1, "01", "01111", "11", "000", true, false},
        {22, "", -1, -1, 1, 0, "01", "11111", "11", "000", true, true},
    };
    // Every row opens a fresh dialog; the remembered choices stay at their first values because
    // every row ends in Cancel.
    Run([&] {
        for (const auto& c : cases) {
            // Labels any failure with the row's mask, folder and scripted choices.
            SCOPED_TRACE(testing::Message() << "mask " << c.mask << " folder \"" << c.folder
                                            << "\" mode " << c.setMode << " format "
                                            << c.setFormat);
            SavingCall call;
            // The script runs once the dialog with this title opens in the call below, so it must
            // be registered before that call.
            ScriptDialog(kSaving, [&](DialogDriver& d) {
                // The choices are made before the checks, so the expectations hold for the dialog
                // after its reaction; with mask 28, choosing format 2 turns off all three image
                // items and enables the ascii field, unlike the same mask left alone.
                if (c.setMode >= 0)
                    d.SetRadio(kMode, 0, c.setMode);
                if (c.setFormat >= 0)
                    d.SetRadio(kFormat, 0, c.setFormat);
                // Name and image always show 0 and 1 and the texts the caller's buffers, whatever
                // the mask; only mode and format move with it.
                ExpectShown(d, {{RADIO, kMode, 0, std::to_string(c.mode).c_str()},
                                {RADIO, kFormat, 0, std::to_string(c.format).c_str()},
                                {RADIO, kName, 0, "0"},
                                {RADIO, kImage, 0, "1"},
                                {TEXT, kTag, 0, "tag"},
                                {TEXT, kAscii, 0, "%g"}});
                EXPECT_EQ(c.modes, Choosable(d, kMode));
                EXPECT_EQ(c.formats, Choosable(d, kFormat));
                EXPECT_EQ(c.names, Choosable(d, kName));
                EXPECT_EQ(c.images, Choosable(d, kImage));
                EXPECT_EQ(c.tag, d.IsEnabled(kTag));
                EXPECT_EQ(c.ascii, d.IsEnabled(kAscii));
                // Cancel, so the call returns 0 and the caller's marks can be checked.
                d.PressButton(DIALOG_CANCEL);
            });
            // Cancel changes nothing of the caller's, and the next call
            // starts at the same remembered choices.
            EXPECT_EQ(0, FilePoolSavingOptionsDialog(nullptr, &call.mode, &call.format,
                                                     &call.namePos, &call.imageType, call.tag,
                                                     call.ascii, c.mask, c.folder));
            // Still the marks: Cancel handed back neither mode, image type nor tag.
            EXPECT_EQ(-1, call.mode);
            EXPECT_EQ(-1, call.imageType);
            EXPECT_STREQ("tag", call.tag);
        }
    });
}

TEST_F(PoolDialogs, SavingOptionsAskBeforeRawFilesAndHandOutTheChoices)
{
    Run([&] {
        // No to the question keeps the dialog open and remembers nothing.
        SavingCall call;
        // Mode 1 with format 4 is one of the choices for which OK asks the raw question first.
        ScriptDialog(kSaving, [&](DialogDriver& d) {
            d.SetRadio(kMode, 0, 1);
            d.SetRadio(kFormat, 0, 4);
            // The box appears during the OK press, so its answer is scripted before pressing.
            ScriptMessageBox(MSG_YESNO, "Warning", kRawQuestion, ANSWER_NO);
            d.PressButton(DIALOG_OK);
            // No keeps the dialog open; it is then cancelled.
            EXPECT_TRUE(d.IsOpen());
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, FilePoolSavingOptionsDialog(nullptr, &call.mode, &call.format,
                                                 &call.namePos, &call.imageType, call.tag,
                                                 call.ascii, 31, ""));
        // The refused format never reached the caller.
        EXPECT_EQ(-1, call.format);
        ScriptDialog(kSaving, [&](DialogDriver& d) {
            // Mode and format are back at 0, so the choices refused with No were not kept for the
            // next call either.
            ExpectShown(d, {{RADIO, kMode, 0, "0"}, {RADIO, kFormat, 0, "0"}});
            d.SetRadio(kMode, 0, 1);
            d.SetRadio(kName, 0, 1);
            d.SetRadio(kFormat, 0, 1);
            d.SetRadio(kImage, 0, 2);
            // 300 characters, more than the tag buffer is expected to take.
            d.SetText(kTag, 0, std::string(300, 't').c_str());
            d.SetText(kAscii, 0, "%.3f");
            d.PressButton(DIALOG_OK);
        });
        // The buffers are followed by bytes that must stay as they are.
        struct {
            // The guard directly follows the buffer in declaration order, and char arrays need no
            // padding, so a write past SAVING_TEXT_SIZE bytes lands in it.
            char tag[SAVING_TEXT_SIZE];
            char guard[16];
        } tag;
        // Every byte starts as 'g', then the tag is emptied, so both the truncation and the
        // untouched guard show.
        memset(&tag, 'g', sizeof tag);
        tag.tag[0] = '\0';
        // This call hands over the guarded buffer as its tag instead of call.tag.
        EXPECT_EQ(1, FilePoolSavingOptionsDialog(nullptr, &call.mode, &call.format,
                                                 &call.namePos, &call.imageType, tag.tag,
                                                 call.ascii, 31, ""));
        EXPECT_EQ(1, call.mode);
        EXPECT_EQ(1, call.format);
        EXPECT_EQ(1, call.namePos);
        EXPECT_EQ(2, call.imageType);
        // The typed text is expected to be cut so that it fills the buffer, SAVING_TEXT_SIZE - 1
        // characters, with its terminator in the last byte.
        EXPECT_EQ(std::string(SAVING_TEXT_SIZE - 1, 't'), tag.tag);
        EXPECT_EQ(std::string(16, 'g'), std::string(tag.guard, 16));
        EXPECT_STREQ("%.3f", call.ascii);

        // Yes takes the raw format; the next call starts at it.
        ScriptDialog(kSaving, [&](DialogDriver& d) {
            // The choices accepted by the previous OK are shown first.
            ExpectShown(d, {{RADIO, kMode, 0, "1"}, {RADIO, kName, 0, "1"},
                            {RADIO, kFormat, 0, "1"}, {RADIO, kImage, 0, "2"}});
            d.SetRadio(kFormat, 0, 3);
            // Yes accepts the raw format, so the dialog closes with OK.
            ScriptMessageBox(MSG_YESNO, "Warning", kRawQuestion, ANSWER_YES);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, FilePoolSavingOptionsDialog(nullptr, &call.mode, &call.format,
                                                 &call.namePos, &call.imageType, call.tag,
                                                 call.ascii, 31, ""));
        // Format 3 reached the caller.
        EXPECT_EQ(3, call.format);
    });
}

TEST_F(PoolDialogs, SubtractionNeedsGroupsOfTwoAndAsksThePositionAfresh)
{
    const char kTitle[] = "In-FilePool Subtraction";
    const char kSize[] = "Subtraction Group Size (i)";
    const char kPosition[] = "Argument Position";
    Run([&] {
        // Marks the dialog must overwrite: -1 for both.
        int size = -1;
        char last = -1;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The field shows 2 although the caller's size is -1, so the shown size does not come
            // from the caller's variable.
            ExpectShown(d, {{TEXT, kSize, 0, "2"}, {RADIO, kPosition, 0, "0"}});
            // Too small, not a number, empty and negative are all refused with the same caption
            // and text.
            for (const char* refused : {"1", "abc", "", "-3"}) {
                d.SetText(kSize, 0, refused);
                ExpectRefusedOk(d, {"Error in Filepool Subtract", "Increment must be > 1."});
            }
            d.SetText(kSize, 0, "5");
            d.SetRadio(kPosition, 0, 1);
            d.PressButton(DIALOG_OK);
        });
        // OK returns 1 and writes the size and the chosen position.
        EXPECT_EQ(1, FilePoolSubtractDialog(nullptr, &size, &last));
        EXPECT_EQ(5, size);
        EXPECT_EQ(1, last);

        // The size is remembered, the position starts at the first choice.
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The accepted 5 is shown again, while the position is back at its first item.
            ExpectShown(d, {{TEXT, kSize, 0, "5"}, {RADIO, kPosition, 0, "0"}});
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, FilePoolSubtractDialog(nullptr, &size, &last));
        // OK without touching the position hands back 0.
        EXPECT_EQ(0, last);

        // Without a size to ask, there is no field.
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // Passing nullptr for the size removes its field, leaving only the position.
            EXPECT_FALSE(HasItem(d, kSize));
            d.SetRadio(kPosition, 0, 1);
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel leaves last at 0 although the script chose item 1.
        EXPECT_EQ(0, FilePoolSubtractDialog(nullptr, nullptr, &last));
        EXPECT_EQ(0, last);
    });
}

TEST_F(PoolDialogs, MaskDialogReadsTheMaskFileAndHandsItOver)
{
    const char kTitle[] = "Mask for Phase Shifting";
    const char kFile[] = "Mask File";
    Run([&] {
        const std::string maskPath = workFolder + "/m.msk";
        {
            // Three bytes with a distinct middle byte, so the test can check that the dialog's
            // read returned this content.
            ByteArray written(3, true);
            written.data[1] = 0x5A;
            FILE* f = fopen(maskPath.c_str(), "wb");
            ASSERT_NE(nullptr, f);
            ASSERT_TRUE(written.Write(f));
            fclose(f);
        }
        const std::string textPath = workFolder + "/t.txt";
        // A file that exists but holds no mask.
        std::ofstream(textPath) << "no mask\n";

        ByteArray mask;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The use/don't-use choice is the radio box with an empty label; the file field starts
            // empty.
            ExpectShown(d, {{RADIO, "", 0, "0"}, {TEXT, kFile, 0, ""}});
            EXPECT_TRUE(d.IsEnabled(kFile));
            // A file that is no mask keeps the dialog open, with no box.
            d.SetText(kFile, 0, textPath.c_str());
            d.PressButton(DIALOG_OK);
            EXPECT_TRUE(d.IsOpen());
            d.SetText(kFile, 0, maskPath.c_str());
            d.PressButton(DIALOG_OK);
        });
        // OK with the mask file returns 1 and fills the caller's ByteArray with the three written
        // bytes.
        EXPECT_EQ(1, OpenMaskDialog(nullptr, &mask, 4, 6, false, kTitle));
        ASSERT_EQ(3, mask.length);
        EXPECT_EQ(0x5A, mask.data[1]);

        // The file is remembered; "Don't use Mask" gives an empty mask.
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The accepted path is offered again on the next call.
            EXPECT_EQ(maskPath, d.GetText(kFile));
            d.SetRadio("", 0, 1);
            // Choosing item 1 disables both the field and its Browse button at once.
            EXPECT_FALSE(d.IsEnabled(kFile));
            EXPECT_FALSE(d.box.ButtonById(BUTTON_BROWSE_MAIN_FILE)->IsEnabled());
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, OpenMaskDialog(nullptr, &mask, 4, 6, false, kTitle));
        // Accepting "Don't use Mask" clears the caller's mask.
        EXPECT_TRUE(mask.IsEmpty());

        // The choice is remembered; without a choice the mask is read.
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // Item 1 is shown again, with the field still disabled.
            ExpectShown(d, {{RADIO, "", 0, "1"}});
            EXPECT_FALSE(d.IsEnabled(kFile));
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel returns 0.
        EXPECT_EQ(0, OpenMaskDialog(nullptr, &mask, 4, 6, false, kTitle));
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // With the fifth argument true, no radio box with an empty label exists and the field
            // is enabled.
            EXPECT_FALSE(FindItem(d, "") != nullptr &&
                         dynamic_cast<wxRadioBox*>(FindItem(d, "")) != nullptr);
            EXPECT_TRUE(d.IsEnabled(kFile));
            d.PressButton(DIALOG_OK);
        });
        // The remembered "Don't use Mask" choice does not apply here: the mask file is read again.
        EXPECT_EQ(1, OpenMaskDialog(nullptr, &mask, 4, 6, true, kTitle));
        EXPECT_EQ(3, mask.length);
    });
}

TEST_F(PoolDialogs, MaskBrowseTakesOnlyAnExistingFile)
{
    const char kTitle[] = "Mask";
    Run([&] {
        const std::string maskPath = workFolder + "/b.msk";
        // The content is not read when browsing; the file only has to exist.
        std::ofstream(maskPath) << "ms 1\n";
        ByteArray mask;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The scripted file dialog returns a name that does not exist, and checks the title
            // and filters it was asked with.
            ScriptFileDialog((workFolder + "/none.msk").c_str(), 0,
                             [](const FileDialogRequest& r) {
                                 EXPECT_STREQ("Specify a Mask File", r.title);
                                 EXPECT_STREQ(MaskFileFilter(), r.filters);
                             });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            // The nonexistent name is not taken; the field stays empty.
            EXPECT_EQ("", d.GetText("Mask File"));
            ScriptFileDialog(maskPath.c_str());
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            // An existing file is put into the field.
            EXPECT_EQ(maskPath, d.GetText("Mask File"));
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel after browsing returns 0.
        EXPECT_EQ(0, OpenMaskDialog(nullptr, &mask, 1, 1, true, kTitle));
    });
}

TEST_F(PoolDialogs, EveryPoolDialogShowsItsWholeContent)
{
    Run([&] {
        SavingCall call;
        ByteArray mask;
        // Three names and offsets, matching the count passed to SelectFilesDialog.
        NewString names[3];
        int offsets[3] = {0, 0, 0};
        struct {
            const char* title;
            // Each entry opens its dialog with arguments that make it show; offsets[0] serves as
            // the subtraction size.
            std::function<void()> open;
        } dialogs[] = {
            {kSaving,
             [&] {
                 FilePoolSavingOptionsDialog(nullptr, &call.mode, &call.format, &call.namePos,
                                             &call.imageType, call.tag, call.ascii, 31, "");
             }},
            {"In-FilePool Subtraction",
             [&] { FilePoolSubtractDialog(nullptr, &offsets[0], nullptr); }},
            {"Mask", [&] { OpenMaskDialog(nullptr, &mask, 1, 1, false, "Mask"); }},
            {"Select Files", [&] { SelectFilesDialog(nullptr, 3, names, FILE_1D, offsets); }},
        };
        for (auto& dialog : dialogs) {
            // Each dialog is checked with HoldsItsSizer and cancelled; the failure message names
            // the dialog's title.
            ScriptDialog(dialog.title, [](DialogDriver& d) {
                EXPECT_TRUE(HoldsItsSizer(d.box)) << d.Title();
                d.PressButton(DIALOG_CANCEL);
            });
            // Opened after its script is registered, so the script runs inside this call.
            dialog.open();
        }
    });
}
