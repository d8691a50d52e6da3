// The window roles: windows, commands and dialogs that one library needs
// from a library it cannot link.  The shell cannot link the window
// libraries built on it, and no window library links another, so the
// image window opens its 1D windows, and the main frame its image, 2D-data
// and 1D windows, through makers that the owning library registers by role
// before the toolkit starts.  Each role takes one small request struct that
// carries what the window needs; the program registers every role's maker,
// tests register capturing ones (a role without says it is not available).
#pragma once

#include <typeinfo>

class ByteField;
class ChildWindow;
class DoubleArray;
class DoubleField;
class MainFrame;
class NewString;
class wxWindow;
class TomoData;

enum class Role : int {
    // Windows that File > Open fills from a file, or File > New makes empty
    // (FileWindowRequest).
    OpenImage,
    OpenData,
    OpenOneD,
    OpenTomoInput,
    OpenPool,
    OpenPicture,
    NewPool,
    NewTomoInput,
    NewProjection,
    NewAbelIntegral,
    NewAbelReconstruction,
    NewSlideShow,
    NewMultiline,
    NewScaleBar,
    NewInterferogram,
    // 1D windows on values that another window found (ValuesWindowRequest):
    // the histogram, a line graph, a projection window (projections and the
    // Abel kinds, by the kind the values carry) and the table.
    Histogram,
    LineGraph,
    Projection,
    Table,
    // A tomographic input window of a projection set (TomoSetRequest).
    TomoInputOfSet,
    // A 2D-data window of a field (FieldWindowRequest).
    DataOfField,
    // An image window of a grey image with its display image and palette
    // (ImageWindowRequest).
    ImageOfBytes,
    // Main-frame commands that need the windows and dialogs of a window
    // library (MainCommandRequest).
    PhaseShiftFromFiles,
    // The Hooks menu's "Fit &Preferences" (MainCommandRequest).
    HooksFitPreferences,
    // Combine and Average 1D-Data Files (MainCommandRequest).
    CombineOneDFiles,
    // A multiline graph of several named curves (MultilineWindowRequest).
    Multiline,
    // A slide show of the pictures of several files (SlideShowRequest).
    SlideShowOfFiles,
    Count
};

// The file to open, or null for a new window.
struct FileWindowRequest {
    const char* name;
};

// Values that the window takes over, and the name it is given.
struct ValuesWindowRequest {
    DoubleArray& values;
    const char* name;
};

// A projection set that the window takes over (left empty), and its name.
struct TomoSetRequest {
    TomoData& set;
    const char* name;
};

// A field that the window takes over (left empty), its data kind, the
// palette it copies (null: the default), its title, and the range of values
// its display spans (low, high; -infinity and +infinity stand for the
// field's own minimum and maximum).
struct FieldWindowRequest {
    DoubleField& field;
    int kind;
    const unsigned char* palette;
    const char* title;
    double low;
    double high;
};

// The image and its display image, which the window takes over (both are
// left empty), the palette it copies, and its name (null: unnamed).
struct ImageWindowRequest {
    ByteField& image;
    ByteField& display;
    const unsigned char* palette;
    const char* name;
};

// The curves that the multiline window takes over (each left empty), with
// their names, and the window's name (extension kept).
struct MultilineWindowRequest {
    int count;
    DoubleArray* curves;
    const char* const* curveNames;
    const char* name;
};

// The files whose pictures a new slide show holds: paths ended by the first
// empty text; parent is the frame whose boxes the loading may show.
struct SlideShowRequest {
    wxWindow* parent;
    const NewString* paths;
};

// The command id, run with the main frame as the parent of its boxes and
// dialogs; the command shows its own result and its maker returns null,
// or returns the new window it made, which the main frame then shows as
// every new window (not yet shown, as the other makers give it).
struct MainCommandRequest {
    MainFrame* frame;
    int id;
};

// A maker returns its window not yet shown, or null after its own message
// or a cancel.
template <class Request>
using RoleMaker = ChildWindow* (*)(Request& request);

namespace roles_detail {
using AnyMaker = void (*)();
void Register(Role role, const std::type_info& request, AnyMaker maker);
// The role's maker when it was registered for this request type, else null.
AnyMaker Find(Role role, const std::type_info& request);
void ShowNotAvailable(const char* caption);
}  // namespace roles_detail

template <class Request>
void RegisterRole(Role role, RoleMaker<Request> maker)
{
    roles_detail::Register(role, typeid(Request), reinterpret_cast<roles_detail::AnyMaker>(maker));
}

template <class Request>
bool IsRoleRegistered(Role role)
{
    return roles_detail::Find(role, typeid(Request)) != nullptr;
}

// The role's window; null when its maker gives none, and, after the box
// "This command is not available" (captioned with caption), when the role
// has no maker.
template <class Request>
ChildWindow* MakeForRole(Role role, Request& request, const char* caption = nullptr)
{
    roles_detail::AnyMaker found = roles_detail::Find(role, typeid(Request));
    if (!found) {
        roles_detail::ShowNotAvailable(caption);
        return nullptr;
    }
    return reinterpret_cast<RoleMaker<Request>>(found)(request);
}

// The role of a File > New or opening id (1110-1170, 1210-1260), or
// Role::Count for any other id.
Role RoleOfWindowCommand(int id);
