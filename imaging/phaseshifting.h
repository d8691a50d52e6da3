// Phase shifting from image files, the main frame's commands 8100-8700
// and the speckle techniques 8800, 8810 and 8820.
#pragma once

class MainFrame;

// Asks the frames, mask and options of the technique id (and, for 8800 and
// 8810, the filter first), evaluates the loaded frames and shows the phase
// modulo 2 pi over -pi..pi in a new grey window, its masked pixels at 255,
// unsaved and named after the first frame (after the object frame when it
// was subtracted).  A refusal ends with its box; a Cancel or an aborted
// calculation makes no window.
void PhaseShiftFromFiles(MainFrame* frame, int id);

// Registers PhaseShiftFromFiles with the main frame for its ten ids.
void RegisterPhaseShifting();
