// The Hooks commands of the image and 2D-data window sent through the
// menus: the line centres (a Hooks window made and attached), and the
// Sellmeier line and area fits of phase data, read back from the protocol
// and from the curves handed to the multiline graph.
#include "harness/guitest.h"
#include "imagingwindows.h"
#include "processing/oned/hooksrow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/hooks.h"
#include "imaging/hookswindow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum {
    DETERMINE_LINE_CENTERS = 16100,
    LOAD_LINE_CENTER_FILE = 16200,
    SELLMEIER_LINE_FIT = 16300,
    SELLMEIER_AREA_FIT = 16400,
    ENABLE_LINE_CENTERS = 16666,
};

// Title of the Sellmeier dialog; AnswerSellmeier matches its scripted answer against it.
const char kSellmeier[] = "Sellmeier Input";

// What the multiline role was given, one entry per window.
struct CapturedGraph {
    std::string name;
    std::vector<std::string> curveNames;
    std::vector<std::vector<double>> curves;
};
// Filled by CaptureMultiline in the order the graphs are requested and read by the tests; it only
// grows until a test clears it, as the area fit test does before its refusal check.
std::vector<CapturedGraph> theGraphs;

// Stands in for the multiline role: it copies each curve's name and values into theGraphs, empties
// the request's arrays and returns no window, so no graph is shown.
ChildWindow* CaptureMultiline(MultilineWindowRequest& request)
{
    CapturedGraph g;
    g.name = request.name;
    for (int i = 0; i < request.count; ++i) {
        g.curveNames.push_back(request.curveNames[i]);
        const DoubleArray& a = request.curves[i];
        // Copies the half-open range [items, items + length), so a curve of length 0 gives an
        // empty vector.
        g.curves.emplace_back(a.items, a.items + a.length);
        request.curves[i].Clear();
    }
    theGraphs.push_back(g);
    return nullptr;
}

// A phase field 500 x 12 whose every row holds the synthetic row from
// column 50 on, with the record of its lines as vertical node curves.
struct Scene {
    // The synthetic row whose centres and Nfl values the fits are expected to recover.
    SyntheticRow row;
    DoubleField field;
    // The line centre record written to a file for the Sellmeier dialog to read.
    Hooks hooks;

    // Copies the row's values into columns 50 to 50 + n - 1 of each of the 12 rows, so every row
    // of the field carries the same spectrum.
    explicit Scene(const std::vector<double>& centres, const std::vector<double>& nfl)
        : field(500, 12, true)
    {
        row.centres = centres;
        row.nfl = nfl;
        std::vector<double> v = row.Values();
        for (int y = 0; y < field.height; ++y)
            for (int j = 0; j < row.n; ++j)
                field.rows[y][50 + j] = v[size_t(j)];
        // The field is marked as phase data, the kind the Sellmeier fits are run on here.
        field.kind = KIND_PHASE;
        hooks.width = field.width;
        hooks.height = field.height;
        hooks.lineCount = int(centres.size());
        hooks.dispersion = 0.025;
        for (int k = 0; k < hooks.lineCount; ++k) {
            HooksLineCenter& line = hooks.lines[k];
            // Centres are given in metres and the record holds nanometres: 503e-9 * 1e9 = 503, the
            // value the load test reads back.
            line.wavelength = centres[size_t(k)] * 1e9;
            line.nodeCount = 4;
            for (int i = 0; i < 4; ++i) {
                // Every node of a line gets the same x: the rounded position of that centre in the
                // row, plus the column offset 50. Each line is therefore vertical.
                line.x[i] = 50 + int(std::lround(row.Position(size_t(k))));
                // Node rows step by 4: 0, 4, 8, 12.
                line.y[i] = 4 * i;
            }
        }
    }
};

class HooksCommands : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }

    // Writes the record with Hooks::Write in binary mode. A failed open or write fails the
    // expectation, but the path is returned either way.
    std::string WriteRecord(const Hooks& h, const char* name)
    {
        const std::string path = Path(name);
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_TRUE(f && h.Write(f));
        if (f)
            fclose(f);
        return path;
    }

    // Builds the display bytes over the full value range and opens the field in a grey palette
    // window named after the work folder path. ShownSaved shows the window and marks it as saved.
    DataBitmapWindow* Show(DoubleField& data, const char* name)
    {
        ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
        return ShownSaved(new DataBitmapWindow(data, display, Path(name).c_str(),
                                               theBuiltinPalettes(PALETTE_GREY)));
    }
};

