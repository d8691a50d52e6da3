#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/intfield.h"
#include "base/numerics.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "fieldkernels/munkres.h"
#include "fieldkernels/residuepairing.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Picture = std::vector<std::string>;
using Points = std::vector<std::pair<int, int>>;

std::string theProtocol;

class ResiduePairingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSeams();
        theProtocol.clear();
        SetProtocolSink([](const char*, const char* text, size_t) { theProtocol += text; });
    }
    void TearDown() override
    {
        SetProtocolSink(nullptr);
        ResetSeams();
    }
};

// A residue map drawn as text: '+' and '-' residues, 'b' border pixels,
// '.' nothing.
void MakeMap(ByteField& map, const Picture& picture)
{
    map.Create(int(picture[0].size()), int(picture.size()), true);
    ASSERT_FALSE(map.IsEmpty());
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            char c = picture[size_t(y)][size_t(x)];
            map.rows[y][x] = c == '+'   ? RESIDUE_PLUS
                             : c == '-' ? RESIDUE_MINUS
                             : c == 'b' ? RESIDUE_BORDER
                                        : 0;
        }
}

// A w x h map whose outermost rows and columns are border pixels, as the
// residue search marks an unmasked field, with the given residues.
void MakeFramedMap(ByteField& map, int w, int h, const Points& plus, const Points& minus)
{
    Picture picture(size_t(h), std::string(size_t(w), '.'));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                picture[size_t(y)][size_t(x)] = 'b';
    for (auto& p : plus)
        picture[size_t(p.second)][size_t(p.first)] = '+';
    for (auto& p : minus)
        picture[size_t(p.second)][size_t(p.first)] = '-';
    MakeMap(map, picture);
}

Picture MapPicture(const ByteField& map)
{
    Picture picture;
    for (int y = 0; y < map.height; ++y) {
        std::string row;
        for (int x = 0; x < map.width; ++x) {
            unsigned char v = map.rows[y][x];
            row += v == RESIDUE_PLUS     ? '+'
                   : v == RESIDUE_MINUS  ? '-'
                   : v == RESIDUE_BORDER ? 'b'
                   : v == RESIDUE_CUT    ? '#'
                   : v == 0              ? '.'
                                         : '?';
        }
        picture.push_back(row);
    }
    return picture;
}

Picture Copy(const ByteField& map)
{
    return MapPicture(map);
}

Points Walk(int cx, int cy, int w, int h, size_t stopAfter = 0)
{
    Points visited;
    WalkRings(cx, cy, w, h, [&](int x, int y) {
        visited.push_back({x, y});
        return visited.size() == stopAfter;
    });
    return visited;
}

void SetItem(IntField& table, int i, int side, int row, int column, int flag)
{
    table.rows[i][3 * side] = row;
    table.rows[i][3 * side + 1] = column;
    table.rows[i][3 * side + 2] = flag;
}

const int U = UNPAIRABLE_COST;

// Left: a negative residue at row 0, column 0, a border pixel at row 0,
// column 3, a dummy; right: a positive residue at row 4, column 0, the
// same border pixel, a dummy.
void MakeSmallTable(IntField& table)
{
    table.Create(PAIR_TABLE_WIDTH, 3, true);
    ASSERT_FALSE(table.IsEmpty());
    SetItem(table, 0, 0, 0, 0, 0);
    SetItem(table, 1, 0, 0, 3, PAIR_BORDER_FLAG);
    SetItem(table, 2, 0, U, U, 0);
    SetItem(table, 0, 1, 4, 0, 0);
    SetItem(table, 1, 1, 0, 3, PAIR_BORDER_FLAG);
    SetItem(table, 2, 1, U, U, 0);
}

std::vector<std::vector<int>> Rows(const IntField& field)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < field.height; ++y)
        rows.emplace_back(field.rows[y], field.rows[y] + field.width);
    return rows;
}

} // namespace

// ---- Ring walk -------------------------------------------------------------------

