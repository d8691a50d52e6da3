// The 1D-data commands over a file pool: every 1D file of the pool changed
// the same way and written to its own output, and the two commands that
// collect the files instead (their mean and standard deviation, a
// multiline graph of them).
#include "poolwindow/batchrun.h"

#include "app/commandids.h"
#include "app/commondialogs.h"
#include "app/inactive.h"
#include "app/menus.h"
#include "app/roles.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "data/filekinds.h"
#include "dialogs/generaldialogs.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// What every command of the family shares.
const int kRefused = FILE_GREY_IMAGE | FILE_2D | FILE_PROJECTION_SET;
const int kRequired = FILE_1D;
const int kOptionMask = 0x17;
// The format bits of a kind code.
const int kFormatBits = FILE_BINARY | FILE_ASCII | FILE_RAW_BINARY | FILE_RAW_ASCII;
// The multiline graph holds at most this many curves.
const int kMaxCurves = 12;

// The value format every command of this family shares: a writable buffer handed by address to
// each BatchCommand that CommandOf builds, so all runs point at this one text.
char theOneDFormat[SAVING_TEXT_SIZE] = "%.6g";

// One table row per menu command, looked up by id; tag is a buffer inside the row itself, so each
// command keeps its own tag text, and a null title is left for the two commands that collect the
// files.
struct OneDCommand {
    int id;
    const char* operation;
    const char* error;  // null: the operation name
    const char* title;  // of the result pool
    char tag[SAVING_TEXT_SIZE];
};

// Every id here has a case in Do1DDataCommand; an id absent from this table is reported as an
// internal error before any dialog. The last row has no operation, so CommandOf uses its error
// text as the operation name too.
OneDCommand theCommands[] = {
    {2310, "Add Constant", nullptr, "1D-Add-Constant", "Add"},
    {2320, "Multiply With Constant", nullptr, "1D-Multiplied-Constant", "Mul"},
    {2330, "Substitute Invalid Values", nullptr, "1D-Data-Substituted", "Subst"},
    {2341, "Shift Minimum to Zero", nullptr, "1D-Data-Minimum-Zero", "Min0"},
    {2342, "Shift Maximum to Zero", nullptr, "1D-Data-Maximum-Zero", "Max0"},
    {2343, "Shift Average to Zero", nullptr, "1D-Data-Average-Zero", "Avg0"},
    {2350, "Mirror", nullptr, "1D-Mirror", "Mirror"},
    {2360, "Remove Linear Tilt", nullptr, "Removed-Tilt", "Tilt"},
    {2361, "Differentiate", nullptr, "Differentiate", "Diff"},
    {2363, "Remove Fitted Linear Tilt", nullptr, "Removed-Fitted-Tilt", "FitTilt"},
    {2364, "Clip", nullptr, "Clip", "Clip"},
    {2365, "Rescale", nullptr, "1D-Rescaled", "Scale"},
    {2371, "Left Side Only", nullptr, "Left-Side-Only", "Left"},
    {2372, "Right Side Only", nullptr, "Right-Side-Only", "Right"},
    {2381, "Average Left and Right", nullptr, "Average-Left-Right", "Avg"},
    {2385, "Subtract 1D Data Array", "Subtract 1D-Data", "Subtract", "Sub"},
    {2395, "Mean Value", nullptr, nullptr, ""},
    {10212, nullptr, "Add to Multiline Window", nullptr, ""},
};

// The remembered answers of the constant prompts.
NewString theAddText, theMultiplyText;
// The file-type filter index of the subtract dialog, passed by address so the choice carries over
// to the next subtraction.
int theSubtractFilter = 0;

