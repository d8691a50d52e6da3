// Renumbering the files of a pool without a display: the new names, and the
// order that reads every file before another entry's output replaces it.
#include "filepool/batchpool.h"

#include "base/strings.h"
#include "data/doublefield.h"
#include "data/filekinds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string Take(char* text)
{
    NewString owned;
    owned = text;
    return owned.data ? owned.data : "(null)";
}

TEST(CounterChange, RenumberedPathKeepsTheDigitsInPlaceAndWidensWhenItMust)
{
    struct {
        const char* path;
        unsigned number;
        const char* expected;
    } cases[] = {
        {"/d/img007.pic", 12, "/d/img012.pic"},
        {"/d/run1.bin", 2, "/d/run2.bin"},
        {"/d/f09.bin", 7, "/d/f07.bin"},
        {"/d/img999.pic", 1000, "/d/img1000.pic"},
        {"/d/9", 10, "/d/10"},
        {"/d/12.bin", 5, "/d/05.bin"},
        {"/d5/flat.bin", 3, "/d5/flat.bin"},  // no number in the name: unchanged
        {"/d/a.b7/x.pic", 3, "/d/a.b7/x.pic"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.expected, Take(RenumberedPath(c.path, c.number))) << c.path;
}

class CounterPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/fenk-counters-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        folder = name;
    }
    void TearDown() override
    {
        for (const std::string& file : written)
            unlink(file.c_str());
        rmdir(folder.c_str());
    }

    // A pool of 2D-data files whose values are their counters.
    FilePool Pool(const std::vector<std::string>& names)
    {
        tEntry<poolFile> list(int(names.size()) + 1);
        for (size_t i = 0; i < names.size(); ++i) {
            std::string path = folder + "/" + names[i];
            DoubleField field(3, 2, true);
            field.kind = KIND_2D_DATA;
            if (FILE* f = fopen(path.c_str(), "wb")) {
                field.Write(f, KIND_2D_DATA | FILE_BINARY, nullptr, ' ', nullptr);
                fclose(f);
            }
            written.push_back(path);
            poolFile& e = list.At(int(i));
            e.name = StrDupReserve(names[i].c_str(), 0);
            FilePool::ProbeFile(path.c_str(), &e.type, &e.width, &e.height);
        }
        return FilePool(list, (folder + "/p.fpl").c_str());
    }

    std::string folder;
    std::vector<std::string> written;
};

TEST_F(CounterPlan, ItemsRunFromTheCounterThatOthersWouldReplace)
{
    FilePool pool = Pool({"run2.bin", "run1.bin", "flat.bin", "run3.bin"});
    struct {
        int step;
        std::vector<size_t> order;
    } cases[] = {
        {1, {3, 0, 1, 2}},   // run3 -> run4 first, then run2 -> run3, run1 -> run2
        {-1, {2, 1, 0, 3}},  // run1 -> run0 first; the name without a number first of all
        {0, {0, 1, 2, 3}},
    };
    for (auto& c : cases) {
        BatchPlan plan;
        CounterChange change;
        ASSERT_TRUE(PlanCounterChange(pool, c.step, plan, change));
        EXPECT_EQ(c.order, change.order) << c.step;
        ASSERT_EQ(4u, plan.items.size());
        EXPECT_EQ(4u, change.headings.size());
    }
    BatchPlan plan;
    CounterChange change;
    ASSERT_TRUE(PlanCounterChange(pool, 1, plan, change));
    EXPECT_EQ(folder + "/run3.bin", plan.items[0].outputs[0].path);
    EXPECT_EQ(folder + "/flat.bin", plan.items[2].outputs[0].path);
    EXPECT_EQ("\n tempname1 = " + folder + "/run2.bin\n counter = 2, tempname = " + folder +
                  "/run3.bin\n oldname = " + folder + "/run3.bin, newname = " + folder + "/run3.bin",
              change.headings[0]);
}

TEST_F(CounterPlan, ACounterBelowZeroLeavesItsFileUnwritten)
{
    FilePool pool = Pool({"run1.bin", "run4.bin"});
    BatchPlan plan;
    CounterChange change;
    ASSERT_TRUE(PlanCounterChange(pool, -2, plan, change));
    BatchOutcome below = RunBatchItem(plan, 0);
    EXPECT_EQ(BatchOutcome::INVALID, below.status);
    EXPECT_EQ("\n  Invalid 2D-Data \"" + folder + "/run1.bin\"", below.protocol);
    EXPECT_TRUE(below.results.empty());
    BatchOutcome moved = RunBatchItem(plan, 1);
    written.push_back(folder + "/run2.bin");
    EXPECT_EQ(BatchOutcome::DONE, moved.status);
    ASSERT_EQ(1u, moved.results.size());
    EXPECT_EQ(folder + "/run2.bin", moved.results[0].path);
}

}  // namespace
