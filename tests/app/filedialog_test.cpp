// The toolkit's file and folder dialogs: names that are not UTF-8 through
// the save dialog and the filters, the filters' letter case, the folder
// chooser of the folder dialog's Browse, and where the real folder chooser
// starts.
#include "harness/guitest.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/filedialog.h"
#include "app/selectfolderdialog.h"
#include "base/filedialogs.h"
#include "base/seams.h"
#include "base/shell.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>

#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

using ToolkitFileDialog = GuiTest;

// U+FFFD, as GTK shows a byte that is not UTF-8.
static const std::string kReplaced = "\xEF\xBF\xBD";

// The file or folder chooser that GTK shows, or null.
static GtkFileChooser* ShownChooser()
{
    GtkFileChooser* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            shown = GTK_FILE_CHOOSER(w->data);
    g_list_free(windows);
    return shown;
}

// A chooser that a test's steps leave up, or a box that GTK shows over it,
// would hold the test until ctest's timeout.  So each chooser that a test
// asks for is watched: kChooserCeiling seconds after it was asked for,
// every dialog that GTK still shows is cancelled, boxes and chooser alike,
// until none shows, and the test fails.  Once that has happened, the later
// choosers of the same test are cancelled as they show.  The watch is a
// GLib source of its own, which runs inside whatever loop holds the test:
// the dialog's, or GTK's own loop for a box over the chooser.
static const int kChooserCeiling = 45;

static struct {
    gint64 armed = 0, end = 0;
    bool seen = false;  // a dialog has shown since the watch was armed
    guint source = 0;
    const ::testing::TestInfo* failed = nullptr;  // the test that the watch failed
    std::function<void(GtkFileChooser*)> answer;  // for the chooser once it shows
} theChooserWatch;

static gboolean WatchChooser(gpointer)
{
    auto& watch = theChooserWatch;
    std::vector<GtkDialog*> shown;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            shown.push_back(GTK_DIALOG(w->data));
    g_list_free(windows);
    watch.seen = watch.seen || !shown.empty();
    const gint64 now = g_get_monotonic_time();
    if (now > watch.end && !shown.empty()) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (watch.failed != test)
            ADD_FAILURE() << "a chooser was still up " << kChooserCeiling << " s after it was asked for: cancelled";
        watch.failed = test;
        watch.answer = nullptr;
        for (GtkDialog* dialog : shown)
            gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    } else if (watch.answer && ShownChooser()) {
        // Outside the watch, which must still run in any loop the answer
        // leads into.
        wxTheApp->CallAfter([answer = std::move(watch.answer)] {
            if (GtkFileChooser* chooser = ShownChooser())
                answer(chooser);
        });
        watch.answer = nullptr;
    }
    // Done once the chooser has come and gone, or when none came in time.
    if (shown.empty() && (watch.seen || now > watch.armed + gint64(kChooserCeiling) * G_USEC_PER_SEC)) {
        watch.answer = nullptr;
        watch.source = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// Arms the watch for a chooser about to be asked for.
static void WatchTheNextChooser()
{
    auto& watch = theChooserWatch;
    const bool failed = watch.failed && watch.failed == ::testing::UnitTest::GetInstance()->current_test_info();
    watch.armed = g_get_monotonic_time();
    watch.end = watch.armed + (failed ? 0 : gint64(kChooserCeiling) * G_USEC_PER_SEC);
    watch.seen = false;
    watch.answer = nullptr;
    if (!watch.source)
        watch.source = g_timeout_add(20, WatchChooser, nullptr);
}

// Runs answer on the toolkit's own file chooser once the file dialog shows
// it, as the user's hands would.
static void WhenChooserUp(const std::function<void(GtkFileChooser*)>& answer)
{
    WatchTheNextChooser();
    theChooserWatch.answer = answer;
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
            // Typed at both ends, or inside and in the extension: the
            // letters between keep their bytes too.
            {p, s, "/d/m" + r + "ller2_" + r + ".pic", "/d/m\xfcller2_\xe4.pic"},
            {p, s, "/d/new_m" + r + "ller_" + r + ".pic", "/d/new_m\xfcller_\xe4.pic"},
            {p, s, "/d/M" + r + "LLER_" + r + ".BMP", "/d/M\xfcLLER_\xe4.BMP"},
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
        const std::string r = kReplaced;
        const std::string p = "m\xfcller_\xe4.bmp", s = "m" + r + "ller_" + r + ".bmp";
        struct {
            std::string proposed, shown, typed, saved;
        } cases[] = {
            {p, s, s, other + "/" + p},
            {p, s, "m" + r + "ller_" + r + "_v2.bmp", other + "/m\xfcller_\xe4_v2.bmp"},
            {p, s, "m" + r + "ller2_" + r + ".pic", other + "/m\xfcller2_\xe4.pic"},
            // An overlong '/' and a surrogate show a U+FFFD for each byte.
            {"a\xe0\x80\xaf.bmp", "a" + r + r + r + ".bmp", "a" + r + r + r + ".bmp",
             other + "/a\xe0\x80\xaf.bmp"},
            {"a\xed\xa0\x80.bmp", "a" + r + r + r + ".bmp", "a" + r + r + r + "2.bmp",
             other + "/a\xed\xa0\x80" "2.bmp"},
        };
        ToolkitDialogsShown real;
        for (const auto& c : cases) {
            FileDialogRequest request;
            request.title = "Save As";
            request.initialFolder = workFolder.c_str();
            request.defaultName = c.proposed.c_str();
            request.filters = "Bitmap Files (*.bmp)|*.bmp|All Files (*)|*";
            request.filterIndex = 1;
            request.flags = FD_SAVE | FD_OVERWRITE_PROMPT;
            WhenChooserUp([&](GtkFileChooser* chooser) {
                EXPECT_EQ(c.shown, CurrentName(chooser));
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

TEST_F(ToolkitFileDialog, BrowseOfTheFolderDialogAsksForAFolderAndTakesAnEmptyOneButNoneThatIsGone)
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
            // An answer that names nothing changes nothing.
            ScriptFileDialog((workFolder + "/gone").c_str());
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
    const wxLongLong end = wxGetLocalTimeMillis() + 20000;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkFileChooser* chooser = ShownChooser();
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
    WatchTheNextChooser();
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

// The first widget inside w (itself included) that is what is asked.
static GtkWidget* FindInside(GtkWidget* w, bool (*is)(GtkWidget*))
{
    if (is(w))
        return w;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* c = children; c && !found; c = c->next)
            found = FindInside(GTK_WIDGET(c->data), is);
        g_list_free(children);
    }
    return found;
}

// The chooser's own widget inside its dialog.
static GtkWidget* ChooserWidget(GtkWidget* w)
{
    return FindInside(w, [](GtkWidget* x) -> bool { return GTK_IS_FILE_CHOOSER_WIDGET(x); });
}

// A key pressed as the keyboard sends it to the window of widget.
static GdkEvent* KeyPress(GtkWidget* widget, guint keyval, GdkModifierType state)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) && n > 0)
        event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    return event;
}

