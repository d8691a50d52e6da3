/*
 * Builds and runs the parameter dialogs of the Fourier tools: the display mode of a spectrum, the
 * FFT with phase unwrapping, Gerchberg fringe extrapolation, the FFT evaluation with an unwrap
 * method, and the Fresnel transform. Each dialog has one function-local static state struct that
 * holds its controls while it runs and its last accepted values between calls, which become the
 * next call's defaults. A public function fills the struct, adds the controls, runs the dialog,
 * nulls the control pointers, and only on OK copies the values to the caller and writes them to
 * the protocol. Button callbacks route the Browse buttons and pass OK and Cancel to OkOrCancel
 * with an accept function. That function checks every field and reads the mask files before it
 * stores anything, so a refused OK leaves the remembered values as they were.
 */
#include "dialogs/fftdialogs.h"

#include "dialogs/dialogpattern.h"

#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/filekinds.h"
#include "processing/spectrummask.h"

#include <wx/toplevel.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Captions of the refusal boxes, one per dialog.
const char kFFTError[] = "Error in Fast Fourier Transform Dialog";
const char kGerchbergError[] = "Error in Gerchberg Algorithm Dialog";
const char kFresnelError[] = "Error in Fresnel Transform Dialog";
const char kFFTMaskLabel[] = "FFT Filter Mask";
const char kUnwrapMaskLabel[] = "Unwrap Mask";
const char kImageMaskLabel[] = "Image Mask";
const char kIterationsLabel[] = "Gerchberg Iterations";
const char kNyquistLabel[] = "Show/Use Nyquist Frequencies";
// Item 0 is stored as nyquist 1 and item 1 as -1 by the accept functions, and the dialogs map 1
// back to item 0.
const char* const kNyquistChoices[] = {" Yes               ", " No"};
// Result codes whose texts ShowFFTError knows besides those of
// CheckSpectrumMask.
const int kMaskNotFitImage = 11;
// The second code is shown when an unwrap mask is shorter than one bit per pixel; the first when
// an image mask's length differs from that.
const int kMaskNotFitPhaseData = -12000;

// Bytes of a bit mask of the pixels of width x height data.
size_t PixelMaskBytes(int width, int height)
{
    // One bit per pixel, rounded up to whole bytes, with a negative side counted as 0: 3 x 3 gives
    // (9 + 7) / 8 = 2 bytes, and 512 x 512 gives 32768.
    return (size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) + 7) / 8;
}

// The packed spectrum's row count of width x height data, or 0 after the
// error box of a size that no spectrum has (a side not a power of two).
// Every other count is a size, never an error code.
unsigned SpectrumRows(ThisDialogBox& box, int width, int height)
{
    // A row count of 1 is the sentinel for a side that is not a power of two; the error box is
    // shown here so the callers only test for 0.
    unsigned rows = PackedSpectrumRows(unsigned(width), unsigned(height));
    if (rows == 1) {
        ShowFFTError(box.GetParent(), MASK_NOT_POWER_OF_TWO);
        return 0;
    }
    return rows;
}

// Reads the spectrum mask named in field and tests it against the packed
// spectrum; the codes with a text keep the dialog open, the others pass.
bool ReadSpectrumMask(ThisDialogBox& box, const wxTextCtrl* field, const char* caption,
                      int width, unsigned rows, int mode, ByteArray& mask, NewString& name)
{
    // An empty array after the read is taken as a field that names no usable mask.
    ReadMaskField(field, mask, name);
    if (mask.IsEmpty()) {
        RefuseValue(box, caption, "FFT Mask File is not Valid");
        return false;
    }
    // ShowFFTError returns true when it knew a text for the code and showed it; only then is OK
    // refused.
    int code = CheckSpectrumMask(unsigned(width), rows, mask.data, size_t(mask.length), mode);
    return !ShowFFTError(box.GetParent(), code);
}

// Reads the unwrap mask named in field: it must cover the phase data.
bool ReadUnwrapMask(ThisDialogBox& box, const wxTextCtrl* field, int width, int height,
                    ByteArray& mask, NewString& name)
{
    ReadMaskField(field, mask, name);
    if (mask.IsEmpty()) {
        RefuseValue(box, kFFTError, "Unwrap Mask File is not Valid");
        return false;
    }
    // The unwrap mask may be longer than the phase data needs, but not shorter; for 512 x 512 data
    // it needs at least 32768 bytes.
    if (size_t(mask.length) < PixelMaskBytes(width, height)) {
        ShowFFTError(box.GetParent(), kMaskNotFitPhaseData);
        return false;
    }
    return true;
}

// A mask field showing the name accepted last, with its bitmap Browse
// button right of it.
wxTextCtrl* AddMaskField(ThisDialogBox& box, const char* label, const NewString& name, int width,
                         int browseId)
{
    // The field starts with the remembered name, so a second call offers the mask accepted last.
    wxTextCtrl* field = box.AddPathText(label, OwnedText(name), width);
    AddBrowseButton(box, field, browseId);
    return field;
}

// ---- Display mode ------------------------------------------------------------------

const char* const kMappings[] = {" |z|^0.25     ", " ln(1+|z|)", " Linear"};

// The display dialog remembers nothing between calls.
struct FFTDisplay {
    ThisDialogBox* box = nullptr;
    wxRadioBox* mappingRadio = nullptr;
    wxRadioBox* nyquistRadio = nullptr;
    // Reset to 0 before each run and handed to OkOrCancel; after the run a non-zero value means
    // OK.
    int result = 0;
    // 1 shows the Nyquist frequencies, -1 does not.
    int nyquist = 1;
    // 2, 1 and 0 stand for the three mapping items in order, the reverse of their radio positions.
    int mapping = 0;
};

// One instance for the whole program, created on the first call; every callback of the display
// dialog reaches it through here.
FFTDisplay& TheFFTDisplay()
{
    static FFTDisplay state;
    return state;
}

bool AcceptFFTDisplay(ThisDialogBox&)
{
    // Each radio is read only if the dialog built it, so a call without nyquist or mapping leaves
    // those values alone.
    FFTDisplay& s = TheFFTDisplay();
    if (s.nyquistRadio)
        s.nyquist = s.nyquistRadio->GetSelection() == 0 ? 1 : -1;
    if (s.mappingRadio)
        s.mapping = 2 - s.mappingRadio->GetSelection();
    return true;
}

