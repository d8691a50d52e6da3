/*
 * Drives GUI tests of the program, one test per process. SetUp registers the program's window
 * types, starts the wx toolkit with the program's app object and runs its OnInit; Run queues the
 * test body into that app's event loop and returns when the body ends the loop; TearDown checks
 * that every scripted answer was used, shuts the toolkit down and deletes the two temporary
 * folders. The GLib log handlers append criticals and warnings to one shared list, which
 * ToolkitLogCount reads from the index it was made at. The helpers send commands through the menu
 * bar or tool bar, pump events until a condition holds, and measure GTK widgets against what they
 * need; main runs each selected test in a child process unless one test or a listing is asked for.
 */
#include "harness/guitest.h"
#include "harness/display.h"

#include "app/app.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/protocol.h"
#include "app/slideshow.h"

#include "base/seams.h"
#include "dialogs/registerdialogs.h"
#include "imaging/databitmap.h"
#include "oned/openers.h"
#include "poolwindow/poolwindow.h"

#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/mdi.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Kept at file scope so that they outlive SetUp: the pointers given to the app and to wxEntryStart
// point into these strings.
std::vector<std::string> theArgStrings;
// Pointers into the buffers of theArgStrings, ending in nullptr as argv does; they must be rebuilt
// whenever theArgStrings is reassigned, since that drops the old buffers.
std::vector<char*> theArgs;

void OnSeamFailure(const std::string& what)
{
    // A non-fatal failure: the test goes on, so later checks still report.
    ADD_FAILURE() << what;
}

void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg)
{
    ADD_FAILURE() << "toolkit assertion at " << file << ":" << line << " in " << func << ": "
                  << cond << " " << msg;
}

// A critical of the toolkit (GTK, GDK, GLib, GObject) is a fault of the
// program's window code: one logged during a test fails it, with its text
// in the failure.  Other messages are printed as before; warnings do not
// fail a test.  (Criticals that GTK logs past this handler are printed by
// GLib, and that line fails the test: tests/CMakeLists.txt.)
GLogFunc thePreviousLogHandler = nullptr;

// Every critical and warning logged in this process, in order, for
// ToolkitLogCount; the toolkit may log from its worker threads.
struct LoggedMessage {
    bool critical;
    std::string text;
};
std::mutex theLogLock;
std::vector<LoggedMessage> theLogged;

void Record(const gchar* domain, GLogLevelFlags level, const gchar* message)
{
    // ERROR counts as critical; WARNING is the only other level kept.
    bool critical = level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR);
    // Info, message and debug levels are dropped here, so they never reach ToolkitLogCount.
    if (!critical && !(level & G_LOG_LEVEL_WARNING))
        return;
    std::lock_guard<std::mutex> hold(theLogLock);
    // A null domain or message becomes empty, so a message without a domain is stored as ": text".
    theLogged.push_back({critical, std::string(domain ? domain : "") + ": " + (message ? message : "")});
}

void OnToolkitLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    Record(domain, level, message);
    // A critical fails the test and is not handed on, so the previous handler never prints it.
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        ADD_FAILURE() << "toolkit critical: " << (domain ? domain : "") << ": " << message;
        return;
    }
    // Set in SetUp before this handler is installed, so it is never null while installed.
    thePreviousLogHandler(domain, level, message, nullptr);
}

// The structured log's writer: counts and prints.  GLib's default handler
// passes what reached the handlers above on to it, marked as such: that
// is counted there already.
GLogWriterOutput OnToolkitLogFields(GLogLevelFlags level, const GLogField* fields, gsize count,
                                    gpointer)
{
    std::string domain, message;
    bool counted = false;
    for (gsize i = 0; i < count; ++i) {
        const GLogField& f = fields[i];
        const char* value = static_cast<const char*>(f.value);
        if (!value)
            continue;
        // A negative length marks a nul-terminated value; otherwise the value is exactly length
        // bytes.
        std::string text = f.length < 0 ? std::string(value) : std::string(value, size_t(f.length));
        // GLIB_OLD_LOG_API marks a message that reached OnToolkitLog first and was recorded there;
        // skipping it keeps each message counted once.
        if (strcmp(f.key, "GLIB_OLD_LOG_API") == 0)
            counted = true;
        else if (strcmp(f.key, "GLIB_DOMAIN") == 0)
            domain = text;
        else if (strcmp(f.key, "MESSAGE") == 0)
            message = text;
    }
    if (!counted)
        Record(domain.c_str(), level, message.c_str());
    // Every message is still printed by GLib's default writer.
    return g_log_writer_default(level, fields, count, nullptr);
}