// Presses a key on the toolkit's dialog as the keyboard would: the dialog
// sees it before the widget that has the focus.
static void PressKey(GtkFileChooser* chooser, guint keyval, GdkModifierType state = GdkModifierType(0))
{
    GdkEvent* event = KeyPress(GTK_WIDGET(chooser), keyval, state);
    gtk_main_do_event(event);
    gdk_event_free(event);
}

static void ClickOpen(GtkFileChooser* chooser)
{
    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT)));
}

// A location typed as Ctrl+L and typing would leave it.
static void TypeLocation(GtkFileChooser* chooser, const std::string& text)
{
    g_signal_emit_by_name(ChooserWidget(GTK_WIDGET(chooser)), "location-popup", text.c_str());
}

// The text of the chooser's location field where it has the focus.
static std::string LocationText(GtkFileChooser* chooser)
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser));
    return focus && GTK_IS_ENTRY(focus) ? gtk_entry_get_text(GTK_ENTRY(focus)) : "";
}

// A step of the user's on the shown chooser: true once taken.
using ChooserStep = std::function<bool(GtkFileChooser*)>;

// Runs ask, which shows the toolkit's chooser, and takes steps on it one
// after another, each tried every 20 ms until it is taken.  After 20 s (a
// loaded machine lists a folder slowly), or when the chooser is still up
// grace ms after the last step, Cancel.  Whether every step was taken.
static bool TakeSteps(std::vector<ChooserStep> steps, const std::function<void()>& ask, int grace = 1000)
{
    size_t next = 0;
    wxTimer timer;
    wxLongLong end = wxGetLocalTimeMillis() + 20000;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkFileChooser* chooser = ShownChooser();
        if (!chooser)
            return;
        if (next < steps.size() && steps[next](chooser)) {
            if (++next == steps.size())
                end = std::min(end, wxGetLocalTimeMillis() + grace);
        } else if (wxGetLocalTimeMillis() > end) {
            timer.Stop();
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        }
    });
    timer.Start(20);
    WatchTheNextChooser();
    ask();
    timer.Stop();
    return next == steps.size();
}

// A step taken at once.
static ChooserStep Do(const std::function<void(GtkFileChooser*)>& act)
{
    return [act](GtkFileChooser* chooser) {
        act(chooser);
        return true;
    };
}

// The step of waiting until the chooser would answer with names.
static ChooserStep Answering(const std::vector<std::string>& names)
{
    return [names](GtkFileChooser* chooser) { return Answered(chooser) == names; };
}

static std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    while (const char* name = dir ? g_dir_read_name(dir) : nullptr)
        names.push_back(name);
    if (dir)
        g_dir_close(dir);
    std::sort(names.begin(), names.end());
    return names;
}

static std::string SelectFolder(const std::string& start, std::vector<ChooserStep> steps)
{
    std::string answer = "(cancelled)";
    TakeSteps(std::move(steps), [&] {
        if (char* chosen = ThisFileSelector(nullptr, "Select Folder", start.c_str(), nullptr, FD_FOLDER, nullptr, nullptr))
            answer = chosen;
    });
    return answer;
}

// A location typed into the chooser after it has marked its start folder
// is what a click on Open takes.
TEST_F(ToolkitFileDialog, ALocationTypedIntoTheFolderChooserWinsOverItsMark)
{
    Run([&] {
        const std::string start = workFolder + "/start", typed = workFolder + "/typed";
        ASSERT_EQ(0, mkdir(start.c_str(), 0755));
        ASSERT_EQ(0, mkdir(typed.c_str(), 0755));
        SetStrictScripting(false);
        // The click on Open takes the focus from the location.
        EXPECT_EQ(typed, SelectFolder(start, {Answering({start}), Do([&](GtkFileChooser* c) { TypeLocation(c, typed); }),
                                              Do([](GtkFileChooser* c) {
                                                  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(
                                                      GTK_DIALOG(c), GTK_RESPONSE_ACCEPT));
                                                  ClickOpen(c);
                                              })}));
        SetStrictScripting(true);
    });
}

