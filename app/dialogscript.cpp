/*
 * Plays queued scripts on real modal dialogs, one entry per dialog. Each driver kind (DialogDriver
 * for ThisDialogBox, CanvasDialogDriver for other modals with a canvas) has its own FIFO queue,
 * which ScriptDialog or ScriptCanvasDialog fills and Play drains when a modal run calls
 * RunDialogScript or RunCanvasDialogScript. Play checks the entry's title, runs its actions on a
 * driver wrapped around the dialog, and calls the given end action when there is no entry or the
 * dialog is still modal afterwards. Setters change a control's value and then dispatch the
 * matching event, so the dialog's own handlers run as they would for a user.
 */
#include "app/dialogscript.h"

#include "app/app.h"
#include "app/dialogbox.h"

#include "base/seams.h"

#include <wx/dialog.h>

#include <deque>

namespace {

// One queue per kind of driver: ThisDialogBox and the modals with a canvas.
template <class Driver>
struct Scripted {
    // Set when the script was queued with a null title; title is then empty and is never compared.
    bool anyTitle;
    std::string title;
    std::function<void(Driver&)> actions;
};

template <class Driver>
std::deque<Scripted<Driver>>& Queue()
{
    // A function-local static, so there is one queue per Driver type, made on first use and kept
    // for the whole run.
    static std::deque<Scripted<Driver>> queue;
    return queue;
}

template <class Driver>
void Enqueue(const char* title, std::function<void(Driver&)> actions)
{
    Queue<Driver>().push_back({title == nullptr, title ? title : "", std::move(actions)});
}

// Plays the next entry on the dialog of driver; end closes a dialog that
// is unscripted or that its script left open.
template <class Driver>
void Play(Driver& driver, const std::function<void()>& end)
{
    std::deque<Scripted<Driver>>& queue = Queue<Driver>();
    if (queue.empty()) {
        SeamFailure("unscripted dialog \"" + driver.Title() + "\"");
        end();
        return;
    }
    // The entry is taken off before its actions run, so a dialog that those actions open takes the
    // following entry.
    Scripted<Driver> entry = std::move(queue.front());
    queue.pop_front();
    // A wrong title is reported, but the actions still play.
    if (!entry.anyTitle && entry.title != driver.Title())
        SeamFailure("dialog \"" + driver.Title() + "\" where the script expected \"" +
                    entry.title + "\"");
    entry.actions(driver);
    // Still modal means no action ended the run, so end closes the dialog rather than leaving it
    // waiting for a user.
    if (driver.IsOpen()) {
        SeamFailure("dialog \"" + driver.Title() + "\" left open by its script");
        end();
    }
}

} // namespace

void ScriptDialog(const char* title, std::function<void(DialogDriver&)> actions)
{
    Enqueue<DialogDriver>(title, std::move(actions));
}

bool DialogScriptActive()
{
    // With StrictScripting() true, an empty queue still counts as active, so an unscripted dialog
    // reaches Play and is reported.
    return StrictScripting() || !Queue<DialogDriver>().empty();
}

size_t PendingScriptedDialogs()
{
    return Queue<DialogDriver>().size();
}

void ClearDialogScript()
{
    Queue<DialogDriver>().clear();
    Queue<CanvasDialogDriver>().clear();
}

void RunDialogScript(ThisDialogBox& box)
{
    DialogDriver driver(box);
    // Show(false) on a modal box ends its run with wxID_CANCEL.
    Play(driver, [&box] { box.Show(false); });
}

std::string DialogDriver::Title() const
{
    return std::string(box.GetTitle().utf8_str().data());
}

wxWindow* DialogDriver::Find(const char* label, int index) const
{
    // index counts only the items with a matching label: with two items labelled "", index 1 is
    // the second one. A null label matches items stored with "".
    int seen = 0;
    for (const ThisDialogBox::Item& item : box.Items())
        if (item.label == (label ? label : "") && seen++ == index)
            return item.control;
    SeamFailure(std::string("dialog \"") + Title() + "\" has no item \"" + (label ? label : "") +
                "\" #" + std::to_string(index));
    return nullptr;
}

static void Fire(wxWindow* control, wxEventType type, int intValue)
{
    // The event carries the control's id and intValue. Command events propagate up to the dialog,
    // where OnButton reads the client id from the event object.
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(intValue);
    control->GetEventHandler()->ProcessEvent(event);
}

void DialogDriver::SetText(const char* label, int index, const char* text)
{
    if (wxTextCtrl* t = dynamic_cast<wxTextCtrl*>(Find(label, index)))
        t->SetValue(FromText(text));  // fires wxEVT_TEXT itself
}

