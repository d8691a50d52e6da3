// The file pool window over pools of files made by the program's own
// writers: its list and status label, adding, updating, saving, opening
// entries, and the menu state that the kinds of a pool allow.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/protocol.h"
#include "app/roles.h"
#include "base/filedialogs.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/pictures.h"
#include "data/palette.h"
#include "data/tomodata.h"
#include "imaging/databitmap.h"
#include "oned/projection.h"
#include "oned/tomoinput.h"
#include "poolwindow/poolwindow.h"

#include "batchtesting.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/uiaction.h>

#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteWith(const std::string& path, const std::function<bool(FILE*)>& write)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = write(f);
    return fclose(f) == 0 && ok;
}

bool WriteImage(const std::string& path, int w = 5, int h = 4)
{
    ByteField image(w, h, true);
    return WriteWith(path, [&](FILE* f) { return image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, nullptr, ' '); });
}

bool WriteBmp(const std::string& path)
{
    ByteField image(5, 4, true);
    return WriteWith(path, [&](FILE* f) { return image.Write(f, FILE_GREY_IMAGE | FILE_BMP, nullptr, ' '); });
}

bool WriteField(const std::string& path, int kind, int w = 6, int h = 3)
{
    DoubleField field(w, h, true);
    field.kind = kind;
    return WriteWith(path, [&](FILE* f) { return field.Write(f, kind | FILE_BINARY, nullptr, ' ', nullptr); });
}

bool WriteArray(const std::string& path, int kind, int n = 16)
{
    DoubleArray a(n, true);
    a.kind = kind;
    return WriteWith(path, [&](FILE* f) { return a.Write(f, kind | FILE_BINARY, nullptr, ' ', nullptr); });
}

bool WriteSet(const std::string& path)
{
    TomoData set;
    for (int i = 0; i < 3; ++i) {
        tomoProjection& p = set.projections.At(i);
        p.angle = 60.0 * i;
        p.name = StrDupReserve(("p" + std::to_string(i)).c_str(), 0);
        p.projection.Create(8, true);
    }
    return WriteWith(path, [&](FILE* f) { return set.Write(f); });
}

// A pool of entries with the given names and types, named name.
FilePoolWindow* PoolOf(const std::string& name, const std::vector<std::pair<std::string, int>>& entries)
{
    tEntry<poolFile> list(int(entries.size()) + 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        poolFile& e = list.At(int(i));
        e.name = StrDupReserve(entries[i].first.c_str(), 0);
        e.type = entries[i].second;
        e.width = 512;
    }
    return new FilePoolWindow(list, name.c_str());
}

std::vector<std::string> Lines(FilePoolWindow* w)
{
    std::vector<std::string> lines;
    for (unsigned i = 0; i < w->panel->listBox->GetCount(); ++i)
        lines.push_back(std::string(w->panel->listBox->GetString(i).utf8_str()));
    return lines;
}

std::string Label(FilePoolWindow* w)
{
    return std::string(w->panel->label->GetLabel().utf8_str());
}

MainMenuBar* Bar()
{
    return theMainWindow->menuBar;
}

// A shown pool of 400 grey images named f399 down to f0, which Automatically
// Update leaves as they are.
FilePoolWindow* ShownPoolOfFourHundred(const std::string& name)
{
    Bar()->Check(1923, false);
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < 400; ++i)
        entries.push_back({"f" + std::to_string(399 - i), FILE_GREY_IMAGE});
    FilePoolWindow* w = PoolOf(name, entries);
    w->Show(true);
    return w;
}

void Close(FilePoolWindow* w)
{
    w->saved = 1;
    w->frame->Close(true);
    Pump(20);
}

} // namespace

class FilePoolWindowTest : public GuiTest {};

TEST_F(FilePoolWindowTest, NewPoolIsNonameInTheWorkingFolderAndLogsItsCreationOnce)
{
    Run([&] {
        auto* w = new FilePoolWindow;
        std::string name = w->fileName.data;
        EXPECT_EQ(workFolder + "/Noname", name.substr(0, workFolder.size() + 7));
        EXPECT_EQ(".fpl", name.substr(name.size() - 4));
        EXPECT_EQ(0u, std::string(w->DisplayedTitle().utf8_str()).find("File Pool:  Noname"));
        EXPECT_TRUE(w->panel->listBox->HasMultipleSelection());
        EXPECT_EQ(" 0 File(s):   0 selected", Label(w));
        // An empty pool counts as saved: closing it asks nothing.
        EXPECT_EQ(1, w->saved);
        w->Show(true);
        w->Show(true);
        std::string protocol = ProtocolText();
        size_t first = protocol.find("\nCreated \"File Pool:  Noname");
        ASSERT_NE(std::string::npos, first);
        EXPECT_EQ(std::string::npos, protocol.find("\nCreated \"File Pool:", first + 1));
        w->frame->Close(false);
        EXPECT_TRUE(PumpUntil([] { return ChildFrames().empty(); }));
    });
}

// The main frame's File > New and Open: an empty pool, and a ".fpl" list
// read into a window with its entries probed.
TEST_F(FilePoolWindowTest, MainFrameMakesAnEmptyPoolAndOpensAList)
{
    Run([&] {
        auto newest = [] {
            return ChildFrames().empty()
                       ? nullptr
                       : dynamic_cast<FilePoolWindow*>(ChildFrames().back()->window);
        };
        ASSERT_TRUE(SendCommand(M_FILE_NEW_POOL));
        FilePoolWindow* made = newest();
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(0, made->Count());
        EXPECT_EQ(0, made->named);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCreating New File ..."));

        ASSERT_TRUE(WriteImage(workFolder + "/a.ig"));
        ASSERT_TRUE(WriteField(workFolder + "/b.bin", KIND_2D_DATA));
        std::string list = workFolder + "/list.fpl";
        ASSERT_TRUE(WriteWith(list, [](FILE* f) {
            return fputs("PO relative\na.ig\nb.bin\n", f) >= 0;
        }));
        ScriptFileDialog(list.c_str());
        ASSERT_TRUE(SendCommand(M_FILE_OPEN));
        FilePoolWindow* opened = newest();
        ASSERT_NE(nullptr, opened);
        ASSERT_NE(made, opened);
        EXPECT_EQ(list, opened->fileName.data);
        EXPECT_EQ(1, opened->named);
        ASSERT_EQ(2, opened->Count());
        EXPECT_TRUE(opened->FindType(FILE_GREY_IMAGE) >= 0);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nOpening File ..."));
    });
}

