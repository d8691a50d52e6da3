// The button bar: its tools, their pictures, and clicks through GTK.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/buttonbar.h"
#include "app/commandids.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Looked up anew on each call rather than kept, and called only inside Run, where the main window
// and its bar exist.
static ThisButtonBar* Tools()
{
    return theMainWindow->buttonBar;
}

// The tools from left to right, a separator as 0.
static std::vector<int> Layout()
{
    std::vector<int> ids;
    // Walks the bar by position, not by id, so the order on screen is what the tests compare;
    // separators become 0, as in kWideLayout.
    for (size_t i = 0; i < Tools()->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = Tools()->GetToolByPos(int(i));
        ids.push_back(tool->IsSeparator() ? 0 : tool->GetId());
    }
    return ids;
}

// The layout on a wide display: 50 entries, of which 9 are separators (the first entry among
// them), which leaves the 41 tools that pictureCount counts.
static const std::vector<int> kWideLayout = {
    0, 1200, 1400, 0, 2010, 2020, 0, 1110, 13100, 13200, 13400, 0, 3600, 0, 2610, 2620, 2625,
    2627, 2630, 0, 2700, 2551, 2552, 2640, 0, 3510, 3520, 3530, 3540, 0, 24105, 24110, 24120,
    24130, 24140, 24310, 24320, 24330, 24340, 24820, 24810, 24620, 24610, 24720, 24710, 0,
    10110, 10120, 10300, 10400};

using ButtonBar = GuiTest;

TEST_F(ButtonBar, HoldsTheFortyOneToolsInOrderWithTheirPictures)
{
    Run([] {
        EXPECT_EQ(kWideLayout, Layout());
        EXPECT_EQ(41, Tools()->pictureCount);
        // The same bar must serve both as the frame's toolbar and as the menu bar's buttonBar, so
        // that both reach one set of tools.
        EXPECT_EQ(static_cast<wxToolBar*>(Tools()), TopMainFrame()->GetToolBar());
        EXPECT_EQ(static_cast<ThisButtonBar*>(Tools()), theMainWindow->menuBar->buttonBar);
        EXPECT_EQ("buttonbar", Tools()->GetName());

        // The 11 tools that can be toggled; every other tool must not be, which the loop checks in
        // both directions.
        const int toggles[] = {13100, 2610, 2620, 2625, 2627, 2630, 2551, 2552, 2640, 3530,
                               24105};
        int toggleCount = 0;
        for (int id : kWideLayout) {
            if (id == 0)
                continue;
            const wxToolBarToolBase* tool = Tools()->FindById(id);
            ASSERT_NE(nullptr, tool) << id;
            wxBitmap picture = tool->GetNormalBitmap();
            EXPECT_EQ(16, picture.GetWidth()) << id;
            EXPECT_EQ(15, picture.GetHeight()) << id;
            EXPECT_FALSE(tool->GetShortHelp().empty()) << id;
            // A tool's tooltip and its status-bar text must be one string.
            EXPECT_EQ(tool->GetShortHelp(), tool->GetLongHelp()) << id;
            bool toggle = tool->CanBeToggled();
            toggleCount += toggle;
            EXPECT_EQ(toggle, std::find(std::begin(toggles), std::end(toggles), id) !=
                                  std::end(toggles))
                << id;
        }
        EXPECT_EQ(11, toggleCount);
        EXPECT_EQ("Fill Polygon with Mask Starting at x-Shaped Cross",
                  Tools()->GetToolShortHelp(24340));
        EXPECT_EQ("Subtract Image/2D-Data/1D-Data", Tools()->GetToolShortHelp(2551));
        EXPECT_EQ("Update/Refresh", Tools()->GetToolShortHelp(3600));
    });
}

