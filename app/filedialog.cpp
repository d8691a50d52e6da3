#include "app/filedialog.h"

#include "app/app.h"
#include "app/inactive.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/seams.h"
#include "base/shell.h"
#include "base/strings.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fnmatch.h>
#include <libintl.h>
#include <sys/stat.h>
#include <gtk/gtk.h>

// A text that GLib allocated, freed.
static std::string Owned(gchar* text)
{
    std::string s = text ? text : "";
    g_free(text);
    return s;
}

// The names chosen, by their bytes.  GTK's chooser holds them as the
// system gives them; the toolkit's own answer converts them on the way and
// gives an empty path for a name that is not UTF-8.
static std::vector<std::string> ChosenPaths(wxDialog& dialog, bool multiple,
                                            const std::function<wxArrayString()>& toolkitAnswer)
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
        if (chosen.empty() && gtk_file_chooser_get_action(GTK_FILE_CHOOSER(widget)) ==
                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) {
            // Nothing marked in the folder chooser: the folder shown.
            if (gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(widget)))
                chosen.push_back(Owned(folder));
        }
        return chosen;
    }
    for (const wxString& p : toolkitAnswer())
        chosen.push_back(PathBytes(p));
    return chosen;
}

// U+FFFD, as GTK and GIO show a byte of a name that does not decode.
static const char kReplaced[] = "\xEF\xBF\xBD";

// The entries of folder that GTK shows as shown, by their bytes; the search
// stops at the second.  An entry shows as GIO's display name (with GIO's
// addition after a name that is not UTF-8) and, unless displayNameOnly,
// as that name without the addition: the chooser puts either into its
// name and location fields.
static std::vector<std::string> EntriesShownAs(const std::string& folder, const std::string& shown,
                                               bool displayNameOnly)
{
    std::vector<std::string> found;
    // Only a name that is not UTF-8 shows otherwise than it is, and its
    // shown text holds U+FFFD: a typo never lists a folder.
    if (shown.find(kReplaced) == std::string::npos)
        return found;
    GFile* dir = g_file_new_for_path(folder.c_str());
    GFileEnumerator* entries =
        g_file_enumerate_children(dir, G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME,
                                  G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    g_object_unref(dir);
    if (!entries)
        return found;
    while (found.size() < 2) {
        GFileInfo* info = g_file_enumerator_next_file(entries, nullptr, nullptr);
        if (!info)
            break;
        const char* name = g_file_info_get_name(info);
        const char* display = g_file_info_get_display_name(info);
        if (name && ((display && shown == display) ||
                     (!displayNameOnly && shown == Owned(g_filename_display_name(name)))))
            found.push_back(name);
        g_object_unref(info);
    }
    g_object_unref(entries);
    return found;
}

// A chooser's answer by the bytes of the names it stands for: a component
// that names nothing on disk but is the shown text of exactly one entry of
// its folder stands for that entry.  The rest of an answer that still names
// nothing stays as it came; alike, when given, gets the component that
// stood for more than one entry.
static std::string ShownPathOnDisk(const std::string& path, std::string* alike = nullptr)
{
    struct stat status;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &status) == 0)
        return path;
    std::string onDisk;
    for (size_t from = 1; from <= path.size();) {
        size_t to = path.find('/', from);
        if (to == std::string::npos)
            to = path.size();
        const std::string part = path.substr(from, to - from);
        from = to + 1;
        if (part.empty())
            continue;
        std::string next = onDisk + "/" + part;
        if (lstat(next.c_str(), &status) != 0) {
            const std::vector<std::string> entries = EntriesShownAs(onDisk.empty() ? "/" : onDisk, part, false);
            if (entries.size() != 1) {
                if (alike && entries.size() > 1)
                    *alike = part;
                return next + path.substr(to);
            }
            next = onDisk + "/" + entries[0];
        }
        onDisk = next;
    }
    return onDisk.empty() ? "/" : onDisk;
}

// Tells the user that a name chosen stands for more entries of its folder
// than one (several), or for none, so that nothing is taken for it.
static void SayNameIsNotOneEntry(const void* parent, const std::string& name, const std::string& path,
                                 bool several, bool folder)
{
    const std::string text = "\"" + name + "\" Stands for " +
                             (several ? std::string("More than One ") + (folder ? "Folder" : "File")
                                      : std::string("No ") + (folder ? "Folder" : "File")) +
                             ":\nPlease Pick it in the List.";
    ThisMessageBox(parent, text.c_str(), path.c_str(), MSG_ERROR);
}

