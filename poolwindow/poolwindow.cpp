#include "poolwindow/poolwindow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/filedialog.h"
#include "app/inactive.h"
#include "app/listbox.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "data/tomodata.h"
#include "dialogs/selectfiles.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

int theFilePoolPathMode = POOL_ABSOLUTE;

namespace {

enum { OPEN_MARKED = 25400, PREFERENCE_AUTO_UPDATE = 1923, MAX_NAMED_FILES = 25 };

// Seconds between two paths shown while a command goes through a pool.
constexpr double kShownPathInterval = 0.1;

// The kinds that "Add &n File(s)" asks for: images, 2D data, 1D data and
// tomographic input.
enum { ADD_TYPE_MASK = FILE_GREY_IMAGE | FILE_2D | FILE_1D | FILE_PROJECTION_SET };

// The menu state of a pool, step by step: what the kinds of its entries
// allow.  Later steps may enable again what earlier ones disabled (a pool of
// images and 2D data gets the whole Filtering menu back from the 2D step).
enum MenuOp { ENABLE_GROUP, DISABLE_GROUP, ENABLE_ITEM, ENABLE_IF_ENTRIES };

struct MenuStep {
    int kinds;  // 0: always; else when the pool's kinds share a bit with these
    MenuOp op;
    std::vector<int> ids;
};

const std::vector<MenuStep>& PoolMenuSteps()
{
    static const std::vector<MenuStep> steps = {
        {0, ENABLE_GROUP, {1400, 1500}},
        {0, DISABLE_GROUP, {2000, 3000, 14000, 7000, 5000, 6000, 8000, 9000, 24000, 10000}},
        {0, ENABLE_ITEM, {25000, 25110, 25120, 25130, 25900}},
        {0, DISABLE_GROUP, {25610, 25630, 25640, 25650, 25660, 25670}},
        {0, ENABLE_IF_ENTRIES,
         {25620, 25621, 25625, 25610, 25200, 25310, 25320, 25400, 25500, 25700, 25810}},
        {FILE_GREY_IMAGE, ENABLE_GROUP, {25630, 2100, 14000}},
        {FILE_GREY_IMAGE, DISABLE_GROUP, {14500, 14600}},
        {FILE_GREY_IMAGE, ENABLE_GROUP, {6605, 8000, 2700, 2553}},
        {FILE_2D, ENABLE_GROUP, {25640, 2200, 9800, 9900, 14000}},
        {FILE_2D, DISABLE_GROUP, {14700}},
        {FILE_2D, ENABLE_GROUP, {5600, 2700}},
        // The branch-cut commands sit in a submenu of the Phase menu, which
        // the step that disabled the menu disabled too.
        {FILE_MOD_2PI, ENABLE_GROUP, {25650, 9700, 9600, 9610, 9630, 9620, 9130}},
        {FILE_1D, ENABLE_GROUP, {25660, 2300}},
        {FILE_1D, DISABLE_GROUP, {2382, 2390}},
        {FILE_1D, ENABLE_GROUP, {7210, 7220, 7230, 7400, 7500}},
        {FILE_1D, ENABLE_ITEM, {10200}},
        {FILE_1D, ENABLE_GROUP, {10212}},
        {FILE_PROJECTION_SET, ENABLE_GROUP, {25670, 5500, 5400, 5300}},
        {FILE_GREY_IMAGE | FILE_2D, ENABLE_GROUP, {2551}},
        {FILE_GREY_IMAGE | FILE_2D, ENABLE_ITEM, {3700}},
        {FILE_GREY_IMAGE | FILE_2D, ENABLE_GROUP,
         {3702, 5200, 7100, 3300, 3400, 6700, 6420, 6430, 6410, 6440, 24520}},
    };
    return steps;
}

std::string Text(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Restores the batch flag however the opening ends: windows opened from a
// pool show their boxes as windows opened by the user do.
class BatchPause {
public:
    BatchPause() : saved(theBatchRunning) { theBatchRunning = 0; }
    ~BatchPause() { theBatchRunning = saved; }
    BatchPause(const BatchPause&) = delete;
    BatchPause& operator=(const BatchPause&) = delete;

private:
    unsigned char saved;
};

} // namespace

bool IsFilePoolAutoUpdate()
{
    MainMenuBar* bar = theMainWindow ? theMainWindow->menuBar : nullptr;
    return bar && bar->IsChecked(PREFERENCE_AUTO_UPDATE);
}

// ---- FilePoolWindow ------------------------------------------------------------

FilePoolWindow::FilePoolWindow() : ChildWindow(nullptr)
{
    titlePrefix = "File Pool:  ";
    defaultExtension = ".fpl";
    CreateFrame();
    SetName(theWorkingFolder.data, false);
    RefreshMenus();
}

FilePoolWindow::FilePoolWindow(tEntry<poolFile>& list, const char* name)
    : ChildWindow(nullptr), pool(list, name)
{
    titlePrefix = "File Pool:  ";
    defaultExtension = ".fpl";
    CreateFrame();
    SetName(name, false);
    FillList();
    RefreshMenus();
}

void FilePoolWindow::CreateFrame()
{
    frame = new FilePoolFrame(this);
    panel = new FilePoolPanel(static_cast<FilePoolFrame*>(frame), this);
    SetLayout();
}

void FilePoolWindow::SetLayout()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetSize(400, 300);
}

