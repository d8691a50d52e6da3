// The 2D-FFT commands of the image and 2D-data window: the forward FFT
// into a frequency window, the filtered inverses of a frequency window,
// the one-step transforms through an FFT mask, the window functions, the
// Gerchberg fringe extrapolation, zero padding, the parts of a spectrum,
// and the Fresnel transformation of a phase or a hologram.
#include "imaging/commandfamilies.h"

#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/progress.h"
#include "base/shell.h"
#include "dialogs/fftdialogs.h"
#include "fieldkernels/holography.h"
#include "processing/spectrummask.h"

#include <cfloat>

namespace {

// Menu ids of the family. kFFTIds lists the same ids as ranges, and RunFFTCommand turns each into
// a call; CALCULATE_PHASE (6430) lies inside the range CALCULATE_MOD_2PI..RECALCULATE_DATA, and
// GERCHBERG (6605) lies just past the window functions 6601..6603.
enum FFTCommand {
    FORWARD_FFT = 6100,
    BACK_TO_IMAGE = 6210,
    BACK_TO_DATA = 6220,
    BACK_TO_MOD_2PI = 6300,
    RECALCULATE_IMAGE = 6410,
    CALCULATE_MOD_2PI = 6420,
    CALCULATE_PHASE = 6430,
    RECALCULATE_DATA = 6440,
    WINDOW_FIRST = 6601,
    WINDOW_LAST = 6603,
    GERCHBERG = 6605,
    ZERO_PADDING = 6700,
    SHOW_AMPLITUDE = 6810,
    SHOW_PHASE = 6815,
    SHOW_REAL = 6820,
    SHOW_IMAGINARY = 6830,
    SPECTRUM_DERIVATIVE_X = 6910,
    SPECTRUM_DERIVATIVE_Y = 6920,
    FRESNEL_OBJECT = 6930,
    FRESNEL_HOLOGRAM = 6940,
};

// The kinds that commands working on pixels accept (forward FFT, one-step transforms, window
// functions, zero padding): grey images and plain 2D data.
const unsigned kSpatialKinds = WK_IMAGE | WK_DATA;

// The masked pixels of the window's display image as a bit mask; in a
// frequency window these are the removed frequencies.
ByteArray& WindowMask(const DataBitmapWindow& w)
{
    // Takes the pixels whose display value equals GREY_MARK. The same call marks the valid points
    // in FilteredInverse and OneStepTransform, so masks made and read here agree.
    return w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
}

// Tests byte by byte, so any non-zero byte counts. An empty or negative-length array gives false.
bool AnyBitSet(const ByteArray& mask)
{
    for (int i = 0; i < mask.length; ++i)
        if (mask.data[i])
            return true;
    return false;
}

// Copies the built-in palette into the command state, from which the result window takes its
// colours.
void UsePalette(CommandState& state, int index)
{
    Palette::Copy(state.palette, theBuiltinPalettes(index));
}

// A spectrum needs sides that are powers of two; the image's size is used when there is an image,
// else the data's.
void ForwardFFT(CommandState& state)
{
    DataBitmapWindow& w = state.window;
    if (!OpenCommand(state, kSpatialKinds, false))
        return;
    int width = w.image.IsOk() ? w.image.width : w.data.width;
    int height = w.image.IsOk() ? w.image.height : w.data.height;
    // The row count of a valid size may equal an error code (16 x 8 has 9
    // rows): only 1 tells a size that no spectrum has.
    if (PackedSpectrumRows(unsigned(width), unsigned(height)) == 1) {
        ShowFFTError(&state.frame, MASK_NOT_POWER_OF_TWO);
        return;
    }
    state.ShowBusy();
    state.data = w.image.IsOk() ? w.image.FFT() : w.data.FFT();
    // An empty spectrum means the transform failed, so the command is marked failed and no display
    // is made.
    if (state.data.IsEmpty()) {
        state.ok = false;
        return;
    }
    // Display type 2 is kept in the state so that the new frequency window shows its spectrum the
    // way it was drawn here.
    state.displayType = 2;
    state.display = state.data.SpectrumImage(2, 1);
    UsePalette(state, PALETTE_GREY);
}

// The window's mask tested as a filter (mode 1) or sideband (mode 2)
// mask of its spectrum; false after the error box.
bool CheckedSpectrumMask(CommandState& state, int mode, ByteArray& mask)
{
    // The mask is taken from the window's display pixels, and its size is checked against the
    // data, which holds the spectrum.
    const DoubleField& data = state.window.data;
    mask = WindowMask(state.window);
    // A negative length is passed as 0 rather than converted to a huge size_t. ShowFFTError
    // returns true for an error code after its box, so true here means the mask passed.
    int code = CheckSpectrumMask(unsigned(data.width), unsigned(data.height), mask.data,
                                 size_t(mask.length < 0 ? 0 : mask.length), mode);
    return !ShowFFTError(&state.frame, code);
}

// The inverse transforms of a frequency window through its own mask: mode 2 (sideband) for the
// phase modulo 2 pi, mode 1 (filter) for the image and the data.
void FilteredInverse(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_FREQUENCY, false))
        return;
    DataBitmapWindow& w = state.window;
    // Set before the mask check, so the result window starts with the linear display whatever the
    // frequency window used.
    state.displayType = 0;
    ByteArray mask;
    if (!CheckedSpectrumMask(state, id == BACK_TO_MOD_2PI ? 2 : 1, mask))
        return;
    state.ShowBusy();
    // The sentinels ask the transform for the reconstructed range. For an image it is read back
    // and printed after the stretch; for data it is not printed.
    double min = -DBL_MAX, max = DBL_MAX;
    switch (id) {
    case BACK_TO_IMAGE:
        state.image = w.data.FilteredImage(mask, &min, &max, w.spectrumOption, false);
        if (state.image.IsEmpty())
            return;
        // The image is stretched to the full 0..255 for display.
        state.display = state.image.Stretch(0, 255);
        ProtocolPrintf("\n  Reconstructed Data: Min = %g, Max = %g\n", min, max);
        break;
    case BACK_TO_DATA:
        state.data = w.data.InverseFFTMasked(mask, &min, &max, w.spectrumOption, false);
        if (state.data.IsEmpty())
            return;
        state.display = state.data.ToByteField(theMinusInfinity, thePlusInfinity);
        UsePalette(state, PALETTE_FENK);
        break;
    // BACK_TO_MOD_2PI: the set bits of valid become masked display pixels, and any set bit brings
    // the warning about points where the phase was set to zero.
    default: {
        ByteArray valid;
        state.data = w.data.FourierPhase(mask, valid, false);
        if (state.data.IsEmpty())
            return;
        state.display = state.data.ToByteField(theMinusInfinity, thePlusInfinity);
        state.display.SetMasked(valid, GREY_MARK);
        if (AnyBitSet(valid))
            ThisMessageBox(&state.frame,
                           "In at least one Point Phase modulo 2 Pi could not be Calculated Due "
                           "to Division\nZero by Zero. There the Phase is Set to Zero and a Mask "
                           "is Set.",
                           w.fileName.data, MSG_WARNING);
    }
    }
}

