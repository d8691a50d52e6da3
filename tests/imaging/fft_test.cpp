// The 2D-FFT commands of the image window driven as the user drives them:
// the forward transform and its refusal, the filtered inverses against an
// analytic two-frequency field, padding to powers of two, the Fourier
// phase unwrapped against the true phase, the Gerchberg extrapolation
// with its progress window, and the refusal of the Fresnel transform.
#include "harness/guitest.h"
#include "harness/maskfiles.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/progressframe.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"

#include <wx/app.h>

#include <cmath>
#include <fstream>
#include <string>

using FFTCommands = GuiTest;

namespace {

// These are the command identifiers sent through the menus or straight to a frame; other ids in
// the tests appear as plain numbers.
enum {
    FORWARD_FFT = 6100,
    BACK_TO_IMAGE = 6210,
    BACK_TO_DATA = 6220,
    RECALCULATE_IMAGE = 6410,
    CALCULATE_PHASE = 6430,
    GERCHBERG = 6605,
    ZERO_PADDING = 6700,
    FRESNEL_OBJECT = 6930,
};

// This is the title of the error boxes scripted before each refused FFT command.
const char kFFTBox[] = "Error: Fast Fourier Transformation";
const double kTwoPi = 2 * M_PI;

DataBitmapWindow* NewestSince(size_t count)
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    // Returns null when no frame was added since count, or when the newest frame holds another
    // kind of window.
    return frames.size() > count ? dynamic_cast<DataBitmapWindow*>(frames.back()->window) : nullptr;
}

std::string FileName(const DataBitmapWindow* w)
{
    std::string path = w->fileName.data ? w->fileName.data : "";
    // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so a bare name is returned
    // whole.
    return path.substr(path.rfind('/') + 1);
}

DataBitmapWindow* Shown(DataBitmapWindow* w)
{
    w->Show(true);
    // saved is set to 1, and activating the frame makes the window the target of the next
    // SendCommand.
    w->saved = 1;
    EXPECT_TRUE(ActivateFrame(w->frame));
    return w;
}

DataBitmapWindow* DataWindow(const DoubleField& source, const std::string& name)
{
    // The copy leaves the caller's field intact for later comparison. The display covers the
    // data's full range and uses the grey palette.
    DoubleField data = source.Copy();
    ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
    return Shown(new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY)));
}

DataBitmapWindow* ImageWindow(const ByteField& source, const std::string& name)
{
    ByteField image = source.Copy();
    // The display stretches the full byte range, 0 to 255.
    ByteField display = image.Stretch(0, 255);
    return Shown(new DataBitmapWindow(image, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY)));
}

// Masks in the frequency window's display the frequencies not kept.
template <typename Keep>
void MaskFrequencies(DataBitmapWindow* w, Keep keep)
{
    // Offsets are taken from the display centre: for a 64-wide spectrum cx is 32, so column 40 is
    // passed to keep as frequency 8.
    int cx = w->displayBytes.width / 2, cy = w->displayBytes.height / 2;
    for (int v = 0; v < w->displayBytes.height; ++v)
        for (int u = 0; u < w->displayBytes.width; ++u)
            if (!keep(u - cx, v - cy))
                w->displayBytes.rows[v][u] = GREY_MARK;
}

void AnswerMask(const char* title, const char* label, const std::string& path)
{
    // path and label are captured by value, so the callback still has them when the dialog opens
    // after this function has returned.
    ScriptDialog(title, [path, label](DialogDriver& d) {
        d.SetText(label, 0, path.c_str());
        d.PressButton(DIALOG_OK);
    });
}

bool ProgressWindowShown()
{
    // Frames being deleted are skipped, because a closed frame can stay in wxTopLevelWindows until
    // its deletion runs.
    for (auto node = wxTopLevelWindows.GetFirst(); node; node = node->GetNext()) {
        wxWindow* top = node->GetData();
        if (dynamic_cast<ProgressFrame*>(top) && top->IsShown() && !top->IsBeingDeleted())
            return true;
    }
    return false;
}

// Grey images whose values follow f, rounded.
template <typename F>
ByteField Picture(int w, int h, F f)
{
    ByteField image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)lround(f(x, y));
    return image;
}

} // namespace

