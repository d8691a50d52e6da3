// The tomography commands over a file pool: projections cut along chosen
// lines out of every image or 2D-data file into tomographic input files,
// and every tomographic input file interpolated or reconstructed, and the
// projections of every square 2D-data file.
#include "poolwindow/batchrun.h"

#include "app/commondialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/tomodata.h"
#include "dialogs/griddialogs.h"
#include "dialogs/tomodialogs.h"
#include "filepool/batchtomo.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A tomographic input file as every command of the family writes it.
const int kTomographySet = FILE_TOMOGRAPHY | FILE_PROJECTION_SET | FILE_BINARY;
// Build requires that some entry be a grey image or 2D data, since projections are cut out of such
// pictures.
const int kImageOr2D = FILE_GREY_IMAGE | FILE_2D;
// Interpolate, Convolution and ART refuse any entry with one of these bits, so only tomographic
// projection sets go on to the run.
const int kNoSets = FILE_GREY_IMAGE | FILE_2D | FILE_1D;

// Every command of the family is given this format text by Command; these buffers outlive each run
// and serve as the commands' remembered tags and format.
char theTomoFormat[SAVING_TEXT_SIZE] = "%.6g";
char theBuildTag[SAVING_TEXT_SIZE] = "Tomo";
char theInterpolateTag[SAVING_TEXT_SIZE] = "Interpolated";
char theConvolutionTag[SAVING_TEXT_SIZE] = "Conv";
char theARTTag[SAVING_TEXT_SIZE] = "ART";
char theProcessTag[SAVING_TEXT_SIZE] = "Proc";
// The last number of projections typed for Interpolate, offered again on the next run.
NewString theInterpolateText;

// Fills the common pattern of a family command; error may be null, and then the operation name
// stands in the error boxes.
BatchCommand Command(const char* operation, const char* error, int refused, int required,
                     int mask, char* tag, const char* title)
{
    BatchCommand command;
    command.operationName = operation;
    command.errorName = error;
    command.refused = refused;
    command.required = required;
    command.optionMask = mask;
    command.tag = tag;
    command.valueFormat = theTomoFormat;
    command.resultTitle = title;
    return command;
}

// The name of the first tomographic input file of Build: beside the file
// the lines were chosen on, the tag after its name (position 0) or before
// it, numbered from 0000.
std::string FirstSetName(const std::string& chosen, const std::string& folder, int namePos,
                         const char* tag)
{
    NewString stem;
    stem = RemoveExtension(chosen.c_str());
    std::string base = stem.data ? stem.data : "";
    if (namePos == 0)
        return base + tag + "0000.tom";
    NewString file, path;
    file = GetFileName(base.c_str());
    std::string name = std::string(tag) + (file.data ? file.data : "") + "0000";
    path = BuildPath(folder.c_str(), name.c_str(), "tom");
    return path.data ? path.data : "";
}