// A name letter by letter as the save dialog shows it, each letter with
// the bytes that it stands for in the file's name.
struct Letter {
    std::string shown, bytes;
};
using Letters = std::vector<Letter>;

// The letters of a name by its bytes: each stands for itself, and a byte
// that does not decode is a letter of its own.
static Letters LettersOf(const std::string& name)
{
    Letters letters;
    for (size_t i = 0; i < name.size();) {
        const size_t n =
            std::max<size_t>(1, Utf8Length(reinterpret_cast<const unsigned char*>(&name[i])));
        letters.push_back({name.substr(i, n), name.substr(i, n)});
        i += n;
    }
    return letters;
}

// The letters of text, those that line up with from's letters taking the
// bytes that from's stand for; the others are the user's own typing and
// stand for themselves.  The letters line up over the longest common
// subsequence of the two, so that a letter left in place maps back
// whatever was typed before, inside and after it.  Names are short (at
// most 255 bytes), so the full table of common lengths is small.
static Letters LinedUp(const Letters& from, const std::string& text)
{
    Letters letters = LettersOf(text);
    const size_t n = from.size(), m = letters.size();
    // common[i * (m + 1) + j]: the length of the longest common subsequence
    // of from's letters from i on and text's letters from j on.
    std::vector<unsigned> common((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned& { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = from[i].shown == letters[j].shown ? at(i + 1, j + 1) + 1
                                                         : std::max(at(i + 1, j), at(i, j + 1));
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (from[i].shown == letters[j].shown)
            letters[j++].bytes = from[i++].bytes;
        else if (at(i + 1, j) >= at(i, j + 1))
            ++i;
        else
            ++j;
    }
    return letters;
}

std::string SaveDialogPath(const std::string& proposed, const std::string& shown,
                           const std::string& answer)
{
    // The dialog was given the proposal through FromText, which shows each
    // byte that does not decode as one U+FFFD, as here.
    Letters letters = LettersOf(proposed);
    for (Letter& letter : letters) {
        if (letter.bytes.size() == 1 && static_cast<unsigned char>(letter.bytes[0]) >= 0x80)
            letter.shown = kReplaced;
    }
    const size_t name = answer.rfind('/') + 1;
    std::string path = answer.substr(0, name);
    for (const Letter& letter : LinedUp(LinedUp(letters, shown), answer.substr(name)))
        path += letter.bytes;
    return path;
}

// What GIO puts after the display name of a file whose name is not UTF-8
// (" (invalid encoding)" in English), in the running locale: GLib's own
// translation, looked up as GLib looks it up.
static std::string GioAddition()
{
    // GLib binds its catalogue to UTF-8 before its first translation.
    bind_textdomain_codeset("glib20", "UTF-8");
    return g_dgettext("glib20", " (invalid encoding)");
}

// Whether a save's name is the text that GTK puts into the name field for
// a file whose name is not UTF-8 (from its list, its completion popup, or
// completed after a click in the path bar): U+FFFD, then GIO's addition.
static bool ShowsGioAddition(const std::string& name)
{
    const std::string addition = GioAddition();
    if (addition.empty() || name.size() <= addition.size() ||
        name.compare(name.size() - addition.size(), addition.size(), addition) != 0)
        return false;
    return name.find(kReplaced) < name.size() - addition.size();
}

// The file that a save's answer stands for, or "" for none.  A name that
// names nothing and shows GIO's addition is the text GTK gave an entry of
// the folder, and stands for the one entry whose display name it is
// (several: more than one shows so).  Any other name is lined up with the
// proposal: a name that the user typed or kept never stands for an entry
// that merely shows alike.
static std::string SavePath(const std::string& proposed, const std::string& shown, const std::string& answer,
                            bool& several)
{
    several = false;
    // The folder part, with its '/', by the bytes of the folders it names.
    const size_t cut = answer.rfind('/') + 1;
    std::string folder = answer.substr(0, cut);
    if (folder.size() > 1)
        folder = ShownPathOnDisk(folder.substr(0, folder.size() - 1)) + "/";
    const std::string name = answer.substr(cut), path = folder + name;
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 || !ShowsGioAddition(name))
        return SaveDialogPath(proposed, shown, path);
    const std::vector<std::string> entries = EntriesShownAs(folder, name, true);
    several = entries.size() > 1;
    return entries.size() == 1 ? folder + entries[0] : "";
}

// Records answers in GTK's list of recent files, which every GTK program
// of the user shares and its choosers show, by the URI of their bytes, as
// GTK's chooser records an answer that it takes itself.
static void RecordRecent(const std::vector<std::string>& paths)
{
    GtkRecentManager* recent = gtk_recent_manager_get_default();
    for (const std::string& path : paths) {
        GFile* file = g_file_new_for_path(path.c_str());
        gtk_recent_manager_add_item(recent, Owned(g_file_get_uri(file)).c_str());
        g_object_unref(file);
    }
}

// The recent files that GTK recorded for saves that the program took as
// other files: they name nothing.  GTK adds an entry once it has learnt
// its kind, which may be after the chooser has closed, so each goes at
// once and whenever it shows again.
static std::set<std::string>& Forgotten()
{
    static std::set<std::string> uris;
    return uris;
}

static void DropForgotten(GtkRecentManager* recent, gpointer)
{
    for (const std::string& uri : Forgotten())
        if (gtk_recent_manager_has_item(recent, uri.c_str()))
            gtk_recent_manager_remove_item(recent, uri.c_str(), nullptr);
}

static void ForgetRecent(const std::string& path)
{
    GtkRecentManager* recent = gtk_recent_manager_get_default();
    if (Forgotten().empty())
        g_signal_connect(recent, "changed", G_CALLBACK(DropForgotten), nullptr);
    GFile* file = g_file_new_for_path(path.c_str());
    Forgotten().insert(Owned(g_file_get_uri(file)));
    g_object_unref(file);
    DropForgotten(recent, nullptr);
}

bool FileNameMatches(const char* patterns, const char* path)
{
    if (!patterns || !path)
        return false;
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    std::string list = patterns;
    size_t from = 0;
    while (from <= list.size()) {
        size_t to = list.find(';', from);
        if (to == std::string::npos)
            to = list.size();
        const std::string pattern = list.substr(from, to - from);
        if (!pattern.empty() && fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

// GTK matches a filter's patterns against the name it shows, in which a
// byte that is not UTF-8 has become U+FFFD, and lets case count: "*.bmp"
// would show neither "caf\xe9.bmp" nor the "PROBE.BMP" of a camera.  Each
// filter also matches its patterns against the file's own name, by its
// bytes and regardless of case.
static void MatchFiltersByBytes(GtkFileChooser* chooser, const char* filters)
{
    const std::string list = FilterList(filters);
    GSList* shown = gtk_file_chooser_list_filters(chooser);
    int k = 1;
    for (GSList* f = shown; f && k <= FilterCount(list); f = f->next, ++k) {
        gtk_file_filter_add_custom(
            GTK_FILE_FILTER(f->data), GTK_FILE_FILTER_FILENAME,
            [](const GtkFileFilterInfo* info, gpointer data) -> gboolean {
                return (info->contains & GTK_FILE_FILTER_FILENAME) &&
                       FileNameMatches(static_cast<std::string*>(data)->c_str(), info->filename);
            },
            new std::string(FilterPattern(list, k)),
            [](gpointer data) { delete static_cast<std::string*>(data); });
    }
    g_slist_free(shown);
}

// The start folder of a folder chooser as GTK names it, the folder that the
// chooser lists around it, and whether the chooser has marked it yet: until
// then the chooser answers with the folder it lists.
struct FolderStart {
    std::string folder;
    std::string listed;
    bool marked = false;
};

static void NoteMarked(GtkFileChooser* chooser, gpointer data)
{
    auto* start = static_cast<FolderStart*>(data);
    start->marked = start->marked || Owned(gtk_file_chooser_get_filename(chooser)) == start->folder;
}

// The first widget inside widget (itself included) that is what is asked.
static GtkWidget* FindWidget(GtkWidget* widget, bool (*is)(GtkWidget*))
{
    if (!widget)
        return nullptr;
    if (is(widget))
        return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c && !found; c = c->next)
            found = FindWidget(GTK_WIDGET(c->data), is);
        g_list_free(children);
    }
    return found;
}

// The name or location field of a chooser (GTK makes it on demand), or null.
static GtkWidget* LocationEntry(GtkWidget* widget)
{
    return FindWidget(widget, [](GtkWidget* w) {
        return GTK_IS_ENTRY(w) && strcmp(G_OBJECT_TYPE_NAME(w), "GtkFileChooserEntry") == 0;
    });
}

// An open or folder chooser that the program answers before GTK handles
// Open (its click, and Enter in the location field or a folder chooser's
// list).  GTK would take the shown text of a name that is not UTF-8 as a
// name of its own, which names nothing; would make a folder of any name
// typed into a folder chooser; and Enter in a folder chooser's list would
// go into the folder marked there instead of answering it.
struct ChooserAnswer {
    wxDialog* dialog = nullptr;
    GtkWidget* widget = nullptr;
    GtkWidget* accept = nullptr;
    gulong completing = 0;  // the hook that notes GTK's inline completions
    gulong keys = 0;        // the hook that sees Enter reach the location field
    guint entering = 0;     // the timer that goes into intoFolder
    std::string intoFolder;
    bool folder = false;
    bool answered = false;
    std::vector<std::string> paths;
};

// Enter pressed alone.
static bool IsEnter(const GdkEventKey* event)
{
    return (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
            event->keyval == GDK_KEY_ISO_Enter) &&
           !(event->state & gtk_accelerator_get_default_mod_mask());
}

// GTK completes a location as it is typed: it appends the common beginning
// of the names that the text may go on to, and leaves that part selected.
// Noted on the field as the text before and the text completed to.
struct InlineCompletion {
    std::string typed, completed;
};
static const char kInlineCompletion[] = "fenk-inline-completion";

// The signal by which an entry's completion appends to its text.
static guint InsertPrefixSignal()
{
    // Its class may not be made yet: GTK makes the field on demand.
    static const guint signal = [] {
        gpointer completionClass = g_type_class_ref(GTK_TYPE_ENTRY_COMPLETION);
        const guint id = g_signal_lookup("insert-prefix", GTK_TYPE_ENTRY_COMPLETION);
        g_type_class_unref(completionClass);
        return id;
    }();
    return signal;
}

// Notes a completion that GTK is about to append; GTK also asks again when
// there is nothing to append, which leaves the last completion noted.
static gboolean NoteCompletion(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    auto& a = *static_cast<ChooserAnswer*>(data);
    GtkWidget* entry = gtk_entry_completion_get_entry(GTK_ENTRY_COMPLETION(g_value_get_object(&values[0])));
    const char* completed = g_value_get_string(&values[1]);
    if (!entry || !GTK_IS_ENTRY(entry) || !completed || gtk_widget_get_toplevel(entry) != a.widget)
        return TRUE;
    const std::string typed = gtk_entry_get_text(GTK_ENTRY(entry));
    if (g_utf8_strlen(completed, -1) > g_utf8_strlen(typed.c_str(), -1) && std::string(completed).rfind(typed, 0) == 0)
        g_object_set_data_full(G_OBJECT(entry), kInlineCompletion, new InlineCompletion{typed, completed},
                               [](gpointer p) { delete static_cast<InlineCompletion*>(p); });
    return TRUE;
}

// Runs change on a location field with GTK's own handlers of the field
// held: each change of the text would clear the list's mark a moment later.
static void QuietlyChange(ChooserAnswer& a, GtkWidget* entry, const std::function<void()>& change)
{
    GtkWidget* own = FindWidget(a.widget, [](GtkWidget* w) -> bool { return GTK_IS_FILE_CHOOSER_WIDGET(w); });
    if (own)
        g_signal_handlers_block_matched(entry, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, own);
    change();
    if (own)
        g_signal_handlers_unblock_matched(entry, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, own);
}

// The names marked in a chooser's list, by their bytes: the list's rows
// hold each name's GFile.
static std::vector<std::string> MarkedInList(GtkWidget* list)
{
    std::vector<std::string> marked;
    GtkTreeModel* model = nullptr;
    GList* rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), &model);
    int column = -1;
    for (int c = 0; model && column < 0 && c < gtk_tree_model_get_n_columns(model); ++c)
        if (gtk_tree_model_get_column_type(model, c) == G_TYPE_FILE)
            column = c;
    for (GList* r = rows; r && column >= 0; r = r->next) {
        GtkTreeIter iter;
        GFile* file = nullptr;
        if (gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath*>(r->data)))
            gtk_tree_model_get(model, &iter, column, &file, -1);
        if (file) {
            marked.push_back(Owned(g_file_get_path(file)));
            g_object_unref(file);
        }
    }
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return marked;
}

