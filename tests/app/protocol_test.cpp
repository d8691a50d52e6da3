// ProtocolPrintf's write modes and the protocol commands.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/protocol.h"

#include "base/seams.h"
#include "base/shell.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

using Protocol = GuiTest;

// Gives the protocol text a known content and caret. Editing is switched on first, so every test
// starts from an editable control; a test that wants the read-only mode switches it off
// afterwards.
static void SetText(const char* text, long caret)
{
    theProtocolText->SetEditable(true);
    theProtocolText->SetValue(text);
    theProtocolText->SetInsertionPoint(caret);
}

// With editing off, a write goes to the end of the text and ignores the caret at 3. The return
// value counts the characters written: "\n" plus "abc" is 4. Because new text arrived, the saved
// flag is cleared.
TEST_F(Protocol, AppendsAtTheEndWhileUserEditIsDisabled)
{
    Run([] {
        SetText("line one\nline two", 3);
        theProtocolText->SetEditable(false);
        theProtocolWindow->saved = true;
        // If the write went to the caret at 3, the text would read "lin\nabc..." instead of ending
        // in "abc".
        EXPECT_EQ(4, ProtocolPrintf("\n%s", "abc"));
        EXPECT_EQ("line one\nline two\nabc", ProtocolText());
        EXPECT_FALSE(theProtocolText->IsEditable());
        EXPECT_FALSE(theProtocolWindow->saved);
    });
}

TEST_F(Protocol, OverwritesAtTheCaretWhileTheUserEdits)
{
    Run([] {
        // The command toggles the menu's check, so the text becomes editable for the user and
        // writes switch to overwriting.
        SendCommand(M_PROTOCOL_EDIT_DISABLED);
        EXPECT_TRUE(theProtocolText->IsEditable());
        SetText("abcdefgh", 2);
        // With the caret at 2 in "abcdefgh", the three written characters replace "cde" in place
        // and the length stays at 8.
        ProtocolPrintf("XYZ");
        EXPECT_EQ("abXYZfgh", ProtocolText());
        EXPECT_TRUE(theProtocolText->IsEditable());
        // Near the end the message replaces what is left and goes on.
        SetText("abcd", 3);
        // From caret 3 in "abcd" only "d" is left to replace. The first digit takes its place and
        // the other four are appended, giving 3 + 5 = 8 characters.
        ProtocolPrintf("%d", 12345);
        EXPECT_EQ("abc12345", ProtocolText());
    });
}

// A lone "\r" moves the write position to just after the last newline and leaves the text as it
// was. That position is 6, the length of "first\n", so the next write overwrites the progress line
// in place.
TEST_F(Protocol, CarriageReturnMovesToTheStartOfTheLastLine)
{
    Run([] {
        SendCommand(M_PROTOCOL_EDIT_DISABLED);
        SetText("first\nprogress 10%", 17);
        ProtocolPrintf("\r");
        EXPECT_EQ("first\nprogress 10%", ProtocolText());
        EXPECT_EQ(6, theProtocolText->GetInsertionPoint());
        // In the format, "%%" prints one percent sign. The twelve written characters therefore
        // exactly cover the twelve of "progress 10%".
        ProtocolPrintf("progress 20%%");
        EXPECT_EQ("first\nprogress 20%", ProtocolText());
    });
}

// Each "\b" steps the write position one left and blanks the character it passes. The text is
// read-only, so the steps start from the end, 9, and not from the caret at 0. Three steps land at
// 6 and turn "123" into spaces.
TEST_F(Protocol, BackspacesBlankCharactersBeforeTheWritePosition)
{
    Run([] {
        SetText("value 123", 0);
        theProtocolText->SetEditable(false);
        ProtocolPrintf("\b\b\b");
        EXPECT_EQ("value    ", ProtocolText());
        EXPECT_EQ(6, theProtocolText->GetInsertionPoint());
        // More backspaces than characters: clamped at the start.
        SetText("ab", 0);
        // Five backspaces over two characters blank both and stop at position 0 instead of going
        // below it.
        ProtocolPrintf("\b\b\b\b\b");
        EXPECT_EQ("  ", ProtocolText());
        EXPECT_EQ(0, theProtocolText->GetInsertionPoint());
    });
}