// GTK shows a name that is not UTF-8 with U+FFFD for each byte that does
// not decode, and " (invalid encoding)" after it in its list, and puts that
// text into its location field (a folder marked while the field shows).
// That text stands for the one folder that shows so; where two show alike
// it stands for neither.  A name typed that names nothing makes no folder.
TEST_F(ToolkitFileDialog, TheFolderChooserTakesTheFolderOfItsShownTextAndMakesNoFolder)
{
    Run([&] {
        const std::string r = kReplaced, w = workFolder + "/";
        const std::string latin = w + "Versuch \xfc" "bung", start = w + "start", typed = w + "typed";
        for (const std::string& folder : {latin, start, typed, w + "caf\xe9", w + "caf\xe8"})
            ASSERT_EQ(0, mkdir(folder.c_str(), 0755)) << folder;
        const std::vector<std::string> before = FolderEntries(workFolder);
        auto enter = Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_Return); });
        auto click = Do(ClickOpen);
        auto type = [](const std::string& text) { return Do([text](GtkFileChooser* c) { TypeLocation(c, text); }); };
        struct {
            std::string start;
            std::vector<ChooserStep> steps;
            std::string answer;
        } cases[] = {
            // The folder marked, then Ctrl+L: GTK may put its shown name into
            // the location field; its name typed with and without the
            // addition.
            {start,
             {Answering({start}), Do([&](GtkFileChooser* c) { gtk_file_chooser_select_filename(c, latin.c_str()); }),
              Answering({latin}), Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_l, GDK_CONTROL_MASK); }),
              [](GtkFileChooser* c) {
                  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(c));
                  return focus && GTK_IS_ENTRY(focus);
              },
              enter},
             latin},
            {start, {Answering({start}), type("Versuch " + r + "bung (invalid encoding)/"), click}, latin},
            {start, {Answering({start}), type(w + "Versuch " + r + "bung"), enter}, latin},
            // An existing folder typed.
            {start, {Answering({start}), type(typed), enter}, typed},
            // A typo.
            {start, {Answering({start}), type("tippfehler"), click}, w + "tippfehler"},
            {start, {Answering({start}), type("tippfehler/"), enter}, w + "tippfehler"},
        };
        SetStrictScripting(false);
        for (auto& c : cases)
            EXPECT_EQ(c.answer, SelectFolder(c.start, c.steps)) << c.answer;
        // Two folders show alike: the chooser says so and stays up.
        const std::string alike = "caf" + r + " (invalid encoding)";
        ScriptMessageBox(MSG_ERROR, (w + alike).c_str(),
                         ("\"" + alike + "\" Stands for More than One Folder:\nPlease Pick it in the List.").c_str(),
                         ANSWER_OK);
        EXPECT_EQ("(cancelled)", SelectFolder(start, {Answering({start}), type(alike), enter,
                                                      [](GtkFileChooser*) { return PendingScriptedBoxes() == 0; }}));
        SetStrictScripting(true);
        EXPECT_EQ(before, FolderEntries(workFolder));
    });
}

// The folder chooser opens with its start folder marked in its parent:
// Enter answers that folder at once rather than going into it.
TEST_F(ToolkitFileDialog, EnterInTheFolderChooserAnswersItsMarkedFolder)
{
    Run([&] {
        const std::string start = workFolder + "/start";
        ASSERT_EQ(0, mkdir(start.c_str(), 0755));
        SetStrictScripting(false);
        auto enter = Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_Return); });
        EXPECT_EQ(start, SelectFolder(start, {Answering({start}), enter}));
        // Another folder marked, Ctrl+L opens the location field (which GTK
        // may fill with the marked name), the user empties it; the list
        // still shows that folder marked, and that is what Enter answers.
        const std::string other = workFolder + "/other";
        ASSERT_EQ(0, mkdir(other.c_str(), 0755));
        EXPECT_EQ(other, SelectFolder(start, {Answering({start}),
                                              Do([&](GtkFileChooser* c) { gtk_file_chooser_select_filename(c, other.c_str()); }),
                                              Answering({other}),
                                              Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_l, GDK_CONTROL_MASK); }),
                                              [](GtkFileChooser* c) {
                                                  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(c));
                                                  if (!focus || !GTK_IS_ENTRY(focus))
                                                      return false;
                                                  gtk_entry_set_text(GTK_ENTRY(focus), "");
                                                  return true;
                                              },
                                              enter}));
        SetStrictScripting(true);
    });
}

// The location field where it has the focus, or null.
static GtkEntry* FocusedField(GtkFileChooser* chooser)
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser));
    return focus && GTK_IS_ENTRY(focus) ? GTK_ENTRY(focus) : nullptr;
}

// The step of Ctrl+L: the location field opens with the focus.
static std::vector<ChooserStep> OpenLocationField()
{
    return {Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_l, GDK_CONTROL_MASK); }),
            [](GtkFileChooser* c) { return FocusedField(c) != nullptr; }};
}

