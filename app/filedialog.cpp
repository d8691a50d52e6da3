#include "app/filedialog.h"

#include "app/app.h"
#include "app/inactive.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/seams.h"
#include "base/strings.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include <string>
#include <vector>

#include <gtk/gtk.h>

// The names chosen, by their bytes.  GTK's chooser holds them as the
// system gives them; the toolkit's own answer converts them on the way and
// gives an empty path for a name that is not UTF-8.
static std::vector<std::string> ChosenPaths(wxFileDialog& dialog, bool multiple)
{
    std::vector<std::string> chosen;
    GtkWidget* widget = dialog.GetHandle();
    if (widget && GTK_IS_FILE_CHOOSER(widget)) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(widget));
        for (GSList* n = names; n; n = n->next) {
            if (n->data && (multiple || chosen.empty()))
                chosen.emplace_back(static_cast<const char*>(n->data));
            g_free(n->data);
        }
        g_slist_free(names);
        return chosen;
    }
    wxArrayString paths;
    if (multiple)
        dialog.GetPaths(paths);
    else
        paths.Add(dialog.GetPath());
    for (const wxString& p : paths)
        chosen.push_back(PathBytes(p));
    return chosen;
}

static bool ShowToolkitFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer)
{
    wxWindow* owner = request.parent
                          ? static_cast<wxWindow*>(const_cast<void*>(request.parent))
                          : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    InactiveScope busy(owner);
    if (FileDialogScriptActive())
        return ScriptedFileDialogAnswer(request, answer);

    long style = 0;
    if (request.flags & FD_SAVE) {
        style = wxFD_SAVE;
        if (request.flags & FD_OVERWRITE_PROMPT)
            style |= wxFD_OVERWRITE_PROMPT;
    } else {
        style = wxFD_OPEN;
        if (request.flags & FD_MULTIPLE)
            style |= wxFD_MULTIPLE;
    }
    wxString name = ToolkitPath(request.defaultName);
    wxString folder = ToolkitPath(request.initialFolder);
    if (name.Contains("/")) {
        // A proposed name with a folder part starts in that folder.
        wxFileName full(name);
        if (folder.empty())
            folder = full.GetPath();
        name = full.GetFullName();
    }
    wxFileDialog dialog(owner, FromText(request.title), folder, name,
                        request.filters ? FromText(request.filters) : wxString("All Files (*)|*"),
                        style);
    if (request.filters && request.filterIndex > 0)
        dialog.SetFilterIndex(request.filterIndex - 1);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    answer.filterIndex = request.filters ? dialog.GetFilterIndex() + 1 : 0;
    answer.paths = ChosenPaths(dialog, style & wxFD_MULTIPLE);
    return !answer.paths.empty();
}

void InstallFileDialogs()
{
    SetFileDialogImpl(ShowToolkitFileDialog);
}

char* ThisFileSelector(wxWindow* parent, const char* message, const char* defaultPath,
                       const char* wildcard, int flags, const char* defaultName,
                       const char* defaultExtension, int, int)
{
    static std::string chosen;
    FileDialogRequest request;
    request.parent = parent;
    request.title = message;
    request.initialFolder = defaultPath;
    request.defaultName = defaultName;
    request.defaultExtension = defaultExtension;
    request.filters = wildcard;
    request.filterIndex = wildcard ? 1 : 0;
    request.flags = flags & (FD_OPEN | FD_SAVE | FD_OVERWRITE_PROMPT | FD_HIDE_READONLY);
    if (!(request.flags & (FD_OPEN | FD_SAVE)))
        request.flags |= FD_OPEN;
    FileDialogAnswer answer;
    answer.filterIndex = request.filterIndex;
    if (!ShowFileDialog(request, answer) || answer.paths.empty())
        return nullptr;
    chosen = answer.paths[0];
    if (defaultExtension && *defaultExtension) {
        NewString ext;
        ext = GetExtension(chosen.c_str());
        if (!ext.data) {
            if (defaultExtension[0] != '.')
                chosen += '.';
            chosen += defaultExtension;
        }
    }
    return &chosen[0];
}
