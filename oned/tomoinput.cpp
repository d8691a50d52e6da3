/*
 * Keeps a tomographic projection set, each entry a stored file name, an angle and a 1D projection,
 * in a list window, and runs the editing, saving and reconstruction commands on it. TomoInputFrame
 * folds menu ids through Canonical and routes them to TomoInputWindow methods, which change
 * set.projections and then refresh the list through UpdateList or UpdateStatus. Every change to
 * the list is preceded by ReleaseTables, because open tables point straight into the set's arrays.
 * Names are stored relative to the folder of the window's file and are re-based when a save moves
 * the file, but they take effect only after SaveThrough sees the save succeed. theTomoInputTarget
 * marks the one window that collects projections clicked in projection windows.
 */
#include "oned/tomoinput.h"
#include "oned/datawindow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/inactive.h"
#include "app/listbox.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/progress.h"
#include "base/shell.h"
#include "base/strings.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "dialogs/griddialogs.h"
#include "dialogs/selectfiles.h"
#include "dialogs/tomodialogs.h"
#include "oned/datawindow1d.h"
#include "oned/projection.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// The window that the M_TOMO_EDIT_ADD toggle points at, or null. The window's destructor clears
// it, so it never outlives its window.
TomoInputWindow* theTomoInputTarget = nullptr;

namespace {

// The unset angle of an entry past the end of the list.
constexpr double kUnsetAngle = 360.0;

// The texts typed last, kept for the whole run.
std::string& AddCountText()
{
    // Function statics hold the defaults from first use. AddFiles and Interpolate overwrite them
    // with the answers they accept.
    static std::string text = "2";
    return text;
}

std::string& InterpolateCountText()
{
    static std::string text = "10";
    return text;
}

const char* Str(const NewString& s)
{
    // A null string reads as empty, so callers can format and compare it without checks.
    return s.data ? s.data : "";
}

std::string Text(const wxString& s)
{
    // Converts through UTF-8 for the char-based calls.
    return std::string(s.utf8_str().data());
}

// A table id's alias sent by a tool or by another window's menu.
int Canonical(int id)
{
    // Ids from buttons, tools and other menus each fold onto one handled id, so IsOwnCommand and
    // OnMenuCommand list only the handled ones. Unknown ids pass through unchanged.
    switch (id) {
    case 25110:
        return 2410;
    case M_BUTTON_ADD:
        return M_TOMO_EDIT_ADD;
    case M_BUTTON_REMOVE:
    case M_POOL_REMOVE:
        return M_TOMO_EDIT_REMOVE;
    case 13300:
    case 25310:
        return 2430;
    case M_BUTTON_SORT:
        return M_TOMO_EDIT_SORT;
    case M_INFO_LINE_DATA:
        return 2460;
    case M_INFO_LINE_GRAPH:
    case 25400:
        return 2470;
    default:
        return id;
    }
}

bool IsOwnCommand(int id)
{
    // The check runs after folding, so aliases also count as own commands and are kept from the
    // base frame.
    switch (Canonical(id)) {
    case 2410:
    case 2411:
    case M_TOMO_EDIT_ADD:
    case M_TOMO_EDIT_REMOVE:
    case 2430:
    case M_TOMO_EDIT_SORT:
    case 2450:
    case 2460:
    case 2470:
    case 5300:
    case 5400:
    case 5500:
    case M_REFRESH_TABLE:
        return true;
    default:
        return false;
    }
}

// The frame takes no input while a kernel runs on its set.
class FrameDisabled {
public:
    // Scoped: the frame is enabled again when the scope ends, also by an exception. A null frame
    // is passed over.
    explicit FrameDisabled(ChildFrame* f) : frame(f)
    {
        if (frame)
            frame->SetEnabled(false);
    }
    ~FrameDisabled()
    {
        if (frame)
            frame->SetEnabled(true);
    }

private:
    ChildFrame* frame;
};

}  // namespace

