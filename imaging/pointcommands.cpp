// The commands of the image and 2D-data window that read values at points
// or along a line, set the selection by typed coordinates, sum columns and
// rows, and project square 2D data into a tomographic input set.  Except
// the editing of values at points, they leave the window as it is and
// show what they find in a new window.
#include "imaging/commandfamilies.h"

#include "app/roles.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "data/intfield.h"
#include "data/tomodata.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/multipointdialog.h"
#include "dialogs/pointdialogs.h"
#include "dialogs/tomodialogs.h"

#include <memory>

namespace {

enum {
    EDIT_AT_POINTS = 2560,
    SELECTION_BY_COORDINATES = 2635,
    SINGLE_PROJECTION = 5100,
    PROJECTION_DATA = 5600,
    INTEGRAL_DATA = 7100,
    LINE_DATA = 10110,
    LINE_GRAPH = 10120,
    COLUMN_SUMS = 10410,
    ROW_SUMS = 10420,
    DATA_AT_POINTS = 10650,
};

const unsigned IMAGE_OR_DATA = WK_IMAGE | WK_DATA;
const unsigned ALL_BUT_FREQUENCY = WK_EVERY & ~WK_FREQUENCY;

// ---- Values at points ---------------------------------------------------------

// The points of the selection, 2 columns (x, y), one row per point: the
// corners of a rectangle (top-left, top-right, bottom-left, bottom-right),
// else the ends of a line, else the crosshair, else the picked points
// (asked when there are none).  A selection may reach outside the picture:
// only the points inside it are kept, so that no value is read or written
// outside the field; the list may then be empty.
IntField PointsOfSelection(DataBitmapWindow& w)
{
    BitmapCanvas& canvas = *w.canvas;
    int x0, y0, x1, y1;
    IntField taken;
    if (canvas.HasRectangle()) {
        canvas.GetRectangle(&x0, &y0, &x1, &y1);
        const int corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        taken.Create(2, 4, false);
        for (int i = 0; i < 4; ++i)
            taken.rows[i][0] = corners[i][0], taken.rows[i][1] = corners[i][1];
    } else if (canvas.HasLine()) {
        canvas.GetLine(&x0, &y0, &x1, &y1);
        taken.Create(2, 2, false);
        taken.rows[0][0] = x0, taken.rows[0][1] = y0;
        taken.rows[1][0] = x1, taken.rows[1][1] = y1;
    } else if (canvas.HasCrosshair()) {
        canvas.GetCrosshair(&x0, &y0);
        taken.Create(2, 1, false);
        taken.rows[0][0] = x0, taken.rows[0][1] = y0;
    } else {
        taken = canvas.GetPickedPoints();
    }
    IntField inside;
    if (taken.IsEmpty() || taken.width < 2)
        return inside;
    int count = 0;
    for (int i = 0; i < taken.height; ++i) {
        int x = taken.rows[i][0], y = taken.rows[i][1];
        if (x >= 0 && y >= 0 && x < w.width && y < w.height)
            ++count;
    }
    if (count == 0 || inside.Create(2, count, false).IsEmpty())
        return inside;
    int row = 0;
    for (int i = 0; i < taken.height; ++i) {
        int x = taken.rows[i][0], y = taken.rows[i][1];
        if (x >= 0 && y >= 0 && x < w.width && y < w.height)
            inside.rows[row][0] = x, inside.rows[row][1] = y, ++row;
    }
    return inside;
}

// 2560 and 10650: the values at the points of the selection, edited into
// the image or data (through the Detach rule) or only shown.
void ValuesAtPoints(DataBitmapFrame& frame, CommandState& state, bool edit)
{
    if (!OpenCommand(state, IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    const bool isImage = WindowKindBits(w) == WK_IMAGE;
    IntField points = PointsOfSelection(w);
    if (points.IsEmpty())
        return;
    DoubleArray values(points.height, true);
    if (values.IsEmpty())
        return;
    for (int i = 0; i < points.height; ++i) {
        int x = points.rows[i][0], y = points.rows[i][1];
        values.items[i] = isImage ? double(w.image.rows[y][x]) : w.data.rows[y][x];
    }
    if (!MultiPointDialog(&frame, points, values, isImage ? 1 : 0, edit ? 1 : 0, 0, 0,
                          w.width - 1, w.height - 1) ||
        !edit)
        return;
    if (points.IsEmpty() || values.IsEmpty())
        return;
    state.ShowBusy();
    const int n = points.height < values.length ? points.height : values.length;
    if (isImage) {
        ByteField& image = DetachImage(state);
        for (int i = 0; i < n; ++i) {
            int x = points.rows[i][0], y = points.rows[i][1];
            if (x >= 0 && y >= 0 && x < image.width && y < image.height)
                image.rows[y][x] = (unsigned char)(int)values.items[i];
        }
    } else {
        DoubleField& data = DetachData(state);
        for (int i = 0; i < n; ++i) {
            int x = points.rows[i][0], y = points.rows[i][1];
            if (x >= 0 && y >= 0 && x < data.width && y < data.height)
                data.rows[y][x] = values.items[i];
        }
    }
}

// ---- The selection typed ---------------------------------------------------------

// 2635: the selection of the current draw mode from typed coordinates.
void SelectionByCoordinates(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_EVERY, false))
        return;
    DataBitmapWindow& w = state.window;
    BitmapCanvas& canvas = *w.canvas;
    if (theDrawModes[DRAW_RECTANGLE] || theDrawModes[DRAW_LINE]) {
        int x0 = 0, y0 = 0, x1 = w.width - 1, y1 = w.height - 1;
        if (!PointCoordinatesDialog(&frame, &x0, &y0, &x1, &y1))
            return;
        canvas.SyncDrawMode();
        canvas.SetLineOrRectangle(x0, y0, x1, y1);
    } else if (theDrawModes[DRAW_CROSSHAIR]) {
        double x = 0, y = 0;
        if (!TwoValuesDialog(&frame, &x, &y, 0, w.width - 1, 0, w.height - 1, "x-Coordinate",
                             "y-Coordinate", "Point Coordinates"))
            return;
        canvas.SyncDrawMode();
        canvas.SetCrosshair(int(x), int(y));
    } else {
        IntField points = canvas.GetPointList();
        DoubleArray noValues;
        if (!MultiPointDialog(&frame, points, noValues, WindowKindBits(w) == WK_IMAGE ? 1 : 0, 1,
                              0, 0, w.width - 1, w.height - 1))
            return;
        if (theDrawModes[DRAW_POLYGON] && (points.IsEmpty() || points.height < 4)) {
            ThisMessageBox(&frame, "At Least Four Points have to be Defined for Polygon Draw Mode",
                           "Coordinate Error", MSG_ERROR);
            return;
        }
        canvas.SyncDrawMode();
        canvas.SetPointList(points);
    }
}

// ---- Line profiles -------------------------------------------------------------------

// 10110, 10120, 5100, 7100: the values along the selected line (or the
// area asked) into a table, a line graph or a projection window named
// after the source.
void LineProfile(CommandState& state, int id)
{
    if (!OpenCommand(state, ALL_BUT_FREQUENCY, false))
        return;
    DataBitmapWindow& w = state.window;
    int x0, y0, x1, y1;
    if (!w.canvas->GetLineOrAsk(&x0, &y0, &x1, &y1))
        return;
    state.ShowBusy();
    DoubleArray profile(ShownProfile(w, x0, y0, x1, y1));
    if (profile.IsEmpty())
        return;
    w.canvas->ToData(&x0, &y0);
    w.canvas->ToData(&x1, &y1);
    ProtocolPrintf("\n\"%s\"  Retrieving Data along Line (%d:%d)(%d:%d)", w.fileName.data, x0,
                   y0, x1, y1);
    state.show = OpenLineData(id, profile, w.fileName.data);
}

// ---- Sums -----------------------------------------------------------------------------

// 10410, 10420: the sums of the columns or rows (of the valid values of
// 2D data) in a projection window of Abel integral data.
void Sums(CommandState& state, bool columns)
{
    if (!OpenCommand(state, IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    const bool isImage = WindowKindBits(w) == WK_IMAGE;
    DoubleArray sums(isImage ? (columns ? w.image.ColumnSums() : w.image.RowSums())
                             : (columns ? w.data.ColumnSums() : w.data.RowSums()));
    if (sums.IsEmpty())
        return;
    ValuesWindowRequest request{sums, w.fileName.data};
    state.show = MakeForRole(Role::Projection, request);
}

// ---- Projections of square data ---------------------------------------------------

// 5600: count projections of the asked size at equidistant angles into a
// tomographic input set named after the source.
void ProjectionData(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    if (w.width != w.height) {
        ThisMessageBox(&frame, "The selected 2D-Data has different width and height",
                       w.fileName.data, MSG_ERROR);
        return;
    }
    int size = w.width;
    int count = 0;
    double* typed = nullptr;
    if (!MakeProjectionDialog(&frame, &size, &count, &typed))
        return;
    std::unique_ptr<double[]> degrees(typed);
    DoubleArray angles(count, false);
    if (angles.IsEmpty())
        return;
    // The dialog gives degrees; the projection takes radians.
    for (int i = 0; i < count; ++i)
        angles.items[i] = degrees[size_t(i)] * 0.017453292519943295;
    TomoData set;
    {
        LongCalculation calculation(state, "Calculation of Projections", " ", " ", " ");
        set = w.data.Projections(count, size, angles, calculation.Handle());
        if (calculation.Aborted())
            return;
    }
    if (!set.IsValid())
        return;
    TomoSetRequest request{set, w.fileName.data};
    state.show = MakeForRole(Role::TomoInputOfSet, request);
}

void RunPointsAndLines(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case EDIT_AT_POINTS:
        ValuesAtPoints(frame, state, true);
        break;
    case DATA_AT_POINTS:
        ValuesAtPoints(frame, state, false);
        break;
    case SELECTION_BY_COORDINATES:
        SelectionByCoordinates(frame, state);
        break;
    case LINE_DATA:
    case LINE_GRAPH:
    case SINGLE_PROJECTION:
    case INTEGRAL_DATA:
        LineProfile(state, id);
        break;
    case COLUMN_SUMS:
    case ROW_SUMS:
        Sums(state, id == COLUMN_SUMS);
        break;
    case PROJECTION_DATA:
        ProjectionData(frame, state);
        break;
    default:
        break;
    }
}

const IdRange kPointAndLineIds[] = {
    {EDIT_AT_POINTS, EDIT_AT_POINTS},
    {SELECTION_BY_COORDINATES, SELECTION_BY_COORDINATES},
    {SINGLE_PROJECTION, SINGLE_PROJECTION},
    {PROJECTION_DATA, PROJECTION_DATA},
    {INTEGRAL_DATA, INTEGRAL_DATA},
    {LINE_DATA, LINE_DATA},
    {LINE_GRAPH, LINE_GRAPH},
    {COLUMN_SUMS, COLUMN_SUMS},
    {ROW_SUMS, ROW_SUMS},
    {DATA_AT_POINTS, DATA_AT_POINTS},
    {0, 0},
};

} // namespace

DoubleArray ShownProfile(DataBitmapWindow& w, int x0, int y0, int x1, int y1)
{
    const unsigned kind = WindowKindBits(w);
    BaseField* field = &w.data;
    if (kind == WK_IMAGE)
        field = &w.image;
    else if (kind & (WK_PICTURE | WK_STEP_FUNCTION))
        field = &w.displayBytes;
    DoubleArray profile(field->GetProfile(x0, y0, x1, y1));
    if (!profile.IsEmpty())
        profile.SetKind(KIND_PROJECTION);
    return profile;
}

ChildWindow* OpenLineData(int id, DoubleArray& profile, const char* name, const char* caption)
{
    ValuesWindowRequest request{profile, name};
    switch (id) {
    case LINE_DATA:
        return MakeForRole(Role::Table, request, caption);
    case LINE_GRAPH:
        return MakeForRole(Role::LineGraph, request, caption);
    case INTEGRAL_DATA:
        profile.SetKind(KIND_ABEL_INTEGRAL);
        return MakeForRole(Role::Projection, request, caption);
    default:
        return MakeForRole(Role::Projection, request, caption);
    }
}

const CommandFamily& PointAndLineFamily()
{
    static const CommandFamily family = {"points and lines", kPointAndLineIds,
                                         RunPointsAndLines};
    return family;
}
