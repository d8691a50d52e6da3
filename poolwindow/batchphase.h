// The phase family of batch commands: phase shifting and unwrapping share
// one handler and one ASCII format text.
#pragma once

#include "poolwindow/batchrun.h"

// The ASCII format text of every phase batch command.
extern char thePhaseBatchFormat[SAVING_TEXT_SIZE];

// The unwrapping commands (9130, 9610, 9620, 9630, 9700).
void DoUnwrapBatch(FilePoolFrame* frame, int id);