// Linear search returning the first row with a matching id, or null when no row has it.
OneDCommand* Find(int id)
{
    for (OneDCommand& c : theCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

BatchCommand CommandOf(OneDCommand& c)
{
    BatchCommand command;
    // Rows with a null operation (only the multiline row) fall back to the error text, so
    // operationName is never null for a table row.
    command.operationName = c.operation ? c.operation : c.error;
    command.errorName = c.error;
    command.refused = kRefused;
    command.required = kRequired;
    command.optionMask = kOptionMask;
    command.tag = c.tag;
    command.valueFormat = theOneDFormat;
    command.resultTitle = c.title;
    return command;
}

// Replaces data by the static result of an operation (empty when it was
// refused).
void Take(DoubleArray& data, DoubleArray& result)
{
    data = result;
}

void Constant(FilePoolFrame* frame, OneDCommand& c)
{
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    // Only 2310 adds; every other id routed here (2320) multiplies.
    bool add = c.id == 2310;
    NewString& remembered = add ? theAddText : theMultiplyText;
    // On first use the prompt is seeded with the neutral value of the operation, "0" for adding
    // and "1" for multiplying.
    if (!remembered.data)
        remembered = StrDupReserve(add ? "0" : "1", 0);
    const char* prompt = add ? "Please Enter Constant to Add to all Files"
                             : "Please Enter Constant to Multiply with all Files";
    const char* caption = add ? "Filepool Input: Add Constant" : "Filepool Input: Multiply Constant";
    char* answer = ThisGetTextFromUser(frame, prompt, caption, remembered.data, 3);
    // A null answer (the prompt was dismissed) or one that IsNumberAnswer rejects ends the command
    // before any file is planned.
    if (!answer || !IsNumberAnswer(frame, answer, caption))
        return;
    // The remembered default is replaced only by an accepted answer, so a rejected entry leaves
    // the previous value in the next prompt.
    remembered = StrDupReserve(answer, 0);
    double value = Atod(answer);
    // A constant that is no valid number changes nothing: such a file is
    // invalid rather than written unchanged as if it had been worked on.
    if (!run.PlanEachEntry(ArrayWork([value, add](DoubleArray& data) {
            if (!(add ? data.AddConstant(value) : data.MultiplyConstant(value)))
                data.Clear();
        })))
        return;
    run.Execute();
}

void Substitute(FilePoolFrame* frame, OneDCommand& c)
{
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    // Zero defaults; the dialog fills all four, and mode picks the branch in the work below.
    double plus = 0, minus = 0, nan = 0;
    int mode = 0;
    if (!SubstituteInvalidFixedDialog(frame, &plus, &minus, &nan, &mode))
        return;
    if (!run.PlanEachEntry(ArrayWork([=](DoubleArray& data) {
            // Mode 1 writes the three fixed replacement values; any other mode resamples the data
            // onto its own length with SplineResample.
            if (mode == 1) {
                if (!data.ReplaceInvalid(plus, minus, nan))
                    data.Clear();
            } else {
                Take(data, data.SplineResample(data.length, false));
            }
        })))
        return;
    run.Execute();
}

void Simple(FilePoolFrame* frame, OneDCommand& c)
{
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    // The id is copied into the lambda, so the work does not refer back to the table row.
    int id = c.id;
    BatchWork work = ArrayWork([id](DoubleArray& data) {
        bool ok = true;
        switch (id) {
        case 2341:
            // Subtracting the minimum puts it at zero: values 3 to 7 become 0 to 4.
            ok = data.AddConstant(-data.Min());
            break;
        case 2342:
            ok = data.AddConstant(-data.Max());
            break;
        case 2343:
            // The midpoint of the range, not the mean of the samples.
            ok = data.AddConstant(-(data.Max() + data.Min()) * 0.5);
            break;
        case 2350:
            ok = data.Reverse();
            break;
        case 2361: {
            // The kind is saved before Take because it is set again on the derivative afterwards;
            // an empty result (a refused derivative) counts as done and stays empty.
            int kind = data.kind;
            Take(data, data.Derivative());
            ok = data.IsEmpty() || data.SetKind(kind);
            break;
        }
        }
        if (!ok)
            data.Clear();
    });
    if (!run.PlanEachEntry(work))
        return;
    run.Execute();
}

void Boundaries(FilePoolFrame* frame, OneDCommand& c)
{
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes())
        return;
    // Every boundary inside the shortest file fits each of them.
    int shortest = 0, unused = 0;
    // Only the smallest width matters for 1D files; the second output is not used.
    run.pool->pool.SmallestSize(&shortest, &unused);
    // The defaults span the whole shortest file with the centre in the middle: a shortest length
    // of 101 gives 0, 50 and 100, a length of 100 gives centre 49.
    int left = 0, centre = (shortest - 1) / 2, right = shortest - 1;
    if (!run.AskSavingOptions())
        return;
    int id = c.id;
    // Right Side Only has no left boundary, Left Side Only no right one, and only the two mirrors
    // and the side average ask a centre; tilt, fitted tilt and clip ask left and right.
    bool hasLeft = id != 2372, hasCentre = id == 2371 || id == 2372 || id == 2381,
         hasRight = id != 2371;
    std::string title = std::string("File Pool: ") + c.operation;
    // A null pointer leaves that boundary out of the dialog, and shortest - 1 bounds every
    // position so each one lies inside every file.
    if (!CoordinatesDialog(frame, hasLeft ? &left : nullptr, hasCentre ? &centre : nullptr,
                           hasRight ? &right : nullptr, shortest - 1, title.c_str()))
        return;
    BatchWork work;
    if (id == 2363) {
        // The fit line continues the file's working line.
        work = [left, right](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
            DoubleArray data;
            ReadBatchInput(plan, item, 0, data, outcome);
            // NaN start values mean that a file which did not read prints nan for all four
            // coefficients, and its empty data is still passed on to be written.
            double a = NAN, sa = NAN, b = NAN, sb = NAN;
            if (!data.IsEmpty())
                Take(data, data.RemoveFittedTilt(left, right, &a, &sa, &b, &sb));
            // snprintf cuts the line at 200 bytes rather than overrunning the buffer.
            char line[200];
            snprintf(line, sizeof line, "Fitted Line y = a + bx: a = %g +- %g, b = %g +- %g", a,
                     sa, b, sb);
            outcome.protocol += line;
            WriteBatchOutput(plan, item, 0, data, outcome);
        };
    } else {
        // The chosen boundaries are captured by value, so every file gets the same positions.
        work = ArrayWork([id, left, centre, right](DoubleArray& data) {
            switch (id) {
            case 2360:
                Take(data, data.RemoveLinearTilt(left, right));
                break;
            case 2364:
                Take(data, data.CopyRange(left, right));
                break;
            case 2371:
                Take(data, data.MirrorLeft(left, centre));
                break;
            case 2372:
                Take(data, data.MirrorRight(centre, right));
                break;
            case 2381:
                Take(data, data.AverageSides(left, centre, right));
                break;
            }
        });
    }
    if (!run.PlanEachEntry(work))
        return;
    run.Execute();
}

// The new length of a file of length n, 0 when it cannot be an array's.
int NewLength(double length)
{
    // The negated comparison also catches NaN; a length above kMaxArrayLength gives 0, and any
    // other value is truncated, so 12.7 gives 12.
    if (!(length >= 0) || length > double(kMaxArrayLength))
        return 0;
    return int(length);
}

void Rescale(FilePoolFrame* frame, OneDCommand& c)
{
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    double value = 0;
    int method = 0;
    if (!ScalingDialog1D(frame, &value, &method))
        return;
    // A total width is cut to an int once; one that is no length at all
    // (not finite, or beyond an array's) makes every file invalid.
    int width = method == 1 ? NewLength(value) : 0;
    if (!run.PlanEachEntry(ArrayWork([method, value, width](DoubleArray& data) {
            // The factor is rounded to the nearest length: length 100 times 1.255 gives 125.5,
            // plus 0.5 gives 126. A result below 1 clears the file.
            int n = method == 1 ? width : NewLength(data.length * value + 0.5);
            if (n < 1)
                data.Clear();
            else
                Take(data, data.SplineResample(n, false));
        })))
        return;
    run.Execute();
}

void SubtractData(FilePoolFrame* frame, OneDCommand& c)
{
    // The item's mark never stays: the operand is chosen here, not clicked.
    if (frame->menuBar)
        frame->menuBar->Check(M_EDIT_1D_SUBTRACT, false);
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes() ||
        !run.SameSizes("The 1D-Data Files do not have all the Same Size", "Filepool Error: Subtract"))
        return;
    NewString folder;
    NewString first;
    // The open dialog starts in the folder of the first entry, or with an empty folder when that
    // path could not be built.
    first = run.pool->pool.AbsolutePath(0);
    folder = GetDirectory(first.data ? first.data : "");
    // The dialog keeps its answer; the load may replace the name it gets.
    char* name = ThisFileDialog(frame, "Choose a 1D-Data File to Subtract", &theSubtractFilter,
                                folder.data, Data1DFileFilter(), FD_OPEN, nullptr);
    if (!name)
        return;
    NewString chosen;
    chosen = StrDupReserve(name, 0);
    name = chosen.data;
    // The copy itself may fail, in which case nothing is loaded.
    if (!name)
        return;
    // Shared ownership lets every copy of the work refer to the single operand loaded here.
    auto operand = std::make_shared<DoubleArray>();
    operand->Load(name, nullptr);
    // SameSizes has already made every entry as wide as the first, so comparing with entry 0
    // checks the operand against all of them.
    if (operand->IsEmpty() || operand->length != run.pool->pool.entries.At(0).width) {
        ThisMessageBox(frame, "The 1D-Data to Subtract is not Valid or does not have the Same Length",
                       "Filepool Error: Subtract 1D-Data", MSG_ERROR);
        return;
    }
    // The saving options are asked only after the operand is accepted.
    if (!run.AskSavingOptions())
        return;
    if (!run.PlanEachEntry(ArrayWork([operand](DoubleArray& data) {
            if (!data.Subtract(*operand))
                data.Clear();
        })))
        return;
    run.Execute();
}

