// The preferences: the two fixed sets, the record that the data layer
// reads, the preferences file and the preference commands.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/preferences.h"

#include "base/filedialogs.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Every mark in these tests is read and set through the main window's menu bar, so the menu bar
// must exist before any helper below is called.
static MainMenuBar* Bar()
{
    return theMainWindow->menuBar;
}

// The checked items among 1920-1931, and a check that the data layer's
// record agrees with every mark.
static std::string Marks()
{
    std::string on;
    // Ids 1920 to 1931 are all the preference marks. For each one, the menu check must equal the
    // data layer's record, so a mark that reaches only one of them fails here under that id.
    for (int id = 1920; id <= 1931; ++id) {
        EXPECT_EQ(Bar()->IsChecked(id), PreferenceChecked(id)) << "record of " << id;
        if (Bar()->IsChecked(id))
            on += std::to_string(id) + " ";
    }
    return on;
}

static std::string FileText(FILE* f)
{
    std::string text;
    // Rewinding first lets the caller pass a file it has just written, without seeking back
    // itself.
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

static std::string ReadAll(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "(missing)";
    std::string text = FileText(f);
    fclose(f);
    return text;
}

// Feeds any text to ReadPreferences through a temporary file. Every use expects the read to
// succeed, including for empty, malformed or binary text.
static void Apply(const std::string& text)
{
    FILE* f = tmpfile();
    ASSERT_NE(nullptr, f);
    fwrite(text.data(), 1, text.size(), f);
    // ReadPreferences reads from the current position, so the file is rewound after writing, or it
    // would see nothing.
    rewind(f);
    EXPECT_TRUE(ReadPreferences(Bar(), f));
    fclose(f);
}

static std::string Line(const char* label, bool checked)
{
    // The label is padded with blanks to 60 characters, then two more blanks and the state follow.
    // The 26-character "&Image:  Create New Window" gets 34 + 2 blanks.
    return std::string(label) + std::string(60 - strlen(label), ' ') + "  " +
           (checked ? "Checked" : "Not Checked") + "\n";
}

// These are the labels in id order: entry i belongs to id 1920 + i. The write test shows this,
// because the default marks 1920-1925, 1928 and 1929 give exactly the pattern of checked lines.
static const char* kLabels[10] = {
    "&Image:  Create New Window",
    "&2D-Data:  Create New Window",
    "&1D-Data:  Create New Window",
    "File &Pool:  Automatically Update",
    "&Zoom Window:  Automatically Update",
    "&Abel Inversion:  Strict Symmetry Checking",
    "&Mask:  Enable Operations in Selected Area",
    "Image/2&D-Data:  Enable Operations in Selected Area",
    "&Open File Assuming Little Endian Byte Order",
    "Sa&ve File with Little Endian Byte Order",
};

// This is the start-up state: 1926, 1927, 1930 and 1931 are off, all other marks are on.
static const char* kDefaultMarks = "1920 1921 1922 1923 1924 1925 1928 1929 ";

using Preferences = GuiTest;

TEST_F(Preferences, StartWithTheDefaultSetAndFilesInTheHostsOrder)
{
    Run([] {
        EXPECT_EQ(kDefaultMarks, Marks());
        EXPECT_FALSE(NeedsSwapOnOpen());
        EXPECT_FALSE(NeedsSwapOnSave());
        EXPECT_EQ(' ', theAsciiDelimiter);
    });
}

TEST_F(Preferences, FastAndDefaultSetsLeaveTheByteOrderAsTheUserChoseIt)
{
    Run([] {
        // 1928 starts checked, so this command clears it. The fast and default sets must keep it
        // cleared.
        SendCommand(1928);
        // Checking 1930 directly, and giving a substitute, shows that the fast set clears both.
        Bar()->Check(1930, true);
        theInvalidSubstitute = StrDupReserve("n/a", 0);

        ScriptMessageBox(MSG_WARNING, "Set Fast Preferences",
                         "Preferences for Fast Working have been Successfully Set", ANSWER_OK);
        SendCommand(M_PREFERENCES_FAST);
        // 1928 stays off and 1929 stays on, as the user left them, while the other marks take the
        // fast values.
        EXPECT_EQ("1924 1926 1927 1929 ", Marks());
        EXPECT_STREQ("", theInvalidSubstitute.data);

        ScriptMessageBox(MSG_WARNING, "Set Default Preferences",
                         "Default Preferences have been Successfully Set", ANSWER_OK);
        SendCommand(M_PREFERENCES_DEFAULT);
        EXPECT_EQ("1920 1921 1922 1923 1924 1925 1929 ", Marks());
        // Swapping on open follows from the 1928 mark, which the default set left off.
        EXPECT_TRUE(NeedsSwapOnOpen());
    });
}

TEST_F(Preferences, ByteOrderMarksDecideTheSwapping)
{
    Run([] {
        // Each command toggles its mark. Clearing 1928 starts swapping on open. Toggling 1929
        // twice more changes swapping on save independently.
        SendCommand(1928);
        EXPECT_TRUE(NeedsSwapOnOpen());
        EXPECT_FALSE(NeedsSwapOnSave());
        SendCommand(1929);
        EXPECT_TRUE(NeedsSwapOnSave());
        SendCommand(1928);
        EXPECT_FALSE(NeedsSwapOnOpen());
        // Marks set by the program reach the record as well.
        Bar()->Check(1929, true);
        EXPECT_FALSE(NeedsSwapOnSave());
    });
}

TEST_F(Preferences, TheFileHoldsTenPaddedLinesInIdOrder)
{
    Run([] {
        FILE* f = tmpfile();
        ASSERT_TRUE(WritePreferences(f));
        std::string text = FileText(f);
        fclose(f);
        // The first line is checked on its own, with its padding spelled out: 26 label characters
        // plus 34 + 2 blanks reach the state text.
        std::string first = "&Image:  Create New Window" + std::string(34 + 2, ' ') + "Checked\n";
        EXPECT_EQ(first, text.substr(0, first.size()));
        // These are the default marks of 1920-1929 in file order; the 7th and 8th lines are 1926
        // and 1927.
        const bool checked[10] = {true, true, true, true, true, true, false, false, true, true};
        std::string expected;
        for (int i = 0; i < 10; ++i)
            expected += Line(kLabels[i], checked[i]);
        EXPECT_EQ(expected, text);
        // A null file is rejected with false rather than written.
        EXPECT_FALSE(WritePreferences(nullptr));
    });
}

TEST_F(Preferences, AWrittenFileReadBackRestoresAllTenMarks)
{
    Run([] {
        for (int id = 1920; id <= 1929; ++id)
            Bar()->Check(id, id % 3 == 0);
        std::string pattern = Marks();
        FILE* f = tmpfile();
        ASSERT_TRUE(WritePreferences(f));
        for (int id = 1920; id <= 1929; ++id)
            Bar()->Check(id, id % 3 != 0);
        rewind(f);
        EXPECT_TRUE(ReadPreferences(Bar(), f));
        fclose(f);
        // 1930 and 1931 are not in the file and stay untouched, so the whole Marks string must
        // match.
        EXPECT_EQ(pattern, Marks());
        // A null menu bar and file make the read fail rather than change anything.
        EXPECT_FALSE(ReadPreferences(nullptr, nullptr));
    });
}

TEST_F(Preferences, ReadingRules)
{
    const char* zoom = "&Zoom Window:  Automatically Update";
    struct Case {
        const char* what;
        bool before;       // 1924 before reading
        std::string text;
        bool after;        // 1924 after reading
        bool imageAfter;   // 1920 after reading (checked before)
        bool invalidEntry;
    };
    const std::string z(zoom);
    // Each case starts with 1924 in its before state and 1920 checked, so the outcome shows which
    // line and which label the reader acted on. Lowercase states are refused and logged; a label
    // matches anywhere in a line, but only with its "&"; only the first label in a line counts.
    const Case cases[] = {
        {"padded Not Checked", true, z + "            Not Checked\n", false, true, false},
        {"padded Checked", false, z + "   Checked\n", true, true, false},
        {"lower case", true, z + "  not checked\n", true, true, true},
        {"lower case, unchecked", false, z + "  checked\n", false, true, true},
        {"label anywhere", false, "# " + z + " is Checked\n", true, true, false},
        {"no mnemonic", true, "Zoom Window:  Automatically Update  Not Checked\n", true, true,
         false},
        {"last line without line end", true, "\n\n" + z + " Not Checked", false, true, false},
        {"lines in any order", true,
         Line(zoom, false) + Line(kLabels[0], false) + Line(kLabels[2], true), false, false,
         false},
        {"first label of a line wins", true,
         std::string(kLabels[0]) + " " + zoom + "  Not Checked\n", true, false, false},
        {"text after a NUL is not seen", true,
         std::string("x\0", 2) + z + " Not Checked\n", true, true, false},
        {"empty file", true, "", true, true, false},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The marks are reset for every case, because the reader changes only the marks named
            // in the text.
            Bar()->Check(1924, c.before);
            Bar()->Check(1920, true);
            // Only protocol text written by this case is compared, so the log is measured before
            // reading.
            size_t start = ProtocolText().size();
            Apply(c.text);
            EXPECT_EQ(c.after, Bar()->IsChecked(1924));
            EXPECT_EQ(c.after, PreferenceChecked(1924));
            EXPECT_EQ(c.imageAfter, Bar()->IsChecked(1920));
            std::string written = ProtocolText().substr(start);
            // Only the refused lowercase states log this line. Accepted lines, lines without a
            // known label and empty files write nothing.
            EXPECT_EQ(c.invalidEntry ? "\nInvalid Entry \"&Zoom Window:  Automatically Update\" "
                                       "Encountered"
                                     : "",
                      written);
        }
    });
}

