// The tomographic input window: adding projections with their angles,
// collect mode, saving with names kept relative to the file, the tables
// over the set and the reconstructions.
#include "onedwindows.h"
#include "tests/dialogs/dialogdriving.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/protocol.h"
#include "app/roles.h"
#include "base/filedialogs.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "dialogs/griddialogs.h"
#include "oned/datawindow1d.h"
#include "oned/projection.h"
#include "oned/tomoinput.h"

#include <wx/listbox.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Drives the tomographic input window as a user would, mostly by sending menu command ids with
// SendCommand to the active frame, with each file dialog, prompt and message box scripted before
// the command that shows it. Tests then check for no pending scripted dialogs or boxes, which
// proves each scripted one was shown. The fixture makes windows and writes binary 1D arrays and
// plain text under workFolder. The free helpers read back angles, stored names, the list label and
// the status bar. CaptureField, registered for the 2D-data role, records what a reconstruction
// would open in a static OpenedField instead of opening a window.
class TomoInput : public GuiTest {
protected:
    // Tests compare stored names against the part of this path after workFolder, so names are
    // checked relative to the set's folder.
    std::string Path(const std::string& name) const { return workFolder + "/" + name; }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void. Activating the frame makes it the target of later SendCommand calls.
    TomoInputWindow* ShowInput()
    {
        auto* w = new TomoInputWindow;
        w->Show(true);
        EXPECT_TRUE(ActivateFrame(w->frame));
        return w;
    }

    // A failed ASSERT here returns only from this helper, so the calling test goes on with a
    // missing or partial file.
    static void WriteArray(const std::string& path, const std::vector<double>& v)
    {
        DoubleArray a = Values(v);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(a.Write(f, FILE_BINARY, "%g", ' ', ""));
        fclose(f);
    }

    // A shown set of 300 projections named p299.pjn down to p0.pjn, in front.
    TomoInputWindow* ShownSetOfThreeHundred(const std::string& name)
    {
        // The names count down while the angles count up (0, 0.5, … 149.5), so sorting by name
        // reverses the whole list: p0.pjn, which starts at row 299, moves to row 0.
        TomoData set;
        for (int i = 0; i < 300; ++i) {
            tomoProjection& p = set.projections.At(i);
            p.angle = 0.5 * i;
            p.name = StrDupReserve(("p" + std::to_string(299 - i) + ".pjn").c_str(), 0);
            p.projection.Create(4, true);
        }
        // The window takes this set and this path as its own file name, so it opens as an already
        // named set.
        auto* w = new TomoInputWindow(set, Path(name).c_str());
        w->Show(true);
        EXPECT_TRUE(ActivateFrame(w->frame));
        return w;
    }

    // A text file that is no 1D data; its path.
    static std::string WriteText(const std::string& path)
    {
        // Returns the path even when the write failed, so the caller still passes a name that the
        // window must pass over.
        FILE* f = fopen(path.c_str(), "w");
        EXPECT_NE(nullptr, f);
        if (f) {
            fputs("no data here\n", f);
            fclose(f);
        }
        return path;
    }

    // Files name0.dat .. of short 1D data in folder.
    std::vector<std::string> WriteFiles(const std::string& folder, int n)
    {
        // The mkdir result is ignored, so an existing folder is reused. File i holds {i, 1, 2}:
        // three points whose first sample identifies the file after it is reordered.
        mkdir(folder.c_str(), 0755);
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            paths.push_back(folder + "/p" + std::to_string(i) + ".dat");
            WriteArray(paths.back(), {double(i), 1, 2});
        }
        return paths;
    }
};

// Angles in list order, used to check how new entries split the gaps.
std::vector<double> Angles(const TomoInputWindow* w)
{
    std::vector<double> a;
    for (int i = 0; i < w->set.projections.Count(); ++i)
        a.push_back(w->set.projections.items[i].angle);
    return a;
}

// A null name maps to "", so comparing whole vectors cannot dereference null.
std::vector<std::string> StoredNames(const TomoData& set)
{
    std::vector<std::string> n;
    for (int i = 0; i < set.projections.Count(); ++i)
        n.push_back(set.projections.items[i].name.data ? set.projections.items[i].name.data : "");
    return n;
}

