/*
 * Display dialogs: the weights of the greyscale converter, the choice of a palette, and three
 * adjustments of the grey display (brightness, manual contrast and threshold contrast). Each
 * dialog keeps a function-local static state that its builder resets, fills, runs and reads back;
 * only OK copies results to the caller. The palette and grey dialogs put a PreviewTarget into that
 * state, so that every control change redraws the chosen rectangle straight into the window's
 * backing store. The target is cleared after each run. The preview dialogs need nothing read on
 * OK, because their controls already wrote the state while they moved.
 */
#include "dialogs/displaydialogs.h"

#include "dialogs/dialogpattern.h"

#include "app/app.h"
#include "app/bitmapwindow.h"
#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/palette.h"
#include "plot/histogrampanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// ---- Live preview ----------------------------------------------------------------

// What a preview dialog draws on during one call: the display bytes (the
// palette dialog) or the grey image (brightness and contrast).
struct PreviewTarget {
    BitmapCanvas* canvas = nullptr;
    wxMemoryDC* dc = nullptr;
    const ByteField* display = nullptr;
    const GreyImageView* view = nullptr;
    // The inverted rectangle is empty; hasRect alone says whether rect holds a usable area.
    PixelRect rect{0, 0, -1, -1};
    bool hasRect = false;

    void Set(BitmapCanvas* c, wxMemoryDC* d, const ByteField* bytes, int x0, int y0, int x1, int y1)
    {
        canvas = c;
        dc = d;
        display = bytes;
        // Only a non-empty byte field whose rectangle PreviewRectangle accepts can be previewed.
        // Set leaves view untouched, which is why every builder clears the target after its run.
        hasRect = bytes && !bytes->IsEmpty() &&
                  PreviewRectangle(x0, y0, x1, y1, bytes->width, bytes->height, rect);
    }
    void SetGrey(BitmapCanvas* c, wxMemoryDC* d, const GreyImageView* grey, int x0, int y0, int x1,
                 int y1)
    {
        canvas = c;
        dc = d;
        // A view without an image, or with an empty image, is dropped, so hasRect is false and no
        // grey preview is drawn.
        view = grey && grey->image && !grey->image->IsEmpty() ? grey : nullptr;
        hasRect = view && PreviewRectangle(x0, y0, x1, y1, view->image->width,
                                           view->image->height, rect);
    }
    void Clear() { *this = PreviewTarget(); }
};

// The window whose backing store the target draws into, when that store
// is a picture of width x height; else null (a window whose picture has
// another size is left alone).
BitmapWindow* StoreOf(const PreviewTarget& t, int width, int height)
{
    if (!t.canvas || !t.dc || !t.hasRect)
        return nullptr;
    BitmapWindow* window = t.canvas->window;
    // The store holds three bytes per pixel, so a 640 x 480 picture needs 921600 bytes. A window
    // of any other size or layout is not drawn into.
    if (!window || window->width != width || window->height != height ||
        window->store.size() != 3 * size_t(width) * size_t(height))
        return nullptr;
    return window;
}

// Maps the target's rectangle of the display bytes through palette into
// the window's backing store and refreshes it.
void Preview(const PreviewTarget& t, const unsigned char* palette)
{
    if (!t.display)
        return;
    BitmapWindow* window = StoreOf(t, t.display->width, t.display->height);
    if (!window)
        return;
    MapThroughPalette(palette, *t.display, t.rect, window->store.data());
    window->FlushStore(t.rect.x0, t.rect.y0, t.rect.x1, t.rect.y1);
}

