#include "app/menus.h"

#include "app/app.h"

// Appends the entries from table[i] up to the matching ME_END to menu and
// returns the index after that end.
static size_t Fill(wxMenu* menu, const MenuEntry* table, size_t count, size_t i)
{
    while (i < count) {
        const MenuEntry& e = table[i++];
        switch (e.kind) {
        case ME_END:
            return i;
        case ME_SEPARATOR:
            menu->AppendSeparator();
            break;
        case ME_ITEM:
            menu->Append(e.id, FromText(e.label), FromText(e.help));
            break;
        case ME_CHECK:
            menu->AppendCheckItem(e.id, FromText(e.label), FromText(e.help));
            break;
        case ME_SUBMENU: {
            wxMenu* sub = new wxMenu;
            i = Fill(sub, table, count, i);
            menu->Append(e.id, FromText(e.label), sub, FromText(e.help));
            break;
        }
        case ME_MENU:
            break;  // top menus do not nest
        }
    }
    return i;
}

ThisMenu::ThisMenu(int type)
{
    size_t count = 0;
    const MenuEntry* table = MenuTable(&count);
    for (size_t i = 0; i < count; ++i) {
        if (table[i].kind == ME_MENU && table[i].id == type) {
            Fill(this, table, count, i + 1);
            return;
        }
    }
}

void ThisMenuBar::Enable(int id, bool enable)
{
    if (wxMenuItem* item = FindItem(id))
        item->Enable(enable);
}

void ThisMenuBar::Check(int id, bool check)
{
    wxMenuItem* item = FindItem(id);
    if (item && item->IsCheckable())
        item->Check(check);
}

bool ThisMenuBar::IsChecked(int id) const
{
    wxMenuItem* item = FindItem(id);
    return item && item->IsCheckable() && item->IsChecked();
}

bool ThisMenuBar::IsEnabled(int id) const
{
    wxMenuItem* item = FindItem(id);
    return item && item->IsEnabled();
}

static const char* MenuTitle(int type)
{
    size_t count = 0;
    const MenuEntry* table = MenuTable(&count);
    for (size_t i = 0; i < count; ++i)
        if (table[i].kind == ME_MENU && table[i].id == type)
            return table[i].label;
    return nullptr;
}

ThisMenu* MainMenuBar::AppendMenu(int type)
{
    const char* title = MenuTitle(type);
    if (!title) {
        Append(new wxMenu, "MENU ERROR!");
        return nullptr;
    }
    ThisMenu* menu = new ThisMenu(type);
    Append(menu, FromText(title));
    return menu;
}

MainMenuBar::MainMenuBar()
{
    fileMenu = AppendMenu(1000);
    if (fileMenu)
        fileMenu->AppendSeparator();  // the recent files follow it
}