std::string Text(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

// Reads a field of the main frame's status bar, where collect mode shows its hint in field 0.
std::string Status(int field)
{
    return Text(TopMainFrame()->GetStatusBar()->GetStatusText(field));
}

// The label above the list shows the count, the selection and, for one marked row, its angle and
// number of points.
std::string Label(const TomoInputWindow* w)
{
    return std::string(w->panel->label->GetLabel().utf8_str().data());
}

// wxWidgets SetSelection sends no selection event, so UpdateStatus is called by hand to refresh
// the label and the menu state. On this list each SetSelection adds a row rather than replacing
// the selection, so several rows can be marked.
void Mark(TomoInputWindow* w, std::initializer_list<int> rows)
{
    w->panel->list->DeselectAll();
    for (int r : rows)
        w->panel->list->SetSelection(r);
    w->UpdateStatus();
}

// Scripts the next prompt whatever its title. offered checks the text the prompt shows first,
// which is how the tests see which count was kept. A null text presses Cancel instead of entering
// a value.
void AnswerPrompt(const char* text, const char* offered = nullptr)
{
    ScriptDialog(nullptr, [text, offered](DialogDriver& d) {
        if (offered) {
            EXPECT_EQ(offered, d.GetText("", 0));
        }
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// What the 2D-data role was asked to open.
struct OpenedField {
    // Number of fields handed to the role, summed until a test resets it with Opened() =
    // OpenedField().
    int count = 0;
    int width = 0, height = 0;
    double centre = 0;
    int kind = 0;
};

OpenedField& Opened()
{
    // A function-local static, so CaptureField, passed as a plain function, can record into it and
    // tests can read it afterwards.
    static OpenedField opened;
    return opened;
}

// Records the request and returns nullptr, so no field window opens. The centre sample is
// rows[h/2][w/2]; for a 41 by 41 field that is rows[20][20]. A field with a zero width or height
// leaves centre unchanged.
ChildWindow* CaptureField(FieldWindowRequest& request)
{
    OpenedField& o = Opened();
    ++o.count;
    o.width = request.field.width;
    o.height = request.field.height;
    o.kind = request.kind;
    if (o.width > 0 && o.height > 0)
        o.centre = request.field.rows[o.height / 2][o.width / 2];
    return nullptr;
}

// A centred disc of value 1 and radius r seen at n equidistant angles:
// every projection is the chord length 2 sqrt(r^2 - s^2).
TomoData DiscSet(int points, int n, double r)
{
    // Each projection of a centred disc is the same, so only the angle changes: with n = 4 they
    // are 0, 45, 90 and 135.
    TomoData set;
    for (int i = 0; i < n; ++i) {
        tomoProjection& p = set.projections.At(i);
        p.angle = i * 180.0 / n;
        std::vector<double> v(size_t(points), 0.0);
        for (int k = 0; k < points; ++k) {
            // s is measured from the middle sample. With 41 points it runs from -20 to 20, and
            // with r = 12 the middle value is 2·12 = 24, falling to 0 from |s| = 12 on.
            double s = k - (points - 1) / 2.0;
            v[size_t(k)] = std::fabs(s) < r ? 2 * std::sqrt(r * r - s * s) : 0;
        }
        p.projection = Values(v);
        p.name = StrDupReserve(("p" + std::to_string(i) + ".pjn").c_str(), 0);
    }
    return set;
}

// The process's address space in bytes.
size_t AddressSpace()
{
    // The first field of /proc/self/statm is the total program size in pages. The result is 0 when
    // the file cannot be read or parsed.
    FILE* f = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        fclose(f);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

// Each case gives the existing angles, the insert position and the number added. An empty set
// splits 180 into steps of 60. Between 0 and 90 the new angle is the midpoint 45, and after 90 it
// is 135. Before the first entry both new ones take 0. After an entry above 180 the new one gets
// 180.
TEST(TomoInputAngles, NewFilesShareTheGapBetweenTheirNeighbours)
{
    struct Case {
        std::vector<double> angles;
        int at, added;
        std::vector<double> expected;
    } cases[] = {
        {{}, 0, 3, {0, 60, 120}},
        {{0, 90}, 1, 1, {45}},
        {{0, 90}, 2, 1, {135}},
        {{0, 90}, 0, 2, {0, 0}},
        {{10, 200}, 2, 1, {180}},
    };
    for (const Case& c : cases) {
        std::vector<double> got = InsertedAngles(c.angles, c.at, c.added);
        EXPECT_EQ(c.expected, got) << "at " << c.at;
    }
}

TEST_F(TomoInput, ANewWindowIsAnEmptyNonameSetThatCannotBeSaved)
{
    Run([this] {
        // Made but never shown, to check the client size it is created with, then discarded so it
        // does not take part in the rest of the test.
        auto* asked = new TomoInputWindow;
        EXPECT_EQ(wxSize(400, 305), asked->frame->GetClientSize());
        DiscardWindow(asked);
        TomoInputWindow* w = ShowInput();
        EXPECT_EQ(0, std::string(Text(w->DisplayedTitle())).find("Tomographic Input:  Noname"));
        EXPECT_EQ(".tom", std::string(w->fileName.data).substr(std::string(w->fileName.data).size() - 4));
        EXPECT_EQ(nullptr, w->GetFileFilter());
        EXPECT_EQ(" 0 File(s):   0 selected                              ", Label(w));
        EXPECT_TRUE(w->panel->comment != nullptr);
        MainMenuBar* bar = theMainWindow->menuBar;
        // On an empty set the add commands (2410, 2411) and collect mode (2415) are enabled.
        // Removal (2420), the angle table (2450) and the three reconstructions (5300, 5400, 5500)
        // are disabled.
        for (int id : {2410, 2411, 2415, 1400, 1500})
            EXPECT_TRUE(bar->IsEnabled(id)) << id;
        for (int id : {2420, 2450, 5300, 5400, 5500})
            EXPECT_FALSE(bar->IsEnabled(id)) << id;
    });
}

TEST_F(TomoInput, AddedFilesTakeEquidistantAnglesOrTheGapAtTheMark)
{
    Run([this] {
        TomoInputWindow* w = ShowInput();
        std::vector<std::string> files = WriteFiles(Path("proj"), 4);
        const std::string text = WriteText(Path("proj/text.txt"));
        // A file that is not 1D data is passed over without using up an angle.
        ScriptFileDialog({files[0], text, files[1]});
        // Three names were chosen, so the step is 180/3 = 60. The text file is skipped, and the
        // two data files take 0 and 60.
        ASSERT_TRUE(SendCommand(2410));
        EXPECT_EQ((std::vector<double>{0, 60}), Angles(w));
        ASSERT_TRUE(SendCommand(2430));
        ScriptFileDialog({files[0], files[1], files[2]});
        ASSERT_TRUE(SendCommand(2410));
        EXPECT_EQ((std::vector<double>{0, 60, 120}), Angles(w));
        // Names are stored relative to the Noname file's folder, which is workFolder.
        EXPECT_EQ((std::vector<std::string>{"proj/p0.dat", "proj/p1.dat", "proj/p2.dat"}),
                  StoredNames(w->set));
        EXPECT_EQ(3u, w->panel->list->GetCount());
        EXPECT_STREQ("Tomographic Input (*.tom)|*.tom", w->GetFileFilter());
        EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(5400));

        // Marking row 1 (angle 60) makes the next added file go in before it, taking the midpoint
        // of the gap from 0 to 60.
        Mark(w, {1});
        EXPECT_EQ(" 3 File(s):   1 selected   60\xC2\xB0   3 points", Label(w));
        ScriptFileDialog({files[3]});
        ASSERT_TRUE(SendCommand(2410));
        EXPECT_EQ((std::vector<double>{0, 30, 60, 120}), Angles(w));
        EXPECT_EQ("proj/p3.dat", StoredNames(w->set)[1]);

        // A clicked projection after the last entry lies halfway to 180.
        w->panel->list->DeselectAll();
        DoubleArray clicked = Values({7, 8, 9});
        // With nothing marked, the projection is appended. The return value is the number of
        // entries added: 1 here, 0 for an empty array, which leaves the count at 5.
        ASSERT_EQ(1, w->InsertProjection(clicked, Path("proj/p0.dat").c_str()));
        EXPECT_EQ((std::vector<double>{0, 30, 60, 120, 180}), Angles(w));
        DoubleArray empty;
        EXPECT_EQ(0, w->InsertProjection(empty, "x"));
        EXPECT_EQ(5, w->set.projections.Count());

        // Removing rows 0 and 2 drops the angles 0 and 60 and keeps the others in order. Clearing
        // then empties the set and the list and disables 5400 again.
        Mark(w, {0, 2});
        ASSERT_TRUE(SendCommand(2420));
        EXPECT_EQ((std::vector<double>{30, 120, 180}), Angles(w));
        EXPECT_EQ(3u, w->panel->list->GetCount());
        ASSERT_TRUE(SendCommand(2430));
        EXPECT_EQ(0, w->set.projections.Count());
        EXPECT_EQ(0u, w->panel->list->GetCount());
        EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(5400));
    });
}

// Several files at the mark go in together, in their order, into the gap
// of angles before the marked entry; a file of another kind takes no angle,
// and the entries from the mark on keep their names and data behind them.
TEST_F(TomoInput, SeveralFilesAtTheMarkGoInBeforeItInTheirOrder)
{
    Run([this] {
        TomoInputWindow* w = ShowInput();
        std::vector<std::string> files = WriteFiles(Path("proj"), 6);
        const std::string text = WriteText(Path("proj/text.txt"));
        ScriptFileDialog({files[0], files[1], files[2]});
        ASSERT_TRUE(SendCommand(2410));
        // Set so the test can check that adding entries marks the set as changed again.
        w->saved = 1;

        Mark(w, {2});
        ScriptFileDialog({files[3], text, files[4], files[5]});
        ASSERT_TRUE(SendCommand(2410));
        // Four names share the gap from 60 to 120 in steps of 12.
        EXPECT_EQ((std::vector<double>{0, 60, 72, 84, 96, 120}), Angles(w));
        const std::vector<std::string> names = {"proj/p0.dat", "proj/p1.dat", "proj/p3.dat",
                                                "proj/p4.dat", "proj/p5.dat", "proj/p2.dat"};
        EXPECT_EQ(names, StoredNames(w->set));
        std::vector<double> first;
        std::vector<std::string> lines;
        for (int i = 0; i < w->set.projections.Count(); ++i) {
            first.push_back(w->set.projections.items[i].projection.items[0]);
            lines.push_back(Text(w->panel->list->GetString(unsigned(i))));
        }
        // The first samples 0, 1, 3, 4, 5, 2 show that the data moved with their names, and the
        // list lines match the stored names row for row.
        EXPECT_EQ((std::vector<double>{0, 1, 3, 4, 5, 2}), first);
        EXPECT_EQ(names, lines);
        EXPECT_EQ(6u, w->panel->list->GetCount());
        EXPECT_EQ(0, w->saved);
    });
}

TEST_F(TomoInput, AddNRefusesNumbersOutsideOneToTwentyFiveAndKeepsTheLastGood)
{
    Run([this] {
        TomoInputWindow* w = ShowInput();
        // Both counts are refused with the same error box, and the prompt still offers 2, so a
        // refused count does not replace the kept one.
        for (const char* typed : {"0", "26"}) {
            SCOPED_TRACE(typed);
            AnswerPrompt(typed, "2");
            ScriptMessageBox(MSG_ERROR, "Error in Add Projection Files to Tomographic Input",
                             "Invalid Number of Files Entered!", ANSWER_OK);
            ASSERT_TRUE(SendCommand(2411));
            EXPECT_EQ(0u, PendingScriptedBoxes());
        }
        std::vector<std::string> files = WriteFiles(Path("n"), 2);
        AnswerPrompt("2", "2");
        // An accepted count opens one text field per file, labelled "Nr.  1", "Nr.  2" and so on.
        // Two files share 180 in steps of 90.
        ScriptDialog("Select Files", [files](DialogDriver& d) {
            d.SetText("Nr.  1", 0, files[0].c_str());
            d.SetText("Nr.  2", 0, files[1].c_str());
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2411));
        EXPECT_EQ((std::vector<double>{0, 90}), Angles(w));
        EXPECT_EQ(0u, PendingScriptedDialogs());
    });
}

TEST_F(TomoInput, CollectModeIsOneTargetThatClosingClears)
{
    Run([this] {
        TomoInputWindow* a = ShowInput();
        TomoInputWindow* b = ShowInput();
        // Collect mode goes to the active window, b. The menu item is checked and the status bar
        // shows the hint.
        ASSERT_TRUE(SendCommand(2415));
        EXPECT_EQ(b, theTomoInputTarget);
        EXPECT_TRUE(theMainWindow->menuBar->IsChecked(2415));
        EXPECT_EQ("Click on 1D-Projection to Add to Tomography Input File", Status(0));
        // Turning collect mode on from a moves the single target to a. Sending the command again
        // from a turns it off, unchecks the item and clears the status.
        ASSERT_TRUE(ActivateFrame(a->frame));
        ASSERT_TRUE(SendCommand(2415));
        EXPECT_EQ(a, theTomoInputTarget) << "a new target replaces the old one";
        ASSERT_TRUE(SendCommand(2415));
        EXPECT_EQ(nullptr, theTomoInputTarget);
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(2415));
        EXPECT_EQ("", Status(0));

        ASSERT_TRUE(SendCommand(2415));
        wxWeakRef<ChildFrame> closed(a->frame);
        // saved = 1 lets the close go ahead without a save prompt. PumpUntil waits until the weak
        // reference goes null, meaning the frame has been destroyed, and by then the target must
        // be cleared.
        a->saved = 1;
        ASSERT_TRUE(SendCommand(M_FILE_CLOSE));
        ASSERT_TRUE(PumpUntil([&closed] { return !closed; }));
        EXPECT_EQ(nullptr, theTomoInputTarget);

        // A click on a projection then adds nothing anywhere.
        DoubleArray values = Values({1, 2, 3, 4, 5}, KIND_PROJECTION);
        auto* projection = new ProjectionWindow(values, Path("k.pjn").c_str(), nullptr);
        projection->Show(true);
        projection->saved = 1;
        ASSERT_TRUE(ActivateFrame(projection->frame));
        ProjectionCanvas* canvas = projection->canvas;
        // The canvas must be laid out at full height before the click, so that the click position
        // falls on the plot.
        ASSERT_TRUE(PumpUntil([canvas] { return canvas->GetClientSize().GetHeight() >= 300; }));
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent e(type);
            e.SetEventObject(canvas);
            e.m_x = 82;
            e.m_y = 100;
            e.m_leftDown = type == wxEVT_LEFT_DOWN;
            canvas->GetEventHandler()->ProcessEvent(e);
        }
        // b was never the target when the click came, so it stays empty.
        EXPECT_EQ(0, b->set.projections.Count());
    });
}

TEST_F(TomoInput, SavingRebasesNamesOnlyWhenTheFolderChangesAndTheWriteSucceeds)
{
    Run([this] {
        TomoInputWindow* w = ShowInput();
        std::vector<std::string> files = WriteFiles(Path("data"), 3);
        ScriptFileDialog({files[0], files[1], files[2]});
        ASSERT_TRUE(SendCommand(2410));
        w->panel->comment->ChangeValue("plane 3");

        // Saving into the folder the names are already relative to leaves them as they are.
        ScriptFileDialog(Path("same.tom").c_str());
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_EQ((std::vector<std::string>{"data/p0.dat", "data/p1.dat", "data/p2.dat"}),
                  StoredNames(w->set));
        EXPECT_EQ(Path("same.tom"), w->fileName.data);

        mkdir(Path("other").c_str(), 0755);
        ScriptFileDialog(Path("other/moved.tom").c_str());
        // Saving one folder down rebases every name to start with "../", both in the set and in
        // the list lines.
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_EQ((std::vector<std::string>{"../data/p0.dat", "../data/p1.dat", "../data/p2.dat"}),
                  StoredNames(w->set));
        EXPECT_EQ(Path("other/moved.tom"), w->fileName.data);
        EXPECT_EQ("../data/p1.dat", std::string(Text(w->panel->list->GetString(1))));

        std::string path = Path("other/moved.tom");
        char* name = &path[0];
        // Reading the saved file back gives the comment as title, the same names and the angle 60
        // for the middle entry.
        TomoData back(&name);
        ASSERT_EQ(3, back.projections.Count());
        EXPECT_STREQ("plane 3", back.title.data);
        EXPECT_EQ(StoredNames(w->set), StoredNames(back));
        EXPECT_EQ(60, back.projections.items[1].angle);

        // A write cut off by the file-size limit: the window keeps its name,
        // its names and the old file.
        std::string before = FileContents(path);
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        small.rlim_cur = 16;
        // With a 16-byte size limit the write fails partway. The limit is restored before any
        // ASSERT, so a failed assertion cannot leave it in force for later tests.
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        ScriptFileDialog(Path("cut.tom").c_str());
        ScriptMessageBox(MSG_ERROR, nullptr, "An Error Occurred While Saving the File!", ANSWER_OK);
        bool sent = SendCommand(M_FILE_SAVE_AS);
        setrlimit(RLIMIT_FSIZE, &old);
        ASSERT_TRUE(sent);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(path, w->fileName.data);
        EXPECT_EQ((std::vector<std::string>{"../data/p0.dat", "../data/p1.dat", "../data/p2.dat"}),
                  StoredNames(w->set));
        // The failed save keeps the old file name, the rebased names and the bytes of the old
        // file.
        EXPECT_EQ(before, FileContents(path));

        // A target whose folder is a regular file cannot be written either.
        std::string blocked = Path("data/p0.dat/x.tom");
        ScriptFileDialog(blocked.c_str());
        ScriptMessageBox(MSG_ERROR, blocked.c_str(), "Cannot Write to Specified File: Open Error",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(path, w->fileName.data);
        EXPECT_EQ("../data/p0.dat", StoredNames(w->set)[0]);
    });
}

TEST_F(TomoInput, OpenTablesAreClosedBeforeTheSetChangesShape)
{
    Run([this] {
        TomoInputWindow* w = ShowInput();
        for (int i = 0; i < 3; ++i) {
            DoubleArray v = Values({double(i), 2, 3});
            // Clearing the mark before each insert makes each projection append at the end.
            w->panel->list->DeselectAll();
            ASSERT_EQ(1, w->InsertProjection(v, Path("p" + std::to_string(i) + ".dat").c_str()));
        }
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(2450));
        auto* angles = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, angles);
        // The angle table is a 1D data window in mode 1, while a projection's value table, opened
        // next, is in mode 0.
        EXPECT_EQ(1, angles->mode);
        wxWeakRef<ChildFrame> angleFrame(angles->frame);
        Mark(w, {1});
        // The angle table locks the window, so its menu is disabled now.
        w->frame->OnMenuCommand(2460);  // disabled while the angle table is open: past the menu on purpose
        auto* values = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, values);
        EXPECT_EQ(0, values->mode);
        wxWeakRef<ChildFrame> valueFrame(values->frame);

        // A projection clicked in while both tables are open.
        DoubleArray clicked = Values({9, 9, 9});
        w->panel->list->DeselectAll();
        // Inserting while both tables are open makes each let go of the set first: the value table
        // drops its edited projection and the angle table its list. Both frames then close.
        ASSERT_EQ(1, w->InsertProjection(clicked, Path("q.dat").c_str()));
        EXPECT_EQ(nullptr, values->panel->edited);
        EXPECT_EQ(nullptr, angles->list);
        ASSERT_TRUE(PumpUntil([&] { return !angleFrame && !valueFrame; }));
        EXPECT_EQ(4, w->set.projections.Count());
        // The marked row 1 still holds its original {1, 2, 3}, so the closed value table wrote
        // nothing back into the changed set.
        EXPECT_TRUE(SameSamples({1, 2, 3}, w->set.projections.items[1].projection));

        // The refresh that a table sends after its edit only refills the list.
        w->frame->OnMenuCommand(M_REFRESH_TABLE);  // disabled: internal, no menu item sends it
        EXPECT_EQ(4u, w->panel->list->GetCount());
    });
}

