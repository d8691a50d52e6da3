// Stands in for the batch commands of this family until they are built:
// each says that it is not available yet.
#include "poolwindow/batchrun.h"

void FilePoolFrame::Do1DDataCommand(FilePoolFrame* frame, int id)
{
    frame->SayNotAvailable(id);
}

bool FilePoolFrame::OneDDataCommandBuilt(int)
{
    return false;
}