// The keyboard's focus comes to the chooser, as a window manager gives it
// to a new window; GTK completes a location only in a field that has it.
static void FocusComes(GtkFileChooser* chooser)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(chooser))));
    event->focus_change.in = TRUE;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// The chooser's list of names.
static GtkWidget* FileList(GtkFileChooser* chooser)
{
    return FindInside(GTK_WIDGET(chooser), [](GtkWidget* w) -> bool { return GTK_IS_TREE_VIEW(w); });
}

// Ctrl+L, then a click on a folder of the list: GTK writes the folder's
// shown name into the location field (and its completion a '/' after it),
// and two folders may show alike.  Enter and Open answer the folder
// marked, whatever GTK echoes there; a name typed over the echo wins.
TEST_F(ToolkitFileDialog, TheFolderChooserAnswersTheFolderMarkedWhateverGtkEchoesIntoItsLocationField)
{
    Run([&] {
        const std::string w = workFolder + "/", start = w + "start", typed = w + "typed";
        const std::string grave = w + "y\xe0", acute = w + "y\xe1";
        for (const std::string& folder : {start, typed, grave, acute})
            ASSERT_EQ(0, mkdir(folder.c_str(), 0755)) << folder;
        const std::string echo = "y" + kReplaced + " (invalid encoding)";
        auto mark = [](const std::string& folder) {
            return Do([folder](GtkFileChooser* c) { gtk_file_chooser_select_filename(c, folder.c_str()); });
        };
        auto echoed = [echo](GtkFileChooser* c) { return LocationText(c).compare(0, echo.size(), echo) == 0; };
        // Where the click leaves the focus.
        auto listFocused = Do([](GtkFileChooser* c) { gtk_widget_grab_focus(FileList(c)); });
        auto typeOver = Do([](GtkFileChooser* c) { gtk_entry_set_text(FocusedField(c), "typed"); });
        auto enter = Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_Return); });
        auto click = Do(ClickOpen);
        struct {
            std::vector<ChooserStep> marking, answering;
            std::string answer;
        } cases[] = {
            {{mark(grave), echoed}, {enter}, grave},
            {{mark(acute), echoed}, {click}, acute},
            {{mark(grave), echoed, listFocused}, {enter}, grave},
            {{mark(acute), echoed, listFocused}, {click}, acute},
            {{mark(grave), echoed, typeOver}, {enter}, typed},
        };
        SetStrictScripting(false);
        for (auto& c : cases) {
            std::vector<ChooserStep> steps = {Answering({start})};
            for (auto* part : {&c.marking, &c.answering}) {
                if (part == &c.marking)
                    for (ChooserStep& step : OpenLocationField())
                        steps.push_back(step);
                steps.insert(steps.end(), part->begin(), part->end());
            }
            EXPECT_EQ(c.answer, SelectFolder(start, steps)) << c.answer;
        }
        SetStrictScripting(true);
    });
}

// The open choosers take a file by the text GTK shows for its name, and go
// into a folder typed into their location field.
TEST_F(ToolkitFileDialog, TheOpenChooserTakesAFileByItsShownTextAndGoesIntoAFolderTyped)
{
    Run([&] {
        const std::string r = kReplaced, w = workFolder + "/";
        const std::string file = w + "na\xefve caf\xe9.pic", sub = w + "sub", latin = w + "Versuch \xfc" "bung";
        ASSERT_TRUE(std::ofstream(file).good());
        ASSERT_EQ(0, mkdir(sub.c_str(), 0755));
        ASSERT_EQ(0, mkdir(latin.c_str(), 0755));
        ToolkitDialogsShown real;
        struct {
            int flags;
            std::string typed;
            std::vector<std::string> answer;
            std::string listed;  // the folder shown after Enter
        } cases[] = {
            {FD_OPEN | FD_MULTIPLE, "na" + r + "ve caf" + r + ".pic (invalid encoding)", {file}, workFolder},
            {FD_OPEN, "na" + r + "ve caf" + r + ".pic", {file}, workFolder},
            {FD_OPEN | FD_MULTIPLE, "sub", {}, sub},
            {FD_OPEN | FD_MULTIPLE, sub + "/", {}, sub},
            {FD_OPEN | FD_MULTIPLE, "Versuch " + r + "bung (invalid encoding)/", {}, latin},
        };
        for (const auto& c : cases) {
            FileDialogRequest request;
            request.title = "Open";
            request.initialFolder = workFolder.c_str();
            request.flags = c.flags;
            FileDialogAnswer answer;
            std::string listed;
            const bool taken = TakeSteps(
                {Do([&](GtkFileChooser* ch) { TypeLocation(ch, c.typed); }),
                 Do([](GtkFileChooser* ch) { PressKey(ch, GDK_KEY_Return); }),
                 [&](GtkFileChooser* ch) {
                     listed = Owned(gtk_file_chooser_get_current_folder(ch));
                     return listed == c.listed;
                 }},
                [&] { ShowFileDialog(request, answer); });
            EXPECT_EQ(c.answer.empty(), taken) << c.typed;
            EXPECT_EQ(c.answer, answer.paths) << c.typed;
        }
    });
}

// Types text into the field that has the focus, at its cursor.
static ChooserStep TypeText(const std::string& text)
{
    return Do([text](GtkFileChooser* c) {
        GtkEditable* field = GTK_EDITABLE(FocusedField(c));
        int at = gtk_editable_get_position(field);
        gtk_editable_insert_text(field, text.c_str(), -1, &at);
        gtk_editable_set_position(field, at);
    });
}

