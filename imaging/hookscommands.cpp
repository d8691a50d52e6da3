// The Hooks commands of the image and 2D-data window: the line centres of
// the spectral lines on an image (a Hooks window, new or from a file), and
// the Sellmeier fits of phase data along one row or over every row of a
// rectangle, reported in the protocol and shown as multiline graphs.  None
// of them runs while a Hooks window is attached to the window: the image
// is then the Hooks window's to edit.
#include "imaging/commandfamilies.h"

#include "app/menus.h"
#include "app/roles.h"
#include "base/paths.h"
#include "base/shell.h"
#include "base/strings.h"
#include "data/doublearray.h"
#include "data/hooks.h"
#include "dialogs/hooksdialogs.h"
#include "imaging/hookswindow.h"
#include "processing/oned/hooksfit.h"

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

// ---- Line centres ----------------------------------------------------------------

void DetermineLineCenters(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE, false))
        return;
    int lines = 0, nodes = 0;
    if (!LineCenterDialog(&frame, &lines, &nodes))
        return;
    state.show = new (std::nothrow) HooksWindow(&state.window, lines, nodes);
}

void LoadLineCenterFile(CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE, false))
        return;
    char* name = nullptr;
    Hooks record(&name, nullptr);
    if (!record.IsValid() || !name)
        return;
    state.show = new (std::nothrow) HooksWindow(&state.window, record, name);
}

// ---- The fits ------------------------------------------------------------------------

// What a fit asks before it runs: the line-centre record, the offsets of
// the record against the data and the degrees (flags[1..3]).
struct FitInput {
    Hooks record;
    int offsetX = 0, offsetY = 0;
    int flags[4] = {};
};

// The Sellmeier dialog and the record it names.  False after a cancel or
// for a file that does not read (the reader has said why).  A record made
// for another size is taken for the data's size after a warning.
bool AskFitInput(DataBitmapFrame& frame, DataBitmapWindow& w, FitInput& fit)
{
    const char* chosen = SellmeierDialog(&frame, &fit.offsetX, &fit.offsetY, fit.flags);
    if (!chosen)
        return false;
    NewString copy;
    copy = StrDupReserve(chosen, 0);
    char* name = copy.data;
    fit.record = Hooks(&name, nullptr);
    if (!fit.record.IsValid())
        return false;
    if (fit.record.width != w.width || fit.record.height != w.height) {
        char text[256];
        snprintf(text, sizeof text,
                 "Size of Phase Field:  %dx%d\nSize of Hooks Line Center File:  %dx%d\n"
                 "Size of Hooks Line Center File is Adjusted to Fit Size of Phase Field.",
                 w.width, w.height, fit.record.width, fit.record.height);
        ThisMessageBox(&frame, text, w.fileName.data ? w.fileName.data : "", MSG_WARNING);
        fit.record.width = w.width;
        fit.record.height = w.height;
    }
    return true;
}

// The curves of one multiline graph, gathered before the window is made.
struct Curves {
    std::vector<DoubleArray> values;
    std::vector<std::string> names;

    // Takes the buffer over as a curve of n values of 1D data; false, with
    // nothing kept, when there is no buffer.
    bool Add(double*& buffer, int n, const std::string& name)
    {
        if (!buffer)
            return false;
        values.emplace_back();
        values.back().Adopt(buffer, n);
        if (values.back().IsEmpty()) {
            values.pop_back();
            return false;
        }
        values.back().SetKind(KIND_1D_DATA);
        names.push_back(name);
        return true;
    }
    bool Add(DoubleArray& curve, const std::string& name)
    {
        if (curve.IsEmpty())
            return false;
        values.emplace_back(curve);
        names.push_back(name);
        return true;
    }
};

// The graph of the curves named name, shown; none when there is no curve.
void ShowCurves(Curves& curves, const std::string& name)
{
    if (curves.values.empty())
        return;
    std::vector<const char*> names;
    for (const std::string& n : curves.names)
        names.push_back(n.c_str());
    MultilineWindowRequest request{int(curves.values.size()), curves.values.data(), names.data(),
                                   name.c_str()};
    ChildWindow* window = MakeForRole(Role::Multiline, request);
    if (!window)
        return;
    if (window->IsOk())
        window->Show(true);
    else
        delete window;
}

