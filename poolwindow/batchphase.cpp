// The phase family of batch commands: phase maps modulo 2 pi from the
// images of a pool by temporal, speckle and spatial phase shifting.  The
// unwrapping commands of the family have their own file.
#include "poolwindow/batchphase.h"

#include "app/inactive.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/arrays.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/filterkernel.h"
#include "dialogs/filterdialogs.h"
#include "dialogs/phasedialogs.h"
#include "dialogs/phaseshiftdialogs.h"
#include "filepool/batchphase.h"

#include <cstdio>
#include <memory>

char thePhaseBatchFormat[SAVING_TEXT_SIZE] = "%.6g";

namespace {

char theTemporalTag[SAVING_TEXT_SIZE] = "PSI";
char theSpeckleTag[SAVING_TEXT_SIZE] = "PSI";
char theSpatialTag[SAVING_TEXT_SIZE] = "SPS";

// Only images pass: 2D data, 1D data and projection sets are refused.
const int kImagesOnly = FILE_2D | FILE_1D | FILE_PROJECTION_SET;
const char kPoolFileRow[] = "Images taken from Filepool";

const poolFile& Entry(const BatchRun& run, int i)
{
    return run.pool->pool.entries.At(i);
}

bool SameSizeEntries(const BatchRun& run, int i, int j)
{
    return Entry(run, i).width == Entry(run, j).width &&
           Entry(run, i).height == Entry(run, j).height;
}

// The refused-type check; an empty pool has nothing to refuse and no
// presence check follows (the count check says what is missing).
bool CheckImages(BatchRun& run)
{
    return run.pool->Count() == 0 || run.CheckTypes();
}

// Every entry of each group of n must have the size of the next one of
// its group; the box names the first that has not.
bool CheckGroups(BatchRun& run, int n, int groups)
{
    for (int g = 0; g < groups; ++g)
        for (int i = g * n; i + 1 < g * n + n; ++i)
            if (!SameSizeEntries(run, i, i + 1)) {
                const char* name = Entry(run, i + 1).name.data;
                std::string text = std::string("Image \"") + (name ? name : "") +
                                   "\" has Different Size";
                ThisMessageBox(run.frame, text.c_str(), kPhaseShiftCaption, MSG_ERROR);
                return false;
            }
    return true;
}

// Whether the first entries of consecutive groups all agree in size: only
// then can one mask serve every group.
bool GroupsOfOneSize(const BatchRun& run, int n)
{
    int count = run.pool->Count();
    for (int k = 0; k * n < count - n; ++k)
        if (!SameSizeEntries(run, k * n, (k + 1) * n))
            return false;
    return true;
}

bool NotEnoughFiles(BatchRun& run)
{
    ThisMessageBox(run.frame, "Not Enough Files in Filepool for Phase-Shift", kPhaseShiftCaption,
                   MSG_ERROR);
    return false;
}

// What the phase-shift dialog returns for a pool.
struct ShiftDialogAnswer {
    PhaseShiftThresholds thresholds;
    std::string maskName;
    int width = 3, height = 3, minValid = 1, poolMode = 0;
};

bool AskPhaseShift(BatchRun& run, int mode, bool sameSize, ShiftDialogAnswer& answer)
{
    const char* labels[1] = {kPoolFileRow};
    NewString names[1];
    const char* maskName = nullptr;
    int applyMask = sameSize ? 1 : 0, minRange = 0, subtraction = 0;
    double fill = theInvalidValue, minVisibility = 0.0;
    if (!SpecklePhaseShiftDialog(run.frame, 1, labels, names, &maskName, &applyMask, &fill,
                                 &minVisibility, &minRange, mode, &subtraction, &answer.width,
                                 &answer.height, &answer.minValid, &answer.poolMode))
        return false;
    answer.maskName = maskName ? maskName : "";
    answer.thresholds.applyMask = sameSize && applyMask != 0;
    answer.thresholds.fill = fill;
    answer.thresholds.minVisibility = minVisibility;
    answer.thresholds.minRange = minRange;
    return true;
}

// The mask of a run: read from the chosen file, or clear, for the first
// entry's size; a mask too short for it gives its box.
bool MakeRunMask(BatchRun& run, const ShiftDialogAnswer& answer, ByteArray& mask)
{
    const poolFile& first = Entry(run, 0);
    size_t needed = (size_t(first.width) * size_t(first.height) + 7) / 8;
    if (answer.thresholds.applyMask) {
        NewString name;
        name = StrDupReserve(answer.maskName.c_str(), 0);
        char* path = name.data;
        if (path && *path)
            mask.Load(path, nullptr);
    } else {
        mask.Create(int(needed), true);
    }
    if (mask.IsEmpty() || size_t(mask.length) < needed) {
        ThisMessageBox(run.frame, "The Selected Mask File is too Small", kPhaseShiftCaption,
                       MSG_ERROR);
        return false;
    }
    return true;
}

// An item for the output named after entry `named`, reading inputs, with
// the mask file beside the output.
bool AddItem(BatchRun& run, int named, const std::vector<int>& inputs)
{
    BatchItem item;
    item.entry = named;
    item.inputType = Entry(run, named).type;
    for (int i : inputs) {
        NewString path;
        path = run.pool->pool.AbsolutePath(i);
        if (!path.data)
            return false;
        item.inputs.push_back(path.data);
    }
    BatchTarget phase;
    if (!run.NameOutput(named, KIND_PHASE_MOD_2PI, "", &phase))
        return false;
    NewString mask;
    mask = ReplaceExtension(phase.path.c_str(), ".msk");
    if (!mask.data)
        return false;
    item.outputs.push_back(phase);
    item.outputs.push_back({mask.data, 0});
    run.plan.items.push_back(std::move(item));
    return true;
}

// Where an item stands in the run: the progress after it is
// (100 done + 100) / total percent.
struct StepPosition {
    int done;
    int total;
};

// The loop of the phase-shifting commands: the progress line and the
// protocol name each item's output; a frame that does not read shows its
// box and ends the run as an abort does.  Ends with the common end.
void RunSteps(BatchRun& run, const std::vector<StepPosition>& positions)
{
    const std::string& name = run.plan.operationName;
    for (size_t i = 0; i < run.plan.items.size() && i < positions.size(); ++i) {
        const std::string& out = run.plan.items[i].outputs[0].path;
        const StepPosition& at = positions[i];
        if (!run.Step(size_t(at.done), size_t(at.total), WorkingOnLine(out.c_str())))
            break;
        ProtocolPrintf("\n%s: Working on File \"%s\"", name.c_str(), out.c_str());
        BatchOutcome outcome = RunBatchItem(run.plan, i);
        ProtocolPrintf("%s", outcome.protocol.c_str());
        for (const BatchResult& result : outcome.results)
            run.AddResult(result);
        if (!outcome.boxText.empty()) {
            ThisMessageBox(run.frame, outcome.boxText.c_str(), outcome.boxCaption.c_str(),
                           MSG_ERROR);
            break;
        }
    }
    run.End();
}

BatchCommand PhaseShiftCommand(char* tag, const char* resultTitle)
{
    BatchCommand command;
    command.operationName = "\nPhase Shift";
    command.errorName = "Phase Shift";
    command.refused = kImagesOnly;
    // Any entry passes the presence check: the count of images decides.
    command.required = ~0;
    command.optionMask = 20;
    command.tag = tag;
    command.valueFormat = thePhaseBatchFormat;
    command.resultTitle = resultTitle;
    return command;
}

// 8100-8700: a phase map from each group of n consecutive images.
void TemporalPhaseShift(FilePoolFrame* frame, int id)
{
    BatchRun run(frame, PhaseShiftCommand(theTemporalTag, "PSI-M2P"));
    const int n = PhaseShiftFrameCount(id);
    const int count = run.pool->Count();
    const int groups = n > 0 ? count / n : 0;
    if (!CheckImages(run))
        return;
    if (groups == 0) {
        NotEnoughFiles(run);
        return;
    }
    if (!CheckGroups(run, n, groups))
        return;
    bool sameSize = GroupsOfOneSize(run, n);
    if (!run.AskSavingOptions())
        return;
    ShiftDialogAnswer answer;
    if (!AskPhaseShift(run, 0, sameSize, answer))
        return;
    auto mask = std::make_shared<ByteArray>();
    if (!MakeRunMask(run, answer, *mask))
        return;

    std::vector<StepPosition> positions;
    for (int g = 0; g < groups; ++g) {
        std::vector<int> inputs;
        for (int k = 0; k < n; ++k)
            inputs.push_back(g * n + k);
        if (!AddItem(run, g * n, inputs))
            return;
        positions.push_back({g * n, count});
    }
    if (answer.thresholds.applyMask) {
        run.plan.width = Entry(run, 0).width;
        run.plan.height = Entry(run, 0).height;
    }
    run.plan.work = PhaseGroupWork(id, answer.thresholds, mask);
    if (!run.CheckPlan())
        return;
    RunSteps(run, positions);
}

// The smoothing options of 8800 and 8810: false after a Cancel.
bool AskSmoothing(BatchRun& run, int id, SpeckleSettings& s, FilterKernel& kernel)
{
    int mode = id, repeats = 1, width = 3, height = 3, filterMode = 0, poolMode = 0;
    if (!PhaseFilterOptionsDialog(run.frame, 1, &mode, &repeats, &width, &height, &filterMode,
                                  &s.iterations, &poolMode))
        return false;
    if (id == 8800) {
        if (mode < 0 || mode >= thePhaseShiftCodes.count)
            return false;
        s.code = thePhaseShiftCodes.codes[mode];
        s.frames = PhaseShiftFrameCount(s.code);
    }
    s.poolMode = poolMode;
    if (filterMode == 1) {
        double offset = 0.0;
        char absolute = 0;
        s.repeat = repeats;
        if (!FilterKernelDialog(run.frame, &kernel, &s.repeat, &offset, &absolute))
            return false;
        s.offset = int(offset + 0.5);
        s.absolute = absolute != 0;
        return true;
    }
    // The neighbourhood mean.
    kernel.Create(unsigned(width), unsigned(height));
    kernel.SetFactor(1.0, double(width) * height);
    kernel.Fill(1.0);
    s.repeat = repeats;
    return true;
}

// 8800, 8810, 8820: a phase map per object image against reference
// frames, or per group of subtraction fringe images.
void SpecklePhaseShift(FilePoolFrame* frame, int id)
{
    BatchRun run(frame, PhaseShiftCommand(theSpeckleTag, "PSI-SPECKLE-M2P"));
    SpeckleSettings s;
    s.id = id;
    s.frames = 4;
    FilterKernel kernel;
    if (id != 8820 && !AskSmoothing(run, id, s, kernel))
        return;
    const int n = s.frames;
    const int count = run.pool->Count();
    if (n <= 0)
        return;
    const int steps = s.poolMode == 2 ? count / n : count - n;
    if (!CheckImages(run))
        return;
    if (steps < 1) {
        NotEnoughFiles(run);
        return;
    }
    bool sameSize = true;
    if (s.poolMode == 2) {
        if (!CheckGroups(run, n, steps))
            return;
        sameSize = GroupsOfOneSize(run, n);
    } else {
        for (int i = 1; i < count; ++i)
            if (!SameSizeEntries(run, 0, i)) {
                run.RefuseEntry(i, "Size Does not Match to Other Files in Pool", "Filepool Error: ");
                return;
            }
    }
    if (!run.AskSavingOptions())
        return;
    ShiftDialogAnswer answer;
    if (!AskPhaseShift(run, id, sameSize, answer))
        return;
    if (id == 8820)
        s.poolMode = answer.poolMode == 1 ? 1 : 0;
    s.thresholds = answer.thresholds;
    s.width = answer.width;
    s.height = answer.height;
    s.minValid = answer.minValid;
    s.maskWidth = Entry(run, 0).width;
    s.maskHeight = Entry(run, 0).height;
    ByteArray mask;
    if (!MakeRunMask(run, answer, mask))
        return;

    std::vector<std::string> references;
    std::vector<StepPosition> positions;
    if (s.poolMode != 2) {
        int first = s.poolMode == 0 ? 0 : count - n;
        for (int k = 0; k < n; ++k) {
            NewString path;
            path = run.pool->pool.AbsolutePath(first + k);
            if (!path.data)
                return;
            references.push_back(path.data);
        }
    }
    for (int i = 0; i < steps; ++i) {
        if (s.poolMode == 2) {
            std::vector<int> inputs;
            for (int k = 0; k < n; ++k)
                inputs.push_back(i * n + k);
            if (!AddItem(run, i * n, inputs))
                return;
            positions.push_back({i * n, count});
        } else {
            int object = s.poolMode == 0 ? n + i : i;
            if (!AddItem(run, object, {object}))
                return;
            positions.push_back({i, steps});
        }
    }
    if (!run.CheckPlan())
        return;
    run.plan.work = SpeckleWork(s, kernel, mask, references);
    RunSteps(run, positions);
}

// 8900, 8910: the phase of each carrier-fringe image on its own.
void SpatialPhaseShift(FilePoolFrame* frame, int id)
{
    BatchCommand command;
    command.operationName = "SPATIAL PHASE SHIFT";
    command.errorName = "Spatial Phase Shift";
    command.refused = kImagesOnly;
    command.required = ~0;  // no presence check
    command.optionMask = 20;
    command.tag = theSpatialTag;
    command.valueFormat = thePhaseBatchFormat;
    command.resultTitle = "SpatialPSI-M2P";
    BatchRun run(frame, command);
    if (!CheckImages(run) || !run.AskSavingOptions())
        return;
    PhaseShiftThresholds thresholds;
    if (!SpatialPhaseShiftDialog(frame, &thresholds.minVisibility, &thresholds.minRange))
        return;
    thresholds.fill = theInvalidValue;
    auto mask = std::make_shared<ByteArray>();
    if (!OpenMaskDialog(frame, mask.get(), 0, 0, false, "Mask Dialog"))
        return;
    const int count = run.pool->Count();
    const bool masked = !mask->IsEmpty();
    if (masked && count > 0) {
        const poolFile& first = Entry(run, 0);
        if (!mask->FitsSize(first.width, first.height)) {
            ThisMessageBox(frame, "Mask has to fit to all Files", "File Pool: Mask Size Error",
                           MSG_ERROR);
            return;
        }
        for (int i = 1; i < count; ++i)
            if (!SameSizeEntries(run, 0, i)) {
                run.RefuseEntry(i, "Size Does not Match to Mask and Other Files in Pool", "Filepool Error: ");
                return;
            }
        // The mask fits the sizes that the pool probed; an image that has
        // changed since is invalid data.
        run.plan.width = first.width;
        run.plan.height = first.height;
    }
    if (!run.PlanEachEntry(SpatialPhaseWork(id, thresholds, mask), KIND_PHASE_MOD_2PI))
        return;
    if (masked) {
        for (BatchItem& item : run.plan.items) {
            NewString name;
            name = ReplaceExtension(item.outputs[0].path.c_str(), ".msk");
            if (!name.data)
                return;
            item.outputs.push_back({name.data, 0});
        }
        if (!run.CheckPlan())
            return;
    }
    run.Execute();
}

bool IsPhaseShiftId(int id)
{
    return PhaseShiftFrameCount(id) > 0 || id == 8800 || id == 8810 || id == 8820 ||
           id == 8900 || id == 8910;
}

}  // namespace

void FilePoolFrame::DoPhaseCommand(FilePoolFrame* frame, int id)
{
    switch (id) {
    case 8100:
    case 8200:
    case 8300:
    case 8400:
    case 8500:
    case 8600:
    case 8700:
        TemporalPhaseShift(frame, id);
        break;
    case 8800:
    case 8810:
    case 8820:
        SpecklePhaseShift(frame, id);
        break;
    case 8900:
    case 8910:
        SpatialPhaseShift(frame, id);
        break;
    case 9130:
    case 9610:
    case 9620:
    case 9630:
    case 9700:
        DoUnwrapBatch(frame, id);
        break;
    default:
        BatchInternalError(frame);
        break;
    }
}

bool FilePoolFrame::TakesMainCommand(int id) const
{
    return id >= 8100 && id <= 8820 && IsPhaseShiftId(id);
}
