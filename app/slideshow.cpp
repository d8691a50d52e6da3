/*
 * Builds the slide-show window. A FlipWindow owns a list of pictures, each a bitmap with a name,
 * and holds the index of the current one. Its FlipFrame tab turns the slide menu commands into
 * calls on the window, and a FlipCanvas draws the current picture and fills the status fields.
 * Pictures arrive from files through LoadBitmaps (graphics files, grey images and 2D data), from
 * the clipboard, or by a click on another picture window while this show is the collecting one. A
 * FlipTimer moves the current index one step per tick, and the two slide-show roles are registered
 * here.
 */
#include "app/slideshow.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/graphicfiles.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "app/selectfileshook.h"
#include "app/waitingmark.h"
#include "app/bitmap/thisbitmap.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/palette.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

// The one show that a click on a picture window feeds, or null; a show clears it in its destructor
// when it is that show.
FlipWindow* theCollectingSlideShow = nullptr;
// Increased on every SetName call, the constructor's included, so each title gets a fresh number:
// the first show is "Slide Show  0".
unsigned theSlideShowCounter = 0;

namespace {

// The most files the dialog of n files asks for.
enum { MAX_COUNTED_FILES = 25 };
// Images, colour pictures and 2D data.
enum { ADD_TYPE_MASK = FILE_GREY_IMAGE | FILE_COLOUR_PICTURE | FILE_2D };

SlideShowPaletteHook& ThePaletteDialog()
{
    // Null until RegisterSlideShowPaletteDialog is called; with none, asking for a shared palette
    // shows the not-available box.
    static SlideShowPaletteHook dialog = nullptr;
    return dialog;
}

// The last accepted answer to the question of how many files to add.
NewString& TheFileCountText()
{
    static NewString text;
    // Made on first use with "2", the number offered the first time the count is asked.
    if (!text.data)
        text = StrDupReserve("2", 0);
    return text;
}

// The palette and mapping range last chosen for all 2D data of a call.
struct SlideShowPalette {
    unsigned char palette[PALETTE_SIZE];
    double minimum = 0, maximum = 0;
};

SlideShowPalette& TheSlideShowPalette()
{
    static SlideShowPalette chosen;
    return chosen;
}

// How the 2D data of one call of LoadBitmaps are drawn: not asked yet,
// each through its own palette and range, or all through the one chosen.
enum class SharedPalette { NotAsked, Own, Shared };

bool IsEndOfList(const NewString& name)
{
    // A list of names ends at the first entry that has no text or has empty text.
    return !name.data || !*name.data;
}

// The picture of a grey image: its grey levels through the plain grey ramp.
wxBitmap* ImageBitmap(const char* path)
{
    // Load is given a writable copy of the path, not the caller's text.
    NewString copy;
    copy = StrDupReserve(path, 0);
    char* name = copy.data;
    ByteField image;
    image.Load(name, nullptr);
    // An unreadable or empty image gives null, and LoadBitmaps then drops the file.
    if (image.IsEmpty())
        return nullptr;
    return new (std::nothrow) ThisBitmap(image, theBuiltinPalettes(PALETTE_PLAIN_GREY));
}

// The picture of 2D data: phase modulo 2 pi and spectra in "Grey", the
// rest in "Fenk", each over its own range, unless the user chose one
// palette and range for all 2D data of the call.  False after a cancel of
// the palette dialog, which ends the whole loading.
bool DataBitmap(wxWindow* parent, const char* path, int kind, SharedPalette& shared,
                wxBitmap** bitmap)
{
    *bitmap = nullptr;
    NewString copy;
    copy = StrDupReserve(path, 0);
    char* name = copy.data;
    DoubleField data;
    data.Load(name, nullptr);
    if (data.IsEmpty())
        return true;
    // Phase modulo 2 pi and frequency data take the grey palette, every other 2D kind the Fenk
    // palette.
    const unsigned char* own =
        theBuiltinPalettes(kind & (FILE_MOD_2PI | FILE_FREQUENCY) ? PALETTE_GREY : PALETTE_FENK);
    SlideShowPalette& chosen = TheSlideShowPalette();
    // shared lives across all files of one LoadBitmaps call, so the question is asked at the first
    // 2D file and its answer rules the rest.
    if (shared == SharedPalette::NotAsked) {
        shared = ThisMessageBox(parent, "Do You Want to Set the Same Palette for all 2D-Data?",
                                "Slide Show", MSG_YESNO) == ANSWER_YES
                     ? SharedPalette::Shared
                     : SharedPalette::Own;
        if (shared == SharedPalette::Shared) {
            // The dialog starts from the first 2D file's own palette and its own minimum and
            // maximum.
            unsigned char palette[PALETTE_SIZE];
            Palette::Copy(palette, own);
            double minimum = data.Min(), maximum = data.Max();
            SlideShowPaletteHook dialog = ThePaletteDialog();
            if (!dialog) {
                roles_detail::ShowNotAvailable("Slide Show");
                return false;
            }
            // A cancel returns false, and LoadBitmaps then frees every picture made so far and
            // gives none.
            if (!dialog(parent, palette, &minimum, &maximum))
                return false;
            Palette::Copy(chosen.palette, palette);
            chosen.minimum = minimum;
            chosen.maximum = maximum;
        }
    }
    ByteField display;
    // Frequency data are always drawn as their spectrum image, even with a shared range, though
    // the shared palette still colours them.
    if (data.kind == KIND_FREQUENCY)
        display = data.SpectrumImage(2, 1);
    else if (shared == SharedPalette::Shared)
        display = data.ToByteField(chosen.minimum, chosen.maximum);
    else
        display = data.ToByteField(-DBL_MAX, DBL_MAX);
    if (display.IsEmpty())
        return true;
    *bitmap = new (std::nothrow)
        ThisBitmap(display, shared == SharedPalette::Shared ? chosen.palette : own);
    return true;
}

// A bitmap that was made and holds a picture, or null.
wxBitmap* Checked(wxBitmap* bitmap)
{
    // A bitmap that was allocated but holds no picture is freed here, so the callers see only null
    // or a usable bitmap.
    if (bitmap && !bitmap->IsOk()) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

ChildWindow* NewSlideShow(FileWindowRequest&)
{
    // An empty show: no bitmaps, no names.
    return new (std::nothrow) FlipWindow(nullptr, nullptr, 0);
}

ChildWindow* SlideShowOfFiles(SlideShowRequest& request)
{
    int n = 0;
    // Null paths count as an empty list, so CreateFromFiles gets no files and returns null.
    while (request.paths && !IsEndOfList(request.paths[n]))
        ++n;
    // The extra slot stays empty and ends the list. The copy is needed because LoadBitmaps
    // rewrites the names in place, and this keeps the request's own paths untouched.
    NewString* names = new (std::nothrow) NewString[size_t(n) + 1];
    if (!names)
        return nullptr;
    for (int i = 0; i < n; ++i)
        names[i] = StrDupReserve(request.paths[i].data, 0);
    FlipWindow* show = FlipWindow::CreateFromFiles(request.parent, names);
    // Deleted right after the window is built, since each picture keeps its own copy of its name.
    delete[] names;
    return show;
}

} // namespace

void RegisterSlideShowPaletteDialog(SlideShowPaletteHook dialog)
{
    ThePaletteDialog() = dialog;
}

void RegisterSlideShows()
{
    RegisterRole(Role::NewSlideShow, NewSlideShow);
    RegisterRole(Role::SlideShowOfFiles, SlideShowOfFiles);
}

// ---- FlipTimer ----------------------------------------------------------------

void FlipTimer::Notify()
{
    // A step of 0 marks a stopped show, so a tick that arrives after Stop changes nothing.
    if (step == 0 || !owner)
        return;
    owner->StepBy(step);
    if (owner->canvas)
        owner->canvas->Repaint();
}

// ---- FlipWindow ---------------------------------------------------------------

wxIMPLEMENT_CLASS(FlipWindow, ChildWindow);

FlipWindow::FlipWindow(wxBitmap** bitmaps, NewString* names, int n)
    : ChildWindow(nullptr), timer(this)
{
    // names[i] belongs to bitmaps[i]; null bitmaps are skipped, and each non-null bitmap passed in
    // is either kept in pictures or freed.
    for (int i = 0; i < n && bitmaps; ++i) {
        if (!bitmaps[i])
            continue;
        FlipPicture picture;
        picture.bitmap = bitmaps[i];
        if (names && names[i].data)
            picture.name = names[i].data;
        try {
            pictures.push_back(picture);
        } catch (const std::bad_alloc&) {
            delete picture.bitmap;
        }
    }
    // pictureCount mirrors pictures.size() and is reset after every insert, erase and clear.
    pictureCount = int(pictures.size());
    RecomputeMaxima();
    auto* f = new FlipFrame(this);
    frame = f;
    canvas = new FlipCanvas(f, this);
    saved = named = 1;
    Layout();
    // An empty name gives the title "Slide Show  N" with the next counter value.
    SetName("", false);
    f->OnActivate(true);
}

FlipWindow::~FlipWindow()
{
    // Cleared so that a later click on a picture window can't reach a destroyed show.
    if (theCollectingSlideShow == this)
        theCollectingSlideShow = nullptr;
    timer.Stop();
    // The canvas's paint and mouse handlers test window, so a late event after this point returns
    // early instead of touching freed pictures.
    timer.running = false;
    // The frame destroys the canvas after this window.
    if (canvas)
        canvas->window = nullptr;
    for (FlipPicture& picture : pictures)
        delete picture.bitmap;
}

void FlipWindow::SetName(const char* name, bool replaceExtension)
{
    snprintf(prefix, sizeof prefix, "Slide Show  %u", theSlideShowCounter++);
    titlePrefix = prefix;
    // No extension is offered for a name.
    defaultExtension = "";
    ChildWindow::SetName(name, replaceExtension);
    saved = named = 1;
}

bool FlipWindow::Show(bool show)
{
    saved = named = 1;
    return ChildWindow::Show(show);
}

FlipWindow* FlipWindow::CreateFromFiles(wxWindow* parent, NewString* names)
{
    std::vector<wxBitmap*> bitmaps;
    int count = 0;
    {
        wxBusyCursor busy;
        bitmaps = LoadBitmaps(parent, names, &count);
    }
    // No picture from any file, or a cancel of the palette dialog: no window is made.
    if (count == 0)
        return nullptr;
    auto* show = new (std::nothrow) FlipWindow(bitmaps.data(), names, count);
    // Only when the window was never made are the bitmaps still owned here.
    if (!show) {
        for (wxBitmap* bitmap : bitmaps)
            delete bitmap;
        return nullptr;
    }
    // The window already owns the bitmaps, so it is discarded whole rather than freed here.
    if (!show->IsOk()) {
        DiscardWindow(show);
        return nullptr;
    }
    return show;
}

std::vector<wxBitmap*> FlipWindow::LoadBitmaps(wxWindow* parent, NewString* names, int* count)
{
    std::vector<wxBitmap*> bitmaps;
    *count = 0;
    int n = 0;
    while (names && !IsEndOfList(names[n]))
        ++n;
    if (n == 0)
        return bitmaps;
    try {
        // Reserving n slots means the push_back calls below, at most one per file, never
        // reallocate.
        bitmaps.reserve(size_t(n));
    } catch (const std::bad_alloc&) {
        return bitmaps;
    }
    SharedPalette shared = SharedPalette::NotAsked;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const char* path = names[i].data;
        // The kind picks the loader: graphics files first, then grey images, then 2D data. A file
        // of none of these kinds gives null and is dropped.
        int kind = ThisFileKindOf(path);
        wxBitmap* bitmap = nullptr;
        if (kind & (FILE_BMP | FILE_XPM | FILE_GIF)) {
            bitmap = LoadGraphicBitmap(path, kind);
        } else if (kind & FILE_GREY_IMAGE) {
            bitmap = ImageBitmap(path);
        } else if (kind & FILE_2D) {
            if (!DataBitmap(parent, path, kind, shared, &bitmap)) {
                for (wxBitmap* made : bitmaps)
                    delete made;
                bitmaps.clear();
                return bitmaps;
            }
        }
        bitmap = Checked(bitmap);
        if (!bitmap)
            continue;
        bitmaps.push_back(bitmap);
        // Names and pictures stay in step: the name moves up to its picture.
        if (kept != i)
            names[kept] = names[i];
        ++kept;
    }
    // The names of the files dropped end the list.
    for (int i = kept; i < n; ++i)
        names[i] = static_cast<char*>(nullptr);
    *count = kept;
    return bitmaps;
}

