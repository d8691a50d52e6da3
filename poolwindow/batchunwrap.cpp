// Stands in for the unwrapping batch commands until they are built.
#include "poolwindow/batchphase.h"

void DoUnwrapBatch(FilePoolFrame* frame, int id)
{
    frame->SayNotAvailable(id);
}

bool UnwrapBatchBuilt(int)
{
    return false;
}
