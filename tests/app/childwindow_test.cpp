// Data windows: naming, the save roads, the close protocol and Exit.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/childwindow.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/protocol.h"

#include "base/seams.h"
#include "base/shell.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Offers Save and Save As when its window can be saved, as the frame of
// every data window does.
class TestFrame : public ChildFrame {
public:
    explicit TestFrame(ChildWindow* w) : ChildFrame(w, wxDEFAULT_FRAME_STYLE, 0, 0, 200, 150, "") {}
    void OnActivate(bool active) override
    {
        ChildFrame::OnActivate(active);
        if (active && menuBar && window && window->CanSave()) {
            menuBar->EnableItems(M_FILE_SAVE);
            menuBar->EnableItems(M_FILE_SAVE_AS);
        }
    }
};

class TestWindow : public ChildWindow {
public:
    TestWindow(ChildWindow* parent, const char* name, const char* kind = "Test:  ")
        : ChildWindow(parent), kind(kind)
    {
        frame = new TestFrame(this);
        SetName(name, false);
    }
    int SaveFile(FILE* file, const char* name) override
    {
        ++saves;
        if (result == 0)
            return 0;
        if (!content.empty())
            fwrite(content.data(), 1, content.size(), file);
        SetName(name, false);
        return result;
    }
    void SetName(const char* name, bool replaceExtension) override
    {
        titlePrefix = kind;
        defaultExtension = ".tst";
        ChildWindow::SetName(name, replaceExtension);
    }
    bool CanSave() override { return savable; }

    const char* kind;
    std::string content = "data";
    int result = 2;
    int saves = 0;
    bool savable = true;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Title(ChildWindow* w)
{
    return std::string(w->DisplayedTitle().utf8_str().data());
}

// The label on the frame's tab; null when the frame has none.
GtkLabel* TabLabel(ChildFrame* frame)
{
    GtkWidget* page = frame->GetHandle();
    GtkWidget* notebook = page ? gtk_widget_get_parent(page) : nullptr;
    if (!notebook || !GTK_IS_NOTEBOOK(notebook))
        return nullptr;
    GtkWidget* label = gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), page);
    return label && GTK_IS_LABEL(label) ? GTK_LABEL(label) : nullptr;
}

// The text of the frame's tab and the number of lines that the tab's label
// lays it out in.
std::pair<std::string, int> Tab(ChildFrame* frame)
{
    GtkLabel* label = TabLabel(frame);
    if (!label)
        return {"(no label)", 0};
    return {gtk_label_get_text(label), pango_layout_get_line_count(gtk_label_get_layout(label))};
}

// The width in pixels of the frame's tab text as its label lays it out.
int TabWidth(ChildFrame* frame)
{
    GtkLabel* label = TabLabel(frame);
    if (!label)
        return -1;
    int width = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(label), &width, nullptr);
    return width;
}

// The tooltip of the frame's tab.
std::string TabTooltip(ChildFrame* frame)
{
    GtkLabel* label = TabLabel(frame);
    gchar* text = label ? gtk_widget_get_tooltip_text(GTK_WIDGET(label)) : nullptr;
    std::string tooltip = text ? text : "(none)";
    g_free(text);
    return tooltip;
}

// The main frame's width on the screen: its window's frame as the X server
// has it, the window manager's border included, as wx counts it too.  wx's
// own record changes at SetSize already, before the window manager has
// answered (which keeps a maximized window as it is).
int ScreenWidth(wxWindow* top)
{
    GdkWindow* window = gtk_widget_get_window(top->GetHandle());
    if (!window)
        return -1;
    GdkRectangle frame;
    gdk_window_get_frame_extents(window, &frame);
    return frame.width;
}

// Whether GTK has laid the main frame out at the size that its window has
// on the X server (asked there, not taken from GTK's own record).
bool LaidOutAsOnTheScreen(wxWindow* top)
{
    GtkWidget* widget = top->GetHandle();
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window)
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_geometry(window, &x, &y, &width, &height);
    return gtk_widget_get_allocated_width(widget) == width &&
           gtk_widget_get_allocated_height(widget) == height;
}

