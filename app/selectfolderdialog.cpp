/*
 * Runs a modal folder dialog whose OK button, Return key and Browse button all go through
 * callbacks capturing this function's locals. The callbacks write the accepted folder into current
 * and set accepted, and hiding the box ends Show. The result is copied into a file static so the
 * returned pointer outlives the call.
 */
#include "app/selectfolderdialog.h"

#include "app/app.h"
#include "app/dialogbox.h"
#include "app/filedialog.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/shell.h"

#include <string>

// The id the button callback compares against to tell Browse from OK and Cancel.
enum { BROWSE_ID = 33333 };

// The folder accepted last, handed to the caller.
static std::string theSelectedFolder;

// A typed '\' separates folders as '/' does; one trailing separator is
// removed, and the root folder stays "/".
static std::string WithoutTrailingSlash(const std::string& text)
{
    // Backslashes become slashes first, so "C:\data\" is handled as "C:/data/" and comes back as
    // "C:/data".
    std::string t = text;
    ForwardSlashes(&t[0]);
    // A text of one character, such as "/", is returned as it is so the root keeps its separator.
    if (t.size() < 2)
        return t;
    RemoveTrailingSlash(&t[0]);
    // Rebuilt from c_str, so the length ends at the first terminator in the buffer rather than at
    // the old size.
    return std::string(t.c_str());
}

static void ReportInvalidFolder(wxWindow* parent, const std::string& folder)
{
    char text[2000];
    // %.1900s caps the folder name so that it and the fixed words fit the 2000-byte buffer.
    snprintf(text, sizeof text, "Invalid Folder \"%.1900s\" Selected", folder.c_str());
    ThisMessageBox(parent, text, "Select Folder", MSG_ERROR);
}

static std::string Text(const wxTextCtrl* text)
{
    return PathBytes(text->GetValue());
}

const char* SelectFolderDialog(wxWindow* parent, const char* folder, const char* title,
                               bool allowEmpty)
{
    std::string current = folder ? folder : "";
    ThisDialogBox* box = new ThisDialogBox(parent, title, true);
    wxTextCtrl* text = box->AddPathText("Folder:", current.c_str(), 400);
    box->NewLine();
    // Three equal buttons share the content width less 40 for gaps, never narrower than 80: a
    // content width of 400 gives 120 each.
    int width = (box->ContentWidth() - 40) / 3;
    if (width < 80)
        width = 80;
    box->AddButton("OK", DIALOG_OK, width);
    box->AddButton("Cancel", DIALOG_CANCEL, width);
    box->AddButton("Browse ...", BROWSE_ID, width);
    bool accepted = false;

    // Shared by OK and by Return in the text. An empty text passes only with allowEmpty; anything
    // else must name an existing folder or drive, or the error box shows and the dialog stays
    // open.
    auto accept = [&](ThisDialogBox& b) {
        std::string t = WithoutTrailingSlash(Text(text));
        if ((t.empty() && allowEmpty) || IsDirectoryOrDrive(t.c_str())) {
            current = t;
            accepted = true;
            b.Show(false);
            return;
        }
        ReportInvalidFolder(&b, t);
    };
    box->SetButtonCallback([&](ThisDialogBox& b, int id) {
        if (id == DIALOG_OK) {
            accept(b);
        } else if (id == BROWSE_ID) {
            // The toolkit's folder chooser, which can also take an empty
            // folder; an answer naming a file stands for its folder, and
            // one that names nothing changes nothing.
            char* chosen = ThisFileSelector(&b, "Select Folder", current.c_str(), nullptr,
                                            FD_FOLDER, nullptr, nullptr);
            if (!chosen || !*chosen)
                return;
            std::string t = WithoutTrailingSlash(chosen);
            if (!IsDirectoryOrDrive(t.c_str())) {
                if (!IsExistingFile(t.c_str()))
                    return;
                // A chosen file stands for the folder that holds it.
                NewString dir;
                dir = GetDirectory(t.c_str());
                t = dir.data ? dir.data : "";
            }
            // Tested again, since the folder derived from a file can still fail, for example when
            // no directory is found and t is left empty.
            if (!IsDirectoryOrDrive(t.c_str())) {
                ReportInvalidFolder(&b, t);
                return;
            }
            current = t;
            // ChangeValue sends no text-change event, so filling in the browsed folder triggers
            // nothing else.
            text->ChangeValue(ToolkitPath(t.c_str()));
        } else {
            b.Show(false);
        }
    });
    text->Bind(wxEVT_TEXT_ENTER, [&](wxCommandEvent&) { accept(*box); });
    // Show returns once a callback hides the box; Close follows so the box is done before the
    // locals its callbacks capture by reference go away.
    box->Show(true);
    box->Close(true);
    if (!accepted)
        return nullptr;
    // The static copy keeps the returned pointer valid until the next call overwrites it.
    theSelectedFolder = current;
    return theSelectedFolder.c_str();
}
