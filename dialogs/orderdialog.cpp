#include "dialogs/orderdialog.h"

#include "app/app.h"
#include "app/dialogscript.h"
#include "app/inactive.h"

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

const int kBars = 18;
const int kBarHeight = 25;
const int kCanvasWidth = 120;
const int kCanvasHeight = kBars * kBarHeight;
// The bar of the proposed order, and a point on it for the pointer.
const int kProposedBar = 8;
const wxPoint kPointerOnProposedBar(50, 212);

class UODDialogBox : public wxDialog {
public:
    explicit UODDialogBox(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, "Order", wxPoint(0, 0), wxSize(40, 40),
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
    {
        Bind(wxEVT_CLOSE_WINDOW, &UODDialogBox::OnClose, this);
    }

    // Moves the box to the top left and the pointer onto the proposed bar
    // of canvas.  Under a window manager the box gets there only later, in
    // one step or more, maybe between the reading of its place and the
    // pointer's move: the pointer goes to the bar at once and again at each
    // new place of the box, while it is where it was put (the user has not
    // moved it) and the box is up.
    void PlaceAndPoint(wxWindow* canvas)
    {
        pointed = canvas;
        Move(0, 0);
        PointAtTheBar();
        g_signal_connect(GetHandle(), "configure-event", G_CALLBACK(OnPlaced), this);
    }

private:
    void PointAtTheBar()
    {
        pointed->WarpPointer(kPointerOnProposedBar.x, kPointerOnProposedBar.y);
        pointerPut = wxGetMousePosition();
    }

    static gboolean OnPlaced(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* box = static_cast<UODDialogBox*>(data);
        if (box->pointed && box->IsModal() && wxGetMousePosition() == box->pointerPut)
            box->PointAtTheBar();
        else
            box->pointed = nullptr;
        return FALSE;
    }

    // Closing by the window frame is always allowed; it picks nothing.
    void OnClose(wxCloseEvent&)
    {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
    }

    wxWindow* pointed = nullptr;  // the canvas, while the pointer follows its bar
    wxPoint pointerPut;           // where the pointer went, on the screen
};

class UODCanvas : public wxWindow {
public:
    UODCanvas(UODDialogBox* box, int first, const unsigned char* palette)
        : wxWindow(box, wxID_ANY, wxDefaultPosition, wxSize(kCanvasWidth, kCanvasHeight)),
          box(box), first(first)
    {
        // Orders outside the palette take its nearest entry, so that no
        // byte outside the 256 entries is read.
        for (int i = 0; i < kBars; ++i) {
            int k = std::clamp(first + i, 0, 255);
            colours[i] = wxColour(palette[1 + k], palette[257 + k], palette[513 + k]);
        }
        SetMinSize(wxSize(kCanvasWidth, kCanvasHeight));
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &UODCanvas::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, &UODCanvas::OnPress, this);
        Bind(wxEVT_RIGHT_DOWN, &UODCanvas::OnPress, this);
    }

    int result = -1;

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        for (int i = 0; i < kBars; ++i) {
            dc.SetPen(*wxThePenList->FindOrCreatePen(colours[i], 1, wxPENSTYLE_SOLID));
            dc.SetBrush(*wxTheBrushList->FindOrCreateBrush(colours[i], wxBRUSHSTYLE_SOLID));
            dc.DrawRectangle(0, kBarHeight * i, kCanvasWidth, kBarHeight);
        }
    }

    // The toolkit may make the canvas taller than its bars, and a press may
    // be reported just outside it: the pick stays on the 18 bars, so the
    // answer lies in order - 8 .. order + 9 as promised.
    void OnPress(wxMouseEvent& event)
    {
        if (!box->IsModal())
            return;
        int y = std::clamp(event.GetY(), 0, kCanvasHeight - 1);
        result = first + y / kBarHeight;
        box->EndModal(wxID_OK);
    }

    UODDialogBox* box;
    int first;
    wxColour colours[kBars];
};

} // namespace

int OrderDialog(wxWindow* parent, int order, const unsigned char* palette)
{
    UODDialogBox* box = new UODDialogBox(parent);
    UODCanvas* canvas = new UODCanvas(box, order - kProposedBar, palette);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas);
    box->SetSizerAndFit(sizer);
    // The toolkit centres a modal box as it shows it, and the canvas can
    // take the pointer only once it is on the screen: both wait until the
    // box is up.
    box->CallAfter([box, canvas] { box->PlaceAndPoint(canvas); });

    // Tests answer the box from their script once it is up.
    wxTimer script;
    if (CanvasDialogScriptActive()) {
        script.Bind(wxEVT_TIMER, [box, canvas](wxTimerEvent&) { RunCanvasDialogScript(*box, *canvas); });
        script.StartOnce(20);
    }
    {
        InactiveScope busy(parent);
        box->ShowModal();
    }
    int result = canvas->result;
    box->Destroy();
    return result;
}