// Each file yields one projection per chosen line: the run's items only read, while
// GatherLinesWork collects into the shared gathered structure, and after Execute one tomographic
// input file per line is written here.
void Build(FilePoolFrame* frame)
{
    BatchRun run(frame, Command("Get Multiple Projections", "Build Tomographic Input File",
                                FILE_1D | FILE_PROJECTION_SET, kImageOr2D, 0, theBuildTag,
                                "Tomographic-Input"));
    if (!run.CheckTypes())
        return;
    int w = 0, h = 0;
    // The chosen lines must lie inside w x h, so the smallest size makes them lie inside every
    // file of the pool.
    run.pool->pool.SmallestSize(&w, &h);
    if (!run.AskSavingOptions())
        return;
    FilePool& pool = run.pool->pool;
    int n = pool.Count();
    // Every file gets its projection angle, i 180 / n degrees to begin with.
    tEntry<tomoProjection> angles(n);
    for (int i = 0; i < n; ++i) {
        tomoProjection& p = angles.At(i);
        // Evenly spread over half a turn: with n = 4 the angles are 0, 45, 90 and 135 degrees.
        p.angle = i * 180.0 / n;
        p.name = StrDupReserve(pool.entries.At(i).name.data, 0);
    }
    // The dialog may change the angles; any answer but 1 ends the run.
    if (ProjectionAnglesDialog(frame, &angles, n) != 1)
        return;
    LineSet lines;
    if (!ChooseLines(frame, w, h, &lines.centres, &lines.dx, &lines.dy))
        return;
    wxArrayInt marks;
    run.pool->panel->listBox->GetSelections(marks);
    NewString chosenPath, folderPath;
    // The first marked entry, or entry 0 when none is marked, gives the folder the sets are
    // written into and the name the first set is made from.
    chosenPath = pool.AbsolutePath(marks.empty() ? 0 : marks[0]);
    folderPath = GetDirectory(chosenPath.data ? chosenPath.data : "");
    std::string chosen = chosenPath.data ? chosenPath.data : "";
    std::string folder = folderPath.data ? folderPath.data : "";

    // Shared with the work, which fills it while Execute runs; the loop after Execute reads it, so
    // it must outlive the plan's work.
    auto gathered = std::make_shared<LineProjections>();
    gathered->sets.resize(lines.centres.size());
    for (TomoData& set : gathered->sets)
        set.projections.At(n);
    for (int j = 0; j < n; ++j) {
        gathered->angles.push_back(angles.At(j).angle);
        NewString in, relative, name;
        in = pool.AbsolutePath(j);
        // Each file is recorded by its path relative to the sets' folder, with the extension pjn,
        // in list order.
        relative = MakeRelativePath(in.data ? in.data : "", folder.c_str());
        name = ReplaceExtension(relative.data ? relative.data : "", "pjn");
        gathered->names.push_back(name.data ? name.data : "");
        // The items carry only an input; all outputs are written after the run, so no clash check
        // of the plan is needed here.
        BatchItem item;
        item.entry = j;
        item.inputType = pool.entries.At(j).type;
        item.inputs.push_back(in.data ? in.data : "");
        run.plan.items.push_back(std::move(item));
    }
    run.plan.work = GatherLinesWork(lines, gathered);
    run.Execute();
    // An abort writes no set at all.
    if (run.aborted)
        return;
    // For instance chosen "/d/a.png" with tag "Tomo" gives "/d/aTomo0000.tom" at name position 0,
    // otherwise "Tomoa0000.tom" in folder.
    std::string name = FirstSetName(chosen, folder, run.plan.saving.namePos, theBuildTag);
    for (size_t k = 0; k < lines.centres.size(); ++k) {
        ProtocolPrintf("\n%s", name.c_str());
        // Line k's set is finished from what every file gave, then written as output 0 of a target
        // of its own; its box is shown here because Execute has ended, and its results go to the
        // run so that End's result pool lists them.
        FinishLineSet(*gathered, lines, k);
        BatchItem target;
        target.outputs.push_back({name, kTomographySet});
        BatchOutcome outcome;
        WriteBatchOutput(run.plan, target, 0, gathered->sets[k], outcome);
        if (!outcome.boxText.empty())
            ThisMessageBox(frame, outcome.boxText.c_str(), outcome.boxCaption.c_str(), MSG_ERROR);
        ProtocolPrintf("%s", outcome.protocol.c_str());
        for (const BatchResult& result : outcome.results)
            run.AddResult(result);
        frame->SetStatusText(name.c_str(), 0);
        NewString next;
        // The next line's set gets the next number of the same name.
        next = NextNumberedFileName(name.c_str());
        name = next.data ? next.data : "";
    }
}

void Interpolate(FilePoolFrame* frame)
{
    BatchRun run(frame, Command("Filepool Tomography Interpolation", "Tomography Interpolation",
                                kNoSets, FILE_PROJECTION_SET, 1, theInterpolateTag, "Interpolate"));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    if (!theInterpolateText.data)
        theInterpolateText = StrDupReserve("10", 0);
    const char* caption = "Tomographic Interpolation";
    char* answer = ThisGetTextFromUser(frame, "Please Enter the Number of Projections to Interpolate",
                                       caption, theInterpolateText.data, 3);
    // A null answer is Cancel; IsNumberAnswer shows its own box when the text is no number.
    if (!answer || !IsNumberAnswer(frame, answer, caption))
        return;
    // Kept before the range check, so even a refused count is offered next time.
    theInterpolateText = StrDupReserve(answer, 0);
    int m = ParseTypedInt(answer);
    // Fewer than one projection ends the run without a box.
    if (m < 1)
        return;
    if (!run.PlanEachEntry(InterpolateWork(m), kTomographySet))
        return;
    run.Execute();
}

