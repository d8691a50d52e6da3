#include "oned/lineinfo.h"

#include "app/app.h"

#include <wx/sizer.h>

LineInfoWindow::LineInfoWindow(DoubleArray& values, const char* name)
{
    data = values;
    data.kind = KIND_1D_DATA;
    ComputeDisplay();
    if (displayLength <= 0) {
        ok = false;
        return;
    }
    auto* f = new LineInfoFrame(this);
    frame = f;
    canvas = new LineInfoPanelCanvas(f, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    f->SetSizer(sizer);
    SetName(name, false);
}

LineInfoFrame::LineInfoFrame(LineInfoWindow* w) : DataFrame(w)
{
    OnActivate(true);
}

void LineInfoFrame::OnMenuCommand(int id)
{
    RunCommand(id, [](int) { return false; });
}

void LineInfoFrame::OnActivate(bool active)
{
    if (!window)
        return;
    ChildFrame::OnActivate(active);
    if (active)
        EnableDataItems();
}

DataWindow* LineInfoFrame::MakeWindow(DoubleArray& values, const char* name)
{
    return new LineInfoWindow(values, name);
}

void LineInfoFrame::Redisplay()
{
    auto* w = static_cast<LineInfoWindow*>(window);
    w->ComputeDisplay();
    if (w->canvas)
        w->canvas->Redraw();
}

LineInfoPanelCanvas::LineInfoPanelCanvas(LineInfoFrame* frame, LineInfoWindow* w)
    : TickCanvas(frame, -1, -1, -1, -1, wxBORDER_SIMPLE, 80, 30, w->displayLength, 256,
                 "tickcanvas"),
      window(w)
{
    SetScrollArea(w->displayLength + 162, 318);
}

void LineInfoPanelCanvas::Paint()
{
    Clear();
    SetPen(*wxBLACK);
    DrawRectangle(left - 1, top - 1, window->DrawableLength() + 2, height + 2, *wxWHITE);
    DrawTicks();
    SetPen(curveColour);
    DrawCurve(*this, *window);
}