TEST_F(TomoInput, ConvolutionAsksOnceForUnequalAnglesAndReconstructsADisc)
{
    Run([this] {
        RegisterRole<FieldWindowRequest>(Role::DataOfField, CaptureField);
        // Forty-one points at four angles of a disc of radius 12. The reconstruction of a disc of
        // value 1 should be close to 1 at its centre.
        TomoData set = DiscSet(41, 4, 12);
        auto* w = new TomoInputWindow(set, Path("disc.tom").c_str());
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));

        auto answerDialog = [] {
            ScriptDialog("Convolution", [](DialogDriver& d) {
                // The size offered by default equals the number of points per projection.
                EXPECT_EQ("41", d.GetText("Size of Reconstructed 2D-Data"));
                d.SetText("Parameter for Hanning Window", 0, "1");
                d.SetText("Length Unit for Reconstruction", 0, "1");
                d.PressButton(DIALOG_OK);
            });
        };
        answerDialog();
        ASSERT_TRUE(SendCommand(5400));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        ASSERT_EQ(1, Opened().count);
        EXPECT_EQ(41, Opened().width);
        EXPECT_EQ(KIND_TOMO_RECONSTRUCTION, Opened().kind);
        EXPECT_NEAR(1.0, Opened().centre, 0.35);

        // Angles 0, 40, 90 and 135 are no longer equidistant. Answering No ends the command before
        // anything opens, so the count stays at 1.
        w->set.projections.items[1].angle = 40;
        ScriptMessageBox(MSG_YESNO, "Convolution",
                         "The Angles are not Equidistant. Should the Calculation Still Proceed?",
                         ANSWER_NO);
        ASSERT_TRUE(SendCommand(5400));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(1, Opened().count);
    });
}