// The draw mode must be active on the canvas before SetLine or SetRectangle is called, so the
// command is followed by SyncDrawMode. A failed send returns from this helper only.
void DrawMode(DataBitmapWindow* w, int id)
{
    ASSERT_TRUE(SendCommand(id));
    w->canvas->SyncDrawMode();
}

// The Sellmeier dialog answered with the file and the degrees given.
void AnswerSellmeier(const std::string& file, bool degree1, bool degree2, bool degree3)
{
    // The lambda captures by value, so it keeps its own copy of the file name when the dialog
    // opens later.
    ScriptDialog(kSellmeier, [=](DialogDriver& d) {
        d.SetText("Hooks Line Center File", 0, file.c_str());
        d.SetCheck("  Calculate Sellmeier Fit of Degree 1", 0, degree1);
        d.SetCheck("  Calculate Sellmeier Fit of Degree 2", 0, degree2);
        d.SetCheck("  Calculate Sellmeier Fit of Degree 3", 0, degree3);
        d.PressButton(DIALOG_OK);
    });
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character past each match, so overlapping matches count: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The number after the first occurrence of prefix at or after from.
double NumberAfter(const std::string& text, const std::string& prefix, size_t from)
{
    // Returns NAN when the prefix is missing, which makes any EXPECT_NEAR against it fail.
    size_t at = text.find(prefix, from);
    if (at == std::string::npos)
        return NAN;
    // strtod parses the leading number straight after the prefix; a prefix ending in "(" leaves
    // the number inside the parentheses.
    return strtod(text.c_str() + at + prefix.size(), nullptr);
}

} // namespace

TEST_F(HooksCommands, LineFitReportsEachAskedDegreeAndGathersItsCurvesInOneGraph)
{
    Run([this] {
        RegisterRole(Role::Multiline, CaptureMultiline);
        Scene scene({503e-9, 507e-9}, {1e20, 5e19});
        const std::string file = WriteRecord(scene.hooks, "two.hlc");
        DataBitmapWindow* w = Show(scene.field, "spectrum.pha");
        DrawMode(w, M_DRAW_LINE);
        // A horizontal line on row 5 from x 449 back to x 50 covers the 400 columns 50..449 of the
        // synthetic row.
        ASSERT_TRUE(w->canvas->SetLine(449, 5, 50, 5));
        // Only degrees 1 and 3 are requested, so the report must contain exactly those two degree
        // blocks.
        AnswerSellmeier(file, true, false, true);
        // Only the protocol text added by this command is examined.
        const std::string before = ProtocolText();
        ASSERT_TRUE(SendCommand(SELLMEIER_LINE_FIT));
        // Zero pending dialogs proves the command opened the Sellmeier dialog and consumed the
        // scripted answer.
        EXPECT_EQ(0u, PendingScriptedDialogs());
        const std::string text = ProtocolText().substr(before.size());

        const std::string base = Path("spectrum");
        EXPECT_NE(std::string::npos,
                  text.find("\n\nHook Line Fit applied to \"" + Path("spectrum.pha") + "\""));
        EXPECT_EQ(1u, Count(text, "\n\n Degree 1:"));
        EXPECT_EQ(0u, Count(text, "Degree 2:"));
        EXPECT_EQ(1u, Count(text, "\n\n Degree 3:"));
        // One non-linear block per requested degree.
        EXPECT_EQ(2u, Count(text, "  Non-Linear Fit:"));
        EXPECT_EQ(0u, Count(text, "Invalid Data"));
        EXPECT_NE(std::string::npos, text.find(" 1/m²  center = "));
        EXPECT_NE(std::string::npos, text.find("\n    Variance = "));
        // Each of the two degree blocks lists the four coefficients once.
        for (const char* label : {"\n    A = ", "\n    B = ", "\n    C = ", "\n    D = "})
            EXPECT_EQ(2u, Count(text, label)) << label;

        // The non-linear Nfl of each line in each degree block.
        for (const char* degree : {"\n\n Degree 1:", "\n\n Degree 3:"}) {
            SCOPED_TRACE(degree);
            // The non-linear block is searched for after its own degree header, so each degree's
            // Nfl values are read from its own block.
            const size_t nonLinear = text.find("  Non-Linear Fit:", text.find(degree));
            ASSERT_NE(std::string::npos, nonLinear);
            for (size_t k = 0; k < 2; ++k) {
                const std::string prefix = "\n    Nfl[" + std::to_string(k) + "] = (";
                // The recovered Nfl must match the synthetic value to a relative 1e-6.
                EXPECT_NEAR(scene.row.nfl[k], NumberAfter(text, prefix, nonLinear),
                            1e-6 * scene.row.nfl[k]);
            }
        }

        // Both degrees share one graph holding three curves each: linear, corrected phase and
        // non-linear.
        ASSERT_EQ(1u, theGraphs.size());
        const CapturedGraph& g = theGraphs[0];
        EXPECT_EQ(base + "-Hook-LineFit.asc", g.name);
        const std::vector<std::string> names = {
            base + "-Linear-Degree-1.bin", base + "-CorrPhase-1.bin",
            base + "-NonLinear-Degree-1.bin", base + "-Linear-Degree-3.bin",
            base + "-CorrPhase-3.bin", base + "-NonLinear-Degree-3.bin"};
        EXPECT_EQ(names, g.curveNames);
        // 400 points each, one per column of the 449..50 line.
        for (const std::vector<double>& curve : g.curves)
            EXPECT_EQ(400u, curve.size());
    });
}