void FFTDisplayButtonCallback(ThisDialogBox& box, int clientId)
{
    // A false from the accept function keeps the dialog open; this one never refuses.
    OkOrCancel(box, clientId, TheFFTDisplay().result, AcceptFFTDisplay);
}

// ---- Spectrum and unwrap masks --------------------------------------------------------

const char* const kUnwrapMethods[] = {" 2D Scan Method", " Spiral Scan Method",
                                      " Discrete Cosine Transform Without Mask",
                                      " Discrete Cosine Transform With Mask"};
// Indices into kUnwrapMethods; 0 and 1 are the scan methods.
const int kUnwrapMethodCount = 4;
const int kCosineWithoutMask = 2;
const int kCosineWithMask = 3;

// State of FFTUnwrapDialog: its controls exist only during a run, while the method, the points,
// the phase jump and the mask names stay as the next call's defaults.
struct TBD {
    ThisDialogBox* box = nullptr;
    wxRadioBox* methodRadio = nullptr;  // null without the batch items
    wxBitmapButton* unwrapBrowse = nullptr;
    wxTextCtrl* startXText = nullptr;
    wxTextCtrl* startYText = nullptr;
    wxTextCtrl* zeroXText = nullptr;
    wxTextCtrl* zeroYText = nullptr;
    wxTextCtrl* phaseJumpText = nullptr;
    wxTextCtrl* fftMaskText = nullptr;
    wxTextCtrl* unwrapMaskText = nullptr;
    wxRadioBox* nyquistRadio = nullptr;  // null when not asked
    int result = 0;
    // Starts at the cosine transform without mask, the method that needs no start point and no
    // unwrap mask.
    int method = 2;
    int startX = 0;
    int startY = 0;
    int zeroX = 0;
    int zeroY = 0;
    // The numeric jump; phaseJumpTyped keeps the text as typed, so the field shows "Pi" rather
    // than its digits and the protocol prints it as entered.
    double phaseJump = M_PI;
    int nyquist = 1;
    // Passed through to CheckSpectrumMask when the FFT mask is tested.
    int maskMode = 1;
    int width = 0;
    int height = 0;
    // The bounds of the points: the data's own size unless the caller
    // gives a smaller one.
    int pointWidth = 0;
    int pointHeight = 0;
    // Handed to the caller's zero pointer on OK.
    int zero = 0;
    NewString phaseJumpTyped;
    // Filled by OK and moved out to the caller at once.
    ByteArray fftMask;
    ByteArray unwrapMask;
    NewString fftMaskName;
    NewString unwrapMaskName;

    // The field starts with the text "Pi" to match the default of phaseJump.
    TBD() { SetOwnedText(phaseJumpTyped, "Pi"); }
};

TBD& TheTBD()
{
    static TBD state;
    return state;
}

// The scan methods need the start point and the phase jump; the cosine
// transform without mask needs no unwrap mask.
void ApplyUnwrapMethod(int method)
{
    // Dereferences the batch controls, so it may only run while they exist, that is in a batch
    // call.
    TBD& s = TheTBD();
    const bool scan = method == 0 || method == 1;
    const bool masked = method != kCosineWithoutMask;
    s.startXText->Enable(scan);
    s.startYText->Enable(scan);
    s.phaseJumpText->Enable(scan);
    s.unwrapMaskText->Enable(masked);
    s.unwrapBrowse->Enable(masked);
    s.method = method;
}

void FFTUnwrapMethodCallback(wxCommandEvent& event)
{
    // The event's selection is the index into kUnwrapMethods.
    ApplyUnwrapMethod(event.GetSelection());
}

// A coordinate counted from 0 up to largest.
bool CheckCoordinate(ThisDialogBox& box, const wxTextCtrl* field, const char* name, int largest,
                     int& value)
{
    // A field that is not an integer and one outside 0..largest are refused alike; with largest
    // 255, both -1 and 256 bring up the box.
    if (ReadIntField(field, value) && value >= 0 && value <= largest)
        return true;
    RefuseValue(box, "Invalid Point", "Value of %s must be >= 0 and <= %d", name, largest);
    return false;
}

bool AcceptFFTUnwrap(ThisDialogBox& box)
{
    TBD& s = TheTBD();
    // The size check comes first: without a valid row count the mask cannot be tested.
    unsigned rows = SpectrumRows(box, s.width, s.height);
    if (!rows)
        return false;
    // Only a call with the batch items has the point fields, the unwrap
    // mask and a method of its own; the method remembered from a batch
    // call means nothing to a call without them.
    const bool batch = s.methodRadio != nullptr;
    // Methods 0, 1 and 3 read an unwrap mask; method 2 does not.
    const bool unwrapMasked = batch && s.method != kCosineWithoutMask;
    int zeroX = 0, zeroY = 0, startX = 0, startY = 0;
    if (batch) {
        // The zero phase point is checked for every batch method, the unwrap start point for every
        // method but the cosine transform without mask.
        if (!CheckCoordinate(box, s.zeroXText, "Zero Phase x", s.pointWidth - 1, zeroX) ||
            !CheckCoordinate(box, s.zeroYText, "Zero Phase y", s.pointHeight - 1, zeroY))
            return false;
        if (s.method != kCosineWithoutMask &&
            (!CheckCoordinate(box, s.startXText, "Unwrap x", s.pointWidth - 1, startX) ||
             !CheckCoordinate(box, s.startYText, "Unwrap y", s.pointHeight - 1, startY)))
            return false;
    }
    double phaseJump = s.phaseJump;
    // Without an unwrap mask the remembered jump is kept and the field is not read.
    if (unwrapMasked && !ReadDoubleField(s.phaseJumpText, phaseJump)) {
        RefuseNotANumber(box, kFFTError, "Phase Jump");
        return false;
    }
    ByteArray fftMask;
    NewString fftMaskName;
    // The FFT mask is read only after every number has passed, so a bad number never costs a file
    // read.
    if (!ReadSpectrumMask(box, s.fftMaskText, kFFTError, s.width, rows, s.maskMode, fftMask,
                          fftMaskName))
        return false;
    if (unwrapMasked) {
        ByteArray unwrapMask;
        NewString unwrapMaskName;
        if (!ReadUnwrapMask(box, s.unwrapMaskText, s.width, s.height, unwrapMask,
                            unwrapMaskName))
            return false;
        // From here on nothing can refuse, so the remembered values change only on an OK that
        // succeeds.
        s.unwrapMask = unwrapMask;
        s.unwrapMaskName = unwrapMaskName;
        s.startX = startX;
        s.startY = startY;
        s.phaseJump = phaseJump;
        // The text is taken from the field, not rebuilt from the number, so "Pi" stays "Pi".
        SetOwnedText(s.phaseJumpTyped, FieldText(s.phaseJumpText).c_str());
    }
    s.fftMask = fftMask;
    s.fftMaskName = fftMaskName;
    if (batch) {
        s.zeroX = zeroX;
        s.zeroY = zeroY;
    }
    // The radio exists only when the caller asked for the Nyquist choice.
    if (s.nyquistRadio)
        s.nyquist = s.nyquistRadio->GetSelection() == 0 ? 1 : -1;
    return true;
}

