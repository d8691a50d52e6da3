#include "app/dialogbox.h"

#include "app/app.h"
#include "app/dialogscript.h"
#include "app/inactive.h"
#include "app/mainframe.h"

#include <wx/timer.h>

#include <algorithm>

// Only the first dialog of a run made without a parent takes the main
// frame as its owner.
static bool theFirstDialog = true;

static const int kSpacing = 5;

ThisDialogBox::ThisDialogBox(wxWindow* parent, const char* title, bool canCancel)
    : wxDialog(parent, wxID_ANY, FromText(title), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      owner(parent), cancellable(canCancel)
{
    if (theFirstDialog) {
        theFirstDialog = false;
        if (!owner)
            owner = TopMainFrame();
    }
    if (theFonts[FONT_LABEL])
        SetFont(*theFonts[FONT_LABEL]);
    rows = new wxBoxSizer(wxVERTICAL);
    SetSizer(rows);
    NewLine();
    Bind(wxEVT_CLOSE_WINDOW, &ThisDialogBox::OnCloseEvent, this);
    Bind(wxEVT_SIZE, &ThisDialogBox::OnSizeEvent, this);
    Bind(wxEVT_BUTTON, &ThisDialogBox::OnButton, this);
}

bool ThisDialogBox::Show(bool show)
{
    if (!show) {
        if (IsModal()) {
            EndModal(wxID_CANCEL);
            return true;
        }
        return wxDialog::Show(false);
    }
    if (running) {  // the toolkit's own Show(true) inside the modal run
        bool shown = wxDialog::Show(true);
        // Only now are the items measured with the theme and fonts applied
        // (text fields and labels grow).
        FitFixedWindow(this, rows);
        return shown;
    }

    InactiveScope busy(owner);
    FitFixedWindow(this, rows);
    running = true;
    // The script plays once the dialog is up and drawn, as a user would.
    wxTimer script;
    if (DialogScriptActive()) {
        script.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RunDialogScript(*this); });
        script.StartOnce(20);
    }
    ShowModal();
    running = false;
    return true;
}

void ThisDialogBox::OnCloseEvent(wxCloseEvent& event)
{
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    if (cancellable)
        Show(false);
    event.Veto();
}

void ThisDialogBox::OnSizeEvent(wxSizeEvent& event)
{
    // The toolkit measures text fields anew once its theme applies, after
    // the window was fitted to them, and the window manager may confirm the
    // earlier, smaller size after the new fit.  Laid out in less room than
    // they need, the rows would squeeze the last one, and its buttons would
    // be given less than their padding and border.  Such a size lasts until
    // the window is fitted anew: the items keep the places of the last
    // layout that held them.
    const wxSize need = GetSizer()->GetMinSize();
    const wxSize has = GetClientSize();
    if (laidOut && (has.GetWidth() < need.GetWidth() || has.GetHeight() < need.GetHeight()))
        return;
    laidOut = true;
    event.Skip();
}

void ThisDialogBox::OnButton(wxCommandEvent& event)
{
    wxWindow* button = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!button || !buttonCallback) {
        event.Skip();
        return;
    }
    int clientId = int(reinterpret_cast<intptr_t>(button->GetClientData()));
    // No second click may enter the checks while an error box is up.
    Enable(false);
    buttonCallback(*this, clientId);
    Enable(true);
}

void ThisDialogBox::NewLine()
{
    row = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(row, 0, wxALL, kSpacing);
}

wxWindow* ThisDialogBox::Labelled(const char* label, wxWindow* control)
{
    if (label && *label) {
        wxStaticText* text = new wxStaticText(container, wxID_ANY, FromText(label));
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kSpacing);
    }
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * kSpacing);
    items.push_back({label ? label : "", control});
    return control;
}

wxStaticText* ThisDialogBox::AddMessage(const char* text)
{
    wxStaticText* t = new wxStaticText(container, wxID_ANY, FromText(text));
    row->Add(t, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kSpacing);
    items.push_back({text ? text : "", t});
    return t;
}

wxTextCtrl* ThisDialogBox::AddText(const char* label, const char* value, int width, long style)
{
    wxTextCtrl* t = new wxTextCtrl(container, wxID_ANY, FromText(value), wxDefaultPosition,
                                   wxSize(width, -1), style | wxTE_PROCESS_ENTER);
    Labelled(label, t);
    return t;
}

wxTextCtrl* ThisDialogBox::AddPathText(const char* label, const char* path, int width, long style)
{
    wxTextCtrl* t = AddText(label, "", width, style);
    t->ChangeValue(ToolkitPath(path));
    return t;
}

wxCheckBox* ThisDialogBox::AddCheckBox(const char* label, bool checked)
{
    wxCheckBox* c = new wxCheckBox(container, wxID_ANY, FromText(label));
    c->SetValue(checked);
    row->Add(c, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * kSpacing);
    items.push_back({label ? label : "", c});
    return c;
}

wxChoice* ThisDialogBox::AddChoice(const char* label, int n, const char* const* choices,
                                   int selection)
{
    wxArrayString list;
    for (int i = 0; i < n; ++i)
        list.Add(FromText(choices[i]));
    wxChoice* c = new wxChoice(container, wxID_ANY, wxDefaultPosition, wxDefaultSize, list);
    if (selection >= 0 && selection < n)
        c->SetSelection(selection);
    Labelled(label, c);
    return c;
}

