// Phase maps from the images of a pool through the Phase-Shift menu:
// temporal phase shifting over groups of consecutive images, speckle phase
// shifting against reference frames or in groups, and spatial phase
// shifting of carrier fringes.  Outputs are read back and compared with the
// evaluation of the same frames in memory and with the phase that made
// the frames.
#include "batchtesting.h"

#include "app/menus.h"
#include "app/progressframe.h"
#include "base/floatingpoint.h"
#include "base/progress.h"
#include "data/arrays.h"
#include "data/filterkernel.h"
#include "fieldkernels/speckle.h"
#include "filepool/batch.h"

#include <unistd.h>

#include <cmath>
#include <cstring>

using namespace batchtest;

namespace {

// Each test writes synthetic fringe or speckle images into workFolder and shows them as a pool. It
// then queues the dialog answers and message boxes the command will meet and sends a Phase-Shift
// menu command by its number. Afterwards it inspects what changed on disk, in the protocol text
// and among the pool windows. The helpers build frames from the linear phase Phi or the pixel hash
// Speckle, and compare fields and masks byte for byte with what PhaseShiftFrames, the speckle
// evaluators or CarrierPhase give in memory. Scripted answers must be queued before SendCommand,
// and ProgressRecording redirects progress into the shared theCalls for its lifetime.
const char kCaption[] = "Filepool Error: Phase-Shift";
// Titles the scripted shift dialog waits for: the temporal commands open the first, the speckle
// commands the second.
const char kShiftTitle[] = "Phase-Shift";
const char kSpeckleTitle[] = "Phase Shifting for Speckle Interferometry";

// The linear phase behind most test frames; e.g. Phi(2, 1) = 1.4 - 0.45 + 0.3 = 1.25, and
// PhaseError measures results against it.
double Phi(int x, int y)
{
    return 0.7 * x - 0.45 * y + 0.3;
}

// A frame 128 + 100 cos(phase(x, y) + step), rounded.
ByteField Fringes(int w, int h, const std::function<double(int, int)>& phase, double step)
{
    // Intensities stay within 28 .. 228, so the cast to unsigned char never wraps; e.g. at phase 0
    // with step 0 the pixel is 228.
    ByteField image(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rows[y][x] = (unsigned char)std::lround(128 + 100 * std::cos(phase(x, y) + step));
    return image;
}

// A speckle phase: a fixed pseudo-random value in every pixel.
double Speckle(int x, int y)
{
    // Deterministic, so a pixel always gets the same value and frames written to disk match frames
    // rebuilt in memory.
    unsigned v = unsigned(x * 7919 + y * 104729 + 12345);
    v = v * 1103515245u + 12345u;
    // (v >> 8) % 6283 lies in 0 .. 6282, so the phase lies in 0 .. 6.282 rad, just under 2 pi.
    return double((v >> 8) % 6283) / 1000.0;
}

std::string Path(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

ByteArray LoadMask(const std::string& path)
{
    // The path is copied into a NewString whose data pointer is handed to ByteArray; name holds
    // that copy until the function returns.
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    return ByteArray(n, nullptr);
}

bool WriteMaskFile(const std::string& path, const ByteArray& mask)
{
    return WriteWith(path, [&](FILE* f) { return mask.Write(f); });
}

ByteArray ClearMask(int w, int h)
{
    // One bit per pixel, rounded up to whole bytes: 8 x 6 = 48 pixels give 6 bytes, 12 x 6 = 72
    // give 9, 12 x 7 = 84 give 11.
    return ByteArray((w * h + 7) / 8, true);
}

// Bit for bit, invalid values included.
bool SameField(const DoubleField& a, const DoubleField& b)
{
    // An empty a never matches, so an empty expectation cannot pass against an empty read; kind
    // must agree as well as the size.
    if (a.IsEmpty() || a.width != b.width || a.height != b.height || a.kind != b.kind)
        return false;
    // memcmp instead of == so that NaN invalid values, which never compare equal to themselves,
    // still match when their bits do.
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.rows[y], b.rows[y], sizeof(double) * size_t(a.width)) != 0)
            return false;
    return true;
}

bool SameMask(const ByteArray& a, const ByteArray& b)
{
    // The first argument must be non-empty, so two failed loads are not reported equal; lengths
    // must agree exactly, so a 10-byte mask never matches a 6-byte one.
    return !a.IsEmpty() && a.length == b.length &&
           std::memcmp(a.data, b.data, size_t(a.length)) == 0;
}

// The largest distance modulo 2 pi between the field and phase + offset.
double PhaseError(const DoubleField& field, double offset)
{
    double worst = 0;
    // std::remainder folds each difference into [-pi, pi], so a pixel at Phi + offset + 2 pi
    // counts as 0; a NaN pixel leaves worst unchanged because std::max(worst, nan) returns worst.
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            worst = std::max(worst, std::fabs(std::remainder(field.rows[y][x] - Phi(x, y) - offset,
                                                             2 * M_PI)));
    return worst;
}

std::vector<int> Marked(FilePoolWindow* w)
{
    // Zero-based indices of the selected rows in the pool's list box; a failed size check selects
    // the offending file, e.g. {4} for the fifth entry.
    wxArrayInt marks;
    w->panel->listBox->GetSelections(marks);
    return std::vector<int>(marks.begin(), marks.end());
}

std::string Since(size_t mark)
{
    // mark is the protocol length taken before a command, so the result is only what that command
    // appended.
    return ProtocolText().substr(mark);
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool Exists(const std::string& path)
{
    // F_OK asks only whether the path exists, not whether it can be read.
    return access(path.c_str(), F_OK) == 0;
}

// The phase-shift dialog of a pool: thresholds 0, the mask file applied
// when one is named; maskEnabled is what "Apply Mask File" must show.
void ScriptShift(const char* title, bool maskEnabled, const std::string& maskFile = "")
{
    // The handler is queued now and runs when a dialog with this title opens during the next
    // command; everything is captured by value because the handler outlives this call.
    ScriptDialog(title, [=](DialogDriver& d) {
        // The images come from the pool: their row is greyed.
        EXPECT_FALSE(d.IsEnabled("Images taken from Filepool", 0));
        EXPECT_EQ(maskEnabled, d.IsEnabled("Apply Mask File", 0));
        // Both limits are set to 0 so the run uses the same settings as the in-memory evaluations,
        // which are called with 0, 0 for them.
        d.SetText("Minimal Required Visibilility (%)", 0, "0");
        d.SetText("Minimal Value for Imax-Imin", 0, "0");
        if (maskEnabled) {
            // An empty maskFile leaves the box unchecked and the file name untouched.
            d.SetCheck("Apply Mask File", 0, !maskFile.empty());
            if (!maskFile.empty())
                d.SetText("Mask File      ", 0, maskFile.c_str());
        } else {
            // When the mask option is greyed, its check box must also read unchecked.
            EXPECT_EQ("0", Shown(d, CHECK, "Apply Mask File", 0));
        }
        d.PressButton(DIALOG_OK);
    });
}

// What the progress window was asked to show: one entry per call.
struct ProgressCall {
    std::string title;
    int percent;
    // The third text line when the call passed more than two, else empty; the tests read the
    // working file name from it.
    std::string line;
};
// Shared by RecordingProgress and ProgressRecording; cleared when a recording starts, so it holds
// only the latest recording.
std::vector<ProgressCall> theCalls;

int RecordingProgress(ProgressFrame** handle, const char* title, int mode, int percent, int count,
                      const char* const* lines)
{
    // Finishing calls are not recorded; they clear the handle and pass the final percent to
    // ProgressReportEnd.
    if (IsProgressFinish(mode)) {
        *handle = nullptr;
        ProgressReportEnd(false, percent);
        return 1;
    }
    // Every other call appends one entry; lines[2] is read only when count says it exists.
    theCalls.push_back({title, percent, count > 2 ? lines[2] : ""});
    *handle = reinterpret_cast<ProgressFrame*>(&theCalls);
    return 0;
}

// While it lives, progress is recorded instead of shown.
struct ProgressRecording {
    ProgressRecording()
    {
        // Clearing first makes Percents cover only calls made after construction.
        theCalls.clear();
        SetProgressImpl(RecordingProgress);
    }
    // The real progress window comes back when the scope ends, even when an ASSERT returns early
    // from the lambda.
    ~ProgressRecording() { InstallProgressWindow(); }
    std::vector<int> Percents() const
    {
        std::vector<int> p;
        for (const ProgressCall& c : theCalls)
            p.push_back(c.percent);
        return p;
    }
};

// Writes frames[0 .. n-1] as prefix<first>.img, prefix<first+1>.img ...
std::vector<std::string> WriteImages(const std::string& folder, const std::string& prefix,
                                     int first, ByteField* frames, int n)
{
    // Names come back in order even when a write fails, because EXPECT_TRUE lets the loop go on;
    // e.g. prefix "a", first 5 and n 4 give a5.img .. a8.img.
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k) {
        std::string name = prefix + std::to_string(first + k) + ".img";
        EXPECT_TRUE(WriteImageFile(Path(folder, name), frames[k]));
        names.push_back(name);
    }
    return names;
}

// The steps of the frames that each temporal technique reads, and the
// phase (minus that of the generating field) that it returns.
struct Technique {
    // The menu command that runs the technique, also passed to PhaseShiftFrames for the in-memory
    // result.
    int id;
    // Consecutive pool images per group, and the number of entries in steps.
    int frames;
    std::vector<double> steps;
    // Expected difference between the result and Phi in radians for group 0; group g adds g.
    double offset;
};

}  // namespace