// Spreads e new angles evenly over the open gap before entry i. The start is entry i-1's angle (or
// 0), the end is entry i's angle (or 360 past the end), both capped at 180. Example: angles {0,
// 90}, i=1, e=2 give step 30 and 30, 60; i=2, e=1 give start 90, end 180, so 135. An empty list
// gets e angles from 0 instead: e=3 gives 0, 60, 120. e<=0 gives none.
std::vector<double> InsertedAngles(const std::vector<double>& angles, int i, int e)
{
    std::vector<double> result;
    if (e <= 0)
        return result;
    int c = int(angles.size());
    if (c == 0) {
        double step = 180.0 / e;
        for (int k = 0; k < e; ++k)
            result.push_back(k * step);
        return result;
    }
    // Clamping to 0..c makes an out-of-range index insert at an end.
    i = std::max(0, std::min(i, c));
    double start = i > 0 ? std::min(angles[size_t(i - 1)], 180.0) : 0.0;
    double end = std::min(i < c ? angles[size_t(i)] : kUnsetAngle, 180.0);
    double step = (end - start) / (e + 1);
    for (int k = 1; k <= e; ++k)
        result.push_back(start + k * step);
    return result;
}

// ---- Panel ----------------------------------------------------------------------

TomoInputPanel::TomoInputPanel(wxWindow* parent, TomoInputWindow* w)
    : wxPanel(parent, wxID_ANY), owner(w)
{
    // The label above shows the status line. The comment field below edits the set's title, which
    // is read back only when saving.
    label = new wxStaticText(this, wxID_ANY, "");
    list = new LongListBox(this, theFonts[0]);
    auto* commentLabel = new wxStaticText(this, wxID_ANY, " Comment:");
    comment = new wxTextCtrl(this, wxID_ANY, "");
    if (theFonts[0]) {
        label->SetFont(*theFonts[0]);
        commentLabel->SetFont(*theFonts[0]);
        comment->SetFont(*theFonts[0]);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxEXPAND | wxRIGHT, 4);
    column->Add(list, 1, wxEXPAND | wxRIGHT, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(commentLabel, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(comment, 1, wxEXPAND);
    column->Add(row, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 2);
    SetSizer(column);
    // A selection change refreshes the status line; a double click opens the value tables of the
    // marked entries.
    list->Bind(wxEVT_LISTBOX, &TomoInputPanel::OnListEvent, this);
    list->Bind(wxEVT_LISTBOX_DCLICK, &TomoInputPanel::OnDoubleClick, this);
}

void TomoInputPanel::OnListEvent(wxCommandEvent&)
{
    // The window's destructor nulls owner, so late events from a closing frame do nothing.
    if (owner)
        owner->UpdateStatus();
}

void TomoInputPanel::OnDoubleClick(wxCommandEvent&)
{
    if (owner && owner->frame)
        owner->frame->OnMenuCommand(2460);
}

// ---- Window ---------------------------------------------------------------------

TomoInputWindow::TomoInputWindow() : ChildWindow(nullptr)
{
    // An empty set is named after the working folder, so relative names resolve there until it is
    // saved.
    Build();
    SetName(theWorkingFolder.data, true);
    UpdateList();
}

TomoInputWindow::TomoInputWindow(TomoData& data, const char* name) : ChildWindow(nullptr)
{
    // The set is copied before Build, so the comment field shows its title.
    set = data;
    Build();
    SetName(name, true);
    UpdateList();
}

TomoInputWindow::~TomoInputWindow()
{
    if (theTomoInputTarget == this)
        theTomoInputTarget = nullptr;
    // The panel outlives the window by a moment while the frame goes.
    if (panel)
        panel->owner = nullptr;
    // Tables are detached because they point into the set's arrays, which go with the window.
    ReleaseTables();
}

void TomoInputWindow::Build()
{
    // Set before the frame exists, so its first title uses them; SetName sets them again.
    titlePrefix = "Tomographic Input:  ";
    defaultExtension = ".tom";
    auto* f = new TomoInputFrame(this);
    frame = f;
    panel = new TomoInputPanel(f, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    f->SetSizer(sizer);
    // ChangeValue fills the field without sending a text-change event.
    panel->comment->ChangeValue(FromText(Str(set.title)));
    f->SetClientSize(400, 305);
}

void TomoInputWindow::SetName(const char* name, bool replaceExtension)
{
    titlePrefix = "Tomographic Input:  ";
    defaultExtension = ".tom";
    ChildWindow::SetName(name, replaceExtension);
}

const char* TomoInputWindow::GetFileFilter()
{
    return set.GetFileFilter();
}

NewString TomoInputWindow::Folder() const
{
    NewString folder;
    // The directory of the window's file. For an unnamed window it is empty, and then name
    // conversion keeps paths as they are.
    folder = GetDirectory(fileName.data ? fileName.data : "");
    return folder;
}

NewString TomoInputWindow::AbsoluteName(const char* stored) const
{
    NewString folder = Folder();
    NewString full;
    // Names starting with '/', and every name when there is no folder, are copied as they are;
    // others resolve against the folder.
    if (stored && (stored[0] == '/' || !folder.data || !folder.data[0]))
        full = StrDupReserve(stored, 0);
    else
        full = MakeAbsolutePath(stored ? stored : "", folder.data);
    return full;
}

NewString TomoInputWindow::StoredName(const char* path) const
{
    NewString folder = Folder();
    NewString stored;
    // Without a folder of its own the window keeps the path as it is.
    if (!path || !folder.data || !folder.data[0])
        stored = StrDupReserve(path ? path : "", 0);
    else
        stored = MakeRelativePath(path, folder.data);
    return stored;
}

std::vector<int> TomoInputWindow::Marked() const
{
    std::vector<int> marked;
    if (!panel)
        return marked;
    wxArrayInt selections;
    // Sorted ascending because callers rely on the order: InsertProjection and AddFiles take the
    // last mark, and RemoveMarked walks backwards.
    panel->list->GetSelections(selections);
    for (int s : selections)
        marked.push_back(s);
    std::sort(marked.begin(), marked.end());
    return marked;
}

void TomoInputWindow::UpdateList()
{
    if (!panel)
        return;
    const int c = set.projections.Count();
    wxArrayString lines;
    lines.reserve(size_t(c));
    for (int i = 0; i < c; ++i)
        lines.Add(ListBoxLine(Str(set.projections.items[i].name)));
    panel->list->Refill(lines);
    UpdateStatus();
}

void TomoInputWindow::UpdateStatus()
{
    if (!panel)
        return;
    std::vector<int> marked = Marked();
    int entries = int(panel->list->GetCount());
    char text[200];
    int c = set.projections.Count();
    // Only a single marked entry inside the set shows its angle and point count. A projection that
    // is not ok shows 0 points.
    if (marked.size() == 1 && marked[0] < c) {
        const tomoProjection& p = set.projections.items[marked[0]];
        snprintf(text, sizeof text, " %d File(s):   %d selected   %1.5g\xC2\xB0   %d points",
                 entries, 1, p.angle, p.projection.IsOk() ? p.projection.length : 0);
    } else {
        snprintf(text, sizeof text,
                 " %d File(s):   %d selected                              ", entries,
                 int(marked.size()));
    }
    panel->label->SetLabel(FromText(text));
}

void TomoInputWindow::ReleaseTables()
{
    // The swap empties tables first. Weak refs to frames already closed read as null and are
    // skipped.
    std::vector<wxWeakRef<ChildFrame>> open;
    open.swap(tables);
    for (wxWeakRef<ChildFrame>& ref : open) {
        ChildFrame* f = ref;
        if (!f || !f->window)
            continue;
        auto* table = dynamic_cast<DataWindow1D*>(f->window);
        if (!table)
            continue;
        // The table lets go of the elements at once and closes when the
        // toolkit is next idle; until then it shows no data of this set.
        if (table->panel) {
            table->panel->edited = nullptr;
            table->panel->list = nullptr;
        }
        table->list = nullptr;
        table->count = 0;
        table->LoseSamples();
    }
}

int TomoInputWindow::InsertProjection(DoubleArray& values, const char* name)
{
    // Empty data adds nothing and returns 0.
    if (values.IsEmpty())
        return 0;
    // Released before the insertion, which may move the elements that open tables point at.
    ReleaseTables();
    int c = set.projections.Count();
    std::vector<int> marked = Marked();
    // The new entry goes in front of the last marked entry, or at the end when nothing is marked.
    int i = marked.empty() ? c : std::min(marked.back(), c);
    double angle = 0.0;
    // The angle is the midpoint of the neighbours, capped at 180. At the end the upper neighbour
    // counts as 360, so after 170 the midpoint 265 becomes 180. At index 0 the angle stays 0.
    if (c > 0 && i > 0) {
        double after = i < c ? set.projections.items[i].angle : kUnsetAngle;
        angle = std::min((set.projections.items[i - 1].angle + after) / 2.0, 180.0);
    }
    set.projections.Insert(i);
    if (i >= set.projections.count)
        return 0;  // no room to grow
    tomoProjection& p = set.projections.items[i];
    p.angle = angle;
    p.name = StoredName(name);
    p.projection = values;
    // Clearing saved marks the set as changed.
    saved = 0;
    UpdateList();
    // Re-activating re-enables the menu items that depend on the set having entries.
    if (frame)
        frame->OnActivate(true);
    return 1;
}

void TomoInputWindow::AddFiles(int byNumber)
{
    std::vector<std::string> files;
    if (byNumber) {
        std::string title = Text(DisplayedTitle());
        // The prompt's 1..25 matches the 25-name array below. The last accepted count is offered
        // as the default.
        char* answer = ThisGetTextFromUser(
            frame,
            "Please Enter the Number n of Projection Files\nto Add to Tomographic Input  (1 <= n <= 25 )",
            title.c_str(), AddCountText().c_str(), 3);
        if (!answer)
            return;
        int n = 0;
        if (!ReadTypedInt(answer, &n) || n < 1 || n > 25) {
            ThisMessageBox(frame, "Invalid Number of Files Entered!",
                           "Error in Add Projection Files to Tomographic Input", MSG_ERROR);
            return;
        }
        // Only a valid count becomes the next default.
        AddCountText() = answer;
        NewString names[25];
        if (!SelectFilesDialog(frame, n, names, FILE_1D, nullptr))
            return;
        for (int k = 0; k < n; ++k)
            if (names[k].data && names[k].data[0])
                files.emplace_back(names[k].data);
    } else {
        char* answer = ThisFileSelectMulti(frame, "Choose Files to Add to Tomographic Input",
                                           selectFolder.data, Data1DFileFilter(),
                                           FD_OPEN | FD_MULTIPLE, nullptr, nullptr);
        if (!answer)
            return;
        // Splits the multi-selection into names and updates selectFolder for the next dialog.
        tEntry<NewString>& chosen = SplitFileSelection(answer, &selectFolder);
        for (int k = 0; k < chosen.Count(); ++k)
            if (chosen.items[k].data)
                files.emplace_back(chosen.items[k].data);
    }
    if (files.empty())
        return;

    ReleaseTables();
    int c = set.projections.Count();
    std::vector<int> marked = Marked();
    int i = marked.empty() ? c : std::min(marked.back(), c);
    std::vector<double> angles;
    for (int k = 0; k < c; ++k)
        angles.push_back(set.projections.items[k].angle);
    // Angles are drawn for every chosen file, and the loaded files take them in order. Example:
    // three files between 0 and 90 get 22.5, 45, 67.5; if one fails, only 22.5 and 45 are used.
    std::vector<double> newAngles = InsertedAngles(angles, i, int(files.size()));
    // The new projections go in at once: one insertion per file would move
    // every entry behind the mark, and regrow the list, for each file.
    tEntry<tomoProjection> added(int(files.size()));
    int n = 0;
    // A null added.items ends the loop, so nothing is inserted.
    for (size_t k = 0; k < files.size() && added.items; ++k) {
        // Files of other kinds are passed over without using up an angle.
        DoubleArray data;
        if (!LoadOneDFile(files[k], data))
            continue;
        tomoProjection& p = added.items[n];
        p.angle = newAngles[size_t(n)];
        p.name = StoredName(files[k].c_str());
        p.projection = data;
        ++n;
    }
    // Inserts only when at least one file loaded and the list could grow. The list is refreshed
    // either way.
    if (n > 0 && set.projections.Insert(i, n)) {
        for (int k = 0; k < n; ++k)
            set.projections.items[i + k] = added.items[k];
        saved = 0;
    }
    UpdateList();
    if (frame)
        frame->OnActivate(true);
}

void TomoInputWindow::RemoveMarked()
{
    std::vector<int> marked = Marked();
    if (marked.empty()) {
        UpdateStatus();
        return;
    }
    ReleaseTables();
    // Erasing from the highest index down keeps the lower marked indices valid. The list-box lines
    // are deleted in step, so there is no refill.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        set.projections.Erase(size_t(*it));
        panel->list->Delete(unsigned(*it));
    }
    saved = 0;
    UpdateStatus();
    if (frame)
        frame->OnActivate(true);
}

void TomoInputWindow::Clear()
{
    ReleaseTables();
    // Erase with no argument removes every entry.
    set.projections.Erase();
    UpdateList();
    saved = 0;
    if (frame)
        frame->OnActivate(true);
}

void TomoInputWindow::SortAlphabetically()
{
    ReleaseTables();
    // Runs the set's SetEquidistantAngles, then rebuilds the list from the set.
    set.SetEquidistantAngles();
    UpdateList();
    saved = 0;
}

// ---- Saving ---------------------------------------------------------------------

int TomoInputWindow::SaveFile(FILE* file, const char* name)
{
    int c = set.projections.Count();
    // A mismatch between list lines and entries is reported, but the write still goes on.
    if (panel && int(panel->list->GetCount()) != c)
        ThisMessageBox(frame, "Tomographic Data may be Corrupted",
                       Text(DisplayedTitle()).c_str(), MSG_ERROR);
    // The comment field is copied into the set's title only here.
    if (panel)
        set.title = StrDupReserve(Text(panel->comment->GetValue()).c_str(), 0);

    NewString oldFolder = Folder();
    NewString newFolder;
    newFolder = GetDirectory(name ? name : "");
    // Re-based whenever either folder is empty or the two differ. Example: saving /a/x.tom as
    // /b/y.tom rewrites the stored "p1.dat" relative to /b.
    bool rebase = !oldFolder.data || !newFolder.data || !oldFolder.data[0] ||
                  !newFolder.data[0] || strcmp(oldFolder.data, newFolder.data) != 0;
    // The re-based names are computed aside and only swapped in for the
    // write: the stored names keep naming the same files whatever becomes
    // of the file.
    std::vector<NewString> rebased(size_t(std::max(c, 0)));
    if (rebase) {
        for (int k = 0; k < c; ++k) {
            NewString full = AbsoluteName(set.projections.items[k].name.data);
            if (newFolder.data && newFolder.data[0])
                rebased[size_t(k)] = MakeRelativePath(Str(full), newFolder.data);
            else
                rebased[size_t(k)] = full;
        }
        for (int k = 0; k < c; ++k)
            std::swap(set.projections.items[k].name.data, rebased[size_t(k)].data);
    }
    bool written = set.Write(file);
    // The second swap restores the stored names and leaves the re-based ones in rebased again.
    if (rebase)
        for (int k = 0; k < c; ++k)
            std::swap(set.projections.items[k].name.data, rebased[size_t(k)].data);
    if (!written)
        return 0;
    // The re-based names wait in pendingNames until SaveThrough knows the whole save passed. A
    // failed write returns before this line.
    pendingNames.swap(rebased);
    pendingRebase = rebase;
    // The window takes the new name at once; SaveThrough puts the old one back if the save fails.
    SetName(name, false);
    // 2 reports a written file, 0 none.
    return 2;
}

// The framework closes the file after SaveFile: only a save that passed the
// close too takes the new names; a failed one puts the old name back.
bool TomoInputWindow::SaveThrough(bool asNew)
{
    NewString oldName;
    oldName = StrDupReserve(Str(fileName), 0);
    // Cleared first, so a save that never reaches SaveFile applies no names.
    pendingNames.clear();
    pendingRebase = false;
    bool ok = asNew ? ChildWindow::SaveAs() : ChildWindow::Save();
    if (!ok) {
        // The old name is restored only when there was one and it changed.
        if (oldName.data && oldName.data[0] && strcmp(oldName.data, Str(fileName)) != 0)
            SetFileName(oldName.data);
    } else if (pendingRebase) {
        int c = set.projections.Count();
        // Bounded by both counts, in case the set and pendingNames differ in size.
        for (int k = 0; k < c && size_t(k) < pendingNames.size(); ++k)
            set.projections.items[k].name = pendingNames[size_t(k)];
        UpdateList();
    }
    pendingNames.clear();
    pendingRebase = false;
    return ok;
}

bool TomoInputWindow::Save()
{
    return SaveThrough(false);
}

bool TomoInputWindow::SaveAs()
{
    return SaveThrough(true);
}

// ---- Tables and projection windows -------------------------------------------

void TomoInputWindow::OpenAngleTable()
{
    int c = set.projections.Count();
    if (c <= 0)
        return;
    // The table edits the set's entries in place. It is tracked by weak reference so ReleaseTables
    // can detach it before the list changes; a discarded table is not tracked.
    auto* table = new DataWindow1D(this, &set.projections, c);
    if (ShowOrDiscard(table))
        tables.emplace_back(table->frame);
}

void TomoInputWindow::OpenValueTables()
{
    UpdateStatus();
    int c = set.projections.Count();
    for (int i : Marked()) {
        // Marks past the end of the set are skipped.
        if (i >= c)
            continue;
        tomoProjection& p = set.projections.items[i];
        NewString full = AbsoluteName(p.name.data);
        auto* table = new DataWindow1D(this, &p.projection, full.data);
        if (ShowOrDiscard(table))
            tables.emplace_back(table->frame);
    }
}

void TomoInputWindow::OpenProjectionWindows()
{
    BeginCommandBusyCursor();
    int c = set.projections.Count();
    for (int i : Marked()) {
        if (i >= c)
            continue;
        tomoProjection& p = set.projections.items[i];
        NewString full = AbsoluteName(p.name.data);
        // A projection window takes its array over, so it gets a copy and the set keeps its own.
        DoubleArray copy(p.projection.Copy());
        ShowOrDiscard(new ProjectionWindow(copy, full.data, nullptr));
    }
    EndCommandBusyCursor();
}

// ---- Reconstructions ---------------------------------------------------------

void TomoInputWindow::Interpolate()
{
    std::string title = Text(DisplayedTitle());
    char message[200];
    snprintf(message, sizeof message,
             "There are Currently %d Projections With %d Points.\nPlease Enter the Number of Projections to Calculate:",
             set.projections.Count(), set.PointsPerProjection());
    char* answer =
        ThisGetTextFromUser(frame, message, title.c_str(), InterpolateCountText().c_str(), 3);
    if (!answer || !IsNumberAnswer(frame, answer, title.c_str()))
        return;
    InterpolateCountText() = answer;
    int n = 0;
    // Non-numbers were already stopped by IsNumberAnswer, but a count of zero or less also stops
    // here, after it was kept as the default.
    if (!ReadTypedInt(answer, &n) || n <= 0)
        return;
    TomoData result;
    {
        FrameDisabled disabled(frame);
        // The kernel runs while the frame takes no input. An invalid result shows nothing.
        result = set.InterpolateProjections(n);
    }
    if (!result.IsValid())
        return;
    NewString folder = Folder();
    ShowOrDiscard(new TomoInputWindow(result, folder.data));
}

void TomoInputWindow::Convolution()
{
    int c = set.projections.Count();
    int points = set.PointsPerProjection();
    if (c <= 0 || points <= 0)
        return;
    // Equidistant means entry i lies at i*180/c within 1e-6; for c=4 that is 0, 45, 90, 135. Only
    // the first mismatch asks: no stops, yes goes on without further checks.
    double step = 180.0 / c;
    for (int i = 0; i < c; ++i) {
        if (!(std::fabs(set.projections.items[i].angle - i * step) <= 1e-6)) {
            if (ThisMessageBox(frame,
                               "The Angles are not Equidistant. Should the Calculation Still Proceed?",
                               "Convolution", MSG_YESNO) == ANSWER_NO)
                return;
            break;
        }
    }
    int size = points;
    double hanning = 0;
    int lengthUnit = 0;
    // The dialog starts from the point count as the size.
    if (!ConvolutionDialog(frame, &size, &hanning, &lengthUnit, 1))
        return;
    DoubleField result;
    {
        FrameDisabled disabled(frame);
        ProgressFrame* progress = nullptr;
        Progress(&progress, "Tomography - Convolution", PROGRESS_CHECK, 0, 3, "", "", "");
        result = set.ConvolutionReconstruction(size, hanning, lengthUnit, &progress);
        Progress(&progress, "", PROGRESS_FINISH, 100, 0);
    }
    // An empty field shows no window.
    if (result.width <= 0 || result.height <= 0)
        return;
    NewString folder = Folder();
    // Shown as a reconstruction with infinite bounds and named after the folder.
    FieldWindowRequest request{result, KIND_TOMO_RECONSTRUCTION, nullptr, folder.data,
                               theMinusInfinity, thePlusInfinity};
    ShowOrDiscard(MakeForRole(Role::DataOfField, request));
}

void TomoInputWindow::ART()
{
    int c = set.projections.Count();
    int points = set.PointsPerProjection();
    if (c <= 0 || points <= 0)
        return;
    int size = points, fixedUpTo = 0, iterations = 0, smoothing = 0, limit = 0, zero = 0,
        precalculated = 0;
    double relaxation = 0, minimumCorrection = 0, minimumError = 0, selective = 0, lower = 0,
           upper = 0, weighting = 0;
    const char* startFile = nullptr;
    if (!ARTDialog(frame, &size, &relaxation, &fixedUpTo, &iterations, &minimumCorrection,
                   &minimumError, &smoothing, &selective, &limit, &lower, &upper, &zero,
                   &weighting, &precalculated, &startFile, 1))
        return;
    DoubleField start;
    // Builds the start field that the dialog's precalculated and startFile choices ask for; a
    // failure stops before the kernel.
    if (!ARTStartField(frame, precalculated, startFile, size, &start))
        return;
    DoubleField result;
    {
        FrameDisabled disabled(frame);
        ProgressFrame* progress = nullptr;
        Progress(&progress, "Tomography - ART", PROGRESS_CHECK, 0, 6, "", "", "", "", "", "");
        result = set.ARTReconstruction(size, relaxation, fixedUpTo, iterations, minimumCorrection,
                                       minimumError, smoothing, selective, limit, lower, upper,
                                       zero, weighting, start, &progress);
        Progress(&progress, "", PROGRESS_FINISH, 100, 0);
    }
    if (result.width <= 0 || result.height <= 0)
        return;
    NewString folder = Folder();
    FieldWindowRequest request{result, KIND_TOMO_RECONSTRUCTION, nullptr, folder.data,
                               theMinusInfinity, thePlusInfinity};
    ShowOrDiscard(MakeForRole(Role::DataOfField, request));
}

// ---- Frame ----------------------------------------------------------------------

TomoInputFrame::TomoInputFrame(TomoInputWindow* w)
    : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
}

bool TomoInputFrame::HandlesCommand(int id) const
{
    // Own commands come first; everything else goes to the base frame.
    return IsOwnCommand(id) || ChildFrame::HandlesCommand(id);
}

void TomoInputFrame::OnMenuCommand(int id)
{
    TomoInputWindow* w = Input();
    // Without a window, even own ids go to the base frame.
    if (!w || !IsOwnCommand(id)) {
        ChildFrame::OnMenuCommand(id);
        return;
    }
    switch (Canonical(id)) {
    case 2410:
        w->AddFiles(0);
        break;
    case 2411:
        w->AddFiles(1);
        break;
    case M_TOMO_EDIT_ADD: {
        // A second toggle in the same window ends collecting. A toggle in another window moves the
        // single target there.
        bool collecting = theTomoInputTarget == w;
        theTomoInputTarget = collecting ? nullptr : w;
        if (menuBar)
            menuBar->Check(M_TOMO_EDIT_ADD, !collecting);
        SetStatusText(collecting ? "" : "Click on 1D-Projection to Add to Tomography Input File", 0);
        break;
    }
    case M_TOMO_EDIT_REMOVE:
        w->RemoveMarked();
        break;
    case 2430:
        w->Clear();
        break;
    case M_TOMO_EDIT_SORT:
        w->SortAlphabetically();
        break;
    case 2450:
        w->OpenAngleTable();
        break;
    case 2460:
        w->OpenValueTables();
        break;
    case 2470:
        w->OpenProjectionWindows();
        break;
    case 5300:
        w->Interpolate();
        break;
    case 5400:
        w->Convolution();
        break;
    case 5500:
        w->ART();
        break;
    case M_REFRESH_TABLE:
        w->UpdateList();
        break;
    }
}

void TomoInputFrame::OnActivate(bool active)
{
    ChildFrame::OnActivate(active);
    TomoInputWindow* w = Input();
    if (!active || !menuBar || !w)
        return;
    // Both item groups are disabled, then the items this window always offers are enabled again.
    // The group and the table and reconstruction items come back only when the set has entries.
    menuBar->DisableItems(2000);
    menuBar->DisableItems(2400);
    for (int id : {2400, 2410, 2411, int(M_TOMO_EDIT_ADD), int(M_FILE_SAVE), int(M_FILE_SAVE_AS)})
        menuBar->Enable(id, true);
    if (w->set.projections.Count() > 0) {
        for (int id : {int(M_INFO_LINE_DATA), int(M_INFO_LINE_GRAPH), 5300, 5500, 5400})
            menuBar->Enable(id, true);
        menuBar->EnableItems(2400);
    }
    // The check follows the shared target, so it goes off in a window that lost collecting to
    // another.
    menuBar->Check(M_TOMO_EDIT_ADD, theTomoInputTarget == w);
}
