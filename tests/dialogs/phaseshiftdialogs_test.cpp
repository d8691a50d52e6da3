// The dialogs of phase shifting from image files: the image rows with
// their numbering and Browse buttons, the subtraction of the object frame,
// the neighbourhood of the speckle fit, the mask and its thresholds, and
// the filter options of the speckle techniques.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/phaseshiftdialogs.h"

#include "app/app.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include "base/filedialogs.h"
#include "data/bytefield.h"
#include "data/filekinds.h"

#include <wx/filefn.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using PhaseShiftDialogs = GuiTest;

const char kPlainTitle[] = "Phase-Shift";
const char kSpeckleTitle[] = "Phase Shifting for Speckle Interferometry";
const char kImageCaption[] = "Phase-Shift: Image Files";
const char kMaskFileCaption[] = "Phase-Shift: Mask File";
const char kMaskCaption[] = "Phase-Shift: Mask";
const char kSubtraction[] = "Preliminary Subtraction of Object Interferogram";
const char kNeighbourhood[] = "Neighbourhood Definitions for Fit";
const char kNeighbourWidth[] = "Neighbourhood Width ";
const char kNeighbourHeight[] = "Neighbourhood Height";
const char kMinValid[] = "Minimum Valid Phases in Neighbourhood";
const char kVisibility[] = "Minimal Required Visibilility (%)";
const char kRange[] = "Minimal Value for Imax-Imin";
const char kApplyMask[] = "Apply Mask File";
const char kMaskFile[] = "Mask File      ";
const char kPoolMode[] = "File Pool Mode";
const char kObject[] = "Object Frame";

// Row labels of the three-frame call. The leading space of " 45°" also reaches the refusal
// messages, so the message for the first row reads "for  45°" with two spaces.
const char* const kThreeFrames[] = {" 45°", "135°", "225°"};
// The four frame rows plus the object row. The object row has index 4, so its Browse button is
// BUTTON_BROWSE + 4.
const char* const kFourPlusObject[] = {"  0°", " 90°", "180°", "270°", kObject};
// Row labels for mode 8820, which always asks for all five rows, the object frame included.
const char* const kReferences[] = {"Ref.   0°", "Ref.  90°", "Ref. 180°", "Ref. 270°", kObject};
// The single label used when names is null; that row is then shown disabled and empty, with its
// Browse off.
const char* const kPool[] = {"Images taken from Filepool"};

// Title and item labels of the filter options dialog. The tests below see the speckle title when
// the caller's mode is 8800 and the reference title when it is 8810.
const char kSpeckleFilter[] = "Speckle Phase-Of-Difference Filter Options";
const char kReferenceFilter[] = "Filter Options for Reference Phase Field";
const char kTechnique[] = "Phase Shift Mode   ";
const char kFilterMode[] = "Filter Mode";
const char kFilterWidth[] = "Filter Width    ";
const char kFilterHeight[] = "Filter Height   ";
const char kRepeats[] = "Filter Repeats";
const char kIterations[] = "Iterations       ";

// A grey image file of w x h pixels.
std::string WriteImage(const std::string& path, int w, int h)
{
    // Pixel (x, y) holds x + y converted to unsigned char, so in a 512-wide image the values wrap
    // modulo 256. The dialog checks in this file compare only the sizes of images.
    ByteField image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)(x + y);
    // Binary mode keeps the pixel bytes as written. The EXPECT short-circuits, so WriteBinary runs
    // only when the file opened, and a failure reports the path.
    FILE* out = fopen(path.c_str(), "wb");
    EXPECT_TRUE(out && image.WriteBinary(out)) << path;
    if (out)
        fclose(out);
    return path;
}

// Writes a short text header giving the byte count, then that many zero bytes. The dialog compares
// the count with the first image at one bit per pixel, so 512 x 512 pixels need 512 * 512 / 8 =
// 32768 bytes.
std::string WriteMask(const std::string& path, size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << "ms " << bytes << "\n" << std::string(bytes, '\0');
    return path;
}

// Finds the button by client id, not by label. A missing button fails the test with its id and
// counts as disabled.
bool ButtonEnabled(DialogDriver& d, int clientId)
{
    wxButton* b = d.box.ButtonById(clientId);
    EXPECT_TRUE(b) << clientId;
    return b && b->IsEnabled();
}

// Every variable of a call of the image dialog, set to marks that it does
// not write; the switches on.
struct Speckle {
    // Each slot keeps null data until the dialog writes a name into it. Eight slots cover the five
    // rows used at most here.
    NewString names[8];
    const char* maskName = nullptr;
    // apply, visibility and range go in as switches: apply 0 or a negative visibility or range
    // disables those items. On OK they come back holding the entered or remembered values.
    int apply = 1, range = 0;
    // substitute is never shown. An accepted OK writes NaN into it, while Cancel leaves -7.
    double substitute = -7, visibility = 0;
    // The -7 marks let a test see which outputs a mode writes. The neighbourhood is written only
    // under 8820, subtraction only where its check is offered, and pool only where the pool mode
    // box is shown.
    int subtraction = -7, width = -7, height = -7, minValid = -7, pool = -7;

