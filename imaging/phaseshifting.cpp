// Phase shifting from image files: the main frame's Phase-Shift commands
// load a stack of interferograms named in the phase-shifting dialogs,
// evaluate it with the plain or the speckle techniques and show the
// wrapped phase in a new window.
#include "imaging/phaseshifting.h"

#include "imaging/databitmap.h"

#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"

#include "data/arrays.h"
#include "base/floatingpoint.h"
#include "base/progress.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "data/palette.h"
#include "fieldkernels/speckle.h"

#include <wx/utils.h>

#include <cmath>
#include <string>

namespace {

const char kCaption[] = "Phase-Shift";
const char kObjectFrame[] = "Object Frame";
enum { MAX_FRAMES = 8 };

// The frames of each command and the labels of their rows.
struct FrameLabels {
    int id;
    int count;
    const char* labels[MAX_FRAMES];
};

const FrameLabels kFrameLabels[] = {
    {8100, 3, {" 45°", "135°", "225°"}},
    {8200, 3, {"-120°", "   0°", " 120°"}},
    {8300, 4, {"  0°", " 90°", "180°", "270°"}},
    {8400, 5, {"-180°", " -90°", "   0°", "  90°", " 180°"}},
    {8500, 7, {"-180°", "-120°", " -60°", "   0°", "  60°", " 120°", " 180°"}},
    {8600, 4, {"Image1 (phi-3a/2)", "Image2 (phi-a/2) ", "Image3 (phi+a/2) ", "Image4 (phi+3a/2)"}},
    {8700, 6, {"-150°", " -90°", " -30°", "  30°", "  90°", " 150°"}},
    {M_SPECKLE_SUBTRACTION, 5, {"  0°", " 90°", "180°", "270°", kObjectFrame}},
    {M_SPECKLE_FOUR_PLUS_ONE, 5, {"Ref.   0°", "Ref.  90°", "Ref. 180°", "Ref. 270°", kObjectFrame}},
};

const FrameLabels* LabelsOf(int id)
{
    for (const FrameLabels& entry : kFrameLabels)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The smoothing of the frames that the two filtering speckle techniques
// apply: the kernel and its convolution parameters.
struct Smoothing {
    FilterKernel kernel;
    int offset = 0;
    bool absolute = false;
    int repeat = 1;
    int iterations = 1;
};

// The filter options of 8800 and 8810, and for 8800 the plain technique
// whose code replaces *code.  False after a Cancel.
bool AskSmoothing(MainFrame* frame, int id, int* code, Smoothing& smoothing)
{
    const PhaseShiftDialogHooks& dialogs = ThePhaseShiftDialogs();
    int mode = id, repeats = 1, width = 0, height = 0, filterMode = 0;
    if (!dialogs.filterOptions || !dialogs.filterOptions(frame, 0, &mode, &repeats, &width, &height,
                                                         &filterMode, &smoothing.iterations,
                                                         nullptr))
        return false;
    if (id == M_SPECKLE_PHASE_OF_DIFFERENCE) {
        if (mode < 0 || mode >= thePhaseShiftCodes.count)
            return false;
        *code = thePhaseShiftCodes.codes[mode];
    }
    if (filterMode == 1) {
        // The kernel dialog's repeat count serves the user kernel; its
        // offset is added to grey values, which are whole numbers.
        double offset = 0.0;
        char absolute = 0;
        if (!dialogs.kernel ||
            !dialogs.kernel(frame, &smoothing.kernel, &smoothing.repeat, &offset, &absolute))
            return false;
        smoothing.offset = int(std::lround(offset));
        smoothing.absolute = absolute != 0;
        return true;
    }
    // The neighbourhood mean.
    smoothing.kernel.Create(unsigned(width), unsigned(height));
    smoothing.kernel.Fill(1.0);
    smoothing.kernel.SetFactor(1.0, double(width) * height);
    smoothing.repeat = repeats;
    return true;
}

bool Refuse(MainFrame* frame, const char* text)
{
    ThisMessageBox(frame, text, kCaption, MSG_ERROR);
    return false;
}

// The frames named, each of the size of the next.  False after the box.
bool LoadFrames(MainFrame* frame, NewString* names, int count, ByteField* frames)
{
    for (int i = 0; i < count; ++i) {
        NewString copy;
        copy = StrDupReserve(names[i].data ? names[i].data : "", 0);
        char* name = copy.data;
        // An empty name would make the loader ask for a file.
        if (name && *name)
            frames[i].Load(name, nullptr);
        if (frames[i].IsEmpty())
            return Refuse(frame, "Error Reading Images into Memory");
    }
    for (int i = 0; i + 1 < count; ++i)
        if (frames[i].width != frames[i + 1].width || frames[i].height != frames[i + 1].height)
            return Refuse(frame, "The Selected Images don't have the Same Size");
    return true;
}

} // namespace

void PhaseShiftFromFiles(MainFrame* frame, int id)
{
    const bool speckle = id >= M_SPECKLE_PHASE_OF_DIFFERENCE;
    const bool filtering = id == M_SPECKLE_PHASE_OF_DIFFERENCE || id == M_SPECKLE_SUBTRACTION;
    int code = id;
    Smoothing smoothing;
    if (filtering && !AskSmoothing(frame, id, &code, smoothing))
        return;

    const char* labels[MAX_FRAMES];
    const FrameLabels* known = LabelsOf(id == M_SPECKLE_PHASE_OF_DIFFERENCE ? code : id);
    if (!known)
        return;
    int rows = known->count;
    for (int i = 0; i < rows; ++i)
        labels[i] = known->labels[i];
    if (id == M_SPECKLE_PHASE_OF_DIFFERENCE) {
        if (rows >= MAX_FRAMES)
            return;
        labels[rows++] = kObjectFrame;
    }

    const PhaseShiftDialogHooks& dialogs = ThePhaseShiftDialogs();
    NewString names[MAX_FRAMES];
    const char* maskName = nullptr;
    // Switches on: the mask file and both thresholds may be used.
    int applyMask = 1, minRange = 0;
    double fill = theInvalidValue, minVisibility = 0.0;
    int subtraction = 0, width = 0, height = 0, minValid = 0, poolMode = 0;
    if (!dialogs.speckle ||
        !dialogs.speckle(frame, rows, labels, names, &maskName, &applyMask, &fill, &minVisibility,
                         &minRange, speckle ? id : 0, &subtraction, &width, &height, &minValid,
                         &poolMode))
        return;
    // The object frame takes part only when it is subtracted first.
    const int count = filtering && !subtraction ? rows - 1 : rows;
    const bool subtract = filtering && subtraction;
    NewString maskFile;
    maskFile = StrDupReserve(maskName ? maskName : "", 0);

    wxBusyCursor busy;
    ByteField frames[MAX_FRAMES];
    if (!LoadFrames(frame, names, count, frames))
        return;
    const long long bits = (long long)frames[0].width * frames[0].height;
    ByteArray mask;
    if (applyMask) {
        char* name = maskFile.data;
        if (name && *name)
            mask.Load(name, nullptr);
    } else {
        mask.Create(int((bits + 7) / 8), true);
    }
    if (mask.IsEmpty() || mask.length < (bits + 7) / 8) {
        Refuse(frame, "The Mask File is too Small");
        return;
    }
    // What the kernels would refuse is said before any of them runs.
    std::string refusal;
    if (filtering)
        refusal = SmoothingRefusal(code, smoothing.kernel, smoothing.iterations, frames[0].width,
                                   frames[0].height);
    else if (id == M_SPECKLE_FOUR_PLUS_ONE)
        refusal = NeighbourhoodRefusal(width, height, frames[0].width, frames[0].height);
    if (!refusal.empty()) {
        Refuse(frame, refusal.c_str());
        return;
    }

    DoubleField phase;
    bool aborted = false;
    if (speckle) {
        ProgressFrame* progress = nullptr;
        Progress(&progress, "Speckle Phase Shifting", PROGRESS_CHECK, 0, 0);
        if (id == M_SPECKLE_PHASE_OF_DIFFERENCE)
            phase = SpecklePhaseOfDifference(
                frames, subtract, false, code, mask, applyMask != 0, fill, minVisibility,
                minRange, smoothing.kernel, smoothing.offset, smoothing.absolute, smoothing.repeat,
                0, smoothing.iterations, &progress);
        else if (id == M_SPECKLE_SUBTRACTION)
            phase = SpecklePhaseFourFrame(frames, subtract, false, mask, applyMask != 0, fill,
                                          minVisibility, minRange, smoothing.kernel,
                                          smoothing.offset, smoothing.absolute, smoothing.repeat,
                                          0, smoothing.iterations, &progress);
        else
            phase = SpecklePhaseFourPlusOne(frames, mask, applyMask != 0, fill, minVisibility,
                                            minRange, width, height, minValid, &progress);
        // A kernel that refused its input leaves the window up.
        if (progress)
            Progress(&progress, "", PROGRESS_FINISH, 100, 0);
        aborted = ProgressAborted();
    } else {
        phase = PhaseShiftFrames(id, frames, mask, applyMask != 0, fill, minVisibility, minRange);
    }
    if (aborted)
        return;
    if (phase.IsEmpty()) {
        Refuse(frame, "No Phase could be Calculated from the Images");
        return;
    }

    ByteField display(phase.ToByteField(-M_PI, M_PI));
    if (display.IsEmpty() || !display.SetMasked(mask, 255))
        return;
    DataBitmapWindow* window = new (std::nothrow)
        DataBitmapWindow(phase, display, nullptr, theBuiltinPalettes(PALETTE_GREY));
    if (!window)
        return;
    if (!window->IsOk()) {
        DiscardWindow(window);
        return;
    }
    window->saved = 0;
    window->named = 0;
    window->SetName(names[subtract ? count - 1 : 0].data, true);
    window->Show(true);
}

void RegisterPhaseShifting()
{
    RegisterRole<MainCommandRequest>(Role::PhaseShiftFromFiles,
                                     [](MainCommandRequest& request) -> ChildWindow* {
                                         PhaseShiftFromFiles(request.frame, request.id);
                                         return nullptr;
                                     });
}
