// The point, line and projection commands of the image and 2D-data window,
// sent through the menus: values at the selected points edited and shown,
// the selection typed in each draw mode, the values along a line in the 1D
// windows, the sums of columns and rows, and square 2D data projected
// into a tomographic input set.
#include "onedwindows.h"
#include "tests/dialogs/dialogdriving.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/roles.h"
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/intfield.h"
#include "data/tomodata.h"
#include "dialogs/dialogpattern.h"
#include "imaging/databitmap.h"
#include "oned/lineinfo.h"
#include "oned/projection.h"
#include "oned/tomoinput.h"
#include "processing/oned/tomography.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Fixture for the point, line and projection commands; Path places each test file in the test's
// work folder.
class PointCommands : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }
};

// These are the dialog titles: typing points, typing values at the points, and only showing the
// values at the points.
const char kDefineXY[] = "Define Coordinates X,Y";
const char kDefineZ[] = "Define Values at Coordinates X,Y";
const char kShowZ[] = "Values at Coordinates X,Y";

// Shows the window, makes its frame the active one so that the following commands reach it, and
// marks it saved.
DataBitmapWindow* ShowSaved(DataBitmapWindow* w)
{
    w->Show(true);
    EXPECT_TRUE(ActivateFrame(w->frame));
    w->saved = 1;
    return w;
}

// An image of the rows given.
DataBitmapWindow* ImageOf(const std::vector<std::vector<int>>& rows, const std::string& name)
{
    // All rows must be as long as the first; rows[y][x] becomes the grey value at column x of row
    // y. Each value is cast to unsigned char, so it must lie between 0 and 255.
    int h = int(rows.size()), w = int(rows[0].size());
    ByteField image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)rows[size_t(y)][size_t(x)];
    ByteField display = image.Stretch(0, 255);
    return ShowSaved(new DataBitmapWindow(image, display, name.c_str(),
                                          theBuiltinPalettes(PALETTE_GREY)));
}

