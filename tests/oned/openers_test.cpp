// File > Open puts 1D files into their windows: plain 1D data into a line
// graph, projections and Abel data into a projection window, both named
// after the file as it stands.
#include "onedwindows.h"

#include "base/seams.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "oned/lineinfo.h"
#include "oned/projection.h"
#include "app/roles.h"

#include <cstdio>
#include <string>

namespace {

void WriteArray(const std::string& path, const DoubleArray& a)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(a.Write(f, FILE_BINARY, "%g", ' ', ""));
    fclose(f);
}

void Open(const std::string& path)
{
    ScriptFileDialog(path.c_str());
    EXPECT_TRUE(SendCommand(M_FILE_OPEN));
}

} // namespace

class OneDOpenTest : public GuiTest {};

TEST_F(OneDOpenTest, OpenPutsEachKindIntoItsWindowNamedAfterTheFile)
{
    Run([&] {
        const std::vector<double> v = {2, -1, 3, 0.5};
        // A projection saved under a name of another kind keeps that name.
        std::string line = workFolder + "/line.dat", projection = workFolder + "/proj.dat";
        WriteArray(line, Values(v));
        WriteArray(projection, Values(v, KIND_PROJECTION));

        Open(line);
        auto* graph = NewestWindow<LineInfoWindow>();
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(line, graph->fileName.data);
        EXPECT_TRUE(SameSamples(v, graph->data));
        EXPECT_EQ(1, graph->saved);
        EXPECT_EQ(1, graph->named);

        Open(projection);
        auto* p = NewestWindow<ProjectionWindow>();
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(projection, p->fileName.data);
        EXPECT_EQ(KIND_PROJECTION, p->data.kind);
        EXPECT_TRUE(SameSamples(v, p->data));
        EXPECT_EQ(2u, FrameCount());
    });
}

TEST_F(OneDOpenTest, ABrokenFileGivesTheBoxAndNoWindow)
{
    Run([&] {
        std::string good = workFolder + "/good.pjn", broken = workFolder + "/broken.pjn";
        WriteArray(good, Values({1, 2, 3, 4, 5, 6, 7, 8}, KIND_PROJECTION));
        std::string bytes = FileContents(good);
        FILE* f = fopen(broken.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(bytes.data(), 1, bytes.size() / 2, f);
        fclose(f);

        ScriptMessageBox(MSG_ERROR, broken.c_str(), "Invalid 1D-Data File Encountered", ANSWER_OK);
        Open(broken);
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(0u, FrameCount());
    });
}

// The multiline role: every curve taken over in order, the window named as
// asked with its extension kept, and not shown until its caller shows it.
TEST_F(OneDOpenTest, TheMultilineRoleTakesOverEveryCurveUnderItsName)
{
    Run([&] {
        DoubleArray curves[2] = {Values({1, 2, 3}), Values({4, 5})};
        const char* names[2] = {"/data/a-Linear-Degree-1.bin", "/data/a-CorrPhase-1.bin"};
        const std::string name = workFolder + "/a-Hook-LineFit.asc";
        MultilineWindowRequest request{2, curves, names, name.c_str()};
        ChildWindow* made = MakeForRole(Role::Multiline, request);
        ASSERT_NE(nullptr, made);
        ASSERT_TRUE(made->IsOk());
        EXPECT_TRUE(curves[0].IsEmpty());
        EXPECT_TRUE(curves[1].IsEmpty());
        EXPECT_STREQ(name.c_str(), made->fileName.data);
        EXPECT_FALSE(made->frame->IsShown());
        made->Show(true);
        made->saved = 1;
    });
}
