// The frame of every command of the image and 2D-data window: the working
// state one command shares with the common end, the families that carry
// the commands out, the checks that open a command and the common end that
// puts a result into the window or into a new one.
//
// A family is one function over (frame, working state, id) and the ids it
// accepts; its source file in imaging/ defines both, and one row of the
// family table (imaging/commandtable.cpp) makes the handler send those ids
// to it.  Every id without a family goes to BitmapFrame::OnMenuCommand, and
// the common end then finds nothing to do.
#pragma once

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "data/palette.h"
#include "imaging/databitmap.h"

#include <wx/utils.h>

#include <memory>

class ChildWindow;
class ProgressFrame;

// The working state of one command.  The handler sets it up before the
// family runs and hands it to the common end afterwards; nothing of it
// survives the command.  Results left in it are freed with it, except a
// field detached from the window, which goes back there on every road.
struct CommandState {
    CommandState(DataBitmapFrame& frame, int id);
    ~CommandState();
    CommandState(const CommandState&) = delete;
    CommandState& operator=(const CommandState&) = delete;

    DataBitmapFrame& frame;
    DataBitmapWindow& window;
    int id;

    DoubleField data;           // data result
    ByteField image;            // image result
    ByteField display;          // display result
    NewString name;             // result name (naming rule 1)
    const char* suffix = nullptr;  // name suffix such as "-Abs" (naming rule 2)
    bool ok = true;             // success flag
    bool aborted = false;       // the user aborted the calculation: nothing is placed
    int zoom = 0;               // zoom factor; a zoom window only when positive
    ChildWindow* show = nullptr;   // a window the command made itself
    unsigned char palette[PALETTE_SIZE];  // copy of the window's palette
    ByteArray mask;             // mask of a result of another size
    FilterKernel kernel;        // working filter kernel
    int displayType;            // copy of the window's display type
    bool resize = false;        // the result changes the size of the picture
    bool imageNewWindow;        // preference 1920 at the start of the command
    bool dataNewWindow;         // preference 1921 at the start of the command
    ProgressFrame* progress = nullptr;  // handle for Progress
    int requestedKind = 0;      // data kind asked by the kind-change commands
    int spectrumPart = -1;      // spectrum part asked by the spectrum commands

    // The area of the command from AskOperationMode: corners as given and
    // the size |x1 - x0| + 1 by |y1 - y0| + 1.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, areaWidth = 0, areaHeight = 0;

    // Shows the watch cursor until the command ends; a second call keeps
    // the one level it took.
    void ShowBusy();

    // What the window held before a Detach without copy, so that the
    // window gets its field back whatever road the command takes.
    bool dataDetached = false;
    bool imageDetached = false;

private:
    std::unique_ptr<wxBusyCursor> busy;
};

// The family functions and the ids they carry out.  An id range is
// inclusive; a list ends with {0, 0}.
struct IdRange {
    int first, last;
};
using CommandFunction = void (*)(DataBitmapFrame& frame, CommandState& state, int id);
struct CommandFamily {
    const char* name;
    const IdRange* ids;
    CommandFunction run;
};
// Every family, in the order of the family table; ends with a null run.
const CommandFamily* CommandFamilies();
// The family of id, or null.
const CommandFamily* FindCommandFamily(int id);

// ---- Window kinds -------------------------------------------------------------

// One bit per kind of window that a command may accept.
enum WindowKindBit : unsigned {
    WK_IMAGE = 1u << 0,
    WK_PICTURE = 1u << 1,
    WK_STEP_FUNCTION = 1u << 2,
    WK_FREQUENCY = 1u << 3,        // 2D data of KIND_FREQUENCY
    WK_MOD_2PI = 1u << 4,          // 2D data of KIND_PHASE_MOD_2PI
    WK_PHASE = 1u << 5,            // 2D data of KIND_PHASE
    WK_OTHER_DATA = 1u << 6,       // 2D data of any other kind
    // 2D-data windows except frequency data, and of every kind.
    WK_DATA = WK_MOD_2PI | WK_PHASE | WK_OTHER_DATA,
    WK_ANY_DATA = WK_DATA | WK_FREQUENCY,
    WK_EVERY = 0x7f,
};
// The bit of the window's kind; 0 for a window of no kind.
unsigned WindowKindBits(const DataBitmapWindow& window);

