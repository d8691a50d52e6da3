// The FFT batch commands as a user meets them through the FFT menu of an
// active pool: zero padding, the Gerchberg extrapolation, and the forward
// FFT with its back transformations to an image, 2D data, phase modulo
// 2 pi and phase, checked against fields whose answers are known.
#include "batchtesting.h"
#include "harness/maskfiles.h"

#include "base/floatingpoint.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "filepool/batch.h"
#include "imaging/databitmap.h"

#include <cmath>
#include <cstring>
#include <fstream>

using namespace batchtest;

namespace {

// Command ids sent to the active pool through SendCommand; of these, only CALCULATE_PHASE is
// answered with the unwrap items of the FFT dialog in this file.
enum {
    RECALCULATE_IMAGE = 6410,
    CALCULATE_MOD_2PI = 6420,
    CALCULATE_PHASE = 6430,
    RECALCULATE_DATA = 6440,
    GERCHBERG = 6605,
    ZERO_PADDING = 6700,
};

// File-Pool: Automatically Update (the files probed again on activation).
const int kAutoUpdate = 1923;
// Dialog title and item name that the scripted answers match; the FFT mask item is also filled in
// the Gerchberg dialog.
const char kFFTDialog[] = "Fast Fourier Transform";
const char kFFTMask[] = "FFT Filter Mask";
// The full turn used both to build the fringe phase and to wrap differences in Wrapped.
const double kTwoPi = 2 * M_PI;

// A spectrum mask that keeps every frequency of a w x h spectrum, so a forward and back transform
// through it gives the input back (used by the 2D-data recalculation check).
std::string OpenMask(int w, int h)
{
    return SpectrumMask(w, h, [](int, int) { return true; });
}

// A pixel mask of w x h with the pixels set for which set(x, y) holds.
template <typename Set>
std::string PixelMask(int w, int h, Set set)
{
    // One bit per pixel, rounded up to whole bytes: 64 x 64 gives 4096 bits, so 512 bytes, and 16
    // x 16 gives 32 bytes; the product is taken in size_t.
    std::string bytes((size_t(w) * h + 7) / 8, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (set(x, y)) {
                // Bits run row by row and lowest bit first within a byte: pixel (3, 1) of a
                // 16-wide mask is bit 19, so byte 2 gets 1 << 3.
                size_t bit = size_t(y) * w + x;
                bytes[bit / 8] = char(bytes[bit / 8] | (1 << (bit % 8)));
            }
    return bytes;
}

// The carrier fringes of 8 periods over 64 pixels with a smooth bump of
// phase: the phase that the evaluation must find.
const int kSide = 64;
// Cycles per pixel: 8 / 64 = 0.125, so the carrier phase grows by 2 pi every 8 pixels and its
// spectral peak sits 8 bins from the centre.
const double kCarrier = 8.0 / kSide;

double FringePhase(int x, int y)
{
    // A Gaussian bump of 1.2 rad peak and 11-pixel width centred at (32, 30) on top of the linear
    // carrier; at the centre the phase is 8 pi + 1.2.
    double dx = x - 32.0, dy = y - 30.0;
    return kTwoPi * kCarrier * x + 1.2 * std::exp(-(dx * dx + dy * dy) / (2 * 11.0 * 11.0));
}

ByteField FringeImage(int w = kSide, int h = kSide)
{
    // Each pixel is 127.5 + 120 cos(phase) rounded half away from zero, so values stay within
    // 8..248 and never clip at 0 or 255.
    ByteField image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)lround(127.5 + 120 * std::cos(FringePhase(x, y)));
    return image;
}

// The sideband of the carrier, centre excluded: in the packed spectrum's
// convention exp(+i phase) lies at the negative horizontal frequency.
std::string SidebandMask()
{
    // Keeps horizontal frequencies -13..-3 and vertical -5..5: the carrier's bin at -8 with room
    // for the bump's spread, while the zero-frequency term and the conjugate sideband at +8 fall
    // outside.
    return SpectrumMask(kSide, kSide, [](int fu, int fv) {
        return fu <= -3 && fu >= -13 && std::abs(fv) <= 5;
    });
}

double Wrapped(double d)
{
    // std::remainder by 2 pi returns a value in [-pi, pi], so whole turns drop out of a
    // comparison: Wrapped(2 pi + 0.01) is 0.01 and Wrapped(-0.01) stays -0.01.
    return std::remainder(d, kTwoPi);
}

// Reads a file back into a field or array by handing the type's constructor a char* copy of the
// path held in name, with a null second argument.
template <class Data>
Data Loaded(const std::string& path)
{
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    return Data(n, nullptr);
}

// The files of the newest result pool, as full paths.
std::vector<std::string> ResultFiles(const std::string& folder)
{
    // Empty when no pool is shown; otherwise the entries in list order, each joined to folder.
    std::vector<std::string> files;
    if (FilePoolWindow* result = NewestPool())
        for (int i = 0; i < result->Count(); ++i)
            files.push_back(folder + "/" + result->pool.entries.At(i).name.data);
    return files;
}

// Answers "Fast Fourier Transform" with the FFT mask and, for 6430, the
// unwrap items.
struct UnwrapAnswer {
    // Defaults: method 2 with an empty unwrap mask, start and zero point at the origin, and the
    // phase jump given as the text Pi.
    int method = 2;
    std::string unwrapMask;
    int startX = 0, startY = 0;
    const char* jump = "Pi";
    int zeroX = 0, zeroY = 0;
};

// Scripts the FFT dialog; with unwrap null, the dialog is instead expected to lack the unwrap
// items, so this also checks that only the phase command asks for them.
void AnswerFFT(const std::string& mask, const UnwrapAnswer* unwrap = nullptr)
{
    UnwrapAnswer u = unwrap ? *unwrap : UnwrapAnswer();
    bool items = unwrap != nullptr;
    // The answer is copied into the lambda because the dialog is only answered later, when
    // SendCommand opens it, after any UnwrapAnswer passed in may be gone.
    ScriptDialog(kFFTDialog, [mask, u, items](DialogDriver& d) {
        d.SetText(kFFTMask, 0, mask.c_str());
        if (items) {
            d.SetRadio("Unwrap Method", 0, u.method);
            d.SetText("Unwrap Mask", 0, u.unwrapMask.c_str());
            d.SetText("Phase Jump", 0, u.jump);
            // Index 0 of the x and y items is the scan start point, index 1 the zero point.
            d.SetText("x", 0, std::to_string(u.startX).c_str());
            d.SetText("y", 0, std::to_string(u.startY).c_str());
            d.SetText("x", 1, std::to_string(u.zeroX).c_str());
            d.SetText("y", 1, std::to_string(u.zeroY).c_str());
        } else {
            EXPECT_FALSE(HasItem(d, "Unwrap Method"));
        }
        d.PressButton(DIALOG_OK);
    });
}

// Runs a command of the active pool with new binary files of the tag.
void RunCommand(int id, const char* tag, const std::string& mask,
                const UnwrapAnswer* unwrap = nullptr)
{
    // Saving options are scripted before the FFT dialog, the order in which the run asks for them;
    // the tag names the outputs and the result pool.
    ScriptSavingOptions(1, 1, 0, 1, tag);
    AnswerFFT(mask, unwrap);
    ASSERT_TRUE(SendCommand(id));
    // Every scripted box must have been used up by the run.
    EXPECT_EQ(0u, PendingScriptedBoxes());
}

}  // namespace

