// The pool's own commands of the File-Pool menu as a user meets them:
// extracting entries into new pools, sorting, deleting files from the disk,
// renumbering files, the update, the output folder and the tools that share
// the menu's work.  Results are read back from the pools, the files and
// the protocol.
#include "batchtesting.h"

#include "app/mainframe.h"
#include "app/menus.h"
#include "app/buttonbar.h"
#include "filepool/batch.h"

#include <wx/statusbr.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>

using namespace batchtest;

namespace {

// Command ids that the tests pass to SendCommand or straight to a frame's OnMenuCommand, plus the
// auto-update preference item that is checked on the main menu bar; the tests reach every command
// only through these numbers.
enum {
    REFRESH_TOOL = 3600,
    ADD_TOOL = 13100,
    REMOVE_TOOL = 13200,
    SORT_TOOL = 13400,
    CLEAR_ALL = 25310,
    DELETE_FROM_DISK = 25320,
    SORT = 25500,
    EXTRACT_FILES = 25610,
    EXTRACT_EVERY_ITH = 25620,
    CHANGE_COUNTERS = 25625,
    EXTRACT_2D = 25640,
    EXTRACT_1D = 25660,
    UPDATE = 25810,
    SET_OUTPUT_FOLDER = 25900,
    PREFERENCE_AUTO_UPDATE = 1923,
};

// Entry names from the pool's model, in entry order; a null name becomes "" so the vector always
// has Count() elements and a comparison never reads through a null pointer.
std::vector<std::string> Names(FilePoolWindow* w)
{
    std::vector<std::string> names;
    for (int i = 0; i < w->Count(); ++i)
        names.push_back(w->pool.entries.At(i).name.data ? w->pool.entries.At(i).name.data : "");
    return names;
}

// The list box lines as the user sees them, converted to UTF-8; comparing them with Names checks
// that the view was rebuilt to match the model, for example after a sort or an update.
std::vector<std::string> Lines(FilePoolWindow* w)
{
    std::vector<std::string> lines;
    for (unsigned i = 0; i < w->panel->listBox->GetCount(); ++i)
        lines.push_back(std::string(w->panel->listBox->GetString(i).utf8_str()));
    return lines;
}

// The panel's summary label as UTF-8, such as " 2 File(s):   0 selected", possibly followed by the
// output folder.
std::string Label(FilePoolWindow* w)
{
    return std::string(w->panel->label->GetLabel().utf8_str());
}

// Replaces the selection with exactly these lines: DeselectAll first, so marks from an earlier
// step do not linger; an empty vector leaves nothing marked, which the commands treat as the whole
// pool.
void Mark(FilePoolWindow* w, const std::vector<int>& lines)
{
    w->panel->listBox->DeselectAll();
    for (int i : lines)
        w->panel->listBox->SetSelection(i);
}

// Answers the next one-line prompt (its caption) with text, after checking
// the default it offers.
void ScriptPrompt(const char* caption, const char* text, const char* offered = "2")
{
    // Only registers the script; it runs later, when the command opens the prompt with this
    // caption. [=] copies the three pointers because this function has returned by then; every
    // caller passes string literals, which outlive the dialog.
    ScriptDialog(caption, [=](DialogDriver& d) {
        EXPECT_EQ(offered, d.GetText("", 0));
        d.SetText("", 0, text);
        d.PressButton(DIALOG_OK);
    });
}

// True when the path exists (access with F_OK); it does not test permissions, so it also sees
// files in the read-only folder.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// A 2D-data file whose every value is value.
bool WriteConstant(const std::string& path, double value)
{
    // A 4-by-3 field; the renumbering test reads width 4 back from pool entries made from such
    // files.
    return WriteFieldFile(path, FieldOf(4, 3, [value](int, int) { return value; }));
}

// The value at (0, 0) of a 2D-data file; NaN when it does not read.
double FirstValue(const std::string& path)
{
    // The field constructor takes a writable char*, so the path is copied into a NewString that
    // owns the buffer for the field's lifetime.
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    DoubleField field(n, nullptr);
    // NaN never compares equal, so an EXPECT_EQ against any number fails when the file is missing
    // or is not 2D data.
    return field.IsEmpty() ? std::nan("") : field.rows[0][0];
}

// A status line of the main frame's own kind that stands in for the
// frame's while it lives and records every new text of field 0 (each one
// laid out and drawn), in order; the frame's own line comes back at the end.
class RecordingStatusBar : public StatusLine {
public:
    // Remembers the frame's current status bar (possibly null), copies its field count (4 when
    // there is none) so writes to other fields still find a field, then installs itself so every
    // later status text of the frame lands here.
    explicit RecordingStatusBar(wxFrame* frame)
        : StatusLine(frame), frame(frame), own(frame->GetStatusBar())
    {
        SetFieldsCount(own ? own->GetFieldsCount() : 4);
        frame->SetStatusBar(this);
    }
    // Puts the old bar back only if this one is still installed, so a bar that replaced it
    // meanwhile is left in place.
    ~RecordingStatusBar() override
    {
        if (frame->GetStatusBar() == this)
            frame->SetStatusBar(own);
    }

