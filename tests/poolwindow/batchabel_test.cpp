// The Abel inversions over a pool as a user runs them from the menu: the
// disc's known density from its projections by every method, the result
// pools that share one number, the files that cannot be inverted, the
// coordinates the dialogs propose, and ART's start field.
#include "batchtesting.h"

#include "app/mainframe.h"
#include "filepool/batch.h"

#include <wx/statusbr.h>

#include <algorithm>
#include <cmath>

using namespace batchtest;

namespace {

const char kFInterpolation[] = "Abel Inversion: f-Interpolation";
const char kFourier[] = "Abel Inversion: Fourier Method";
const char kBackusGilbert[] = "Abel Inversion: Backus-Gilbert Method";
const char kProjections[] = "Abel Inversion";
const char kPolynoms[] = "Number of Cubic Polynoms";
const char kMinOrder[] = "Minimum Order of Model Function";
const char kMaxOrder[] = "Maximum Order of Model Function";
const char kTradeoff[] = "Tradeoff Parameter [0,1)";
const char kCount[] = "Number of Radial Projections";
const char kLeft[] = "Left Coordinate";
const char kCentre[] = "Center Coordinate";
const char kIntegral[] = "Show Integral of Reconstructed Data";
const char kDeviation[] = "Show Deviation from Input Data";
const char k2D[] = "Show Radial Symmetric 2D-Data";
const char kConstant[] = "Relative Error Assumed as Constant";

// The projection of a uniform disc of radius R and density f0 on the
// sample grid y = i - R, i = 0..2R: 2 f0 sqrt(R^2 - y^2), 0 at both ends.
DoubleArray DiscProjection(int R, double f0)
{
    // Sample i sits at y = i - R, so the array has 2R + 1 samples and the centre is index R. With
    // R = 20, i = 0 gives y = -20 and 0, and i = 20 gives y = 0 and 2 f0 * 20 = 40 f0.
    std::vector<double> v;
    for (int i = 0; i <= 2 * R; ++i) {
        double y = i - R;
        // The std::max keeps the root's argument non-negative, so the two end samples come out as
        // exactly 0.
        v.push_back(2 * f0 * std::sqrt(std::max(0.0, double(R) * R - y * y)));
    }
    // The tests below write these arrays as .abl inputs, and the reconstructions read back from
    // the .abr outputs carry KIND_ABEL_RECONSTRUCTION instead.
    return ArrayOf(v, KIND_ABEL_INTEGRAL);
}

DoubleArray ReadArray(const std::string& path)
{
    // The path is copied into a NewString that outlives the DoubleArray constructor call, which
    // takes the name as a plain char buffer and a null second argument.
    NewString name;
    name = StrDupReserve(path.c_str(), 0);
    char* n = name.data;
    return DoubleArray(n, nullptr);
}

// The pool windows in the order they were made.
std::vector<FilePoolWindow*> Pools()
{
    // ChildFrames keeps the order in which frames were made, so a caller can index the pools
    // created by a run as pools[before + k].
    std::vector<FilePoolWindow*> pools;
    for (ChildFrame* frame : ChildFrames())
        if (auto* pool = dynamic_cast<FilePoolWindow*>(frame->window))
            pools.push_back(pool);
    return pools;
}

std::string BaseName(const char* path)
{
    // A null path becomes "". With no '/' in it, find_last_of returns npos and npos + 1 wraps to
    // 0, so the whole string comes back; "/x/a.fpl" gives "a.fpl".
    std::string p = path ? path : "";
    return p.substr(p.find_last_of('/') + 1);
}

// Sets the Show boxes of an Abel dialog.
void Show(DialogDriver& d, bool integral, bool deviation, bool twoD)
{
    // Each of the three Show boxes is the first control (index 0) under its label.
    d.SetCheck(kIntegral, 0, integral);
    d.SetCheck(kDeviation, 0, deviation);
    d.SetCheck(k2D, 0, twoD);
}

}  // namespace

class BatchAbel : public GuiTest {};