// Each test body runs inside GuiTest's Run with its own workFolder.
class BatchFFT : public GuiTest {};

TEST_F(BatchFFT, PhaseOfACarrierFringeImageIsFoundAndUnwrappedToTheZeroPoint)
{
    Run([&] {
        const std::string& f = workFolder;
        ByteField fringes = FringeImage();
        ASSERT_TRUE(WriteImageFile(f + "/fringes.img", fringes));
        const std::string sideband = f + "/sideband.msk";
        WriteMaskFile(sideband, SidebandMask());
        const std::string noPixels = f + "/none.msk";
        WriteMaskFile(noPixels, PixelMask(kSide, kSide, [](int, int) { return false; }));
        FilePoolWindow* pool = ShownPool(f, {"fringes.img"});

        // Modulo 2 pi: the carrier and the bump, away from the edges.
        int counter = theFilePoolCounter;
        // The counter is read before the run because the result pool's name carries the value it
        // had then.
        RunCommand(CALCULATE_MOD_2PI, "M2P", sideband);
        std::vector<std::string> out = ResultFiles(f);
        ASSERT_EQ(1u, out.size());
        // The result pool is named after the command with the counter appended.
        EXPECT_EQ(f + "/2D-FFT-M2P" + std::to_string(counter) + ".fpl", NewestPool()->fileName.data);
        EXPECT_EQ(KIND_PHASE_MOD_2PI | FILE_BINARY, NewestPool()->pool.entries.At(0).type);
        DoubleField m2p = Loaded<DoubleField>(out[0]);
        ASSERT_EQ(kSide, m2p.width);
        ASSERT_EQ(kSide, m2p.height);
        EXPECT_EQ(KIND_PHASE_MOD_2PI, m2p.kind);
        double worst = 0;
        // An 8-pixel border is left out, comparing only the inner 48 x 48 pixels, as the comment
        // above says "away from the edges".
        for (int y = 8; y < kSide - 8; ++y)
            for (int x = 8; x < kSide - 8; ++x)
                worst = std::max(worst, std::abs(Wrapped(m2p.rows[y][x] - FringePhase(x, y))));
        // Worst wrapped error over the inner pixels must stay under 0.02 rad.
        EXPECT_LT(worst, 0.02);
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nFFT Back to Mod 2Pi: Working on File \"" + f +
                                      "/fringes.img\"\n  Image:  Zero Pad, Forward FFT, Back FFT "
                                      "to M2P\n  Created File: \"" + out[0] + "\""));

        // Unwrapped by each method: the phase less its value at the zero
        // point, which holds 0.
        const int zx = 20, zy = 33;
        // The steps text reported for each unwrap method: 0 and 1 are scans, and 2 and 3 both
        // report Unwrap DCT.
        const struct {
            int method;
            const char* steps;
        } methods[] = {{0, "2D Scan, Unwrap Order"},
                       {1, "Spiral Scan, Unwrap Order"},
                       {2, "Unwrap DCT"},
                       {3, "Unwrap DCT"}};
        for (const auto& m : methods) {
            SCOPED_TRACE(m.method);
            ActivateFrame(pool->frame);
            UnwrapAnswer u;
            u.method = m.method;
            // Method 2 gets no unwrap mask at all; the others get the mask file with no pixel set.
            u.unwrapMask = m.method == 2 ? "" : noPixels;
            u.startX = 32, u.startY = 32;
            u.zeroX = zx, u.zeroY = zy;
            // The protocol length before the run, so that only this run's text is searched.
            size_t mark = ProtocolText().size();
            RunCommand(CALCULATE_PHASE, ("Phase" + std::to_string(m.method)).c_str(), sideband, &u);
            EXPECT_NE(std::string::npos,
                      ProtocolText().substr(mark).find(std::string("Back FFT to M2P, ") + m.steps +
                                                       "\n  Created File"));
            out = ResultFiles(f);
            ASSERT_EQ(1u, out.size());
            DoubleField phase = Loaded<DoubleField>(out[0]);
            ASSERT_EQ(kSide, phase.width);
            EXPECT_EQ(KIND_PHASE, phase.kind);
            EXPECT_EQ(KIND_PHASE | FILE_BINARY, NewestPool()->pool.entries.At(0).type);
            // Exactly zero at the zero point, so the output has been shifted by its own value
            // there.
            EXPECT_EQ(0.0, phase.rows[zy][zx]);
            // The expected unwrapped phase is the true phase less its value at (20, 33), so no
            // whole-turn ambiguity remains to compare away.
            double offset = FringePhase(zx, zy);
            worst = 0;
            for (int y = 8; y < kSide - 8; ++y)
                for (int x = 8; x < kSide - 8; ++x)
                    worst = std::max(worst, std::abs(phase.rows[y][x] - (FringePhase(x, y) - offset)));
            // Unwrapping allows a slightly looser bound than the wrapped check, 0.03 rad.
            EXPECT_LT(worst, 0.03);
        }

        // The image window's own 6420 runs the same kernels on the same
        // fringes and gives the batch output's phase.
        ByteField image = fringes.Copy();
        // The display copy spans 0..255 while the data keeps the original values the window
        // computes on.
        ByteField display = image.Stretch(0, 255);
        auto* window = new DataBitmapWindow(image, display, (f + "/window.img").c_str(),
                                            theBuiltinPalettes(PALETTE_GREY));
        window->Show(true);
        window->saved = 1;
        ASSERT_TRUE(ActivateFrame(window->frame));
        // Counting child frames tells whether the window's command opened a new frame or replaced
        // its own data; both cases are handled below.
        size_t frames = ChildFrames().size();
        AnswerFFT(sideband);
        ASSERT_TRUE(SendCommand(CALCULATE_MOD_2PI));
        // A new frame is taken as the last child frame; otherwise the same window holds the
        // result.
        auto* made = ChildFrames().size() > frames
                         ? dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window)
                         : window;
        ASSERT_TRUE(made);
        ASSERT_EQ(kSide, made->data.width);
        ASSERT_EQ(kSide, made->data.height);
        worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                worst = std::max(worst, std::abs(made->data.rows[y][x] - m2p.rows[y][x]));
        // The whole field, borders included, must match the batch output to 1e-12, so both paths
        // run the same computation.
        EXPECT_LT(worst, 1e-12);
    });
}

