// The batch commands that apply alike to 8-bit images and to 2D data: the
// turns and mirrors, Clip, the convolutions and the median, the
// substitution of masked values, the subtraction of a chosen file or of a
// reference within groups of the pool, and the pool's files into one slide
// show.  The checks and dialogs are here; the work on each file is that of
// filepool/batchimageor2d.h.
#include "poolwindow/batchrun.h"

#include "app/menus.h"
#include "app/roles.h"
#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/filterkernel.h"
#include "dialogs/filterdialogs.h"
#include "dialogs/maskdialogs.h"
#include "dialogs/pointdialogs.h"
#include "filepool/batchimageor2d.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// ---- Remembered for the whole run of the program ----

// The ASCII format text of the family, handed to the image and the 2D
// writers alike.
char theImageOr2DFormat[SAVING_TEXT_SIZE] = "%d";
char theRotateLeftTag[SAVING_TEXT_SIZE] = "Rotate";
char theRotateRightTag[SAVING_TEXT_SIZE] = "Rotate";
char theRotate180Tag[SAVING_TEXT_SIZE] = "Rotate";
char theMirrorHorizontalTag[SAVING_TEXT_SIZE] = "Mirror";
char theMirrorVerticalTag[SAVING_TEXT_SIZE] = "Mirror";
char theConvolutionTag[SAVING_TEXT_SIZE] = "Filter";
char theMedianTag[SAVING_TEXT_SIZE] = "Filter";
char theSubstituteTag[SAVING_TEXT_SIZE] = "Subst";
char theClipTag[SAVING_TEXT_SIZE] = "Clip";
char theSubtractTag[SAVING_TEXT_SIZE] = "Sub";
char theGroupSubtractTag[SAVING_TEXT_SIZE] = "Subi";
// The filters chosen last in the two open dialogs of Subtract.
int theSubtract2DFilter = 0;
int theSubtractImageFilter = 0;

// Entries that none of these commands can work on: 1D data and
// projection sets; and the kinds that they work on.
const int kRefused = FILE_1D | FILE_PROJECTION_SET;
const int kRequired = FILE_GREY_IMAGE | FILE_2D;
const int kAllOptions = 31;
const int kNoImageType = 23;

enum {
    ID_SUBTRACT = 2551,
    ID_CLIP = 2700,
    ID_ROTATE_LEFT = 3310,
    ID_ROTATE_RIGHT = 3320,
    ID_ROTATE_180 = 3330,
    ID_MIRROR_HORIZONTAL = 3410,
    ID_MIRROR_VERTICAL = 3420,
    ID_SLIDE_SHOW = 3702,
    ID_HIGHPASS = 14200,
    ID_USER_KERNEL = 14300,
    ID_MEDIAN = 14400,
    ID_SUBSTITUTE_MASKED = 24520,
    ID_GROUP_SUBTRACT = 25621,
};

BatchCommand CommandOf(const char* operation, const char* errorName, char* tag,
                       const char* title, int refused = kRefused, int required = kRequired,
                       int optionMask = kAllOptions)
{
    BatchCommand command;
    command.operationName = operation;
    command.errorName = errorName;
    command.refused = refused;
    command.required = required;
    command.optionMask = optionMask;
    command.tag = tag;
    command.valueFormat = theImageOr2DFormat;
    command.resultTitle = title;
    return command;
}

// The pool's content for the commands that work on one kind only: 1 for
// images, 2 for 2D data; 0 after the box for a pool of both kinds, or
// quietly for a pool of neither.
int OneKindOf(BatchRun& run)
{
    const int all = run.pool->AllTypes();
    if ((all & FILE_2D) && (all & FILE_GREY_IMAGE)) {
        ThisMessageBox(run.frame, "Selected Operation can be Applied either to Images or to 2D-Data",
                       "Filepool Error", MSG_ERROR);
        return 0;
    }
    if (all & FILE_GREY_IMAGE)
        return 1;
    return (all & FILE_2D) ? 2 : 0;
}

// ---- Turns and mirrors ----

struct TurnCommand {
    int id;
    const char* operation;
    char* tag;
    const char* title;
    Turn turn;
};

