#include "filepool/batchfft.h"

#include "base/floatingpoint.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filekinds.h"

namespace {

// An output of the output's class left empty: the writer gives its
// invalid-data line.
void WriteInvalid(const BatchPlan& plan, const BatchItem& item, bool image, BatchOutcome& outcome)
{
    if (image)
        WriteBatchOutput(plan, item, 0, ByteField(), outcome);
    else
        WriteBatchOutput(plan, item, 0, DoubleField(), outcome);
}

// Pads data to W x H.  The offset of its content is given back; false when
// the padded field is not exactly W x H (a file larger than the stored
// sizes), which no spectrum mask of the run fits.  A field that did not
// read, or whose padding could not be made, stays empty and passes.
template <class Data>
bool PadToRunSize(Data& data, int W, int H, int* dx, int* dy)
{
    *dx = *dy = 0;
    if (data.IsEmpty())
        return true;
    int w = data.width, h = data.height;
    if (!data.PadTo(W, H)) {
        data.Clear();
        return true;
    }
    if (data.width != W || data.height != H)
        return false;
    *dx = (W - w) / 2;
    *dy = (H - h) / 2;
    return true;
}

// Reads input 0 as Data, zero pads it and transforms it; false after a
// size mismatch.
template <class Data>
bool PaddedSpectrumOf(const char* label, const BatchPlan& plan, const BatchItem& item,
                      const FFTBackParameters& p, DoubleField& spectrum, int* dx, int* dy,
                      BatchOutcome& outcome)
{
    outcome.protocol += label;
    Data data;
    ReadBatchInput(plan, item, 0, data, outcome);
    outcome.protocol += "Zero Pad, ";
    if (!PadToRunSize(data, p.width, p.height, dx, dy))
        return false;
    outcome.protocol += "Forward FFT, ";
    spectrum = data.FFT();
    return true;
}

bool PaddedSpectrum(const BatchPlan& plan, const BatchItem& item, const FFTBackParameters& p,
                    DoubleField& spectrum, int* dx, int* dy, BatchOutcome& outcome)
{
    if (item.inputType & FILE_GREY_IMAGE)
        return PaddedSpectrumOf<ByteField>("\n  Image:  ", plan, item, p, spectrum, dx, dy,
                                           outcome);
    return PaddedSpectrumOf<DoubleField>("\n  2D-Data:  ", plan, item, p, spectrum, dx, dy,
                                         outcome);
}

// The phase of the sideband unwrapped by the chosen method; empty when the
// method fails.  *passOver is set when a scan could not run: the file is
// then passed over without a line of its own.
DoubleField UnwrappedPhase(const DoubleField& spectrum, const FFTBackParameters& p, int dx,
                           int dy, BatchOutcome& outcome, bool* passOver)
{
    *passOver = false;
    outcome.protocol += "Back FFT to M2P, ";
    // The pixels where the sideband vanishes are added to this file's copy
    // of the unwrap mask, so that they never carry over to the next file.
    ByteArray mask;
    if (p.unwrapMask && !p.unwrapMask->IsEmpty())
        mask = p.unwrapMask->Copy();
    DoubleField phase(spectrum.FourierPhase(*p.fftMask, mask, false));
    DoubleField unwrapped;
    if (p.method == FFT_UNWRAP_DCT || p.method == FFT_UNWRAP_DCT_MASKED) {
        outcome.protocol += "Unwrap DCT";
        unwrapped = phase.UnwrapDCT();
        if (p.method == FFT_UNWRAP_DCT_MASKED && !unwrapped.IsEmpty())
            unwrapped.SetMasked(mask, theInvalidValue);
    } else {
        ByteField orders(p.width, p.height, true);
        if (orders.IsEmpty()) {
            *passOver = true;
            return unwrapped;
        }
        bool spiral = p.method == FFT_UNWRAP_SPIRAL;
        outcome.protocol += spiral ? "Spiral Scan, " : "2D Scan, ";
        int x = p.startX + dx, y = p.startY + dy;
        bool grown = spiral ? phase.StepFunctionSpiral(orders, mask, x, y, p.phaseJump)
                            : phase.StepFunctionScan(orders, mask, x, y, p.phaseJump);
        if (!grown) {
            *passOver = true;
            return unwrapped;
        }
        outcome.protocol += "Unwrap Order";
        unwrapped = phase.UnwrapByImage(orders);
    }
    // The zero-phase point moves with the content of the file.
    int x = p.zeroX + dx, y = p.zeroY + dy;
    if (!unwrapped.IsEmpty() && unwrapped.IsInside(x, y) && IsValid(unwrapped.rows[y][x]))
        unwrapped.AddConstant(-unwrapped.rows[y][x]);
    return unwrapped;
}

}  // namespace