std::string MakeTempFolder(const char* stem)
{
    // mkdtemp replaces the trailing six X's in place, so it needs a writable, nul-terminated copy.
    std::string pattern = std::string("/tmp/") + stem + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // An empty string means the folder could not be made.
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // FTW_DEPTH hands a folder over after its contents, so remove finds it empty; a nonzero return
    // stops the walk.
    return remove(path);
}

} // namespace

void GuiTest::SetUp()
{
    // Seams are reset before the failure handler is set, so no earlier test's state carries over.
    ResetSeams();
    SetSeamFailureHandler(OnSeamFailure);
    SetStrictScripting(true);
    programFolder = MakeTempFolder("fenk-prog-");
    workFolder = MakeTempFolder("fenk-work-");
    ASSERT_FALSE(programFolder.empty());
    ASSERT_EQ(0, chdir(workFolder.c_str()));
    // Both overrides are set before BeforeStart, the window registrations and the toolkit start,
    // so all of them see the temporary folder and the display size.
    SetProgramFolderOverride(programFolder.c_str());
    SetDisplaySizeOverride(DisplayWidth(), DisplayHeight());
    BeforeStart();

    // As the program does before its toolkit starts.
    RegisterImagingWindows();
    RegisterOneDWindows();
    RegisterPoolWindows();
    RegisterParameterDialogs();
    RegisterSlideShows();

    // The command line is rebuilt for each test: the program name first, then the words
    // CommandLineWords gives.
    theArgStrings = {"fenk"};
    for (const std::string& w : CommandLineWords())
        theArgStrings.push_back(w);
    theArgs.clear();
    for (std::string& s : theArgStrings)
        theArgs.push_back(&s[0]);
    theArgs.push_back(nullptr);
    // argc counts the words only, not the trailing nullptr.
    int argc = int(theArgStrings.size());

    // A loaded machine's X server can be slow to take a new client: wait for
    // it rather than fail the test on the toolkit's first try.
    ASSERT_TRUE(WaitForDisplay()) << "no X display reachable";
    wxSetAssertHandler(OnAssert);
    // The default handler it replaces is kept for OnToolkitLog and put back in TearDown.
    thePreviousLogHandler = g_log_set_default_handler(OnToolkitLog, nullptr);
    // GLib takes one writer in a process's life.
    static bool writerSet = false;
    // Static, so it holds across every SetUp in this process.
    if (!writerSet)
        g_log_set_writer_func(OnToolkitLogFields, nullptr, nullptr);
    writerSet = true;
    // Under heavy load the toolkit's first connection can still fail; a
    // failed start leaves nothing behind, so it is simply tried again.
    bool started = false;
    // At most three attempts, with half a second between them.
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) {
            fprintf(stderr, "toolkit start failed, trying again\n");
            usleep(500 * 1000);
        }
        // Toolkit messages go to stderr: a box of logged errors would wait
        // for a click that no test gives.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        // Each attempt makes a fresh app instance.
        wxApp::SetInstance(new ThisApp(argc, theArgs.data()));
        // A copy, since wxEntryStart takes argc by reference; argc stays whole for a later
        // attempt.
        int n = argc;
        started = wxEntryStart(n, theArgs.data());
    }
    ASSERT_TRUE(started);
    // Set once more after the start, so whatever log target is in place then is replaced by
    // stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The app's OnInit runs here; its failure ends the test before any body runs.
    ASSERT_TRUE(wxTheApp->CallOnInit());
}

void GuiTest::Run(const std::function<void()>& body)
{
    // The queued call may outlive this function when the loop ends before
    // it runs: it owns its body and does nothing once the run is over.
    struct Call {
        std::function<void()> body;
        bool ran = false;
        bool over = false;
    };
    // Shared between this function and the queued lambda, so the Call stays alive for whichever
    // finishes last.
    auto call = std::make_shared<Call>();
    call->body = body;
    wxTheApp->CallAfter([call] {
        if (call->over)
            return;
        call->ran = true;
        call->body();
        // Ending the loop after the body is what makes OnRun below return.
        wxTheApp->ExitMainLoop();
    });
    // Blocks in the event loop until ExitMainLoop.
    wxTheApp->OnRun();
    // A queued call that runs after this point returns at once.
    call->over = true;
    if (!call->ran)
        ADD_FAILURE() << "the test body never ran: the event loop ended before it";
}

