// The command handler of the image and 2D-data window: dispatch by id to
// the families, the opening of a command, the Detach rule and the common
// end that places the result.
#include "imaging/command.h"

#include "app/menus.h"
#include "base/paths.h"
#include "base/progress.h"
#include "base/shell.h"
#include "imaging/hookswindow.h"
#include "imaging/zoomwindow.h"

CommandState::CommandState(DataBitmapFrame& f, int command)
    : frame(f), window(*f.Window()), id(command), displayType(window.displayType),
      imageNewWindow(IsImageNewWindow()), dataNewWindow(IsDataNewWindow())
{
    Palette::Copy(palette, window.palette);
}

CommandState::~CommandState()
{
    // A field moved out of the window that no road put back (a cancel
    // after the Detach, a display that could not be made) goes home.
    if (dataDetached && !window.data.IsOk() && data.IsOk())
        window.data = data;
    if (imageDetached && !window.image.IsOk() && image.IsOk())
        window.image = image;
}

void CommandState::ShowBusy()
{
    if (!busy)
        busy.reset(new wxBusyCursor(wxHOURGLASS_CURSOR));
}

unsigned WindowKindBits(const DataBitmapWindow& window)
{
    switch (window.Kind()) {
    case DBW_IMAGE:
        return WK_IMAGE;
    case DBW_PICTURE:
        return WK_PICTURE;
    case DBW_STEP_FUNCTION:
        return WK_STEP_FUNCTION;
    case DBW_DATA:
        switch (window.data.kind) {
        case KIND_FREQUENCY:
            return WK_FREQUENCY;
        case KIND_PHASE_MOD_2PI:
            return WK_MOD_2PI;
        case KIND_PHASE:
            return WK_PHASE;
        default:
            return WK_OTHER_DATA;
        }
    default:
        return 0;
    }
}

const CommandFamily* FindCommandFamily(int id)
{
    for (const CommandFamily* family = CommandFamilies(); family->run; ++family)
        for (const IdRange* range = family->ids; range->first; ++range)
            if (id >= range->first && id <= range->last)
                return family;
    return nullptr;
}

bool OpenCommand(CommandState& state, unsigned kinds, bool askArea)
{
    if (!(WindowKindBits(state.window) & kinds))
        return false;
    if (askArea) {
        if (!state.window.AskOperationMode(&state.x0, &state.y0, &state.x1, &state.y1))
            return false;
        state.areaWidth = abs(state.x1 - state.x0) + 1;
        state.areaHeight = abs(state.y1 - state.y0) + 1;
    }
    return true;
}

LongCalculation::LongCalculation(CommandState& s, const char* title, const char* line1,
                                 const char* line2, const char* line3)
    : state(s)
{
    state.ShowBusy();
    state.frame.SetEnabled(false);
    const char* lines[3] = {line1 ? line1 : "", line2 ? line2 : "", line3 ? line3 : ""};
    int count = line3 ? 3 : line2 ? 2 : line1 ? 1 : 0;
    Progress(&state.progress, title, PROGRESS_CHECK, 0, count, lines[0], lines[1], lines[2]);
}

LongCalculation::~LongCalculation()
{
    // The operation closes its progress window when it ends; one that
    // returned early leaves it open, and it goes here.
    if (state.progress)
        Progress(&state.progress, "", PROGRESS_FINISH, 100, 0);
    state.frame.SetEnabled(true);
}

bool LongCalculation::Aborted()
{
    if (ProgressAborted()) {
        state.ok = false;
        state.aborted = true;
    }
    return state.aborted;
}

DoubleField& DetachData(CommandState& state)
{
    state.dataDetached = !state.dataNewWindow;
    state.data = state.window.data.Detach(state.dataNewWindow);
    return state.data;
}

ByteField& DetachImage(CommandState& state)
{
    state.imageDetached = !state.imageNewWindow;
    state.image = state.window.image.Detach(state.imageNewWindow);
    return state.image;
}