TEST_F(FilePoolWindowTest, StatusLabelNamesTheMarkedEntryOrCountsTheMarks)
{
    Run([&] {
        std::vector<std::pair<std::string, int>> entries;
        for (int i = 0; i < 6; ++i)
            entries.push_back({"i" + std::to_string(i) + ".ig", FILE_GREY_IMAGE | FILE_BINARY});
        entries.push_back({"p.prj", KIND_PROJECTION | FILE_BINARY});
        auto* w = PoolOf(workFolder + "/p.fpl", entries);
        w->panel->listBox->SetSelection(6);
        w->UpdateStatus();
        EXPECT_EQ(" 7 File(s):   1D-Data   (Length: 512)", Label(w));

        w->panel->listBox->SetSelection(6, false);
        w->pool.outputFolder = StrDupReserve("/data/out", 0);
        w->UpdateStatus();
        EXPECT_EQ(" 7 File(s):   0 selected    Output Folder: \"/data/out\"", Label(w));

        // An entry of none of the admitted kinds shows no unset numbers.
        w->pool.entries.At(0).type = FILE_BINARY;
        w->pool.outputFolder = nullptr;
        w->panel->listBox->SetSelection(0);
        w->UpdateStatus();
        EXPECT_EQ(" 7 File(s):   1 selected", Label(w));
        Close(w);
    });
}

// The enabled state of the commands after the activation of a pool, by the
// kinds of its entries.
TEST_F(FilePoolWindowTest, MenuStateFollowsTheKindsOfThePool)
{
    const int grey = FILE_GREY_IMAGE | FILE_BINARY, twoD = KIND_2D_DATA | FILE_BINARY,
              mod2pi = KIND_PHASE_MOD_2PI | FILE_BINARY, proj = KIND_PROJECTION | FILE_BINARY,
              tom = FILE_PROJECTION_SET | FILE_ASCII;
    struct Case {
        const char* what;
        std::vector<int> types;
        std::vector<int> enabled, disabled;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {1400, 1500, 25110, 25120, 25130, 25900},
         {25610, 25620, 25621, 25625, 25200, 25310, 25320, 25400, 25500, 25700, 25810, 25630,
          25640, 25650, 25660, 25670, 14500, 2551}},
        {"one projection", {proj},
         {25660, 7210, 7220, 7230, 7400, 7500, 10200, 10212, 25400, 25810},
         {2382, 2390, 25630, 25640, 2551, 14500, 5500}},
        {"images", {grey, grey},
         {25630, 14110, 6605, 2700, 2553, 2551, 3702, 14700},
         {14500, 14600, 25640, 9700, 25660, 7210}},
        {"2D data", {twoD}, {25640, 9800, 9900, 14500, 14600, 5600, 2700, 2551, 6420},
         {14700, 25630, 2553, 25650, 9700}},
        {"images and 2D", {grey, twoD}, {14500, 14600, 25630, 25640, 2553}, {14700}},
        {"mod 2 pi", {mod2pi}, {25640, 25650, 9700, 9610, 9620, 9630, 9130, 6440}, {14700, 25630}},
        {"one set", {tom}, {25670, 5500, 5400, 5300}, {25630, 25640, 25660, 2551, 7210}},
    };
    Run([&] {
        // The entries name no files: an update would drop them all.
        Bar()->Check(1923, false);
        for (const Case& c : cases) {
            std::vector<std::pair<std::string, int>> entries;
            for (size_t i = 0; i < c.types.size(); ++i)
                entries.push_back({"f" + std::to_string(i), c.types[i]});
            auto* w = PoolOf(workFolder + "/m.fpl", entries);
            w->Show(true);
            ASSERT_TRUE(ActivateFrame(w->frame)) << c.what;
            for (int id : c.enabled)
                EXPECT_TRUE(Bar()->IsEnabled(id)) << c.what << ": " << id;
            for (int id : c.disabled)
                EXPECT_FALSE(Bar()->IsEnabled(id)) << c.what << ": " << id;
            Close(w);
        }
    });
}