TEST_F(BatchFFT, RecalculationPadsEveryFileToOneSizeWithItsContentCentred)
{
    Run([&] {
        const std::string& f = workFolder;
        // A flat field of value 200; the memset over rows[0] covers all 300 * 200 bytes, so the
        // rows lie back to back.
        ByteField flat(300, 200, false);
        memset(flat.rows[0], 200, 300 * 200);
        ASSERT_TRUE(WriteImageFile(f + "/wide.img", flat));
        ASSERT_TRUE(WriteFieldFile(f + "/tall.bin", FieldOf(100, 400, [](int, int) { return 5.0; })));
        const std::string open = f + "/open512.msk";
        WriteMaskFile(open, OpenMask(512, 512));
        ShownPool(f, {"wide.img", "tall.bin"});

        int counter = theFilePoolCounter;
        // Through a 512 x 512 open mask, the size both files are padded to.
        RunCommand(RECALCULATE_IMAGE, "FFT", open);
        EXPECT_EQ(f + "/2D-FFT" + std::to_string(counter) + ".fpl", NewestPool()->fileName.data);
        std::vector<std::string> out = ResultFiles(f);
        ASSERT_EQ(2u, out.size());
        EXPECT_EQ(f + "/wideFFT.img", out[0]);
        EXPECT_EQ(f + "/tallFFT.img", out[1]);
        // Each content block spans the full grey range against the zeros
        // around it, at the integer-half offset of its padding.
        const struct {
            int x0, y0, w, h;
        } blocks[] = {{106, 156, 300, 200}, {206, 56, 100, 400}};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(out[i]);
            const poolFile& e = NewestPool()->pool.entries.At(i);
            EXPECT_EQ(512, e.width);
            EXPECT_EQ(512, e.height);
            EXPECT_EQ(FILE_GREY_IMAGE | FILE_BINARY, e.type);
            ByteField image = Loaded<ByteField>(out[i]);
            ASSERT_EQ(512, image.width);
            ASSERT_EQ(512, image.height);
            const auto& b = blocks[i];
            int wrong = 0;
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x) {
                    bool inside = x >= b.x0 && x < b.x0 + b.w && y >= b.y0 && y < b.y0 + b.h;
                    // Mismatches are counted rather than reported one by one, so a wrong offset
                    // fails once instead of 262144 times.
                    wrong += image.rows[y][x] != (inside ? 255 : 0);
                }
            EXPECT_EQ(0, wrong);
        }
        std::string protocol = ProtocolText();
        EXPECT_NE(std::string::npos,
                  protocol.find("\nBack FFT: Working on File \"" + f +
                                "/wide.img\"\n  Image:  Zero Pad, Forward FFT, Back FFT to Image\n"
                                "  Created File: \"" + out[0] + "\""));
        EXPECT_NE(std::string::npos,
                  protocol.find("\nBack FFT: Working on File \"" + f +
                                "/tall.bin\"\n  2D-Data:  Zero Pad, Forward FFT, Back FFT to Image"));

        // 2D data of an image and of a field, through a mask that keeps
        // every frequency: the inputs come back.
        ByteField ramp = Ramp(16, 8, 7);
        // 16 x 8 is already a power of two on each side, so nothing is padded; the offset of 1e3
        // checks that the constant term survives the round trip.
        DoubleField field = FieldOf(16, 8, [](int x, int y) { return std::sin(0.7 * x) * (y - 2.5) + 1e3; });
        ASSERT_TRUE(WriteImageFile(f + "/ramp.img", ramp));
        ASSERT_TRUE(WriteFieldFile(f + "/wave.bin", field));
        const std::string open16 = f + "/open16.msk";
        WriteMaskFile(open16, OpenMask(16, 8));
        ShownPool(f, {"ramp.img", "wave.bin"}, "small.fpl");
        RunCommand(RECALCULATE_DATA, "Back", open16);
        out = ResultFiles(f);
        ASSERT_EQ(2u, out.size());
        EXPECT_EQ(KIND_2D_DATA | FILE_BINARY, NewestPool()->pool.entries.At(0).type);
        DoubleField fromImage = Loaded<DoubleField>(out[0]);
        DoubleField fromField = Loaded<DoubleField>(out[1]);
        ASSERT_EQ(16, fromImage.width);
        ASSERT_EQ(8, fromImage.height);
        ASSERT_EQ(16, fromField.width);
        EXPECT_EQ(KIND_2D_DATA, fromField.kind);
        double worst = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                worst = std::max(worst, std::abs(fromImage.rows[y][x] - ramp.rows[y][x]));
                worst = std::max(worst, std::abs(fromField.rows[y][x] - field.rows[y][x]));
            }
        // Both the image and the field must come back to within 1e-9.
        EXPECT_LT(worst, 1e-9);
    });
}