TEST_F(ResiduePairingTest, RingsAreWalkedFromTheMiddleOfEachSide)
{
    Points expected = {
        // ring 1: the middles of the top, right, bottom and left sides,
        // then the corners
        {2, 1}, {3, 2}, {2, 3}, {1, 2}, {3, 1}, {3, 3}, {1, 3}, {1, 1},
        // ring 2: t = 0, t = 1 with s = +1 and -1, then the corners
        {2, 0}, {4, 2}, {2, 4}, {0, 2}, {3, 0}, {4, 3}, {1, 4}, {0, 1},
        {1, 0}, {4, 1}, {3, 4}, {0, 3}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    EXPECT_EQ(expected, Walk(2, 2, 5, 5));
    EXPECT_EQ(Points({{2, 1}, {3, 2}, {2, 3}}), Walk(2, 2, 5, 5, 3));
}

TEST_F(ResiduePairingTest, RingsFollowTheLiteralOrderOnMapsOfAnyShape)
{
    // Every ring, every t and both signs, with the points outside skipped
    // one by one: the walk may only leave out what lies outside.
    auto literal = [](int cx, int cy, int w, int h) {
        Points visited;
        for (int r = 1; r <= w + h + 40; ++r)
            for (int t = 0; t <= r; ++t)
                for (int s : {1, -1}) {
                    if (s < 0 && (t == 0 || t == r))
                        break;
                    int px[4] = {cx + s * t, cx + r, cx - s * t, cx - r};
                    int py[4] = {cy - r, cy + s * t, cy + r, cy - s * t};
                    for (int k = 0; k < 4; ++k)
                        if (px[k] >= 0 && px[k] < w && py[k] >= 0 && py[k] < h)
                            visited.push_back({px[k], py[k]});
                }
        return visited;
    };
    for (auto size : Points {{1, 1}, {1, 9}, {9, 1}, {5, 7}, {8, 3}})
        for (int cy = -3; cy < size.second + 3; ++cy)
            for (int cx = -3; cx < size.first + 3; ++cx)
                ASSERT_EQ(literal(cx, cy, size.first, size.second),
                          Walk(cx, cy, size.first, size.second))
                    << size.first << " x " << size.second << " around " << cx << "," << cy;
}

TEST_F(ResiduePairingTest, RingsCoverTheMapOnceFromAnyCentre)
{
    const int w = 7, h = 4;
    for (auto centre : Points {{0, 0}, {6, 3}, {3, 1}, {-3, 1}, {10, 10}, {2, -40}}) {
        std::vector<int> seen(size_t(w * h), 0);
        for (auto& p : Walk(centre.first, centre.second, w, h))
            ++seen[size_t(p.second * w + p.first)];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool isCentre = x == centre.first && y == centre.second;
                EXPECT_EQ(isCentre ? 0 : 1, seen[size_t(y * w + x)])
                    << "centre " << centre.first << "," << centre.second << " pixel " << x << ","
                    << y;
            }
    }
}

// ---- Nearest neighbour -------------------------------------------------------------

TEST_F(ResiduePairingTest, NearestTakesTheFirstBorderPixelInRingOrder)
{
    // The corner of ring 3 (squared distance 18) comes before the middle of
    // ring 4 (16).
    ByteField map, cuts;
    MakeMap(map, {".........",
                  ".b.......",
                  ".........",
                  ".........",
                  "....+....",
                  ".........",
                  ".........",
                  ".........",
                  "....b...."});
    Picture before = Copy(map);
    int sum = 0, count = -1;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsNearest(map, 0, 0, sum, count, cuts));
    EXPECT_EQ(18, sum);
    EXPECT_EQ(1, count);
    EXPECT_EQ(Picture({".........",
                       ".#.......",
                       "..#......",
                       "...#.....",
                       "....#....",
                       ".........",
                       ".........",
                       ".........",
                       "........."}),
              MapPicture(cuts));
    EXPECT_EQ(before, MapPicture(map));
}

TEST_F(ResiduePairingTest, NearestJoinsAdjacentOppositeResiduesByAUnitCut)
{
    ByteField map, cuts;
    MakeFramedMap(map, 9, 9, {{5, 4}}, {{4, 4}});
    int sum = 3, count = 0;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsNearest(map, 0, 0, sum, count, cuts));
    EXPECT_EQ(4, sum);  // added to what the caller had
    EXPECT_EQ(1, count);
    EXPECT_EQ("....##...", MapPicture(cuts)[4]);
}

