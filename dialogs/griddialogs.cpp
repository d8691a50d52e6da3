#include "dialogs/griddialogs.h"

#include "app/app.h"
#include "app/childwindow.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/dialogbox.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/valueformat.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The formats kept between runs of Save Angles.
std::string& AnglesFormat()
{
    static std::string format = "%.6g";
    return format;
}

const char* const kAngleCaption = "Invalid Angle";

void CellBox(GridPanel& panel, const char* text, int row, int other = 0)
{
    char message[200];
    snprintf(message, sizeof message, text, row, other);
    panel.SelectRow(row);
    ThisMessageBox(wxGetTopLevelParent(&panel), message, kAngleCaption, MSG_ERROR);
}

const char* const kRangeMessage = "Cell %d Invalid\nAngle MUST be in a Range from 0° to 180°";
const char* const kOrderMessage = "Cell %d Invalid\nAngle MUST be Greater than Preceeding Angle";
const char* const kSameMessage = "Cell %d Invalid\nAngle has the Same Value as Cell %d";

// The window that a close of the panel ends: the dialog, or the frame of
// the table window.
wxDialog* PanelDialog(GridPanel& panel)
{
    return dynamic_cast<wxDialog*>(wxGetTopLevelParent(&panel));
}

void ClosePanel(GridPanel& panel)
{
    if (wxDialog* dialog = PanelDialog(panel)) {
        if (dialog->IsModal())
            dialog->EndModal(wxID_OK);
        return;
    }
    // The frame goes after the click that closes it has been handled.
    if (ChildWindow* w = dynamic_cast<ChildWindow*>(panel.owner))
        if (w->frame)
            w->frame->closeTimer.StartOnce(1);
}

}  // namespace

GridTable::GridTable(int n, DoubleArray& v, std::vector<wxString> rowNames, bool twoColumns)
    : rows(n < 0 ? 0 : n), values(v), names(std::move(rowNames)), withNames(twoColumns)
{
}

int GridTable::GetNumberRows()
{
    return rows;
}

int GridTable::GetNumberCols()
{
    return withNames ? 2 : 1;
}

wxString GridTable::GetValue(int row, int col)
{
    if (row < 0 || row >= rows)
        return wxString();
    if (col == 1)
        return size_t(row) < names.size() ? names[size_t(row)] : wxString();
    return wxString::FromUTF8(Text(row));
}

std::string GridTable::Text(int row) const
{
    if (row < 0 || row >= rows)
        return std::string();
    auto it = typed.find(row);
    if (it != typed.end())
        return it->second;
    if (!values.items || row >= values.length)
        return std::string();
    char text[64];
    FormatValue(text, sizeof text, "%.8g", values.items[row]);
    return text;
}

bool GridTable::Value(int row, double* value) const
{
    if (row < 0 || row >= rows)
        return false;
    auto it = typed.find(row);
    if (it == typed.end()) {
        if (!values.items || row >= values.length)
            return false;
        *value = values.items[row];
        return true;
    }
    if (!IsTypedNumber(it->second.c_str()))
        return false;
    *value = Atod(it->second.c_str());
    return true;
}

void GridTable::SetValue(int row, int col, const wxString& text)
{
    if (row < 0 || row >= rows)
        return;
    if (col == 1) {
        SetRowName(row, text);
        return;
    }
    typed[row] = text.utf8_str().data();
}

wxString GridTable::GetRowLabelValue(int row)
{
    return wxString::Format("%d", row);
}

wxString GridTable::GetColLabelValue(int col)
{
    if (!withNames)
        return "y";
    return col == 0 ? "Angle" : "Projection Name";
}

void GridTable::SetRowValue(int row, double value)
{
    if (row < 0 || row >= rows || !values.items || row >= values.length)
        return;
    values.items[row] = value;
    typed.erase(row);
}

void GridTable::SetRowName(int row, const wxString& name)
{
    if (row < 0 || row >= rows)
        return;
    if (names.size() < size_t(rows))
        names.resize(size_t(rows));
    names[size_t(row)] = name;
}