    // Field-0 texts in the order they were set; a test must copy this before the object is
    // destroyed at the end of its scope.
    std::vector<std::string> written;

protected:
    // Called for each text update; it records field 0 and still passes every field to the base
    // class, so layout and drawing happen as they do for the real bar and each write keeps its
    // real cost.
    void DoUpdateStatusText(int field) override
    {
        if (field == 0)
            written.push_back(std::string(GetStatusText(0).utf8_str()));
        StatusLine::DoUpdateStatusText(field);
    }

private:
    // The frame whose bar is replaced; not owned.
    wxFrame* frame;
    // The bar that was in place before, restored by the destructor; may be null.
    wxStatusBar* own;
};

}  // namespace

// Fixture for the pool command tests; Run executes each body with the GUI and supplies workFolder.
class PoolCommands : public GuiTest {};

TEST_F(PoolCommands, ExtractEveryIthFileTakesEntriesFromTheFirstInStepsOfI)
{
    Run([&] {
        const std::string& f = workFolder;
        std::vector<std::string> files;
        for (int i = 0; i < 7; ++i) {
            files.push_back("i" + std::to_string(i) + ".img");
            ASSERT_TRUE(WriteImageFile(f + "/" + files.back(), Ramp(3 + i, 2)));
        }
        FilePoolWindow* pool = ShownPool(f, files);
        Mark(pool, {1});
        // The counter is read before the command because the new pool is named
        // Extracted<counter>.fpl and the successful extraction then steps it.
        int counter = theFilePoolCounter;

        ScriptPrompt("Extract Every ith File", "3");
        ASSERT_TRUE(SendCommand(EXTRACT_EVERY_ITH));
        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        EXPECT_EQ(f + "/Extracted" + std::to_string(counter) + ".fpl", result->fileName.data);
        EXPECT_EQ((std::vector<std::string>{"i0.img", "i3.img", "i6.img"}), Names(result));
        EXPECT_EQ(6, result->pool.entries.At(1).width);
        EXPECT_EQ(FILE_GREY_IMAGE, result->pool.entries.At(1).type & FILE_GREY_IMAGE);
        EXPECT_EQ(0, result->saved);
        // A deep copy: the source keeps names of its own.
        EXPECT_NE(pool->pool.entries.At(3).name.data, result->pool.entries.At(1).name.data);
        EXPECT_STREQ("i3.img", pool->pool.entries.At(3).name.data);

        // A count below 1 or no number: the box, no pool, no counter step;
        // the prompt offers "2" again each time.
        for (const char* typed : {"0", "-3", "abc"}) {
            // The new pool's frame took focus, so the source frame is made active again before
            // each send; each invalid entry must produce exactly the scripted error box and no new
            // pool.
            ActivateFrame(pool->frame);
            ScriptPrompt("Extract Every ith File", typed);
            ScriptMessageBox(MSG_ERROR, "Error in Extract Every ith File", "Invalid Number of Files Entered!",
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(EXTRACT_EVERY_ITH));
            EXPECT_EQ(0u, PendingScriptedBoxes()) << typed;
            EXPECT_EQ(result, NewestPool()) << typed;
        }
        ActivateFrame(pool->frame);
        ScriptDialog("Extract Every ith File", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(EXTRACT_EVERY_ITH));
        EXPECT_EQ(result, NewestPool());
        // Only the one successful extraction stepped the counter; the invalid answers and Cancel
        // left it alone.
        EXPECT_EQ(counter + 1, theFilePoolCounter);
    });
}