// The running mean and the sum of squared deviations from it, sample by
// sample (Welford): exact for identical files and free of the cancellation
// of a sum of squares when the spread is small against the mean.
struct MeanAndSpread {
    // Per sample, mean holds the running mean and squares the running sum of squared deviations;
    // count is the number of files taken in.
    DoubleArray mean, squares;
    int count = 0;
};

// Shows a window made for the run under its full name, extension kept.
void ShowNamed(ChildWindow* window, const char* name)
{
    // A null window means none was made; one that is not OK is deleted here, since it is never
    // shown.
    if (!window)
        return;
    if (!window->IsOk()) {
        delete window;
        return;
    }
    window->SetName(name, false);
    window->Show(true);
}

void MeanValue(FilePoolFrame* frame, OneDCommand& c)
{
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes() ||
        !run.SameSizes("The 1D-Data do not have all the Same Size", "Filepool Error: Mean Value"))
        return;
    const poolFile& first = run.pool->pool.entries.At(0);
    int w = first.width;
    // Shared so that the work, copied into the plan, updates the same sums that are read after
    // Execute.
    auto sums = std::make_shared<MeanAndSpread>();
    sums->mean.Create(w, true);
    sums->squares.Create(w, true);
    if (sums->mean.IsEmpty() || sums->squares.IsEmpty())
        return;
    // The mean takes the first entry's kind without its format bits; the deviation is plain 1D
    // data.
    sums->mean.SetKind(first.type & ~kFormatBits);
    sums->squares.SetKind(KIND_1D_DATA);
    run.plan.width = w;
    run.plan.work = [sums](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        DoubleArray data;
        ReadBatchInput(plan, item, 0, data, outcome);
        // A file that does not read or has another length is skipped and not counted.
        if (data.IsEmpty() || data.length != sums->mean.length)
            return;
        // Files with 1 and then 3: after the first, mean 1 and squares 0; the second gives delta
        // 2, mean 2 and squares 2 times (3 - 2) = 2, so the deviation is sqrt(2 / 1), about 1.414.
        int n = ++sums->count;
        for (int i = 0; i < data.length; ++i) {
            double x = data.items[i];
            double delta = x - sums->mean.items[i];
            sums->mean.items[i] += delta / n;
            sums->squares.items[i] += delta * (x - sums->mean.items[i]);
        }
    };
    // The items are built by hand with inputs only, and an entry whose path is null gets an empty
    // input.
    for (int j = 0; j < run.pool->Count(); ++j) {
        BatchItem item;
        item.entry = j;
        item.inputType = run.pool->pool.entries.At(j).type;
        NewString path;
        path = run.pool->pool.AbsolutePath(j);
        item.inputs.push_back(path.data ? path.data : "");
        run.plan.items.push_back(std::move(item));
    }
    run.Execute();
    run.End();
    // An aborted run, or one in which no file was taken in, shows no window.
    if (run.aborted || sums->count == 0)
        return;
    int n = sums->count;
    // With a single file the sample deviation divides by n - 1 = 0, so it is set to plus infinity
    // instead.
    for (int i = 0; i < w; ++i)
        sums->squares.items[i] =
            n == 1 ? thePlusInfinity : std::sqrt(sums->squares.items[i] / (n - 1));
    NewString path, base;
    path = run.pool->pool.AbsolutePath(0);
    base = RemoveExtension(path.data ? path.data : "");
    std::string stem = base.data ? base.data : "";
    // Both window names come from the first entry's path without its extension, with -Mean.bin and
    // -Sigma.bin appended.
    std::string meanName = stem + "-Mean.bin", sigmaName = stem + "-Sigma.bin";
    ValuesWindowRequest meanRequest{sums->mean, meanName.c_str()};
    ShowNamed(MakeForRole(Role::Projection, meanRequest), meanName.c_str());
    ValuesWindowRequest sigmaRequest{sums->squares, sigmaName.c_str()};
    ShowNamed(MakeForRole(Role::LineGraph, sigmaRequest), sigmaName.c_str());
}

