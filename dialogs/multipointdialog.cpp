/*
 * A paged editor for lists of integer points, each optionally carrying one value. A single static
 * MultiPoint holds everything: the working list, padded to whole pages, the text fields of the
 * page on screen, and the lists remembered from earlier calls. MultiPointDialog builds the
 * starting list, then repeatedly builds the box and runs it; a Load button hides the box so the
 * loop can read the file and build the box again. Typed fields reach the working list only through
 * ReadPage or Next, and FillPage writes the list back into the fields. On OK, CheckList fixes
 * count, and the first count records are handed out and remembered.
 */
#include "dialogs/multipointdialog.h"

#include "app/childwindow.h"
#include "app/commondialogs.h"
#include "app/messagebox.h"
#include "dialogs/dialogpattern.h"
#include "dialogs/pointdialogs.h"

#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "data/basefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/intfield.h"
#include "data/pointlist.h"
#include "data/valueformat.h"

#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The working list always holds capacity records, and capacity is a multiple of this; first, the
// index of the top row shown, also stays a multiple of it.
const int kRowsPerPage = 10;
const char kInvalidPoint[] = "Invalid Point";
const char kAsciiFilter[] = "2D Ascii Data (*.asc)|*.asc";

// An empty cell is -1 for a coordinate and theInvalidValue for a value.
struct PointRecord {
    int x = -1;
    int y = -1;
    double value = theInvalidValue;
};

// Set by the Load button and read and reset by the loop in MultiPointDialog once the box has
// closed.
enum PendingLoad { LOAD_NONE, LOAD_XY, LOAD_Z };

struct MultiPoint {
    ThisDialogBox* box = nullptr;
    wxWindow* parent = nullptr;
    wxTextCtrl* fx[kRowsPerPage] = {};
    wxTextCtrl* fy[kRowsPerPage] = {};
    wxTextCtrl* fz[kRowsPerPage] = {};
    wxStaticText* numbers[kRowsPerPage] = {};
    int rowsShown = 0;
    int result = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    // count is the number of points in the list, set at the start of every call; capacity is the
    // size of work; first is the list index of the top shown row.
    int count = -1;
    int capacity = 0;
    int first = 0;
    bool valuesGiven = false, imageValues = false, defineCoordinates = false,
         defineValues = false;
    PendingLoad pendingLoad = LOAD_NONE;
    std::vector<PointRecord> work;
    // The list of the last OK, and the values of the last OK that had
    // values.
    std::vector<PointRecord> remembered;
    bool valuesRemembered = false;
    std::vector<double> rememberedValues;
};

// The button callback receives only the box and a button id, so all dialog state lives here;
// remembered and rememberedValues outlast each call.
MultiPoint& TheMultiPoint()
{
    static MultiPoint state;
    return state;
}

bool Editable(const MultiPoint& s)
{
    return s.defineCoordinates || s.defineValues;
}

const char* Title(const MultiPoint& s)
{
    if (s.defineCoordinates)
        return "Define Coordinates X,Y";
    if (s.defineValues)
        return "Define Values at Coordinates X,Y";
    return s.valuesGiven ? "Values at Coordinates X,Y" : "";
}

// Right-aligned to three places, so 7 shows as "  7".
std::string NumberText(int n)
{
    char text[32];
    snprintf(text, sizeof text, "%3d", n);
    return text;
}

// The file name proposed for a list: the parent window's file name
// without its extension, the suffix, and that extension in lower case.
std::string ProposedName(const MultiPoint& s, const char* suffix)
{
    const ChildFrame* window = dynamic_cast<const ChildFrame*>(s.parent);
    std::string name = window && window->GetFileName() ? window->GetFileName() : "";
    std::string extension;
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of('/');
    // Only a dot after the last slash starts an extension, so a dot in a directory name is kept;
    // for example "/d/pic.TIF" with "XY." gives "/d/picXY.tif", and "/d/pic" gives "/d/picXY.".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = name.substr(dot + 1);
        name.erase(dot);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(tolower(c)); });
    return name + suffix + extension;
}

