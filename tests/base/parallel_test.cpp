/*
 * Tests the thread pool's loop helpers and the thread-count settings through what they produce.
 * ParallelFor must split a range into chunks that cover it once, run a nested loop on the thread
 * of its outer chunk, let two callers run loops at once, and still finish in a child forked after
 * its workers started. ParallelInOrder must commit rows on the calling thread in order and stop at
 * the first refused row. ThreadCountScope sets the count for one case and puts back the earlier
 * one when it ends; the last test sets counts directly and sets them back to 0 at its end.
 */
#include "base/parallel.h"
#include "threadcount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

TEST(ParallelFor, EveryIndexIsHandledExactlyOnceForAnyCountAndGrain)
{
    const int threadCounts[] = {1, 2, 7};
    // A count of 0 must not call the body at all, because no begin and end can pass all three
    // checks below. Grains larger than the count, as 64 against 5 or 63, allow the whole range to
    // be one chunk.
    const int counts[] = {0, 1, 5, 63, 1001};
    const int grains[] = {1, 3, 64};
    for (int threads : threadCounts)
        for (int count : counts)
            for (int grain : grains) {
                ThreadCountScope scope(threads);
                // One spare slot keeps the vector from being empty when count is 0. The counters
                // are atomic because chunks run at the same time, so an index visited twice shows
                // as 2 and no update is lost.
                std::vector<std::atomic<int>> hits(size_t(count) + 1);
                ParallelFor(
                    count,
                    [&](int begin, int end) {
                        EXPECT_LE(0, begin);
                        EXPECT_LT(begin, end);
                        EXPECT_LE(end, count);
                        for (int i = begin; i < end; ++i)
                            ++hits[size_t(i)];
                    },
                    grain);
                // Asking for exactly 1 at each index catches a gap between chunks as well as an
                // overlap.
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(1, hits[size_t(i)].load())
                        << i << " of " << count << ", " << threads << " threads, grain " << grain;
            }
}

TEST(ParallelFor, UsesSeveralThreadsAndRunsNestedLoopsInline)
{
    ThreadCountScope scope(4);
    std::vector<std::thread::id> ids(400);
    std::atomic<int> inner{0};
    ParallelFor(400, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            // An index that no thread visited keeps the default id, which the last loop rejects.
            ids[size_t(i)] = std::this_thread::get_id();
            std::thread::id outer = std::this_thread::get_id();
            // The inner loop must run on the thread that runs its outer chunk. Each of the 400
            // outer indices adds 10 inner ones, which gives the 4000 checked below.
            ParallelFor(10, [&](int b, int e) {
                EXPECT_EQ(outer, std::this_thread::get_id());
                inner += e - b;
            });
            // Give the other threads a chance to take chunks.
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(4000, inner.load());
    for (const std::thread::id& id : ids)
        EXPECT_NE(std::thread::id(), id);
}

TEST(ParallelFor, LoopsStartedOnTwoThreadsAtOnceBothFinish)
{
    ThreadCountScope scope(3);
    std::atomic<long> sum{0};
    auto loop = [&] {
        for (int r = 0; r < 50; ++r)
            ParallelFor(100, [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    sum += i;
            });
    };
    // The second caller runs the same 50 loops while this thread runs its own. Both must return,
    // and neither may lose a chunk or count one twice.
    std::thread other(loop);
    loop();
    other.join();
    // Each loop adds 0 through 99, which is 4950. Two callers times 50 rounds gives 2 * 50 * 4950
    // = 495000.
    EXPECT_EQ(2L * 50 * 4950, sum.load());
}

TEST(ParallelInOrder, CommitsOnTheCallingThreadInOrderAndStopsAtARefusedRow)
{
    for (int threads : {1, 2, 7}) {
        ThreadCountScope scope(threads);
        const int batch = 5;
        std::vector<int> scratch(batch, -1), committed;
        const std::thread::id caller = std::this_thread::get_id();
        // 23 rows pass through a scratch buffer of 5 slots. The first callback stores the square
        // of its row in a slot, and the second reads that slot back on the caller. Refusing row 13
        // stops the run, so rows 0 to 12 are committed and 13 is returned.
        int done = ParallelInOrder(
            23, batch, [&](int row, int slot) { scratch[size_t(slot)] = row * row; },
            [&](int row, int slot) {
                EXPECT_EQ(caller, std::this_thread::get_id());
                if (row == 13)
                    return false;
                // The slot must still hold this row's square at commit time, so the slot was not
                // given to a later row before this row was committed.
                EXPECT_EQ(row * row, scratch[size_t(slot)]);
                committed.push_back(row);
                return true;
            });
        EXPECT_EQ(13, done);
        ASSERT_EQ(13u, committed.size());
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(i, committed[size_t(i)]);
        // When every row is accepted the result is the row count. 7 rows in batches of 5 leave a
        // short last batch.
        int all = ParallelInOrder(
            7, batch, [](int, int) {}, [](int, int) { return true; });
        EXPECT_EQ(7, all);
    }
}

TEST(ParallelFor, AChildForkedAfterThePoolStartedRunsItsLoopsAlone)
{
    // Death tests fork; the workers stay behind in the parent.
    ThreadCountScope scope(4);
    std::atomic<int> warm{0};
    // This loop starts the pool's workers before the fork. The child does not have those threads.
    ParallelFor(64, [&](int begin, int end) { warm += end - begin; });
    ASSERT_EQ(64, warm.load());
    auto child = [] {
        alarm(10);  // a loop that waits for the parent's workers never ends
        int sum = 0;
        ParallelFor(100, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                sum += i;
        });
        return sum == 4950 ? 0 : 1;
    };
    // The child exits with 0 only if its loop produced the full sum of 4950. _exit leaves the
    // child without running the parent's exit handlers.
    EXPECT_EXIT(_exit(child()), ::testing::ExitedWithCode(0), "");
}