ThisGrid::ThisGrid(GridPanel* p, GridTable* table)
    : wxGrid(p, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "gridWindow"), panel(p)
{
    SetTable(table, true);
    SetDefaultColSize(80);
    SetDefaultRowSize(20);
    SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    if (theFonts[FONT_LABEL])
        SetLabelFont(*theFonts[FONT_LABEL]);
    bool withNames = table->GetNumberCols() == 2;
    if (withNames) {
        // The names belong to the projections: only the angles are edited.
        wxGridCellAttr* names = new wxGridCellAttr;
        names->SetReadOnly(true);
        names->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        SetColAttr(1, names);
    }
    SetColSize(0, 110);
    if (withNames)
        SetColSize(1, 260);
    // The toolkit's scrolling of the cells moves every child of the cell
    // window, hidden ones included, and GTK answers each move of a hidden
    // one with a critical: the editor's control, hidden when an edit ends,
    // goes once the grid has finished ending it.
    Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& event) {
        event.Skip();
        CallAfter([this] { DropEditor(); });
    });
}

void ThisGrid::DropEditor()
{
    if (IsCellEditControlEnabled() || GetNumberRows() <= 0)
        return;
    // Every value cell shares the one editor of its type.
    wxGridCellEditor* editor = GetCellEditor(0, 0);
    if (!editor)
        return;
    if (editor->IsCreated())
        editor->Destroy();
    editor->DecRef();
}

GridPanel::GridPanel(wxWindow* parent, wxObject* o, int n, DoubleArray* values,
                     tEntry<tomoProjection>* projections, GridCheck c)
    : wxPanel(parent, wxID_ANY), owner(o), count(n < 0 ? 0 : n), edited(nullptr),
      list(projections), check(c)
{
    // A value editor edits the array in place, at Ok: until then the grid
    // shows a copy.  A plain table keeps the values moved in (the cells
    // are its data from now on).
    DoubleArray shown;
    std::vector<wxString> names;
    if (list) {
        shown.Create(theInvalidValue, count);
        names.resize(size_t(count));
        for (int r = 0; shown.items && r < count && r < list->count; ++r) {
            const tomoProjection& p = list->items[r];
            shown.items[r] = p.angle;
            names[size_t(r)] = p.name.data ? FromText(p.name.data) : "";
        }
    } else if (check) {
        edited = values;
        if (edited && edited->IsOk())
            shown = edited->Copy();
    } else if (values) {
        shown = *values;
    }
    grid = new ThisGrid(this, new GridTable(count, shown, std::move(names), list != nullptr));
    if (count > 0)
        grid->SetGridCursor(0, 0);

    struct Spec {
        const char* label;
        int id;
        bool present;
    };
    const Spec specs[] = {
        {"Ok", GRID_OK, check != nullptr},
        {"Cancel", GRID_CANCEL, check != nullptr},
        {"Load Angles", GRID_LOAD_ANGLES, list != nullptr},
        {"Save Angles", GRID_SAVE_ANGLES, list != nullptr},
        {"Goto ...", GRID_GOTO, true},
    };
    // All buttons as wide as the widest label plus 5 pixels, one character
    // width apart.
    int widest = 0;
    for (const Spec& s : specs)
        if (s.present)
            widest = std::max(widest, GetTextExtent(s.label).GetWidth());
    int gap = GetCharWidth();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    for (const Spec& s : specs)
        if (s.present)
            AddButton(row, s.label, s.id, widest + 5 + 2 * gap);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND);
    column->Add(row, 0, wxEXPAND | wxALL, gap / 2);
    // The grid is as wide as its labels and columns, with room for its
    // scroll bar; its best size would measure the text of every cell.
    int gridWidth = grid->GetRowLabelSize() + grid->GetColSize(0) + (list ? grid->GetColSize(1) : 0) +
                    wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid) + 4;
    grid->SetMinSize(wxSize(gridWidth, grid->GetColLabelSize() + 3 * grid->GetDefaultRowSize()));
    SetSizer(column);
    wxSize best = column->GetMinSize();
    int width = std::max(best.GetWidth(), gridWidth);
    SetMinSize(wxSize(width, kGridPanelHeight));
    SetSize(wxSize(width, kGridPanelHeight));
}