TEST_F(FilePoolWindowTest, AddedFilesGoBeforeTheFirstMarkedLineAndRefusedOnesAreSkipped)
{
    Run([&] {
        std::string d = workFolder + "/";
        mkdir((d + "sub").c_str(), 0755);
        ASSERT_TRUE(WriteImage(d + "a.ig") && WriteImage(d + "b.ig") && WriteImage(d + "c.ig"));
        ASSERT_TRUE(WriteField(d + "x.pha", KIND_PHASE) && WriteArray(d + "sub/y.prj", KIND_PROJECTION));
        ASSERT_TRUE(WriteArray(d + "plain.d1d", KIND_1D_DATA) && WriteField(d + "s.fft", KIND_FREQUENCY));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", FILE_GREY_IMAGE}, {"b.ig", FILE_GREY_IMAGE},
                                       {"c.ig", FILE_GREY_IMAGE}, {"a.ig", FILE_GREY_IMAGE}});
        w->saved = 1;
        for (int i : {1, 2, 3})
            w->panel->listBox->SetSelection(i);
        ScriptFileDialog({d + "x.pha", d + "sub/y.prj"});
        w->AddFiles(0);
        EXPECT_EQ((std::vector<std::string>{"a.ig", "x.pha", "sub/y.prj", "b.ig", "c.ig", "a.ig"}), Lines(w));
        EXPECT_EQ(0, w->saved);
        EXPECT_EQ(KIND_PROJECTION, w->pool.entries.At(2).type & ~(FILE_BINARY | FILE_ASCII));
        EXPECT_EQ(16, w->pool.entries.At(2).width);

        // Plain 1D data, a spectrum, a relative name and a folder add nothing
        // and show nothing; a file already in the pool is added again.
        w->panel->listBox->SetSelection(wxNOT_FOUND);
        w->saved = 1;
        ScriptFileDialog({d + "plain.d1d", d + "s.fft", d + "sub"});
        w->AddFiles(0);
        EXPECT_EQ(6u, Lines(w).size());
        EXPECT_EQ(1, w->saved);
        EXPECT_EQ(0u, PendingScriptedBoxes());

        // Every file of a folder, admitted ones only.
        ScriptFileDialog((d + "sub").c_str());
        w->AddFiles(2);
        std::vector<std::string> lines = Lines(w);
        ASSERT_EQ(7u, lines.size());
        EXPECT_EQ("sub/y.prj", lines[6]);
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, AddingNamedFilesRefusesACountOutsideOneToTwentyFive)
{
    Run([&] {
        auto* w = PoolOf(workFolder + "/p.fpl", {});
        for (const char* typed : {"0", "26", "none"}) {
            ScriptDialog(nullptr, [&](DialogDriver& d) {
                d.SetText("", 0, typed);
                d.PressButton(DIALOG_OK);
            });
            ScriptMessageBox(MSG_ERROR, w->fileName.data, "Invalid Number of Files Entered!", ANSWER_OK);
            w->AddFiles(1);
            EXPECT_EQ(0u, PendingScriptedBoxes()) << typed;
        }
        EXPECT_EQ(0, w->Count());
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, UpdateDropsVanishedFilesAndOnlyThenMarksThePoolUnsaved)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig") && WriteImage(d + "b.ig", 7, 9));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", 0}, {"b.ig", 0}});
        w->saved = 1;
        w->Update();
        EXPECT_EQ(1, w->saved);
        EXPECT_EQ(7, w->pool.entries.At(1).width);
        EXPECT_EQ(9, w->pool.entries.At(1).height);
        unlink((d + "a.ig").c_str());
        w->Update();
        EXPECT_EQ(0, w->saved);
        EXPECT_EQ((std::vector<std::string>{"b.ig"}), Lines(w));
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, ANameThatIsNotUtf8ShowsWithItsUndecodableBytesReplaced)
{
    Run([&] {
        std::string d = workFolder + "/";
        // A Latin-1 name, and a name whose UTF-8 letter is followed by a
        // byte that no UTF-8 text holds.
        const std::string latin = "caf\xe9.ig", mixed = "\xc3\xbc\xff.ig";
        ASSERT_TRUE(WriteImage(d + latin, 7, 9) && WriteImage(d + mixed));
        auto* w = PoolOf(d + "p.fpl", {{latin, 0}, {mixed, 0}});
        EXPECT_EQ((std::vector<std::string>{"caf\xef\xbf\xbd.ig", "\xc3\xbc\xef\xbf\xbd.ig"}),
                  Lines(w));
        // The entries keep their bytes, under which the files are found.
        w->Update();
        ASSERT_EQ(2, w->Count());
        EXPECT_EQ(latin, w->pool.entries.At(0).name.data);
        EXPECT_EQ(7, w->pool.entries.At(0).width);
        EXPECT_EQ(FILE_GREY_IMAGE, w->pool.entries.At(1).type & FILE_GREY_IMAGE);
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, AFolderNamedInLatin1IsAddedAndShownAsItsOwn)
{
    Run([&] {
        std::string d = workFolder + "/";
        const std::string folder = d + "caf\xe9";
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        // An admitted file beside the folder, which a folder taken for a
        // file would add instead.
        ASSERT_TRUE(WriteArray(folder + "/y.prj", KIND_PROJECTION) && WriteField(d + "x.pha", KIND_PHASE));
        auto* w = PoolOf(d + "p.fpl", {});
        ScriptFileDialog(folder.c_str());
        w->AddFiles(2);
        EXPECT_EQ(std::vector<std::string>{"caf\xef\xbf\xbd/y.prj"}, Lines(w));
        EXPECT_STREQ(folder.c_str(), w->pool.addFolder.data);

        w->pool.outputFolder = StrDupReserve(folder.c_str(), 0);
        w->UpdateStatus();
        EXPECT_NE(std::string::npos, Label(w).find("    Output Folder: \"" + d + "caf\xef\xbf\xbd\""));
        Close(w);
    });
}

// Adding the files of a folder asks with the folder chooser, which starts
// at the folder added last; an answer naming a file stands for its folder,
// and one that names nothing adds nothing.
TEST_F(FilePoolWindowTest, AddingAFolderAsksForAFolderStartingAtTheFolderAddedLast)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_EQ(0, mkdir((d + "sub").c_str(), 0755));
        ASSERT_TRUE(WriteArray(d + "sub/y.prj", KIND_PROJECTION) && WriteField(d + "x.pha", KIND_PHASE));
        ToolkitLogCount log;
        auto* w = PoolOf(d + "p.fpl", {});
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        w->pool.addFolder = StrDupReserve(workFolder.c_str(), 0);
        struct {
            std::string answer, start;
        } cases[] = {{d + "sub", workFolder}, {d + "sub/y.prj", d + "sub"}, {d + "gone", d + "sub"}};
        for (const auto& c : cases) {
            bool asked = false;
            ScriptFileDialog(c.answer.c_str(), 0, [&](const FileDialogRequest& r) {
                asked = true;
                EXPECT_EQ(FD_FOLDER, r.flags);
                EXPECT_STREQ(c.start.c_str(), r.initialFolder);
            });
            ASSERT_TRUE(SendCommand(25130));
            EXPECT_TRUE(asked) << c.answer;
            EXPECT_EQ(d + "sub", w->pool.addFolder.data) << c.answer;
        }
        EXPECT_EQ((std::vector<std::string>{"sub/y.prj", "sub/y.prj"}), Lines(w));
        // The main frame, painted at once before the folder is probed, draws
        // the new window's tab as the toolkit measured it.
        EXPECT_EQ(0, log.Warnings()) << log.Messages();
        Close(w);
    });
}

namespace {

// What the probe of a BMP saw of the pool window while a file was added.
struct SeenWhileProbing {
    int probes = 0;
    bool busy = false;
    bool watch = false;  // the toolkit's cursor over the program's window
    int draws = 0;       // of the pool's frame, since its chooser was answered
} theSeen;
int theDraws = 0;
GtkWidget* theTopWindow = nullptr;

int ProbeBmpWatched(FILE* file, int* width, int* height)
{
    ++theSeen.probes;
    theSeen.busy = wxIsBusy();
    GdkCursor* cursor = gdk_window_get_cursor(gtk_widget_get_window(theTopWindow));
    theSeen.watch = cursor && gdk_cursor_get_cursor_type(cursor) == GDK_WATCH;
    theSeen.draws = theDraws;
    return ProbeBmpFrom(file, width, height);
}

} // namespace

// Adding probes every file, which takes seconds for a large folder: the
// busy cursor shows, and the frame is drawn again where the chooser was,
// before the first file is probed; the cursor is back once the files are
// in the list.
TEST_F(FilePoolWindowTest, AddingShowsTheBusyCursorAndDrawsTheFrameBeforeProbing)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_EQ(0, mkdir((d + "sub").c_str(), 0755));
        ASSERT_TRUE(WriteBmp(d + "sub/a.bmp"));
        auto* w = PoolOf(d + "p.fpl", {});
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        Pump(100);
        auto* widget = static_cast<GtkWidget*>(w->frame->GetHandle());
        theTopWindow = static_cast<GtkWidget*>(TopMainFrame()->GetHandle());
        const gulong handler = g_signal_connect(
            widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                ++theDraws;
                return FALSE;
            }),
            nullptr);
        SetPictureProbe(ProbeBmpWatched);
        const struct {
            int id;
            std::vector<std::string> answer;
        } cases[] = {{25110, {d + "sub/a.bmp"}}, {25130, {d + "sub"}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            theSeen = SeenWhileProbing();
            auto answered = [](const FileDialogRequest&) { theDraws = 0; };
            if (c.id == 25130)
                ScriptFileDialog(c.answer[0].c_str(), 0, answered);
            else
                ScriptFileDialog(c.answer, 0, answered);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(1, theSeen.probes);
            EXPECT_TRUE(theSeen.busy);
            EXPECT_TRUE(theSeen.watch);
            EXPECT_GT(theSeen.draws, 0);
            EXPECT_FALSE(wxIsBusy());
        }
        SetPictureProbe(ProbeBmpFrom);
        g_signal_handler_disconnect(widget, handler);
        EXPECT_EQ((std::vector<std::string>{"sub/a.bmp", "sub/a.bmp"}), Lines(w));
        Close(w);
    });
}

