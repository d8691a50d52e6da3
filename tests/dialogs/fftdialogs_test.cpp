// The FFT dialogs: the spectrum masks read on OK and tested against the
// packed spectrum of the caller's size, the unwrap masks and methods of the
// Fourier-transform evaluation, the Gerchberg extrapolation and the
// display mode of a spectrum.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/fftdialogs.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"

#include <cmath>
#include <fstream>

namespace {

using FFTDialogs = GuiTest;

// Title of the FFT dialog; ScriptDialog uses it to match the dialog, and the batch unwrap dialog
// shows the same title.
const char kFFT[] = "Fast Fourier Transform";
// Item labels name the fields that the driver sets and reads; kMethod is the label of the radio
// box of unwrap methods.
const char kFFTMask[] = "FFT Filter Mask";
const char kUnwrapMask[] = "Unwrap Mask";
const char kMethod[] = "Unwrap Method";
// Caption of the error box for a mask file that cannot be read as a mask. Size and sideband
// problems show under kSpectrumError instead.
const char kFFTError[] = "Error in Fast Fourier Transform Dialog";
// ShowFFTError's own caption.
const char kSpectrumError[] = "Error: Fast Fourier Transformation";

// Writes a mask file as the header "ms", the payload's byte count and a newline, then the raw
// bytes. A file without this header, such as the "no mask" text files below, is refused as not
// valid.
void WriteMaskFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps bytes such as 0x0a in the mask payload free of newline translation.
    std::ofstream out(path, std::ios::binary);
    out << "ms " << bytes.size() << "\n" << bytes;
}

// A spectrum mask of the layout with the Nyquist frequencies; every
// frequency removed passes both the filter and the sideband tests.
std::string SpectrumMask(int w, int h, char fill = '\xff')
{
    // One bit per frequency of a (w+1) x (h+1) grid, rounded up to whole bytes. For example 16 x 8
    // gives 17*9 = 153 bits = 20 bytes, 8 x 4 gives 45 bits = 6 bytes, and 8 x 8 gives 81 bits =
    // 11 bytes.
    return std::string((size_t(w + 1) * (h + 1) + 7) / 8, fill);
}

// A mask of the pixels of w x h data.
std::string PixelMask(int w, int h, char fill = '\0')
{
    // One bit per pixel, rounded up to whole bytes: 16 x 8 gives 16 bytes, 8 x 4 gives 4, 8 x 3
    // gives 3, and 8 x 9 gives 9 where 8 x 8 gives 8.
    return std::string((size_t(w) * h + 7) / 8, fill);
}

// The button of a client id is enabled.
bool ButtonEnabled(DialogDriver& d, int clientId)
{
    // A missing button records a failure with its id and yields false, so nothing dereferences a
    // null pointer.
    wxButton* b = d.box.ButtonById(clientId);
    EXPECT_TRUE(b) << clientId;
    return b && b->IsEnabled();
}

} // namespace

// Each size is played through one OK. Only 6 x 8 must raise the dimension error.
TEST_F(FFTDialogs, FFTDialogRefusesOnlySizesThatAreNotPowersOfTwo)
{
    // The packed spectrum's row count is a size, not an error code: (4, 2)
    // has 3 rows, (16, 8) 9 and (8, 4) 5, the codes of three spectrum
    // errors.
    const struct {
        int width, height;
        bool accepted;
    } cases[] = {{16, 8, true}, {4, 2, true}, {8, 4, true}, {256, 256, true}, {6, 8, false}};
    const std::string folder = workFolder;
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
            const std::string mask = folder + "/spectrum.msk";
            WriteMaskFile(mask, SpectrumMask(c.width, c.height));
            ByteArray fftMask, unwrapMask;
            // The -7 marks an untouched output, so the refused case shows that the dialog writes
            // no command.
            int command = -7;
            // The refusal is passed to PlayOk only for the rejected size, so an unexpected error
            // box on an accepted size fails the case.
            Refusal refusal = {kSpectrumError,
                               "Error in Dimension of 2D-Data/Image - not powered by 2."};
            // Method "4" is the cosine transform without mask, so no unwrap mask file has to be
            // given for these sizes.
            int result = PlayOk(kFFT, {{TEXT, kFFTMask, 0, mask.c_str()}, {RADIO, kMethod, 0, "4"}},
                                c.accepted ? nullptr : &refusal, [&] {
                                    return FFTDialog(nullptr, c.width, c.height, nullptr,
                                                     fftMask, unwrapMask, &command);
                                });
            EXPECT_EQ(c.accepted ? 1 : 0, result);
            // 9700 is the command of methods 4 and 5 in the table of the next test. On refusal the
            // dialog returns 0 and leaves both the command and the mask untouched.
            EXPECT_EQ(c.accepted ? 9700 : -7, command);
            EXPECT_EQ(c.accepted ? int(SpectrumMask(c.width, c.height).size()) : 0,
                      fftMask.length);
        }
    });
}

