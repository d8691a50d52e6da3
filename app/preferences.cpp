// Preferences (the check marks 1920-1931) and the recent-file list.
#include "app/preferences.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/invalidstringdialog.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/shell.h"
#include "base/shellfiles.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

// Both globals persist for the run and are reassigned only by the Load and Save commands below.
NewString thePreferencesPath;
NewString theSavePreferencesName;

namespace {

// Reading and writing both walk every id from kStoredFirst to kStoredLast in order. A label's
// position in the list therefore maps back to its id by adding kStoredFirst.
const int kStoredFirst = PREF_IMAGE_NEW_WINDOW;
const int kStoredLast = PREF_SAVE_LITTLE_ENDIAN;

// The item's label as it stands in the menu, '&' included.
std::string MenuLabel(const ThisMenuBar* bar, int id)
{
    // An id without an item gives an empty string rather than failing, so the loops keep exactly
    // one label per id.
    wxMenuItem* item = bar->FindItem(id);
    if (!item)
        return std::string();
    return std::string(item->GetItemLabel().utf8_str().data());
}

MainMenuBar* TheMenuBar()
{
    // Null before the main window exists; PreferenceCommand then does nothing.
    return theMainWindow ? theMainWindow->menuBar : nullptr;
}

const char* const kPreferencesFilter = "Configuration Files (*.cfg)|*.cfg|All Files (*.*)|*.*";
int thePreferencesFilterIndex = 1;

} // namespace

// ---- The preferences file ------------------------------------------------------

