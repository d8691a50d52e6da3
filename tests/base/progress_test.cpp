#include "base/progress.h"
#include "base/seams.h"
#include "tests/base/strictseams.h"
#include "base/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string theProtocol;

// Progress without a window: the protocol is captured, every box would fail.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginStrictSeams();
        theProtocol.clear();
        SetProtocolSink([](const char*, const char* text, size_t) { theProtocol += text; });
    }
    void TearDown() override
    {
        SetProtocolSink(nullptr);
        SetProgressImpl(nullptr);
        EndStrictSeams();
    }

    // Runs a calculation of steps calls with mode 1 and 10 % per step,
    // ending with mode 2; the number of calls that went on.
    int Run(int steps)
    {
        ProgressFrame* handle = nullptr;
        for (int i = 0; i < steps; ++i)
            if (Progress(&handle, "Median", PROGRESS_CHECK, 10 * i, 2, "Row", "of 512"))
                return i;
        EXPECT_EQ(1, Progress(&handle, "Median", PROGRESS_FINISH, 100, 0));
        return steps;
    }
};

} // namespace

TEST_F(ProgressTest, NullHandleDoesNothing)
{
    ScriptProgressAbort(0);
    EXPECT_EQ(0, Progress(nullptr, "t", PROGRESS_CHECK, 50, 0));
    EXPECT_EQ(0, Progress(nullptr, "t", PROGRESS_FINISH, 100, 0));
    EXPECT_EQ("", theProtocol);
    EXPECT_EQ(0, Run(5));  // the scripted press is still due
}

TEST_F(ProgressTest, RunToTheEnd)
{
    EXPECT_EQ(5, Run(5));
    EXPECT_EQ("\nCalculation Finished", theProtocol);

    ProgressFrame* handle = nullptr;
    theProtocol.clear();
    EXPECT_EQ(1, Progress(&handle, "t", -1, 100, 0));  // a negative mode finishes too
    EXPECT_EQ("\nCalculation Finished", theProtocol);
}

TEST_F(ProgressTest, ScriptedAbortAfterAGivenNumberOfCalls)
{
    ScriptProgressAbort(3);
    ProgressFrame* handle = nullptr;
    EXPECT_EQ(0, Progress(&handle, "t", PROGRESS_CHECK, 10, 0));
    EXPECT_EQ(0, Progress(&handle, "t", PROGRESS_CHECK, 20, 0));
    EXPECT_EQ(0, Progress(&handle, "t", PROGRESS_CHECK, 30, 0));
    EXPECT_EQ(1, Progress(&handle, "t", PROGRESS_CHECK, 37, 0));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ("\nCalculation Aborted (37%)", theProtocol);
    // A kernel that returns its partial result leaves this to its caller.
    EXPECT_TRUE(ProgressAborted());

    // The press ended that calculation only.
    theProtocol.clear();
    EXPECT_EQ(4, Run(4));
    EXPECT_EQ("\nCalculation Finished", theProtocol);
    EXPECT_FALSE(ProgressAborted());
}

TEST_F(ProgressTest, UpdatesDoNotLookAtTheButton)
{
    ScriptProgressAbort(1);
    ProgressFrame* handle = nullptr;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0, Progress(&handle, "t", PROGRESS_UPDATE, 10 * i, 0));
    // The finishing call still tells that the button was pressed.
    EXPECT_EQ(1, Progress(&handle, "t", PROGRESS_FINISH, 55, 0));
    EXPECT_EQ("\nCalculation Aborted (55%)", theProtocol);
    EXPECT_TRUE(ProgressAborted());
}

TEST_F(ProgressTest, AbortAtTheFirstCall)
{
    ScriptProgressAbort(0);
    EXPECT_EQ(0, Run(5));
    EXPECT_EQ("\nCalculation Aborted (0%)", theProtocol);
}

TEST_F(ProgressTest, AnAbortStaysVisibleUntilTheNextCalculationStarts)
{
    EXPECT_EQ(5, Run(5));
    EXPECT_FALSE(ProgressAborted());

    ScriptProgressAbort(2);
    EXPECT_EQ(2, Run(5));
    EXPECT_TRUE(ProgressAborted());
    // An operation that closes its handle once more after the abort, or a
    // call without a handle, does not turn the abort into a normal end.
    ProgressFrame* closed = nullptr;
    EXPECT_EQ(1, Progress(&closed, "t", PROGRESS_FINISH, 100, 0));
    EXPECT_EQ(0, Progress(nullptr, "t", PROGRESS_CHECK, 0, 0));
    EXPECT_TRUE(ProgressAborted());

    EXPECT_EQ(5, Run(5));
    EXPECT_FALSE(ProgressAborted());
}

namespace {

struct Seen {
    std::string title;
    int mode = -99, percent = -1;
    std::vector<std::string> lines;
};
Seen theSeen;

int RecordingImpl(ProgressFrame** handle, const char* title, int mode, int percent,
                  int lineCount, const char* const* lines)
{
    theSeen.title = title;
    theSeen.mode = mode;
    theSeen.percent = percent;
    theSeen.lines.assign(lines, lines + lineCount);
    *handle = reinterpret_cast<ProgressFrame*>(&theSeen);
    return mode == 2;
}

} // namespace

TEST_F(ProgressTest, ShellWindowGetsTheLines)
{
    SetProgressImpl(RecordingImpl);
    ProgressFrame* handle = nullptr;
    EXPECT_EQ(0, Progress(&handle, "Unwrapping", PROGRESS_CHECK, 42, 3, "a", nullptr, "c"));
    EXPECT_EQ("Unwrapping", theSeen.title);
    EXPECT_EQ(1, theSeen.mode);
    EXPECT_EQ(42, theSeen.percent);
    EXPECT_EQ((std::vector<std::string>{"a", "", "c"}), theSeen.lines);
    EXPECT_NE(nullptr, handle);

    EXPECT_EQ(0, Progress(&handle, "t", PROGRESS_UPDATE, 1, 10, "1", "2", "3", "4", "5", "6", "7",
                          "8", "9", "10"));
    EXPECT_EQ(10u, theSeen.lines.size());
    EXPECT_EQ("10", theSeen.lines[9]);

    EXPECT_EQ(1, Progress(&handle, "t", PROGRESS_FINISH, 100, -2));
    EXPECT_TRUE(theSeen.lines.empty());

    theSeen.mode = -99;
    EXPECT_EQ(0, Progress(nullptr, "t", PROGRESS_FINISH, 100, 0));
    EXPECT_EQ(-99, theSeen.mode);  // a null handle never reaches the window
}