void Convolution(FilePoolFrame* frame)
{
    BatchRun run(frame, Command("Filepool Convolution", "Convolution", kNoSets,
                                FILE_PROJECTION_SET, 20, theConvolutionTag, "Tomo-Convolution"));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int w = 0, h = 0;
    run.pool->pool.SmallestSize(&w, &h);
    // The reconstruction size starts at the smallest width of the pool.
    int size = w, lengthUnit = 0;
    double hanning = 0;
    if (!ConvolutionDialog(frame, &size, &hanning, &lengthUnit, 1))
        return;
    if (!run.PlanEachEntry(ConvolutionWork(size, hanning, lengthUnit), KIND_TOMO_RECONSTRUCTION))
        return;
    run.Execute();
}

void ART(FilePoolFrame* frame)
{
    BatchRun run(frame, Command("ART", nullptr, kNoSets, FILE_PROJECTION_SET, 20, theARTTag, "ART"));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int w = 0, h = 0;
    run.pool->pool.SmallestSize(&w, &h);
    ARTSettings s;
    s.size = w;
    int precalculated = 0;
    const char* startFile = nullptr;
    if (!ARTDialog(frame, &s.size, &s.relaxation, &s.relaxationFixedUpTo, &s.iterations,
                   &s.minimumCorrection, &s.minimumIterationError, &s.smoothingSize,
                   &s.selectiveSmoothing, &s.limitCorrection, &s.lowerLimit, &s.upperLimit,
                   &s.zeroCorrection, &s.weighting, &precalculated, &startFile, 1))
        return;
    // One start field for the whole run.
    auto start = std::make_shared<DoubleField>();
    // The start field is made once from the dialog's choice of a precalculated field or a start
    // file at size s.size; every item's work shares it through the pointer.
    if (!ARTStartField(frame, precalculated, startFile, s.size, start.get()))
        return;
    if (!run.PlanEachEntry(ARTWork(s, start), KIND_TOMO_RECONSTRUCTION))
        return;
    run.Execute();
}

void Process(FilePoolFrame* frame)
{
    BatchRun run(frame, Command("Process", nullptr,
                                FILE_MOD_2PI | FILE_PROJECTION_SET | FILE_1D | FILE_GREY_IMAGE,
                                FILE_2D, 0, theProcessTag, "Tomo-Process"));
    if (!run.CheckTypes())
        return;
    // Projections need square fields: the first entry whose width and height differ is refused and
    // the run ends without a result pool.
    for (int i = 0; i < run.pool->Count(); ++i) {
        const poolFile& e = run.pool->pool.entries.At(i);
        if (e.width != e.height) {
            run.RefuseEntry(i, "\n2D-Data has Different Width and Height", "Filepool Error: Process");
            return;
        }
    }
    int w = 0, h = 0;
    run.pool->pool.SmallestSize(&w, &h);
    if (!run.AskSavingOptions())
        return;
    int size = w, count = 0;
    double* degrees = nullptr;
    // The dialog allocates degrees; the array is built from it before it is freed, and without
    // angles nothing runs.
    if (!MakeProjectionDialog(frame, &size, &count, &degrees) || !degrees)
        return;
    auto angles = std::make_shared<DoubleArray>(degrees, count);
    delete[] degrees;
    // An empty list of angles ends the run without a box.
    if (angles->IsEmpty())
        return;
    // For instance 90 degrees become about 1.5708.
    angles->MultiplyConstant(0.017453292519943295);  // degrees to radians
    if (!run.PlanEachEntry(ProjectionsWork(count, size, angles), kTomographySet))
        return;
    run.Execute();
}

}  // namespace

void FilePoolFrame::DoTomographyCommand(FilePoolFrame* frame, int id)
{
    // Any id not listed gives the internal-error box.
    switch (id) {
    case 5200:
        Build(frame);
        break;
    case 5300:
        Interpolate(frame);
        break;
    case 5400:
        Convolution(frame);
        break;
    case 5500:
        ART(frame);
        break;
    case 5600:
        Process(frame);
        break;
    default:
        BatchInternalError(frame);
        break;
    }
}
