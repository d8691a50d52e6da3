// Renumbering the files of a pool without a display: the new names, the
// order that reads every file before another entry's output replaces it,
// and the files kept when an entry's own move does not finish.
#include "filepool/batchpool.h"

#include "base/strings.h"
#include "data/doublefield.h"
#include "data/filekinds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <sys/resource.h>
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

    // A pool of 2D-data files, each filled with its place in the list
    // (1, 2, ...); the one named large is 40 x 40 values (12.8 KB), the
    // others 3 x 2.
    FilePool Pool(const std::vector<std::string>& names, const std::string& large = "")
    {
        tEntry<poolFile> list(int(names.size()) + 1);
        for (size_t i = 0; i < names.size(); ++i) {
            std::string path = folder + "/" + names[i];
            int side = names[i] == large ? 40 : 3;
            DoubleField field(side, side == 3 ? 2 : side, true);
            field.kind = KIND_2D_DATA;
            for (int y = 0; y < field.height; ++y)
                for (int x = 0; x < field.width; ++x)
                    field.rows[y][x] = double(i + 1);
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

    // Every file of the folder with its contents.
    std::map<std::string, std::string> Files()
    {
        std::map<std::string, std::string> files;
        for (auto& e : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    // The files that are new, changed or gone since before.
    std::vector<std::string> ChangedSince(const std::map<std::string, std::string>& before)
    {
        std::map<std::string, std::string> now = Files();
        std::vector<std::string> names;
        for (const auto& [name, text] : now)
            if (!before.count(name) || before.at(name) != text)
                names.push_back(name);
        for (const auto& [name, text] : before)
            if (!now.count(name))
                names.push_back(name);
        return names;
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

// A refused counter or a file that was not moved to its new name: every
// entry whose output would replace it is not run, down the whole chain, and
// the files stay as they were.
TEST_F(CounterPlan, AnEntryIsNotWrittenOverAFileWhoseOwnMoveDidNotFinish)
{
    struct {
        std::vector<std::string> names;
        int step;
        std::vector<BatchOutcome::Status> statuses;
    } cases[] = {
        // run0 would go below 0; run1 -> run0 and then run2 -> run1 wait
        // for it.
        {{"run0.bin", "run1.bin", "run2.bin"},
         -1,
         {BatchOutcome::INVALID, BatchOutcome::SKIPPED, BatchOutcome::SKIPPED}},
        // The highest counter cannot grow: the entry below it waits,
        // although its counter puts it first.
        {{"run2147483646.bin", "run2147483647.bin"},
         1,
         {BatchOutcome::SKIPPED, BatchOutcome::INVALID}},
    };
    for (auto& c : cases) {
        FilePool pool = Pool(c.names);
        auto before = Files();
        BatchPlan plan;
        CounterChange change;
        ASSERT_TRUE(PlanCounterChange(pool, c.step, plan, change));
        std::vector<BatchOutcome> outcomes = RunCounterChange(plan, change);
        ASSERT_EQ(c.statuses.size(), outcomes.size());
        for (size_t i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(c.statuses[i], outcomes[i].status) << c.names[i];
            if (c.statuses[i] == BatchOutcome::SKIPPED) {
                EXPECT_EQ("\n  Kept Existing File \"" + plan.items[i].outputs[0].path + "\"",
                          outcomes[i].protocol);
                EXPECT_TRUE(outcomes[i].results.empty());
            }
        }
        EXPECT_EQ(std::vector<std::string>{}, ChangedSince(before)) << c.names[0];
        for (const std::string& name : c.names)
            unlink((folder + "/" + name).c_str());
    }
}

// Two entries whose new names coincide (the output takes its kind's own
// extension), or an entry rewritten onto its own name that another entry's
// output would then replace: neither is written and each keeps its own
// file, and so does every entry whose output would replace one of them.
TEST_F(CounterPlan, AnEntryWhoseNewNameAnotherEntryTakesTooKeepsItsFile)
{
    struct {
        std::vector<std::string> names;
        std::vector<std::string> kept;  // the file each entry's line names
    } cases[] = {
        // run2.bin and run2.BIN would both become run3.bin, and run1.bin
        // would replace run2.bin.
        {{"run1.bin", "run2.bin", "run2.BIN"}, {"run2.bin", "run2.bin", "run2.BIN"}},
        // No counter: a.bin is rewritten onto itself, a.BIN onto a.bin.
        {{"a.BIN", "a.bin"}, {"a.BIN", "a.bin"}},
    };
    for (auto& c : cases) {
        FilePool pool = Pool(c.names);
        auto before = Files();
        BatchPlan plan;
        CounterChange change;
        ASSERT_TRUE(PlanCounterChange(pool, 1, plan, change));
        std::vector<BatchOutcome> outcomes = RunCounterChange(plan, change);
        ASSERT_EQ(c.kept.size(), outcomes.size());
        for (size_t i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(BatchOutcome::SKIPPED, outcomes[i].status) << c.names[i];
            EXPECT_EQ("\n  Kept Existing File \"" + folder + "/" + c.kept[i] + "\"",
                      outcomes[i].protocol);
            EXPECT_EQ(folder + "/" + c.kept[i], KeptFile(plan, change, i));
        }
        EXPECT_EQ(std::vector<std::string>{}, ChangedSince(before)) << c.names[0];
        for (const std::string& name : c.names)
            unlink((folder + "/" + name).c_str());
    }
}

// A full disk, stood in for by a file-size limit that holds for root too:
// run2 (12.8 KB) cannot be written as run3, so run1 must not replace run2.
class CounterPlanDeathTest : public CounterPlan {};

TEST_F(CounterPlanDeathTest, AFailedWriteKeepsTheFileThatWouldHaveBeenReplaced)
{
    FilePool pool = Pool({"run1.bin", "run2.bin", "run3.bin"}, "run2.bin");
    written.push_back(folder + "/run4.bin");
    auto before = Files();
    auto limited = [&] {
        // The signal would end the process instead of failing the write.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 4000;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        BatchPlan plan;
        CounterChange change;
        if (!PlanCounterChange(pool, 1, plan, change))
            _exit(3);
        std::vector<BatchOutcome> outcomes = RunCounterChange(plan, change);
        EXPECT_EQ(BatchOutcome::SKIPPED, outcomes[0].status);
        EXPECT_EQ("\n  Kept Existing File \"" + folder + "/run2.bin\"", outcomes[0].protocol);
        EXPECT_EQ(BatchOutcome::FAILED, outcomes[1].status);
        EXPECT_EQ("\n  Error Creating File \"" + folder + "/run3.bin\"", outcomes[1].protocol);
        EXPECT_EQ(BatchOutcome::DONE, outcomes[2].status);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(limited(), ::testing::ExitedWithCode(0), "");
    // Every file is its old self; run3 moved on to run4.
    EXPECT_EQ(std::vector<std::string>{"run4.bin"}, ChangedSince(before));
    EXPECT_EQ(before["run3.bin"], Files()["run4.bin"]);
}

// Pools of every shape the renumbering meets, a write failing in some of
// them: whatever the names and the step, every file's old contents are
// afterwards still on the disk under some name, and only the entries that
// the rules name are kept.
TEST_F(CounterPlanDeathTest, NoFileLosesItsOldContents)
{
    const int none = -1;
    struct {
        const char* what;
        std::vector<std::string> names;
        int step;
        int failing;  // the entry whose new file cannot be written, or none
        std::set<size_t> kept;
    } cases[] = {
        {"case twins whose new names coincide, below an entry that would replace one",
         {"run1.bin", "run2.bin", "run2.BIN"}, 1, none, {0, 1, 2}},
        {"a name without a counter rewritten onto itself, and its case twin onto it",
         {"a.BIN", "a.bin"}, 1, none, {0, 1}},
        {"a counter past the int range rewritten onto itself, and its case twin onto it",
         {"run99999999999.bin", "run99999999999.BIN", "run5.bin"}, 1, none, {0, 1}},
        {"a chain up", {"run1.bin", "run2.bin", "run3.bin"}, 1, none, {}},
        {"a chain down", {"run1.bin", "run2.bin", "run3.bin"}, -1, none, {}},
        {"two chains, step 2", {"run4.bin", "run1.bin", "run3.bin", "run2.bin"}, 2, none, {}},
        {"names without a counter", {"flat.bin", "flat.BIN", "run1.bin", "level.bin"}, 1, none,
         {0, 1}},
        {"twins at the top of a chain", {"run1.bin", "run2.bin", "run3.bin", "run3.BIN"}, 1, none,
         {0, 1, 2, 3}},
        {"twins at the foot of a chain, step -1", {"run1.bin", "run1.BIN", "run2.bin", "run3.bin"},
         -1, none, {0, 1, 2, 3}},
        {"twins whose new name is a third entry's file, step 2",
         {"run1.bin", "run1.BIN", "run3.bin"}, 2, none, {0, 1}},
        {"a twin whose new name no other entry takes", {"run2.BIN", "run3.bin"}, 1, none, {}},
        {"a failed write in the middle of a chain up", {"run1.bin", "run2.bin", "run3.bin"}, 1, 1,
         {0}},
        {"a failed write in the middle of a chain down", {"run1.bin", "run2.bin", "run3.bin"}, -1,
         1, {2}},
        {"a failed write in one of two chains, step 2",
         {"run1.bin", "run2.bin", "run3.bin", "run4.bin"}, 2, 2, {0}},
        {"a failed write at the top, twins below", {"run1.bin", "run1.BIN", "run2.bin", "run3.bin"},
         1, 3, {0, 1, 2}},
        {"a failed write onto its own name", {"flat.bin", "run1.bin", "run2.bin"}, 1, 0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilePool pool = Pool(c.names, c.failing == none ? "" : c.names[size_t(c.failing)]);
        auto before = Files();
        auto run = [&] {
            // The signal would end the process instead of failing the write.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 4000;
            if (c.failing != none && setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(2);
            BatchPlan plan;
            CounterChange change;
            if (!PlanCounterChange(pool, c.step, plan, change))
                _exit(3);
            std::vector<BatchOutcome> outcomes = RunCounterChange(plan, change);
            // The failures of the earlier cases are the child's too: it
            // tells its own by its exit code, the items kept on stderr.
            std::set<size_t> kept;
            for (size_t i = 0; i < outcomes.size(); ++i)
                if (outcomes[i].status == BatchOutcome::SKIPPED) {
                    kept.insert(i);
                    fprintf(stderr, "kept %zu ", i);
                }
            bool failed = c.failing == none ||
                          outcomes[size_t(c.failing)].status == BatchOutcome::FAILED;
            _exit(kept == c.kept && failed ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
        auto after = Files();
        for (const auto& [name, text] : before) {
            bool found = false;
            for (const auto& file : after)
                found = found || file.second == text;
            EXPECT_TRUE(found) << name << " is lost";
        }
        for (const auto& file : after)
            unlink((folder + "/" + file.first).c_str());
    }
}

}  // namespace
