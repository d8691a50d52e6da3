// Stands in for the batch commands of this family until they are built:
// each says that it is not available yet.
#include "poolwindow/batchrun.h"

void FilePoolFrame::Do2DDataCommand(FilePoolFrame* frame, int id)
{
    frame->SayNotAvailable(id);
}

bool FilePoolFrame::TwoDDataCommandBuilt(int)
{
    return false;
}