// Enter as GTK's list of completions passes it on: the list shows a moment
// after the typing, holds the keyboard and hands each key to the field,
// which answers through the Open button once GTK has made it active.
static void EnterThroughCompletions(GtkFileChooser* chooser)
{
    GtkWidget* field = GTK_WIDGET(FocusedField(chooser));
    GdkEvent* event = KeyPress(field, GDK_KEY_Return, GdkModifierType(0));
    gtk_widget_event(field, event);
    gdk_event_free(event);
}

// The step of waiting until GTK has completed what was typed: the text it
// appended is selected.
static ChooserStep Completed(const std::string& typed, const std::string& completion)
{
    return [typed, completion](GtkFileChooser* c) {
        GtkEntry* field = FocusedField(c);
        int start = 0, end = 0;
        return field && gtk_entry_get_text(field) == typed + completion &&
               gtk_editable_get_selection_bounds(GTK_EDITABLE(field), &start, &end) &&
               start == int(typed.size()) && end == int((typed + completion).size());
    };
}

// The step of waiting until the chooser lists folder with its first row,
// first, marked and Open active, and keeps them so for 300 ms: GTK clears
// the mark a moment after the location field changed.
static ChooserStep FirstRowMarked(const std::string& folder, const std::string& first)
{
    auto since = std::make_shared<wxLongLong>(0);
    return [folder, first, since](GtkFileChooser* c) {
        GtkWidget* open = gtk_dialog_get_widget_for_response(GTK_DIALOG(c), GTK_RESPONSE_ACCEPT);
        if (Owned(gtk_file_chooser_get_current_folder(c)) != folder || Answered(c) != std::vector<std::string>{first} ||
            !gtk_widget_get_sensitive(open)) {
            *since = 0;
            return false;
        }
        if (*since == 0)
            *since = wxGetLocalTimeMillis();
        return wxGetLocalTimeMillis() - *since >= 300;
    };
}

// Ctrl+L and a folder typed with its '/': GTK completes inline what the
// folder's names begin with ("b_", selected).  Enter or Open goes into the
// folder typed, without GTK's completion, with Enter pressed in the field
// or passed on by GTK's list of completions; a selection the user made
// stays part of the answer.  In the folder the first row is marked and Open is active,
// also in the folder listed typed again, and Open takes that row.
TEST_F(ToolkitFileDialog, AFolderTypedIntoTheSeveralFileChooserIsGoneIntoWithoutGtksCompletionWithTheFocus)
{
    Run([&] {
        const std::string w = workFolder + "/", shared = w + "shared", plain = w + "plain", single = w + "single";
        for (const std::string& folder : {shared, plain, single})
            ASSERT_EQ(0, mkdir(folder.c_str(), 0755)) << folder;
        for (const std::string& file :
             {shared + "/b_1.bin", shared + "/b_2.bin", plain + "/one.bin", plain + "/two.bin", single + "/only.bin"})
            ASSERT_TRUE(std::ofstream(file).good()) << file;
        ToolkitDialogsShown real;
        auto enter = Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_Return); });
        auto click = Do(ClickOpen);
        auto openActive = [](GtkFileChooser* c) {
            return gtk_widget_get_sensitive(gtk_dialog_get_widget_for_response(GTK_DIALOG(c), GTK_RESPONSE_ACCEPT));
        };
        auto userSelects = Do([](GtkFileChooser* c) {
            const int length = int(strlen(gtk_entry_get_text(FocusedField(c))));
            gtk_editable_select_region(GTK_EDITABLE(FocusedField(c)), length - 5, length);
        });
        const std::string folder = shared + "/";
        const ChooserStep intoShared = FirstRowMarked(shared, shared + "/b_1.bin");
        struct {
            std::string start;
            std::vector<ChooserStep> steps;
            std::vector<std::string> answer;
        } cases[] = {
            {workFolder, {TypeText(folder), Completed(folder, "b_"), enter, intoShared, click}, {shared + "/b_1.bin"}},
            {workFolder, {TypeText(folder), Completed(folder, "b_"), openActive, Do(EnterThroughCompletions), intoShared, click},
             {shared + "/b_1.bin"}},
            {workFolder, {TypeText(folder), Completed(folder, "b_"), click, intoShared, click}, {shared + "/b_1.bin"}},
            {plain, {TypeText(plain + "/"), enter, FirstRowMarked(plain, plain + "/one.bin"), click}, {plain + "/one.bin"}},
            // A folder of one file: GTK completes its whole name.
            {workFolder,
             {TypeText(single + "/"), Completed(single + "/", "only.bin"), enter, FirstRowMarked(single, single + "/only.bin"),
              click},
             {single + "/only.bin"}},
            // GTK's completion of a name typed in part is taken, as GTK
            // takes it.
            {workFolder, {TypeText(w + "sha"), Completed(w + "sha", "red/"), enter, intoShared, click}, {shared + "/b_1.bin"}},
            {workFolder, {TypeText(folder + "b_2.bin"), userSelects, enter}, {shared + "/b_2.bin"}},
        };
        for (auto& c : cases) {
            FileDialogRequest request;
            request.title = "Open";
            request.initialFolder = c.start.c_str();
            request.flags = FD_OPEN | FD_MULTIPLE;
            std::vector<ChooserStep> steps = OpenLocationField();
            steps.insert(steps.begin(), Do(FocusComes));
            steps.insert(steps.end(), c.steps.begin(), c.steps.end());
            FileDialogAnswer answer;
            EXPECT_TRUE(TakeSteps(steps, [&] { ShowFileDialog(request, answer); })) << &c - cases;
            EXPECT_EQ(c.answer, answer.paths) << &c - cases;
        }
    });
}

