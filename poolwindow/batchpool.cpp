// The pool's own commands of the File-Pool menu: adding, removing, sorting,
// deleting and opening files, extracting entries into new pools, checking
// the pool against the disk, the output folder, and the two commands that
// write files through the batch engine (Change File Counters, Convert).
#include "poolwindow/batchrun.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/inactive.h"
#include "app/menus.h"
#include "app/selectfolderdialog.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "filepool/batchpool.h"

#include <wx/utils.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

enum PoolId {
    REFRESH_TOOL = 3600,
    ADD_TOOL = 13100,
    REMOVE_TOOL = 13200,
    CLEAR_TOOL = 13300,
    SORT_TOOL = 13400,
    ADD_FILES = 25110,
    ADD_N_FILES = 25120,
    ADD_FOLDER = 25130,
    REMOVE_MARKED = 25200,
    CLEAR_ALL = 25310,
    DELETE_FROM_DISK = 25320,
    OPEN_MARKED = 25400,
    SORT = 25500,
    EXTRACT_FILES = 25610,
    EXTRACT_EVERY_ITH = 25620,
    CHANGE_COUNTERS = 25625,
    EXTRACT_IMAGES = 25630,
    EXTRACT_2D = 25640,
    EXTRACT_MOD_2PI = 25650,
    EXTRACT_1D = 25660,
    EXTRACT_TOMOGRAPHY = 25670,
    CONVERT = 25700,
    UPDATE = 25810,
    SET_OUTPUT_FOLDER = 25900,
};

// The ASCII format text of the pool's own commands (Convert, Change File
// Counters).
char thePoolFormat[SAVING_TEXT_SIZE] = "%.6g";
char theConvertTag[SAVING_TEXT_SIZE] = "Converted";

// A command that makes a result pool and writes nothing itself: the run
// holds the result list and makes the pool at its end.
BatchCommand ResultOnly(const char* title)
{
    BatchCommand command;
    command.operationName = title;
    command.valueFormat = thePoolFormat;
    command.resultTitle = title;
    return command;
}

// A deep copy of entry i at the end of the run's result list.
bool CopyEntry(BatchRun& run, int i)
{
    poolFile* copy = poolFile::StaticCopy(run.pool->pool.entries.At(i));
    poolFile* slot = copy ? run.resultList.Slot(run.resultCount) : nullptr;
    if (!slot)
        return false;
    // Assignment moves the name out of the program-wide copy.
    *slot = *copy;
    ++run.resultCount;
    return true;
}

void Extract(FilePoolFrame* frame, const char* title, int mask)
{
    BatchRun run(frame, ResultOnly(title));
    FilePoolWindow* pool = run.pool;
    wxArrayInt marked = pool->Marked();
    int n = marked.empty() ? pool->Count() : int(marked.size());
    for (int k = 0; k < n; ++k) {
        int i = marked.empty() ? k : marked[size_t(k)];
        if (i >= pool->Count() || !(pool->pool.entries.At(i).type & mask))
            continue;
        if (!CopyEntry(run, i))
            break;
    }
    if (run.resultCount == 0)
        ThisMessageBox(frame, "Filepool/Selection does not Contain Files of the Specified Type",
                       nullptr, MSG_WARNING);
}

void ExtractEveryIth(FilePoolFrame* frame)
{
    const char* caption = "Extract Every ith File";
    char* answer =
        ThisGetTextFromUser(frame, "Please Enter the Number i of Files", caption, "2", 3);
    if (!answer)
        return;
    BatchRun run(frame, ResultOnly("Extracted"));
    int step = 0;
    if (!ReadTypedInt(answer, &step) || step < 1) {
        ThisMessageBox(frame, "Invalid Number of Files Entered!",
                       "Error in Extract Every ith File", MSG_ERROR);
        return;
    }
    for (long long i = 0; i < run.pool->Count(); i += step)
        if (!CopyEntry(run, int(i)))
            break;
}

// The one box after a renumbering that left files in place, because their
// own move to a new name did not finish or another entry's new file would
// take the same name; the protocol names them all.
void ShowKeptFiles(FilePoolFrame* frame, const std::vector<std::string>& kept,
                   const char* caption)
{
    const size_t shown = 10;
    std::string text =
        "Existing File(s) Kept, as Their Own Renaming did not Finish or Another File Has the "
        "Same New Name:";
    for (size_t i = 0; i < kept.size() && i < shown; ++i)
        text += "\n" + kept[i];
    if (kept.size() > shown)
        AppendFormatted(text, "\n... and %d More (see the Protocol)", int(kept.size() - shown));
    ThisMessageBox(frame, text.c_str(), caption, MSG_WARNING);
}

