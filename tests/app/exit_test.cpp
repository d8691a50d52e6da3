// The Exit road: questions, refusals, the close timer and busy frames.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "app/protocol.h"

#include "base/seams.h"
#include "base/shell.h"

using ExitRoad = GuiTest;

static const char* kSaveQuestion = "Save the Protocol File Before Closing?";

TEST_F(ExitRoad, NoToTheProtocolQuestionEndsTheProgram)
{
    Run([] {
        ASSERT_FALSE(theProtocolWindow->saved);  // the start-up wrote into it
        ScriptMessageBox(MSG_YESNOCANCEL, "Protocol", kSaveQuestion, ANSWER_NO);
        SendCommand(M_FILE_EXIT);
    });
    EXPECT_EQ(nullptr, theMainWindow);
    EXPECT_EQ(nullptr, theProtocolText);
}

TEST_F(ExitRoad, CancelKeepsTheProgramRunning)
{
    Run([] {
        ScriptMessageBox(MSG_YESNOCANCEL, "Protocol", kSaveQuestion, ANSWER_CANCEL);
        SendCommand(M_FILE_EXIT);
        Pump(100);
        EXPECT_NE(nullptr, TopMainFrame());
        EXPECT_NE(nullptr, theProtocolWindow);
        EXPECT_EQ(0, theExitInProgress);
        EXPECT_FALSE(theProtocolWindow->saved);
    });
    EXPECT_NE(nullptr, theMainWindow);
}

TEST_F(ExitRoad, ASavedProtocolClosesWithoutAQuestion)
{
    Run([] {
        theProtocolWindow->saved = true;
        SendCommand(M_FILE_EXIT);
    });
    EXPECT_EQ(nullptr, theMainWindow);
}

TEST_F(ExitRoad, TheCloseBoxGoesThroughTheTimerToExit)
{
    Run([] {
        bool asked = false;
        ScriptMessageBox(MSG_YESNOCANCEL, "Protocol", kSaveQuestion, ANSWER_CANCEL,
                         [&asked] {
                             asked = true;
                             // A second close request while Exit waits starts no second Exit.
                             EXPECT_EQ(1, theExitInProgress);
                             TopMainFrame()->Close(false);
                         });
        EXPECT_FALSE(TopMainFrame()->Close(false));  // refused: the timer carries it out
        EXPECT_FALSE(asked);
        EXPECT_TRUE(PumpUntil([&asked] { return asked; }));
        Pump(100);
        EXPECT_EQ(0, theExitInProgress);
        EXPECT_NE(nullptr, TopMainFrame());
    });
}

TEST_F(ExitRoad, TheProtocolWindowRefusesItsOwnClose)
{
    Run([] {
        ScriptMessageBox(MSG_WARNING, "Information", "The Protocol Window cannot be Closed.",
                         ANSWER_OK);
        EXPECT_FALSE(theProtocolWindow->Close(false));
        Pump(50);
        EXPECT_NE(nullptr, theProtocolWindow);
    });
}

TEST_F(ExitRoad, AFrameBusyWithABoxSwallowsCommandsAndRefusesToClose)
{
    Run([] {
        MainFrame* frame = TopMainFrame();
        ScriptMessageBox(MSG_WARNING, "Busy", "box", ANSWER_OK, [frame] {
            EXPECT_TRUE(theInactiveHandler->IsInactive(frame));
            // The close request is answered in the protocol and refused.
            EXPECT_FALSE(frame->Close(false));
            EXPECT_NE(std::string::npos,
                      ProtocolText().find("\nCannot Close Inactive Window"));
            // A menu command does not reach the frame: Exit would ask a question.
            SendCommand(M_FILE_EXIT);
            EXPECT_EQ(0, theExitInProgress);
            // A nested box keeps the frame busy until the outer one ends.
            ScriptMessageBox(MSG_ERROR, "Inner", "nested", ANSWER_OK);
            ThisMessageBox(nullptr, "nested", "Inner", MSG_ERROR);
            EXPECT_EQ(1, theInactiveHandler->Depth(frame));
        });
        EXPECT_EQ(ANSWER_OK, ThisMessageBox(nullptr, "box", "Busy", MSG_WARNING));
        EXPECT_FALSE(theInactiveHandler->IsInactive(frame));
        EXPECT_EQ(frame, frame->GetEventHandler());
        Pump(50);  // a close timer must not have been started
        EXPECT_EQ(0, theExitInProgress);
    });
}

TEST_F(ExitRoad, AltF4IsExit)
{
    Run([] {
        wxAcceleratorTable* table = TopMainFrame()->GetAcceleratorTable();
        ASSERT_TRUE(table && table->IsOk());
        theProtocolWindow->saved = true;
        wxCommandEvent exit(wxEVT_MENU, M_FILE_EXIT);
        TopMainFrame()->GetEventHandler()->ProcessEvent(exit);
    });
    EXPECT_EQ(nullptr, theMainWindow);
}