BatchWork ZeroPadWork(int mode, int largestWidth, int largestHeight)
{
    return [mode, largestWidth, largestHeight](const BatchPlan& plan, const BatchItem& item,
                                               BatchOutcome& outcome) {
        int type = item.outputs.empty() ? 0 : item.outputs[0].type;
        // A padding that cannot be made leaves the object empty: the
        // writer gives the invalid-data line.
        auto pad = [&](auto& data) {
            ReadBatchInput(plan, item, 0, data, outcome);
            if (!data.IsEmpty() &&
                !(mode == 0 ? data.PadToPowerOfTwo() : data.PadTo(largestWidth, largestHeight)))
                data.Clear();
            WriteBatchOutput(plan, item, 0, data, outcome);
        };
        if (type & FILE_GREY_IMAGE) {
            ByteField image;
            pad(image);
        } else if (type & FILE_2D) {
            DoubleField data;
            pad(data);
        }
    };
}

BatchWork GerchbergWork(std::shared_ptr<const ByteArray> imageMask,
                        std::shared_ptr<const ByteArray> fftMask, int iterations)
{
    return ImageWork([imageMask, fftMask, iterations](ByteField& image) {
        image = image.IterativeFill(*imageMask, *fftMask, iterations, nullptr);
    });
}

BatchWork FFTBackWork(const FFTBackParameters& parameters)
{
    return [p = parameters](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        const bool imageOut = p.output == FFT_BACK_IMAGE;
        DoubleField spectrum;
        int dx = 0, dy = 0;
        if (!p.fftMask || !PaddedSpectrum(plan, item, p, spectrum, &dx, &dy, outcome)) {
            WriteInvalid(plan, item, imageOut, outcome);
            return;
        }
        switch (p.output) {
        case FFT_BACK_IMAGE: {
            outcome.protocol += "Back FFT to Image";
            ByteField image(spectrum.FilteredImage(*p.fftMask, nullptr, nullptr, 1, false));
            WriteBatchOutput(plan, item, 0, image, outcome);
            break;
        }
        case FFT_BACK_DATA: {
            outcome.protocol += "Back FFT to 2D-Data";
            DoubleField data(spectrum.InverseFFTMasked(*p.fftMask, nullptr, nullptr, 1, false));
            WriteBatchOutput(plan, item, 0, data, outcome);
            break;
        }
        case FFT_BACK_MOD_2PI: {
            outcome.protocol += "Back FFT to M2P";
            ByteArray validity;
            DoubleField phase(spectrum.FourierPhase(*p.fftMask, validity, false));
            WriteBatchOutput(plan, item, 0, phase, outcome);
            break;
        }
        case FFT_BACK_PHASE: {
            bool passOver = false;
            DoubleField phase = UnwrappedPhase(spectrum, p, dx, dy, outcome, &passOver);
            if (passOver) {
                outcome.status = BatchOutcome::INVALID;
                return;
            }
            WriteBatchOutput(plan, item, 0, phase, outcome);
            break;
        }
        }
    };
}
