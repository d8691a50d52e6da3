// The modal dialog convention: one callback for all buttons, checks with an
// error box that keeps the dialog open, accepted values kept as defaults.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commondialogs.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/inactive.h"
#include "app/invalidstringdialog.h"
#include "app/mainframe.h"
#include "app/selectfolderdialog.h"

#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"

#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

// A parameter dialog as every dialog of the program is written.
int theIterations = 10;

int IterationsDialog(wxWindow* parent, int* iterations, bool cancellable = true)
{
    static int result;
    result = 0;
    ThisDialogBox* box = new ThisDialogBox(parent, "Filter Kernel", cancellable);
    wxTextCtrl* text = box->AddText("Number of Iterations", std::to_string(theIterations).c_str());
    box->AddOkCancel();
    box->SetButtonCallback([text](ThisDialogBox& b, int id) {
        if (id == DIALOG_OK) {
            int n = atoi(text->GetValue().utf8_str().data());
            if (n <= 0) {
                ThisMessageBox(b.GetParent(), "Number of Iterations must be > 0",
                               "Error in Filter Kernel", MSG_ERROR);
                return;
            }
            theIterations = n;
            result = 1;
        }
        b.Show(false);
    });
    box->Show(true);
    box->Close(true);
    if (result)
        *iterations = theIterations;
    return result;
}

} // namespace

using DialogBox = GuiTest;

TEST_F(DialogBox, ABadValueKeepsTheDialogOpenBehindOneErrorBox)
{
    Run([] {
        int n = 0;
        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            EXPECT_EQ("10", d.GetText("Number of Iterations"));
            d.SetText("Number of Iterations", 0, "0");
            ScriptMessageBox(MSG_ERROR, "Error in Filter Kernel",
                             "Number of Iterations must be > 0", ANSWER_OK);
            d.PressButton(DIALOG_OK);
            EXPECT_TRUE(d.IsOpen());
            EXPECT_EQ("0", d.GetText("Number of Iterations"));
            EXPECT_TRUE(d.IsEnabled("OK"));
            d.SetText("Number of Iterations", 0, "7");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, IterationsDialog(nullptr, &n));
        EXPECT_EQ(7, n);
        // The accepted value is the next call's default.
        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            EXPECT_EQ("7", d.GetText("Number of Iterations"));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, IterationsDialog(nullptr, &n));
    });
}

TEST_F(DialogBox, CloseBoxIsCancelOnlyWhenCancellable)
{
    Run([] {
        int n = 3;
        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            d.SetText("Number of Iterations", 0, "5");
            d.PressCloseBox();
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(0, IterationsDialog(nullptr, &n));
        EXPECT_EQ(3, n);

        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            d.PressCloseBox();
            EXPECT_TRUE(d.IsOpen());
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, IterationsDialog(nullptr, &n, false));
    });
}

TEST_F(DialogBox, OnlyTheFirstParentlessDialogBlocksTheMainFrame)
{
    Run([] {
        MainFrame* frame = TopMainFrame();
        int n;
        ScriptDialog(nullptr, [frame](DialogDriver& d) {
            EXPECT_TRUE(theInactiveHandler->IsInactive(frame));
            wxSize size = d.box.GetSize();
            EXPECT_EQ(size, d.box.GetMinSize());
            EXPECT_EQ(size, d.box.GetMaxSize());
            d.PressButton(DIALOG_CANCEL);
        });
        IterationsDialog(nullptr, &n);
        EXPECT_FALSE(theInactiveHandler->IsInactive(frame));
        ScriptDialog(nullptr, [frame](DialogDriver& d) {
            EXPECT_FALSE(theInactiveHandler->IsInactive(frame));
            d.PressButton(DIALOG_CANCEL);
        });
        IterationsDialog(nullptr, &n);
        ScriptDialog(nullptr, [frame](DialogDriver& d) {
            EXPECT_TRUE(theInactiveHandler->IsInactive(frame));  // an explicit parent
            d.PressButton(DIALOG_CANCEL);
        });
        IterationsDialog(frame, &n);
    });
}

TEST_F(DialogBox, EveryItemStandsInsideTheDialogAtItsFullHeight)
{
    Run([] {
        int n;
        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            // A short item or one outside the dialog: none once it is drawn.
            auto misfit = [&d]() -> std::string {
                wxRect client(wxPoint(0, 0), d.box.GetClientSize());
                for (const ThisDialogBox::Item& item : d.box.Items()) {
                    wxRect r = item.control->GetRect();
                    if (!client.Contains(r) || r.height < item.control->GetEffectiveMinSize().y)
                        return item.label;
                }
                return "";
            };
            PumpUntil([&misfit] { return misfit().empty(); }, 2000);
            EXPECT_EQ("", misfit());
            d.PressButton(DIALOG_CANCEL);
        });
        IterationsDialog(nullptr, &n);
    });
}