void GridPanel::AddButton(wxSizer* row, const char* label, int clientId, int width)
{
    auto* b = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxSize(width, -1));
    b->SetClientData(reinterpret_cast<void*>(intptr_t(clientId)));
    // Handled here: a dialog around the panel must not see the click.
    b->Bind(wxEVT_BUTTON, [this, clientId](wxCommandEvent&) { Press(clientId); });
    row->Add(b, 0, wxLEFT, GetCharWidth());
    buttons.push_back(b);
}

wxButton* GridPanel::Button(int clientId) const
{
    for (wxButton* b : buttons)
        if (int(reinterpret_cast<intptr_t>(b->GetClientData())) == clientId)
            return b;
    return nullptr;
}

std::string GridPanel::CellString(int row) const
{
    return grid->Table()->Text(row);
}

bool GridPanel::CellValue(int row, double* value) const
{
    return grid->Table()->Value(row, value);
}

void GridPanel::SelectRow(int row)
{
    if (count <= 0)
        return;
    // An edit still open would end, hidden, while the cells scroll.
    CommitEdit();
    if (row < 0 || row >= count)
        row = 0;
    grid->SetGridCursor(row, 0);
    grid->MakeCellVisible(row, 0);
}

int GridPanel::CurrentRow() const
{
    int row = grid->GetGridCursorRow();
    return row < 0 || row >= count ? 0 : row;
}

void GridPanel::FillValues(const DoubleArray& values, int start)
{
    for (int i = 0; i < values.length && start + i < count; ++i) {
        double v = values.items[i];
        grid->Table()->SetRowValue(start + i, IsValid(v) ? v : theInvalidValue);
    }
    grid->ForceRefresh();
}

void GridPanel::CommitEdit()
{
    if (grid->IsCellEditControlEnabled())
        grid->SaveEditControlValue();
    grid->DisableCellEditControl();
    grid->DropEditor();
}

void GridPanel::Press(int clientId)
{
    switch (clientId) {
    case GRID_OK:
        OnOk();
        break;
    case GRID_CANCEL:
        CommitEdit();
        if (check && check(*this, 2, 0))
            ClosePanel(*this);
        break;
    case GRID_LOAD_ANGLES:
        LoadAngles();
        break;
    case GRID_SAVE_ANGLES:
        SaveAngles();
        break;
    case GRID_GOTO:
        Goto();
        break;
    default:
        break;
    }
}

void GridPanel::OnOk()
{
    if (!check)
        return;
    CommitEdit();
    // A check may close the window: nothing of it is touched after that.
    wxWeakRef<GridPanel> alive(this);
    // Every check runs on the values as typed before any is written: a
    // refused Ok leaves the array or the list, its order and its names as
    // they were, and Cancel after it writes nothing.
    okValues.assign(size_t(std::max(count, 0)), theInvalidValue);
    for (int r = 0; r < count; ++r) {
        double& v = okValues[size_t(r)];
        bool number = CellValue(r, &v);
        if (list) {
            // An invalid value is outside the range as well.
            if (!number || !(v >= 0 && v <= 180)) {
                check(*this, 3, r);
                return;
            }
        } else if (!number) {
            char message[64];
            snprintf(message, sizeof message, "Cell %d Invalid", r);
            SelectRow(r);
            ThisMessageBox(wxGetTopLevelParent(this), message, "Invalid Value", MSG_ERROR);
            return;
        }
    }
    const bool sorts = list && check(*this, 4, 0);
    if (sorts) {
        int row = FirstRowNotAbove();
        if (row >= 0) {
            check(*this, 5, row);
            return;
        }
    }
    if (!check(*this, 1, 0) || !alive)
        return;
    for (int r = 0; r < count; ++r) {
        if (list && r < list->count)
            list->items[r].angle = okValues[size_t(r)];
        else if (!list && edited && r < edited->length)
            edited->items[r] = okValues[size_t(r)];
    }
    if (sorts) {
        // The names follow their angles.
        if (list->Count() >= 2)
            list->Sort(0, list->Count() - 1);
        for (int r = 0; r < count && r < list->count; ++r) {
            const tomoProjection& p = list->items[r];
            grid->Table()->SetRowValue(r, p.angle);
            grid->Table()->SetRowName(r, p.name.data ? FromText(p.name.data) : "");
        }
        grid->ForceRefresh();
    }
    check(*this, 6, 0);
    if (!alive)
        return;
    check(*this, 7, 0);
    if (alive)
        ClosePanel(*this);
}

