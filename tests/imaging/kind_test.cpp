// The data kind of a 2D-data window changed through the menus: the kind,
// the name with the extension kept or replaced, the title prefix, and the
// window left unsaved and unnamed.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/childwindow.h"

#include <string>

using KindCommands = GuiTest;

TEST_F(KindCommands, KindChangesKeepGeneralExtensionsAndReplaceOthers)
{
    Run([&] {
        // Each case gives the command sent, the file name the window starts with, the kind and the
        // name expected after the command, and the prefix the title starts with. a.asc and b.DAT
        // keep their names, while .bin and .pha are replaced.
        const struct {
            int id;
            const char* name;
            int kind;
            const char* expectedName;
            const char* prefix;
        } cases[] = {
            {1702, "a.asc", KIND_PHASE_MOD_2PI, "a.asc", "Phase Mod 2Pi:  "},
            {1702, "a.bin", KIND_PHASE_MOD_2PI, "a.m2p", "Phase Mod 2Pi:  "},
            {1701, "b.DAT", KIND_PHASE, "b.DAT", "Phase:  "},
            {1703, "c.bin", KIND_TOMO_RECONSTRUCTION, "c.tor", "Reconstruction:  "},
            {1704, "d.pha", KIND_2D_DATA, "d.bin", "2D-Data:  "},
            {1705, "e.bin", KIND_FREQUENCY, "e.frq", "Frequency:  "},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            DataBitmapWindow* w = MakeDataWindow(6, 4, KIND_2D_DATA, workFolder + "/" + c.name);
            w->Show(true);
            ASSERT_TRUE(ActivateFrame(w->frame));
            // Both flags are set to 1 first, so the checks that later find them at 0 show that the
            // command itself cleared them.
            w->saved = 1;
            w->named = 1;
            // The copies are taken before the command. The checks below find the display bytes
            // unchanged, and the data unchanged in columns 1 to 5 of every row, so only the kind,
            // the name and the title move.
            DoubleField data = w->data.Copy();
            ByteField display = w->displayBytes.Copy();
            if (c.id == 1705)
                w->frame->OnMenuCommand(c.id);  // disabled: no menu item sends it
            else
                ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(c.kind, w->data.kind);
            EXPECT_EQ(workFolder + "/" + c.expectedName, std::string(w->fileName.data));
            EXPECT_EQ(std::string(c.prefix) + c.expectedName,
                      std::string(w->frame->GetTitle().utf8_str()));
            EXPECT_EQ(0, w->saved);
            EXPECT_EQ(0, w->named);
            EXPECT_TRUE(SameBytes(display, w->displayBytes));
            for (int y = 0; y < 4; ++y)
                for (int x = 1; x < 6; ++x)
                    ASSERT_EQ(data.rows[y][x], w->data.rows[y][x]);
            CloseWindow(w);
        }
    });
}