TEST_F(FFTCommands, ForwardFFTRefusesOtherSizesAndOpensAFrequencyWindow)
{
    Run([&] {
        // The width 300 is not a power of two, so the forward FFT must refuse it.
        DataBitmapWindow* odd = ImageWindow(Ramp(300, 256), workFolder + "/odd.img");
        size_t windows = ChildFrames().size();
        ScriptMessageBox(MSG_ERROR, kFFTBox,
                         "Error in Dimension of 2D-Data/Image - not powered by 2.", ANSWER_OK);
        // The menu keeps 6100 disabled for such a size; sent as the program
        // could, the command still refuses it.
        odd->frame->OnMenuCommand(FORWARD_FFT);  // disabled in the menu
        EXPECT_EQ(windows, ChildFrames().size());
        // No box is left pending, which shows that the scripted refusal was displayed.
        EXPECT_EQ(0u, PendingScriptedBoxes());
        CloseWindow(odd);

        DoubleField plane = Plane(256, 256, KIND_2D_DATA);
        plane.rows[0][0] = 1;
        DataBitmapWindow* source = DataWindow(plane, workFolder + "/plane.bin");
        windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(FORWARD_FFT));
        DataBitmapWindow* spectrum = NewestSince(windows);
        ASSERT_TRUE(spectrum);
        EXPECT_EQ("plane.frq", FileName(spectrum));
        EXPECT_EQ(KIND_FREQUENCY, spectrum->data.kind);
        // The spectrum must equal FFT() of the same field and be shown in display mode 2 with the
        // grey palette.
        EXPECT_TRUE(SameField(plane.FFT(), spectrum->data));
        EXPECT_EQ(2, spectrum->displayType);
        EXPECT_EQ(0, memcmp(theBuiltinPalettes(PALETTE_GREY), spectrum->palette, PALETTE_SIZE));

        // The parts of the spectrum, each in a window named after it.
        const struct {
            int id, part;
            const char* name;
        } parts[] = {{6810, 1, "plane-Abs.bin"}, {6815, 4, "plane-Pha.bin"},
                     {6820, 2, "plane-Real.bin"}, {6830, 3, "plane-Imag.bin"}};
        for (const auto& p : parts) {
            SCOPED_TRACE(p.name);
            ASSERT_TRUE(ActivateFrame(spectrum->frame));
            windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(p.id));
            DataBitmapWindow* made = NewestSince(windows);
            ASSERT_TRUE(made);
            EXPECT_EQ(p.name, FileName(made));
            EXPECT_TRUE(SameField(spectrum->data.SpectrumPart(p.part, 1), made->data));
            CloseWindow(made);
        }
        CloseWindow(spectrum);
        CloseWindow(source);

        // 16 x 8 has 9 spectrum rows, which is no error.
        DoubleField small = Plane(16, 8, KIND_2D_DATA);
        small.rows[0][0] = 1;
        source = DataWindow(small, workFolder + "/small.bin");
        windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(FORWARD_FFT));
        spectrum = NewestSince(windows);
        ASSERT_TRUE(spectrum);
        // 8 rows give 8 / 2 + 1 = 9.
        EXPECT_EQ(9, spectrum->data.height);
        CloseWindow(spectrum);
        CloseWindow(source);
    });
}