TEST_F(BatchAbel, EveryMethodGivesTheDiscsDensityInsideTheDisc)
{
    // Run executes the lambda. An ASSERT failing inside it returns from the lambda only, which
    // ends this test's checks.
    Run([&] {
        const std::string& f = workFolder;
        // R = 20 gives 41-sample files, so the dialogs are expected to propose Left 0 and Centre
        // 20.
        const int R = 20;
        ASSERT_TRUE(WriteArrayFile(f + "/a.abl", DiscProjection(R, 1.0)));
        ASSERT_TRUE(WriteArrayFile(f + "/b.abl", DiscProjection(R, 1.0)));
        ASSERT_TRUE(WriteArrayFile(f + "/c.abl", DiscProjection(R, 1.0)));
        // File d has density 2.5, so the results are checked against a density that is not 1.
        // Files b and c are inverted too, but their results are not read.
        ASSERT_TRUE(WriteArrayFile(f + "/d.abl", DiscProjection(R, 2.5)));
        FilePoolWindow* pool = ShownPool(f, {"a.abl", "b.abl", "c.abl", "d.abl"});

        // Each case holds the command to send, the dialog that command opens, the method-specific
        // settings, and the tag that becomes the output name's suffix.
        struct Case {
            int id;
            const char* dialog;
            std::function<void(DialogDriver&)> set;
            const char* tag;
            double tolerance;  // relative, over the inner 70 % of the radius
        };
        // The two Backus-Gilbert cases differ only in the Constant box. The "Shared" results are
        // compared bit for bit with a direct kernel call at the end of the test.
        const Case cases[] = {
            {7210, kFInterpolation, [](DialogDriver& d) { d.SetText(kPolynoms, 0, "10"); }, "F",
             0.03},
            {7230, kBackusGilbert,
             [](DialogDriver& d) {
                 d.SetText(kTradeoff, 0, "0.001");
                 d.SetCheck(kConstant, 0, true);
             },
             "Bg", 0.05},
            {7230, kBackusGilbert,
             [](DialogDriver& d) {
                 d.SetText(kTradeoff, 0, "0.001");
                 d.SetCheck(kConstant, 0, false);
             },
             "Shared", 0.05},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tag);
            ActivateFrame(pool->frame);
            // The tag passed here is what appears between the input's base name and ".abr", for
            // example "aF.abr" or "dShared.abr".
            ScriptSavingOptions(1, 1, 0, 1, c.tag);
            // The proposed Left and Centre are checked before any field is changed, so they show
            // the values the dialog computed from the pool's files.
            ScriptDialog(c.dialog, [&](DialogDriver& d) {
                EXPECT_EQ("0", d.GetText(kLeft, 0));
                EXPECT_EQ(std::to_string(R), d.GetText(kCentre, 0));
                Show(d, false, false, false);
                c.set(d);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(c.id));
            for (const char* name : {"a", "d"}) {
                double f0 = name[0] == 'd' ? 2.5 : 1.0;
                DoubleArray r = ReadArray(f + "/" + name + c.tag + ".abr");
                ASSERT_EQ(2 * R + 1, r.length) << name;
                EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, r.kind);
                for (int i = 0; i <= 2 * R; ++i) {
                    // Only |i - R| < 14 is checked, which means indices 7 to 33. Samples near the
                    // disc's edge, where the step in density is hardest to reconstruct, are left
                    // out.
                    if (std::abs(i - R) < 0.7 * R) {
                        // The tolerance scales with f0: for d it is 0.03 * 2.5 = 0.075 with
                        // f-interpolation and 0.125 with Backus-Gilbert.
                        EXPECT_NEAR(f0, r.items[i], c.tolerance * f0) << name << " at " << i;
                    }
                }
            }
        }

        // The cosine model functions of the Fourier method and the
        // convolution back-projection ring at the disc's edge: they get a
        // smooth object, the density 1 - r^2 / R^2,
        // whose projection is 4/3 (R^2 - y^2)^(3/2) / R^2.
        std::vector<double> v;
        // At y = 0, s = 400, so the value is 4/3 * 400 * 20 / 400 ≈ 26.67. At both ends s = 0 and
        // the value is 0.
        for (int i = 0; i <= 2 * R; ++i) {
            double y = i - R, s = double(R) * R - y * y;
            v.push_back(4.0 / 3.0 * s * std::sqrt(s) / (double(R) * R));
        }
        ASSERT_TRUE(WriteArrayFile(f + "/p.abl", ArrayOf(v, KIND_ABEL_INTEGRAL)));
        // The smooth file gets its own pool file, smooth.fpl, so the Fourier and convolution
        // commands act on p.abl alone.
        FilePoolWindow* smoothPool = ShownPool(f, {"p.abl"}, "smooth.fpl");
        ScriptSavingOptions(1, 1, 0, 1, "Four");
        ScriptDialog(kFourier, [&](DialogDriver& d) {
            Show(d, false, false, false);
            d.SetText(kMinOrder, 0, "1");
            d.SetText(kMaxOrder, 0, "10");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7220));
        // The smooth pool's frame is brought forward again so that the next command acts on it.
        ActivateFrame(smoothPool->frame);
        ScriptSavingOptions(1, 1, 0, 1, "Conv");
        // The projection dialog comes first and asks for 60 radial projections. Its OK leads to
        // the Convolution dialog scripted next.
        ScriptDialog(kProjections, [&](DialogDriver& d) {
            Show(d, false, false, false);
            d.SetText(kCount, 0, "60");
            d.PressButton(DIALOG_OK);
        });
        ScriptDialog("Convolution", [](DialogDriver& c) {
            // The 2D size is fixed at 2R + 1 = 41 and the field is disabled, so only the Hanning
            // parameter is set.
            EXPECT_EQ("41", c.GetText("Size of Reconstructed 2D-Data", 0));
            EXPECT_FALSE(c.IsEnabled("Size of Reconstructed 2D-Data"));
            c.SetText("Parameter for Hanning Window", 0, "1");
            c.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7400));
        // The discrete back-projection of 60 copies is a few per cent off.
        for (auto [name, tolerance] : {std::pair<const char*, double>{"pFour.abr", 0.04},
                                       std::pair<const char*, double>{"pConv.abr", 0.12}}) {
            DoubleArray smooth = ReadArray(f + "/" + name);
            ASSERT_EQ(2 * R + 1, smooth.length) << name;
            for (int i = 0; i <= 2 * R; ++i) {
                // u runs from -1 to 1 and the expected density 1 - u^2 is 0 at both ends. This
                // tolerance is absolute, unlike the relative one in the cases above.
                double u = (i - R) / double(R);
                EXPECT_NEAR(1 - u * u, smooth.items[i], tolerance) << name << " at " << i;
            }
        }

        // Without the relative error every file gets what the kernel gives
        // it alone, to the last bit.
        for (const char* name : {"a", "d"}) {
            DoubleArray in = ReadArray(f + "/" + name + ".abl");
            // The same kernel is called directly with left 0, centre R, tradeoff 0.001 and the
            // Constant flag false. EXPECT_EQ on doubles then demands the batch result match
            // exactly.
            DoubleArray alone(in.AbelBackusGilbert(0, R, 0.001, false, nullptr));
            DoubleArray shared = ReadArray(f + "/" + name + "Shared.abr");
            ASSERT_EQ(alone.length, shared.length);
            for (int i = 0; i < alone.length; ++i)
                EXPECT_EQ(alone.items[i], shared.items[i]) << name << " at " << i;
        }
    });
}