TEST_F(BatchFFT, ZeroPaddingPadsEachFileOrAllToTheLargestSizeAndRemembersTheMode)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteImageFile(f + "/wide.img", Ramp(300, 200, 1)));
        ASSERT_TRUE(WriteImageFile(f + "/square.img", Ramp(64, 64, 9)));
        DoubleField phase = FieldOf(10, 3, [](int x, int y) { return x - 0.5 * y; }, KIND_PHASE);
        ASSERT_TRUE(WriteFieldFile(f + "/phase.pha", phase));
        FilePoolWindow* pool = ShownPool(f, {"wide.img", "square.img", "phase.pha"});
        const struct {
            int mode;
            const char* tag;
            int sizes[3][2];
        } cases[] = {{0, "Each", {{512, 256}, {64, 64}, {16, 4}}},
                     {1, "Same", {{512, 256}, {512, 256}, {512, 256}}}};
        // The padding dialog should show the mode chosen in the previous run, starting at 0.
        int shownMode = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tag);
            ActivateFrame(pool->frame);
            int counter = theFilePoolCounter;
            ScriptSavingOptions(1, 1, 0, 1, c.tag);
            // mode is copied per case, while shownMode is read by reference when the dialog opens,
            // before it is updated below.
            ScriptDialog("Zero Padding", [&, mode = c.mode](DialogDriver& d) {
                EXPECT_EQ(std::to_string(shownMode), Shown(d, RADIO, "Padding Mode", 0));
                d.SetRadio("Padding Mode", 0, mode);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(ZERO_PADDING));
            // Updated only after the run, so the next case expects this case's mode to be shown.
            shownMode = c.mode;
            EXPECT_EQ(f + "/Zero-Pad" + std::to_string(counter) + ".fpl", NewestPool()->fileName.data);
            std::vector<std::string> out = ResultFiles(f);
            ASSERT_EQ(3u, out.size());
            ByteField wide = Loaded<ByteField>(out[0]);
            ByteField square = Loaded<ByteField>(out[1]);
            DoubleField padded = Loaded<DoubleField>(out[2]);
            EXPECT_EQ(c.sizes[0][0], wide.width);
            EXPECT_EQ(c.sizes[0][1], wide.height);
            EXPECT_EQ(c.sizes[1][0], square.width);
            EXPECT_EQ(c.sizes[1][1], square.height);
            ASSERT_EQ(c.sizes[2][0], padded.width);
            ASSERT_EQ(c.sizes[2][1], padded.height);
            EXPECT_EQ(KIND_PHASE, padded.kind);
            EXPECT_EQ(KIND_PHASE | FILE_BINARY, NewestPool()->pool.entries.At(2).type);
            // The contents at their integer-half offsets, zeros around.
            int sx = (square.width - 64) / 2, sy = (square.height - 64) / 2;
            EXPECT_EQ(Ramp(64, 64, 9).rows[5][7], square.rows[sy + 5][sx + 7]);
            // The wide image pads to 512 x 256 in both modes, offset 106 and (256 - 200) / 2 = 28;
            // its last pixel is checked.
            EXPECT_EQ(Ramp(300, 200, 1).rows[199][299], wide.rows[28 + 199][106 + 299]);
            // The 10 x 3 phase lands at (3, 0) in a 16 x 4 field in mode 0, and at (251, 126) in a
            // 512 x 256 field in mode 1.
            int px = (padded.width - 10) / 2, py = (padded.height - 3) / 2;
            EXPECT_EQ(phase.rows[2][9], padded.rows[py + 2][px + 9]);
            // The corner lies outside the content in both modes, so it must be padding.
            EXPECT_EQ(0.0, padded.rows[0][0]);
        }

        // Cancel in the padding choice: nothing written.
        ActivateFrame(pool->frame);
        auto before = Snapshot(f);
        FilePoolWindow* newest = NewestPool();
        ScriptSavingOptions(1, 1, 0, 1, "Never");
        // Cancelling the padding choice after the saving options must leave the folder and the
        // pools as they were.
        ScriptDialog("Zero Padding", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(ZERO_PADDING));
        EXPECT_EQ(before, Snapshot(f));
        EXPECT_EQ(newest, NewestPool());
    });
}