    // Returns 1 when OK was accepted and 0 on Cancel. The script must already be queued with
    // ScriptDialog, because the dialog opens and closes inside this call.
    int Call(int rows, const char* const* labels, int mode)
    {
        return SpecklePhaseShiftDialog(nullptr, rows, labels, names, &maskName, &apply,
                                       &substitute, &visibility, &range, mode, &subtraction,
                                       &width, &height, &minValid, &pool);
    }
    // "(null)" keeps a slot the dialog never wrote apart from a written empty name.
    std::string Name(int i) const { return names[i].data ? names[i].data : "(null)"; }
};

struct Options {
    // mode goes in as 8800 for the speckle form or 8810 for the reference form. The speckle form
    // writes back the chosen technique index; the reference form leaves mode as it was.
    int mode = 8800, repeats = -7, width = -7, height = -7, filterMode = -7, iterations = -7;
    int pool = -7;

    // A nonzero filePool adds the File Pool Mode radio box, and its selected index is written into
    // pool. With 0, pool keeps its -7.
    int Call(char filePool = 0)
    {
        return PhaseFilterOptionsDialog(nullptr, filePool, &mode, &repeats, &width, &height,
                                        &filterMode, &iterations, &pool);
    }
};

} // namespace

// ---- Image files ---------------------------------------------------------------------------

TEST_F(PhaseShiftDialogs, PlainTechniqueAsksOneRowPerFrameAndRemembersTheNames)
{
    const std::string folder = workFolder;
    Run([&] {
        std::string a = WriteImage(folder + "/a.img", 16, 8);
        std::string b = WriteImage(folder + "/b.img", 16, 8);
        std::string c = WriteImage(folder + "/c.img", 16, 8);
        Speckle s;
        s.visibility = 3;  // a switch only: the field shows the remembered 0
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, kNeighbourhood));
            EXPECT_FALSE(HasItem(d, kSubtraction));
            EXPECT_FALSE(HasItem(d, kPoolMode));
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(d.IsEnabled(kThreeFrames[i]));
                EXPECT_TRUE(ButtonEnabled(d, BUTTON_BROWSE + i));
                EXPECT_EQ("", d.GetText(kThreeFrames[i]));
            }
            EXPECT_EQ("0", d.GetText(kVisibility));
            EXPECT_EQ("0", d.GetText(kRange));
            // Apply Mask File starts unchecked: the mask file items are off.
            EXPECT_TRUE(d.IsEnabled(kApplyMask));
            EXPECT_FALSE(d.IsEnabled(kMaskFile));
            EXPECT_FALSE(ButtonEnabled(d, BUTTON_BROWSE_MAIN_FILE));
            SetAll(d, {{TEXT, kThreeFrames[0], 0, a.c_str()},
                       {TEXT, kThreeFrames[1], 0, b.c_str()},
                       {TEXT, kThreeFrames[2], 0, c.c_str()},
                       {TEXT, kVisibility, 0, "12.5"},
                       {TEXT, kRange, 0, "4"}});
            d.PressButton(DIALOG_OK);
        });
        // Mode 0 with three rows. OK copies each row into names, clears apply because the box
        // stayed unchecked, and turns the typed "12.5" and "4" into 12.5 and 4.
        ASSERT_EQ(1, s.Call(3, kThreeFrames, 0));
        EXPECT_EQ(a, s.Name(0));
        EXPECT_EQ(b, s.Name(1));
        EXPECT_EQ(c, s.Name(2));
        EXPECT_EQ(0, s.apply);
        // The substitute comes back as NaN whenever OK is accepted, whatever went in.
        EXPECT_TRUE(std::isnan(s.substitute));
        EXPECT_EQ(12.5, s.visibility);
        EXPECT_EQ(4, s.range);
        // With the box unchecked, the mask name is still written: as an empty string, not left
        // null.
        EXPECT_STREQ("", s.maskName);
        // Only the speckle fit writes its neighbourhood.
        EXPECT_EQ(-7, s.minValid);
        EXPECT_EQ(-7, s.width);

        // The next call proposes the names and values; Cancel writes nothing.
        Speckle again;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            ExpectShown(d, {{TEXT, kThreeFrames[0], 0, a.c_str()},
                            {TEXT, kThreeFrames[2], 0, c.c_str()},
                            {TEXT, kVisibility, 0, "12.5"},
                            {TEXT, kRange, 0, "4"}});
            d.PressButton(DIALOG_CANCEL);
        });
        // The rows checked above show the names from the previous OK, not from this fresh Speckle,
        // whose slots are all null.
        EXPECT_EQ(0, again.Call(3, kThreeFrames, 0));
        EXPECT_EQ(-7, again.substitute);
        EXPECT_EQ("(null)", again.Name(0));
    });
}