// Renumbers every file of the pool by a typed constant, written anew by
// the engine's per-file work.  Not run by Execute: renumbering shows no
// progress and keeps the frame enabled, and its items run in the order
// that keeps every input until it has been read; a file whose own move
// did not finish is not written over, and two entries whose new files
// would take one name both keep their files.
void ChangeCounters(FilePoolFrame* frame)
{
    const char* caption = "Change Counter";
    char* answer = ThisGetTextFromUser(frame, "Please Enter the Number to Add to Counters",
                                       caption, "2", 3);
    if (!answer)
        return;
    int step = 0;
    if (!IsNumberAnswer(frame, answer, caption) || !ReadTypedInt(answer, &step))
        return;
    FilePoolWindow* pool = frame->Pool();
    const char* folder = pool->pool.outputFolder.data;
    if ((!folder || !*folder) &&
        ThisMessageBox(frame,
                       "No Output Folder Defined - Danger of Recursive Overwriting.\n"
                       "Continue Anyway?",
                       "Warning", MSG_YESNO) != ANSWER_YES)
        return;

    BatchRun run(frame, ResultOnly("NewCounter"));
    CounterChange change;
    if (!PlanCounterChange(pool->pool, step, run.plan, change))
        return;
    std::vector<BatchOutcome> outcomes =
        RunCounterChange(run.plan, change, [frame](const BatchOutcome& outcome) {
            if (!outcome.boxText.empty())
                ThisMessageBox(frame, outcome.boxText.c_str(), outcome.boxCaption.c_str(),
                               MSG_ERROR);
        });
    // The protocol and the result pool in list order, whatever the order
    // of the writes.
    // The box names each file kept once, although one file can be kept
    // for two entries (its own and the one that waited for it).
    std::vector<std::string> kept;
    std::set<std::string> named;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        ProtocolPrintf("%s%s", change.headings[i].c_str(), outcomes[i].protocol.c_str());
        for (const BatchResult& result : outcomes[i].results)
            run.AddResult(result);
        if (outcomes[i].status == BatchOutcome::SKIPPED) {
            const std::string& file = KeptFile(run.plan, change, i);
            if (named.insert(file).second)
                kept.push_back(file);
        }
    }
    ProtocolPrintf("\n renaming loop finished \n\n\n");
    if (!kept.empty())
        ShowKeptFiles(frame, kept, caption);
}

void Convert(FilePoolFrame* frame)
{
    BatchCommand command;
    command.operationName = "Convert";
    command.errorName = "Convert Files";
    command.refused = FILE_PROJECTION_SET;
    command.required = FILE_GREY_IMAGE | FILE_2D | FILE_1D;
    command.optionMask = 30;
    command.tag = theConvertTag;
    command.valueFormat = thePoolFormat;
    command.resultTitle = "Convert";
    BatchRun run(frame, command);
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    if (!run.PlanEachEntry(ConvertWork()))
        return;
    run.Execute();
}

// Sorts by name from the first to the last marked line, from the one
// marked line to the end, or the whole pool when none is marked.
void Sort(FilePoolWindow* pool)
{
    wxArrayInt marked = pool->Marked();
    int last = pool->Count() - 1;
    if (last < 0)
        return;
    if (marked.size() >= 2)
        pool->pool.entries.Sort(marked.front(), marked.back());
    else if (marked.size() == 1)
        pool->pool.entries.Sort(marked.front(), last);
    else
        pool->pool.entries.Sort(0, last);
    pool->FillList();
}