TEST_F(BatchFFT, GerchbergRefusesMixedSizesAndSizesThatAreNotPowersOfTwo)
{
    Run([&] {
        const std::string& f = workFolder;
        const char caption[] = "Filepool Error: Gerchberg Fringe Extrapolation";
        ASSERT_TRUE(WriteImageFile(f + "/a256.img", Ramp(256, 256)));
        ASSERT_TRUE(WriteImageFile(f + "/b512.img", Ramp(512, 512)));
        ASSERT_TRUE(WriteImageFile(f + "/c300.img", Ramp(300, 200)));
        ASSERT_TRUE(WriteImageFile(f + "/d300.img", Ramp(300, 200, 3)));
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;

        // Both files are powers of two but of different sizes, which the pool check refuses before
        // any dialog.
        FilePoolWindow* mixed = ShownPool(f, {"a256.img", "b512.img"}, "mixed.fpl");
        ScriptMessageBox(MSG_ERROR, caption,
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"b512.img\".\n\n"
                         "The Images/2D-Data do not have all the Same Size.",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(GERCHBERG));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        wxArrayInt marks;
        mixed->panel->listBox->GetSelections(marks);
        ASSERT_EQ(1u, marks.size());
        // Only the named second file's line is marked after the box.
        EXPECT_EQ(1, marks[0]);

        // Same size, but 300 x 200 is not a power of two: this passes the pool check and is
        // refused in the Gerchberg dialog instead.
        FilePoolWindow* odd = ShownPool(f, {"c300.img", "d300.img"}, "odd.fpl");
        ScriptSavingOptions(1, 1, 0, 1, "Gerchberg");
        ScriptDialog("Gerchberg Algorithm", [](DialogDriver& d) {
            // Each of two OK presses is met by the dimension error box and the dialog stays open;
            // Cancel then ends the run.
            for (int i = 0; i < 2; ++i)
                ExpectRefusedOk(d, {"Error: Fast Fourier Transformation",
                                    "Error in Dimension of 2D-Data/Image - not powered by 2."});
            d.PressButton(DIALOG_CANCEL);
        });
        ASSERT_TRUE(SendCommand(GERCHBERG));
        EXPECT_EQ(before, Snapshot(f));
        EXPECT_EQ(odd, NewestPool());
        // A refused or cancelled run makes no result pool and leaves the counter unchanged.
        EXPECT_EQ(counter, theFilePoolCounter);
    });
}

