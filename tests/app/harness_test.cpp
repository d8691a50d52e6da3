// The GUI test harness itself: a test whose body never ran fails, so does
// one during which the toolkit logs a critical, and a command reaches the
// program only when the user could send it.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/bitmapwindow.h"
#include "app/buttonbar.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"

#include <gtest/gtest-spi.h>

#include <wx/timer.h>

#include <glib.h>

using Harness = GuiTest;

TEST_F(Harness, ARunWhoseBodyNeverRanFails)
{
    // The loop ends on a timer while queued calls are held back, so the
    // body is still waiting when the loop is over.
    wxTheApp->SuspendProcessingOfPendingEvents();
    wxTimer end;
    end.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxTheApp->ExitMainLoop(); });
    end.StartOnce(50);
    bool ran = false;
    EXPECT_NONFATAL_FAILURE(Run([&ran] { ran = true; }), "never ran");
    wxTheApp->ResumeProcessingOfPendingEvents();
    Pump(50);  // the stale call, now let through, must do nothing
    EXPECT_FALSE(ran);
}

// The toolkit reports its broken assertions as criticals of its log
// domains; a warning passes.
TEST_F(Harness, ACriticalOfTheToolkitFailsTheTest)
{
    Run([] {
        for (const char* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject"})
            EXPECT_NONFATAL_FAILURE(
                g_log(domain, G_LOG_LEVEL_CRITICAL, "a critical logged on purpose"),
                "toolkit critical");
        g_log("Gtk", G_LOG_LEVEL_WARNING, "a warning logged on purpose");
    });
}

static int MenuPosition(const char* title)
{
    return theMainWindow->menuBar->FindMenu(title);
}

TEST_F(Harness, ACommandIsSentOnlyThroughAnEnabledItemOrTool)
{
    Run([] {
        MainMenuBar* bar = theMainWindow->menuBar;
        ScriptMessageBox(MSG_WARNING, "About FENK", nullptr, ANSWER_OK);
        EXPECT_TRUE(SendCommand(M_HELP_ABOUT));

        // Refused commands run nothing: an About box would be a second
        // failure (unscripted) besides the expected one.
        bar->Enable(M_HELP_ABOUT, false);
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SendCommand(M_HELP_ABOUT)),
                                "command 12200 is disabled (menu item \"About");
        bar->Enable(M_HELP_ABOUT, true);
        int help = MenuPosition("Help");
        ASSERT_NE(wxNOT_FOUND, help);
        bar->EnableTop(size_t(help), false);
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SendCommand(M_HELP_ABOUT)), "is disabled");
        bar->EnableTop(size_t(help), true);
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SendCommand(99999)),
                                "command 99999 is missing from the menu bar and the tool bar");

        // A check item changes its mark before the command arrives, as the
        // toolkit does on a click.
        EXPECT_FALSE(bar->IsChecked(PREF_TAB_DELIMITER));
        EXPECT_TRUE(SendCommand(PREF_TAB_DELIMITER));
        EXPECT_TRUE(bar->IsChecked(PREF_TAB_DELIMITER));
        EXPECT_EQ('\t', theAsciiDelimiter);
    });
}

TEST_F(Harness, AToolReachesTheProgramWhenItsMenuItemIsDisabled)
{
    Run([] {
        MainMenuBar* bar = theMainWindow->menuBar;
        ThisButtonBar* tools = theMainWindow->buttonBar;
        // The toolkit's own switch: the program's would switch the tool too.
        bar->wxMenuBar::Enable(M_DRAW_POLYGON, false);
        EXPECT_TRUE(SendCommand(M_DRAW_POLYGON));
        EXPECT_TRUE(tools->GetToolState(M_DRAW_POLYGON));
        EXPECT_FALSE(tools->GetToolState(M_DRAW_RECTANGLE));
        EXPECT_EQ(1, theDrawModes[DRAW_POLYGON]);

        tools->EnableTool(M_DRAW_POLYGON, false);
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SendCommand(M_DRAW_POLYGON)),
                                "is disabled (menu item \"Draw Polygon\" and its tool)");
    });
}
