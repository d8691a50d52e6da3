// The main frame's commands that need no data window: new windows, Open
// with its dispatch by file kind, the recent files, the working folder and
// the about box.
#include "app/mainframe.h"

#include "app/app.h"
#include "app/childwindow.h"
#include "app/inactive.h"
#include "app/commandids.h"
#include "app/menus.h"
#include "app/roles.h"
#include "app/selectfolderdialog.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "base/paths.h"
#include "data/pictures.h"
#include "base/shell.h"

#include <wx/utils.h>
#include <wx/versioninfo.h>

#include <cstring>
#include <string>
#include <vector>

// The file chosen by Open or taken from the recent-file list, read by the
// opening ids that Open sends to the frame itself.
static NewString theLastOpenFile;
// The filter chosen in the last Open, counted from 1.
static int theLastOpenFilter = 0;

// Filter indices of the Open dialog.
enum { OPEN_FILTER_IMAGE = 2, OPEN_FILTER_2D = 3, OPEN_FILTER_1D = 4 };

static PhaseShiftDialogHooks& PhaseShiftDialogs()
{
    static PhaseShiftDialogHooks hooks;
    return hooks;
}

void RegisterPhaseShiftDialogs(const PhaseShiftDialogHooks& hooks)
{
    PhaseShiftDialogs() = hooks;
}

const PhaseShiftDialogHooks& ThePhaseShiftDialogs()
{
    return PhaseShiftDialogs();
}

bool IsWindowCommand(int id)
{
    return RoleOfWindowCommand(id) != Role::Count;
}

static bool IsOpeningCommand(int id)
{
    return id >= M_FILE_OPEN_IMAGE && id <= M_FILE_OPEN_PICTURE;
}

// Clears the chosen file when the command that set it ends, whatever way.
struct ForgetLastOpenFile {
    ~ForgetLastOpenFile() { theLastOpenFile = static_cast<char*>(nullptr); }
};

void MainFrame::NotAvailable(const char* caption)
{
    ThisMessageBox(this, "This command is not available", caption, MSG_ATTENTION);
}

// The common end of a window that a command made: an empty or failed one is
// discarded; a file's window is shown saved and named, a new one saved and
// unnamed, each after its protocol line.
static void ShowMadeWindow(ChildWindow* window, bool opening)
{
    if (!window)
        return;
    if (!window->IsOk()) {
        DiscardWindow(window);
        return;
    }
    if (opening) {
        ProtocolPrintf("\nOpening File ...");
        window->Show(true);
        window->saved = 1;
        window->named = 1;
    } else {
        ProtocolPrintf("\nCreating New File ...");
        window->saved = 1;
        window->named = 0;
        window->Show(true);
    }
}

void MainFrame::RunRegisteredCommand(Role role, int id)
{
    MainCommandRequest request{this, id};
    ShowMadeWindow(MakeForRole(role, request), false);
}

void MainFrame::MakeWindow(int id)
{
    ForgetLastOpenFile forget;
    bool opening = IsOpeningCommand(id);
    const char* name = opening ? theLastOpenFile.data : nullptr;
    const Role role = RoleOfWindowCommand(id);
    if (!IsRoleRegistered<FileWindowRequest>(role)) {
        NotAvailable(name);
        return;
    }
    ChildWindow* window = nullptr;
    {
        // Opening starts from a click on the chooser's Open button.
        ShownBusyCursor busy;
        FileWindowRequest request{name};
        window = MakeForRole(role, request);
    }
    ShowMadeWindow(window, opening);
}

// Every file the program opens, then one entry per family of files.
static const char* OpenFilter()
{
    static const std::string filter =
        std::string("All Supported Formats|*.dat;*.img;*.pic;*.bmp;*.pha;*.m2p;*.frq;*.tor;*.bin;"
                    "*.pjn;*.abr;*.abl;*.tom;*.fpl;*.xpm|") +
        ImageFileFilter() + "|" + Data2DFileFilter() + "|" + Data1DFileFilter() + "|" +
        TomoFileFilter() + "|" + GetFilePoolFilter() + "|" + GraphicFileFilter() +
        "|All Files (*.*)|*.*";
    return filter.c_str();
}

