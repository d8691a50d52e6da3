/*
 * Builds the menus from one flat table and keeps the button bar in step with them. ThisMenu finds
 * the ME_MENU row of its type, and Fill appends the rows up to the matching ME_END, recursing into
 * submenus and recording the phase-shift method ids. ThisMenuBar's Enable and Check act on the
 * item first, then mirror onto the linked button bar through the two follower tables. MainMenuBar
 * appends the File menu and then the other top menus in a fixed order. It switches whole groups
 * from the group table, including nested ones, and Reset sets the state for when no data window is
 * open.
 */
#include "app/menus.h"

#include "app/app.h"
#include "app/buttonbar.h"
#include "app/commandids.h"

#include "base/preferences.h"

// Appended to each time a Phase-Shift menu is built; ids past 100 are dropped, and a second build
// appends the methods again.
PhaseShiftCodes thePhaseShiftCodes;

// Appends the entries from table[i] up to the matching ME_END to menu and
// returns the index after that end.
static size_t Fill(wxMenu* menu, int type, const MenuEntry* table, size_t count, size_t i)
{
    // Rows [ITEM a, SUBMENU s, ITEM b, END, END] filled from 0: a is appended, s recurses from 2,
    // appends b and returns 4, then the outer call meets END and returns 5. A table that runs out
    // returns count.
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
            if (type == M_PHASE_SHIFT && e.id >= M_PHASE_SHIFT_FIRST_METHOD &&
                e.id <= M_PHASE_SHIFT_LAST_METHOD)
                thePhaseShiftCodes.Append(e.id);
            break;
        case ME_CHECK:
            menu->AppendCheckItem(e.id, FromText(e.label), FromText(e.help));
            break;
        case ME_SUBMENU: {
            wxMenu* sub = new wxMenu;
            // The submenu is filled completely before it is appended; i then continues past its
            // ME_END.
            i = Fill(sub, type, table, count, i);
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
    // Only the first ME_MENU row of the type counts; an unknown type leaves the menu empty.
    for (size_t i = 0; i < count; ++i) {
        if (table[i].kind == ME_MENU && table[i].id == type) {
            Fill(this, type, table, count, i + 1);
            return;
        }
    }
}

// ---- Mirroring to the button bar ------------------------------------------

namespace {

// A menu id and a tool that mirrors it.
struct Follower {
    int menuId;
    int toolId;
};

// Besides the tool of the same id, an enable also reaches these tools.
const Follower kEnableFollowers[] = {
    {M_EDIT_1D_CLIP, M_EDIT_CLIP},
    {M_EDIT_1D_SUBTRACT, M_EDIT_SUBTRACT},
    {M_TOMO_EDIT_ADD, M_BUTTON_ADD},
    {M_SLIDE_ADD_PICTURE, M_BUTTON_ADD},
    {M_MULTILINE_ADD, M_BUTTON_ADD},
    {M_POOL_ADD_FILES, M_BUTTON_ADD},
    {M_TOMO_EDIT_REMOVE, M_BUTTON_REMOVE},
    {M_SLIDE_REMOVE_PICTURE, M_BUTTON_REMOVE},
    {M_POOL_REMOVE, M_BUTTON_REMOVE},
    {M_TOMO_EDIT_SORT, M_BUTTON_SORT},
    {M_POOL_SORT, M_BUTTON_SORT},
    {M_POOL_UPDATE, M_VIEW_REFRESH},
};

// A check reaches a toggle tool only for these ids.
const Follower kCheckFollowers[] = {
    {M_EDIT_SUBTRACT, M_EDIT_SUBTRACT},
    {M_EDIT_INSERT, M_EDIT_INSERT},
    {M_DRAW_LINE, M_DRAW_LINE},
    {M_DRAW_RECTANGLE, M_DRAW_RECTANGLE},
    {M_DRAW_POLYGON, M_DRAW_POLYGON},
    {M_DRAW_POINTS, M_DRAW_POINTS},
    {M_DRAW_CROSSHAIRS, M_DRAW_CROSSHAIRS},
    {M_EDIT_COPY_SELECTION, M_EDIT_COPY_SELECTION},
    {M_VIEW_COPY_PALETTE, M_VIEW_COPY_PALETTE},
    {M_BUTTON_ADD, M_BUTTON_ADD},
    {M_MASK_COPY, M_MASK_COPY},
    {M_TOMO_EDIT_ADD, M_BUTTON_ADD},
    {M_SLIDE_ADD_PICTURE, M_BUTTON_ADD},
    {M_MULTILINE_ADD, M_BUTTON_ADD},
    {M_EDIT_1D_SUBTRACT, M_EDIT_SUBTRACT},
};

} // namespace

void ThisMenuBar::Enable(int id, bool enable)
{
    // A missing item is skipped, but the tool of the same id and every follower are still
    // switched: e.g. Enable(M_POOL_ADD_FILES) also switches M_BUTTON_ADD.
    if (wxMenuItem* item = FindItem(id))
        item->Enable(enable);
    if (!buttonBar)
        return;
    buttonBar->EnableTool(id, enable);
    for (const Follower& f : kEnableFollowers)
        if (f.menuId == id)
            buttonBar->EnableTool(f.toolId, enable);
}

void ThisMenuBar::CheckItem(int id, bool check)
{
    // Only checkable items take the mark, but ids in the preference range are recorded even when
    // no item exists.
    wxMenuItem* item = FindItem(id);
    if (item && item->IsCheckable())
        item->Check(check);
    // The data layer reads the preferences from a record of its own.
    if (id >= PREF_IMAGE_NEW_WINDOW && id <= PREF_TAB_DELIMITER)
        SetPreferenceChecked(id, check);
}

void ThisMenuBar::Check(int id, bool check)
{
    // The item is always checked, with or without a bar; only ids in kCheckFollowers toggle a
    // tool.
    CheckItem(id, check);
    if (!buttonBar)
        return;
    // Subtracting 1D data shares the Subtract tool with images and 2D data,
    // whose menu item must not look checked meanwhile.
    if (id == M_EDIT_1D_SUBTRACT)
        CheckItem(M_EDIT_SUBTRACT, false);
    for (const Follower& f : kCheckFollowers)
        if (f.menuId == id)
            buttonBar->ToggleTool(f.toolId, check);
}

bool ThisMenuBar::IsChecked(int id) const
{
    // False for a missing item or one that cannot be checked.
    wxMenuItem* item = FindItem(id);
    return item && item->IsCheckable() && item->IsChecked();
}

bool ThisMenuBar::IsEnabled(int id) const
{
    wxMenuItem* item = FindItem(id);
    return item && item->IsEnabled();
}

void ThisMenuBar::GetSize(int* width, int* height)
{
    // Example: a first call with 0,0 asks the toolkit and stores, say, 800x25; later 0,0 calls
    // return 800x25. If the toolkit answers 0x0, nothing is cached and the next call asks again.
    if (!width || !height)
        return;
    bool askAgain = *width != 0 || *height != 0;
    if (askAgain || (cachedWidth == 0 && cachedHeight == 0)) {
        wxMenuBar::GetSize(width, height);
        if (!askAgain) {
            cachedWidth = *width;
            cachedHeight = *height;
        }
        return;
    }
    *width = cachedWidth;
    *height = cachedHeight;
}

// ---- The main menu bar ---------------------------------------------------------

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
    // An unknown type yields a placeholder menu and null, which is why fileMenu is tested before
    // use.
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
    fileMenu = AppendMenu(M_FILE);
    if (fileMenu)
        fileMenu->AppendSeparator();  // the recent files follow it
    // The top menus appear in this order after File.
    const int bar[] = {M_POOL, M_EDIT, M_VIEW, M_FILTERING, M_ABEL, M_TOMOGRAPHY, M_FFT,
                       M_PHASE_SHIFT, M_PHASE, M_MASK, M_INFO, M_HOOKS, M_VOIGT, M_HELP};
    for (int type : bar)
        AppendMenu(type);
}