// Whether text is what GTK puts into the location field for the entry at
// path when the entry is marked in the list: GIO's display name, to which
// the field may have appended a '/'.
static bool EchoesEntry(const std::string& text, const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME,
                                        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    g_object_unref(file);
    if (!info)
        return false;
    const std::string shown = g_file_info_get_display_name(info);
    g_object_unref(info);
    return !shown.empty() && (text == shown || text == shown + "/");
}

// The path that a location typed into a chooser names: from the folder
// listed, from home after "~", or from the root.
static std::string LocationPath(GtkFileChooser* chooser, const std::string& text)
{
    std::string relative = text;
    if (text == "~" || text.compare(0, 2, "~/") == 0)
        relative = g_get_home_dir() + text.substr(1);
    const std::string listed = Owned(gtk_file_chooser_get_current_folder(chooser));
    GFile* base = g_file_new_for_path(listed.empty() ? "/" : listed.c_str());
    GFile* file = g_file_resolve_relative_path(base, relative.c_str());
    std::string path = file ? Owned(g_file_get_path(file)) : "";
    if (file)
        g_object_unref(file);
    g_object_unref(base);
    return path;
}

// The completion GTK last appended to a field, while the field still holds
// it selected as GTK left it (from start to end, in letters); null once the
// user has moved the cursor or typed.
static const InlineCompletion* UntouchedCompletion(GtkWidget* entry, int& start, int& end)
{
    const auto* completion = static_cast<const InlineCompletion*>(g_object_get_data(G_OBJECT(entry), kInlineCompletion));
    if (!completion || completion->completed != gtk_entry_get_text(GTK_ENTRY(entry)) ||
        !gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end) ||
        start != g_utf8_strlen(completion->typed.c_str(), -1) ||
        end != g_utf8_strlen(completion->completed.c_str(), -1))
        return nullptr;
    return completion;
}