// Save As over a file whose name is not UTF-8, picked by the text GTK
// shows for it: the save asks about that file and replaces it on Yes.
TEST_F(ToolkitFileDialog, ASaveOverAFileTakenByItsShownTextReplacesThatFile)
{
    Run([&] {
        const std::string r = kReplaced;
        const std::string file = workFolder + "/na\xefve caf\xe9.pic";
        ASSERT_TRUE(std::ofstream(file) << "old");
        ToolkitDialogsShown real;
        std::string proposal = workFolder + "/probe.pic";
        char* name = &proposal[0];
        WhenChooserUp([&](GtkFileChooser* chooser) {
            gtk_file_chooser_set_current_name(chooser, ("na" + r + "ve caf" + r + ".pic (invalid encoding)").c_str());
            ClickOpen(chooser);
        });
        ScriptMessageBox(MSG_YESNO, file.c_str(), "The Specified File Already Exits. Overwrite the Existing File?",
                         ANSWER_YES);
        FILE* stream = ThisFileSave(nullptr, &name, "Pictures (*.pic)|*.pic", "wb");
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(file, name);
        fputs("new", stream);
        ASSERT_TRUE(ThisFileClose(stream));
        EXPECT_EQ("new", FileContents(file));
        EXPECT_EQ(0u, PendingScriptedBoxes());
    });
}

// GIO's display name of the file at path: what GTK shows for it in its
// list and puts into its name field.
static std::string DisplayName(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME, G_FILE_QUERY_INFO_NONE,
                                        nullptr, nullptr);
    std::string name = info ? g_file_info_get_display_name(info) : "";
    if (info)
        g_object_unref(info);
    g_object_unref(file);
    return name;
}

// The step of marking a file in the chooser's list until GTK has put its
// shown name into the name field, as a click on the file does; with the
// focus then in the list, or left in the field, as when GTK's completion
// put the name there.
static ChooserStep PickInList(const std::string& path, bool focusInList)
{
    return [path, focusInList](GtkFileChooser* c) {
        if (focusInList)
            gtk_widget_grab_focus(FindInside(GTK_WIDGET(c), [](GtkWidget* w) -> bool { return GTK_IS_TREE_VIEW(w); }));
        // GTK answers with the marked file while its list has the focus.
        if (CurrentName(c) == DisplayName(path) && (!focusInList || Answered(c) == std::vector<std::string>{path}))
            return true;
        gtk_file_chooser_select_filename(c, path.c_str());
        return false;
    };
}

// The step of waiting until a save chooser is on the screen with the focus
// in its name field (GTK puts it there as the chooser maps), as the user
// sees it before typing or clicking.
static bool ReadyToSave(GtkFileChooser* c)
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(c));
    return gtk_widget_get_mapped(GTK_WIDGET(c)) && focus && GTK_IS_ENTRY(focus);
}