void FillPage(MultiPoint& s)
{
    // Previous is enabled only when a page lies above.
    if (wxButton* previous = s.box->ButtonById(BUTTON_PREVIOUS))
        previous->Enable(s.first > 0);
    for (int i = 0; i < s.rowsShown; ++i) {
        const PointRecord& r = s.work[size_t(s.first + i)];
        s.fx[i]->ChangeValue(r.x == -1 ? wxString() : wxString(IntText(r.x)));
        s.fy[i]->ChangeValue(r.y == -1 ? wxString() : wxString(IntText(r.y)));
        // fz is null when the list has no values, so no value column is filled.
        if (s.fz[i]) {
            // A NaN value shows as an empty field.
            std::string value = std::isnan(r.value) ? "" : FormattedDouble("%g", r.value);
            s.fz[i]->ChangeValue(wxString(value));
        }
        s.numbers[i]->SetLabel(NumberText(s.first + i + 1));
    }
}

// The refusal of a coordinate or value out of its range, or holding no
// number; a value that has no range must be a number.
void RefuseAxis(MultiPoint& s, int n, char axis)
{
    if (axis == 'x')
        RefuseValue(*s.box, kInvalidPoint, "%c-Value of Point %d must be >= %d and <= %d", 'x', n,
                    s.minX, s.maxX);
    else if (axis == 'y')
        RefuseValue(*s.box, kInvalidPoint, "%c-Value of Point %d must be >= %d and <= %d", 'y', n,
                    s.minY, s.maxY);
    else if (s.imageValues && s.valuesGiven)
        RefuseValue(*s.box, kInvalidPoint, "%c-Value of Point %d must be >= %d and <= %d", 'z', n,
                    0, 255);
    else
        RefuseValue(*s.box, kInvalidPoint, "%c-Value of Point %d must be a Number", 'z', n);
}

// x, y and, with image values, the grey value of point n (counted from 1).
bool TestPoint(MultiPoint& s, int n, const PointRecord& r)
{
    // Both ranges are inclusive.
    if (r.x < s.minX || r.x > s.maxX) {
        RefuseAxis(s, n, 'x');
        return false;
    }
    if (r.y < s.minY || r.y > s.maxY) {
        RefuseAxis(s, n, 'y');
        return false;
    }
    if (s.imageValues && s.valuesGiven) {
        // Written as a negated test so that a NaN value is refused too.
        if (!(r.value >= 0 && r.value <= 255)) {
            RefuseAxis(s, n, 'z');
            return false;
        }
        // A grey value such as 12.5 passes the range test but is refused here.
        if (r.value != std::floor(r.value)) {
            RefuseValue(*s.box, kInvalidPoint,
                        "Error in point %d\nNo floating point data allowed for images", n);
            return false;
        }
    }
    return true;
}

bool RowEmpty(const MultiPoint& s, int i)
{
    // A blank value counts as empty only for image values; any other blank value is read as the
    // emptyValue passed to ReadRow.
    return FieldText(s.fx[i]).empty() || FieldText(s.fy[i]).empty() ||
           (s.imageValues && s.fz[i] && FieldText(s.fz[i]).empty());
}

// A row as typed, and the axis of its first field that holds no number
// ('x', 'y' or 'z'; 0 when every field does).
struct TypedRow {
    PointRecord point;
    char refused = 0;
};

TypedRow ReadRow(const MultiPoint& s, int i, double emptyValue)
{
    TypedRow row;
    PointRecord& r = row.point;
    // y is read only when x holds a number, so the refused axis is always the first bad field.
    if (!ReadIntField(s.fx[i], r.x))
        row.refused = 'x';
    else if (!ReadIntField(s.fy[i], r.y))
        row.refused = 'y';
    if (s.fz[i]) {
        r.value = emptyValue;
        // A blank value field takes emptyValue, and a bad value is reported only when x and y were
        // good.
        if (!FieldText(s.fz[i]).empty() && !ReadDoubleField(s.fz[i], r.value) && !row.refused)
            row.refused = 'z';
    } else {
        // Without a value column the stored value is kept, so editing coordinates never loses
        // values.
        r.value = s.work[size_t(s.first + i)].value;
    }
    return row;
}

