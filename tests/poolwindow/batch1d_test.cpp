// The 1D-data commands over a file pool, sent through their menu items:
// the numbers written for each file, the boundaries taken from the
// shortest file, rescaling, subtraction of a chosen file, the mean and
// standard deviation over the files, and the multiline graph of them.
#include "batchtesting.h"

#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "filepool/batch.h"
#include "oned/datawindow.h"
#include "oned/multiline.h"
#include "oned/projection.h"

#include <cfloat>
#include <cmath>

#include <unistd.h>

using namespace batchtest;

namespace {

// Labels by which DialogDriver finds the fields of the coordinate dialog; the trailing spaces are
// part of the text that is looked up, so they must stay as written.
const char kCoordinates[] = "Left Coordinate  ";
const char kCentre[] = "Center Coordinate";
const char kRight[] = "Right Coordinate ";

// The pool's result of the last run, or null when none was made.
FilePoolWindow* ResultOf(FilePoolWindow* source)
{
    // Returns whichever pool is newest unless it is the source itself. It can only tell a new
    // result pool apart when the source, or a pool made earlier, was the newest before the command
    // ran.
    FilePoolWindow* newest = NewestPool();
    return newest == source ? nullptr : newest;
}

// Scripts the next dialog the command opens. When expectedRight is given it checks the proposed
// right coordinate, then types each (label, text) pair and presses OK. The pairs are captured by
// value because the lambda runs later, inside SendCommand.
void Coordinates(std::vector<std::pair<const char*, const char*>> fields, const char* expectedRight = nullptr)
{
    ScriptDialog(nullptr, [=](DialogDriver& d) {
        if (expectedRight) {
            EXPECT_EQ(expectedRight, d.GetText(kRight, 0));
        }
        for (const auto& [label, text] : fields)
            d.SetText(label, 0, text);
        d.PressButton(DIALOG_OK);
    });
}

// Walks the child frames from the last to the first and returns the first window that casts to
// Window, so the most recently added frame of that kind wins; null when there is none. This
// reaches result windows that a command opens without a pool.
template <class Window>
Window* Newest()
{
    for (auto it = ChildFrames().rbegin(); it != ChildFrames().rend(); ++it)
        if (auto* w = dynamic_cast<Window*>((*it)->window))
            return w;
    return nullptr;
}

}  // namespace

class Batch1D : public GuiTest {};

