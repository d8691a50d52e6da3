// Backus-Gilbert over a pool with one coefficient vector per radius for
// all files: the same reconstruction as the kernel file by file, also when
// the first file cannot be read, on every thread count, its abort, and
// memory that runs out.  The Fourier method and the f-interpolation over a
// pool with one plan for the run: every file's reconstruction as the entry
// gives it alone.
#include "filepool/batchabel.h"

#include "../addressspace.h"
#include "base/floatingpoint.h"
#include "base/parallel.h"
#include "threadcount.h"
#include "data/doublearray.h"
#include "data/filekinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class AbelShared : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        char pattern[] = "/tmp/fenk-abel-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    // An Abel integral file of a disc of radius R and density f0 with a
    // small ripple, so that files differ in shape as well as in scale.
    std::string Disc(const char* name, int R, double f0, double ripple)
    {
        DoubleArray a(2 * R + 1, true);
        a.kind = KIND_ABEL_INTEGRAL;
        for (int i = 0; i <= 2 * R; ++i) {
            double y = i - R;
            a.items[i] = 2 * f0 * std::sqrt(double(R) * R - y * y) * (1 + ripple * std::cos(y));
        }
        std::string path = folder + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_TRUE(f && a.Write(f, KIND_ABEL_INTEGRAL | FILE_BINARY, nullptr, '\n', nullptr));
        if (f)
            fclose(f);
        return path;
    }

    std::string folder;
};

DoubleArray Read(const std::string& path)
{
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    char* n = name.data();
    return DoubleArray(n, nullptr);
}

}  // namespace

TEST_F(AbelShared, EveryFileGetsWhatTheKernelGivesItAlone)
{
    const int R = 15;
    // The first file cannot be read: the others still get their
    // coefficients.
    std::vector<std::string> inputs = {folder + "/missing.abl", Disc("a.abl", R, 1.0, 0.0),
                                       Disc("b.abl", R, 3.0, 0.05)};
    AbelPrecomputed out;
    std::vector<int> radii;
    ASSERT_EQ(ABEL_SHARED_OK, AbelSharedBackusGilbert(inputs, 0, R, 0.01,
                                                      [&](int i, int n, double) {
                                                          EXPECT_EQ(R + 1, n);
                                                          radii.push_back(i);
                                                          return false;
                                                      },
                                                      out));
    ASSERT_EQ(3, out.count);
    EXPECT_EQ(size_t(R + 1), radii.size());
    // The unreadable file has only invalid values.
    ASSERT_EQ(2 * R + 1, out.reconstructions[0].length);
    for (int i = 0; i < out.reconstructions[0].length; ++i)
        EXPECT_TRUE(std::isnan(out.reconstructions[0].items[i]));
    for (int j = 1; j < 3; ++j) {
        DoubleArray in = Read(inputs[size_t(j)]);
        DoubleArray alone(in.AbelBackusGilbert(0, R, 0.01, false, nullptr));
        const DoubleArray& shared = out.reconstructions[j];
        ASSERT_EQ(alone.length, shared.length);
        EXPECT_EQ(KIND_ABEL_RECONSTRUCTION, shared.kind);
        for (int i = 0; i < alone.length; ++i)
            EXPECT_EQ(alone.items[i], shared.items[i]) << j << " at " << i;
    }
}

TEST_F(AbelShared, ReconstructionsAreTheSameOnEveryThreadCount)
{
    const int R = 22;
    std::vector<std::string> inputs = {Disc("a.abl", R, 1.0, 0.0), Disc("b.abl", R, 2.0, 0.1),
                                       Disc("c.abl", R, 0.5, 0.03)};
    using Reconstructions = std::vector<std::vector<double>>;
    auto reconstructions = [&] {
        AbelPrecomputed out;
        EXPECT_EQ(ABEL_SHARED_OK, AbelSharedBackusGilbert(inputs, 0, R, 5e-7, nullptr, out));
        Reconstructions r;
        for (int j = 0; j < out.count; ++j) {
            const DoubleArray& a = out.reconstructions[j];
            EXPECT_EQ(2 * R + 1, a.length);
            r.emplace_back(a.items, a.items + a.length);
        }
        return r;
    };
    const Reconstructions one = ExpectOnMoreThreads(
        reconstructions, [](const Reconstructions& one, const Reconstructions& many, int threads) {
            ASSERT_EQ(one.size(), many.size());
            for (size_t j = 0; j < one.size(); ++j)
                EXPECT_TRUE(SameBits(one[j], many[j])) << j << " on " << threads;
        });
    EXPECT_EQ(3u, one.size());
}