void DialogDriver::PressReturn(const char* label, int index)
{
    if (wxTextCtrl* t = dynamic_cast<wxTextCtrl*>(Find(label, index))) {
        // Fields made by AddText have wxTE_PROCESS_ENTER, so their handlers expect this event,
        // which carries the current text.
        wxCommandEvent event(wxEVT_TEXT_ENTER, t->GetId());
        event.SetEventObject(t);
        event.SetString(t->GetValue());
        t->GetEventHandler()->ProcessEvent(event);
    }
}

void DialogDriver::SetCheck(const char* label, int index, bool checked)
{
    if (wxCheckBox* c = dynamic_cast<wxCheckBox*>(Find(label, index))) {
        // A programmatic SetValue sends no wxEVT_CHECKBOX, so Fire sends it.
        c->SetValue(checked);
        Fire(c, wxEVT_CHECKBOX, checked ? 1 : 0);
    }
}

void DialogDriver::SetChoice(const char* label, int index, int selection)
{
    wxWindow* w = Find(label, index);
    // One setter serves both wxChoice and wxListBox; an item of any other kind is left unchanged.
    if (wxChoice* c = dynamic_cast<wxChoice*>(w)) {
        c->SetSelection(selection);
        Fire(c, wxEVT_CHOICE, selection);
    } else if (wxListBox* l = dynamic_cast<wxListBox*>(w)) {
        l->SetSelection(selection);
        Fire(l, wxEVT_LISTBOX, selection);
    }
}

void DialogDriver::SetRadio(const char* label, int index, int selection)
{
    if (wxRadioBox* r = dynamic_cast<wxRadioBox*>(Find(label, index))) {
        r->SetSelection(selection);
        Fire(r, wxEVT_RADIOBOX, selection);
    }
}

void DialogDriver::SetSlider(const char* label, int index, int value)
{
    if (wxSlider* s = dynamic_cast<wxSlider*>(Find(label, index))) {
        s->SetValue(value);
        Fire(s, wxEVT_SLIDER, value);
    }
}

void DialogDriver::PressButton(int clientId)
{
    wxButton* b = box.ButtonById(clientId);
    if (!b) {
        SeamFailure("dialog \"" + Title() + "\" has no button " + std::to_string(clientId));
        return;
    }
    // This reaches ThisDialogBox::OnButton, which passes the button's client id to the button
    // callback.
    Fire(b, wxEVT_BUTTON, 0);
}

void DialogDriver::PressCloseBox()
{
    // Close(false) can be vetoed: OnCloseEvent hides a cancellable box and leaves any other box
    // open.
    box.Close(false);
}

std::string DialogDriver::GetText(const char* label, int index) const
{
    wxWindow* w = Find(label, index);
    if (wxTextCtrl* t = dynamic_cast<wxTextCtrl*>(w))
        return std::string(t->GetValue().utf8_str().data());
    // Items that are not text fields answer with their label.
    return w ? std::string(w->GetLabel().utf8_str().data()) : std::string();
}

bool DialogDriver::IsEnabled(const char* label, int index) const
{
    wxWindow* w = Find(label, index);
    return w && w->IsEnabled();
}

bool DialogDriver::IsShown(const char* label, int index) const
{
    wxWindow* w = Find(label, index);
    return w && w->IsShown();
}

bool DialogDriver::IsOpen() const
{
    return box.IsModal();
}

// ---- Modals with a canvas -------------------------------------------------

void ScriptCanvasDialog(const char* title, std::function<void(CanvasDialogDriver&)> actions)
{
    Enqueue<CanvasDialogDriver>(title, std::move(actions));
}

bool CanvasDialogScriptActive()
{
    return StrictScripting() || !Queue<CanvasDialogDriver>().empty();
}

size_t PendingScriptedCanvasDialogs()
{
    return Queue<CanvasDialogDriver>().size();
}

void RunCanvasDialogScript(wxDialog& box, wxWindow& canvas)
{
    CanvasDialogDriver driver(box, canvas);
    // The modal is a plain wxDialog, so a modal left open is ended through its close box.
    Play(driver, [&driver] { driver.PressCloseBox(); });
}

std::string CanvasDialogDriver::Title() const
{
    return std::string(box.GetTitle().utf8_str().data());
}

void CanvasDialogDriver::Mouse(wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.SetId(canvas.GetId());
    event.SetEventObject(&canvas);
    event.SetPosition(wxPoint(x, y));
    // Only the matching down event reports its button as held; motion and button-up events report
    // no button.
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.m_middleDown = type == wxEVT_MIDDLE_DOWN;
    event.m_rightDown = type == wxEVT_RIGHT_DOWN;
    canvas.GetEventHandler()->ProcessEvent(event);
}

void CanvasDialogDriver::PressCloseBox()
{
    box.Close(false);
}

bool CanvasDialogDriver::IsOpen() const
{
    return box.IsModal();
}