// An image w x h of the grey values 10 x + y.
DataBitmapWindow* GridImage(int w, int h, const std::string& name)
{
    // For example, at x = 4, y = 2 the grey value is 42. The width w must stay at 25 or below so
    // that 10 x + y fits in a byte.
    std::vector<std::vector<int>> rows(size_t(h), std::vector<int>(size_t(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[size_t(y)][size_t(x)] = 10 * x + y;
    return ImageOf(rows, name);
}

// 2D data w x h of the kind, value f(x, y).
template <class F>
DataBitmapWindow* DataOf(int w, int h, int kind, const std::string& name, F f)
{
    // Fills rows[y][x] with f(x, y) and sets the kind before the display image is made from the
    // data.
    DoubleField data(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.rows[y][x] = f(x, y);
    data.kind = kind;
    ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
    return ShowSaved(new DataBitmapWindow(data, display, name.c_str(),
                                          theBuiltinPalettes(PALETTE_GREY)));
}

// The draw mode chosen by its menu item, and taken over by the window's
// canvas as its next mouse press does.
void DrawMode(DataBitmapWindow* w, int id)
{
    ASSERT_TRUE(SendCommand(id));
    w->canvas->SyncDrawMode();
}

// The fields of the point editor's page: x, y and, with values, the value
// of each row, unlabelled.
std::string Shown(DialogDriver& d, int row, int column, bool withValues)
{
    // The fields are counted row by row: 3 per row with values (x, y, value), 2 without. For
    // example, row 1, column 2 with values is field 5, and row 1, column 0 without values is field
    // 2.
    return d.GetText("", row * (withValues ? 3 : 2) + column);
}

void Type(DialogDriver& d, int row, int column, bool withValues, const char* text)
{
    d.SetText("", row * (withValues ? 3 : 2) + column, text);
}

// Reads image.rows[y][x] for each pair, so each pair is given as (x, y).
std::vector<int> Grey(const DataBitmapWindow* w, const std::vector<std::pair<int, int>>& at)
{
    std::vector<int> v;
    for (const auto& p : at)
        v.push_back(w->image.rows[p.second][p.first]);
    return v;
}

// What a capturing table maker was given.
struct Captured {
    // Filled by CaptureTable and reset to a fresh Captured before the command under test, so calls
    // counts only that command.
    int calls = 0;
    std::vector<double> values;
    int kind = 0;
    std::string name;
};
Captured theCaptured;

// Stands in for the table maker registered for Role::Table. It records the values, kind and name
// it receives. It returns nullptr, so it makes no window.
ChildWindow* CaptureTable(ValuesWindowRequest& request)
{
    ++theCaptured.calls;
    theCaptured.values = Samples(request.values);
    theCaptured.kind = request.values.kind;
    theCaptured.name = request.name ? request.name : "";
    return nullptr;
}

} // namespace

// ---- Values at points -----------------------------------------------------------

TEST_F(PointCommands, EditingAtARectangleWritesItsFourCornersInOrderAndRefusesGreyAbove255)
{
    Run([this] {
        DataBitmapWindow* w = GridImage(6, 4, Path("g.img"));
        // With grey values 10 x + y, the rectangle from (4, 2) to (1, 1) has corners (1,1)=11,
        // (4,1)=41, (1,2)=12 and (4,2)=42.
        DrawMode(w, M_DRAW_RECTANGLE);
        ASSERT_TRUE(w->canvas->SetRectangle(4, 2, 1, 1));
        ScriptDialog(kDefineZ, [](DialogDriver& d) {
            // Top-left, top-right, bottom-left, bottom-right, with their values.
            const char* expected[4][3] = {
                {"1", "1", "11"}, {"4", "1", "41"}, {"1", "2", "12"}, {"4", "2", "42"}};
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 3; ++column)
                    EXPECT_EQ(expected[row][column], Shown(d, row, column, true))
                        << row << ", " << column;
            // Types 300 as the value of the second row. The box counts points from 1, hence "Point
            // 2", and the dialog must stay open after OK.
            Type(d, 1, 2, true, "300");
            ScriptMessageBox(MSG_ERROR, "Invalid Point",
                             "z-Value of Point 2 must be >= 0 and <= 255", ANSWER_OK);
            d.PressButton(DIALOG_OK);
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_TRUE(d.IsOpen());
            const char* typed[4] = {"100", "101", "102", "103"};
            for (int row = 0; row < 4; ++row)
                Type(d, row, 2, true, typed[row]);
            d.PressButton(DIALOG_OK);
        });
        // The values typed go into a new window as preference 1920 sets. The source keeps 11, 41,
        // 12 and 42, and pixels away from the corners keep 10 x + y, for example (5,3)=53.
        ASSERT_TRUE(SendCommand(2560));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        // The edited image goes where preference 1920 says: here into a new
        // window, the source keeping its values.
        DataBitmapWindow* edited = NewestWindow<DataBitmapWindow>();
        ASSERT_NE(w, edited);
        EXPECT_EQ((std::vector<int>{100, 101, 102, 103}),
                  Grey(edited, {{1, 1}, {4, 1}, {1, 2}, {4, 2}}));
        EXPECT_EQ((std::vector<int>{11, 41, 12, 42}), Grey(w, {{1, 1}, {4, 1}, {1, 2}, {4, 2}}));
        // Only the corners changed.
        EXPECT_EQ((std::vector<int>{0, 21, 32, 53}),
                  Grey(edited, {{0, 0}, {2, 1}, {3, 2}, {5, 3}}));
    });
}

TEST_F(PointCommands, EditingDataAtTheLineEndsWritesTheValuesTyped)
{
    Run([this] {
        // Each value is x + 0.5 y. The line from (0,4) to (3,1) has end values 0 + 2 = 2 and 3 +
        // 0.5 = 3.5.
        DataBitmapWindow* w = DataOf(5, 5, KIND_2D_DATA, Path("d.bin"),
                                     [](int x, int y) { return x + 0.5 * y; });
        // Preference 1921 cleared: the window's own data are edited.
        ASSERT_TRUE(theMainWindow->menuBar->IsChecked(PREF_2D_NEW_WINDOW));
        // Sending the preference once clears it, and w is activated again before the draw mode and
        // the command are sent.
        ASSERT_TRUE(SendCommand(PREF_2D_NEW_WINDOW));
        ASSERT_TRUE(ActivateFrame(w->frame));
        DrawMode(w, M_DRAW_LINE);
        ASSERT_TRUE(w->canvas->SetLine(0, 4, 3, 1));
        ScriptDialog(kDefineZ, [](DialogDriver& d) {
            EXPECT_EQ("2", Shown(d, 0, 2, true));
            EXPECT_EQ("3.5", Shown(d, 1, 2, true));
            Type(d, 0, 2, true, "-7.25");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2560));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        // The first end (0,4) is rows[4][0] and takes the value typed. The second end (3,1) keeps
        // 3.5.
        EXPECT_EQ(-7.25, w->data.rows[4][0]);
        EXPECT_EQ(3.5, w->data.rows[1][3]);
    });
}

TEST_F(PointCommands, PointsOfASelectionOutsideThePictureAreLeftOut)
{
    Run([this] {
        // The rectangle reaches past the right and bottom border: only its
        // top-left corner lies in the picture, and only it is read.
        DataBitmapWindow* w = GridImage(6, 4, Path("g.img"));
        DrawMode(w, M_DRAW_RECTANGLE);
        // Only the corner (2, 1) lies inside the 6 x 4 image, and its value is 10·2 + 1 = 21.
        ASSERT_TRUE(w->canvas->SetRectangle(2, 1, 40, 30));
        ScriptDialog(kShowZ, [](DialogDriver& d) {
            EXPECT_EQ("2", Shown(d, 0, 0, true));
            EXPECT_EQ("1", Shown(d, 0, 1, true));
            EXPECT_EQ("21", Shown(d, 0, 2, true));
            // Field 3 would be the x of a second row, so its absence shows that a single point was
            // read.
            EXPECT_EQ(nullptr, FindItem(d, "", 3)) << "a second point was read";
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(10650));
        EXPECT_EQ(0u, PendingScriptedDialogs());

        // A line wholly outside leaves no point: the command ends silently.
        DrawMode(w, M_DRAW_LINE);
        // Both ends lie beyond the 6 x 4 image. No dialog or box is scripted, so the command must
        // end without opening one.
        ASSERT_TRUE(w->canvas->SetLine(7, 5, 9, 6));
        ASSERT_TRUE(SendCommand(2560));
    });
}

TEST_F(PointCommands, DataAtPointsAsksThePointsFirstWhenNoneAreSelected)
{
    Run([this] {
        DataBitmapWindow* w = GridImage(6, 4, Path("g.img"));
        // Points mode is set with no points drawn, so command 10650 opens the kDefineXY dialog
        // first. Cancelling it ends the command with no new frame.
        ASSERT_TRUE(SendCommand(M_DRAW_POINTS));
        const size_t frames = FrameCount();
        ScriptDialog(kDefineXY, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(10650));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        EXPECT_EQ(frames, FrameCount());

        // Points typed there are shown with their values, and nothing changes.
        ScriptDialog(kDefineXY, [](DialogDriver& d) {
            // The points typed are (5,3) and (0,2), with values 10·5 + 3 = 53 and 0·10 + 2 = 2.
            Type(d, 0, 0, false, "5");
            Type(d, 0, 1, false, "3");
            Type(d, 1, 0, false, "0");
            Type(d, 1, 1, false, "2");
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog(kShowZ, [](DialogDriver& d) {
            EXPECT_EQ("53", Shown(d, 0, 2, true));
            EXPECT_EQ("2", Shown(d, 1, 2, true));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(10650));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        // Showing the values leaves the image as it was.
        EXPECT_EQ(53, w->image.rows[3][5]);
    });
}

// ---- The selection typed --------------------------------------------------------

TEST_F(PointCommands, SelectionByCoordinatesFollowsTheDrawMode)
{
    Run([this] {
        DataBitmapWindow* w = GridImage(20, 10, Path("g.img"));
        int x0, y0, x1, y1;

        ASSERT_TRUE(SendCommand(M_DRAW_CROSSHAIRS));
        // Crosshair mode asks for one point. The coordinates 10.9 and 3.2 are read back as 10 and
        // 3.
        ScriptDialog("Point Coordinates", [](DialogDriver& d) {
            d.SetText("x-Coordinate", 0, "10.9");
            d.SetText("y-Coordinate", 0, "3.2");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_DRAW_SELECTION_BY_COORDINATES));
        ASSERT_TRUE(w->canvas->GetCrosshair(&x0, &y0));
        EXPECT_EQ(10, x0);
        EXPECT_EQ(3, y0);

        ASSERT_TRUE(SendCommand(M_DRAW_RECTANGLE));
        ScriptDialog("Point Coordinates", [](DialogDriver& d) {
            // The corners are typed in reverse order, from (7,8) to (2,1). GetRectangle returns
            // them as 2, 1, 7, 8, the smaller coordinates first.
            d.SetText("x1", 0, "7");
            d.SetText("y1", 0, "8");
            d.SetText("x2", 0, "2");
            d.SetText("y2", 0, "1");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_DRAW_SELECTION_BY_COORDINATES));
        ASSERT_TRUE(w->canvas->GetRectangle(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::vector<int>{2, 1, 7, 8}), (std::vector<int>{x0, y0, x1, y1}));

        // A polygon needs four points; three keep the polygon there was.
        ASSERT_TRUE(SendCommand(M_DRAW_POLYGON));
        const char* corners[4][2] = {{"1", "1"}, {"9", "1"}, {"9", "7"}, {"1", "7"}};
        ScriptDialog(kDefineXY, [&](DialogDriver& d) {
            for (int row = 0; row < 4; ++row) {
                Type(d, row, 0, false, corners[row][0]);
                Type(d, row, 1, false, corners[row][1]);
            }
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(M_DRAW_SELECTION_BY_COORDINATES));
        // The point list holds one row per polygon corner, so four corners give a height of 4.
        IntField polygon(w->canvas->GetPointList());
        ASSERT_EQ(4, polygon.IsEmpty() ? 0 : polygon.height);

        ScriptDialog(kDefineXY, [&](DialogDriver& d) {
            EXPECT_EQ("9", Shown(d, 2, 0, false)) << "the polygon is offered for editing";
            // Clearing the entries and typing only three corners leads to the error box below.
            d.PressButton(BUTTON_CLEAR_ENTRIES);
            for (int row = 0; row < 3; ++row) {
                Type(d, row, 0, false, corners[row][0]);
                Type(d, row, 1, false, corners[row][1]);
            }
            d.PressButton(DIALOG_OK);
        });
        ScriptMessageBox(MSG_ERROR, "Coordinate Error",
                         "At Least Four Points have to be Defined for Polygon Draw Mode",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_DRAW_SELECTION_BY_COORDINATES));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        IntField kept(w->canvas->GetPointList());
        ASSERT_EQ(4, kept.IsEmpty() ? 0 : kept.height);
        // The fourth corner (1, 7) of the earlier polygon is still in place after the refused
        // entry.
        EXPECT_EQ(1, kept.rows[3][0]);
        EXPECT_EQ(7, kept.rows[3][1]);
    });
}

// ---- Line profiles -----------------------------------------------------------------

TEST_F(PointCommands, IntegralDataAndSingleProjectionGiveTheSameValuesOfTheirOwnKinds)
{
    Run([this] {
        DataBitmapWindow* w = GridImage(6, 4, Path("g.img"));
        DrawMode(w, M_DRAW_LINE);
        // The line runs along row 2 of the 6 x 4 grid, so it reads the values 10 x + 2: 2, 12, 22,
        // 32, 42, 52.
        ASSERT_TRUE(w->canvas->SetLine(0, 2, 5, 2));
        const struct {
            int id;
            int kind;
        } cases[] = {{7100, KIND_ABEL_INTEGRAL}, {5100, KIND_PROJECTION}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            // The window made by the previous case becomes the active one, so the source is
            // activated again before each command.
            ASSERT_TRUE(ActivateFrame(w->frame));
            const std::string before = ProtocolText();
            const size_t frames = FrameCount();
            ASSERT_TRUE(SendCommand(c.id));
            ASSERT_EQ(frames + 1, FrameCount());
            auto* made = NewestWindow<ProjectionWindow>();
            ASSERT_NE(nullptr, made);
            EXPECT_TRUE(made->frame->IsShown());
            EXPECT_EQ(c.kind, made->data.kind);
            EXPECT_TRUE(SameSamples({2, 12, 22, 32, 42, 52}, made->data));
            // The new window's file name is derived from the source g.img, so it contains "/g.".
            EXPECT_NE(std::string::npos, std::string(made->fileName.data).find("/g."))
                << made->fileName.data;
            const std::string line =
                "\n\"" + Path("g.img") + "\"  Retrieving Data along Line (0:2)(5:2)";
            // The protocol line must start right where the text logged before this command ended.
            EXPECT_EQ(line, ProtocolText().substr(before.size(), line.size()));
        }
    });
}

TEST_F(PointCommands, LineDataAndLineGraphOpenTheTableAndTheGraphOfTheLine)
{
    Run([this] {
        // From here on, the table role goes to CaptureTable instead of a real table window.
        RegisterRole(Role::Table, CaptureTable);
        DataBitmapWindow* w = DataOf(5, 5, KIND_PHASE, Path("p.pha"),
                                     [](int x, int y) { return x - 2.0 * y; });
        DrawMode(w, M_DRAW_LINE);
        // The data are x − 2 y on a phase-kind field. Going up column 1 from y = 4 to y = 0 gives
        // −7, −5, −3, −1, 1.
        ASSERT_TRUE(w->canvas->SetLine(1, 4, 1, 0));
        theCaptured = Captured();
        ASSERT_TRUE(SendCommand(M_INFO_LINE_DATA));
        EXPECT_EQ(1, theCaptured.calls);
        EXPECT_EQ((std::vector<double>{-7, -5, -3, -1, 1}), theCaptured.values);
        // The values are passed on as a projection, not with the phase kind of the source, and
        // named after the source file.
        EXPECT_EQ(KIND_PROJECTION, theCaptured.kind);
        EXPECT_EQ(Path("p.pha"), theCaptured.name);

        ASSERT_TRUE(ActivateFrame(w->frame));
        const size_t frames = FrameCount();
        ASSERT_TRUE(SendCommand(M_INFO_LINE_GRAPH));
        ASSERT_EQ(frames + 1, FrameCount());
        auto* graph = NewestWindow<LineInfoWindow>();
        ASSERT_NE(nullptr, graph);
        EXPECT_TRUE(SameSamples({-7, -5, -3, -1, 1}, graph->data));
    });
}

// ---- Sums ---------------------------------------------------------------------------

TEST_F(PointCommands, SumsOfColumnsAndRowsOpenAbelIntegralWindows)
{
    Run([this] {
        // In this 3 x 2 image, the row sums are 1+2+3 = 6 and 4+5+6 = 15. The column sums are 1+4
        // = 5, 2+5 = 7 and 3+6 = 9.
        DataBitmapWindow* w = ImageOf({{1, 2, 3}, {4, 5, 6}}, Path("s.img"));
        const struct {
            int id;
            std::vector<double> sums;
        } cases[] = {{10420, {6, 15}}, {10410, {5, 7, 9}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            ASSERT_TRUE(ActivateFrame(w->frame));
            ASSERT_TRUE(SendCommand(c.id));
            auto* made = NewestWindow<ProjectionWindow>();
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(KIND_ABEL_INTEGRAL, made->data.kind);
            EXPECT_TRUE(SameSamples(c.sums, made->data));
        }
        // 2D data sum their valid values only.
        DataOf(2, 2, KIND_2D_DATA, Path("d.bin"), [](int x, int y) {
            // The values are (0,0)=1.5, (1,0)=2.5 and (0,1)=3.5, with (1,1) invalid. The column
            // sums are therefore 1.5 + 3.5 = 5 and 2.5 alone.
            return x == 1 && y == 1 ? theInvalidValue : 1.5 + x + 2 * y;
        });
        // ShowSaved made the new data window active, so the command reaches it.
        ASSERT_TRUE(SendCommand(10410));
        auto* made = NewestWindow<ProjectionWindow>();
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(SameSamples({5, 2.5}, made->data));
    });
}

// ---- Projections of square data ------------------------------------------------

TEST_F(PointCommands, ProjectionDataRefusesDataThatAreNotSquare)
{
    Run([this] {
        // The data are 128 wide and 100 high, so they are not square.
        DataBitmapWindow* w = DataOf(128, 100, KIND_2D_DATA, Path("r.bin"),
                                     [](int x, int y) { return double(x + y); });
        const size_t frames = FrameCount();
        ScriptMessageBox(MSG_ERROR, Path("r.bin").c_str(),
                         "The selected 2D-Data has different width and height", ANSWER_OK);
        w->frame->OnMenuCommand(5600);  // disabled: the menu offers it for square data only
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(frames, FrameCount());
    });
}

TEST_F(PointCommands, ProjectionDataMakesTheForwardProjectionsAtEquidistantAngles)
{
    Run([this] {
        const int S = 9;
        DataBitmapWindow* w = DataOf(S, S, KIND_2D_DATA, Path("q.bin"), [](int x, int y) {
            // A disk of radius 3 around (4,4), with value 1 + 0.1 x inside and 0 outside.
            return (x - 4) * (x - 4) + (y - 4) * (y - 4) <= 9 ? 1.0 + 0.1 * x : 0.0;
        });
        ScriptDialog("Make Projection", [](DialogDriver& d) {
            // The size offered by default is the side of the data, 9. It is changed to 7, with 4
            // projections.
            EXPECT_EQ("9", d.GetText("Size of Reconstructed 1D-Data", 0));
            d.SetText("Size of Reconstructed 1D-Data", 0, "7");
            d.SetText("Number of Projections", 0, "4");
            d.PressButton(DIALOG_OK);
        });
        const std::string before = ProtocolText();
        const size_t frames = FrameCount();
        ASSERT_TRUE(SendCommand(5600));
        EXPECT_EQ(0u, PendingScriptedDialogs());
        ASSERT_EQ(frames + 1, FrameCount());
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\n  Calculation of 4 projections of length 7", before.size()));
        auto* made = NewestWindow<TomoInputWindow>();
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(made->frame->IsShown());
        // The source frame must be enabled again once the calculation ends.
        EXPECT_TRUE(w->frame->IsEnabled());
        // The set is named after the source, with q.bin becoming q.tom.
        EXPECT_EQ(Path("q.tom"), made->fileName.data);

        const TomoData& set = made->set;
        ASSERT_EQ(4, set.projections.Count());
        // Four projections spread equally over a half turn, at 0, 45, 90 and 135 degrees.
        const double radians[4] = {0, M_PI / 4, M_PI / 2, 3 * M_PI / 4};
        // The expected values come from ForwardProject on the same rows, size 7 and angles. The
        // result is a matrix with one row per angle, freed with tFreeMatrix after the loop.
        double** expected = ForwardProject(w->data.rows, S, 7, 4, radians, nullptr);
        ASSERT_NE(nullptr, expected);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const tomoProjection& p = set.projections.items[i];
            EXPECT_NEAR(45.0 * i, p.angle, 1e-12);
            EXPECT_TRUE(SameSamples(std::vector<double>(expected[i], expected[i] + 7), p.projection,
                                    1e-12));
        }
        tFreeMatrix(expected);

        // The set saves as a ".tom" file that reads back.
        FILE* file = tmpfile();
        ASSERT_NE(nullptr, file);
        // SaveFile must return 2 when writing to a temporary file. Reading the file back from the
        // start must give the 4 projections again.
        EXPECT_EQ(2, made->SaveFile(file, Path("q.tom").c_str()));
        rewind(file);
        TomoData again;
        EXPECT_TRUE(again.ReadFrom(file));
        fclose(file);
        EXPECT_EQ(4, again.projections.Count());
    });
}

TEST_F(PointCommands, ProjectionDataAbortedOpensNothing)
{
    Run([this] {
        DataBitmapWindow* w =
            DataOf(9, 9, KIND_2D_DATA, Path("q.bin"), [](int x, int) { return double(x); });
        // OK accepts the default size and number of projections, and the scripted abort then stops
        // the calculation's progress.
        ScriptDialog("Make Projection", [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        ScriptProgressAbort(1);
        const size_t frames = FrameCount();
        ASSERT_TRUE(SendCommand(5600));
        // After the abort there is no new frame, and the source frame is enabled again.
        EXPECT_EQ(frames, FrameCount());
        EXPECT_TRUE(w->frame->IsEnabled());
    });
}