namespace {

// Whether the X server shows the watch under the pointer now: the cursor it
// shows is the cursor theme's watch (by its name, or by the picture of one
// of the frames of the animated watch).  What the toolkit holds for a window
// reaches the screen only when it is handed to the server.
bool TheScreenShowsTheWatch()
{
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XFixesCursorImage* shown = XFixesGetCursorImage(x);
    if (!shown)
        return false;
    bool watch = false;
    if (shown->atom) {
        char* name = XGetAtomName(x, shown->atom);
        watch = name && strcmp(name, "watch") == 0;
        XFree(name);
    }
    XcursorImages* frames = XcursorLibraryLoadImages("watch", XcursorGetTheme(x), XcursorGetDefaultSize(x));
    for (int f = 0; frames && f < frames->nimage && !watch; ++f) {
        const XcursorImage* frame = frames->images[f];
        bool same = frame->width == shown->width && frame->height == shown->height;
        for (size_t i = 0; same && i < size_t(frame->width) * frame->height; ++i)
            same = (shown->pixels[i] & 0xffffffffUL) == frame->pixels[i];
        watch = same;
    }
    if (frames)
        XcursorImagesDestroy(frames);
    XFree(shown);
    return watch;
}

// The picture of the cursor that the X server shows now: its size, hot
// spot and pixels.
std::vector<unsigned long> ShownCursor()
{
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XFixesCursorImage* shown = XFixesGetCursorImage(x);
    if (!shown)
        return {};
    std::vector<unsigned long> picture = {shown->width, shown->height, shown->xhot, shown->yhot};
    for (size_t i = 0; i < size_t(shown->width) * shown->height; ++i)
        picture.push_back(shown->pixels[i] & 0xffffffffUL);
    XFree(shown);
    return picture;
}

// The first probe of a BMP after the reset: whether the watch was on the
// screen meanwhile.
struct ScreenWhileProbing {
    int probes = 0;
    bool watch = false;
} theScreen;

int ProbeBmpLookingAtTheScreen(FILE* file, int* width, int* height)
{
    if (theScreen.probes++ == 0)
        theScreen.watch = TheScreenShowsTheWatch();
    return ProbeBmpFrom(file, width, height);
}

// The centre of a widget on the screen.
wxPoint ScreenCentre(GtkWidget* widget)
{
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return wxPoint(x + a.x + a.width / 2, y + a.y + a.height / 2);
}

// The folder chooser that GTK shows, or null.
GtkDialog* ShownFolderChooser()
{
    GtkDialog* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            shown = GTK_DIALOG(w->data);
    g_list_free(windows);
    return shown;
}

// Answers the toolkit's own chooser, once it is up, with its Open button:
// the pointer is moved to where(the chooser's Open button), then open(the
// button) is tried until it says that it pressed the button.  A chooser
// still up after ten seconds is cancelled, and the test fails.
class OpenTheChooser {
public:
    OpenTheChooser(std::function<wxPoint(GtkWidget*)> where, std::function<bool(GtkWidget*)> open)
        : where(std::move(where)), open(std::move(open))
    {
        SetStrictScripting(false);
        timer = g_timeout_add(50, Step, this);
    }
    ~OpenTheChooser()
    {
        if (timer)
            g_source_remove(timer);
        SetStrictScripting(true);
    }
    bool Answered() const { return state == 2; }

private:
    static gboolean Step(gpointer data)
    {
        auto* self = static_cast<OpenTheChooser*>(data);
        GtkDialog* chooser = ShownFolderChooser();
        GtkWidget* button = chooser ? gtk_dialog_get_widget_for_response(chooser, GTK_RESPONSE_ACCEPT) : nullptr;
        if (++self->steps > 200) {
            ADD_FAILURE() << "the chooser was not answered";
            if (chooser)
                gtk_dialog_response(chooser, GTK_RESPONSE_CANCEL);
        } else if (!button || !gtk_widget_get_mapped(button)) {
            return G_SOURCE_CONTINUE;
        } else if (self->state == 0) {
            wxUIActionSimulator().MouseMove(self->where(button));
            self->state = 1;
            return G_SOURCE_CONTINUE;
        } else if (self->open(button)) {
            self->state = 2;
        } else {
            return G_SOURCE_CONTINUE;
        }
        self->timer = 0;
        return G_SOURCE_REMOVE;
    }
    std::function<wxPoint(GtkWidget*)> where;
    std::function<bool(GtkWidget*)> open;
    guint timer = 0;
    int state = 0;
    int steps = 0;
};

} // namespace