TEST_F(Preferences, ALongOrBinaryFileIsReadWithoutHarm)
{
    Run([] {
        std::string junk;
        // A fixed arithmetic byte sequence of 300000 bytes, including NULs and bytes with no line
        // ends. It is the same on every run, so a failure repeats.
        for (unsigned i = 0; i < 300000; ++i)
            junk += char(i * 7919u % 251u);
        Apply(junk);
        // No junk byte run happens to hold a label, so every mark keeps its default.
        EXPECT_EQ(kDefaultMarks, Marks());
        // A label beyond the first 1999 characters of a line still counts:
        // the rest of the line is read as a line of its own.
        Apply(std::string(2500, 'x') + " " + kLabels[4] + "  Not Checked\n");
        EXPECT_FALSE(Bar()->IsChecked(1924));
    });
}

TEST_F(Preferences, SaveAndLoadCommandsGoThroughTheFileDialogs)
{
    Run([&] {
        std::string path = workFolder + "/mine.cfg";
        std::string proposed;
        // The callback records the folder, the proposed name and the filter string of the save
        // dialog, then the dialog answers with path.
        ScriptFileDialog(path.c_str(), 0, [&proposed](const FileDialogRequest& r) {
            proposed = std::string(r.initialFolder ? r.initialFolder : "") + "|" +
                       (r.defaultName ? r.defaultName : "") + "|" + r.filters;
        });
        ScriptMessageBox(MSG_WARNING, "Saving Preferences",
                         ("Preferences Saved to File  \"" + path + "\"").c_str(), ANSWER_OK);
        SendCommand(M_PREFERENCES_SAVE);
        // The first proposal is fenk.cfg in the program folder.
        EXPECT_EQ(programFolder + "|" + programFolder +
                      "/fenk|Configuration Files (*.cfg)|*.cfg|All Files (*.*)|*.*",
                  proposed);
        std::string expected;
        const bool checked[10] = {true, true, true, true, true, true, false, false, true, true};
        for (int i = 0; i < 10; ++i)
            expected += Line(kLabels[i], checked[i]);
        // The saved file has the same ten padded lines that WritePreferences produces for the
        // default marks.
        EXPECT_EQ(expected, ReadAll(path));
        // The saved path is remembered for the next save proposal.
        EXPECT_STREQ(path.c_str(), theSavePreferencesName.data);

        // The next save proposes the name saved last.
        ScriptFileDialogCancel(0, [&proposed](const FileDialogRequest& r) {
            proposed = r.defaultName ? r.defaultName : "";
        });
        SendCommand(M_PREFERENCES_SAVE);
        // The proposal is the last saved path with its ".cfg" dropped, as the first proposal
        // "fenk" also has none.
        EXPECT_EQ(workFolder + "/mine", proposed);

        // The fast set differs from the file's default marks, so a successful load is visible in
        // Marks.
        Bar()->SetFastPreferences();
        ScriptFileDialog(path.c_str());
        ScriptMessageBox(MSG_WARNING, "Loading Preferences",
                         ("Preferences Loaded from File  \"" + path + "\"").c_str(), ANSWER_OK);
        SendCommand(M_PREFERENCES_LOAD);
        EXPECT_EQ(kDefaultMarks, Marks());
        // The loaded path is kept as the current preferences path.
        EXPECT_STREQ(path.c_str(), thePreferencesPath.data);

        // A cancelled load changes nothing and says nothing.
        Bar()->Check(1920, false);
        ScriptFileDialogCancel();
        SendCommand(M_PREFERENCES_LOAD);
        EXPECT_FALSE(Bar()->IsChecked(1920));
    });
}

