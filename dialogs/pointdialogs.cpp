/*
 * Asks for integer pixel coordinates in four modal dialogs. Each dialog keeps its controls and its
 * last accepted values in a function-local static struct reached through an accessor, so accepted
 * values carry over to the next call. The public function resets result, stores the limits of this
 * call, builds and runs the box, then clears the control pointers and copies values out only when
 * result is set. The button callback hands OK to an accept function. That function reads every
 * field into locals, refuses the first bad one with a message box and commits to the struct only
 * when all pass, so a refused OK leaves the remembered values as they were.
 */
#include "dialogs/pointdialogs.h"

#include "dialogs/dialogpattern.h"

#include <cstdint>
#include <cstdio>

namespace {

// Caption of every refusal in this file, whichever dialog raises it.
const char kInvalidPoints[] = "Invalid Points";

// An int field checked against [low, high]; refused with the range text
// naming the value.
bool CheckInt(ThisDialogBox& box, const wxTextCtrl* field, const char* name, long long low,
              long long high, int& value)
{
    // Text that is not an integer fails ReadIntField and is refused like a value out of range. The
    // bounds are long long so that callers can pass a bound such as srcMaxX - srcX + 1 without int
    // overflow. Example: low 1, high 10 and typed 11 give "Value of Area Width must be >= 1 and <=
    // 10".
    if (ReadIntField(field, value) && value >= low && value <= high)
        return true;
    RefuseValue(box, kInvalidPoints, "Value of %s must be >= %lld and <= %lld", name, low, high);
    return false;
}

// What a coordinate field shows where the valid range begins at 0: the
// caller's value unless it is negative, then the one accepted last.
std::string Proposed(int incoming, int remembered)
{
    // Example: incoming -1 with 40 remembered shows "40"; incoming 0 shows "0", because 0 is a
    // valid coordinate.
    return IntText(incoming >= 0 ? incoming : remembered);
}

// Formats two ints into a 96-byte buffer; snprintf cuts longer text rather than overrunning it.
std::string Format(const char* format, int a, int b)
{
    char text[96];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

// ---- Rectangle by its corners --------------------------------------------------

const char* const kCornerLabels[4] = {"x1", "y1", "x2", "y2"};

// State of the rectangle dialog; corners survives between calls and fills the fields of the next
// one.
struct PointCoordinates {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* fields[4] = {};
    int result = 0;
    int corners[4] = {0, 0, 0, 0};  // x1, y1, x2, y2
    // The admitted area of the current call.
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

PointCoordinates& ThePointCoordinates()
{
    static PointCoordinates state;
    return state;
}

// Even indices are x and are checked against minX..maxX, odd ones are y and are checked against
// minY..maxY. The corners are not ordered, so x2 may be less than x1. Example: with x admitted in
// 10..20, typing x1 = 25 is refused before any y is read.
bool AcceptPointCoordinates(ThisDialogBox& box)
{
    PointCoordinates& s = ThePointCoordinates();
    int corners[4];
    for (int i = 0; i < 4; ++i) {
        bool isX = i % 2 == 0;
        if (!CheckInt(box, s.fields[i], kCornerLabels[i], isX ? s.minX : s.minY,
                      isX ? s.maxX : s.maxY, corners[i]))
            return false;
    }
    // Committed only after all four fields pass, so a refusal keeps the previous corners.
    for (int i = 0; i < 4; ++i)
        s.corners[i] = corners[i];
    return true;
}

void PointCoordinatesButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, ThePointCoordinates().result, AcceptPointCoordinates);
}

// ---- Three points of a plane -------------------------------------------------------

const char* const kPlaneLabels[6] = {"x1", "y1", "x2", "y2", "x3", "y3"};

// State of the plane dialog; values survives between calls as the fallback for negative incoming
// values.
struct Plane3Points {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* fields[6] = {};
    int result = 0;
    int values[6] = {0, 0, 0, 0, 0, 0};  // x1, y1, x2, y2, x3, y3
    int maxX = 0, maxY = 0;
};

Plane3Points& ThePlane3Points()
{
    static Plane3Points state;
    return state;
}

// Three points lie on one line when the cross product of p2 - p1 and
// p3 - p1 vanishes.  The differences of accepted coordinates reach 2^31
// and their products 2^62: exact in 64 bits, never in an int.
bool Collinear(const int p[6])
{
    // Example: p1 (0,0), p2 (2,2) and p3 (4,4) give left = (4-0)*(2-0) = 8 and right = (2-0)*(4-0)
    // = 8, so the points are refused as collinear.
    int64_t left = (int64_t(p[5]) - p[1]) * (int64_t(p[2]) - p[0]);
    int64_t right = (int64_t(p[3]) - p[1]) * (int64_t(p[4]) - p[0]);
    return left == right;
}

bool AcceptPlane3Points(ThisDialogBox& box)
{
    Plane3Points& s = ThePlane3Points();
    int values[6];
    for (int i = 0; i < 6; ++i)
        if (!CheckInt(box, s.fields[i], kPlaneLabels[i], 0, i % 2 == 0 ? s.maxX : s.maxY,
                      values[i]))
            return false;
    // The line test runs only once every coordinate is in range, so the refusal here always
    // concerns the geometry.
    if (Collinear(values)) {
        RefuseValue(box, kInvalidPoints, "The 3 Selected Points to not Determine a Plane");
        return false;
    }
    for (int i = 0; i < 6; ++i)
        s.values[i] = values[i];
    return true;
}

void Plane3PointsButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, ThePlane3Points().result, AcceptPlane3Points);
}