TEST_F(PhaseShiftDialogs, PhaseOfDifferenceTakesTheObjectFrameOnlyWhenSubtracting)
{
    const std::string folder = workFolder;
    Run([&] {
        std::string frames[5];
        for (int i = 0; i < 5; ++i)
            frames[i] = WriteImage(folder + "/f" + std::to_string(i) + ".img", 16, 8);
        Speckle s;
        // Subtraction off: the object row is disabled, left out of the
        // checks though empty, and not written.
        ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, kNeighbourhood));
            EXPECT_TRUE(d.IsEnabled(kSubtraction));
            ExpectShown(d, {{CHECK, kSubtraction, 0, "0"}});
            EXPECT_FALSE(d.IsEnabled(kObject));
            EXPECT_FALSE(ButtonEnabled(d, BUTTON_BROWSE + 4));
            // Toggling the check on and then off shows that it switches the object row and its
            // Browse button in both directions.
            d.SetCheck(kSubtraction, 0, true);
            EXPECT_TRUE(d.IsEnabled(kObject));
            EXPECT_TRUE(ButtonEnabled(d, BUTTON_BROWSE + 4));
            d.SetCheck(kSubtraction, 0, false);
            EXPECT_FALSE(d.IsEnabled(kObject));
            EXPECT_FALSE(ButtonEnabled(d, BUTTON_BROWSE + 4));
            for (int i = 0; i < 4; ++i)
                d.SetText(kFourPlusObject[i], 0, frames[i].c_str());
            d.PressButton(DIALOG_OK);
        });
        // Mode 8800 with five rows. The four frame rows hold real files and pass, while the empty
        // object row is skipped because subtraction is off.
        ASSERT_EQ(1, s.Call(5, kFourPlusObject, 8800));
        EXPECT_EQ(0, s.subtraction);
        EXPECT_EQ(frames[3], s.Name(3));
        EXPECT_EQ("(null)", s.Name(4));
        EXPECT_EQ(-7, s.width);

        // Subtraction on: the object row is checked like the others.
        ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
            d.SetCheck(kSubtraction, 0, true);
            // With the check on, the empty object row fails like any other row: OK is refused with
            // the row's label in the message, and the dialog stays open.
            ExpectRefusedOk(d, {kImageCaption, "Invalid Image Selected for Object Frame"});
            d.SetText(kObject, 0, frames[4].c_str());
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, s.Call(5, kFourPlusObject, 8800));
        EXPECT_EQ(1, s.subtraction);
        EXPECT_EQ(frames[4], s.Name(4));
        // Remembered: the next call starts with the object row enabled.
        ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
            ExpectShown(d, {{CHECK, kSubtraction, 0, "1"}, {TEXT, kObject, 0, frames[4].c_str()}});
            EXPECT_TRUE(d.IsEnabled(kObject));
            d.PressButton(DIALOG_CANCEL);
        });
        // Mode 8810 shows the check and object name remembered under 8800, so that state carries
        // across these two modes.
        EXPECT_EQ(0, s.Call(5, kFourPlusObject, 8810));
    });
}

TEST_F(PhaseShiftDialogs, FourPlusOneBoundsTheValidPhasesByTheNeighbourhood)
{
    const std::string folder = workFolder;
    Run([&] {
        std::string frames[5];
        for (int i = 0; i < 5; ++i)
            frames[i] = WriteImage(folder + "/r" + std::to_string(i) + ".img", 12, 6);
        // The bound of 9 is the 3 x 3 neighbourhood set below, where choice index 0 gives width 3
        // and height 3.
        const Refusal tooMany = {"Error in Invalid Data Treatment",
                                 "Minimum Number of Valid Neighbours must be <= 9 (Number of "
                                 "Filter Elements)."};
        const Refusal none = {"Error in Filter Parameter",
                              "Minimum Number of Valid Neighbours must be > 0."};
        const struct {
            const char* minValid;
            const Refusal* refusal;
        } cases[] = {{"10", &tooMany}, {"0", &none}, {"9", nullptr}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.minValid);
            Speckle s;
            ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
                // The box is shown but 8820 always takes the object frame.
                EXPECT_TRUE(HasItem(d, kNeighbourhood));
                EXPECT_FALSE(d.IsEnabled(kSubtraction));
                EXPECT_FALSE(HasItem(d, kPoolMode));
                for (int i = 0; i < 5; ++i) {
                    EXPECT_TRUE(d.IsEnabled(kReferences[i]));
                    d.SetText(kReferences[i], 0, frames[i].c_str());
                }
                // The defaults are choice index 1 for both sizes and 5 valid phases.
                ExpectShown(d, {{CHOICE, kNeighbourWidth, 0, "1"},
                                {CHOICE, kNeighbourHeight, 0, "1"},
                                {TEXT, kMinValid, 0, "5"}});
                // Index 0 on both choices makes the 3 x 3 neighbourhood that minValid is compared
                // against.
                SetAll(d, {{CHOICE, kNeighbourWidth, 0, "0"},
                           {CHOICE, kNeighbourHeight, 0, "0"},
                           {TEXT, kMinValid, 0, c.minValid}});
                if (c.refusal) {
                    ExpectRefusedOk(d, *c.refusal);
                    // After a refusal the dialog is still open, so Cancel closes it and the call
                    // returns 0.
                    d.PressButton(DIALOG_CANCEL);
                } else {
                    d.PressButton(DIALOG_OK);
                }
            });
            // When accepted, index 0 comes back as 3 for both sizes and minValid as 9. When
            // refused, all three keep -7.
            EXPECT_EQ(c.refusal ? 0 : 1, s.Call(5, kReferences, 8820));
            EXPECT_EQ(c.refusal ? -7 : 3, s.width);
            EXPECT_EQ(c.refusal ? -7 : 3, s.height);
            EXPECT_EQ(c.refusal ? -7 : 9, s.minValid);
            // 8820 has no choice of subtraction, and no pool here.
            EXPECT_EQ(-7, s.subtraction);
            EXPECT_EQ(-7, s.pool);
        }
        // The accepted neighbourhood is the next proposal.
        Speckle s;
        ScriptDialog(kSpeckleTitle, [&](DialogDriver& d) {
            ExpectShown(d, {{CHOICE, kNeighbourWidth, 0, "0"}, {TEXT, kMinValid, 0, "9"}});
            d.PressButton(DIALOG_CANCEL);
        });
        // The return value is ignored: the dialog is cancelled, and only the shown proposal
        // matters.
        s.Call(5, kReferences, 8820);
    });
}