// Pool of p = {0, 1, 5} and q = {2, -1, 3}. Each case writes pT and qT again from the unchanged
// originals, so every expectation is computed from p and q, not from the case before.
TEST_F(Batch1D, EachFileIsChangedByTheCommandsKnownAnswer)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteArrayFile(f + "/p.pjn", ArrayOf({0, 1, 5})));
        ASSERT_TRUE(WriteArrayFile(f + "/q.pjn", ArrayOf({2, -1, 3})));
        FilePoolWindow* pool = ShownPool(f, {"p.pjn", "q.pjn"});
        // Each case has the command id to send, the prompt answer to script before it when there
        // is one, and the expected contents of pT and qT. Worked: p's maximum is 5 and q's is 3,
        // so adding each file's maximum gives {5, 6, 10} and {5, 2, 6}. The midpoint of q's range
        // -1..3 is 1, giving {1, -2, 2}. Mirroring reverses the order of the samples.
        const struct {
            const char* what;
            int id;
            std::function<void()> answer;
            std::vector<double> p, q;
        } cases[] = {
            {"add 2.5", 2310, [] { AnswerPrompt("2.5", "0"); }, {2.5, 3.5, 7.5}, {4.5, 1.5, 5.5}},
            {"add each file's maximum", 2310, [] { AnswerPrompt("MAX", "2.5"); }, {5, 6, 10}, {5, 2, 6}},
            {"the answer is proposed again", 2310, [] { AnswerPrompt("0", "MAX"); }, {0, 1, 5}, {2, -1, 3}},
            {"multiply", 2320, [] { AnswerPrompt("-2", "1"); }, {-0.0, -2, -10}, {-4, 2, -6}},
            {"shift the midpoint of the range", 2343, {}, {-2.5, -1.5, 2.5}, {1, -2, 2}},
            {"shift the minimum", 2341, {}, {0, 1, 5}, {3, 0, 4}},
            {"shift the maximum", 2342, {}, {-5, -4, 0}, {-1, -4, 0}},
            {"mirror", 2350, {}, {5, 1, 0}, {3, -1, 2}},
        };
        // AnswerPrompt's second argument is the text typed in the case before (first 0, then 2.5,
        // then MAX), so the third case checks that the last answer is proposed again; adding 0
        // leaves both files as they were. In the multiply case 0 * -2 is -0.0, which compares
        // equal to 0.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The command goes to the active frame, so the source pool is activated again after
            // each case has made its own result pool.
            ActivateFrame(pool->frame);
            // The last argument is the tag appended to output names: p.pjn is written as pT.pjn.
            ScriptSavingOptions(1, 0, 0, 1, "T");
            if (c.answer)
                c.answer();
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(c.p, ArrayValues(f + "/pT.pjn"));
            EXPECT_EQ(c.q, ArrayValues(f + "/qT.pjn"));
            // Every case must make a new pool listing both written files.
            FilePoolWindow* result = ResultOf(pool);
            ASSERT_NE(nullptr, result);
            EXPECT_EQ(2, result->Count());
            // A 1D entry records its sample count as its width and 0 as its height.
            EXPECT_EQ(3, result->pool.entries.At(0).width);
            EXPECT_EQ(0, result->pool.entries.At(0).height);
        }
        {
            SCOPED_TRACE("invalid samples substituted by fixed values or by the spline");
            // The NaN at index 2 is the only invalid sample; its neighbours lie on the line y = x.
            ASSERT_TRUE(WriteArrayFile(f + "/n.pjn", ArrayOf({0, 1, NAN, 3, 4})));
            FilePoolWindow* gaps = ShownPool(f, {"n.pjn"}, "gaps.fpl");
            // Mode 1 substitutes the fixed value 7 and writes with tag Fixed; mode 0 uses the
            // spline and writes with tag Spline. The saving options and the dialog are scripted
            // before each command, because the command opens them.
            for (int mode : {1, 0}) {
                ScriptSavingOptions(1, 0, 0, 1, mode ? "Fixed" : "Spline");
                ScriptDialog("Substitute Invalid Values", [mode](DialogDriver& d) {
                    d.SetRadio("Substitution Mode", 0, mode);
                    if (mode)
                        d.SetText("Substitution for  \"Not a Number\"", 0, "7");
                    d.PressButton(DIALOG_OK);
                });
                ActivateFrame(gaps->frame);
                ASSERT_TRUE(SendCommand(2330));
            }
            EXPECT_EQ((std::vector<double>{0, 1, 7, 3, 4}), ArrayValues(f + "/nFixed.pjn"));
            std::vector<double> spline = ArrayValues(f + "/nSpline.pjn");
            ASSERT_EQ(5u, spline.size());
            // The samples lie on a line: the spline through the others fills 2.
            EXPECT_NEAR(2.0, spline[2], 1e-9);
        }
        {
            SCOPED_TRACE("a constant that is no valid number writes nothing");
            ActivateFrame(pool->frame);
            ScriptSavingOptions(1, 0, 0, 1, "N");
            // The prompt takes "nan" as a number, but it is no valid factor. The run then makes no
            // pool, logs pN.pjn as invalid and leaves no such file.
            AnswerPrompt("nan");
            FilePoolWindow* before = NewestPool();
            // The mark limits the protocol search to the text written by this command.
            size_t mark = ProtocolText().size();
            ASSERT_TRUE(SendCommand(2320));
            EXPECT_EQ(before, NewestPool());
            EXPECT_NE(std::string::npos,
                      ProtocolText().substr(mark).find("\n  Invalid 1D-Data \"" + f + "/pN.pjn\""));
            // access returns nonzero when the file does not exist.
            EXPECT_NE(0, access((f + "/pN.pjn").c_str(), F_OK));
        }
    });
}