// The spectrum of a copy of the window's image or data padded to powers
// of two, the image centred.
DoubleField& PaddedSpectrum(const DataBitmapWindow& w)
{
    // Works on a copy, so the window's own image or data keep their size. A copy that cannot be
    // padded gives the cleared shared result, which callers test with IsEmpty.
    if (w.image.IsOk()) {
        ByteField copy = w.image.Copy();
        if (!copy.PadToPowerOfTwo())
            return DoubleField::Result().Clear();
        return copy.FFT();
    }
    DoubleField copy = w.data.Copy();
    if (!copy.PadToPowerOfTwo())
        return DoubleField::Result().Clear();
    return copy.FFT();
}

// width2 and height2 are the window's sides rounded up to powers of two, the size of the padded
// spectrum on which the dialog's masks are drawn. For 300 x 200 the spectrum is 512 x 256.
void OneStepTransform(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, kSpatialKinds, false))
        return;
    DataBitmapWindow& w = state.window;
    int width2 = NextPowerOf2(unsigned(w.width)), height2 = NextPowerOf2(unsigned(w.height));
    int zero = 0, command = 0;
    ByteArray fftMask, unwrapMask;
    int accepted = 0;
    switch (id) {
    case RECALCULATE_IMAGE:
    case RECALCULATE_DATA:
        // Dialog mode 1 asks for the filter mask of a reconstruction; mode 2 below asks for the
        // sideband mask of a phase modulo 2 pi.
        accepted = FFTUnwrapDialog(&frame, 1, width2, height2, &zero, fftMask, unwrapMask,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        break;
    case CALCULATE_MOD_2PI:
        accepted = FFTUnwrapDialog(&frame, 2, width2, height2, &zero, fftMask, unwrapMask,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        break;
    default:
        // CALCULATE_PHASE: FFTDialog also returns the unwrapping method in command, which is
        // passed to Unwrap below.
        accepted = FFTDialog(&frame, width2, height2, &zero, fftMask, unwrapMask, &command);
    }
    if (!accepted)
        return;
    state.ShowBusy();
    DoubleField spectrum = PaddedSpectrum(w);
    if (spectrum.IsEmpty()) {
        state.ok = false;
        return;
    }
    // As in FilteredInverse, the sentinels let the image branch print the range the transform
    // reports.
    double min = -DBL_MAX, max = DBL_MAX;
    switch (id) {
    case RECALCULATE_IMAGE:
        state.image = spectrum.FilteredImage(fftMask, &min, &max, w.spectrumOption, false);
        // A break on an empty result leads to the test at the end, which marks the command failed.
        if (state.image.IsEmpty())
            break;
        state.display = state.image.Stretch(0, 255);
        ProtocolPrintf("\n  Reconstructed Data: Min = %g, Max = %g", min, max);
        break;
    case RECALCULATE_DATA:
        state.data = spectrum.InverseFFTMasked(fftMask, &min, &max, w.spectrumOption, false);
        if (state.data.IsEmpty())
            break;
        state.display = state.data.ToByteField(theMinusInfinity, thePlusInfinity);
        state.displayType = 0;
        // The inverse gives no range of its own: the line reports the
        // field's.
        ProtocolPrintf("\n  Reconstructed Data: Min = %g, Max = %g", state.data.Min(),
                       state.data.Max());
        break;
    case CALCULATE_MOD_2PI:
        state.data = spectrum.FourierPhase(fftMask, unwrapMask, false);
        if (state.data.IsEmpty())
            break;
        state.display = state.data.ToByteField(theMinusInfinity, thePlusInfinity);
        // The points where the phase could not be found are shown masked, in the grey palette.
        state.display.SetMasked(unwrapMask, GREY_MARK);
        UsePalette(state, PALETTE_GREY);
        break;
    default: {
        DoubleField phase = spectrum.FourierPhase(fftMask, unwrapMask, false);
        if (phase.IsEmpty())
            break;
        // Marked as wrapped phase before Unwrap, so that it is taken as the phase to unwrap into
        // state.data.
        phase.kind = KIND_PHASE_MOD_2PI;
        state.data = phase;
        // An empty unwrapping mask means no mask at all here, not the window's mask.
        bool useMask = unwrapMask.IsOk();
        if (!frame.Unwrap(useMask, unwrapMask, command, state.data, state.display,
                          state.palette)) {
            ProtocolPrintf("\n Fehler im System");
            // On failure both outputs are cleared so the common end makes no half-finished window.
            state.data.Clear();
            state.display.Clear();
            state.ok = false;
        }
    }
    }
    // Catches every branch that left both outputs empty, including the early breaks.
    if (state.data.IsEmpty() && state.image.IsEmpty())
        state.ok = false;
}

void WindowFunction(CommandState& state, int id)
{
    if (!OpenCommand(state, kSpatialKinds, false))
        return;
    state.ShowBusy();
    // The window function's number is the id minus 6600, 1..3 for 6601..6603. It is applied in
    // place to the field DetachImage or DetachData returns.
    if (state.window.image.IsOk())
        state.ok = DetachImage(state).Window(id - 6600);
    else
        state.ok = DetachData(state).Window(id - 6600);
}

void Gerchberg(DataBitmapFrame& frame, CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE, false))
        return;
    DataBitmapWindow& w = state.window;
    int iterations = 0;
    ByteArray fftMask, imageMask;
    // The dialog's masks are sized to the padded spectrum, as in OneStepTransform.
    if (!GerchbergDialog(&frame, NextPowerOf2(unsigned(w.width)),
                         NextPowerOf2(unsigned(w.height)), &iterations, fftMask, imageMask, 0))
        return;
    state.ShowBusy();
    // The window's masked pixels are the known ones the extrapolation keeps.
    ByteArray known = WindowMask(w);
    {
        // Scoped so the calculation object is gone before the result is checked.
        LongCalculation calculation(state, "Gerchberg Fringe Extrapolation", " ", " ", " ");
        state.image = w.image.IterativeFill(known, fftMask, iterations, calculation.Handle());
    }
    if (state.image.IsEmpty()) {
        state.ok = false;
        return;
    }
    // The extrapolated pixels become visible, the known ones masked.
    if (known.Invert())
        state.mask = known;
}