TEST_F(PhaseShiftDialogs, ReturnNumbersTheFollowingRows)
{
    // Return in a row increments the trailing number of its name into each following row: 07 gives
    // 08 and 09, and 099 gives 100 and 101. A name without digits leaves the following rows empty.
    const struct {
        const char* typed;
        const char* below[2];
    } cases[] = {
        {"/data/img_07.bmp", {"/data/img_08.bmp", "/data/img_09.bmp"}},
        {"/data/stack099.img", {"/data/stack100.img", "/data/stack101.img"}},
        {"/data/plain.bmp", {"", ""}},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            Speckle s;
            ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
                // The rows are cleared first, because the dialog can propose names remembered from
                // earlier calls.
                for (int i = 0; i < 3; ++i)
                    d.SetText(kThreeFrames[i], 0, "");
                d.SetText(kThreeFrames[0], 0, c.typed);
                d.PressReturn(kThreeFrames[0]);
                EXPECT_EQ(c.typed, d.GetText(kThreeFrames[0]));
                EXPECT_EQ(c.below[0], d.GetText(kThreeFrames[1]));
                EXPECT_EQ(c.below[1], d.GetText(kThreeFrames[2]));
                d.PressButton(DIALOG_CANCEL);
            });
            s.Call(3, kThreeFrames, 0);
        }
        // Return in a middle row fills only the rows below it.
        Speckle s;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            d.SetText(kThreeFrames[0], 0, "/data/x1.img");
            d.SetText(kThreeFrames[1], 0, "/data/y5.img");
            // Return in row 1 numbers onward from y5, so row 2 gets y6 while row 0 above keeps x1.
            d.PressReturn(kThreeFrames[1]);
            EXPECT_EQ("/data/x1.img", d.GetText(kThreeFrames[0]));
            EXPECT_EQ("/data/y6.img", d.GetText(kThreeFrames[2]));
            d.PressButton(DIALOG_CANCEL);
        });
        s.Call(3, kThreeFrames, 0);
    });
}

TEST_F(PhaseShiftDialogs, RowsKeepTheBytesOfAPathInLatin1)
{
    // The folder name ends in a byte outside ASCII, and every path built on it carries that byte.
    // The rows must pass it through unchanged.
    const std::string folder = workFolder + "/d\xe9";
    Run([&] {
        // mkdir runs inside Run with mode 0755 and must return 0, which means it created the
        // folder.
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        std::string frames[3];
        for (int i = 0; i < 3; ++i)
            frames[i] = WriteImage(folder + "/img_0" + std::to_string(i + 1) + ".img", 16, 8);
        // Browse fills the first row, Return numbers the others after it.
        Speckle s;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            // The scripted file dialog answers the next Browse, that of row 0, with the first
            // file's path.
            ScriptFileDialog(frames[0].c_str());
            d.PressButton(BUTTON_BROWSE);
            d.PressReturn(kThreeFrames[0]);
            d.PressButton(DIALOG_OK);
            // The dialog closing on OK shows that all three numbered names were accepted as
            // images.
            EXPECT_FALSE(d.IsOpen());
        });
        ASSERT_EQ(1, s.Call(3, kThreeFrames, 0));
        // The remembered names, shown again, come back as they were.
        Speckle again;
        // Pressing OK on the proposals alone sends the remembered names out a second time.
        ScriptDialog(kPlainTitle, [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        ASSERT_EQ(1, again.Call(3, kThreeFrames, 0));
        for (int i = 0; i < 3; ++i) {
            // Both the first result and the round trip through the shown rows must equal the
            // written paths byte for byte.
            EXPECT_EQ(frames[i], s.Name(i)) << i;
            EXPECT_EQ(frames[i], again.Name(i)) << i;
        }
    });
}