// The rows read from the page in their order, each refused at its first
// field that holds no number or fails its test.
bool TestRows(MultiPoint& s, const std::vector<TypedRow>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are numbered from 1 across the whole list, not within the page.
        int n = s.first + int(i) + 1;
        if (rows[i].refused) {
            RefuseAxis(s, n, rows[i].refused);
            return false;
        }
        if (!TestPoint(s, n, rows[i].point))
            return false;
    }
    return true;
}

bool IsLastPage(const MultiPoint& s)
{
    // For example, with capacity 20 the page at first 10 is the last one.
    return s.first + kRowsPerPage >= s.capacity;
}

// Reads and tests the rows of the page and stores them; nothing is stored
// when a row is refused.
bool ReadPage(MultiPoint& s)
{
    bool last = IsLastPage(s);
    int filled = 0;
    bool seenEmpty = false;
    // On any page but the last every shown row must be filled; on the last, blank rows may trail,
    // but a filled row after a blank one is refused.
    for (int i = 0; i < s.rowsShown; ++i) {
        int n = s.first + i + 1;
        if (RowEmpty(s, i)) {
            if (!last) {
                RefuseValue(*s.box, kInvalidPoint,
                            "Error in point %d: All Entries Must be Completed", n);
                return false;
            }
            seenEmpty = true;
        } else if (seenEmpty) {
            RefuseValue(*s.box, kInvalidPoint, "Error int Point %d: Empty Field before Last Row", n);
            return false;
        } else {
            ++filled;
        }
    }
    std::vector<TypedRow> rows;
    // filled counts the rows before the first blank, so every row read here is complete.
    for (int i = 0; i < filled; ++i)
        rows.push_back(ReadRow(s, i, 0.0));
    if (!TestRows(s, rows))
        return false;
    for (int i = 0; i < filled; ++i)
        s.work[size_t(s.first + i)] = rows[size_t(i)].point;
    // Records after the filled rows of the last page are cleared, so blanking rows there removes
    // points.
    if (last)
        for (int i = s.first + filled; i < s.capacity; ++i)
            s.work[size_t(i)] = PointRecord();
    return true;
}

bool Incomplete(const MultiPoint& s, const PointRecord& r)
{
    return r.x == -1 || r.y == -1 || (s.imageValues && s.valuesGiven && std::isnan(r.value));
}

// The page, then the whole list, as OK and Save check them; on a pass the
// count is that of the complete rows.
bool CheckList(MultiPoint& s)
{
    if (!ReadPage(s)) {
        FillPage(s);
        return false;
    }
    // A short single page that is not being defined is checked only up to count; otherwise every
    // record up to capacity is scanned.
    int rows = s.defineCoordinates || s.count >= kRowsPerPage ? s.capacity : s.count;
    int lastPage = s.capacity - kRowsPerPage;
    int incomplete = 0;
    for (int i = 0; i < rows; ++i) {
        const PointRecord& r = s.work[size_t(i)];
        if (Incomplete(s, r)) {
            // Only records on the last page may be incomplete. With capacity 30, an empty record
            // at index 14 moves the page to first 10 and refuses point 15.
            if (i < lastPage) {
                s.first = i / kRowsPerPage * kRowsPerPage;
                FillPage(s);
                RefuseValue(*s.box, kInvalidPoint,
                            "OK-check Error in point %d: All Entries Must be Completed", i + 1);
                return false;
            }
            ++incomplete;
        } else if (incomplete > 0) {
            FillPage(s);
            RefuseValue(*s.box, kInvalidPoint,
                        "OK-check Error int Point %d: Empty Field before Last Row", i + 1);
            return false;
        }
    }
    // Since incomplete records only trail, the first count records are all complete.
    int count = rows - incomplete;
    for (int i = 0; i < count; ++i)
        if (!TestPoint(s, i + 1, s.work[size_t(i)])) {
            FillPage(s);
            return false;
        }
    if (count == 0) {
        FillPage(s);
        RefuseValue(*s.box, "Multiple Point Selection", "No Point Defined");
        return false;
    }
    s.count = count;
    return true;
}

