// The mask dialogs: which invalid values to mask, the value interval, and
// the substitution of masked values with a mask read from a file.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/maskdialogs.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"

#include <cfloat>
#include <cmath>
#include <fstream>

namespace {

using MaskDialogs = GuiTest;

const char kMaskInvalid[] = "Mask Invalid Values";
// The labels keep their double spaces and quotes exactly, because items are found by their text.
const char kPlus[] = "Mask  \"+Infinity\"  Values";
const char kMinus[] = "Mask  \"-Infinity\"  Values";
const char kNan[] = "Mask  \"Not a Number\"  Values";

// A mask file of the given bytes, as the mask writer lays it out.
void WriteMaskFile(const std::string& path, const std::string& bytes)
{
    // Binary mode writes the bytes, including zeros, verbatim after the "ms <size>" header line.
    std::ofstream out(path, std::ios::binary);
    out << "ms " << bytes.size() << "\n" << bytes;
}

} // namespace

TEST_F(MaskDialogs, MaskInvalidShowsOnlyTheAskedBoxesAndWritesOnlyTheirFlags)
{
    Run([] {
        // Sentinel -7 shows which flags a call wrote.
        int plus = -7, minus = -7, nan = -7;
        ScriptDialog(kMaskInvalid, [](DialogDriver& d) {
            // On the first run all three boxes start checked.
            ExpectShown(d, {{CHECK, kPlus, 0, "1"}, {CHECK, kMinus, 0, "1"}, {CHECK, kNan, 0, "1"}});
            d.SetCheck(kMinus, 0, false);
            d.SetCheck(kNan, 0, false);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, MaskInvalidDialog(nullptr, &plus, &minus, &nan));
        EXPECT_EQ(1, plus);
        EXPECT_EQ(0, minus);
        EXPECT_EQ(0, nan);

        plus = minus = nan = -7;
        ScriptDialog(kMaskInvalid, [](DialogDriver& d) {
            // Passing nullptr for a flag hides its box, so only the NaN box is shown, with 0, the
            // value accepted last.
            EXPECT_FALSE(HasItem(d, kPlus));
            EXPECT_FALSE(HasItem(d, kMinus));
            ExpectShown(d, {{CHECK, kNan, 0, "0"}});
            d.SetCheck(kNan, 0, true);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, MaskInvalidDialog(nullptr, nullptr, nullptr, &nan));
        // The unshown flags keep their sentinels.
        EXPECT_EQ(-7, plus);
        EXPECT_EQ(-7, minus);
        EXPECT_EQ(1, nan);

        // Cancel writes nothing; the boxes show the flags accepted last.
        ScriptDialog(kMaskInvalid, [](DialogDriver& d) {
            // Each box remembers its own last accepted flag across calls: plus and minus from the
            // first run, NaN from the second.
            ExpectShown(d, {{CHECK, kPlus, 0, "1"}, {CHECK, kMinus, 0, "0"}, {CHECK, kNan, 0, "1"}});
            d.SetCheck(kPlus, 0, false);
            d.PressButton(DIALOG_CANCEL);
        });
        // plus is reset so that Cancel can be seen to leave it untouched.
        plus = -7;
        EXPECT_EQ(0, MaskInvalidDialog(nullptr, &plus, &minus, &nan));
        EXPECT_EQ(-7, plus);
    });
}

TEST_F(MaskDialogs, MaskIntervalChecksBothLimitsAgainstTheDataRange)
{
    const char kTitle[] = "Interval Ranges for Mask";
    const char kMode[] = "Mask Mode";
    const char kFirst[] = "1st Limit";
    const char kSecond[] = "2nd Limit";
    // Each case pairs two limit texts with the expected refusal, or nullptr when OK should be
    // accepted.
    const struct {
        const char* first;
        const char* second;
        const char* refusal;
    } cases[] = {
        {"4", "0", "Value of 1st Limit must be >= -3.14159 and <= 3.14159"},
        {"nan", "0", "Value of 1st Limit must be >= -3.14159 and <= 3.14159"},
        // The second limit is not examined once the first fails.
        {"-4", "4", "Value of 1st Limit must be >= -3.14159 and <= 3.14159"},
        {"0", "-3.2", "Value of 2nd Limit must be >= -3.14159 and <= 3.14159"},
        {"0", "nan", "Value of 2nd Limit must be >= -3.14159 and <= 3.14159"},
        {"-pi", "pi", nullptr},
    };
    Run([&] {
        for (const auto& c : cases) {
            // The data range is -M_PI..M_PI, which the refusal text shows as -3.14159 and 3.14159.
            // "nan" fails both bounds.
            SCOPED_TRACE(::testing::Message() << c.first << " " << c.second);
            double first = -7, second = -7;
            int mode = -7;
            // Every limit refusal shares the title "Invalid Range".
            Refusal refusal = {"Invalid Range", c.refusal};
            int result = PlayOk(kTitle, {{TEXT, kFirst, 0, c.first}, {TEXT, kSecond, 0, c.second}},
                                c.refusal ? &refusal : nullptr, [&] {
                                    return MaskIntervalDialog(nullptr, &first, &second, &mode,
                                                              -M_PI, M_PI);
                                });
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.refusal ? -7 : -M_PI, first);
            EXPECT_EQ(c.refusal ? -7 : M_PI, second);
            // Mode 1 is the first-time radio choice, as the next dialog shows.
            EXPECT_EQ(c.refusal ? -7 : 1, mode);
        }

        // "min" and "max" stand for the data's extremes, unordered.
        double first = -7, second = -7;
        int mode = -7;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The limits reopen as the text typed, "-pi" and "pi", not as numbers.
            ExpectShown(d, {{RADIO, kMode, 0, "1"}, {TEXT, kFirst, 0, "-pi"}, {TEXT, kSecond, 0, "pi"}});
            SetAll(d, {{RADIO, kMode, 0, "0"}, {TEXT, kFirst, 0, "max"}, {TEXT, kSecond, 0, "min"}});
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, MaskIntervalDialog(nullptr, &first, &second, &mode, -M_PI, M_PI));
        // "max" becomes DBL_MAX and "min" becomes -DBL_MAX, not the given range. The first limit
        // may exceed the second.
        EXPECT_EQ(DBL_MAX, first);
        EXPECT_EQ(-DBL_MAX, second);
        EXPECT_EQ(0, mode);

        ScriptDialog(kTitle, [&](DialogDriver& d) {
            ExpectShown(d, {{RADIO, kMode, 0, "0"}, {TEXT, kFirst, 0, "max"}, {TEXT, kSecond, 0, "min"}});
            d.PressButton(DIALOG_CANCEL);
        });
        first = -7;
        // Cancel returns 0 and leaves first at -7, even with a different data range.
        EXPECT_EQ(0, MaskIntervalDialog(nullptr, &first, &second, &mode, 0, 1));
        EXPECT_EQ(-7, first);
    });
}