TEST_F(BatchFFT, GerchbergFillsEachImageWithTheMasksOfTheRun)
{
    Run([&] {
        const std::string& f = workFolder;
        // Two fringe images with a gap, and a third that grew to another
        // size after the pool was made: the masks do not fit it.
        ByteField first = FringeImage(16, 16);
        // The second image is the photographic negative of the first, so the two outputs differ.
        ByteField second = FringeImage(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                second.rows[y][x] = (unsigned char)(255 - second.rows[y][x]);
        ASSERT_TRUE(WriteImageFile(f + "/one.img", first));
        ASSERT_TRUE(WriteImageFile(f + "/two.img", second));
        ASSERT_TRUE(WriteImageFile(f + "/three.img", first));
        ShownPool(f, {"one.img", "two.img", "three.img"});
        // three.img is rewritten at 32 x 16 after the pool probed it, so the 16 x 16 masks no
        // longer fit it and it gets an invalid line.
        ASSERT_TRUE(WriteImageFile(f + "/three.img", FringeImage(32, 16)));
        // The gap is the 3 x 3 block x 6..8, y 5..7.
        auto gap = [](int x, int y) { return x >= 6 && x < 9 && y >= 5 && y < 8; };
        const std::string image = f + "/gap.msk", filter = f + "/low.msk";
        WriteMaskFile(image, PixelMask(16, 16, gap));
        WriteMaskFile(filter, SpectrumMask(16, 16, [](int fu, int fv) { return std::abs(fu) <= 3 && std::abs(fv) <= 3; }));
        ScriptSavingOptions(1, 1, 0, 1, "Filled");
        ScriptDialog("Gerchberg Algorithm", [&](DialogDriver& d) {
            d.SetText("Gerchberg Iterations", 0, "5");
            d.SetText("Image Mask", 0, image.c_str());
            d.SetText(kFFTMask, 0, filter.c_str());
            d.PressButton(DIALOG_OK);
        });
        size_t mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(GERCHBERG));
        std::vector<std::string> out = ResultFiles(f);
        // Only the two images that fit the masks give outputs.
        ASSERT_EQ(2u, out.size());
        EXPECT_EQ(f + "/twoFilled.img", out[1]);
        EXPECT_NE(std::string::npos,
                  ProtocolText().substr(mark).find("\nGerchberg Fringe Extrapolation: Working on File \"" +
                                                   f + "/three.img\"\n  Invalid Image \"" + f +
                                                   "/threeFilled.img\""));
        // The same extrapolation as the kernel gives with these masks.
        ByteArray imageMask(int((16 * 16 + 7) / 8), true);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (gap(x, y))
                    imageMask.data[(y * 16 + x) / 8] |= (unsigned char)(1 << ((y * 16 + x) % 8));
        std::string filterBytes = SpectrumMask(16, 16, [](int fu, int fv) { return std::abs(fu) <= 3 && std::abs(fv) <= 3; });
        // The filter mask bytes are copied as they are from the same SpectrumMask text that was
        // written to low.msk.
        ByteArray filterMask(int(filterBytes.size()), false);
        memcpy(filterMask.data, filterBytes.data(), filterBytes.size());
        const ByteField* inputs[] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            // The kernel with the same masks and the same 5 iterations; the written file must
            // match it byte for byte.
            ByteField expected = inputs[i]->IterativeFill(imageMask, filterMask, 5, nullptr);
            ByteField written = Loaded<ByteField>(out[i]);
            ASSERT_EQ(16, written.width);
            ASSERT_FALSE(expected.IsEmpty());
            EXPECT_EQ(0, memcmp(expected.rows[0], written.rows[0], 16 * 16)) << out[i];
        }
    });
}