TEST_F(FFTCommands, FilteredInversesKeepTheLowFrequencyAndRefuseAnAsymmetricMask)
{
    const int n = 64;
    // The field has 3 cycles across 64 columns in x, plus half the amplitude at 20 cycles across
    // 64 rows in y.
    auto low = [](int x, int) { return 1.0 + cos(kTwoPi * 3 * x / 64); };
    DoubleField field(n, n, false);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            field.rows[y][x] = low(x, y) + 0.5 * cos(kTwoPi * 20 * y / n);
    field.kind = KIND_2D_DATA;
    // The mask keeps |fu| and |fv| up to 8. The x component at 3 passes and the y component at 20
    // is removed, so the inverse should equal low.
    auto lowPass = [](int fu, int fv) { return std::abs(fu) <= 8 && std::abs(fv) <= 8; };
    Run([&] {
        DataBitmapWindow* source = DataWindow(field, workFolder + "/two.bin");
        size_t windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(FORWARD_FFT));
        DataBitmapWindow* spectrum = NewestSince(windows);
        ASSERT_TRUE(spectrum);
        // The mask is drawn into the spectrum window's display, and the inverse commands read it
        // from there as the filter.
        MaskFrequencies(spectrum, lowPass);
        ASSERT_TRUE(ActivateFrame(spectrum->frame));

        windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(BACK_TO_DATA));
        DataBitmapWindow* filtered = NewestSince(windows);
        ASSERT_TRUE(filtered);
        EXPECT_EQ("two.bin", FileName(filtered));
        ASSERT_EQ(n, filtered->data.width);
        ASSERT_EQ(n, filtered->data.height);
        double worst = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                worst = std::max(worst, std::fabs(filtered->data.rows[y][x] - low(x, y)));
        // Only rounding error may separate the result from low.
        EXPECT_LT(worst, 1e-9);
        // These extremes are recorded for the protocol line that the inverse to an image must
        // write below.
        const double lowest = filtered->data.Min(), highest = filtered->data.Max();
        CloseWindow(filtered);

        // To an image: the range of the filtered field in the protocol.
        ASSERT_TRUE(ActivateFrame(spectrum->frame));
        windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(BACK_TO_IMAGE));
        DataBitmapWindow* image = NewestSince(windows);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->image.IsOk());
        EXPECT_EQ("two.img", FileName(image));
        char line[120];
        // %g formats both extremes as the protocol line is expected to show them.
        snprintf(line, sizeof line, "\n  Reconstructed Data: Min = %g, Max = %g\n", lowest, highest);
        EXPECT_NE(std::string::npos, ProtocolText().find(line)) << line;
        CloseWindow(image);

        // One frequency removed without its mirror.
        spectrum->displayBytes.rows[spectrum->displayBytes.height / 2 + 1]
                                   [spectrum->displayBytes.width / 2 + 3] = GREY_MARK;
        ASSERT_TRUE(ActivateFrame(spectrum->frame));
        ScriptMessageBox(MSG_ERROR, kFFTBox,
                         "Mask is NOT Symmetrical to Central Pixel.\nBack-FFT can not Result in "
                         "Image Data.",
                         ANSWER_OK);
        windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(BACK_TO_IMAGE));
        // The refusal makes no window, and the scripted box is used up.
        EXPECT_EQ(windows, ChildFrames().size());
        EXPECT_EQ(0u, PendingScriptedBoxes());
        CloseWindow(spectrum);
        CloseWindow(source);
    });
}

TEST_F(FFTCommands, TransformsAndZeroPaddingWorkOnPowersOfTwo)
{
    const std::string folder = workFolder;
    // 300 x 200 pads to the next powers of two, 512 x 256, so the offsets below come to 106 and
    // 28.
    const ByteField ramp = Ramp(300, 200);
    // Offsets of the centred image in 512 x 256.
    const int ox = (512 - 300) / 2, oy = (256 - 200) / 2;
    Run([&] {
        // With the preference off, zero padding changes this window in place. The recalculated
        // image below still appears in a new window.
        theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, false);
        const std::string open = folder + "/open.msk";
        // This mask keeps every frequency of the padded size, so the round trip should reproduce
        // the image.
        WriteMaskFile(open, SpectrumMask(512, 256, [](int, int) { return true; }));

        // The recalculated image through an open filter has the padded size
        // and shows the image centred on a black border.
        DataBitmapWindow* w = ImageWindow(ramp, folder + "/wide.img");
        AnswerMask("Fast Fourier Transform", "FFT Filter Mask", open);
        size_t windows = ChildFrames().size();
        ASSERT_TRUE(SendCommand(RECALCULATE_IMAGE));
        DataBitmapWindow* made = NewestSince(windows);
        ASSERT_TRUE(made);
        ASSERT_EQ(512, made->image.width);
        ASSERT_EQ(256, made->image.height);
        // The corner lies in the padding and must be black.
        EXPECT_EQ(0, made->image.rows[0][0]);
        int worst = 0;
        // The image is sampled every 7 rows and every 5 columns; rounding may leave one grey level
        // of difference.
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 300; x += 5)
                worst = std::max(worst, std::abs(made->image.rows[y + oy][x + ox] - ramp.rows[y][x]));
        EXPECT_LE(worst, 1);
        CloseWindow(made);

        // Zero padding in place: the image centred, the new border masked.
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(ZERO_PADDING));
        ASSERT_EQ(512, w->image.width);
        ASSERT_EQ(256, w->image.height);
        EXPECT_EQ(ramp.rows[10][20], w->image.rows[10 + oy][20 + ox]);
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[0][0]);
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[255][511]);
        // Column 105 is the last of the left border and is masked. Column 106 is the image's first
        // and is shown, as is its last pixel at (405, 227).
        EXPECT_EQ(GREY_MARK, w->displayBytes.rows[oy + 100][ox - 1]);
        EXPECT_NE(GREY_MARK, w->displayBytes.rows[oy + 100][ox]);
        EXPECT_NE(GREY_MARK, w->displayBytes.rows[oy + 199][ox + 299]);
        CloseWindow(w);

        // A side that is a power of two already: nothing to pad.  The menu
        // keeps 6700 disabled then; sent as the program could, nothing changes.
        DataBitmapWindow* square = ImageWindow(Ramp(256, 256), folder + "/square.img");
        square->frame->OnMenuCommand(ZERO_PADDING);  // disabled in the menu
        EXPECT_TRUE(SameBytes(Ramp(256, 256), square->image));
        // The display stays unmasked as well.
        EXPECT_NE(GREY_MARK, square->displayBytes.rows[0][0]);
        CloseWindow(square);
    });
}