void FilePoolWindow::SetName(const char* name, bool replaceExtension)
{
    titlePrefix = "File Pool:  ";
    defaultExtension = ".fpl";
    ChildWindow::SetName(name, replaceExtension);
    // The document resolves its stored names against its own file name.
    if (fileName.data)
        pool.fileName = StrDupReserve(fileName.data, 0);
}

bool FilePoolWindow::Show(bool show)
{
    if (!frame)
        return false;
    if (!creationLogged) {
        LogCreation();
        creationLogged = true;
    }
    bool result = frame->Show(show);
    // A pool shown comes to the front like every new window: its page is
    // selected, so that it is the frame the next command goes to.
    if (show)
        frame->Activate();
    return result;
}

const char* FilePoolWindow::GetFileFilter()
{
    return GetFilePoolFilter();
}

FilePoolWindow* FilePoolWindow::Load(const char* name)
{
    static int filterIndex = 0;
    NewString given;
    given = StrDupReserve(name, 0);
    char* path = given.data;
    FILE* file = ThisFileOpen(nullptr, &path, &filterIndex, GetFilePoolFilter(), "rb", nullptr);
    if (!file)
        return nullptr;
    NewString chosen;
    chosen = StrDupReserve(path, 0);
    FilePool* read = FilePool::Read(file, chosen.data);
    fclose(file);
    if (!read)
        return nullptr;
    auto* window = new (std::nothrow) FilePoolWindow(read->entries, chosen.data);
    delete read;
    if (!window)
        return nullptr;
    // With the preference on, the first activation of the shown window
    // updates; without it the files are probed now, once.
    if (window->IsOk() && !IsFilePoolAutoUpdate())
        window->Update();
    return window;
}

// The list goes through the document's own safe save, which puts the new
// file in place and only then takes over the re-based names; the stream
// that the caller opened stays empty and is discarded untouched.
int FilePoolWindow::SaveFile(FILE*, const char* name)
{
    static const char* const kChoices[] = {"Save the Filepool Using ABSOLUTE Filenames?",
                                           "Save the Filepool Using RELATIVE Filenames?"};
    std::string caption = Text(DisplayedTitle());
    int mode = theFilePoolPathMode;
    ThisGetRadioChoice(frame, caption.c_str(), "Mode", 2, const_cast<char**>(kChoices), &mode, 1,
                       0);
    theFilePoolPathMode = mode;
    NewString oldFolder, newFolder;
    oldFolder = GetDirectory(fileName.data ? fileName.data : "");
    newFolder = GetDirectory(name);
    if (!pool.Save(name, mode))
        return 0;
    bool moved = !oldFolder.data || !newFolder.data || strcmp(oldFolder.data, newFolder.data) != 0;
    if (moved)
        FillList();
    SetName(name, false);
    return 2;
}

void PathTicker::Pass(const char* path)
{
    const double now = MonotonicSeconds();
    if (shown && now - shownAt < kShownPathInterval) {
        last = path;
        lastShown = false;
        return;
    }
    shown = true;
    shownAt = now;
    lastShown = true;
    window->SetStatusText(path, 0);
}

void PathTicker::ShowLast()
{
    if (lastShown)
        return;
    lastShown = true;
    window->SetStatusText(last.c_str(), 0);
}

void FilePoolWindow::Update()
{
    if (!frame || !panel)
        return;
    int dropped = 0;
    {
        ShownBusyCursor busy;
        PathTicker ticker(this);
        dropped = pool.Update([&ticker](const char* path) { ticker.Pass(path); });
    }
    if (dropped > 0) {
        saved = 0;
        FillList();
    }
    std::string done = "Updated Filepool \"" + std::string(fileName.data ? fileName.data : "") + "\"";
    SetStatusText(done.c_str(), 0);
}

