// The progress window: abort by its button, the end reports, and the main
// frame blocked while it is up.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/progressframe.h"

#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"

using ProgressWindow = GuiTest;

TEST_F(ProgressWindow, PressingAbortStopsTheLoopAtItsNextCheck)
{
    Run([] {
        ProgressFrame* handle = nullptr;
        MainFrame* frame = TopMainFrame();
        int stoppedAt = -1;
        for (int row = 0; row < 100; ++row) {
            // In check mode Progress returns nonzero once the abort button has been pressed, and
            // the loop stops there.
            if (Progress(&handle, "Median", PROGRESS_CHECK, row, 2, "Filtering rows", "5 x 5")) {
                stoppedAt = row;
                break;
            }
            // While the window is up, the main frame takes no input and File Exit is disabled.
            EXPECT_TRUE(theInactiveHandler->IsInactive(frame));
            EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(M_FILE_EXIT));
            EXPECT_GE(handle->GetClientSize().GetWidth(), 400);
            // The press happens after the check for row 36 returned 0, so only the next check, at
            // row 37, sees it.
            if (row == 36) {
                wxCommandEvent press(wxEVT_BUTTON, handle->abortButton->GetId());
                press.SetEventObject(handle->abortButton);
                handle->abortButton->GetEventHandler()->ProcessEvent(press);
            }
        }
        EXPECT_EQ(37, stoppedAt);
        // The aborting call closes the window and clears the caller's handle.
        EXPECT_EQ(nullptr, handle);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCalculation Aborted (37%)"));
        // Input and Exit come back at once, not at the deferred destruction.
        EXPECT_FALSE(theInactiveHandler->IsInactive(frame));
        EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(M_FILE_EXIT));
        // The next check with the cleared handle opens a new window.
        EXPECT_EQ(0, Progress(&handle, "Median", PROGRESS_CHECK, 0, 0));
        EXPECT_NE(nullptr, handle);
        EXPECT_EQ(1, Progress(&handle, "Median", PROGRESS_FINISH, 100, 0));
    });
}

TEST_F(ProgressWindow, FinishReportsAndCapsTheGauge)
{
    Run([] {
        ProgressFrame* handle = nullptr;
        EXPECT_EQ(0, Progress(&handle, "Unwrap", PROGRESS_UPDATE, 150, 1, "line"));
        ASSERT_NE(nullptr, handle);
        // An update value of 150 is capped, so the gauge shows 99.
        EXPECT_EQ(99, handle->gauge->GetValue());
        EXPECT_STREQ("line", handle->lines[0]->GetLabel().utf8_str().data());
        // Mode 0 never looks at the button.
        handle->aborted = 1;
        EXPECT_EQ(0, Progress(&handle, "Unwrap", PROGRESS_UPDATE, 50, 1, "line"));
        handle->aborted = 0;
        // The user cannot close it.
        EXPECT_FALSE(handle->Close(false));
        EXPECT_EQ(1, Progress(&handle, "Unwrap", PROGRESS_FINISH, 100, 0));
        EXPECT_EQ(nullptr, handle);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCalculation Finished"));
        // A box right after the calculation works on the main frame.
        ScriptMessageBox(MSG_WARNING, "Done", "after", ANSWER_OK);
        // With a null parent the box is shown on the main frame, which must already be active
        // again after the finish.
        ThisMessageBox(nullptr, "after", "Done", MSG_WARNING);
        EXPECT_FALSE(theInactiveHandler->IsInactive(TopMainFrame()));
    });
}

TEST_F(ProgressWindow, ScriptedAbortActsAsTheButton)
{
    Run([] {
        ProgressFrame* handle = nullptr;
        // The scripted abort lets three checks return 0 and stops the fourth, whose value is 3 ×
        // 10, so the log reads 30%.
        ScriptProgressAbort(3);
        int calls = 0;
        while (!Progress(&handle, "Fit", PROGRESS_CHECK, calls * 10, 0))
            ++calls;
        EXPECT_EQ(3, calls);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCalculation Aborted (30%)"));
    });
}

TEST_F(ProgressWindow, ShowsItsWholeContent)
{
    Run([] {
        ProgressFrame* handle = nullptr;
        EXPECT_EQ(0, Progress(&handle, "Unwrap", PROGRESS_UPDATE, 10, 3, "Unwrapping rows",
                              "Branch cuts", "512 x 512"));
        ASSERT_NE(nullptr, handle);
        // Pumping events lets the window finish its layout before the sizer check.
        Pump(100);
        // Every control of the window is held by its sizer, so none is cut off.
        EXPECT_TRUE(HoldsItsSizer(*handle->abortButton->GetParent()));
        EXPECT_EQ(1, Progress(&handle, "Unwrap", PROGRESS_FINISH, 100, 0));
    });
}