TEST_F(TomoInput, InterpolationOpensANonameSetAndSurvivesACountThatMemoryCannotHold)
{
    Run([this] {
        // Three projections of nine points. Asking for six spreads them over 180 in steps of 30,
        // in a new Noname window.
        TomoData set = DiscSet(9, 3, 3);
        auto* w = new TomoInputWindow(set, Path("three.tom").c_str());
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        size_t frames = FrameCount();
        ScriptDialog(nullptr, [](DialogDriver& d) {
            EXPECT_TRUE(d.IsShown("There are Currently 3 Projections With 9 Points."));
            EXPECT_EQ("10", d.GetText("", 0));
            d.SetText("", 0, "6");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(5300));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* made = NewestWindow<TomoInputWindow>();
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(6, made->set.projections.Count());
        EXPECT_NEAR(30, made->set.projections.items[1].angle, 1e-9);
        std::string name = made->fileName.data;
        EXPECT_EQ(Path("Noname"), name.substr(0, Path("Noname").size()));
        EXPECT_EQ(".tom", name.substr(name.size() - 4));
        // Marked as saved so the window closes without a prompt. Pump then lets the close finish
        // before the frame count is taken again.
        made->saved = 1;
        made->frame->Close(true);
        Pump(20);

        // Memory for two thousand million projections runs out under a
        // limit of the address space: no window, and the count is kept.
        ASSERT_TRUE(ActivateFrame(w->frame));
        frames = FrameCount();
        // 2147483647 is INT_MAX. The address-space limit is the current size plus 1 GiB, so the
        // memory for that many projections cannot be had. No window opens, and the limit is
        // restored before the ASSERT.
        AnswerPrompt("2147483647", "6");
        struct rlimit old;
        getrlimit(RLIMIT_AS, &old);
        struct rlimit limited = old;
        limited.rlim_cur = AddressSpace() + (size_t(1) << 30);
        ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limited));
        bool sent = SendCommand(5300);
        setrlimit(RLIMIT_AS, &old);
        ASSERT_TRUE(sent);
        EXPECT_EQ(frames, FrameCount());
        // The refused-by-memory count is still what the prompt offers next, and Cancel ends the
        // command without a box.
        AnswerPrompt(nullptr, "2147483647");
        ASSERT_TRUE(SendCommand(5300));
        EXPECT_EQ(0u, PendingScriptedDialogs());

        // An unset angle: the protocol names the projection, no window.
        w->set.projections.items[1].angle = 360;
        AnswerPrompt("4", "2147483647");
        ASSERT_TRUE(SendCommand(5300));
        EXPECT_EQ(frames, FrameCount());
        // The protocol numbers projections from 1, so index 1 is reported as Projection 2,
        // together with its name.
        EXPECT_NE(std::string::npos, ProtocolText().find("Projection 2 (p1.pjn) Has No Angle"));
    });
}

