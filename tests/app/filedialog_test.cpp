// The toolkit's file and folder dialogs: names that are not UTF-8 through
// the save dialog and the filters, the filters' letter case, and the folder
// chooser of the folder dialog's Browse.
#include "harness/guitest.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/filedialog.h"
#include "app/selectfolderdialog.h"
#include "base/filedialogs.h"
#include "base/seams.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

using ToolkitFileDialog = GuiTest;

// U+FFFD, as GTK shows a byte that is not UTF-8.
static const std::string kReplaced = "\xEF\xBF\xBD";

// Runs answer on the toolkit's own file chooser once the file dialog shows
// it, as the user's hands would.
static void WhenChooserUp(const std::function<void(GtkFileChooser*)>& answer)
{
    wxTheApp->CallAfter([answer] {
        GtkFileChooser* chooser = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                chooser = GTK_FILE_CHOOSER(w->data);
        g_list_free(windows);
        if (chooser)
            answer(chooser);
        else
            WhenChooserUp(answer);
    });
}

// The toolkit's file dialogs themselves, in place of the scripted answers.
class ToolkitDialogsShown {
public:
    ToolkitDialogsShown() { SetStrictScripting(false); }
    ~ToolkitDialogsShown() { SetStrictScripting(true); }
};

static std::string CurrentName(GtkFileChooser* chooser)
{
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

TEST_F(ToolkitFileDialog, ASaveGivesBackTheByteOfEveryReplacedLetterThatStandsWhereItWasShown)
{
    Run([&] {
        const std::string r = kReplaced;
        const std::string p = "m\xfcller_\xe4.bmp", s = "m" + r + "ller_" + r + ".bmp";
        struct {
            std::string proposed, shown, answer, saved;
        } cases[] = {
            // The name kept, in its folder and in another.
            {p, s, "/d/" + s, "/d/" + p},
            {p, s, "/e/" + s, "/e/" + p},
            // Text typed into the name, another extension, a letter deleted.
            {p, s, "/e/m" + r + "ller_" + r + "_v2.bmp", "/e/m\xfcller_\xe4_v2.bmp"},
            {p, s, "/d/m" + r + "ller_" + r + ".pic", "/d/m\xfcller_\xe4.pic"},
            {p, s, "/d/mller_" + r + ".bmp", "/d/mller_\xe4.bmp"},
            {p, s, "/d/m" + r + "ller_.bmp", "/d/m\xfcller_.bmp"},
            // The byte in the extension.
            {"a\xe9.b\xe9", "a" + r + ".b" + r, "/d/a" + r + ".b" + r, "/d/a\xe9.b\xe9"},
            // The toolkit gave the name the first filter's extension; the
            // user kept it, typed it away, or typed before the name.
            {"old\xe9", "old" + r + ".bmp", "/d/old" + r + ".bmp", "/d/old\xe9.bmp"},
            {"old\xe9", "old" + r + ".bmp", "/d/old" + r, "/d/old\xe9"},
            {"\xe9x", r + "x.bmp", "/d/y" + r + "x.bmp", "/d/y\xe9x.bmp"},
            // A cut sequence shows as one letter per byte.
            {"a\xe4\xbd.bmp", "a" + r + r + ".bmp", "/d/a" + r + r + "2.bmp",
             "/d/a\xe4\xbd" "2.bmp"},
            // A U+FFFD of the proposal's own stays.
            {"x" + r + "\xe9", "x" + r + r, "/d/x" + r + r, "/d/x" + r + "\xe9"},
            // A new name, and a UTF-8 proposal, come back as they came.
            {p, s, "/d/new.bmp", "/d/new.bmp"},
            {"caf\xc3\xa9", "caf\xc3\xa9.bmp", "/d/caf\xc3\xa9.bmp", "/d/caf\xc3\xa9.bmp"},
            {"caf\xc3\xa9", "caf\xc3\xa9.bmp", "/d/caf" + r + ".bmp", "/d/caf" + r + ".bmp"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.saved, SaveDialogPath(c.proposed, c.shown, c.answer)) << c.answer;
    });
}

TEST_F(ToolkitFileDialog, ASaveInTheToolkitsChooserKeepsTheProposedBytesInAnotherFolderAndWithTextTyped)
{
    Run([&] {
        const std::string other = workFolder + "/other";
        ASSERT_EQ(0, mkdir(other.c_str(), 0755));
        const std::string proposed = "m\xfcller_\xe4.bmp";
        const std::string shown = "m" + kReplaced + "ller_" + kReplaced + ".bmp";
        struct {
            std::string typed, saved;
        } cases[] = {
            {shown, other + "/" + proposed},
            {"m" + kReplaced + "ller_" + kReplaced + "_v2.bmp", other + "/m\xfcller_\xe4_v2.bmp"},
        };
        ToolkitDialogsShown real;
        for (const auto& c : cases) {
            FileDialogRequest request;
            request.title = "Save As";
            request.initialFolder = workFolder.c_str();
            request.defaultName = proposed.c_str();
            request.filters = "Bitmap Files (*.bmp)|*.bmp|All Files (*)|*";
            request.filterIndex = 1;
            request.flags = FD_SAVE | FD_OVERWRITE_PROMPT;
            WhenChooserUp([&](GtkFileChooser* chooser) {
                EXPECT_EQ(shown, CurrentName(chooser));
                gtk_file_chooser_set_current_folder(chooser, other.c_str());
                gtk_file_chooser_set_current_name(chooser, c.typed.c_str());
                gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            });
            FileDialogAnswer answer;
            ASSERT_TRUE(ShowFileDialog(request, answer));
            ASSERT_EQ(1u, answer.paths.size());
            EXPECT_EQ(c.saved, answer.paths[0]);
        }
    });
}

TEST_F(ToolkitFileDialog, FilterPatternsMatchTheFilesOwnNameRegardlessOfCase)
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
            // Cameras and other systems write upper-case extensions.
            {"*.bmp", "/d/PROBE.BMP", true},
            {"*.bmp", "/d/CAF\xc9.BMP", true},
            {"*.BMP", "/d/x\xe9.bmp", true},
            {"*.ig;*.bmp", "/d/a.Ig", true},
            {"*.bmp", "/d/PROBE.BMX", false},
            // Only the file's own name is matched.
            {"*.bmp", "/d.bmp/x", false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.matches, FileNameMatches(c.patterns, c.path)) << c.patterns << " " << c.path;
    });
}