void Next(MultiPoint& s)
{
    std::vector<TypedRow> rows;
    for (int i = 0; i < s.rowsShown; ++i) {
        // Next needs every shown row filled; a blank non-image value is stored as theInvalidValue.
        if (RowEmpty(s, i)) {
            RefuseValue(*s.box, kInvalidPoint, "All Entries Must be Completed - Error in Point %d",
                        s.first + i + 1);
            return;
        }
        rows.push_back(ReadRow(s, i, theInvalidValue));
    }
    if (!TestRows(s, rows))
        return;
    for (int i = 0; i < s.rowsShown; ++i)
        s.work[size_t(s.first + i)] = rows[size_t(i)].point;
    if (IsLastPage(s)) {
        // The rows are already stored, but the page does not move when growing would pass
        // kMaxFieldSize.
        if (s.capacity + kRowsPerPage > kMaxFieldSize)
            return;  // no list may outgrow a field
        s.capacity += kRowsPerPage;
        s.work.resize(size_t(s.capacity));
    }
    s.first += kRowsPerPage;
    FillPage(s);
    if (wxButton* next = s.box->ButtonById(BUTTON_NEXT))
        next->Enable(s.defineCoordinates || s.first + kRowsPerPage < s.count);
}

void Previous(MultiPoint& s)
{
    // Only on the last page are the fields read and stored before stepping back, with trailing
    // blank rows allowed there.
    if (IsLastPage(s) && !ReadPage(s))
        return;
    if (s.first >= kRowsPerPage)
        s.first -= kRowsPerPage;
    FillPage(s);
    if (wxButton* next = s.box->ButtonById(BUTTON_NEXT))
        next->Enable(true);
}

void ClearEntries(MultiPoint& s)
{
    // Defining coordinates resets to one empty page; defining values sets the values of the count
    // points to 0 and keeps the coordinates.
    if (s.defineCoordinates) {
        s.count = 0;
        s.capacity = kRowsPerPage;
        s.first = 0;
        s.work.assign(size_t(kRowsPerPage), PointRecord());
    } else if (s.defineValues) {
        for (int i = 0; i < s.count; ++i)
            s.work[size_t(i)].value = 0;
    }
    FillPage(s);
}

void Save(MultiPoint& s)
{
    // CheckList also fixes count, which bounds what is written.
    if (!CheckList(s))
        return;
    char saveXY = 1, saveZ = 0;
    // The choice of columns is asked only when the list has values; without values only x and y
    // are written.
    if (s.valuesGiven && !SaveOptionsDialog(s.parent, &saveXY, &saveZ))
        return;
    if (!s.valuesGiven)
        saveXY = 1, saveZ = 0;
    if (!saveXY && !saveZ)
        return;
    // The suffix names the columns written, for example "XYZ." for both.
    const char* suffix = saveXY && saveZ ? "XYZ." : saveXY ? "XY." : "Z.";
    std::string proposed = ProposedName(s, suffix);
    char* path = &proposed[0];
    FILE* file = ThisFileSave(s.parent, &path, kAsciiFilter, "wb");
    if (!file)
        return;
    std::string format = "%.6g";
    // Image values are always written with "%.6g"; only other values ask for a format.
    if (saveZ && !s.imageValues) {
        const char* typed = ThisGetTextFromUser(
            s.parent, "Please Enter the C-Format String how the Ascii Data should be Saved",
            "Saving Multipoint Data", "%.6g", 1);
        // A typed format becomes a printf format: only one that prints a
        // single double and nothing else is used.
        format = CheckedValueFormat(typed ? typed : "%.6g", VALUE_DOUBLE);
    }
    bool written;
    {
        wxBusyCursor busy;
        if (saveXY) {
            int columns = saveZ ? 3 : 2;
            DoubleField field(columns, s.count, false);
            for (int i = 0; !field.IsEmpty() && i < s.count; ++i) {
                const PointRecord& r = s.work[size_t(i)];
                field.rows[i][0] = r.x;
                field.rows[i][1] = r.y;
                if (saveZ)
                    field.rows[i][2] = r.value;
            }
            // Columns are separated by theAsciiDelimiter, and each point takes one line.
            written = field.Write(file, FILE_RAW_ASCII, format.c_str(), theAsciiDelimiter,
                                  OwnedText(theInvalidSubstitute));
        } else {
            DoubleArray values(s.count, false);
            for (int i = 0; !values.IsEmpty() && i < s.count; ++i)
                values.items[i] = s.work[size_t(i)].value;
            // A values-only list is written with one value per line.
            written = values.Write(file, FILE_RAW_ASCII, format.c_str(), '\n',
                                   OwnedText(theInvalidSubstitute));
        }
    }
    // The file is closed only after a good write and discarded otherwise; either failure ends in
    // the same message.
    if (written) {
        written = ThisFileClose(file);
    } else {
        ThisFileDiscard(file);
    }
    if (!written)
        ThisMessageBox(s.parent, "Could not write to file.", "Save Error", MSG_ERROR);
}

