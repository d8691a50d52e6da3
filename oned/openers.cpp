// The 1D windows that the main frame's Open makes.
#include "oned/openers.h"

#include "oned/combinefiles.h"
#include "oned/datawindow1d.h"
#include "oned/histogram.h"
#include "oned/lineinfo.h"
#include "oned/multiline.h"
#include "oned/projection.h"
#include "oned/tomoinput.h"

#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/mainframe.h"
#include "app/roles.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "base/strings.h"
#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/tomodata.h"

#include <new>
#include <string>

namespace {

// Plain 1D data go into a line graph, projections and the Abel kinds into
// a projection window; either is named after the file as it stands.
ChildWindow* OpenOneD(FileWindowRequest& request)
{
    const char* name = request.name;
    NewString path;
    path = StrDupReserve(name, 0);
    char* loadName = path.data;
    DoubleArray data;
    data.Load(loadName, nullptr);
    if (data.IsEmpty()) {
        // A file that did not open has had its own box already.
        if (!loadName)
            ThisMessageBox(nullptr, "Invalid 1D-Data File Encountered",
                           name && *name ? name : "Open Error", MSG_ERROR);
        return nullptr;
    }
    ChildWindow* window = nullptr;
    if (data.kind == KIND_1D_DATA)
        window = new (std::nothrow) LineInfoWindow(data, loadName);
    else
        window = new (std::nothrow) ProjectionWindow(data, loadName, nullptr);
    if (window && window->IsOk())
        window->SetName(loadName, false);
    return window;
}

// A tomographic input file into its window, named after the file.
ChildWindow* OpenTomoInput(FileWindowRequest& request)
{
    const char* name = request.name;
    NewString path;
    path = StrDupReserve(name, 0);
    char* loadName = path.data;
    TomoData set(&loadName);
    if (!loadName || !set.IsValid()) {
        // A file that did not open has had its own box already; one that
        // opened but did not read has this one.
        if (!loadName)
            ThisMessageBox(nullptr, "Invalid Tomography Input File Encountered",
                           name && *name ? name : "Open Error", MSG_ERROR);
        return nullptr;
    }
    return new (std::nothrow) TomoInputWindow(set, loadName);
}

// File > New "T&omographic Input File": an empty set.
ChildWindow* NewTomoInput(FileWindowRequest&)
{
    return new (std::nothrow) TomoInputWindow;
}

// The answer to the number of points of a new 1D window, which is the
// default of the next question.
std::string& NewDataPointsText()
{
    static std::string text = "512";
    return text;
}

// A projection window of n zeros of the given kind, n asked for; null after
// a cancel or a refused number.  A number above the longest 1D array (or
// beyond the int range, which reads as the largest int) is refused like one
// below 1, rather than attempted as an allocation that cannot succeed.
ChildWindow* NewZeros(int kind)
{
    MainFrame* parent = TopMainFrame();
    char* answer =
        ThisGetTextFromUser(parent, "Please Enter the Number n of Data Points  (1 <= n)",
                            "Number of Data Points", NewDataPointsText().c_str(), 3);
    if (!answer)
        return nullptr;
    int n = 0;
    if (!ReadTypedInt(answer, &n) || n < 1 || n > kMaxArrayLength) {
        ThisMessageBox(parent, "Invalid Number of Data Points Entered!",
                       "Error in New 1D-Data Window", MSG_ERROR);
        return nullptr;
    }
    NewDataPointsText() = answer;
    DoubleArray zeros(n, true);
    if (zeros.IsEmpty())
        return nullptr;
    zeros.kind = kind;
    return new (std::nothrow) ProjectionWindow(zeros, theWorkingFolder.data, nullptr);
}

ChildWindow* NewProjection(FileWindowRequest&)
{
    return NewZeros(KIND_PROJECTION);
}

ChildWindow* NewAbelIntegral(FileWindowRequest&)
{
    return NewZeros(KIND_ABEL_INTEGRAL);
}

ChildWindow* NewAbelReconstruction(FileWindowRequest&)
{
    return NewZeros(KIND_ABEL_RECONSTRUCTION);
}

ChildWindow* MakeHistogram(ValuesWindowRequest& request)
{
    return new (std::nothrow) HistogramWindow(request.values, request.name);
}

// The values keep their kind: a line graph shows them as 1D data.
ChildWindow* MakeLineGraph(ValuesWindowRequest& request)
{
    return new (std::nothrow) LineInfoWindow(request.values, request.name);
}

ChildWindow* MakeProjection(ValuesWindowRequest& request)
{
    return new (std::nothrow) ProjectionWindow(request.values, request.name, nullptr);
}

// The window takes the set over and is named after the source with its
// own extension.
ChildWindow* MakeTomoInputOfSet(TomoSetRequest& request)
{
    return new (std::nothrow) TomoInputWindow(request.set, request.name);
}

// File > New "&Multiline Graph": an empty graph.
ChildWindow* NewMultiline(FileWindowRequest&)
{
    return new (std::nothrow) MultiLineWindow;
}

ChildWindow* MakeTable(ValuesWindowRequest& request)
{
    return new (std::nothrow) DataWindow1D(request.values, request.name);
}

// The curves in the order given, each under its name; a window that is not
// ok is deleted.  The window is named without touching the extension (a
// null name keeps the new window's own).
ChildWindow* MakeMultiline(MultilineWindowRequest& request)
{
    auto* window = new (std::nothrow) MultiLineWindow();
    if (!window)
        return nullptr;
    if (!window->IsOk()) {
        delete window;
        return nullptr;
    }
    window->Show(false);
    for (int i = 0; i < request.count; ++i)
        window->AddLine(request.curves[i], request.curveNames[i]);
    if (request.name)
        window->SetName(request.name, false);
    return window;
}

}  // namespace

void RegisterOneDWindows()
{
    RegisterRole(Role::OpenOneD, OpenOneD);
    RegisterRole(Role::OpenTomoInput, OpenTomoInput);
    RegisterRole(Role::NewTomoInput, NewTomoInput);
    RegisterRole(Role::NewProjection, NewProjection);
    RegisterRole(Role::NewAbelIntegral, NewAbelIntegral);
    RegisterRole(Role::NewAbelReconstruction, NewAbelReconstruction);
    RegisterRole(Role::Histogram, MakeHistogram);
    RegisterRole(Role::LineGraph, MakeLineGraph);
    RegisterRole(Role::Projection, MakeProjection);
    RegisterRole(Role::TomoInputOfSet, MakeTomoInputOfSet);
    RegisterRole(Role::NewMultiline, NewMultiline);
    RegisterRole(Role::Table, MakeTable);
    RegisterRole(Role::Multiline, MakeMultiline);
    RegisterCombineFiles();
}
