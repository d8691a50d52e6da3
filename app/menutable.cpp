// Every menu of the main frame as data: kind, id, label, help text.
#include "app/menus.h"

// The table is flat: an ME_MENU or ME_SUBMENU row opens a level and the next ME_END closes it. So
// File (1000) holds the New (1100), Change Filetype (1700) and Protocol (1800) submenus, each
// closed by its own ME_END, and the last ME_END closes File itself. Submenu items take ids from
// their submenu's hundred block, such as 1110-1170 under 1100 and 1810-1850 under 1800. Exit, at
// 666, is outside that scheme. Separators and ME_END rows carry id 0 and null label and help, so a
// reader must check the kind before using the strings.
static const MenuEntry kMenus[] = {
    {ME_MENU, 1000, "&File", ""},
    {ME_SUBMENU, 1100, "&New ...", "Create a New Window/File"},
    {ME_ITEM, 1110, "File &Pool", "Create a New File Pool"},
    {ME_ITEM, 1120, "T&omographic Input File", "Create a New File Containing Projections for Tomography"},
    {ME_ITEM, 1140, "&Slide Show", "Create a New Slide Show for Multiple Pictures"},
    {ME_ITEM, 1150, "&Multiline Graph", "Create a New Graph Showing Multiple 1D Data"},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_ITEM, 1131, "1D Integral Data - &Tomography", "Create a New Empty File With Arbitrary Integral Data"},
    {ME_ITEM, 1132, "1D Integral Data - &Abel Transform", "Create a New Empty File With Radially Symmetric Data"},
    {ME_ITEM, 1133, "1D Abel &Reconstruction", "Create a New Empty File for Abel Reconstructed Data"},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_ITEM, 1160, "Scale &Bar", "Create a New Scale Bar (256 Colour)"},
    {ME_ITEM, 1170, "Simulated &Interferogram", "Create a New Interferogram With Random Noise"},
    {ME_END, 0, nullptr, nullptr},
    {ME_ITEM, 1200, "&Open ...", "Open File"},
    {ME_ITEM, 1300, "&Close", "Close the Actual Window"},
    {ME_ITEM, 1400, "&Save", "Save Selected File"},
    {ME_ITEM, 1500, "Save &As ...", "Save Selected File with New Name/Format"},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_ITEM, 1610, "Convert/Copy to &Image", "Convert/Copy Selected Image/Picture/2D-Data to Greyscale-Image"},
    {ME_ITEM, 1620, "Convert/Copy to &Picture", "Convert/Copy Selected Image/Picture/2D-Data to 256 Colour Palette Bitmap"},
    {ME_ITEM, 1630, "Convert/Copy to &2D-Data", "Convert/Copy Selected Image/2D-Data to 2D-Data"},
    {ME_SUBMENU, 1700, "Change File&type ...", "Change Type"},
    {ME_ITEM, 1701, "2D &Phase Data", "Change Type to 2D Phase Data"},
    {ME_ITEM, 1702, "2D &Mod 2Pi Data", "Change Type to 2D Mod 2Pi Data"},
    {ME_ITEM, 1703, "2D Re&construction ", "Change Type to Tomographic Reconstruction"},
    {ME_ITEM, 1704, "&2D General Data", "Change Type to General 2D-Data"},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_ITEM, 1706, "1D Integral Data - &Tomography", "Change Type to Tomographic Projection"},
    {ME_ITEM, 1707, "1D Integral Data - &Abel Transform", "Change Type to Abel Integral Data"},
    {ME_ITEM, 1708, "1D Abel &Reconstruction", "Change Type to Abel Reconstructed Data"},
    {ME_END, 0, nullptr, nullptr},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_SUBMENU, 1800, "&Protocol", "Protocol Window"},
    {ME_ITEM, 1810, "&Load Protocol File", "Load an Existing Protocol File"},
    {ME_ITEM, 1820, "&Save As ...", "Save the Contents of the Protocol Window to Text File"},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_CHECK, 1830, "&User Edit Mode Disabled", "Check/Unchek to Disable/Enable User Edit Mode"},
    {ME_CHECK, 1840, "Window &Visible", "Check/Uncheck to Show/Hide Protocol Window"},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_ITEM, 1850, "&Clear All", "Clear all the Contents of the Protocol Window"},
    {ME_END, 0, nullptr, nullptr},
    {ME_SEPARATOR, 0, nullptr, nullptr},
    {ME_ITEM, 666, "E&xit", "Exit Programm"},
    {ME_END, 0, nullptr, nullptr},
};

// Returns the whole static array, which stays valid for the whole run. The count comes from the
// array's size, so it includes every separator and ME_END row, and adding a row needs no other
// change. count must not be null.
const MenuEntry* MenuTable(size_t* count)
{
    *count = sizeof kMenus / sizeof kMenus[0];
    return kMenus;
}