namespace {

// Naming rule 2: after the source, the suffix and ".bin" joined to the
// name without its extension when the command gave a suffix; the true flag
// replaces the extension by the default one of the new window's kind.
void NameAfterSource(DataBitmapWindow& made, const CommandState& state)
{
    const char* source = state.window.fileName.data;
    NewString name;
    if (state.suffix) {
        NewString bare;
        bare = RemoveExtension(source);
        name = StrCat3(bare.data, state.suffix, ".bin");
    } else {
        name = StrDupReserve(source, 0);
    }
    made.SetName(name.data, true);
}

// Naming rule 3: "Noname%u" with the new kind's extension in the source's
// folder.
void NameInSourceFolder(DataBitmapWindow& made, const CommandState& state)
{
    NewString folder;
    folder = GetDirectory(state.window.fileName.data);
    made.SetName(folder.data, false);
}

void CopyDisplayRange(DataBitmapWindow& made, const DataBitmapWindow& source)
{
    made.displayMin = source.displayMin;
    made.displayMax = source.displayMax;
}

// A made window whose construction failed goes at once.
DataBitmapWindow* Made(DataBitmapWindow* made)
{
    if (made && !made->IsOk()) {
        delete made;
        return nullptr;
    }
    return made;
}

// The value formats of the source follow the result.
void TakeDataFormat(CommandState& state)
{
    if (state.window.data.IsOk())
        state.data.SetFormat(state.window.data.GetFormat());
}

void TakeImageFormat(CommandState& state)
{
    if (state.window.image.IsOk())
        state.image.SetFormat(state.window.image.GetFormat());
}

// Puts the mask into a display image of the window's size: the working
// mask when there is one, else the window's own.
void PutMask(CommandState& state, ByteField& display, ByteArray& windowMask)
{
    ByteArray& mask = state.mask.IsOk() ? state.mask : windowMask;
    if (mask.IsOk())
        display.SetMasked(mask, GREY_MARK);
}

// The result goes into the window (cases 8 and 9): display, palette,
// bitmap, the unsaved mark and the menus of the kind it may have now.
void IntoWindow(CommandState& state, ByteField& display)
{
    DataBitmapWindow& w = state.window;
    w.displayBytes = display;
    Palette::Copy(w.palette, state.palette);
    w.RecreateBitmap(state.resize);
    w.saved = 0;
    state.frame.OnActivate(true);
}

// Step 2: the first case that holds places the result; the new window, if
// one is made.
DataBitmapWindow* PlaceResult(CommandState& state)
{
    DataBitmapWindow& w = state.window;
    if (state.aborted)
        return nullptr;
    bool hasData = state.data.IsOk(), hasImage = state.image.IsOk();
    bool hasDisplay = state.display.IsOk(), hasName = state.name.data != nullptr;
    DataBitmapWindow* made = nullptr;

    if (state.ok && hasData && (hasDisplay || hasImage)) {
        // Cases 1 to 4: a new 2D-data window over the display result, or
        // over the image result with the source's display range.
        TakeDataFormat(state);
        ByteField& display = hasDisplay ? state.display : state.image;
        made = Made(new (std::nothrow) DataBitmapWindow(
            state.data, display, hasName ? state.name.data : nullptr, state.palette));
        if (made && !hasDisplay)
            CopyDisplayRange(*made, w);
        if (made && !hasName)
            NameAfterSource(*made, state);
        return made;
    }
    if (state.ok && hasImage && hasDisplay) {
        // Cases 5 and 6.
        TakeImageFormat(state);
        made = Made(new (std::nothrow) DataBitmapWindow(
            state.image, state.display, hasName ? state.name.data : nullptr, state.palette));
        if (made && hasName)
            CopyDisplayRange(*made, w);
        if (made && !hasName)
            NameAfterSource(*made, state);
        return made;
    }

    ByteArray windowMask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    if (hasDisplay) {
        // Case 7: only the display changed; the saved flag stays.
        PutMask(state, state.display, windowMask);
        w.displayBytes = state.display;
        w.RecreateBitmap(false);
        state.frame.OnActivate(true);
        return nullptr;
    }
    if (hasImage) {
        // Case 8.
        TakeImageFormat(state);
        ByteField display = state.image.Stretch(int(w.displayMin), int(w.displayMax));
        if (display.IsEmpty())
            return nullptr;
        PutMask(state, display, windowMask);
        if (!state.imageNewWindow) {
            w.image = state.image;
            IntoWindow(state, display);
        } else if (state.ok) {
            made = Made(new (std::nothrow) DataBitmapWindow(state.image, display, nullptr,
                                                            state.palette));
            if (made) {
                NameInSourceFolder(*made, state);
                CopyDisplayRange(*made, w);
            }
        }
        return made;
    }
    if (hasData) {
        // Case 9.
        TakeDataFormat(state);
        ByteField display = state.data.ToImage(state.displayType, w.displayMin, w.displayMax,
                                               w.spectrumOption ? 1 : -1);
        if (display.IsEmpty())
            return nullptr;
        PutMask(state, display, windowMask);
        if (!state.dataNewWindow) {
            w.data = state.data;
            IntoWindow(state, display);
        } else if (state.ok) {
            made = Made(new (std::nothrow) DataBitmapWindow(state.data, display, nullptr,
                                                            state.palette));
            if (made) {
                NameInSourceFolder(*made, state);
                CopyDisplayRange(*made, w);
            }
        }
        return made;
    }
    if (!state.ok)
        ThisMessageBox(nullptr, "An Error Occurred during Calculation", w.fileName.data,
                       MSG_ERROR);
    return nullptr;
}

} // namespace