TEST_F(BatchAbel, TheResultPoolsOfOneRunShareOneNumberAndTheInversionPoolStepsIt)
{
    Run([&] {
        const std::string& f = workFolder;
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(WriteArrayFile(f + "/" + name + ".abl", DiscProjection(10, 1.0)));
        FilePoolWindow* pool = ShownPool(f, {"a.abl", "b.abl", "c.abl"});
        theFilePoolCounter = 4;
        size_t before = Pools().size();

        ScriptSavingOptions(1, 1, 0, 1, "Abel");
        ScriptDialog(kFInterpolation, [](DialogDriver& d) {
            d.SetText(kPolynoms, 0, "5");
            // With all three boxes ticked, one run makes four pools: integral, deviation, 2D data
            // and inversion, in that order.
            Show(d, true, true, true);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7210));
        std::vector<FilePoolWindow*> pools = Pools();
        ASSERT_EQ(before + 4, pools.size());
        const char* titles[] = {"Abel-Integral-fint4.fpl", "Abel-Deviation-fint4.fpl",
                                "Abel-2D-Data-fint4.fpl", "Abel-Inversion-fint4.fpl"};
        const char* files[] = {"aAbelIntegral.abl", "aAbelDeviation.abl", "aAbel2D-Data.bin",
                               "aAbel.abr"};
        const int kinds[] = {KIND_ABEL_INTEGRAL, KIND_ABEL_INTEGRAL, KIND_2D_DATA,
                             KIND_ABEL_RECONSTRUCTION};
        for (int k = 0; k < 4; ++k) {
            // Because Pools keeps creation order, the k-th pool made by the run sits at before +
            // k.
            FilePoolWindow* made = pools[before + size_t(k)];
            EXPECT_EQ(titles[k], BaseName(made->fileName.data));
            ASSERT_EQ(3, made->Count()) << titles[k];
            const poolFile& e = made->pool.entries.At(0);
            EXPECT_STREQ(files[k], e.name.data);
            // Masking with the kind tests only that kind's bits, so an entry's type may carry
            // other bits as well.
            EXPECT_EQ(kinds[k], e.type & kinds[k]) << titles[k];
        }
        // Entry 2 of the 2D pool is c's result. Files of 21 samples (R = 10) give a 21 × 21 field.
        EXPECT_EQ(21, pools[before + 2]->pool.entries.At(2).width);
        EXPECT_EQ(21, pools[before + 2]->pool.entries.At(2).height);
        EXPECT_EQ(5, theFilePoolCounter);

        // No box: the inversion pool alone, and the counter steps again.
        ActivateFrame(pool->frame);
        ScriptSavingOptions(1, 1, 0, 1, "Plain");
        ScriptDialog(kFInterpolation, [](DialogDriver& d) {
            Show(d, false, false, false);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7210));
        pools = Pools();
        ASSERT_EQ(before + 5, pools.size());
        // With only the inversion output there is one new pool, named with the counter's value 5,
        // and the counter then moves to 6.
        EXPECT_EQ("Abel-Inversion-fint5.fpl", BaseName(pools.back()->fileName.data));
        EXPECT_EQ(6, theFilePoolCounter);
    });
}

