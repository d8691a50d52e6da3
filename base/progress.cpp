#include "base/progress.h"

#include "base/seams.h"
#include "base/shell.h"

#include <cstdarg>
#include <memory>
#include <new>

namespace {

ProgressImpl theImpl = nullptr;

// The button of the window that a headless run does not have.
bool theAbortPressed = false;

// How the last calculation ended; a later call on the closed handle
// cannot turn an abort into a normal end.
bool theLastAborted = false;

int HeadlessProgress(ProgressFrame** handle, int mode, int percent)
{
    if (ScriptedProgressAbort())
        theAbortPressed = true;
    if (IsProgressFinish(mode) || (mode == PROGRESS_CHECK && theAbortPressed)) {
        ProgressReportEnd(mode != PROGRESS_UPDATE && theAbortPressed, percent);
        theAbortPressed = false;
        *handle = nullptr;
        return 1;
    }
    return 0;
}

} // namespace

void SetProgressImpl(ProgressImpl impl)
{
    theImpl = impl;
}

bool IsProgressFinish(int mode)
{
    return mode >= PROGRESS_FINISH || mode < 0;
}

bool ProgressAborted()
{
    return theLastAborted;
}

void ProgressReportEnd(bool aborted, int percent)
{
    if (aborted) {
        theLastAborted = true;
        ProtocolPrintf("\nCalculation Aborted (%d%%)", percent);
    } else {
        ProtocolPrintf("\nCalculation Finished");
    }
}

int Progress(ProgressFrame** handle, const char* title, int mode, int percent, int lineCount, ...)
{
    if (!handle)
        return 0;
    if (!*handle && !IsProgressFinish(mode))
        theLastAborted = false;
    if (!theImpl)
        return HeadlessProgress(handle, mode, percent);

    // The lines as an array; a line that cannot be had shows as empty.
    int count = lineCount > 0 ? lineCount : 0;
    const char* small[8];
    std::unique_ptr<const char*[]> large;
    const char** lines = small;
    if (count > 8) {
        large.reset(new (std::nothrow) const char*[size_t(count)]);
        if (large)
            lines = large.get();
        else
            count = 0;
    }
    va_list args;
    va_start(args, lineCount);
    for (int i = 0; i < count; ++i) {
        const char* line = va_arg(args, const char*);
        lines[i] = line ? line : "";
    }
    va_end(args);
    return theImpl(handle, title ? title : "", mode, percent, count, lines);
}