// The Abel integral {0, 1, 4, 9, 16} is x squared; its derivative is written as {0, 2, 4, 6, 8},
// which is 2x at each index, and the file keeps its kind.
TEST_F(Batch1D, DifferentiateAndTheFittedTiltKeepKindAndLogTheFit)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteArrayFile(f + "/i.abl", ArrayOf({0, 1, 4, 9, 16}, KIND_ABEL_INTEGRAL)));
        FilePoolWindow* pool = ShownPool(f, {"i.abl"});
        ScriptSavingOptions(1, 0, 0, 1, "D");
        pool->frame->OnMenuCommand(2361);  // no menu item: neither enabled nor disabled
        int kind = 0;
        // Through its second argument, ArrayValues also reports the kind stored in the file.
        EXPECT_EQ((std::vector<double>{0, 2, 4, 6, 8}), ArrayValues(f + "/iD.abl", &kind));
        EXPECT_EQ(KIND_ABEL_INTEGRAL, kind);

        // A line with a bump inside left..right: the fit outside restores
        // the bump, the ends are 0, and each file logs its fit line.
        std::vector<double> line, bump;
        for (int x = 0; x < 30; ++x) {
            double b = (x > 12 && x < 17) ? 1.0 : 0.0;
            line.push_back(3 + 0.5 * x + b);
            bump.push_back(b);
        }
        ASSERT_TRUE(WriteArrayFile(f + "/l.pjn", ArrayOf(line)));
        ASSERT_TRUE(WriteArrayFile(f + "/m.pjn", ArrayOf(line)));
        // The two files are identical, so each must still be fitted and logged on its own.
        FilePoolWindow* lines = ShownPool(f, {"l.pjn", "m.pjn"}, "lines.fpl");
        ScriptSavingOptions(1, 0, 0, 1, "F");
        // Left 10 and right 19. The right coordinate is first proposed as 29, the last index of
        // the 30 samples.
        Coordinates({{kCoordinates, "10"}, {kRight, "19"}}, "29");
        size_t mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(2363));
        for (const char* stem : {"l", "m"}) {
            std::vector<double> got = ArrayValues(f + "/" + stem + "F.pjn");
            ASSERT_EQ(30u, got.size());
            // Indices 1..28 are compared with the bump within 1e-12; the two end samples are
            // checked separately and must be exactly 0.
            for (int x = 1; x < 29; ++x)
                EXPECT_NEAR(bump[size_t(x)], got[size_t(x)], 1e-12) << x;
            EXPECT_EQ(0.0, got[0]);
            EXPECT_EQ(0.0, got[29]);
            // The logged intercept a is 3, the constant term of the line, followed by its error
            // after "+-".
            std::string working = "\nRemove Fitted Linear Tilt: Working on File \"" + f + "/" + stem +
                                  ".pjn\"Fitted Line y = a + bx: a = 3 +- ";
            EXPECT_NE(std::string::npos, ProtocolText().substr(mark).find(working)) << stem;
        }
        (void)pool;
        (void)lines;
    });
}