// Whether a window manager keeps the maximized state of windows: without
// one the state that the program asks for at start stays a wish, and the
// size of the window is the program's to set.
bool WindowManagerMaximizes()
{
    GdkScreen* screen = gdk_screen_get_default();
    return screen && GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(
               screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// Gives the main frame width on the screen, out of the maximized state in
// which the program starts it (a window manager keeps a maximized window's
// size), and waits until the X server, GTK's layout and wx agree.  The
// window manager's answers to the return from that state (the size it
// restores, the border that wx learns of only then) may still come after
// the width was asked for: it is asked for again while wx's record differs.
bool SetMainWidth(int width)
{
    MainFrame* top = TopMainFrame();
    top->Maximize(false);
    if (WindowManagerMaximizes() && !PumpUntil([top] { return !top->IsMaximized(); }))
        return false;
    top->SetSize(width, 700);
    return PumpUntil([top, width] {
        if (top->GetSize().GetWidth() != width)
            top->SetSize(width, 700);
        return ScreenWidth(top) == width && top->GetSize().GetWidth() == width &&
               LaidOutAsOnTheScreen(top);
    });
}

bool Gone(ChildFrame* f)
{
    return PumpUntil([f] { return !IsChildFrame(f); }, 2000);
}

} // namespace

using DataWindow = GuiTest;

TEST_F(DataWindow, NamingByFolderRelativeNameAndExtension)
{
    Run([&] {
        std::string work = theWorkingFolder.data;
        TestWindow* a = new TestWindow(nullptr, work.c_str());
        EXPECT_EQ(work + "/Noname0.tst", a->fileName.data);
        EXPECT_EQ("Test:  Noname0.tst", Title(a));
        EXPECT_EQ(0, a->saved);
        TestWindow* b = new TestWindow(nullptr, work.c_str());
        EXPECT_EQ(work + "/Noname1.tst", b->fileName.data);

        b->SetName("x.pha", false);
        EXPECT_EQ(work + "/x.pha", b->fileName.data);
        EXPECT_EQ("Test:  x.pha", Title(b));
        b->SetName("/elsewhere/run/a.dat", true);
        EXPECT_STREQ("/elsewhere/run/a.tst", b->fileName.data);
        b->saved = 1;
        b->SetName(nullptr, false);
        EXPECT_EQ("", Title(b));
        EXPECT_STREQ("/elsewhere/run/a.tst", b->fileName.data);
        EXPECT_EQ(0, b->saved);

        // A new working folder re-titles the window; its file stays.
        b->SetName((work + "/sub/c.tst").c_str(), false);
        theWorkingFolder = StrDupReserve((work + "/sub").c_str(), 0);
        // Rename is no menu command: the program sends it to every window
        // once the working folder has changed, so it goes to the frame.
        b->frame->OnMenuCommand(M_RENAME);
        EXPECT_EQ("Test:  c.tst", Title(b));
        EXPECT_EQ(work + "/sub/c.tst", b->fileName.data);
    });
}

// A line break in the file's name shows as the lists show it: the tab, and
// the box captions taken from the title, stay one line high.
TEST_F(DataWindow, ALineBreakInTheNameShowsMarkedOnTheTabsOneLine)
{
    Run([&] {
        const std::string mark = "\xE2\x86\xB5";
        const struct {
            const char* name;
            std::string title;
        } cases[] = {
            {"two\nlines.tst", "Test:  two" + mark + "lines.tst"},
            {"cr\rlf\r\n.tst", "Test:  cr" + mark + "lf" + mark + mark + ".tst"},
        };
        for (const auto& c : cases) {
            TestWindow* w = new TestWindow(nullptr, c.name);
            w->frame->Show(true);
            Pump();
            EXPECT_EQ(c.title, Title(w));
            EXPECT_EQ(std::make_pair(c.title, 1), Tab(w->frame));
            EXPECT_EQ(theWorkingFolder.data + std::string("/") + c.name, w->fileName.data);
        }
    });
}

// A tab shows its window's whole title while that takes at most half the
// main window's width; a longer one keeps its kind and its name's end, the
// folders gone first and then the middle of the name, and the tooltip holds
// the whole title.  The tabs follow the main window's width, and GTK lays
// the bar out without a word.
TEST_F(DataWindow, ATabShowsItsTitleWholeUnlessWiderThanHalfTheMainWindow)
{
    Run([&] {
        const std::string mark = "\xE2\x80\xA6";
        // 240 bytes of a Latin-1 name, each e acute shown as U+FFFD.
        const std::string latin1 = "run-" + std::string(228, '\xE9') + "-end.tst";
        const std::string shown = "run-" + [] {
            std::string s;
            for (int i = 0; i < 228; ++i)
                s += "\xEF\xBF\xBD";
            return s;
        }() + "-end.tst";
        const struct {
            const char* kind;
            std::string name;
            std::string title;
            std::string tab;  // "" for a name cut in its middle
        } cases[] = {
            {"Abel Reconstruction:  ", "../../../data/profile-fint-Abel-Reconstruction00.abr",
             "Abel Reconstruction:  ../../../data/profile-fint-Abel-Reconstruction00.abr",
             "Abel Reconstruction:  ../../../data/profile-fint-Abel-Reconstruction00.abr"},
            {"Abel Reconstruction:  ", "../../../data/profile-four-Abel-Reconstruction01.abr",
             "Abel Reconstruction:  ../../../data/profile-four-Abel-Reconstruction01.abr",
             "Abel Reconstruction:  ../../../data/profile-four-Abel-Reconstruction01.abr"},
            {"Test:  ", "../../" + std::string(150, 'f') + "/data/profile.dat",
             "Test:  ../../" + std::string(150, 'f') + "/data/profile.dat",
             "Test:  " + mark + "/data/profile.dat"},
            {"Test:  ", latin1, "Test:  " + shown, ""},
        };
        ToolkitLogCount log;
        for (int width : {1600, 1100}) {
            SCOPED_TRACE(width);
            ASSERT_TRUE(SetMainWidth(width)) << ScreenWidth(TopMainFrame());
            for (const auto& c : cases) {
                TestWindow* w = new TestWindow(nullptr, c.name.c_str(), c.kind);
                w->Show(true);
                Pump();
                EXPECT_EQ(c.title, Title(w));
                EXPECT_NE(std::string::npos, ProtocolText().find("Created \"" + c.title + "\""));
                EXPECT_EQ(c.title, TabTooltip(w->frame));
                const std::string tab = Tab(w->frame).first;
                EXPECT_LE(TabWidth(w->frame), width / 2) << tab;
                if (!c.tab.empty()) {
                    EXPECT_EQ(c.tab, tab);
                    continue;
                }
                EXPECT_EQ(0u, tab.find(c.kind + std::string("run-\xEF\xBF\xBD"))) << tab;
                EXPECT_EQ(tab.size() - 8, tab.rfind("-end.tst")) << tab;
                EXPECT_NE(std::string::npos, tab.find(mark)) << tab;
            }
        }
        // The tabs opened in the wider main window follow it as it narrows.
        EXPECT_TRUE(PumpUntil([] {
            for (ChildFrame* frame : ChildFrames())
                if (TabWidth(frame) > 1100 / 2)
                    return false;
            return true;
        }));
        for (ChildFrame* frame : ChildFrames())
            EXPECT_LE(TabWidth(frame), 1100 / 2) << Tab(frame).first;
        EXPECT_EQ(0, log.Criticals()) << log.Messages();
        EXPECT_EQ(0, log.Warnings()) << log.Messages();
    });
}

// What a tab shows when its title does not fit (here, by its number of
// characters): the folders go whole, from the outermost on, before the
// middle of the name; the mark never stands beside a '.', so that it never
// reads as more dots; only a kind too wide by itself is cut.
TEST(TabText, KeepsTheKindAndTheNamesEndAndCutsTheFoldersFirst)
{
    const std::string abel = "Abel Reconstruction:  ../../../data/profile-fint-Abel-Reconstruction00.abr";
    const std::string kind = "Abel Reconstruction:  ", mark = "\xE2\x80\xA6";
    const struct {
        std::string title;
        size_t characters;
        std::string tab;
    } cases[] = {
        {abel, 74, abel},
        {abel, 70, kind + mark + "/../data/profile-fint-Abel-Reconstruction00.abr"},
        {abel, 60, kind + mark + "/profile-fint-Abel" + mark + "construction00.abr"},
        {abel, 32, kind + mark + "/pr" + mark + "0.abr"},
        {abel, 12, "Abel " + mark + "00.abr"},
        {abel, 1, mark},
        {"Test:  scan..2026..run..dat", 20, "Test:  scan" + mark + "run..dat"},
    };
    for (const auto& c : cases) {
        auto fits = [&c](const wxString& t) { return t.length() <= c.characters; };
        EXPECT_EQ(c.tab, TabText(wxString::FromUTF8(c.title), fits).utf8_str().data())
            << c.characters;
    }
}

TEST_F(DataWindow, SaveReplacesTheFileAndEntersTheRecentList)
{
    Run([&] {
        std::string path = workFolder + "/kept.tst";
        WriteFile(path, "old contents");
        TestWindow* w = new TestWindow(nullptr, path.c_str());
        w->named = 1;
        w->content = "new contents";
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(M_FILE_SAVE));
        EXPECT_EQ("new contents", ReadFile(path));
        EXPECT_EQ(1, w->saved);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nTest:  kept.tst saved"));
        EXPECT_STREQ(path.c_str(), theMainWindow->menuBar->RecentFilePath(1951));
    });
}

