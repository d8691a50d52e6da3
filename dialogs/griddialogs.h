// The grid of 1D values and projection angles: one row per value, edited
// in its cells.  The same panel makes the table window of the 1D windows
// and the modal dialog in which the angles of a new projection set are
// given.
#pragma once

#include "base/containers.h"
#include "data/doublearray.h"
#include "data/tomodata.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/panel.h>

#include <string>
#include <unordered_map>
#include <vector>

class GridPanel;

// Called by the panel at fixed points of its Ok handling (codes below);
// false stops what the code stands for.  Codes 1, 3, 4 and 5 come before
// the Ok writes anything: a refused Ok leaves the values as they were.
//   1 Ok checked (the values it read in OkValues): write and close
//   2 Cancel pressed: close
//   3 angle of row outside 0..180
//   4 asked over a list: does the Ok sort the angles?
//   5 angle typed in row not above the one before it in the sorted order
//   6, 7 data written: changed
// A value editor calls code 8 for a row whose text is no number.
using GridCheck = bool (*)(GridPanel& panel, int code, int row);

enum GridButtonId {
    GRID_OK = 1,
    GRID_CANCEL = 4,
    GRID_LOAD_ANGLES = 111,
    GRID_SAVE_ANGLES = 222,
    GRID_GOTO = 444,
};

const char* const kGridFileFilter = "1D Raw Ascii Data (*.asc)|*.asc";
const char* const kGridFileExtension = ".asc";
// Height of the panel, buttons included.
const int kGridPanelHeight = 392;

// The cells of the grid over the values themselves: the toolkit asks for
// the texts of the cells that it shows, so a long set opens without a text
// per row.  Column 0 shows a value as "%.8g", "+Infinity", "-Infinity" or
// "Invalid", or the text typed into it, which stays text until it is
// read; column 1 holds the projection names of an angle table.  Rows past
// the values are empty.
class GridTable : public wxGridTableBase {
public:
    // values: taken over; names: one per row, or none for one column.
    GridTable(int rows, DoubleArray& values, std::vector<wxString> names, bool withNames);

    int GetNumberRows() override;
    int GetNumberCols() override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& text) override;
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;

    // The text of row's column 0, UTF-8.
    std::string Text(int row) const;
    // The value of row's column 0: while nothing is typed into the row the
    // value it was given, bit for bit (its text shows only eight digits),
    // else the typed text read as a number.  False when that text is no
    // number.
    bool Value(int row, double* value) const;
    // Column 0 of row shows value; a text typed there is gone.
    void SetRowValue(int row, double value);
    void SetRowName(int row, const wxString& name);

private:
    int rows;
    DoubleArray values;
    std::unordered_map<int, std::string> typed;  // UTF-8
    std::vector<wxString> names;
    bool withNames;
};

class ThisGrid : public wxGrid {
public:
    ThisGrid(GridPanel* panel, GridTable* table);
    GridTable* Table() const { return static_cast<GridTable*>(GetTable()); }
    // Destroys the cell editor's control once no edit is open (the next
    // edit makes a new one): see the source.
    void DropEditor();
    GridPanel* panel;
};

class GridPanel : public wxPanel {
public:
    // values: shown and edited (a value editor writes its cells back into
    // them at Ok; a table only shows them), or null over a projection list.
    // list: the projections whose angles are edited (angle table and
    // dialog).  check: null for a plain table (only "Goto ...").
    GridPanel(wxWindow* parent, wxObject* owner, int count, DoubleArray* values,
              tEntry<tomoProjection>* list, GridCheck check);

    // The text of row's column 0, UTF-8.
    std::string CellString(int row) const;
    // The value of row's column 0 (GridTable::Value); false when its text
    // is no number.
    bool CellValue(int row, double* value) const;
    // Ends any cell edit (CommitEdit), then moves the cursor to row (0 when
    // out of range) and into view.
    void SelectRow(int row);
    // Row of the grid cursor (0 when none).
    int CurrentRow() const;
    // Column 0 of rows start.. from values, while rows remain.
    void FillValues(const DoubleArray& values, int start);
    // The button with that client id, null when the panel has none.
    wxButton* Button(int clientId) const;
    // Runs the button's action as its click does.
    void Press(int clientId);
    // Ends any cell edit, keeping the typed text, and drops the editor's
    // control.
    void CommitEdit();
    // The value of each row as the Ok being handled read it, before any is
    // written.
    const std::vector<double>& OkValues() const { return okValues; }

    wxObject* owner;
    int count;
    DoubleArray* edited;     // a value editor's array, not owned; null once gone
    tEntry<tomoProjection>* list;
    ThisGrid* grid = nullptr;
    GridCheck check;

private:
    void AddButton(wxSizer* row, const char* label, int clientId, int width);
    void OnOk();
    void LoadAngles();
    void SaveAngles();
    void Goto();
    int FirstRowNotAbove() const;
    std::vector<wxButton*> buttons;
    std::vector<double> okValues;
};

// The check of the angle table window: closes on Ok and Cancel, boxes for
// a bad row, has the Ok sort the list, marks its parent unsaved and
// refreshes it.
bool CheckAngleCell(GridPanel& panel, int code, int row);
// The check of the dialog: the same boxes, no sorting, and no two angles
// alike.
bool CheckAngleCellUnique(GridPanel& panel, int code, int row);

// The modal dialog "Projection Angles" over count projections of list:
// 1 when Ok passed its checks (the angles are then in the list), 0 for
// Cancel.
int ProjectionAnglesDialog(wxWindow* parent, tEntry<tomoProjection>* list, int count);