// Takes GTK's inline completion out of a location field where the text
// typed before it names something already: the beginning that a folder's
// names share, which GTK appends to the folder typed with its '/' ("b_"
// after "data/"), still selected as GTK left it, is no part of the answer.
// A completion of a name typed in part is taken, as GTK takes it; a
// selection that the user made, and a completion that the user took on by
// moving the cursor or typing, stay.
static void DropInlineCompletion(ChooserAnswer& a, GtkWidget* entry)
{
    int start = 0, end = 0;
    struct stat status;
    const InlineCompletion* completion = UntouchedCompletion(entry, start, end);
    if (!completion ||
        lstat(ShownPathOnDisk(LocationPath(GTK_FILE_CHOOSER(a.widget), completion->typed)).c_str(), &status) != 0)
        return;
    QuietlyChange(a, entry, [&] { gtk_editable_delete_text(GTK_EDITABLE(entry), start, end); });
}

// Enter in the location field while GTK's completion list is shown reaches
// the field through that list, which takes the completion on before the
// field answers: GTK's completion is taken out as Enter arrives.
static gboolean EnterReachesField(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    auto& a = *static_cast<ChooserAnswer*>(data);
    GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    const auto* event = static_cast<const GdkEventKey*>(g_value_get_boxed(&values[1]));
    if (event && event->type == GDK_KEY_PRESS && IsEnter(event) && widget == LocationEntry(a.widget))
        DropInlineCompletion(a, widget);
    return TRUE;
}