TEST_F(AbelShared, AnAbortBetweenRadiiGivesNoReconstruction)
{
    std::vector<std::string> inputs = {Disc("a.abl", 10, 1.0, 0.0)};
    AbelPrecomputed out;
    EXPECT_EQ(ABEL_SHARED_ABORTED,
              AbelSharedBackusGilbert(inputs, 0, 10, 0.01,
                                      [](int i, int, double) { return i == 3; }, out));
    EXPECT_EQ(0, out.count);
    EXPECT_FALSE(out.reconstructions);
}

namespace {

// Two hundred files of a million radii each would take 1.6 GB of
// estimates: with 64 MB the run reports its memory instead of
// ending the program.
int SharedInLittleMemory(const std::string& folder)
{
    std::vector<std::string> inputs(200, folder + "/missing.abl");
    if (!LimitAddressSpace(rlim_t(64) << 20))
        return 64;
    AbelPrecomputed out;
    return AbelSharedBackusGilbert(inputs, 0, 1000000, 0.01, nullptr, out) == ABEL_SHARED_MEMORY &&
                   out.count == 0
               ? 0
               : 1;
}

}  // namespace

TEST_F(AbelShared, MemoryRunningOutEndsTheRunWithItsStatus)
{
    EXPECT_EXIT(_exit(SharedInLittleMemory(folder)), ::testing::ExitedWithCode(0), "");
}

TEST_F(AbelShared, FourierAndFInterpolationOverAPoolGiveEachFileItsOwnInversion)
{
    // One plan serves every file of the run: files of one length and of
    // another, and a file too short for the centre, which stays refused.
    const int R = 25;
    std::vector<std::string> inputs = {Disc("a.abl", R, 1.0, 0.0), Disc("b.abl", R, 3.0, 0.05),
                                       Disc("c.abl", R + 4, 2.0, 0.02), Disc("d.abl", 10, 1.0, 0.0)};
    for (int method : {ABEL_BATCH_FINT, ABEL_BATCH_FOURIER}) {
        AbelBatchParameters p;
        p.method = method;
        p.left = 0;
        p.centre = R;
        p.count = 6;
        p.minOrder = 1;
        p.maxOrder = 9;
        BatchPlan plan;
        TakeWriterSettings(plan, "%.6g");
        plan.baseFolder = folder;
        plan.work = AbelInversionWork(p);
        for (size_t j = 0; j < inputs.size(); ++j) {
            BatchItem item;
            item.entry = int(j);
            item.inputType = KIND_ABEL_INTEGRAL | FILE_BINARY;
            item.inputs.push_back(inputs[j]);
            item.outputs.push_back({inputs[j] + ".rec", KIND_ABEL_RECONSTRUCTION | FILE_BINARY});
            plan.items.push_back(item);
        }
        for (size_t j = 0; j < inputs.size(); ++j) {
            BatchOutcome outcome = RunBatchItem(plan, j);
            DoubleArray in = Read(inputs[j]);
            DoubleArray transformation, deviation;
            int best = 0, bestMax = 0;
            double chi = 0, curvature = 0;
            DoubleArray alone(method == ABEL_BATCH_FINT
                                  ? in.AbelFInterpolation(0, R, 6, 6, nullptr, transformation,
                                                          deviation, &best, &chi, &curvature)
                                  : in.AbelFourier(0, R, 1, 9, false, nullptr, transformation,
                                                   deviation, &best, &bestMax, &chi,
                                                   &curvature));
            if (j == 3) {
                EXPECT_TRUE(alone.IsEmpty());
                EXPECT_NE(BatchOutcome::DONE, outcome.status);
                continue;
            }
            ASSERT_EQ(BatchOutcome::DONE, outcome.status) << method << " " << j;
            DoubleArray written = Read(inputs[j] + ".rec");
            ASSERT_EQ(2 * R + 1, written.length);
            ASSERT_EQ(alone.length, written.length);
            EXPECT_EQ(0, memcmp(alone.items, written.items, size_t(alone.length) * sizeof(double)))
                << method << " " << j;
        }
    }
}