// Adding and updating probe every file with the event loop held: the watch
// is what the screen shows under the pointer, wherever the pointer is over
// the program's windows, also when the pointer rests where the chooser's
// Open button or the menu's item was clicked (the toolkit has not yet seen
// the pointer leave them when the work begins).  Once the work is over,
// however it ended, the pointer resting over a pool's list shows the list's
// own cursor again.
TEST_F(FilePoolWindowTest, AddingAndUpdatingShowTheWatchOnTheScreenUnderThePointer)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_EQ(0, mkdir((d + "sub").c_str(), 0755));
        ASSERT_TRUE(WriteBmp(d + "sub/a.bmp"));
        // The main window over the whole display, as on a desktop, so that
        // the chooser lies over it.
        TopMainFrame()->SetSize(wxGetClientDisplayRect());
        auto* w = PoolOf(d + "p.fpl", {});
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        Pump(200);
        SetPictureProbe(ProbeBmpLookingAtTheScreen);
        wxUIActionSimulator hand;
        // The cursor that the list shows when nothing runs.
        hand.MouseMove(ScreenCentre(static_cast<GtkWidget*>(w->panel->listBox->GetHandle())));
        Pump(200);
        const std::vector<unsigned long> listCursor = ShownCursor();
        ASSERT_FALSE(listCursor.empty());
        ASSERT_FALSE(TheScreenShowsTheWatch());

        // Add Files in Folder through the toolkit's folder chooser, which
        // starts with the folder marked; Open clicked, and Open pressed
        // with the pointer on the main window's client area beside the
        // chooser.
        wxWindow* list = w->panel->listBox;
        auto besideTheChooser = [&](GtkWidget* button) {
            GdkWindow* chooser = gtk_widget_get_window(gtk_widget_get_toplevel(button));
            GdkRectangle covered;
            gdk_window_get_frame_extents(chooser, &covered);
            const wxRect client = list->GetScreenRect();
            for (wxPoint p : {client.GetBottomLeft(), client.GetBottomRight(), client.GetTopLeft()}) {
                p += wxPoint(p.x == client.x ? 10 : -10, p.y == client.y ? 10 : -10);
                if (!wxRect(covered.x, covered.y, covered.width, covered.height).Contains(p))
                    return p;
            }
            ADD_FAILURE() << "the chooser covers the list";
            return client.GetBottomLeft();
        };
        const struct {
            const char* road;
            std::function<wxPoint(GtkWidget*)> where;
            std::function<bool(GtkWidget*)> open;
        } roads[] = {
            // Clicked once the button shows the pointer over it.
            {"Open clicked", ScreenCentre,
             [&](GtkWidget* b) {
                 const bool over = gtk_widget_get_state_flags(b) & GTK_STATE_FLAG_PRELIGHT;
                 if (over)
                     hand.MouseClick();
                 return over;
             }},
            {"Open pressed beside", besideTheChooser,
             [](GtkWidget* b) { return gtk_widget_activate(b) != FALSE; }},
        };
        for (const auto& r : roads) {
            SCOPED_TRACE(r.road);
            w->pool.addFolder = StrDupReserve((d + "sub").c_str(), 0);
            theScreen = ScreenWhileProbing();
            {
                OpenTheChooser answer(r.where, r.open);
                ASSERT_TRUE(SendCommand(25130));
                EXPECT_TRUE(answer.Answered());
            }
            EXPECT_EQ(1, theScreen.probes);
            EXPECT_TRUE(theScreen.watch);
            Pump(200);
        }
        ASSERT_EQ((std::vector<std::string>{"sub/a.bmp", "sub/a.bmp"}), Lines(w));

        // File-Pool > Update, clicked in the menu over the list.
        wxMenuBar* bar = Bar();
        wxMenu* menu = bar->GetMenu(bar->FindMenu("File-Pool"));
        ASSERT_NE(nullptr, menu);
        hand.MouseMove(ScreenCentre(menu->m_owner));
        Pump(100);
        hand.MouseClick();
        GtkWidget* update = menu->FindItem(25810)->GetMenuItem();
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(update); }));
        Pump(100);
        hand.MouseMove(ScreenCentre(update));
        Pump(100);
        theScreen = ScreenWhileProbing();
        hand.MouseClick();
        EXPECT_TRUE(PumpUntil([&] { return theScreen.probes > 0; }));
        EXPECT_TRUE(theScreen.watch);
        Pump(200);
        SetPictureProbe(ProbeBmpFrom);

        // A batch over images of a pool, aborted while the pointer rests
        // over the list, where its progress window came and went.
        for (const char* name : {"a.ig", "b.ig", "c.ig"})
            ASSERT_TRUE(WriteImage(d + name));
        auto* images = PoolOf(d + "q.fpl", {{"a.ig", FILE_GREY_IMAGE}, {"b.ig", FILE_GREY_IMAGE},
                                            {"c.ig", FILE_GREY_IMAGE}});
        images->Show(true);
        ASSERT_TRUE(ActivateFrame(images->frame));
        Pump(200);
        const wxPoint overTheList =
            ScreenCentre(static_cast<GtkWidget*>(images->panel->listBox->GetHandle()));
        hand.MouseMove(overTheList);
        Pump(200);
        ScriptProgressAbort(2);
        batchtest::ScriptSavingOptions(1, 0, 0, 1, "Inv");
        ASSERT_TRUE(SendCommand(2130));  // Invert Intensity
        EXPECT_NE(std::string::npos, ProtocolText().find("Calculation Aborted"));
        Pump(300);
        EXPECT_EQ(listCursor, ShownCursor()) << "after the aborted batch";
        if (FilePoolWindow* result = batchtest::NewestPool(); result && result != images)
            Close(result);
        Close(images);
        Close(w);

        // File > Open of a saved list from the protocol alone, its name typed
        // into the toolkit's chooser and Open clicked: the opened pool is
        // probed, and its list lies under the resting pointer.
        const std::string saved = d + "r.fpl";
        ASSERT_TRUE(WriteWith(saved, [](FILE* f) {
            return fputs("PO relative\na.ig\nb.ig\nc.ig", f) >= 0;
        }));
        Bar()->Check(1923, true);
        ASSERT_TRUE(ActivateFrame(theProtocolWindow));
        Pump(200);
        {
            bool typed = false;
            OpenTheChooser answer(ScreenCentre, [&](GtkWidget* b) {
                if (!typed) {
                    hand.Char('l', wxMOD_CONTROL);
                    hand.Text(saved.c_str());
                    typed = true;
                    return false;
                }
                gchar* named = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(gtk_widget_get_toplevel(b)));
                const bool ready = named && saved == named &&
                                   (gtk_widget_get_state_flags(b) & GTK_STATE_FLAG_PRELIGHT);
                g_free(named);
                if (ready)
                    hand.MouseClick();
                return ready;
            });
            ASSERT_TRUE(SendCommand(M_FILE_OPEN));
            EXPECT_TRUE(answer.Answered());
        }
        auto* opened = dynamic_cast<FilePoolWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, opened);
        EXPECT_TRUE(PumpUntil([&] { return opened->pool.probeCount > 0; }));
        Pump(300);
        EXPECT_EQ(listCursor, ShownCursor()) << "after opening a pool list";
        Bar()->Check(1923, false);

        Close(opened);
    });
}

// The menus and status of a pool are refreshed once for each real
// activation, however many activation calls arrive for it.
TEST_F(FilePoolWindowTest, AutoUpdateProbesOncePerRealActivation)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig"));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", 0}});
        w->Show(true);
        Bar()->Check(1923, true);
        auto* frame = static_cast<FilePoolFrame*>(w->frame);
        frame->OnActivate(false);
        frame->OnActivate(true);
        EXPECT_EQ(FILE_GREY_IMAGE, w->pool.entries.At(0).type & FILE_GREY_IMAGE);
        // Repeated calls for the same activation probe nothing: a changed
        // kind stays unseen until the next real activation.
        w->pool.entries.At(0).type = 0;
        frame->OnActivate(true);
        frame->OnActivate(true);
        EXPECT_EQ(0, w->pool.entries.At(0).type);
        frame->OnActivate(false);
        frame->OnActivate(true);
        EXPECT_NE(0, w->pool.entries.At(0).type);
        Bar()->Check(1923, false);
        Close(w);
    });
}