TEST_F(FFTDialogs, FFTDialogWritesTheCommandOfEachMethodAndItsProtocol)
{
    // Per radio index: the command the dialog writes and the method text it appends to the
    // protocol.
    const struct {
        const char* method;
        int command;
        const char* text;
    } cases[] = {
        {"0", 9130, " Spiral Scan Method"},
        {"1", 9610, " Branchcut Nearest Neighbour"},
        {"2", 9620, " Branchcut Minimum Cost Matching"},
        {"3", 9630, " Branchcut Local Minimum Cost Matching"},
        {"4", 9700, " Discrete Cosine Transform Without Mask"},
        {"5", 9700, " Discrete Cosine Transform With Mask"},
    };
    const std::string folder = workFolder;
    Run([&] {
        const std::string spectrum = folder + "/sideband.msk";
        const std::string pixels = folder + "/pixels.msk";
        WriteMaskFile(spectrum, SpectrumMask(16, 8));
        // Every byte is 0x0f, so the first byte read back shows the unwrap mask came from this
        // file.
        WriteMaskFile(pixels, PixelMask(16, 8, '\x0f'));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            // Methods 4 and 5 share command 9700, so the radio index alone tells the cosine
            // transform without mask apart.
            const bool withoutMask = c.command == 9700 && c.method[0] == '4';
            ByteArray fftMask, unwrapMask;
            // Both outputs start at -7; zero must come back as 0 after the OK.
            int command = -7, zero = -7;
            // The script is registered before FFTDialog is called and runs once that dialog opens.
            ScriptDialog(kFFT, [&](DialogDriver& d) {
                SetAll(d, {{TEXT, kFFTMask, 0, spectrum.c_str()},
                           {TEXT, kUnwrapMask, 0, withoutMask ? "" : pixels.c_str()},
                           {RADIO, kMethod, 0, c.method}});
                // Only the cosine transform without mask needs no unwrap mask.
                EXPECT_EQ(!withoutMask, d.IsEnabled(kUnwrapMask));
                EXPECT_EQ(!withoutMask, ButtonEnabled(d, BUTTON_BROWSE_UNWRAP_MASK));
                d.PressButton(DIALOG_OK);
            });
            // Only the text that this OK appends to the protocol is compared, so earlier cases do
            // not affect the result.
            const size_t before = ProtocolText().size();
            ASSERT_EQ(1, FFTDialog(nullptr, 16, 8, &zero, fftMask, unwrapMask, &command));
            EXPECT_EQ(c.command, command);
            EXPECT_EQ(0, zero);
            EXPECT_EQ(int(SpectrumMask(16, 8).size()), fftMask.length);
            // The protocol block starts with an empty quoted name and the title, then the quoted
            // filter mask path.
            std::string lines = "\n\"\"  Fast Fourier Transform\n  FFT Filter Mask:  \"" +
                                spectrum + "\"";
            if (withoutMask) {
                EXPECT_TRUE(unwrapMask.IsEmpty());
            } else {
                ASSERT_EQ(16, unwrapMask.length);
                EXPECT_EQ(0x0f, unwrapMask.data[0]);
                lines += "\n  Unwrap Mask:  \"" + pixels + "\"";
            }
            // Each method text starts with a space, so the protocol shows two spaces after the
            // colon.
            lines += std::string("\n  Unwrap Method: ") + c.text;
            EXPECT_EQ(lines, ProtocolText().substr(before));
        }
        // The method is remembered.
        ScriptDialog(kFFT, [](DialogDriver& d) {
            // "5" is the method of the last case above, kept across calls.
            EXPECT_EQ("5", Shown(d, RADIO, kMethod, 0));
            d.PressButton(DIALOG_CANCEL);
        });
        ByteArray fftMask, unwrapMask;
        int command = -7;
        // A cancel returns 0 and leaves the command at its mark.
        EXPECT_EQ(0, FFTDialog(nullptr, 16, 8, nullptr, fftMask, unwrapMask, &command));
        EXPECT_EQ(-7, command);
    });
}

