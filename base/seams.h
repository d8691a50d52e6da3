// Test seams: the scripted answers that stand in for boxes and dialogs,
// and the overrides of the display size, local time and program folder.
// In the running program no script is set and nothing here is consulted
// except to learn that it is inactive.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

// ---- Scripted message boxes ------------------------------------------------

// Queues the answer to the next message box.  A null caption or text
// accepts any; whileUp runs while the box counts as shown (the parent is
// inactive then).
void ScriptMessageBox(int kind, const char* caption, const char* text, int answer,
                      std::function<void()> whileUp = {});

// True while boxes are to be answered from the queue: strict mode is on or
// an answer is queued.
bool MessageScriptActive();

// Takes the next queued answer and checks it against the box shown.  An
// unscripted box is a failure in strict mode; either way it is answered
// Cancel, No or OK so that nothing blocks.
int ScriptedMessageAnswer(int kind, const char* caption, const char* text);

size_t PendingScriptedBoxes();

// Strict mode: every box must be scripted.
void SetStrictScripting(bool strict);
bool StrictScripting();

// Where seam failures go (tests turn them into test failures).
using SeamFailureHandler = void (*)(const std::string& what);
void SetSeamFailureHandler(SeamFailureHandler handler);
void SeamFailure(const std::string& what);

// Clears every queue and override (between tests).
void ResetSeams();

// ---- Scripted file dialogs -----------------------------------------------------

struct FileDialogRequest;
struct FileDialogAnswer;
// Sees what the dialog was asked to show (title, start folder, proposed
// name, filters, preselected filter, flags) while it counts as shown.
using FileDialogWhileUp = std::function<void(const FileDialogRequest&)>;

// Queues the answer to the next file dialog: the chosen path, or the paths
// of a multiple selection, and the filter chosen, counted from 1 (0 keeps
// the preselected one).
void ScriptFileDialog(const char* path, int filterIndex = 0, FileDialogWhileUp whileUp = {});
void ScriptFileDialog(const std::vector<std::string>& paths, int filterIndex = 0,
                      FileDialogWhileUp whileUp = {});
// Queues a cancel of the next file dialog.
void ScriptFileDialogCancel(int filterIndex = 0, FileDialogWhileUp whileUp = {});

// True while file dialogs are to be answered from the queue: strict mode is
// on or an answer is queued.
bool FileDialogScriptActive();
// Takes the next queued answer into answer; false for a cancel.  An
// unscripted dialog is a failure in strict mode; either way it is cancelled.
bool ScriptedFileDialogAnswer(const FileDialogRequest& request, FileDialogAnswer& answer);
size_t PendingScriptedFileDialogs();

// ---- Scripted progress -----------------------------------------------------------

// "Abort Calculation" counts as pressed after this many further Progress
// calls: those calls go on, and the next call that looks at the button
// (mode 1) ends the calculation as aborted.  Negative: never pressed.
void ScriptProgressAbort(int calls);
// Called once by every Progress call that has a handle; true at the call
// on which the scripted press happens (once per script).
bool ScriptedProgressAbort();
// Runs watcher at every Progress call that has a handle, before the
// scripted press is counted: a test reads there what the screen shows
// while a calculation runs.  An empty function ends the watch.
void WatchProgress(std::function<void()> watcher);

// ---- Overrides -------------------------------------------------------------

void SetDisplaySizeOverride(int width, int height);
bool DisplaySizeOverride(int* width, int* height);

void SetLocalTimeOverride(const struct tm* when);  // null: the real clock
struct tm LocalTimeNow();

// Seconds on a monotonic clock with an arbitrary origin: long
// calculations take their elapsed times from it.  A test clock, when set,
// is asked instead (empty: the real clock again).
void SetClockOverride(std::function<double()> clock);
double MonotonicSeconds();

void SetProgramFolderOverride(const char* folder);  // null: the executable's
const char* ProgramFolderOverride();

// While set, no temporary file can be made beside a file being saved, as
// in a folder that is not writable or on a full disk.
void SetTemporaryFileFailure(bool fail);
bool TemporaryFileFailure();
