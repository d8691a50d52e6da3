// The batch engine as a user meets it, through File-Pool > Convert Files:
// the checks and their boxes, the saving options, the protocol of each
// file, the progress with its abort, the result pool and its counter, and
// the files on disk before and after.
#include "batchtesting.h"

#include "app/commandids.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "app/progressframe.h"
#include "filepool/batch.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace batchtest;

namespace {

const int kConvert = 25700;
const char kRefusal[] = "Selected Operation cannot be Applied to all Files in Filepool.\n"
                        "The 1st Invalid File is  \"set.tom\".\n";

const int kInvertIntensity = 2130;
// The box of an input that is gone, and its question while more files are
// to come.
const char kGone[] = "Cannot Open the Specified File: File Does not Exist.";
const char kGoneAndMoreToCome[] = "Cannot Open the Specified File: File Does not Exist.\n\n"
                                  "Go on with the Remaining Files?\n"
                                  "No Ends the Run: the Files Written so far Stay.";

// Removes the named files of folder at the run's first look at its
// progress: a pool drops the files that are gone whenever it comes to the
// front, as it does once the Abel batch's lines are chosen.
void RemoveOnceRunning(const std::string& folder, const std::vector<std::string>& names)
{
    auto left = std::make_shared<std::vector<std::string>>(names);
    WatchProgress([folder, left] {
        for (const std::string& name : *left)
            EXPECT_EQ(0, unlink((folder + "/" + name).c_str())) << name;
        left->clear();
    });
}

// The progress window that is up, or null.
ProgressFrame* ShownProgress()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* progress = dynamic_cast<ProgressFrame*>(w))
            if (!progress->IsBeingDeleted())
                return progress;
    return nullptr;
}

std::vector<int> Marked(FilePoolWindow* w)
{
    wxArrayInt marks;
    w->panel->listBox->GetSelections(marks);
    return std::vector<int>(marks.begin(), marks.end());
}

std::string Created(const std::string& in, const std::string& out)
{
    return "\nConvert: Working on File \"" + in + "\"\n  Created File: \"" + out + "\"";
}

}  // namespace

class BatchEngine : public GuiTest {};

TEST_F(BatchEngine, ConvertWritesEveryFileAgainInTheChosenFormatAndListsThemInAResultPool)
{
    Run([&] {
        const std::string& f = workFolder;
        ByteField image = Ramp(5, 4, 7);
        ASSERT_TRUE(WriteImageFile(f + "/a.img", image));
        DoubleField field = FieldOf(4, 3, [](int x, int y) { return 0.25 * x - 1.5 * y + 1e-9; });
        ASSERT_TRUE(WriteFieldFile(f + "/b.bin", field, FILE_ASCII));
        DoubleArray values = ArrayOf({1.5, -2.25, 1e200, 0});
        ASSERT_TRUE(WriteArrayFile(f + "/c.prj", values));
        FilePoolWindow* pool = ShownPool(f, {"a.img", "b.bin", "c.prj"});
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;

        ScriptSavingOptions(1, 1, 0, 1, "Converted");
        ASSERT_TRUE(SendCommand(kConvert));
        EXPECT_EQ(0, theBatchRunning);
        EXPECT_EQ(0, CommandBusyCursorLevels());
        EXPECT_TRUE(pool->frame->IsEnabled());

        // The inputs are untouched; one output each and no other file.
        auto after = Snapshot(f);
        std::vector<std::string> written = Changed(before, after);
        EXPECT_EQ((std::vector<std::string>{"aConverted.img", "bConverted.bin", "cConverted.pjn"}), written);
        for (const auto& [name, text] : before)
            EXPECT_EQ(text, after[name]) << name;

        // Binary outputs read back to the inputs' values, the ASCII field to
        // the digits it was written with.
        NewString name;
        name = StrDupReserve((f + "/aConverted.img").c_str(), 0);
        char* n = name.data;
        ByteField imageBack(n, nullptr);
        ASSERT_FALSE(imageBack.IsEmpty());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(image.rows[y][x], imageBack.rows[y][x]);
        name = StrDupReserve((f + "/bConverted.bin").c_str(), 0);
        n = name.data;
        DoubleField fieldBack(n, nullptr);
        ASSERT_FALSE(fieldBack.IsEmpty());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_NEAR(field.rows[y][x], fieldBack.rows[y][x], 1e-6 * (1 + std::abs(field.rows[y][x])));
        name = StrDupReserve((f + "/cConverted.pjn").c_str(), 0);
        n = name.data;
        DoubleArray valuesBack(n, nullptr);
        ASSERT_EQ(4, valuesBack.length);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(values.items[i], valuesBack.items[i]);
        EXPECT_EQ(KIND_PROJECTION, valuesBack.kind);

        // The protocol, file by file in list order, then the end.
        std::string protocol = ProtocolText();
        std::string expected = Created(f + "/a.img", f + "/aConverted.img") +
                               Created(f + "/b.bin", f + "/bConverted.bin") +
                               Created(f + "/c.prj", f + "/cConverted.pjn") + "\nCalculation Finished";
        EXPECT_NE(std::string::npos, protocol.find(expected)) << protocol;

        // The result pool: unsaved, beside the source, with the counter.
        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        EXPECT_EQ(f + "/Convert" + std::to_string(counter) + ".fpl", result->fileName.data);
        EXPECT_EQ(counter + 1, theFilePoolCounter);
        EXPECT_EQ(0, result->saved);
        ASSERT_EQ(3, result->Count());
        const poolFile& e1 = result->pool.entries.At(1);
        EXPECT_STREQ("bConverted.bin", e1.name.data);
        EXPECT_EQ(KIND_2D_DATA | FILE_BINARY, e1.type);
        EXPECT_EQ(4, e1.width);
        EXPECT_EQ(3, e1.height);
        EXPECT_EQ(FILE_GREY_IMAGE | FILE_BINARY, result->pool.entries.At(0).type);
        EXPECT_EQ(0, result->pool.entries.At(2).height);

        // A second run in the same program gets the next number; the
        // outputs of the first are planned again and overwritten alike.
        auto once = Snapshot(f);
        ActivateFrame(pool->frame);
        ScriptSavingOptions(1, 1, 0, 1, "Converted");
        ASSERT_TRUE(SendCommand(kConvert));
        EXPECT_EQ(f + "/Convert" + std::to_string(counter + 1) + ".fpl", NewestPool()->fileName.data);
        EXPECT_EQ(once, Snapshot(f));
    });
}