void FlipWindow::RecomputeMaxima()
{
    // The largest width and height over all pictures; an empty list gives 0 and 0.
    maxWidth = maxHeight = 0;
    for (const FlipPicture& picture : pictures) {
        maxWidth = std::max(maxWidth, picture.bitmap->GetWidth());
        maxHeight = std::max(maxHeight, picture.bitmap->GetHeight());
    }
}

void FlipWindow::Layout()
{
    // An empty show gets a 200 by 200 area to scroll over.
    if (maxWidth == 0)
        maxWidth = 200;
    if (maxHeight == 0)
        maxHeight = 200;
    if (!canvas || !frame)
        return;
    // The sizer is made only once; later layouts reuse it.
    if (!frame->GetSizer()) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
    }
    // The tabbed parent sizes its children itself: the canvas scrolls over
    // the largest picture.
    canvas->SetVirtualSize(maxWidth + 2, maxHeight + 2);
    frame->Layout();
}

const FlipPicture* FlipWindow::CurrentPicture() const
{
    // Null for an empty show or an index out of range.
    if (current < 0 || current >= pictureCount)
        return nullptr;
    return &pictures[size_t(current)];
}

void FlipWindow::StepBy(int step)
{
    // An empty show keeps current at 0.
    if (pictureCount <= 0) {
        current = 0;
        return;
    }
    // Steps are +1 or -1: one wrap at most, so no overflow of current.
    current += step;
    if (current >= pictureCount)
        current = 0;
    else if (current < 0)
        current = pictureCount - 1;
}