// Opening a list probes its files once, however many activations the
// toolkit delivers for it: the protocol's late deactivation, which empties
// the active frame, does not make the pool's next activation a new one.
// An activation after another frame was active probes again.
TEST_F(FilePoolWindowTest, OpeningAListProbesOnceAndOnlyAChangeOfTheActiveFrameProbesAgain)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig") && WriteImage(d + "b.ig") && WriteImage(d + "c.ig"));
        ASSERT_TRUE(WriteWith(d + "p.fpl", [](FILE* f) {
            return fputs("PO relative\na.ig\nb.ig\nc.ig", f) >= 0;
        }));
        Bar()->Check(1923, true);
        ScriptFileDialog((d + "p.fpl").c_str());
        ASSERT_TRUE(SendCommand(M_FILE_OPEN));
        ASSERT_FALSE(ChildFrames().empty());
        auto* w = dynamic_cast<FilePoolWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, w);
        auto* frame = static_cast<FilePoolFrame*>(w->frame);
        EXPECT_TRUE(PumpUntil([&] { return theApp().theActiveFrame == frame && w->pool.probeCount > 0; }));
        Pump(300);
        EXPECT_EQ(3, w->pool.probeCount);

        // The protocol's deactivation arriving late, then the pool's
        // activation once more: the pool is the active frame again, unprobed.
        theProtocolWindow->OnActivate(false);
        frame->OnActivate(true);
        EXPECT_EQ(frame, theApp().theActiveFrame);
        EXPECT_EQ(3, w->pool.probeCount);
        EXPECT_TRUE(Bar()->IsEnabled(25200));

        ASSERT_TRUE(ActivateFrame(theProtocolWindow));
        ASSERT_TRUE(ActivateFrame(frame));
        Pump(300);
        EXPECT_EQ(6, w->pool.probeCount);
        Close(w);
    });
}

// Writing the status line costs far more than probing a small file: the
// path being probed shows about ten times a second by the program's clock,
// and the result of the update at the end.
TEST_F(FilePoolWindowTest, UpdateShowsTheProbedPathAboutTenTimesASecond)
{
    Run([&] {
        std::string d = workFolder + "/";
        std::vector<std::pair<std::string, int>> entries;
        for (int i = 0; i < 9; ++i) {
            entries.push_back({"f" + std::to_string(i) + ".ig", FILE_GREY_IMAGE});
            ASSERT_TRUE(WriteImage(d + entries.back().first));
        }
        auto* w = PoolOf(d + "p.fpl", entries);
        auto status = [] { return std::string(TopMainFrame()->GetStatusBar()->GetStatusText(0).utf8_str()); };
        struct Case {
            double step;  // seconds on the clock from one probe to the next
            std::vector<std::string> shown;
        };
        // Entries are probed from the last to the first.
        const std::vector<Case> cases = {
            {0.0, {"f8.ig"}},
            {1.0 / 16, {"f8.ig", "f6.ig", "f4.ig", "f2.ig"}},
            {0.25, {"f8.ig", "f7.ig", "f6.ig", "f5.ig", "f4.ig", "f3.ig", "f2.ig", "f1.ig"}},
        };
        for (const Case& c : cases) {
            TopMainFrame()->SetStatusText("", 0);
            // What the status line shows each time the clock is read, the
            // clock going on by the step.
            std::vector<std::string> seen;
            double now = 1000;
            SetClockOverride([&] {
                std::string text = status();
                if (!text.empty() && (seen.empty() || seen.back() != text))
                    seen.push_back(text);
                now += c.step;
                return now;
            });
            w->Update();
            SetClockOverride(nullptr);
            std::vector<std::string> expected;
            for (const std::string& name : c.shown)
                expected.push_back(d + name);
            EXPECT_EQ(expected, seen) << c.step;
            EXPECT_EQ("Updated Filepool \"" + d + "p.fpl\"", status());
        }
        Close(w);
    });
}

// Remove Marked takes every marked line in one pass and Clear every line;
// neither leaves the room of the removed entries behind for Count() to walk.
TEST_F(FilePoolWindowTest, RemovingMarkedLinesKeepsTheRestInOrderAndLeavesNoUnusedTail)
{
    Run([&] {
        Bar()->Check(1923, false);
        std::vector<std::pair<std::string, int>> entries;
        for (int i = 0; i < 300; ++i)
            entries.push_back({"f" + std::to_string(i), FILE_GREY_IMAGE});
        auto* w = PoolOf(workFolder + "/p.fpl", entries);
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        std::vector<std::string> kept;
        for (int i = 0; i < 300; ++i) {
            if (i % 3 == 0 || i >= 250)
                w->panel->listBox->SetSelection(i);
            else
                kept.push_back("f" + std::to_string(i));
        }
        // The lines in view stay in view: 50 marked lines lay above line 150.
        // (The toolkit names the line cut at the top of the view or the next.)
        auto near = [&](int line) { return std::abs(w->panel->listBox->GetTopItem() - line) <= 1; };
        w->panel->listBox->SetFirstItem(150);
        ASSERT_TRUE(PumpUntil([&] { return near(150); }));
        ASSERT_TRUE(SendCommand(25200));
        EXPECT_TRUE(PumpUntil([&] { return near(100); })) << w->panel->listBox->GetTopItem();
        EXPECT_EQ(kept, Lines(w));
        EXPECT_EQ(int(kept.size()), w->Count());
        EXPECT_TRUE(w->Marked().empty());
        EXPECT_EQ(" 166 File(s):   0 selected", Label(w));
        // The room of a read list of 166 names.
        EXPECT_EQ(171, w->pool.entries.count);

        ASSERT_TRUE(SendCommand(25310));
        EXPECT_TRUE(Lines(w).empty());
        EXPECT_EQ(0, w->Count());
        EXPECT_EQ(50, w->pool.entries.count);
        Close(w);
    });
}

// A click leaves the toolkit's cursor on its line; refilling the list must
// not walk the cursor down the list line by line (a time that grows as the
// square of its length: minutes for 100,000 lines).
TEST_F(FilePoolWindowTest, RefillingAClickedListMovesTheToolkitsCursorAtMostOnce)
{
    Run([&] {
        auto* w = ShownPoolOfFourHundred(workFolder + "/p.fpl");
        ASSERT_TRUE(ActivateFrame(w->frame));
        wxListBox& list = *w->panel->listBox;
        {
            // Focused, as a click leaves the list.
            list.SetFocus();
            Pump(100);
            ListCursorWatch clicked(list, 0);
            Pump(100);
            ASSERT_TRUE(SendCommand(25500));  // Sort Alphabetically
            EXPECT_LE(clicked.Moves(), 2);
            EXPECT_EQ("f0", Lines(w).front());
            // The refilled list shows its first line, as an unclicked one does.
            Pump(100);
            EXPECT_EQ(0.0, clicked.Scrolled());
        }
        {
            ListCursorWatch clicked(list, 0);
            ASSERT_EQ(1u, w->Marked().size());
            ASSERT_TRUE(SendCommand(25200));  // Remove Marked of the clicked line
            EXPECT_LE(clicked.Moves(), 2);
            EXPECT_EQ(399u, Lines(w).size());
            EXPECT_EQ("f1", Lines(w).front());
        }
        {
            ListCursorWatch clicked(list, 10);
            ASSERT_TRUE(SendCommand(25310));  // Clear All
            EXPECT_LE(clicked.Moves(), 2);
            EXPECT_TRUE(Lines(w).empty());
        }
        Close(w);
    });
}

