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
