// A small pool of threads for the heavy kernels: their independent rows,
// columns, angles or pixels are handed out to every core.
//
// The split never changes a result: each output element is computed by one
// call in the same order of operations whatever the thread count, and no
// reduction is spread over threads.  Progress calls, protocol lines and
// aborts stay on the calling thread (ParallelInOrder).
#pragma once

#include <functional>

// The threads the kernels use: the environment variable FENK_THREADS when
// it holds a positive count, else the machine's cores.  Read at first use.
int ThreadCount();

// Sets the count for the rest of the process (tests compare thread counts);
// 0 returns to the environment's count.
void SetThreadCount(int count);

// The threads worth waking for `work` units, a unit being some tens of
// picoseconds to a nanosecond of one thread's work (a filter counts a
// pixel's window elements, see filterframe.h): waking a thread and
// handing it its rows costs
// some tens of microseconds, so a job gets one thread for
// every WorkPerThread() units (2^22 unless set), at least the calling
// thread and at most ThreadCount().  A small image thus runs on the calling
// thread alone, where eight threads would take longer than one.
int ThreadsForWork(double work);
double WorkPerThread();

// Sets the units per thread for the rest of the process: tests that compare
// thread counts on small data set 1, so that their work is split; 0 returns
// to the default.
void SetWorkPerThread(double units);

// body(begin, end) on disjoint ranges that together cover [0, count), on up
// to ThreadCount() threads, the calling thread among them; returns when
// all are done.  A range holds at least grain indices where count allows.
// Called from inside a body (or while another thread's loop holds the
// pool) it runs on the calling thread alone.  body must not throw.
void ParallelFor(int count, const std::function<void(int begin, int end)>& body, int grain = 1);

// Rows computed on the pool and committed in order on the calling thread:
// the rows go in batches of `batch`; compute(i, slot) runs on any thread
// with slot = i % batch (the caller keeps `batch` scratch rows), then
// commit(i, slot) runs on the calling thread for the rows of the batch in
// order.  A commit that returns false stops the loop: no later row is
// committed, and rows computed past it are dropped.  The number of rows
// committed.
int ParallelInOrder(int count, int batch, const std::function<void(int row, int slot)>& compute,
                    const std::function<bool(int row, int slot)>& commit);

// A batch size for ParallelInOrder: a few rows per thread, at least 1.
int InOrderBatch(int rowsPerThread = 4);
