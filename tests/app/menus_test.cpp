// The menus: contents, groups, the reset without a data window, and the
// mirroring of enables and checks to the button bar.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/buttonbar.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include <initializer_list>
#include <string>

using Menus = GuiTest;

// Returns the menu bar of the main window; the test bodies call it inside Run, after the window
// exists.
static MainMenuBar* Bar()
{
    return theMainWindow->menuBar;
}

static ThisButtonBar* Tools()
{
    return theMainWindow->buttonBar;
}

// Makes one expectation per id and streams the id, so a failure names which item was wrong.
static void ExpectEnabled(std::initializer_list<int> ids, bool enabled)
{
    for (int id : ids)
        EXPECT_EQ(enabled, Bar()->IsEnabled(id)) << "menu item " << id;
}

static void ExpectToolsEnabled(std::initializer_list<int> ids, bool enabled)
{
    for (int id : ids)
        EXPECT_EQ(enabled, Tools()->GetToolEnabled(id)) << "tool " << id;
}

// The ids of every toggle tool, for looking at all of their states at once.
static const int kToggleTools[] = {M_BUTTON_ADD, M_DRAW_LINE, M_DRAW_RECTANGLE, M_DRAW_POLYGON,
                                   M_DRAW_POINTS, M_DRAW_CROSSHAIRS, M_EDIT_SUBTRACT,
                                   M_EDIT_INSERT, M_EDIT_COPY_SELECTION, M_VIEW_COPY_PALETTE,
                                   M_MASK_COPY};

// Builds the ids of the toggle tools that are pressed, each followed by a blank, in the order of
// kToggleTools rather than numeric order; it gives an empty string when none is pressed. With only
// 2620 pressed it returns "2620 ".
static std::string ToggledTools()
{
    std::string on;
    for (int id : kToggleTools)
        if (Tools()->GetToolState(id))
            on += std::to_string(id) + " ";
    return on;
}

TEST_F(Menus, EveryTableEntryIsOnTheBarWithItsLabelHelpAndKind)
{
    Run([] {
        const char* titles[] = {"&File", "File-P&ool", "&Edit", "&View", "Fi&ltering",
                                "&Abel-Inversion", "&Tomography", "&2D-FFT", "&Phase-Shift",
                                "Pha&se", "&Mask", "&Information", "&Hooks", "&Voigt", "&Help"};
        // Stops the body if the count differs, so the loop over the fifteen titles cannot index
        // past the bar.
        ASSERT_EQ(15u, Bar()->GetMenuCount());
        for (size_t i = 0; i < 15; ++i)
            EXPECT_EQ(FromText(titles[i]), Bar()->GetMenuLabel(i)) << i;

        size_t count = 0;
        const MenuEntry* table = MenuTable(&count);
        int onBar = 0;
        // Set again at each ME_MENU entry: true only while the entries of the menu with id 11000
        // follow, and their items must then be absent from the bar.
        bool debug = false;
        for (size_t i = 0; i < count; ++i) {
            const MenuEntry& e = table[i];
            if (e.kind == ME_MENU)
                debug = e.id == 11000;
            // Separators and other kinds have no item to look up and are skipped.
            if (e.kind != ME_ITEM && e.kind != ME_CHECK && e.kind != ME_SUBMENU)
                continue;
            wxMenuItem* item = Bar()->FindItem(e.id);
            if (debug) {
                EXPECT_EQ(nullptr, item) << "the Debug menu is not on the bar: " << e.id;
                continue;
            }
            // A fatal assertion, because the item is dereferenced on the following lines.
            ASSERT_NE(nullptr, item) << e.id;
            ++onBar;
            EXPECT_EQ(FromText(e.label), item->GetItemLabel()) << e.id;
            EXPECT_EQ(FromText(e.help), item->GetHelp()) << e.id;
            // Beyond matching the table, every item on the bar must carry some help text.
            EXPECT_FALSE(item->GetHelp().empty()) << e.id;
            EXPECT_EQ(e.kind == ME_CHECK, item->IsCheckable()) << e.id;
            EXPECT_EQ(e.kind == ME_SUBMENU, item->IsSubMenu()) << e.id;
        }
        // 307 entries in all, six of them on the Debug menu.
        EXPECT_EQ(301, onBar);

        // Labels keep their degree signs and trailing blanks.
        EXPECT_EQ(wxString::FromUTF8("90° &Left"), Bar()->FindItem(3310)->GetItemLabel());
        EXPECT_EQ("2D Re&construction ", Bar()->FindItem(1703)->GetItemLabel());

        // The File menu ends with Exit and the separator before the recent files.
        wxMenuItemList& file = Bar()->fileMenu->GetMenuItems();
        // At least two entries are needed so that GetPrevious of the last node is a real item.
        ASSERT_GE(file.size(), 2u);
        EXPECT_TRUE(file.GetLast()->GetData()->IsSeparator());
        EXPECT_EQ(M_FILE_EXIT, file.GetLast()->GetPrevious()->GetData()->GetId());
    });
}

