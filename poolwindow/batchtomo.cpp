// The tomography commands over a file pool: projections cut along chosen
// lines out of every image or 2D-data file into tomographic input files,
// and every tomographic input file interpolated or reconstructed, and the
// projections of every square 2D-data file.
#include "poolwindow/batchrun.h"

#include "app/commondialogs.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/tomodata.h"
#include "dialogs/tomodialogs.h"
#include "filepool/batchtomo.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A tomographic input file as every command of the family writes it.
const int kTomographySet = FILE_TOMOGRAPHY | FILE_PROJECTION_SET | FILE_BINARY;
const int kImageOr2D = FILE_GREY_IMAGE | FILE_2D;
const int kNoSets = FILE_GREY_IMAGE | FILE_2D | FILE_1D;

char theTomoFormat[SAVING_TEXT_SIZE] = "%.6g";
char theBuildTag[SAVING_TEXT_SIZE] = "Tomo";
char theInterpolateTag[SAVING_TEXT_SIZE] = "Interpolated";
char theConvolutionTag[SAVING_TEXT_SIZE] = "Conv";
char theARTTag[SAVING_TEXT_SIZE] = "ART";
char theProcessTag[SAVING_TEXT_SIZE] = "Proc";
NewString theInterpolateText;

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

// The smallest width and height over the pool (a tomographic input's width
// is its points per projection).
void SmallestSize(FilePoolWindow* pool, int* w, int* h)
{
    int n = pool->Count();
    *w = n > 0 ? pool->pool.entries.At(0).width : 0;
    *h = n > 0 ? pool->pool.entries.At(0).height : 0;
    for (int i = 1; i < n; ++i) {
        *w = std::min(*w, pool->pool.entries.At(i).width);
        *h = std::min(*h, pool->pool.entries.At(i).height);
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
    if (!answer || !IsNumberAnswer(frame, answer, caption))
        return;
    theInterpolateText = StrDupReserve(answer, 0);
    int m = ParseTypedInt(answer);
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
    SmallestSize(run.pool, &w, &h);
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
    SmallestSize(run.pool, &w, &h);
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
    for (int i = 0; i < run.pool->Count(); ++i) {
        const poolFile& e = run.pool->pool.entries.At(i);
        if (e.width != e.height) {
            run.RefuseEntry(i,
                            std::string("Selected Operation cannot be Applied to all Files in "
                                        "Filepool.\nThe 1st Invalid File is  \"") +
                                (e.name.data ? e.name.data : "") +
                                "\".\n\n2D-Data has Different Width and Height",
                            "Filepool Error: Process");
            return;
        }
    }
    int w = 0, h = 0;
    SmallestSize(run.pool, &w, &h);
    if (!run.AskSavingOptions())
        return;
    int size = w, count = 0;
    double* degrees = nullptr;
    if (!MakeProjectionDialog(frame, &size, &count, &degrees) || !degrees)
        return;
    auto angles = std::make_shared<DoubleArray>(degrees, count);
    delete[] degrees;
    if (angles->IsEmpty())
        return;
    angles->MultiplyConstant(0.017453292519943295);  // degrees to radians
    if (!run.PlanEachEntry(ProjectionsWork(count, size, angles), kTomographySet))
        return;
    run.Execute();
}

}  // namespace

void FilePoolFrame::DoTomographyCommand(FilePoolFrame* frame, int id)
{
    switch (id) {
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

bool FilePoolFrame::TomographyCommandBuilt(int id)
{
    return id == 5300 || id == 5400 || id == 5500 || id == 5600;
}