void FFTUnwrapButtonCallback(ThisDialogBox& box, int clientId)
{
    TBD& s = TheTBD();
    // The FFT mask's Browse uses the main file id; any other id is OK or Cancel.
    if (clientId == BUTTON_BROWSE_MAIN_FILE)
        BrowseMaskIntoField(box, s.fftMaskText, "Please Specify a FFT Mask File", s.fftMaskName);
    else if (clientId == BUTTON_BROWSE_UNWRAP_MASK)
        BrowseMaskIntoField(box, s.unwrapMaskText, "Please Specify a Unwrap Mask File",
                            s.unwrapMaskName);
    else
        OkOrCancel(box, clientId, s.result, AcceptFFTUnwrap);
}

// A remembered coordinate that lies outside the data shows as the middle.
int ShownCoordinate(int remembered, int size)
{
    // A coordinate remembered from larger data is shown as the middle: 300 with a size of 256
    // shows 128.
    return remembered < size ? remembered : size / 2;
}

// ---- Gerchberg --------------------------------------------------------------------------

struct GBD {
    ThisDialogBox* box = nullptr;
    wxTextCtrl* iterationsText = nullptr;
    wxTextCtrl* imageMaskText = nullptr;  // null when not asked
    wxTextCtrl* fftMaskText = nullptr;
    int result = 0;
    // Six iterations is the default of the first call.
    int iterations = 6;
    int width = 0;
    int height = 0;
    // Filled by OK and moved out to the caller at once.
    ByteArray imageMask;
    ByteArray fftMask;
    NewString imageMaskName;
    NewString fftMaskName;
};

GBD& TheGBD()
{
    static GBD state;
    return state;
}

bool AcceptGerchberg(ThisDialogBox& box)
{
    GBD& s = TheGBD();
    unsigned rows = SpectrumRows(box, s.width, s.height);
    if (!rows)
        return false;
    int iterations = 0;
    // Zero, negative and non-numeric counts are refused.
    if (!ReadIntField(s.iterationsText, iterations) || iterations <= 0) {
        RefuseValue(box, kGerchbergError, "Number of Iterations must be > 0");
        return false;
    }
    ByteArray fftMask;
    NewString fftMaskName;
    // Mode 1 is the one that, by the rule noted at TBP's maskMode, skips the sideband tests.
    if (!ReadSpectrumMask(box, s.fftMaskText, kGerchbergError, s.width, rows, 1, fftMask,
                          fftMaskName))
        return false;
    ByteArray imageMask;
    NewString imageMaskName;
    if (s.imageMaskText) {
        ReadMaskField(s.imageMaskText, imageMask, imageMaskName);
        if (imageMask.IsEmpty()) {
            RefuseValue(box, kGerchbergError, "Image Mask File is not Valid");
            return false;
        }
        // Unlike the unwrap mask, the image mask must match exactly: for 512 x 512 data it must be
        // 32768 bytes.
        if (size_t(imageMask.length) != PixelMaskBytes(s.width, s.height)) {
            ShowFFTError(box.GetParent(), kMaskNotFitImage);
            return false;
        }
        // The image mask is stored only when it was asked for, so the remembered one outlives
        // calls that do not ask.
        s.imageMask = imageMask;
        s.imageMaskName = imageMaskName;
    }
    s.fftMask = fftMask;
    s.fftMaskName = fftMaskName;
    s.iterations = iterations;
    return true;
}

void GerchbergButtonCallback(ThisDialogBox& box, int clientId)
{
    GBD& s = TheGBD();
    // The two Browse buttons have ids of their own; any other id is OK or Cancel.
    if (clientId == BUTTON_BROWSE_IMAGE_MASK)
        BrowseMaskIntoField(box, s.imageMaskText, "Please Specify an Image Mask File",
                            s.imageMaskName);
    else if (clientId == BUTTON_BROWSE_FFT_MASK)
        BrowseMaskIntoField(box, s.fftMaskText, "Please Specify a FFT Mask File", s.fftMaskName);
    else
        OkOrCancel(box, clientId, s.result, AcceptGerchberg);
}

// ---- FFT evaluation ------------------------------------------------------------------------

const char* const kFFTMethods[] = {" Spiral Scan Method",
                                   " Branchcut Nearest Neighbour",
                                   " Branchcut Minimum Cost Matching",
                                   " Branchcut Local Minimum Cost Matching",
                                   " Discrete Cosine Transform Without Mask",
                                   " Discrete Cosine Transform With Mask"};
const int kFFTMethodCount = 6;
// The command handed to the caller for each method; methods 4 and 5 give the same command and
// differ only in whether an unwrap mask is read and handed out.
const int kFFTMethodCommands[kFFTMethodCount] = {9130, 9610, 9620, 9630, 9700, 9700};
// The only method in kFFTMethods that needs no unwrap mask.
const int kFFTCosineWithoutMask = 4;