TEST_F(Menus, ThePhaseShiftMenuRecordsItsMethodsOnce)
{
    Run([] {
        // The count must be exactly seven and the codes must appear in this order, so a method
        // recorded twice would fail either check.
        ASSERT_EQ(7, thePhaseShiftCodes.count);
        const int methods[] = {8100, 8200, 8300, 8400, 8500, 8600, 8700};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(methods[i], thePhaseShiftCodes.codes[i]);
    });
}

TEST_F(Menus, AnUnknownTypeGivesTheErrorMenu)
{
    Run([] {
        // An unknown type returns null but still appends a menu, and that menu is now the last one
        // on the bar.
        EXPECT_EQ(nullptr, Bar()->AppendMenu(4711));
        EXPECT_EQ("MENU ERROR!", Bar()->GetMenuLabel(Bar()->GetMenuCount() - 1));
    });
}

TEST_F(Menus, ResetLeavesTheCommandsThatNeedNoDataWindow)
{
    Run([] {
        // This is the state right after start-up, with no data window; the ids in each group are
        // listed as the table has them.
        ExpectEnabled({1100, 1110, 1170, 1200, 1800, 1810, 1830, 1850, 1900, 1910, 1920, 1935,
                       M_FILE_EXIT, 1931},
                      true);
        ExpectEnabled({1300, 1400, 1500, 1610, 1620, 1630, 1700, 1701, 1708}, false);
        ExpectEnabled({25110, 25900, 2010, 2020, 2700, 2100, 2110, 2211, 2385, 2551, 2640},
                      false);
        ExpectEnabled({2610, 2620, 2625, 2627, 2630}, true);
        ExpectEnabled({3100, 3101, 3600, 3700, 3740, 14100, 14700, 7100, 5100, 2415, 6100},
                      false);
        ExpectEnabled({8100, 8700, 8800, 8820}, true);
        ExpectEnabled({8900, 8910, 9110, 9610, 24105, 24810, 10110, 10211, 16100, 16400},
                      false);
        ExpectEnabled({16500, 16600, 26100, 26200, 12200}, true);

        ExpectToolsEnabled({1200, 1110, 2610, 2620, 2625, 2627, 2630}, true);
        ExpectToolsEnabled({1400, 2010, 2020, 13100, 13200, 13400, 3600, 2700, 2551, 2552,
                            2640, 3510, 3530, 24105, 24710, 10110, 10400},
                           false);

        // None of these check items is checked at start.
        for (int id : {2551, 2252, 2253, 2385, 2552, 3701, 10211, 2415, 9310, 9320, 24105,
                       24210, 24220, 2640, 3530})
            EXPECT_FALSE(Bar()->IsChecked(id)) << id;
        // Only the drawing mode of the start, the rectangle.
        EXPECT_EQ("2620 ", ToggledTools());
    });
}

