// The toolkit's file and folder dialogs: names that are not UTF-8 through
// the save dialog and the filters, the folder chooser of the folder
// dialog's Browse, and where the real folder chooser starts.
#include "harness/guitest.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/filedialog.h"
#include "app/selectfolderdialog.h"
#include "base/filedialogs.h"
#include "base/seams.h"

#include <functional>
#include <string>

#include <wx/timer.h>

#include <fcntl.h>
#include <gtk/gtk.h>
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

static std::string Owned(gchar* text)
{
    std::string s = text ? text : "";
    g_free(text);
    return s;
}

// The folder chooser that GTK shows, or null.
static GtkFileChooser* ShownFolderChooser()
{
    GtkFileChooser* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            shown = GTK_FILE_CHOOSER(w->data);
    g_list_free(windows);
    return shown;
}

// The names that a folder chooser would answer with now.
static std::vector<std::string> Answered(GtkFileChooser* chooser)
{
    std::vector<std::string> names;
    GSList* list = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = list; n; n = n->next)
        names.push_back(Owned(static_cast<gchar*>(n->data)));
    g_slist_free(list);
    return names;
}

// Runs ask, which shows the toolkit's folder chooser, and presses Open as
// GTK delivers the press once the chooser would answer with `ready` (after
// 5 s without, Cancel).  The folder then listed.
static std::string OpenWhenAnswering(const std::string& ready, const std::function<void()>& ask)
{
    std::string listed;
    wxTimer timer;
    const wxLongLong end = wxGetLocalTimeMillis() + 5000;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkFileChooser* chooser = ShownFolderChooser();
        if (!chooser)
            return;
        const bool answering = Answered(chooser) == std::vector<std::string>{ready};
        if (answering || wxGetLocalTimeMillis() > end) {
            timer.Stop();
            listed = Owned(gtk_file_chooser_get_current_folder(chooser));
            gtk_dialog_response(GTK_DIALOG(chooser), answering ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        }
    });
    timer.Start(20);
    ask();
    return listed;
}

// GTK lists the whole folder that its chooser shows before it answers a
// click: the chooser shows the parent of its start folder, with the start
// folder marked so that Open takes it.  Without a start folder (or with one
// that is gone) it starts at the working folder, not at GTK's recent files.
TEST_F(ToolkitFileDialog, TheFolderChooserListsTheParentOfItsStartFolderAndTakesItOnOpen)
{
    Run([&] {
        const std::string start = workFolder + "/start", gone = workFolder + "/gone";
        ASSERT_EQ(0, mkdir(start.c_str(), 0755));
        // A folder in a parent of many files, which the chooser reads long
        // after Open can be pressed.
        const std::string crowd = workFolder + "/crowd", late = crowd + "/late";
        ASSERT_EQ(0, mkdir(crowd.c_str(), 0755));
        ASSERT_EQ(0, mkdir(late.c_str(), 0755));
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ(0, close(creat((crowd + "/f" + std::to_string(i)).c_str(), 0644)));
        const std::string above = workFolder.substr(0, workFolder.rfind('/'));
        struct {
            const char* initial;
            std::string listed, answer;
            // Open pressed once the chooser answers with this (what it marked).
            std::string ready;
        } cases[] = {
            {start.c_str(), workFolder, start, start},
            {nullptr, above, workFolder, workFolder},
            {"", above, workFolder, workFolder},
            {gone.c_str(), above, workFolder, workFolder},
            {"/", "/", "/", "/"},
            // Open pressed while the chooser answers with the folder it lists.
            {late.c_str(), crowd, late, crowd},
        };
        SetStrictScripting(false);
        for (const auto& c : cases) {
            std::string answer = "(cancelled)";
            const std::string listed = OpenWhenAnswering(c.ready, [&] {
                if (char* chosen = ThisFileSelector(nullptr, "Select Folder", c.initial, nullptr, FD_FOLDER,
                                                    nullptr, nullptr))
                    answer = chosen;
            });
            const std::string initial = c.initial ? c.initial : "(none)";
            EXPECT_EQ(c.listed, listed) << initial;
            EXPECT_EQ(c.answer, answer) << initial;
        }
        SetStrictScripting(true);
    });
}

// The chooser's own widget inside its dialog.
static GtkWidget* ChooserWidget(GtkWidget* w)
{
    if (GTK_IS_FILE_CHOOSER_WIDGET(w))
        return w;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* c = children; c && !found; c = c->next)
            found = ChooserWidget(GTK_WIDGET(c->data));
        g_list_free(children);
    }
    return found;
}

// A location typed into the chooser after it has marked its start folder
// is what a click on Open takes.
TEST_F(ToolkitFileDialog, ALocationTypedIntoTheFolderChooserWinsOverItsMark)
{
    Run([&] {
        const std::string start = workFolder + "/start", typed = workFolder + "/typed";
        ASSERT_EQ(0, mkdir(start.c_str(), 0755));
        ASSERT_EQ(0, mkdir(typed.c_str(), 0755));
        // Whether the marking changed after the location was typed.
        bool typing = false, changed = false;
        auto noteChange = +[](GtkFileChooser*, gpointer flag) { *static_cast<bool*>(flag) = true; };
        wxTimer timer;
        const wxLongLong end = wxGetLocalTimeMillis() + 5000;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            GtkFileChooser* chooser = ShownFolderChooser();
            if (!chooser)
                return;
            if (!typing && Answered(chooser) == std::vector<std::string>{start}) {
                // The user types the location; the click on Open takes the focus.
                typing = true;
                g_signal_connect(chooser, "selection-changed", G_CALLBACK(noteChange), &changed);
                g_signal_emit_by_name(ChooserWidget(GTK_WIDGET(chooser)), "location-popup", typed.c_str());
                gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT));
                return;
            }
            const bool answering = changed && Answered(chooser) == std::vector<std::string>{typed};
            if (answering || wxGetLocalTimeMillis() > end) {
                timer.Stop();
                g_signal_handlers_disconnect_by_data(chooser, &changed);
                gtk_dialog_response(GTK_DIALOG(chooser), answering ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
            }
        });
        timer.Start(20);
        SetStrictScripting(false);
        char* chosen = ThisFileSelector(nullptr, "Select Folder", start.c_str(), nullptr, FD_FOLDER, nullptr, nullptr);
        SetStrictScripting(true);
        EXPECT_TRUE(typing);
        EXPECT_EQ(typed, chosen ? chosen : "(cancelled)");
    });
}