TEST_F(BatchFFT, PhaseRunsMovePointsWithEachFilesPaddingAndPassOverWhatCannotBeUnwrapped)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteImageFile(f + "/fringes.img", FringeImage()));
        ASSERT_TRUE(WriteImageFile(f + "/broken.img", FringeImage()));
        ASSERT_TRUE(WriteImageFile(f + "/crop.img", FringeImage(48, 40)));
        // Broken after the pool probed it, and kept in the pool: no update
        // of the files on activation.
        theMainWindow->menuBar->Check(kAutoUpdate, false);
        FilePoolWindow* pool = ShownPool(f, {"fringes.img", "broken.img", "crop.img"});
        // Overwritten with text that does not read as an image.
        ASSERT_TRUE(WriteWith(f + "/broken.img", [](FILE* file) { return fputs("garbage", file) >= 0; }));
        const std::string sideband = f + "/sideband.msk";
        WriteMaskFile(sideband, SidebandMask());
        const std::string noPixels = f + "/none.msk", corner = f + "/corner.msk";
        WriteMaskFile(noPixels, PixelMask(kSide, kSide, [](int, int) { return false; }));
        // Masks the 8 x 8 block of pixels in the top-left corner.
        WriteMaskFile(corner, PixelMask(kSide, kSide, [](int x, int y) { return x < 8 && y < 8; }));
        // The head of each file's protocol block; the file name follows.
        const std::string line = "\nFFT Back to Phase: Working on File \"" + f + "/";

        // The cosine transform: the unreadable file has its invalid line;
        // the zero point, typed within the smallest file, holds 0 in each
        // output at its own padding offset (8, 12 for the 48 x 40 file).
        ScriptSavingOptions(1, 1, 0, 1, "DCT");
        ScriptDialog(kFFTDialog, [&](DialogDriver& d) {
            d.SetText(kFFTMask, 0, sideband.c_str());
            d.SetRadio("Unwrap Method", 0, 2);
            // x = 48 is refused because the smallest file is 48 wide, allowing 0..47; the point is
            // retyped as 20 before OK.
            d.SetText("x", 1, "48");
            d.SetText("y", 1, "30");
            ExpectRefusedOk(d, {"Invalid Point", "Value of Zero Phase x must be >= 0 and <= 47"});
            d.SetText("x", 1, "20");
            d.PressButton(DIALOG_OK);
        });
        size_t mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(CALCULATE_PHASE));
        std::string protocol = ProtocolText().substr(mark);
        EXPECT_NE(std::string::npos,
                  protocol.find(line + "broken.img\"\n  Image:  Zero Pad, Forward FFT, Back FFT to M2P, "
                                       "Unwrap DCT\n  Invalid 2D-Data \"" + f + "/brokenDCT.pha\""))
            << protocol;
        std::vector<std::string> out = ResultFiles(f);
        ASSERT_EQ(2u, out.size());
        // Two outputs: the broken file writes none.
        DoubleField plain = Loaded<DoubleField>(out[0]);
        DoubleField crop = Loaded<DoubleField>(out[1]);
        ASSERT_EQ(kSide, plain.width);
        ASSERT_EQ(kSide, crop.width);
        ASSERT_EQ(kSide, crop.height);
        EXPECT_EQ(0.0, plain.rows[30][20]);
        // The 48 x 40 file pads to 64 x 64 at offset (8, 12), so the zero point (20, 30) lands at
        // (28, 42).
        EXPECT_EQ(0.0, crop.rows[30 + 12][20 + 8]);

        // A scan cannot start in a field that did not read: the file is
        // passed over with its step texts alone.
        ActivateFrame(pool->frame);
        UnwrapAnswer scan;
        scan.method = 0;
        scan.unwrapMask = noPixels;
        scan.startX = 20, scan.startY = 20;
        scan.zeroX = 20, scan.zeroY = 30;
        mark = ProtocolText().size();
        // A scan method with the all-clear mask; for the broken file the protocol goes straight
        // from its step texts to the next file's line, with no invalid or created line.
        RunCommand(CALCULATE_PHASE, "Scan", sideband, &scan);
        protocol = ProtocolText().substr(mark);
        EXPECT_NE(std::string::npos,
                  protocol.find(line + "broken.img\"\n  Image:  Zero Pad, Forward FFT, Back FFT to M2P, "
                                       "2D Scan, " + line + "crop.img\""))
            << protocol;
        // Still two outputs: fringes and crop.
        EXPECT_EQ(2, NewestPool()->Count());

        // The cosine transform with mask: the masked pixels are invalid in
        // every output, and a zero point on one of them shifts nothing.
        ActivateFrame(pool->frame);
        UnwrapAnswer masked;
        masked.method = 3;
        masked.unwrapMask = corner;
        masked.zeroX = 3, masked.zeroY = 3;
        // Method 3 with the corner mask; the zero point (3, 3) lies inside the masked corner.
        RunCommand(CALCULATE_PHASE, "Masked", sideband, &masked);
        out = ResultFiles(f);
        ASSERT_EQ(2u, out.size());
        DoubleField unshifted = Loaded<DoubleField>(out[0]);
        DoubleField cropMasked = Loaded<DoubleField>(out[1]);
        ASSERT_EQ(kSide, unshifted.width);
        ASSERT_EQ(kSide, cropMasked.width);
        for (const DoubleField* d : {&unshifted, &cropMasked}) {
            // Masked pixels, from (0, 0) to (7, 7), are NaN in both outputs, and (8, 8) just
            // outside is valid.
            EXPECT_TRUE(std::isnan(d->rows[0][0]));
            EXPECT_TRUE(std::isnan(d->rows[7][7]));
            EXPECT_FALSE(std::isnan(d->rows[8][8]));
        }
        // The masked zero point shifts nothing, so the value at (20, 30), which is 0 in the plain
        // DCT output, is the constant by which the two outputs differ; it must be clearly nonzero.
        double offset = unshifted.rows[30][20];
        EXPECT_GT(std::abs(offset), 0.1);
        double worst = 0;
        // Outside the masked rows and columns, the masked output equals the unmasked one plus that
        // constant to within 1e-9.
        for (int y = 8; y < kSide; ++y)
            for (int x = 8; x < kSide; ++x)
                worst = std::max(worst, std::abs(unshifted.rows[y][x] - plain.rows[y][x] - offset));
        EXPECT_LT(worst, 1e-9);
    });
}