TEST_F(Menus, ResetUndoesWhatADataWindowEnabledAndChecked)
{
    Run([] {
        // Enabling every group and checking every toggle tool gives Reset the most to undo.
        for (int group : {1000, 25000, 2000, 3000, 14000, 7000, 5000, 6000, 8000, 9000, 24000,
                          10000, 16000})
            Bar()->EnableItems(group);
        for (int id : kToggleTools)
            Bar()->Check(id, true);
        Bar()->Check(9310, true);
        ExpectEnabled({1300, 2211, 9110, 24810, 8900}, true);

        // Reset disables the groups again and clears the checks, but the drawing mode tools stay
        // pressed, as the string below shows.
        Bar()->Reset();
        ExpectEnabled({1300, 2211, 9110, 24810, 8900, 16100}, false);
        ExpectEnabled({1200, 2610, 8100, 16500}, true);
        ExpectToolsEnabled({13100, 13200, 13400, 2700, 3600}, false);
        ExpectToolsEnabled({2610, 2620, 2625, 2627, 2630}, true);
        EXPECT_FALSE(Bar()->IsChecked(9310));
        // The drawing modes are the one choice that a reset keeps.
        EXPECT_EQ("2610 2620 2625 2627 2630 ", ToggledTools());
    });
}

TEST_F(Menus, DisablingTheFileGroupSparesExitAndTheTabulatorPreference)
{
    Run([] {
        // Enables the File group first, so the disable that follows has something to undo.
        Bar()->EnableItems(1000);
        ExpectEnabled({1300, 1400, 1500, 1610, 1620, 1630, 1700, 1704}, true);
        Bar()->DisableItems(1000);
        ExpectEnabled({1100, 1110, 1200, 1800, 1850, 1900, 1920, 1935, 1700, 1708, 1300, 1400,
                       1500, 1610, 1620, 1630},
                      false);
        // These two stay enabled even though the group was disabled.
        ExpectEnabled({M_FILE_EXIT, 1931}, true);
        ExpectToolsEnabled({1200, 1400, 1110}, false);
        // A single id that is no group is switched alone.
        Bar()->EnableItems(1400);
        ExpectEnabled({1400}, true);
        ExpectEnabled({1300, 1500}, false);
    });
}

TEST_F(Menus, NestedGroupsAreSwitchedWithTheirParent)
{
    Run([] {
        // Enabling 5000 also enables the nested 2400 group and three tools.
        Bar()->EnableItems(5000);
        ExpectEnabled({2400, 2410, 2415, 2470, 5100, 5600}, true);
        ExpectToolsEnabled({13100, 13200, 13400}, true);
        // Disabling the nested group leaves the parent's own item 5100 enabled.
        Bar()->DisableItems(2400);
        ExpectEnabled({2400, 2415}, false);
        ExpectEnabled({5100}, true);
        Bar()->EnableItems(24000);
        ExpectEnabled({24600, 24610, 24720, 24800, 24820, 24105}, true);
        ExpectToolsEnabled({24610, 24620, 24710, 24720, 24810, 24820, 24105}, true);
    });
}

TEST_F(Menus, AnEnableReachesTheToolOfItsIdAndTheToolThatFollowsIt)
{
    // Pairs a menu id with the tool that enabling it must also switch.
    struct Case {
        int menuId;
        int toolId;
    };
    const Case cases[] = {
        {2364, 2700}, {2385, 2551}, {2415, 13100}, {3701, 13100}, {10211, 13100},
        {25110, 13100}, {2420, 13200}, {3704, 13200}, {25200, 13200}, {2440, 13400},
        {25500, 13400}, {25810, 3600},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.menuId);
            // The reset and the explicit tool disable mean the enable can only come from the menu
            // id. For {2415, 13100}, EnableItems(2415) turns tool 13100 on and DisableItems(2415)
            // turns it off again.
            Bar()->Reset();
            Bar()->Enable(c.toolId, false);
            Bar()->EnableItems(c.menuId);
            EXPECT_TRUE(Bar()->IsEnabled(c.menuId));
            EXPECT_TRUE(Tools()->GetToolEnabled(c.toolId));
            Bar()->DisableItems(c.menuId);
            EXPECT_FALSE(Tools()->GetToolEnabled(c.toolId));
        }
        // A menu item with a tool of its own reaches no other tool.
        Bar()->Reset();
        Bar()->EnableItems(2010);
        ExpectToolsEnabled({2010}, true);
        ExpectToolsEnabled({2020, 13100, 2700}, false);
        // Clip on the 1D menu switches the Clip tool, not the Clip item.
        Bar()->Enable(2700, true);
        Bar()->DisableItems(2364);
        ExpectEnabled({2700}, true);
        ExpectToolsEnabled({2700}, false);
    });
}