TEST_F(FFTCommands, FourierPhaseIsUnwrappedOrTheFailureReported)
{
    const int n = 64;
    auto truth = [](int x, int y) {
        // There are 8 carrier cycles across 64 columns, plus slowly varying terms. The fringes are
        // 128 + 100 times the cosine of this phase.
        return kTwoPi * 8 * x / 64 + 1.0 * sin(kTwoPi * x / 64) + 0.8 * cos(kTwoPi * y / 64);
    };
    const ByteField fringes =
        Picture(n, n, [&](int x, int y) { return 128 + 100 * cos(truth(x, y)); });
    const std::string folder = workFolder;
    Run([&] {
        const std::string sideband = folder + "/sideband.msk";
        WriteMaskFile(sideband, SpectrumMask(n, n, [](int fu, int fv) {
                          // The sideband of exp(+i phase).
                          return std::abs(fu + 8) <= 4 && std::abs(fv) <= 4;
                      }));
        // The same setup runs twice: once unwrapped, and once with the start-point dialog
        // cancelled.
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(cancel ? "start point cancelled" : "unwrapped");
            DataBitmapWindow* w = ImageWindow(fringes, folder + "/carrier.img");
            ScriptDialog("Fast Fourier Transform", [&](DialogDriver& d) {
                d.SetText("FFT Filter Mask", 0, sideband.c_str());
                d.SetRadio("Unwrap Method", 0, 4);  // the cosine transform without mask
                d.PressButton(DIALOG_OK);
            });
            w->drawRectangle = 0;
            w->drawCrosshair = 1;
            // The crosshair at column 10, row 20 marks the start pixel whose value the next dialog
            // sets.
            ASSERT_TRUE(w->canvas->SetCrosshair(10, 20));
            ScriptDialog("Define Values at Coordinates X,Y", [cancel](DialogDriver& d) {
                // The value 0 is typed into the dialog's field at index 2.
                d.SetText("", 2, "0");
                d.PressButton(cancel ? DIALOG_CANCEL : DIALOG_OK);
            });
            // Cancelling makes the command fail with an error box that has no title.
            if (cancel)
                ScriptMessageBox(MSG_ERROR, nullptr, "An Error Occurred during Calculation",
                                 ANSWER_OK);
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(CALCULATE_PHASE));
            // Every scripted dialog and box must have been used.
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(0u, PendingScriptedDialogs());
            DataBitmapWindow* phase = NewestSince(windows);
            if (cancel) {
                EXPECT_FALSE(phase);
                std::string protocol = ProtocolText();
                const std::string failure = "\n Fehler im System";
                // The failure line must end the protocol: its last occurrence starts exactly its
                // own length before the end.
                EXPECT_EQ(protocol.size() - failure.size(), protocol.rfind(failure));
            } else {
                ASSERT_TRUE(phase);
                EXPECT_EQ("carrier.pha", FileName(phase));
                ASSERT_EQ(n, phase->data.width);
                // The phase is compared up to a constant, taken at the start pixel rows[20][10].
                double offset = phase->data.rows[20][10] - truth(10, 20), worst = 0;
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x)
                        worst = std::max(worst, std::fabs(phase->data.rows[y][x] - truth(x, y) -
                                                          offset));
                EXPECT_LT(worst, 0.05);
                // The typed value 0 lands on the start pixel.
                EXPECT_DOUBLE_EQ(0, phase->data.rows[20][10]);
                CloseWindow(phase);
            }
            CloseWindow(w);
        }
    });
}