TEST_F(DataWindow, AFailedSaveLeavesTheOldFileAndSaysSoOnce)
{
    Run([&] {
        std::string path = workFolder + "/precious.tst";
        WriteFile(path, "precious");
        TestWindow* w = new TestWindow(nullptr, path.c_str());
        w->named = 1;
        w->result = 0;
        ScriptMessageBox(MSG_ERROR, "Test:  precious.tst", "An Error Occurred While Saving the File!",
                         ANSWER_OK);
        EXPECT_FALSE(w->Save());
        EXPECT_EQ("precious", ReadFile(path));
        EXPECT_EQ(0, w->saved);
    });
}

TEST_F(DataWindow, AFileSizeLimitFailsTheSaveAndTheProgramGoesOn)
{
    // Nothing here touches SIGXFSZ: the program's own start-up decides
    // whether a write past the limit fails or ends the process.
    Run([&] {
        std::string path = workFolder + "/large.tst";
        WriteFile(path, "old contents");
        TestWindow* w = new TestWindow(nullptr, path.c_str());
        w->named = 1;
        w->content = std::string(64 * 1024, 'x');
        ASSERT_TRUE(ActivateFrame(w->frame));
        struct rlimit old;
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
        struct rlimit small = old;
        small.rlim_cur = 4000;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        ScriptMessageBox(MSG_ERROR, "Test:  large.tst", "An Error Occurred While Saving the File!",
                         ANSWER_OK);
        bool sent = SendCommand(M_FILE_SAVE);
        setrlimit(RLIMIT_FSIZE, &old);
        ASSERT_TRUE(sent);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ("old contents", ReadFile(path));
        EXPECT_EQ(0, w->saved);
        size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(workFolder)) {
            (void)e;
            ++entries;
        }
        EXPECT_EQ(1u, entries);  // no temporary file left beside the target
    });
}