// The members of a group, or null when id names none.
static const int* GroupMembers(int id)
{
    size_t count = 0;
    const int* table = MenuGroups(&count);
    size_t i = 0;
    // Layout {10, 11, -20, 0, 20, 21, 0}: for id 20, index 0 holds 10, the scan skips to the 0 at
    // 3, then index 4 matches and the pointer to 21 is returned. Only the group-id slots are
    // compared.
    while (i < count) {
        if (table[i] == id)
            return table + i + 1;
        ++i;
        while (i < count && table[i] != 0)
            ++i;
        ++i;
    }
    return nullptr;
}

void MainMenuBar::EnableGroup(int id, bool enable)
{
    const int* members = GroupMembers(id);
    if (!members) {
        Enable(id, enable);
        return;
    }
    // In that layout, group 10 enables 11 and then recurses into group 20, which enables 21.
    for (; *members != 0; ++members) {
        if (*members < 0)
            EnableGroup(-*members, enable);
        else
            Enable(*members, enable);
    }
}

void MainMenuBar::Reset()
{
    // Order matters: a later switch overrides an earlier one, so New and Open come back after the
    // File group is disabled.
    DisableItems(M_FILE);
    DisableItems(M_POOL);
    DisableItems(M_EDIT);
    for (int mode : {M_DRAW_LINE, M_DRAW_RECTANGLE, M_DRAW_POLYGON, M_DRAW_POINTS,
                     M_DRAW_CROSSHAIRS})
        EnableItems(mode);
    for (int menu : {M_VIEW, M_FILTERING, M_ABEL, M_TOMOGRAPHY, M_FFT})
        DisableItems(menu);
    EnableItems(M_PHASE_SHIFT);
    for (int id : {M_SPATIAL_PHASE_SHIFT_120, M_SPATIAL_PHASE_SHIFT_90, M_PHASE, M_MASK, M_INFO,
                   M_HOOKS})
        DisableItems(id);
    for (int id : {M_HOOKS_COMBINE, M_HOOKS_FIT_PREFERENCES, M_VOIGT, M_FILE_NEW, M_FILE_OPEN,
                   M_PROTOCOL, M_PREFERENCES})
        EnableItems(id);
    for (int tool : {M_BUTTON_ADD, M_BUTTON_REMOVE, M_BUTTON_SORT})
        DisableItems(tool);
    // Clearing these marks through Check also releases the toggle tools that follow them.
    for (int id : {M_EDIT_SUBTRACT, M_EDIT_2D_MULTIPLY, M_EDIT_2D_DIVIDE, M_EDIT_1D_SUBTRACT,
                   M_EDIT_INSERT, M_SLIDE_ADD_PICTURE, M_MULTILINE_ADD, M_TOMO_EDIT_ADD,
                   M_PHASE_SUB_SCAN_2D, M_PHASE_SUB_SCAN_SPIRAL, M_MASK_COPY,
                   M_MASK_SQUARE_PEN, M_MASK_CIRCULAR_PEN, M_EDIT_COPY_SELECTION,
                   M_VIEW_COPY_PALETTE, M_BUTTON_ADD})
        Check(id, false);
}