TEST_F(Preferences, SaveThatCannotMakeItsTemporaryFileKeepsTheOldFile)
{
    Run([&] {
        std::string cfg = programFolder + "/fenk.cfg";
        std::string old = Line(kLabels[0], false) + "and a line of the user's own\n";
        FILE* f = fopen(cfg.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs(old.c_str(), f);
        fclose(f);
        // Making the temporary file fail forces the save to stop after the overwrite question. The
        // old file must survive whole, including a line the reader would ignore.
        SetTemporaryFileFailure(true);
        ScriptFileDialog(cfg.c_str());
        ScriptMessageBox(MSG_YESNO, cfg.c_str(),
                         "The Specified File Already Exits. Overwrite the Existing File?",
                         ANSWER_YES);
        ScriptMessageBox(MSG_ERROR, cfg.c_str(), "Cannot Write to Specified File: Open Error",
                         ANSWER_OK);
        // The command is handled even though the save fails; the error is only reported by the
        // scripted box.
        ASSERT_TRUE(SendCommand(M_PREFERENCES_SAVE));
        EXPECT_EQ(old, ReadAll(cfg));
    });
}

TEST_F(Preferences, SubstituteForInvalidsIsAskedWhenTheMarkIsSet)
{
    const char* title = "Substitution String for Invalids";
    Run([&] {
        ScriptDialog(title, [](DialogDriver& d) {
            // The dialog shows the current substitute, which is empty at start.
            EXPECT_EQ("", d.GetText("Substitution String"));
            d.SetText("Substitution String", 0, "NaN");
            d.PressButton(DIALOG_OK);
        });
        SendCommand(1930);
        EXPECT_STREQ("NaN", theInvalidSubstitute.data);
        EXPECT_TRUE(Bar()->IsChecked(1930));
        EXPECT_TRUE(PreferenceChecked(1930));

        // Clearing the mark empties the substitute without asking.
        SendCommand(1930);
        EXPECT_STREQ("", theInvalidSubstitute.data);
        EXPECT_FALSE(PreferenceChecked(1930));

        // Cancel: the mark goes off again.
        ScriptDialog(title, [](DialogDriver& d) {
            // The dialog still shows the previous text "NaN", although clearing the mark emptied
            // the substitute.
            EXPECT_EQ("NaN", d.GetText("Substitution String"));
            d.PressButton(DIALOG_CANCEL);
        });
        SendCommand(1930);
        EXPECT_FALSE(Bar()->IsChecked(1930));
        EXPECT_FALSE(PreferenceChecked(1930));
        EXPECT_STREQ("", theInvalidSubstitute.data);

        // Blanks only are refused and the dialog stays; an empty text is
        // accepted by the dialog but substitutes nothing.
        ScriptMessageBox(MSG_ERROR, "Error in Preferences - Substitution of Invalids",
                         "String must not exit only of Spaces.", ANSWER_OK);
        ScriptDialog(title, [](DialogDriver& d) {
            d.SetText("Substitution String", 0, "   ");
            d.PressButton(DIALOG_OK);
            // After the blanks-only error the dialog is still open, so the same driver can enter
            // the empty text.
            EXPECT_TRUE(d.IsOpen());
            d.SetText("Substitution String", 0, "");
            d.PressButton(DIALOG_OK);
        });
        SendCommand(1930);
        EXPECT_FALSE(Bar()->IsChecked(1930));
        EXPECT_STREQ("", theInvalidSubstitute.data);

        // 256 characters are kept, a longer text is cut to them.
        ScriptDialog(title, [](DialogDriver& d) {
            d.SetText("Substitution String", 0, std::string(256, '#').c_str());
            d.PressButton(DIALOG_OK);
        });
        SendCommand(1930);
        EXPECT_EQ(std::string(256, '#'), theInvalidSubstitute.data);
        // Clearing the mark here makes the next 1930 command set it again and open the dialog.
        SendCommand(1930);
        ScriptDialog(title, [](DialogDriver& d) {
            d.SetText("Substitution String", 0, std::string(300, '*').c_str());
            d.PressButton(DIALOG_OK);
        });
        SendCommand(1930);
        // A 300-character entry is kept as its first 256 characters.
        EXPECT_EQ(std::string(256, '*'), theInvalidSubstitute.data);
    });
}

TEST_F(Preferences, TabulatorMarkSetsTheAsciiDelimiter)
{
    Run([] {
        // The tab mark switches the ASCII delimiter from blank to tab, and clearing it switches
        // back.
        SendCommand(1931);
        EXPECT_EQ('\t', theAsciiDelimiter);
        EXPECT_TRUE(PreferenceChecked(1931));
        SendCommand(1931);
        EXPECT_EQ(' ', theAsciiDelimiter);
    });
}

class PreferencesFromFenkCfg : public GuiTest {
protected:
    // Writes fenk.cfg into the program folder before the application starts. The start-up read
    // finds 1920 unchecked, 1926 checked, and an invalid state "maybe" for 1924 that leaves 1924
    // at its default.
    void BeforeStart() override
    {
        FILE* f = fopen((programFolder + "/fenk.cfg").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs((Line(kLabels[0], false) + Line(kLabels[6], true) +
               "&Zoom Window:  Automatically Update  maybe\n")
                  .c_str(),
              f);
        fclose(f);
    }
};

TEST_F(PreferencesFromFenkCfg, AreReadAtStartUp)
{
    Run([&] {
        std::string cfg = programFolder + "/fenk.cfg";
        // The protocol order is fixed: the search for the configuration file, the refused line,
        // the success report, and only then the ini-file search.
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nSearching for Configuration File \"" + cfg + "\"" +
                                      "\nInvalid Entry \"&Zoom Window:  Automatically Update\" "
                                      "Encountered" +
                                      "\nSuccess: Reading Preferences from File \"" + cfg + "\"" +
                                      "\nSearching for Ini-File"));
        // The defaults change only for 1920, now off, and 1926, now on. 1924 keeps its default
        // because its line was refused.
        EXPECT_EQ("1921 1922 1923 1924 1925 1926 1928 1929 ", Marks());
        EXPECT_STREQ(cfg.c_str(), thePreferencesPath.data);
    });
}

TEST_F(Preferences, LoadRefusesAFifoAndADeviceWithoutWaiting)
{
    Run([&] {
        std::string fifo = workFolder + "/pipe.cfg", zero = workFolder + "/zero.cfg";
        // A FIFO with no writer and a link to an endless device are both real files to open, but
        // the load must refuse them at once with an open error.
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
        // The alarm ends a load that waits for a writer or reads for ever.
        alarm(60);
        for (const std::string& name : {fifo, zero}) {
            ScriptFileDialog(name.c_str());
            ScriptMessageBox(MSG_ERROR, name.c_str(), "Cannot Open the Specified File: Open Error.",
                             ANSWER_OK);
            EXPECT_TRUE(SendCommand(M_PREFERENCES_LOAD));
            // No scripted box is left over, so the error box was really shown for each name.
            EXPECT_EQ(0u, PendingScriptedBoxes()) << name;
        }
        alarm(0);
        // Neither refused load changed any mark.
        EXPECT_EQ(kDefaultMarks, Marks());
    });
}
