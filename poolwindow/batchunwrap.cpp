// The unwrapping batch commands of the phase family: the cosine transform
// (9700), the one-step spiral scan (9130) and the branch cuts (9610, 9620,
// 9630).  Here the checks, dialogs and the plan; the work on each file is
// filepool/batchunwrap.h.
#include "poolwindow/batchphase.h"

#include "base/floatingpoint.h"
#include "base/shell.h"
#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/intfield.h"
#include "dialogs/branchcutdialogs.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/multipointdialog.h"
#include "filepool/batchunwrap.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Only phase maps and plain 2D data pass: every kind bit but binary,
// ASCII, real data, 2D and modulo 2 pi refuses the run.  Plain 2D data
// then meet the unwrapping, which leaves them invalid.
const int kRefused = ~(FILE_BINARY | FILE_ASCII | FILE_REAL_DATA | FILE_2D | FILE_MOD_2PI);
const int kOptions = 22;
const int kUnwrappedKind = KIND_PHASE;

char theDctTag[SAVING_TEXT_SIZE] = "Phase";
char theScanTag[SAVING_TEXT_SIZE] = "Phase";
char theBranchCutTag[SAVING_TEXT_SIZE] = "Phase";

const poolFile& Entry(const FilePoolWindow* pool, int i)
{
    return pool->pool.entries.items[i];
}

bool PowerOfTwo(int n)
{
    return n > 0 && NextPowerOf2(unsigned(n)) == n;
}

void DoDct(FilePoolFrame* frame)
{
    BatchCommand command{"Unwrap with DCT", "Phase Unwrap With DCT", kRefused, FILE_MOD_2PI,
                         kOptions, theDctTag, thePhaseBatchFormat, "Unwrapped-M2P-DCT"};
    BatchRun run(frame, command);
    if (!run.CheckTypes())
        return;
    // The zero-phase point must lie in every file: the smallest sizes so
    // far, each a power of two.
    int width = INT_MAX, height = INT_MAX;
    for (int i = 0; i < run.pool->Count(); ++i) {
        width = std::min(width, Entry(run.pool, i).width);
        height = std::min(height, Entry(run.pool, i).height);
        if (!PowerOfTwo(width) || !PowerOfTwo(height)) {
            RefusePoolEntry(frame, i, "\nWidth/Height not a Power of 2.",
                        "Filepool Error: Phase Unwrap With DCT");
            return;
        }
    }
    if (!run.AskSavingOptions())
        return;
    double x = width / 2, y = height / 2;
    if (!TwoValuesDialog(frame, &x, &y, 0, width - 1, 0, height - 1, "x-Coordinate",
                         "y-Coordinate", "Point Coordinates for Zero Phase"))
        return;
    if (!run.PlanEachEntry(DctUnwrapWork(TypedPixel(x, width - 1), TypedPixel(y, height - 1)),
                           kUnwrappedKind))
        return;
    run.Execute();
}

// What the scan and the branch cuts ask alike: the common mask, the
// saving options, the start points and their values.
struct StartSettings {
    ByteArray mask;
    IntField points;
    DoubleArray values;
};

bool AskStarts(BatchRun& run, const char* maskTitle, const char* errorCaption,
               StartSettings& s)
{
    FilePoolWindow* pool = run.pool;
    const int width = Entry(pool, 0).width, height = Entry(pool, 0).height;
    if (!OpenMaskDialog(run.frame, &s.mask, width, height, false, maskTitle))
        return false;
    if (!s.mask.IsEmpty()) {
        if (!s.mask.FitsSize(width, height)) {
            ThisMessageBox(run.frame, "Mask Size does not Fit the Fields in File Pool",
                           errorCaption, MSG_ERROR);
            return false;
        }
        for (int i = 1; i < pool->Count(); ++i)
            if (Entry(pool, i).width != width || Entry(pool, i).height != height) {
                RefusePoolEntry(run.frame, i, "Size Does not Match to Other Files in Pool",
                            "Filepool Error: ");
                return false;
            }
        // Every file is read against the mask's size.
        run.plan.width = width;
        run.plan.height = height;
    }
    if (!run.AskSavingOptions())
        return false;
    DoubleArray none;
    if (!MultiPointDialog(run.frame, s.points, none, 0, 1, 0, 0, width - 1, height - 1))
        return false;
    // Without a mask the files may differ in size: each point must lie in
    // every file as the pool knows it.
    if (s.mask.IsEmpty())
        for (int i = 0; i < pool->Count(); ++i)
            for (int k = 0; k < s.points.height; ++k)
                if (s.points.rows[k][0] >= Entry(pool, i).width ||
                    s.points.rows[k][1] >= Entry(pool, i).height) {
                    ThisMessageBox(run.frame, "Startpoint(s) out of Range", errorCaption,
                                   MSG_ERROR);
                    return false;
                }
    s.values.Create(s.points.height, true);
    return !s.values.IsEmpty() &&
           MultiPointDialog(run.frame, s.points, s.values, 0, 1, 0, 0, width - 1, height - 1);
}