wxRadioBox* ThisDialogBox::AddRadioBox(const char* label, int n, const char* const* choices,
                                       int selection, int perRow)
{
    wxArrayString list;
    for (int i = 0; i < n; ++i)
        list.Add(FromText(choices[i]));
    wxRadioBox* r = new wxRadioBox(container, wxID_ANY, FromText(label), wxDefaultPosition,
                                   wxDefaultSize, list, perRow > 0 ? perRow : 1,
                                   wxRA_SPECIFY_COLS);
    if (selection >= 0 && selection < n)
        r->SetSelection(selection);
    row->Add(r, 0, wxRIGHT, 2 * kSpacing);
    items.push_back({label ? label : "", r});
    return r;
}

wxListBox* ThisDialogBox::AddListBox(const char* label, int n, const char* const* choices,
                                     int selection, int width, int height)
{
    wxArrayString list;
    for (int i = 0; i < n; ++i)
        list.Add(FromText(choices[i]));
    wxListBox* l = new wxListBox(container, wxID_ANY, wxDefaultPosition, wxSize(width, height), list,
                                 wxLB_SINGLE);
    if (selection >= 0 && selection < n)
        l->SetSelection(selection);
    Labelled(label, l);
    return l;
}

wxSlider* ThisDialogBox::AddSlider(const char* label, int value, int min, int max, int width)
{
    wxSlider* s = new wxSlider(container, wxID_ANY, value, min, max, wxDefaultPosition,
                               wxSize(width, -1), wxSL_HORIZONTAL | wxSL_LABELS);
    Labelled(label, s);
    return s;
}

// The size asked for, grown where the toolkit's button needs more to show
// its label or picture inside its padding and border (a GTK button with a
// label is higher than 28 pixels).
static void SizeButton(wxWindow* button, int width, int height)
{
    const wxSize needs = button->GetBestSize();
    button->SetInitialSize(
        wxSize(std::max(width, needs.GetWidth()), std::max(height, needs.GetHeight())));
}

wxButton* ThisDialogBox::AddButton(const char* label, int clientId, int width, int height)
{
    wxButton* b = new wxButton(container, wxID_ANY, FromText(label));
    if (theFonts[FONT_BUTTON])
        b->SetFont(*theFonts[FONT_BUTTON]);
    SizeButton(b, width, height);
    b->SetClientData(reinterpret_cast<void*>(intptr_t(clientId)));
    row->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kSpacing);
    items.push_back({label ? label : "", b});
    return b;
}

void ThisDialogBox::AddControl(const char* label, wxWindow* control)
{
    row->Add(control, 0, wxRIGHT, kSpacing);
    items.push_back({label ? label : "", control});
}

void ThisDialogBox::AddOkCancel(bool withCancel)
{
    NewLine();
    int width = (ContentWidth() - 3 * kSpacing) / 2;
    if (width < 80)
        width = 80;
    if (withCancel) {
        AddButton("OK", DIALOG_OK, width);
        AddButton("Cancel", DIALOG_CANCEL, width);
    } else {
        // A lone OK is centred.
        wxBoxSizer* centred = row;
        centred->AddStretchSpacer();
        AddButton("OK", DIALOG_OK, width);
        centred->AddStretchSpacer();
        rows->GetItem(centred)->SetFlag(wxEXPAND | wxALL);
    }
}

wxBitmapButton* ThisDialogBox::AddBitmapButton(const wxBitmap& bitmap, int clientId, int width,
                                               int height)
{
    wxBitmapButton* b = new wxBitmapButton(container, wxID_ANY, bitmap);
    SizeButton(b, width, height);
    b->SetClientData(reinterpret_cast<void*>(intptr_t(clientId)));
    row->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kSpacing);
    items.push_back({"", b});
    return b;
}

wxStaticBox* ThisDialogBox::BeginGroup(const char* label)
{
    wxStaticBoxSizer* group = new wxStaticBoxSizer(wxVERTICAL, this, FromText(label));
    rows->Add(group, 0, wxALL | wxEXPAND, kSpacing);
    outerRows = rows;
    rows = group;
    container = group->GetStaticBox();
    items.push_back({label ? label : "", container});
    NewLine();
    return group->GetStaticBox();
}

void ThisDialogBox::EndGroup()
{
    if (!outerRows)
        return;
    rows = outerRows;
    outerRows = nullptr;
    container = this;
    NewLine();
}

void ThisDialogBox::BeginColumn()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 0, wxRIGHT, kSpacing);
    columnRows = rows;
    columnRow = row;
    rows = column;
    NewLine();
}

void ThisDialogBox::EndColumn()
{
    if (!columnRows)
        return;
    rows = columnRows;
    row = columnRow;
    columnRows = columnRow = nullptr;
}

int ThisDialogBox::ContentWidth() const
{
    return rows->GetMinSize().GetWidth();
}

wxButton* ThisDialogBox::ButtonById(int clientId) const
{
    for (const Item& item : items) {
        wxButton* b = dynamic_cast<wxButton*>(item.control);
        if (b && int(reinterpret_cast<intptr_t>(b->GetClientData())) == clientId)
            return b;
    }
    return nullptr;
}