namespace {

const char kSubstitute[] = "Substitute Masked Values";
const char kValue[] = "Substitution Value";
const char kMaskFile[] = "Mask File         ";
const Refusal kBadMask = {"Error in Substitute Masked Values",
                          "Mask File is not Valid or has Invalid Length"};

} // namespace

TEST_F(MaskDialogs, SubstituteMaskedTakesOnlyAMaskOfTheExactLength)
{
    const std::string folder = workFolder;
    Run([&folder] {
        // 100 x 100 pixels need 1250 bytes.
        const std::string exact = folder + "/exact.msk";
        const std::string longer = folder + "/longer.msk";
        const std::string shorter = folder + "/shorter.msk";
        const std::string text = folder + "/text.msk";
        WriteMaskFile(exact, std::string(1250, '\x0f'));
        WriteMaskFile(longer, std::string(1251, '\0'));
        WriteMaskFile(shorter, std::string(1249, '\0'));
        // This file lacks the "ms" header.
        std::ofstream(text) << "no mask\n";

        // This mask starts at another size, so the accepted file can be seen replacing it.
        ByteArray mask(3, true);
        double value = -7;
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            // The value field starts as "invalid", which comes back as NaN.
            ExpectShown(d, {{TEXT, kValue, 0, "invalid"}, {TEXT, kMaskFile, 0, ""}});
            // Each refusal leaves the dialog open, so all three bad files are tried within one
            // dialog.
            for (const std::string& refused : {longer, shorter, text}) {
                SCOPED_TRACE(refused);
                d.SetText(kMaskFile, 0, refused.c_str());
                ExpectRefusedOk(d, kBadMask);
            }
            d.SetText(kMaskFile, 0, exact.c_str());
            d.PressButton(DIALOG_OK);
        });
        // The third argument is the exact byte length the mask must have.
        EXPECT_EQ(1, SubstituteMaskedDialog(nullptr, mask, 1250, &value));
        EXPECT_TRUE(std::isnan(value));
        ASSERT_EQ(1250, mask.length);
        // The last byte holds the file's 0x0f, so the whole mask was read.
        EXPECT_EQ(0x0f, mask.data[1249]);

        // The value is kept even when the mask is refused; the file name
        // only with an accepted mask.
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            // The field shows the file accepted last.
            EXPECT_EQ(exact, d.GetText(kMaskFile));
            d.SetText(kValue, 0, "2.5");
            d.SetText(kMaskFile, 0, longer.c_str());
            ExpectRefusedOk(d, kBadMask);
            d.PressButton(DIALOG_CANCEL);
        });
        value = -7;
        EXPECT_EQ(0, SubstituteMaskedDialog(nullptr, mask, 1250, &value));
        // Cancel writes no value and keeps the earlier mask.
        EXPECT_EQ(-7, value);
        EXPECT_EQ(1250, mask.length);

        // The same name, read afresh; without the value pointer no field.
        WriteMaskFile(exact, std::string(1250, '\x01'));
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, kValue));
            EXPECT_EQ(exact, d.GetText(kMaskFile));
            d.PressButton(DIALOG_OK);
        });
        ByteArray second;
        EXPECT_EQ(1, SubstituteMaskedDialog(nullptr, second, 1250, nullptr));
        ASSERT_EQ(1250, second.length);
        EXPECT_EQ(0x01, second.data[0]);

        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            // The "2.5" typed in the cancelled dialog is what reappears here.
            EXPECT_EQ("2.5", d.GetText(kValue));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, SubstituteMaskedDialog(nullptr, second, 1250, &value));
        EXPECT_EQ(2.5, value);
    });
}