std::string BaseName(const DataBitmapWindow& w)
{
    NewString base;
    base = RemoveExtension(w.fileName.data ? w.fileName.data : "");
    return base.data ? base.data : "";
}

std::string Numbered(const std::string& base, const char* part, int k, const char* extension)
{
    return base + part + std::to_string(k) + extension;
}

// The linear and non-linear results of degree k (1..3) into the protocol,
// their three curves into curves.
void ReportDegree(int k, HooksLinearResult& linear, HooksNonLinearResult& nonLinear, int lineCount,
                  int n, const std::string& base, Curves& curves)
{
    ProtocolPrintf("\n\n Degree %d:", k);
    if (nonLinear.status == -1 || linear.status == -1) {
        ProtocolPrintf(" Allocation Error");
        return;
    }
    if (linear.status == -2) {
        ProtocolPrintf(" Singularity in Linear Fit - cancelled calculation.");
        return;
    }
    // Another failure of the least-squares fit leaves no coefficients to
    // report.
    if (linear.status != 0) {
        ProtocolPrintf(" Linear Fit failed - cancelled calculation.");
        return;
    }
    for (int i = 0; i < lineCount; ++i)
        ProtocolPrintf("\n    Nfl[%d] = (%.6g ± %.6g) 1/m²", i, linear.nfl[i], linear.nflError[i]);
    const char names[] = "ABCD";
    for (int c = 0; c < 4; ++c)
        ProtocolPrintf("\n    %c = %.6g ± %.6g", names[c], linear.background[c],
                       linear.backgroundError[c]);
    ProtocolPrintf("\n    Variance = %g ± %g\n", linear.variance, linear.varianceError);

    const std::string linearName = Numbered(base, "-Linear-Degree-", k, ".bin");
    if (!curves.Add(linear.linearModel, n, linearName))
        ProtocolPrintf("    Invalid Data \"%s\"\n", linearName.c_str());
    const std::string correctedName = Numbered(base, "-CorrPhase-", k, ".bin");
    if (!curves.Add(linear.corrected, n, correctedName))
        ProtocolPrintf("    Invalid Data \"%s\"\n", correctedName.c_str());

    ProtocolPrintf("  Non-Linear Fit:");
    if (nonLinear.status == -3) {
        ProtocolPrintf(" Singularity encountered - cancelled calculation.");
    } else {
        for (int i = 0; i < lineCount; ++i) {
            ProtocolPrintf("\n    Nfl[%d] = (%.6g ± %.6g) 1/m²  center = %.6g ± %.3g", i,
                           nonLinear.nfl[i], nonLinear.nflError[i], nonLinear.centre[i],
                           nonLinear.centreError[i]);
            ProtocolPrintf("\n    Variance = %g ± %g", nonLinear.variance[i],
                           nonLinear.varianceError[i]);
        }
        const std::string modelName = Numbered(base, "-NonLinear-Degree-", k, ".bin");
        if (!curves.Add(nonLinear.model, n, modelName))
            ProtocolPrintf("\n    Invalid Data \"%s\"", modelName.c_str());
    }
    if (nonLinear.status == 1)
        ProtocolPrintf("\n    Warning - Precision %g could not be reached within %d iterations "
                       "in nonlinear fit!",
                       theFitEpsilon, theFitIterations);
}