// Closing the window of a clicked list, by File > Close and by Exit, must
// not walk the toolkit's cursor down the list as the rows go (minutes for
// 100,000 lines).
TEST_F(FilePoolWindowTest, ClosingAClickedListMovesTheToolkitsCursorAtMostOnce)
{
    Run([&] {
        auto* w = ShownPoolOfFourHundred(workFolder + "/p.fpl");
        w->saved = 1;
        ASSERT_TRUE(ActivateFrame(w->frame));
        EXPECT_LE(CursorMovesWhileClosing(*w->panel->listBox, M_FILE_CLOSE), 2);
        ASSERT_TRUE(PumpUntil([] { return ChildFrames().empty(); }));

        w = ShownPoolOfFourHundred(workFolder + "/q.fpl");
        w->saved = 1;
        ASSERT_TRUE(ActivateFrame(w->frame));
        theProtocolWindow->saved = true;
        EXPECT_LE(CursorMovesWhileClosing(*w->panel->listBox, M_FILE_EXIT), 2);
        EXPECT_TRUE(ChildFrames().empty());
    });
    EXPECT_EQ(nullptr, theMainWindow);
}

// A refilled list shows its first line at the top, however far the wheel
// had scrolled it and wherever a click had left the toolkit's cursor.
TEST_F(FilePoolWindowTest, ASortedListShowsItsFirstLineAtTheTop)
{
    Run([&] {
        auto* w = ShownPoolOfFourHundred(workFolder + "/p.fpl");
        ASSERT_TRUE(ActivateFrame(w->frame));
        wxListBox& list = *w->panel->listBox;
        list.SetFocus();
        Pump(100);
        ExpectASortedListShowsItsTop(list, 25500);  // Sort Alphabetically
        Close(w);
    });
}

// Every line is one row high, so that the toolkit measures only the rows in
// view of a long list.  A name that holds a line break shows whole on its
// row with each break marked, and the column is as wide as the widest name,
// also after files are added, so that a long name is reached by scrolling
// sideways.  The entries keep their bytes.
TEST_F(FilePoolWindowTest, EveryNameShowsWholeOnARowOfOneHeight)
{
    Run([&] {
        Bar()->Check(1923, false);
        const std::string d = workFolder + "/";
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", FILE_GREY_IMAGE},
                                       {"two\nlines.ig", FILE_GREY_IMAGE},
                                       {"cr\rlf\r\n.ig", FILE_GREY_IMAGE},
                                       {"ls\xE2\x80\xA8ps\xE2\x80\xA9.ig", FILE_GREY_IMAGE}});
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        wxListBox& list = *w->panel->listBox;
        Pump(100);
        EXPECT_TRUE(ShowsEveryLineWhole(list));
        const std::string mark = "\xE2\x86\xB5";
        EXPECT_EQ((std::vector<std::string>{"a.ig", "two" + mark + "lines.ig",
                                            "cr" + mark + "lf" + mark + mark + ".ig",
                                            "ls" + mark + "ps" + mark + ".ig"}),
                  Lines(w));
        EXPECT_STREQ("two\nlines.ig", w->pool.entries.At(1).name.data);

        const std::string wide = std::string(200, 'W') + ".ig";
        ASSERT_TRUE(WriteImage(d + "new\nline.ig") && WriteImage(d + wide));
        ScriptFileDialog({d + "new\nline.ig", d + wide});
        w->AddFiles(0);
        Pump(100);
        ASSERT_EQ(6u, Lines(w).size());
        EXPECT_EQ("new" + mark + "line.ig", Lines(w)[4]);
        EXPECT_EQ(wide, Lines(w)[5]);
        EXPECT_STREQ("new\nline.ig", w->pool.entries.At(4).name.data);
        EXPECT_TRUE(ShowsEveryLineWhole(list));
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, SavingRelativeIntoASubfolderRebasesTheNames)
{
    Run([&] {
        std::string d = workFolder + "/";
        mkdir((d + "sub").c_str(), 0755);
        ASSERT_TRUE(WriteImage(d + "a.ig"));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", FILE_GREY_IMAGE}});
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        ScriptFileDialog((d + "sub/q.fpl").c_str());
        ScriptDialog(nullptr, [](DialogDriver& dd) {
            dd.SetRadio("Mode", 0, 1);
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_EQ(d + "sub/q.fpl", w->fileName.data);
        EXPECT_EQ((std::vector<std::string>{"../a.ig"}), Lines(w));
        EXPECT_EQ("PO relative\n../a.ig", FileContents(d + "sub/q.fpl"));
        EXPECT_EQ(POOL_RELATIVE, theFilePoolPathMode);

        FilePoolWindow* again = FilePoolWindow::Load((d + "sub/q.fpl").c_str());
        ASSERT_NE(nullptr, again);
        ASSERT_EQ(1, again->Count());
        NewString path;
        path = again->pool.AbsolutePath(0);
        EXPECT_STREQ((d + "a.ig").c_str(), path.data);
        Close(again);
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, RemovingMarkedLinesAndClearingMarkThePoolUnsaved)
{
    Run([&] {
        auto* w = PoolOf(workFolder + "/p.fpl", {{"a.ig", FILE_GREY_IMAGE}, {"b.ig", FILE_GREY_IMAGE},
                                                  {"c.ig", FILE_GREY_IMAGE}});
        w->saved = 1;
        w->panel->listBox->SetSelection(0);
        w->panel->listBox->SetSelection(2);
        EXPECT_TRUE(w->panel->OnCharHook(WXK_DELETE));
        EXPECT_EQ((std::vector<std::string>{"b.ig"}), Lines(w));
        EXPECT_EQ(1, w->Count());
        EXPECT_EQ(0, w->saved);
        EXPECT_FALSE(w->panel->OnCharHook('a'));
        w->Clear();
        EXPECT_EQ(0, w->Count());
        EXPECT_TRUE(Lines(w).empty());
        Close(w);
    });
}

namespace {

struct Captured {
    std::string role, name;
    int count = 0;
};
Captured& Last()
{
    static Captured last;
    return last;
}

ChildWindow* Capture(const char* role, const char* name)
{
    Last().role = role;
    Last().name = name ? name : "";
    ++Last().count;
    Last().count += theBatchRunning ? 100 : 0;
    return nullptr;
}

} // namespace

TEST_F(FilePoolWindowTest, OpenEntryHandsEachKindToItsMakerQuietly)
{
    RegisterRole<ImageWindowRequest>(Role::ImageOfBytes, [](ImageWindowRequest& r) {
        return Capture("image", r.name);
    });
    RegisterRole<FieldWindowRequest>(Role::DataOfField, [](FieldWindowRequest& r) {
        return Capture(r.palette == theBuiltinPalettes(PALETTE_GREY) ? "grey data" : "colour data", r.title);
    });
    RegisterRole<ValuesWindowRequest>(Role::Projection, [](ValuesWindowRequest& r) {
        return Capture("projection", r.name);
    });
    RegisterRole<TomoSetRequest>(Role::TomoInputOfSet, [](TomoSetRequest& r) {
        return Capture("set", r.name);
    });
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig") && WriteField(d + "b.a2d", KIND_2D_DATA) &&
                    WriteField(d + "m.p2p", KIND_PHASE_MOD_2PI) && WriteArray(d + "c.abl", KIND_ABEL_INTEGRAL) &&
                    WriteSet(d + "s.tom"));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", 0}, {"b.a2d", 0}, {"m.p2p", 0}, {"c.abl", 0},
                                       {"s.tom", 0}, {"gone.ig", 0}});
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"image", "a.ig"}, {"colour data", "b.a2d"}, {"grey data", "m.p2p"},
            {"projection", "c.abl"}, {"set", "s.tom"}};
        theBatchRunning = 1;
        for (size_t i = 0; i < expected.size(); ++i) {
            Last() = Captured();
            EXPECT_EQ(nullptr, w->OpenEntry(int(i)));
            EXPECT_EQ(expected[i].first, Last().role) << i;
            EXPECT_EQ(d + expected[i].second, Last().name) << i;
            EXPECT_EQ(1, Last().count) << "made once, with the batch flag cleared";
        }
        EXPECT_EQ(1, theBatchRunning);
        theBatchRunning = 0;
        Last() = Captured();
        EXPECT_EQ(nullptr, w->OpenEntry(5));
        EXPECT_EQ(0, Last().count);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, OpenEntryWithTheProgramsMakersGivesSavedWindowsOfTheirKinds)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig") && WriteField(d + "b.pha", KIND_PHASE) &&
                    WriteArray(d + "c.prj", KIND_PROJECTION) && WriteSet(d + "s.tom"));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", 0}, {"b.pha", 0}, {"c.prj", 0}, {"s.tom", 0}});
        std::vector<ChildWindow*> opened;
        for (int i = 0; i < 4; ++i) {
            ChildWindow* x = w->OpenEntry(i);
            ASSERT_NE(nullptr, x) << i;
            EXPECT_EQ(1, x->saved) << i;
            opened.push_back(x);
        }
        auto* image = dynamic_cast<DataBitmapWindow*>(opened[0]);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(5, image->image.width);
        auto* data = dynamic_cast<DataBitmapWindow*>(opened[1]);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(KIND_PHASE, data->data.kind);
        auto* projection = dynamic_cast<ProjectionWindow*>(opened[2]);
        ASSERT_NE(nullptr, projection);
        EXPECT_EQ(d + "c.prj", projection->fileName.data);
        EXPECT_NE(nullptr, dynamic_cast<TomoInputWindow*>(opened[3]));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        for (ChildWindow* x : opened)
            DiscardWindow(x);
        Close(w);
    });
}