// State of FFTDialog, kept between calls like the other dialog states.
struct TBP {
    ThisDialogBox* box = nullptr;
    wxBitmapButton* unwrapBrowse = nullptr;
    wxRadioBox* methodRadio = nullptr;
    wxTextCtrl* fftMaskText = nullptr;
    wxTextCtrl* unwrapMaskText = nullptr;
    int result = 0;
    int method = 0;
    // Every mode but 1 applies the sideband tests.
    int maskMode = 0;
    int width = 0;
    int height = 0;
    int zero = 0;
    // Filled by OK and moved out to the caller at once.
    ByteArray fftMask;
    ByteArray unwrapMask;
    NewString fftMaskName;
    NewString unwrapMaskName;
};

TBP& TheTBP()
{
    static TBP state;
    return state;
}

void ApplyFFTMethod(int method)
{
    TBP& s = TheTBP();
    // Every method but the cosine transform without mask uses the unwrap mask, including the
    // branch cut methods.
    const bool masked = method != kFFTCosineWithoutMask;
    s.unwrapMaskText->Enable(masked);
    s.unwrapBrowse->Enable(masked);
    s.method = method;
}

void FFTMethodCallback(wxCommandEvent& event)
{
    ApplyFFTMethod(event.GetSelection());
}

bool AcceptFFT(ThisDialogBox& box)
{
    TBP& s = TheTBP();
    unsigned rows = SpectrumRows(box, s.width, s.height);
    if (!rows)
        return false;
    ByteArray fftMask;
    NewString fftMaskName;
    if (!ReadSpectrumMask(box, s.fftMaskText, kFFTError, s.width, rows, s.maskMode, fftMask,
                          fftMaskName))
        return false;
    // The unwrap mask is tested against the pixel count and must be at least as long.
    if (s.method != kFFTCosineWithoutMask) {
        ByteArray unwrapMask;
        NewString unwrapMaskName;
        if (!ReadUnwrapMask(box, s.unwrapMaskText, s.width, s.height, unwrapMask,
                            unwrapMaskName))
            return false;
        s.unwrapMask = unwrapMask;
        s.unwrapMaskName = unwrapMaskName;
    }
    s.fftMask = fftMask;
    s.fftMaskName = fftMaskName;
    return true;
}

void FFTButtonCallback(ThisDialogBox& box, int clientId)
{
    TBP& s = TheTBP();
    if (clientId == BUTTON_BROWSE_MAIN_FILE)
        BrowseMaskIntoField(box, s.fftMaskText, "Specify a FFT Mask File", s.fftMaskName);
    else if (clientId == BUTTON_BROWSE_UNWRAP_MASK)
        BrowseMaskIntoField(box, s.unwrapMaskText, "Specify a Unwrap Mask File", s.unwrapMaskName);
    else
        OkOrCancel(box, clientId, s.result, AcceptFFT);
}

// ---- Fresnel transform ------------------------------------------------------------------

const char kObjectLabel[] = "Object Intensity";
// The index of a choice is the exponent of the pad factor: item i multiplies the side by 2^i,
// which FresnelDialog turns into a shift.
const char* const kPadFactors[] = {"1", "2", "4", "8", "16", "32"};
const int kPadFactorCount = 6;
const char* const kFresnelModes[] = {"Convolution (no Approximation, three FFT)",
                                     "Single FFT (Square Root Approximation)"};
// Only the convolution mode uses the x and y shifts.
const int kConvolutionMode = 0;
const char* const kReferenceWaves[] = {"Plane Wave", "Spherical Wave"};
const int kPlaneWave = 0;

// State of FresnelDialog; in object mode the reference wave's controls are never built and their
// pointers stay null.
struct FNL {
    ThisDialogBox* box = nullptr;
    wxRadioBox* modeRadio = nullptr;
    wxRadioBox* referenceRadio = nullptr;  // null in object mode
    wxChoice* padWidthChoice = nullptr;
    wxChoice* padHeightChoice = nullptr;
    wxCheckBox* phaseCheck = nullptr;
    wxCheckBox* imageCheck = nullptr;
    wxCheckBox* suppressCheck = nullptr;  // null in object mode
    wxTextCtrl* objectText = nullptr;     // null without object mode
    wxTextCtrl* xShiftText = nullptr;
    wxTextCtrl* yShiftText = nullptr;
    wxTextCtrl* sourceXText = nullptr;  // the reference wave's items: null in object mode
    wxTextCtrl* sourceYText = nullptr;
    wxTextCtrl* sourceZText = nullptr;
    wxTextCtrl* angleText = nullptr;
    wxTextCtrl* amplitudeText = nullptr;
    wxTextCtrl* pixelWidthText = nullptr;
    wxTextCtrl* pixelHeightText = nullptr;
    wxTextCtrl* distanceText = nullptr;
    wxTextCtrl* wavelengthText = nullptr;
    int result = 0;
    // The checkbox values are kept as 0 or 1 and handed out as chars.
    int reconstructPhase = 1;
    int reconstructImage = 1;
    int suppressZeroOrder = 1;
    bool objectMode = false;
    // Remembered choice indices, each the exponent of its pad factor.
    int padWidthExponent = 0;
    int padHeightExponent = 0;
    int xShift = 0;
    int yShift = 0;
    // Starts at the single FFT mode, in which the shift fields are disabled.
    int mode = 1;
    int referenceWave = 0;
    double sourceX = 0.0;  // m
    double sourceY = 0.0;
    double sourceZ = 0.0;
    double angle = 0.0;     // degrees to the z axis
    double distance = 1.0;  // m
    double amplitude = 100.0;
    double pixelWidth = 1.0;   // micrometres
    double pixelHeight = 1.0;  // micrometres
    double wavelength = 514.0;  // nanometres
    // Filled by OK and moved out to the caller at once.
    ByteField objectImage;
    NewString objectName;
};

FNL& TheFNL()
{
    static FNL state;
    return state;
}

// The single FFT has no shift of the reconstruction window.
void ApplyFresnelMode(int mode)
{
    FNL& s = TheFNL();
    // The shift fields are only greyed; their values stay and are read again when the mode is
    // switched back.
    s.xShiftText->Enable(mode == kConvolutionMode);
    s.yShiftText->Enable(mode == kConvolutionMode);
    s.mode = mode;
}

void FresnelModeCallback(wxCommandEvent& event)
{
    ApplyFresnelMode(event.GetSelection());
}

