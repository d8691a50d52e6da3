// The Abel commands of a file pool: every Abel integral data file of the
// pool inverted by one method, its outputs collected in up to four result
// pools (integral, deviation, 2D data, inversion) that share one number.
#include "poolwindow/batchrun.h"

#include "app/bitmapwindow.h"
#include "app/inactive.h"
#include "base/paths.h"
#include "base/progress.h"
#include "base/shell.h"
#include "base/seams.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "dialogs/abeldialogs.h"
#include "dialogs/tomodialogs.h"
#include "filepool/batchabel.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// The remembered file tags: one for f-interpolation and the Fourier
// method, one for Backus-Gilbert, one for both radial methods, one for
// taking integral data out of pictures; and the family's format text.
char theInversionTag[SAVING_TEXT_SIZE] = "Abel";
char theBackusTag[SAVING_TEXT_SIZE] = "Abel";
char theRadialTag[SAVING_TEXT_SIZE] = "Abel";
char theLinesTag[SAVING_TEXT_SIZE] = "Abel";
char theAbelFormat[SAVING_TEXT_SIZE] = "%.6g";

// Kinds that no inverted entry may have, and the one it must have: only
// Abel integral data files pass both.
const int kRefusedByInversion =
    FILE_TOMOGRAPHY | FILE_RECONSTRUCTION | FILE_PROJECTION_SET | FILE_2D | FILE_GREY_IMAGE;

struct AbelMethod {
    int id;
    int method;
    const char* operationName;
    const char* errorName;
    char* tag;
    const char* suffix;  // of the result pool titles
};

const AbelMethod kMethods[] = {
    {7210, ABEL_BATCH_FINT, "Abel Inversion - f-Interpolation",
     "Abel Inversion using f-Interpolation", theInversionTag, "fint"},
    {7220, ABEL_BATCH_FOURIER, "Abel Inversion - Fourier-Method",
     "Abel Inversion using f-Interpolation", theInversionTag, "four"},
    {7230, ABEL_BATCH_BACKUS, "Abel Inversion - Backus-Gilbert Method",
     "Abel Inversion using Backus-Gilbert Method", theBackusTag, "Backus"},
    {7400, ABEL_BATCH_CONVOLUTION, "Radial Data - Convolution", nullptr, theRadialTag, "Conv"},
    {7500, ABEL_BATCH_ART, "Radial Data - ART", nullptr, theRadialTag, "ART"},
};

const AbelMethod* MethodOf(int id)
{
    for (const AbelMethod& m : kMethods)
        if (m.id == id)
            return &m;
    return nullptr;
}


// Writes what one step of the work did: its box, its protocol text and
// its files; the outcome is emptied for the next step.  False when the
// user ended the run at the box.  The box asks "Go on with the Remaining
// Files?" only while files follow this one (filesRemain): the last file's
// failures are plain boxes, as in every other batch.
bool Report(BatchRun& run, BatchOutcome& outcome, bool filesRemain)
{
    bool goOn = run.ShowItemBox(outcome, filesRemain);
    ProtocolPrintf("%s", outcome.protocol.c_str());
    for (const BatchResult& result : outcome.results)
        run.AddResult(result);
    outcome = BatchOutcome();
    if (!goOn)
        run.Abort();
    return goOn;
}