TEST(ThreadCount, SetCountHoldsUntilReset)
{
    SetThreadCount(3);
    EXPECT_EQ(3, ThreadCount());
    // Setting 0 gives the default count back, and that default must be at least one thread.
    SetThreadCount(0);
    EXPECT_GE(ThreadCount(), 1);
    EXPECT_GE(InOrderBatch(2), 2);
}

// The identity loop of the kernel tests: the computation runs on one, two
// and seven threads, each later result is set beside the first, and the
// environment's count is back afterwards.
TEST(ThreadCount, IdentityLoopRunsOnOneTwoAndSevenThreadsAndResets)
{
    const int before = ThreadCount();
    std::vector<int> seen, compared;
    // The computation returns ten times the count it ran under, and seen records the order 1, 2,
    // 7. The comparison is called only for 2 and 7, each time with the one-thread result as first.
    // The one-thread result is also the return value.
    const int one = ExpectOnMoreThreads(
        [&] {
            seen.push_back(ThreadCount());
            return ThreadCount() * 10;
        },
        [&](int first, int many, int threads) {
            EXPECT_EQ(10, first);
            EXPECT_EQ(threads * 10, many);
            compared.push_back(threads);
        });
    EXPECT_EQ(10, one);
    EXPECT_EQ((std::vector<int>{1, 2, 7}), seen);
    EXPECT_EQ((std::vector<int>{2, 7}), compared);
    EXPECT_EQ(before, ThreadCount());
    {
        // The scope sets 5 while it lives, and its end puts back the count that was in force
        // before.
        ThreadCountScope scope(5);
        EXPECT_EQ(5, ThreadCount());
    }
    EXPECT_EQ(before, ThreadCount());
}

} // namespace

// A job too small to pay for waking threads stays on the calling thread;
// larger ones get a thread per share of work, up to the count.
TEST(ThreadCount, SmallWorkRunsOnFewerThreads)
{
    SetThreadCount(8);
    SetWorkPerThread(0);
    // After setting 0, unit is whatever share WorkPerThread reports, and the cases are scaled by
    // it.
    const double unit = WorkPerThread();
    const struct {
        double work;
        int threads;
    } cases[] = {{0, 1},
                 {-5, 1},
                 {6.0 * 256 * 256, 1},  // a 3x3 median over 256^2 pixels
                 {unit - 1, 1},
                 {3 * unit, 3},
                 {8 * unit, 8},
                 {1e300, 8},
                 {HUGE_VAL, 8},
                 {NAN, 8}};
    // Work below one share, including zero and negative work, runs on 1 thread. k shares run on k
    // threads. Anything past 8 shares, including infinity and NaN, is capped at the count of 8.
    for (const auto& c : cases)
        EXPECT_EQ(c.threads, ThreadsForWork(c.work)) << c.work;
    SetWorkPerThread(1);
    // With a share of 1, a work of 100 would ask for 100 threads, so the cap of 8 applies.
    EXPECT_EQ(8, ThreadsForWork(100));
    SetWorkPerThread(0);
    // Both settings go back to 0 so that later tests see the defaults.
    SetThreadCount(0);
}
