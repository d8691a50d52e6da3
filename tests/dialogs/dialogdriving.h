// Reading and setting the items of a scripted parameter dialog by kind, so
// that tables of cases can name text fields, radio boxes, choices and check
// boxes alike.
#pragma once

#include "app/dialogbox.h"
#include "app/dialogscript.h"

#include "base/seams.h"
#include "base/shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

enum ItemKind { TEXT, RADIO, CHOICE, CHECK };

// An item and a value: the text of a field, or a selection index or check
// state written as digits.
struct ItemValue {
    ItemKind kind;
    const char* label;
    int index;
    const char* value;
};

inline wxWindow* FindItem(const DialogDriver& d, const char* label, int index = 0)
{
    int seen = 0;
    for (const ThisDialogBox::Item& item : d.box.Items())
        if (item.label == label && seen++ == index)
            return item.control;
    return nullptr;
}

inline bool HasItem(const DialogDriver& d, const char* label)
{
    return FindItem(d, label) != nullptr;
}

inline std::string Shown(DialogDriver& d, ItemKind kind, const char* label, int index)
{
    if (kind == TEXT)
        return d.GetText(label, index);
    wxWindow* w = FindItem(d, label, index);
    if (!w) {
        ADD_FAILURE() << "no item \"" << label << "\" #" << index;
        return std::string();
    }
    if (wxRadioBox* r = dynamic_cast<wxRadioBox*>(w))
        return std::to_string(r->GetSelection());
    if (wxChoice* c = dynamic_cast<wxChoice*>(w))
        return std::to_string(c->GetSelection());
    if (wxCheckBox* c = dynamic_cast<wxCheckBox*>(w))
        return c->GetValue() ? "1" : "0";
    ADD_FAILURE() << "item \"" << label << "\" is of another kind";
    return std::string();
}

inline void Set(DialogDriver& d, const ItemValue& v)
{
    switch (v.kind) {
    case TEXT: d.SetText(v.label, v.index, v.value); break;
    case RADIO: d.SetRadio(v.label, v.index, atoi(v.value)); break;
    case CHOICE: d.SetChoice(v.label, v.index, atoi(v.value)); break;
    case CHECK: d.SetCheck(v.label, v.index, atoi(v.value) != 0); break;
    }
}

inline void SetAll(DialogDriver& d, const std::vector<ItemValue>& values)
{
    for (const ItemValue& v : values)
        Set(d, v);
}

// Every item shows its value.
inline void ExpectShown(DialogDriver& d, const std::vector<ItemValue>& values)
{
    for (const ItemValue& v : values)
        EXPECT_EQ(v.value, Shown(d, v.kind, v.label, v.index)) << '"' << v.label << '"';
}

// A refusal: the one error box that OK must show.
struct Refusal {
    const char* caption;
    const char* message;
};

// Presses OK, which must be refused with exactly one error box, shown
// while the dialog takes no second press; the dialog stays open.
inline void ExpectRefusedOk(DialogDriver& d, const Refusal& refusal)
{
    ScriptMessageBox(MSG_ERROR, refusal.caption, refusal.message, ANSWER_OK,
                     [&d] { EXPECT_FALSE(d.box.IsEnabled()); });
    d.PressButton(DIALOG_OK);
    EXPECT_EQ(0u, PendingScriptedBoxes()) << "no box for " << refusal.message;
    EXPECT_TRUE(d.IsOpen());
}

// One call of a dialog: sets the values and presses OK.  With a refusal,
// OK must show its box, after which the call is cancelled.  Returns the
// call's result.
inline int PlayOk(const char* title, const std::vector<ItemValue>& values,
                  const Refusal* refusal, const std::function<int()>& call)
{
    ScriptDialog(title, [&](DialogDriver& d) {
        SetAll(d, values);
        if (refusal) {
            ExpectRefusedOk(d, *refusal);
            d.PressButton(DIALOG_CANCEL);
        } else {
            d.PressButton(DIALOG_OK);
        }
    });
    return call();
}
