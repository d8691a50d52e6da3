// Rotations, mirrors, sums and the Cholesky solvers of DoubleField.

#include "data/doublearray.h"
#include "tests/data/datafiles.h"
#include "tests/data/doublefields.h"

#include <cmath>

namespace {

// Pixel (x, y) holds y * w + x + 1, so the values run 1, 2, 3 in row order and no two are equal;
// any misplaced pixel changes the compared vector. For w = 3 the pixel (2, 1) holds 6.
DoubleField Numbered(int w, int h)
{
    return FieldFrom(w, h, [w](int x, int y) { return double(y * w + x + 1); }, KIND_PHASE);
}

std::vector<double> Items(const DoubleArray& a)
{
    return a.IsEmpty() ? std::vector<double>() : std::vector<double>(a.items, a.items + a.length);
}

TEST(DoubleFieldRotate, QuarterTurnsOfThreeByTwo)
{
    DoubleField f = FieldOf(3, 2, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(f.Rotate90());
    EXPECT_EQ(2, f.width);
    EXPECT_EQ(3, f.height);
    // The right column 3, 6 becomes the top row and the field becomes 2 wide and 3 high: old pixel
    // (x, y) lands in row W - 1 - x, column y.
    EXPECT_EQ((std::vector<double>{3, 6, 2, 5, 1, 4}), ValuesOf(f));

    DoubleField g = FieldOf(3, 2, {1, 2, 3, 4, 5, 6});
    // Rotate270 turns the other way: the left column read upwards, 4 then 1, becomes the top row.
    ASSERT_TRUE(g.Rotate270());
    EXPECT_EQ((std::vector<double>{4, 1, 5, 2, 6, 3}), ValuesOf(g));
}

TEST(DoubleFieldRotate, IdentitiesOnSquareAndOblongFields)
{
    for (auto size : {std::pair<int, int>{5, 5}, {4, 4}, {7, 3}, {2, 9}, {1, 1}, {1, 6}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        DoubleField ref = Numbered(size.first, size.second);
        ref.SetFormat("%.3f");
        std::vector<double> original = ValuesOf(ref);

        DoubleField f = Numbered(size.first, size.second);
        f.SetFormat("%.3f");
        // Four quarter turns must give back the original values, and kind and format must survive
        // every turn.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(f.Rotate90());
        EXPECT_EQ(original, ValuesOf(f));
        EXPECT_EQ(KIND_PHASE, f.kind);
        EXPECT_STREQ("%.3f", f.GetFormat());

        ASSERT_TRUE(f.Rotate90());
        ASSERT_TRUE(f.Rotate270());
        EXPECT_EQ(original, ValuesOf(f));

        // Two quarter turns make a half turn, which is both mirrors.
        DoubleField half = Numbered(size.first, size.second);
        ASSERT_TRUE(half.Rotate180());
        // f is in its original orientation again here, so these two turns start from the same
        // layout as half.
        f.Rotate90();
        f.Rotate90();
        EXPECT_EQ(ValuesOf(half), ValuesOf(f));
        DoubleField mirrored = Numbered(size.first, size.second);
        ASSERT_TRUE(mirrored.MirrorTopBottom());
        ASSERT_TRUE(mirrored.MirrorLeftRight());
        EXPECT_EQ(ValuesOf(half), ValuesOf(mirrored));
        ASSERT_TRUE(half.Rotate180());
        EXPECT_EQ(original, ValuesOf(half));
    }
}

TEST(DoubleFieldRotate, PixelsGoWhereTheTurnSays)
{
    const int W = 37, H = 70;  // larger than one exchange block
    DoubleField f = Numbered(W, H);
    DoubleField ref = Numbered(W, H);
    ASSERT_TRUE(f.Rotate90());
    // Every pixel is checked. After Rotate90 pixel (x, y) sits in row W - 1 - x, column y, and
    // after Rotate270 in row x, column H - 1 - y; with W = 37 and H = 70 the pixel (0, 0) ends in
    // rows[36][0] and rows[0][69].
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(ref.rows[y][x], f.rows[W - 1 - x][y]);
    DoubleField g = Numbered(W, H);
    ASSERT_TRUE(g.Rotate270());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(ref.rows[y][x], g.rows[x][H - 1 - y]);
}

TEST(DoubleFieldRotate, MirrorsAndEmptyFields)
{
    DoubleField f = FieldOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(f.MirrorTopBottom());
    EXPECT_EQ((std::vector<double>{7, 8, 9, 4, 5, 6, 1, 2, 3}), ValuesOf(f));
    ASSERT_TRUE(f.MirrorLeftRight());
    EXPECT_EQ((std::vector<double>{9, 8, 7, 6, 5, 4, 3, 2, 1}), ValuesOf(f));

    DoubleField empty;
    EXPECT_FALSE(empty.Rotate90());
    EXPECT_FALSE(empty.Rotate270());
    EXPECT_FALSE(empty.Rotate180());
    EXPECT_FALSE(empty.MirrorTopBottom());
    EXPECT_FALSE(empty.MirrorLeftRight());
}

TEST(DoubleFieldSums, InvalidValuesAreSkipped)
{
    const double nan = std::nan("");
    DoubleField f = FieldOf(3, 3, {1, nan, 5, nan, nan, INFINITY, 2, nan, 7});
    f.SetFormat("%.2f");
    // Column 0 adds 1 + 2 = 3, column 1 holds only NaNs and gives 0, and column 2 skips the
    // infinity for 5 + 7 = 12; the rows give 1 + 5, 0 and 2 + 7 in the same way.
    DoubleArray columns(f.ColumnSums());
    EXPECT_EQ((std::vector<double>{3, 0, 12}), Items(columns));
    EXPECT_EQ(KIND_ABEL_INTEGRAL, columns.kind);
    EXPECT_STREQ("%.2f", columns.format.data);
    DoubleArray rowSums(f.RowSums());
    EXPECT_EQ((std::vector<double>{6, 0, 9}), Items(rowSums));

    f.kind = KIND_FREQUENCY;
    EXPECT_TRUE(f.ColumnSums().IsEmpty());
    EXPECT_TRUE(f.RowSums().IsEmpty());
}

// A symmetric positive definite matrix and a right-hand side with the
// solution 1, -2, 3, 0.5.
DoubleField Spd()
{
    return FieldOf(4, 4, {4, 1, 2, 0.5, 1, 5, 1, 0, 2, 1, 6, 1, 0.5, 0, 1, 3});
}

DoubleArray Rhs(const DoubleField& a, const std::vector<double>& x)
{
    // b is made with the flag true and then accumulated into, so the sums rely on its items
    // starting at zero; the result is A x.
    DoubleArray b(int(x.size()), true);
    for (int i = 0; i < a.height; ++i)
        for (int j = 0; j < a.width; ++j)
            b.items[i] += a.rows[i][j] * x[size_t(j)];
    return b;
}

TEST(DoubleFieldCholesky, FactorSolvesAndRefines)
{
    const std::vector<double> x = {1, -2, 3, 0.5};
    DoubleField a = Spd();
    DoubleArray b = Rhs(a, x);
    DoubleField u = Spd();
    ASSERT_TRUE(u.CholeskyFactor());
    // The lower triangle keeps the matrix.
    EXPECT_EQ(1.0, u.rows[1][0]);
    EXPECT_EQ(2.0, u.rows[2][0]);
    // U^T U gives A back.
    for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j) {
            // Terms with k > i are zero for a triangular U; the stored lower triangle, which still
            // holds A, must stay out of the sum.
            double s = 0;
            for (int k = 0; k <= i; ++k)
                s += u.rows[k][i] * u.rows[k][j];
            EXPECT_NEAR(a.rows[i][j], s, 1e-12);
        }
    // The plain solve must match x to 1e-12, and the refined one, which also takes the original
    // matrix, must match to 1e-14.
    DoubleArray plain(u.CholeskySolve(b));
    DoubleArray refined(u.SolveRefined(a, b));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(x[size_t(i)], plain.items[i], 1e-12);
        EXPECT_NEAR(x[size_t(i)], refined.items[i], 1e-14);
    }

    // A right-hand side of the wrong length gives an empty result, and a field 3 wide by 4 high or
    // of kind KIND_FREQUENCY is refused.
    DoubleArray shortB(3, true);
    EXPECT_TRUE(u.CholeskySolve(shortB).IsEmpty());
    DoubleField oblong(3, 4, true);
    EXPECT_FALSE(oblong.CholeskyFactor());
    DoubleField spectrum = Spd();
    spectrum.kind = KIND_FREQUENCY;
    EXPECT_FALSE(spectrum.CholeskyFactor());
}

TEST(DoubleFieldCholesky, IndefiniteMatrixMarksItsNegativeRows)
{
    ProtocolCapture protocol;
    // The pivots are 1 and 1 - 2 * 2 / 1 = -3, so the decomposition still succeeds, records the
    // sign -1 for row 1 and logs it as information, not as an error.
    DoubleField f = FieldOf(2, 2, {1, 2, 2, 1});
    DoubleArray signs;
    ASSERT_TRUE(f.CholeskyDecomposition(signs));
    EXPECT_EQ((std::vector<double>{1, -1}), Items(signs));
    EXPECT_EQ("\nInformation: DoubleField::CholeskyDecomposition()\n"
              "  Matrix not positive definite, Row 1",
              protocol.text());

    DoubleField a = FieldOf(2, 2, {1, 2, 2, 1});
    DoubleArray b = Rhs(a, {3, -1});
    // Here b = (3 - 2, 6 - 1) = (1, 5), and the signed solve takes the factor together with the
    // recorded signs.
    DoubleArray x(f.CholeskySolveSigned(b, signs));
    ASSERT_FALSE(x.IsEmpty());
    EXPECT_NEAR(3.0, x.items[0], 1e-12);
    EXPECT_NEAR(-1.0, x.items[1], 1e-12);
    DoubleArray refined(f.SolveRefinedSigned(a, b, signs));
    EXPECT_NEAR(3.0, refined.items[0], 1e-15);
    EXPECT_NEAR(-1.0, refined.items[1], 1e-15);
}

TEST(DoubleFieldCholesky, SignedFactorOfALargerIndefiniteMatrix)
{
    DoubleField a = FieldOf(3, 3, {2, 1, 0, 1, -3, 1, 0, 1, 4});
    DoubleField u = FieldOf(3, 3, {2, 1, 0, 1, -3, 1, 0, 1, 4});
    DoubleArray signs;
    // The pivots are 2, then -3 - 1 / 2 = -3.5 with sign -1, then 4 + 1 / 3.5 with sign +1.
    ASSERT_TRUE(u.CholeskyDecomposition(signs));
    EXPECT_EQ((std::vector<double>{1, -1, 1}), Items(signs));
    // U^T S U gives A back.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            // Entry (i, j) sums U[k][i] s_k U[k][j] over k <= i, with s_k the recorded sign of row
            // k.
            double s = 0;
            for (int k = 0; k <= i; ++k)
                s += u.rows[k][i] * signs.items[k] * u.rows[k][j];
            EXPECT_NEAR(a.rows[i][j], s, 1e-12);
        }
}

TEST(DoubleFieldCholesky, ZeroPivotStops)
{
    ProtocolCapture protocol;
    DoubleField f = FieldOf(2, 2, {0, 1, 1, 0});
    DoubleArray signs;
    // The first pivot is already zero, so the call fails and logs an error naming position (0,0).
    EXPECT_FALSE(f.CholeskyDecomposition(signs));
    EXPECT_EQ("\nError: Aborting Calculation in DoubleField::CholeskyDecomposition()\n"
              "  Zero Element at Position (0,0) encountered",
              protocol.text());
}

}  // namespace