TEST_F(TomoInput, InterpolationRefusesATextThatIsNoNumberAndKeepsTheLastCount)
{
    Run([this] {
        TomoData set = DiscSet(9, 3, 3);
        auto* w = new TomoInputWindow(set, Path("three.tom").c_str());
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        const std::string title(w->DisplayedTitle().utf8_str());
        size_t frames = FrameCount();
        // An empty text and a leading minus followed by letters are refused just as letters are.
        // Each refusal shows an error box titled by the window and opens nothing.
        for (const char* typed : {"abc", "", "-x"}) {
            SCOPED_TRACE(typed);
            AnswerPrompt(typed, "10");
            ScriptMessageBox(MSG_ERROR, title.c_str(), "Invalid Number Entered!", ANSWER_OK);
            ASSERT_TRUE(SendCommand(5300));
            EXPECT_EQ(0u, PendingScriptedDialogs());
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(frames, FrameCount());
            EXPECT_EQ(3, w->set.projections.Count());
        }
        // The count offered is still the last one taken.
        AnswerPrompt(nullptr, "10");
        ASSERT_TRUE(SendCommand(5300));
        EXPECT_EQ(0u, PendingScriptedDialogs());
    });
}

TEST_F(TomoInput, ARTReconstructsADiscAndAsksBeforeDroppingABadStartFile)
{
    Run([this] {
        RegisterRole<FieldWindowRequest>(Role::DataOfField, CaptureField);
        TomoData set = DiscSet(21, 12, 6);
        auto* w = new TomoInputWindow(set, Path("disc.tom").c_str());
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        // The static record still holds any earlier test's captures, so it is reset before
        // counting.
        Opened() = OpenedField();

        ScriptDialog(nullptr, [](DialogDriver& d) {
            EXPECT_EQ("21", d.GetText("Size of Reconstructed 2D-Data"));
            d.SetText("Maximum Number of Iterations", 0, "20");
            d.SetText("Relaxation Parameter RP", 0, "0.5");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(5500));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        ASSERT_EQ(1, Opened().count);
        EXPECT_EQ(21, Opened().width);
        EXPECT_NEAR(1.0, Opened().centre, 0.3);

        // A start file of the wrong size: No ends the command.
        WriteArray(Path("start.dat"), {1, 2, 3});
        std::string start = Path("start.dat");
        ScriptDialog(nullptr, [start](DialogDriver& d) {
            d.SetCheck("Initialize with Precalculated Data", 0, true);
            d.SetText("", 0, start.c_str());
            d.PressButton(DIALOG_OK);
        });
        ScriptMessageBox(MSG_YESNO, "ART Input Error",
                         "The Precalculated File to Use is not Valid. Should the Calculation Proceed Without a Precalculated File?",
                         ANSWER_NO);
        ASSERT_TRUE(SendCommand(5500));
        // Answering No ends the command, so no second field is opened.
        EXPECT_EQ(1, Opened().count);
    });
}

TEST_F(TomoInput, ListCommandsOpenSortAndEditTheMarkedProjections)
{
    Run([this] {
        TomoInputWindow* w = ShowInput();
        for (const char* name : {"c.pjn", "a.pjn", "b.pjn"}) {
            // The first sample is the character code of the name's first letter, so each entry's
            // data shows which file it came from after sorting.
            DoubleArray v = Values({double(name[0]), 1, 2}, KIND_PROJECTION);
            w->panel->list->DeselectAll();
            ASSERT_EQ(1, w->InsertProjection(v, Path(name).c_str()));
        }
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(M_TOMO_EDIT_SORT));
        // Sorting orders entries by stored name, and the angles afterwards run 0, 60, 120 in list
        // order.
        EXPECT_EQ((std::vector<std::string>{"a.pjn", "b.pjn", "c.pjn"}), StoredNames(w->set));
        EXPECT_EQ((std::vector<double>{0, 60, 120}), Angles(w));
        EXPECT_EQ("a.pjn", Text(w->panel->list->GetString(0)));

        // Open Marked: a projection window on a copy, named by the full path.
        Mark(w, {1, 2});
        size_t frames = FrameCount();
        // Each marked row opens its own projection window. The newest window is the last marked
        // row, named by its full path, and it holds a separate buffer with the same samples.
        ASSERT_TRUE(SendCommand(2470));
        ASSERT_EQ(frames + 2, FrameCount());
        auto* opened = NewestWindow<ProjectionWindow>();
        ASSERT_NE(nullptr, opened);
        EXPECT_EQ(Path("c.pjn"), opened->fileName.data);
        EXPECT_TRUE(SameSamples({double('c'), 1, 2}, opened->data));
        EXPECT_NE(opened->data.items, w->set.projections.items[2].projection.items);

        // A double click on the list edits the marked projection in a table.
        ASSERT_TRUE(ActivateFrame(w->frame));
        Mark(w, {0});
        frames = FrameCount();
        // The double click is sent to the list's own handler. It opens a value table (mode 0) on
        // the marked row, named by that row's full path.
        wxCommandEvent click(wxEVT_LISTBOX_DCLICK, w->panel->list->GetId());
        click.SetEventObject(w->panel->list);
        click.SetInt(0);
        w->panel->list->GetEventHandler()->ProcessEvent(click);
        ASSERT_EQ(frames + 1, FrameCount());
        auto* table = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(0, table->mode);
        EXPECT_EQ(Path("a.pjn"), table->fileName.data);
        wxWeakRef<ChildFrame> tableFrame(table->frame);

        // Removing and clearing with the table open: it lets go first.
        w->RemoveMarked();
        EXPECT_EQ(nullptr, table->panel->edited);
        EXPECT_EQ((std::vector<std::string>{"b.pjn", "c.pjn"}), StoredNames(w->set));
        ASSERT_TRUE(PumpUntil([&] { return !tableFrame; }));
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(2450));
        auto* angles = NewestWindow<DataWindow1D>();
        ASSERT_NE(nullptr, angles);
        wxWeakRef<ChildFrame> angleFrame(angles->frame);
        w->Clear();
        EXPECT_EQ(nullptr, angles->list);
        ASSERT_TRUE(PumpUntil([&] { return !angleFrame; }));
        EXPECT_EQ(0, w->set.projections.Count());
        EXPECT_EQ(0u, w->panel->list->GetCount());
    });
}

