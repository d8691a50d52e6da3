// The entries of a pool: growth, contiguous use, insertion, erasure, the
// sort by name, and a failed allocation reported instead of swallowed.
#include "addressspace.h"
#include "filepool/filepool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const tEntry<poolFile>& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.items[i].name.data ? list.items[i].name.data : "");
    return out;
}

void Put(tEntry<poolFile>& list, int i, const char* name, int type = 0)
{
    poolFile* e = list.Slot(i);
    ASSERT_NE(nullptr, e);
    e->name = StrDupReserve(name, 0);
    e->type = type;
}

}  // namespace

TEST(PoolEntries, ANewPoolHasRoomFor500AndCountsOnlyNamedEntries)
{
    FilePool pool;
    EXPECT_EQ(500, pool.entries.count);
    EXPECT_EQ(0, pool.Count());
    Put(pool.entries, 0, "a.pic");
    Put(pool.entries, 1, "b.pic");
    EXPECT_EQ(2, pool.Count());
    // An empty name is no entry: the count ends at the last named one.
    Put(pool.entries, 2, "");
    EXPECT_EQ(2, pool.Count());
    EXPECT_EQ(500, pool.entries.count);
}

TEST(PoolEntries, InsertMakesRoomAndEraseClosesTheGap)
{
    tEntry<poolFile> list(3);
    Put(list, 0, "a");
    Put(list, 1, "c");
    Put(list, 2, "d");
    // The last element is in use: the list grows by one to make room.
    ASSERT_TRUE(list.Insert(1));
    EXPECT_EQ(4, list.count);
    EXPECT_EQ(nullptr, list.items[1].name.data);
    list.items[1].name = StrDupReserve("b", 0);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), Names(list));

    // Past the end the list grows to hold the index.
    ASSERT_TRUE(list.Insert(6));
    EXPECT_EQ(7, list.count);
    EXPECT_EQ(4, list.Count());

    list.Erase(size_t(0));
    EXPECT_EQ((std::vector<std::string>{"b", "c", "d"}), Names(list));
    list.Erase(size_t(10));  // beyond the list: nothing
    EXPECT_EQ(3, list.Count());
    list.Erase();
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(7, list.count);  // the allocation stays
}

TEST(PoolEntries, SortIsByUnsignedBytesWithEmptyNamesLastAndKeepsTheRestInPlace)
{
    tEntry<poolFile> list(6);
    Put(list, 0, "zeta");
    Put(list, 1, "\xe9t\xe9");  // a byte above every ASCII letter
    Put(list, 2, "");
    Put(list, 3, "Beta");
    Put(list, 4, "alpha");
    Put(list, 5, "beta");
    list.Sort(1, 100);  // to is limited to the list
    EXPECT_EQ((std::vector<std::string>{"zeta", "Beta", "alpha", "beta", "\xe9t\xe9"}), Names(list));
    EXPECT_STREQ("", list.items[5].name.data);  // the empty name went last

    list.Sort(0, 0);  // fewer than two elements: nothing
    EXPECT_EQ("zeta", Names(list)[0]);
    list.Sort(0, 5);
    EXPECT_EQ((std::vector<std::string>{"Beta", "alpha", "beta", "zeta", "\xe9t\xe9"}), Names(list));
}

TEST(PoolEntries, StaticCopyHoldsItsOwnName)
{
    poolFile e;
    e.width = 4;
    e.height = 3;
    e.type = 0x41;
    e.name = StrDupReserve("img/a.pic", 0);
    poolFile* copy = poolFile::StaticCopy(e);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(e.name.data, copy->name.data);
    EXPECT_STREQ("img/a.pic", copy->name.data);
    EXPECT_EQ(4, copy->width);
    EXPECT_EQ(3, copy->height);
    EXPECT_EQ(0x41, copy->type);
    // Moving the name out leaves the original untouched.
    NewString taken;
    taken = copy->name;
    EXPECT_STREQ("img/a.pic", e.name.data);
}

TEST(PoolEntriesDeathTest, AGrowthThatMemoryCannotHoldIsReportedAndChangesNothing)
{
    EXPECT_EXIT(
        {
            tEntry<poolFile> list(2);
            list.items[0].name = StrDupReserve("a.pic", 0);
            list.items[1].name = StrDupReserve("b.pic", 0);
            if (!LimitAddressSpace(1 << 20))
                _exit(2);
            bool slotRefused = list.Slot(10'000'000) == nullptr;
            bool insertRefused = !list.Insert(10'000'000);
            bool unchanged = list.count == 2 && list.Count() == 2 &&
                             std::string(list.items[0].name.data) == "a.pic";
            _exit(slotRefused && insertRefused && unchanged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Remove Marked and Clear: the marked entries go in one pass, the rest keep
// their order, and the room they held is given back as an update does, so
// that Count() walks no long unused tail afterwards.
TEST(PoolEntries, RemovingEntriesKeepsTheRestInOrderAndLeavesNoUnusedTail)
{
    FilePool pool;
    for (int i = 0; i < 1000; ++i)
        Put(pool.entries, i, ("n" + std::to_string(i)).c_str());
    // In any order, repeats and indices outside the pool ignored.
    std::vector<int> marked = {999, 0, 5, 5, -1, 1000, 500, 7};
    for (int i = 899; i >= 600; --i)
        marked.push_back(i);
    EXPECT_EQ(305, pool.Remove(marked));
    std::vector<std::string> names = Names(pool.entries);
    ASSERT_EQ(695u, names.size());
    EXPECT_EQ((std::vector<std::string>{"n1", "n2", "n3", "n4", "n6", "n8", "n9"}),
              std::vector<std::string>(names.begin(), names.begin() + 7));
    EXPECT_EQ((std::vector<std::string>{"n499", "n501"}),
              std::vector<std::string>(names.begin() + 496, names.begin() + 498));
    EXPECT_EQ((std::vector<std::string>{"n599", "n900"}),
              std::vector<std::string>(names.begin() + 595, names.begin() + 597));
    EXPECT_EQ("n998", names.back());
    // The room of a read list of 695 names.
    EXPECT_EQ(701, pool.entries.count);

    std::vector<int> all;
    for (int i = 0; i < 695; ++i)
        all.push_back(i);
    EXPECT_EQ(695, pool.Remove(all));
    EXPECT_EQ(0, pool.Count());
    EXPECT_EQ(50, pool.entries.count);
    EXPECT_EQ(0, pool.Remove({0}));

    for (int i = 0; i < 1000; ++i)
        Put(pool.entries, i, "x");
    pool.Clear();
    EXPECT_EQ(0, pool.Count());
    EXPECT_EQ(50, pool.entries.count);
}
