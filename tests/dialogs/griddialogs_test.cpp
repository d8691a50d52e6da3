// The dialog of projection angles: the grid over a projection list, the
// order kept, equal angles refused, Cancel and the close box.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "base/seams.h"
#include "base/shell.h"
#include "base/strings.h"
#include "dialogs/griddialogs.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Adds nothing to GuiTest; it only groups these tests under their own fixture name.
class AnglesDialogTest : public GuiTest {};

// Builds one projection per angle, in the given order, named "p0.pjn", "p1.pjn" and so on by
// index, so tests can check that the dialog leaves names alone.
tEntry<tomoProjection> Projections(const std::vector<double>& angles)
{
    tEntry<tomoProjection> list(int(angles.size()));
    for (size_t i = 0; i < angles.size(); ++i) {
        list.items[i].angle = angles[i];
        char name[32];
        // "%zu" matches the size_t index, and 32 bytes leave ample room for any index digits plus
        // the fixed text.
        snprintf(name, sizeof name, "p%zu.pjn", i);
        list.items[i].name = StrDupReserve(name, 0);
    }
    return list;
}

// Reads the angles back in list order, so a comparison checks the order as well as the values.
std::vector<double> Angles(const tEntry<tomoProjection>& list)
{
    std::vector<double> v;
    for (int i = 0; i < list.count; ++i)
        v.push_back(list.items[i].angle);
    return v;
}

// Returns the first dialog item whose control is a GridPanel, or nullptr if there is none; every
// caller asserts non-null before using it.
GridPanel* PanelOf(DialogDriver& d)
{
    for (const ThisDialogBox::Item& item : d.box.Items())
        if (auto* p = dynamic_cast<GridPanel*>(item.control))
            return p;
    return nullptr;
}

}  // namespace

TEST_F(AnglesDialogTest, ProjectionAnglesDialogKeepsTheOrderAndRefusesEqualAngles)
{
    Run([] {
        tEntry<tomoProjection> list = Projections({0, 60, 120});
        ScriptDialog("Projection Angles", [&](DialogDriver& d) {
            GridPanel* panel = PanelOf(d);
            ASSERT_NE(nullptr, panel);
            // Column 0 holds the angle of each row, and the rows follow the list order; 30, 10, 20
            // is deliberately unsorted.
            panel->grid->SetCellValue(0, 0, "30");
            panel->grid->SetCellValue(1, 0, "10");
            panel->grid->SetCellValue(2, 0, "20");
            panel->Press(GRID_OK);
        });
        // The last argument is the projection count, 3 here. A return of 1 means OK was accepted.
        EXPECT_EQ(1, ProjectionAnglesDialog(theMainWindow->frame, &list, 3));
        // Getting back exactly 30, 10, 20 shows that the dialog writes the rows in place and never
        // sorts them.
        EXPECT_EQ(std::vector<double>({30, 10, 20}), Angles(list)) << "not sorted";
        EXPECT_STREQ("p0.pjn", list.items[0].name.data);

        ScriptDialog("Projection Angles", [&](DialogDriver& d) {
            GridPanel* panel = PanelOf(d);
            ASSERT_NE(nullptr, panel);
            panel->grid->SetCellValue(0, 0, "10");
            panel->grid->SetCellValue(1, 0, "20");
            panel->grid->SetCellValue(2, 0, "10");
            // This must be scripted before the press, because the error box opens during it. The
            // cell numbers in the text count from zero: row 2 repeats row 0.
            ScriptMessageBox(MSG_ERROR, "Invalid Angle",
                             "Cell 2 Invalid\nAngle has the Same Value as Cell 0", ANSWER_OK);
            panel->Press(GRID_OK);
            // Zero pending boxes proves the refusal box really appeared and was answered.
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_TRUE(d.IsOpen());
            // After the refusal, the grid cursor sits on the offending row, 2.
            EXPECT_EQ(2, panel->grid->GetGridCursorRow());
            EXPECT_EQ(std::vector<double>({30, 10, 20}), Angles(list)) << "a refused Ok writes nothing";
            panel->Press(GRID_CANCEL);
        });
        // Cancel makes the dialog return 0.
        EXPECT_EQ(0, ProjectionAnglesDialog(theMainWindow->frame, &list, 3));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        EXPECT_EQ(std::vector<double>({30, 10, 20}), Angles(list));
    });
}

TEST_F(AnglesDialogTest, ANameThatIsNotUtf8ShowsWithItsUndecodableByteReplaced)
{
    Run([] {
        tEntry<tomoProjection> list = Projections({0, 60});
        // The byte after "caf" is not valid UTF-8 on its own, so the grid cannot show it as it
        // stands.
        list.items[1].name = StrDupReserve("caf\xe9.pjn", 0);
        ScriptDialog("Projection Angles", [&](DialogDriver& d) {
            GridPanel* panel = PanelOf(d);
            ASSERT_NE(nullptr, panel);
            EXPECT_EQ(wxString::FromUTF8("p0.pjn"), panel->grid->GetCellValue(0, 1));
            // The expected cell holds the UTF-8 replacement sequence in place of the single bad
            // byte; the rest of the name is kept.
            EXPECT_EQ(wxString::FromUTF8("caf\xef\xbf\xbd.pjn"), panel->grid->GetCellValue(1, 1));
            panel->Press(GRID_CANCEL);
        });
        EXPECT_EQ(0, ProjectionAnglesDialog(theMainWindow->frame, &list, 2));
        // Only the display is converted; the stored name keeps its raw byte.
        EXPECT_STREQ("caf\xe9.pjn", list.items[1].name.data);
    });
}

TEST_F(AnglesDialogTest, TheCloseBoxAnswersZeroAndTheCallerIsInactiveMeanwhile)
{
    Run([] {
        tEntry<tomoProjection> list = Projections({0, 90});
        wxWindow* caller = theMainWindow->frame;
        ScriptDialog("Projection Angles", [&](DialogDriver& d) {
            GridPanel* panel = PanelOf(d);
            ASSERT_NE(nullptr, panel);
            // Two columns: angle and name.
            EXPECT_EQ(2, panel->grid->GetNumberCols());
            for (int id : {GRID_OK, GRID_CANCEL, GRID_LOAD_ANGLES, GRID_SAVE_ANGLES, GRID_GOTO})
                EXPECT_NE(nullptr, panel->Button(id)) << id;
            // The calling frame stays disabled while the dialog is open.
            EXPECT_TRUE(theInactiveHandler->IsInactive(caller));
            // This edit must be discarded, because the close box follows.
            panel->grid->SetCellValue(0, 0, "45");
            d.PressCloseBox();
        });
        // The close box returns 0, the same as Cancel, and the list keeps 0 and 90.
        EXPECT_EQ(0, ProjectionAnglesDialog(caller, &list, 2));
        EXPECT_EQ(std::vector<double>({0, 90}), Angles(list));
        // The caller is active again once the dialog has returned.
        EXPECT_FALSE(theInactiveHandler->IsInactive(caller));
    });
}