void FilePoolWindow::Changed()
{
    saved = 0;
    RefreshMenus();
}

void FilePoolWindow::Clear()
{
    pool.Clear();
    if (panel)
        panel->listBox->Refill(wxArrayString());
    UpdateStatus();
    Changed();
}

wxArrayInt FilePoolWindow::Marked() const
{
    wxArrayInt marked;
    if (panel)
        panel->listBox->GetSelections(marked);
    marked.Sort([](int* a, int* b) { return *a - *b; });
    return marked;
}

void FilePoolWindow::RemoveMarked()
{
    if (!panel)
        return;
    // All marked entries in one pass and the list filled once: line by line
    // each removal would move the rest of the list, in the pool and in the
    // list box alike.
    wxArrayInt marked = Marked();
    // The lines in view stay in view, as they did when lines went one by one.
    const int top = panel->listBox->GetTopItem();
    int above = 0;
    while (above < int(marked.size()) && marked[size_t(above)] < top)
        ++above;
    if (pool.Remove(std::vector<int>(marked.begin(), marked.end())) > 0) {
        FillList();
        const int first = top - above;
        if (first > 0 && first < int(panel->listBox->GetCount()))
            panel->listBox->SetFirstItem(first);
    } else {
        UpdateStatus();
    }
    Changed();
}

void FilePoolWindow::AddFiles(int mode)
{
    std::vector<std::string> names;
    wxWindow* parent = frame;
    if (mode == 0) {
        static int filterIndex = 0;
        char* chosen = ThisFileSelectMulti(parent, "Choose Files to Add to File Pool", &filterIndex,
                                           pool.addFolder.data, GetFilePoolAddFilter(),
                                           FD_OPEN | FD_MULTIPLE, nullptr, nullptr);
        if (!chosen)
            return;
        tEntry<NewString>& files = SplitFileSelection(chosen, &pool.addFolder);
        for (int i = 0; i < files.Count(); ++i)
            if (files.At(i).data)
                names.emplace_back(files.At(i).data);
    } else if (mode == 1) {
        static std::string answer = "2";
        static NewString chosen[MAX_NAMED_FILES];
        const char* caption = fileName.data ? fileName.data : "";
        char* text = ThisGetTextFromUser(parent,
                                         "Please Enter the Number n of Files\n"
                                         "to Add to File Pool  (1 <= n <= 25)",
                                         caption, answer.c_str(), 3);
        if (!text)
            return;
        long n = strtol(text, nullptr, 10);
        if (n < 1 || n > MAX_NAMED_FILES) {
            ThisMessageBox(frame, "Invalid Number of Files Entered!", caption, MSG_ERROR);
            return;
        }
        answer = text;
        if (!SelectFilesDialog(parent, int(n), chosen, ADD_TYPE_MASK, nullptr))
            return;
        for (int i = 0; i < n; ++i)
            if (chosen[i].data && *chosen[i].data)
                names.emplace_back(chosen[i].data);
    } else if (mode == 2) {
        // The folder chooser: a file chooser would list every file of the
        // folder before it could be picked.  An answer naming a file
        // stands for its folder; one that names nothing adds nothing.
        char* chosen = ThisFileSelector(parent, "Add Files From Folder", pool.addFolder.data,
                                        nullptr, FD_FOLDER, nullptr, nullptr);
        if (!chosen || !*chosen)
            return;
        NewString folder;
        folder = StrDupReserve(chosen, 0);
        RemoveTrailingSlash(folder.data);
        if (!IsDirectoryOrDrive(folder.data)) {
            if (!IsExistingFile(folder.data))
                return;
            folder = GetDirectory(folder.data);
        }
        pool.addFolder = StrDupReserve(folder.data, 0);
        NewString pattern;
        pattern = BuildPath(folder.data, "*.*", nullptr);
        tEntry<NewString>& files = ListFiles(pattern.data);
        for (int i = 0; i < files.Count(); ++i)
            if (files.At(i).data)
                names.emplace_back(files.At(i).data);
    } else {
        return;
    }

    // Probing a folder of many files takes seconds: the busy cursor shows,
    // and the frames are drawn again without the closed chooser's picture,
    // before the first file is looked at.
    ShownBusyCursor busy;
    if (wxWindow* top = wxGetTopLevelParent(frame)) {
        LayOutBeforeThePaint(top);
        top->Refresh();
        top->Update();
    }
    wxArrayInt marked = Marked();
    int at = marked.empty() ? pool.Count() : marked[0];
    bool added = pool.Add(names, at) > 0;
    FillList();
    if (added)
        Changed();
    else
        RefreshMenus();
}