// One dialog stays open through every refusal, and a later OK must read the rewritten files again.
TEST_F(FFTDialogs, FFTDialogRefusesEachBadMaskAndReadsTheFilesAfreshOnEveryOk)
{
    const std::string folder = workFolder;
    Run([&folder] {
        const std::string spectrum = folder + "/sideband.msk";
        const std::string centreOpen = folder + "/centre.msk";
        const std::string wrongSize = folder + "/wrong.msk";
        const std::string pixels = folder + "/pixels.msk";
        const std::string shortPixels = folder + "/short.msk";
        const std::string text = folder + "/text.msk";
        WriteMaskFile(spectrum, SpectrumMask(8, 4));
        // An all-zero spectrum leaves the zero frequency open, which the sideband check refuses.
        WriteMaskFile(centreOpen, SpectrumMask(8, 4, '\0'));
        // 11 bytes against the 6 that 8 x 4 data needs.
        WriteMaskFile(wrongSize, SpectrumMask(8, 8));
        WriteMaskFile(pixels, PixelMask(8, 4, '\x01'));
        // 3 bytes against the 4 that 8 x 4 pixels need.
        WriteMaskFile(shortPixels, PixelMask(8, 3));
        std::ofstream(text) << "no mask\n";

        // Cases in order: unreadable filter mask, filter of the wrong size, open centre,
        // unreadable unwrap mask, unwrap mask too short. Each pairs the two file names with the
        // caption and message expected.
        const struct {
            std::string fft, unwrap;
            Refusal refusal;
        } refused[] = {
            {text, pixels, {kFFTError, "FFT Mask File is not Valid"}},
            {wrongSize, pixels, {kSpectrumError, "Mask does NOT Fit to 2D Frequency Data."}},
            // The sideband codes keep these dialogs open too.
            {centreOpen, pixels,
             {kSpectrumError, "Zero-Frequency is NOT Masked in Back-FFT to 2D Modulo 2Pi Data."}},
            {spectrum, text, {kFFTError, "Unwrap Mask File is not Valid"}},
            {spectrum, shortPixels, {kSpectrumError, "Mask does NOT Fit to 2D Modulo 2Pi Data."}},
        };
        ByteArray fftMask, unwrapMask;
        int command = -7;
        ScriptDialog(kFFT, [&](DialogDriver& d) {
            // Index 5 is the cosine transform with mask, so both files are read and checked.
            d.SetRadio(kMethod, 0, 5);
            for (const auto& r : refused) {
                SCOPED_TRACE(r.refusal.message);
                d.SetText(kFFTMask, 0, r.fft.c_str());
                d.SetText(kUnwrapMask, 0, r.unwrap.c_str());
                // Presses OK and expects the error box; the dialog stays open for the next pair.
                ExpectRefusedOk(d, r.refusal);
            }
            // The cosine transform with mask asks for the file of an empty
            // field; a cancel reads nothing.
            d.SetText(kUnwrapMask, 0, "");
            // With the unwrap field empty, OK opens a file dialog; this scripted cancel leaves the
            // field empty, and the refusal follows.
            ScriptFileDialogCancel();
            ExpectRefusedOk(d, {kFFTError, "Unwrap Mask File is not Valid"});
            // The next OK's file dialog supplies the pixel mask, so this OK is accepted.
            ScriptFileDialog(pixels.c_str());
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, FFTDialog(nullptr, 8, 4, nullptr, fftMask, unwrapMask, &command));
        EXPECT_EQ(9700, command);
        // 8 x 4 pixels give 4 bytes, each 0x01 as written.
        ASSERT_EQ(4, unwrapMask.length);
        EXPECT_EQ(0x01, unwrapMask.data[0]);

        // The second call shows the names accepted, the one chosen in the
        // file dialog among them, and reads both files again.
        // One frequency opened: a sideband within one quadrant.
        std::string sideband = SpectrumMask(8, 4);
        // Clears one bit of the first byte, so the filter differs from the first read while still
        // passing the checks.
        sideband[0] = '\xfe';
        // Both files are rewritten under the same names; the new bytes 0xfe and 0x02 show that the
        // second OK read them afresh.
        WriteMaskFile(spectrum, sideband);
        WriteMaskFile(pixels, PixelMask(8, 4, '\x02'));
        ScriptDialog(kFFT, [&](DialogDriver& d) {
            EXPECT_EQ(spectrum, d.GetText(kFFTMask));
            EXPECT_EQ(pixels, d.GetText(kUnwrapMask));
            d.PressButton(DIALOG_OK);
        });
        ByteArray secondFFT, secondUnwrap;
        ASSERT_EQ(1, FFTDialog(nullptr, 8, 4, nullptr, secondFFT, secondUnwrap, &command));
        ASSERT_EQ(int(SpectrumMask(8, 4).size()), secondFFT.length);
        EXPECT_EQ(0xfe, secondFFT.data[0]);
        ASSERT_EQ(4, secondUnwrap.length);
        EXPECT_EQ(0x02, secondUnwrap.data[0]);

        // Browse starts at the file accepted last.
        ScriptDialog(kFFT, [&](DialogDriver& d) {
            // The checker sees the request before the scripted answer: the title, the folder of
            // the accepted filter mask, and that mask's full path as default name.
            ScriptFileDialog(text.c_str(), 0, [&](const FileDialogRequest& r) {
                EXPECT_STREQ("Specify a FFT Mask File", r.title);
                EXPECT_EQ(folder, r.initialFolder);
                EXPECT_EQ(spectrum, r.defaultName);
                EXPECT_STREQ(MaskFileFilter(), r.filters);
            });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            EXPECT_EQ(text, d.GetText(kFFTMask));
            // The unwrap browse defaults to the unwrap mask accepted last, not to the text just
            // put in the filter field.
            ScriptFileDialog(text.c_str(), 0, [&](const FileDialogRequest& r) {
                EXPECT_STREQ("Specify a Unwrap Mask File", r.title);
                EXPECT_EQ(pixels, r.defaultName);
            });
            d.PressButton(BUTTON_BROWSE_UNWRAP_MASK);
            EXPECT_EQ(text, d.GetText(kUnwrapMask));
            d.PressButton(DIALOG_CANCEL);
        });
        // Cancel returns 0 after the browses changed only the fields.
        EXPECT_EQ(0, FFTDialog(nullptr, 8, 4, nullptr, secondFFT, secondUnwrap, &command));
    });
}

namespace {

const char kPhaseJump[] = "Phase Jump";

// The variables of a batch call of the unwrap dialog, set to marks.
struct UnwrapCall {
    ByteArray fftMask, unwrapMask;
    int zero = -7, method = -7, startX = -7, startY = -7, zeroX = -7, zeroY = -7;
    double jump = -7;

    // Passes every batch output: method, unwrap start, phase jump and zero phase.
    int Batch(int width, int height)
    {
        return FFTUnwrapDialog(nullptr, 1, width, height, &zero, fftMask, unwrapMask, &method,
                               &startX, &startY, &jump, &zeroX, &zeroY, nullptr);
    }
    // Passes null for the method, start, jump and zero-phase outputs. The dialog then shows the
    // window's form, which has none of those items.
    int Window(int width, int height)
    {
        return FFTUnwrapDialog(nullptr, 1, width, height, &zero, fftMask, unwrapMask, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

} // namespace

// Index 0 of "x" and "y" is the unwrap start and index 1 is the zero phase, as the refusal
// messages below name them.
TEST_F(FFTDialogs, FFTUnwrapChecksThePointsAndShowsRememberedOnesWithinTheData)
{
    const std::string folder = workFolder;
    Run([&folder] {
        const std::string filter256 = folder + "/filter256.msk";
        const std::string filter512 = folder + "/filter512.msk";
        const std::string pixels256 = folder + "/pixels256.msk";
        const std::string pixels512 = folder + "/pixels512.msk";
        // A filter mask that keeps every frequency.
        WriteMaskFile(filter256, SpectrumMask(256, 256, '\0'));
        WriteMaskFile(filter512, SpectrumMask(512, 512, '\0'));
        WriteMaskFile(pixels256, PixelMask(256, 256));
        WriteMaskFile(pixels512, PixelMask(512, 512));

        // The first call: method 2 disables the start, the phase jump and
        // the unwrap mask, not the zero phase.
        UnwrapCall first;
        ScriptDialog(kFFT, [&](DialogDriver& d) {
            // Values shown on the first call: method 2, jump "Pi" and all points 0.
            ExpectShown(d, {{RADIO, kMethod, 0, "2"},
                            {TEXT, kPhaseJump, 0, "Pi"},
                            {TEXT, "x", 0, "0"},
                            {TEXT, "y", 0, "0"},
                            {TEXT, "x", 1, "0"},
                            {TEXT, "y", 1, "0"}});
            EXPECT_FALSE(d.IsEnabled("x", 0));
            EXPECT_FALSE(d.IsEnabled(kPhaseJump));
            EXPECT_FALSE(d.IsEnabled(kUnwrapMask));
            EXPECT_FALSE(ButtonEnabled(d, BUTTON_BROWSE_UNWRAP_MASK));
            EXPECT_TRUE(d.IsEnabled("x", 1));
            // Method 3 keeps the start disabled but enables the unwrap mask field.
            d.SetRadio(kMethod, 0, 3);
            EXPECT_FALSE(d.IsEnabled("x", 0));
            EXPECT_TRUE(d.IsEnabled(kUnwrapMask));
            // Method 0 enables the start and the phase jump.
            d.SetRadio(kMethod, 0, 0);
            EXPECT_TRUE(d.IsEnabled("y", 0));
            EXPECT_TRUE(d.IsEnabled(kPhaseJump));
            SetAll(d, {{TEXT, kFFTMask, 0, filter512.c_str()},
                       {TEXT, kUnwrapMask, 0, pixels512.c_str()},
                       {TEXT, "x", 0, "300"},
                       {TEXT, "y", 0, "10"},
                       {TEXT, "x", 1, "511"},
                       {TEXT, "y", 1, "5"},
                       {TEXT, kPhaseJump, 0, "2*pi"}});
            d.PressButton(DIALOG_OK);
        });
        size_t before = ProtocolText().size();
        ASSERT_EQ(1, first.Batch(512, 512));
        EXPECT_EQ(0, first.zero);
        EXPECT_EQ(0, first.method);
        EXPECT_EQ(300, first.startX);
        EXPECT_EQ(10, first.startY);
        EXPECT_EQ(511, first.zeroX);
        EXPECT_EQ(5, first.zeroY);
        EXPECT_DOUBLE_EQ(2 * M_PI, first.jump);
        EXPECT_EQ(int(SpectrumMask(512, 512).size()), first.fftMask.length);
        EXPECT_EQ(int(PixelMask(512, 512).size()), first.unwrapMask.length);
        // Method 0 appears as "2D Scan Method" with the zero phase on the method line, and the
        // start and jump follow on their own line.
        EXPECT_EQ("\n\"\"  Fast Fourier Transform\n  FFT Filter Mask:  \"" + filter512 +
                      "\"\n  Unwrap Mask:  \"" + pixels512 +
                      "\"\n  Unwrap Method:  2D Scan Method,  Zero Phase: (511,5)"
                      "\n  Unwrap Start: (300,10),  Jump Value: 2*pi",
                  ProtocolText().substr(before));

        // On 256 x 256 the remembered points outside show as the middle;
        // the bounds are 255.
        const struct {
            const char* label;
            int index;
            const char* value;
            const char* refusal;
        } points[] = {
            {"x", 1, "256", "Value of Zero Phase x must be >= 0 and <= 255"},
            {"y", 1, "-1", "Value of Zero Phase y must be >= 0 and <= 255"},
            {"x", 0, "256", "Value of Unwrap x must be >= 0 and <= 255"},
            {"y", 0, "256", "Value of Unwrap y must be >= 0 and <= 255"},
        };
        UnwrapCall second;
        ScriptDialog(kFFT, [&](DialogDriver& d) {
            // 300 and 511 exceed 255 and show as 128, half of 256; 10 and 5 are in range and are
            // shown unchanged.
            ExpectShown(d, {{TEXT, "x", 0, "128"},
                            {TEXT, "y", 0, "10"},
                            {TEXT, "x", 1, "128"},
                            {TEXT, "y", 1, "5"},
                            {TEXT, kPhaseJump, 0, "2*pi"}});
            d.SetText(kFFTMask, 0, filter256.c_str());
            d.SetText(kUnwrapMask, 0, pixels256.c_str());
            for (const auto& p : points) {
                SCOPED_TRACE(p.refusal);
                d.SetText(p.label, p.index, p.value);
                ExpectRefusedOk(d, {"Invalid Point", p.refusal});
                // Resetting to 255 keeps the later cases failing only on their own field; this is
                // why both zero-phase outputs come back as 255.
                d.SetText(p.label, p.index, "255");
            }
            // The cosine transform without mask tests no start.
            d.SetRadio(kMethod, 0, 2);
            d.SetText("x", 0, "256");
            d.PressButton(DIALOG_OK);
        });
        before = ProtocolText().size();
        ASSERT_EQ(1, second.Batch(256, 256));
        EXPECT_EQ(2, second.method);
        EXPECT_EQ(255, second.zeroX);
        EXPECT_EQ(255, second.zeroY);
        // Start and phase jump are kept from the last call that used them.
        EXPECT_EQ(300, second.startX);
        EXPECT_DOUBLE_EQ(2 * M_PI, second.jump);
        // Method 2 needs no unwrap mask, so none is read although pixels256 is named.
        EXPECT_TRUE(second.unwrapMask.IsEmpty());
        // The protocol has no unwrap mask line and no start or jump line for this method.
        EXPECT_EQ("\n\"\"  Fast Fourier Transform\n  FFT Filter Mask:  \"" + filter256 +
                      "\"\n  Unwrap Method:  Discrete Cosine Transform Without Mask,  Zero "
                      "Phase: (255,255)",
                  ProtocolText().substr(before));
    });
}

TEST_F(FFTDialogs, FFTUnwrapFromTheWindowAsksOnlyTheFFTMaskWhateverTheBatchChose)
{
    const std::string folder = workFolder;
    Run([&folder] {
        const std::string filter = folder + "/filter.msk";
        const std::string pixels = folder + "/pixels.msk";
        const std::string asymmetric = folder + "/asymmetric.msk";
        WriteMaskFile(filter, SpectrumMask(16, 16, '\0'));
        WriteMaskFile(pixels, PixelMask(16, 16));
        // A single set bit in the first byte gives a mask whose mirror around the centre differs,
        // which the symmetry check refuses.
        std::string bytes = SpectrumMask(16, 16, '\0');
        bytes[0] = '\x01';
        WriteMaskFile(asymmetric, bytes);

        // A batch call chooses method 0, which needs the unwrap mask.
        UnwrapCall batch;
        ScriptDialog(kFFT, [&](DialogDriver& d) {
            SetAll(d, {{RADIO, kMethod, 0, "0"},
                       {TEXT, kFFTMask, 0, filter.c_str()},
                       {TEXT, kUnwrapMask, 0, pixels.c_str()}});
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, batch.Batch(16, 16));
        // Method 0 needs the unwrap mask, yet the window's call below must still ask for none.
        ASSERT_EQ(0, batch.method);

        // The window's call has none of the batch items and reads none.
        UnwrapCall window;
        ScriptDialog(kFFT, [&](DialogDriver& d) {
            for (const char* label : {kUnwrapMask, kMethod, kPhaseJump, "x", "y"})
                EXPECT_FALSE(HasItem(d, label)) << label;
            EXPECT_EQ(nullptr, d.box.ButtonById(BUTTON_BROWSE_UNWRAP_MASK));
            // The window's form shows the filter mask accepted by the batch call, so both forms
            // share the remembered name.
            EXPECT_EQ(filter, d.GetText(kFFTMask));
            d.SetText(kFFTMask, 0, asymmetric.c_str());
            ExpectRefusedOk(d, {kSpectrumError, "Mask is NOT Symmetrical to Central Pixel.\n"
                                                "Back-FFT can not Result in Image Data."});
            d.SetText(kFFTMask, 0, filter.c_str());
            d.PressButton(DIALOG_OK);
        });
        const size_t before = ProtocolText().size();
        // Only zero and the filter mask are written; the unwrap mask stays empty.
        ASSERT_EQ(1, window.Window(16, 16));
        EXPECT_EQ(0, window.zero);
        EXPECT_EQ(int(SpectrumMask(16, 16).size()), window.fftMask.length);
        EXPECT_TRUE(window.unwrapMask.IsEmpty());
        EXPECT_EQ("\n\"\"  Fast Fourier Transform\n  FFT Filter Mask:  \"" + filter + "\"",
                  ProtocolText().substr(before));
    });
}

TEST_F(FFTDialogs, GerchbergChecksTheIterationsAndTheImageMask)
{
    const char kTitle[] = "Gerchberg Algorithm";
    const char kIterations[] = "Gerchberg Iterations";
    const char kImageMask[] = "Image Mask";
    const char kError[] = "Error in Gerchberg Algorithm Dialog";
    const std::string folder = workFolder;
    Run([&] {
        const std::string filter = folder + "/filter.msk";
        const std::string image = folder + "/image.msk";
        const std::string longer = folder + "/longer.msk";
        const std::string text = folder + "/text.msk";
        // 8 x 8 data gives an 11-byte spectrum mask.
        WriteMaskFile(filter, SpectrumMask(8, 8, '\0'));
        WriteMaskFile(image, PixelMask(8, 8, '\x05'));
        WriteMaskFile(longer, PixelMask(8, 9));
        std::ofstream(text) << "no mask\n";

        // "0" and a non-number both give the iteration message. The text file is not a valid mask,
        // and 9 bytes do not fit 8 x 8 pixels.
        const struct {
            const char* iterations;
            std::string imageMask;
            Refusal refusal;
        } refused[] = {
            {"0", image, {kError, "Number of Iterations must be > 0"}},
            {"abc", image, {kError, "Number of Iterations must be > 0"}},
            {"3", text, {kError, "Image Mask File is not Valid"}},
            {"3", longer, {kSpectrumError, "Mask does NOT Fit to Image."}},
        };
        ByteArray fftMask, imageMask;
        int iterations = -7;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // Defaults of the first call: 6 iterations and no file names.
            ExpectShown(d, {{TEXT, kIterations, 0, "6"},
                            {TEXT, kImageMask, 0, ""},
                            {TEXT, kFFTMask, 0, ""}});
            d.SetText(kFFTMask, 0, filter.c_str());
            for (const auto& r : refused) {
                SCOPED_TRACE(r.refusal.message);
                d.SetText(kIterations, 0, r.iterations);
                d.SetText(kImageMask, 0, r.imageMask.c_str());
                ExpectRefusedOk(d, r.refusal);
            }
            // The iteration field still holds "3" from the last refused case, and that is the
            // count this OK accepts.
            d.SetText(kImageMask, 0, image.c_str());
            d.PressButton(DIALOG_OK);
        });
        size_t before = ProtocolText().size();
        // The last argument 1 gives the form with the image mask; the call below with 0 has none.
        ASSERT_EQ(1, GerchbergDialog(nullptr, 8, 8, &iterations, fftMask, imageMask, 1));
        EXPECT_EQ(3, iterations);
        EXPECT_EQ(int(SpectrumMask(8, 8).size()), fftMask.length);
        ASSERT_EQ(8, imageMask.length);
        // data[7] is the last of the 8 bytes, each written as 0x05.
        EXPECT_EQ(0x05, imageMask.data[7]);
        EXPECT_EQ("\n\"\"\n  Gerchberg Fringe Extrapolation (3 Iterations)\n"
                  "  FFT Filter Mask:  \"" + filter + "\"\n  Image Mask:  \"" + image + "\"",
                  ProtocolText().substr(before));

        // In the window: no image mask, the names and count of the last OK.
        ByteArray windowFFT, untouched(2, true);
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, kImageMask));
            EXPECT_EQ(nullptr, d.box.ButtonById(BUTTON_BROWSE_IMAGE_MASK));
            ExpectShown(d, {{TEXT, kIterations, 0, "3"}, {TEXT, kFFTMask, 0, filter.c_str()}});
            // The browse returns the image mask path. Being an 8-byte pixel mask, it is then
            // refused as not fitting the 11-byte spectrum.
            ScriptFileDialog(image.c_str(), 0, [&](const FileDialogRequest& r) {
                EXPECT_STREQ("Please Specify a FFT Mask File", r.title);
                EXPECT_EQ(filter, r.defaultName);
            });
            d.PressButton(BUTTON_BROWSE_FFT_MASK);
            EXPECT_EQ(image, d.GetText(kFFTMask));
            ExpectRefusedOk(d, {kSpectrumError, "Mask does NOT Fit to 2D Frequency Data."});
            d.SetText(kFFTMask, 0, filter.c_str());
            d.PressButton(DIALOG_OK);
        });
        before = ProtocolText().size();
        ASSERT_EQ(1, GerchbergDialog(nullptr, 8, 8, &iterations, windowFFT, untouched, 0));
        EXPECT_EQ(2, untouched.length);
        EXPECT_EQ(int(SpectrumMask(8, 8).size()), windowFFT.length);
        EXPECT_EQ("\n\"\"\n  Gerchberg Fringe Extrapolation (3 Iterations)\n"
                  "  FFT Filter Mask:  \"" + filter + "\"",
                  ProtocolText().substr(before));
    });
}