TEST_F(DataWindow, ASaveThatWritesNothingLeavesNoEmptyFile)
{
    Run([&] {
        std::string kept = workFolder + "/kept.tst", fresh = workFolder + "/fresh.tst";
        WriteFile(kept, "contents");
        TestWindow* w = new TestWindow(nullptr, kept.c_str());
        w->named = 1;
        w->content.clear();
        w->result = 1;
        EXPECT_TRUE(w->Save());
        EXPECT_EQ("contents", ReadFile(kept));
        w->SetName(fresh.c_str(), false);
        EXPECT_TRUE(w->Save());
        EXPECT_FALSE(Exists(fresh));
        EXPECT_NE(std::string::npos, ProtocolText().find("\nTest:  fresh.tst saved"));
        EXPECT_EQ(nullptr, theMainWindow->menuBar->RecentFilePath(1951));  // result 1
    });
}

TEST_F(DataWindow, SaveAsAsksForTheNameAndNamesTheWindow)
{
    Run([&] {
        std::string target = workFolder + "/chosen.tst";
        TestWindow* w = new TestWindow(nullptr, theWorkingFolder.data);
        ScriptFileDialog(target.c_str());
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(M_FILE_SAVE));  // unnamed: Save is Save As
        EXPECT_EQ("data", ReadFile(target));
        EXPECT_EQ(1, w->named);
        EXPECT_EQ(1, w->saved);
        EXPECT_STREQ(target.c_str(), w->frame->GetFileName());
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nTest:  chosen.tst saved as \"" + target + "\""));
    });
}