void DeleteFromDisk(FilePoolFrame* frame)
{
    FilePoolWindow* pool = frame->Pool();
    wxArrayInt marked = pool->Marked();
    char text[128];
    if (marked.empty())
        snprintf(text, sizeof text, "Do You Really Want to Delete All Files From the Disk?");
    else
        snprintf(text, sizeof text,
                 "Do You Really Want to Delete the %d Selected File(s) From the Disk?",
                 int(marked.size()));
    const char* caption = pool->fileName.data ? pool->fileName.data : "";
    if (ThisMessageBox(frame, text, caption, MSG_YESNO) != ANSWER_YES)
        return;
    // The box's Yes was the last click: the watch is put on the screen
    // under the pointer at once, and stays through the update after it.
    ShownBusyCursor busy;
    {
        PathTicker ticker(pool);
        auto erase = [pool, &ticker](int i) {
            NewString path;
            path = pool->pool.AbsolutePath(i);
            if (!path.data || !*path.data)
                return;
            // A file that is gone or cannot be deleted is left to the
            // update, which keeps the entries of the files still there.
            unlink(path.data);
            ticker.Pass(path.data);
        };
        if (marked.empty()) {
            for (int i = 0; i < pool->Count(); ++i)
                erase(i);
        } else {
            for (size_t k = marked.size(); k-- > 0;)
                erase(marked[k]);
        }
        ticker.ShowLast();
    }
    frame->OnMenuCommand(UPDATE);
}

void OpenMarked(FilePoolWindow* pool)
{
    wxArrayInt marked = pool->Marked();
    if (marked.empty())
        return;
    ShownBusyCursor busy;
    for (int i : marked)
        if (ChildWindow* window = pool->OpenEntry(i))
            window->Show(true);
}

// Probes the files once, whatever the auto-update preference, then brings
// the menus in step through a processed activation.
void UpdateFromDisk(FilePoolFrame* frame)
{
    if (!IsFilePoolAutoUpdate())
        frame->Pool()->Update();
    frame->ProcessNextActivation();
    frame->OnActivate(true);
}

void SetOutputFolder(FilePoolFrame* frame)
{
    FilePoolWindow* pool = frame->Pool();
    const char* folder =
        SelectFolderDialog(frame, pool->pool.outputFolder.data, "Set Output Folder", true);
    if (!folder)
        return;
    // Not part of the list file: the pool stays as saved as it was.
    pool->pool.outputFolder = StrDupReserve(folder, 0);
    pool->UpdateStatus();
}

}  // namespace

void FilePoolFrame::DoPoolCommand(FilePoolFrame* frame, int id)
{
    FilePoolWindow* pool = frame->Pool();
    switch (id) {
    case ADD_TOOL:
    case ADD_FILES:
        // The "Add" toggle tool is released before the files are chosen.
        if (frame->menuBar)
            frame->menuBar->Check(M_BUTTON_ADD, false);
        pool->AddFiles(0);
        break;
    case ADD_N_FILES:
        pool->AddFiles(1);
        break;
    case ADD_FOLDER:
        pool->AddFiles(2);
        break;
    case REMOVE_TOOL:
    case REMOVE_MARKED:
        pool->RemoveMarked();
        break;
    case CLEAR_TOOL:
    case CLEAR_ALL:
        pool->Clear();
        break;
    case DELETE_FROM_DISK:
        DeleteFromDisk(frame);
        break;
    case OPEN_MARKED:
        OpenMarked(pool);
        break;
    case SORT_TOOL:
    case SORT:
        Sort(pool);
        break;
    case EXTRACT_FILES:
        Extract(frame, "Marked Files", -1);
        break;
    case EXTRACT_IMAGES:
        Extract(frame, "Images", FILE_GREY_IMAGE);
        break;
    case EXTRACT_2D:
        Extract(frame, "2D-Data", FILE_2D);
        break;
    case EXTRACT_MOD_2PI:
        Extract(frame, "2D M2P Data", FILE_MOD_2PI);
        break;
    case EXTRACT_1D:
        Extract(frame, "1D-Data", FILE_1D);
        break;
    case EXTRACT_TOMOGRAPHY:
        Extract(frame, "Tomography-Input", FILE_PROJECTION_SET);
        break;
    case EXTRACT_EVERY_ITH:
        ExtractEveryIth(frame);
        break;
    case CHANGE_COUNTERS:
        ChangeCounters(frame);
        break;
    case CONVERT:
        Convert(frame);
        break;
    case REFRESH_TOOL:
    case UPDATE:
        UpdateFromDisk(frame);
        break;
    case SET_OUTPUT_FOLDER:
        SetOutputFolder(frame);
        break;
    default:
        BatchInternalError(frame);
        break;
    }
}