// Shows the target's rectangle of the grey image as it will be after the
// adjustment trial (a grey palette: entry g holds the new grey value of
// g): each grey value through the adjustment, the window's display
// mapping and its palette.
void PreviewGreys(const PreviewTarget& t, const unsigned char* trial)
{
    if (!t.view)
        return;
    const ByteField& image = *t.view->image;
    BitmapWindow* window = StoreOf(t, image.width, image.height);
    if (!window)
        return;
    const unsigned char* palette = window->palette;
    unsigned char colours[PALETTE_SIZE];
    // The palette is entry 0 followed by three planes of 256 entries, one per channel. The red,
    // green and blue of grey g therefore sit at 1 + g, 257 + g and 513 + g.
    colours[0] = palette[0];
    for (int g = 0; g < 256; ++g) {
        // Grey g is first adjusted by the trial, then mapped as the window maps greys, and only
        // then coloured by the window's palette.
        const int index = t.view->displayMap[trial[1 + g]];
        for (int channel = 0; channel < 3; ++channel)
            colours[1 + 256 * channel + g] = palette[1 + 256 * channel + index];
    }
    unsigned char* store = window->store.data();
    MapThroughPalette(colours, image, t.rect, store);
    // Masked pixels show the mark colour whatever their grey value, before
    // and after the adjustment.
    const ByteField& display = window->displayBytes;
    // Marks are taken from the window's own display bytes, and only when those have the image's
    // size.
    if (display.width == image.width && display.height == image.height)
        for (int y = t.rect.y0; y <= t.rect.y1; ++y)
            for (int x = t.rect.x0; x <= t.rect.x1; ++x)
                if (display.rows[y][x] == GREY_MARK)
                    for (int channel = 0; channel < 3; ++channel)
                        store[3 * (size_t(y) * image.width + x) + channel] =
                            palette[1 + 256 * channel + GREY_MARK];
    window->FlushStore(t.rect.x0, t.rect.y0, t.rect.x1, t.rect.y1);
}

// The plain grey palette that every trial palette starts from.
struct TrialPalette {
    unsigned char bytes[PALETTE_SIZE];
    // Each trial is built from a fresh plain grey palette, so shifts and ramps never add up across
    // slider moves.
    TrialPalette() { Palette::Copy(bytes, theBuiltinPalettes(PALETTE_PLAIN_GREY)); }
};

// The preview dialogs keep what their controls last set: OK has nothing to
// read.
bool AcceptAsIs(ThisDialogBox&)
{
    return true;
}

// ---- Greyscale converter -------------------------------------------------------------

const char kRedLabel[] = "Red  ";
const char kGreenLabel[] = "Green";
const char kBlueLabel[] = "Blue ";
const char kGreyscaleError[] = "Error in Greyscale Converter";
const int kConverterCount = 5;
const int kCustomConverter = 4;
const char* const kConverters[kConverterCount] = {"Standard", "Red", "Green", "Blue", "Customize"};

// The fixed converters: the texts of the three fields and the one field
// left enabled (-1: all).
struct FixedConverter {
    const char* texts[3];
    int onlyEnabled;
};
// The entries follow the order of kConverters. The standard weights add up to 256, as does the
// single weight of each one-channel converter.
const FixedConverter kFixedConverters[kCustomConverter] = {
    {{" 77", "151", " 28"}, -1},
    {{"256", "  0", "  0"}, 0},
    {{"  0", "256", "  0"}, 1},
    {{"  0", "  0", "256"}, 2},
};

struct Greyscale {
    ThisDialogBox* box = nullptr;
    wxRadioBox* converterRadio = nullptr;
    wxTextCtrl* fields[3] = {};
    int result = 0;
    // The standard weights and converter 0 are the defaults until an OK replaces them.
    unsigned weights[3] = {77, 151, 28};
    int converter = 0;
};

Greyscale& TheGreyscale()
{
    static Greyscale state;
    return state;
}

std::string WeightText(unsigned weight)
{
    char text[16];
    // The width of three matches the padded texts of the fixed converters; for example 28 shows as
    // " 28".
    snprintf(text, sizeof text, "%3u", weight);
    return text;
}

// Sets the fields as the converter shows them; the custom one shows texts
// (standard weights when chosen, the remembered ones at opening).
void ShowConverter(int index, const std::string (&customTexts)[3])
{
    Greyscale& s = TheGreyscale();
    for (int i = 0; i < 3; ++i) {
        wxTextCtrl* field = s.fields[i];
        // Only the custom converter can be edited. A fixed one shows its texts read-only and
        // disables the channels it ignores.
        if (index == kCustomConverter) {
            field->ChangeValue(FromText(customTexts[i].c_str()));
            field->SetEditable(true);
            field->Enable(true);
            continue;
        }
        const FixedConverter& fixed = kFixedConverters[index];
        field->ChangeValue(FromText(fixed.texts[i]));
        field->SetEditable(false);
        field->Enable(fixed.onlyEnabled < 0 || fixed.onlyEnabled == i);
    }
}