// ---- Insert area -------------------------------------------------------------------

const char* const kInsertModes[] = {"  Insert WHOLE Source Area  ",
                                    "  Insert Only MASKED Values of Source Area",
                                    "  Insert Only UNMASKED Values of Source Area",
                                    "  Copy Only the MASK but NOT the Values",
                                    "  Copy Only the INVERTED MASK but NOT the Values"};
// The count follows the array, and each label's position must match the InsertMode value of the
// same rank, because the radio selection is stored directly as the mode.
const int kInsertModeCount = int(sizeof kInsertModes / sizeof kInsertModes[0]);

// The fields in the order of the checks.
enum InsertField { DEST_X, DEST_Y, SRC_X, SRC_Y, AREA_W, AREA_H, INSERT_FIELDS };
const char* const kInsertNames[INSERT_FIELDS] = {"Destination x", "Destination y", "Source x",
                                                 "Source y",      "Area Width",    "Area Height"};

struct InsertArea {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* fields[INSERT_FIELDS] = {};
    // Null unless the current call asks the mode.
    wxRadioBox* modeRadio = nullptr;
    int result = 0;
    // Width and height start at 1 because 0 lies outside their accepted range.
    int values[INSERT_FIELDS] = {0, 0, 0, 0, 1, 1};
    int mode = INSERT_WHOLE_AREA;
    int destMaxX = 0, destMaxY = 0, srcMaxX = 0, srcMaxY = 0;
};

InsertArea& TheInsertArea()
{
    static InsertArea state;
    return state;
}

// The width's upper bound depends on the source x just accepted. Example: srcMaxX 99 and source x
// 90 admit widths 1 to 10, so the area ends at column 99 at most.
bool AcceptInsertArea(ThisDialogBox& box)
{
    InsertArea& s = TheInsertArea();
    int v[INSERT_FIELDS];
    // The destination is tested only by its corner; the size keeps the
    // source area inside the source.
    const long long high[4] = {s.destMaxX, s.destMaxY, s.srcMaxX, s.srcMaxY};
    // The indices DEST_X to SRC_Y line up with the four entries of high.
    for (int i = DEST_X; i <= SRC_Y; ++i)
        if (!CheckInt(box, s.fields[i], kInsertNames[i], 0, high[i], v[i]))
            return false;
    if (!CheckInt(box, s.fields[AREA_W], kInsertNames[AREA_W], 1,
                  (long long)s.srcMaxX - v[SRC_X] + 1, v[AREA_W]) ||
        !CheckInt(box, s.fields[AREA_H], kInsertNames[AREA_H], 1,
                  (long long)s.srcMaxY - v[SRC_Y] + 1, v[AREA_H]))
        return false;
    for (int i = 0; i < INSERT_FIELDS; ++i)
        s.values[i] = v[i];
    // Without a mode box, s.mode keeps the mode accepted by an earlier call.
    if (s.modeRadio)
        s.mode = s.modeRadio->GetSelection();
    return true;
}

void InsertAreaButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheInsertArea().result, AcceptInsertArea);
}

// ---- Save options --------------------------------------------------------------------

struct SaveOptions {
    ThisDialogBox* box = nullptr;
    wxCheckBox* xyCheck = nullptr;
    wxCheckBox* zCheck = nullptr;
    int result = 0;
    char saveXY = 1;
    char saveZ = 0;
};

SaveOptions& TheSaveOptions()
{
    static SaveOptions state;
    return state;
}

// Two check boxes cannot hold a bad value, so OK is always accepted; both may be off.
bool AcceptSaveOptions(ThisDialogBox&)
{
    SaveOptions& s = TheSaveOptions();
    s.saveXY = s.xyCheck->GetValue() ? 1 : 0;
    s.saveZ = s.zCheck->GetValue() ? 1 : 0;
    return true;
}

void SaveOptionsButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheSaveOptions().result, AcceptSaveOptions);
}

} // namespace

// Any null pointer returns 0 without showing a box. The message prints the limits as "[x1:y1]
// [x2:y2]", while the checks pair x1 with x2 and y1 with y2.
int PointCoordinatesDialog(wxWindow* parent, int* x1, int* y1, int* x2, int* y2)
{
    if (!x1 || !y1 || !x2 || !y2)
        return 0;
    PointCoordinates& s = ThePointCoordinates();
    s.result = 0;
    // If *x1 > *x2 or *y1 > *y2, no value can pass and only Cancel closes the dialog.
    s.minX = *x1, s.minY = *y1, s.maxX = *x2, s.maxY = *y2;

    s.box = NewParameterDialog(parent, "Point Coordinates", PointCoordinatesButtonCallback);
    char range[128];
    snprintf(range, sizeof range, "Valid Coordinates:  [%d:%d] [%d:%d]", *x1, *y1, *x2, *y2);
    s.box->AddMessage(range);
    s.box->NewLine();
    s.box->NewLine();
    for (int i = 0; i < 4; ++i) {
        if (i == 2)
            s.box->NewLine();
        // The fields propose the corners of the last OK, not the incoming limits.
        s.fields[i] = s.box->AddText(kCornerLabels[i], IntText(s.corners[i]).c_str(), 110);
    }
    s.box->AddOkCancel();
    ReturnPressesOk(*s.box);
    RunParameterDialog(s.box);
    // Cleared so that no pointer to a control of a finished box survives the call.
    for (wxTextCtrl*& field : s.fields)
        field = nullptr;

    if (s.result) {
        *x1 = s.corners[0];
        *y1 = s.corners[1];
        *x2 = s.corners[2];
        *y2 = s.corners[3];
    }
    return s.result;
}

int Plane3PointsDialog(wxWindow* parent, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3,
                       int maxX, int maxY)
{
    // The array lets one loop test for nulls and another write the results back.
    int* const out[6] = {x1, y1, x2, y2, x3, y3};
    for (int* p : out)
        if (!p)
            return 0;
    Plane3Points& s = ThePlane3Points();
    s.result = 0;
    s.maxX = maxX;
    s.maxY = maxY;

    s.box = NewParameterDialog(parent, "Plane 3 Points", Plane3PointsButtonCallback);
    s.box->AddMessage(Format("Valid Range:  [0:0] [%d:%d]", maxX, maxY).c_str());
    s.box->NewLine();
    s.box->NewLine();
    for (int i = 0; i < 6; ++i) {
        // A new line before x2 and x3 puts each point on its own row.
        if (i > 0 && i % 2 == 0)
            s.box->NewLine();
        s.fields[i] =
            s.box->AddText(kPlaneLabels[i], Proposed(*out[i], s.values[i]).c_str(), 100);
    }
    s.box->AddOkCancel();
    ReturnPressesOk(*s.box);
    RunParameterDialog(s.box);
    for (wxTextCtrl*& field : s.fields)
        field = nullptr;

    if (s.result)
        for (int i = 0; i < 6; ++i)
            *out[i] = s.values[i];
    return s.result;
}