TEST_F(ResiduePairingTest, NearestHandlesResiduesInRingOrderAroundTheScanStart)
{
    // Two positive residues want the negative one between them: the one
    // the scan meets first gets it, the other goes to the border.
    ByteField map, cuts;
    MakeFramedMap(map, 9, 9, {{3, 4}, {5, 4}}, {{4, 4}});
    struct Case {
        int scanX;
        std::string row;
    } cases[] = {{8, "######..."}, {0, "...######"}};
    for (auto& c : cases) {
        int sum = 0, count = 0;
        EXPECT_EQ(BRANCHCUT_OK, DrawCutsNearest(map, c.scanX, 4, sum, count, cuts));
        EXPECT_EQ(1 + 9, sum);
        EXPECT_EQ(2, count);
        EXPECT_EQ(c.row, MapPicture(cuts)[4]) << "scan start " << c.scanX;
    }
}

TEST_F(ResiduePairingTest, NearestCutsAResidueOnTheScanStart)
{
    ByteField map, cuts;
    MakeFramedMap(map, 7, 7, {{3, 3}}, {});
    int sum = 0, count = 0;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsNearest(map, 3, 3, sum, count, cuts));
    EXPECT_EQ(1, count);
    EXPECT_EQ(9, sum);
    Picture picture = MapPicture(cuts);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ("...#...", picture[size_t(y)]);
}

TEST_F(ResiduePairingTest, NearestLeavesBorderPixelsFreeForEveryResidue)
{
    ByteField map, cuts;
    MakeMap(map, {".....", ".+b+.", "....."});
    int sum = 0, count = 0;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsNearest(map, 0, 0, sum, count, cuts));
    EXPECT_EQ(2, count);
    EXPECT_EQ(2, sum);
    EXPECT_EQ(".###.", MapPicture(cuts)[1]);
}

TEST_F(ResiduePairingTest, NearestFailsForAResidueWithoutPartner)
{
    ByteField map, cuts;
    MakeMap(map, {".....", "..+..", ".+..."});
    int sum = 0, count = 0;
    EXPECT_EQ(BRANCHCUT_NO_PARTNER, DrawCutsNearest(map, 0, 0, sum, count, cuts));
}

// ---- Local groups ------------------------------------------------------------------

TEST_F(ResiduePairingTest, LocalGroupPutsOwnSignResiduesOnTheSeedsSide)
{
    ByteField map;
    MakeMap(map, {"..........", "..........", "..........", "..........", "....--.+..",
                  "..........", ".........."});
    int error = -1;
    IntField table = CollectLocalResidues(4, 4, map, 1, error);
    EXPECT_EQ(BRANCHCUT_OK, error);
    EXPECT_EQ(std::vector<std::vector<int>>({{4, 4, 0, 4, 7, 0}, {4, 5, 0, U, U, 0}}),
              Rows(table));

    // A border pixel joins both sides and counts as a partner.
    MakeMap(map, {"....", ".+..", "...b"});
    table = CollectLocalResidues(1, 1, map, 1, error);
    EXPECT_EQ(BRANCHCUT_OK, error);
    EXPECT_EQ(std::vector<std::vector<int>>({{2, 3, 127, 1, 1, 0}, {U, U, 0, 2, 3, 127}}),
              Rows(table));
}

TEST_F(ResiduePairingTest, LocalGroupFailures)
{
    ByteField map;
    MakeMap(map, {"........", "..+..-..", "........"});
    int error = 0;
    EXPECT_TRUE(CollectLocalResidues(1, 2, map, 2, error).IsEmpty());
    EXPECT_EQ(BRANCHCUT_NO_PARTNER, error);  // one partner where two are asked for
    EXPECT_TRUE(CollectLocalResidues(0, 0, map, 1, error).IsEmpty());
    EXPECT_EQ(BRANCHCUT_UNUSABLE_INPUT, error);  // no residue there

    // A side would reach 1000 items before the one partner is met.
    Picture full(30, std::string(40, '+'));
    full[29][39] = '-';
    MakeMap(map, full);
    EXPECT_TRUE(CollectLocalResidues(0, 0, map, 1, error).IsEmpty());
    EXPECT_EQ(BRANCHCUT_NO_PARTNER, error);
}

// ---- Tables and costs ----------------------------------------------------------------

TEST_F(ResiduePairingTest, PairingTableListsItemsInRowOrderPaddedWithDummies)
{
    ByteField map;
    MakeMap(map, {"b.-.", "+..b", "..+."});
    IntField table = BuildPairingTable(map, 4);
    EXPECT_EQ(std::vector<std::vector<int>>({{0, 0, 127, 0, 0, 127},
                                             {0, 2, 0, 1, 0, 0},
                                             {1, 3, 127, 1, 3, 127},
                                             {U, U, 0, 2, 2, 0}}),
              Rows(table));
    EXPECT_EQ(5, BuildPairingTable(map, 5).height);
    EXPECT_TRUE(BuildPairingTable(map, 3).IsEmpty());  // four items on the right
}