const TurnCommand kTurns[] = {
    {ID_ROTATE_LEFT, "Rotate Left", theRotateLeftTag, "Rotate-Left", TURN_LEFT},
    {ID_ROTATE_RIGHT, "Rotate Right", theRotateRightTag, "Rotate-Right", TURN_RIGHT},
    {ID_ROTATE_180, "Rotate 180", theRotate180Tag, "Rotate-180", TURN_180},
    {ID_MIRROR_HORIZONTAL, "Mirror Horizontal", theMirrorHorizontalTag, "Mirror-Horizontal",
     MIRROR_TOP_BOTTOM},
    {ID_MIRROR_VERTICAL, "Mirror Vertical", theMirrorVerticalTag, "Mirror-Vertical",
     MIRROR_LEFT_RIGHT},
};

void TurnFiles(FilePoolFrame* frame, const TurnCommand& c)
{
    BatchRun run(frame, CommandOf(c.operation, nullptr, c.tag, c.title));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    if (run.PlanEachEntry(TurnWork(c.turn)))
        run.Execute();
}

// ---- Clip ----

void Clip(FilePoolFrame* frame)
{
    BatchRun run(frame, CommandOf("Clip", nullptr, theClipTag, "Clip"));
    if (!run.CheckTypes())
        return;
    int width = 0, height = 0;
    run.pool->pool.SmallestSize(&width, &height);
    if (!run.AskSavingOptions())
        return;
    int x1 = 0, y1 = 0, x2 = width - 1, y2 = height - 1;
    if (!PointCoordinatesDialog(frame, &x1, &y1, &x2, &y2))
        return;
    if (run.PlanEachEntry(ClipWork(x1, y1, x2, y2)))
        run.Execute();
}

// ---- Convolutions and the median ----

struct PresetCommand {
    int id;
    const char* errorName;
};

const PresetCommand kPresets[] = {
    {14110, "Lowpass 3x3"},   {14120, "Lowpass 5x5"},     {14130, "Lowpass 7x7"},
    {14140, "Lowpass Gauss"}, {14150, "Lowpass PillBox"}, {ID_HIGHPASS, "Highpass 3x3"},
};

const char* ConvolutionErrorName(int id)
{
    for (const PresetCommand& p : kPresets)
        if (p.id == id)
            return p.errorName;
    return "Convolution Filter";
}

// How 2D data of the pool treat invalid values in a window of elements;
// false after Cancel.
bool AskInvalidHandling(FilePoolFrame* frame, int elements, InvalidHandling* handling)
{
    int replace = 0, mode = 0, minValid = 1;
    if (!InvalidTreatmentDialog(frame, elements, &replace, &mode, &minValid))
        return false;
    handling->flexible = mode == 1;
    handling->keepInvalid = replace == 0;
    handling->minValid = minValid;
    return true;
}

void Convolution(FilePoolFrame* frame, int id)
{
    BatchRun run(frame, CommandOf("Convolution Filter", ConvolutionErrorName(id),
                                  theConvolutionTag, "Convolution-Filter"));
    if (!run.CheckTypes())
        return;
    auto kernel = std::make_shared<FilterKernel>();
    ConvolutionParameters p;
    if (const FilterKernel* preset = PresetKernel(id))
        *kernel = preset->Copy();
    if (!run.AskSavingOptions())
        return;
    if (kernel->IsEmpty()) {
        int repeat = 1;
        double offset = 0.0;
        char absolute = 1;
        if (!FilterKernelDialog(frame, kernel.get(), &repeat, &offset, &absolute))
            return;
        p.repeat = repeat;
        p.offset = OffsetAsInt(offset);
        p.absolute = absolute != 0;
    }
    if (kernel->IsEmpty())
        return;
    // Only the mean of a window of ones can do with its valid neighbours.
    if ((run.pool->AllTypes() & FILE_2D) && kernel->IsAllOnes() &&
        !AskInvalidHandling(frame, kernel->width * kernel->height, &p.invalid))
        return;
    p.signedFor2D = id == ID_HIGHPASS;
    p.kernel = kernel;
    if (run.PlanEachEntry(ConvolutionWork(p)))
        run.Execute();
}