TEST_F(FFTDialogs, FFTDisplayShowsTheCallersValuesAndForbidsLinearForANegativeMapping)
{
    const char kMapping[] = "Choose Mapping Function";
    const char kNyquist[] = "Show/Use Nyquist Frequencies";
    Run([&] {
        // With no Nyquist pointer the Nyquist item is absent. A mapping of -1 shows as selection 1
        // and disables " Linear" at index 2.
        int mapping = -1;
        ScriptDialog("Display Mode", [&](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, kNyquist));
            wxRadioBox* r = dynamic_cast<wxRadioBox*>(FindItem(d, kMapping));
            ASSERT_TRUE(r);
            EXPECT_EQ(1, r->GetSelection());
            EXPECT_EQ(" Linear", r->GetString(2));
            EXPECT_FALSE(r->IsItemEnabled(2));
            EXPECT_TRUE(r->IsItemEnabled(0));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, FFTDisplayDialog(nullptr, "Display Mode", nullptr, &mapping));
        // After the cancel the mapping reads 1, the selection shown.
        EXPECT_EQ(1, mapping);

        // Per case: values passed in, radio indices shown, indices chosen, and the values written
        // back.
        const struct {
            int nyquist, mapping;
            const char* nyquistShown;
            const char* mappingShown;
            const char* nyquistChosen;
            const char* mappingChosen;
            int nyquistOut, mappingOut;
        } cases[] = {
            {1, 2, "0", "0", "1", "2", -1, 0},
            {-1, 0, "1", "2", "0", "1", 1, 1},
            {5, 7, "1", "2", "1", "0", -1, 2},
        };
        for (const auto& c : cases) {
            int nyquist = c.nyquist;
            mapping = c.mapping;
            ScriptDialog("Spectrum", [&](DialogDriver& d) {
                ExpectShown(d, {{RADIO, kNyquist, 0, c.nyquistShown},
                                {RADIO, kMapping, 0, c.mappingShown}});
                SetAll(d, {{RADIO, kNyquist, 0, c.nyquistChosen},
                           {RADIO, kMapping, 0, c.mappingChosen}});
                d.PressButton(DIALOG_OK);
            });
            EXPECT_EQ(1, FFTDisplayDialog(nullptr, "Spectrum", &nyquist, &mapping));
            EXPECT_EQ(c.nyquistOut, nyquist);
            EXPECT_EQ(c.mappingOut, mapping);
        }
    });
}