// A plane wave is given by its angle, a spherical one by its source.
void ApplyReferenceWave(int wave)
{
    FNL& s = TheFNL();
    const bool plane = wave == kPlaneWave;
    // Only the items of the chosen wave are editable.
    s.angleText->Enable(plane);
    s.sourceXText->Enable(!plane);
    s.sourceYText->Enable(!plane);
    s.sourceZText->Enable(!plane);
    s.referenceWave = wave;
}

void FresnelReferenceWaveCallback(wxCommandEvent& event)
{
    ApplyReferenceWave(event.GetSelection());
}

bool AcceptFresnel(ThisDialogBox& box)
{
    FNL& s = TheFNL();
    // The numbers have no ranges; each only has to be one.  All are read
    // before the object file and before anything is stored.
    const int mode = s.modeRadio->GetSelection();
    // In object mode there is no radio, so the remembered wave is used.
    const int wave = s.referenceRadio ? s.referenceRadio->GetSelection() : s.referenceWave;
    int xShift = s.xShift, yShift = s.yShift;
    double angle = s.angle, sourceX = s.sourceX, sourceY = s.sourceY, sourceZ = s.sourceZ;
    // The five values read for every mode start at 0 and are always overwritten by a successful
    // read.
    double amplitude = 0.0, pixelWidth = 0.0, pixelHeight = 0.0, distance = 0.0, wavelength = 0.0;
    const char* refused = nullptr;
    // Each lambda records only the first field that fails and skips every read after it, so the
    // box names that first field; a field not in use is never read and keeps its remembered value.
    auto readInt = [&refused](bool used, const wxTextCtrl* field, const char* label, int& v) {
        if (!refused && used && !ReadIntField(field, v))
            refused = label;
    };
    auto readDouble = [&refused](bool used, const wxTextCtrl* field, const char* label,
                                 double& v) {
        if (!refused && used && !ReadDoubleField(field, v))
            refused = label;
    };
    const bool convolution = mode == kConvolutionMode;
    // Both are false in object mode, so the null angle and source fields are never read there.
    const bool plane = s.referenceRadio && wave == kPlaneWave;
    const bool spherical = s.referenceRadio && wave != kPlaneWave;
    readInt(convolution, s.xShiftText, "x-Shift", xShift);
    readInt(convolution, s.yShiftText, "y-Shift", yShift);
    readDouble(plane, s.angleText, "Angle to z-Axis (\u00b0)", angle);
    readDouble(spherical, s.sourceXText, "Source x (m)", sourceX);
    readDouble(spherical, s.sourceYText, "Source y (m)", sourceY);
    readDouble(spherical, s.sourceZText, "Source z (m)", sourceZ);
    readDouble(true, s.amplitudeText, "Reference Amplitude", amplitude);
    readDouble(true, s.pixelWidthText, "Detector Pixel Width (\u00b5m)", pixelWidth);
    readDouble(true, s.pixelHeightText, "Detector Pixel Height (\u00b5m)", pixelHeight);
    readDouble(true, s.distanceText, "Reconstruction Distance (m)", distance);
    readDouble(true, s.wavelengthText, "Wavelength (nm)", wavelength);
    if (refused) {
        RefuseNotANumber(box, kFresnelError, refused);
        return false;
    }
    // The object file is read only after every number has passed.
    if (s.objectText) {
        NewString typed;
        SetOwnedText(typed, PathFieldText(s.objectText).c_str());
        // A null name is how the reader is told to ask.
        char* name = *typed.data ? typed.data : nullptr;
        // The image is read from the named file, or the reader asks for one when the name is null.
        ByteField image(name, nullptr);
        if (image.IsEmpty()) {
            RefuseValue(box, kFresnelError, "Object Intensity File is not Valid");
            return false;
        }
        s.objectImage = image;
        SetOwnedText(s.objectName, name);
    }
    s.mode = mode;
    s.xShift = xShift;
    s.yShift = yShift;
    // The reference wave's values and the zero order checkbox exist only outside object mode.
    if (s.referenceRadio) {
        s.referenceWave = wave;
        s.angle = angle;
        s.sourceX = sourceX;
        s.sourceY = sourceY;
        s.sourceZ = sourceZ;
        s.suppressZeroOrder = s.suppressCheck->GetValue() ? 1 : 0;
    }
    s.amplitude = amplitude;
    s.pixelWidth = pixelWidth;
    s.pixelHeight = pixelHeight;
    s.distance = distance;
    s.wavelength = wavelength;
    s.reconstructPhase = s.phaseCheck->GetValue() ? 1 : 0;
    s.reconstructImage = s.imageCheck->GetValue() ? 1 : 0;
    // Choice indices are stored as the pad exponents.
    s.padWidthExponent = s.padWidthChoice->GetSelection();
    s.padHeightExponent = s.padHeightChoice->GetSelection();
    return true;
}

void FresnelButtonCallback(ThisDialogBox& box, int clientId)
{
    FNL& s = TheFNL();
    if (clientId == BUTTON_BROWSE_MAIN_FILE) {
        NewString folder;
        // The file box opens in the folder of the object accepted last, if any.
        if (s.objectName.data && *s.objectName.data)
            folder = GetDirectory(s.objectName.data);
        BrowseIntoField(box, s.objectText, "Specify the Object Image File", folder.data,
                        ImageFileFilter(), s.objectName.data);
    } else {
        OkOrCancel(box, clientId, s.result, AcceptFresnel);
    }
}

// "Zero Pad Width to  512   x ": the size left-aligned in five places.
std::string PadLabel(const char* format, unsigned size)
{
    char number[16];
    // Left-aligned in five places: 512 becomes "512  ", and since the precision is 0, a size of 0
    // prints as five blanks.
    snprintf(number, sizeof number, "%-5.d", int(size));
    char label[64];
    // The format takes the padded number through its one %s.
    snprintf(label, sizeof label, format, number);
    return label;
}

std::string GText(double value)
{
    // The shortest %g form, so 514 shows as "514" and 1e-06 in exponent form.
    return FormattedDouble("%g", value);
}

} // namespace