// a holds 0..99 (100 samples) and b holds 0, 2, ..., 158 (80 samples); b is the shortest file.
TEST_F(Batch1D, BoundariesComeFromTheShortestFileAndRescaleCountsSamples)
{
    Run([&] {
        const std::string& f = workFolder;
        std::vector<double> ramp100, ramp80;
        for (int i = 0; i < 100; ++i)
            ramp100.push_back(i);
        for (int i = 0; i < 80; ++i)
            ramp80.push_back(2 * i);
        ASSERT_TRUE(WriteArrayFile(f + "/a.pjn", ArrayOf(ramp100)));
        ASSERT_TRUE(WriteArrayFile(f + "/b.pjn", ArrayOf(ramp80)));
        FilePoolWindow* pool = ShownPool(f, {"a.pjn", "b.pjn"});

        // Clip offers the shortest file's last index and cuts both files.
        ScriptSavingOptions(1, 0, 0, 1, "C");
        // Left 5 with the proposed right 79, which is b's last index. Indices 5..79 leave 75
        // samples, so a[0] = 5, a[74] = 79 and b[74] = 2 * 79 = 158.
        Coordinates({{kCoordinates, "5"}}, "79");
        ASSERT_TRUE(SendCommand(2364));
        std::vector<double> a = ArrayValues(f + "/aC.pjn"), b = ArrayValues(f + "/bC.pjn");
        ASSERT_EQ(75u, a.size());
        ASSERT_EQ(75u, b.size());
        EXPECT_EQ(5, a[0]);
        EXPECT_EQ(79, a[74]);
        EXPECT_EQ(158, b[74]);

        // Left side only about 39: 79 samples, mirrored about the centre.
        ActivateFrame(pool->frame);
        ScriptSavingOptions(1, 0, 0, 1, "L");
        // Left 0 and centre 39. Samples 0..39 mirrored give 2 * 39 + 1 = 79 samples, symmetric so
        // a[0] equals a[78], with the centre value 39 at index 39.
        Coordinates({{kCoordinates, "0"}, {kCentre, "39"}});
        ASSERT_TRUE(SendCommand(2371));
        a = ArrayValues(f + "/aL.pjn");
        ASSERT_EQ(79u, a.size());
        EXPECT_EQ(a[0], a[78]);
        EXPECT_EQ(39, a[39]);
        EXPECT_EQ(79u, ArrayValues(f + "/bL.pjn").size());

        // Cancel in the coordinates ends quietly.
        ActivateFrame(pool->frame);
        // Cancelling must leave the newest pool unchanged: no result pool appears.
        FilePoolWindow* newest = NewestPool();
        ScriptSavingOptions(1, 0, 0, 1, "X");
        ScriptDialog(nullptr, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(2360));
        EXPECT_EQ(newest, NewestPool());

        // Rescale by a factor per file: 7 samples at 1.5 give 11, 5 at 0.5
        // give 3; 1 and 3 samples at 0.4 give no array of 2 or more.
        const struct {
            const char* what;
            std::vector<int> lengths;
            const char* method;
            const char* value;
            std::vector<int> expected;  // 0: invalid
        } cases[] = {
            {"factor 1.5 and 0.5", {7, 5}, "0", "1.5", {11, 8}},
            {"factor 0.5", {5}, "0", "0.5", {3}},
            {"factor 0.4", {1, 3, 5}, "0", "0.4", {0, 0, 2}},
            {"total width 9", {7, 5}, "1", "9", {9, 9}},
            {"total width 0.5", {7, 5}, "1", "0.5", {0, 0}},
            {"total width max", {7, 5}, "1", "max", {0, 0}},
            {"total width inf", {7, 5}, "1", "inf", {0, 0}},
        };
        // The run number makes every case's file names unique, so a file left by an earlier case
        // cannot satisfy a later check.
        int run = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<std::string> names;
            for (size_t i = 0; i < c.lengths.size(); ++i) {
                std::vector<double> values;
                for (int k = 0; k < c.lengths[i]; ++k)
                    values.push_back(k);
                names.push_back("r" + std::to_string(run) + "_" + std::to_string(i) + ".pjn");
                ASSERT_TRUE(WriteArrayFile(f + "/" + names.back(), ArrayOf(values)));
            }
            FilePoolWindow* scaled = ShownPool(f, names, "scale" + std::to_string(run) + ".fpl");
            ScriptSavingOptions(1, 0, 0, 1, "S");
            // The scaling value's field has an empty label, so it is addressed by "".
            ScriptDialog("Scaling Value", [&](DialogDriver& d) {
                d.SetRadio("Scaling Method", 0, atoi(c.method));
                d.SetText("", 0, c.value);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(2365));
            bool any = false;
            for (size_t i = 0; i < names.size(); ++i) {
                // Strips ".pjn" and appends the tag S: r0_0.pjn becomes r0_0S.pjn.
                std::string out = f + "/" + names[i].substr(0, names[i].size() - 4) + "S.pjn";
                if (c.expected[i] == 0) {
                    EXPECT_NE(0, access(out.c_str(), F_OK)) << out;
                } else {
                    EXPECT_EQ(size_t(c.expected[i]), ArrayValues(out).size()) << out;
                    any = true;
                }
            }
            // A result pool must exist exactly when at least one file was written; ResultOf is
            // asked against this case's own pool.
            EXPECT_EQ(any, ResultOf(scaled) != nullptr);
            ++run;
        }
    });
}