TEST_F(BatchAbel, AFileNotZeroAtTheLeftCoordinateIsReportedAndTheOthersAreInverted)
{
    Run([&] {
        const std::string& f = workFolder;
        DoubleArray half = DiscProjection(10, 1.0);
        // This file's first sample is 0.5 instead of 0, and the next one's is a NaN. Both should
        // be rejected while a and c go through.
        half.items[0] = 0.5;
        DoubleArray invalid = DiscProjection(10, 1.0);
        invalid.items[0] = std::nan("");
        ASSERT_TRUE(WriteArrayFile(f + "/a.abl", DiscProjection(10, 1.0)));
        ASSERT_TRUE(WriteArrayFile(f + "/half.abl", half));
        ASSERT_TRUE(WriteArrayFile(f + "/nan.abl", invalid));
        ASSERT_TRUE(WriteArrayFile(f + "/c.abl", DiscProjection(10, 2.0)));
        ShownPool(f, {"a.abl", "half.abl", "nan.abl", "c.abl"});
        // The snapshot is taken before the run so that Changed lists only the files the run wrote,
        // as a sorted list of names.
        auto before = Snapshot(f);

        ScriptSavingOptions(1, 1, 0, 1, "Inv");
        ScriptDialog(kFourier, [](DialogDriver& d) {
            d.SetText(kMinOrder, 0, "1");
            d.SetText(kMaxOrder, 0, "6");
            Show(d, true, false, false);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7220));
        // Only a and c produce files: each gets its reconstruction and, since Integral is ticked,
        // an Integral .abl.
        EXPECT_EQ((std::vector<std::string>{"aInv.abr", "aInvIntegral.abl", "cInv.abr",
                                            "cInvIntegral.abl"}),
                  Changed(before, Snapshot(f)));
        std::string protocol = ProtocolText();
        for (const char* name : {"half", "nan"}) {
            std::string in = f + "/" + name + ".abl";
            // The protocol must hold this text exactly, including the quoted full path, the
            // two-space indent and the line breaks, once for each rejected file.
            std::string line = "\nAbel Inversion - Fourier-Method: Working on File \"" + in +
                               "\"\n  Error! File \"" + in +
                               "\" cannot be Abel-Inverted.\n  Data are either Invalid or Left "
                               "Coordinate is not 0.";
            EXPECT_NE(std::string::npos, protocol.find(line)) << protocol;
        }
        EXPECT_NE(std::string::npos, protocol.find("  Best Order of Model Functions:  "))
            << protocol;
        // The newest pool lists just the two files that were inverted.
        EXPECT_EQ(2, NewestPool()->Count());
    });
}