int FFTDisplayDialog(wxWindow* parent, const char* title, int* nyquist, int* mapping)
{
    FFTDisplay& s = TheFFTDisplay();
    // Reset before each run so an earlier OK cannot leak into this one.
    s.result = 0;
    // A negative mapping forbids the linear one; the caller keeps the
    // positive value whatever the answer.
    const bool linearAllowed = !mapping || *mapping >= 0;
    if (mapping)
        *mapping = std::abs(*mapping);
    s.box = NewParameterDialog(parent, title, FFTDisplayButtonCallback);
    if (nyquist) {
        s.box->NewLine();
        // The initial item comes from the caller's value: 1 selects "Yes", anything else "No".
        s.nyquistRadio = s.box->AddRadioBox(kNyquistLabel, 2, kNyquistChoices,
                                            *nyquist == 1 ? 0 : 1, 2);
    }
    if (mapping) {
        s.box->NewLine();
        // The reverse of AcceptFFTDisplay: mapping 2 selects item 0, 1 selects item 1, and any
        // other value selects Linear.
        const int selection = *mapping == 2 ? 0 : *mapping == 1 ? 1 : 2;
        s.mappingRadio = s.box->AddRadioBox("Choose Mapping Function", 3, kMappings, selection,
                                            3);
        // Item 2 is the Linear mapping; it is greyed when the caller's mapping was negative.
        s.mappingRadio->Enable(2, linearAllowed);
    }
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // Nulled so that a later call without one of the radios does not read a control of this run.
    s.nyquistRadio = s.mappingRadio = nullptr;

    if (s.result) {
        // Only OK writes the caller's values; the ones stored here came from the accept function.
        if (nyquist)
            *nyquist = s.nyquist;
        if (mapping)
            *mapping = s.mapping;
    }
    return s.result;
}

int FFTUnwrapDialog(wxWindow* parent, int maskMode, int width, int height, int* zero,
                    ByteArray& fftMask, ByteArray& unwrapMask, int* method, int* startX,
                    int* startY, double* phaseJump, int* zeroX, int* zeroY, int* nyquist,
                    int pointWidth, int pointHeight)
{
    // The batch items come all together or not at all.
    const bool batch = method && startX && startY && phaseJump && zeroX && zeroY;
    TBD& s = TheTBD();
    s.result = 0;
    s.maskMode = maskMode;
    s.width = width;
    s.height = height;
    // A point bound of 0 or of at least the data's size means the whole data: 0 x 0 with 512 x 256
    // data gives 512 x 256.
    s.pointWidth = pointWidth > 0 && pointWidth < width ? pointWidth : width;
    s.pointHeight = pointHeight > 0 && pointHeight < height ? pointHeight : height;
    s.box = NewParameterDialog(parent, "Fast Fourier Transform", FFTUnwrapButtonCallback);
    if (nyquist) {
        // The initial item is the remembered Nyquist choice, not the value the caller passes.
        s.nyquistRadio = s.box->AddRadioBox(kNyquistLabel, 2, kNyquistChoices,
                                            s.nyquist == 1 ? 0 : 1, 2);
        s.box->NewLine();
    }
    s.fftMaskText = AddMaskField(*s.box, kFFTMaskLabel, s.fftMaskName, 420,
                                 BUTTON_BROWSE_MAIN_FILE);
    if (batch) {
        s.box->NewLine();
        // Added here rather than through AddMaskField because ApplyUnwrapMethod needs the Browse
        // button to enable and disable it.
        s.unwrapMaskText = s.box->AddPathText(kUnwrapMaskLabel, OwnedText(s.unwrapMaskName), 420);
        s.unwrapBrowse = AddBrowseButton(*s.box, s.unwrapMaskText, BUTTON_BROWSE_UNWRAP_MASK);
        s.box->NewLine();
        s.methodRadio = s.box->AddRadioBox("Unwrap Method", kUnwrapMethodCount, kUnwrapMethods,
                                           s.method, 1);
        s.box->NewLine();
        s.phaseJumpText = s.box->AddText("Phase Jump", OwnedText(s.phaseJumpTyped), 200);
        s.box->NewLine();
        s.box->AddMessage("    Unwrap Start");
        // Remembered points outside the current point bounds are offered as the middle.
        s.startXText =
            s.box->AddText("x", IntText(ShownCoordinate(s.startX, s.pointWidth)).c_str(), 95);
        s.startYText =
            s.box->AddText("y", IntText(ShownCoordinate(s.startY, s.pointHeight)).c_str(), 95);
        s.box->NewLine();
        s.box->AddMessage("    Zero Phase");
        s.zeroXText =
            s.box->AddText("x", IntText(ShownCoordinate(s.zeroX, s.pointWidth)).c_str(), 95);
        s.zeroYText =
            s.box->AddText("y", IntText(ShownCoordinate(s.zeroY, s.pointHeight)).c_str(), 95);
        // Binding and the first ApplyUnwrapMethod come after every batch control exists, since
        // both touch them; the call sets the fields' enabled state for the remembered method.
        s.methodRadio->Bind(wxEVT_RADIOBOX, FFTUnwrapMethodCallback);
        ApplyUnwrapMethod(s.method);
    }
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // A null methodRadio is how AcceptFFTUnwrap tells a call without batch items, so it must not
    // survive into the next call.
    s.methodRadio = s.nyquistRadio = nullptr;
    s.unwrapBrowse = nullptr;
    s.startXText = s.startYText = s.zeroXText = s.zeroYText = nullptr;
    s.phaseJumpText = s.fftMaskText = s.unwrapMaskText = nullptr;

    // Cancel writes nothing back to the caller and nothing to the protocol.
    if (!s.result)
        return 0;
    if (zero)
        *zero = s.zero;
    // The masks are handed out only after OK, from the copies the accept function stored.
    fftMask = s.fftMask;
    ProtocolDialogHeader(WindowTitle(parent).c_str(), "Fast Fourier Transform");
    ProtocolFileLine(kFFTMaskLabel, OwnedText(s.fftMaskName));
    if (nyquist)
        *nyquist = s.nyquist;
    if (batch) {
        // The unwrap mask goes out only for the methods that read one; otherwise the caller's
        // array is left as it was.
        if (s.method != kCosineWithoutMask) {
            unwrapMask = s.unwrapMask;
            ProtocolPrintf("\n  %s:  \"%s\"", kUnwrapMaskLabel, OwnedText(s.unwrapMaskName));
        }
        *method = s.method;
        *startX = s.startX;
        *startY = s.startY;
        *zeroX = s.zeroX;
        *zeroY = s.zeroY;
        *phaseJump = s.phaseJump;
        ProtocolPrintf("\n  Unwrap Method: %s,  Zero Phase: (%d,%d)", kUnwrapMethods[s.method],
                       s.zeroX, s.zeroY);
        // The start point and the jump are printed only for the two scan methods.
        if (s.method == 0 || s.method == 1)
            ProtocolPrintf("\n  Unwrap Start: (%d,%d),  Jump Value: %s", s.startX, s.startY,
                           OwnedText(s.phaseJumpTyped));
    }
    return 1;
}