TEST_F(PhaseShiftDialogs, OkRefusesImagesMasksAndThresholdsInOrder)
{
    const std::string folder = workFolder;
    Run([&] {
        // Two 512 x 512 images and one 512 x 480 image, which differs only in height.
        const std::string a = WriteImage(folder + "/a.img", 512, 512);
        const std::string b = WriteImage(folder + "/b.img", 512, 512);
        const std::string c = WriteImage(folder + "/c.img", 512, 480);
        // fit holds exactly 32768 bytes, one bit for each of the 262144 pixels; small is one byte
        // short.
        const std::string fit = WriteMask(folder + "/fit.msk", 512 * 512 / 8);
        const std::string small = WriteMask(folder + "/small.msk", 512 * 512 / 8 - 1);
        // An image file, which exists but is refused as a mask.
        const std::string notMask = folder + "/a.img";
        struct Case {
            std::vector<ItemValue> values;
            Refusal refusal;
        };
        // Each case is laid over a valid baseline and names the one refusal OK must show. "nan"
        // fails the visibility range as well. The last two cases give the order of the checks:
        // images before masks, and masks before thresholds.
        const Case cases[] = {
            {{{TEXT, kThreeFrames[1], 0, ""}},
             {kImageCaption, "Invalid Image Selected for 135°"}},
            {{{TEXT, kThreeFrames[2], 0, c.c_str()}},
             {kImageCaption, "The Selected Images don't have the Same Size"}},
            {{{CHECK, kApplyMask, 0, "1"}, {TEXT, kMaskFile, 0, notMask.c_str()}},
             {kMaskFileCaption, "The Selected Mask File is Invalid"}},
            {{{CHECK, kApplyMask, 0, "1"}, {TEXT, kMaskFile, 0, small.c_str()}},
             {kMaskFileCaption, "The Selected Mask File is too Small"}},
            {{{TEXT, kVisibility, 0, "100.5"}},
             {kMaskCaption, "The Minimal Visibility must be in the Range 0-100%"}},
            {{{TEXT, kVisibility, 0, "nan"}},
             {kMaskCaption, "The Minimal Visibility must be in the Range 0-100%"}},
            {{{TEXT, kRange, 0, "-1"}},
             {kMaskCaption, "The Minimal Value for Imax-Imin must be > 0"}},
            // The first failure in the order of the checks is the one told.
            {{{TEXT, kRange, 0, "-1"}, {TEXT, kVisibility, 0, "-3"}, {TEXT, kThreeFrames[0], 0, ""}},
             {kImageCaption, "Invalid Image Selected for  45°"}},
            {{{TEXT, kRange, 0, "-1"},
              {TEXT, kVisibility, 0, "-3"},
              {CHECK, kApplyMask, 0, "1"},
              {TEXT, kMaskFile, 0, small.c_str()}},
             {kMaskFileCaption, "The Selected Mask File is too Small"}},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.refusal.message);
            Speckle s;
            ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
                // A baseline that passes every check: rows a, b, a of one size, no mask, and zero
                // thresholds.
                SetAll(d, {{TEXT, kThreeFrames[0], 0, a.c_str()},
                           {TEXT, kThreeFrames[1], 0, b.c_str()},
                           {TEXT, kThreeFrames[2], 0, a.c_str()},
                           {CHECK, kApplyMask, 0, "0"},
                           {TEXT, kVisibility, 0, "0"},
                           {TEXT, kRange, 0, "0"}});
                // The case's values are set after the baseline, so they replace its items.
                SetAll(d, k.values);
                ExpectRefusedOk(d, k.refusal);
                d.PressButton(DIALOG_CANCEL);
            });
            EXPECT_EQ(0, s.Call(3, kThreeFrames, 0));
        }
        // Limits included; the mask holds one bit per pixel of the first.
        Speckle s;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            SetAll(d, {{TEXT, kThreeFrames[0], 0, a.c_str()},
                       {TEXT, kThreeFrames[1], 0, b.c_str()},
                       {TEXT, kThreeFrames[2], 0, b.c_str()},
                       {CHECK, kApplyMask, 0, "1"},
                       {TEXT, kMaskFile, 0, fit.c_str()},
                       {TEXT, kVisibility, 0, "100"}});
            d.PressButton(DIALOG_OK);
        });
        // Visibility 100 is accepted at its upper bound, and fit's 32768 bytes match 512 x 512 /
        // 8.
        ASSERT_EQ(1, s.Call(3, kThreeFrames, 0));
        EXPECT_EQ(fit, s.maskName);
        EXPECT_EQ(1, s.apply);
        EXPECT_EQ(100, s.visibility);
    });
}