TEST_F(Batch1D, MeanValueAndItsSpreadOpenInWindowsOfTheirKinds)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteArrayFile(f + "/m1.pjn", ArrayOf({1, 1, 10})));
        ASSERT_TRUE(WriteArrayFile(f + "/m2.pjn", ArrayOf({2, 2, 10})));
        ASSERT_TRUE(WriteArrayFile(f + "/m6.pjn", ArrayOf({6, 6, 10})));
        FilePoolWindow* pool = ShownPool(f, {"m1.pjn", "m2.pjn", "m6.pjn"});
        // The pool counter must not change: Mean Value opens windows and makes no pool.
        int counter = theFilePoolCounter;
        // Counts the toolkit's warnings while it lives, that is, during the command below.
        ToolkitLogCount log;
        ASSERT_TRUE(SendCommand(2395));
        // The result windows' tabs are drawn once the toolkit has measured
        // them: no warning of sizes never given.
        EXPECT_EQ(0, log.Warnings()) << log.Messages();
        // ProjectionWindow converts to DataWindow, so Newest<DataWindow> finds the mean window too
        // if its frame is the later one; the check that the two pointers differ makes sure two
        // separate windows were found.
        auto* sigma = Newest<DataWindow>();
        auto* mean = Newest<ProjectionWindow>();
        ASSERT_NE(nullptr, mean);
        ASSERT_NE(nullptr, sigma);
        ASSERT_NE(static_cast<DataWindow*>(mean), sigma);
        EXPECT_EQ(f + "/m1-Mean.bin", mean->fileName.data);
        EXPECT_EQ(f + "/m1-Sigma.bin", sigma->fileName.data);
        EXPECT_EQ(KIND_PROJECTION, mean->data.kind);
        EXPECT_EQ(KIND_1D_DATA, sigma->data.kind);
        ASSERT_EQ(3, mean->data.length);
        // At index 0 the mean is (1 + 2 + 6) / 3 = 3. At index 1 the squared deviations 4, 1 and 9
        // sum to 14, and dividing by n - 1 = 2 gives the variance 7.
        EXPECT_DOUBLE_EQ(3, mean->data.items[0]);
        EXPECT_DOUBLE_EQ(std::sqrt(7.0), sigma->data.items[1]);
        // Identical values: no spread at all.
        EXPECT_EQ(10, mean->data.items[2]);
        EXPECT_EQ(0.0, sigma->data.items[2]);
        EXPECT_EQ(counter, theFilePoolCounter);

        // Files far from zero with a small spread; one readable file has an
        // infinite spread; an abort shows nothing.
        ASSERT_TRUE(WriteArrayFile(f + "/b1.pjn", ArrayOf({1e8 + 0.1, 1e8 + 0.1})));
        ASSERT_TRUE(WriteArrayFile(f + "/b2.pjn", ArrayOf({1e8 + 0.1, 1e8 + 0.1})));
        // b1 is listed twice, so three equal values far from zero.
        ShownPool(f, {"b1.pjn", "b2.pjn", "b1.pjn"}, "big.fpl");
        ASSERT_TRUE(SendCommand(2395));
        sigma = Newest<DataWindow>();
        ASSERT_EQ(2, sigma->data.length);
        // The spread must be exactly 0, not merely near it, and the mean must keep 1e8 + 0.1
        // exactly.
        EXPECT_EQ(0.0, sigma->data.items[0]);
        EXPECT_EQ(1e8 + 0.1, Newest<ProjectionWindow>()->data.items[1]);

        // bad.pjn holds text that is no array at all.
        ASSERT_TRUE(WriteWith(f + "/bad.pjn", [](FILE* file) { return fputs("garbage", file) >= 0; }));
        ASSERT_TRUE(WriteArrayFile(f + "/n1.pjn", ArrayOf({5, 5, 5})));
        FilePoolWindow* one = ShownPool(f, {"m1.pjn", "n1.pjn", "bad.pjn"}, "one.fpl");
        // The second file is no longer of the pool's length.
        ASSERT_TRUE(WriteArrayFile(f + "/n1.pjn", ArrayOf({1, 2, 3, 4})));
        ASSERT_TRUE(SendCommand(2395));
        sigma = Newest<DataWindow>();
        // Only m1 is used: the mean at index 0 is its value 1, and the spread of a single file is
        // +infinity.
        EXPECT_EQ(thePlusInfinity, sigma->data.items[0]);
        EXPECT_EQ(1, Newest<ProjectionWindow>()->data.items[0]);

        size_t windows = ChildFrames().size();
        ActivateFrame(pool->frame);
        // Scripts an abort of the progress. The protocol must report the abort, and the number of
        // child frames must stay the same.
        ScriptProgressAbort(2);
        size_t mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(2395));
        EXPECT_NE(std::string::npos, ProtocolText().substr(mark).find("\nCalculation Aborted ("));
        EXPECT_EQ(windows, ChildFrames().size());
        (void)one;
    });
}