void MainFrame::Open()
{
    ForgetLastOpenFile forget;
    char* chosen = ThisFileDialog(this, "Specify a File to Open", &theLastOpenFilter,
                                  theCommandOpenFolder.data, OpenFilter(), FD_OPEN, nullptr);
    if (!chosen)
        return;
    theLastOpenFile = StrDupReserve(chosen, 0);
    theCommandOpenFolder = GetDirectory(theLastOpenFile.data);
    int kind = ThisFileKindOf(theLastOpenFile.data);

    const char* refusal = nullptr;
    if (theLastOpenFilter == OPEN_FILTER_IMAGE && !(kind & FILE_GREY_IMAGE))
        refusal = "Selected Bitmap is not a Greyscale Image.\n"
                  "Use \"Supported Graphic Formats\" Entry in File Selector Instead.";
    else if (theLastOpenFilter == OPEN_FILTER_2D && !(kind & FILE_2D))
        refusal = "Selected File Contains no 2D-Data.";
    else if (theLastOpenFilter == OPEN_FILTER_1D && !(kind & FILE_1D))
        refusal = "Selected File Contains no 1D-Data.";
    if (refusal) {
        ThisMessageBox(this, refusal, theLastOpenFile.data, MSG_ERROR);
        return;
    }
    OpenByKind(kind);
}

void MainFrame::OpenRecentFile(int id)
{
    ForgetLastOpenFile forget;
    const char* path = owner && owner->menuBar ? owner->menuBar->RecentFilePath(id) : nullptr;
    if (!path)
        return;
    theLastOpenFile = StrDupReserve(path, 0);
    OpenByKind(ThisFileKindOf(theLastOpenFile.data));
}

// Only the kind counts, not the name: every 8-bit BMP goes to the picture
// loader, which makes an image window of a grey one.
void MainFrame::OpenByKind(int kind)
{
    static const struct {
        int bits;
        int id;
    } kOrder[] = {
        {FILE_BMP | FILE_COLOUR_PICTURE, M_FILE_OPEN_PICTURE},
        {FILE_GREY_IMAGE, M_FILE_OPEN_IMAGE},
        {FILE_2D, M_FILE_OPEN_2D},
        {FILE_PROJECTION_SET, M_FILE_OPEN_TOMO_INPUT},
        {FILE_1D, M_FILE_OPEN_1D},
        {FILE_POOL, M_FILE_OPEN_POOL},
    };
    for (const auto& entry : kOrder) {
        if (kind & entry.bits) {
            OnMenuCommand(entry.id);
            return;
        }
    }
    ThisMessageBox(this, "Invalid File or File Format not Recognized", theLastOpenFile.data,
                   MSG_ERROR);
}

void MainFrame::SetWorkingFolder()
{
    const char* answer =
        SelectFolderDialog(this, theWorkingFolder.data, "Set Working Folder", false);
    if (!answer || !*answer)
        return;
    // The dialog took one trailing separator off; one more is taken here,
    // so that "/data//" ends as "/data".  The root stays "/".
    std::string folder = answer;
    if (folder.size() > 1 && RemoveTrailingSlash(&folder[0]))
        folder.resize(strlen(folder.c_str()));
    if (!IsExistingFile(folder.c_str()) && !IsDirectoryOrDrive(folder.c_str())) {
        NewString dir;
        dir = GetDirectory(folder.c_str());
        folder = dir.data ? dir.data : "";
    }
    if (!IsDirectoryOrDrive(folder.c_str())) {
        std::string text = "Cannot Set Working Folder to \"" + folder + "\"";
        ThisMessageBox(this, text.c_str(), "Set Working Folder", MSG_ERROR);
        return;
    }
    std::string text = "Working Folder set to \"" + folder + "\"";
    ProtocolPrintf("\n\n%s\n", text.c_str());
    ThisMessageBox(this, text.c_str(), "Set Working Folder", MSG_WARNING);
    theWorkingFolder = StrDupReserve(folder.c_str(), 0);
    // Titles are relative to the working folder: every window names itself
    // again.  A copy of the list, since a frame may go away meanwhile.
    std::vector<ChildFrame*> frames = ChildFrames();
    for (ChildFrame* frame : frames)
        if (IsChildFrame(frame))
            frame->OnMenuCommand(M_RENAME);
}

void MainFrame::About()
{
    std::string text =
        std::string("FENK  -  Workbench for the Evaluation of Interferometric Measurements\n"
                    "Version  1.5\n"
                    "Built ") +
        __DATE__ + "  " + __TIME__ + "\n" +
        std::string(wxGetLibraryVersionInfo().GetVersionString().utf8_str().data()) +
        "\n\n"
        "Credits:  built on the wxWidgets toolkit and libXpm.\n"
        "Affiliations and funding:  none stated for this build.\n"
        "Contact:  please report problems together with the protocol file.";
    ThisMessageBox(this, text.c_str(), "About FENK", MSG_WARNING);
}