// A save never stands for another file of the folder: the proposal kept or
// edited beside a file that shows alike writes the proposal's bytes without
// a question about that file; a name GTK put in for a file whose name is
// not UTF-8 stands for that file, and for none where two files show so.
TEST_F(ToolkitFileDialog, ASaveWritesTheProposedBytesBesideALookAlikeAndNothingUnderANameOfTwoFiles)
{
    Run([&] {
        const std::string r = kReplaced;
        const std::string proposal = "M\xfcller.pic";
        // What GIO adds to the shown name of a file whose name is not UTF-8.
        ASSERT_TRUE(std::ofstream(workFolder + "/\xff").good());
        const std::string addition = DisplayName(workFolder + "/\xff").substr(r.size());
        // kCompleted: the proposal kept while GTK lists the folder anew (a
        // click in the path bar) with the focus in the name field: GTK
        // completes the name to the look-alike's, and leaves the completion
        // selected.
        enum Pick { kNone, kNameOnly, kInList, kCompleted };
        struct {
            std::vector<std::string> files;  // each holding its own name
            std::string typed;               // "": the proposal kept
            Pick picked;                     // the first file, picked in GTK's list
            std::string saved;               // "": nothing written
        } cases[] = {
            // GTK completes the name in the field to the longest beginning
            // of the names under the filter that begin with it, once it has
            // listed the folder: a ".pic.pic" beside the look-alike keeps
            // the name as it stands.
            {{"M\xe4ller.pic", "M\xe4ller.pic.pic"}, "", kNone, "M\xfcller.pic"},
            {{"M\xe4ller2.pic", "M\xe4ller2.pic.pic"}, "M" + r + "ller2.pic", kNone, "M\xfcller2.pic"},
            {{"M\xe4ller.pic"}, "", kCompleted, "M\xfcller.pic"},
            // GTK's name for a file: that file, and none of two that show
            // alike, unless the list that marks one had the focus.
            {{"x\xe0.pic"}, "", kNameOnly, "x\xe0.pic"},
            {{"x\xe0.pic", "x\xe1.pic"}, "", kNameOnly, ""},
            {{"x\xe0.pic", "x\xe1.pic"}, "", kInList, "x\xe0.pic"},
            // GTK's name for a file that is not there any more.
            {{}, "x" + r + ".pic" + addition, kNone, ""},
        };
        int k = 0;
        for (const auto& c : cases) {
            const std::string folder = workFolder + "/" + std::to_string(++k);
            ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
            for (const std::string& f : c.files)
                ASSERT_TRUE(std::ofstream(folder + "/" + f) << f);
            std::vector<ChooserStep> steps = {ReadyToSave};
            std::string field = "M" + r + "ller.pic";
            std::string answered = field;
            if (c.picked == kCompleted) {
                answered = field + addition;
                steps.push_back(Do([&](GtkFileChooser* ch) { gtk_file_chooser_set_current_folder(ch, workFolder.c_str()); }));
                steps.push_back([&](GtkFileChooser* ch) {
                    if (Owned(gtk_file_chooser_get_current_folder(ch)) != workFolder)
                        return false;
                    gtk_file_chooser_set_current_folder(ch, folder.c_str());
                    return true;
                });
                steps.push_back([answered](GtkFileChooser* ch) { return CurrentName(ch) == answered; });
            } else if (c.picked != kNone) {
                steps.push_back(PickInList(folder + "/" + c.files[0], c.picked == kInList));
                field = answered = DisplayName(folder + "/" + c.files[0]);
            } else if (!c.typed.empty()) {
                steps.push_back(Do([&](GtkFileChooser* ch) { gtk_file_chooser_set_current_name(ch, c.typed.c_str()); }));
                field = answered = c.typed;
            }
            // Save, clicked (it takes the focus) while GTK would answer with
            // the field's text, or the file marked in the list (which GTK may
            // unmark again while it refreshes the list: marked anew); every
            // box from then on must be scripted.
            const std::vector<std::string> answering = {folder + "/" + (c.picked == kInList ? c.files[0] : answered)};
            const ChooserStep pick = c.picked == kInList ? steps.back() : ChooserStep();
            steps.push_back([answering, pick](GtkFileChooser* ch) {
                if (Answered(ch) != answering) {
                    if (pick)
                        pick(ch);
                    return false;
                }
                SetStrictScripting(true);
                gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(ch), GTK_RESPONSE_ACCEPT));
                ClickOpen(ch);
                return true;
            });
            const std::vector<std::string> before = FolderEntries(folder);
            // Saved over a file picked in the list: the question about it.
            const bool over = std::find(c.files.begin(), c.files.end(), c.saved) != c.files.end();
            if (over)
                ScriptMessageBox(MSG_YESNO, (folder + "/" + c.saved).c_str(),
                                 "The Specified File Already Exits. Overwrite the Existing File?", ANSWER_YES);
            if (c.saved.empty())
                ScriptMessageBox(MSG_ERROR, (folder + "/" + field).c_str(),
                                 ("\"" + field + "\" Stands for " + (c.files.empty() ? "No File" : "More than One File") +
                                  ":\nPlease Pick it in the List.")
                                     .c_str(),
                                 ANSWER_OK);
            std::string name = folder + "/" + proposal;
            char* asked = &name[0];
            FILE* stream = nullptr;
            SetStrictScripting(false);
            // GTK answers a save once it has looked at the file and its
            // folder, which takes a loaded machine a while.
            EXPECT_TRUE(TakeSteps(
                steps, [&] { stream = ThisFileSave(nullptr, &asked, "Pictures (*.pic)|*.pic", "wb"); }, 20000))
                << k;
            SetStrictScripting(true);
            EXPECT_EQ(0u, PendingScriptedBoxes()) << k;
            EXPECT_EQ(c.saved.empty(), stream == nullptr) << k;
            if (stream) {
                EXPECT_EQ(folder + "/" + c.saved, asked) << k;
                fputs("new", stream);
                ASSERT_TRUE(ThisFileClose(stream));
            }
            // The look-alikes keep their bytes.
            for (const std::string& f : c.files)
                EXPECT_EQ(f == c.saved ? std::string("new") : f, FileContents(folder + "/" + f)) << k;
            std::vector<std::string> after = before;
            if (!c.saved.empty() && !over)
                after.push_back(c.saved);
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, FolderEntries(folder)) << k;
        }
    });
}

// A name GTK shows for two files stands for neither in the open choosers:
// they say so and stay up for the pick.
TEST_F(ToolkitFileDialog, TheOpenChoosersSaySoAndStayUpForANameOfTwoFiles)
{
    Run([&] {
        for (const char* f : {"x\xe0.bmp", "x\xe1.bmp"})
            ASSERT_TRUE(std::ofstream(workFolder + "/" + f).good());
        const std::string shown = DisplayName(workFolder + "/x\xe0.bmp");
        for (int flags : {int(FD_OPEN), FD_OPEN | FD_MULTIPLE}) {
            ScriptMessageBox(MSG_ERROR, (workFolder + "/" + shown).c_str(),
                             ("\"" + shown + "\" Stands for More than One File:\nPlease Pick it in the List.").c_str(),
                             ANSWER_OK);
            FileDialogRequest request;
            request.title = "Open";
            request.initialFolder = workFolder.c_str();
            request.flags = flags;
            FileDialogAnswer answer;
            bool answered = true;
            SetStrictScripting(false);
            // Still up after the box, then cancelled.
            EXPECT_TRUE(TakeSteps({Do([&](GtkFileChooser* c) { TypeLocation(c, shown); }),
                                   Do([](GtkFileChooser* c) {
                                       SetStrictScripting(true);
                                       PressKey(c, GDK_KEY_Return);
                                   }),
                                   [](GtkFileChooser*) { return PendingScriptedBoxes() == 0; }},
                                  [&] { answered = ShowFileDialog(request, answer); }))
                << flags;
            SetStrictScripting(true);
            EXPECT_FALSE(answered) << flags;
            EXPECT_EQ(std::vector<std::string>{}, answer.paths) << flags;
        }
    });
}