TEST_F(ResiduePairingTest, CostsFollowTheKindsOfTheItems)
{
    IntField table;
    MakeSmallTable(table);
    IntField cost = BuildCostMatrix(table, 5);
    EXPECT_EQ(std::vector<std::vector<int>>({{16, 45, U}, {125, 0, 0}, {U, 0, 0}}), Rows(cost));
}

TEST_F(ResiduePairingTest, CostsSaturateBelowTheUnpairableCost)
{
    IntField table;
    MakeSmallTable(table);
    IntField cost = BuildCostMatrix(table, INT_MAX);
    EXPECT_EQ(std::vector<std::vector<int>>({{16, U - 1, U}, {U - 1, 0, 0}, {U, 0, 0}}),
              Rows(cost));

    // Residues farther apart than the unpairable cost.
    SetItem(table, 0, 1, 29999, 29999, 0);
    cost = BuildCostMatrix(table, 1);
    EXPECT_EQ(U - 1, cost.rows[0][0]);
}

TEST_F(ResiduePairingTest, DrawPairCutsDrawsTheAssignedPairsBelowTheLimit)
{
    ByteField map, cuts, assignment;
    const Picture picture = {"-..b", "....", "....", "....", "+..."};
    IntField table;
    MakeSmallTable(table);
    assignment.Create(3, 3, true);
    for (int i = 0; i < 3; ++i)
        assignment.rows[i][i] = 1;

    struct Case {
        long long limit;
        int paired;
        int sum;
    } cases[] = {{-1, 2, 16}, {17, 2, 16}, {16, 0, 0}};
    for (auto& c : cases) {
        MakeMap(map, picture);
        cuts.Create(4, 5, true);
        int sum = 0;
        EXPECT_EQ(c.paired, DrawPairCuts(table, assignment, map, c.limit, sum, cuts))
            << "limit " << c.limit;
        EXPECT_EQ(c.sum, sum);
        // The residues of a cut are cleared; border pixels paired with each
        // other draw nothing.
        EXPECT_EQ(c.paired ? Picture({"...b", "....", "....", "....", "...."}) : picture,
                  MapPicture(map));
        EXPECT_EQ(c.paired ? Picture({"#...", "#...", "#...", "#...", "#..."})
                           : Picture(5, "...."),
                  MapPicture(cuts));
    }

    // Both residues to the border pixel: one paired residue per cut, and
    // the border pixel stays.
    MakeMap(map, picture);
    cuts.Create(4, 5, true);
    assignment.Create(3, 3, true);
    assignment.rows[0][1] = assignment.rows[1][0] = assignment.rows[2][2] = 1;
    int sum = 0;
    EXPECT_EQ(2, DrawPairCuts(table, assignment, map, -1, sum, cuts));
    EXPECT_EQ(9 + 25, sum);
    EXPECT_EQ(Picture({"...b", "....", "....", "....", "...."}), MapPicture(map));

    ByteField wrongSize(3, 3, true);
    EXPECT_EQ(-1, DrawPairCuts(table, assignment, map, -1, sum, wrongSize));
}

// ---- Local minimum-cost matching -------------------------------------------------------

TEST_F(ResiduePairingTest, LocalMatchingGrowsTheLimitUntilAPairFits)
{
    struct Case {
        std::string row;
        int sum;
        std::string cuts;
    } cases[] = {
        {"b...-+..b", 1, "....##..."},  // drawn in the first pass, 1 < 2
        {"b.+...-.b", 8, "###...###"},  // each to its border pixel at 4 < 8
        {"..+...-..", 16, "..#####.."}, // with no border, at a limit of 32
    };
    for (auto& c : cases) {
        ByteField map, cuts;
        Picture picture(9, ".........");
        picture[4] = c.row;
        MakeMap(map, picture);
        int sum = 0;
        EXPECT_EQ(BRANCHCUT_OK, DrawCutsLocalMatching(map, 1, 2, 2, 1, sum, nullptr, cuts));
        EXPECT_EQ(c.sum, sum) << c.row;
        EXPECT_EQ(c.cuts, MapPicture(cuts)[4]);
        EXPECT_EQ(picture, MapPicture(map));
    }
}