void ConverterChosen(wxCommandEvent& event)
{
    Greyscale& s = TheGreyscale();
    int index = event.GetSelection();
    if (index < 0 || index >= kConverterCount)
        return;
    // The choice is stored at once, so it is remembered even when the dialog is later cancelled.
    s.converter = index;
    const FixedConverter& standard = kFixedConverters[0];
    // Choosing Customize starts from the standard weights, not from the remembered ones.
    const std::string texts[3] = {standard.texts[0], standard.texts[1], standard.texts[2]};
    ShowConverter(index, texts);
}

bool AcceptGreyscale(ThisDialogBox& box)
{
    Greyscale& s = TheGreyscale();
    static const char* const kNames[3] = {"Red", "Green", "Blue"};
    unsigned weights[3];
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        // Every field is read, including the read-only texts of a fixed converter, so OK always
        // stores the weights that are shown.
        if (!ReadIntField(s.fields[i], value)) {
            RefuseNotANumber(box, kGreyscaleError, kNames[i]);
            return false;
        }
        // The weights are kept unsigned: a negative one would wrap into a
        // huge weight.
        if (value < 0) {
            RefuseValue(box, kGreyscaleError, "%s must be >= 0", kNames[i]);
            return false;
        }
        weights[i] = unsigned(value);
    }
    // The weights are stored only after all three pass, so a refusal leaves the remembered weights
    // unchanged.
    memcpy(s.weights, weights, sizeof weights);
    return true;
}

void GreyscaleButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheGreyscale().result, AcceptGreyscale);
}

// ---- Palette selection -------------------------------------------------------------

const char kPaletteError[] = "Error in Select Palette";
const char kPaletteUnreadable[] = "Cannot Read the Specified Palette File";
const char kMappingMinimum[] = "Mapping Minimum";
const char kMappingMaximum[] = "Mapping Maximum";
// Read File is the radio entry that follows the named palettes.
const int kReadFileChoice = NAMED_PALETTE_COUNT;
const int kPaletteChoiceCount = NAMED_PALETTE_COUNT + 1;

struct SPD {
    ThisDialogBox* box = nullptr;
    wxRadioBox* paletteRadio = nullptr;
    wxButton* browseButton = nullptr;
    wxTextCtrl* fileText = nullptr;
    wxTextCtrl* minimumText = nullptr;
    wxTextCtrl* maximumText = nullptr;
    PreviewTarget target;
    // The working copy takes every choice and preview; it reaches the caller's palette only after
    // OK.
    unsigned char working[PALETTE_SIZE];
    int result = 0;
    NewString fileName;
    double minimum = 0.0;
    double maximum = 0.0;

    SPD() { Palette::Init(working); }
};

SPD& TheSPD()
{
    static SPD state;
    return state;
}

void EnableFileItems(bool enable)
{
    SPD& s = TheSPD();
    // The items exist only while the dialog runs.
    s.fileText->Enable(enable);
    s.browseButton->Enable(enable);
}

// Reads the palette file into the working palette; a file that is missing
// or ends early leaves the working palette as it was.
bool ReadPaletteFile(const char* name)
{
    // Reading into a local palette first keeps a failed read from touching the working palette.
    unsigned char read[PALETTE_SIZE];
    if (!name || !*name || !IsExistingFile(name) || !Palette::Read(read, name))
        return false;
    Palette::Copy(TheSPD().working, read);
    return true;
}