TEST_F(BatchEngine, ChecksAbortAndFailuresEndTheRunAsTheUserExpects)
{
    Run([&] {
        const std::string& f = workFolder;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(WriteFieldFile(f + "/r" + std::to_string(i) + ".bin",
                                       FieldOf(3, 2, [i](int x, int) { return i + x; })));
        ASSERT_TRUE(WriteSetFile(f + "/set.tom"));
        int counter = theFilePoolCounter;
        const char* caption = "Filepool Error: Convert Files";

        {
            SCOPED_TRACE("a refused entry: its box, only its line marked, nothing written");
            FilePoolWindow* pool = ShownPool(f, {"r0.bin", "r1.bin", "set.tom", "r2.bin"}, "mixed.fpl");
            pool->panel->listBox->SetSelection(0);
            auto before = Snapshot(f);
            // The run counts as a batch exactly while the command runs.
            ScriptMessageBox(MSG_ERROR, caption, kRefusal, ANSWER_OK,
                             [] { EXPECT_EQ(1, theBatchRunning); });
            ASSERT_TRUE(SendCommand(kConvert));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(std::vector<int>{2}, Marked(pool));
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        FilePoolWindow* five = ShownPool(f, {"r0.bin", "r1.bin", "r2.bin", "r3.bin", "r4.bin"}, "five.fpl");
        {
            SCOPED_TRACE("Cancel in the saving options: nothing");
            auto before = Snapshot(f);
            ScriptSavingOptionsCancel();
            ASSERT_TRUE(SendCommand(kConvert));
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(five, NewestPool());
            EXPECT_EQ(counter, theFilePoolCounter);
        }
        {
            SCOPED_TRACE("abort while the third of five files is due");
            size_t mark = ProtocolText().size();
            // Two calls for the first file (the window, then its check), one
            // for the second; the third file's check sees the press.
            ScriptProgressAbort(3);
            ScriptSavingOptions(1, 2, 0, 1, "A");
            ASSERT_TRUE(SendCommand(kConvert));
            std::string protocol = ProtocolText().substr(mark);
            EXPECT_NE(std::string::npos, protocol.find("\nCalculation Aborted (60%)")) << protocol;
            EXPECT_EQ(std::string::npos, protocol.find("Calculation Finished"));
            EXPECT_EQ(std::string::npos, protocol.find("r2.bin"));
            FilePoolWindow* result = NewestPool();
            ASSERT_NE(five, result);
            ASSERT_EQ(2, result->Count());
            EXPECT_STREQ("r1A.dat", result->pool.entries.At(1).name.data);
            EXPECT_EQ(0, access((f + "/r1A.dat").c_str(), F_OK));
            EXPECT_NE(0, access((f + "/r2A.dat").c_str(), F_OK));
            EXPECT_TRUE(five->frame->IsEnabled());
            EXPECT_EQ(counter + 1, theFilePoolCounter);
        }
        {
            SCOPED_TRACE("a missing input: its box, Yes goes on with the run");
            ActivateFrame(five->frame);
            ASSERT_EQ(0, unlink((f + "/r3.bin").c_str()));
            ScriptSavingOptions(1, 1, 1, 1, "M");
            ScriptMessageBox(MSG_YESNO, (f + "/r3.bin").c_str(), kGoneAndMoreToCome, ANSWER_YES);
            size_t mark = ProtocolText().size();
            ASSERT_TRUE(SendCommand(kConvert));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            std::string protocol = ProtocolText().substr(mark);
            EXPECT_NE(std::string::npos, protocol.find("\n  Invalid 2D-Data \"" + f + "/Mr3.bin\""));
            EXPECT_NE(std::string::npos, protocol.find("\n  Created File: \"" + f + "/Mr4.bin\""));
            EXPECT_EQ(4, NewestPool()->Count());
        }
        {
            SCOPED_TRACE("every input invalid: no result pool, no counter step");
            ActivateFrame(five->frame);
            for (int i = 0; i < 5; ++i)
                WriteWith(f + "/r" + std::to_string(i) + ".bin", [](FILE* file) { return fputs("garbage", file) >= 0; });
            FilePoolWindow* newest = NewestPool();
            int before = theFilePoolCounter;
            ScriptSavingOptions(1, 1, 0, 1, "G");
            ASSERT_TRUE(SendCommand(kConvert));
            EXPECT_EQ(newest, NewestPool());
            EXPECT_EQ(before, theFilePoolCounter);
        }
        {
            SCOPED_TRACE("no temporary file beside the outputs: each one fails, the run goes on");
            ASSERT_TRUE(WriteFieldFile(f + "/r0.bin", FieldOf(2, 2, [](int, int) { return 1; })));
            FilePoolWindow* one = ShownPool(f, {"r0.bin"}, "one.fpl");
            SetTemporaryFileFailure(true);
            ScriptSavingOptions(1, 1, 0, 1, "W");
            ScriptMessageBox(MSG_ERROR, (f + "/r0W.bin").c_str(), "Cannot Write to Specified File: Open Error",
                             ANSWER_OK);
            size_t mark = ProtocolText().size();
            ASSERT_TRUE(SendCommand(kConvert));
            SetTemporaryFileFailure(false);
            EXPECT_NE(std::string::npos,
                      ProtocolText().substr(mark).find("\n  Error Creating File \"" + f + "/r0W.bin\""));
            EXPECT_EQ(one, NewestPool());
        }
    });
}

TEST_F(BatchEngine, PlansWhoseOutputsClashAreRefusedBeforeAnythingIsWritten)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteFieldFile(f + "/a.pha", FieldOf(3, 2, [](int x, int) { return x; }, KIND_PHASE)));
        ASSERT_TRUE(WriteFieldFile(f + "/a.m2p", FieldOf(3, 2, [](int x, int) { return x; }, KIND_PHASE_MOD_2PI)));
        FilePoolWindow* pool = ShownPool(f, {"a.pha", "a.m2p"});
        auto before = Snapshot(f);
        ScriptSavingOptions(1, 2, 0, 1, "Tag");
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Convert Files",
                         ("The Output File  \"" + f +
                          "/aTag.dat\"  would Replace another Output or a File of the Filepool.\n"
                          "No File has been Written.")
                             .c_str(),
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(kConvert));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(before, Snapshot(f));
        EXPECT_EQ(pool, NewestPool());
    });
}