TEST_F(ResiduePairingTest, LocalMatchingLimitsAreComputedIn64Bits)
{
    // A pair 29999 pixels apart needs a limit beyond 2^31; the bound
    // 30000^2 x factor is 2.7e9 for a factor of 3.  With a factor of 1 the
    // bound (9e8) ends the passes first.
    ByteField map, cuts;
    map.Create(30000, 1, true);
    ASSERT_FALSE(map.IsEmpty());
    map.rows[0][0] = RESIDUE_MINUS;
    map.rows[0][29999] = RESIDUE_PLUS;
    int sum = 0;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsLocalMatching(map, 1, 2, 2, 3, sum, nullptr, cuts));
    EXPECT_EQ(29999 * 29999, sum);
    EXPECT_EQ(std::string(30000, '#'), MapPicture(cuts)[0]);

    sum = 0;
    EXPECT_EQ(BRANCHCUT_LIMIT_OUTGREW,
              DrawCutsLocalMatching(map, 1, 2, 2, 1, sum, nullptr, cuts));
    EXPECT_EQ(0, sum);
}

TEST_F(ResiduePairingTest, LocalMatchingCutsToAFarBorderWithAHugeFactor)
{
    // factor x d2 = 2^31 x 39601 would pass the unpairable cost (and an
    // int); saturated, the border is still cheaper than no partner.
    ByteField map, cuts;
    Picture picture = {std::string(200, '.')};
    picture[0][0] = '+';
    picture[0][199] = 'b';
    MakeMap(map, picture);
    int sum = 0;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsLocalMatching(map, 1, 1, 2, INT_MAX, sum, nullptr, cuts));
    EXPECT_EQ(199 * 199, sum);
    EXPECT_EQ(std::string(200, '#'), MapPicture(cuts)[0]);
}

TEST_F(ResiduePairingTest, LocalMatchingFailures)
{
    ByteField map, cuts;
    MakeMap(map, {"........", "..+..-..", "........"});
    int sum = 0;
    EXPECT_EQ(BRANCHCUT_NO_PARTNER, DrawCutsLocalMatching(map, 2, 2, 2, 1, sum, nullptr, cuts));

    ProgressFrame* handle = nullptr;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsLocalMatching(map, 1, 2, 2, 1, sum, &handle, cuts));
    EXPECT_EQ("\nCalculation Finished", theProtocol);

    // The report at the end of the row where both residues were paired.
    theProtocol.clear();
    ScriptProgressAbort(0);
    EXPECT_EQ(BRANCHCUT_ABORTED, DrawCutsLocalMatching(map, 1, 2, 2, 1, sum, &handle, cuts));
    EXPECT_EQ("\nCalculation Aborted (100%)", theProtocol);
}

// ---- Global minimum-cost matching -------------------------------------------------------

TEST_F(ResiduePairingTest, GlobalMatchingWeighsPairsAgainstBorderCuts)
{
    // n = max(P + B, N + B) with the 24 border pixels of a 7 x 7 frame.
    struct Case {
        Points plus, minus;
        int factor;
        int sum;
        std::string row;
    } cases[] = {
        {{{4, 3}}, {{2, 3}}, 1, 4, "..###.."},   // the pair (4) beats two border cuts (8)
        {{{5, 3}}, {{1, 3}}, 1, 2, "##...##"},   // two border cuts (2) beat the pair (16)
        {{{5, 3}}, {{1, 3}}, 9, 16, ".#####."},  // unless the border costs nine times more
    };
    for (auto& c : cases) {
        ByteField map, cuts;
        MakeFramedMap(map, 7, 7, c.plus, c.minus);
        Picture before = Copy(map);
        int sum = 0;
        EXPECT_EQ(BRANCHCUT_OK, DrawCutsMatching(map, 25, c.factor, sum, nullptr, cuts));
        EXPECT_EQ(c.sum, sum);
        Picture expected(7, ".......");
        expected[3] = c.row;
        EXPECT_EQ(expected, MapPicture(cuts));  // border pixels paired with each other draw nothing
        EXPECT_EQ(before, MapPicture(map));
    }
}