TEST_F(FFTCommands, PhaseOfAPaddedImageIsUnwrappedFromTheClickedPixel)
{
    // A 40 x 24 carrier image is transformed padded to 64 x 32, centred:
    // the image starts at (12, 4) of the padded field, as do the phase and
    // its unwrap mask.  The crosshair is set, and the start value typed, in
    // the image's own pixels: that pixel of the image takes the value.
    const int w = 40, h = 24, W = 64, H = 32, dx = 12, dy = 4;
    // (sx, sy) is the start pixel; (mx, my) is the single image pixel masked for unwrapping.
    const int sx = 10, sy = 10, mx = 30, my = 5;
    auto truth = [](int x, int y) {
        // A carrier with a period of 4 pixels gives 64 / 4 = 16 cycles across the padded width,
        // hence the sideband around fu = -16.
        return kTwoPi * x / 4 + 0.7 * sin(kTwoPi * x / 80) + 0.6 * cos(kTwoPi * y / 48);
    };
    const ByteField fringes =
        Picture(w, h, [&](int x, int y) { return 128 + 100 * cos(truth(x, y)); });
    // Each unwrap method is paired with the command it leads to. Commands 9130 and 9700 get no
    // branch-cut answer, and method 4 is given no unwrap mask.
    const struct {
        int method;  // entry of "Unwrap Method"
        int command;
    } cases[] = {{0, 9130}, {1, 9610}, {2, 9620}, {3, 9630}, {4, 9700}, {5, 9700}};
    const std::string folder = workFolder;
    Run([&] {
        const std::string sideband = folder + "/sideband.msk";
        WriteMaskFile(sideband, SpectrumMask(W, H, [](int fu, int fv) {
                          return std::abs(fu + 16) <= 4 && std::abs(fv) <= 3;
                      }));
        // The padding and one pixel of the image masked.
        std::string bits((size_t(W) * H + 7) / 8, '\0');
        // There is one bit per padded pixel, rounded up to whole bytes (64 · 32 / 8 = 256), row by
        // row with the lowest bit first: pixel (12, 4) is bit 268, which is bit 4 of byte 33.
        auto setBit = [&](int x, int y) {
            size_t bit = size_t(y) * W + x;
            bits[bit / 8] = char(bits[bit / 8] | (1 << (bit % 8)));
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (x < dx || x >= dx + w || y < dy || y >= dy + h)
                    setBit(x, y);
        // The masked image pixel is at (42, 9) of the padded field.
        setBit(dx + mx, dy + my);
        const std::string unwrapMask = folder + "/unwrap.msk";
        WriteMaskFile(unwrapMask, bits);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.method);
            DataBitmapWindow* image = ImageWindow(fringes, folder + "/carrier.img");
            ScriptDialog("Fast Fourier Transform", [&](DialogDriver& d) {
                d.SetText("FFT Filter Mask", 0, sideband.c_str());
                d.SetRadio("Unwrap Method", 0, c.method);
                if (c.method != 4)
                    d.SetText("Unwrap Mask", 0, unwrapMask.c_str());
                d.PressButton(DIALOG_OK);
            });
            image->drawRectangle = 0;
            image->drawCrosshair = 1;
            ASSERT_TRUE(image->canvas->SetCrosshair(sx, sy));
            ScriptDialog("Define Values at Coordinates X,Y", [](DialogDriver& d) {
                d.SetText("", 2, "0");
                d.PressButton(DIALOG_OK);
            });
            // The other commands get their branch-cut answer through AnswerBranchcut with both
            // flags false.
            if (c.command != 9130 && c.command != 9700)
                AnswerBranchcut(c.command, false, false);
            size_t windows = ChildFrames().size();
            ASSERT_TRUE(SendCommand(CALCULATE_PHASE));
            EXPECT_EQ(0u, PendingScriptedDialogs());
            DataBitmapWindow* phase = NewestSince(windows);
            ASSERT_TRUE(phase);
            // The image window holds no data field after the command.
            EXPECT_FALSE(image->data.IsOk());
            ASSERT_EQ(W, phase->data.width);
            ASSERT_EQ(H, phase->data.height);
            const double* const* result = phase->data.rows;
            // The start pixel sits at (22, 14) of the padded phase and holds the typed 0.
            EXPECT_NEAR(0, result[dy + sy][dx + sx], 1e-9);
            // Away from the picture's left and right edges, whose step
            // rings in the filtered spectrum, the phase follows the
            // carrier's; the least-squares solution is pulled further by
            // the padding's phase, which it unwraps too.
            double worst = 0;
            // Rows 2 to 21 and columns 6 to 33 of the image are checked, skipping the masked
            // pixel, against truth measured relative to the start pixel.
            for (int y = 2; y < h - 2; ++y)
                for (int x = 6; x < w - 6; ++x)
                    if (x != mx || y != my)
                        worst = std::max(worst, std::fabs(result[dy + y][dx + x] - truth(x, y) +
                                                          truth(sx, sy)));
            EXPECT_LT(worst, c.command == 9700 ? 0.6 : 0.3);
            if (c.method == 5) {
                // Method 5 leaves the masked pixel without a valid value.
                EXPECT_FALSE(IsValid(result[dy + my][dx + mx]));
            }
            CloseWindow(phase);
            CloseWindow(image);
        }
    });
}