void Median(FilePoolFrame* frame)
{
    BatchRun run(frame, CommandOf("Median Filter", nullptr, theMedianTag, "Median-Filter"));
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int size = 3, repeat = 1;
    if (!SelectiveFilterDialog(frame, &size, &repeat, nullptr, nullptr, nullptr))
        return;
    InvalidHandling invalid;
    if ((run.pool->AllTypes() & FILE_2D) && !AskInvalidHandling(frame, size * size, &invalid))
        return;
    if (run.PlanEachEntry(MedianWork(size, repeat, invalid)))
        run.Execute();
}

// ---- Substitute Masked Values ----

void SubstituteMasked(FilePoolFrame* frame)
{
    BatchRun run(frame, CommandOf("Substitute Masked Values", nullptr, theSubstituteTag,
                                  "Substituted-Mask"));
    if (!run.CheckTypes())
        return;
    const int other = run.pool->pool.FirstOtherSize();
    if (other >= 0) {
        run.RefuseEntry(other, "The Images/2D-Data do not have all the Same Size",
                    "Filepool Error: Substitute Masked Values");
        return;
    }
    const poolFile& first = run.pool->pool.entries.At(0);
    const size_t bytes = (size_t(first.width) * size_t(first.height) + 7) / 8;
    if (first.width <= 0 || first.height <= 0 || bytes > size_t(INT_MAX))
        return;
    if (!run.AskSavingOptions())
        return;
    auto mask = std::make_shared<ByteArray>();
    double value = 0.0;
    if (!SubstituteMaskedDialog(frame, *mask, int(bytes), &value))
        return;
    // The mask is for files of entry 0's size: a file that loads at another
    // size is invalid data rather than masked by bits that are not its own.
    run.plan.width = first.width;
    run.plan.height = first.height;
    if (run.PlanEachEntry(SubstituteMaskedWork(mask, value)))
        run.Execute();
}

// ---- Subtract a chosen file ----

// The folder of entry 0, where the file to subtract most likely lies.
std::string FirstEntryFolder(FilePoolWindow* pool)
{
    NewString path, folder;
    path = pool->pool.AbsolutePath(0);
    folder = GetDirectory(path.data ? path.data : "");
    return folder.data ? folder.data : "";
}

template <class Data>
bool LoadChosen(Data& data, const char* path)
{
    NewString copy;
    copy = StrDupReserve(path, 0);
    char* name = copy.data;
    if (name)
        data.Load(name, nullptr);
    return !data.IsEmpty();
}

void Subtract(FilePoolFrame* frame)
{
    // In an image window the item arms a subtraction by a click into
    // another window; a pool has nothing to arm.
    if (frame->menuBar)
        frame->menuBar->Check(ID_SUBTRACT, false);
    BatchCommand command = CommandOf("Subtract", nullptr, theSubtractTag, "Subtract");
    BatchRun run(frame, command);
    const int kind = OneKindOf(run);
    if (kind == 0)
        return;
    const bool images = kind == 1;
    run.command.errorName = images ? "Subtract Image" : "Subtract 2D-Data";
    run.command.refused = kRefused | (images ? FILE_2D : FILE_GREY_IMAGE);
    run.command.required = images ? FILE_GREY_IMAGE : FILE_2D;
    run.command.optionMask = images ? kAllOptions : kNoImageType;
    if (!run.CheckTypes())
        return;
    const int other = run.pool->pool.FirstOtherSize();
    if (other >= 0) {
        run.RefuseEntry(other,
                    images ? "The Image Files do not have all the Same Size"
                           : "The 2D-Data Files do not have all the Same Size",
                    "Filepool Error: Subtract");
        return;
    }
    const poolFile& first = run.pool->pool.entries.At(0);
    const std::string folder = FirstEntryFolder(run.pool);
    // The dialog's answer lives in its own buffer until its next call.
    const char* picked =
        images ? ThisFileDialog(frame, "Choose an Image File to Subtract", &theSubtractImageFilter,
                                folder.c_str(), ImageFileFilter(), FD_OPEN, nullptr)
               : ThisFileDialog(frame, "Choose a 2D-Data File to Subtract", &theSubtract2DFilter,
                                folder.c_str(), Data2DRealFileFilter(), FD_OPEN, nullptr);
    if (!picked)
        return;
    const std::string chosen = picked;
    BatchWork work;
    if (images) {
        auto operand = std::make_shared<ByteField>();
        if (!LoadChosen(*operand, chosen.c_str()) || operand->width != first.width ||
            operand->height != first.height) {
            ThisMessageBox(frame, "The Image to Subtract is not Valid or does not have the Same Size",
                           "Filepool Error: Subtract Image", MSG_ERROR);
            return;
        }
        work = SubtractImageWork(operand);
    } else {
        auto operand = std::make_shared<DoubleField>();
        if (!LoadChosen(*operand, chosen.c_str()) || operand->width != first.width ||
            operand->height != first.height || (operand->kind & FILE_FREQUENCY)) {
            ThisMessageBox(frame,
                           "The 2D-Data to Subtract is not Valid or does not have the Same Size",
                           "Filepool Error: Subtract 2D-Data", MSG_ERROR);
            return;
        }
        work = SubtractFieldWork(operand);
    }
    if (!run.AskSavingOptions())
        return;
    // The operand has entry 0's size: so must every file it is taken from.
    run.plan.width = first.width;
    run.plan.height = first.height;
    if (run.PlanEachEntry(work))
        run.Execute();
}

