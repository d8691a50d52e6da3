// The 1D-data commands over a file pool, sent through their menu items:
// the numbers written for each file, the boundaries taken from the
// shortest file, rescaling, subtraction of a chosen file, the mean and
// standard deviation over the files, and the multiline graph of them.
#include "batchtesting.h"

#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "filepool/batch.h"
#include "oned/datawindow.h"
#include "oned/multiline.h"
#include "oned/projection.h"

#include <cfloat>
#include <cmath>

#include <unistd.h>

using namespace batchtest;

namespace {

const char kCoordinates[] = "Left Coordinate  ";
const char kCentre[] = "Center Coordinate";
const char kRight[] = "Right Coordinate ";

std::string Name(const std::string& stem, const char* tag)
{
    return stem + tag + ".pjn";
}

// The pool's result of the last run, or null when none was made.
FilePoolWindow* ResultOf(FilePoolWindow* source)
{
    FilePoolWindow* newest = NewestPool();
    return newest == source ? nullptr : newest;
}

void Coordinates(std::vector<std::pair<const char*, const char*>> fields, const char* expectedRight = nullptr)
{
    ScriptDialog(nullptr, [=](DialogDriver& d) {
        if (expectedRight)
            EXPECT_EQ(expectedRight, d.GetText(kRight, 0));
        for (const auto& [label, text] : fields)
            d.SetText(label, 0, text);
        d.PressButton(DIALOG_OK);
    });
}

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

TEST_F(Batch1D, EachFileIsChangedByTheCommandsKnownAnswer)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteArrayFile(f + "/p.pjn", ArrayOf({0, 1, 5})));
        ASSERT_TRUE(WriteArrayFile(f + "/q.pjn", ArrayOf({2, -1, 3})));
        FilePoolWindow* pool = ShownPool(f, {"p.pjn", "q.pjn"});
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
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ActivateFrame(pool->frame);
            ScriptSavingOptions(1, 0, 0, 1, "T");
            if (c.answer)
                c.answer();
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(c.p, ArrayValues(f + "/pT.pjn"));
            EXPECT_EQ(c.q, ArrayValues(f + "/qT.pjn"));
            FilePoolWindow* result = ResultOf(pool);
            ASSERT_NE(nullptr, result);
            EXPECT_EQ(2, result->Count());
            EXPECT_EQ(3, result->pool.entries.At(0).width);
            EXPECT_EQ(0, result->pool.entries.At(0).height);
        }
        {
            SCOPED_TRACE("a constant that is no valid number writes nothing");
            ActivateFrame(pool->frame);
            ScriptSavingOptions(1, 0, 0, 1, "N");
            AnswerPrompt("nan");
            FilePoolWindow* before = NewestPool();
            size_t mark = ProtocolText().size();
            ASSERT_TRUE(SendCommand(2320));
            EXPECT_EQ(before, NewestPool());
            EXPECT_NE(std::string::npos,
                      ProtocolText().substr(mark).find("\n  Invalid 1D-Data \"" + f + "/pN.pjn\""));
            EXPECT_NE(0, access((f + "/pN.pjn").c_str(), F_OK));
        }
    });
}

TEST_F(Batch1D, DifferentiateAndTheFittedTiltKeepKindAndLogTheFit)
{
    Run([&] {
        const std::string& f = workFolder;
        ASSERT_TRUE(WriteArrayFile(f + "/i.abl", ArrayOf({0, 1, 4, 9, 16}, KIND_ABEL_INTEGRAL)));
        FilePoolWindow* pool = ShownPool(f, {"i.abl"});
        ScriptSavingOptions(1, 0, 0, 1, "D");
        pool->frame->OnMenuCommand(2361);  // no menu item: neither enabled nor disabled
        int kind = 0;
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
        FilePoolWindow* lines = ShownPool(f, {"l.pjn", "m.pjn"}, "lines.fpl");
        ScriptSavingOptions(1, 0, 0, 1, "F");
        Coordinates({{kCoordinates, "10"}, {kRight, "19"}}, "29");
        size_t mark = ProtocolText().size();
        ASSERT_TRUE(SendCommand(2363));
        for (const char* stem : {"l", "m"}) {
            std::vector<double> got = ArrayValues(f + "/" + stem + "F.pjn");
            ASSERT_EQ(30u, got.size());
            for (int x = 1; x < 29; ++x)
                EXPECT_NEAR(bump[size_t(x)], got[size_t(x)], 1e-12) << x;
            EXPECT_EQ(0.0, got[0]);
            EXPECT_EQ(0.0, got[29]);
            std::string working = "\nRemove Fitted Linear Tilt: Working on File \"" + f + "/" + stem +
                                  ".pjn\"Fitted Line y = a + bx: a = 3 +- ";
            EXPECT_NE(std::string::npos, ProtocolText().substr(mark).find(working)) << stem;
        }
        (void)pool;
        (void)lines;
    });
}