TEST_F(BatchAbel, WhenTheKernelRefusesEveryTickedOutputReportsItself)
{
    Run([&] {
        const std::string& f = workFolder;
        // 20 samples: the dialog admits the centre 20, which no file has.
        std::vector<double> v(20, 0.0);
        // v[0] stays 0, so the Left check passes, and samples 1 to 19 are 1. Indices run 0 to 19,
        // so centre 20 lies past the last one.
        for (int i = 1; i < 20; ++i)
            v[size_t(i)] = 1;
        ASSERT_TRUE(WriteArrayFile(f + "/e.abl", ArrayOf(v, KIND_ABEL_INTEGRAL)));
        ShownPool(f, {"e.abl"});
        auto before = Snapshot(f);

        ScriptSavingOptions(1, 1, 0, 1, "Abel");
        ScriptDialog(kBackusGilbert, [](DialogDriver& d) {
            d.SetText(kTradeoff, 0, "0.01");
            d.SetText(kCentre, 0, "20");
            d.SetCheck(kConstant, 0, true);
            Show(d, true, true, true);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7230));
        // The kernel refuses the file, so nothing is written. Each ticked output, plus the
        // reconstruction, is instead named in the protocol as invalid.
        EXPECT_TRUE(Changed(before, Snapshot(f)).empty());
        std::string protocol = ProtocolText();
        for (const char* line : {"\n  Invalid 1D-Data \"/eAbel.abr\"",
                                 "\n  Invalid 2D-Data \"/eAbel2D-Data.bin\"",
                                 "\n  Invalid 1D-Data \"/eAbelIntegral.abl\"",
                                 "\n  Invalid 1D-Data \"/eAbelDeviation.abl\""}) {
            std::string text = line;
            // The folder is inserted after the first quote, so "\"/eAbel.abr\"" becomes "\"" + f +
            // "/eAbel.abr\"".
            text.insert(text.find('"') + 1, f);
            EXPECT_NE(std::string::npos, protocol.find(text)) << text << protocol;
        }
    });
}

TEST_F(BatchAbel, TheDialogsWorkOnTheShortestFile)
{
    Run([&] {
        const std::string& f = workFolder;
        // The short file keeps the first 151 of these 201 samples. The proposed centre 75 = (151 -
        // 1) / 2 and the polynom limit of 75 both come from the shortest file.
        DoubleArray longer = DiscProjection(100, 1.0);  // 201 samples
        std::vector<double> v(151, 0.0);
        for (int i = 0; i < 151; ++i)
            v[size_t(i)] = longer.items[i];
        ASSERT_TRUE(WriteArrayFile(f + "/long.abl", longer));
        ASSERT_TRUE(WriteArrayFile(f + "/short.abl", ArrayOf(v, KIND_ABEL_INTEGRAL)));
        ShownPool(f, {"long.abl", "short.abl"});
        auto before = Snapshot(f);

        ScriptSavingOptions(1, 1, 0, 1, "Abel");
        ScriptDialog(kFInterpolation, [](DialogDriver& d) {
            EXPECT_EQ("0", d.GetText(kLeft, 0));
            EXPECT_EQ("75", d.GetText(kCentre, 0));
            d.SetText(kPolynoms, 0, "76");
            // The error box is queued before OK is pressed, so it is ready to answer the box that
            // the out-of-range value raises.
            ScriptMessageBox(MSG_ERROR, nullptr, "Number of Cubic Polynoms must be <= 75",
                             ANSWER_OK);
            d.PressButton(DIALOG_OK);
            // The refused value leaves the dialog open. Cancel then ends the command without
            // writing any file.
            EXPECT_TRUE(d.IsOpen());
            d.PressButton(DIALOG_CANCEL);
        });
        ASSERT_TRUE(SendCommand(7210));
        EXPECT_TRUE(Changed(before, Snapshot(f)).empty());
    });
}

