// The data kind of a 2D-data window changed in place: phase, phase modulo
// 2 pi, reconstruction, general data or frequency data.  The values and the
// display stay; the name, the title prefix and the menus follow the new
// kind, and the window must be saved under a name asked anew.
#include "imaging/commandfamilies.h"

#include "base/paths.h"
#include "base/strings.h"

#include <string>

namespace {

int KindOf(int id)
{
    switch (id) {
    case 1701:
        return KIND_PHASE;
    case 1702:
        return KIND_PHASE_MOD_2PI;
    case 1703:
        return KIND_TOMO_RECONSTRUCTION;
    case 1704:
        return KIND_2D_DATA;
    default:
        return KIND_FREQUENCY;
    }
}

// The extensions of the general formats, which fit data of every kind.
bool KeepsExtension(const char* name)
{
    std::string ext = LowerExtension(name);
    return ext == "dat" || ext == "asc" || ext == "b2d" || ext == "bmp";
}

void ChangeKind(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, WK_ANY_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    state.requestedKind = KindOf(id);
    if (!w.data.SetKind(state.requestedKind))
        return;
    NewString name;
    name = StrDupReserve(w.fileName.data ? w.fileName.data : "", 0);
    w.SetName(name.data, !KeepsExtension(name.data));
    frame.OnActivate(true);
    w.saved = 0;
    w.named = 0;
}

const IdRange kKindIds[] = {{1701, 1705}, {0, 0}};

} // namespace

const CommandFamily& KindFamily()
{
    static const CommandFamily family = {"data kind", kKindIds, ChangeKind};
    return family;
}