void CommonEnd(CommandState& state)
{
    DataBitmapWindow& w = state.window;

    if (state.zoom > 0 && w.canvas) {
        state.ShowBusy();
        int x0, y0, x1, y1;
        if (w.canvas->GetRectangleOrAsk(&x0, &y0, &x1, &y1)) {
            ByteField copy = w.displayBytes.CopyRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
            if (copy.Zoom(state.zoom, state.zoom, false) && !copy.IsEmpty())
                state.show = new (std::nothrow) ZoomWindow(&w, copy, x0, y0, state.zoom, w.palette);
        }
    }

    if (DataBitmapWindow* made = PlaceResult(state))
        state.show = made;

    // Settings of the source that a new window carries on.
    if (auto* made = dynamic_cast<DataBitmapWindow*>(state.show)) {
        if (made != &w && made->IsOk()) {
            made->squarePen = w.squarePen;
            made->subScan2D = w.subScan2D;
            made->penWidth = w.penWidth;
            made->spectrumOption = w.spectrumOption;
            made->zeroPhaseX = w.zeroPhaseX;
            made->zeroPhaseY = w.zeroPhaseY;
            made->displayType = state.displayType;
        }
    }

    if (state.show) {
        if (state.show->IsOk()) {
            // A Hooks window takes the source's mouse from now on: the
            // selection goes, and the menus fit a window with Hooks.
            if (auto* hooks = dynamic_cast<HooksWindow*>(state.show)) {
                w.hooksWindow = hooks;
                if (w.canvas)
                    w.canvas->RemoveLines();
                state.frame.OnActivate(true);
            }
            state.show->Show(true);
        } else
            delete state.show;
        state.show = nullptr;
    }
}

bool DataBitmapFrame::HandlesCommand(int id) const
{
    return FindCommandFamily(id) || BitmapFrame::HandlesCommand(id);
}

void DataBitmapFrame::OnMenuCommand(int id)
{
    if (!window)
        return;
    CommandState state(*this, id);
    if (const CommandFamily* family = FindCommandFamily(id))
        family->run(*this, state, id);
    else
        BitmapFrame::OnMenuCommand(id);
    // Close (1300), once answered, deletes the frame and its window at
    // once: nothing of them may be touched after it.
    if (!IsChildFrame(this))
        return;
    CommonEnd(state);
}