namespace {

// Counts the changes of the editable state of the protocol's text view: GTK
// lays the whole text out again at each, a time that grows with the
// protocol's length.
class EditableWatch {
public:
    // Connects to the GTK widget behind the wx control. The "notify::editable" signal fires on
    // each change of that widget's editable property.
    EditableWatch() : view(theProtocolText->GetConnectWidget())
    {
        handler = g_signal_connect(view, "notify::editable", G_CALLBACK(Changed), this);
    }
    // Disconnects the handler so the signal can no longer reach a watch that has been destroyed.
    ~EditableWatch() { g_signal_handler_disconnect(view, handler); }
    // Copying is deleted: a copy would disconnect the same handler id a second time, and the
    // handler's data pointer names only the original watch.
    EditableWatch(const EditableWatch&) = delete;
    EditableWatch& operator=(const EditableWatch&) = delete;
    // The widget the handler is connected to. It must stay alive for as long as the watch does.
    GtkWidget* const view;
    // Number of editable-property notifications seen since construction.
    int changes = 0;

private:
    // Signal handler. Its last argument is the watch pointer given at connect time.
    static void Changed(GObject*, GParamSpec*, EditableWatch* watch) { ++watch->changes; }
    unsigned long handler = 0;
};

}  // namespace

// The program's own writes, a backspace line among them, leave the text as
// read-only as the user's mode made it: they never switch it over and back.
TEST_F(Protocol, WritesLeaveTheReadOnlyStateOfTheTextAlone)
{
    Run([] {
        ASSERT_TRUE(theMainWindow->menuBar->IsChecked(M_PROTOCOL_EDIT_DISABLED));
        SetText("line one\nline two", 3);
        theProtocolText->SetEditable(false);
        EditableWatch watch;
        // The count is meaningful only if the connect widget really is a GtkTextView, the widget
        // whose property is watched.
        ASSERT_TRUE(GTK_IS_TEXT_VIEW(watch.view));
        ProtocolPrintf("\n%s", "abc");
        // "line one\nline two" is 17 characters; "\n" and "abc" bring the caret to 21.
        EXPECT_EQ(21, theProtocolText->GetInsertionPoint());
        // Two backspaces from 21 blank "bc" and leave the caret at 19, inside the text.
        ProtocolPrintf("\b\b");
        EXPECT_EQ("line one\nline two\na  ", ProtocolText());
        EXPECT_EQ(19, theProtocolText->GetInsertionPoint());
        // The next write still goes to the end, not to the caret at 19. "\n5" is appended after
        // the blanks and the caret ends at 23.
        ProtocolPrintf("\n%d", 5);
        EXPECT_EQ("line one\nline two\na  \n5", ProtocolText());
        EXPECT_EQ(23, theProtocolText->GetInsertionPoint());
        // Zero notifications shows that none of the three writes switched the text to editable and
        // back.
        EXPECT_EQ(0, watch.changes);
        EXPECT_FALSE(theProtocolText->IsEditable());
    });
}

TEST_F(Protocol, ClearEmptiesTheTextAndKeepsTheSavedFlag)
{
    Run([] {
        theProtocolWindow->saved = true;
        // Clearing empties the text but leaves the saved flag and the read-only mode as they were.
        SendCommand(M_PROTOCOL_CLEAR);
        EXPECT_EQ("", ProtocolText());
        EXPECT_TRUE(theProtocolWindow->saved);
        EXPECT_FALSE(theProtocolText->IsEditable());
    });
}