TEST_F(Batch1D, SubtractionChecksItsOperandAndMultilineTakesTheFirstTwelve)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteArrayFile(f + "/s1.pjn", ArrayOf({1, 2, 3})));
        ASSERT_TRUE(WriteArrayFile(f + "/s2.pjn", ArrayOf({4, 5, 6})));
        ASSERT_TRUE(WriteArrayFile(f + "/long.pjn", ArrayOf({1, 2, 3, 4})));
        ASSERT_TRUE(WriteArrayFile(f + "/op.pjn", ArrayOf({1, 1, 1})));
        MainMenuBar* bar = theMainWindow->menuBar;

        // A pool of two lengths is refused, and the mark is cleared first.
        FilePoolWindow* mixed = ShownPool(f, {"s1.pjn", "long.pjn"}, "mixed.fpl");
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Subtract",
                         "Selected Operation cannot be Applied to all Files in Filepool.\n"
                         "The 1st Invalid File is  \"long.pjn\".\n"
                         "The 1D-Data Files do not have all the Same Size",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_EDIT_1D_SUBTRACT));
        EXPECT_FALSE(bar->IsChecked(M_EDIT_1D_SUBTRACT));
        wxArrayInt marks;
        mixed->panel->listBox->GetSelections(marks);
        ASSERT_EQ(1u, marks.size());
        EXPECT_EQ(1, marks[0]);

        FilePoolWindow* pool = ShownPool(f, {"s1.pjn", "s2.pjn"});
        // The operand long.pjn has 4 samples against the pool's 3, so it is refused after it is
        // chosen and no pool is made.
        ScriptFileDialog((f + "/long.pjn").c_str());
        ScriptMessageBox(MSG_ERROR, "Filepool Error: Subtract 1D-Data",
                         "The 1D-Data to Subtract is not Valid or does not have the Same Length", ANSWER_OK);
        ASSERT_TRUE(SendCommand(M_EDIT_1D_SUBTRACT));
        EXPECT_EQ(pool, NewestPool());

        ActivateFrame(pool->frame);
        // op.pjn is all ones, so each value drops by 1.
        ScriptFileDialog((f + "/op.pjn").c_str());
        ScriptSavingOptions(1, 0, 0, 1, "Sub");
        ASSERT_TRUE(SendCommand(M_EDIT_1D_SUBTRACT));
        EXPECT_EQ((std::vector<double>{0, 1, 2}), ArrayValues(f + "/s1Sub.pjn"));
        EXPECT_EQ((std::vector<double>{3, 4, 5}), ArrayValues(f + "/s2Sub.pjn"));
        EXPECT_NE(nullptr, ResultOf(pool));

        // Fifteen files: the first twelve become curves, an unreadable one
        // among them is left out.
        std::vector<std::string> names;
        // File c_i holds {i, 1, 2}: fifteen files, three more than the graph takes.
        for (int i = 0; i < 15; ++i) {
            names.push_back("c" + std::to_string(i) + ".pjn");
            ASSERT_TRUE(WriteArrayFile(f + "/" + names.back(), ArrayOf({double(i), 1, 2})));
        }
        FilePoolWindow* curves = ShownPool(f, names, "curves.fpl");
        ASSERT_TRUE(SendCommand(10212));
        auto* graph = Newest<MultiLineWindow>();
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(12, graph->curves.Count());

        // c3 is rewritten with text that no longer reads as an array.
        ASSERT_TRUE(WriteWith(f + "/c3.pjn", [](FILE* file) { return fputs("pj 1000000\n", file) >= 0; }));
        ActivateFrame(curves->frame);
        ASSERT_TRUE(SendCommand(10212));
        auto* second = Newest<MultiLineWindow>();
        ASSERT_NE(graph, second);
        // A new graph window with 11 curves: c3 is dropped and the thirteenth file does not take
        // its place.
        EXPECT_EQ(11, second->curves.Count());
    });
}
