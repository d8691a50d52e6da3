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
