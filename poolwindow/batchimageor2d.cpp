// Stands in for the batch commands of this family until they are built:
// each says that it is not available yet.
#include "poolwindow/batchrun.h"

void FilePoolFrame::DoImageOr2DCommand(FilePoolFrame* frame, int id)
{
    frame->SayNotAvailable(id);
}

bool FilePoolFrame::ImageOr2DCommandBuilt(int)
{
    return false;
}
