#include "dialogs/selectfiles.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "data/filekinds.h"

// The names are asked all at once through the multiple file selector; an
// answer that does not hold n files of the kinds asked counts as Cancel,
// and the caller's names stay as they were.
int SelectFilesDialog(wxWindow* parent, int n, NewString* names, int typeMask, int* offsets)
{
    if (n < 1 || !names)
        return 0;
    char* answer = ThisFileSelectMulti(parent, "Select Files", nullptr, nullptr, nullptr,
                                       FD_OPEN | FD_MULTIPLE, nullptr, nullptr);
    if (!answer)
        return 0;
    tEntry<NewString>& chosen = SplitFileSelection(answer, nullptr);
    int kept = 0;
    for (int i = 0; i < chosen.Count() && kept < n; ++i)
        if (chosen.items[i].data && (ThisFileReadIdByName(chosen.items[i].data) & typeMask))
            ++kept;
    if (kept < n)
        return 0;
    kept = 0;
    for (int i = 0; i < chosen.Count() && kept < n; ++i) {
        const char* name = chosen.items[i].data;
        if (!name || !(ThisFileReadIdByName(name) & typeMask))
            continue;
        names[kept] = StrDupReserve(name, 0);
        if (offsets)
            offsets[kept] = 0;
        ++kept;
    }
    return 1;
}
