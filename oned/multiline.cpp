#include "oned/multiline.h"

#include "app/commandids.h"
#include "app/menus.h"

namespace {

const int kMaxCurves = 12;

class MultiLineFrame : public ChildFrame {
public:
    explicit MultiLineFrame(MultiLineWindow* w)
        : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
    {
    }

    bool HandlesCommand(int id) const override
    {
        return id == M_MULTILINE_ADD || ChildFrame::HandlesCommand(id);
    }

    void OnMenuCommand(int id) override
    {
        if (id != M_MULTILINE_ADD) {
            ChildFrame::OnMenuCommand(id);
            return;
        }
        // The collect mode toggles; a click that added a curve ends it.
        bool collecting = theMultiLineTarget == window;
        theMultiLineTarget = collecting ? nullptr : static_cast<MultiLineWindow*>(window);
        if (menuBar)
            menuBar->Check(M_MULTILINE_ADD, !collecting);
    }
};

} // namespace

MultiLineWindow* theMultiLineTarget = nullptr;

MultiLineWindow::MultiLineWindow() : ChildWindow(nullptr)
{
    frame = new MultiLineFrame(this);
}

MultiLineWindow::~MultiLineWindow()
{
    if (theMultiLineTarget == this)
        theMultiLineTarget = nullptr;
}

int MultiLineWindow::AddLine(DoubleArray& values, const char* name)
{
    if (values.IsEmpty() || int(lines.size()) >= kMaxCurves)
        return 0;
    lines.emplace_back(values);
    names.emplace_back(name ? name : "");
    return 1;
}
