#include "app/dialogscript.h"

#include "app/app.h"
#include "app/dialogbox.h"

#include "data/seams.h"

#include <deque>

namespace {

struct ScriptedDialog {
    bool anyTitle;
    std::string title;
    std::function<void(DialogDriver&)> actions;
};

std::deque<ScriptedDialog>& Queue()
{
    static std::deque<ScriptedDialog> queue;
    return queue;
}

} // namespace

void ScriptDialog(const char* title, std::function<void(DialogDriver&)> actions)
{
    Queue().push_back({title == nullptr, title ? title : "", std::move(actions)});
}

bool DialogScriptActive()
{
    return StrictScripting() || !Queue().empty();
}

size_t PendingScriptedDialogs()
{
    return Queue().size();
}

void ClearDialogScript()
{
    Queue().clear();
}

void RunDialogScript(ThisDialogBox& box)
{
    DialogDriver driver(box);
    if (Queue().empty()) {
        SeamFailure("unscripted dialog \"" + driver.Title() + "\"");
        box.Show(false);
        return;
    }
    ScriptedDialog entry = std::move(Queue().front());
    Queue().pop_front();
    if (!entry.anyTitle && entry.title != driver.Title())
        SeamFailure("dialog \"" + driver.Title() + "\" where the script expected \"" +
                    entry.title + "\"");
    entry.actions(driver);
    if (driver.IsOpen()) {
        SeamFailure("dialog \"" + driver.Title() + "\" left open by its script");
        box.Show(false);
    }
}

std::string DialogDriver::Title() const
{
    return std::string(box.GetTitle().utf8_str().data());
}

wxWindow* DialogDriver::Find(const char* label, int index) const
{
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
        wxCommandEvent event(wxEVT_TEXT_ENTER, t->GetId());
        event.SetEventObject(t);
        event.SetString(t->GetValue());
        t->GetEventHandler()->ProcessEvent(event);
    }
}

void DialogDriver::SetCheck(const char* label, int index, bool checked)
{
    if (wxCheckBox* c = dynamic_cast<wxCheckBox*>(Find(label, index))) {
        c->SetValue(checked);
        Fire(c, wxEVT_CHECKBOX, checked ? 1 : 0);
    }
}

void DialogDriver::SetChoice(const char* label, int index, int selection)
{
    wxWindow* w = Find(label, index);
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
    Fire(b, wxEVT_BUTTON, 0);
}

void DialogDriver::PressCloseBox()
{
    box.Close(false);
}

std::string DialogDriver::GetText(const char* label, int index) const
{
    wxWindow* w = Find(label, index);
    if (wxTextCtrl* t = dynamic_cast<wxTextCtrl*>(w))
        return std::string(t->GetValue().utf8_str().data());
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