void FlipWindow::AddPicture(wxBitmap* bitmap, const char* name)
{
    if (!bitmap)
        return;
    FlipPicture picture;
    picture.bitmap = bitmap;
    picture.name = name ? name : "";
    // The insertion point is current clamped to 0 through pictureCount, so the new picture goes
    // before the current one and becomes the one shown: with current 1 of 3 it lands at index 1.
    size_t at = size_t(std::min(std::max(current, 0), pictureCount));
    try {
        pictures.insert(pictures.begin() + long(at), picture);
    } catch (const std::bad_alloc&) {
        delete bitmap;
        return;
    }
    pictureCount = int(pictures.size());
    if (current >= pictureCount)
        current = 0;
    RecomputeMaxima();
    Layout();
    // A click on a picture window adds one picture and ends the collecting;
    // a picture from the clipboard or a file leaves collecting as it was.
    if (theCollectingSlideShow == this && frame)
        frame->OnMenuCommand(M_SLIDE_ADD_PICTURE);
    if (frame)
        frame->OnActivate(true);
    if (canvas)
        canvas->Repaint();
}

void FlipWindow::AddFiles(bool byNumber)
{
    std::string title(DisplayedTitle().utf8_str());
    NewString* list = nullptr;
    int n = 0;
    if (byNumber) {
        char* answer = ThisGetTextFromUser(frame,
                                           "Please Enter the Number n of Files\n"
                                           "to Add to Slide Show  (1 <= n <= 25 )",
                                           title.c_str(), TheFileCountText().data, 3);
        if (!answer)
            return;
        int typed = 0;
        // Only whole numbers from 1 to 25 are taken, since the files dialog asks for at most
        // MAX_COUNTED_FILES rows.
        if (!ReadTypedInt(answer, &typed) || typed < 1 || typed > MAX_COUNTED_FILES) {
            ThisMessageBox(frame, "Invalid Number of Files Entered!", title.c_str(), MSG_ERROR);
            return;
        }
        // Remembered only once valid, so the next question offers the last accepted count.
        TheFileCountText() = StrDupReserve(answer, 0);
        // Static, so each time the dialog opens with the names chosen in the previous call.
        static NewString chosen[MAX_COUNTED_FILES];
        if (!AskSelectFiles(frame, typed, chosen, ADD_TYPE_MASK, nullptr))
            return;
        n = typed;
        // One slot more than the rows, so the list always ends with an empty name.
        list = new (std::nothrow) NewString[size_t(n) + 1];
        if (!list)
            return;
        // Rows left empty in the dialog are no files.
        int k = 0;
        for (int i = 0; i < n; ++i)
            if (!IsEndOfList(chosen[i]))
                list[k++] = StrDupReserve(chosen[i].data, 0);
        n = k;
    } else {
        char* chosen = ThisFileSelectMulti(frame, "Choose Files to Add to Slide Show",
                                           lastFolder.data, FileSelectorFilterAll(),
                                           FD_OPEN | FD_MULTIPLE, nullptr, nullptr);
        if (!chosen)
            return;
        // lastFolder is the chooser's starting folder and is handed to SplitFileSelection together
        // with the answer.
        tEntry<NewString>& files = SplitFileSelection(chosen, &lastFolder);
        list = new (std::nothrow) NewString[size_t(files.Count()) + 1];
        if (!list)
            return;
        for (int i = 0; i < files.Count(); ++i)
            if (!IsEndOfList(files.At(i)))
                list[n++] = StrDupReserve(files.At(i).data, 0);
    }
    {
        wxBusyCursor busy;
        int count = 0;
        // LoadBitmaps compacts the list in place, so list[i] names bitmaps[i] for every i below
        // count.
        std::vector<wxBitmap*> bitmaps = LoadBitmaps(frame, list, &count);
        // Each insertion goes before the one made just before it, so the
        // pictures stand in file order at the current position.
        for (int i = count; i-- > 0;)
            AddPicture(bitmaps[size_t(i)], list[i].data);
    }
    delete[] list;
    if (frame)
        frame->OnActivate(true);
}

