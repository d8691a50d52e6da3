// The batch commands on 8-bit grey images: brightness, contrast,
// equalisation, inversion, remapping, squares, the interlace fields,
// rescaling, local enhancement and the mean intensity of a pool.
// Brightness and the two contrast commands first show a file of the pool,
// so that their dialog previews its effect on a real image; the one value
// chosen there is applied to every image afterwards.
#include "poolwindow/batchrun.h"

#include "app/bitmapwindow.h"
#include "app/roles.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/palette.h"
#include "dialogs/displaydialogs.h"
#include "dialogs/filterdialogs.h"
#include "dialogs/generaldialogs.h"
#include "filepool/batchimage.h"

#include <cfloat>
#include <functional>
#include <memory>
#include <string>

namespace {

enum ImageBatchId {
    BRIGHTNESS = 2110,
    CONTRAST_MANUAL = 2121,
    CONTRAST_THRESHOLD = 2122,
    EQUALIZE = 2123,
    INVERT = 2130,
    REMAP = 2140,
    MEAN = 2150,
    SQUARE = 2160,
    FIELD_1 = 2170,
    FIELD_2 = 2180,
    RESCALE = 2553,
    LOCAL_ENHANCE = 14700,
};

// Every command of the family refuses 2D, 1D and projection sets and
// needs at least one grey image.
const int kRefused = FILE_2D | FILE_1D | FILE_PROJECTION_SET;
const int kRequired = FILE_GREY_IMAGE;
const int kImageOptions = 31;
const int kSquareOptions = 22;

// The family's ASCII format text, shared by all its commands and edited
// in the saving options.
char theImageFormat[SAVING_TEXT_SIZE] = "%3d";

// The remembered tag of each command.
struct ImageTags {
    char brightness[SAVING_TEXT_SIZE] = "Brightness";
    char contrastManual[SAVING_TEXT_SIZE] = "Contrast";
    char contrastThreshold[SAVING_TEXT_SIZE] = "Contrast";
    char equalize[SAVING_TEXT_SIZE] = "Contrast";
    char invert[SAVING_TEXT_SIZE] = "Invert";
    char remap[SAVING_TEXT_SIZE] = "Remap";
    char square[SAVING_TEXT_SIZE] = "Square";
    char field1[SAVING_TEXT_SIZE] = "Itl1";
    char field2[SAVING_TEXT_SIZE] = "Itl2";
    char rescale[SAVING_TEXT_SIZE] = "Scale";
    char enhance[SAVING_TEXT_SIZE] = "Filter";
};

ImageTags& Tags()
{
    static ImageTags tags;
    return tags;
}

BatchCommand Command(const char* operation, const char* errorName, char* tag, const char* title,
                     int optionMask = kImageOptions)
{
    BatchCommand command;
    command.operationName = operation;
    command.errorName = errorName;
    command.refused = kRefused;
    command.required = kRequired;
    command.optionMask = optionMask;
    command.tag = tag;
    command.valueFormat = theImageFormat;
    command.resultTitle = title;
    return command;
}

// The common road of a command whose parameters (if any) are asked by
// ask after the saving options; ask returns the work, or an empty work
// after a Cancel.
void RunImageCommand(FilePoolFrame* frame, const BatchCommand& command,
                     const std::function<BatchWork()>& ask, int newKind = 0)
{
    BatchRun run(frame, command);
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    BatchWork work = ask();
    if (!work)
        return;
    if (!run.PlanEachEntry(std::move(work), newKind))
        return;
    run.Execute();
}

// What a dialog on a shown file is given: the window (its canvas and
// memory context) and the grey image it shows, with the display mapping
// of the window.
using ShownDialog = std::function<int(BitmapWindow& window, const GreyImageView& view)>;

// The dialog on the file OnShownEntry shows, with the grey image it shows
// (the dialogs work on the grey values themselves, read from the same
// file).  False after Cancel or when the file gives no image (quietly).
bool OnShownFile(FilePoolFrame* frame, const ShownDialog& dialog)
{
    return OnShownEntry(frame, [&](BitmapWindow& window, int entry) {
               ByteField image;
               NewString path;
               path = frame->Pool()->pool.AbsolutePath(entry);
               if (path.data) {
                   char* name = path.data;
                   image.Load(name, nullptr);
               }
               if (image.IsEmpty())
                   return 0;
               // OpenEntry shows an image over the display range 0..255.
               return dialog(window, ViewOverRange(image, 0, 255));
           }) != 0;
}

void Brightness(FilePoolFrame* frame)
{
    BatchCommand command = Command("Brightness", nullptr, Tags().brightness, "Brightness");
    RunImageCommand(frame, command, [frame]() -> BatchWork {
        int offset = 0;
        if (!OnShownFile(frame, [frame, &offset](BitmapWindow& w, const GreyImageView& view) {
                return BrightnessDialog(frame, w.canvas, w.memoryDC, &view, &offset, -1, -1, -1,
                                        -1);
            }))
            return {};
        return ImageWork([offset](ByteField& image) { image.AddOffset(offset); });
    });
}

void ContrastManually(FilePoolFrame* frame)
{
    BatchCommand command =
        Command("Contrast Manually", nullptr, Tags().contrastManual, "Contrast-Manually");
    RunImageCommand(frame, command, [frame]() -> BatchWork {
        int lower = 0, upper = 255;
        if (!OnShownFile(frame,
                         [frame, &lower, &upper](BitmapWindow& w, const GreyImageView& view) {
                             DoubleArray histogram = view.image->Histogram();
                             return ContrastManualDialog(frame, w.canvas, w.memoryDC, &view,
                                                         histogram, &lower, &upper, -1, -1, -1,
                                                         -1);
                         }))
            return {};
        return ImageWork([lower, upper](ByteField& image) { image.ContrastStretch(lower, upper); });
    });
}

void ContrastThreshold(FilePoolFrame* frame)
{
    BatchCommand command =
        Command("Contrast Threshold", nullptr, Tags().contrastThreshold, "Contrast-Threshold");
    RunImageCommand(frame, command, [frame]() -> BatchWork {
        double threshold = 0.0;
        if (!OnShownFile(frame, [frame, &threshold](BitmapWindow& w, const GreyImageView& view) {
                DoubleArray histogram = view.image->Histogram();
                return ContrastThresholdDialog(frame, w.canvas, w.memoryDC, &view, histogram,
                                               &threshold, -1, -1, -1, -1);
            }))
            return {};
        return ImageWork([threshold](ByteField& image) { image.StretchByHistogram(threshold); });
    });
}

// The commands without parameters.
void Plain(FilePoolFrame* frame, int id)
{
    ImageTags& tags = Tags();
    BatchCommand command;
    std::function<void(ByteField&)> operation;
    switch (id) {
    case EQUALIZE:
        command = Command("Contrast Histogram Equivalisation", nullptr, tags.equalize, "Contrast");
        operation = [](ByteField& image) { image.Equalize(); };
        break;
    case INVERT:
        command = Command("Invert Intensity", nullptr, tags.invert, "Invert");
        operation = [](ByteField& image) { image.Invert(); };
        break;
    case FIELD_1:
        command = Command("Extract Interlace Field_1", "Interlace Field_1", tags.field1,
                          "Interlace1");
        operation = [](ByteField& image) { image = image.EvenLines(); };
        break;
    default:
        command = Command("Extract Interlace Field_2", "Interlace Field_2", tags.field2,
                          "Interlace2");
        operation = [](ByteField& image) { image = image.OddLines(); };
        break;
    }
    RunImageCommand(frame, command, [&operation] { return ImageWork(operation); });
}

void Remap(FilePoolFrame* frame)
{
    // The bounds accepted last, "MIN" and "MAX" kept as such.
    static double newMinimum = 0.0, newMaximum = 255.0;
    BatchCommand command = Command("Remap Intensity", nullptr, Tags().remap, "Remap-Intensity");
    RunImageCommand(frame, command, [frame]() -> BatchWork {
        if (!TwoValuesDialog(frame, &newMinimum, &newMaximum, 0, 255, 0, 255, "New Minimum    ",
                             "New Maximum    ", "File Pool: Remap Intensity"))
            return {};
        return RemapWork(newMinimum, newMaximum);
    });
}

void Square(FilePoolFrame* frame)
{
    BatchCommand command =
        Command("Square Intensity", nullptr, Tags().square, "Square", kSquareOptions);
    RunImageCommand(frame, command, [] { return SquareWork(); }, KIND_2D_DATA);
}

void Rescale(FilePoolFrame* frame)
{
    BatchCommand command = Command("Rescale Image", nullptr, Tags().rescale, "Rescaled-Images");
    RunImageCommand(frame, command, [frame]() -> BatchWork {
        double horizontal = 1.0, vertical = 1.0;
        int method = 0, interpolation = 1;
        if (!ScalingDialog2D(frame, &horizontal, &vertical, &method, &interpolation))
            return {};
        return RescaleWork(method, horizontal, vertical, interpolation != 0);
    });
}

void LocalEnhance(FilePoolFrame* frame)
{
    BatchCommand command =
        Command("Local Enhance Filter", nullptr, Tags().enhance, "Local-Enhance");
    RunImageCommand(frame, command, [frame]() -> BatchWork {
        int size = 3;
        double factor = 0.0;
        if (!SelectiveFilterDialog(frame, &size, nullptr, &factor, nullptr, nullptr))
            return {};
        // The batch's progress window alone reports.
        return ImageWork(
            [size, factor](ByteField& image) { image = image.LocalEnhance(size, factor, nullptr); });
    });
}

// Shows a window that another library makes; false when there is none.
template <class Request>
bool ShowMade(Role role, Request& request)
{
    return ShowOrDiscard(MakeForRole(role, request));
}

// The pixelwise mean and spread of every image of the pool: two new
// windows named after the first file, no files written and no pool.
void MeanIntensityOfPool(FilePoolFrame* frame)
{
    BatchCommand command = Command("Mean Intensity", nullptr, nullptr, nullptr, 0);
    BatchRun run(frame, command);
    if (!run.CheckTypes())
        return;
    FilePoolWindow* pool = run.pool;
    if (!run.SameSizes("The Images do not have all the Same Size", "Filepool Error: Mean Intensity"))
        return;
    const poolFile& first = pool->pool.entries.At(0);
    auto sums = std::make_shared<MeanIntensity>();
    if (!sums->Start(first.width, first.height))
        return;
    // Every image must have the size of the sums; one of another size is
    // passed over.
    run.plan.width = first.width;
    run.plan.height = first.height;
    run.plan.work = MeanIntensityWork(sums);
    for (int j = 0; j < pool->Count(); ++j) {
        BatchItem item;
        item.entry = j;
        item.inputType = pool->pool.entries.At(j).type;
        NewString in;
        in = pool->pool.AbsolutePath(j);
        if (!in.data)
            return;
        item.inputs.push_back(in.data);
        run.plan.items.push_back(std::move(item));
    }
    run.Execute();
    if (run.aborted)
        return;
    DoubleField mean, deviation;
    if (!sums->Finish(mean, deviation))
        return;
    NewString base, absolute;
    absolute = pool->pool.AbsolutePath(0);
    base = RemoveExtension(absolute.data ? absolute.data : "");
    std::string stem = base.data ? base.data : "";
    const unsigned char* grey = theBuiltinPalettes(PALETTE_GREY);

    // The mean over its own range spread onto the grey values 0..255.
    ByteField meanImage = mean.ToByteFieldClipped(-DBL_MAX, DBL_MAX);
    mean.Clear();
    ByteField display = meanImage.Stretch(0, 255);
    if (!meanImage.IsEmpty() && !display.IsEmpty()) {
        std::string name = stem + "-Mean.img";
        ImageWindowRequest request{meanImage, display, grey, name.c_str()};
        ShowMade(Role::ImageOfBytes, request);
    }
    std::string name = stem + "-Sigma.bin";
    FieldWindowRequest request{deviation,   KIND_2D_DATA,    grey,
                               name.c_str(), theMinusInfinity, thePlusInfinity};
    ShowMade(Role::DataOfField, request);
}

}  // namespace

void FilePoolFrame::DoImageCommand(FilePoolFrame* frame, int id)
{
    switch (id) {
    case BRIGHTNESS:
        Brightness(frame);
        break;
    case CONTRAST_MANUAL:
        ContrastManually(frame);
        break;
    case CONTRAST_THRESHOLD:
        ContrastThreshold(frame);
        break;
    case EQUALIZE:
    case INVERT:
    case FIELD_1:
    case FIELD_2:
        Plain(frame, id);
        break;
    case REMAP:
        Remap(frame);
        break;
    case MEAN:
        MeanIntensityOfPool(frame);
        break;
    case SQUARE:
        Square(frame);
        break;
    case RESCALE:
        Rescale(frame);
        break;
    case LOCAL_ENHANCE:
        LocalEnhance(frame);
        break;
    default:
        BatchInternalError(frame);
        break;
    }
}