TEST_F(FFTCommands, GerchbergFillsTheGapUnderItsProgressWindow)
{
    const int n = 64;
    // The fringes have 4 cycles across 64 columns, which the low-pass mask of |fu| and |fv| up to
    // 6 keeps.
    auto fringe = [](int x, int) { return 128 + 100 * cos(kTwoPi * 4 * x / 64); };
    ByteField gapped = Picture(n, n, fringe);
    // Columns 28 to 35, 8 in all, are set to 0 in every row.
    const int gap0 = 28, gap1 = 35;
    for (int y = 0; y < n; ++y)
        for (int x = gap0; x <= gap1; ++x)
            gapped.rows[y][x] = 0;
    const std::string folder = workFolder;
    Run([&] {
        theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, false);
        const std::string lowPass = folder + "/lowpass.msk";
        WriteMaskFile(lowPass, SpectrumMask(n, n, [](int fu, int fv) {
                          return std::abs(fu) <= 6 && std::abs(fv) <= 6;
                      }));
        for (bool abort : {false, true}) {
            SCOPED_TRACE(abort ? "aborted" : "to the end");
            DataBitmapWindow* w = ImageWindow(gapped, folder + "/gap.img");
            for (int y = 0; y < n; ++y)
                for (int x = gap0; x <= gap1; ++x)
                    w->displayBytes.rows[y][x] = GREY_MARK;
            ScriptDialog("Gerchberg Algorithm", [&](DialogDriver& d) {
                d.SetText("Gerchberg Iterations", 0, "30");
                d.SetText("FFT Filter Mask", 0, lowPass.c_str());
                d.PressButton(DIALOG_OK);
            });
            // The second pass is scripted to abort through the progress window.
            if (abort)
                ScriptProgressAbort(1);
            ASSERT_TRUE(SendCommand(GERCHBERG));
            // Pending events are pumped before checking that no progress frame remains and that
            // the source frame is enabled again.
            Pump(20);
            EXPECT_FALSE(ProgressWindowShown());
            EXPECT_TRUE(w->frame->IsEnabled());
            // The gap is shown, the rest masked.
            EXPECT_NE(GREY_MARK, w->displayBytes.rows[10][gap0]);
            EXPECT_NE(GREY_MARK, w->displayBytes.rows[50][gap1]);
            EXPECT_EQ(GREY_MARK, w->displayBytes.rows[10][gap0 - 1]);
            EXPECT_EQ(GREY_MARK, w->displayBytes.rows[50][gap1 + 1]);
            if (!abort) {
                // The fringes continue through the gap: there the image
                // follows them (up to its own grey scale).
                double sv = 0, sf = 0, svv = 0, sff = 0, svf = 0, count = 0;
                for (int y = 0; y < n; ++y)
                    for (int x = gap0; x <= gap1; ++x) {
                        double v = w->image.rows[y][x], f = fringe(x, y);
                        sv += v, sf += f, svv += v * v, sff += f * f, svf += v * f, ++count;
                    }
                // The Pearson correlation ignores offset and scale, so only the shape of the
                // fringes in the gap is tested.
                double cov = svf - sv * sf / count;
                double correlation =
                    cov / std::sqrt((svv - sv * sv / count) * (sff - sf * sf / count));
                EXPECT_GT(correlation, 0.95);
            }
            CloseWindow(w);
        }
    });
}