TEST_F(HooksCommands, LineFitRefusesASlantedLineAndWarnsOfAnotherRecordSize)
{
    Run([this] {
        RegisterRole(Role::Multiline, CaptureMultiline);
        // The 640 x 480 field is deliberately a different size from the 512 x 512 record.
        DoubleField data = Plane(640, 480, KIND_PHASE);
        DataBitmapWindow* w = Show(data, "big.pha");
        Scene scene({503e-9, 507e-9}, {1e20, 5e19});
        scene.hooks.width = 512;
        scene.hooks.height = 512;
        const std::string file = WriteRecord(scene.hooks, "other.hlc");
        DrawMode(w, M_DRAW_LINE);

        // A rise of one row, 40 to 41, already counts as slanted. The command stops with an error
        // box and no Sellmeier dialog appears.
        ASSERT_TRUE(w->canvas->SetLine(10, 40, 200, 41));
        ScriptMessageBox(MSG_ERROR, Path("big.pha").c_str(),
                         "Selected Line for Hooks Line Fit must be Horizontal", ANSWER_OK);
        ASSERT_TRUE(SendCommand(SELLMEIER_LINE_FIT));
        EXPECT_EQ(0u, PendingScriptedBoxes());

        ASSERT_TRUE(w->canvas->SetLine(10, 40, 200, 40));
        AnswerSellmeier(file, true, false, false);
        // Once the dialog has named the file, the size mismatch only warns, and the fit still runs
        // and reports.
        ScriptMessageBox(MSG_WARNING, Path("big.pha").c_str(),
                         "Size of Phase Field:  640x480\nSize of Hooks Line Center File:  512x512\n"
                         "Size of Hooks Line Center File is Adjusted to Fit Size of Phase Field.",
                         ANSWER_OK);
        const std::string before = ProtocolText();
        ASSERT_TRUE(SendCommand(SELLMEIER_LINE_FIT));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        const std::string text = ProtocolText().substr(before.size());
        EXPECT_NE(std::string::npos, text.find("Hook Line Fit applied to"));
        EXPECT_NE(std::string::npos, text.find("\n\n Degree 1:"));
    });
}

TEST_F(HooksCommands, AreaFitOpensOneGraphPerLineWithOneCurvePerDegree)
{
    Run([this] {
        RegisterRole(Role::Multiline, CaptureMultiline);
        // Three lines, so the area fit is expected to open three graphs.
        Scene scene({503e-9, 505e-9, 507e-9}, {1e20, 8e19, 5e19});
        const std::string file = WriteRecord(scene.hooks, "three.hlc");
        DataBitmapWindow* w = Show(scene.field, "area.pha");
        DrawMode(w, M_DRAW_RECTANGLE);

        // Rows 4 to 6 across columns 50..449: three rows, so each Nfl curve has three points.
        ASSERT_TRUE(w->canvas->SetRectangle(50, 4, 449, 6));
        AnswerSellmeier(file, true, false, true);
        const std::string before = ProtocolText();
        ASSERT_TRUE(SendCommand(SELLMEIER_AREA_FIT));
        EXPECT_NE(std::string::npos, ProtocolText().substr(before.size())
                                         .find("\n\nHook Area Fit applied to \"" +
                                               Path("area.pha") + "\""));
        const std::string base = Path("area");
        ASSERT_EQ(3u, theGraphs.size());
        for (size_t l = 0; l < 3; ++l) {
            SCOPED_TRACE(l);
            const CapturedGraph& g = theGraphs[l];
            // Graphs come in line order, numbered from 1.
            EXPECT_EQ(base + "-AreaFit-Line-" + std::to_string(l + 1) + ".asc", g.name);
            EXPECT_EQ((std::vector<std::string>{base + "-Nfl-Degree-1.bin",
                                                base + "-Nfl-Degree-3.bin"}),
                      g.curveNames);
            ASSERT_EQ(2u, g.curves.size());
            ASSERT_EQ(3u, g.curves[0].size());
            // Every row holds the same spectrum, so every point of the degree 1 curve must equal
            // that line's Nfl.
            for (double nfl : g.curves[0])
                EXPECT_NEAR(scene.row.nfl[l], nfl, 1e-6 * scene.row.nfl[l]);
        }

        // One row is no area.
        theGraphs.clear();
        // A rectangle one row high is refused with an error box before any dialog opens.
        ASSERT_TRUE(w->canvas->SetRectangle(50, 5, 449, 5));
        ScriptMessageBox(MSG_ERROR, Path("area.pha").c_str(),
                         "Invalid Rectangle Selected for Hooks Area Fit", ANSWER_OK);
        ASSERT_TRUE(SendCommand(SELLMEIER_AREA_FIT));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_TRUE(theGraphs.empty());
    });
}