ChildWindow* FilePoolWindow::OpenEntry(int i)
{
    BatchPause pause;
    if (i < 0 || i >= pool.Count())
        return nullptr;
    NewString path;
    path = pool.AbsolutePath(i);
    if (!path.data || !*path.data)
        return nullptr;
    int kind = ThisFileKindOf(path.data);
    char* name = path.data;
    ChildWindow* window = nullptr;
    // Only windows whose makers are registered open: an entry of a kind
    // that this program cannot show yet opens nothing, without a box.
    if (kind & FILE_GREY_IMAGE) {
        if (!IsRoleRegistered<ImageWindowRequest>(Role::ImageOfBytes))
            return nullptr;
        ByteField image;
        image.Load(name, nullptr);
        if (image.IsEmpty())
            return nullptr;
        ByteField display = image.Stretch(0, 255);
        if (display.IsEmpty())
            return nullptr;
        ImageWindowRequest request{image, display, theBuiltinPalettes(PALETTE_GREY), path.data};
        window = MakeForRole(Role::ImageOfBytes, request);
    } else if ((kind & FILE_2D) && !(kind & FILE_FREQUENCY)) {
        if (!IsRoleRegistered<FieldWindowRequest>(Role::DataOfField))
            return nullptr;
        DoubleField data;
        data.Load(name, nullptr);
        if (data.IsEmpty())
            return nullptr;
        const unsigned char* palette = theBuiltinPalettes(
            (kind & FILE_MOD_2PI) ? PALETTE_GREY : PALETTE_ORDER);
        FieldWindowRequest request{data,    data.kind,        palette,
                                   path.data, theMinusInfinity, thePlusInfinity};
        window = MakeForRole(Role::DataOfField, request);
    } else if (kind & FILE_1D) {
        if (!IsRoleRegistered<ValuesWindowRequest>(Role::Projection))
            return nullptr;
        DoubleArray data;
        data.Load(name, nullptr);
        if (data.IsEmpty())
            return nullptr;
        ValuesWindowRequest request{data, path.data};
        window = MakeForRole(Role::Projection, request);
        if (window && window->IsOk())
            window->SetName(path.data, false);
    } else if (kind & FILE_PROJECTION_SET) {
        if (!IsRoleRegistered<TomoSetRequest>(Role::TomoInputOfSet))
            return nullptr;
        TomoData set;
        set.Read(&name);
        if (!set.IsValid())
            return nullptr;
        TomoSetRequest request{set, path.data};
        window = MakeForRole(Role::TomoInputOfSet, request);
    } else {
        return nullptr;
    }
    if (!window)
        return nullptr;
    if (!window->IsOk()) {
        DiscardWindow(window);
        return nullptr;
    }
    window->saved = 1;
    return window;
}

void FilePoolWindow::UpdateStatus()
{
    if (!panel)
        return;
    std::string suffix;
    if (pool.outputFolder.data && *pool.outputFolder.data) {
        char folder[1960];
        snprintf(folder, sizeof folder, "    Output Folder: \"%.1900s\"", pool.outputFolder.data);
        suffix = folder;
    }
    int lines = int(panel->listBox->GetCount());
    wxArrayInt marked = Marked();
    char text[256];
    if (marked.size() == 1 && marked[0] < pool.Count()) {
        const poolFile& entry = pool.entries.At(marked[0]);
        if (entry.type & FILE_1D)
            snprintf(text, sizeof text, " %d File(s):   1D-Data   (Length: %d)", lines,
                     entry.width);
        else if (entry.type & FILE_2D)
            snprintf(text, sizeof text, " %d File(s):   2D-Data   (%dx%d)", lines, entry.width,
                     entry.height);
        else if (entry.type & FILE_GREY_IMAGE)
            snprintf(text, sizeof text, " %d File(s):   Image   (%dx%d)", lines, entry.width,
                     entry.height);
        else if (entry.type & FILE_PROJECTION_SET)
            snprintf(text, sizeof text,
                     " %d File(s):   Tomography   (Dimension: %d  Projections: %d)", lines,
                     entry.width, entry.height);
        else
            // An entry of no admitted kind (not probed yet, or the file
            // changed): the count alone, as with no mark.
            snprintf(text, sizeof text, " %d File(s):   1 selected", lines);
    } else {
        snprintf(text, sizeof text, " %d File(s):   %d selected", lines, int(marked.size()));
    }
    panel->label->SetLabel(FromText((std::string(text) + suffix).c_str()));
}

