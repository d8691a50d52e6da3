// Stands in for the phase-shifting batch commands until they are built.
#include "poolwindow/batchphase.h"

char thePhaseBatchFormat[SAVING_TEXT_SIZE] = "%.6g";

void FilePoolFrame::DoPhaseCommand(FilePoolFrame* frame, int id)
{
    if (UnwrapBatchBuilt(id))
        DoUnwrapBatch(frame, id);
    else
        frame->SayNotAvailable(id);
}

bool FilePoolFrame::PhaseCommandBuilt(int id)
{
    return UnwrapBatchBuilt(id);
}
