// The menu bar of the main frame.  Enable and Check look an id up first:
// ids without a menu item are ignored, never asserted.  Once a button bar
// is linked, every enable and check also reaches the tool that follows it.
#pragma once

#include "base/containers.h"
#include "base/strings.h"

#include <wx/menu.h>

#include <cstdio>

class ThisButtonBar;

class ThisMenu : public wxMenu {
public:
    // Builds the menu of a type code (a top menu id) from the menu table.
    explicit ThisMenu(int type);
};

class ThisMenuBar : public wxMenuBar {
public:
    // The toolkit's enable or check of the item, then the mirrored tools.
    void Enable(int id, bool enable);
    void Check(int id, bool check);
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;

    // The first call asks the toolkit and remembers the answer; later calls
    // with both outputs 0 on entry return it, a non-zero value on entry
    // asks the toolkit again without remembering.
    using wxMenuBar::GetSize;
    void GetSize(int* width, int* height);

    ThisButtonBar* buttonBar = nullptr;  // linked once the bar exists
    int cachedWidth = 0;
    int cachedHeight = 0;

private:
    void CheckItem(int id, bool check);
};

class MainMenuBar : public ThisMenuBar {
public:
    MainMenuBar();
    // Appends the menu of a type code under its title; an unknown type gives
    // an empty menu titled "MENU ERROR!" and null.
    ThisMenu* AppendMenu(int type);

    // Switches every id of a group, nested groups included; an id that is
    // no group is switched alone.
    void EnableGroup(int id, bool enable);
    void EnableItems(int id) { EnableGroup(id, true); }
    void DisableItems(int id) { EnableGroup(id, false); }
    // The state without a data window.
    void Reset();

    // The two fixed sets of check marks 1920-1930.  The byte-order items
    // are set by the first call of the default set only.
    void SetDefaultPreferences();
    void SetFastPreferences();

    // Recent files: four paths, entry 0 the most recent, shown as the
    // items 1951-1954 at the end of the File menu.
    void AddRecentFile(const char* path);
    void UpdateRecentFiles();
    // "fenk.ini" in the program folder, the oldest path first.  Writing
    // reports nothing; false when the file could not be replaced (the old
    // one then stays as it was).
    void ReadRecentFiles(FILE* file);
    bool WriteRecentFiles();
    // The path behind a recent-file item, null for any other id.
    const char* RecentFilePath(int id) const;

    ThisMenu* fileMenu = nullptr;
    tEntry<NewString> recentFiles{4};

private:
    // Drops the entries whose file no longer exists; later ones move up.
    void DropMissingFiles();

    bool byteOrderSet = false;
};

// One row of the menu table.
enum MenuEntryKind { ME_MENU, ME_SUBMENU, ME_END, ME_ITEM, ME_CHECK, ME_SEPARATOR };
struct MenuEntry {
    MenuEntryKind kind;
    int id;
    const char* label;
    const char* help;
};
const MenuEntry* MenuTable(size_t* count);
// The group table: per group its id, its members (negative: a nested
// group) and a 0.
const int* MenuGroups(size_t* count);

// The phase-shifting methods in menu order, recorded when the Phase-Shift
// menu is built; dialogs return an index into it.
struct PhaseShiftCodes {
    enum { CAPACITY = 100 };
    int count = 0;
    int codes[CAPACITY] = {};
    void Append(int code)
    {
        if (count < CAPACITY)
            codes[count++] = code;
    }
};
extern PhaseShiftCodes thePhaseShiftCodes;