TEST_F(PhaseShiftDialogs, IncomingSwitchesDisableTheirItemsAndOkReturnsTheRememberedValues)
{
    const std::string folder = workFolder;
    Run([&] {
        const std::string a = WriteImage(folder + "/a.img", 8, 8);
        // 8 bytes give 64 bits, one for each pixel of the 8 x 8 image.
        const std::string mask = WriteMask(folder + "/m.msk", 8);
        Speckle first;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            SetAll(d, {{TEXT, kThreeFrames[0], 0, a.c_str()},
                       {TEXT, kThreeFrames[1], 0, a.c_str()},
                       {TEXT, kThreeFrames[2], 0, a.c_str()},
                       {TEXT, kVisibility, 0, "7"},
                       {TEXT, kRange, 0, "3"},
                       {CHECK, kApplyMask, 0, "1"},
                       {TEXT, kMaskFile, 0, mask.c_str()}});
            d.PressButton(DIALOG_OK);
        });
        // This OK makes 7, 3, the checked box and the mask name the remembered values for the next
        // call.
        ASSERT_EQ(1, first.Call(3, kThreeFrames, 0));

        Speckle s;
        // Negative thresholds and apply 0 go in as switches that turn those items off.
        s.visibility = -1;
        s.range = -1;
        s.apply = 0;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            // The thresholds and the mask name still show their remembered values, while the check
            // shows unchecked.
            ExpectShown(d, {{TEXT, kVisibility, 0, "7"},
                            {TEXT, kRange, 0, "3"},
                            {CHECK, kApplyMask, 0, "0"},
                            {TEXT, kMaskFile, 0, mask.c_str()}});
            for (const char* item : {kVisibility, kRange, kApplyMask, kMaskFile})
                EXPECT_FALSE(d.IsEnabled(item)) << item;
            EXPECT_FALSE(ButtonEnabled(d, BUTTON_BROWSE_MAIN_FILE));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, s.Call(3, kThreeFrames, 0));
        // The disabled fields return the remembered 7 and 3, not the incoming -1. apply stays 0,
        // while the mask name is still written.
        EXPECT_EQ(7, s.visibility);
        EXPECT_EQ(3, s.range);
        EXPECT_EQ(0, s.apply);
        EXPECT_EQ(mask, s.maskName);
    });
}

TEST_F(PhaseShiftDialogs, BrowseChoicesAndTheMaskCheckOutlastACancel)
{
    const std::string folder = workFolder;
    Run([&] {
        const std::string images = folder + "/frames";
        const std::string masks = folder + "/masks";
        // Separate folders let the test see which folder each Browse starts in.
        ASSERT_TRUE(wxMkdir(images) && wxMkdir(masks));
        const std::string second = WriteImage(images + "/second.img", 8, 8);
        const std::string mask = WriteMask(masks + "/m.msk", 8);
        Speckle s;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            // A row's Browse: its image file goes into the caller's name
            // and the row; the folder is remembered for every Browse.
            ScriptFileDialog(second.c_str(), 0, [](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify an Image File", r.title);
                EXPECT_STREQ(ImageFileFilter(), r.filters);
                EXPECT_EQ(1, r.filterIndex);
            });
            // Browse of row 1: the name lands in names[1] while the dialog is still open.
            d.PressButton(BUTTON_BROWSE + 1);
            EXPECT_EQ(second, d.GetText(kThreeFrames[1]));
            EXPECT_EQ(second, s.Name(1));
            // A name that is no existing file changes nothing.
            ScriptFileDialog((images + "/missing.img").c_str());
            d.PressButton(BUTTON_BROWSE + 2);
            EXPECT_EQ("", d.GetText(kThreeFrames[2]));

            d.SetCheck(kApplyMask, 0, true);
            EXPECT_TRUE(d.IsEnabled(kMaskFile));
            EXPECT_TRUE(ButtonEnabled(d, BUTTON_BROWSE_MAIN_FILE));
            ScriptFileDialog(mask.c_str(), 0, [&](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify a Mask File", r.title);
                // The mask Browse starts in the folder of the last image Browse, so both kinds of
                // file share one folder.
                EXPECT_EQ(images, r.initialFolder);
                EXPECT_STREQ(MaskFileFilter(), r.filters);
            });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            EXPECT_EQ(mask, d.GetText(kMaskFile));
            // The folder of the mask is where the next image Browse starts.
            ScriptFileDialogCancel(0, [&](const FileDialogRequest& r) {
                EXPECT_EQ(masks, r.initialFolder);
            });
            // Row 0's Browse is cancelled in the file dialog, and then the image dialog itself is
            // cancelled.
            d.PressButton(BUTTON_BROWSE);
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel returns 0 even though names[1] was already written during Browse.
        EXPECT_EQ(0, s.Call(3, kThreeFrames, 0));

        // The check and the browsed name stayed; the row's did not.
        Speckle again;
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            ExpectShown(d, {{CHECK, kApplyMask, 0, "1"},
                            {TEXT, kMaskFile, 0, mask.c_str()},
                            {TEXT, kThreeFrames[1], 0, ""}});
            EXPECT_TRUE(d.IsEnabled(kMaskFile));
            // Unchecking disables the mask file and its Browse. The next call shows that this
            // unchecked state also outlasts the Cancel.
            d.SetCheck(kApplyMask, 0, false);
            EXPECT_FALSE(d.IsEnabled(kMaskFile));
            EXPECT_FALSE(ButtonEnabled(d, BUTTON_BROWSE_MAIN_FILE));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, again.Call(3, kThreeFrames, 0));
        ScriptDialog(kPlainTitle, [&](DialogDriver& d) {
            ExpectShown(d, {{CHECK, kApplyMask, 0, "0"}});
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, again.Call(3, kThreeFrames, 0));
    });
}