TEST_F(BatchAbel, RadialARTStartsEveryFileFromTheDialogsValuesAndOneStartField)
{
    Run([&] {
        const std::string& f = workFolder;
        const int R = 50;  // size 2 R + 1 = 101
        ASSERT_TRUE(WriteArrayFile(f + "/a.abl", DiscProjection(R, 1.0)));
        ASSERT_TRUE(WriteArrayFile(f + "/b.abl", DiscProjection(R, 1.0)));
        // The start field is 99 × 99, while the reconstruction size the dialog shows is 101, and
        // the program calls this precalculated file not valid.
        ASSERT_TRUE(WriteFieldFile(f + "/start.bin", FieldOf(99, 99, [](int, int) { return 0.0; })));
        FilePoolWindow* pool = ShownPool(f, {"a.abl", "b.abl"});
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;
        size_t pools = Pools().size();

        // The script queues the projection dialog, the ART dialog and the yes/no box in order.
        // Only the box's answer differs between the two runs.
        auto script = [&](int answer) {
            ScriptSavingOptions(1, 1, 0, 1, "Art");
            ScriptDialog(kProjections, [](DialogDriver& d) {
                d.SetText(kCount, 0, "4");
                Show(d, false, false, true);
                d.PressButton(DIALOG_OK);
            });
            ScriptDialog("Algebraic Reconstruction Technique", [&](DialogDriver& d) {
                EXPECT_EQ("101", d.GetText("Size of Reconstructed 2D-Data", 0));
                EXPECT_FALSE(d.IsEnabled("Size of Reconstructed 2D-Data"));
                d.SetText("Maximum Number of Iterations", 0, "3");
                d.SetCheck("Initialize with Precalculated Data", 0, true);
                // The start file's text field has an empty label, so it is addressed by "".
                d.SetText("", 0, (f + "/start.bin").c_str());
                d.PressButton(DIALOG_OK);
            });
            ScriptMessageBox(MSG_YESNO, "ART Input Error",
                             "The Precalculated File to Use is not Valid. Should the Calculation "
                             "Proceed Without a Precalculated File?",
                             answer);
        };
        // Answering No ends the run: no file is written, no pool is made and the counter stays
        // put.
        script(ANSWER_NO);
        ASSERT_TRUE(SendCommand(7500));
        EXPECT_TRUE(Changed(before, Snapshot(f)).empty());
        EXPECT_EQ(pools, Pools().size());
        EXPECT_EQ(counter, theFilePoolCounter);

        ActivateFrame(pool->frame);
        // Answering Yes goes on without the start file.
        script(ANSWER_YES);
        ASSERT_TRUE(SendCommand(7500));
        // Two equal inputs, each from the dialog's iterations and a zero
        // start field: equal outputs; the 2D output is the reconstruction
        // field, whose middle row is the reconstruction.
        EXPECT_EQ(FileText(f + "/aArt.abr"), FileText(f + "/bArt.abr"));
        DoubleArray a = ReadArray(f + "/aArt.abr");
        ASSERT_EQ(2 * R + 1, a.length);
        NewString name;
        name = StrDupReserve((f + "/aArt2D-Data.bin").c_str(), 0);
        char* n = name.data;
        DoubleField field(n, nullptr);
        ASSERT_EQ(2 * R + 1, field.width);
        for (int x = 0; x < field.width; ++x)
            EXPECT_EQ(a.items[x], field.rows[R][x]);
        std::vector<FilePoolWindow*> made = Pools();
        // The run makes two pools. The first of them is the 2D-data pool, named with the counter's
        // value from before the run.
        ASSERT_EQ(pools + 2, made.size());
        EXPECT_EQ("Abel-2D-Data-ART" + std::to_string(counter) + ".fpl",
                  BaseName(made[pools]->fileName.data));
        EXPECT_EQ(KIND_TOMO_RECONSTRUCTION, made[pools]->pool.entries.At(0).type & KIND_TOMO_RECONSTRUCTION);
    });
}

namespace {

// The picture windows (not pools) that are open, by file name.
std::vector<std::string> PictureWindows()
{
    // A frame counts as a picture window if it has a window that is not a FilePoolWindow. Frames
    // without a window are skipped.
    std::vector<std::string> names;
    for (ChildFrame* frame : ChildFrames())
        if (frame->window && !dynamic_cast<FilePoolWindow*>(frame->window))
            names.push_back(BaseName(frame->window->fileName.data));
    return names;
}

// This returns the first such frame, or nullptr when none is open.
ChildFrame* PictureFrame()
{
    for (ChildFrame* frame : ChildFrames())
        if (frame->window && !dynamic_cast<FilePoolWindow*>(frame->window))
            return frame;
    return nullptr;
}

}  // namespace