// Each dialog is opened once and cancelled after checking that its sizer holds its items.
TEST_F(FFTDialogs, EveryDialogOfTheUnitHoldsItsItemsOnceUp)
{
    Run([] {
        auto cancelFitted = [](DialogDriver& d) {
            EXPECT_TRUE(HoldsItsSizer(d.box)) << d.Title();
            d.PressButton(DIALOG_CANCEL);
        };
        ByteArray a, b;
        int i = 0, m = 0, x = 0, y = 0, zx = 0, zy = 0, n = 1;
        double jump = 0;
        ScriptDialog(kFFT, cancelFitted);
        // The full batch form, with every output passed and n given as the last argument.
        EXPECT_EQ(0, FFTUnwrapDialog(nullptr, 1, 8, 8, &i, a, b, &m, &x, &y, &jump, &zx, &zy, &n));
        ScriptDialog(kFFT, cancelFitted);
        EXPECT_EQ(0, FFTDialog(nullptr, 8, 8, &i, a, b, &m));
        ScriptDialog("Gerchberg Algorithm", cancelFitted);
        EXPECT_EQ(0, GerchbergDialog(nullptr, 8, 8, &i, a, b, 1));
        ScriptDialog("Display Mode", cancelFitted);
        EXPECT_EQ(0, FFTDisplayDialog(nullptr, "Display Mode", &n, &m));
        // The Fresnel dialog is shown in both object modes, with every optional output null.
        for (int objectMode : {0, 1}) {
            ScriptDialog("Fresnel Transform", cancelFitted);
            ByteField object;
            EXPECT_EQ(0, FresnelDialog(nullptr, 8, 8, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, objectMode, object));
        }
    });
}