void PaletteChosen(wxCommandEvent& event)
{
    SPD& s = TheSPD();
    int index = event.GetSelection();
    if (index < 0 || index >= kPaletteChoiceCount)
        return;
    // Choosing Read File only enables the file items. The file is read, and the preview redrawn,
    // on Browse or on OK.
    if (index == kReadFileChoice) {
        EnableFileItems(true);
        return;
    }
    Palette::Copy(s.working, theBuiltinPalettes(index));
    EnableFileItems(false);
    Preview(s.target, s.working);
}

// "-Pi" and "Pi" for exactly -pi and pi, which read back exactly.
std::string MappingText(double value)
{
    // The exact comparisons catch only the values themselves. Any other value gets 12 significant
    // digits.
    if (value == -M_PI)
        return "-Pi";
    if (value == M_PI)
        return "Pi";
    return FormattedDouble("%.12g", value);
}

bool AcceptPalette(ThisDialogBox& box)
{
    SPD& s = TheSPD();
    double minimum = 0.0, maximum = 0.0;
    // The range fields exist only when the caller asked for a range, and then both exist together.
    if (s.minimumText) {
        if (!ReadDoubleField(s.minimumText, minimum)) {
            RefuseNotANumber(box, kPaletteError, kMappingMinimum);
            return false;
        }
        if (!ReadDoubleField(s.maximumText, maximum)) {
            RefuseNotANumber(box, kPaletteError, kMappingMaximum);
            return false;
        }
    }
    // The typed name is remembered before the file is checked, so it is kept even if the read
    // below is refused.
    SetOwnedText(s.fileName, PathFieldText(s.fileText).c_str());
    if (s.paletteRadio->GetSelection() == kReadFileChoice && !ReadPaletteFile(s.fileName.data)) {
        RefuseValue(box, kPaletteError, "%s", kPaletteUnreadable);
        return false;
    }
    // No order is required between the two bounds; they are stored as typed.
    s.minimum = minimum;
    s.maximum = maximum;
    return true;
}

void BrowsePalette(ThisDialogBox& box)
{
    SPD& s = TheSPD();
    NewString folder;
    folder = GetDirectory(OwnedText(s.fileName));
    // The selector starts in the folder of the remembered name, and only an existing file is
    // accepted.
    if (!BrowseIntoField(box, s.fileText, "Please Specify a Ascii Palette", folder.data,
                         PaletteFileFilter(), OwnedText(s.fileName), true))
        return;
    SetOwnedText(s.fileName, PathFieldText(s.fileText).c_str());
    // A file that was chosen but cannot be read is refused, yet the field and the remembered name
    // keep it.
    if (ReadPaletteFile(s.fileName.data))
        Preview(s.target, s.working);
    else
        RefuseValue(box, kPaletteError, "%s", kPaletteUnreadable);
}

void PaletteButtonCallback(ThisDialogBox& box, int clientId)
{
    // Browse is handled here because OkOrCancel ignores every other id.
    if (clientId == BUTTON_BROWSE) {
        BrowsePalette(box);
        return;
    }
    OkOrCancel(box, clientId, TheSPD().result, AcceptPalette);
}

// ---- Brightness ---------------------------------------------------------------------

struct Brightness {
    ThisDialogBox* box = nullptr;
    wxSlider* slider = nullptr;
    PreviewTarget target;
    int minimum = 0;
    int maximum = 255;
    int result = 0;
    int offset = 0;
};

Brightness& TheBrightness()
{
    static Brightness state;
    return state;
}

// Position 0 takes every pixel of the rectangle to black, 100 to white.
void BrightnessMoved(int position)
{
    Brightness& s = TheBrightness();
    // The span 255 - minimum + maximum sweeps the offset from -maximum (the brightest pixel
    // becomes 0) to 255 - minimum (the darkest becomes 255). For example, with 50..200, position 0
    // gives -200 and 100 gives 205. With 0..255, position 50 gives 0.
    s.offset = (255 - s.minimum + s.maximum) * position / 100 - s.maximum;
    TrialPalette trial;
    Palette::Shift(trial.bytes, s.offset);
    PreviewGreys(s.target, trial.bytes);
}

void BrightnessButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheBrightness().result, AcceptAsIs);
}

// ---- Manual contrast ------------------------------------------------------------------

