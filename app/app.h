// The application object and the objects that every window shares.
#pragma once

#include "base/shell.h"
#include "base/strings.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/font.h>
#include <wx/icon.h>
#include <wx/frame.h>
#include <wx/pen.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

class MainWindow;

class ThisApp : public wxApp {
public:
    ThisApp();
    // argc and argv as main was given them.
    ThisApp(int argc, char** argv);
    // Takes the toolkit's own options out of the command-line words.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    // The frame that receives every command the main frame does not handle.
    wxFrame* theActiveFrame = nullptr;

    // The command-line words as given, by their bytes (program name
    // first), without the options that the toolkit takes for itself
    // ("--display :1", "--name=x"): the toolkit's own list also leaves out
    // a word that it cannot decode, which would move the words after it.
    std::vector<std::string> commandLine;
};

wxDECLARE_APP(ThisApp);
inline ThisApp& theApp() { return wxGetApp(); }

enum { COLOUR_COUNT = 13, CURSOR_COUNT = 10, PEN_COUNT = 10, FONT_COUNT = 4 };

enum ColourIndex {
    COLOUR_RED, COLOUR_GREEN, COLOUR_BLUE, COLOUR_CYAN, COLOUR_MAGENTA, COLOUR_YELLOW,
    COLOUR_BLACK, COLOUR_WHITE, COLOUR_GREY, COLOUR_DARK_RED, COLOUR_DARK_GREEN,
    COLOUR_DARK_BLUE, COLOUR_PINK
};

enum CursorIndex {
    CURSOR_ARROW, CURSOR_CROSS, CURSOR_HAND, CURSOR_MAGNIFIER, CURSOR_NO_ENTRY,
    CURSOR_PENCIL, CURSOR_SIZEWE, CURSOR_WATCH, CURSOR_WAIT, CURSOR_POINT_LEFT
};

enum FontIndex { FONT_BUTTON, FONT_LABEL, FONT_PROTOCOL, FONT_PROGRESS };

extern NewString theClipboardName;
extern MainWindow* theMainWindow;

extern wxColour* theColours[COLOUR_COUNT];
extern wxCursor* theCursors[CURSOR_COUNT];
extern wxPen* thePens[PEN_COUNT];
extern wxBrush* theBrushes[PEN_COUNT];
extern wxFont* theFonts[FONT_COUNT];
extern wxBitmap* theToolBitmap;

void SetClipboardName(const char* title);
const char* GetClipboardName();

// True when one of the first three command-line words contains word.
bool CommandLineHas(const char* word);
// Until the program starts, the toolkit's warnings are dropped and its
// errors written to the terminal: it warns in a box of each command-line
// word that it cannot decode ("will be ignored"), while the program reads
// the words by their bytes.  The program's start ends this.
void InstallStartUpLog();

// The display size (overridable in tests).
wxSize DisplaySize();
// The folder of the program file, by its bytes, where "fenk.cfg" and
// "fenk.ini" live ("" for the root folder).
std::string ProgramFolder();

// Gives a window of fixed size the client size that the items of sizer
// need, measured afresh, and centres it.  The toolkit measures items with
// the theme and fonts applied only once their window is shown, so a fixed
// window calls this before it is shown and again right after, before its
// first paint.
void FitFixedWindow(wxWindow* window, wxSizer* sizer);

// Installs, when no handler of its own is set (the toolkit's default or
// none), the program's handler of toolkit assertions: it writes the
// toolkit's message to the protocol and standard error, where the default
// would stop the program with a modal box.  A handler set before the start
// (the GUI tests' own) stays.  Called at start.
void InstallAssertHandler();

// The program icon "fenk".
wxIcon ProgramIcon();

// Text for the toolkit from the program's UTF-8 literals ('°') and from
// file names shown as text (titles, labels, cells), decoded strictly: each
// byte at which Utf8Length gives 0 shows as one U+FFFD.
wxString FromText(const char* text);

// The length of the UTF-8 character that starts at p in a NUL-ended text
// (1 to 4 bytes), or 0 when the bytes there do not decode: a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a
// code point past U+10FFFF.  FromText shows each byte at which it gives 0
// as one U+FFFD.
size_t Utf8Length(const unsigned char* p);

// File names are bytes.  A path handed to the toolkit as a path (a file
// dialog's folder, a field that holds a file name, a folder test) goes
// through the toolkit's file-name conversion, and a path that comes back
// from it returns through the same conversion, so that a name that is not
// UTF-8 keeps its bytes both ways.  Never FromText or utf8_str on a path:
// they replace or lose the bytes that do not decode.
wxString ToolkitPath(const char* path);
std::string PathBytes(const wxString& path);