// GTK's list of recent files in a folder of the test's own: GLib reads
// XDG_DATA_HOME once, so it is set before the toolkit starts.
class ToolkitRecentFiles : public GuiTest {
protected:
    void BeforeStart() override
    {
        dataHome = programFolder + "/data";
        ASSERT_EQ(0, mkdir(dataHome.c_str(), 0755));
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    std::string dataHome;
};

static std::string Uri(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    std::string uri = Owned(g_file_get_uri(file));
    g_object_unref(file);
    return uri;
}

// Every answer the program takes is in GTK's recent files, which the
// choosers of every GTK program show, by the URI of its bytes; a save taken
// by its shown text, or refused, leaves nothing under that text.
TEST_F(ToolkitRecentFiles, KeepTheFilesAndFoldersTakenByTheirBytes)
{
    Run([&] {
        ASSERT_EQ(dataHome, g_get_user_data_dir());
        const std::string r = kReplaced, w = workFolder + "/";
        const std::string plain = w + "plain.bmp", latin = w + "M\xfcller.bmp", folder = w + "Versuch \xfc" "bung",
                          old = w + "alt\xe9.pic", alike = w + "x\xe0.pic";
        for (const std::string& f : {plain, latin, old, alike, w + "x\xe1.pic"})
            ASSERT_TRUE(std::ofstream(f).good()) << f;
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        auto enter = Do([](GtkFileChooser* c) { PressKey(c, GDK_KEY_Return); });
        auto type = [](const std::string& text) { return Do([text](GtkFileChooser* c) { TypeLocation(c, text); }); };
        auto name = [](const std::string& text) {
            return Do([text](GtkFileChooser* c) { gtk_file_chooser_set_current_name(c, text.c_str()); });
        };
        struct {
            int flags;
            const char* proposed;
            std::vector<ChooserStep> steps;
            std::string taken, shown;  // shown: the text GTK records for a save
        } cases[] = {
            {FD_OPEN, nullptr, {type("plain.bmp"), enter}, plain, ""},
            {FD_OPEN | FD_MULTIPLE, nullptr, {type(DisplayName(latin)), enter}, latin, ""},
            {FD_FOLDER, nullptr, {Answering({folder}), enter}, folder, ""},
            // A text that stands for two files takes neither; the proposal
            // kept, and a file picked by the text GTK shows.  GTK records a
            // save before the program does (a mapped one): the entries come
            // in that order.
            {FD_SAVE, "new.pic", {ReadyToSave, name(DisplayName(alike)), Answering({w + DisplayName(alike)}), Do(ClickOpen)},
             "", w + DisplayName(alike)},
            {FD_SAVE, "Stra\xdf" "e 7.pic", {ReadyToSave, Answering({w + "Stra" + r + "e 7.pic"}), Do(ClickOpen)},
             w + "Stra\xdf" "e 7.pic", w + "Stra" + r + "e 7.pic"},
            {FD_SAVE, "new.pic", {ReadyToSave, name(DisplayName(old)), Answering({w + DisplayName(old)}), Do(ClickOpen)},
             old, w + DisplayName(old)},
        };
        ScriptMessageBox(MSG_ERROR, (w + DisplayName(alike)).c_str(), nullptr, ANSWER_OK);
        SetStrictScripting(false);
        for (auto& c : cases) {
            FileDialogRequest request;
            request.title = "Recent";
            request.initialFolder = c.flags == FD_FOLDER ? folder.c_str() : workFolder.c_str();
            request.defaultName = c.proposed;
            request.flags = c.flags;
            FileDialogAnswer answer;
            EXPECT_TRUE(TakeSteps(c.steps, [&] { ShowFileDialog(request, answer); }, 20000)) << c.taken;
            EXPECT_EQ(c.taken.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.taken}, answer.paths)
                << c.taken;
        }
        SetStrictScripting(true);
        // GTK adds an entry once it has learnt the file's kind, later in the
        // main loop: every entry has come, and no shown text stays.
        GtkRecentManager* recent = gtk_recent_manager_get_default();
        auto settled = [&] {
            for (const auto& c : cases) {
                if (!c.taken.empty() && !gtk_recent_manager_has_item(recent, Uri(c.taken).c_str()))
                    return false;
                if (!c.shown.empty() && gtk_recent_manager_has_item(recent, Uri(c.shown).c_str()))
                    return false;
            }
            return true;
        };
        PumpUntil(settled, 20000);
        for (const auto& c : cases) {
            if (!c.taken.empty()) {
                EXPECT_TRUE(gtk_recent_manager_has_item(recent, Uri(c.taken).c_str())) << Uri(c.taken);
            }
            if (!c.shown.empty()) {
                EXPECT_FALSE(gtk_recent_manager_has_item(recent, Uri(c.shown).c_str())) << Uri(c.shown);
            }
        }
    });
}