static void AnswerChooser(ChooserAnswer& a)
{
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(a.widget);
    GtkWidget* entry = LocationEntry(a.widget);
    if (entry)
        DropInlineCompletion(a, entry);
    const std::string typed = entry && gtk_widget_get_mapped(entry) ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
    std::vector<std::string> given;
    if (a.folder) {
        // The location shown, whatever has the focus, unless it is only
        // GTK's echo of the folder marked in the list: two folders may
        // show alike there.  With the location field open and empty GTK
        // would answer with the folder it lists, though the list still
        // shows a folder marked: the chooser answers with what it shows
        // marked.
        GtkWidget* list = FindWidget(a.widget, [](GtkWidget* w) -> bool { return GTK_IS_TREE_VIEW(w); });
        const std::vector<std::string> marked = list ? MarkedInList(list) : std::vector<std::string>();
        if (!typed.empty() && !(marked.size() == 1 && EchoesEntry(typed, marked[0])))
            given = {LocationPath(chooser, typed)};
        else if (!marked.empty())
            given = {marked[0]};
        else
            given = {Owned(gtk_file_chooser_get_current_folder(chooser))};
    } else {
        given = ChosenPaths(*a.dialog, true, [] { return wxArrayString(); });
    }
    for (std::string& path : given) {
        std::string alike;
        path = ShownPathOnDisk(path, &alike);
        if (!alike.empty()) {
            // Nothing is taken for it; the chooser stays up for the pick.
            SayNameIsNotOneEntry(a.dialog, alike, path, true, a.folder);
            return;
        }
    }
    struct stat status;
    if (a.folder) {
        // Never GTK's own answer, which makes a folder of a name typed.
        if (given[0].empty())
            return;
        a.paths = {given[0]};
    } else if (given.size() == 1 && stat(given[0].c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        // A folder typed or marked is gone into, as GTK does with a name
        // it can take.  GTK marks the first row once it has listed the
        // folder, and clears the mark 150 ms after the location field last
        // changed: the folder is gone into after that, so that the mark
        // stays and Open can take it.
        if (entry)
            QuietlyChange(a, entry, [&] { gtk_entry_set_text(GTK_ENTRY(entry), ""); });
        a.intoFolder = given[0];
        if (!a.entering)
            a.entering = g_timeout_add(
                200,
                [](gpointer data) -> gboolean {
                    auto& a = *static_cast<ChooserAnswer*>(data);
                    a.entering = 0;
                    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(a.widget), a.intoFolder.c_str());
                    return G_SOURCE_REMOVE;
                },
                &a);
        return;
    } else {
        bool all = !given.empty();
        for (const std::string& path : given)
            all = all && lstat(path.c_str(), &status) == 0;
        if (!all) {
            // GTK's own road, with what it does with a name it cannot open.
            gtk_dialog_response(GTK_DIALOG(a.widget), GTK_RESPONSE_ACCEPT);
            return;
        }
        a.paths = given;
    }
    a.answered = true;
    a.dialog->EndModal(wxID_OK);
}

