// The histogram window: the counts of a histogram as a curve with two
// draggable markers, copied, saved and opened as a table or line graph.
#pragma once

#include "app/childwindow.h"
#include "data/doublearray.h"

class HistogramPanel;

class HistogramWindow : public ChildWindow {
public:
    // Takes the counts over (the caller's array is left empty); the window
    // counts as saved, so closing it asks nothing.  Not shown.
    HistogramWindow(DoubleArray& counts, const char* name);

    // By the lowered extension: "dat" 2, "asc", "b1d" and "bin" 1; any
    // other, or a failed write, 0 and nothing written.
    int SaveFile(FILE* file, const char* name) override;
    const char* GetFileFilter() override;
    void SetName(const char* name, bool replaceExtension) override;

    HistogramPanel* panel = nullptr;
};

class HistogramFrame : public ChildFrame {
public:
    explicit HistogramFrame(HistogramWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;

    HistogramWindow* Histogram() const { return static_cast<HistogramWindow*>(window); }
};
