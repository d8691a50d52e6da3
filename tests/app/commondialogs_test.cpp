// The text, radio and list dialogs.
#include "harness/guitest.h"

#include "app/commondialogs.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

using CommonDialogs = GuiTest;

// ScriptDialog queues each script before the call that opens the dialog, so the script acts on the
// dialog while that call is still waiting inside it, and the call returns whatever the script's
// button press produced.
TEST_F(CommonDialogs, TextDialogReturnsTheTextOnOkOrReturnAndNullOnCancel)
{
    Run([] {
        ScriptDialog("Number of Data Points", [](DialogDriver& d) {
            // Two message lines: the final line feed adds none.
            int lines = 0;
            for (const ThisDialogBox::Item& item : d.box.Items())
                if (dynamic_cast<wxStaticText*>(item.control))
                    ++lines;
            EXPECT_EQ(2, lines);
            // The field has no label, so it is addressed as "" at index 0; it offers the default
            // text passed in, "512".
            EXPECT_EQ("512", d.GetText("", 0));
            d.SetText("", 0, "1024");
            d.PressButton(DIALOG_OK);
        });
        char* text = ThisGetTextFromUser(nullptr, "Please Enter\nthe Number\n",
                                         "Number of Data Points", "512", 3);
        ASSERT_NE(nullptr, text);
        // The typed "1024" comes back, not the default, so the result is read from the field when
        // OK is pressed.
        EXPECT_STREQ("1024", text);

        // A null title leaves the title unchecked, so this script answers the dialog titled "N".
        ScriptDialog(nullptr, [](DialogDriver& d) {
            d.SetText("", 0, "7");
            // Return in the field accepts the dialog as OK does, and the call returns the text
            // typed.
            d.PressReturn("", 0);
        });
        EXPECT_STREQ("7", ThisGetTextFromUser(nullptr, "n", "N", "1", 3));

        // Cancel and the close box both give null, so a caller cannot tell them apart.
        ScriptDialog(nullptr, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        EXPECT_EQ(nullptr, ThisGetTextFromUser(nullptr, "n", "N", "1", 3));
        ScriptDialog(nullptr, [](DialogDriver& d) { d.PressCloseBox(); });
        EXPECT_EQ(nullptr, ThisGetTextFromUser(nullptr, "n", "N", "1", 3));
    });
}

TEST_F(CommonDialogs, TextDialogWithoutCancelHasOnlyOk)
{
    Run([] {
        ScriptDialog(nullptr, [](DialogDriver& d) {
            // With 1 rather than 3 as the last argument, the dialog has no Cancel button at all.
            EXPECT_EQ(nullptr, d.box.ButtonById(DIALOG_CANCEL));
            d.PressCloseBox();  // not cancellable: the close box does nothing
            EXPECT_TRUE(d.IsOpen());
            d.PressButton(DIALOG_OK);
        });
        EXPECT_STREQ("x", ThisGetTextFromUser(nullptr, "m", "c", "x", 1));
    });
}

TEST_F(CommonDialogs, RadioChoiceWritesTheSelectionOnlyOnOk)
{
    Run([] {
        char a[] = "One", b[] = "Two", c[] = "Three";
        char* choices[] = {a, b, c};
        int selection = 1;
        ScriptDialog("Pick", [](DialogDriver& d) {
            d.SetRadio("Numbers", 0, 2);
            d.PressButton(DIALOG_CANCEL);
        });
        // Radio index 2 was set but Cancel was pressed: the call returns -1 and selection keeps
        // its 1.
        EXPECT_EQ(-1, ThisGetRadioChoice(nullptr, "Pick", "Numbers", 3, choices, &selection, 1, 2));
        EXPECT_EQ(1, selection);
        ScriptDialog("Pick", [](DialogDriver& d) {
            d.SetRadio("Numbers", 0, 2);
            d.PressButton(DIALOG_OK);
        });
        // After OK, the index set in the group, 2 ("Three"), is both returned and written through
        // the pointer.
        EXPECT_EQ(2, ThisGetRadioChoice(nullptr, "Pick", "Numbers", 3, choices, &selection, 1, 2));
        EXPECT_EQ(2, selection);
    });
}

TEST_F(CommonDialogs, SingleChoiceReturnsTheChosenText)
{
    Run([] {
        char a[] = "alpha", b[] = "beta";
        char* choices[] = {a, b};
        ScriptDialog("Choose", [](DialogDriver& d) {
            // Index 1 of the unlabelled choice list is "beta", and the call returns that string
            // from choices.
            d.SetChoice("", 0, 1);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_STREQ("beta",
                     ThisGetSingleChoice(nullptr, "Which?", "Choose", 2, choices, 0, 0, 0, 0, true));
    });
}

// What an item shows: its kind and its text.
static std::string Shown(const ThisDialogBox::Item& item)
{
    wxWindow* w = item.control;
    // A hidden item is reported by its label before any other test, so a hidden field shows
    // "hidden <label>" rather than its value.
    if (!w->IsShownOnScreen())
        return "hidden " + item.label;
    // A text field is reported by its current value, not by its label.
    if (wxTextCtrl* t = dynamic_cast<wxTextCtrl*>(w))
        return "field " + std::string(t->GetValue().utf8_str().data());
    std::string kind = dynamic_cast<wxButton*>(w) ? "button " : "text ";
    return kind + std::string(w->GetLabel().utf8_str().data());
}

TEST_F(CommonDialogs, ScreenshotOfTheTextDialogShowsTheMessageTheFieldAndBothButtons)
{
    Run([] {
        ScriptDialog(nullptr, [](DialogDriver& d) {
            // The pump lets the dialog lay itself out and draw before the screenshot and the
            // checks.
            Pump(300);
            Screenshot("/tmp/fenk-text-dialog.png");
            EXPECT_EQ("Number of Data Points", d.Title());
            std::vector<std::string> shown;
            for (const ThisDialogBox::Item& item : d.box.Items())
                shown.push_back(Shown(item));
            // This message has no line feed, so it stays a single text item, unlike the two lines
            // in the first test.
            std::vector<std::string> expected = {
                "text Please Enter the Number n of Data Points  (1 <= n)", "field 512",
                "button OK", "button Cancel"};
            EXPECT_EQ(expected, shown);
            EXPECT_TRUE(HoldsItsSizer(d.box));
            d.PressButton(DIALOG_OK);
        });
        // Accepting without typing returns the offered "512".
        EXPECT_STREQ("512", ThisGetTextFromUser(nullptr,
                                                "Please Enter the Number n of Data Points  (1 <= n)",
                                                "Number of Data Points", "512", 3));
    });
}