int GerchbergDialog(wxWindow* parent, int width, int height, int* iterations,
                    ByteArray& fftMask, ByteArray& imageMask, int askImageMask)
{
    // Without an iterations pointer the dialog is not shown at all.
    if (!iterations)
        return 0;
    GBD& s = TheGBD();
    s.result = 0;
    s.width = width;
    s.height = height;
    s.box = NewParameterDialog(parent, "Gerchberg Algorithm", GerchbergButtonCallback);
    s.box->NewLine();
    s.iterationsText = s.box->AddText(kIterationsLabel, IntText(s.iterations).c_str(), 400);
    // Without the image mask field imageMaskText stays null, which AcceptGerchberg reads as not
    // asked.
    if (askImageMask) {
        s.box->NewLine();
        s.imageMaskText = AddMaskField(*s.box, kImageMaskLabel, s.imageMaskName, 400,
                                       BUTTON_BROWSE_IMAGE_MASK);
    }
    s.box->NewLine();
    s.fftMaskText = AddMaskField(*s.box, kFFTMaskLabel, s.fftMaskName, 400,
                                 BUTTON_BROWSE_FFT_MASK);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // Nulled so that the next call without an image mask does not see this run's field.
    s.iterationsText = s.imageMaskText = s.fftMaskText = nullptr;

    if (!s.result)
        return 0;
    *iterations = s.iterations;
    fftMask = s.fftMask;
    ProtocolPrintf("\n\"%s\"\n  Gerchberg Fringe Extrapolation (%d Iterations)\n",
                   WindowTitle(parent).c_str(), s.iterations);
    ProtocolFileLine(kFFTMaskLabel, OwnedText(s.fftMaskName));
    // The image mask goes out only when it was asked for.
    if (askImageMask) {
        imageMask = s.imageMask;
        ProtocolPrintf("\n  %s:  \"%s\"", kImageMaskLabel, OwnedText(s.imageMaskName));
    }
    return 1;
}

int FFTDialog(wxWindow* parent, int width, int height, int* zero, ByteArray& fftMask,
              ByteArray& unwrapMask, int* command)
{
    // Without a command pointer the dialog is not shown at all.
    if (!command)
        return 0;
    TBP& s = TheTBP();
    s.result = 0;
    s.width = width;
    s.height = height;
    s.box = NewParameterDialog(parent, "Fast Fourier Transform", FFTButtonCallback);
    s.box->NewLine();
    s.fftMaskText = AddMaskField(*s.box, kFFTMaskLabel, s.fftMaskName, 280,
                                 BUTTON_BROWSE_MAIN_FILE);
    s.box->NewLine();
    s.unwrapMaskText = s.box->AddPathText(kUnwrapMaskLabel, OwnedText(s.unwrapMaskName), 280);
    s.unwrapBrowse = AddBrowseButton(*s.box, s.unwrapMaskText, BUTTON_BROWSE_UNWRAP_MASK);
    s.box->NewLine();
    s.methodRadio = s.box->AddRadioBox("Unwrap Method", kFFTMethodCount, kFFTMethods, s.method,
                                       1);
    s.methodRadio->Bind(wxEVT_RADIOBOX, FFTMethodCallback);
    // Sets the unwrap mask field's enabled state for the remembered method before the dialog is
    // shown.
    ApplyFFTMethod(s.method);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.methodRadio = nullptr;
    s.unwrapBrowse = nullptr;
    s.fftMaskText = s.unwrapMaskText = nullptr;

    if (!s.result)
        return 0;
    if (zero)
        *zero = s.zero;
    fftMask = s.fftMask;
    ProtocolDialogHeader(WindowTitle(parent).c_str(), "Fast Fourier Transform");
    ProtocolFileLine(kFFTMaskLabel, OwnedText(s.fftMaskName));
    // The unwrap mask goes out only for the methods that read one.
    if (s.method != kFFTCosineWithoutMask) {
        unwrapMask = s.unwrapMask;
        ProtocolPrintf("\n  %s:  \"%s\"", kUnwrapMaskLabel, OwnedText(s.unwrapMaskName));
    }
    *command = kFFTMethodCommands[s.method];
    ProtocolPrintf("\n  Unwrap Method: %s", kFFTMethods[s.method]);
    return 1;
}

