// The dialog that asks for n files: numbering the rows on, the checks of
// OK, Browse, and the hook through which the shell reaches it.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/selectfiles.h"

#include "app/selectfileshook.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"

#include <algorithm>
#include <fstream>

namespace {

using SelectFiles = GuiTest;

// The title by which the scripts find the dialog.
const char kTitle[] = "Select Files";

// A file whose id gives it a kind (the body is never read here).
std::string WriteIdFile(const std::string& folder, const char* name, const char* id)
{
    // The first line holds the id and a count, followed by three values.
    std::string path = folder + "/" + name;
    // Binary mode writes the bytes as given, with no newline translation.
    std::ofstream(path, std::ios::binary) << id << " 3\n1 2 3\n";
    return path;
}

std::string Text(const NewString& s)
{
    // A NewString may hold a null pointer; building a std::string from null is undefined, so null
    // maps to "".
    return s.data ? s.data : "";
}

} // namespace

TEST_F(SelectFiles, ReturnInARowNumbersTheRowsBelowOnFromIt)
{
    Run([&] {
        NewString names[4];
        // Row 1 ends in a number that Return can count on from; row 4 holds a name that must
        // survive Cancel.
        names[0] = StrDupReserve("/data/frame001.bin", 0);
        names[3] = StrDupReserve("keep.bin", 0);
        ScriptDialog(kTitle, [](DialogDriver& d) {
            // Return in row 1 fills rows 2 to 4 with 002, 003 and 004, replacing row 4's
            // "keep.bin" in the dialog.
            d.PressReturn("Nr.  1");
            EXPECT_EQ("/data/frame002.bin", d.GetText("Nr.  2"));
            EXPECT_EQ("/data/frame003.bin", d.GetText("Nr.  3"));
            EXPECT_EQ("/data/frame004.bin", d.GetText("Nr.  4"));
            // A name that ends in no number leaves the rows below alone.
            d.SetText("Nr.  2", 0, "/data/plain.bin");
            d.PressReturn("Nr.  2");
            EXPECT_EQ("/data/frame003.bin", d.GetText("Nr.  3"));
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel returns 0.
        EXPECT_EQ(0, SelectFilesDialog(nullptr, 4, names, FILE_1D, nullptr));
        // Only the texts changed.
        EXPECT_EQ("keep.bin", Text(names[3]));
        // Row 2's entry still holds no text, so nothing the rows showed was written back.
        EXPECT_EQ(nullptr, names[1].data);
    });
}

TEST_F(SelectFiles, RowsShowTheNamesAndOffsetsTheyAreGiven)
{
    Run([&] {
        NewString names[2];
        // A name of 700 characters, longer than a row shows.
        names[0] = StrDupReserve(std::string(700, 'x').c_str(), 0);
        int offsets[2] = {7, 0};
        ScriptDialog(kTitle, [](DialogDriver& d) {
            // The row shows the first 590 characters only.
            EXPECT_EQ(std::string(590, 'x'), d.GetText("Nr.  1"));
            EXPECT_EQ("", d.GetText("Nr.  2"));
            // The offset fields share one label and are told apart by their index, row 1 being
            // index 0.
            EXPECT_EQ("7", d.GetText("Offset", 0));
            EXPECT_EQ("0", d.GetText("Offset", 1));
            // The dialog also has an item labelled "Files".
            EXPECT_TRUE(HasItem(d, "Files"));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, SelectFilesDialog(nullptr, 2, names, FILE_1D, offsets));
        // Without offsets the rows have none.
        ScriptDialog(kTitle, [](DialogDriver& d) {
            // With nullptr for the offsets the rows have no offset fields.
            EXPECT_FALSE(HasItem(d, "Offset"));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, SelectFilesDialog(nullptr, 2, names, FILE_1D, nullptr));
        // No rows, no dialog (an unscripted one would fail the test).
        EXPECT_EQ(0, SelectFilesDialog(nullptr, 0, names, FILE_1D, offsets));
    });
}

TEST_F(SelectFiles, OkRefusesTheFirstRowThatFailsAndKeepsTheRowsBeforeIt)
{
    Run([&] {
        // Two files whose names end in 001 and 002, so Return in row 1 can fill row 2 with the
        // second.
        const std::string good1 = WriteIdFile(workFolder, "a001.pjn", "1d");
        const std::string good2 = WriteIdFile(workFolder, "a002.pjn", "1d");
        // Files of another kind than FILE_1D, and a name that does not exist, are refused alike.
        const std::string twoD = WriteIdFile(workFolder, "b.bin", "2d");
        const std::string text = WriteIdFile(workFolder, "c.txt", "hello");
        const std::string missing = workFolder + "/none.pjn";
        const struct {
            std::string second;
            const char* offset;
            const char* message;
        } cases[] = {
            {missing, "0", "Invalid File Selected for File Nr.  2"},
            {twoD, "0", "Invalid File Selected for File Nr.  2"},
            {text, "0", "Invalid File Selected for File Nr.  2"},
            {good2, "-1", "Offset for File Nr.  2 must be >= 0"},
            {good2, "abc", "Offset for File Nr.  2 must be >= 0"},
            {good2, "", "Offset for File Nr.  2 must be >= 0"},
        };
        for (const auto& c : cases) {
            NewString names[2];
            // Marks showing which offsets OK writes before refusing.
            int offsets[2] = {-5, -5};
            ScriptDialog(kTitle, [&](DialogDriver& d) {
                d.SetText("Nr.  1", 0, good1.c_str());
                d.SetText("Offset", 0, "3");
                d.SetText("Nr.  2", 0, c.second.c_str());
                d.SetText("Offset", 1, c.offset);
                // Each case is refused naming row 2, the first failing row.
                ExpectRefusedOk(d, {kTitle, c.message});
                d.PressButton(DIALOG_CANCEL);
            });
            // Even after Cancel, row 1's name and offset 3 are expected in the caller's arrays
            // while offsets[1] keeps its mark: OK wrote the rows before the failing one before
            // refusing.
            EXPECT_EQ(0, SelectFilesDialog(nullptr, 2, names, FILE_1D, offsets)) << c.message;
            EXPECT_EQ(good1, Text(names[0])) << c.message;
            EXPECT_EQ(3, offsets[0]);
            EXPECT_EQ(-5, offsets[1]);
        }

        // Every row passing: the names and offsets go to the caller.
        NewString names[2];
        int offsets[2] = {0, 0};
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            d.SetText("Nr.  1", 0, good1.c_str());
            // Return in row 1 fills row 2 with a002.pjn, which is good2.
            d.PressReturn("Nr.  1");
            d.SetText("Offset", 1, "12");
            d.PressButton(DIALOG_OK);
            // With every row passing, OK closes the dialog.
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(1, SelectFilesDialog(nullptr, 2, names, FILE_1D, offsets));
        EXPECT_EQ(good1, Text(names[0]));
        EXPECT_EQ(good2, Text(names[1]));
        // Row 1's offset was not typed, so the shown 0 is handed back.
        EXPECT_EQ(0, offsets[0]);
        EXPECT_EQ(12, offsets[1]);
    });
}

TEST_F(SelectFiles, NamesKeepSlashesAndTakeATypedBackslashAsSeparator)
{
    Run([&] {
        const std::string good = WriteIdFile(workFolder, "g.img", "ig");
        std::string typed = good;
        // The same path with each '/' replaced by '\\'.
        std::replace(typed.begin(), typed.end(), '/', '\\');
        NewString names[2];
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            d.SetText("Nr.  1", 0, good.c_str());
            d.SetText("Nr.  2", 0, typed.c_str());
            d.PressButton(DIALOG_OK);
        });
        // Grey images are told by their headers.
        EXPECT_EQ(1, SelectFilesDialog(nullptr, 2, names, FILE_GREY_IMAGE | FILE_2D, nullptr));
        EXPECT_EQ(good, Text(names[0]));
        // Both rows come back as the path with forward slashes, the typed backslashes being taken
        // as separators.
        EXPECT_EQ(good, Text(names[1]));
    });
}

TEST_F(SelectFiles, NamesInLatin1KeepTheirBytesThroughTheRows)
{
    Run([&] {
        // The rows hold file names, not text: 0xE9 must come back as itself.
        const std::string first = WriteIdFile(workFolder, "caf\xe9" "001.pjn", "1d");
        const std::string second = WriteIdFile(workFolder, "caf\xe9" "002.pjn", "1d");
        const std::string third = WriteIdFile(workFolder, "th\xe9.pjn", "1d");
        NewString names[3];
        names[0] = StrDupReserve(first.c_str(), 0);
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // Return in row 1 fills row 2 with the name ending in 002, with its 0xE9 byte kept.
            d.PressReturn("Nr.  1");
            ScriptFileDialog(third.c_str());
            // Browse buttons are numbered from BUTTON_BROWSE by row, so BUTTON_BROWSE + 2 belongs
            // to row 3.
            d.PressButton(BUTTON_BROWSE + 2);
            d.PressButton(DIALOG_OK);
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(1, SelectFilesDialog(nullptr, 3, names, FILE_1D, nullptr));
        EXPECT_EQ(first, Text(names[0]));
        EXPECT_EQ(second, Text(names[1]));
        EXPECT_EQ(third, Text(names[2]));
    });
}

TEST_F(SelectFiles, BrowseFillsItsRowAndRemembersTheFolderAndFilter)
{
    Run([&] {
        const std::string good = WriteIdFile(workFolder, "p.pjn", "1d");
        NewString names[2];
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The scripted file dialog answers with the file and filter index 3, and checks the
            // title and filters it was asked with.
            ScriptFileDialog(good.c_str(), 3, [](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify a File", r.title);
                EXPECT_STREQ(GetFilePoolAddFilter(), r.filters);
            });
            // BUTTON_BROWSE + 1 is row 2's Browse button; it fills row 2 and leaves row 1 alone.
            d.PressButton(BUTTON_BROWSE + 1);
            EXPECT_EQ(good, d.GetText("Nr.  2"));
            EXPECT_EQ("", d.GetText("Nr.  1"));
            // A name that does not exist changes nothing.
            ScriptFileDialog((workFolder + "/none.pjn").c_str());
            d.PressButton(BUTTON_BROWSE);
            EXPECT_EQ("", d.GetText("Nr.  1"));
            // A cancelled file dialog changes nothing.
            ScriptFileDialogCancel();
            d.PressButton(BUTTON_BROWSE);
            d.PressButton(DIALOG_CANCEL);
        });
        // Although the dialog is cancelled, row 2's browsed name is expected in the caller's
        // names[1].
        EXPECT_EQ(0, SelectFilesDialog(nullptr, 2, names, 464, nullptr));
        EXPECT_EQ(good, Text(names[1]));

        ScriptDialog(kTitle, [&](DialogDriver& d) {
            ScriptFileDialogCancel(0, [&](const FileDialogRequest& r) {
                // The next Browse starts in the folder of the last browsed file, with the filter
                // index chosen then, also across calls.
                EXPECT_EQ(workFolder, r.initialFolder ? r.initialFolder : "");
                EXPECT_EQ(3, r.filterIndex);
                EXPECT_STREQ(GetFilePoolAddFilter(), r.filters);
            });
            d.PressButton(BUTTON_BROWSE);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, SelectFilesDialog(nullptr, 1, names, 464, nullptr));
    });
}

TEST_F(SelectFiles, TheShellAsksThroughTheRegisteredDialog)
{
    Run([&] {
        const std::string good = WriteIdFile(workFolder, "h.pjn", "1d");
        NewString names[1];
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            d.SetText("Nr.  1", 0, good.c_str());
            d.PressButton(DIALOG_OK);
        });
        // AskSelectFiles reaches the same dialog, by its title, and hands back the row's name.
        EXPECT_EQ(1, AskSelectFiles(nullptr, 1, names, FILE_1D, nullptr));
        EXPECT_EQ(good, Text(names[0]));
    });
}