void AddToMultiline(FilePoolFrame* frame, OneDCommand& c)
{
    BatchRun run(frame, CommandOf(c));
    if (!run.CheckTypes())
        return;
    BeginCommandBusyCursor();
    // At most kMaxCurves entries are read; later entries are left out.
    int m = std::min(run.pool->Count(), kMaxCurves);
    // Curves are filled from slot 0 upward, skipping entries that do not load, so only the first
    // count slots are passed on.
    std::vector<DoubleArray> curves(static_cast<size_t>(m));
    std::vector<std::string> names;
    int count = 0;
    for (int j = 0; j < m; ++j) {
        NewString path;
        path = run.pool->pool.AbsolutePath(j);
        if (!path.data)
            continue;
        char* name = path.data;
        DoubleArray data;
        data.Load(name, nullptr);
        if (!data.IsOk())
            continue;
        curves[size_t(count)] = data;
        // names stays parallel to curves: one name for each kept curve.
        names.push_back(path.data);
        ++count;
    }
    // The pointers are taken only after names has stopped growing, so each c_str stays valid for
    // the request.
    std::vector<const char*> curveNames;
    for (const std::string& name : names)
        curveNames.push_back(name.c_str());
    MultilineWindowRequest request{count, curves.data(), curveNames.data(), nullptr};
    if (ChildWindow* window = MakeForRole(Role::Multiline, request)) {
        if (window->IsOk())
            window->Show(true);
        else
            delete window;
    }
}

}  // namespace

void FilePoolFrame::Do1DDataCommand(FilePoolFrame* frame, int id)
{
    // An id that has no table row never reaches a command.
    OneDCommand* c = Find(id);
    if (!c) {
        BatchInternalError(frame);
        return;
    }
    switch (id) {
    case 2310:
    case 2320:
        Constant(frame, *c);
        break;
    case 2330:
        Substitute(frame, *c);
        break;
    case 2341:
    case 2342:
    case 2343:
    case 2350:
    case 2361:
        Simple(frame, *c);
        break;
    case 2360:
    case 2363:
    case 2364:
    case 2371:
    case 2372:
    case 2381:
        Boundaries(frame, *c);
        break;
    case 2365:
        Rescale(frame, *c);
        break;
    case 2385:
        SubtractData(frame, *c);
        break;
    case 2395:
        MeanValue(frame, *c);
        break;
    case 10212:
        AddToMultiline(frame, *c);
        break;
    }
}