void ZeroPadding(CommandState& state)
{
    if (!OpenCommand(state, kSpatialKinds, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    if (w.image.IsOk())
        state.ok = DetachImage(state).PadToPowerOfTwo();
    else
        state.ok = DetachData(state).PadToPowerOfTwo();
    // The display is padded separately with white, and the result's mask is read from it, so
    // masked pixels keep their place in the larger picture.
    ByteField display = w.displayBytes.Copy();
    if (!display.PadToPowerOfTwoWhite())
        return;
    state.mask = display.MakeMask(GREY_MARK, GREY_MARK, true);
    // The picture grows, so the window is resized at the common end.
    state.resize = true;
}

void SpectrumPartCommand(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_FREQUENCY, false))
        return;
    DataBitmapWindow& w = state.window;
    // Parts: 1 amplitude (the default, for SHOW_AMPLITUDE), 2 real, 3 imaginary, 4 phase.
    int part = 1;
    const char* suffix = "-Abs";
    switch (id) {
    case SHOW_REAL: part = 2, suffix = "-Real"; break;
    case SHOW_IMAGINARY: part = 3, suffix = "-Imag"; break;
    case SHOW_PHASE: part = 4, suffix = "-Pha"; break;
    }
    // Every part keeps ".bin", the phase too: the name is given in full
    // rather than left to the default extension of the result's kind.
    NewString bare;
    bare = RemoveExtension(w.fileName.data);
    state.name = StrCat3(bare.data, suffix, ".bin");
    state.ShowBusy();
    state.spectrumPart = part;
    state.data = w.data.SpectrumPart(part, w.spectrumOption);
    if (state.data.IsEmpty()) {
        state.ok = false;
        return;
    }
    // The phase is mapped over its full range; the other parts follow the window's display type,
    // as its spectrum did.
    state.display = part == 4 ? state.data.ToByteField(theMinusInfinity, thePlusInfinity)
                              : state.data.ToByteFieldScaled(w.displayType);
    // The frequency mask is carried over only when it covers the part's size.
    ByteArray mask = WindowMask(w);
    if (mask.IsOk() && mask.CoversSize(state.display.width, state.display.height))
        state.display.SetMasked(mask, GREY_MARK);
}