TEST_F(PhaseShiftDialogs, FilePoolUseHasOneDisabledRowAndNoImageChecks)
{
    const std::string folder = workFolder;
    Run([&] {
        // A 1-byte mask is accepted because there are no images to compare its size with.
        const std::string mask = WriteMask(folder + "/tiny.msk", 1);
        for (int mode : {0, 8820}) {
            SCOPED_TRACE(mode);
            Speckle s;
            ScriptDialog(nullptr, [&](DialogDriver& d) {
                EXPECT_FALSE(d.IsEnabled(kPool[0]));
                EXPECT_EQ("", d.GetText(kPool[0]));
                EXPECT_FALSE(ButtonEnabled(d, BUTTON_BROWSE));
                EXPECT_FALSE(HasItem(d, kSubtraction));
                // Only mode 8820 adds the pool mode radio box.
                EXPECT_EQ(mode == 8820, HasItem(d, kPoolMode));
                if (mode == 8820)
                    d.SetRadio(kPoolMode, 0, 1);
                // Without images any mask file is long enough.
                SetAll(d, {{CHECK, kApplyMask, 0, "1"}, {TEXT, kMaskFile, 0, mask.c_str()}});
                d.PressButton(DIALOG_OK);
            });
            // names is null and kPool supplies the single label, which gives the one disabled row
            // and skips the image checks.
            ASSERT_EQ(1, SpecklePhaseShiftDialog(nullptr, 1, kPool, nullptr, &s.maskName, &s.apply,
                                                 &s.substitute, &s.visibility, &s.range, mode,
                                                 &s.subtraction, &s.width, &s.height,
                                                 &s.minValid, &s.pool));
            EXPECT_EQ(mask, s.maskName);
            // pool is written only where the radio box exists; with mode 0 it keeps -7.
            EXPECT_EQ(mode == 8820 ? 1 : -7, s.pool);
        }
    });
}

// ---- Filter options ------------------------------------------------------------------------