int FresnelDialog(wxWindow* parent, unsigned width, unsigned height, int* paddedWidth,
                  int* paddedHeight, char* reconstructImage, char* reconstructPhase,
                  char* suppressZeroOrder, int* mode, int* xShift, int* yShift,
                  int* referenceWave, double* sourceX, double* sourceY, double* sourceZ,
                  double* angle, double* amplitude, double* pixelWidth, double* pixelHeight,
                  double* distance, double* wavelength, int objectMode, ByteField& objectImage)
{
    // The common width of the fields; the pad choices are stretched to it too.
    const int kWidth = 330;
    FNL& s = TheFNL();
    s.result = 0;
    // Any non-zero objectMode counts as object mode.
    s.objectMode = objectMode != 0;
    s.box = NewParameterDialog(parent, "Fresnel Transform", FresnelButtonCallback);
    if (s.objectMode) {
        s.objectText = s.box->AddPathText(kObjectLabel, OwnedText(s.objectName), kWidth);
        AddBrowseButton(*s.box, s.objectText, BUTTON_BROWSE_MAIN_FILE);
        s.box->NewLine();
    }
    // The label shows the data's own size next to the factor that will multiply it.
    s.padWidthChoice = s.box->AddChoice(PadLabel("Zero Pad Width to  %s x ", width).c_str(),
                                        kPadFactorCount, kPadFactors, s.padWidthExponent);
    s.box->NewLine();
    s.padHeightChoice = s.box->AddChoice(PadLabel("Zero Pad Height to %s x ", height).c_str(),
                                         kPadFactorCount, kPadFactors, s.padHeightExponent);
    s.padWidthChoice->SetMinSize(wxSize(kWidth, -1));
    s.padHeightChoice->SetMinSize(wxSize(kWidth, -1));
    s.box->NewLine();
    s.modeRadio = s.box->AddRadioBox("Reconstruction Mode", 2, kFresnelModes, s.mode, 1);
    s.box->NewLine();
    s.box->NewLine();
    // The shift fields are always built; ApplyFresnelMode only enables or disables them.
    s.xShiftText = s.box->AddText("x-Shift  ", IntText(s.xShift).c_str(), kWidth);
    s.box->NewLine();
    s.yShiftText = s.box->AddText("y-Shift  ", IntText(s.yShift).c_str(), kWidth);
    if (!s.objectMode) {
        s.box->NewLine();
        s.referenceRadio = s.box->AddRadioBox("Reference Wave", 2, kReferenceWaves,
                                              s.referenceWave, 2);
        s.box->NewLine();
        s.angleText = s.box->AddText("Angle to z-Axis (\u00b0)", GText(s.angle).c_str(), kWidth);
        s.box->NewLine();
        // The three coordinates share the width of one field.
        const int third = (kWidth - 10) / 3;
        s.sourceXText = s.box->AddText("Source x,y,z (m)           ", GText(s.sourceX).c_str(),
                                       third);
        s.sourceYText = s.box->AddText("", GText(s.sourceY).c_str(), third);
        s.sourceZText = s.box->AddText("", GText(s.sourceZ).c_str(), third);
    }
    // The five numbers every mode reads, each with the address of the state pointer that receives
    // its field.
    const struct {
        const char* label;
        double value;
        wxTextCtrl** field;
    } numbers[] = {
        {"Reference Amplitude          ", s.amplitude, &s.amplitudeText},
        {"Detector Pixel Width (\u00b5m)    ", s.pixelWidth, &s.pixelWidthText},
        {"Detector Pixel Height (\u00b5m)   ", s.pixelHeight, &s.pixelHeightText},
        {"Reconstruction Distance (m)  ", s.distance, &s.distanceText},
        {"Wavelength (nm)              ", s.wavelength, &s.wavelengthText},
    };
    for (const auto& n : numbers) {
        s.box->NewLine();
        *n.field = s.box->AddText(n.label, GText(n.value).c_str(), kWidth);
    }
    if (!s.objectMode) {
        s.box->NewLine();
        s.suppressCheck = s.box->AddCheckBox(" Suppress Zero Order by Mean Value Sutraction",
                                             s.suppressZeroOrder != 0);
    }
    s.box->NewLine();
    s.phaseCheck = s.box->AddCheckBox(" Reconstruct Phase", s.reconstructPhase != 0);
    s.imageCheck = s.box->AddCheckBox(" Reconstruct Image", s.reconstructImage != 0);
    s.box->NewLine();
    s.box->AddMessage("Warning: For large sized files your system might become");
    s.box->NewLine();
    s.box->AddMessage("unstable due to excessive memory demand!");
    // Binding and the first Apply calls set each field's enabled state for the remembered mode and
    // wave.
    s.modeRadio->Bind(wxEVT_RADIOBOX, FresnelModeCallback);
    ApplyFresnelMode(s.mode);
    if (s.referenceRadio) {
        s.referenceRadio->Bind(wxEVT_RADIOBOX, FresnelReferenceWaveCallback);
        ApplyReferenceWave(s.referenceWave);
    }
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    // In object mode the reference radio, the zero order checkbox and the source fields were never
    // built; nulling every pointer keeps the next call's null tests true to that call.
    s.modeRadio = s.referenceRadio = nullptr;
    s.padWidthChoice = s.padHeightChoice = nullptr;
    s.phaseCheck = s.imageCheck = s.suppressCheck = nullptr;
    s.objectText = s.xShiftText = s.yShiftText = nullptr;
    s.sourceXText = s.sourceYText = s.sourceZText = s.angleText = nullptr;
    s.amplitudeText = s.pixelWidthText = s.pixelHeightText = s.distanceText = nullptr;
    s.wavelengthText = nullptr;

    // Cancel writes nothing back to the caller and nothing to the protocol.
    if (!s.result)
        return 0;
    objectImage = s.objectImage;
    ProtocolDialogHeader(WindowTitle(parent).c_str(), "Fresnel Transform");
    if (s.objectMode)
        ProtocolFileLine(kObjectLabel, OwnedText(s.objectName));
    // Writes only to the targets the caller passes; null ones are skipped.
    auto put = [](auto* target, auto value) {
        if (target)
            *target = value;
    };
    put(mode, s.mode);
    // The shifts go out only in convolution mode; the caller's values stay otherwise.
    if (s.mode == kConvolutionMode) {
        put(xShift, s.xShift);
        put(yShift, s.yShift);
    }
    if (!s.objectMode) {
        put(referenceWave, s.referenceWave);
        put(suppressZeroOrder, char(s.suppressZeroOrder));
        if (s.referenceWave == kPlaneWave) {
            // Degrees become radians: 30 degrees gives about 0.5236.
            put(angle, s.angle * M_PI / 180.0);
        } else {
            put(sourceX, s.sourceX);
            put(sourceY, s.sourceY);
            put(sourceZ, s.sourceZ);
        }
    }
    put(amplitude, s.amplitude);
    // Micrometres become metres: 6.45 gives 6.45e-6.
    put(pixelWidth, s.pixelWidth * 1e-6);
    put(pixelHeight, s.pixelHeight * 1e-6);
    put(distance, s.distance);
    // Nanometres become metres: the default 514 gives 5.14e-7.
    put(wavelength, s.wavelength * 1e-9);
    put(reconstructImage, char(s.reconstructImage));
    put(reconstructPhase, char(s.reconstructPhase));
    // The side is shifted by the chosen exponent: 512 with item 2 (factor 4) gives 2048.
    put(paddedWidth, int(width << s.padWidthExponent));
    put(paddedHeight, int(height << s.padHeightExponent));
    return 1;
}