void SpectrumDerivative(CommandState& state, int id)
{
    if (!OpenCommand(state, WK_FREQUENCY, false))
        return;
    state.ShowBusy();
    // The derivative is taken in place on the detached spectrum; its return value tells success.
    DoubleField& result = DetachData(state);
    state.ok = id == SPECTRUM_DERIVATIVE_X ? result.SpectrumDerivativeX()
                                           : result.SpectrumDerivativeY();
}

// The phase output of a Fresnel transformation in its own window, shown
// and named "-Rec" with ".m2p" after the source.
void ShowReconstructedPhase(CommandState& state, const DoubleField& complex)
{
    // Needs no state: only the source name and the palette are read, and the window is made and
    // shown here rather than at the common end.
    DoubleField phase = ComplexToPhase(complex);
    if (phase.IsEmpty())
        return;
    phase.kind = KIND_PHASE_MOD_2PI;
    ByteField display = phase.ToByteField(theMinusInfinity, thePlusInfinity);
    if (display.IsEmpty())
        return;
    // Any failure to make the window drops the phase without a message.
    auto* made = new (std::nothrow) DataBitmapWindow(phase, display, nullptr, state.palette);
    if (!made)
        return;
    if (!made->IsOk()) {
        delete made;
        return;
    }
    made->Show(true);
    NewString bare, name;
    bare = RemoveExtension(state.window.fileName.data);
    name = StrCat3(bare.data, "-Rec", ".m2p");
    made->SetName(name.data, false);
}