TEST_F(HooksCommands, LineCentersAttachAHooksWindowAfterWhichNoHooksCommandRuns)
{
    Run([this] {
        DataBitmapWindow* w = MakeImageWindow(120, 80, Path("lines.img"));
        ShownSaved(w);
        ScriptDialog("Determine Line Center", [](DialogDriver& d) {
            // Radio index 2 gives three lines, as the lineCount check below confirms.
            d.SetRadio("Number of Lines", 0, 2);
            d.SetText("Support Nodes [4-10]", 0, "5");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(DETERMINE_LINE_CENTERS));
        HooksWindow* hooks = w->hooksWindow;
        ASSERT_NE(nullptr, hooks);
        EXPECT_EQ(3, hooks->record.lineCount);
        EXPECT_EQ(5, hooks->record.lines[0].nodeCount);

        // With the Hooks window attached no dialog or file selector opens
        // (strict mode fails the test on one) and nothing changes.
        ASSERT_TRUE(ActivateFrame(w->frame));
        for (int id : {DETERMINE_LINE_CENTERS, LOAD_LINE_CENTER_FILE}) {
            // An enabled command goes through the menu. A disabled one is handed straight to the
            // frame, so its handler is still reached. In both cases the attached Hooks window must
            // stay the same.
            if (w->frame->menuBar && w->frame->menuBar->IsEnabled(id))
                EXPECT_TRUE(SendCommand(id));
            else
                static_cast<DataBitmapFrame*>(w->frame)->OnMenuCommand(id);  // disabled: sent past the menu on purpose
            EXPECT_EQ(hooks, w->hooksWindow);
        }
    });
}

TEST_F(HooksCommands, LoadLineCenterFileOpensTheRecordInAHooksWindow)
{
    Run([this] {
        // The record is sized 120 x 80 like the image, so loading raises no size warning.
        Scene scene({503e-9, 507e-9}, {1e20, 5e19});
        scene.hooks.width = 120;
        scene.hooks.height = 80;
        const std::string file = WriteRecord(scene.hooks, "load.hlc");
        DataBitmapWindow* w = MakeImageWindow(120, 80, Path("load.img"));
        ShownSaved(w);
        // Answers the file selector that the load command opens.
        ScriptFileDialog(file.c_str());
        ASSERT_TRUE(SendCommand(LOAD_LINE_CENTER_FILE));
        ASSERT_NE(nullptr, w->hooksWindow);
        EXPECT_EQ(2, w->hooksWindow->record.lineCount);
        // The 503e-9 m centre was written as 503 nm.
        EXPECT_NEAR(503.0, w->hooksWindow->record.lines[0].wavelength, 1e-9);
    });
}

TEST_F(HooksCommands, TheUnlistedEnableCommandEnablesTheLineCenterItems)
{
    Run([this] {
        DataBitmapWindow* w = MakeImageWindow(40, 30, Path("enable.img"));
        ShownSaved(w);
        MainMenuBar* bar = w->frame->menuBar;
        ASSERT_NE(nullptr, bar);
        // Both items are disabled first, so only the enable command can turn them back on.
        bar->Enable(DETERMINE_LINE_CENTERS, false);
        bar->Enable(LOAD_LINE_CENTER_FILE, false);
        static_cast<DataBitmapFrame*>(w->frame)->OnMenuCommand(ENABLE_LINE_CENTERS);  // disabled: no menu item sends it, past the menu on purpose
        EXPECT_TRUE(bar->IsEnabled(DETERMINE_LINE_CENTERS));
        EXPECT_TRUE(bar->IsEnabled(LOAD_LINE_CENTER_FILE));
    });
}