TEST_F(Protocol, VisibleItemShowsAndHidesTheWindow)
{
    Run([] {
        ThisMenuBar* bar = theMainWindow->menuBar;
        // The Visible item starts checked. Each command toggles both the check and the window's
        // visibility.
        ASSERT_TRUE(bar->IsChecked(M_PROTOCOL_VISIBLE));
        SendCommand(M_PROTOCOL_VISIBLE);
        EXPECT_FALSE(bar->IsChecked(M_PROTOCOL_VISIBLE));
        EXPECT_FALSE(theProtocolWindow->IsShown());
        SendCommand(M_PROTOCOL_VISIBLE);
        EXPECT_TRUE(theProtocolWindow->IsShown());
    });
}

TEST_F(Protocol, MessageBoxesUseTheirKindsDefaults)
{
    Run([] {
        // Each scripted box lists the kind, caption, text and answer that the next ThisMessageBox
        // must match. A call with null caption and text must therefore produce the defaults of its
        // kind, such as this text for MSG_ERROR.
        ScriptMessageBox(MSG_ERROR, "Error!", "Message is a NULL pointer", ANSWER_OK);
        EXPECT_EQ(ANSWER_OK, ThisMessageBox(nullptr, nullptr, nullptr, MSG_ERROR));
        // Kinds 7 and -1 are not among the named kinds, and both must still show the caption
        // "Message".
        ScriptMessageBox(7, "Message", "seven", ANSWER_OK);
        ThisMessageBox(nullptr, "seven", nullptr, 7);
        ScriptMessageBox(-1, "Message", "minus one", ANSWER_OK);
        ThisMessageBox(nullptr, "minus one", nullptr, -1);
        ScriptMessageBox(MSG_ATTENTION, "Attention!", "a", ANSWER_OK);
        ThisMessageBox(nullptr, "a", nullptr, MSG_ATTENTION);
        ScriptMessageBox(MSG_YESNO, "Question", "q", ANSWER_YES);
        EXPECT_EQ(ANSWER_YES, ThisMessageBox(nullptr, "q", nullptr, MSG_YESNO));
        ScriptMessageBox(MSG_WARNING, "Warning", "w", ANSWER_OK);
        ThisMessageBox(nullptr, "w", nullptr, MSG_WARNING);
    });
}

TEST_F(Protocol, InvalidNumberIsABoxOrABatchProtocolLine)
{
    Run([] {
        // Outside a batch run, an invalid value opens this error box, so only the box records the
        // first call.
        ScriptMessageBox(MSG_ERROR, "Floating Point Error", nullptr, ANSWER_OK);
        ReportInvalidDouble(1.0 / 0.0, "vAtod");
        // While a batch runs, the report goes to the protocol as lines instead of a box. For that
        // reason only the second function's name is found in the text.
        theBatchRunning = 1;
        ReportInvalidDouble(0.0 / 0.0, "vmAtod");
        // Reset so that later code shows boxes again.
        theBatchRunning = 0;
        std::string text = ProtocolText();
        EXPECT_NE(std::string::npos,
                  text.find("\nInvalid Floating Point Value Encountered\nReturn Value of  "));
        EXPECT_NE(std::string::npos, text.find("[ Function:  vmAtod() ]"));
        EXPECT_EQ(std::string::npos, text.find("vAtod()"));
    });
}

TEST_F(Protocol, TraceWritesOnlyWithTheTraceWord)
{
    // Without the trace word switched on, ProtocolTrace writes nothing and reports 0 characters.
    Run([] { EXPECT_EQ(0, ProtocolTrace("\ntraced %d", 1)); });
}