// The row typed with the first angle that, in the order in which the Ok
// would sort the list, is not above the angle before it; -1 when there is
// none.  Of equal angles the one typed later is named.  The list's entries
// past the rows keep their angles in the sort.
int GridPanel::FirstRowNotAbove() const
{
    const int rows = std::min(count, list->count);
    const int n = std::max(rows, list->Count());
    std::vector<std::pair<double, int>> sorted;  // angle, index in the list
    sorted.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        sorted.emplace_back(i < rows ? okValues[size_t(i)] : list->items[i].angle, i);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 1; i < rows; ++i)
        if (!(sorted[size_t(i)].first > sorted[size_t(i - 1)].first))
            return sorted[size_t(i)].second < count ? sorted[size_t(i)].second : i;
    return -1;
}

void GridPanel::LoadAngles()
{
    static int filterIndex = 0;
    char* name = nullptr;
    wxWindow* top = wxGetTopLevelParent(this);
    FILE* file;
    {
        // No second command may reach the window while the dialog is up.
        Enable(false);
        file = ThisFileOpen(top, &name, &filterIndex, kGridFileFilter, "rb", nullptr);
        Enable(true);
    }
    if (!file)
        return;
    // Every row is refilled: an edit still open would put its text back.
    CommitEdit();
    const char* separators = " \f\n\r\t\v:;";
    int c = 0;
    bool end = false;
    for (int r = 0; r < count; ++r) {
        double v = theInvalidValue;
        if (!end) {
            do
                c = fgetc(file);
            while (c != EOF && strchr(separators, c));
            std::string token;
            bool tooLong = false;
            while (c != EOF && !strchr(separators, c)) {
                // A token longer than any number is no number: its rest is
                // passed over, never read as a number of its own.
                if (token.size() < 499)
                    token += char(c);
                else
                    tooLong = true;
                c = fgetc(file);
            }
            if (c == EOF)
                end = true;
            if (!token.empty() && !tooLong && IsTypedNumber(token.c_str()))
                v = Atod(token.c_str());
        }
        grid->Table()->SetRowValue(r, v);
    }
    fclose(file);
    grid->ForceRefresh();
    SelectRow(0);
}

void GridPanel::SaveAngles()
{
    CommitEdit();
    wxWindow* top = wxGetTopLevelParent(this);
    // The angles go to a list file of their own beside the tomographic
    // input file, named as that file is (a new set by its "Noname" name),
    // by its bytes: the table's title is another text, behind its prefix.
    std::string proposed;
    const ChildWindow* table = dynamic_cast<ChildWindow*>(owner);
    if (table && table->parent && table->parent->fileName.data) {
        NewString bare;
        bare = RemoveExtension(table->parent->fileName.data);
        if (bare.data)
            proposed = std::string(bare.data) + kGridFileExtension;
    }
    char* name = &proposed[0];
    FILE* file = ThisFileSave(top, &name, kGridFileFilter, "wb");
    if (!file)
        return;
    std::string path = name ? name : "";
    std::string& format = AnglesFormat();
    const char* answer =
        ThisGetTextFromUser(top, "Please Enter the C-Format String how the Ascii Data should be Saved",
                            "Saving Angles", format.c_str(), 1);
    // A typed format prints the angles: only one that prints a single
    // double and nothing else is taken.
    if (answer && IsSafeValueFormat(answer, VALUE_DOUBLE))
        format = answer;
    bool failed = false;
    for (int r = 0; r < count; ++r) {
        fprintf(file, format.c_str(), Atod(CellString(r).c_str()));
        if (fputc('\n', file) == EOF)
            failed = true;
    }
    if (!ThisFileClose(file))
        failed = true;
    if (failed)
        ThisMessageBox(top, "An Error Occured while Saving Angles to File", path.c_str(), MSG_ERROR);
}

