// The per-file work of the tomography commands without a display: a count
// of projections that memory cannot hold leaves its file invalid.
#include "filepool/batchtomo.h"

#include "addressspace.h"
#include "base/strings.h"
#include "data/tomodata.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// Runs the item in a child process whose address space is capped at 256 MiB, so that an
// interpolation to INT_MAX projections cannot be allocated. The child exits 0 only if the item is
// reported invalid with the tomography line and no output file exists. It exits 2 if the cap
// cannot be set.
TEST(BatchTomoDeathTest, AnInterpolationThatMemoryCannotHoldWritesNothing)
{
    char pattern[] = "/tmp/fenk-batchtomo-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string folder = pattern;
    TomoData set;
    // Three projections at 0, 60 and 120 degrees, each holding 5 values, written as the input
    // scan.
    for (int i = 0; i < 3; ++i) {
        tomoProjection& p = set.projections.At(i);
        p.angle = 60.0 * i;
        p.name = StrDupReserve(("p" + std::to_string(i) + ".pjn").c_str(), 0);
        p.projection.Create(5, true);
    }
    std::string in = folder + "/scan.tom", out = folder + "/scanI.tom";
    FILE* f = fopen(in.c_str(), "wb");
    ASSERT_TRUE(f && set.Write(f));
    fclose(f);

    BatchPlan plan;
    plan.work = InterpolateWork(INT_MAX);
    BatchItem item;
    item.inputs.push_back(in);
    item.outputs.push_back({out, 33025});
    plan.items.push_back(item);
    EXPECT_EXIT(
        {
            if (!LimitAddressSpace(rlim_t(256) << 20))
                _exit(2);
            BatchOutcome outcome = RunBatchItem(plan, 0);
            bool invalid = outcome.status == BatchOutcome::INVALID &&
                           outcome.protocol == "\n  Invalid Tomography File \"" + out + "\"";
            _exit(invalid && access(out.c_str(), F_OK) != 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Removes the temporary folder in the parent once the child has finished.
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(0, system(command.c_str()));
}
