/*
 * Drives one batch command against the pool of a frame. The constructor derives the plan's base
 * folder and writer settings from the command; the checks refuse bad pools, and refusals set
 * `ended` so no result pool follows. AskSavingOptions, PlanEachEntry and NameOutput fill the plan,
 * and CheckPlan refuses it when outputs clash. Execute runs the items through Step, RunBatchItem
 * and AddResult, and End, also reached from the destructor, re-enables the frame, finishes the
 * progress window and opens the collected results as a new pool. OnShownEntry and ChooseLines run
 * a dialog on a pool entry opened as a window.
 */
#include "poolwindow/batchrun.h"

#include "app/bitmapwindow.h"
#include "app/inactive.h"
#include "app/progressframe.h"
#include "base/paths.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "dialogs/tomodialogs.h"

#include <string>

namespace {

// hh:mm:ss of a time in whole seconds.
std::string Clock(const char* label, double seconds)
{
    // Negative times print as zero; 3725 seconds gives 3725 / 3600 = 1, 125 / 60 = 2 and 5, so
    // "01:02:05".
    long s = seconds > 0 ? long(seconds) : 0;
    std::string text;
    AppendFormatted(text, "%s%02ld:%02ld:%02ld", label, s / 3600, s % 3600 / 60, s % 60);
    return text;
}

void NamingError(FilePoolFrame* frame, int status)
{
    // Only BATCH_TYPE_FORMAT is told apart; every other failing status gets the file-name text.
    const char* text = status == BATCH_TYPE_FORMAT
                           ? "Filepool Error while Creating new Filetype"
                           : "Filepool Error while Creating new Filename";
    ThisMessageBox(frame, text, "Internal Error", MSG_ERROR);
}

}  // namespace

char* FilePoolWindow::NewFileName(int i, bool saveAsNew, int format, int namePos, int imageType,
                                  const char* tag, int newKind, const char* extra)
{
    int status = BATCH_NAME_OK;
    char* name =
        pool.NewFileName(i, saveAsNew, format, namePos, imageType, tag, newKind, extra, &status);
    // The box is shown only when no name came back; the null result still reaches the caller.
    if (!name)
        NamingError(static_cast<FilePoolFrame*>(frame), status);
    return name;
}

int FilePoolWindow::NewFileType(int i, bool saveAsNew, int format, int imageType, int newKind)
{
    int status = BATCH_NAME_OK;
    int type = pool.NewFileType(i, saveAsNew, format, imageType, newKind, &status);
    // The type is returned even after a failing status, so the caller gets a type alongside the
    // box.
    if (status != BATCH_NAME_OK)
        NamingError(static_cast<FilePoolFrame*>(frame), status);
    return type;
}

void BatchInternalError(FilePoolFrame* frame, const char* caption)
{
    ThisMessageBox(frame, "Internal Error in FilePoolFrame::OnMenuCommand()", caption, MSG_ERROR);
}

FilePoolWindow* ShowResultPool(tEntry<poolFile>& list, const char* baseFolder, const char* title)
{
    // An empty list opens no window and leaves the counter unchanged.
    if (list.Count() == 0)
        return nullptr;
    std::string named = std::string(title ? title : "") + std::to_string(theFilePoolCounter);
    // The counter advances before the window is built, so a window that then fails still uses up
    // its number; title "Convert" with counter 3 names the list file "Convert3" with extension
    // "fpl" in the base folder.
    ++theFilePoolCounter;
    NewString name;
    name = BuildPath(baseFolder ? baseFolder : "", named.c_str(), "fpl");
    if (!name.data)
        return nullptr;
    auto* window = new FilePoolWindow(list, name.data);
    if (!window->IsOk()) {
        delete window;
        return nullptr;
    }
    window->Show(true);
    return window;
}

BatchRun::BatchRun(FilePoolFrame* frame, const BatchCommand& command)
    : frame(frame), pool(frame->Pool()), command(command), resultList(pool->Count())
{
    resultTitle = command.resultTitle ? command.resultTitle : ": Unnamed";
    // The fallback is written into the run's own copy of the command, which every later box reads.
    if (!this->command.errorName)
        this->command.errorName = command.operationName;
    plan.operationName = command.operationName ? command.operationName : "";
    NewString folder;
    // Outputs and result names are made relative to the folder of the pool's list file.
    folder = GetDirectory(pool->fileName.data ? pool->fileName.data : "");
    plan.baseFolder = folder.data ? folder.data : "";
    TakeWriterSettings(plan, command.valueFormat);
}

