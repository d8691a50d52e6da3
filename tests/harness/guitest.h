// GUI tests: the real start-up of the program under Xvfb, one process per
// test, every box answered from the scripted-answer queue (strict mode).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hooks before the toolkit starts: command-line words after the program
    // name, and the display width that the start-up sees.
    virtual std::vector<std::string> CommandLineWords() { return {}; }
    virtual int DisplayWidth() { return 1280; }
    virtual int DisplayHeight() { return 1024; }
    // Runs once the two folders exist, before the toolkit starts (to put
    // fenk.cfg or fenk.ini in place).
    virtual void BeforeStart() {}

    // Runs body inside the running event loop of the program.  The loop
    // ends after body, or earlier when the program exits.  A body that never
    // ran (the loop ended first) fails the test.
    void Run(const std::function<void()>& body);

    std::string programFolder;  // a fresh folder for fenk.cfg and fenk.ini
    std::string workFolder;     // the current folder at start-up
};

// Sends a command as the user's click on its menu item or tool does: the
// menu bar and tool bar that the user sees are those of the main frame,
// which every window shares.  A check item or toggle tool changes its mark
// first, as the toolkit does, then the command goes through the frame's
// event handlers (a busy frame swallows it).  An id that is missing from
// both bars, or disabled wherever it appears, fails the test and is not
// sent.  Returns whether the command was sent.
bool SendCommand(int id);

// Every id that SendCommand would send now: the reachable items of the
// menu bar and the enabled tools of the shown tool bar, ascending, each once.
std::vector<int> SendableCommands();

// Brings a window of the program to the front as a click on its tab does;
// true once it is the frame that receives the commands.
class wxMDIChildFrame;
bool ActivateFrame(wxMDIChildFrame* frame);

// The clipboard of the shared display is one for all the tests that run
// meanwhile: a test that copies or pastes holds this lock for its whole
// body, so that no other test's copy lands between its copy and its paste.
class ClipboardLock {
public:
    ClipboardLock();
    ~ClipboardLock();
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    int fd;
};

// Counts what the toolkit logs (GTK, GDK, GLib) from its construction on,
// by both of GLib's roads: the log handlers, which see the toolkit's
// broken assertions, and the structured log, through which GTK writes its
// own warnings and some criticals.  A critical still fails the test as
// before; a warning is only counted (and printed).
class ToolkitLogCount {
public:
    ToolkitLogCount();
    int Criticals() const;
    int Warnings() const;
    // The counted messages, one a line, for a failure's text.
    std::string Messages() const;

private:
    size_t first;
};

// The whole protocol text, as UTF-8.
std::string ProtocolText();

// Lets the toolkit process what is pending, for at most ms milliseconds
// or until done() holds.  Returns done() at the end.
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);
void Pump(int ms = 50);

// The bytes of a file; empty when it cannot be read.
std::string FileContents(const std::string& path);

class wxWindow;
// Whether the window's client area holds the minimum size of its sizer,
// so that nothing it lays out is cut off.
::testing::AssertionResult HoldsItsSizer(const wxWindow& window);

class wxTextCtrl;
// Whether the toolkit has given a one-line field the room to show its
// whole text: the field allocated as it was laid out, and the text area
// inside its borders at least as wide as its text, measured in the field's
// own font (and as the entry lays it out).
::testing::AssertionResult ShowsItsWholeText(wxTextCtrl& field);

// Whether the toolkit has given a button the room that its label or
// picture needs inside its padding and border: the button allocated at
// least its minimum size in the toolkit.
::testing::AssertionResult HoldsItsContent(const wxWindow& button);

class wxListBox;
// Puts the toolkit's keyboard cursor of a list box on line, where a click
// on it leaves the cursor (and its mark), and counts the cursor's moves
// from then on while the watch lives.
class ListCursorWatch {
public:
    ListCursorWatch(wxListBox& list, int line);
    ~ListCursorWatch();
    ListCursorWatch(const ListCursorWatch&) = delete;
    ListCursorWatch& operator=(const ListCursorWatch&) = delete;
    int Moves() const { return moves; }
    // How far the list is scrolled down, in pixels.
    double Scrolled() const;
    // Scrolls the list down to pixels, as the mouse wheel does.
    void Scroll(double pixels);

private:
    static void Moved(void* view, ListCursorWatch* watch);
    void* view = nullptr;
    unsigned long handler = 0;
    int moves = 0;
};

// Sorts list through the enabled command sortId after a click on its first
// and on its last line and a scroll by the wheel (a few pixels, a long way),
// and expects the refilled list to show its first line at the top.
void ExpectASortedListShowsItsTop(wxListBox& list, int sortId);

// Closes the window of list through the enabled command id (File > Close
// or Exit) after a click on its first line, and counts the moves of the
// toolkit's cursor until the command returns: emptied line by line from the
// first, a clicked list walks its cursor down every line (a time that grows
// as the square of its length).
int CursorMovesWhileClosing(wxListBox& list, int id);

// Whether the toolkit shows every line of list whole on a row of one
// height: the list's tree view assumes rows of one height (so that it
// measures only the rows it shows), and each line's cell, as the toolkit's
// own renderer lays it out, fits its row's height and its column's width.
::testing::AssertionResult ShowsEveryLineWhole(wxListBox& list);

// Writes a screenshot of the whole display to path (for looking at).
void Screenshot(const std::string& path);

// Raises frame and compares the top-left width x height pixels of canvas on
// the screen (a screenshot at shot) with what shows(x, y, red, green, blue)
// accepts, for up to ten screenshots while the toolkit settles.  Returns ""
// when every pixel matched, else the first pixel that did not.
std::string AwaitScreen(wxWindow* frame, wxWindow* canvas, int width, int height,
                        const std::string& shot,
                        const std::function<bool(int x, int y, int red, int green, int blue)>& shows);