// Fixture with no members of its own; each test body runs inside Run, which supplies workFolder.
class PhaseBatch : public GuiTest {};

TEST_F(PhaseBatch, TemporalTechniquesGiveTheGeneratingPhaseAndExactlyTheInMemoryResult)
{
    // q is a 90 degree step and t a 120 degree one.
    const double q = M_PI / 2, t = 2 * M_PI / 3;
    const Technique techniques[] = {
        {8100, 3, {0, q, 2 * q}, -M_PI / 4},
        {8200, 3, {0, t, 2 * t}, 0},
        // Carré: any constant step; the phase midway between the second
        // and the third frame, plus pi.
        {8600, 4, {-1.5 * 1.1, -0.5 * 1.1, 0.5 * 1.1, 1.5 * 1.1}, M_PI},
    };
    Run([&] {
        const std::string& f = workFolder;
        for (const Technique& c : techniques) {
            SCOPED_TRACE(c.id);
            std::string prefix = "t" + std::to_string(c.id) + "_";
            // Two groups with phases apart by 1 rad.
            ByteField frames[2][7];
            std::vector<std::string> names;
            for (int g = 0; g < 2; ++g) {
                for (int k = 0; k < c.frames; ++k)
                    frames[g][k] = Fringes(8, 6, Phi, c.steps[size_t(k)] + g);
                // Group 0 is numbered from 1 and group 1 from frames + 1, e.g. 1..4 and 5..8 for
                // Carré; each output is named after its group's first file.
                auto more = WriteImages(f, prefix, g * c.frames + 1, frames[g], c.frames);
                names.insert(names.end(), more.begin(), more.end());
            }
            ShownPool(f, names, prefix + ".fpl");
            // Answers for the saving options (suffix PSI) and the phase-shift dialog are queued
            // before the command that opens them.
            ScriptSavingOptions(1, 0, 0, 1, "PSI");
            ScriptShift(kShiftTitle, true);
            ASSERT_TRUE(SendCommand(c.id));
            for (int g = 0; g < 2; ++g) {
                std::string out = Path(f, prefix + std::to_string(g * c.frames + 1) + "PSI.m2p");
                DoubleField written = ReadFieldFile(out);
                ASSERT_FALSE(written.IsEmpty()) << out;
                // A fresh clear mask per group, so group 1's expectation carries no rejections
                // from group 0.
                ByteArray mask = ClearMask(8, 6);
                DoubleField expected;
                expected = PhaseShiftFrames(c.id, frames[g], mask, false, theInvalidValue, 0, 0);
                EXPECT_TRUE(SameField(expected, written)) << out;
                // E.g. for 8600, group 1 must come within 0.02 rad of Phi + pi + 1 at every valid
                // pixel.
                EXPECT_LT(PhaseError(written, c.offset + g), 0.02) << out;
            }
        }
    });
}