#include "base/filedialogs.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
static std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Protocol, SaveAsProposesTheDatedNameAndWritesTheText)
{
    struct tm when {};
    when.tm_year = 2003 - 1900;
    when.tm_mon = 6;
    when.tm_mday = 3;
    when.tm_hour = 9;
    when.tm_min = 5;
    // Fixes the local time from which the dated default name is built, so the name the dialog
    // proposes can be predicted.
    SetLocalTimeOverride(&when);
    std::string target = workFolder + "/saved protocol.txt";
    Run([&] {
        ScriptFileDialog(target.c_str(), 0, [&](const FileDialogRequest& r) {
            EXPECT_STREQ("Saving Protocol File", r.title);
            std::string proposed = r.defaultName ? r.defaultName : "";
            EXPECT_NE(std::string::npos, proposed.find("Protocol 2003-07-03 09h05min"));
            // The proposed name must start with the folder held in theCommandOpenFolder.
            EXPECT_EQ(0u, proposed.find(theCommandOpenFolder.data));
        });
        // After writing, a warning box must name the target path.
        ScriptMessageBox(MSG_WARNING, "Protocol",
                         ("Protocol Saved as File  \"" + target + "\"").c_str(), ANSWER_OK);
        SendCommand(M_PROTOCOL_SAVE_AS);
        EXPECT_TRUE(theProtocolWindow->saved);
        // The file must hold exactly the protocol text, byte for byte.
        EXPECT_EQ(ProtocolText(), ReadFile(target));
    });
}

TEST_F(Protocol, LoadReplacesTheTextAfterTheWarning)
{
    std::string source = workFolder + "/Protocol old";
    {
        std::ofstream out(source, std::ios::binary);
        out << "old line one\nold line two\n";
    }
    Run([&] {
        // Answering No to the discard warning ends the load before any file dialog, so the text
        // stays.
        ScriptMessageBox(MSG_YESNO, "Warning", nullptr, ANSWER_NO);
        SendCommand(M_PROTOCOL_LOAD);
        EXPECT_NE("old line one\nold line two\n", ProtocolText());

        ScriptMessageBox(MSG_YESNO, "Warning",
                         "Loading a Protocol File Discards the Current Contents of the Protocol "
                         "Window.\nContinue anyway?",
                         ANSWER_YES);
        // After Yes, the scripted file dialog returns the prepared file.
        ScriptFileDialog(source.c_str());
        SendCommand(M_PROTOCOL_LOAD);
        EXPECT_EQ("old line one\nold line two\n", ProtocolText());
        // The loaded file's path is kept as the protocol's file name, and the text returns to
        // read-only.
        EXPECT_STREQ(source.c_str(), theProtocolFileName.data);
        EXPECT_FALSE(theProtocolText->IsEditable());
    });
}

TEST_F(Protocol, YesToTheExitQuestionSavesAndEnds)
{
    std::string target = workFolder + "/Protocol at exit";
    Run([&] {
        // Yes to the exit question leads to the file dialog, then to a confirming box, and then
        // the program ends.
        ScriptMessageBox(MSG_YESNOCANCEL, "Protocol", "Save the Protocol File Before Closing?",
                         ANSWER_YES);
        ScriptFileDialog(target.c_str());
        ScriptMessageBox(MSG_WARNING, "Protocol", nullptr, ANSWER_OK);
        SendCommand(M_FILE_EXIT);
    });
    // After the exit the main window pointer is null. The saved file contains a line the protocol
    // wrote earlier in the run.
    EXPECT_EQ(nullptr, theMainWindow);
    EXPECT_NE(std::string::npos, ReadFile(target).find("Protocol is now enabled"));
}

TEST_F(Protocol, CancelledSaveDuringExitKeepsTheProgramRunning)
{
    Run([&] {
        ScriptMessageBox(MSG_YESNOCANCEL, "Protocol", "Save the Protocol File Before Closing?",
                         ANSWER_YES);
        // Cancelling the file dialog during the exit's save aborts the exit.
        ScriptFileDialogCancel();
        SendCommand(M_FILE_EXIT);
        // Pumps events so that any deferred close would already have happened before the checks.
        // The frame must still be there, the flag must still be unsaved, and the exit flag must be
        // back at 0.
        Pump(50);
        EXPECT_NE(nullptr, TopMainFrame());
        EXPECT_FALSE(theProtocolWindow->saved);
        EXPECT_EQ(0, theExitInProgress);
    });
}
