// The toolkit's file and folder dialogs: names that are not UTF-8 through
// the save dialog and the filters, and the folder chooser of the folder
// dialog's Browse.
#include "harness/guitest.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/filedialog.h"
#include "app/selectfolderdialog.h"
#include "base/filedialogs.h"
#include "base/seams.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

using ToolkitFileDialog = GuiTest;

// U+FFFD, as GTK shows a byte that is not UTF-8.
static const std::string kReplaced = "\xEF\xBF\xBD";

TEST_F(ToolkitFileDialog, ASaveTakesTheProposedBytesBackOnlyForTheNameShownInItsFolder)
{
    Run([&] {
        const std::string f = workFolder, other = workFolder + "/other", link = workFolder + "/link";
        ASSERT_EQ(0, mkdir(other.c_str(), 0755));
        ASSERT_EQ(0, symlink(f.c_str(), link.c_str()));
        struct {
            std::string proposed, shown, answer, saved;
        } cases[] = {
            // The toolkit gave the name without extension the first filter's.
            {"old\xe9", "old" + kReplaced + ".bmp", f + "/old" + kReplaced + ".bmp", f + "/old\xe9.bmp"},
            {"old\xe9.bmp", "old" + kReplaced + ".bmp", f + "/old" + kReplaced + ".bmp", f + "/old\xe9.bmp"},
            // Another filter, or the extension typed away: the answer's stands.
            {"old\xe9.bmp", "old" + kReplaced + ".bmp", f + "/old" + kReplaced + ".pha", f + "/old\xe9.pha"},
            {"old\xe9", "old" + kReplaced + ".bmp", f + "/old" + kReplaced, f + "/old\xe9"},
            // The same folder by another road.
            {"old\xe9", "old" + kReplaced + ".bmp", link + "/old" + kReplaced + ".bmp", link + "/old\xe9.bmp"},
            // A UTF-8 name, another name typed, the name in another folder.
            {"caf\xc3\xa9", "caf\xc3\xa9.bmp", f + "/caf\xc3\xa9.bmp", f + "/caf\xc3\xa9.bmp"},
            {"old\xe9", "old" + kReplaced + ".bmp", f + "/new.bmp", f + "/new.bmp"},
            {"old\xe9", "old" + kReplaced + ".bmp", other + "/old" + kReplaced + ".bmp",
             other + "/old" + kReplaced + ".bmp"},
            {"old\xe9", "old" + kReplaced + ".bmp", f + "/old" + kReplaced + "x.bmp",
             f + "/old" + kReplaced + "x.bmp"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.saved, SaveDialogPath(f, c.proposed, c.shown, c.answer)) << c.answer;
    });
}

TEST_F(ToolkitFileDialog, FilterPatternsMatchTheFilesOwnName)
{
    Run([&] {
        struct {
            const char* patterns;
            const char* path;
            bool matches;
        } cases[] = {
            {"*.bmp", "/d/caf\xe9.bmp", true},
            {"*.bmp", "/d/caf\xc3\xa9.bmp", true},
            {"*.ig;*.bmp", "/d\xe9/a.bmp", true},
            {"*.ig;*.bmp", "/d/a.pha", false},
            {"*", "/d/\xff", true},
            {"caf?.bmp", "/d/caf\xe9.bmp", true},
            // Case counts, as in the toolkit's own matching of the patterns.
            {"*.bmp", "/d/CAF\xe9.BMP", false},
            {"*.BMP", "/d/x\xe9.BMP", true},
            // Only the file's own name is matched.
            {"*.bmp", "/d.bmp/x", false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.matches, FileNameMatches(c.patterns, c.path)) << c.patterns << " " << c.path;
    });
}

TEST_F(ToolkitFileDialog, BrowseOfTheFolderDialogAsksForAFolderAndTakesAnEmptyOne)
{
    Run([&] {
        const std::string empty = workFolder + "/new output";
        ASSERT_EQ(0, mkdir(empty.c_str(), 0755));
        ScriptDialog("Set Output Folder", [&](DialogDriver& d) {
            ScriptFileDialog(empty.c_str(), 0, [&](const FileDialogRequest& r) {
                EXPECT_EQ(FD_FOLDER, r.flags);
                EXPECT_EQ(workFolder, r.initialFolder);
            });
            d.PressButton(33333);
            EXPECT_EQ(empty, d.GetText("Folder:"));
            d.PressButton(DIALOG_OK);
        });
        const char* answer = SelectFolderDialog(nullptr, workFolder.c_str(), "Set Output Folder", true);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(empty, answer);
    });
}