void DoSpiralScan(FilePoolFrame* frame)
{
    BatchCommand command{"Unwrap with Scanning Method", "Phase Unwrap With Spiral Scan",
                         kRefused,   FILE_MOD_2PI,
                         kOptions,   theScanTag,
                         thePhaseBatchFormat, "One-Step Spiral Scan Unwrap"};
    BatchRun run(frame, command);
    StartSettings s;
    if (!run.CheckTypes() ||
        !AskStarts(run, "Common Mask for Unwrapping", "Error in One-Step Unwrap", s))
        return;
    if (!run.PlanEachEntry(SpiralScanWork(s.points, s.values, s.mask, thePi), kUnwrappedKind))
        return;
    run.Execute();
}

// The dialog of the method in pool mode (its extra results greyed).
bool AskBranchCut(FilePoolFrame* frame, int id, StartSettings& s, BranchCutChoice& c)
{
    const poolFile& first = Entry(frame->Pool(), 0);
    int setInvalid = 0, createMask = 0, showResidues = 0, lastPoint = 0;
    int accepted = 0;
    c.method = id;
    switch (id) {
    case 9630:
        accepted = BranchcutLocalDialog(frame, &c.substitute, &c.partners, &c.costFactor,
                                        &setInvalid, &createMask, &showResidues, 1);
        break;
    case 9620:
        accepted = BranchcutGlobalDialog(frame, &c.substitute, &c.costFactor, &c.reduction,
                                         &c.neighbours, &setInvalid, &createMask, &showResidues,
                                         1);
        break;
    default:
        accepted = BranchcutNearestDialog(frame, &c.substitute, &lastPoint, &c.scanX, &c.scanY,
                                          &setInvalid, &createMask, &showResidues, first.width,
                                          first.height, s.points.height, 1);
    }
    if (!accepted)
        return false;
    c.setInvalid = setInvalid != 0;
    if (id == 9610 && lastPoint && s.points.height > 1) {
        // The last start point is where the scan starts; the others stay.
        int n = s.points.height - 1;
        c.scanX = s.points.rows[n][0];
        c.scanY = s.points.rows[n][1];
        IntField kept = s.points.CopyRect(0, 0, 2, n);
        DoubleArray keptValues = s.values.CopyRange(0, n - 1);
        if (kept.IsEmpty() || keptValues.IsEmpty())
            return false;
        s.points = kept;
        s.values = keptValues;
    }
    return true;
}

void DoBranchCut(FilePoolFrame* frame, int id)
{
    BatchCommand command{"Branchcut Unwrapping", "Phase Unwrap With Branchcut", kRefused,
                         FILE_MOD_2PI,           kOptions,
                         theBranchCutTag,        thePhaseBatchFormat,
                         "Unwrapped-Branchcut"};
    BatchRun run(frame, command);
    StartSettings s;
    BranchCutChoice choice;
    if (!run.CheckTypes() ||
        !AskStarts(run, "Border Mask for Branchcut Unwrapping", "Error in Branchcut Unwrap", s) ||
        !AskBranchCut(frame, id, s, choice))
        return;
    if (!run.PlanEachEntry(
            BranchCutWork(s.points, s.values, s.mask, choice, BranchCutKernelOf(choice)),
            kUnwrappedKind))
        return;
    run.Execute();
}

}  // namespace

void DoUnwrapBatch(FilePoolFrame* frame, int id)
{
    switch (id) {
    case 9700:
        DoDct(frame);
        break;
    case 9130:
        DoSpiralScan(frame);
        break;
    case 9610:
    case 9620:
    case 9630:
        DoBranchCut(frame, id);
        break;
    default:
        BatchInternalError(frame);
    }
}