BatchRun::~BatchRun()
{
    // Every run that is left, refused or cancelled ends here unless a refusal already set `ended`.
    End();
}

bool BatchRun::CheckTypes(const char* reason)
{
    std::string caption = std::string("Filepool Error: ") + command.errorName;
    // Refused types are checked first: the first refused entry is named and selected.
    int m = pool->FindType(command.refused);
    if (m >= 0) {
        RefuseEntry(m, reason ? reason : "", caption);
        return false;
    }
    // Passes when any type bit present in the pool is among the required bits; with `required` all
    // ones any nonzero type set passes.
    if (!(pool->AllTypes() & command.required)) {
        std::string text = std::string("No Files in Filepool on which  \"") + command.errorName +
                           "\"  Can be Applied.";
        ThisMessageBox(frame, text.c_str(), caption.c_str(), MSG_ERROR);
        ended = true;
        return false;
    }
    return true;
}

void RefusePoolEntry(FilePoolFrame* frame, int m, const char* reason, const std::string& caption)
{
    FilePoolWindow* pool = frame->Pool();
    // An index outside the pool gives an empty name in the box.
    const char* name = m >= 0 && m < pool->Count() ? pool->pool.entries.items[m].name.data : "";
    std::string text = std::string("Selected Operation cannot be Applied to all Files in "
                                   "Filepool.\nThe 1st Invalid File is  \"") +
                       (name ? name : "") + "\".\n" + (reason ? reason : "");
    ThisMessageBox(frame, text.c_str(), caption.c_str(), MSG_ERROR);
    if (pool->panel) {
        pool->panel->listBox->DeselectAll();
        pool->panel->listBox->SetSelection(m);
    }
    pool->UpdateStatus();
}

void BatchRun::RefuseEntry(int m, const char* reason, const std::string& caption)
{
    RefusePoolEntry(frame, m, reason, caption);
    ended = true;
}

bool BatchRun::SameSizes(const char* reason, const std::string& caption)
{
    int m = pool->pool.FirstOtherSize();
    // A negative index means every entry has one size.
    if (m < 0)
        return true;
    RefuseEntry(m, reason, caption);
    return false;
}

bool BatchRun::AskSavingOptions()
{
    SavingChoice& s = plan.saving;
    // Reset so a choice from an earlier dialog is not carried into this run; Cancel returns false
    // without ending the run.
    s = SavingChoice();
    if (!FilePoolSavingOptionsDialog(frame, &s.mode, &s.format, &s.namePos, &s.imageType,
                                     command.tag, command.valueFormat, command.optionMask,
                                     pool->pool.outputFolder.data))
        return false;
    // Taken again because the format text is handed to the dialog, so the plan gets it as it
    // stands after the dialog.
    TakeWriterSettings(plan, command.valueFormat);
    return true;
}

bool BatchRun::PlanEachEntry(BatchWork work, int newKind, const char* extra)
{
    plan.work = std::move(work);
    plan.items.clear();
    int failed = -1;
    int status = ::PlanEachEntry(pool->pool, plan, command.tag ? command.tag : "", newKind,
                                 extra ? extra : "", &failed);
    if (status != BATCH_NAME_OK) {
        // The box is shown for every failing status, but only BATCH_TYPE_FORMAT lets planning go
        // on to the clash check.
        NamingError(frame, status);
        // A kind without format bits has no same format: the outputs keep
        // the kind the naming gave them, as the box said.
        if (status != BATCH_TYPE_FORMAT)
            return false;
    }
    return CheckPlan();
}

bool BatchRun::NameOutput(int i, int newKind, const char* extra, BatchTarget* target)
{
    const SavingChoice& s = plan.saving;
    int status = BATCH_NAME_OK;
    target->type =
        pool->pool.NewFileType(i, s.mode != 0, s.format, s.imageType, newKind, &status);
    // A failing type still leaves the naming to run; the target keeps the type that was returned.
    if (status != BATCH_NAME_OK)
        NamingError(frame, status);
    NewString out;
    out = pool->pool.NewFileName(i, s.mode != 0, s.format, s.namePos, s.imageType,
                                 command.tag ? command.tag : "", newKind, extra ? extra : "",
                                 &status);
    if (!out.data) {
        NamingError(frame, status);
        return false;
    }
    target->path = out.data;
    return true;
}

