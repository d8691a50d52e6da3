#include "filepool/batchphase.h"

#include "base/filedialogs.h"
#include "base/strings.h"
#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filterkernel.h"
#include "fieldkernels/speckle.h"

#include <cstdio>

const char kPhaseShiftCaption[] = "Filepool Error: Phase-Shift";

namespace {

// The most frames one evaluation reads: 7 for the 6+1 technique, and the
// speckle object frame after the references.
const int kMaxFrames = 8;

void AppendLine(std::string& text, const char* format, const std::string& value)
{
    int n = snprintf(nullptr, 0, format, value.c_str());
    if (n <= 0)
        return;
    std::string line(size_t(n) + 1, '\0');
    snprintf(&line[0], line.size(), format, value.c_str());
    line.resize(size_t(n));
    text += line;
}

// Reads the item's inputs first .. first + count - 1 into frames, each
// with its "Adding File" line; false (with the box in the outcome) at the
// first that does not read.
bool ReadFrames(const BatchItem& item, size_t first, int count, ByteField* frames,
                BatchOutcome& outcome)
{
    for (int k = 0; k < count; ++k) {
        const std::string& path = item.inputs[first + size_t(k)];
        AppendLine(outcome.protocol, "\n  Adding File: \"%s\"", path);
        LoadQuietly(path, frames[k]);
        if (frames[k].IsEmpty()) {
            outcome.boxText = FrameReadError(path);
            outcome.boxCaption = kPhaseShiftCaption;
            outcome.status = BatchOutcome::INVALID;
            return false;
        }
    }
    return true;
}

bool SameSize(const ByteField* frames, int count)
{
    for (int k = 1; k < count; ++k)
        if (frames[k].width != frames[0].width || frames[k].height != frames[0].height)
            return false;
    return true;
}

// A clear mask of a w x h field (empty when memory runs out).
ByteArray& ClearMask(int w, int h)
{
    static ByteArray mask;
    mask.Create(int((size_t(w) * size_t(h) + 7) / 8), true);
    return mask;
}

// The phase of output 0, then the mask file of output 1 whatever became
// of the phase.
void WritePhaseAndMask(const BatchPlan& plan, const BatchItem& item, const DoubleField& phase,
                       const ByteArray& mask, BatchOutcome& outcome)
{
    WriteBatchOutput(plan, item, 0, phase, outcome);
    if (item.outputs.size() > 1)
        WriteBatchMask(mask, item.outputs[1].path, outcome);
}

}  // namespace

std::string FrameReadError(const std::string& path)
{
    return "Error Reading Image \"" + path + "\" into Memory";
}

void WriteBatchMask(const ByteArray& mask, const std::string& path, BatchOutcome& outcome)
{
    bool written = false;
    if (!mask.IsEmpty()) {
        if (FILE* file = OpenForSaving(path.c_str(), "wb")) {
            if (mask.Write(file))
                written = ThisFileClose(file);
            else
                ThisFileDiscard(file);
        }
    }
    AppendLine(outcome.protocol,
               written ? "\n  Created Mask: \"%s\"" : "\n  Error Creating Mask File: \"%s\"", path);
    if (!written)
        outcome.status = BatchOutcome::FAILED;
}

BatchWork PhaseGroupWork(int id, const PhaseShiftThresholds& thresholds,
                         std::shared_ptr<const ByteArray> mask)
{
    return [id, thresholds, mask](const BatchPlan& plan, const BatchItem& item,
                                  BatchOutcome& outcome) {
        int n = PhaseShiftFrameCount(id);
        if (n <= 0 || item.inputs.size() < size_t(n))
            return;
        ByteField frames[kMaxFrames];
        if (!ReadFrames(item, 0, n, frames, outcome))
            return;
        ByteArray working;
        if (thresholds.applyMask && mask)
            working = mask->Copy();
        else
            working = ClearMask(frames[0].width, frames[0].height);
        // The sizes were probed when the entries came into the pool; the
        // files may have changed since.  A mask read from a file is laid
        // out for the probed size (plan.width x plan.height): frames of
        // another size would read its bits shifted.
        bool fits = plan.width <= 0 ||
                    (frames[0].width == plan.width && frames[0].height == plan.height);
        DoubleField phase;
        if (SameSize(frames, n) && fits)
            phase = PhaseShiftFrames(id, frames, working, thresholds.applyMask, thresholds.fill,
                                     thresholds.minVisibility, thresholds.minRange);
        WritePhaseAndMask(plan, item, phase, working, outcome);
    };
}