void GuiTest::TearDown()
{
    // Non-fatal, so each kind of leftover is reported before the script is cleared.
    EXPECT_EQ(0u, PendingScriptedBoxes()) << "scripted answers left unused";
    EXPECT_EQ(0u, PendingScriptedDialogs()) << "scripted dialogs left unused";
    EXPECT_EQ(0u, PendingScriptedCanvasDialogs()) << "scripted canvas dialogs left unused";
    EXPECT_EQ(0u, PendingScriptedFileDialogs()) << "scripted file dialogs left unused";
    ClearDialogScript();
    SetStrictScripting(false);
    // The main frame, destroyed here at the latest, writes fenk.ini into the
    // program folder: the overrides stay until it is gone.
    if (wxTheApp) {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    // The handler is put back only if one was saved, then forgotten so a later TearDown does not
    // put it back again.
    if (thePreviousLogHandler)
        g_log_set_default_handler(thePreviousLogHandler, nullptr);
    thePreviousLogHandler = nullptr;
    ResetSeams();
    // FTW_PHYS removes links themselves instead of what they point to; at most 8 descriptors are
    // held open during the walk.
    nftw(programFolder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    nftw(workFolder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

namespace {

// The item of id in menu or its submenus; reachable when it and every
// menu on the way to it are enabled.
wxMenuItem* FindMenuItem(wxMenu* menu, int id, bool pathEnabled, bool* reachable)
{
    // Depth first: a submenu is searched entirely before the items after it.
    for (wxMenuItemList::compatibility_iterator node = menu->GetMenuItems().GetFirst(); node;
         node = node->GetNext()) {
        wxMenuItem* item = node->GetData();
        if (wxMenu* sub = item->GetSubMenu()) {
            // An item with a submenu is not matched by its own id; only its children are.
            if (wxMenuItem* found = FindMenuItem(sub, id, pathEnabled && item->IsEnabled(),
                                                 reachable))
                return found;
        } else if (item->GetId() == id) {
            *reachable = pathEnabled && item->IsEnabled();
            return item;
        }
    }
    return nullptr;
}

wxMenuItem* FindMenuItem(wxMenuBar* bar, int id, bool* reachable)
{
    // A null bar finds nothing and leaves *reachable as it was; each top menu's enabled state
    // starts its path.
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
        if (wxMenuItem* item = FindMenuItem(bar->GetMenu(i), id, bar->IsEnabledTop(i), reachable))
            return item;
    return nullptr;
}

// Gathers the ids of every item that a user could choose: not a separator, enabled, and under
// enabled menus all the way up.
void CollectReachable(wxMenu* menu, bool pathEnabled, std::set<int>& ids)
{
    for (wxMenuItemList::compatibility_iterator node = menu->GetMenuItems().GetFirst(); node;
         node = node->GetNext()) {
        wxMenuItem* item = node->GetData();
        if (wxMenu* sub = item->GetSubMenu())
            CollectReachable(sub, pathEnabled && item->IsEnabled(), ids);
        else if (!item->IsSeparator() && pathEnabled && item->IsEnabled())
            ids.insert(item->GetId());
    }
}

} // namespace

std::vector<int> SendableCommands()
{
    // A set, so an id that is both a menu item and a tool appears once, and the result comes out
    // in ascending order.
    std::set<int> ids;
    MainFrame* frame = TopMainFrame();
    if (!frame)
        return {};
    if (wxMenuBar* bar = frame->GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            CollectReachable(bar->GetMenu(i), bar->IsEnabledTop(i), ids);
    wxToolBar* tools = frame->GetToolBar();
    // A hidden tool bar contributes nothing, and among its tools only enabled buttons count.
    for (size_t i = 0; tools && tools->IsShown() && i < tools->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = tools->GetToolByPos(int(i));
        if (tool && tool->IsButton() && tool->IsEnabled())
            ids.insert(tool->GetId());
    }
    return std::vector<int>(ids.begin(), ids.end());
}

bool SendCommand(int id)
{
    MainFrame* frame = TopMainFrame();
    if (!frame) {
        ADD_FAILURE() << "command " << id << " sent without a main frame";
        return false;
    }
    bool itemReachable = false;
    wxMenuItem* item = FindMenuItem(frame->GetMenuBar(), id, &itemReachable);
    wxToolBar* tools = frame->GetToolBar();
    wxToolBarToolBase* tool = tools ? tools->FindById(id) : nullptr;

    // The menu item is preferred: a tool with the same id is used only when the item is missing or
    // unreachable.
    if (item && itemReachable) {
        // A checkable item is flipped before the event is sent, so its handler sees the new state;
        // the event carries that state, or -1 for a plain item.
        if (item->IsCheckable())
            item->Check(!item->IsChecked());
        item->GetMenu()->SendEvent(id, item->IsCheckable() ? int(item->IsChecked()) : -1);
        return true;
    }
    if (tool && tool->IsEnabled() && tools->IsShown()) {
        // A toggle tool is flipped first and OnLeftClick is given its new state, as a click would.
        if (tool->CanBeToggled())
            tools->ToggleTool(id, !tool->IsToggled());
        // As the toolkit does: a refused click turns a toggle tool back.
        if (!tools->OnLeftClick(id, tool->IsToggled()) && tool->CanBeToggled())
            tools->ToggleTool(id, !tool->IsToggled());
        return true;
    }
    // Neither found is reported apart from found but disabled or unreachable.
    if (!item && !tool) {
        ADD_FAILURE() << "command " << id << " is missing from the menu bar and the tool bar";
    } else {
        // Names the menu item by its label when there is one, otherwise just the tool.
        std::string where = item ? "menu item \"" +
                                       std::string(item->GetItemLabelText().utf8_str().data()) +
                                       "\""
                                 : std::string("tool");
        ADD_FAILURE() << "command " << id << " is disabled (" << where
                      << (item && tool ? " and its tool" : "") << ")";
    }
    return false;
}

bool ActivateFrame(wxMDIChildFrame* frame)
{
    frame->Activate();
    // Waits up to a second for the app to record this frame as the active one.
    bool active = PumpUntil([frame] { return theApp().theActiveFrame == frame; }, 1000);
    EXPECT_TRUE(active) << "the frame did not come to the front";
    return active;
}

// Marks where this count starts; only messages logged after it are counted.
ToolkitLogCount::ToolkitLogCount()
{
    std::lock_guard<std::mutex> hold(theLogLock);
    first = theLogged.size();
}

int ToolkitLogCount::Criticals() const
{
    std::lock_guard<std::mutex> hold(theLogLock);
    // Nothing in this code ever removes from theLogged, so first stays a valid index into it.
    return int(std::count_if(theLogged.begin() + long(first), theLogged.end(),
                             [](const LoggedMessage& m) { return m.critical; }));
}

int ToolkitLogCount::Warnings() const
{
    std::lock_guard<std::mutex> hold(theLogLock);
    return int(std::count_if(theLogged.begin() + long(first), theLogged.end(),
                             [](const LoggedMessage& m) { return !m.critical; }));
}

std::string ToolkitLogCount::Messages() const
{
    std::lock_guard<std::mutex> hold(theLogLock);
    std::string text;
    // Criticals and warnings together, in the order logged, each on a line of its own.
    for (size_t i = first; i < theLogged.size(); ++i)
        text += theLogged[i].text + "\n";
    return text;
}

std::string ProtocolText()
{
    // Empty when there is no protocol text control.
    if (!theProtocolText)
        return std::string();
    return std::string(theProtocolText->GetValue().utf8_str().data());
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    // A deadline on the local clock; ms of 0 or less gives no pumping at all.
    wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done() && wxGetLocalTimeMillis() < end) {
        // Yield(true) does nothing rather than complain when a yield is already under way.
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    // Checked once more, so a condition that turned true during the last pass still counts.
    return done();
}

void Pump(int ms)
{
    // A condition that never holds makes this pump for the full ms.
    PumpUntil([] { return false; }, ms);
}

std::string FileContents(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

::testing::AssertionResult HoldsItsSizer(const wxWindow& window)
{
    std::string name(window.GetLabel().utf8_str().data());
    wxSizer* sizer = window.GetSizer();
    if (!sizer)
        return ::testing::AssertionFailure() << "\"" << name << "\" has no sizer";
    // Fails when either dimension is short: a 300 x 200 client with a 320 x 180 minimum fails on
    // its width.
    wxSize need = sizer->GetMinSize();
    wxSize has = window.GetClientSize();
    if (has.GetWidth() < need.GetWidth() || has.GetHeight() < need.GetHeight())
        return ::testing::AssertionFailure()
               << "\"" << name << "\" shows " << has.GetWidth() << " x " << has.GetHeight()
               << " of the " << need.GetWidth() << " x " << need.GetHeight() << " it needs";
    return ::testing::AssertionSuccess();
}

ListCursorWatch::ListCursorWatch(wxListBox& list, int line)
{
    GtkTreeView* tree = list.m_treeview;
    GtkTreePath* path = gtk_tree_path_new_from_indices(line, -1);
    // The cursor is set before the handler is connected, so this move is not counted in moves.
    gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
    gtk_tree_path_free(path);
    view = tree;
    // GLib sets view to null if the tree view is destroyed first; Scrolled, Scroll and the
    // destructor then do nothing.
    g_object_add_weak_pointer(G_OBJECT(tree), &view);
    handler = g_signal_connect(tree, "cursor-changed", G_CALLBACK(Moved), this);
}

ListCursorWatch::~ListCursorWatch()
{
    // A destroyed view took its signal handler and weak pointer with it, so nothing is left to
    // undo.
    if (!view)
        return;
    g_signal_handler_disconnect(view, handler);
    g_object_remove_weak_pointer(G_OBJECT(view), &view);
}

double ListCursorWatch::Scrolled() const
{
    // 0.0 when the view is gone or has no vertical adjustment.
    GtkAdjustment* scroll = view ? gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view)) : nullptr;
    return scroll ? gtk_adjustment_get_value(scroll) : 0.0;
}

void ListCursorWatch::Scroll(double pixels)
{
    GtkAdjustment* scroll = view ? gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view)) : nullptr;
    if (scroll)
        gtk_adjustment_set_value(scroll, pixels);
}

void ListCursorWatch::Moved(void*, ListCursorWatch* watch)
{
    ++watch->moves;
}

void ExpectASortedListShowsItsTop(wxListBox& list, int sortId)
{
    const int last = int(list.GetCount()) - 1;
    struct Case {
        int clicked;
        double scrolled;
    };
    // Three cases: the first line with a small scroll, the first line scrolled far down, the last
    // line with a small scroll; each expects the sort to bring the list back to its top.
    for (const Case& c : {Case{0, 7}, Case{0, 2000}, Case{last, 19}}) {
        SCOPED_TRACE(std::to_string(c.clicked) + " scrolled " + std::to_string(c.scrolled));
        // A new watch per case moves the cursor to that case's line; it is released at the end of
        // the case.
        ListCursorWatch clicked(list, c.clicked);
        Pump(100);
        clicked.Scroll(c.scrolled);
        Pump(100);
        // The scroll must have taken exactly, or this returns from the function and skips the
        // cases still to come.
        ASSERT_EQ(c.scrolled, clicked.Scrolled());
        ASSERT_TRUE(SendCommand(sortId));
        Pump(100);
        EXPECT_EQ(0.0, clicked.Scrolled());
        EXPECT_EQ(0, list.GetTopItem());
    }
}

int CursorMovesWhileClosing(wxListBox& list, int id)
{
    // Focused, as a click leaves the list.
    list.SetFocus();
    Pump(100);
    ListCursorWatch clicked(list, 0);
    Pump(100);
    // -1 tells a command that could not be sent apart from a count of cursor moves.
    if (!SendCommand(id))
        return -1;
    // Counts only moves made while SendCommand ran; the watch is released on return.
    return clicked.Moves();
}

::testing::AssertionResult ShowsEveryLineWhole(wxListBox& list)
{
    GtkTreeView* view = list.m_treeview;
    // Without fixed height mode each row may be measured to a height of its own, so the cell sizes
    // checked below would not show a shared row height.
    if (!gtk_tree_view_get_fixed_height_mode(view))
        return ::testing::AssertionFailure() << "the toolkit measures every row for a height of its own";
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GList* columns = gtk_tree_view_get_columns(view);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (unsigned line = 0; line < list.GetCount() && result; ++line) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(int(line), -1);
        GtkTreeIter iter;
        gtk_tree_model_get_iter(model, &iter, path);
        for (GList* c = columns; c && result; c = c->next) {
            auto* column = GTK_TREE_VIEW_COLUMN(c->data);
            GdkRectangle cell;
            gtk_tree_view_get_cell_area(view, path, column, &cell);
            // Loads this line's data into the column's renderers, so they measure this line's text
            // and not the last one set.
            gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
            GList* renderers = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
            for (GList* r = renderers; r && result; r = r->next) {
                auto* renderer = GTK_CELL_RENDERER(r->data);
                int width = 0, height = 0;
                gtk_cell_renderer_get_preferred_width(renderer, GTK_WIDGET(view), nullptr, &width);
                // The height asked for is the height at the renderer's own preferred width,
                // compared to the cell the view gave.
                gtk_cell_renderer_get_preferred_height_for_width(renderer, GTK_WIDGET(view), width,
                                                                 nullptr, &height);
                if (width > cell.width || height > cell.height)
                    result = ::testing::AssertionFailure()
                             << "line " << line << " \"" << list.GetString(line).utf8_str().data()
                             << "\" needs " << width << " x " << height << " pixels in a cell of "
                             << cell.width << " x " << cell.height;
            }
            g_list_free(renderers);
        }
        gtk_tree_path_free(path);
    }
    g_list_free(columns);
    return result;
}

::testing::AssertionResult ShowsItsWholeText(wxTextCtrl& field)
{
    const std::string text(field.GetValue().utf8_str().data());
    GtkWidget* entry = static_cast<GtkWidget*>(field.GetHandle());
    // Only a one-line GtkEntry is measured; a multi-line field fails here.
    if (!GTK_IS_ENTRY(entry))
        return ::testing::AssertionFailure() << "\"" << text << "\" is in no one-line field";
    const wxSize laidOut = field.GetSize();
    // GTK must have given the entry the width that wx laid out, or the text area below would be
    // judged on a stale allocation.
    if (gtk_widget_get_allocated_width(entry) != laidOut.GetWidth())
        return ::testing::AssertionFailure()
               << "the field of \"" << text << "\" is allocated "
               << gtk_widget_get_allocated_width(entry) << " pixels of its " << laidOut.GetWidth();
    GdkRectangle area;
    gtk_entry_get_text_area(GTK_ENTRY(entry), &area);
    int drawn = 0;
    pango_layout_get_pixel_size(gtk_entry_get_layout(GTK_ENTRY(entry)), &drawn, nullptr);
    // The larger of wx's measure and the width Pango laid out, so the text fails if either says it
    // does not fit.
    const int extent = std::max(field.GetTextExtent(field.GetValue()).GetWidth(), drawn);
    if (area.width < extent)
        return ::testing::AssertionFailure() << "\"" << text << "\" is " << extent
                                             << " pixels wide in a text area of " << area.width;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HoldsItsContent(const wxWindow& button)
{
    const std::string label(button.GetLabel().utf8_str().data());
    GtkWidget* widget = static_cast<GtkWidget*>(button.GetHandle());
    if (!GTK_IS_BUTTON(widget))
        return ::testing::AssertionFailure() << "\"" << label << "\" is no button";
    GtkRequisition needs;
    // The first size filled is the widget's minimum, not its natural size.
    gtk_widget_get_preferred_size(widget, &needs, nullptr);
    GtkAllocation has;
    gtk_widget_get_allocation(widget, &has);
    if (has.width < needs.width || has.height < needs.height)
        return ::testing::AssertionFailure()
               << "button \"" << label << "\" is allocated " << has.width << " x " << has.height
               << " of the " << needs.width << " x " << needs.height << " it needs";
    return ::testing::AssertionSuccess();
}

// An exclusive flock on one shared file makes tests in separate processes take the clipboard one
// at a time; the constructor blocks until the lock is free.
ClipboardLock::ClipboardLock() : fd(open("/tmp/fenk-tests-clipboard.lock", O_RDWR | O_CREAT, 0666))
{
    if (fd < 0 || flock(fd, LOCK_EX) != 0)
        ADD_FAILURE() << "the clipboard lock could not be taken";
}

ClipboardLock::~ClipboardLock()
{
    if (fd >= 0)
        close(fd);  // releases the lock
}

void Screenshot(const std::string& path)
{
    const char* display = getenv("DISPLAY");
    if (!display)
        return;
    // Captures the whole root window with ImageMagick's import; the path is quoted, so it must
    // hold no single quote.
    std::string cmd = "import -display " + std::string(display) + " -window root '" + path +
                      "' 2>/dev/null";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "screenshot failed: %s\n", path.c_str());
}

std::string AwaitScreen(wxWindow* frame, wxWindow* canvas, int width, int height,
                        const std::string& shot,
                        const std::function<bool(int x, int y, int red, int green, int blue)>& shows)
{
    // Stays "no screenshot" until a screenshot loads; after that it holds the last mismatch, or
    // empty once every pixel matches.
    std::string mismatch = "no screenshot";
    for (int attempt = 0; attempt < 10; ++attempt) {
        frame->Raise();
        // The first attempt waits longer, for the window to be drawn at all.
        Pump(attempt == 0 ? 500 : 200);
        // An old file is removed first, so a failed screenshot leaves nothing stale to load.
        remove(shot.c_str());
        Screenshot(shot);
        wxImage screen;
        if (!screen.LoadFile(shot, wxBITMAP_TYPE_PNG))
            continue;
        // Canvas coordinates are turned into screen coordinates; e.g. a canvas at 40,60 compares
        // its pixel 3,5 with the screen's 43,65.
        wxPoint origin = canvas->GetScreenPosition();
        mismatch.clear();
        for (int y = 0; y < height && mismatch.empty(); ++y)
            for (int x = 0; x < width && mismatch.empty(); ++x) {
                int sx = origin.x + x, sy = origin.y + y;
                if (!shows(x, y, screen.GetRed(sx, sy), screen.GetGreen(sx, sy), screen.GetBlue(sx, sy)))
                    mismatch = "pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        if (mismatch.empty())
            break;
    }
    return mismatch;
}

// Each test runs in a process of its own: the toolkit starts once per
// process.  Listing needs no display.
static bool SelectsOneTest(int argc, char** argv)
{
    // Only the first filter argument is looked at.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strncmp(a, "--gtest_filter=", 15) == 0) {
            const char* f = a + 15;
            // One test only when the filter holds no wildcard, list separator or negative part:
            // "Menu.Opens" selects one, "Menu.*" does not.
            return !strpbrk(f, "*?:-");
        }
    }
    return false;
}