void MultiPointButtonCallback(ThisDialogBox& box, int clientId)
{
    MultiPoint& s = TheMultiPoint();
    switch (clientId) {
    case DIALOG_OK:
        if (!CheckList(s))
            return;
        // The whole records are kept, values included, though the starting list takes only their
        // coordinates.
        s.remembered.assign(s.work.begin(), s.work.begin() + s.count);
        s.result = 1;
        box.Show(false);
        return;
    case DIALOG_CANCEL:
        box.Show(false);
        return;
    case BUTTON_NEXT: Next(s); return;
    case BUTTON_PREVIOUS: Previous(s); return;
    case BUTTON_CLEAR_ENTRIES: ClearEntries(s); return;
    case BUTTON_SAVE: Save(s); return;
    case BUTTON_LOAD:
        // The file is asked with the dialog hidden; the builder shows it
        // again afterwards.
        s.pendingLoad = s.defineCoordinates ? LOAD_XY : LOAD_Z;
        box.Show(false);
        return;
    default: return;
    }
}

void Build(MultiPoint& s)
{
    // A new box is built on each pass of the loop in MultiPointDialog, and it always opens on the
    // page at first.
    s.box = NewParameterDialog(s.parent, Title(s), MultiPointButtonCallback);
    const bool withValues = s.valuesGiven;
    const int width = withValues ? 110 : 180;
    if (s.defineCoordinates) {
        char range[160];
        // The arguments print as [minX:minY] [maxX:maxY].
        snprintf(range, sizeof range, "Valid Coordinates:  [%d:%d] [%d:%d]", s.minX, s.minY,
                 s.maxX, s.maxY);
        s.box->AddMessage(range);
        s.box->NewLine();
    }
    s.box->AddMessage("    ");
    s.box->AddMessage("X");
    s.box->AddMessage("Y");
    if (withValues)
        s.box->AddMessage("Z");
    s.box->NewLine();
    // Fewer than ten rows appear only for a short list that is shown or given values.
    s.rowsShown = s.defineCoordinates || s.count >= kRowsPerPage ? kRowsPerPage : s.count;
    for (int i = 0; i < kRowsPerPage; ++i)
        s.fx[i] = s.fy[i] = s.fz[i] = nullptr, s.numbers[i] = nullptr;
    for (int i = 0; i < s.rowsShown; ++i) {
        s.numbers[i] = s.box->AddMessage(NumberText(i + 1).c_str());
        s.fx[i] = s.box->AddText("", "", width);
        s.fy[i] = s.box->AddText("", "", width);
        s.fx[i]->Enable(s.defineCoordinates);
        s.fy[i]->Enable(s.defineCoordinates);
        if (withValues) {
            s.fz[i] = s.box->AddText("", "", width);
            s.fz[i]->Enable(s.defineValues);
        }
        s.box->NewLine();
    }
    // Paging buttons appear only for more than one page or while coordinates are defined; exactly
    // ten points give none.
    if (s.count > kRowsPerPage || s.defineCoordinates) {
        s.box->AddButton("<< Previous", BUTTON_PREVIOUS, -1, 24);
        s.box->AddButton("Next >>", BUTTON_NEXT, -1, 24)
            ->Enable(s.defineCoordinates || s.count > kRowsPerPage);
        s.box->NewLine();
    }
    const char* saveLabel = s.defineCoordinates ? "Save XY" : s.defineValues ? "Save Z" : "Save";
    const char* loadLabel = s.defineCoordinates ? "Load XY" : s.defineValues ? "Load Z" : "Load";
    if (Editable(s)) {
        s.box->AddButton("Clear Entries", BUTTON_CLEAR_ENTRIES, -1, 24);
        s.box->AddButton(saveLabel, BUTTON_SAVE, -1, 24);
        s.box->NewLine();
        s.box->AddButton(loadLabel, BUTTON_LOAD, -1, 24);
        s.box->NewLine();
        s.box->AddButton("OK", DIALOG_OK, -1, 32);
        s.box->AddButton("Cancel", DIALOG_CANCEL, -1, 32);
    } else {
        s.box->AddButton("OK", DIALOG_OK, -1, 32);
        s.box->AddButton(saveLabel, BUTTON_SAVE, -1, 32);
    }
    s.box->NewLine();
    s.box->AddMessage("      ");
    FillPage(s);
}

