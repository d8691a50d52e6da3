/*
 * Holds the test seams in one process-wide record: queues of scripted message boxes and file
 * dialogs that the dialog code consumes front first, a countdown for a scripted progress abort,
 * and overrides for display size, local time, the clock, the program folder and temporary-file
 * failure. Each scripted answer is checked against the request it meets, and mismatches go to
 * SeamFailure, which calls the installed handler or writes to stderr. In strict mode an empty
 * queue is itself a failure; otherwise it is reported on stderr and a declining answer is given.
 * ResetSeams clears everything but the failure handler.
 */
#include "base/seams.h"

#include "base/filedialogs.h"
#include "base/shell.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <utility>

namespace {

// One expected message box: anyCaption and anyText are set when the script passed null, so that
// part then matches any text.
struct ScriptedBox {
    int kind;
    bool anyCaption, anyText;
    std::string caption, text;
    int answer;
    std::function<void()> whileUp;
};

struct ScriptedFileDialog {
    bool cancel;
    std::vector<std::string> paths;
    int filterIndex;
    FileDialogWhileUp whileUp;
};

struct Seams {
    std::deque<ScriptedBox> boxes;
    std::deque<ScriptedFileDialog> fileDialogs;
    int progressAbortAfter = -1;
    std::function<void()> progressWatcher;
    bool strict = false;
    SeamFailureHandler failure = nullptr;
    bool haveDisplay = false;
    int displayW = 0, displayH = 0;
    bool haveTime = false;
    struct tm time {};
    std::function<double()> clock;
    bool haveFolder = false;
    std::string folder;
    bool failTemporaryFiles = false;
};

Seams& S()
{
    static Seams seams;
    return seams;
}

// The text in double quotes with each newline written as \n, for one-line failure messages; a null
// text gives just the two quotes.
std::string Quote(const char* s)
{
    std::string out = "\"";
    for (; s && *s; ++s) {
        if (*s == '\n')
            out += "\\n";
        else
            out += *s;
    }
    return out + "\"";
}

} // namespace

void ScriptMessageBox(int kind, const char* caption, const char* text, int answer,
                      std::function<void()> whileUp)
{
    S().boxes.push_back({kind, caption == nullptr, text == nullptr, caption ? caption : "",
                         text ? text : "", answer, std::move(whileUp)});
}

bool MessageScriptActive()
{
    return S().strict || !S().boxes.empty();
}

// Given when no box is scripted: Cancel for yes/no/cancel, No for yes/no, OK for every other kind.
static int SafeAnswer(int kind)
{
    if (kind == MSG_YESNOCANCEL)
        return ANSWER_CANCEL;
    if (kind == MSG_YESNO)
        return ANSWER_NO;
    return ANSWER_OK;
}

int ScriptedMessageAnswer(int kind, const char* caption, const char* text)
{
    Seams& s = S();
    if (s.boxes.empty()) {
        std::string what = "unscripted message box " + Quote(caption) + ": " + Quote(text);
        if (s.strict)
            SeamFailure(what);
        else
            fprintf(stderr, "%s\n", what.c_str());
        return SafeAnswer(kind);
    }
    // The entry is taken off before it is checked, so a mismatch still uses up one scripted box,
    // and after the failure is reported its scripted answer is still returned.
    ScriptedBox box = std::move(s.boxes.front());
    s.boxes.pop_front();
    if (box.kind != kind || (!box.anyCaption && box.caption != caption) ||
        (!box.anyText && box.text != text)) {
        SeamFailure("message box " + Quote(caption) + ": " + Quote(text) + " (kind " +
                    std::to_string(kind) + ") where the script expected " +
                    Quote(box.caption.c_str()) + ": " + Quote(box.text.c_str()) + " (kind " +
                    std::to_string(box.kind) + ")");
    }
    if (box.whileUp)
        box.whileUp();
    return box.answer;
}

size_t PendingScriptedBoxes()
{
    return S().boxes.size();
}

void ScriptFileDialog(const char* path, int filterIndex, FileDialogWhileUp whileUp)
{
    S().fileDialogs.push_back({false, {path ? path : ""}, filterIndex, std::move(whileUp)});
}

void ScriptFileDialog(const std::vector<std::string>& paths, int filterIndex,
                      FileDialogWhileUp whileUp)
{
    S().fileDialogs.push_back({false, paths, filterIndex, std::move(whileUp)});
}

