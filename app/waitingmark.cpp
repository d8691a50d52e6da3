/*
 * Shows or clears a command's waiting state through its check mark and status hint.
 */
#include "app/waitingmark.h"

#include "app/childwindow.h"
#include "app/menus.h"

void ShowWaiting(ChildFrame& frame, int id, bool waiting, const char* text)
{
    // A frame without a menu bar still gets the status hint.
    if (frame.menuBar)
        frame.menuBar->Check(id, waiting);
    frame.SetStatusText(waiting ? text : "", 0);
}
