// The tomographic input window: one projection set (a comment and the
// projections, each with its angle in degrees, its file name and its 1D
// data) shown as a list of names with a comment field.  It adds and removes
// projections, edits angles and values in table windows, saves the set as
// a ".tom" file and starts the reconstructions from it.
//
// Projection names are stored relative to the folder of the window's own
// file, so that a set moves with its projections.
#pragma once

#include "app/childwindow.h"
#include "app/listbox.h"
#include "data/doublearray.h"
#include "data/tomodata.h"

#include <wx/panel.h>
#include <wx/weakref.h>

#include <vector>

class TomoInputWindow;
class wxStaticText;
class wxTextCtrl;
class wxCommandEvent;

class TomoInputPanel : public wxPanel {
public:
    TomoInputPanel(wxWindow* parent, TomoInputWindow* owner);

    TomoInputWindow* owner;
    wxStaticText* label = nullptr;  // the status text above the list
    LongListBox* list = nullptr;
    wxTextCtrl* comment = nullptr;

private:
    void OnListEvent(wxCommandEvent& event);
    void OnDoubleClick(wxCommandEvent& event);
};

class TomoInputWindow : public ChildWindow {
public:
    // An empty set, named Noname in the working folder.
    TomoInputWindow();
    // Takes the set over (it is left empty) and names the window name.
    TomoInputWindow(TomoData& data, const char* name);
    ~TomoInputWindow() override;

    int SaveFile(FILE* file, const char* name) override;
    bool Save() override;
    bool SaveAs() override;
    // The ".tom" filter while the set can be saved, else null.
    const char* GetFileFilter() override;
    void SetName(const char* name, bool replaceExtension) override;

    // Takes the data over as a further projection named name, before the
    // last marked entry; 0 without change for empty data, else 1.
    int InsertProjection(DoubleArray& values, const char* name);
    // Adds files by the multiple selector (0) or by n names (1).
    void AddFiles(int byNumber);
    void RemoveMarked();
    void Clear();
    void SortAlphabetically();
    void UpdateList();
    void UpdateStatus();
    // The marked list indices in ascending order.
    std::vector<int> Marked() const;
    // A stored projection name as a full path.
    NewString AbsoluteName(const char* stored) const;
    // A path as it is stored: relative to the window's folder.
    NewString StoredName(const char* path) const;
    // The folder of the window's file ("" without one).
    NewString Folder() const;

    // Table windows over the set's angles and projections.
    void OpenAngleTable();
    void OpenValueTables();
    void OpenProjectionWindows();
    // Closes every open table before the set's list changes shape: they
    // point into its elements.
    void ReleaseTables();

    void Interpolate();
    void Convolution();
    void ART();

    TomoData set;
    NewString selectFolder;  // the folder last used by the multiple selector
    TomoInputPanel* panel = nullptr;

private:
    void Build();
    bool SaveThrough(bool asNew);
    std::vector<wxWeakRef<ChildFrame>> tables;
    // The names of a save in progress, adopted once the file is closed.
    std::vector<NewString> pendingNames;
    bool pendingRebase = false;
};

class TomoInputFrame : public ChildFrame {
public:
    explicit TomoInputFrame(TomoInputWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;

    TomoInputWindow* Input() const { return static_cast<TomoInputWindow*>(window); }
};

// The tomographic input window collecting clicked projections while its
// 2415 is checked; null when none.
extern TomoInputWindow* theTomoInputTarget;

// The angles of e projections inserted before entry i of the c entries
// whose angles are given (the unset 360 past the end).
std::vector<double> InsertedAngles(const std::vector<double>& angles, int i, int e);