TEST_F(PhaseShiftDialogs, FilterOptionsListTheTechniquesOfTheMenu)
{
    Run([&] {
        // o.mode starts at 8800, which opens the speckle form.
        Options o;
        ScriptDialog(kSpeckleFilter, [&](DialogDriver& d) {
            wxChoice* choice = dynamic_cast<wxChoice*>(FindItem(d, kTechnique));
            ASSERT_TRUE(choice);
            const char* expected[] = {"Three Frame Technique 90°", "Three Frame Technique 120°",
                                      "Four Frame Technique", "4+1 Frame Technique",
                                      "6+1 Frame Technique", "Carre Technique",
                                      "6 Frame with Nonlinearity Correction"};
            // Seven techniques; the index chosen among them is what comes back in mode.
            ASSERT_EQ(7u, choice->GetCount());
            for (unsigned i = 0; i < 7; ++i)
                EXPECT_EQ(expected[i], std::string(choice->GetString(i).utf8_str().data()));
            EXPECT_TRUE(d.IsEnabled(kTechnique));
            // Defaults: the second technique, filter mode 0, both size choices at index 1, one
            // repeat and one iteration.
            ExpectShown(d, {{CHOICE, kTechnique, 0, "1"},
                            {RADIO, kFilterMode, 0, "0"},
                            {CHOICE, kFilterWidth, 0, "1"},
                            {CHOICE, kFilterHeight, 0, "1"},
                            {TEXT, kRepeats, 0, "1"},
                            {TEXT, kIterations, 0, "1"}});
            EXPECT_FALSE(HasItem(d, kPoolMode));
            EXPECT_EQ("Continue ->", std::string(d.box.ButtonById(DIALOG_OK)->GetLabel().utf8_str().data()));
            SetAll(d, {{CHOICE, kTechnique, 0, "3"},
                       {CHOICE, kFilterWidth, 0, "2"},
                       {CHOICE, kFilterHeight, 0, "14"},
                       {TEXT, kRepeats, 0, "2"},
                       {TEXT, kIterations, 0, "4"}});
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, o.Call());
        // mode receives the choice index 3, the 4+1 technique, not a code such as 8800.
        EXPECT_EQ(3, o.mode);
        // Width index 2 gives 7 and height index 14 gives 31. With index 0 giving 3 and index 1
        // giving 5 elsewhere in this file, index i stands for 2i + 3.
        EXPECT_EQ(7, o.width);
        EXPECT_EQ(31, o.height);
        EXPECT_EQ(2, o.repeats);
        EXPECT_EQ(4, o.iterations);
        EXPECT_EQ(0, o.filterMode);
        // filePool was 0, so there is no pool box and pool keeps -7.
        EXPECT_EQ(-7, o.pool);
    });
}

TEST_F(PhaseShiftDialogs, FilterOptionsKeepTheIterationsOfCarreAtOne)
{
    Run([&] {
        Options o;
        ScriptDialog(kSpeckleFilter, [&](DialogDriver& d) {
            // Index 5 is the Carre technique; the iterations are typed before it is chosen.
            SetAll(d, {{TEXT, kIterations, 0, "3"}, {CHOICE, kTechnique, 0, "5"}});
            // Choosing Carre disables the field and keeps what was typed.
            EXPECT_FALSE(d.IsEnabled(kIterations));
            EXPECT_EQ("3", d.GetText(kIterations));
            // Any other technique, here index 2, enables the field again.
            d.SetChoice(kTechnique, 0, 2);
            EXPECT_TRUE(d.IsEnabled(kIterations));
            d.SetChoice(kTechnique, 0, 5);
            // The unit kernel chosen again leaves it disabled.
            d.SetRadio(kFilterMode, 0, 1);
            d.SetRadio(kFilterMode, 0, 0);
            EXPECT_FALSE(d.IsEnabled(kIterations));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, o.Call());
        EXPECT_EQ(5, o.mode);
        // The disabled field's 3 is not passed: Carre runs one round.
        EXPECT_EQ(1, o.iterations);
        // Built with Carre remembered: iterations 1, disabled.
        ScriptDialog(kSpeckleFilter, [&](DialogDriver& d) {
            ExpectShown(d, {{TEXT, kIterations, 0, "1"}});
            EXPECT_FALSE(d.IsEnabled(kIterations));
            d.SetChoice(kTechnique, 0, 0);
            EXPECT_TRUE(d.IsEnabled(kIterations));
            // With technique 0 the field counts again, and 0 iterations is refused.
            d.SetText(kIterations, 0, "0");
            ExpectRefusedOk(d, {"Error in Iteration Number",
                                "At least 1 Phaser Reconstruction Iteration would make Sense"});
            // Once the iterations are valid, the repeats check is reached, and 0 repeats is
            // refused.
            SetAll(d, {{TEXT, kIterations, 0, "2"}, {TEXT, kRepeats, 0, "0"}});
            ExpectRefusedOk(d, {"Error in Filter Repeats", "At least 1 Filter Turn would make Sense"});
            d.PressButton(DIALOG_CANCEL);
        });
        // The previous OK left 5 in mode, so 8800 is put back to open the speckle form as before.
        // Cancel must leave it unchanged.
        o.mode = 8800;
        EXPECT_EQ(0, o.Call());
        EXPECT_EQ(8800, o.mode);
    });
}

TEST_F(PhaseShiftDialogs, FilterModeSwitchesItsItemsAndOutlastsACancel)
{
    Run([&] {
        Options o;
        // 8810 opens the reference form, where the technique choice is disabled.
        o.mode = 8810;
        ScriptDialog(kReferenceFilter, [&](DialogDriver& d) {
            EXPECT_FALSE(d.IsEnabled(kTechnique));
            // Filter mode 1 disables the size, repeats and iterations items; mode 0 enables them
            // again.
            d.SetRadio(kFilterMode, 0, 1);
            for (const char* item : {kFilterWidth, kFilterHeight, kRepeats, kIterations})
                EXPECT_FALSE(d.IsEnabled(item)) << item;
            d.SetRadio(kFilterMode, 0, 0);
            for (const char* item : {kFilterWidth, kFilterHeight, kRepeats, kIterations})
                EXPECT_TRUE(d.IsEnabled(item)) << item;
            d.SetRadio(kFilterMode, 0, 1);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, o.Call());
        // The user kernel stayed chosen; its items start enabled all the
        // same.  The reference form leaves the caller's mode alone.
        ScriptDialog(kReferenceFilter, [&](DialogDriver& d) {
            ExpectShown(d, {{RADIO, kFilterMode, 0, "1"}});
            EXPECT_TRUE(d.IsEnabled(kFilterWidth));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, o.Call());
        // The reference form writes the filter mode and size but keeps mode at 8810. Width 5 is
        // the default choice index 1.
        EXPECT_EQ(8810, o.mode);
        EXPECT_EQ(1, o.filterMode);
        EXPECT_EQ(5, o.width);
    });
}

TEST_F(PhaseShiftDialogs, FilterOptionsOfTheFilePoolAskItsMode)
{
    Run([&] {
        Options o;
        ScriptDialog(kSpeckleFilter, [&](DialogDriver& d) {
            // Passing filePool 1 adds a pool mode box with three entries to the speckle form.
            wxRadioBox* pool = dynamic_cast<wxRadioBox*>(FindItem(d, kPoolMode));
            ASSERT_TRUE(pool);
            EXPECT_EQ(3u, pool->GetCount());
            EXPECT_EQ("  File Pool Includes Subtraction Fringe Interferograms",
                      std::string(pool->GetString(2).utf8_str().data()));
            d.SetRadio(kPoolMode, 0, 2);
            d.PressButton(DIALOG_OK);
        });
        // The selected index 2 comes back in pool.
        ASSERT_EQ(1, o.Call(1));
        EXPECT_EQ(2, o.pool);
    });
}