TEST_F(ResiduePairingTest, GlobalMatchingWithoutItemsAndAbort)
{
    ByteField map, cuts;
    MakeMap(map, {"....", "....", "...."});
    int sum = 7;
    ProgressFrame* handle = nullptr;
    EXPECT_EQ(BRANCHCUT_OK, DrawCutsMatching(map, 0, 1, sum, &handle, cuts));
    EXPECT_EQ(0, sum);
    EXPECT_EQ(Picture(3, "...."), MapPicture(cuts));
    EXPECT_EQ("\nCalculation Finished", theProtocol);

    theProtocol.clear();
    MakeFramedMap(map, 7, 7, {{5, 3}}, {{1, 3}});
    ScriptProgressAbort(0);
    EXPECT_EQ(BRANCHCUT_ABORTED, DrawCutsMatching(map, 25, 1, sum, &handle, cuts));
    EXPECT_EQ(0u, theProtocol.find("\nCalculation Aborted"));

    // A table that cannot hold the items.
    EXPECT_EQ(BRANCHCUT_NO_MEMORY, DrawCutsMatching(map, 3, 1, sum, nullptr, cuts));
}

// ---- Cut masks -------------------------------------------------------------------------

// A mask of a w x h map drawn as text, '#' for a set bit.
Picture MaskPicture(const ByteArray& mask, int w, int h)
{
    Picture picture(size_t(h), std::string(size_t(w), '.'));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GetMaskBit(mask.data, unsigned(y * w + x)))
                picture[size_t(y)][size_t(x)] = '#';
    return picture;
}

TEST_F(ResiduePairingTest, EveryPlacementMasksTheCutPixels)
{
    // A diagonal pair (squared length 8) on a wider than high map, each
    // residue 3 pixels from the frame: every placement prefers the pair to
    // two border cuts (9 + 9).  n = 1 + the 36 border pixels.
    ByteField map;
    MakeFramedMap(map, 11, 9, {{6, 5}}, {{4, 3}});
    Picture before = Copy(map);
    Picture expected(9, "...........");
    expected[3] = "....#......";
    expected[4] = ".....#.....";
    expected[5] = "......#....";
    int cuts = 0;
    struct Case {
        const char* placement;
        std::function<ByteArray&(int& error, int& sum)> place;
    } cases[] = {
        {"nearest",
         [&](int& error, int& sum) -> ByteArray& {
             return PlaceCutsNearest(map, 0, 0, error, sum, cuts);
         }},
        {"local matching",
         [&](int& error, int& sum) -> ByteArray& {
             return PlaceCutsLocalMatching(map, 1, 2, 2, 1, sum, error, nullptr);
         }},
        {"global matching",
         [&](int& error, int& sum) -> ByteArray& {
             return PlaceCutsMatching(map, 37, 1, sum, error, nullptr);
         }},
    };
    for (auto& c : cases) {
        int error = -1, sum = 1;
        ByteArray mask(c.place(error, sum));
        EXPECT_EQ(BRANCHCUT_OK, error) << c.placement;
        EXPECT_EQ(1 + 8, sum) << c.placement;
        ASSERT_EQ((11 * 9 + 7) / 8, mask.length) << c.placement;
        EXPECT_EQ(expected, MaskPicture(mask, 11, 9)) << c.placement;
        EXPECT_EQ(before, MapPicture(map)) << c.placement;
    }
    EXPECT_EQ(1, cuts);
}

TEST_F(ResiduePairingTest, GlobalPlacementWithoutItemsGivesAClearMask)
{
    ByteField map;
    MakeMap(map, {".....", ".....", "....."});
    int error = -1, sum = 7;
    ProgressFrame* handle = nullptr;
    ByteArray mask(PlaceCutsMatching(map, 0, 1, sum, error, &handle));
    EXPECT_EQ(BRANCHCUT_OK, error);
    EXPECT_EQ(0, sum);
    ASSERT_EQ(2, mask.length);
    EXPECT_EQ(Picture(3, "....."), MaskPicture(mask, 5, 3));
    EXPECT_EQ("\nCalculation Finished", theProtocol);
}