// The object transform needs a phase (modulo 2 pi or unwrapped) and an object image from the
// dialog; the hologram transform needs a grey image.
void Fresnel(DataBitmapFrame& frame, CommandState& state, int id)
{
    bool object = id == FRESNEL_OBJECT;
    if (!OpenCommand(state, object ? (WK_MOD_2PI | WK_PHASE) : WK_IMAGE, false))
        return;
    DataBitmapWindow& w = state.window;
    // Refused before the dialog, so no parameters are asked for in vain.
    if (object && w.data.HasInvalid()) {
        ThisMessageBox(&frame, "Phase Contains Invalid Data.", "Fresnel Transform Error",
                       MSG_ERROR);
        return;
    }
    FresnelParameters p;
    int mode = 0;
    ByteField objectImage;
    if (!FresnelDialog(&frame, unsigned(w.width), unsigned(w.height), &p.NewWidth,
                       &p.NewHeigth, &p.ImgOut, &p.PhaOut, &p.SuppressZeroOrder, &mode,
                       &p.XShift, &p.YShift, &p.RefType, &p.SourceX, &p.SourceY, &p.SourceZ,
                       &p.Angle, &p.Amplitude, &p.DetectDX, &p.DetectDY, &p.DRec, &p.Lambda,
                       object ? 1 : 0, objectImage))
        return;
    state.ShowBusy();
    DoubleField result;
    // Mode 0 is the convolution, shown with a progress handle; any other mode is the single-FFT
    // transform, run without one.
    if (mode == 0) {
        LongCalculation calculation(state, "Fresnel Transformation by Convolution");
        result = object ? ObjectFresnelConvolution(objectImage, w.data, p, calculation.Handle())
                        : HologramFresnelConvolution(w.image, p, calculation.Handle());
    } else {
        result = object ? ObjectFresnelSingleFFT(objectImage, w.data, p)
                        : HologramFresnelSingleFFT(w.image, p);
    }
    if (result.IsEmpty())
        return;
    // The convolution keeps the detector's sampling; one FFT samples the
    // reconstruction at wavelength x distance / (pitch x points).
    double dx = p.DetectDX, dy = p.DetectDY;
    // For example, Lambda 633e-9 m, DRec 0.5 m, DetectDX 6.7e-6 m and a result 2048 wide (1024
    // points) give dx = 3.165e-7 / 6.861e-3, about 4.61e-5 m, printed as 46.1 µm. The x count is
    // half the result's width, the y count its full height.
    if (mode != 0) {
        dx = p.Lambda * p.DRec / (p.DetectDX * (result.width / 2));
        dy = p.Lambda * p.DRec / (p.DetectDY * result.height);
    }
    ProtocolPrintf("\n Pixel Size in Reconstructed Image/Phase Field (\u00b5m): %g x %g",
                   dx * 1e6, dy * 1e6);
    // The amplitude becomes this command's own result, linear, grey and named with "-Rec".
    if (p.ImgOut) {
        state.data = ComplexToAmplitude(result);
        if (state.data.IsOk()) {
            state.data.kind = KIND_2D_DATA;
            state.display = state.data.ToByteField(-DBL_MAX, DBL_MAX);
            state.displayType = 0;
            UsePalette(state, PALETTE_GREY);
            state.suffix = "-Rec";
        }
    }
    // The phase goes to a window of its own, so both outputs can exist at once.
    if (p.PhaOut)
        ShowReconstructedPhase(state, result);
    state.ok = true;
}