static void AcceptClicked(GtkButton*, gpointer data)
{
    AnswerChooser(*static_cast<ChooserAnswer*>(data));
}

static gboolean EnterPressed(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto& a = *static_cast<ChooserAnswer*>(data);
    if (!IsEnter(event))
        return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    // The list answers with its mark only in a folder chooser; in an open
    // chooser Enter there opens a folder or takes a file, as GTK does it.
    if (!focus || !(focus == LocationEntry(a.widget) || (a.folder && GTK_IS_TREE_VIEW(focus))))
        return FALSE;
    AnswerChooser(a);
    return TRUE;
}

// Puts AnswerChooser before GTK's handling of Open; nothing where the
// dialog is not GTK's chooser with its Open button.
static void AnswerBeforeGtk(wxDialog& dialog, bool folder, ChooserAnswer& a)
{
    GtkWidget* widget = dialog.GetHandle();
    if (!widget || !GTK_IS_FILE_CHOOSER_DIALOG(widget))
        return;
    GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
    // GtkDialog answers the button's click with a response of its own.
    if (!accept || g_signal_handlers_block_matched(accept, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                                    widget) == 0)
        return;
    a.dialog = &dialog;
    a.folder = folder;
    a.widget = widget;
    a.accept = accept;
    g_signal_connect(accept, "clicked", G_CALLBACK(AcceptClicked), &a);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(EnterPressed), &a);
    // GTK makes the location field on demand, each time anew.
    a.completing = g_signal_add_emission_hook(InsertPrefixSignal(), 0,
                                              NoteCompletion, &a, nullptr);
    a.keys = g_signal_add_emission_hook(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), 0, EnterReachesField,
                                        &a, nullptr);
}

static void StopAnswering(ChooserAnswer& a)
{
    if (a.accept)
        g_signal_handlers_disconnect_by_data(a.accept, &a);
    if (a.widget)
        g_signal_handlers_disconnect_by_data(a.widget, &a);
    if (a.completing)
        g_signal_remove_emission_hook(InsertPrefixSignal(), a.completing);
    if (a.keys)
        g_signal_remove_emission_hook(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), a.keys);
    if (a.entering)
        g_source_remove(a.entering);
}

// The names a closed chooser answered with: the program's own answer, which
// already stands for the names on disk, or GTK's, taken by its shown text.
static std::vector<std::string> AnswerPaths(const ChooserAnswer& own, wxDialog& dialog, bool multiple,
                                            const std::function<wxArrayString()>& toolkitAnswer)
{
    if (own.answered)
        return own.paths;
    std::vector<std::string> paths = ChosenPaths(dialog, multiple, toolkitAnswer);
    for (std::string& path : paths)
        path = ShownPathOnDisk(path);
    return paths;
}