TEST_F(PoolCommands, ExtractCopiesTheMarkedOrAllEntriesOfTheKindOrWarnsWhenThereAreNone)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteImageFile(f + "/a.img", Ramp(5, 4)));
        ASSERT_TRUE(WriteImageFile(f + "/b.img", Ramp(6, 4)));
        ASSERT_TRUE(WriteArrayFile(f + "/c.pjn", ArrayOf({1, 2, 3})));
        ASSERT_TRUE(WriteArrayFile(f + "/d.pjn", ArrayOf({4, 5})));
        // The warning is scripted with a null caption, as shown only by the text the tests check.
        const char* warning = "Filepool/Selection does not Contain Files of the Specified Type";
        {
            SCOPED_TRACE("no line marked: every entry, in a new unsaved pool with the next number");
            FilePoolWindow* pool = ShownPool(f, {"a.img", "c.pjn", "b.img", "d.pjn"});
            int counter = theFilePoolCounter;
            // With nothing marked, Extract Files copies every entry, keeping type and width, into
            // Marked Files<counter>.fpl, unsaved.
            ASSERT_TRUE(SendCommand(EXTRACT_FILES));
            FilePoolWindow* all = NewestPool();
            ASSERT_NE(pool, all);
            EXPECT_EQ(f + "/Marked Files" + std::to_string(counter) + ".fpl", all->fileName.data);
            EXPECT_EQ(Names(pool), Names(all));
            EXPECT_EQ(0, all->saved);
            EXPECT_EQ(counter + 1, theFilePoolCounter);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(pool->pool.entries.At(i).type, all->pool.entries.At(i).type);
                EXPECT_EQ(pool->pool.entries.At(i).width, all->pool.entries.At(i).width);
            }

            SCOPED_TRACE("marked lines: only those of the kind, in line order");
            ActivateFrame(pool->frame);
            Mark(pool, {0, 1, 3});
            ASSERT_TRUE(SendCommand(EXTRACT_1D));
            FilePoolWindow* oned = NewestPool();
            // The counter is one higher here because the first extraction already stepped it.
            EXPECT_EQ(f + "/1D-Data" + std::to_string(counter + 1) + ".fpl", oned->fileName.data);
            EXPECT_EQ((std::vector<std::string>{"c.pjn", "d.pjn"}), Names(oned));
            EXPECT_EQ(3, oned->pool.entries.At(0).width);

            SCOPED_TRACE("a selection without the kind: the warning, no pool");
            ActivateFrame(pool->frame);
            Mark(pool, {0, 2});
            ScriptMessageBox(MSG_WARNING, nullptr, warning, ANSWER_OK);
            ASSERT_TRUE(SendCommand(EXTRACT_1D));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(oned, NewestPool());
            // Two steps, from the two successful extractions; the warning case did not step the
            // counter.
            EXPECT_EQ(counter + 2, theFilePoolCounter);
        }
        {
            SCOPED_TRACE("2D data from a pool of images (the menu item is disabled there; the frame gets it directly)");
            FilePoolWindow* images = ShownPool(f, {"a.img", "b.img"}, "images.fpl");
            int counter = theFilePoolCounter;
            ScriptMessageBox(MSG_WARNING, nullptr, warning, ANSWER_OK);
            // Calling OnMenuCommand skips the menu's enabled state, which is what lets the
            // command's own check for the kind be reached.
            images->frame->OnMenuCommand(EXTRACT_2D);  // disabled for images: past the menu on purpose
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(images, NewestPool());
            EXPECT_EQ(counter, theFilePoolCounter);
        }
    });
}

TEST_F(PoolCommands, SortReordersTheMarkedRangeOrTheWholePoolWithoutMarkingItUnsaved)
{
    Run([&] {
        const std::string& f = workFolder;
        std::vector<std::string> files = {"e.img", "d.img", "c.img", "b.img", "a.img"};
        for (const std::string& name : files)
            ASSERT_TRUE(WriteImageFile(f + "/" + name, Ramp(2, 2)));
        // Each case starts from a fresh pool in reverse order e, d, c, b, a, sent either through
        // the menu id or the toolbar tool.
        struct {
            const char* what;
            std::vector<int> marked;
            int id;
            std::vector<std::string> expected;
        } cases[] = {
            {"one marked line in the middle: from it to the end", {2}, SORT,
             {"e.img", "d.img", "a.img", "b.img", "c.img"}},
            {"two marked lines: from the first to the last", {1, 3}, SORT_TOOL,
             {"e.img", "b.img", "c.img", "d.img", "a.img"}},
            {"none marked: every entry", {}, SORT, {"a.img", "b.img", "c.img", "d.img", "e.img"}},
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.what);
            FilePoolWindow* pool = ShownPool(f, files);
            // saved is forced to 1 first so the later check can show that sorting leaves it
            // unchanged.
            pool->saved = 1;
            Mark(pool, c.marked);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(c.expected, Names(pool));
            // Model and list box must agree after the sort.
            EXPECT_EQ(c.expected, Lines(pool));
            EXPECT_EQ(1, pool->saved);
        }
    });
}

TEST_F(PoolCommands, DeleteFromDiskErasesTheMarkedOrAllFilesOfThePoolAfterYes)
{
    Run([&] {
        // A folder of its own, so Snapshot sees only these files and the extra text file.
        const std::string f = workFolder + "/del";
        ASSERT_EQ(0, mkdir(f.c_str(), 0755));
        std::vector<std::string> files = {"a.bin", "b.bin", "c.bin", "d.bin"};
        for (const std::string& name : files)
            ASSERT_TRUE(WriteConstant(f + "/" + name, 1));
        // other.txt is not in the pool, so even deleting all files must leave it with its
        // contents.
        ASSERT_TRUE(WriteWith(f + "/other.txt", [](FILE* file) { return fputs("keep", file) >= 0; }));
        FilePoolWindow* pool = ShownPool(f, files);
        // The confirmation box uses the pool's file name as its caption.
        const char* caption = pool->fileName.data;

        Mark(pool, {1, 3});
        ScriptMessageBox(MSG_YESNO, caption, "Do You Really Want to Delete the 2 Selected File(s) From the Disk?",
                         ANSWER_NO);
        ASSERT_TRUE(SendCommand(DELETE_FROM_DISK));
        EXPECT_TRUE(Exists(f + "/b.bin") && Exists(f + "/d.bin"));
        EXPECT_EQ(files, Names(pool));

        ScriptMessageBox(MSG_YESNO, caption, "Do You Really Want to Delete the 2 Selected File(s) From the Disk?",
                         ANSWER_YES);
        ASSERT_TRUE(SendCommand(DELETE_FROM_DISK));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_FALSE(Exists(f + "/b.bin"));
        EXPECT_FALSE(Exists(f + "/d.bin"));
        EXPECT_TRUE(Exists(f + "/a.bin") && Exists(f + "/c.bin"));
        // Only the entries whose files were deleted leave the pool.
        EXPECT_EQ((std::vector<std::string>{"a.bin", "c.bin"}), Names(pool));

        // With no line marked the question changes to all files, and a Yes empties both the
        // folder's pool files and the pool.
        Mark(pool, {});
        ScriptMessageBox(MSG_YESNO, caption, "Do You Really Want to Delete All Files From the Disk?", ANSWER_YES);
        ASSERT_TRUE(SendCommand(DELETE_FROM_DISK));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ((std::map<std::string, std::string>{{"other.txt", "keep"}}), Snapshot(f));
        EXPECT_EQ(0, pool->Count());
        EXPECT_EQ(" 0 File(s):   0 selected", Label(pool));
    });
}