// A click leaves the toolkit's cursor on its line; refilling the list must
// not walk the cursor down the list line by line (a time that grows as the
// square of its length).
TEST_F(TomoInput, RefillingAClickedListMovesTheToolkitsCursorAtMostOnce)
{
    Run([this] {
        // The set is filled in reverse name order, so the sort moves every row.
        auto* w = ShownSetOfThreeHundred("s.tom");
        {
            // Focused, as a click leaves the list.
            w->panel->list->SetFocus();
            Pump(100);
            ListCursorWatch clicked(*w->panel->list, 0);
            Pump(100);
            ASSERT_TRUE(SendCommand(M_TOMO_EDIT_SORT));
            // At most two cursor moves over a 300-line refill means the cursor is not stepped line
            // by line. Row 0 then holds p0.pjn, which started at row 299.
            EXPECT_LE(clicked.Moves(), 2);
            EXPECT_EQ("p0.pjn", Text(w->panel->list->GetString(0)));
            // The refilled list shows its first line, as an unclicked one does.
            Pump(100);
            EXPECT_EQ(0.0, clicked.Scrolled());
        }
        {
            // The cursor is left on row 5 this time, and clearing all rows must also move it at
            // most twice.
            ListCursorWatch clicked(*w->panel->list, 5);
            ASSERT_TRUE(SendCommand(2430));  // Clear All
            EXPECT_LE(clicked.Moves(), 2);
            EXPECT_EQ(0u, w->panel->list->GetCount());
        }
    });
}