// A double click opens the marked files: the command goes to the pool's
// frame, which shows each marked file in a window of its kind.
TEST_F(FilePoolWindowTest, DoubleClickOpensTheMarkedFiles)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig", 7, 3));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", FILE_GREY_IMAGE}});
        w->Show(true);
        size_t before = ChildFrames().size();
        w->panel->listBox->SetSelection(0);
        FilePoolListCallback(w->panel, true);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        ASSERT_EQ(before + 1, ChildFrames().size());
        auto* image = dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(7, image->image.width);
        DiscardWindow(image);
        Close(w);
    });
}

TEST_F(FilePoolWindowTest, AddingNamedFilesTakesTheNamesOfTheDialog)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig") && WriteArray(d + "c.prj", KIND_PROJECTION));
        auto* w = PoolOf(d + "p.fpl", {});
        ScriptDialog(nullptr, [](DialogDriver& dd) {
            EXPECT_EQ("2", dd.GetText("", 0));
            dd.SetText("", 0, "2");
            dd.PressButton(DIALOG_OK);
        });
        ScriptDialog(nullptr, [&](DialogDriver& dd) {
            dd.SetText("Nr.  1", 0, (d + "c.prj").c_str());
            dd.SetText("Nr.  2", 0, (d + "a.ig").c_str());
            dd.PressButton(DIALOG_OK);
        });
        w->AddFiles(1);
        EXPECT_EQ((std::vector<std::string>{"c.prj", "a.ig"}), Lines(w));
        EXPECT_EQ(0, w->saved);
        Close(w);
    });
}

// Without the update on activation a read pool is probed at once; with it,
// the first activation of the shown pool does that.
TEST_F(FilePoolWindowTest, LoadProbesOnceByThePreference)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig", 7, 3));
        FILE* f = fopen((d + "p.fpl").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs("PO relative\r\na.ig\r\n\r\ngone.ig\r\n", f);
        fclose(f);
        Bar()->Check(1923, false);
        FilePoolWindow* w = FilePoolWindow::Load((d + "p.fpl").c_str());
        ASSERT_NE(nullptr, w);
        EXPECT_EQ((std::vector<std::string>{"a.ig"}), Lines(w));
        EXPECT_EQ(7, w->pool.entries.At(0).width);
        Close(w);

        Bar()->Check(1923, true);
        w = FilePoolWindow::Load((d + "p.fpl").c_str());
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(2, w->Count());
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        EXPECT_EQ((std::vector<std::string>{"a.ig"}), Lines(w));
        Close(w);

        // Not a pool list: nothing, and no box.
        f = fopen((d + "q.fpl").c_str(), "wb");
        fputs("PO neither\na.ig", f);
        fclose(f);
        EXPECT_EQ(nullptr, FilePoolWindow::Load((d + "q.fpl").c_str()));
        EXPECT_EQ(0u, PendingScriptedBoxes());
    });
}

TEST_F(FilePoolWindowTest, AFailedSaveKeepsTheNameAndTheNames)
{
    Run([&] {
        std::string d = workFolder + "/";
        ASSERT_TRUE(WriteImage(d + "a.ig"));
        // A folder that is a regular file stops root too.
        ASSERT_TRUE(WriteImage(d + "blocked"));
        auto* w = PoolOf(d + "p.fpl", {{"a.ig", FILE_GREY_IMAGE}});
        w->saved = 0;
        w->named = 1;
        ScriptDialog(nullptr, [](DialogDriver& dd) { dd.PressButton(DIALOG_OK); });
        FILE* stream = tmpfile();
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(0, w->SaveFile(stream, (d + "blocked/q.fpl").c_str()));
        fclose(stream);
        EXPECT_EQ(d + "p.fpl", w->fileName.data);
        EXPECT_EQ((std::vector<std::string>{"a.ig"}), Lines(w));
        NewString path;
        path = w->pool.AbsolutePath(0);
        EXPECT_STREQ((d + "a.ig").c_str(), path.data);
        Close(w);
    });
}
