#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// More threads than this are a typing error, not a machine.
constexpr int kMostThreads = 256;

std::atomic<int> theOverride{0};

constexpr double kDefaultWorkPerThread = 1 << 22;
std::atomic<double> theWorkPerThread{0.0};

int EnvironmentCount()
{
    static const int count = [] {
        if (const char* text = std::getenv("FENK_THREADS")) {
            char* end = nullptr;
            long value = std::strtol(text, &end, 10);
            if (end != text && *end == '\0' && value > 0)
                return int(std::min<long>(value, kMostThreads));
        }
        unsigned cores = std::thread::hardware_concurrency();
        return cores == 0 ? 1 : int(std::min<unsigned>(cores, kMostThreads));
    }();
    return count;
}

// Set while a thread runs a loop body: a loop started there runs inline,
// so that no worker ever waits for the pool it belongs to.
thread_local bool insideLoop = false;

struct Job {
    const std::function<void(int, int)>* body;
    int count;
    int chunk;
    int helpers;
    std::atomic<int> next{0};
};

void Drain(Job& job)
{
    for (;;) {
        int begin = job.next.fetch_add(job.chunk, std::memory_order_relaxed);
        if (begin >= job.count)
            return;
        (*job.body)(begin, std::min(begin + job.chunk, job.count));
    }
}

class Pool {
public:
    ~Pool()
    {
        // A forked child holds the thread objects but not the threads.
        if (ForkedAway()) {
            for (std::thread& t : workers)
                t.detach();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : workers)
            t.join();
    }

    // False when another thread's loop holds the pool.
    bool Run(int count, int chunk, const std::function<void(int, int)>& body, int threads)
    {
        std::unique_lock<std::mutex> owner(busy, std::try_to_lock);
        if (!owner.owns_lock() || ForkedAway())
            return false;
        if (workers.empty())
            process = getpid();
        int helpers = threads - 1;
        while (int(workers.size()) < helpers) {
            try {
                workers.emplace_back(&Pool::Work, this, int(workers.size()));
            } catch (const std::exception&) {
                // The system gives no more threads, or no memory for their
                // list: the loop runs on the ones there are.
                helpers = int(workers.size());
            }
        }
        Job job;
        job.body = &body;
        job.count = count;
        job.chunk = chunk;
        job.helpers = helpers;
        {
            std::lock_guard<std::mutex> lock(mutex);
            current = &job;
            active = 0;
            ++generation;
            published.store(generation, std::memory_order_release);
        }
        wake.notify_all();
        insideLoop = true;
        Drain(job);
        insideLoop = false;
        // Only the helpers that joined are waited for: one that the system
        // has not woken by now finds no job and no work, and on a busy
        // machine waiting for it would cost more than the loop.
        std::unique_lock<std::mutex> lock(mutex);
        current = nullptr;
        done.wait(lock, [&] { return active == 0; });
        return true;
    }

private:
    // True in a child forked after the workers started (a test that runs
    // under a memory limit in a child process): the child has none of
    // them, so its loops run on its one thread.
    bool ForkedAway() const { return !workers.empty() && getpid() != process; }

    void Work(int index)
    {
        insideLoop = true;
        unsigned long seen = 0;
        for (;;) {
            Job* job;
            // Loops often come in quick succession (the batches of rows
            // committed in order): a helper that watches for the next one
            // for a moment takes it without being woken.
            for (int spin = 0; spin < kSpins && published.load(std::memory_order_acquire) == seen;
                 ++spin)
                std::this_thread::yield();
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping)
                    return;
                seen = generation;
                job = current;
                if (!job || index >= job->helpers)
                    continue;
                ++active;
            }
            Drain(*job);
            std::lock_guard<std::mutex> lock(mutex);
            if (--active == 0)
                done.notify_one();
        }
    }

    std::mutex busy;  // held by the thread whose loop runs
    std::mutex mutex;
    std::condition_variable wake, done;
    std::vector<std::thread> workers;
    pid_t process = 0;  // the process that started the workers
    Job* current = nullptr;
    unsigned long generation = 0;
    std::atomic<unsigned long> published{0};  // generation, read without the lock
    static constexpr int kSpins = 200;
    int active = 0;  // helpers inside the current job
    bool stopping = false;
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

} // namespace

int ThreadCount()
{
    int count = theOverride.load(std::memory_order_relaxed);
    return count > 0 ? count : EnvironmentCount();
}

void SetThreadCount(int count)
{
    theOverride.store(std::max(0, std::min(count, kMostThreads)), std::memory_order_relaxed);
}

double WorkPerThread()
{
    const double units = theWorkPerThread.load(std::memory_order_relaxed);
    return units > 0 ? units : kDefaultWorkPerThread;
}

void SetWorkPerThread(double units)
{
    theWorkPerThread.store(units > 0 ? units : 0.0, std::memory_order_relaxed);
}

int ThreadsForWork(double work)
{
    const int most = ThreadCount();
    const double perThread = WorkPerThread();
    // Written so that a NaN or an infinite estimate asks for every thread.
    if (!(work < double(most) * perThread))
        return most;
    return std::max(1, int(work / perThread));
}

void ParallelFor(int count, const std::function<void(int, int)>& body, int grain)
{
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    int threads = std::min(ThreadCount(), (count + grain - 1) / grain);
    if (threads <= 1 || insideLoop) {
        body(0, count);
        return;
    }
    // A few chunks per thread even out rows of unequal cost.
    int chunk = std::max(grain, (count + 4 * threads - 1) / (4 * threads));
    if (!ThePool().Run(count, chunk, body, threads))
        body(0, count);
}

int ParallelInOrder(int count, int batch, const std::function<void(int, int)>& compute,
                    const std::function<bool(int, int)>& commit)
{
    batch = std::max(batch, 1);
    for (int start = 0; start < count; start += batch) {
        const int rows = std::min(batch, count - start);
        ParallelFor(rows, [&](int begin, int end) {
            for (int k = begin; k < end; ++k)
                compute(start + k, k);
        });
        for (int k = 0; k < rows; ++k)
            if (!commit(start + k, k))
                return start + k;
    }
    return count;
}

int InOrderBatch(int rowsPerThread)
{
    return std::max(1, ThreadCount() * std::max(rowsPerThread, 1));
}
