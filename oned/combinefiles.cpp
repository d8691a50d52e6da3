// Combine and Average 1D-Data Files: n 1D files, each shifted by its
// offset, averaged sample by sample into a new projection window.  The
// count, the names and the offsets are kept as the next call's defaults.
#include "oned/combinefiles.h"

#include "oned/projection.h"

#include "app/commondialogs.h"
#include "app/mainframe.h"
#include "app/roles.h"
#include "base/containers.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "base/strings.h"
#include "data/doublearray.h"
#include "data/filekinds.h"
#include "dialogs/selectfiles.h"

#include <cstdio>
#include <new>

namespace {

const char kCaption[] = "Error in Combine and Average 1D Data Files";
// Upper bound of n, matching the prompt's 1 <= n <= 25 and the sizes of the kept names and
// offsets.
enum { MAX_FILES = 25 };

// Kept between calls as the next call's defaults; SelectFilesDialog reads and writes the names and
// offsets in place.
struct CombineState {
    NewString countText;
    NewString names[MAX_FILES];
    int offsets[MAX_FILES] = {};
};

CombineState& TheCombine()
{
    // Created on first use, with the count text starting as "2".
    static CombineState state;
    if (!state.countText.data)
        state.countText = StrDupReserve("2", 0);
    return state;
}

ChildWindow* CombineAndAverageFiles(MainCommandRequest& request)
{
    CombineState& s = TheCombine();
    wxWindow* parent = request.frame;
    const char* answer = ThisGetTextFromUser(
        parent, "Please Enter the Number n of 1D Data Files to Combine  (1 <= n <= 25)",
        "Number of Files", s.countText.data, 3);
    if (!answer)
        return nullptr;
    int n = 0;
    if (!ReadTypedInt(answer, &n) || n < 1 || n > MAX_FILES) {
        ThisMessageBox(parent, "Invalid Number of Files Entered!", kCaption, MSG_ERROR);
        return nullptr;
    }
    // The count is kept as the next default only once it has been read as an integer in range.
    s.countText = StrDupReserve(answer, 0);
    if (!SelectFilesDialog(parent, n, s.names, FILE_1D, s.offsets))
        return nullptr;

    txVector<DoubleArray> arrays(n);
    tVector<int> offsets(n);
    // Stops when either vector could not be allocated to n entries.
    if (arrays.count != n || offsets.count != n)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        offsets[i] = s.offsets[i];
        const char* name = s.names[i].data ? s.names[i].data : "";
        NewString path;
        path = StrDupReserve(name, 0);
        char* loadName = path.data;
        // An empty name would make the loader ask for a file.
        if (loadName && *loadName)
            arrays[i].Load(loadName, nullptr);
        // One file that fails to load or is empty stops the whole command. Its name is cut to 590
        // characters so the message fits the buffer.
        if (arrays[i].IsEmpty()) {
            char message[640];
            snprintf(message, sizeof message, "Invalid 1D Data File \"%.590s\" encountered.",
                     name);
            ThisMessageBox(parent, message, kCaption, MSG_ERROR);
            return nullptr;
        }
    }
    DoubleArray result(CombineAndAverage(arrays, offsets));
    if (result.IsEmpty())
        return nullptr;
    // nothrow new gives null when allocation fails; the window gets the working folder as its
    // name.
    return new (std::nothrow) ProjectionWindow(result, theWorkingFolder.data, nullptr);
}

}  // namespace

void RegisterCombineFiles()
{
    RegisterRole(Role::CombineOneDFiles, CombineAndAverageFiles);
}