TEST_F(DataWindow, CloseAsksForUnsavedDataAndCancelKeepsTheWindow)
{
    Run([&] {
        TestWindow* w = new TestWindow(nullptr, (workFolder + "/u.tst").c_str());
        ChildFrame* f = w->frame;
        ScriptMessageBox(MSG_YESNOCANCEL, "Test:  u.tst", "Save the File Before Closing?",
                         ANSWER_CANCEL);
        SendCommand(M_FILE_CLOSE);
        EXPECT_TRUE(IsChildFrame(f));
        EXPECT_EQ(0, f->closeConfirmed);
        ScriptMessageBox(MSG_YESNOCANCEL, "Test:  u.tst", "Save the File Before Closing?",
                         ANSWER_NO);
        SendCommand(M_FILE_CLOSE);
        EXPECT_TRUE(Gone(f));
        EXPECT_EQ(nullptr, theApp().theActiveFrame);
    });
}

TEST_F(DataWindow, YesSavesBeforeClosingAndALockedFrameRefuses)
{
    Run([&] {
        std::string path = workFolder + "/y.tst";
        TestWindow* w = new TestWindow(nullptr, path.c_str());
        w->named = 1;
        ChildFrame* f = w->frame;
        f->SetEnabled(false);
        ScriptMessageBox(MSG_ERROR, "Test:  y.tst", "Window Cannot be Closed Savely.", ANSWER_OK);
        EXPECT_FALSE(f->Close(false));
        f->SetEnabled(true);
        ScriptMessageBox(MSG_YESNOCANCEL, "Test:  y.tst", "Save the File Before Closing?",
                         ANSWER_YES);
        EXPECT_TRUE(f->Close(false));
        EXPECT_EQ("data", ReadFile(path));
        EXPECT_TRUE(Gone(f));
    });
}

TEST_F(DataWindow, AWindowThatCannotBeSavedClosesWithoutAQuestion)
{
    Run([&] {
        TestWindow* w = new TestWindow(nullptr, (workFolder + "/n.tst").c_str());
        w->savable = false;
        EXPECT_TRUE(w->Save());
        EXPECT_TRUE(w->SaveAs());
        EXPECT_EQ(0, w->saves);
        ChildFrame* f = w->frame;
        EXPECT_TRUE(f->Close(false));
        EXPECT_TRUE(Gone(f));
    });
}

TEST_F(DataWindow, ParentClosesItsChildrenFirstAndARefusalKeepsIt)
{
    Run([&] {
        TestWindow* parent = new TestWindow(nullptr, (workFolder + "/p.tst").c_str());
        TestWindow* first = new TestWindow(parent, (workFolder + "/c1.tst").c_str());
        TestWindow* second = new TestWindow(parent, (workFolder + "/c2.tst").c_str());
        first->saved = 1;
        ChildFrame* pf = parent->frame;
        ChildFrame* ff = first->frame;
        ChildFrame* sf = second->frame;
        ScriptMessageBox(MSG_YESNOCANCEL, "Test:  c2.tst", "Save the File Before Closing?",
                         ANSWER_CANCEL);
        EXPECT_FALSE(pf->Close(false));
        EXPECT_TRUE(Gone(ff));
        EXPECT_TRUE(IsChildFrame(sf));
        EXPECT_TRUE(IsChildFrame(pf));
        ASSERT_EQ(1u, parent->children.size());
        EXPECT_EQ(second, parent->children[0]);
        EXPECT_EQ(parent, second->parent);

        second->saved = 1;
        parent->saved = 1;
        EXPECT_TRUE(pf->Close(false));
        EXPECT_TRUE(Gone(sf));
        EXPECT_TRUE(Gone(pf));
    });
}

