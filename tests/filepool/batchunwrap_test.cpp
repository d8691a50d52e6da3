// The per-file work of the unwrapping batch: what each branch-cut code
// makes of a file, and start points that a file no longer holds.
#include "filepool/batchunwrap.h"

#include "base/floatingpoint.h"
#include "data/arrays.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/intfield.h"
#include "fieldkernels/residuepairing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class UnwrapWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fenk-unwrap-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        // The branch-cut kernels leave "floodmask.msk" in the current folder.
        ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
        ASSERT_EQ(0, chdir(folder.c_str()));
    }
    void TearDown() override
    {
        EXPECT_EQ(0, chdir(previous));
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // A w x h phase modulo 2 pi of a tilted plane, written in binary.
    void WritePhase(const std::string& name, int w, int h)
    {
        DoubleField field(w, h, false);
        field.kind = KIND_PHASE_MOD_2PI;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                field.rows[y][x] = std::remainder(0.7 * x + 0.4 * y, 2 * M_PI);
        FILE* f = fopen(Path(name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(field.Write(f, KIND_PHASE_MOD_2PI | FILE_BINARY, nullptr, ' ', nullptr));
        ASSERT_EQ(0, fclose(f));
    }

    void AddItem(BatchPlan& plan, const std::string& in, const std::string& out)
    {
        BatchItem item;
        item.entry = int(plan.items.size());
        item.inputType = KIND_PHASE_MOD_2PI | FILE_BINARY;
        item.inputs.push_back(Path(in));
        item.outputs.push_back({Path(out), KIND_PHASE | FILE_BINARY});
        plan.items.push_back(item);
    }

    bool Exists(const std::string& name) const
    {
        struct stat s;
        return stat(Path(name).c_str(), &s) == 0;
    }

    std::string folder;
    char previous[4096] = {};
};

IntField Points(std::initializer_list<std::pair<int, int>> xy)
{
    IntField points(2, int(xy.size()), false, 0);
    int i = 0;
    for (const auto& p : xy) {
        points.rows[i][0] = p.first;
        points.rows[i][1] = p.second;
        ++i;
    }
    return points;
}

struct CodeCase {
    int code;
    const char* line;  // null: the file is written
};

}  // namespace

// Each code of the branch-cut kernel, returned by a stand-in that also
// hands back a provisional result: the codes with a line of their own
// skip the file whatever the result, the others write it (the mask
// misfit comes with the empty result the kernel gives for it).
TEST_F(UnwrapWork, EachBranchCutCodeWritesTheFileOrSkipsItWithItsLine)
{
    const CodeCase cases[] = {
        {0, nullptr},
        {1, "\nMemory Allocation error"},
        {2, "\nMemory Allocation error"},
        {3, "\nMemory Allocation error"},
        {4, "\nMemory Allocation error"},
        {5, "\nMemory Allocation error"},
        {6, "\nMemory Allocation error"},
        {7, "\nError: Can Not Pair all Residues!"},
        {8, "\nError: Not Enough Partners Found - Change Parameters."},
        {9, "\nMemory Allocation error"},
        {10, "\nStartpoint(s) Error: Invalid or Masked"},
        {11, "\nStartpoint(s) Error: Located on Branchcut"},
        {12, "\nStartpoint(s) Error: Invalid or Masked"},
        {13, "\nMemory Allocation error"},
        {14, "\nError: Calculation Aborted - Provisional Result Rejected"},
        {15, nullptr},
        {16, nullptr},
    };
    WritePhase("in.m2p", 8, 6);
    BatchPlan plan;
    TakeWriterSettings(plan, "%.6g");
    plan.baseFolder = folder;
    for (const CodeCase& c : cases)
        AddItem(plan, "in.m2p", "out" + std::to_string(c.code) + ".pha");

    auto next = std::make_shared<size_t>(0);
    BranchCutKernel standIn = [next, &cases](const DoubleField& field, const ByteArray& mask,
                                             const IntField&, const DoubleArray&,
                                             DoubleField& result, int& error) {
        EXPECT_TRUE(mask.FitsField(field));
        error = cases[(*next)++].code;
        if (error != BRANCHCUT_MASK_MISFIT) {
            result = field.Copy();
            result.kind = KIND_PHASE;
        }
    };
    DoubleArray values(1, true);
    ByteArray noMask;
    BranchCutChoice choice;
    choice.scanX = 3, choice.scanY = 2;
    plan.work = BranchCutWork(Points({{1, 1}}), values, noMask, choice, standIn);

    // Item by item in list order, as the run goes on after every code.
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const CodeCase& c = cases[i];
        SCOPED_TRACE("code " + std::to_string(c.code));
        std::string out = Path("out" + std::to_string(c.code) + ".pha");
        BatchOutcome outcome = RunBatchItem(plan, i);
        if (c.line) {
            EXPECT_EQ(c.line, outcome.protocol);
            EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
            EXPECT_FALSE(Exists("out" + std::to_string(c.code) + ".pha"));
        } else if (c.code == BRANCHCUT_MASK_MISFIT) {
            EXPECT_EQ("\n  Invalid 2D-Data \"" + out + "\"", outcome.protocol);
            EXPECT_FALSE(Exists("out15.pha"));
        } else {
            EXPECT_EQ("\n  Created File: \"" + out + "\"", outcome.protocol);
            ASSERT_EQ(1u, outcome.results.size());
            EXPECT_EQ(KIND_PHASE | FILE_BINARY, outcome.results[0].type);
        }
    }
    EXPECT_EQ(plan.items.size(), *next);
}

// Start points are checked against the sizes the pool probed; a file that
// has shrunk since is invalid data for its item, and the scans never read
// beyond its rows.
TEST_F(UnwrapWork, StartPointsBeyondAShrunkFileMakeItInvalidData)
{
    WritePhase("big.m2p", 16, 12);
    WritePhase("small.m2p", 8, 6);
    DoubleArray values(1, true);
    IntField starts = Points({{10, 9}});
    ByteArray noMask;
    BranchCutChoice nearest;
    nearest.scanX = 2, nearest.scanY = 2;
    BranchCutChoice scanOutside;
    scanOutside.scanX = 12, scanOutside.scanY = 2;
    IntField inside = Points({{2, 2}});
    struct Case {
        const char* what;
        BatchWork work;
    };
    const Case cases[] = {
        {"spiral scan", SpiralScanWork(starts, values, noMask, M_PI)},
        {"nearest neighbour", BranchCutWork(starts, values, noMask, nearest,
                                            BranchCutKernelOf(nearest))},
        {"scan start", BranchCutWork(inside, values, noMask, scanOutside,
                                     BranchCutKernelOf(scanOutside))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchPlan plan;
        TakeWriterSettings(plan, "%.6g");
        plan.baseFolder = folder;
        AddItem(plan, "big.m2p", "bigU.pha");
        AddItem(plan, "small.m2p", "smallU.pha");
        plan.work = c.work;
        BatchOutcome big = RunBatchItem(plan, 0);
        EXPECT_EQ(BatchOutcome::DONE, big.status) << big.protocol;
        BatchOutcome small = RunBatchItem(plan, 1);
        EXPECT_EQ("\n  Invalid 2D-Data \"" + Path("smallU.pha") + "\"", small.protocol);
        EXPECT_TRUE(small.results.empty());
        EXPECT_FALSE(Exists("smallU.pha"));
        remove(Path("bigU.pha").c_str());
    }
}