// Closing the window of a clicked list, by File > Close and by Exit, must
// not walk the toolkit's cursor down the list as the rows go.
TEST_F(TomoInput, ClosingAClickedListMovesTheToolkitsCursorAtMostOnce)
{
    Run([this] {
        auto* w = ShownSetOfThreeHundred("s.tom");
        // saved = 1 lets each close go ahead without a save prompt. Exit also needs the protocol
        // window marked as saved.
        w->saved = 1;
        EXPECT_LE(CursorMovesWhileClosing(*w->panel->list, M_FILE_CLOSE), 2);
        ASSERT_TRUE(PumpUntil([] { return ChildFrames().empty(); }));

        w = ShownSetOfThreeHundred("t.tom");
        w->saved = 1;
        theProtocolWindow->saved = true;
        EXPECT_LE(CursorMovesWhileClosing(*w->panel->list, M_FILE_EXIT), 2);
        EXPECT_TRUE(ChildFrames().empty());
    });
    // Exit destroys the main window, so the global is null once Run returns.
    EXPECT_EQ(nullptr, theMainWindow);
}

// A refilled list shows its first line at the top, however far the wheel
// had scrolled it and wherever a click had left the toolkit's cursor; every
// line is one row high and a name that holds a line break shows whole on
// its row, with the break marked.
TEST_F(TomoInput, ASortedListShowsItsFirstLineAtTheTopAndEveryNameWhole)
{
    Run([this] {
        TomoData set;
        for (int i = 0; i < 300; ++i) {
            tomoProjection& p = set.projections.At(i);
            p.angle = 0.5 * i;
            // The name at index 150 holds a line break. It sorts first because the break's code is
            // below every digit.
            const std::string name = i == 150 ? "p\nx" : "p" + std::to_string(299 - i);
            p.name = StrDupReserve((name + ".pjn").c_str(), 0);
            p.projection.Create(4, true);
        }
        auto* w = new TomoInputWindow(set, Path("s.tom").c_str());
        w->Show(true);
        ASSERT_TRUE(ActivateFrame(w->frame));
        wxListBox& list = *w->panel->list;
        list.SetFocus();
        Pump(100);
        ExpectASortedListShowsItsTop(list, M_TOMO_EDIT_SORT);
        // The list shows a marker in place of the break, while the stored name keeps the real
        // break.
        EXPECT_EQ("p\xE2\x86\xB5x.pjn", Text(list.GetString(0)));
        EXPECT_EQ("p\nx.pjn", StoredNames(w->set)[0]);
        EXPECT_TRUE(ShowsEveryLineWhole(list));
    });
}

