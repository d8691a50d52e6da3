// The base of every modal dialog built from items.  Items flow in rows
// (NewLine starts the next); all buttons share one callback that tells them
// apart by client id (1 OK, 4 Cancel, others for extra actions).
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

enum DialogClientId { DIALOG_OK = 1, DIALOG_CANCEL = 4 };

class ThisDialogBox : public wxDialog {
public:
    using ButtonCallback = std::function<void(ThisDialogBox& box, int clientId)>;

    ThisDialogBox(wxWindow* parent, const char* title, bool cancellable);

    // With true: the modal run (owner made inactive, size fixed, centred).
    // With false: hides the dialog, which ends a modal run.
    bool Show(bool show = true) override;

    // Items, appended to the current row.
    wxStaticText* AddMessage(const char* text);
    wxTextCtrl* AddText(const char* label, const char* value, int width = 120,
                        long style = 0);
    // A field that holds a file name: its bytes go through the toolkit's
    // file-name conversion (read it back with PathBytes).
    wxTextCtrl* AddPathText(const char* label, const char* path, int width = 120,
                            long style = 0);
    wxCheckBox* AddCheckBox(const char* label, bool checked);
    wxChoice* AddChoice(const char* label, int n, const char* const* choices, int selection);
    wxRadioBox* AddRadioBox(const char* label, int n, const char* const* choices, int selection,
                            int perRow);
    wxListBox* AddListBox(const char* label, int n, const char* const* choices, int selection,
                          int width, int height);
    wxSlider* AddSlider(const char* label, int value, int min, int max, int width = 200);
    // Buttons are width x height (a width of -1: as wide as the label
    // needs), or larger where the toolkit's button needs more room to show
    // its whole label or picture.
    wxButton* AddButton(const char* label, int clientId, int width = -1, int height = 28);
    // A button that shows a picture; its item label is empty.
    wxBitmapButton* AddBitmapButton(const wxBitmap& bitmap, int clientId, int width, int height);
    void NewLine();
    // A control of another kind (made with ItemParent() as its parent),
    // appended to the current row under label.
    void AddControl(const char* label, wxWindow* control);
    wxWindow* ItemParent() const { return container; }

    // A framed group on rows of its own: the rows made until EndGroup stand
    // in its frame, and its items are children of the frame, so enabling or
    // disabling the group does the same to everything in it.
    wxStaticBox* BeginGroup(const char* label);
    void EndGroup();

    // A column inside the current row: the rows made until EndColumn stand
    // one below the other in it (groups included), and the items after
    // EndColumn continue that row right of the column.
    void BeginColumn();
    void EndColumn();

    // OK and Cancel side by side on a last row, 28 pixels high where the
    // toolkit's buttons allow it; without Cancel, OK alone and centred.
    void AddOkCancel(bool withCancel = true);

    // The client width that the items so far need: a last row of buttons
    // divides it.
    int ContentWidth() const;

    void SetButtonCallback(ButtonCallback callback) { buttonCallback = std::move(callback); }

    wxWindow* owner;
    bool cancellable;

    // Every item with the label it was made with, in order: tests address
    // items by label and occurrence.
    struct Item {
        std::string label;
        wxWindow* control;
    };
    const std::vector<Item>& Items() const { return items; }
    wxButton* ButtonById(int clientId) const;

private:
    void OnCloseEvent(wxCloseEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnButton(wxCommandEvent& event);
    wxWindow* Labelled(const char* label, wxWindow* control);

    wxBoxSizer* rows;
    wxBoxSizer* row = nullptr;
    wxBoxSizer* outerRows = nullptr;  // the dialog's rows while a group is open
    wxBoxSizer* columnRows = nullptr; // the rows and the row that hold an open column
    wxBoxSizer* columnRow = nullptr;
    wxWindow* container = this;       // the parent of new items
    std::vector<Item> items;
    ButtonCallback buttonCallback;
    bool running = false;
    bool laidOut = false;
};