// The values along the line (x0, y0)..(x1, y1) of the window's pixels that
// the window stands for: its data, its grey values, or (pictures and step
// functions) its display; as a projection, empty when the line gives none.
DoubleArray ShownProfile(DataBitmapWindow& window, int x0, int y0, int x1, int y1);

// The 1D window of a line-data command (10110 table, 10120 line graph,
// 5100 projection, 7100 Abel integral, which gives the profile its kind),
// named after the source, through its window role; null after the role's
// own message.  The caption is that of the box when the role has no maker.
ChildWindow* OpenLineData(int id, DoubleArray& profile, const char* name,
                          const char* caption = nullptr);

// ---- The opening of a command -----------------------------------------------

// The silent kind test, then, when askArea is set, the area question into
// the state's area.  False when the kind does not fit or the user
// cancelled; the command then ends without a message.
bool OpenCommand(CommandState& state, unsigned kinds, bool askArea);

// A long calculation: the frame disabled (it cannot be closed or receive
// commands), the progress window opened with the title and up to three
// lines; the frame is enabled again when the object goes, on every road.
class LongCalculation {
public:
    LongCalculation(CommandState& state, const char* title, const char* line1 = nullptr,
                    const char* line2 = nullptr, const char* line3 = nullptr);
    ~LongCalculation();
    LongCalculation(const LongCalculation&) = delete;
    LongCalculation& operator=(const LongCalculation&) = delete;
    // The handle to pass to the field operation.
    ProgressFrame** Handle() { return &state.progress; }
    // Asked when the operation has returned: true when the user aborted
    // it.  The success flag is then cleared, and the common end places no
    // result, so a partly done result never reaches the window or a new
    // one; a field detached from the window goes back unchanged.
    bool Aborted();

private:
    CommandState& state;
};

// The Detach rule: the field a command changes, in the data (image)
// result.  With preference 1921 (1920) checked it is a copy and the
// window keeps its own; unchecked the window's field is moved there, and
// the common end (or, on every other road, the state's end) puts it back.
DoubleField& DetachData(CommandState& state);
ByteField& DetachImage(CommandState& state);

// ---- The common end ---------------------------------------------------------

// Zoom window, placement of the result (cases 1 to 10; none after an
// aborted calculation), new-window settings, showing; the busy cursor goes
// with the state.
void CommonEnd(CommandState& state);

// ---- The arming of two-window operations ----------------------------------

// The global of an arming id (2251, 2252, 2253, 2551, 2552, 3530, 24105),
// null for any other id.
DataBitmapWindow** ArmedSource(int id);

// ---- Mask helpers shared with the zoom window --------------------------------

// The display made anew from the window's own values (image or 2D data),
// without a mask.
ByteField& FreshDisplay(const DataBitmapWindow& w);
// A pen width typed: a number whose integer part lies in the int range;
// false for any other text.
bool ReadPenWidth(const char* text, int* width);
// The mask of the pixels of the area x0..x1, y0..y1 of an image or 2D-data
// window equal to the area's smallest (minimum) or largest value; false
// when an image area has none.
bool ExtremeMaskRect(const DataBitmapWindow& w, int x0, int y0, int x1, int y1, bool minimum,
                     ByteArray& mask);
// The picked points of the canvas (asked when there are none) into points,
// and how many of its rows are points; 0 when there are none.
int PickedPoints(BitmapCanvas& canvas, IntField& points);
// The mask of the pixels of the area of an image or 2D-data window within
// (within set) or outside the interval first..second; a limit given as a
// DBL_MAX sentinel stands for the area's smallest (first) or largest
// (second) value.
ByteArray& IntervalMaskRect(const DataBitmapWindow& w, int x0, int y0, int x1, int y1,
                            double first, double second, bool within);

// ---- The phase jump shared with the zoom window -------------------------------

// Asks the phase jump of the scan methods (the prompt and caption given,
// piText proposed while it is pi) and sets it; a text that is no number,
// or a jump that is not finite and above 0, leaves it, with a box.
void AskPhaseJump(wxWindow* parent, const char* prompt, const char* caption, const char* piText);