void SellmeierLineFit(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    int x0, y0, x1, y1;
    if (!w.canvas || !w.canvas->GetLineOrAsk(&x0, &y0, &x1, &y1))
        return;
    if (y0 != y1) {
        ThisMessageBox(&frame, "Selected Line for Hooks Line Fit must be Horizontal",
                       w.fileName.data ? w.fileName.data : "", MSG_ERROR);
        return;
    }
    const int n = std::abs(x1 - x0) + 1;
    FitInput fit;
    if (!AskFitInput(frame, w, fit))
        return;
    state.ShowBusy();
    HooksLinearResult linear[HOOKS_DEGREES];
    HooksNonLinearResult nonLinear[HOOKS_DEGREES];
    if (!w.data.HooksLines(fit.record, x0, x1, y0, fit.offsetX, fit.offsetY, theFitIterations,
                           theFitEpsilon, fit.flags + 1, theFitErrorPropagation, linear,
                           nonLinear))
        return;
    const std::string base = BaseName(w);
    ProtocolPrintf("\n\nHook Line Fit applied to \"%s\"", w.fileName.data ? w.fileName.data : "");
    Curves curves;
    for (int k = 1; k <= HOOKS_DEGREES; ++k)
        if (fit.flags[k])
            ReportDegree(k, linear[k - 1], nonLinear[k - 1], fit.record.lineCount, n, base,
                         curves);
    for (int d = 0; d < HOOKS_DEGREES; ++d)
        FreeHooksArrays(linear[d], nonLinear[d]);
    ShowCurves(curves, base + "-Hook-LineFit.asc");
}

void SellmeierAreaFit(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    int x0, y0, x1, y1;
    if (!w.canvas || !w.canvas->GetRectangleOrAsk(&x0, &y0, &x1, &y1))
        return;
    if (y0 == y1) {
        ThisMessageBox(&frame, "Invalid Rectangle Selected for Hooks Area Fit",
                       w.fileName.data ? w.fileName.data : "", MSG_ERROR);
        return;
    }
    FitInput fit;
    if (!AskFitInput(frame, w, fit))
        return;
    state.ShowBusy();
    txVector<HooksSpectralLineData> results;
    if (!w.data.HooksLinesRect(fit.record, x0, y0, x1, y1, fit.offsetX, fit.offsetY,
                               theFitIterations, theFitEpsilon, fit.flags + 1,
                               theFitErrorPropagation, results))
        return;
    ProtocolPrintf("\n\nHook Area Fit applied to \"%s\"", w.fileName.data ? w.fileName.data : "");
    const std::string base = BaseName(w);
    for (int l = 1; l <= fit.record.lineCount && l <= results.count; ++l) {
        Curves curves;
        for (int k = 1; k <= HOOKS_DEGREES; ++k)
            if (fit.flags[k])
                curves.Add(results[l - 1].nfl[k - 1], Numbered(base, "-Nfl-Degree-", k, ".bin"));
        ShowCurves(curves, Numbered(base, "-AreaFit-Line-", l, ".asc"));
    }
}

void RunHooks(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (state.window.hooksWindow)
        return;
    switch (id) {
    case DETERMINE_LINE_CENTERS:
        DetermineLineCenters(frame, state);
        break;
    case LOAD_LINE_CENTER_FILE:
        LoadLineCenterFile(state);
        break;
    case SELLMEIER_LINE_FIT:
        SellmeierLineFit(frame, state);
        break;
    case SELLMEIER_AREA_FIT:
        SellmeierAreaFit(frame, state);
        break;
    case ENABLE_LINE_CENTERS:
        if (frame.menuBar) {
            frame.menuBar->EnableItems(DETERMINE_LINE_CENTERS);
            frame.menuBar->EnableItems(LOAD_LINE_CENTER_FILE);
        }
        break;
    default:
        break;
    }
}

const IdRange kHooksIds[] = {
    {DETERMINE_LINE_CENTERS, DETERMINE_LINE_CENTERS},
    {LOAD_LINE_CENTER_FILE, LOAD_LINE_CENTER_FILE},
    {SELLMEIER_LINE_FIT, SELLMEIER_LINE_FIT},
    {SELLMEIER_AREA_FIT, SELLMEIER_AREA_FIT},
    {ENABLE_LINE_CENTERS, ENABLE_LINE_CENTERS},
    {0, 0},
};

} // namespace

const CommandFamily& HooksFamily()
{
    static const CommandFamily family = {"Hooks", kHooksIds, RunHooks};
    return family;
}