// Writing the status line costs far more than deleting a small file: with
// the program's clock standing still the deleted paths show a few times,
// the last one deleted last and before the update probes what is left.
TEST_F(PoolCommands, DeleteFromDiskShowsTheDeletedPathsAFewTimesTheLastOneLast)
{
    Run([&] {
        const std::string f = workFolder + "/many";
        ASSERT_EQ(0, mkdir(f.c_str(), 0755));
        std::vector<std::string> files;
        // 1001 files f0..f1000 with i as their value; only the first 1000 are marked and their
        // full paths recorded, so any recorded status text can be matched against them.
        for (int i = 0; i <= 1000; ++i) {
            files.push_back("f" + std::to_string(i) + ".bin");
            ASSERT_TRUE(WriteConstant(f + "/" + files.back(), i));
        }
        FilePoolWindow* pool = ShownPool(f, files);
        // Every line but the last: the marked files go from the last to the
        // first, and the update then probes the kept one first.
        std::vector<int> lines;
        std::set<std::string> deleted;
        for (int i = 0; i < 1000; ++i) {
            lines.push_back(i);
            deleted.insert(f + "/" + files[size_t(i)]);
        }
        Mark(pool, lines);
        ScriptMessageBox(MSG_YESNO, pool->fileName.data,
                         "Do You Really Want to Delete the 1000 Selected File(s) From the Disk?", ANSWER_YES);
        // Copied out inside the block because the recorder's destructor at the block's end gives
        // the frame its own bar back.
        std::vector<std::string> written;
        {
            RecordingStatusBar recording(TopMainFrame());
            // A constant clock means no time appears to pass while the files are deleted.
            SetClockOverride([] { return 1000.0; });
            bool sent = SendCommand(DELETE_FROM_DISK);
            // The clock is released before the ASSERT, so a failed send cannot leave it frozen for
            // the rest of the run.
            SetClockOverride(nullptr);
            ASSERT_TRUE(sent);
            written = recording.written;
        }
        EXPECT_EQ(std::vector<std::string>{"f1000.bin"}, Names(pool));
        EXPECT_EQ(1u, Snapshot(f).size());
        EXPECT_TRUE(Exists(f + "/f1000.bin"));

        // Counts the leading status texts that are deleted paths; e.g. written = {".../f999.bin",
        // ".../f0.bin", other text} gives shown = 2 and the last of them must be f0.bin, the one
        // deleted last.
        size_t shown = 0;
        while (shown < written.size() && deleted.count(written[shown]))
            ++shown;
        EXPECT_LE(shown, 3u);
        ASSERT_GT(shown, 0u);
        EXPECT_EQ(f + "/f0.bin", written[shown - 1]);
        // After the deleted paths, no later status text may name a deleted file.
        for (size_t k = shown; k < written.size(); ++k)
            EXPECT_EQ(0u, deleted.count(written[k])) << k << ": " << written[k];
    });
}

TEST_F(PoolCommands, DeleteFromDiskKeepsTheEntryOfAFileThatCouldNotBeDeleted)
{
    // Root ignores the missing write permission on the folder, so the file would be deleted and
    // the test would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    Run([&] {
        const std::string f = workFolder + "/locked";
        ASSERT_EQ(0, mkdir(f.c_str(), 0755));
        ASSERT_TRUE(WriteConstant(f + "/a.bin", 1));
        ASSERT_TRUE(WriteConstant(f + "/b.bin", 2));
        FilePoolWindow* pool = ShownPool(f, {"a.bin", "b.bin"});
        // Without write permission on the folder a file in it cannot be unlinked, so the delete of
        // a.bin fails.
        ASSERT_EQ(0, chmod(f.c_str(), 0555));
        Mark(pool, {0});
        ScriptMessageBox(MSG_YESNO, pool->fileName.data,
                         "Do You Really Want to Delete the 1 Selected File(s) From the Disk?", ANSWER_YES);
        ASSERT_TRUE(SendCommand(DELETE_FROM_DISK));
        // Permission is given back right after the command so the work folder can be cleaned up.
        chmod(f.c_str(), 0755);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_TRUE(Exists(f + "/a.bin"));
        // The entry of the file that survived stays in the pool.
        EXPECT_EQ((std::vector<std::string>{"a.bin", "b.bin"}), Names(pool));
    });
}