TEST_F(PhaseBatch, FourFramesOnNineImagesMakeTwoPhaseMapsWithTheirMasksAndLeaveTheNinthUnused)
{
    Run([&] {
        const std::string& f = workFolder;
        ByteField frames[9];
        // Frame k gets step (k % 4) * 90 degrees and offset k / 4 rad; the ninth frame (k = 8)
        // starts a third group that never fills.
        for (int k = 0; k < 9; ++k)
            frames[k] = Fringes(8, 6, Phi, (k % 4) * M_PI / 2 + (k / 4));
        auto names = WriteImages(f, "a", 1, frames, 9);
        FilePoolWindow* pool = ShownPool(f, names);
        // before and counter are taken after the pool exists, so only the command's own files and
        // pools are counted.
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;
        size_t mark = ProtocolText().size();
        // Constructed before SendCommand so every progress call of the command lands in theCalls.
        ProgressRecording progress;
        ScriptSavingOptions(1, 0, 0, 1, "PSI");
        ScriptShift(kShiftTitle, true);
        ASSERT_TRUE(SendCommand(8300));
        // Every queued dialog was consumed, so the run did ask for saving options and shift
        // settings.
        EXPECT_EQ(0u, PendingScriptedDialogs());

        // a1 and a5 name the two complete groups; nothing is written for a9.
        EXPECT_EQ((std::vector<std::string>{"a1PSI.m2p", "a1PSI.msk", "a5PSI.m2p", "a5PSI.msk"}),
                  Changed(before, Snapshot(f)));
        for (int g = 0; g < 2; ++g) {
            ByteArray mask = ClearMask(8, 6);
            DoubleField expected;
            // PhaseShiftFrames fills mask with its rejections, which are then compared with the
            // written .msk file.
            expected = PhaseShiftFrames(8300, frames + 4 * g, mask, false, theInvalidValue, 0, 0);
            std::string base = Path(f, "a" + std::to_string(4 * g + 1) + "PSI");
            DoubleField written = ReadFieldFile(base + ".m2p");
            EXPECT_TRUE(SameField(expected, written));
            EXPECT_EQ(KIND_PHASE_MOD_2PI, written.kind);
            EXPECT_LT(PhaseError(written, g), 0.02);
            // The mask file holds the pixels that the evaluation rejected.
            EXPECT_TRUE(SameMask(mask, LoadMask(base + ".msk")));
        }

        // Progress after each group: (100 t + 100) / 9 for t = 0 and 4.
        EXPECT_EQ((std::vector<int>{0, 11, 55}), progress.Percents());
        // Guards the theCalls[0] access below.
        ASSERT_FALSE(theCalls.empty());
        EXPECT_EQ("Filepool: \nPhase Shift", theCalls[0].title);
        // The last recorded line names the second output; the run of spaces is part of the
        // expected text.
        EXPECT_EQ("Working on File:                a5PSI.m2p", theCalls.back().line);

        // expected joins both groups into one string, so their order and adjacency are checked,
        // not just their presence.
        std::string protocol = Since(mark);
        std::string expected;
        for (int g = 0; g < 2; ++g) {
            std::string base = Path(f, "a" + std::to_string(4 * g + 1) + "PSI");
            expected += "\n\nPhase Shift: Working on File \"" + base + ".m2p\"";
            for (int k = 1; k <= 4; ++k)
                expected += "\n  Adding File: \"" + Path(f, "a" + std::to_string(4 * g + k)) + ".img\"";
            expected += "\n  Created File: \"" + base + ".m2p\"\n  Created Mask: \"" + base + ".msk\"";
        }
        EXPECT_TRUE(Has(protocol, expected)) << protocol;
        // The unused ninth image is never added to any group.
        EXPECT_FALSE(Has(protocol, "a9.img"));

        // The masks stay out of the result pool.
        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        ASSERT_EQ(2, result->Count());
        EXPECT_STREQ("a1PSI.m2p", result->pool.entries.At(0).name.data);
        EXPECT_STREQ("a5PSI.m2p", result->pool.entries.At(1).name.data);
        EXPECT_EQ(KIND_PHASE_MOD_2PI | FILE_BINARY, result->pool.entries.At(0).type);
        // The result pool is named after the counter as it was before the command, and the counter
        // then rises by one.
        EXPECT_EQ(Path(f, "PSI-M2P" + std::to_string(counter) + ".fpl"), result->fileName.data);
        EXPECT_EQ(counter + 1, theFilePoolCounter);
    });
}