// Every file read once and cut along every line, with the progress asked
// before each file and again before each line, so that an abort takes
// effect between two lines of one file as well.
void CutEveryFile(BatchRun& run, const LineSet& lines)
{
    const size_t n = run.plan.items.size();
    for (size_t j = 0; j < n; ++j) {
        const BatchItem& item = run.plan.items[j];
        const char* in = item.inputs.empty() ? "" : item.inputs[0].c_str();
        if (!run.Step(j, n, WorkingOnLine(in)))
            break;
        ProtocolPrintf("\n%s: Working on File \"%s\"", run.plan.operationName.c_str(), in);
        if (!(item.inputType & (FILE_GREY_IMAGE | FILE_2D)))
            continue;
        BatchOutcome outcome;
        AbelPicture picture;
        ReadAbelPicture(run.plan, item, picture, outcome);
        const bool filesRemain = j + 1 < n;
        if (!Report(run, outcome, filesRemain))
            break;
        for (size_t k = 0; k < item.outputs.size(); ++k) {
            // The file about to be written stays on the status line
            // while the user may still abort.
            run.frame->SetStatusText(item.outputs[k].path.c_str(), 0);
            if (!run.StillGoing())
                break;
            WriteAbelLine(run.plan, item, k, lines, picture, outcome);
            if (!Report(run, outcome, filesRemain))
                break;
        }
        if (run.aborted)
            break;
    }
}

void GetIntegralData(FilePoolFrame* frame)
{
    BatchCommand command;
    command.operationName = "Get Integral Abel Data";
    command.refused = FILE_1D | FILE_PROJECTION_SET;
    command.required = FILE_GREY_IMAGE | FILE_2D;
    command.optionMask = 22;
    command.tag = theLinesTag;
    command.valueFormat = theAbelFormat;
    command.resultTitle = "Integral-Abel";
    BatchRun run(frame, command);
    if (!run.CheckTypes())
        return;
    int w = 0, h = 0;
    run.pool->pool.SmallestSize(&w, &h);
    if (!run.AskSavingOptions())
        return;
    LineSet lines;
    if (!ChooseLines(frame, w, h, &lines.centres, &lines.dx, &lines.dy))
        return;
    // The dialog admits only lines inside w x h: every line lies inside
    // every file, and all are cut along the same pixels.
    run.plan.items.clear();
    for (int j = 0; j < run.pool->Count(); ++j) {
        BatchItem item;
        item.entry = j;
        item.inputType = run.pool->pool.entries.items[j].type;
        NewString in;
        in = run.pool->pool.AbsolutePath(j);
        item.inputs.push_back(in.data ? in.data : "");
        for (const IntPoint& c : lines.centres) {
            char extra[32];
            snprintf(extra, sizeof extra, "%04d-%04d", c.x, c.y);
            BatchTarget target;
            if (!run.NameOutput(j, KIND_ABEL_INTEGRAL, extra, &target))
                return;
            item.outputs.push_back(target);
        }
        run.plan.items.push_back(std::move(item));
    }
    if (!run.CheckPlan())
        return;
    run.plan.work = AbelLinesWork(lines);
    CutEveryFile(run, lines);
}