void FilePoolWindow::FillList()
{
    if (!panel)
        return;
    const int n = pool.Count();
    wxArrayString lines;
    lines.reserve(size_t(n));
    // A name that is not UTF-8 (a file named in another encoding) or that
    // holds a line break is still shown; the entry keeps its bytes, under
    // which the file opens.
    for (int i = 0; i < n; ++i)
        lines.Add(ListBoxLine(pool.entries.items[i].name.data));
    panel->listBox->Refill(lines);
    UpdateStatus();
}

void FilePoolWindow::RefreshMenus()
{
    if (!frame || !panel)
        return;
    UpdateStatus();
    int kinds = AllTypes();
    if (kinds == 0)
        saved = 1;
    MainMenuBar* bar = frame->menuBar;
    if (!bar || theApp().theActiveFrame != frame)
        return;
    // From the reset state, so that kinds that left the pool take their
    // commands with them.
    frame->ChildFrame::OnActivate(true);
    for (const MenuStep& step : PoolMenuSteps()) {
        if (step.kinds && !(kinds & step.kinds))
            continue;
        for (int id : step.ids) {
            switch (step.op) {
            case ENABLE_GROUP: bar->EnableItems(id); break;
            case DISABLE_GROUP: bar->DisableItems(id); break;
            case ENABLE_ITEM: bar->Enable(id, true); break;
            case ENABLE_IF_ENTRIES: bar->Enable(id, kinds != 0); break;
            }
        }
    }
}

// ---- FilePoolFrame -------------------------------------------------------------

FilePoolFrame::FilePoolFrame(FilePoolWindow* w)
    : ChildFrame(w, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
}

void FilePoolFrame::OnActivate(bool active)
{
    if (!window)
        return;
    if (!active) {
        activationDone = false;
        ChildFrame::OnActivate(false);
        return;
    }
    if (activationDone && theApp().theActiveFrame == this)
        return;
    ChildFrame::OnActivate(true);
    FilePoolWindow* pool = Pool();
    if (!pool->panel)
        return;
    activationDone = true;
    if (IsFilePoolAutoUpdate())
        pool->Update();
    pool->RefreshMenus();
}

// ---- FilePoolPanel ---------------------------------------------------------------

FilePoolPanel::FilePoolPanel(FilePoolFrame* frame, FilePoolWindow* owner)
    : wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"),
      pool(owner)
{
    if (theFonts[0])
        SetFont(*theFonts[0]);
    label = new wxStaticText(this, wxID_ANY, " ");
    listBox = new LongListBox(this, nullptr, "listBox");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxEXPAND);
    sizer->Add(listBox, 1, wxEXPAND | wxRIGHT | wxBOTTOM, 4);
    SetSizer(sizer);
    listBox->Bind(wxEVT_KEY_DOWN, &FilePoolPanel::OnKey, this);
    listBox->Bind(wxEVT_LISTBOX, &FilePoolPanel::OnSelect, this);
    listBox->Bind(wxEVT_LISTBOX_DCLICK, &FilePoolPanel::OnDoubleClick, this);
}

bool FilePoolPanel::OnCharHook(int keyCode)
{
    if (keyCode != WXK_DELETE)
        return false;
    pool->RemoveMarked();
    return true;
}

void FilePoolPanel::OnKey(wxKeyEvent& event)
{
    if (!OnCharHook(event.GetKeyCode()))
        event.Skip();
}

void FilePoolPanel::OnSelect(wxCommandEvent&)
{
    FilePoolListCallback(this, false);
}

void FilePoolPanel::OnDoubleClick(wxCommandEvent&)
{
    FilePoolListCallback(this, true);
}

void FilePoolListCallback(FilePoolPanel* panel, bool doubleClick)
{
    panel->pool->UpdateStatus();
    if (doubleClick && panel->pool->frame)
        panel->pool->frame->OnMenuCommand(OPEN_MARKED);
}

namespace {

// A ".fpl" file through Load, which shows its own box on a failed open and
// none for a file that is no pool list.
ChildWindow* OpenPool(FileWindowRequest& request)
{
    return FilePoolWindow::Load(request.name);
}

// File > New "File &Pool": an empty pool.
ChildWindow* NewPool(FileWindowRequest&)
{
    return new (std::nothrow) FilePoolWindow;
}

}  // namespace

void RegisterPoolWindows()
{
    RegisterRole(Role::OpenPool, OpenPool);
    RegisterRole(Role::NewPool, NewPool);
}
