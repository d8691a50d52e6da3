// The FFT batch commands of a file pool: zero padding, the Gerchberg
// fringe extrapolation, and the forward 2D FFT with a masked back
// transformation to an image, 2D data, phase modulo 2 pi or phase.  The
// sizes, masks and points are fixed before the first file; the per-file
// work is filepool/batchfft.h.
#include "poolwindow/batchrun.h"

#include "app/commondialogs.h"
#include "base/floatingpoint.h"
#include "base/shell.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "dialogs/fftdialogs.h"
#include "filepool/batchfft.h"

#include <memory>
#include <string>

namespace {

// Menu ids of the six commands. DoFFTCommand dispatches on them, and ForwardAndBack chooses its
// output, tag and titles from them.
enum FFTBatchCommand {
    RECALCULATE_IMAGE = 6410,
    CALCULATE_MOD_2PI = 6420,
    CALCULATE_PHASE = 6430,
    RECALCULATE_DATA = 6440,
    GERCHBERG = 6605,
    ZERO_PADDING = 6700,
};

// The remembered texts of the family: one ASCII format for all six
// commands, and the tags (one for both recalculations).
char theFFTFormat[SAVING_TEXT_SIZE] = "%.6g";
char thePadTag[SAVING_TEXT_SIZE] = "Pad";
char theGerchbergTag[SAVING_TEXT_SIZE] = "Gerchberg";
char theFFTTag[SAVING_TEXT_SIZE] = "FFT";
char theM2PTag[SAVING_TEXT_SIZE] = "M2P";
char thePhaseTag[SAVING_TEXT_SIZE] = "Phase";

// Kept across runs. The radio choice starts from it, and ZeroPadWork receives the mode the user
// picked.
int thePaddingMode = 0;

const int kRefusedNotImageOr2D = FILE_1D | FILE_PROJECTION_SET;
// Adding FILE_2D to the refused kinds leaves grey images as the only input Gerchberg accepts.
const int kRefusedNotImage = FILE_1D | FILE_PROJECTION_SET | FILE_2D;
const int kImageOr2D = FILE_GREY_IMAGE | FILE_2D;

// Wraps a dialog's mask in a shared, const object, so the per-file work of every entry can hold
// the same mask once the local array is gone.
std::shared_ptr<const ByteArray> Shared(ByteArray& mask)
{
    auto shared = std::make_shared<ByteArray>();
    *shared = mask;
    return shared;
}

void ZeroPadding(FilePoolFrame* frame)
{
    BatchCommand command;
    command.operationName = "Zero Padding";
    command.refused = kRefusedNotImageOr2D;
    command.required = kImageOr2D;
    command.optionMask = 31;
    command.tag = thePadTag;
    command.valueFormat = theFFTFormat;
    command.resultTitle = "Zero-Pad";
    BatchRun run(frame, command);
    // A wrong file kind ends the command before the saving options are asked, so the user is never
    // questioned about a run that cannot start.
    if (!run.CheckTypes() || !run.AskSavingOptions())
        return;
    int largestWidth = 0, largestHeight = 0;
    // The pool's largest stored size is handed to ZeroPadWork whichever padding mode is chosen.
    run.pool->pool.LargestSize(&largestWidth, &largestHeight);
    const char* const modes[] = {" Zero Pad Each File to NEXT Matching Size",
                                 " Zero Pad all Files to SAME Size"};
    // A negative result (the choice was cancelled) ends the command before any plan is made.
    if (ThisGetRadioChoice(frame, "Zero Padding", "Padding Mode", 2, const_cast<char**>(modes),
                           &thePaddingMode, 1, 2) < 0)
        return;
    if (!run.PlanEachEntry(ZeroPadWork(thePaddingMode, largestWidth, largestHeight)))
        return;
    run.Execute();
}

void Gerchberg(FilePoolFrame* frame)
{
    BatchCommand command;
    command.operationName = "Gerchberg Fringe Extrapolation";
    command.refused = kRefusedNotImage;
    command.required = FILE_GREY_IMAGE;
    command.optionMask = 31;
    command.tag = theGerchbergTag;
    command.valueFormat = theFFTFormat;
    command.resultTitle = "Gerchberg";
    BatchRun run(frame, command);
    if (!run.CheckTypes())
        return;
    FilePoolWindow* pool = run.pool;
    // The masks below are drawn for a single size, so unequal files end the command here, before
    // the saving options and the dialog.
    if (!run.SameSizes("\nThe Images/2D-Data do not have all the Same Size.",
                       "Filepool Error: Gerchberg Fringe Extrapolation"))
        return;
    if (!run.AskSavingOptions())
        return;
    // The first entry's size stands for every entry, since SameSizes has just checked that they
    // all agree.
    const poolFile& first = pool->pool.entries.At(0);
    int iterations = 0;
    ByteArray fftMask, imageMask;
    if (!GerchbergDialog(frame, first.width, first.height, &iterations, fftMask, imageMask, 1))
        return;
    // Both masks were made for this size: a file of another one is invalid.
    run.plan.width = first.width;
    run.plan.height = first.height;
    // Every file's work shares both masks. GerchbergWork takes the image mask first, while the
    // dialog filled the FFT mask first.
    if (!run.PlanEachEntry(GerchbergWork(Shared(imageMask), Shared(fftMask), iterations)))
        return;
    run.Execute();
}

// Four commands share this path: forward FFT at one power-of-two size, then a masked back
// transform whose output is chosen by id. Option mask 20 is raised to 28 only for the image
// output.
void ForwardAndBack(FilePoolFrame* frame, int id)
{
    BatchCommand command;
    command.refused = kRefusedNotImageOr2D;
    command.required = kImageOr2D;
    command.optionMask = 20;
    command.valueFormat = theFFTFormat;
    FFTBackParameters p;
    int newKind = 0;
    switch (id) {
    case RECALCULATE_IMAGE:
    case RECALCULATE_DATA:
        command.operationName = "Back FFT";
        command.errorName = "2D FFT and Back Transformation";
        command.tag = theFFTTag;
        command.resultTitle = "2D-FFT";
        if (id == RECALCULATE_IMAGE) {
            command.optionMask = 28;
            p.output = FFT_BACK_IMAGE;
            newKind = FILE_GREY_IMAGE;
        } else {
            p.output = FFT_BACK_DATA;
            newKind = KIND_2D_DATA;
        }
        break;
    case CALCULATE_MOD_2PI:
        command.operationName = "FFT Back to Mod 2Pi";
        command.errorName = "2D FFT and Back Transformation to M2P";
        command.tag = theM2PTag;
        command.resultTitle = "2D-FFT-M2P";
        p.output = FFT_BACK_MOD_2PI;
        newKind = KIND_PHASE_MOD_2PI;
        break;
    // Reached only by CALCULATE_PHASE, the one remaining id that DoFFTCommand sends here.
    default:
        command.operationName = "FFT Back to Phase";
        command.errorName = "2D FFT and Back Transformation to Phase";
        command.tag = thePhaseTag;
        command.resultTitle = "2D-FFT-Phase";
        p.output = FFT_BACK_PHASE;
        newKind = KIND_PHASE;
    }
    BatchRun run(frame, command);
    if (!run.CheckTypes())
        return;
    // One size for every file of the run, from the stored sizes, so that
    // one FFT mask serves every spectrum.
    const FilePool& pool = run.pool->pool;
    int largestWidth = 0, largestHeight = 0;
    pool.LargestSize(&largestWidth, &largestHeight);
    // Every spectrum is rounded up to a power of two from the largest file. For example, a largest
    // size of 600 x 480 gives 1024 x 512, so one FFT mask fits all.
    p.width = NextPowerOf2(unsigned(largestWidth));
    p.height = NextPowerOf2(unsigned(largestHeight));
    if (!run.AskSavingOptions())
        return;
    int zero = 0;
    ByteArray fftMask, unwrapMask;
    int accepted = 0;
    // Only the phase output asks for the unwrapping method, start point, phase jump and zero
    // point. The smallest stored size bounds the points, so they exist in every file.
    if (id == CALCULATE_PHASE) {
        // The points are typed in the pixels of the files as stored and
        // must lie in every one of them.
        int smallestWidth = 0, smallestHeight = 0;
        pool.SmallestSize(&smallestWidth, &smallestHeight);
        accepted = FFTUnwrapDialog(frame, 2, p.width, p.height, &zero, fftMask, unwrapMask,
                                   &p.method, &p.startX, &p.startY, &p.phaseJump, &p.zeroX,
                                   &p.zeroY, nullptr, smallestWidth, smallestHeight);
    } else {
        // Passes 2 for mod 2 pi, as the phase case does, and 1 for the two recalculations. The
        // null pointers mean no points or method are asked.
        accepted = FFTUnwrapDialog(frame, id == CALCULATE_MOD_2PI ? 2 : 1, p.width, p.height,
                                   &zero, fftMask, unwrapMask, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    }
    // Zero means the dialog was cancelled, and nothing is planned.
    if (!accepted)
        return;
    p.fftMask = Shared(fftMask);
    p.unwrapMask = Shared(unwrapMask);
    // newKind sets the kind of every output: grey image, 2D data, phase mod 2 pi or phase.
    if (!run.PlanEachEntry(FFTBackWork(p), newKind))
        return;
    run.Execute();
}

}  // namespace

// Any id outside the six enum values reaches BatchInternalError rather than a command.
void FilePoolFrame::DoFFTCommand(FilePoolFrame* frame, int id)
{
    switch (id) {
    case ZERO_PADDING:
        ZeroPadding(frame);
        break;
    case GERCHBERG:
        Gerchberg(frame);
        break;
    case RECALCULATE_IMAGE:
    case RECALCULATE_DATA:
    case CALCULATE_MOD_2PI:
    case CALCULATE_PHASE:
        ForwardAndBack(frame, id);
        break;
    default:
        BatchInternalError(frame);
        break;
    }
}
