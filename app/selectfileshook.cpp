/*
 * Keeps the registered select-files dialog in one static, a later registration replacing it; with
 * none set, asking shows the not-available box and answers 0, as Cancel does.
 */
#include "app/selectfileshook.h"

#include "app/roles.h"

static SelectFilesHook theSelectFilesDialog = nullptr;

void RegisterSelectFilesDialog(SelectFilesHook dialog)
{
    theSelectFilesDialog = dialog;
}

int AskSelectFiles(wxWindow* parent, int n, NewString* names, int typeMask, int* offsets)
{
    if (!theSelectFilesDialog) {
        roles_detail::ShowNotAvailable("Select Files");
        return 0;
    }
    return theSelectFilesDialog(parent, n, names, typeMask, offsets);
}