struct ManualContrast {
    ThisDialogBox* box = nullptr;
    HistogramPanel* panel = nullptr;
    PreviewTarget target;
    int result = 0;
    int lower = 0;
    int upper = 255;
};

ManualContrast& TheManualContrast()
{
    static ManualContrast state;
    return state;
}

void MarkersMoved(HistogramPanel* panel)
{
    ManualContrast& s = TheManualContrast();
    if (!panel || !panel->canvas)
        return;
    // The panel's marker positions become the ends of the ramp.
    s.lower = panel->canvas->markerLeft;
    s.upper = panel->canvas->markerRight;
    TrialPalette trial;
    Palette::Ramp(trial.bytes, s.lower, s.upper);
    PreviewGreys(s.target, trial.bytes);
}

void ManualContrastButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheManualContrast().result, AcceptAsIs);
}

// ---- Threshold contrast ------------------------------------------------------------------

struct CTD {
    ThisDialogBox* box = nullptr;
    wxSlider* slider = nullptr;
    PreviewTarget target;
    DoubleArray histogram;
    double largest = 0.0;
    double threshold = 0.0;
    int result = 0;
};

CTD& TheCTD()
{
    static CTD state;
    return state;
}

void ThresholdMoved(int position)
{
    CTD& s = TheCTD();
    // The threshold is a percentage of the largest histogram count: position 25 with a largest
    // count of 1000 gives 250.
    s.threshold = position * s.largest * 0.01;
    TrialPalette trial;
    Palette::RampByHistogram(trial.bytes, s.histogram, s.threshold);
    PreviewGreys(s.target, trial.bytes);
}

void ThresholdButtonCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheCTD().result, AcceptAsIs);
}

// A horizontal slider 0..100 without label, 150 pixels wide.
wxSlider* AddPercentSlider(ThisDialogBox& box, int position, void (*moved)(int position))
{
    wxSlider* slider = box.AddSlider("", position, 0, 100, 150);
    // The slider's integer event carries its new position, which is passed to moved.
    slider->Bind(wxEVT_SLIDER, [moved](wxCommandEvent& event) { moved(event.GetInt()); });
    return slider;
}

} // namespace

GreyImageView ViewOverRange(const ByteField& image, int lo, int hi)
{
    GreyImageView view;
    view.image = &image;
    // Bounds with hi below lo ask for the image's own minimum and maximum, which are used only
    // when the image is valid.
    if (hi < lo && image.IsOk()) {
        lo = image.Min();
        hi = image.Max();
    }
    // The mapping of every grey value is that of a ramp of them all.
    ByteField greys(256, 1, false);
    if (greys.IsEmpty())
        return view;
    // Stretching the ramp 0..255 makes displayMap[g] the display value that the same stretch gives
    // grey g.
    for (int g = 0; g < 256; ++g)
        greys.rows[0][g] = (unsigned char)g;
    ByteField display = greys.Stretch(lo, hi);
    if (!display.IsEmpty())
        memcpy(view.displayMap, display.rows[0], sizeof view.displayMap);
    return view;
}

int GreyscaleConverterDialog(BitmapFrame* parent, unsigned* red, unsigned* green, unsigned* blue)
{
    Greyscale& s = TheGreyscale();
    s.result = 0;
    s.box = NewParameterDialog(parent, "Greyscale Converter",
                               GreyscaleButtonCallback);
    // The remembered converter is preselected, and the radio box has one column.
    s.converterRadio = s.box->AddRadioBox("Converters", kConverterCount, kConverters, s.converter, 1);
    s.converterRadio->Bind(wxEVT_RADIOBOX, ConverterChosen);
    s.box->BeginColumn();
    const char* const labels[3] = {kRedLabel, kGreenLabel, kBlueLabel};
    for (int i = 0; i < 3; ++i) {
        s.fields[i] = s.box->AddText(labels[i], "", 100);
        s.box->NewLine();
    }
    s.box->AddButton("OK", DIALOG_OK, 100, 28);
    s.box->NewLine();
    s.box->AddButton("Cancel", DIALOG_CANCEL, 100, 28);
    s.box->EndColumn();
    // The remembered weights are shown only when the remembered converter is the custom one; a
    // fixed converter shows its own texts.
    const std::string remembered[3] = {WeightText(s.weights[0]), WeightText(s.weights[1]),
                                       WeightText(s.weights[2])};
    ShowConverter(s.converter, remembered);
    RunParameterDialog(s.box);
    // The item pointers are nulled because the box is gone after the run.
    s.converterRadio = nullptr;
    s.fields[0] = s.fields[1] = s.fields[2] = nullptr;

    if (s.result) {
        if (red)
            *red = s.weights[0];
        if (green)
            *green = s.weights[1];
        if (blue)
            *blue = s.weights[2];
    }
    return s.result;
}

int SelectPaletteDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                        const ByteField* display, unsigned char* palette, double* minimum,
                        double* maximum)
{
    // Without a palette to return into, no dialog is shown and 0 is returned.
    if (!palette)
        return 0;
    SPD& s = TheSPD();
    s.result = 0;
    // On the first call the proposed file is palette/jet.pal in the working folder.
    if (!s.fileName.data) {
        NewString name;
        name = BuildPath(theWorkingFolder.data ? theWorkingFolder.data : "", "palette/jet.pal");
        SetOwnedText(s.fileName, name.data);
    }
    s.target.Set(canvas, dc, display, -1, -1, -1, -1);
    Palette::Copy(s.working, palette);
    // A palette that matches no named palette preselects Read File.
    int selected = kReadFileChoice;
    for (int i = 0; i < NAMED_PALETTE_COUNT; ++i)
        if (Palette::IsEqual(theBuiltinPalettes(i), s.working)) {
            selected = i;
            break;
        }
    // Both range pointers must be given for the range fields to appear and be written.
    const bool withRange = minimum && maximum;

    s.box = NewParameterDialog(parent, "Select Palette", PaletteButtonCallback);
    wxArrayString choices;
    for (int i = 0; i < NAMED_PALETTE_COUNT; ++i)
        choices.Add(FromText(BuiltinPaletteName(i)));
    choices.Add("Read File");
    // Six choices to a column.
    s.paletteRadio = new wxRadioBox(s.box->ItemParent(), wxID_ANY, "Palette", wxDefaultPosition,
                                    wxDefaultSize, choices, 6, wxRA_SPECIFY_ROWS);
    s.paletteRadio->SetSelection(selected);
    s.box->AddControl("Palette", s.paletteRadio);
    s.paletteRadio->Bind(wxEVT_RADIOBOX, PaletteChosen);
    s.box->NewLine();
    if (withRange) {
        s.minimumText = s.box->AddText(kMappingMinimum, MappingText(*minimum).c_str(), 120);
        s.maximumText = s.box->AddText(kMappingMaximum, MappingText(*maximum).c_str(), 120);
        s.box->NewLine();
    }
    const int spacing = 5;
    // Example: at the minimum width of 300 the file field is 285 wide and each of the three
    // buttons is (300 - 20) / 3 = 93 wide.
    int width = std::max(s.box->ContentWidth(), 300);
    s.fileText = s.box->AddPathText("Filename", OwnedText(s.fileName), width - 3 * spacing);
    s.box->NewLine();
    s.box->NewLine();
    int buttonWidth = (width - 4 * spacing) / 3;
    s.box->AddButton("OK", DIALOG_OK, buttonWidth, 28);
    s.box->AddButton("Cancel", DIALOG_CANCEL, buttonWidth, 28);
    s.browseButton = s.box->AddButton("Browse ...", BUTTON_BROWSE, buttonWidth, 28);
    EnableFileItems(selected == kReadFileChoice);
    RunParameterDialog(s.box);
    s.paletteRadio = nullptr;
    s.browseButton = nullptr;
    s.fileText = s.minimumText = s.maximumText = nullptr;
    s.target.Clear();

    if (s.result) {
        Palette::Copy(palette, s.working);
        if (withRange) {
            *minimum = s.minimum;
            *maximum = s.maximum;
        }
    }
    return s.result;
}

int BrightnessDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                     const GreyImageView* view, int* offset, int x0, int y0, int x1, int y1)
{
    Brightness& s = TheBrightness();
    s.result = 0;
    s.offset = 0;
    s.target.SetGrey(canvas, dc, view, x0, y0, x1, y1);
    s.minimum = 0;
    s.maximum = 255;
    // Without a usable rectangle the slider works over the full range 0..255.
    if (s.target.hasRect) {
        const PixelRect& r = s.target.rect;
        const ByteField& image = *s.target.view->image;
        s.minimum = image.MinRect(r.x0, r.y0, r.x1, r.y1);
        s.maximum = image.MaxRect(r.x0, r.y0, r.x1, r.y1);
    }
    // The position whose offset is about 0.
    int start = 100 * s.maximum / (255 - s.minimum + s.maximum);
    s.box = NewParameterDialog(parent, "Brightness", BrightnessButtonCallback);
    s.box->AddMessage("Brightness (%)");
    s.box->NewLine();
    s.slider = AddPercentSlider(*s.box, start, BrightnessMoved);
    s.box->AddOkCancel();
    // The first preview is drawn before the dialog opens, so the window shows the starting
    // position.
    BrightnessMoved(start);
    RunParameterDialog(s.box);
    s.slider = nullptr;
    s.target.Clear();

    if (s.result && offset)
        *offset = s.offset;
    return s.result;
}

int ContrastManualDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                         const GreyImageView* view, const DoubleArray& histogram, int* lower,
                         int* upper, int x0, int y0, int x1, int y1)
{
    ManualContrast& s = TheManualContrast();
    s.result = 0;
    // The marker positions restart at 0..255 on every call, and only OK returns them.
    s.lower = 0;
    s.upper = 255;
    s.target.SetGrey(canvas, dc, view, x0, y0, x1, y1);
    s.box = NewParameterDialog(parent, "Adjust Contrast Manually", ManualContrastButtonCallback);
    s.box->AddMessage("Histogram");
    s.box->NewLine();
    // The panel takes its counts over; the caller keeps its histogram.
    DoubleArray counts;
    counts = histogram.Copy();
    // The panel calls MarkersMoved once here, which previews the markers'
    // first places.
    s.panel = new HistogramPanel(s.box->ItemParent(), counts, MarkersMoved);
    // 360 x 270, or more where the marker fields need it in this font.
    wxSize panelSize = s.panel->LeastSize();
    panelSize.IncTo(wxSize(360, 270));
    s.panel->SetMinSize(panelSize);
    s.panel->SetSize(panelSize);
    s.box->AddControl("", s.panel);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.panel = nullptr;
    s.target.Clear();

    if (s.result) {
        if (lower)
            *lower = s.lower;
        if (upper)
            *upper = s.upper;
    }
    return s.result;
}

int ContrastThresholdDialog(wxWindow* parent, BitmapCanvas* canvas, wxMemoryDC* dc,
                            const GreyImageView* view, DoubleArray& histogram, double* threshold,
                            int x0, int y0, int x1, int y1)
{
    CTD& s = TheCTD();
    s.result = 0;
    s.threshold = 0.0;
    // The largest count is taken before the histogram is moved into the state; an empty histogram
    // gives 0, so every position gives the threshold 0.
    s.largest = histogram.IsEmpty() ? 0.0 : histogram.Max();
    // The caller's histogram is moved into the state and is left without its contents.
    s.histogram = std::move(histogram);
    s.target.SetGrey(canvas, dc, view, x0, y0, x1, y1);
    s.box = NewParameterDialog(parent, "Contrast", ThresholdButtonCallback);
    s.box->AddMessage("Threshold (%)");
    s.box->NewLine();
    // The slider starts at 0, and nothing is previewed until it moves.
    s.slider = AddPercentSlider(*s.box, 0, ThresholdMoved);
    s.box->AddOkCancel();
    RunParameterDialog(s.box);
    s.slider = nullptr;
    s.target.Clear();

    if (s.result && threshold)
        *threshold = s.threshold;
    return s.result;
}
