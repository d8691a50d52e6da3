// The menu bar of the main frame.  Enable and Check look an id up first:
// ids without a menu item are ignored, never asserted.
#pragma once

#include <wx/menu.h>

class ThisMenu : public wxMenu {
public:
    // Builds the menu of a type code (a top menu id) from the menu table.
    explicit ThisMenu(int type);
};

class ThisMenuBar : public wxMenuBar {
public:
    void Enable(int id, bool enable);
    void Check(int id, bool check);
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;
};

class MainMenuBar : public ThisMenuBar {
public:
    MainMenuBar();
    ThisMenu* AppendMenu(int type);

    ThisMenu* fileMenu = nullptr;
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