static std::string FilterArg(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], "--gtest_filter=", 15) == 0)
            return argv[i];
    return std::string();
}

static int RunEachInOwnProcess(int argc, char** argv)
{
    std::string self = argv[0];
    // The filter is passed through, so the child lists only the tests it selects.
    std::string list = "'" + self + "' --gtest_list_tests " + FilterArg(argc, argv);
    FILE* p = popen(list.c_str(), "r");
    if (!p)
        return 1;
    std::vector<std::string> names;
    char line[1024];
    std::string suite;
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (s.empty())
            continue;
        // In Google Test's listing a suite name starts at the line's start and ends in a dot, its
        // tests follow indented two spaces, and anything from a space or # on is a remark.
        if (s[0] != ' ') {
            suite = s.substr(0, s.find_first_of(" #"));
        } else {
            std::string name = s.substr(2);
            name = name.substr(0, name.find_first_of(" #"));
            // The suite keeps its dot, so "Menu." and "  Opens" give "Menu.Opens".
            names.push_back(suite + name);
        }
    }
    pclose(p);
    int failed = 0;
    for (const std::string& n : names) {
        // Each child gets one exact name as its filter, so SelectsOneTest holds there and the
        // child runs that test itself.
        std::string cmd = "'" + self + "' '--gtest_filter=" + n + "'";
        int rc = system(cmd.c_str());
        if (rc != 0) {
            ++failed;
            fprintf(stderr, "FAILED: %s\n", n.c_str());
        }
    }
    printf("%d passed, %d failed\n", int(names.size()) - failed, failed);
    // Nonzero when any child failed.
    return failed ? 1 : 0;
}

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    // A listing or a single named test runs here directly; anything else is split up, one child
    // process per test.
    if (!listing && !SelectsOneTest(argc, argv))
        return RunEachInOwnProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