TEST_F(MaskDialogs, SubstituteMaskedAsksForTheFileOfAnEmptyFieldAndRemembersIt)
{
    const std::string folder = workFolder;
    Run([&folder] {
        const std::string chosen = folder + "/chosen.msk";
        const std::string other = folder + "/other.msk";
        // These are two-byte masks, matching the length of 2 passed below.
        WriteMaskFile(chosen, std::string(2, '\x03'));
        WriteMaskFile(other, std::string(2, '\x05'));
        ByteArray mask;
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            EXPECT_EQ("", d.GetText(kMaskFile));
            // OK with an empty field opens a file dialog. Zero pending file dialogs proves it
            // appeared and was used.
            ScriptFileDialog(chosen.c_str());
            d.PressButton(DIALOG_OK);
            EXPECT_EQ(0u, PendingScriptedFileDialogs());
        });
        EXPECT_EQ(1, SubstituteMaskedDialog(nullptr, mask, 2, nullptr));
        ASSERT_EQ(2, mask.length);
        EXPECT_EQ(0x03, mask.data[0]);

        // Browse starts at the remembered file and takes only one that
        // exists; the file is read on OK.
        ScriptDialog(kSubstitute, [&](DialogDriver& d) {
            EXPECT_EQ(chosen, d.GetText(kMaskFile));
            // The chosen path does not exist, so the field stays unchanged. The request starts in
            // the remembered file's folder, with its full path as the default name.
            ScriptFileDialog((folder + "/none.msk").c_str(), 0,
                             [&](const FileDialogRequest& r) {
                                 EXPECT_STREQ("Please Specify a Mask File", r.title);
                                 EXPECT_EQ(folder, r.initialFolder);
                                 EXPECT_EQ(chosen, r.defaultName);
                                 EXPECT_STREQ(MaskFileFilter(), r.filters);
                             });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            EXPECT_EQ(chosen, d.GetText(kMaskFile));
            ScriptFileDialog(other.c_str());
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            EXPECT_EQ(other, d.GetText(kMaskFile));
            d.PressButton(DIALOG_OK);
        });
        // OK reads the other file, whose first byte is 0x05.
        EXPECT_EQ(1, SubstituteMaskedDialog(nullptr, mask, 2, nullptr));
        EXPECT_EQ(0x05, mask.data[0]);
    });
}

TEST_F(MaskDialogs, EveryDialogOfTheUnitHoldsItsItemsOnceUp)
{
    Run([] {
        auto cancelFitted = [](DialogDriver& d) {
            // The title is added to the message, so a failure names the dialog.
            EXPECT_TRUE(HoldsItsSizer(d.box)) << d.Title();
            d.PressButton(DIALOG_CANCEL);
        };
        int flag = 0, mode = 0;
        double first = 0, second = 0;
        ByteArray mask;
        ScriptDialog(kMaskInvalid, cancelFitted);
        // The same flag is passed for all three boxes, since only the layout matters here.
        EXPECT_EQ(0, MaskInvalidDialog(nullptr, &flag, &flag, &flag));
        ScriptDialog("Interval Ranges for Mask", cancelFitted);
        EXPECT_EQ(0, MaskIntervalDialog(nullptr, &first, &second, &mode, 0, 1));
        ScriptDialog(kSubstitute, cancelFitted);
        EXPECT_EQ(0, SubstituteMaskedDialog(nullptr, mask, 2, &first));
    });
}