namespace {

// What a speckle run keeps from step to step.
struct SpeckleState {
    SpeckleSettings settings;
    FilterKernel kernel;
    ByteArray mask;
    ByteField references[kMaxFrames];
    bool referencesRead = false;
};

DoubleField& EvaluateSpeckle(SpeckleState& s, ByteField* frames, ByteArray& mask)
{
    const SpeckleSettings& p = s.settings;
    const PhaseShiftThresholds& t = p.thresholds;
    // Frames of the pool's subtraction fringes are evaluated as they are;
    // reference and object frames are subtracted first.
    bool subtract = p.poolMode != 2;
    if (p.id == 8800)
        return SpecklePhaseOfDifference(frames, subtract, false, p.code, mask, t.applyMask, t.fill,
                                        t.minVisibility, t.minRange, s.kernel, p.offset,
                                        p.absolute, p.repeat, 0, p.iterations, nullptr);
    if (p.id == 8810)
        return SpecklePhaseFourFrame(frames, subtract, false, mask, t.applyMask, t.fill,
                                     t.minVisibility, t.minRange, s.kernel, p.offset, p.absolute,
                                     p.repeat, 0, p.iterations, nullptr);
    return SpecklePhaseFourPlusOne(frames, mask, t.applyMask, t.fill, t.minVisibility, t.minRange,
                                   p.width, p.height, p.minValid, nullptr);
}

}  // namespace

BatchWork SpeckleWork(const SpeckleSettings& settings, FilterKernel& kernel, ByteArray& mask,
                      const std::vector<std::string>& references)
{
    auto state = std::make_shared<SpeckleState>();
    state->settings = settings;
    state->kernel = kernel;
    state->mask = mask;
    const int n = settings.frames;
    if (settings.poolMode != 2 && n > 0 && n < kMaxFrames && references.size() == size_t(n)) {
        state->referencesRead = true;
        for (int k = 0; k < n; ++k) {
            LoadQuietly(references[size_t(k)], state->references[k]);
            state->referencesRead = state->referencesRead && !state->references[k].IsEmpty();
        }
    }
    return [state](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        SpeckleState& s = *state;
        const int n = s.settings.frames;
        if (n <= 0 || n >= kMaxFrames)
            return;
        ByteField frames[kMaxFrames];
        DoubleField phase;
        ByteArray before;
        if (s.settings.poolMode == 2) {
            if (item.inputs.size() < size_t(n) || !ReadFrames(item, 0, n, frames, outcome))
                return;
            if (!SameSize(frames, n)) {
                WritePhaseAndMask(plan, item, phase, s.mask, outcome);
                return;
            }
            if (frames[0].width == s.settings.maskWidth &&
                frames[0].height == s.settings.maskHeight) {
                before = s.mask.Copy();
                phase = EvaluateSpeckle(s, frames, s.mask);
            } else {
                // A group of another size than the first entry's: the
                // mask was not applied; the group starts from a clear one.
                ByteArray own;
                own = ClearMask(frames[0].width, frames[0].height);
                before = own.Copy();
                phase = EvaluateSpeckle(s, frames, own);
            }
            WritePhaseAndMask(plan, item, phase, before, outcome);
            return;
        }
        if (item.inputs.empty() || !ReadFrames(item, 0, 1, frames + n, outcome))
            return;
        before = s.mask.Copy();
        if (s.referencesRead) {
            for (int k = 0; k < n; ++k)
                frames[k] = s.references[k].Copy();
            // The run's mask is laid out for the first entry's size.
            if (SameSize(frames, n + 1) && frames[0].width == s.settings.maskWidth &&
                frames[0].height == s.settings.maskHeight)
                phase = EvaluateSpeckle(s, frames, s.mask);
        }
        WritePhaseAndMask(plan, item, phase, before, outcome);
    };
}

BatchWork SpatialPhaseWork(int id, const PhaseShiftThresholds& thresholds,
                           std::shared_ptr<const ByteArray> mask)
{
    return [id, thresholds, mask](const BatchPlan& plan, const BatchItem& item,
                                  BatchOutcome& outcome) {
        if (!item.inputs.empty())
            AppendLine(outcome.protocol, "\n filename = %s", item.inputs[0]);
        ByteField image;
        ReadBatchInput(plan, item, 0, image, outcome);
        bool chosen = mask && !mask->IsEmpty();
        ByteArray in, evaluated;
        DoubleField phase;
        if (!image.IsEmpty()) {
            if (chosen)
                in = mask->Copy();
            else
                in = ClearMask(image.width, image.height);
            if (id == 8900)
                phase = image.CarrierPhase2(in, thresholds.fill, thresholds.minVisibility,
                                            thresholds.minRange, evaluated);
            else
                phase = image.CarrierPhase(in, thresholds.fill, thresholds.minVisibility,
                                           thresholds.minRange, evaluated);
        }
        WriteBatchOutput(plan, item, 0, phase, outcome);
        if (chosen && item.outputs.size() > 1)
            WriteBatchMask(evaluated, item.outputs[1].path, outcome);
    };
}
