// Progress of long calculations and their abort.
//
// A calculation calls Progress between rows or iterations with the handle
// of its progress window (a ProgressFrame* variable of the caller, null
// before the first call), a title, a mode, a percentage and lineCount text
// lines.  The result tells it whether to stop.  The window is the shell's:
// it installs a ProgressImpl.  Without one (unit tests, kernels run
// headless) the calls follow the same modes without a window, and the
// "Abort Calculation" button is pressed only by the script of data/seams.h.
#pragma once

class ProgressFrame;

enum ProgressMode {
    PROGRESS_UPDATE = 0,  // create the window if needed and update it
    PROGRESS_CHECK = 1,   // the same, but first end as aborted if the button was pressed
    PROGRESS_FINISH = 2,  // (or more, or negative) close the window and report the end
};

// 0: go on; 1: stop (finished or aborted).  A null handle makes the call a
// no-op that returns 0.
int Progress(ProgressFrame** handle, const char* title, int mode, int percent, int lineCount, ...);

// The shell's progress window, given the lines as an array (never null
// entries).  It consults ScriptedProgressAbort() once per call for the
// button, and ends with ProgressReportEnd.
using ProgressImpl = int (*)(ProgressFrame** handle, const char* title, int mode, int percent,
                             int lineCount, const char* const* lines);
void SetProgressImpl(ProgressImpl impl);

// Whether the last calculation to end was ended by its Abort button (or
// the scripted press).  A calculation that starts (a call that is not
// finishing, with a handle that holds no window yet) clears it, so the
// caller of an operation asks right after the operation returned: the
// operations themselves return normally after an abort, with the part of
// their work done so far.
bool ProgressAborted();

// True for the modes that end the calculation whatever the button says.
bool IsProgressFinish(int mode);
// Writes the end of a calculation to the protocol: aborted (with the
// percentage reached) or finished.
void ProgressReportEnd(bool aborted, int percent);