TEST_F(ResiduePairingTest, FailedPlacementsGiveTheirCodeAndAnEmptyMask)
{
    ByteField empty, lone, crowded, framed;
    MakeMap(lone, {".....", "..+..", ".+..."});
    MakeMap(crowded, {"........", "..+..-..", "........"});
    MakeFramedMap(framed, 7, 7, {{5, 3}}, {{1, 3}});
    ProgressFrame* handle = nullptr;
    int sum = 0, cuts = 0;
    struct Case {
        const char* what;
        int code;
        std::function<ByteArray&(int& error)> place;
    } cases[] = {
        {"nearest without a map", BRANCHCUT_NO_MEMORY,
         [&](int& error) -> ByteArray& { return PlaceCutsNearest(empty, 0, 0, error, sum, cuts); }},
        {"nearest without a partner", BRANCHCUT_NO_PARTNER,
         [&](int& error) -> ByteArray& { return PlaceCutsNearest(lone, 0, 0, error, sum, cuts); }},
        {"local matching without a map", BRANCHCUT_NO_MATCHING_IMAGES,
         [&](int& error) -> ByteArray& {
             return PlaceCutsLocalMatching(empty, 1, 2, 2, 1, sum, error, nullptr);
         }},
        {"local matching with more partners than the field has", BRANCHCUT_NO_PARTNER,
         [&](int& error) -> ByteArray& {
             return PlaceCutsLocalMatching(crowded, 2, 2, 2, 1, sum, error, nullptr);
         }},
        {"global matching without a map", BRANCHCUT_NO_MEMORY,
         [&](int& error) -> ByteArray& { return PlaceCutsMatching(empty, 1, 1, sum, error, nullptr); }},
        {"global matching of no items without a map", BRANCHCUT_NO_MATCHING_IMAGES,
         [&](int& error) -> ByteArray& { return PlaceCutsMatching(empty, 0, 1, sum, error, nullptr); }},
        {"global matching aborted", BRANCHCUT_ABORTED,
         [&](int& error) -> ByteArray& {
             ScriptProgressAbort(0);
             return PlaceCutsMatching(framed, 25, 1, sum, error, &handle);
         }},
    };
    for (auto& c : cases) {
        ByteArray::Result().Create(4, true);  // a stale result must not show through
        int error = -1;
        ByteArray mask(c.place(error));
        EXPECT_EQ(c.code, error) << c.what;
        EXPECT_TRUE(mask.IsEmpty()) << c.what;
    }
}

// ---- Border reductions -------------------------------------------------------------------

TEST_F(ResiduePairingTest, NearestReductionKeepsEachResiduesNearestBorderPixel)
{
    ByteField map;
    MakeFramedMap(map, 9, 9, {{6, 4}}, {{2, 4}});
    int kept = -1, error = -1;
    ReduceBorderPixelsNearest(map, kept, error);
    EXPECT_EQ(BRANCHCUT_OK, error);
    EXPECT_EQ(2, kept);
    Picture expected(9, ".........");
    expected[4] = "b.-...+.b";
    EXPECT_EQ(expected, MapPicture(map));

    // Two residues with the same nearest border pixel keep it once.
    MakeMap(map, {"b....", ".+...", ".-...", ".....", "....b"});
    ReduceBorderPixelsNearest(map, kept, error);
    EXPECT_EQ(1, kept);
    EXPECT_EQ(Picture({"b....", ".+...", ".-...", ".....", "....."}), MapPicture(map));

    MakeMap(map, {".....", ".+-..", "....."});
    ReduceBorderPixelsNearest(map, kept, error);
    EXPECT_EQ(BRANCHCUT_NO_PARTNER, error);
}

TEST_F(ResiduePairingTest, NeighbourhoodReductionKeepsOneBorderPixelPerResidue)
{
    // Each residue's walk ends after the given number of neighbours
    // (opposite residues or former border pixels) or at the first former
    // border pixel not kept yet, which it keeps.
    struct Case {
        int neighbours;
        int kept;
        std::string top, middle;
    } cases[] = {
        {1, 0, ".........", "....+-..."},  // each has the other as its one neighbour
        {3, 2, "....b....", "....+-..b"},
    };
    for (auto& c : cases) {
        ByteField map;
        MakeFramedMap(map, 9, 9, {{4, 4}}, {{5, 4}});
        int kept = -1, error = -1;
        ReduceBorderPixelsNeighbourhood(map, c.neighbours, kept, error);
        EXPECT_EQ(BRANCHCUT_OK, error);
        EXPECT_EQ(c.kept, kept);
        Picture expected(9, ".........");
        expected[0] = c.top;
        expected[4] = c.middle;
        EXPECT_EQ(expected, MapPicture(map)) << c.neighbours << " neighbours";
    }

    ByteField map;
    MakeMap(map, {".....", ".+-..", "....."});
    int kept = 0, error = 0;
    ReduceBorderPixelsNeighbourhood(map, 5, kept, error);
    EXPECT_EQ(BRANCHCUT_NO_PARTNER, error);
}