// Asks the method's parameters; false after Cancel (or a start field
// refused).  left 0 and centre w / 2 are proposed.
bool AskParameters(FilePoolFrame* frame, int id, int w, AbelBatchParameters& p,
                   std::shared_ptr<const DoubleField>& start, bool& constantError)
{
    int left = 0, centre = w / 2;
    int showIntegral = 0, showDeviation = 0, show2D = 0;
    switch (id) {
    case 7210: {
        int low = 0, high = w - 1;
        if (!AbelFInterpolationDialog(frame, &low, &high, &showIntegral, &showDeviation, &show2D,
                                      &left, &centre))
            return false;
        p.count = high;
        break;
    }
    case 7220: {
        int search = 0;
        if (!AbelFourierDialog(frame, &p.minOrder, &p.maxOrder, &search, &showIntegral,
                               &showDeviation, &show2D, &left, &centre))
            return false;
        break;
    }
    case 7230: {
        int constant = 0;
        if (!AbelBackusGilbertDialog(frame, &p.tradeoff, &showIntegral, &showDeviation, &show2D,
                                     &constant, &left, &centre))
            return false;
        constantError = constant != 0;
        break;
    }
    case 7400:
    case 7500:
        if (!AbelProjectionsDialog(frame, &p.projections, &showIntegral, &showDeviation, &show2D,
                                   &left, &centre))
            return false;
        break;
    default:
        return false;
    }
    p.left = left;
    p.centre = centre;
    p.showIntegral = showIntegral != 0;
    p.showDeviation = showDeviation != 0;
    p.show2D = show2D != 0;
    // The radial reconstructions are as wide as the symmetrised profile;
    // the user sees the size but cannot change it.
    p.size = 2 * (centre - left) + 1;
    if (id == 7400)
        return ConvolutionDialog(frame, &p.size, &p.hanning, &p.lengthUnit, 0) != 0;
    if (id != 7500)
        return true;
    int precalculated = 0;
    const char* precalculatedFile = nullptr;
    if (!ARTDialog(frame, &p.size, &p.relaxation, &p.adjustment, &p.iterations,
                   &p.minimumCorrection, &p.minimumError, &p.smoothingSize, &p.smoothing,
                   &p.limit, &p.lowerLimit, &p.upperLimit, &p.zeroCorrection, &p.weighting,
                   &precalculated, &precalculatedFile, 0))
        return false;
    // One start field serves every file of the run.
    auto field = std::make_shared<DoubleField>();
    if (precalculated) {
        // The size is read before the values, so that a file of another
        // size is never loaded.
        const char* name = precalculatedFile ? precalculatedFile : "";
        int width = 0, height = 0;
        if (*name && DoubleField::ReadInfo(name, &width, &height) && width == p.size &&
            height == p.size) {
            NewString path;
            path = StrDupReserve(name, 0);
            char* loadName = path.data;
            field->Load(loadName, nullptr);
        }
        if (field->width != p.size || field->height != p.size) {
            if (ThisMessageBox(frame,
                               "The Precalculated File to Use is not Valid. Should the "
                               "Calculation Proceed Without a Precalculated File?",
                               "ART Input Error", MSG_YESNO) != ANSWER_YES)
                return false;
            field->Clear();
        }
    }
    if (field->IsEmpty() && field->Create(p.size, p.size, true).IsEmpty())
        return false;
    start = field;
    return true;
}

// The Backus-Gilbert coefficients once per radius for all files, with the
// progress counted over the radii.  False when the command must end.
bool PrecomputeBackusGilbert(BatchRun& run, const AbelBatchParameters& p,
                             std::shared_ptr<const AbelPrecomputed>& precomputed)
{
    std::vector<std::string> inputs;
    for (const BatchItem& item : run.plan.items)
        inputs.push_back(item.inputs.empty() ? std::string() : item.inputs[0]);
    auto results = std::make_shared<AbelPrecomputed>();
    int status = AbelSharedBackusGilbert(
        inputs, p.left, p.centre, p.tradeoff,
        [&](int i, int n, double r) {
            char radius[64];
            snprintf(radius, sizeof radius, "Calculating Inversion at R:%14.5g", r);
            return !run.Step(size_t(i), size_t(n), radius);
        },
        *results);
    // The files follow with a progress window of their own.
    run.CloseProgress();
    switch (status) {
    case ABEL_SHARED_OK:
        precomputed = results;
        return true;
    case ABEL_SHARED_RADII:
        ThisMessageBox(run.frame, "Error (rho) in Abel-Inversion Backus-Gilbert", "Internal Error",
                       MSG_ERROR);
        return false;
    case ABEL_SHARED_MEMORY:
        ProtocolPrintf("\nMemory Allocation error");
        return false;
    default:  // aborted: nothing written
        return false;
    }
}

// Makes a result pool under the current number without stepping it.
void ShowPoolUnderCurrentNumber(tEntry<poolFile>& list, const std::string& base,
                                const std::string& title)
{
    int counter = theFilePoolCounter;
    ShowResultPool(list, base.c_str(), title.c_str());
    theFilePoolCounter = counter;
}