TEST_F(ButtonBar, EveryPictureDiffersFromTheOthersAndOpenIsTheToolBitmap)
{
    Run([] {
        std::vector<std::pair<int, std::string>> seen;
        for (int id : kWideLayout) {
            if (id == 0)
                continue;
            wxImage image = Tools()->FindById(id)->GetNormalBitmap().ConvertToImage();
            // Reads exactly 16 * 15 * 3 RGB bytes, which assumes the size that the other test
            // checks; alpha is appended only when the image has it.
            std::string pixels(reinterpret_cast<const char*>(image.GetData()), 16 * 15 * 3);
            if (image.HasAlpha())
                pixels.append(reinterpret_cast<const char*>(image.GetAlpha()), 16 * 15);
            // Each picture is compared with all those seen before it, so a duplicate is reported
            // together with the id of the earlier tool.
            for (const auto& other : seen)
                EXPECT_NE(other.second, pixels) << id << " looks like " << other.first;
            seen.emplace_back(id, pixels);
        }
        wxImage open = Tools()->FindById(M_FILE_OPEN)->GetNormalBitmap().ConvertToImage();
        wxImage shared = theToolBitmap->ConvertToImage();
        // Only the RGB bytes are compared here; alpha is left out.
        EXPECT_EQ(0, memcmp(open.GetData(), shared.GetData(), 16 * 15 * 3));
    });
}

class ButtonBarOn1024 : public GuiTest {
protected:
    // The display size that the program reads at start decides which tools the bar holds.
    int DisplayWidth() override { return 1024; }
    int DisplayHeight() override { return 768; }
};

class ButtonBarOn800 : public GuiTest {
protected:
    int DisplayWidth() override { return 800; }
    int DisplayHeight() override { return 600; }
};

TEST_F(ButtonBarOn1024, KeepsAllFortyOneTools)
{
    Run([] {
        EXPECT_EQ(kWideLayout, Layout());
        // At 1024 pixels no tool is dropped, so the protocol carries no note about mask buttons.
        EXPECT_EQ(std::string::npos, ProtocolText().find("Mask Buttons"));
    });
}

TEST_F(ButtonBarOn800, LeavesOutTheFourMirrorToolsAndSaysSo)
{
    Run([] {
        // Removing the four ids keeps the relative order of the rest, so the narrow bar must match
        // the wide layout with only those gaps.
        std::vector<int> narrow;
        for (int id : kWideLayout)
            if (id != 24620 && id != 24610 && id != 24720 && id != 24710)
                narrow.push_back(id);
        EXPECT_EQ(narrow, Layout());
        // 41 tools less the 4 that were left out.
        EXPECT_EQ(37, Tools()->pictureCount);
        // The mirror items still exist; switching them touches no tool.
        theMainWindow->menuBar->EnableItems(24600);
        EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(24610));
        // The note must stand between the monitor line and the search for the configuration file,
        // exactly as written, with two blank lines after the working folder.
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("Working Folder \"" + std::string(theWorkingFolder.data) +
                                      "\"\n\n\nDetected Monitor with Size 800x600\n"
                                      "4 Mask Buttons in Button Bar are not shown\n"
                                      "Searching for Configuration File"));
    });
}

// ---- Clicks through the toolkit --------------------------------------------------