// ---- Subtract every ith file ----

void GroupSubtract(FilePoolFrame* frame)
{
    BatchRun run(frame, CommandOf("Subtract", "Subtract", theGroupSubtractTag, "GroupSubtract",
                                  0, kRequired, kNoImageType));
    int groupSize = 2;
    char argumentLast = 0;
    if (!FilePoolSubtractDialog(frame, &groupSize, &argumentLast))
        return;
    const int kind = OneKindOf(run);
    if (kind == 0)
        return;
    if (!run.AskSavingOptions())
        return;
    run.plan.work = GroupSubtractWork(kind == 1);
    const FilePool& pool = run.pool->pool;
    for (const GroupPair& pair : GroupSubtractionPairs(pool.Count(), groupSize, argumentLast != 0)) {
        BatchItem item;
        item.entry = pair.entry;
        item.inputType = pool.entries.items[pair.entry].type;
        BatchTarget target;
        if (!run.NameOutput(pair.entry, 0, "", &target))
            return;
        item.outputs.push_back(target);
        for (int i : {pair.entry, pair.reference}) {
            NewString path;
            path = pool.AbsolutePath(i);
            if (!path.data)
                return;
            item.inputs.push_back(path.data);
        }
        run.plan.items.push_back(std::move(item));
    }
    if (run.CheckPlan())
        run.Execute();
}

// ---- Every file into one slide show ----

void AddToSlideShow(FilePoolFrame* frame)
{
    BatchRun run(frame, CommandOf("", "Add to Flipping Window", nullptr, nullptr));
    if (!run.CheckTypes())
        return;
    const FilePool& pool = run.pool->pool;
    const int n = pool.Count();
    // The paths in list order, then an empty text that ends the list.
    std::unique_ptr<NewString[]> paths(new (std::nothrow) NewString[size_t(n) + 1]);
    if (!paths)
        return;
    for (int i = 0; i < n; ++i)
        paths[i] = pool.AbsolutePath(i);
    SlideShowRequest request{frame, paths.get()};
    ShowOrDiscard(MakeForRole(Role::SlideShowOfFiles, request));
}

}  // namespace

void FilePoolFrame::DoImageOr2DCommand(FilePoolFrame* frame, int id)
{
    for (const TurnCommand& c : kTurns)
        if (c.id == id)
            return TurnFiles(frame, c);
    switch (id) {
    case ID_SUBTRACT:
        Subtract(frame);
        break;
    case ID_CLIP:
        Clip(frame);
        break;
    case ID_SLIDE_SHOW:
        AddToSlideShow(frame);
        break;
    case 14110:
    case 14120:
    case 14130:
    case 14140:
    case 14150:
    case ID_HIGHPASS:
    case ID_USER_KERNEL:
        Convolution(frame, id);
        break;
    case ID_MEDIAN:
        Median(frame);
        break;
    case ID_SUBSTITUTE_MASKED:
        SubstituteMasked(frame);
        break;
    case ID_GROUP_SUBTRACT:
        GroupSubtract(frame);
        break;
    default:
        BatchInternalError(frame);
        break;
    }
}