void Invert(FilePoolFrame* frame, const AbelMethod& m)
{
    BatchCommand command;
    command.operationName = m.operationName;
    command.errorName = m.errorName;
    command.refused = kRefusedByInversion;
    command.required = FILE_ABEL;
    command.optionMask = 22;
    command.tag = m.tag;
    command.valueFormat = theAbelFormat;
    BatchRun run(frame, command);
    if (!run.CheckTypes())
        return;
    int w = 0, h = 0;
    run.pool->pool.SmallestSize(&w, &h);
    if (!run.AskSavingOptions())
        return;
    AbelBatchParameters p;
    p.method = m.method;
    std::shared_ptr<const DoubleField> start;
    bool constantError = true;
    if (!AskParameters(frame, m.id, w, p, start, constantError))
        return;

    // Each output of each entry, named with its kind and extra text, and
    // the result list it joins.
    std::vector<int> outputs = AbelBatchOutputs(p);
    std::map<std::string, int> listOf;
    run.plan.items.clear();
    for (int j = 0; j < run.pool->Count(); ++j) {
        BatchItem item;
        item.entry = j;
        item.inputType = run.pool->pool.entries.items[j].type;
        NewString in;
        in = run.pool->pool.AbsolutePath(j);
        item.inputs.push_back(in.data ? in.data : "");
        for (int output : outputs) {
            BatchTarget target;
            if (!run.NameOutput(j, AbelOutputKind(output), AbelOutputExtra(output), &target))
                return;
            NewString relative;
            relative = MakeRelativePath(target.path.c_str(), run.plan.baseFolder.c_str());
            listOf[relative.data ? relative.data : target.path] = output;
            item.outputs.push_back(target);
        }
        run.plan.items.push_back(std::move(item));
    }
    if (!run.CheckPlan())
        return;

    std::shared_ptr<const AbelPrecomputed> precomputed;
    if (m.method == ABEL_BATCH_BACKUS && !constantError &&
        !PrecomputeBackusGilbert(run, p, precomputed))
        return;
    run.plan.work = AbelInversionWork(p, start, precomputed);
    run.Execute();

    // The run's files sorted into their lists, in list order.
    tEntry<poolFile> lists[ABEL_OUT_COUNT];
    int counts[ABEL_OUT_COUNT] = {};
    for (int i = 0; i < run.resultCount; ++i) {
        poolFile& e = run.resultList.items[i];
        auto found = listOf.find(e.name.data ? e.name.data : "");
        int k = found == listOf.end() ? ABEL_OUT_RECONSTRUCTION : found->second;
        if (poolFile* slot = lists[k].Slot(counts[k])) {
            *slot = e;
            ++counts[k];
        }
    }
    run.resultCount = 0;
    run.resultList = tEntry<poolFile>();
    run.End();

    // The integral, deviation and 2D-data pools carry the number that the
    // inversion pool, made last, then steps.
    const std::string base = run.plan.baseFolder;
    const std::string suffix = m.suffix;
    ShowPoolUnderCurrentNumber(lists[ABEL_OUT_INTEGRAL], base, "Abel-Integral-" + suffix);
    ShowPoolUnderCurrentNumber(lists[ABEL_OUT_DEVIATION], base, "Abel-Deviation-" + suffix);
    ShowPoolUnderCurrentNumber(lists[ABEL_OUT_2D], base, "Abel-2D-Data-" + suffix);
    ShowResultPool(lists[ABEL_OUT_RECONSTRUCTION], base.c_str(),
                   ("Abel-Inversion-" + suffix).c_str());
}

}  // namespace

void FilePoolFrame::DoAbelCommand(FilePoolFrame* frame, int id)
{
    switch (id) {
    case 7100:
        GetIntegralData(frame);
        break;
    case 7210:
    case 7220:
    case 7230:
    case 7400:
    case 7500:
        Invert(frame, *MethodOf(id));
        break;
    default:
        BatchInternalError(frame, "Internal Error");
        break;
    }
}