void FlipWindow::RemovePicture()
{
    if (pictureCount <= 0)
        return;
    // The current picture is removed, with the index clamped into the list.
    size_t at = size_t(std::min(std::max(current, 0), pictureCount - 1));
    delete pictures[at].bitmap;
    pictures.erase(pictures.begin() + long(at));
    pictureCount = int(pictures.size());
    // Removing the last picture moves the show to the first: with 3 pictures and current 2,
    // current becomes 0.
    if (current >= pictureCount)
        current = 0;
    RecomputeMaxima();
    Layout();
    if (canvas)
        canvas->Repaint();
    if (frame)
        frame->OnActivate(true);
}

void FlipWindow::ClearAll()
{
    for (FlipPicture& picture : pictures)
        delete picture.bitmap;
    pictures.clear();
    // All indices and sizes go back to 0; Layout then gives the 200 by 200 empty area.
    pictureCount = current = maxWidth = maxHeight = 0;
    if (canvas)
        canvas->Repaint();
    Layout();
    if (frame)
        frame->OnActivate(true);
}

void FlipWindow::StartTimer()
{
    // Starting a running timer restarts it, which is how SetInterval applies a new interval.
    timer.Start(interval, wxTIMER_CONTINUOUS);
    timer.running = true;
}

void FlipWindow::StopTimer()
{
    timer.Stop();
    timer.running = false;
}