TEST_F(BatchFFT, AFileThatGrewSinceItWasProbedIsInvalidDataBeforeItsTransform)
{
    Run([&] {
        const std::string& f = workFolder;
        auto wave = [](int x, int y) { return std::cos(0.5 * x + 0.1 * y); };
        ASSERT_TRUE(WriteFieldFile(f + "/a.bin", FieldOf(32, 32, wave)));
        ASSERT_TRUE(WriteFieldFile(f + "/b.bin", FieldOf(32, 32, wave)));
        // Auto update off again, so the pool keeps b.bin at its probed 32 x 32 while it is
        // rewritten 64 x 32 below.
        theMainWindow->menuBar->Check(kAutoUpdate, false);
        FilePoolWindow* pool = ShownPool(f, {"a.bin", "b.bin"});
        ASSERT_TRUE(WriteFieldFile(f + "/b.bin", FieldOf(64, 32, wave)));
        const std::string open = f + "/open.msk", sideband = f + "/sideband.msk", none = f + "/none.msk";
        WriteMaskFile(open, OpenMask(32, 32));
        // A sideband of horizontal frequencies -5..-1 and vertical -3..3 for the 32 x 32 wave.
        WriteMaskFile(sideband, SpectrumMask(32, 32, [](int fu, int fv) { return fu <= -1 && fu >= -5 && std::abs(fv) <= 3; }));
        WriteMaskFile(none, PixelMask(32, 32, [](int, int) { return false; }));
        UnwrapAnswer scan;
        scan.method = 0;
        // The scan uses defaults for start and zero point (0, 0) with the all-clear mask.
        scan.unwrapMask = none;
        const struct {
            int id;
            const char* tag;
            const std::string* mask;
            const UnwrapAnswer* unwrap;
        } cases[] = {{RECALCULATE_DATA, "Data", &open, nullptr},
                     {CALCULATE_PHASE, "Phase", &sideband, &scan}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tag);
            // Brings the source pool back to the front so that the command acts on it and not on
            // the previous result pool.
            ActivateFrame(pool->frame);
            size_t mark = ProtocolText().size();
            RunCommand(c.id, c.tag, *c.mask, c.unwrap);
            std::string protocol = ProtocolText().substr(mark);
            // The grown file stops after Zero Pad and is reported invalid under its planned output
            // name, before any transform step.
            EXPECT_NE(std::string::npos,
                      protocol.find("/b.bin\"\n  2D-Data:  Zero Pad, \n  Invalid 2D-Data \"" + f + "/b" +
                                    c.tag))
                << protocol;
            std::vector<std::string> out = ResultFiles(f);
            ASSERT_EQ(1u, out.size());
            // The one output is a.bin's at its 32-pixel width.
            EXPECT_EQ(32, Loaded<DoubleField>(out[0]).width);
        }
    });
}

TEST_F(BatchFFT, AFileOfARefusedKindIsNamedAndNothingIsWritten)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteImageFile(f + "/a.img", Ramp(8, 8)));
        ASSERT_TRUE(WriteFieldFile(f + "/b.bin", FieldOf(8, 8, [](int x, int) { return x; })));
        ASSERT_TRUE(WriteArrayFile(f + "/c.prj", ArrayOf({1, 2, 3})));
        FilePoolWindow* pool = ShownPool(f, {"a.img", "b.bin", "c.prj"});
        auto before = Snapshot(f);
        const struct {
            int id;
            const char* errorName;
            const char* named;
        } cases[] = {{ZERO_PADDING, "Zero Padding", "c.prj"},
                     {GERCHBERG, "Gerchberg Fringe Extrapolation", "b.bin"},
                     {RECALCULATE_IMAGE, "2D FFT and Back Transformation", "c.prj"},
                     {RECALCULATE_DATA, "2D FFT and Back Transformation", "c.prj"},
                     {CALCULATE_MOD_2PI, "2D FFT and Back Transformation to M2P", "c.prj"},
                     {CALCULATE_PHASE, "2D FFT and Back Transformation to Phase", "c.prj"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            ActivateFrame(pool->frame);
            ScriptMessageBox(MSG_ERROR, (std::string("Filepool Error: ") + c.errorName).c_str(),
                             (std::string("Selected Operation cannot be Applied to all Files in "
                                          "Filepool.\nThe 1st Invalid File is  \"") +
                              c.named + "\".\n")
                                 .c_str(),
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(0u, PendingScriptedBoxes());
        }
        // After all six refusals the folder and the newest pool are unchanged.
        EXPECT_EQ(before, Snapshot(f));
        EXPECT_EQ(pool, NewestPool());
    });
}