// GTK lists the whole folder that its chooser shows before the chooser
// answers a click: shown inside a folder of 100,000 files it is busy for
// many seconds.  So the chooser shows the parent of its start folder with
// the start folder marked, which Open then takes.  Without a start folder,
// or with one that is gone, it starts at the working folder (GTK's own
// start would be its list of recent files).
static bool ShowFolderDialog(wxWindow* owner, const FileDialogRequest& request, FileDialogAnswer& answer)
{
    const char* initial = request.initialFolder;
    if (!IsDirectoryOrDrive(initial))
        initial = theWorkingFolder.data;
    // No folder for the toolkit, which would make it the folder shown.
    wxDirDialog dialog(owner, FromText(request.title), wxString(), wxDD_DEFAULT_STYLE);
    GtkWidget* widget = dialog.GetHandle();
    GtkFileChooser* chooser = widget && GTK_IS_FILE_CHOOSER(widget) ? GTK_FILE_CHOOSER(widget) : nullptr;
    FolderStart start;
    if (chooser && initial) {
        GFile* file = g_file_new_for_path(initial);
        GFile* parent = g_file_get_parent(file);
        start.folder = Owned(g_file_get_path(file));
        start.listed = parent ? Owned(g_file_get_path(parent)) : start.folder;
        gtk_file_chooser_select_file(chooser, file, nullptr);
        g_signal_connect(chooser, "selection-changed", G_CALLBACK(NoteMarked), &start);
        if (parent)
            g_object_unref(parent);
        g_object_unref(file);
    }
    ChooserAnswer own;
    AnswerBeforeGtk(dialog, true, own);
    const bool chosen = dialog.ShowModal() == wxID_OK;
    StopAnswering(own);
    if (chooser)
        g_signal_handlers_disconnect_by_data(chooser, &start);
    if (!chosen)
        return false;
    answer.paths = AnswerPaths(own, dialog, false, [&] {
        wxArrayString paths;
        paths.Add(dialog.GetPath());
        return paths;
    });
    // Open pressed while the chooser still reads the folder it lists (one
    // of many files) takes the start folder all the same.
    if (!start.marked && !start.folder.empty() && answer.paths == std::vector<std::string>{start.listed})
        answer.paths = {start.folder};
    // GTK records only the answers that it takes itself.
    if (own.answered)
        RecordRecent(answer.paths);
    return !answer.paths.empty();
}

// A save chooser's answer, taken as GTK answers.  GTK answers with the
// file marked in its list when the list had the focus last (a click on a
// file, then on Save), otherwise with the name field's text; the toolkit's
// handler of the answer closes the chooser, which moves the focus, and from
// then on GTK would give the name field's text in either case.  So the
// answer is read before any handler, at each response to the chooser: the
// last is the one that closes it.
struct SaveAnswer {
    wxDialog* dialog = nullptr;
    ChooserAnswer* noted = nullptr;  // GTK's completions of the name field
    bool taken = false;
    std::vector<std::string> paths;
};

// GTK completes the save's name field by itself whenever it has listed a
// folder while the field has the focus (the chooser opening on a large
// folder, a click in the path bar): a kept or typed name that shows like a
// file whose name is not UTF-8 gets GIO's addition appended, selected, and
// would then stand for that other file.  That addition, still selected as
// GTK left it, is no part of the answer; a completion the user took on by
// moving the cursor or typing, or one that completed a name typed in part,
// stays.
static void DropCompletedAddition(ChooserAnswer& a, GtkWidget* entry)
{
    int start = 0, end = 0;
    const InlineCompletion* completion = UntouchedCompletion(entry, start, end);
    if (!completion || completion->completed != completion->typed + GioAddition() ||
        ShowsGioAddition(completion->typed))
        return;
    QuietlyChange(a, entry, [&] { gtk_editable_delete_text(GTK_EDITABLE(entry), start, end); });
}

static gboolean SaveAnswered(GSignalInvocationHint*, guint n, const GValue* values, gpointer data)
{
    auto& a = *static_cast<SaveAnswer*>(data);
    if (n >= 2 && g_value_get_object(&values[0]) == G_OBJECT(a.dialog->GetHandle()) &&
        g_value_get_int(&values[1]) == GTK_RESPONSE_ACCEPT) {
        if (GtkWidget* entry = a.noted ? LocationEntry(a.noted->widget) : nullptr)
            DropCompletedAddition(*a.noted, entry);
        a.paths = ChosenPaths(*a.dialog, false, [] { return wxArrayString(); });
        a.taken = true;
    }
    return TRUE;
}