TEST_F(Menus, ACheckReachesOnlyTheListedToggleTools)
{
    Run([] {
        // 2620 starts pressed, so it is released first; then each round should see only its own
        // id.
        Bar()->Check(2620, false);
        for (int id : {2551, 2552, 2610, 2620, 2625, 2627, 2630, 2640, 3530, 24105}) {
            SCOPED_TRACE(id);
            Bar()->Check(id, true);
            EXPECT_TRUE(Bar()->IsChecked(id));
            // Exactly one tool is pressed, the one with the same id as the item.
            EXPECT_EQ(std::to_string(id) + " ", ToggledTools());
            Bar()->Check(id, false);
            EXPECT_EQ("", ToggledTools());
        }
        // These four items share the single toggle tool 13100.
        for (int id : {2415, 3701, 10211, 13100}) {
            SCOPED_TRACE(id);
            Bar()->Check(id, true);
            EXPECT_EQ("13100 ", ToggledTools());
            Bar()->Check(id, false);
            EXPECT_EQ("", ToggledTools());
        }
        // Other check items touch no tool.
        for (int id : {2251, 2252, 9310, 24210, 24220, 1920, 1840, 10211 + 1})
            Bar()->Check(id, true);
        EXPECT_EQ("", ToggledTools());
    });
}

TEST_F(Menus, Subtracting1DDataUnchecksTheImageItemAndSetsTheSharedTool)
{
    Run([] {
        // Checking 2385 unchecks item 2551, yet tool 2551 stays pressed because both items share
        // that tool.
        Bar()->Check(2551, true);
        Bar()->Check(2385, true);
        EXPECT_TRUE(Bar()->IsChecked(2385));
        EXPECT_FALSE(Bar()->IsChecked(2551));
        EXPECT_TRUE(Tools()->GetToolState(2551));
        Bar()->Check(2385, false);
        EXPECT_FALSE(Bar()->IsChecked(2385));
        EXPECT_FALSE(Tools()->GetToolState(2551));
    });
}

// The harness turns toolkit assertions into failures.
TEST_F(Menus, IdsWithoutAMenuItemAreIgnored)
{
    Run([] {
        // These ids have no menu item, and 0 and -5 are included too. The harness fails on toolkit
        // criticals, so these calls must neither raise one nor check anything.
        for (int id : {1210, 1705, 3107, 6601, 12100, 4711, 0, -5}) {
            Bar()->Enable(id, false);
            Bar()->Check(id, true);
            EXPECT_FALSE(Bar()->IsChecked(id));
        }
        // Checking a plain item changes nothing.
        Bar()->Check(M_FILE_OPEN, true);
        EXPECT_FALSE(Bar()->IsChecked(M_FILE_OPEN));
        // The tool-only ids reach their tools.
        Bar()->Enable(M_BUTTON_SORT, true);
        EXPECT_TRUE(Tools()->GetToolEnabled(M_BUTTON_SORT));
    });
}

TEST_F(Menus, TheSizeIsAskedOnceUnlessTheCallerAsksAgain)
{
    Run([] {
        // A zero width asks for the cached answer.
        int w = 0, h = 0;
        Bar()->GetSize(&w, &h);
        wxSize now = Bar()->GetSize();
        EXPECT_EQ(now.GetWidth(), w);
        EXPECT_EQ(now.GetHeight(), h);
        // The cache is overwritten by hand to show it is returned without being checked.
        Bar()->cachedWidth = 77;  // a stale answer is returned as it stands
        w = h = 0;
        Bar()->GetSize(&w, &h);
        EXPECT_EQ(77, w);
        // A non-zero width makes the call ask again; the fresh value goes to the caller only, and
        // the cache keeps 77.
        w = 1;
        Bar()->GetSize(&w, &h);
        EXPECT_EQ(now.GetWidth(), w);
        EXPECT_EQ(77, Bar()->cachedWidth);
    });
}