void FlipWindow::SetInterval(int ms)
{
    // A value of zero or less keeps the old interval, though a running timer is still restarted.
    if (ms > 0)
        interval = ms;
    if (timer.running)
        StartTimer();
}

// ---- FlipFrame ----------------------------------------------------------------

FlipFrame::FlipFrame(FlipWindow* window)
    : ChildFrame(window, wxDEFAULT_FRAME_STYLE, -1, -1, 40, 30, "")
{
    // A tab takes the size of the main frame's client area, but only once
    // the toolkit lays it out: until then the canvas and its scroll bars
    // would have to fit the small starting size, where a scroll bar has no
    // room for its arrows.
    if (MainFrame* top = TopMainFrame())
        if (wxWindow* client = top->GetClientWindow())
            SetSize(client->GetClientSize());
}

void FlipFrame::OnActivate(bool active)
{
    ChildFrame::OnActivate(active);
    FlipWindow* show = Slides();
    if (!active || !show)
        return;
    if (menuBar) {
        // The View menu is disabled as a whole, then the slide menu and Refresh are enabled again.
        menuBar->DisableItems(M_VIEW);
        menuBar->EnableItems(M_SLIDE_SHOW);
        menuBar->EnableItems(M_VIEW_REFRESH);
    }
    // An empty show stops its timer and disables every command that needs a picture.
    if (show->pictureCount == 0) {
        show->timer.step = 0;
        show->StopTimer();
        if (menuBar)
            for (int id : {M_SLIDE_REMOVE_PICTURE, M_SLIDE_CLEAR, M_SLIDE_FORWARD,
                           M_SLIDE_BACKWARD, M_SLIDE_STOP, M_VIEW_REFRESH})
                menuBar->DisableItems(id);
    } else if (menuBar) {
        // The command already in effect is disabled: Stop when nothing runs, Forward while running
        // forwards, Backward while running backwards.
        if (!show->timer.running)
            menuBar->DisableItems(M_SLIDE_STOP);
        else if (show->timer.step > 0)
            menuBar->DisableItems(M_SLIDE_FORWARD);
        else if (show->timer.step < 0)
            menuBar->DisableItems(M_SLIDE_BACKWARD);
    }
    if (menuBar) {
        // The check mark shows whether this show is the one that collects clicked pictures.
        menuBar->Check(M_SLIDE_ADD_PICTURE, theCollectingSlideShow == show);
        menuBar->EnableItems(M_EDIT_COPY);
        menuBar->EnableItems(M_EDIT_PASTE);
    }
    if (show->canvas)
        show->canvas->Repaint();
}