void RunFFTCommand(DataBitmapFrame& frame, CommandState& state, int id)
{
    switch (id) {
    case FORWARD_FFT:
        ForwardFFT(state);
        break;
    case BACK_TO_IMAGE:
    case BACK_TO_DATA:
    case BACK_TO_MOD_2PI:
        FilteredInverse(state, id);
        break;
    case RECALCULATE_IMAGE:
    case RECALCULATE_DATA:
    case CALCULATE_MOD_2PI:
    case CALCULATE_PHASE:
        OneStepTransform(frame, state, id);
        break;
    case GERCHBERG:
        Gerchberg(frame, state);
        break;
    case ZERO_PADDING:
        ZeroPadding(state);
        break;
    case SHOW_AMPLITUDE:
    case SHOW_PHASE:
    case SHOW_REAL:
    case SHOW_IMAGINARY:
        SpectrumPartCommand(state, id);
        break;
    case SPECTRUM_DERIVATIVE_X:
    case SPECTRUM_DERIVATIVE_Y:
        SpectrumDerivative(state, id);
        break;
    case FRESNEL_OBJECT:
    case FRESNEL_HOLOGRAM:
        Fresnel(frame, state, id);
        break;
    default:
        // The window functions are the only ids checked by range rather than by case.
        if (id >= WINDOW_FIRST && id <= WINDOW_LAST)
            WindowFunction(state, id);
    }
}

// Ended by {0, 0}. Each pair is an inclusive range of claimed ids.
const IdRange kFFTIds[] = {
    {FORWARD_FFT, FORWARD_FFT},
    {BACK_TO_IMAGE, BACK_TO_DATA},
    {BACK_TO_MOD_2PI, BACK_TO_MOD_2PI},
    {RECALCULATE_IMAGE, RECALCULATE_IMAGE},
    {CALCULATE_MOD_2PI, RECALCULATE_DATA},
    {WINDOW_FIRST, WINDOW_LAST},
    {GERCHBERG, GERCHBERG},
    {ZERO_PADDING, ZERO_PADDING},
    {SHOW_AMPLITUDE, SHOW_AMPLITUDE},
    {SHOW_PHASE, SHOW_PHASE},
    {SHOW_REAL, SHOW_REAL},
    {SHOW_IMAGINARY, SHOW_IMAGINARY},
    {SPECTRUM_DERIVATIVE_X, SPECTRUM_DERIVATIVE_X},
    {SPECTRUM_DERIVATIVE_Y, SPECTRUM_DERIVATIVE_Y},
    {FRESNEL_OBJECT, FRESNEL_OBJECT},
    {FRESNEL_HOLOGRAM, FRESNEL_HOLOGRAM},
    {0, 0},
};

} // namespace

// Built once, on the first call, and shared by every later caller.
const CommandFamily& FFTFamily()
{
    static const CommandFamily family = {"FFT and Fresnel", kFFTIds, RunFFTCommand};
    return family;
}
