// The file pool window: the list of a pool's files in a list box, with a
// status label, the adding and updating of entries, their opening in
// windows of their kind, and the menu state that a pool's kinds allow.
// The list itself, its probing and its ".fpl" file are the document's
// (filepool/filepool.h).
#pragma once

#include "app/childwindow.h"
#include "app/listbox.h"
#include "filepool/filepool.h"

#include <wx/panel.h>
#include <wx/stattext.h>

#include <string>

class FilePoolFrame;
class FilePoolPanel;

// Registers the makers of the pool windows that the main frame opens and
// makes; the program and the GUI tests call it before the toolkit starts.
void RegisterPoolWindows();

// Whether the preference "File &Pool:  Automatically Update" is checked now.
bool IsFilePoolAutoUpdate();
// How the last pool was saved: POOL_ABSOLUTE or POOL_RELATIVE; the answer
// of the question stays the default for the rest of the run.
extern int theFilePoolPathMode;

// The path of the file being worked on, in a window's status field 0 while
// a command goes through many files: writing the status line costs far more
// than probing or deleting a small file, so the first path shows at once
// and later ones about ten times a second by the program's clock.
class PathTicker {
public:
    explicit PathTicker(ChildWindow* window) : window(window) {}

    void Pass(const char* path);
    // The path passed last, unless it shows already.
    void ShowLast();

private:
    ChildWindow* window;
    bool shown = false;
    double shownAt = 0;
    std::string last;
    bool lastShown = true;
};

class FilePoolWindow : public ChildWindow {
public:
    // An empty pool, "Noname" with a running number in the working folder.
    FilePoolWindow();
    // A pool of the entries of list (left empty), named name.
    FilePoolWindow(tEntry<poolFile>& list, const char* name);

    // Reads a ".fpl" file (with a null name the open dialog asks); null
    // after a failed open (its box shown) or for a file that is no pool
    // list (silently).  Not yet shown.
    static FilePoolWindow* Load(const char* name);

    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    bool Show(bool show) override;
    void SetName(const char* name, bool replaceExtension) override;

    // Probes every entry again, from the last to the first, and drops those
    // no longer admitted.
    void Update();
    void Clear();
    void RemoveMarked();
    // 0: chosen files, 1: n named files, 2: every file of a folder.  The
    // files go before the first marked line, else to the end.
    void AddFiles(int mode);
    // The output of entry i of a batch run: its full path (new buffer, or
    // null) and its kind code, as filepool/batch.h names them; a naming
    // failure shows its internal-error box.
    char* NewFileName(int i, bool saveAsNew, int format, int namePos, int imageType,
                      const char* tag, int newKind, const char* extra);
    int NewFileType(int i, bool saveAsNew, int format, int imageType, int newKind);

    // Entry i in a window of its kind, not yet shown and marked saved; null
    // without a message for a file that does not read.
    ChildWindow* OpenEntry(int i);
    void UpdateStatus();
    void FillList();
    // The marked lines, ascending.
    wxArrayInt Marked() const;

    int AllTypes() const { return pool.AllTypes(); }
    int FindType(int mask) const { return pool.FindType(mask); }
    int Count() const { return pool.Count(); }

    // The menus and the status label brought in step with the pool; the
    // pool's own changes call it, and so does each activation of its frame.
    void RefreshMenus();

    FilePool pool;
    FilePoolPanel* panel = nullptr;

private:
    void CreateFrame();
    void SetLayout();
    void Changed();
};

class FilePoolFrame : public ChildFrame {
public:
    explicit FilePoolFrame(FilePoolWindow* window);

    // A change of the active frame brings menus and status up to date once
    // (with an update of the files when the preference asks), however many
    // activation events the toolkit delivers for it.
    void OnActivate(bool active) override;
    // The next activation is processed even when the frame is active
    // already (an explicit update asks for the menus of its result).
    void ProcessNextActivation() { activationDone = false; }

    FilePoolWindow* Pool() const { return static_cast<FilePoolWindow*>(window); }

    // Every command that reaches a pool goes to the handler of its family
    // (a batch over the pool's files or the pool's own management) while
    // theBatchRunning is set; the rest to the frame's own commands.
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    // The main frame's phase-shifting commands run over the pool's images.
    bool TakesMainCommand(int id) const override;

    // The family handlers, one per family of batch commands.
    static void DoPoolCommand(FilePoolFrame* frame, int id);
    static void Do1DDataCommand(FilePoolFrame* frame, int id);
    static void Do2DDataCommand(FilePoolFrame* frame, int id);
    static void DoAbelCommand(FilePoolFrame* frame, int id);
    static void DoTomographyCommand(FilePoolFrame* frame, int id);
    static void DoImageCommand(FilePoolFrame* frame, int id);
    static void DoImageOr2DCommand(FilePoolFrame* frame, int id);
    static void DoFFTCommand(FilePoolFrame* frame, int id);
    static void DoPhaseCommand(FilePoolFrame* frame, int id);

private:
    // Whether the last activation was processed and no deactivation came
    // since: a repeated activation of the same frame changes nothing.
    bool activationDone = false;
};

class FilePoolPanel : public wxPanel {
public:
    FilePoolPanel(FilePoolFrame* frame, FilePoolWindow* pool);

    // The Delete key removes the marked lines; true when it used the key.
    bool OnCharHook(int keyCode);

    FilePoolWindow* pool;
    wxStaticText* label;  // the status of the pool
    LongListBox* listBox;

private:
    void OnKey(wxKeyEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnDoubleClick(wxCommandEvent& event);
};

// What the list box reports: the status label follows the marks, and a
// double click opens the marked files (command 25400).
void FilePoolListCallback(FilePoolPanel* panel, bool doubleClick);
