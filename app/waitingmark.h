// Commands that wait for a click on another window (the selection to copy,
// the picture to collect into a slide show) show that they wait the same
// way: the mark of their check item and a hint in status field 0.
#pragma once

class ChildFrame;

// The mark of the check item id, and status field 0: text while the frame
// waits, empty otherwise.
void ShowWaiting(ChildFrame& frame, int id, bool waiting, const char* text);
