// The pool window's driver of a batch run: the checks and their boxes, the
// saving options, the plan, the progress with its abort, the protocol in
// list order, the disabled frame while files are worked on, and the result
// pool at the end.  The work on each file is the plan's (filepool/batch.h).
#pragma once

#include "dialogs/pooldialogs.h"
#include "filepool/batch.h"
#include "poolwindow/poolwindow.h"

#include <functional>
#include <vector>

class BitmapWindow;
class ProgressFrame;

// What a batch command leaves to the common pattern.
struct BatchCommand {
    const char* operationName;        // "Convert"
    const char* errorName = nullptr;  // "Convert Files"; null: the operation name
    int refused = 0;                  // kind bits that no entry may have
    int required = 0;                 // kind bits that some entry must have
    int optionMask = 0;               // what the saving options dialog offers
    char* tag = nullptr;              // the command's remembered tag (SAVING_TEXT_SIZE)
    char* valueFormat = nullptr;      // the family's ASCII format text (SAVING_TEXT_SIZE)
    const char* resultTitle = nullptr;  // of the result pool; null: ": Unnamed"
};

// One run of a batch command on a pool frame.  A command makes one on the
// stack, goes through the steps it needs, and the destructor runs the
// common end when End was not called:
//
//     BatchRun run(frame, command);
//     if (!run.CheckTypes() || !run.AskSavingOptions())
//         return;
//     ... ask the parameters (return on Cancel) ...
//     if (!run.PlanEachEntry(FieldWork([=](DoubleField& d) { ... })))
//         return;
//     run.Execute();
class BatchRun {
public:
    BatchRun(FilePoolFrame* frame, const BatchCommand& command);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The refused-type check (the box, the offending line marked) and the
    // presence check of the required types.  reason, when given, is added
    // to the text of the refusal box.  False when the command must end; no
    // result pool follows then.
    bool CheckTypes(const char* reason = nullptr);
    // Refuses the run because of entry m (RefusePoolEntry); the run ends
    // without a result pool.  Used by the checks of sizes and counts.
    void RefuseEntry(int m, const char* reason, const std::string& caption);
    // The size check of the commands that need every file of one size:
    // false after the refusal of the first entry whose recorded size
    // differs from entry 0's.
    bool SameSizes(const char* reason, const std::string& caption);
    // The saving options dialog with the command's option mask, tag and
    // format text; false after Cancel.
    bool AskSavingOptions();
    // The plan with one item per entry (PlanEachEntry of filepool/batch.h),
    // then checked for clashes.  False after a box (an internal naming
    // error, or a clash: nothing is written).
    bool PlanEachEntry(BatchWork work, int newKind = 0, const char* extra = "");
    // For commands that build their items themselves: the clash check of a
    // finished plan, with its box.  False when the plan must not run.
    bool CheckPlan();
    // Runs every item in list order: the progress window with its times
    // and abort, the protocol lines, the disabled frame, the result list.
    void Execute();
    // One step of a run's loop, for commands that run their own: the first
    // step starts the clock and the busy cursor and disables the pool's
    // frame; each shows the progress of step done of total (counted from
    // 0) with the elapsed and remaining times and the line third.  False
    // when "Abort Calculation" was pressed: the run is aborted.
    bool Step(size_t done, size_t total, const std::string& third);
    // Between the parts of one step: false when the user aborted.
    bool StillGoing();
    // Closes the progress window of the steps so far ("Calculation
    // Finished"); the next step opens a new one with its own clock.
    void CloseProgress();
    // The box of a step's outcome, when it has one.  While more is to come
    // the box also asks whether to go on, so that a run over files that
    // are gone can be ended at once: any answer but Yes gives false, and
    // the caller, once it has reported the step, ends the run with Abort.
    bool ShowItemBox(const BatchOutcome& outcome, bool moreToCome);
    // Ends the run as "Abort Calculation" does: the progress window closes
    // with "Calculation Aborted", and what was written stays for the
    // result pool.
    void Abort();
    // The common end: the frame enabled again, the progress closed, the
    // result pool made and shown when files were written.  Called once.
    void End();

    // Adds a file to the result list (the run's own results are added by
    // Execute).
    void AddResult(const BatchResult& result);

    // The output name and kind of entry i under the run's saving choice,
    // for commands that plan their items themselves.  A naming failure
    // shows its internal-error box and gives false.
    bool NameOutput(int i, int newKind, const char* extra, BatchTarget* target);

    FilePoolFrame* frame;
    FilePoolWindow* pool;
    BatchCommand command;
    BatchPlan plan;
    std::string resultTitle;  // may be changed before End
    tEntry<poolFile> resultList;  // the files written, in list order
    int resultCount = 0;
    bool aborted = false;

private:
    ProgressFrame* progress = nullptr;
    bool ended = false;
    bool disabled = false;
    bool started = false;
    double t0 = 0;
    int lastPercent = 0;
};

// The refusal of entry m in the words of the type check (the first
// invalid file named, then reason): the box, m the only marked line of
// the list, the status label updated.
void RefusePoolEntry(FilePoolFrame* frame, int m, const char* reason, const std::string& caption);

// The third progress line of a step that works on the file at path.
std::string WorkingOnLine(const char* path);

// Makes and shows a result pool of the entries of list (taken over), named
// after the pool's folder, title and the counter, which is stepped.
// Nothing, and no step, when list holds no entry.  Returns the window
// (null when none was made).
FilePoolWindow* ShowResultPool(tEntry<poolFile>& list, const char* baseFolder, const char* title);

// The internal-error box of a family handler given an id it does not know.
void BatchInternalError(FilePoolFrame* frame, const char* caption = "FENK: Internal Error");

// Runs dialog on one file of the pool shown in a picture window of its own,
// disabled meanwhile: the first marked file, or the first file.  The
// window is closed afterwards (what the dialog drew into its picture is not
// the file's) and the pool's menus are brought up to date again.  The
// dialog's answer; 0, without a message, when the file gives no picture
// window.
int OnShownEntry(FilePoolFrame* frame,
                 const std::function<int(BitmapWindow& window, int entry)>& dialog);

// The lines along which a command cuts every file of the pool, chosen once
// in the line dialog on the file OnShownEntry shows.  Line k runs from (x_k + dx, y_k + dy) to
// (x_k - dx, y_k - dy) and lies inside width x height, so inside every file
// of the pool.  The window is closed afterwards and the pool's menus are
// brought up to date again.  False when the file gives no window, or the
// dialog is cancelled or chooses no line.
bool ChooseLines(FilePoolFrame* frame, int width, int height, std::vector<IntPoint>* centres,
                 int* dx, int* dy);
