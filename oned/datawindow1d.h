// The table window of 1D values: a grid with one row per value.  As a
// value editor it edits another window's samples in place, as an angle
// table the angles of a projection set, and as a plain table it shows a
// copy of values of its own.  A value editor or angle table locks its
// parent window until it closes.
#pragma once

#include "app/childwindow.h"
#include "data/doublearray.h"
#include "data/tomodata.h"
#include "oned/datawindow.h"

#include <wx/weakref.h>

class GridPanel;

class DataWindow1D : public ChildWindow, public SampleTable {
public:
    // A table of one value column over values (taken over), named name.
    DataWindow1D(DoubleArray& values, const char* name);
    // A child table of parent over parent's own samples: its edits change
    // them in place.
    DataWindow1D(ChildWindow* parent, DoubleArray* samples, const char* name);
    // A child table of the angles and names of the first count projections
    // of list; the angles change at Ok.
    DataWindow1D(ChildWindow* parent, tEntry<tomoProjection>* list, int count);
    ~DataWindow1D() override;

    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    void SetName(const char* name, bool replaceExtension) override;
    // The owner replaces its samples: the editor lets go of them and closes.
    void LoseSamples() override;

    int mode = 2;  // 0 value editor, 1 angle table, 2 table
    int count = 0;
    tEntry<tomoProjection>* list = nullptr;
    wxWeakRef<ChildFrame> parentFrame;
    GridPanel* panel = nullptr;

private:
    void Build(DoubleArray* values);
    void LockParent();
    void UnlockParent();
    DataWindow* sampleOwner = nullptr;
};

class DataFrame1D : public ChildFrame {
public:
    explicit DataFrame1D(DataWindow1D* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;

    DataWindow1D* Table() const { return static_cast<DataWindow1D*>(window); }

private:
    void Copy();
    void Paste();
    void LineGraph();
};