bool BatchRun::CheckPlan()
{
    std::string clash;
    // No clash means nothing is shown. A clash shows a box but does not set `ended`, so the
    // destructor's End still runs.
    if (!FindPlanClash(plan, &clash))
        return true;
    std::string text;
    AppendFormatted(
        text,
        "The Output File  \"%s\"  would Replace another Output or a File of the Filepool.\n"
        "No File has been Written.",
        clash.c_str());
    std::string caption = std::string("Filepool Error: ") + command.errorName;
    ThisMessageBox(frame, text.c_str(), caption.c_str(), MSG_ERROR);
    return false;
}

void BatchRun::AddResult(const BatchResult& result)
{
    poolFile* slot = resultList.Slot(resultCount);
    // With no slot the result is dropped.
    if (!slot)
        return;
    slot->width = result.width;
    slot->height = result.height;
    slot->type = result.type;
    slot->name = MakeRelativePath(result.path.c_str(), plan.baseFolder.c_str());
    // The count only grows when the relative name was made, so a failed result's slot is taken by
    // the next one.
    if (slot->name.data)
        ++resultCount;
}

std::string WorkingOnLine(const char* path)
{
    NewString file;
    file = GetFileName(path ? path : "");
    std::string text;
    // The file name is padded or cut to exactly 24 characters, keeping the progress line one
    // width.
    AppendFormatted(text, "Working on File: %24.24s", file.data ? file.data : "");
    return text;
}

bool BatchRun::Step(size_t done, size_t total, const std::string& third)
{
    // The first call starts the clock and the busy cursor; later calls, even after CloseProgress,
    // do not.
    if (!started) {
        t0 = MonotonicSeconds();
        BeginCommandBusyCursor();
        started = true;
    }
    if (!disabled) {
        frame->SetEnabled(false);
        disabled = true;
    }
    std::string title = "Filepool: " + plan.operationName;
    // The percent shown is that after the item: done 0 of 4 gives 25, done 3 of 4 gives 100; no
    // total shows 100.
    int percent = total > 0 ? int((100 * done + 100) / total) : 100;
    double elapsed = MonotonicSeconds() - t0;
    // Before any item is done the estimate is 359999 seconds, printed as 99:59:59; otherwise it
    // scales the time so far, so done 2 of 5 after 10 seconds leaves 3 × 10 / 2 = 15.
    double remaining = done == 0 ? 359999.0 : double(total - done) * elapsed / double(done);
    std::string lines[4] = {Clock("Elapsed  Calculation  Time:      ", elapsed),
                            Clock("Remaining Calculation Time:      ", remaining), third, " "};
    // A missing window is first created at zero percent, then set to the current percent.
    if (!progress)
        Progress(&progress, title.c_str(), PROGRESS_CHECK, 0, 4, lines[0].c_str(),
                 lines[1].c_str(), lines[2].c_str(), lines[3].c_str());
    if (Progress(&progress, title.c_str(), PROGRESS_CHECK, percent, 4, lines[0].c_str(),
                 lines[1].c_str(), lines[2].c_str(), lines[3].c_str())) {
        // The window closed itself and logged the abort.
        progress = nullptr;
        aborted = true;
        return false;
    }
    lastPercent = percent;
    return true;
}

bool BatchRun::StillGoing()
{
    // Polls an open window without new lines; an abort there is remembered, and a run with no
    // window keeps its earlier state.
    if (progress && Progress(&progress, "", PROGRESS_CHECK, lastPercent, 0)) {
        progress = nullptr;
        aborted = true;
    }
    return !aborted;
}

void BatchRun::CloseProgress()
{
    if (progress)
        Progress(&progress, "", PROGRESS_FINISH, 100, 0);
    progress = nullptr;
    // The clock restarts so the next Step's times start from now.
    t0 = MonotonicSeconds();
}

bool BatchRun::ShowItemBox(const BatchOutcome& outcome, bool moreToCome)
{
    if (outcome.boxText.empty())
        return true;
    // After the last item there is nothing to go on with, so a plain error box is shown and true
    // returned.
    if (!moreToCome) {
        ThisMessageBox(frame, outcome.boxText.c_str(), outcome.boxCaption.c_str(), MSG_ERROR);
        return true;
    }
    std::string text = outcome.boxText +
                       "\n\nGo on with the Remaining Files?\n"
                       "No Ends the Run: the Files Written so far Stay.";
    return ThisMessageBox(frame, text.c_str(), outcome.boxCaption.c_str(), MSG_YESNO) ==
           ANSWER_YES;
}