TEST_F(PhaseBatch, GroupsAreCheckedBeforeAnythingIsWrittenAndGroupsOfOtherSizesGetTheirOwnMasks)
{
    Run([&] {
        const std::string& f = workFolder;
        // Two sizes, 256 x 256 and 512 x 512, with the same three 90 degree steps.
        ByteField small[3], large[3];
        for (int k = 0; k < 3; ++k) {
            small[k] = Fringes(256, 256, Phi, k * M_PI / 2);
            large[k] = Fringes(512, 512, Phi, k * M_PI / 2);
        }
        WriteImages(f, "s", 1, small, 3);
        WriteImages(f, "l", 1, large, 3);
        int counter = theFilePoolCounter;
        {
            SCOPED_TRACE("two images: not one group");
            // Two images cannot fill one three-frame group of 8100.
            FilePoolWindow* pool = ShownPool(f, {"s1.img", "s2.img"}, "two.fpl");
            ScriptMessageBox(MSG_ERROR, kCaption, "Not Enough Files in Filepool for Phase-Shift",
                             ANSWER_OK);
            auto before = Snapshot(f);
            ASSERT_TRUE(SendCommand(8100));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            // The folder is unchanged and no result pool appears: the check runs before any
            // evaluation.
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        {
            SCOPED_TRACE("the second image of another size");
            // The second group (s1, s2, s3) would be valid, yet the size error in the first group
            // stops the whole run before either is written.
            FilePoolWindow* pool =
                ShownPool(f, {"s1.img", "l2.img", "s3.img", "s1.img", "s2.img", "s3.img"}, "mixed.fpl");
            ScriptMessageBox(MSG_ERROR, kCaption, "Image \"l2.img\" has Different Size", ANSWER_OK);
            auto before = Snapshot(f);
            ASSERT_TRUE(SendCommand(8100));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(0u, PendingScriptedDialogs());
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        // Neither refused run used up a pool number.
        EXPECT_EQ(counter, theFilePoolCounter);
        {
            SCOPED_TRACE("a group of 256 x 256, then one of 512 x 512");
            ShownPool(f, {"s1.img", "s2.img", "s3.img", "l1.img", "l2.img", "l3.img"}, "sizes.fpl");
            ScriptSavingOptions(1, 0, 0, 1, "PSI");
            // With two image sizes in the pool, the mask option is greyed, so ScriptShift expects
            // it disabled.
            ScriptShift(kShiftTitle, false);
            ASSERT_TRUE(SendCommand(8100));
            EXPECT_EQ(256, ReadFieldFile(Path(f, "s1PSI.m2p")).width);
            EXPECT_EQ(512, ReadFieldFile(Path(f, "l1PSI.m2p")).width);
            // Each mask follows its own group's size: 65536 / 8 = 8192 bytes and 262144 / 8 =
            // 32768 bytes.
            EXPECT_EQ(256 * 256 / 8, LoadMask(Path(f, "s1PSI.msk")).length);
            EXPECT_EQ(512 * 512 / 8, LoadMask(Path(f, "l1PSI.msk")).length);
            EXPECT_EQ(2, NewestPool()->Count());
        }
    });
}

TEST_F(PhaseBatch, AMaskFileMustCoverTheImagesAndAFrameThatDoesNotReadEndsTheRun)
{
    Run([&] {
        const std::string& f = workFolder;
        ByteField frames[6];
        for (int k = 0; k < 6; ++k)
            frames[k] = Fringes(8, 6, Phi, (k % 3) * M_PI / 2);
        auto names = WriteImages(f, "b", 1, frames, 6);
        // 6 bytes cover 8 x 6 pixels; the longer mask masks pixel (1, 0).
        ByteArray longer(10, true), shorter(5, true);
        longer.data[0] = 2;
        ASSERT_TRUE(WriteMaskFile(Path(f, "long.msk"), longer));
        ASSERT_TRUE(WriteMaskFile(Path(f, "short.msk"), shorter));
        FilePoolWindow* pool = ShownPool(f, names);
        {
            SCOPED_TRACE("a mask too short for the images");
            auto before = Snapshot(f);
            ScriptSavingOptions(1, 0, 0, 1, "S");
            ScriptShift(kShiftTitle, true, Path(f, "short.msk"));
            // The folder must stay unchanged, because the mask is checked before any group is
            // evaluated.
            ScriptMessageBox(MSG_ERROR, kCaption, "The Selected Mask File is too Small", ANSWER_OK);
            ASSERT_TRUE(SendCommand(8100));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        {
            SCOPED_TRACE("a longer mask serves every group");
            ScriptSavingOptions(1, 0, 0, 1, "L");
            ScriptShift(kShiftTitle, true, Path(f, "long.msk"));
            ASSERT_TRUE(SendCommand(8100));
            for (const char* out : {"b1L.m2p", "b4L.m2p"}) {
                DoubleField written = ReadFieldFile(Path(f, out));
                ASSERT_FALSE(written.IsEmpty()) << out;
                // The masked pixel reads back as NaN while its neighbour (0, 0) holds a phase, in
                // both groups.
                EXPECT_TRUE(std::isnan(written.rows[0][1])) << out;
                EXPECT_FALSE(std::isnan(written.rows[0][0])) << out;
            }
            // Each group evaluated on its own copy: the mask files are the
            // long mask with the same rejections, one as the other.
            ByteArray m1 = LoadMask(Path(f, "b1L.msk")), m4 = LoadMask(Path(f, "b4L.msk"));
            // The written mask keeps the 10-byte length of the mask file, not the 6 bytes the
            // images need.
            EXPECT_EQ(10, m1.length);
            EXPECT_TRUE(SameMask(m1, m4));
        }
        {
            SCOPED_TRACE("the third frame of the second group does not read");
            // Brings the original pool back to the front, since the previous run made its result
            // pool the newest.
            ActivateFrame(pool->frame);
            // Replaces b6.img with bytes that are not an image, after the pool has been shown.
            ASSERT_TRUE(WriteWith(Path(f, "b6.img"), [](FILE* file) { return fputs("garbage", file) >= 0; }));
            ScriptSavingOptions(1, 0, 0, 1, "R");
            ScriptShift(kShiftTitle, true);
            ScriptMessageBox(MSG_ERROR, kCaption,
                             ("Error Reading Image \"" + Path(f, "b6.img") + "\" into Memory").c_str(),
                             ANSWER_OK);
            size_t mark = ProtocolText().size();
            ASSERT_TRUE(SendCommand(8100));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_TRUE(Exists(Path(f, "b1R.m2p")));
            // The first group is written before b6 fails; the second group yields neither phase
            // nor mask, and the result pool lists only b1R.m2p.
            EXPECT_FALSE(Exists(Path(f, "b4R.m2p")));
            EXPECT_FALSE(Exists(Path(f, "b4R.msk")));
            FilePoolWindow* result = NewestPool();
            ASSERT_EQ(1, result->Count());
            EXPECT_STREQ("b1R.m2p", result->pool.entries.At(0).name.data);
            EXPECT_TRUE(Has(Since(mark), "\n  Adding File: \"" + Path(f, "b6.img") + "\""));
            // The source pool's frame is enabled again after the failed run.
            EXPECT_TRUE(pool->frame->IsEnabled());
        }
    });
}

TEST_F(PhaseBatch, FramesThatChangedSizeSinceTheyWereProbedAreInvalidDataForTheirGroup)
{
    Run([&] {
        const std::string& f = workFolder;
        ByteField frames[6];
        for (int k = 0; k < 6; ++k)
            frames[k] = Fringes(8, 6, Phi, (k % 3) * M_PI / 2);
        auto names = WriteImages(f, "c", 1, frames, 6);
        ShownPool(f, names);
        // After the pool probed it, the second image of the first group grows.
        ASSERT_TRUE(WriteImageFile(Path(f, "c2.img"), Fringes(9, 6, Phi, M_PI / 2)));
        ScriptSavingOptions(1, 0, 0, 1, "PSI");
        ScriptShift(kShiftTitle, true);
        size_t mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(8100));
        std::string protocol = Since(mark);
        // Only the first group is reported invalid; the unchanged second group is written, and the
        // result pool holds that one map.
        EXPECT_TRUE(Has(protocol, "\n  Invalid 2D-Data \"" + Path(f, "c1PSI.m2p") + "\"")) << protocol;
        EXPECT_FALSE(Exists(Path(f, "c1PSI.m2p")));
        EXPECT_TRUE(Exists(Path(f, "c4PSI.m2p")));
        EXPECT_EQ(1, NewestPool()->Count());

        // With a mask file, whose bits are laid out for the probed 8 x 6:
        // a group that has shrunk to 7 x 6 since would read them shifted.
        ASSERT_TRUE(WriteImageFile(Path(f, "c2.img"), frames[1]));
        FilePoolWindow* pool = ShownPool(f, names, "masked.fpl");
        ASSERT_TRUE(WriteMaskFile(Path(f, "m.msk"), ClearMask(8, 6)));
        // 7 x 6 is 42 pixels, which still needs (42 + 7) / 8 = 6 bytes, the same as 8 x 6, so the
        // mask's length alone cannot reveal the change.
        for (int k = 3; k < 6; ++k)
            ASSERT_TRUE(WriteImageFile(Path(f, names[size_t(k)]), Fringes(7, 6, Phi, (k % 3) * M_PI / 2)));
        ScriptSavingOptions(1, 0, 0, 1, "M");
        ScriptShift(kShiftTitle, true, Path(f, "m.msk"));
        mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(8100));
        protocol = Since(mark);
        // The shrunken group is rejected as invalid data while the first group, still 8 x 6, is
        // written.
        EXPECT_TRUE(Has(protocol, "\n  Invalid 2D-Data \"" + Path(f, "c4M.m2p") + "\"")) << protocol;
        EXPECT_TRUE(Exists(Path(f, "c1M.m2p")));
        EXPECT_FALSE(Exists(Path(f, "c4M.m2p")));
        ASSERT_NE(pool, NewestPool());
        EXPECT_EQ(1, NewestPool()->Count());
    });
}

TEST_F(PhaseBatch, AMaskFileThatCannotBeWrittenLeavesTheExistingOne)
{
    Run([&] {
        const std::string& f = workFolder;
        ByteField frames[3];
        for (int k = 0; k < 3; ++k)
            frames[k] = Fringes(8, 6, Phi, k * M_PI / 2);
        auto names = WriteImages(f, "d", 1, frames, 3);
        ByteArray old(6, true);
        // A non-zero byte so the old file content is recognisable afterwards.
        old.data[3] = 0x5a;
        ASSERT_TRUE(WriteMaskFile(Path(f, "d1PSI.msk"), old));
        std::string before = FileText(Path(f, "d1PSI.msk"));
        ShownPool(f, names);
        ScriptSavingOptions(1, 0, 0, 1, "PSI");
        ScriptShift(kShiftTitle, true);
        // The expected box is titled with the output path.
        ScriptMessageBox(MSG_ERROR, Path(f, "d1PSI.m2p").c_str(), nullptr, ANSWER_OK);
        size_t mark = ProtocolText().size();
        // File writes fail only while the command runs; resetting right after keeps later file
        // work unaffected.
        SetTemporaryFileFailure(true);
        ASSERT_TRUE(SendCommand(8100));
        SetTemporaryFileFailure(false);
        std::string protocol = Since(mark);
        EXPECT_TRUE(Has(protocol, "\n  Error Creating Mask File: \"" + Path(f, "d1PSI.msk") + "\""))
            << protocol;
        // The existing mask file is byte for byte what it was.
        EXPECT_EQ(before, FileText(Path(f, "d1PSI.msk")));
    });
}

namespace {

// Reference frames 90 degrees apart and object frames with the phase
// change Phi, all on one speckle pattern; 16 x 12 so that the 5 x 5
// neighbourhood mean fits.
ByteField SpeckleFrame(int k)
{
    // Step k * 90 degrees on the speckle phase, for the references r1 .. r4.
    return Fringes(16, 12, Speckle, k * M_PI / 2);
}

ByteField ObjectFrame(double change)
{
    // Step 0: the object frame carries speckle + Phi + change, so o1 and o2 differ by a change of
    // 1 rad.
    return Fringes(16, 12, [=](int x, int y) { return Speckle(x, y) + Phi(x, y) + change; }, 0);
}

FilterKernel& MeanKernel()
{
    // Static, so the returned reference stays valid; each call rebuilds it with Create, so all
    // callers see the same 5 x 5 kernel.
    static FilterKernel kernel;
    kernel.Create(5, 5);
    kernel.SetFactor(1.0, 25.0);
    kernel.Fill(1.0);
    return kernel;
}

// The filter options: the neighbourhood mean of 5 x 5 once, the file pool
// mode and for 8800 the technique.
void ScriptFilter(const char* title, int poolMode, int code = 0)
{
    ScriptDialog(title, [=](DialogDriver& d) {
        if (code) {
            int index = -1;
            // index is the position of code in thePhaseShiftCodes, the last match if it repeats
            // and -1 if it is absent.
            for (int i = 0; i < thePhaseShiftCodes.count; ++i)
                if (thePhaseShiftCodes.codes[i] == code)
                    index = i;
            d.SetChoice("Phase Shift Mode   ", 0, index);
        }
        d.SetRadio("Filter Mode", 0, 0);
        d.SetChoice("Filter Width    ", 0, 1);
        d.SetChoice("Filter Height   ", 0, 1);
        d.SetText("Filter Repeats", 0, "1");
        d.SetText("Iterations       ", 0, "1");
        // In the speckle cases below, 0 puts the references at the top of the pool and 1 at the
        // bottom.
        d.SetRadio("File Pool Mode", 0, poolMode);
        d.PressButton(DIALOG_OK);
    });
}

// The four-frame evaluation of the object against the references in
// memory, on mask (which collects its rejections).
DoubleField FourFrameInMemory(const ByteField& object, ByteArray& mask)
{
    // frames[0..3] are the references and frames[4] a copy, so the caller's object field is left
    // as it was.
    ByteField frames[5];
    for (int k = 0; k < 4; ++k)
        frames[k] = SpeckleFrame(k);
    frames[4] = object.Copy();
    DoubleField phase;
    // mask is passed by reference and gathers rejections, so a later call on the same mask sees
    // the earlier call's.
    phase = SpecklePhaseFourFrame(frames, true, false, mask, false, theInvalidValue, 0, 0,
                                  MeanKernel(), 0, false, 1, 0, 1, nullptr);
    return phase;
}

}  // namespace

TEST_F(PhaseBatch, SpeckleStepsTakeTheirObjectsByPoolModeAndCarryTheMaskFromStepToStep)
{
    Run([&] {
        const std::string& f = workFolder;
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(WriteImageFile(Path(f, "r" + std::to_string(k + 1) + ".img"), SpeckleFrame(k)));
        ASSERT_TRUE(WriteImageFile(Path(f, "o1.img"), ObjectFrame(0)));
        ASSERT_TRUE(WriteImageFile(Path(f, "o2.img"), ObjectFrame(1)));
        // One mask serves both evaluations, o1 then o2, in the order the run takes them.
        ByteArray mask = ClearMask(16, 12);
        // firstMask is the clear mask before step one; secondMask below is the mask after it.
        ByteArray firstMask = mask.Copy();
        DoubleField first = FourFrameInMemory(ObjectFrame(0), mask);
        ByteArray secondMask = mask.Copy();
        DoubleField second = FourFrameInMemory(ObjectFrame(1), mask);
        ASSERT_FALSE(first.IsEmpty());
        // The run's mask gathers rejections: the second step sees them.
        ASSERT_FALSE(SameMask(firstMask, secondMask));

        struct Case {
            int mode;
            std::vector<std::string> files;
            const char* tag;
        };
        // Mode 0 lists the references first and mode 1 last; both must give the same maps and
        // masks.
        const Case cases[] = {
            {0, {"r1.img", "r2.img", "r3.img", "r4.img", "o1.img", "o2.img"}, "Top"},
            {1, {"o1.img", "o2.img", "r1.img", "r2.img", "r3.img", "r4.img"}, "Bottom"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            ShownPool(f, c.files, std::string(c.tag) + ".fpl");
            auto before = Snapshot(f);
            ScriptFilter("Filter Options for Reference Phase Field", c.mode);
            ScriptSavingOptions(1, 0, 0, 1, c.tag);
            ScriptShift(kSpeckleTitle, true);
            ASSERT_TRUE(SendCommand(8810));
            EXPECT_EQ(0u, PendingScriptedDialogs());
            // Outputs are named after the object files, not after the references.
            std::string o1 = std::string("o1") + c.tag, o2 = std::string("o2") + c.tag;
            EXPECT_EQ((std::vector<std::string>{o1 + ".m2p", o1 + ".msk", o2 + ".m2p", o2 + ".msk"}),
                      Changed(before, Snapshot(f)));
            EXPECT_TRUE(SameField(first, ReadFieldFile(Path(f, o1 + ".m2p"))));
            EXPECT_TRUE(SameField(second, ReadFieldFile(Path(f, o2 + ".m2p"))));
            // A step's mask file is the mask before that step.
            EXPECT_TRUE(SameMask(firstMask, LoadMask(Path(f, o1 + ".msk"))));
            EXPECT_TRUE(SameMask(secondMask, LoadMask(Path(f, o2 + ".msk"))));
            FilePoolWindow* result = NewestPool();
            ASSERT_EQ(2, result->Count());
            EXPECT_TRUE(Has(result->fileName.data, "/PSI-SPECKLE-M2P"));
        }
    });
}

TEST_F(PhaseBatch, SpeckleChecksAbortAndGroupsOfSubtractionFringes)
{
    Run([&] {
        const std::string& f = workFolder;
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(WriteImageFile(Path(f, "r" + std::to_string(k + 1) + ".img"), SpeckleFrame(k)));
        ASSERT_TRUE(WriteImageFile(Path(f, "o1.img"), ObjectFrame(0)));
        ASSERT_TRUE(WriteImageFile(Path(f, "o2.img"), ObjectFrame(1)));
        // 17 x 12, one column wider than the 16 x 12 speckle frames.
        ASSERT_TRUE(WriteImageFile(Path(f, "big.img"), Fringes(17, 12, Phi, 0)));
        {
            SCOPED_TRACE("the fifth entry of another size");
            FilePoolWindow* pool =
                ShownPool(f, {"r1.img", "r2.img", "r3.img", "r4.img", "big.img", "o2.img"}, "big.fpl");
            auto before = Snapshot(f);
            ScriptFilter("Filter Options for Reference Phase Field", 0);
            ScriptMessageBox(MSG_ERROR, "Filepool Error: ",
                             "Selected Operation cannot be Applied to all Files in Filepool.\n"
                             "The 1st Invalid File is  \"big.img\".\n"
                             "Size Does not Match to Other Files in Pool",
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(8810));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            // The list selection moves to the offending entry, index 4 of the six.
            EXPECT_EQ(std::vector<int>{4}, Marked(pool));
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        {
            SCOPED_TRACE("4+1 frames need a fifth image");
            // Four references and no object: 8820 needs five images.
            ShownPool(f, {"r1.img", "r2.img", "r3.img", "r4.img"}, "four.fpl");
            ScriptMessageBox(MSG_ERROR, kCaption, "Not Enough Files in Filepool for Phase-Shift",
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(8820));
            EXPECT_EQ(0u, PendingScriptedBoxes());
        }
        {
            SCOPED_TRACE("4+1 frames with the references at the bottom");
            ShownPool(f, {"o1.img", "o2.img", "r1.img", "r2.img", "r3.img", "r4.img"}, "fit.fpl");
            ScriptSavingOptions(1, 0, 0, 1, "Q");
            // For 8820 the speckle dialog itself carries the neighbourhood settings and the pool
            // mode; references at the bottom (mode 1), no mask file.
            ScriptDialog(kSpeckleTitle, [](DialogDriver& d) {
                EXPECT_FALSE(d.IsEnabled("Images taken from Filepool", 0));
                d.SetChoice("Neighbourhood Width ", 0, 0);
                d.SetChoice("Neighbourhood Height", 0, 0);
                d.SetText("Minimum Valid Phases in Neighbourhood", 0, "1");
                d.SetRadio("File Pool Mode", 0, 1);
                d.SetText("Minimal Required Visibilility (%)", 0, "0");
                d.SetText("Minimal Value for Imax-Imin", 0, "0");
                d.SetCheck("Apply Mask File", 0, false);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(8820));
            // One mask over both objects, as the run carries it from step to step.
            ByteArray mask = ClearMask(16, 12);
            for (int i = 0; i < 2; ++i) {
                ByteField frames[5];
                for (int k = 0; k < 4; ++k)
                    frames[k] = SpeckleFrame(k);
                frames[4] = ObjectFrame(i);
                DoubleField expected;
                expected = SpecklePhaseFourPlusOne(frames, mask, false, theInvalidValue, 0, 0, 3, 3, 1,
                                                   nullptr);
                std::string out = Path(f, "o" + std::to_string(i + 1) + "Q.m2p");
                EXPECT_TRUE(SameField(expected, ReadFieldFile(out))) << out;
            }
        }
        {
            SCOPED_TRACE("an abort in the second step");
            FilePoolWindow* pool =
                ShownPool(f, {"r1.img", "r2.img", "r3.img", "r4.img", "o1.img", "o2.img"}, "abort.fpl");
            ScriptFilter("Filter Options for Reference Phase Field", 0);
            ScriptSavingOptions(1, 0, 0, 1, "A");
            ScriptShift(kSpeckleTitle, true);
            // The window and the first step's check, then the second's.
            ScriptProgressAbort(2);
            ASSERT_TRUE(SendCommand(8810));
            // The first step finishes and is written; after the abort o2A.m2p is missing, yet a
            // result pool with the one map is still shown.
            EXPECT_TRUE(Exists(Path(f, "o1A.m2p")));
            EXPECT_FALSE(Exists(Path(f, "o2A.m2p")));
            FilePoolWindow* result = NewestPool();
            ASSERT_NE(pool, result);
            EXPECT_EQ(1, result->Count());
        }
        {
            SCOPED_TRACE("8800 on two groups of subtraction fringes");
            ByteField groups[8];
            for (int k = 0; k < 8; ++k)
                groups[k] = Fringes(16, 12, Phi, (k % 4) * M_PI / 2 + (k / 4));
            auto names = WriteImages(f, "g", 1, groups, 8);
            ShownPool(f, names, "groups.fpl");
            ProgressRecording progress;
            // 8800 takes its temporal technique from the filter dialog, here 8300, and its filter
            // dialog has its own title.
            ScriptFilter("Speckle Phase-Of-Difference Filter Options", 2, 8300);
            ScriptSavingOptions(1, 0, 0, 1, "PSI");
            ScriptShift(kSpeckleTitle, true);
            ASSERT_TRUE(SendCommand(8800));
            // With eight images the same progress formula gives (0 + 100) / 8 = 12 and (400 + 100)
            // / 8 = 62, rounded down.
            EXPECT_EQ((std::vector<int>{0, 12, 62}), progress.Percents());
            // Shared across groups, like the run's mask.
            ByteArray mask = ClearMask(16, 12);
            for (int g = 0; g < 2; ++g) {
                DoubleField expected;
                expected = SpecklePhaseOfDifference(groups + 4 * g, false, false, 8300, mask, false,
                                                    theInvalidValue, 0, 0, MeanKernel(), 0, false, 1,
                                                    0, 1, nullptr);
                std::string out = Path(f, "g" + std::to_string(4 * g + 1) + "PSI.m2p");
                EXPECT_TRUE(SameField(expected, ReadFieldFile(out))) << out;
            }
        }
    });
}

namespace {

// Carrier fringes 120 or 90 degrees apart from pixel to pixel in x.
ByteField CarrierImage(double step, double shift)
{
    // step * x gives adjacent pixels a phase difference of step; 0.3 * y adds a slope in y and
    // shift a constant.
    return Fringes(12, 6, [=](int x, int y) { return step * x + 0.3 * y + shift; }, 0);
}

void ScriptSpatial(const std::string& maskFile)
{
    // Two dialogs in turn: the thresholds, then the mask choice, where radio 1 is chosen for no
    // mask and 0 for a named file.
    ScriptDialog("Spatial Phase Shifting", [](DialogDriver& d) {
        d.SetText("Minimal Required Visibilility (%)", 0, "0");
        d.SetText("Minimal Value for Imax-Imin", 0, "0");
        d.PressButton(DIALOG_OK);
    });
    ScriptDialog("Mask Dialog", [=](DialogDriver& d) {
        d.SetRadio("", 0, maskFile.empty() ? 1 : 0);
        if (!maskFile.empty())
            d.SetText("Mask File", 0, maskFile.c_str());
        d.PressButton(DIALOG_OK);
    });
}

}  // namespace

TEST_F(PhaseBatch, SpatialPhaseShiftingWritesAMaskFileOnlyWithAChosenMask)
{
    Run([&] {
        const std::string& f = workFolder;
        const double t = 2 * M_PI / 3;
        ASSERT_TRUE(WriteImageFile(Path(f, "e1.img"), CarrierImage(t, 0)));
        ASSERT_TRUE(WriteImageFile(Path(f, "e2.img"), CarrierImage(t, 1)));
        ASSERT_TRUE(WriteImageFile(Path(f, "wide.img"), Fringes(13, 6, Phi, 0)));
        // 12 x 6 needs 9 bytes; byte 1 gets two set bits so the evaluation has masked pixels.
        ByteArray mask = ClearMask(12, 6);
        mask.data[1] = 0x81;
        ASSERT_TRUE(WriteMaskFile(Path(f, "fit.msk"), mask));
        // 12 x 7 gives 11 bytes against the 9 the 12 x 6 images need.
        ASSERT_TRUE(WriteMaskFile(Path(f, "long.msk"), ClearMask(12, 7)));
        {
            SCOPED_TRACE("no mask: phase maps only");
            ShownPool(f, {"e1.img", "e2.img"}, "plain.fpl");
            auto before = Snapshot(f);
            ScriptSavingOptions(1, 0, 0, 1, "SPS");
            ScriptSpatial("");
            size_t mark = ProtocolText().size();
            // 8900 here matches CarrierPhase2, whereas 8910 below matches CarrierPhase.
            ASSERT_TRUE(SendCommand(8900));
            // Without a chosen mask no .msk file is written.
            EXPECT_EQ((std::vector<std::string>{"e1SPS.m2p", "e2SPS.m2p"}), Changed(before, Snapshot(f)));
            for (int i = 1; i <= 2; ++i) {
                ByteField image = CarrierImage(t, i - 1);
                ByteArray in = ClearMask(12, 6), evaluated;
                DoubleField expected;
                expected = image.CarrierPhase2(in, theInvalidValue, 0, 0, evaluated);
                EXPECT_TRUE(SameField(expected, ReadFieldFile(Path(f, "e" + std::to_string(i) + "SPS.m2p"))));
            }
            std::string protocol = Since(mark);
            EXPECT_TRUE(Has(protocol, "\nSPATIAL PHASE SHIFT: Working on File \"" + Path(f, "e1.img") +
                                          "\"\n filename = " + Path(f, "e1.img")))
                << protocol;
            EXPECT_TRUE(Has(NewestPool()->fileName.data, "/SpatialPSI-M2P"));
        }
        {
            SCOPED_TRACE("a mask of the images' size: each output with its mask");
            ShownPool(f, {"e1.img", "e2.img"}, "masked.fpl");
            ScriptSavingOptions(1, 0, 0, 1, "M");
            ScriptSpatial(Path(f, "fit.msk"));
            ASSERT_TRUE(SendCommand(8910));
            ByteField image = CarrierImage(t, 0);
            // in starts as the fit.msk contents; evaluated receives the mask that is compared with
            // e1M.msk.
            ByteArray in = mask.Copy(), evaluated;
            DoubleField expected;
            expected = image.CarrierPhase(in, theInvalidValue, 0, 0, evaluated);
            EXPECT_TRUE(SameField(expected, ReadFieldFile(Path(f, "e1M.m2p"))));
            EXPECT_TRUE(SameMask(evaluated, LoadMask(Path(f, "e1M.msk"))));
            EXPECT_TRUE(Exists(Path(f, "e2M.msk")));
            EXPECT_EQ(2, NewestPool()->Count());
        }
        {
            SCOPED_TRACE("a mask of another length");
            FilePoolWindow* pool = ShownPool(f, {"e1.img", "e2.img"}, "long.fpl");
            auto before = Snapshot(f);
            ScriptSavingOptions(1, 0, 0, 1, "X");
            ScriptSpatial(Path(f, "long.msk"));
            ScriptMessageBox(MSG_ERROR, "File Pool: Mask Size Error", "Mask has to fit to all Files",
                             ANSWER_OK);
            // The length check comes before evaluation: no file appears and no pool is made.
            ASSERT_TRUE(SendCommand(8900));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(before, Snapshot(f));
            EXPECT_EQ(pool, NewestPool());
        }
        {
            SCOPED_TRACE("with a mask, an image of another size");
            FilePoolWindow* pool = ShownPool(f, {"e1.img", "wide.img"}, "wide.fpl");
            auto before = Snapshot(f);
            ScriptSavingOptions(1, 0, 0, 1, "X");
            ScriptSpatial(Path(f, "fit.msk"));
            ScriptMessageBox(MSG_ERROR, "Filepool Error: ",
                             "Selected Operation cannot be Applied to all Files in Filepool.\n"
                             "The 1st Invalid File is  \"wide.img\".\n"
                             "Size Does not Match to Mask and Other Files in Pool",
                             ANSWER_OK);
            ASSERT_TRUE(SendCommand(8900));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            // The second entry, wide.img at 13 x 6, is selected as the first file that fits
            // neither the mask nor the others.
            EXPECT_EQ(std::vector<int>{1}, Marked(pool));
            EXPECT_EQ(before, Snapshot(f));
        }
    });
}
