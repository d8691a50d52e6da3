#include "dialogs/tomodialogs.h"

#include "dialogs/dialogpattern.h"

#include "base/shell.h"

#include <wx/toplevel.h>

#include <new>
#include <string>

namespace {

const char kSizeLabel[] = "Size of Reconstructed 1D-Data";
const char kCountLabel[] = "Number of Projections";
const char kCaption[] = "Error in Make Projection";

struct MakeProjection {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* sizeText = nullptr;
    wxTextCtrl* countText = nullptr;
    int result = 0;
    int bound = 0;   // the caller's size: the largest allowed
    int size = 0;
    int count = 6;
};

MakeProjection& TheMakeProjection()
{
    static MakeProjection state;
    return state;
}

bool AcceptMakeProjection(ThisDialogBox& box)
{
    MakeProjection& s = TheMakeProjection();
    int size = 0;
    int count = 0;
    if (!ReadIntField(s.sizeText, size) || size <= 0 || size % 2 == 0 || size > s.bound) {
        RefuseValue(box, kCaption, "Size of Reconstructed 1D-Data must be Odd and > 0 and <= %d",
                    s.bound);
        return false;
    }
    if (!ReadIntField(s.countText, count) || count <= 0) {
        RefuseValue(box, kCaption, "Number of Projections must be > 0");
        return false;
    }
    s.size = size;
    s.count = count;
    return true;
}

void MakeProjectionButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheMakeProjection().result, AcceptMakeProjection);
}

std::string ParentTitle(wxWindow* window)
{
    wxTopLevelWindow* frame = dynamic_cast<wxTopLevelWindow*>(window);
    return frame ? std::string(frame->GetTitle().utf8_str().data()) : std::string();
}

} // namespace

int MakeProjectionDialog(wxWindow* parent, int* size, int* count, double** angles)
{
    if (angles)
        *angles = nullptr;
    if (!size || !count || !angles)
        return 0;
    MakeProjection& s = TheMakeProjection();
    s.result = 0;
    s.bound = *size;
    s.size = *size;
    s.box = NewParameterDialog(parent, "Make Projection", MakeProjectionButtonCallback);
    s.sizeText = s.box->AddText(kSizeLabel, IntText(s.size).c_str(), 280);
    s.box->NewLine();
    s.countText = s.box->AddText(kCountLabel, IntText(s.count).c_str(), 280);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.sizeText = s.countText = nullptr;
    if (!s.result)
        return 0;

    double* list = new (std::nothrow) double[size_t(s.count)];
    if (!list)
        return 0;
    for (int i = 0; i < s.count; ++i)
        list[i] = double(i) * 180.0 / s.count;
    *size = s.size;
    *count = s.count;
    *angles = list;
    ProtocolPrintf("\n\"%s\"\n  Calculation of %d projections of length %d",
                   ParentTitle(parent).c_str(), s.count, s.size);
    return 1;
}