bool FlipFrame::HandlesCommand(int id) const
{
    switch (id) {
    case M_EDIT_COPY:
    case M_EDIT_PASTE:
    case M_VIEW_REFRESH:
    case M_SLIDE_ADD_PICTURE:
    case M_BUTTON_ADD:
    case M_SLIDE_ADD_FILES:
    case M_SLIDE_ADD_N_FILES:
    case M_SLIDE_REMOVE_PICTURE:
    case M_BUTTON_REMOVE:
    case M_SLIDE_CLEAR:
    case M_SLIDE_FORWARD:
    case M_SLIDE_BACKWARD:
    case M_SLIDE_STOP:
    case M_SLIDE_INTERVAL:
        return true;
    default:
        return ChildFrame::HandlesCommand(id);
    }
}

void FlipFrame::OnMenuCommand(int id)
{
    FlipWindow* show = Slides();
    if (!show)
        return;
    switch (id) {
    case M_EDIT_COPY:
        Copy();
        break;
    case M_EDIT_PASTE:
        Paste();
        break;
    case M_VIEW_REFRESH:
        if (show->canvas)
            show->canvas->Repaint();
        break;
    case M_SLIDE_ADD_PICTURE:
    case M_BUTTON_ADD:
        ToggleCollecting();
        break;
    case M_SLIDE_ADD_FILES:
        show->AddFiles(false);
        break;
    case M_SLIDE_ADD_N_FILES:
        show->AddFiles(true);
        break;
    case M_SLIDE_REMOVE_PICTURE:
    case M_BUTTON_REMOVE:
        show->RemovePicture();
        break;
    case M_SLIDE_CLEAR:
        show->ClearAll();
        break;
    case M_SLIDE_FORWARD:
        Start(+1);
        break;
    case M_SLIDE_BACKWARD:
        Start(-1);
        break;
    case M_SLIDE_STOP:
        show->timer.step = 0;
        show->StopTimer();
        OnActivate(true);
        break;
    case M_SLIDE_INTERVAL:
        AskInterval();
        break;
    default:
        ChildFrame::OnMenuCommand(id);
    }
}

void FlipFrame::Copy()
{
    const FlipPicture* picture = Slides()->CurrentPicture();
    if (!picture)
        return;
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, which holds its own copy of the
        // bitmap.
        wxTheClipboard->SetData(new wxBitmapDataObject(*picture->bitmap));
        wxTheClipboard->Close();
    }
}

void FlipFrame::Paste()
{
    if (!wxTheClipboard->Open())
        return;
    wxBitmap* bitmap = nullptr;
    if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
        wxBitmapDataObject object;
        // The bitmap is copied because the data object ends with this block; the clipboard is
        // closed before the picture is added.
        if (wxTheClipboard->GetData(object) && object.GetBitmap().IsOk())
            bitmap = Checked(new (std::nothrow) wxBitmap(object.GetBitmap()));
    }
    wxTheClipboard->Close();
    if (bitmap)
        Slides()->AddPicture(bitmap, "Taken From Clipboard");
}

void FlipFrame::ToggleCollecting()
{
    FlipWindow* show = Slides();
    // Pressing it on this show turns collecting off; on any other show it makes this one the
    // collector, replacing the previous one.
    theCollectingSlideShow = theCollectingSlideShow == show ? nullptr : show;
    ShowWaiting(*this, M_SLIDE_ADD_PICTURE, theCollectingSlideShow == show,
                "Click on Picture to Add to Slide Show");
}

void FlipFrame::Start(int step)
{
    FlipWindow* show = Slides();
    show->timer.step = step;
    show->StartTimer();
    OnActivate(true);
}