// Without an output folder the new names are files of the pool: run1 + 1
// is run2.  Each file must be read before it is replaced.
TEST_F(PoolCommands, ChangeCountersWithoutOutputFolderMovesEveryFileBeforeItIsReplaced)
{
    Run([&] {
        const std::string& f = workFolder;
        // runN holds the value 10·N, so each file's first value shows which source it came from.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(WriteConstant(f + "/run" + std::to_string(i) + ".bin", 10 * i));
        FilePoolWindow* pool = ShownPool(f, {"run1.bin", "run2.bin", "run3.bin"});
        const char* question = "No Output Folder Defined - Danger of Recursive Overwriting.\nContinue Anyway?";
        {
            SCOPED_TRACE("No to the warning: nothing");
            auto before = Snapshot(f);
            // The step is asked for before the warning, so answering No comes after a valid number
            // and still changes nothing.
            ScriptPrompt("Change Counter", "1");
            ScriptMessageBox(MSG_YESNO, "Warning", question, ANSWER_NO);
            ASSERT_TRUE(SendCommand(CHANGE_COUNTERS));
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        {
            SCOPED_TRACE("no number: the prompt's box, no question, no file touched");
            auto before = Snapshot(f);
            ScriptPrompt("Change Counter", "abc");
            ScriptMessageBox(MSG_ERROR, "Change Counter", "Invalid Number Entered!", ANSWER_OK);
            ASSERT_TRUE(SendCommand(CHANGE_COUNTERS));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        // The result pool will be named NewCounter<counter>.fpl.
        int counter = theFilePoolCounter;
        size_t mark = ProtocolText().size();
        ScriptPrompt("Change Counter", "1");
        ScriptMessageBox(MSG_YESNO, "Warning", question, ANSWER_YES);
        ASSERT_TRUE(SendCommand(CHANGE_COUNTERS));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        // Step 1 on run1..run3: run4 gets 30, run3 gets 20 and run2 gets 10, each file read before
        // it is replaced; run1 stays as it was, and the source pool keeps its own names.
        EXPECT_EQ(10, FirstValue(f + "/run1.bin"));
        EXPECT_EQ(10, FirstValue(f + "/run2.bin"));
        EXPECT_EQ(20, FirstValue(f + "/run3.bin"));
        EXPECT_EQ(30, FirstValue(f + "/run4.bin"));
        EXPECT_EQ((std::vector<std::string>{"run1.bin", "run2.bin", "run3.bin"}), Names(pool));

        // The protocol in list order, whatever the order of the writes.
        std::string protocol = ProtocolText().substr(mark);
        std::string expected;
        // One block per entry: tempname1 is the source, tempname and newname are the same path
        // because there is no output folder, and the created file ends the block.
        for (int i = 1; i <= 3; ++i) {
            std::string in = f + "/run" + std::to_string(i) + ".bin";
            std::string out = f + "/run" + std::to_string(i + 1) + ".bin";
            expected += "\n tempname1 = " + in + "\n counter = " + std::to_string(i) + ", tempname = " + out +
                        "\n oldname = " + out + ", newname = " + out + "\n  Created File: \"" + out + "\"";
        }
        expected += "\n renaming loop finished \n\n\n";
        EXPECT_NE(std::string::npos, protocol.find(expected)) << protocol;

        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        EXPECT_EQ(f + "/NewCounter" + std::to_string(counter) + ".fpl", result->fileName.data);
        EXPECT_EQ((std::vector<std::string>{"run2.bin", "run3.bin", "run4.bin"}), Names(result));
        // The written 2D files keep the width 4 of WriteConstant's field.
        EXPECT_EQ(4, result->pool.entries.At(0).width);

        // Step -3 on run2, run3, run4 (10, 20, 30): run2 would become run-1, so it is reported
        // invalid and left with 10; run3 becomes run0 (20) and run4 becomes run1 (30), replacing
        // run1's old 10.
        SCOPED_TRACE("a negative step: ascending, a counter below 0 left unwritten");
        ActivateFrame(result->frame);
        mark = ProtocolText().size();
        ScriptPrompt("Change Counter", "-3");
        ScriptMessageBox(MSG_YESNO, "Warning", question, ANSWER_YES);
        ASSERT_TRUE(SendCommand(CHANGE_COUNTERS));
        protocol = ProtocolText().substr(mark);
        EXPECT_NE(std::string::npos, protocol.find("\n  Invalid 2D-Data \"" + f + "/run2.bin\"")) << protocol;
        EXPECT_EQ(10, FirstValue(f + "/run2.bin"));
        EXPECT_EQ(20, FirstValue(f + "/run0.bin"));
        EXPECT_EQ(30, FirstValue(f + "/run1.bin"));
        EXPECT_EQ((std::vector<std::string>{"run0.bin", "run1.bin"}), Names(NewestPool()));
    });
}

TEST_F(PoolCommands, ChangeCountersIntoTheOutputFolderRenumbersWidensAndRetypes)
{
    Run([&] {
        const std::string& f = workFolder;
        const std::string out = f + "/out";
        ASSERT_EQ(0, mkdir(out.c_str(), 0755));
        // Two images in a binary ITEX format that differ only in counter, one 2D file without a
        // counter and one file of another type.
        ByteField image = Ramp(5, 4, 9);
        ASSERT_TRUE(WriteImageFile(f + "/img007.pic", image, FILE_BINARY | FILE_ITEX));
        ASSERT_TRUE(WriteImageFile(f + "/img999.pic", image, FILE_BINARY | FILE_ITEX));
        ASSERT_TRUE(WriteConstant(f + "/flat.dat", 2.5));
        ASSERT_TRUE(WriteSetFile(f + "/set5.tom"));
        FilePoolWindow* pool = ShownPool(f, {"img007.pic", "img999.pic", "flat.dat", "set5.tom"});
        pool->saved = 1;

        // The folder field is labelled "Folder:"; setting it changes the pool and its label but
        // not its saved flag.
        ScriptDialog("Set Output Folder", [&](DialogDriver& d) {
            d.SetText("Folder:", 0, out.c_str());
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(SET_OUTPUT_FOLDER));
        EXPECT_STREQ(out.c_str(), pool->pool.outputFolder.data);
        EXPECT_NE(std::string::npos, Label(pool).find("    Output Folder: \"" + out + "\""));
        EXPECT_EQ(1, pool->saved);

        auto sources = Snapshot(f);
        size_t mark = ProtocolText().size();
        // Step 5: img007 becomes img012 (counter 7 in the protocol, three digits kept) and img999
        // becomes img1004, one digit wider.
        ScriptPrompt("Change Counter", "5");
        ASSERT_TRUE(SendCommand(CHANGE_COUNTERS));  // no question with an output folder
        EXPECT_EQ(0u, PendingScriptedBoxes());
        std::string protocol = ProtocolText().substr(mark);
        EXPECT_NE(std::string::npos,
                  protocol.find("\n counter = 7, tempname = " + f + "/img012.pic\n oldname = " + f +
                                "/img012.pic, newname = " + out + "/img012.pic"))
            << protocol;
        // set5.tom would become set10.tom in the output folder, but the protocol records a type
        // error and no such file is written.
        EXPECT_NE(std::string::npos, protocol.find("tempname = " + f + "/img1004.pic")) << protocol;
        EXPECT_NE(std::string::npos, protocol.find("/out/set10.tom\n Type Error")) << protocol;

        // The sources stay as they were; the outputs are new files there.
        EXPECT_EQ(sources, Snapshot(f));
        EXPECT_EQ((std::vector<std::string>{"img007.pic", "img999.pic", "flat.dat", "set5.tom"}), Names(pool));
        auto written = Snapshot(out);
        // Changed({}, written) lists every file of the output folder: flat.dat appears there as
        // flat.bin, and set10.tom is absent.
        ASSERT_EQ((std::vector<std::string>{"flat.bin", "img012.pic", "img1004.pic"}), Changed({}, written));
        EXPECT_EQ(2.5, FirstValue(out + "/flat.bin"));
        NewString name;
        name = StrDupReserve((out + "/img012.pic").c_str(), 0);
        char* n = name.data;
        // Reads the output back as an image: same width and a matching sample show the data moved
        // unchanged.
        ByteField back(n, nullptr);
        ASSERT_EQ(5, back.width);
        EXPECT_EQ(image.rows[3][4], back.rows[3][4]);
        // Result entries are named relative to the pool's folder, with the output subfolder in
        // front.
        EXPECT_EQ((std::vector<std::string>{"out/img012.pic", "out/img1004.pic", "out/flat.bin"}),
                  Names(NewestPool()));

        SCOPED_TRACE("an empty answer clears the output folder");
        ActivateFrame(pool->frame);
        ScriptDialog("Set Output Folder", [&](DialogDriver& d) {
            // The dialog offers the current folder; an empty answer leaves the folder empty or
            // null and drops it from the label.
            EXPECT_EQ(out, d.GetText("Folder:", 0));
            d.SetText("Folder:", 0, "");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(SET_OUTPUT_FOLDER));
        EXPECT_STREQ("", pool->pool.outputFolder.data ? pool->pool.outputFolder.data : "");
        EXPECT_EQ(std::string::npos, Label(pool).find("Output Folder"));
    });
}

// A file whose own move to its new name did not finish is not written
// over: the entries that would replace it are not run, down the chain, and
// one box names the files kept; every other entry is still renumbered.
// Two entries whose new files would take one name keep their files too.
TEST_F(PoolCommands, ChangeCountersKeepsEveryFileWhoseOwnMoveDidNotFinish)
{
    Run([&] {
        const std::string& f = workFolder;
        const char* question = "No Output Folder Defined - Danger of Recursive Overwriting.\nContinue Anyway?";
        const std::string kept = "Existing File(s) Kept, as Their Own Renaming did not Finish or Another File "
                                 "Has the Same New Name:";
        {
            // run2 is 100 by 100 and every other image 8 by 6, so only run2's copy exceeds the
            // file size limit.
            SCOPED_TRACE("a full disk: run2 (10 KB) cannot become run3");
            ASSERT_TRUE(WriteImageFile(f + "/run1.img", Ramp(8, 6, 1)));
            ASSERT_TRUE(WriteImageFile(f + "/run2.img", Ramp(100, 100, 2)));
            ASSERT_TRUE(WriteImageFile(f + "/run3.img", Ramp(8, 6, 3)));
            FilePoolWindow* pool = ShownPool(f, {"run1.img", "run2.img", "run3.img"});
            auto before = Snapshot(f);
            size_t mark = ProtocolText().size();
            ScriptPrompt("Change Counter", "1");
            ScriptMessageBox(MSG_YESNO, "Warning", question, ANSWER_YES);
            ScriptMessageBox(MSG_WARNING, "Change Counter", (kept + "\n" + f + "/run2.img").c_str(), ANSWER_OK);
            // The write fails with EFBIG past 4000 bytes, for root too; the
            // signal would end the process instead.
            struct rlimit old;
            getrlimit(RLIMIT_FSIZE, &old);
            struct rlimit small = old;
            small.rlim_cur = 4000;
            void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
            bool sent = SendCommand(CHANGE_COUNTERS);
            // The limit and the handler are restored before the ASSERT, so a failed send cannot
            // leave later tests with them.
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, oldHandler);
            ASSERT_TRUE(sent);
            EXPECT_EQ(0u, PendingScriptedBoxes());

            // run1, run2 and run3 as they were; run3 moved on to run4.
            auto after = Snapshot(f);
            EXPECT_EQ((std::vector<std::string>{"run4.img"}), Changed(before, after));
            EXPECT_EQ(before.size() + 1, after.size());
            ByteField moved = ReadImageFile(f + "/run4.img");
            ASSERT_EQ(8, moved.width);
            EXPECT_EQ(Ramp(8, 6, 3).rows[5][7], moved.rows[5][7]);

            std::string protocol = ProtocolText().substr(mark);
            // The kept file is logged for run1's entry, just before run2's own entry begins.
            EXPECT_NE(std::string::npos,
                      protocol.find("newname = " + f + "/run2.img\n  Kept Existing File \"" + f +
                                    "/run2.img\"\n tempname1 = " + f + "/run2.img"))
                << protocol;
            EXPECT_NE(std::string::npos, protocol.find("\n  Error Creating File \"" + f + "/run3.img\""))
                << protocol;
            EXPECT_NE(std::string::npos, protocol.find("\n  Created File: \"" + f + "/run4.img\"")) << protocol;
            EXPECT_EQ((std::vector<std::string>{"run4.img"}), Names(NewestPool()));
            EXPECT_NE(pool, NewestPool());
        }
        {
            // run0 would go to run-1 and is refused, so run1 cannot replace run0 and run2 cannot
            // replace run1; nothing is written.
            SCOPED_TRACE("step -1: run0 is refused, so run1 and run2 wait for it");
            const std::string g = f + "/down";
            ASSERT_EQ(0, mkdir(g.c_str(), 0755));
            for (int i = 0; i <= 2; ++i)
                ASSERT_TRUE(WriteImageFile(g + "/run" + std::to_string(i) + ".img", Ramp(8, 6, i)));
            FilePoolWindow* pool = ShownPool(g, {"run0.img", "run1.img", "run2.img"});
            auto before = Snapshot(g);
            size_t mark = ProtocolText().size();
            ScriptPrompt("Change Counter", "-1");
            ScriptMessageBox(MSG_YESNO, "Warning", question, ANSWER_YES);
            ScriptMessageBox(MSG_WARNING, "Change Counter",
                             (kept + "\n" + g + "/run0.img\n" + g + "/run1.img").c_str(), ANSWER_OK);
            ASSERT_TRUE(SendCommand(CHANGE_COUNTERS));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(before, Snapshot(g));
            std::string protocol = ProtocolText().substr(mark);
            std::string expected = "\n  Invalid Image \"" + g + "/run0.img\"";
            for (int i = 1; i <= 2; ++i) {
                std::string in = g + "/run" + std::to_string(i) + ".img";
                std::string out = g + "/run" + std::to_string(i - 1) + ".img";
                // Each waiting entry logs its target as a kept existing file instead of Created
                // File.
                expected += "\n tempname1 = " + in + "\n counter = " + std::to_string(i) + ", tempname = " + out +
                            "\n oldname = " + out + ", newname = " + out + "\n  Kept Existing File \"" + out + "\"";
            }
            expected += "\n renaming loop finished \n\n\n";
            EXPECT_NE(std::string::npos, protocol.find(expected)) << protocol;
            EXPECT_EQ(pool, NewestPool());  // nothing written: no result pool
        }
        {
            // Both run2 names map to run3.img, so neither is moved; run1 then waits for run2.img.
            SCOPED_TRACE("run2.img and run2.IMG would both become run3.img; run1 waits for run2");
            const std::string g = f + "/twins";
            ASSERT_EQ(0, mkdir(g.c_str(), 0755));
            ASSERT_TRUE(WriteImageFile(g + "/run1.img", Ramp(8, 6, 1)));
            ASSERT_TRUE(WriteImageFile(g + "/run2.img", Ramp(8, 6, 2)));
            ASSERT_TRUE(WriteImageFile(g + "/run2.IMG", Ramp(8, 6, 3)));
            FilePoolWindow* pool = ShownPool(g, {"run1.img", "run2.img", "run2.IMG"});
            auto before = Snapshot(g);
            size_t mark = ProtocolText().size();
            ScriptPrompt("Change Counter", "1");
            ScriptMessageBox(MSG_YESNO, "Warning", question, ANSWER_YES);
            // run2.img is kept for two entries and named once.
            ScriptMessageBox(MSG_WARNING, "Change Counter",
                             (kept + "\n" + g + "/run2.img\n" + g + "/run2.IMG").c_str(), ANSWER_OK);
            ASSERT_TRUE(SendCommand(CHANGE_COUNTERS));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(before, Snapshot(g));
            std::string protocol = ProtocolText().substr(mark);
            // Each of the two entries logs run3.img as its new name and keeps its own file.
            for (const char* name : {"run2.img", "run2.IMG"})
                EXPECT_NE(std::string::npos,
                          protocol.find("newname = " + g + "/run3.img\n  Kept Existing File \"" + g + "/" +
                                        name + "\""))
                    << protocol;
            EXPECT_EQ(pool, NewestPool());
        }
    });
}

TEST_F(PoolCommands, UpdateProbesEveryEntryOnceWhateverThePreference)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteConstant(f + "/a.bin", 1));
        ASSERT_TRUE(WriteConstant(f + "/b.bin", 2));
        ASSERT_TRUE(WriteConstant(f + "/c.bin", 3));
        FilePoolWindow* pool = ShownPool(f, {"a.bin", "b.bin", "c.bin"});
        // The marked entry's file is removed before the update, so the mark must go with the entry
        // and the label shows 0 selected.
        Mark(pool, {0});
        ASSERT_EQ(0, unlink((f + "/a.bin").c_str()));
        long probes = pool->pool.probeCount;
        ASSERT_TRUE(SendCommand(UPDATE));
        // Three probes for three entries, one each, including the missing one.
        EXPECT_EQ(probes + 3, pool->pool.probeCount);
        EXPECT_EQ((std::vector<std::string>{"b.bin", "c.bin"}), Lines(pool));
        EXPECT_EQ(" 2 File(s):   0 selected", Label(pool));
        // Dropping an entry marks the pool unsaved.
        EXPECT_EQ(0, pool->saved);

        // With the preference on the activation that follows is the update.
        theMainWindow->menuBar->Check(PREFERENCE_AUTO_UPDATE, true);
        ASSERT_EQ(0, unlink((f + "/c.bin").c_str()));
        probes = pool->pool.probeCount;
        ASSERT_TRUE(SendCommand(REFRESH_TOOL));
        EXPECT_EQ(probes + 2, pool->pool.probeCount);
        EXPECT_EQ((std::vector<std::string>{"b.bin"}), Lines(pool));
        // The preference is turned off again so later tests start with it off.
        theMainWindow->menuBar->Check(PREFERENCE_AUTO_UPDATE, false);
    });
}

TEST_F(PoolCommands, ToolsShareTheWorkOfTheirMenuItems)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteConstant(f + "/a.bin", 1));
        ASSERT_TRUE(WriteConstant(f + "/b.bin", 2));
        FilePoolWindow* pool = ShownPool(f, {"a.bin"});

        // The Add tool is a toggle: pressing it checks it, the command
        // releases it before the file selector.
        ScriptFileDialog(std::vector<std::string>{f + "/b.bin"});
        ASSERT_TRUE(SendCommand(ADD_TOOL));
        EXPECT_FALSE(theMainWindow->buttonBar->GetToolState(ADD_TOOL));
        EXPECT_EQ((std::vector<std::string>{"a.bin", "b.bin"}), Names(pool));

        Mark(pool, {0});
        // The remove tool removes the marked entry, as the menu item does.
        ASSERT_TRUE(SendCommand(REMOVE_TOOL));
        EXPECT_EQ((std::vector<std::string>{"b.bin"}), Names(pool));

        // Clear All empties the model and the list box.
        ASSERT_TRUE(SendCommand(CLEAR_ALL));
        EXPECT_EQ(0, pool->Count());
        EXPECT_EQ(0u, pool->panel->listBox->GetCount());
    });
}