void BatchRun::Abort()
{
    aborted = true;
    // With no window open the abort is reported directly at the last percent.
    if (!progress) {
        ProgressReportEnd(true, lastPercent);
        return;
    }
    // As if the button had been pressed: the window closes itself and logs
    // the abort.
    progress->aborted = 1;
    Progress(&progress, "", PROGRESS_CHECK, lastPercent, 0);
    progress = nullptr;
}

void BatchRun::Execute()
{
    size_t n = plan.items.size();
    bool formatNoted = false;
    for (size_t j = 0; j < n; ++j) {
        const BatchItem& item = plan.items[j];
        const char* in = item.inputs.empty() ? "" : item.inputs[0].c_str();
        // A false Step means the window already closed and logged the abort, so the loop stops
        // without Abort.
        if (!Step(j, n, WorkingOnLine(in)))
            break;
        ProtocolPrintf("\n%s: Working on File \"%s\"", plan.operationName.c_str(), in);
        BatchOutcome outcome = RunBatchItem(plan, j);
        // The box comes before the item's protocol text is printed; No only takes effect after the
        // results are kept.
        bool goOn = ShowItemBox(outcome, j + 1 < n);
        ProtocolPrintf("%s", outcome.protocol.c_str());
        // The format note is printed once per run, at the first item whose values needed the
        // default format.
        if (outcome.formatReplaced && !formatNoted) {
            ProtocolPrintf("\n  The ASCII Format \"%s\" does not Suit the Values Written: their "
                           "Default Format is Used",
                           plan.valueFormat.c_str());
            formatNoted = true;
        }
        for (const BatchResult& result : outcome.results)
            AddResult(result);
        // Files written so far and their results stay; only the remaining items are skipped.
        if (!goOn) {
            Abort();
            break;
        }
    }
}

void BatchRun::End()
{
    // Makes End safe to call twice: from the phase loop and again from the destructor.
    if (ended)
        return;
    ended = true;
    if (disabled) {
        frame->SetEnabled(true);
        disabled = false;
    }
    if (progress)
        Progress(&progress, "", PROGRESS_FINISH, 100, 0);
    // Shows nothing when no result was collected.
    ShowResultPool(resultList, plan.baseFolder.c_str(), resultTitle.c_str());
}

int OnShownEntry(FilePoolFrame* frame,
                 const std::function<int(BitmapWindow& window, int entry)>& dialog)
{
    FilePoolWindow* pool = frame->Pool();
    wxArrayInt marks;
    if (pool->panel)
        pool->panel->listBox->GetSelections(marks);
    // The first selected entry is used, or entry 0 when none is selected.
    int entry = marks.empty() ? 0 : marks[0];
    ChildWindow* opened = pool->OpenEntry(entry);
    auto* window = dynamic_cast<BitmapWindow*>(opened);
    // An entry that does not open as a usable image window is discarded and the dialog is not
    // shown; 0 is returned.
    if (!window || !window->IsOk() || !window->canvas) {
        DiscardWindow(opened);
        return 0;
    }
    // A tab of the main frame: a position would mean nothing.
    window->Show(true);
    // The window stays disabled while the dialog works on its canvas.
    window->Enable(false);
    int answer = dialog(*window, entry);
    window->Enable(true);
    // Marked saved before it is closed.
    window->saved = 1;
    window->Close();
    // The pool is the active frame again: its menus follow its kinds.
    frame->Activate();
    frame->ProcessNextActivation();
    frame->OnActivate(true);
    return answer;
}

bool ChooseLines(FilePoolFrame* frame, int width, int height, std::vector<IntPoint>* centres,
                 int* dx, int* dy)
{
    // Cleared first, so a cancelled or failed dialog leaves no centres behind.
    centres->clear();
    int answer = OnShownEntry(frame, [&](BitmapWindow& window, int) {
        IntPoint* chosen = nullptr;
        int count = 0;
        int ok = SelectLinesDialog(frame, window.canvas, width, height, &chosen, &count, dx, dy, 1);
        if (ok == 1 && chosen)
            centres->assign(chosen, chosen + std::max(count, 0));
        // The dialog's array is freed with delete[] whether or not it was copied.
        delete[] chosen;
        return ok;
    });
    // True only when the dialog answered 1 and gave at least one centre.
    return answer == 1 && !centres->empty();
}