// Whether a filter of the chooser lists the file at path, asked as the
// chooser asks it: with the name by its bytes and the name that the system
// shows for it.
static bool Lists(GtkFileFilter* filter, const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    bool lists = false;
    if (info) {
        GtkFileFilterInfo asked = {};
        asked.contains = GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
        asked.filename = path.c_str();
        asked.display_name = g_file_info_get_display_name(info);
        lists = gtk_file_filter_filter(filter, &asked);
        g_object_unref(info);
    }
    g_object_unref(file);
    return lists;
}

TEST_F(ToolkitFileDialog, TheToolkitsChooserListsAFileUnderItsFilterByItsBytesAndRegardlessOfCase)
{
    Run([&] {
        struct {
            std::string name;
            bool bitmap, picture;
        } cases[] = {
            {"caf\xe9.bmp", true, false},
            {"PROBE.BMP", true, false},
            {"PR\xd6" "BE.BMP", true, false},
            {"a.PIC", false, true},
            {"notes.txt", false, false},
        };
        for (const auto& c : cases)
            ASSERT_TRUE(std::ofstream(workFolder + "/" + c.name).good()) << c.name;
        ToolkitDialogsShown real;
        FileDialogRequest request;
        request.title = "Open";
        request.initialFolder = workFolder.c_str();
        request.filters = "Bitmap Files (*.bmp)|*.bmp|Pictures (*.pic)|*.pic";
        request.filterIndex = 1;
        request.flags = FD_OPEN;
        std::vector<std::vector<bool>> listed;  // by filter, then by file
        WhenChooserUp([&](GtkFileChooser* chooser) {
            GSList* filters = gtk_file_chooser_list_filters(chooser);
            for (GSList* f = filters; f; f = f->next) {
                listed.emplace_back();
                for (const auto& c : cases)
                    listed.back().push_back(Lists(GTK_FILE_FILTER(f->data), workFolder + "/" + c.name));
            }
            g_slist_free(filters);
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        });
        FileDialogAnswer answer;
        EXPECT_FALSE(ShowFileDialog(request, answer));
        ASSERT_EQ(2u, listed.size());
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(cases[i].bitmap, listed[0][i]) << cases[i].name;
            EXPECT_EQ(cases[i].picture, listed[1][i]) << cases[i].name;
        }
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