// Reads the file of a Load into the working list; the list stays as it was
// when no file is chosen or the file does not fit.
void Load(MultiPoint& s, PendingLoad kind)
{
    // The parent is disabled while the file is chosen.
    if (s.parent)
        s.parent->Enable(false);
    std::string proposed = ProposedName(s, kind == LOAD_XY ? "XY." : "Z.");
    char* name = nullptr;
    FILE* file = ThisFileOpen(s.parent, &name, nullptr, kAsciiFilter, "rb", proposed.c_str());
    if (s.parent)
        s.parent->Enable(true);
    if (!file)
        return;
    std::vector<std::string> tokens;
    bool tooMany = false;
    // A coordinate file may hold two numbers for each of up to kMaxFieldSize points; a value file
    // may hold at most count numbers.
    size_t limit = kind == LOAD_XY ? size_t(2) * kMaxFieldSize : size_t(std::max(s.count, 0));
    bool read = ReadPointListTokens(file, limit, tokens, tooMany);
    ThisFileClose(file);
    // On a failed read the list is left unchanged, and a message appears only when the file held
    // too many numbers.
    if (!read) {
        if (tooMany)
            ThisMessageBox(s.parent, "Number of Data in File Does not Fit to Number of Points",
                           "Load Error", MSG_ERROR);
        return;
    }
    if (kind == LOAD_XY) {
        // An odd last number is dropped: 7 numbers give 3 points. Capacity rounds up, so 23 points
        // give 30 records and 0 points give 10.
        int pairs = int(tokens.size() / 2);
        int capacity = std::max(kRowsPerPage, (pairs + kRowsPerPage - 1) / kRowsPerPage * kRowsPerPage);
        s.work.assign(size_t(capacity), PointRecord());
        for (int i = 0; i < pairs; ++i) {
            s.work[size_t(i)].x = ParseTypedInt(tokens[size_t(2 * i)].c_str());
            s.work[size_t(i)].y = ParseTypedInt(tokens[size_t(2 * i + 1)].c_str());
        }
        s.count = pairs;
        s.capacity = capacity;
    } else {
        for (int i = 0; i < s.count; ++i)
            s.work[size_t(i)].value =
                size_t(i) < tokens.size() ? Atod(tokens[size_t(i)].c_str()) : theInvalidValue;
    }
}

} // namespace