TEST_F(DataWindow, ExitCancelledAtTheSecondOfThreeWindows)
{
    Run([&] {
        TestWindow* a = new TestWindow(nullptr, (workFolder + "/a.tst").c_str());
        TestWindow* b = new TestWindow(nullptr, (workFolder + "/b.tst").c_str());
        TestWindow* c = new TestWindow(nullptr, (workFolder + "/c.tst").c_str());
        ChildFrame *fa = a->frame, *fb = b->frame, *fc = c->frame;
        for (TestWindow* w : {a, b, c})
            w->Show(true);
        ASSERT_TRUE(ActivateFrame(fc));
        // Each question brings its window to the front first.
        auto inFront = [](ChildFrame* f) {
            return [f] { EXPECT_EQ(f, TopMainFrame()->GetActiveChild()); };
        };
        ScriptMessageBox(MSG_YESNOCANCEL, "Test:  a.tst", "Save the File Before Closing?", ANSWER_NO,
                         inFront(fa));
        ScriptMessageBox(MSG_YESNOCANCEL, "Test:  b.tst", "Save the File Before Closing?",
                         ANSWER_CANCEL, inFront(fb));
        SendCommand(M_FILE_EXIT);
        EXPECT_EQ(0, theExitInProgress);
        EXPECT_TRUE(Gone(fa));
        EXPECT_TRUE(IsChildFrame(fb));
        EXPECT_TRUE(IsChildFrame(fc));
        EXPECT_NE(nullptr, TopMainFrame());
    });
}

TEST_F(DataWindow, ExitClosesEveryWindowThenTheProgram)
{
    Run([&] {
        TestWindow* parent = new TestWindow(nullptr, (workFolder + "/p.tst").c_str());
        TestWindow* child = new TestWindow(parent, (workFolder + "/k.tst").c_str());
        parent->saved = 1;
        child->saved = 1;
        theProtocolWindow->saved = true;
        SendCommand(M_FILE_EXIT);
    });
    EXPECT_EQ(nullptr, theMainWindow);
    EXPECT_TRUE(ChildFrames().empty());
}

TEST_F(DataWindow, TheCloseBoxGoesThroughTheTimer)
{
    Run([&] {
        TestWindow* w = new TestWindow(nullptr, (workFolder + "/t.tst").c_str());
        ChildFrame* f = w->frame;
        bool asked = false;
        ScriptMessageBox(MSG_YESNOCANCEL, "Test:  t.tst", "Save the File Before Closing?",
                         ANSWER_NO, [&asked] { asked = true; });
        EXPECT_FALSE(f->wxMDIChildFrame::Close(false));  // refused now, carried out by the tick
        EXPECT_FALSE(asked);
        EXPECT_TRUE(PumpUntil([&asked] { return asked; }));
        EXPECT_TRUE(Gone(f));
    });
}

TEST_F(DataWindow, ActivationSetsTheActiveFrameAndCommandsReachIt)
{
    Run([&] {
        TestWindow* w = new TestWindow(nullptr, (workFolder + "/act.tst").c_str());
        w->saved = 1;
        EXPECT_EQ(w->frame, theApp().theActiveFrame);
        EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(M_FILE_CLOSE));
        ChildFrame* f = w->frame;
        SendCommand(M_FILE_CLOSE);  // handed on to the active frame
        EXPECT_TRUE(Gone(f));
        EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(M_FILE_CLOSE));
    });
}

TEST_F(DataWindow, ClientSizeAboveTheLimitBecomesEightyPercent)
{
    Run([&] {
        TestWindow* w = new TestWindow(nullptr, (workFolder + "/s.tst").c_str());
        w->saved = 1;
        w->frame->SetMaxClientSize(500, 400);
        w->frame->SetClientSizeLimited(600, 300);
        EXPECT_EQ(wxSize(400, 300), w->frame->GetClientSize());
    });
}

TEST_F(DataWindow, ALateDeactivationLeavesTheMenusOfTheFrameInFront)
{
    Run([&] {
        TestWindow* a = new TestWindow(nullptr, theWorkingFolder.data);
        TestWindow* b = new TestWindow(nullptr, theWorkingFolder.data);
        ASSERT_TRUE(ActivateFrame(a->frame));
        ASSERT_TRUE(ActivateFrame(b->frame));
        ASSERT_TRUE(theMainWindow->menuBar->IsEnabled(M_FILE_SAVE));
        // The toolkit's deactivation of a arrives after b came to the front.
        a->frame->OnActivate(false);
        EXPECT_EQ(b->frame, theApp().theActiveFrame);
        EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(M_FILE_SAVE));
        EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(M_FILE_CLOSE));
        a->saved = b->saved = 1;
    });
}