// A button keeps the size asked for where the toolkit's button shows its
// whole label or picture at that size, and grows to what it needs where it
// does not (GTK's padding and border leave a 24 x 22 button about 4 x 12
// pixels for the 16 x 15 picture).
TEST_F(DialogBox, ButtonsGrowOnlyWhereTheirContentNeedsMoreRoom)
{
    Run([] {
        const struct {
            const char* label;  // null: the picture of the Browse buttons
            wxSize asked;
            bool kept;
        } cases[] = {
            {nullptr, wxSize(24, 22), false},
            {nullptr, wxSize(60, 50), true},
            {"Browse ...", wxSize(20, 28), false},
            {"OK", wxSize(300, 60), true},
        };
        ScriptDialog("Buttons", [&cases](DialogDriver& d) {
            for (size_t i = 0; i < std::size(cases); ++i) {
                wxWindow& button = *d.box.Items()[i].control;
                if (cases[i].kept) {
                    EXPECT_EQ(cases[i].asked, button.GetSize()) << i;
                }
                EXPECT_GE(button.GetSize().GetWidth(), cases[i].asked.GetWidth()) << i;
                EXPECT_GE(button.GetSize().GetHeight(), cases[i].asked.GetHeight()) << i;
                PumpUntil([&button] { return bool(HoldsItsContent(button)); }, 2000);
                EXPECT_TRUE(HoldsItsContent(button)) << i;
            }
            d.PressButton(DIALOG_CANCEL);
        });
        ThisDialogBox* box = new ThisDialogBox(nullptr, "Buttons", true);
        int id = 100;
        for (const auto& c : cases) {
            if (c.label)
                box->AddButton(c.label, id++, c.asked.GetWidth(), c.asked.GetHeight());
            else
                box->AddBitmapButton(*theToolBitmap, id++, c.asked.GetWidth(),
                                     c.asked.GetHeight());
            box->NewLine();
        }
        box->AddOkCancel();
        box->SetButtonCallback([](ThisDialogBox& b, int) { b.Show(false); });
        box->Show(true);
        box->Close(true);
    });
}

// Items that come to need more room after the dialog was fitted to them
// (the toolkit measures text fields anew once its theme applies, and the
// window manager may confirm the first, smaller size late) squeeze no row
// until the dialog is fitted anew: the buttons keep the room they need.
TEST_F(DialogBox, ItemsThatOutgrowTheDialogSqueezeNoButton)
{
    Run([] {
        int n;
        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            // Less than the height of the last row, which would be squeezed
            // by as much (more would push it out whole).
            const int growth = d.box.ButtonById(DIALOG_OK)->GetSize().GetHeight() / 2;
            wxWindow* field = d.box.Items().front().control;
            field->SetMinSize(field->GetSize() + wxSize(0, growth));
            d.box.SendSizeEvent();
            Pump(200);
            for (int id : {DIALOG_OK, DIALOG_CANCEL})
                EXPECT_TRUE(HoldsItsContent(*d.box.ButtonById(id))) << id;
            d.PressButton(DIALOG_CANCEL);
        });
        IterationsDialog(nullptr, &n);
    });
}

TEST_F(DialogBox, NestedDialogsComeFromTheSameQueue)
{
    Run([] {
        int inner = 0;
        ScriptDialog("Outer", [](DialogDriver& d) { d.PressButton(111); });
        ScriptDialog("Filter Kernel", [](DialogDriver& d) {
            d.SetText("Number of Iterations", 0, "4");
            d.PressButton(DIALOG_OK);
        });
        ThisDialogBox* outer = new ThisDialogBox(nullptr, "Outer", true);
        outer->AddButton("Browse", 111);
        outer->SetButtonCallback([&inner](ThisDialogBox& b, int id) {
            if (id == 111)
                IterationsDialog(&b, &inner);
            b.Show(false);
        });
        outer->Show(true);
        outer->Close(true);
        EXPECT_EQ(4, inner);
    });
}

TEST_F(DialogBox, EveryDialogOfTheProgramShowsItsWholeContent)
{
    Run([this] {
        char a[] = "One", b[] = "Two", c[] = "Three";
        char* choices[] = {a, b, c};
        int selection = 0, n = 0;
        char substitute[INVALID_SUBSTITUTE_SIZE];
        struct {
            const char* title;
            std::function<void()> open;
        } dialogs[] = {
            {"Set Working Folder",
             [&] { SelectFolderDialog(nullptr, workFolder.c_str(), "Set Working Folder", false); }},
            {"Number of Data Points",
             [] { ThisGetTextFromUser(nullptr, "Please Enter\nthe Number", "Number of Data Points",
                                      "512", 3); }},
            {"Pick",
             [&] { ThisGetRadioChoice(nullptr, "Pick", "Numbers", 3, choices, &selection, 1, 2); }},
            {"Choose",
             [&] { ThisGetSingleChoice(nullptr, "Which?", "Choose", 3, choices, 0, 0, 0, 0, true); }},
            {"Substitution String for Invalids", [&] { InvalidStringDialog(nullptr, substitute); }},
            {"Filter Kernel", [&] { IterationsDialog(nullptr, &n); }},
        };
        for (auto& dialog : dialogs) {
            ScriptDialog(dialog.title, [](DialogDriver& d) {
                EXPECT_TRUE(HoldsItsSizer(d.box));
                d.PressButton(DIALOG_CANCEL);
            });
            dialog.open();
        }
    });
}