bool ReadPreferences(MainMenuBar* bar, FILE* file)
{
    // All labels are copied before any line is read, so running out of memory returns false with
    // every check mark still unchanged.
    if (!bar || !file)
        return false;
    std::vector<std::string> labels;
    try {
        for (int id = kStoredFirst; id <= kStoredLast; ++id)
            labels.push_back(MenuLabel(bar, id));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The callback gets the position of the label matched in a line. With the header's numbering,
    // position 3 sets or clears item 1923. An invalid mark is only reported to the protocol and
    // leaves that item as it was. The result is ReadPreferenceLines' own.
    return ReadPreferenceLines(file, labels, [&](size_t label, PreferenceMark mark) {
        int id = kStoredFirst + int(label);
        if (mark == PREFERENCE_INVALID)
            ProtocolPrintf("\nInvalid Entry \"%s\" Encountered", labels[label].c_str());
        else
            bar->Check(id, mark == PREFERENCE_CHECKED);
    });
}

bool WritePreferences(FILE* file)
{
    MainFrame* frame = TopMainFrame();
    // Writes the top main frame's bar, not a bar passed in. A missing frame, or a bar that is not
    // a ThisMenuBar, gives false.
    ThisMenuBar* bar = frame ? dynamic_cast<ThisMenuBar*>(frame->GetMenuBar()) : nullptr;
    if (!file || !bar)
        return false;
    try {
        for (int id = kStoredFirst; id <= kStoredLast; ++id) {
            // The label is left-aligned and padded to 60 columns, followed by two blanks and the
            // state. A negative fprintf result stops at once with false, leaving the caller a
            // partly written file.
            if (fprintf(file, "%-60s  %s\n", MenuLabel(bar, id).c_str(),
                        bar->IsChecked(id) ? "Checked" : "Not Checked") < 0)
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- The two fixed sets ----------------------------------------------------------

void MainMenuBar::SetDefaultPreferences()
{
    // Eight fixed marks, then the byte-order and substitute marks; other marks in the range keep
    // their state.
    Check(PREF_IMAGE_NEW_WINDOW, true);
    Check(PREF_2D_NEW_WINDOW, true);
    Check(PREF_1D_NEW_WINDOW, true);
    Check(PREF_POOL_UPDATE, true);
    Check(PREF_ZOOM_UPDATE, true);
    Check(PREF_MASK_IN_SELECTION, false);
    Check(PREF_DATA_IN_SELECTION, false);
    Check(PREF_ABEL_STRICT, true);
    // Data files are written in the host's byte order unless the user has
    // chosen otherwise; a second call keeps that choice.
    if (!byteOrderSet) {
        // The flag is set before the marks, so only the first call ever writes the two byte-order
        // marks. On a little-endian host both end up checked, on a big-endian host both unchecked.
        byteOrderSet = true;
        Check(PREF_OPEN_LITTLE_ENDIAN, !IsBigEndian());
        Check(PREF_SAVE_LITTLE_ENDIAN, !IsBigEndian());
    }
    Check(PREF_INVALID_SUBSTITUTE, false);
    // An unchecked substitution substitutes nothing.
    theInvalidSubstitute = StrDupReserve("", 0);
}

void MainMenuBar::SetFastPreferences()
{
    Check(PREF_IMAGE_NEW_WINDOW, false);
    Check(PREF_2D_NEW_WINDOW, false);
    Check(PREF_1D_NEW_WINDOW, false);
    Check(PREF_POOL_UPDATE, false);
    Check(PREF_ZOOM_UPDATE, true);
    Check(PREF_MASK_IN_SELECTION, true);
    Check(PREF_DATA_IN_SELECTION, true);
    Check(PREF_ABEL_STRICT, false);
    Check(PREF_INVALID_SUBSTITUTE, false);
    theInvalidSubstitute = StrDupReserve("", 0);
}

// ---- The commands ----------------------------------------------------------------

// 1930: the toolkit has toggled the mark.  Checking it asks for the text;
// without an accepted, non-empty one the mark goes off again and the
// substitute stays as it was.
static void SubstituteInvalidsCommand(MainMenuBar* bar)
{
    // The toolkit has already flipped the mark, so an unchecked state here means the user turned
    // substitution off. The substitute then becomes an empty string.
    if (!bar->IsChecked(PREF_INVALID_SUBSTITUTE)) {
        bar->Check(PREF_INVALID_SUBSTITUTE, false);
        theInvalidSubstitute = StrDupReserve("", 0);
        return;
    }
    // Starts empty, so if the dialog leaves the buffer untouched, the text[0] test below fails and
    // the mark goes off.
    char text[INVALID_SUBSTITUTE_SIZE] = "";
    if (InvalidStringDialog(TopMainFrame(), text) && text[0]) {
        theInvalidSubstitute = StrDupReserve(text, 0);
        bar->Check(PREF_INVALID_SUBSTITUTE, true);
    } else {
        bar->Check(PREF_INVALID_SUBSTITUTE, false);
    }
}

static void LoadPreferencesCommand(MainMenuBar* bar)
{
    char* name = nullptr;
    // The dialog is offered the path of the last loaded preferences file, and name receives the
    // chosen path, which may be null.
    FilePtr file(ThisFileOpen(nullptr, &name, &thePreferencesFilterIndex, kPreferencesFilter,
                              "rb", thePreferencesPath.data));
    if (!file.File())
        return;
    // A null name becomes an empty string, so the messages below still have a valid path to show.
    std::string chosen = name ? name : "";
    if (ReadPreferences(bar, file.File())) {
        // Remembered only after a successful read, so the next Load starts from a file that was
        // read without error.
        thePreferencesPath = StrDupReserve(chosen.c_str(), 0);
        std::string text = "Preferences Loaded from File  \"" + chosen + "\"";
        ThisMessageBox(nullptr, text.c_str(), "Loading Preferences", MSG_WARNING);
    } else {
        ThisMessageBox(nullptr, "An Error Occurred while Loading Preferences",
                       "Loading Preferences", MSG_ERROR);
    }
}

static void SavePreferencesCommand()
{
    // Proposes the name last saved; ThisFileSave may point name at the newly chosen one.
    char* name = theSavePreferencesName.data;
    FILE* file = ThisFileSave(nullptr, &name, kPreferencesFilter, "wb");
    if (!file)
        return;
    std::string chosen = name ? name : "";
    // Remembered as soon as a file is chosen, even if writing it then fails.
    theSavePreferencesName = StrDupReserve(chosen.c_str(), 0);
    // The new file takes the place of an old one only when every line and
    // the close succeeded.
    bool saved = WritePreferences(file);
    if (saved)
        saved = ThisFileClose(file);
    else
        ThisFileDiscard(file);
    if (saved) {
        std::string text = "Preferences Saved to File  \"" + chosen + "\"";
        ThisMessageBox(nullptr, text.c_str(), "Saving Preferences", MSG_WARNING);
    } else {
        ThisMessageBox(nullptr, "An Error Occurred while Saving Preferences",
                       "Saving Preferences", MSG_ERROR);
    }
}

bool IsPreferenceCommand(int id)
{
    // One range covers the stored marks, the substitute and tab marks, and the Load, Save, Default
    // and Fast commands. With the header's numbering that is 1920 to 1935.
    return id >= PREF_IMAGE_NEW_WINDOW && id <= M_PREFERENCES_FAST;
}

void PreferenceCommand(int id)
{
    MainMenuBar* bar = TheMenuBar();
    if (!bar)
        return;
    switch (id) {
    case PREF_INVALID_SUBSTITUTE:
        SubstituteInvalidsCommand(bar);
        return;
    case PREF_TAB_DELIMITER:
        // The tab mark switches the ASCII delimiter between a tab and a single blank, and the data
        // layer's record follows the mark.
        theAsciiDelimiter = bar->IsChecked(id) ? '\t' : ' ';
        SetPreferenceChecked(id, bar->IsChecked(id));
        return;
    case M_PREFERENCES_LOAD:
        LoadPreferencesCommand(bar);
        return;
    case M_PREFERENCES_SAVE:
        SavePreferencesCommand();
        return;
    case M_PREFERENCES_DEFAULT:
        bar->SetDefaultPreferences();
        ThisMessageBox(nullptr, "Default Preferences have been Successfully Set",
                       "Set Default Preferences", MSG_WARNING);
        return;
    case M_PREFERENCES_FAST:
        bar->SetFastPreferences();
        ThisMessageBox(nullptr, "Preferences for Fast Working have been Successfully Set",
                       "Set Fast Preferences", MSG_WARNING);
        return;
    default:
        // A mark toggled by the user: the data layer's record follows it.
        if (id >= PREF_IMAGE_NEW_WINDOW && id <= PREF_SAVE_LITTLE_ENDIAN)
            SetPreferenceChecked(id, bar->IsChecked(id));
        return;
    }
}

// ---- Recent files ------------------------------------------------------------------

namespace {

// Both ends count, so a first id of 10 and a last of 14 give five slots.
const int kRecentCount = M_FILE_RECENT_LAST - M_FILE_RECENT_FIRST + 1;

// A menu label shows '&' only when it is doubled; a single one would mark
// the next character as the mnemonic and vanish.
wxString RecentLabel(const char* path)
{
    wxString label = FromText(path);
    label.Replace("&", "&&");
    return label;
}

} // namespace

void MainMenuBar::AddRecentFile(const char* path)
{
    // A path that does not exist now is never added.
    if (!IsExistingFile(path))
        return;
    // Compared with the stored paths, not with the (escaped) item labels.
    for (int j = 0; j < kRecentCount && j < recentFiles.count; ++j) {
        // A path already listed returns early, so it keeps its slot instead of moving to the
        // front.
        const char* p = recentFiles.items[j].data;
        if (p && strcmp(p, path) == 0)
            return;
    }
    NewString copy;
    copy = StrDupReserve(path, 0);
    if (!copy.data)
        return;
    // Every entry moves down one slot, and whatever was in the last slot is overwritten. The new
    // path then takes slot 0.
    for (int j = kRecentCount - 1; j > 0; --j)
        recentFiles.At(j) = recentFiles.At(j - 1);
    recentFiles.At(0) = copy;
    UpdateRecentFiles();
}

void MainMenuBar::DropMissingFiles()
{
    // Runs backwards, so erasing slot j cannot move a not-yet-checked entry into a slot already
    // passed.
    for (int j = kRecentCount - 1; j >= 0; --j)
        if (!IsExistingFile(recentFiles.At(j).data))
            recentFiles.Erase(j);
}

void MainMenuBar::UpdateRecentFiles()
{
    // Vanished files are dropped before every rebuild, so the menu lists only files that still
    // exist at this moment.
    DropMissingFiles();
    if (!fileMenu)
        return;
    // All recent items are destroyed and appended again. Item ids then always equal
    // M_FILE_RECENT_FIRST plus the slot, which RecentFilePath relies on.
    for (int id = M_FILE_RECENT_FIRST; id <= M_FILE_RECENT_LAST; ++id)
        if (fileMenu->FindItem(id))
            fileMenu->Destroy(id);
    for (int j = 0; j < kRecentCount; ++j)
        if (const char* path = recentFiles.At(j).data)
            fileMenu->Append(M_FILE_RECENT_FIRST + j, RecentLabel(path));
}

const char* MainMenuBar::RecentFilePath(int id) const
{
    // Maps a menu id back to its slot. An id outside the range, or a slot past the stored count,
    // gives null.
    int j = id - M_FILE_RECENT_FIRST;
    if (j < 0 || j >= kRecentCount || j >= recentFiles.count)
        return nullptr;
    return recentFiles.items[j].data;
}

void MainMenuBar::ReadRecentFiles(FILE* file)
{
    // Each path goes through AddRecentFile, so missing files and duplicates are skipped, and the
    // line read last ends up in slot 0.
    for (const std::string& path : ReadRecentFileList(file))
        AddRecentFile(path.c_str());
}

bool MainMenuBar::WriteRecentFiles()
{
    // The list lives in fenk.ini in the program folder.
    const std::string ini = ProgramFolder() + "/fenk.ini";
    // Through a temporary file: a failed write keeps the list of the last
    // run instead of leaving a cut one.
    FILE* file = OpenForSaving(ini.c_str(), "wb");
    if (!file)
        return false;
    DropMissingFiles();
    // Written from the last slot to slot 0, because reading puts each path in front. For example,
    // slots A(0) and B(1) are written as B, then A; reading adds B, then A in front of it, which
    // restores the order.
    for (int j = kRecentCount - 1; j >= 0; --j) {
        const char* path = recentFiles.At(j).data;
        if (path && fprintf(file, "%s\n", path) < 0) {
            ThisFileDiscard(file);
            return false;
        }
    }
    // A failed close also reports false.
    return ThisFileClose(file);
}
