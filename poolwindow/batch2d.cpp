// The batch commands on 2D data: constants, invalid values, modulus,
// shifts, tilts, derivatives, resizing, arithmetic with a second 2D-data
// file, the mean value over the files, and four edge-preserving or phase
// filters.  Each asks its parameters before the first file; the work on
// each file is filepool/batch2d.h's.
#include "poolwindow/batchrun.h"

#include "app/app.h"
#include "app/childwindow.h"
#include "app/commondialogs.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "dialogs/filterdialogs.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/phasedialogs.h"
#include "dialogs/pointdialogs.h"
#include "filepool/batch2d.h"

#include <cfloat>
#include <new>
#include <string>

namespace {

// Kinds that no entry may have: grey images, 1D data, projection sets.
const int kRefused = FILE_GREY_IMAGE | FILE_1D | FILE_PROJECTION_SET;
const int kRequired = FILE_2D;
// Overwrite, same format, ASCII and raw ASCII, raw binary; no image types.
const int kOptions = 23;

char the2DFormat[SAVING_TEXT_SIZE] = "%.6g";

// The remembered file tags.  Remove Linear Tilt and Remove Linear Phase
// Shift share one, so do the fitted forms and the two derivatives; the
// constant and the two-file forms of Add and Multiply keep their own.
struct TagBuffers {
    char addConstant[SAVING_TEXT_SIZE] = "Add";
    char mulConstant[SAVING_TEXT_SIZE] = "Mul";
    char substitute[SAVING_TEXT_SIZE] = "Subst";
    char modulus[SAVING_TEXT_SIZE] = "Mod";
    char minimum[SAVING_TEXT_SIZE] = "Min0";
    char maximum[SAVING_TEXT_SIZE] = "Max0";
    char average[SAVING_TEXT_SIZE] = "Avg0";
    char tilt[SAVING_TEXT_SIZE] = "Tilt";
    char fittedTilt[SAVING_TEXT_SIZE] = "FTilt";
    char derivative[SAVING_TEXT_SIZE] = "Diff";
    char scale[SAVING_TEXT_SIZE] = "Scale";
    char addData[SAVING_TEXT_SIZE] = "Add";
    char mulData[SAVING_TEXT_SIZE] = "Mul";
    char divData[SAVING_TEXT_SIZE] = "Div";
    char selectiveMedian[SAVING_TEXT_SIZE] = "Filter";
    char adaptiveMedian[SAVING_TEXT_SIZE] = "Filter";
    char trigonometric[SAVING_TEXT_SIZE] = "Filter";
    char selectiveSmoothing[SAVING_TEXT_SIZE] = "Filter";
};

TagBuffers& Tags()
{
    static TagBuffers tags;
    return tags;
}

// One row of the family's table: the id, the name the user reads during
// the run, the tag buffer and the title of the result pool.
struct Row {
    int id;
    const char* operation;
    char (TagBuffers::*tag)[SAVING_TEXT_SIZE];
    const char* title;
};

const Row kRows[] = {
    {2211, "Add Constant", &TagBuffers::addConstant, "2D-Add-Constant"},
    {2212, "Multiply With Constant", &TagBuffers::mulConstant, "2D-Multiplied-Constant"},
    {2213, "Substitute Invalid Values", &TagBuffers::substitute, "2D-Data-Substituted"},
    {2214, "Modulus", &TagBuffers::modulus, "Modulus"},
    {2221, "Shift Minimum to Zero", &TagBuffers::minimum, "2D-Data-Minimum-Zero"},
    {2222, "Shift Maximum to Zero", &TagBuffers::maximum, "2D-Data-Maximum-Zero"},
    {2223, "Shift Average to Zero", &TagBuffers::average, "2D-Data-Average-Zero"},
    {2231, "Remove Linear Tilt", &TagBuffers::tilt, "Removed-Tilt"},
    {9800, "Remove Linear Tilt", &TagBuffers::tilt, "Removed-Tilt"},
    {2232, "Remove Fitted Linear Tilt", &TagBuffers::fittedTilt, "Removed-Fitted-Tilt"},
    {9900, "Remove Fitted Linear Tilt", &TagBuffers::fittedTilt, "Removed-Fitted-Tilt"},
    {2233, "Differentiate", &TagBuffers::derivative, "Differentiate"},
    {2234, "Differentiate", &TagBuffers::derivative, "Differentiate"},
    {2240, "Rescale 2D-Data", &TagBuffers::scale, "Rescaled-2D-Data"},
    {2251, "Add 2D-Data", &TagBuffers::addData, "Add"},
    {2252, "Multiply 2D-Data", &TagBuffers::mulData, "Multiply"},
    {2253, "Divide 2D-Data", &TagBuffers::divData, "Divide"},
    {2260, "Mean Value", nullptr, nullptr},
    {14500, "Selective Median Filter", &TagBuffers::selectiveMedian, "Selective-Median"},
    {14550, "Adaptive Median Filter", &TagBuffers::adaptiveMedian, "Adaptive Median"},
    {14560, "Trigonometric Filter", &TagBuffers::trigonometric, "Trigonometric Filter"},
    {14600, "Selective Smoothing Filter", &TagBuffers::selectiveSmoothing,
     "Selective-Smoothing"},
};

const Row* RowOf(int id)
{
    for (const Row& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

BatchCommand CommandOf(const Row& row)
{
    BatchCommand command;
    command.operationName = row.operation;
    command.refused = kRefused;
    command.required = kRequired;
    command.optionMask = kOptions;
    command.tag = row.tag ? Tags().*row.tag : nullptr;
    command.valueFormat = the2DFormat;
    command.resultTitle = row.title;
    return command;
}

// Runs the work on every entry.
void RunEach(BatchRun& run, BatchWork work)
{
    if (run.PlanEachEntry(std::move(work)))
        run.Execute();
}

// The commands whose only parameters are the saving options.
void Simple(BatchRun& run, BatchWork work)
{
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    RunEach(run, std::move(work));
}

const poolFile& EntryOf(const BatchRun& run, int j)
{
    return run.pool->pool.entries.At(j);
}

// Whether every entry has the recorded size of the first (then w0 and h0);
// else the refusal of the first that differs.
bool SameRecordedSizes(BatchRun& run, const char* reason, const std::string& caption, int* w0,
                       int* h0)
{
    *w0 = EntryOf(run, 0).width;
    *h0 = EntryOf(run, 0).height;
    return run.SameSizes(reason, caption);
}

// ---- Constants ---------------------------------------------------------------

NewString& RememberedConstant(bool multiply)
{
    static NewString addend, factor;
    NewString& text = multiply ? factor : addend;
    if (!text.data)
        text = StrDupReserve(multiply ? "1" : "0", 0);
    return text;
}

// 2211, 2212: the constant typed once for all files; "MAX" and "MIN"
// stand for each file's own extremes.
void Constant(BatchRun& run, bool multiply)
{
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    const char* caption =
        multiply ? "Filepool Input: Multiply Constant" : "Filepool Input: Add Constant";
    NewString& remembered = RememberedConstant(multiply);
    char* answer = ThisGetTextFromUser(run.frame,
                                       multiply ? "Please Enter Constant to Multiply with all Files"
                                                : "Please Enter Constant to Add to all Files",
                                       caption, remembered.data, 3);
    if (!answer || !IsNumberAnswer(run.frame, answer, caption))
        return;
    remembered = StrDupReserve(answer, 0);
    double c = Atod(answer);
    RunEach(run, multiply ? MultiplyConstantWork(c) : AddConstantWork(c));
}

// 2213.
void SubstituteInvalid(BatchRun& run)
{
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    SubstitutionParameters p;
    if (!SubstituteInvalidDialog(run.frame, &p.plusInfinity, &p.minusInfinity, &p.notANumber,
                                 &p.width, &p.height, &p.iterations, &p.minValid, &p.mode))
        return;
    ProtocolPrintf("\n mode = %d", p.mode);
    RunEach(run, SubstituteInvalidWork(p));
}

// ---- Tilts -------------------------------------------------------------------

// 2231, 9800: three points inside the smallest file of the pool.
void RemoveTilt(BatchRun& run)
{
    if (!run.CheckTypes())
        return;
    int wmin = 0, hmin = 0;
    run.pool->pool.SmallestSize(&wmin, &hmin);
    if (!run.AskSavingOptions())
        return;
    // -1: the dialog shows the points of its last OK.
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1, x3 = -1, y3 = -1;
    if (!Plane3PointsDialog(run.frame, &x1, &y1, &x2, &y2, &x3, &y3, wmin - 1, hmin - 1))
        return;
    RunEach(run, SubtractPlane3Work(x1, y1, x2, y2, x3, y3));
}

// 2232, 9900: the fit mask read once, fitted to each file.
void RemoveFittedTilt(BatchRun& run)
{
    if (!run.CheckTypes())
        return;
    int wmin = 0, hmin = 0;
    run.pool->pool.SmallestSize(&wmin, &hmin);
    if (!run.AskSavingOptions())
        return;
    ByteArray mask;
    if (!RemoveRampDialog(run.frame, &mask, wmin, hmin))
        return;
    auto shared = std::make_shared<ByteArray>();
    *shared = mask;
    RunEach(run, SubtractFittedPlaneWork(shared, wmin, hmin));
}

// ---- Two-file arithmetic ---------------------------------------------------------

struct OperandCommand {
    FieldOperation operation;
    const char* word;          // "Add" in the captions and texts
    const char* dialogTitle;
};

int& OperandFilterIndex(FieldOperation operation)
{
    static int indices[3] = {0, 0, 0};
    return indices[operation];
}

// 2251, 2252, 2253: an operand of the pool's one size, then the saving
// options.
void WithOperand(BatchRun& run, int id, const OperandCommand& c)
{
    // These menu items are check items of the data windows; a pool has no
    // next clicked window to wait for.
    if (theMainWindow && theMainWindow->menuBar)
        theMainWindow->menuBar->Check(id, false);
    if (!run.CheckTypes())
        return;
    int w0 = 0, h0 = 0;
    std::string caption = std::string("Filepool Error: ") + c.word;
    if (!SameRecordedSizes(run, "The 2D-Data Files do not have all the Same Size", caption.c_str(),
                           &w0, &h0))
        return;
    char* chosen = ThisFileDialog(run.frame, c.dialogTitle, &OperandFilterIndex(c.operation),
                                  nullptr, Data2DRealFileFilter(), FD_OPEN, nullptr);
    if (!chosen)
        return;
    NewString name;
    name = StrDupReserve(chosen, 0);
    auto operand = std::make_shared<DoubleField>();
    char* loadName = name.data;
    if (loadName)
        operand->Load(loadName, nullptr);
    if (operand->IsEmpty() || operand->width != w0 || operand->height != h0 ||
        (operand->kind & FILE_FREQUENCY)) {
        std::string text = std::string("The 2D-Data to ") + c.word +
                           " is not Valid or does not have the Same Size";
        std::string boxCaption = std::string("Filepool Error: ") + run.command.operationName;
        ThisMessageBox(run.frame, text.c_str(), boxCaption.c_str(), MSG_ERROR);
        return;
    }
    if (!run.AskSavingOptions())
        return;
    // A file that no longer has the operand's size is invalid data.
    run.plan.width = w0;
    run.plan.height = h0;
    RunEach(run, OperandWork(c.operation, operand));
}

// ---- Mean value ------------------------------------------------------------------

void ShowField(DoubleField& field, const std::string& name, int palette)
{
    FieldWindowRequest request{field,       KIND_2D_DATA,     theBuiltinPalettes(palette),
                               name.c_str(), theMinusInfinity, thePlusInfinity};
    ShowOrDiscard(MakeForRole(Role::DataOfField, request));
}

// 2260: the mean and the sample deviation over every file that reads, in
// two new 2D-data windows; no files and no result pool.
void MeanValue(BatchRun& run)
{
    if (!run.CheckTypes())
        return;
    int w0 = 0, h0 = 0;
    if (!SameRecordedSizes(run, "The 2D-Data do not have all the Same Size",
                           "Filepool Error: Mean Value", &w0, &h0))
        return;
    auto moments = std::make_shared<FieldMoments>();
    if (!moments->Start(w0, h0))
        return;
    BatchPlan& plan = run.plan;
    plan.width = w0;
    plan.height = h0;
    plan.work = AccumulateWork(moments);
    for (int j = 0; j < run.pool->Count(); ++j) {
        NewString in;
        in = run.pool->pool.AbsolutePath(j);
        if (!in.data)
            return;
        BatchItem item;
        item.entry = j;
        item.inputType = EntryOf(run, j).type;
        item.inputs.push_back(in.data);
        plan.items.push_back(std::move(item));
    }
    run.Execute();
    if (run.aborted || moments->Count() < 1)
        return;
    run.End();
    DoubleField mean, sigma;
    moments->Finish(mean, sigma);
    NewString base;
    base = RemoveExtension(plan.items[0].inputs[0].c_str());
    std::string stem = base.data ? base.data : "";
    ShowField(mean, stem + "-Mean.bin", PALETTE_ORDER);
    ShowField(sigma, stem + "-Sigma.bin", PALETTE_GREY);
}

// ---- Filters -------------------------------------------------------------------

void SelectiveMedian(BatchRun& run)
{
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int size = 3, repeat = 1, relative = 0;
    double limit = 0.0;
    if (!SelectiveFilterDialog(run.frame, &size, &repeat, &limit, &relative, nullptr))
        return;
    RunEach(run, SelectiveMedianWork(size, limit, relative, repeat));
}

void SelectiveSmoothing(BatchRun& run)
{
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int size = 3, relative = 0, strict = 0;
    double limit = 0.0;
    if (!SelectiveFilterDialog(run.frame, &size, nullptr, &limit, &relative, &strict))
        return;
    RunEach(run, SelectiveSmoothingWork(size, limit, relative, strict));
}

void AdaptiveMedian(BatchRun& run)
{
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int size = 3, repeat = 1, minValid = 1;
    double width = 0.0, beta = 0.0, gamma = 0.0, deviation = 0.0;
    if (!AdaptiveMedianDialog(run.frame, &size, &repeat, &width, &beta, &gamma, &minValid,
                              &deviation))
        return;
    // The dialog asks the whole centre interval, as in the data window;
    // the filter splits the phases at plus and minus half of it.
    RunEach(run, AdaptiveMedianWork(size, width * 0.5, beta, gamma, minValid, deviation, repeat));
}

// Selection 0 smooths sine and cosine by the mean of a window, 1 by its
// median, 2 by a user kernel.
void Trigonometric(BatchRun& run)
{
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int selection = 0, width = 3, height = 3, iterations = 1, mode = 0, minValid = 1;
    int alwaysReplace = 0, lastOnly = 0;
    if (!TrigonometricFilterDialog(run.frame, &selection, &width, &height, &iterations, &mode,
                                   &minValid, &alwaysReplace, &lastOnly))
        return;
    bool lastIteration = lastOnly == 1;
    bool keepInvalid = alwaysReplace != 1;
    auto kernel = std::make_shared<FilterKernel>();
    if (selection == 2) {
        double offset = 0.0;  // the trigonometric filter adds no offset
        char absolute = 0;
        if (!FilterKernelDialog(run.frame, kernel.get(), &iterations, &offset, &absolute))
            return;
        // The valid-value forms exist for a kernel of ones: how invalid
        // neighbours are treated is asked as the data window asks it.
        if (kernel->IsAllOnes()) {
            if (!InvalidTreatmentDialog(run.frame, kernel->width * kernel->height,
                                        &alwaysReplace, &mode, &minValid))
                return;
            keepInvalid = alwaysReplace == 0;
        }
    } else {
        kernel->Create(unsigned(width), unsigned(height));
        if (selection == 1) {
            // The factor that the filter reads as "take the median".
            kernel->SetFactor(DBL_MAX, DBL_MAX);
        } else {
            kernel->Fill(1.0);
            kernel->SetFactor(1.0, double(width) * double(height));
        }
    }
    RunEach(run, TrigonometricWork(kernel, iterations, mode != 0, minValid, keepInvalid,
                                   lastIteration));
}

}  // namespace

void FilePoolFrame::Do2DDataCommand(FilePoolFrame* frame, int id)
{
    const Row* row = RowOf(id);
    if (!row) {
        BatchInternalError(frame);
        return;
    }
    try {
        BatchRun run(frame, CommandOf(*row));
        switch (id) {
        case 2211:
        case 2212:
            Constant(run, id == 2212);
            break;
        case 2213:
            SubstituteInvalid(run);
            break;
        case 2214:
            Simple(run, ModulusWork());
            break;
        case 2221:
            Simple(run, ShiftToZeroWork(SHIFT_MINIMUM));
            break;
        case 2222:
            Simple(run, ShiftToZeroWork(SHIFT_MAXIMUM));
            break;
        case 2223:
            Simple(run, ShiftToZeroWork(SHIFT_MIDRANGE));
            break;
        case 2231:
        case 9800:
            RemoveTilt(run);
            break;
        case 2232:
        case 9900:
            RemoveFittedTilt(run);
            break;
        case 2233:
        case 2234:
            Simple(run, DerivativeWork(id == 2233));
            break;
        case 2240: {
            if (!run.CheckTypes() || !run.AskSavingOptions())
                break;
            int fx = 1, fy = 1;
            if (ResizeDialog(frame, &fx, &fy))
                RunEach(run, ZoomWork(fx, fy));
            break;
        }
        case 2251:
            WithOperand(run, id, {OPERAND_ADD, "Add", "Choose a 2D-Data File to Add"});
            break;
        case 2252:
            WithOperand(run, id,
                        {OPERAND_MULTIPLY, "Multiply", "Choose a 2D-Data File to Multiply"});
            break;
        case 2253:
            WithOperand(run, id, {OPERAND_DIVIDE, "Divide", "Choose a 2D-Data File to Divide"});
            break;
        case 2260:
            MeanValue(run);
            break;
        case 14500:
            SelectiveMedian(run);
            break;
        case 14550:
            AdaptiveMedian(run);
            break;
        case 14560:
            Trigonometric(run);
            break;
        case 14600:
            SelectiveSmoothing(run);
            break;
        default:
            BatchInternalError(frame);
            break;
        }
    } catch (const std::bad_alloc&) {
        // Memory ran out while the command set up its plan: it ends
        // through the common end, with what it wrote so far.
    }
}