TEST_F(BatchEngine, ARunOverFilesThatAreGoneEndsAtTheBoxOfOneOfThem)
{
    // The engine's own loop (Invert Intensity) and the Abel batch's, which
    // reads each file before it cuts its lines (Get Integral Abel Data,
    // one line down the middle of column 1).
    struct Command {
        const char* name;
        int id;
        std::function<void()> scriptDialogs;  // after the saving options
        std::string written;                  // from a.img
        std::function<void(const std::string& path)> checkWritten;
        std::string afterGone2;  // of the protocol, from gone2's line to the abort
    };
    const Command commands[] = {
        {"Invert Intensity", kInvertIntensity, [] {}, "aInv.img",
         [](const std::string& path) {
             ByteField out = ReadImageFile(path);
             ASSERT_EQ(4, out.width);
             EXPECT_EQ(255 - Ramp(4, 3).rows[2][3], out.rows[2][3]);
         },
         "\n  Invalid Image \"/gone2Inv.img\""},
        {"Get Integral Abel Data", 7100,
         [] {
             ScriptDialog("Select Line(s)", [](DialogDriver& d) {
                 SetAll(d, {{TEXT, "X1", 0, "1"}, {TEXT, "Y1", 0, "1"}, {TEXT, "X2", 0, "1"},
                            {TEXT, "Y2", 0, "1"}, {TEXT, "dx", 0, "0"}, {TEXT, "dy", 0, "-1"},
                            {TEXT, "Line Separation", 0, "1"}});
                 d.PressButton(DIALOG_OK);
             });
         },
         "aInv0001-0001.abl",
         [](const std::string& path) {
             EXPECT_EQ((std::vector<double>{3, 8, 13}), ArrayValues(path));
         },
         ""},
    };
    Run([&] {
        for (const Command& c : commands) {
            SCOPED_TRACE(c.name);
            // A folder of its own for each command's files and outputs.
            const std::string f = workFolder + "/" + std::to_string(c.id);
            ASSERT_EQ(0, mkdir(f.c_str(), 0755));
            const std::vector<std::string> names = {"a.img", "gone1.img", "gone2.img", "gone3.img", "b.img"};
            auto writeAll = [&] {
                for (size_t i = 0; i < names.size(); ++i)
                    ASSERT_TRUE(WriteImageFile(f + "/" + names[i], Ramp(4, 3, int(10 * i))));
            };
            writeAll();
            FilePoolWindow* pool = ShownPool(f, names);
            auto before = Snapshot(f);
            size_t mark = ProtocolText().size();

            RemoveOnceRunning(f, {"gone1.img", "gone2.img", "gone3.img"});
            ScriptSavingOptions(1, 0, 0, 1, "Inv");
            c.scriptDialogs();
            ScriptMessageBox(MSG_YESNO, (f + "/gone1.img").c_str(), kGoneAndMoreToCome, ANSWER_YES);
            ScriptMessageBox(MSG_YESNO, (f + "/gone2.img").c_str(), kGoneAndMoreToCome, ANSWER_NO, [] {
                // The Abort button stays within reach: its window is kept
                // above the program's frame.
                ProgressFrame* progress = ShownProgress();
                ASSERT_NE(nullptr, progress);
                EXPECT_EQ(GTK_WINDOW(TopMainFrame()->GetHandle()),
                          gtk_window_get_transient_for(GTK_WINDOW(progress->GetHandle())));
            });
            ASSERT_TRUE(SendCommand(c.id));
            WatchProgress({});
            EXPECT_EQ(0u, PendingScriptedBoxes());

            // The file written before the end stays; nothing after it.
            EXPECT_EQ(std::vector<std::string>{c.written}, Changed(before, Snapshot(f)));
            c.checkWritten(f + "/" + c.written);
            FilePoolWindow* result = NewestPool();
            ASSERT_NE(pool, result);
            ASSERT_EQ(1, result->Count());
            EXPECT_EQ(c.written, result->pool.entries.At(0).name.data);

            // Ended as an abort after the third of five files.
            std::string protocol = ProtocolText().substr(mark);
            std::string afterGone2 = c.afterGone2;
            if (!afterGone2.empty())
                afterGone2.insert(afterGone2.find('"') + 1, f);
            EXPECT_NE(std::string::npos,
                      protocol.find("gone2.img\"" + afterGone2 + "\nCalculation Aborted (60%)"))
                << protocol;
            EXPECT_EQ(std::string::npos, protocol.find("gone3.img")) << protocol;
            EXPECT_EQ(std::string::npos, protocol.find("Calculation Finished")) << protocol;
            EXPECT_EQ(nullptr, ShownProgress());
            EXPECT_TRUE(pool->frame->IsEnabled());
            EXPECT_EQ(0, theBatchRunning);

            // The last file gone as well: the question comes while files
            // remain; the last one's box only says what went wrong.  (A new
            // pool: the first one dropped the gone files when it came back
            // to the front.)
            writeAll();
            ShownPool(f, names, "again.fpl");
            mark = ProtocolText().size();
            ScriptSavingOptions(1, 0, 0, 1, "Inv");
            c.scriptDialogs();
            RemoveOnceRunning(f, {"gone3.img", "b.img"});
            ScriptMessageBox(MSG_YESNO, (f + "/gone3.img").c_str(), kGoneAndMoreToCome, ANSWER_YES);
            ScriptMessageBox(MSG_ERROR, (f + "/b.img").c_str(), kGone, ANSWER_OK);
            ASSERT_TRUE(SendCommand(c.id));
            WatchProgress({});
            EXPECT_EQ(0u, PendingScriptedBoxes());
            protocol = ProtocolText().substr(mark);
            EXPECT_NE(std::string::npos, protocol.find("\nCalculation Finished")) << protocol;
        }
    });
}