int InsertAreaDialog(wxWindow* parent, int* destX, int* destY, int* srcX, int* srcY, int* width,
                     int* height, int* mode, int destMaxX, int destMaxY, int srcMaxX,
                     int srcMaxY)
{
    int* const out[INSERT_FIELDS] = {destX, destY, srcX, srcY, width, height};
    for (int* p : out)
        if (!p)
            return 0;
    InsertArea& s = TheInsertArea();
    s.result = 0;
    // A call without a mode must never read the box of an earlier call.
    s.modeRadio = nullptr;
    s.destMaxX = destMaxX, s.destMaxY = destMaxY, s.srcMaxX = srcMaxX, s.srcMaxY = srcMaxY;

    s.box = NewParameterDialog(parent, "Insert Image/Picture/2D-Data", InsertAreaButtonCallback);
    // Adds the field for index i, showing the incoming value or, when that is negative, the
    // remembered one.
    auto field = [&s, &out](InsertField i, const char* label) {
        s.fields[i] = s.box->AddText(label, Proposed(*out[i], s.values[i]).c_str(), 120);
    };
    // The source is laid out first, although the destination is checked first.
    s.box->AddMessage(Format("Source  (Valid Coordinates: [0:%d] [0:%d])", srcMaxX, srcMaxY).c_str());
    s.box->NewLine();
    field(SRC_X, "x");
    field(SRC_Y, "y");
    s.box->NewLine();
    s.box->AddMessage("Size of Source Area");
    s.box->NewLine();
    field(AREA_W, "w");
    field(AREA_H, "h");
    for (int i = 0; i < 3; ++i)
        s.box->NewLine();
    s.box->AddMessage(
        Format("Destination  (Valid Coordinates: [0:%d] [0:%d])", destMaxX, destMaxY).c_str());
    s.box->NewLine();
    field(DEST_X, "x");
    field(DEST_Y, "y");
    if (mode) {
        for (int i = 0; i < 3; ++i)
            s.box->NewLine();
        s.modeRadio = s.box->AddRadioBox("Insert Mode of Source Area", kInsertModeCount,
                                         kInsertModes, s.mode, 1);
    }
    s.box->AddOkCancel();
    AlignFieldsWithButtons(*s.box, s.fields[SRC_X], "x", s.fields[SRC_Y], "y");
    AlignFieldsWithButtons(*s.box, s.fields[AREA_W], "w", s.fields[AREA_H], "h");
    AlignFieldsWithButtons(*s.box, s.fields[DEST_X], "x", s.fields[DEST_Y], "y");
    ReturnPressesOk(*s.box);
    RunParameterDialog(s.box);
    for (wxTextCtrl*& f : s.fields)
        f = nullptr;

    if (s.result) {
        for (int i = 0; i < INSERT_FIELDS; ++i)
            *out[i] = s.values[i];
        // The mode is written only when the caller asked for it.
        if (mode)
            *mode = s.mode;
    }
    s.modeRadio = nullptr;
    return s.result;
}

int SaveOptionsDialog(wxWindow* parent, char* saveXY, char* saveZ)
{
    if (!saveXY || !saveZ)
        return 0;
    SaveOptions& s = TheSaveOptions();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Save Options", SaveOptionsButtonCallback);
    // Keeps the box at least 280 pixels wide so that the check box labels fit.
    s.box->GetSizer()->SetMinSize(wxSize(280, -1));
    s.xyCheck = s.box->AddCheckBox("Save XY-Coordinates", s.saveXY != 0);
    s.box->NewLine();
    s.zCheck = s.box->AddCheckBox("Save Z-Values", s.saveZ != 0);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.xyCheck = s.zCheck = nullptr;

    // Both flags are 0 or 1 and are written only after OK.
    if (s.result) {
        *saveXY = s.saveXY;
        *saveZ = s.saveZ;
    }
    return s.result;
}
