#include "oned/tomoinput.h"

#include "app/commandids.h"
#include "app/menus.h"

namespace {

class TomoInputFrame : public ChildFrame {
public:
    explicit TomoInputFrame(TomoInputWindow* w)
        : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
    {
    }

    bool HandlesCommand(int id) const override
    {
        return id == M_TOMO_EDIT_ADD || ChildFrame::HandlesCommand(id);
    }

    void OnMenuCommand(int id) override
    {
        if (id != M_TOMO_EDIT_ADD) {
            ChildFrame::OnMenuCommand(id);
            return;
        }
        bool collecting = theTomoInputTarget == window;
        theTomoInputTarget = collecting ? nullptr : static_cast<TomoInputWindow*>(window);
        if (menuBar)
            menuBar->Check(M_TOMO_EDIT_ADD, !collecting);
        SetStatusText(collecting ? ""
                                 : "Click on 1D-Projection to Add to Tomography Input File",
                      0);
    }
};

} // namespace

TomoInputWindow* theTomoInputTarget = nullptr;

TomoInputWindow::TomoInputWindow() : ChildWindow(nullptr)
{
    frame = new TomoInputFrame(this);
}

TomoInputWindow::TomoInputWindow(TomoData& data, const char* name) : ChildWindow(nullptr)
{
    titlePrefix = "Tomographic Input:  ";
    defaultExtension = ".tom";
    set = data;
    frame = new TomoInputFrame(this);
    SetName(name, true);
}

int TomoInputWindow::SaveFile(FILE* file, const char*)
{
    return set.Write(file) ? 2 : 0;
}

const char* TomoInputWindow::GetFileFilter()
{
    return set.GetFileFilter();
}

TomoInputWindow::~TomoInputWindow()
{
    if (theTomoInputTarget == this)
        theTomoInputTarget = nullptr;
}

int TomoInputWindow::InsertProjection(DoubleArray& values, const char* name)
{
    if (values.IsEmpty())
        return 0;
    projections.emplace_back(values);
    names.emplace_back(name ? name : "");
    return 1;
}