static bool ShowToolkitFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer)
{
    wxWindow* owner = request.parent
                          ? static_cast<wxWindow*>(const_cast<void*>(request.parent))
                          : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    InactiveScope busy(owner);
    if (FileDialogScriptActive())
        return ScriptedFileDialogAnswer(request, answer);
    if (request.flags & FD_FOLDER)
        return ShowFolderDialog(owner, request, answer);

    long style = 0;
    const bool save = request.flags & FD_SAVE;
    if (save) {
        style = wxFD_SAVE;
        if (request.flags & FD_OVERWRITE_PROMPT)
            style |= wxFD_OVERWRITE_PROMPT;
    } else {
        style = wxFD_OPEN;
        if (request.flags & FD_MULTIPLE)
            style |= wxFD_MULTIPLE;
    }
    std::string name = request.defaultName ? request.defaultName : "";
    std::string folder = request.initialFolder ? request.initialFolder : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // A proposed name with a folder part starts in that folder.
        if (folder.empty())
            folder = slash == 0 ? "/" : name.substr(0, slash);
        name.erase(0, slash + 1);
    }
    // GTK takes the name of a save dialog as text to show, which must be
    // UTF-8; the name to open is a file name and keeps its bytes.
    wxFileDialog dialog(owner, FromText(request.title), ToolkitPath(folder.c_str()),
                        save ? FromText(name.c_str()) : ToolkitPath(name.c_str()),
                        request.filters ? FromText(request.filters) : wxString("All Files (*)|*"),
                        style);
    if (request.filters && request.filterIndex > 0)
        dialog.SetFilterIndex(request.filterIndex - 1);
    std::string shown;
    if (GtkWidget* widget = dialog.GetHandle(); widget && GTK_IS_FILE_CHOOSER(widget)) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
        if (request.filters)
            MatchFiltersByBytes(chooser, request.filters);
        if (save)
            shown = Owned(gtk_file_chooser_get_current_name(chooser));
    }
    ChooserAnswer own;
    SaveAnswer saved;
    saved.dialog = &dialog;
    const guint response = g_signal_lookup("response", GTK_TYPE_DIALOG);
    gulong hook = 0;
    if (!save) {
        AnswerBeforeGtk(dialog, false, own);
    } else if (GtkWidget* widget = dialog.GetHandle()) {
        hook = g_signal_add_emission_hook(response, 0, SaveAnswered, &saved, nullptr);
        if (GTK_IS_FILE_CHOOSER_DIALOG(widget)) {
            own.widget = widget;
            own.completing = g_signal_add_emission_hook(InsertPrefixSignal(), 0, NoteCompletion, &own, nullptr);
            saved.noted = &own;
        }
    }
    const bool chosen = dialog.ShowModal() == wxID_OK;
    StopAnswering(own);
    if (hook)
        g_signal_remove_emission_hook(response, hook);
    if (!chosen)
        return false;
    answer.filterIndex = request.filters ? dialog.GetFilterIndex() + 1 : 0;
    auto toolkitAnswer = [&] {
        wxArrayString paths;
        if (style & wxFD_MULTIPLE)
            dialog.GetPaths(paths);
        else
            paths.Add(dialog.GetPath());
        return paths;
    };
    if (save) {
        const std::vector<std::string> given = saved.taken ? saved.paths : ChosenPaths(dialog, false, toolkitAnswer);
        if (given.empty())
            return false;
        bool several = false;
        const std::string path = SavePath(name, shown, given[0], several);
        // GTK has recorded its answer in its recent files already: where
        // the program takes another file or none, that entry names nothing.
        if (path != given[0])
            ForgetRecent(given[0]);
        if (path.empty()) {
            const std::string named = given[0].substr(given[0].rfind('/') + 1);
            SayNameIsNotOneEntry(owner, named, given[0], several, false);
            return false;
        }
        if (path != given[0])
            RecordRecent({path});
        answer.paths = {path};
    } else {
        answer.paths = AnswerPaths(own, dialog, style & wxFD_MULTIPLE, toolkitAnswer);
        // GTK records only the answers that it takes itself.
        if (own.answered)
            RecordRecent(answer.paths);
    }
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
    request.flags = flags & (FD_OPEN | FD_SAVE | FD_OVERWRITE_PROMPT | FD_HIDE_READONLY | FD_FOLDER);
    if (!(request.flags & (FD_OPEN | FD_SAVE | FD_FOLDER)))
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