void GridPanel::Goto()
{
    if (count <= 0)
        return;
    char message[80];
    snprintf(message, sizeof message, "Please Enter a Cell Number (0-%d)", count - 1);
    const char* caption = "";
    std::string title;
    if (ChildWindow* w = dynamic_cast<ChildWindow*>(owner)) {
        title = w->DisplayedTitle().utf8_str().data();
        caption = title.c_str();
    }
    wxWindow* top = wxGetTopLevelParent(this);
    char* answer = ThisGetTextFromUser(top, message, caption, "", 3);
    int row = 0;
    if (!answer || !IsNumberAnswer(top, answer, caption) || !ReadTypedInt(answer, &row))
        return;
    if (row >= 0 && row < count)
        SelectRow(row);
}

// ---- The checks -------------------------------------------------------------

bool CheckAngleCell(GridPanel& panel, int code, int row)
{
    ChildWindow* table = dynamic_cast<ChildWindow*>(panel.owner);
    ChildWindow* parent = table ? table->parent : nullptr;
    switch (code) {
    case 3:
        CellBox(panel, kRangeMessage, row);
        return true;
    case 4:
        // The table window's Ok sorts the angles.
        return true;
    case 5:
        CellBox(panel, kOrderMessage, row);
        return true;
    case 6:
        if (parent)
            parent->saved = 0;
        return true;
    case 7:
        if (parent && parent->frame && parent->frame->HandlesCommand(M_REFRESH_TABLE))
            parent->frame->OnMenuCommand(M_REFRESH_TABLE);
        return true;
    default:
        return true;
    }
}

namespace {

struct AnglesDialogState {
    ThisDialogBox* box = nullptr;
    GridPanel* panel = nullptr;
    wxWindow* caller = nullptr;
    tEntry<tomoProjection>* list = nullptr;
    int result = 0;
};

AnglesDialogState& AnglesDialog()
{
    static AnglesDialogState state;
    return state;
}

bool CheckUnique(GridPanel& panel, int code, int row)
{
    AnglesDialogState& s = AnglesDialog();
    switch (code) {
    case 1: {
        // The angles as typed, before the Ok writes them.
        const std::vector<double>& angles = panel.OkValues();
        const int rows = panel.list ? std::min(int(angles.size()), panel.list->count) : 0;
        for (int i = 1; i < rows; ++i) {
            for (int j = 0; j < i; ++j) {
                if (angles[size_t(i)] == angles[size_t(j)]) {
                    CellBox(panel, kSameMessage, i, j);
                    return false;
                }
            }
        }
        s.result = 1;
        return true;
    }
    case 2:
        s.result = 0;
        return true;
    case 3:
        CellBox(panel, kRangeMessage, row);
        return true;
    case 4:
        // The dialog keeps the angles in the order typed.
        return false;
    case 5:
        CellBox(panel, kOrderMessage, row);
        return true;
    default:
        return true;
    }
}

}  // namespace

bool CheckAngleCellUnique(GridPanel& panel, int code, int row)
{
    wxDialog* dialog = PanelDialog(panel);
    if (dialog)
        dialog->Enable(false);
    bool answer = CheckUnique(panel, code, row);
    if (dialog)
        dialog->Enable(true);
    return answer;
}

int ProjectionAnglesDialog(wxWindow* parent, tEntry<tomoProjection>* list, int count)
{
    AnglesDialogState& s = AnglesDialog();
    s = AnglesDialogState();
    if (!list || count <= 0)
        return 0;
    ThisDialogBox box(parent, "Projection Angles", true);
    s.box = &box;
    s.caller = parent;
    s.list = list;
    s.panel = new GridPanel(box.ItemParent(), parent, count, nullptr, list, CheckAngleCellUnique);
    box.AddControl("", s.panel);
    box.Show(true);
    int result = s.result;
    s = AnglesDialogState();
    return result;
}