void FlipFrame::AskInterval()
{
    FlipWindow* show = Slides();
    std::string title(show->DisplayedTitle().utf8_str());
    char proposal[16];
    snprintf(proposal, sizeof proposal, "%d", show->interval);
    char* answer =
        ThisGetTextFromUser(this, "Please Enter a New Timer Intervall for Sliding (in Milliseconds)",
                            title.c_str(), proposal, 3);
    if (!answer || !IsNumberAnswer(this, answer, title.c_str()))
        return;
    // Read wider than int: a typed value beyond the int range, and INT_MIN,
    // whose magnitude no int holds, leave the interval as it was.
    long long typed = strtoll(answer, nullptr, 10);
    if (typed <= INT_MIN || typed > INT_MAX)
        return;
    show->SetInterval(std::abs(int(typed)));
}

// ---- FlipCanvas ---------------------------------------------------------------

FlipCanvas::FlipCanvas(FlipFrame* frame, FlipWindow* window)
    : wxScrolledCanvas(frame, wxID_ANY), window(window)
{
    SetBackgroundColour(*wxWHITE);
    // One scroll unit per pixel, matching the virtual size set in Layout.
    SetScrollRate(1, 1);
    Bind(wxEVT_PAINT, &FlipCanvas::OnPaintEvent, this);
    Bind(wxEVT_CHAR, &FlipCanvas::OnCharEvent, this);
    Bind(wxEVT_LEFT_DOWN, &FlipCanvas::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_DOWN, &FlipCanvas::OnMouseEvent, this);
    Bind(wxEVT_MOTION, &FlipCanvas::OnMouseEvent, this);
}

void FlipCanvas::OnMouseEvent(wxMouseEvent& event)
{
    OnEvent(event);
    // Passed on so the toolkit's own handling of the mouse still happens.
    event.Skip();
}

void FlipCanvas::OnEvent(wxMouseEvent& event)
{
    // While the timer runs, clicks don't step and the position isn't shown.
    if (!window || window->timer.running)
        return;
    if (event.LeftDown() || event.RightDown()) {
        // The left button steps forward, the right button back.
        window->StepBy(event.LeftDown() ? +1 : -1);
        Repaint();
    }
    if (!window->frame || theApp().theActiveFrame != window->frame)
        return;
    // Converted to picture coordinates, so the position shown does not depend on scrolling.
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    char text[64];
    snprintf(text, sizeof text, "(%d,%d)", p.x, p.y);
    window->SetStatusText(text, 3);
    ShowStatus();
}

void FlipCanvas::ShowStatus()
{
    if (!window || !window->frame || theApp().theActiveFrame != window->frame)
        return;
    char text[900];
    const FlipPicture* picture = window->CurrentPicture();
    if (!picture) {
        window->SetStatusText("  0: 0    No Pictures Available For Slide Show", 1);
        snprintf(text, sizeof text, "%dms", window->interval);
        window->SetStatusText(text, 2);
        return;
    }
    // Shows the 1-based position and the count, for example "  2:  5    name"; %.790s keeps the
    // line inside the 900-byte buffer.
    snprintf(text, sizeof text, "%3d:%3d    %.790s", window->current + 1, window->pictureCount,
             picture->name.c_str());
    window->SetStatusText(text, 1);
    snprintf(text, sizeof text, "%dx%d  %dms", picture->bitmap->GetWidth(),
             picture->bitmap->GetHeight(), window->interval);
    window->SetStatusText(text, 2);
}

void FlipCanvas::Repaint()
{
    // The background is erased, so a smaller picture leaves no trace of a larger one drawn before
    // it.
    Refresh(true);
    ShowStatus();
}

void FlipCanvas::OnPaintEvent(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The scroll offset moves the origin, so drawing at 0,0 follows the scroll bars.
    DoPrepareDC(dc);
    if (!window)
        return;
    if (const FlipPicture* picture = window->CurrentPicture())
        dc.DrawBitmap(*picture->bitmap, 0, 0);
}

void FlipCanvas::OnCharEvent(wxKeyEvent& event)
{
    int key = event.GetKeyCode();
    // R or r refreshes through the frame's menu command, just as View > Refresh does.
    if ((key == 'r' || key == 'R') && window && window->frame)
        window->frame->OnMenuCommand(M_VIEW_REFRESH);
    event.Skip();
}