int MultiPointDialog(wxWindow* parent, IntField& points, DoubleArray& values, int imageValues,
                     int edit, int minX, int minY, int maxX, int maxY)
{
    MultiPoint& s = TheMultiPoint();
    s.parent = parent;
    s.result = 0;
    s.minX = minX, s.minY = minY, s.maxX = maxX, s.maxY = maxY;
    s.valuesGiven = !values.IsEmpty();
    s.imageValues = imageValues != 0;
    // edit with no values defines coordinates, and with values defines the values; without edit
    // the list is only shown.
    s.defineCoordinates = edit && !s.valuesGiven;
    s.defineValues = edit && s.valuesGiven;
    s.pendingLoad = LOAD_NONE;
    s.first = 0;

    // The starting list.
    std::vector<PointRecord> list;
    // Points need at least two columns; otherwise the remembered list is used.
    if (!points.IsEmpty() && points.width >= 2) {
        list.resize(size_t(points.height));
        // A first x of INT_MAX takes remembered coordinates for as many rows as points has; rows
        // beyond the remembered list stay empty (-1).
        if (points.rows[0][0] == INT_MAX) {
            for (size_t i = 0; i < list.size() && i < s.remembered.size(); ++i)
                list[i].x = s.remembered[i].x, list[i].y = s.remembered[i].y;
        } else {
            for (int i = 0; i < points.height; ++i)
                list[size_t(i)].x = points.rows[i][0], list[size_t(i)].y = points.rows[i][1];
        }
    } else {
        for (const PointRecord& r : s.remembered)
            list.push_back({r.x, r.y, theInvalidValue});
    }
    s.count = int(list.size());
    if (s.valuesGiven) {
        double head = values.items[0];
        // Only a negative NaN as the first value asks for the remembered values; points lacking a
        // remembered value get 0.
        bool fromRemembered = std::isnan(head) && std::signbit(head);
        for (size_t i = 0; i < list.size(); ++i) {
            if (fromRemembered)
                list[i].value = s.valuesRemembered && i < s.rememberedValues.size()
                                    ? s.rememberedValues[i]
                                    : 0.0;
            else
                list[i].value = int(i) < values.length ? values.items[i] : 0.0;
        }
    }
    // For example, 23 points give capacity 30, and an empty list gives one page of 10.
    s.capacity = std::max(kRowsPerPage, (s.count + kRowsPerPage - 1) / kRowsPerPage * kRowsPerPage);
    list.resize(size_t(s.capacity));
    s.work = std::move(list);

    // The loop ends when the box closes with no Load pending, whether by OK, Cancel or the close
    // box; after a Load it reopens on the first page.
    for (;;) {
        Build(s);
        RunParameterDialog(s.box);
        PendingLoad load = s.pendingLoad;
        s.pendingLoad = LOAD_NONE;
        if (load == LOAD_NONE)
            break;
        Load(s, load);
        s.first = 0;
    }
    // The fields belonged to the closed box and must not be used again.
    for (int i = 0; i < kRowsPerPage; ++i)
        s.fx[i] = s.fy[i] = s.fz[i] = nullptr, s.numbers[i] = nullptr;

    if (s.result) {
        IntField accepted;
        accepted.Create(2, s.count, false);
        DoubleArray acceptedValues;
        if (s.valuesGiven)
            acceptedValues.Create(s.count, false);
        // The copy stops at once if the field could not be created.
        for (int i = 0; i < s.count && !accepted.IsEmpty(); ++i) {
            accepted.rows[i][0] = s.work[size_t(i)].x;
            accepted.rows[i][1] = s.work[size_t(i)].y;
            if (!acceptedValues.IsEmpty())
                acceptedValues.items[i] = s.work[size_t(i)].value;
        }
        points = accepted;
        if (s.valuesGiven) {
            values = acceptedValues;
            // Values are remembered only from lists that had values, so a coordinate-only OK keeps
            // the earlier values.
            s.valuesRemembered = true;
            s.rememberedValues.clear();
            for (int i = 0; i < s.count; ++i)
                s.rememberedValues.push_back(s.work[size_t(i)].value);
        }
    }
    // Only the working list is dropped; the remembered lists stay for the next call.
    s.work.clear();
    return s.result;
}