TEST_F(BatchAbel, IntegralDataAreCutAlongTheLinesChosenOnOneFileFromEveryFile)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteImageFile(f + "/a.img", Ramp(640, 480)));
        ASSERT_TRUE(WriteImageFile(f + "/b.img", Ramp(512, 512, 9)));
        FilePoolWindow* pool = ShownPool(f, {"a.img", "b.img"});
        auto before = Snapshot(f);
        int counter = theFilePoolCounter;

        ScriptSavingOptions(1, 1, 0, 1, "Abel");
        ScriptDialog("Select Line(s)", [&](DialogDriver& d) {
            // Entry 0 shown, disabled, for the choice.
            EXPECT_EQ(std::vector<std::string>{"a.img"}, PictureWindows());
            ChildFrame* shown = PictureFrame();
            ASSERT_NE(nullptr, shown);
            EXPECT_FALSE(shown->IsEnabled());
            // Five vertical lines 200 pixels long, centred every second
            // pixel from (251, 239) to (259, 239).
            SetAll(d, {{TEXT, "X1", 0, "251"}, {TEXT, "Y1", 0, "239"}, {TEXT, "X2", 0, "259"},
                       {TEXT, "Y2", 0, "239"}, {TEXT, "dx", 0, "0"}, {TEXT, "dy", 0, "-100"},
                       {TEXT, "Line Separation", 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(7100));
        // PumpUntil runs events until the picture window has closed. The EXPECT after it confirms
        // it did.
        PumpUntil([] { return PictureWindows().empty(); });
        EXPECT_TRUE(PictureWindows().empty());

        std::vector<std::string> expected;
        for (const char* name : {"a", "b"})
            for (int x = 251; x <= 259; x += 2) {
                char file[64];
                // The name is the base, the tag, then x and y as four digits each, for example
                // "aAbel0251-0239.abl". Two files times five lines gives ten names.
                snprintf(file, sizeof file, "%sAbel%04d-0239.abl", name, x);
                expected.push_back(file);
            }
        // Sorting puts the expected names in the same order as Changed's list.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Changed(before, Snapshot(f)));

        // The profile of b at x = 255 runs from row 139 to row 339: the
        // grey values (9 + 3 x + 5 y) mod 256 of that column.
        DoubleArray p = ReadArray(f + "/bAbel0255-0239.abl");
        ASSERT_EQ(201, p.length);
        EXPECT_EQ(KIND_ABEL_INTEGRAL, p.kind);
        for (int i = 0; i < p.length; ++i)
            EXPECT_EQ((9 + 3 * 255 + 5 * (139 + i)) & 255, p.items[i]) << i;

        FilePoolWindow* result = NewestPool();
        ASSERT_NE(pool, result);
        // The result pool is named with the counter's value from before the run, and the counter
        // then steps by one.
        EXPECT_EQ("Integral-Abel" + std::to_string(counter) + ".fpl", BaseName(result->fileName.data));
        EXPECT_EQ(10, result->Count());
        EXPECT_EQ(counter + 1, theFilePoolCounter);

        // "Abort Calculation" between the lines of one file: the window's
        // opening, the file's check and two lines go on, the third line
        // sees the press.
        auto once = Snapshot(f);
        ActivateFrame(pool->frame);
        ScriptSavingOptions(1, 1, 0, 1, "Cut");
        ScriptDialog("Select Line(s)", [&](DialogDriver& d) {
            SetAll(d, {{TEXT, "X1", 0, "251"}, {TEXT, "Y1", 0, "239"}, {TEXT, "X2", 0, "259"},
                       {TEXT, "Y2", 0, "239"}, {TEXT, "dx", 0, "0"}, {TEXT, "dy", 0, "-100"},
                       {TEXT, "Line Separation", 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        // The abort is pressed at the fourth check, so only a's first two lines (x = 251 and 253)
        // are written and listed.
        ScriptProgressAbort(4);
        ASSERT_TRUE(SendCommand(7100));
        EXPECT_EQ((std::vector<std::string>{"aCut0251-0239.abl", "aCut0253-0239.abl"}),
                  Changed(once, Snapshot(f)));
        EXPECT_EQ(2, NewestPool()->Count());
        // The protocol records the abort with a line beginning "Calculation Aborted (".
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCalculation Aborted ("));

        // Lines that cannot be written: while files remain, each box asks
        // whether to go on; the last file's only say what went wrong.
        ActivateFrame(pool->frame);
        ScriptSavingOptions(1, 1, 0, 1, "W");
        ScriptDialog("Select Line(s)", [&](DialogDriver& d) {
            SetAll(d, {{TEXT, "X1", 0, "251"}, {TEXT, "Y1", 0, "239"}, {TEXT, "X2", 0, "253"},
                       {TEXT, "Y2", 0, "239"}, {TEXT, "dx", 0, "0"}, {TEXT, "dy", 0, "-100"},
                       {TEXT, "Line Separation", 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        const std::string unwritable = "Cannot Write to Specified File: Open Error";
        for (const char* name : {"a", "b"})
            for (const char* x : {"0251", "0253"}) {
                std::string out = f + "/" + name + "W" + x + "-0239.abl";
                // While b remains, each of a's write errors asks whether to go on, answered Yes
                // here. Each of b's shows a plain error box, as the last file's.
                if (name[0] == 'a')
                    ScriptMessageBox(MSG_YESNO, out.c_str(),
                                     (unwritable + "\n\nGo on with the Remaining Files?\n"
                                                   "No Ends the Run: the Files Written so far Stay.")
                                         .c_str(),
                                     ANSWER_YES);
                else
                    ScriptMessageBox(MSG_ERROR, out.c_str(), unwritable.c_str(), ANSWER_OK);
            }
        // Temporary-file writes fail only while this is set, and it is cleared right after the
        // command. All four line files then hit the open error.
        SetTemporaryFileFailure(true);
        ASSERT_TRUE(SendCommand(7100));
        SetTemporaryFileFailure(false);
        // No scripted box may be left over: each error box queued above must have been shown and
        // answered.
        EXPECT_EQ(0u, PendingScriptedBoxes());
    });
}

TEST_F(BatchAbel, IntegralDataShowEachOutputOnTheStatusLineWhileItIsCut)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteImageFile(f + "/a.img", Ramp(64, 48)));
        ASSERT_TRUE(WriteImageFile(f + "/b.img", Ramp(64, 48, 9)));
        ShownPool(f, {"a.img", "b.img"});

        ScriptSavingOptions(1, 1, 0, 1, "Abel");
        ScriptDialog("Select Line(s)", [&](DialogDriver& d) {
            SetAll(d, {{TEXT, "X1", 0, "30"}, {TEXT, "Y1", 0, "24"}, {TEXT, "X2", 0, "32"},
                       {TEXT, "Y2", 0, "24"}, {TEXT, "dx", 0, "0"}, {TEXT, "dy", 0, "-10"},
                       {TEXT, "Line Separation", 0, "1"}});
            d.PressButton(DIALOG_OK);
        });
        // Field 0 of the status line at every look at "Abort Calculation".
        std::vector<std::string> shown;
        // The callback runs at every check of the abort button and stores field 0 of the status
        // line whenever it differs from the last value stored.
        WatchProgress([&shown] {
            std::string now(theMainWindow->frame->GetStatusBar()->GetStatusText(0).utf8_str());
            if (shown.empty() || shown.back() != now)
                shown.push_back(now);
        });
        ASSERT_TRUE(SendCommand(7100));
        WatchProgress({});
        std::vector<std::string> outputs;
        // Only texts ending in ".abl" are kept, which are the output paths. Other status texts are
        // dropped.
        for (const std::string& text : shown)
            if (text.size() > 4 && text.substr(text.size() - 4) == ".abl")
                outputs.push_back(text);
        // The outputs appear in processing order: file a before b, and x = 30 before 32 within
        // each file.
        EXPECT_EQ((std::vector<std::string>{f + "/aAbel0030-0024.abl", f + "/aAbel0032-0024.abl",
                                            f + "/bAbel0030-0024.abl", f + "/bAbel0032-0024.abl"}),
                  outputs);
    });
}

TEST_F(BatchAbel, TheLinesAreChosenOnTheFirstMarkedEntryAndCancelWritesNothing)
{
    Run([&] {
        const std::string& f = workFolder;
        const char* names[] = {"a.img", "b.img", "c.img", "d.img"};
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(WriteImageFile(f + "/" + names[i], Ramp(16 + i, 12)));
        FilePoolWindow* pool = ShownPool(f, {"a.img", "b.img", "c.img", "d.img"});
        // Entries 3 and 1 are both marked. Entry 1 (b) is still the one used for choosing lines,
        // though 3 was marked first.
        pool->panel->listBox->SetSelection(3);
        pool->panel->listBox->SetSelection(1);
        auto before = Snapshot(f);
        size_t pools = Pools().size();

        ScriptSavingOptions(1, 1, 0, 1, "Abel");
        ScriptDialog("Select Line(s)", [&](DialogDriver& d) {
            EXPECT_EQ(std::vector<std::string>{"b.img"}, PictureWindows());
            // Cancelling the line choice must close b's picture, write nothing, make no pool and
            // re-enable the pool's frame.
            d.PressButton(DIALOG_CANCEL);
        });
        ASSERT_TRUE(SendCommand(7100));
        PumpUntil([] { return PictureWindows().empty(); });
        EXPECT_TRUE(PictureWindows().empty());
        EXPECT_TRUE(Changed(before, Snapshot(f)).empty());
        EXPECT_EQ(pools, Pools().size());
        EXPECT_TRUE(pool->frame->IsEnabled());
    });
}