// Save Angles proposes the angle list's own file: the set's name with the
// list's extension, in the set's folder, by its bytes.
TEST_F(TomoInput, SaveAnglesProposesTheSetsNameBesideIt)
{
    Run([this] {
        ASSERT_EQ(0, mkdir(Path("oned").c_str(), 0755));
        struct Case {
            std::string name;  // "" for a new set
            std::string folder, proposal;
        };
        // The cases are a plain name, a UTF-8 name in a subfolder, a name whose bytes are not
        // valid UTF-8 (proposed byte for byte) and a new set with no name given.
        const Case cases[] = {
            {Path("s.tom"), workFolder, Path("s")},
            {Path("oned/tom\xc3\xa9.tom"), Path("oned"), Path("oned/tom\xc3\xa9")},
            {Path("caf\xe9.tom"), workFolder, Path("caf\xe9")},
            {"", workFolder, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(Text(FromText(c.name.c_str())));
            TomoData set = DiscSet(5, 3, 1.0);
            // A new set ignores DiscSet and gets three appended projections instead, so the angle
            // table has entries.
            auto* w = c.name.empty() ? new TomoInputWindow : new TomoInputWindow(set, c.name.c_str());
            if (c.name.empty()) {
                for (int i = 0; i < 3; ++i) {
                    DoubleArray v = Values({double(i), 2, 3});
                    ASSERT_EQ(1, w->InsertProjection(v, Path("p" + std::to_string(i) + ".dat").c_str()));
                }
            }
            w->Show(true);
            ASSERT_TRUE(ActivateFrame(w->frame));
            ASSERT_TRUE(SendCommand(2450));
            auto* angles = NewestWindow<DataWindow1D>();
            ASSERT_NE(nullptr, angles);
            wxWeakRef<ChildFrame> angleFrame(angles->frame);
            std::string folder, proposal;
            int filter = 0;
            // The save dialog is cancelled, and only the folder, default name and filter index it
            // was asked with are recorded. A null is recorded as "(null)", so a missing value
            // fails the comparison.
            ScriptFileDialogCancel(0, [&](const FileDialogRequest& r) {
                folder = r.initialFolder ? r.initialFolder : "(null)";
                proposal = r.defaultName ? r.defaultName : "(null)";
                filter = r.filterIndex;
            });
            angles->panel->Press(GRID_SAVE_ANGLES);
            EXPECT_EQ(c.folder, folder);
            // A new set's list is named as the set: "Noname" and its number.
            const std::string setName(w->fileName.data);
            // The proposal is the set's file name with its four-character ".tom" removed.
            EXPECT_EQ(c.name.empty() ? setName.substr(0, setName.size() - 4) : c.proposal, proposal);
            if (c.name.empty()) {
                EXPECT_EQ(0u, proposal.find(workFolder + "/Noname"));
            }
            EXPECT_EQ(1, filter) << "the list's extension, .asc";
            angles->panel->Press(GRID_CANCEL);
            ASSERT_TRUE(PumpUntil([&] { return !angleFrame; }));
            DiscardWindow(w);
        }
    });
}

TEST_F(TomoInput, SavingWarnsWhenListAndSetDisagreeAndStillWrites)
{
    Run([this] {
        TomoInputWindow* w = ShowInput();
        DoubleArray v = Values({1, 2, 3});
        ASSERT_EQ(1, w->InsertProjection(v, Path("a.pjn").c_str()));
        // The stray line goes only into the list, so the list has two lines for one projection.
        // Saving warns, titled by the window, and still writes just the set's one projection.
        w->panel->list->Append("stray line");
        std::string title = Text(w->DisplayedTitle());
        ScriptFileDialog(Path("warned.tom").c_str());
        ScriptMessageBox(MSG_ERROR, title.c_str(), "Tomographic Data may be Corrupted", ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        std::string path = Path("warned.tom");
        char* name = &path[0];
        TomoData back(&name);
        EXPECT_EQ(1, back.projections.Count());
    });
}
