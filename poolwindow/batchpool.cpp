// The pool's own commands of the File-Pool menu that run through the batch
// engine.
#include "poolwindow/batchrun.h"

#include "data/filekinds.h"

namespace {

// The ASCII format text of the pool's own commands (Convert, Change File
// Counters).
char thePoolFormat[SAVING_TEXT_SIZE] = "%.6g";
char theConvertTag[SAVING_TEXT_SIZE] = "Converted";

void Convert(FilePoolFrame* frame)
{
    BatchCommand command;
    command.operationName = "Convert";
    command.errorName = "Convert Files";
    command.refused = FILE_PROJECTION_SET;
    command.required = FILE_GREY_IMAGE | FILE_2D | FILE_1D;
    command.optionMask = 30;
    command.tag = theConvertTag;
    command.valueFormat = thePoolFormat;
    command.resultTitle = "Convert";
    BatchRun run(frame, command);
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    if (!run.PlanEachEntry(ConvertWork()))
        return;
    run.Execute();
}

}  // namespace

void FilePoolFrame::DoPoolCommand(FilePoolFrame* frame, int id)
{
    switch (id) {
    case 25700:
        Convert(frame);
        break;
    default:
        BatchInternalError(frame);
        break;
    }
}

bool FilePoolFrame::PoolCommandBuilt(int id)
{
    return id == 25700;
}