namespace {

// A click on a tool as GTK delivers it: a plain tool emits "clicked", a
// toggle tool changes its active state.  The functions are looked up in
// the GTK that the toolkit has loaded.
void ClickTool(wxToolBar* bar, int id)
{
    using NthItem = void* (*)(void*, int);
    using GetActive = int (*)(void*);
    using SetActive = void (*)(void*, int);
    using Emit = void (*)(void*, const char*, ...);
    // RTLD_DEFAULT searches the libraries already loaded, so no GTK header or link-time dependency
    // is needed here.
    auto nth = reinterpret_cast<NthItem>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
    auto getActive =
        reinterpret_cast<GetActive>(dlsym(RTLD_DEFAULT, "gtk_toggle_tool_button_get_active"));
    auto setActive =
        reinterpret_cast<SetActive>(dlsym(RTLD_DEFAULT, "gtk_toggle_tool_button_set_active"));
    auto emit = reinterpret_cast<Emit>(dlsym(RTLD_DEFAULT, "g_signal_emit_by_name"));
    // An ASSERT in a void helper returns only from ClickTool; the calling test goes on and is
    // marked failed.
    ASSERT_TRUE(nth && getActive && setActive && emit);
    // Takes wx's tool position as GTK's item index, separators included.
    void* item = nth(bar->GTKGetToolbar(), bar->GetToolPos(id));
    ASSERT_NE(nullptr, item);
    // Setting the active state makes GTK emit "toggled", so a toggle tool is not also sent
    // "clicked".
    if (bar->FindById(id)->CanBeToggled())
        setActive(item, !getActive(item));
    else
        emit(item, "clicked");
}

// Records the commands that reach the main frame's event handlers and
// lets them go on.
class CommandRecorder : public wxEvtHandler {
public:
    CommandRecorder()
    {
        // Skip lets the frame's own handlers still run after the recording.
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            ids.push_back(e.GetId());
            e.Skip();
        });
    }
    std::vector<int> ids;
};

} // namespace

TEST_F(ButtonBar, AClickSendsTheToolsIdToTheMainFrameOnce)
{
    Run([] {
        // Commands that, without a data window, end at the protocol window.
        theMainWindow->menuBar->EnableItems(M_INFO_SUM);
        theMainWindow->menuBar->EnableItems(M_EDIT_COPY_SELECTION);
        MainFrame* frame = TopMainFrame();
        CommandRecorder recorder;
        // Pushed first in the frame's chain so that it sees each command before the frame does; it
        // must be removed before it goes out of scope.
        frame->PushEventHandler(&recorder);
        ClickTool(Tools(), M_INFO_SUM);
        ClickTool(Tools(), M_EDIT_COPY_SELECTION);
        // Lets the events queued by the clicks be delivered before the check.
        Pump(20);
        // Each click must arrive exactly once and in click order.
        EXPECT_EQ((std::vector<int>{M_INFO_SUM, M_EDIT_COPY_SELECTION}), recorder.ids);
        frame->RemoveEventHandler(&recorder);
    });
}

TEST_F(ButtonBar, AToggleToolKeepsTheStateThatTheClickGaveIt)
{
    Run([] {
        MainMenuBar* bar = theMainWindow->menuBar;
        bar->EnableItems(M_EDIT_COPY_SELECTION);
        // The test needs the tool to start untoggled, so two clicks return it to where it began.
        ASSERT_FALSE(Tools()->GetToolState(M_EDIT_COPY_SELECTION));
        ClickTool(Tools(), M_EDIT_COPY_SELECTION);
        Pump(20);
        EXPECT_TRUE(Tools()->GetToolState(M_EDIT_COPY_SELECTION));
        ClickTool(Tools(), M_EDIT_COPY_SELECTION);
        Pump(20);
        EXPECT_FALSE(Tools()->GetToolState(M_EDIT_COPY_SELECTION));
    });
}

TEST_F(ButtonBar, ABusyFrameSwallowsToolClicks)
{
    Run([] {
        theMainWindow->menuBar->EnableItems(M_INFO_SUM);
        MainFrame* frame = TopMainFrame();
        CommandRecorder recorder;
        frame->PushEventHandler(&recorder);
        {
            // While this scope lives the frame is inactive; the click and the pump happen inside
            // it.
            InactiveScope busy(frame);
            ClickTool(Tools(), M_INFO_SUM);
            Pump(20);
        }
        EXPECT_TRUE(recorder.ids.empty());
        // No Pump follows: an active frame receives the command at once, within the click itself.
        ClickTool(Tools(), M_INFO_SUM);
        EXPECT_EQ(std::vector<int>{M_INFO_SUM}, recorder.ids);
        frame->RemoveEventHandler(&recorder);
    });
}