void ScriptFileDialogCancel(int filterIndex, FileDialogWhileUp whileUp)
{
    S().fileDialogs.push_back({true, {}, filterIndex, std::move(whileUp)});
}

bool FileDialogScriptActive()
{
    return S().strict || !S().fileDialogs.empty();
}

bool ScriptedFileDialogAnswer(const FileDialogRequest& request, FileDialogAnswer& answer)
{
    Seams& s = S();
    if (s.fileDialogs.empty()) {
        std::string what = "unscripted file dialog " + Quote(request.title);
        if (s.strict)
            SeamFailure(what);
        else
            fprintf(stderr, "%s\n", what.c_str());
        return false;
    }
    ScriptedFileDialog dialog = std::move(s.fileDialogs.front());
    s.fileDialogs.pop_front();
    // A dialog without FD_MULTIPLE may be scripted with at most one path; the check only reports,
    // and the paths are still handed on.
    if (dialog.paths.size() > 1 && !(request.flags & FD_MULTIPLE))
        SeamFailure("several files scripted for the single-file dialog " + Quote(request.title));
    if (dialog.whileUp)
        dialog.whileUp(request);
    // A positive filter index replaces the answer's, also for a cancelled dialog; zero or less
    // leaves it as the request set it.
    if (dialog.filterIndex > 0)
        answer.filterIndex = dialog.filterIndex;
    if (dialog.cancel)
        return false;
    answer.paths = std::move(dialog.paths);
    return true;
}

size_t PendingScriptedFileDialogs()
{
    return S().fileDialogs.size();
}

void ScriptProgressAbort(int calls)
{
    S().progressAbortAfter = calls;
}

void WatchProgress(std::function<void()> watcher)
{
    S().progressWatcher = std::move(watcher);
}

// The watcher runs first on every call, then the countdown: ScriptProgressAbort(2) gives false,
// false, then true, after which the count is back at -1 and no further abort follows until
// scripted again.
bool ScriptedProgressAbort()
{
    if (S().progressWatcher) {
        // A copy: the watcher may end the watch.
        std::function<void()> watcher = S().progressWatcher;
        watcher();
    }
    int& after = S().progressAbortAfter;
    if (after < 0)
        return false;
    if (after > 0) {
        --after;
        return false;
    }
    after = -1;
    return true;
}

void SetStrictScripting(bool strict)
{
    S().strict = strict;
}

bool StrictScripting()
{
    return S().strict;
}

void SetSeamFailureHandler(SeamFailureHandler handler)
{
    S().failure = handler;
}

void SeamFailure(const std::string& what)
{
    if (S().failure)
        S().failure(what);
    else
        fprintf(stderr, "seam failure: %s\n", what.c_str());
}

void ResetSeams()
{
    // The failure handler is kept across the reset; every other seam returns to its default.
    SeamFailureHandler keep = S().failure;
    S() = Seams();
    S().failure = keep;
}

void SetDisplaySizeOverride(int width, int height)
{
    S().haveDisplay = true;
    S().displayW = width;
    S().displayH = height;
}

bool DisplaySizeOverride(int* width, int* height)
{
    if (!S().haveDisplay)
        return false;
    *width = S().displayW;
    *height = S().displayH;
    return true;
}

void SetLocalTimeOverride(const struct tm* when)
{
    // A null time removes the override, so LocalTimeNow reads the system's local time again.
    S().haveTime = when != nullptr;
    if (when)
        S().time = *when;
}

struct tm LocalTimeNow()
{
    if (S().haveTime)
        return S().time;
    time_t now = time(nullptr);
    struct tm out {};
    localtime_r(&now, &out);
    return out;
}

void SetClockOverride(std::function<double()> clock)
{
    S().clock = std::move(clock);
}

double MonotonicSeconds()
{
    // An installed clock replaces the steady clock, whose seconds count from an unspecified start,
    // so only differences between two readings mean anything.
    if (S().clock)
        return S().clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SetProgramFolderOverride(const char* folder)
{
    // A null folder removes the override, so ProgramFolderOverride returns null again.
    S().haveFolder = folder != nullptr;
    S().folder = folder ? folder : "";
}

const char* ProgramFolderOverride()
{
    return S().haveFolder ? S().folder.c_str() : nullptr;
}

void SetTemporaryFileFailure(bool fail)
{
    S().failTemporaryFiles = fail;
}

bool TemporaryFileFailure()
{
    return S().failTemporaryFiles;
}