TEST_F(FFTCommands, FresnelTransformRefusesAPhaseWithInvalidData)
{
    Run([&] {
        // The command must refuse this field with the scripted box and make no window.
        DataBitmapWindow* w =
            DataWindow(Plane(64, 64, KIND_PHASE_MOD_2PI), workFolder + "/object.m2p");
        ScriptMessageBox(MSG_ERROR, "Fresnel Transform Error", "Phase Contains Invalid Data.",
                         ANSWER_OK);
        size_t windows = ChildFrames().size();
        // No menu item sends the Fresnel commands; the program may.
        w->frame->OnMenuCommand(FRESNEL_OBJECT);  // no menu item: neither enabled nor disabled
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_EQ(windows, ChildFrames().size());
        CloseWindow(w);
    });
}

TEST_F(FFTCommands, WindowFunctionsApodiseTheFieldByTheirType)
{
    const DoubleField plane = Plane(32, 16, KIND_2D_DATA);
    const ByteField ramp = Ramp(32, 16);
    Run([&] {
        // With both preferences off, the window functions work in place.
        theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, false);
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, false);
        for (int type = 1; type <= 3; ++type) {
            SCOPED_TRACE(type);
            DataBitmapWindow* data = DataWindow(plane, workFolder + "/plane.bin");
            // The expected field comes from Window with the same type, applied to a copy.
            DoubleField expected = plane.Copy();
            ASSERT_TRUE(expected.Window(type));
            // No menu item sends the window functions; the program may.
            data->frame->OnMenuCommand(6600 + type);  // no menu item: neither enabled nor disabled
            EXPECT_TRUE(SameField(expected, data->data));
            CloseWindow(data);

            DataBitmapWindow* image = ImageWindow(ramp, workFolder + "/ramp.img");
            ByteField expectedImage = ramp.Copy();
            ASSERT_TRUE(expectedImage.Window(type));
            image->frame->OnMenuCommand(6600 + type);  // no menu item: neither enabled nor disabled
            EXPECT_TRUE(SameBytes(expectedImage, image->image));
            CloseWindow(image);
        }
    });
}

TEST_F(FFTCommands, FresnelTransformOfAHologramMakesItsTwoWindows)
{
    const ByteField hologram =
        Picture(64, 64, [](int x, int y) { return 128 + 90 * cos(0.9 * x + 0.3 * y); });
    Run([&] {
        DataBitmapWindow* w = ImageWindow(hologram, workFolder + "/holo.img");
        ScriptDialog("Fresnel Transform", [](DialogDriver& d) {
            d.SetRadio("Reconstruction Mode", 0, 1);  // one FFT
            d.SetCheck(" Reconstruct Phase", 0, true);
            d.SetCheck(" Reconstruct Image", 0, true);
            d.PressButton(DIALOG_OK);
        });
        size_t windows = ChildFrames().size();
        // No menu item sends the Fresnel commands; the program may.
        w->frame->OnMenuCommand(6940);  // no menu item: neither enabled nor disabled
        EXPECT_EQ(0u, PendingScriptedDialogs());
        // Two new windows appear, the phase first and then the amplitude.
        ASSERT_EQ(windows + 2, ChildFrames().size());
        auto* phase = dynamic_cast<DataBitmapWindow*>(ChildFrames()[windows]->window);
        auto* amplitude = dynamic_cast<DataBitmapWindow*>(ChildFrames()[windows + 1]->window);
        ASSERT_TRUE(phase && amplitude);
        EXPECT_EQ("holo-Rec.m2p", FileName(phase));
        EXPECT_EQ(KIND_PHASE_MOD_2PI, phase->data.kind);
        EXPECT_EQ("holo-Rec.bin", FileName(amplitude));
        EXPECT_EQ(KIND_2D_DATA, amplitude->data.kind);
        // The amplitude keeps the hologram's 64 columns. The pixel size in the protocol works out
        // as 514e-9 m / 64e-6 m = 8.03125e-3 m, which is 8031.25 µm.
        EXPECT_EQ(64, amplitude->data.width);
        // 514 nm x 1 m / (1 um x 64 pixels), in micrometres.
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\n Pixel Size in Reconstructed Image/Phase Field "
                                      "(\u00b5m): 8031.25 x 8031.25"));
        CloseWindow(amplitude);
        CloseWindow(phase);
        CloseWindow(w);
    });
}
