// The slide show: a window that holds a list of pictures and shows one at
// a time.  The user steps through them with mouse clicks, or a timer flips
// them forward or backward.  Pictures come from image, 2D-data, BMP, XPM
// and GIF files, from the clipboard, and from any picture window clicked
// while the show collects.  The pictures live only in memory: the window
// is always saved and named and closes without a question.
#pragma once

#include "app/childwindow.h"
#include "base/strings.h"

#include <wx/bitmap.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <string>
#include <vector>

class FlipCanvas;
class FlipWindow;

// The slide show into which a click on any picture window adds that
// picture; null when none collects.
extern FlipWindow* theCollectingSlideShow;
// Numbers the slide show titles; every naming takes the next number.
extern unsigned theSlideShowCounter;

// The palette dialog belongs to the parameter dialogs, built on this
// library: the program registers it before the toolkit starts.  The
// palette (769 bytes) and the mapping range come in as the proposal and go
// out as the choice; 1 on OK, 0 on Cancel.
using SlideShowPaletteHook = int (*)(wxWindow* parent, unsigned char* palette, double* minimum,
                                     double* maximum);
void RegisterSlideShowPaletteDialog(SlideShowPaletteHook dialog);

// Registers the makers of File > New "Slide Show" and of the slide show of
// several files (Role::SlideShowOfFiles).  Called once before the toolkit
// starts.
void RegisterSlideShows();

// One picture of a slide show: the bitmap (owned) and its name, the file
// name or "Taken From Clipboard".
struct FlipPicture {
    wxBitmap* bitmap = nullptr;
    std::string name;
};

class FlipTimer : public wxTimer {
public:
    explicit FlipTimer(FlipWindow* owner) : owner(owner) {}
    // One flip by step, with wrap-around; nothing while step is 0.
    void Notify() override;

    FlipWindow* owner;
    int step = 0;  // +1 forward, -1 backward, 0 stopped
    bool running = false;
};

class FlipWindow : public ChildWindow {
public:
    // The n bitmaps (taken over) with the names, taken in order skipping
    // null names; n = 0 makes an empty show.
    FlipWindow(wxBitmap** bitmaps, NewString* names, int n);
    ~FlipWindow() override;

    // Nothing to write: the pictures exist only in memory.
    bool Save() override { return true; }
    bool SaveAs() override { return true; }
    // "Slide Show  %u" with the next number as the title prefix.
    void SetName(const char* name, bool replaceExtension) override;
    bool Show(bool show) override;

    // The show of the pictures of the files of names (ended by the first
    // empty name), not yet shown; null when no file gives a picture.
    static FlipWindow* CreateFromFiles(wxWindow* parent, NewString* names);
    // The pictures of the files of names (ended by the first empty name),
    // which the caller takes over.  Files that give no picture are dropped
    // with their names: the names that gave one are moved to the front, in
    // order, and *count is their number.  At the first 2D-data file the user
    // is asked whether all 2D data share one palette and range; a cancel of
    // the palette dialog then gives no picture at all.
    static std::vector<wxBitmap*> LoadBitmaps(wxWindow* parent, NewString* names, int* count);

    // Inserts the bitmap (taken over) at the current position; a show that
    // collects stops collecting.
    void AddPicture(wxBitmap* bitmap, const char* name);
    // Pictures of files chosen in the file selector (false) or by number in
    // the dialog of n files (true), inserted in file order at the current
    // position.
    void AddFiles(bool byNumber);
    void RemovePicture();
    void ClearAll();
    void StartTimer();
    void StopTimer();
    // A positive ms becomes the interval; a running timer restarts with it.
    void SetInterval(int ms);
    // The current picture moves by step, wrapping around at both ends.
    void StepBy(int step);
    // Sizes the canvas to the largest picture (200 x 200 for none).
    void Layout();
    const FlipPicture* CurrentPicture() const;

    std::vector<FlipPicture> pictures;
    int pictureCount = 0;
    int current = 0;
    int maxWidth = 0, maxHeight = 0;
    int interval = 100;  // milliseconds
    NewString lastFolder;
    FlipCanvas* canvas = nullptr;
    FlipTimer timer;

private:
    void RecomputeMaxima();
    char prefix[32] = "";

    wxDECLARE_CLASS(FlipWindow);
};

class FlipFrame : public ChildFrame {
public:
    explicit FlipFrame(FlipWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;
    FlipWindow* Slides() const { return static_cast<FlipWindow*>(window); }

private:
    void Copy();
    void Paste();
    void ToggleCollecting();
    void AskInterval();
    void Start(int step);
};

class FlipCanvas : public wxScrolledCanvas {
public:
    FlipCanvas(FlipFrame* frame, FlipWindow* window);

    // While the timer runs mouse events are ignored; a left press shows the
    // next picture and a right press the previous one, wrapping around.
    void OnEvent(wxMouseEvent& event);
    // The picture number, name, size and interval in the status line.
    void ShowStatus();
    // The canvas cleared and the current picture drawn again.
    void Repaint();

    FlipWindow* window;

private:
    void OnPaintEvent(wxPaintEvent& event);
    void OnCharEvent(wxKeyEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
};
