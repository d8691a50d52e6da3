/*
 * Checks FilterKernel: sizes made odd by an added zero row or column, assignment that moves, deep
 * copies, factor and value texts, integral conversions, the built-in kernels and menu presets, and
 * the text file form of "FL", sizes, numerator, denominator and rows. Kernels are written to
 * tmpfile streams and read from in-memory bodies made by StreamWith, which start after the
 * two-byte id. The KernelFiles fixture initialises the floating-point values. After each test it
 * checks that no scripted message box is pending and then resets the seams.
 */
#include "data/filterkernel.h"

#include "data/arrays.h"
#include "base/containers.h"
#include "base/floatingpoint.h"
#include "base/seams.h"

#include "datafiles.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Reads width * height values from rows[0], relying on the rows being one contiguous block; an
// empty kernel gives an empty list.
std::vector<double> CoefficientsOf(const FilterKernel& k)
{
    if (k.IsEmpty())
        return {};
    return std::vector<double>(k.rows[0], k.rows[0] + k.width * k.height);
}

std::string Written(const FilterKernel& k)
{
    // Writes the kernel to a temporary file and returns all its bytes.
    FilePtr out(tmpfile());
    EXPECT_TRUE(k.Write(out.File()));
    return ContentsOf(out.File());
}

// The kernel read from a body (the bytes after the id).
FilterKernel ReadBody(const std::string& body)
{
    // Read starts after the id, so callers pass the text without "FL", as bytes.substr(2) does
    // below.
    FilePtr in(StreamWith(body));
    FilterKernel k;
    k.Read(in.File());
    return k;
}

class KernelFiles : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    void TearDown() override
    {
        // Every message box a test scripted must have been shown. The replaced hooks are then
        // reset so they do not reach the next test.
        EXPECT_EQ(0u, PendingScriptedBoxes());
        ResetSeams();
    }
    TempFolder tmp;
};

} // namespace

TEST(FilterKernels, SizesAreMadeOddAndZeroSizesGiveTheEmptyKernel)
{
    // Even sizes grow by one: 4 x 6 becomes 5 x 7 with 35 zeros, and the factor starts at 1.
    FilterKernel k(4u, 6u);
    ASSERT_FALSE(k.IsEmpty());
    EXPECT_EQ(5, k.width);
    EXPECT_EQ(7, k.height);
    EXPECT_EQ(std::vector<double>(35, 0.0), CoefficientsOf(k));
    EXPECT_EQ(1.0, k.Factor());
    EXPECT_TRUE(FilterKernel(0u, 3u).IsEmpty());

    // A table of an even width: the added column holds 0.
    const int table[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The 4 x 3 table becomes 5 wide: each row of four gets a 0 at its end, so 1 2 3 4 becomes 1 2
    // 3 4 0. The factor is 2 / 3.
    FilterKernel t(table, 4, 3, 2.0, 3.0);
    ASSERT_EQ(5, t.width);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 11, 12, 0}),
              CoefficientsOf(t));
    EXPECT_DOUBLE_EQ(2.0 / 3.0, t.Factor());
    // A null table gives the empty kernel.
    EXPECT_TRUE(FilterKernel(static_cast<const int*>(nullptr), 3, 3, 1, 1).IsEmpty());
    const short shorts[] = {1, -2, 3};
    EXPECT_EQ((std::vector<double>{1, -2, 3}), CoefficientsOf(FilterKernel(shorts, 3, 1, 1, 1)));

    // Adopting a matrix of an even size frees it and leaves the kernel empty.
    double** m = nullptr;
    tMatrix(m, 2, 3);
    // The kernel takes over the matrix: it clears the caller's pointer even though the even sizes
    // leave the kernel empty.
    FilterKernel adopted(m, 2, 3);
    EXPECT_EQ(nullptr, m);
    EXPECT_TRUE(adopted.IsEmpty());
}

TEST(FilterKernels, CopyingMovesAndCopyIsDeep)
{
    FilterKernel k(3u, 3u);
    k.Fill(2.0);
    k.SetFactor(1.0, 16.0);
    FilterKernel target;
    // Assignment moves the coefficients, leaving the source with no rows and zero sizes.
    target = k;
    EXPECT_EQ(nullptr, k.rows);
    EXPECT_EQ(0, k.width);
    EXPECT_EQ(0, k.height);
    EXPECT_EQ(16.0, k.denominator);  // the source keeps its factor
    EXPECT_EQ(std::vector<double>(9, 2.0), CoefficientsOf(target));

    FilterKernel copy = target.Copy();
    EXPECT_EQ(CoefficientsOf(target), CoefficientsOf(copy));
    EXPECT_EQ(16.0, copy.denominator);
    copy.rows[1][1] = 5.0;
    // Copy is deep: changing the copy leaves the original's 2.0 in place.
    EXPECT_EQ(2.0, target.rows[1][1]);

    // A copy of the static result itself, and of an empty kernel.
    target.Copy();
    // The copy of the static result must match target, whose Copy call just before filled it, and
    // copying an empty kernel gives an empty one.
    FilterKernel again = FilterKernel::Result().Copy();
    EXPECT_EQ(CoefficientsOf(target), CoefficientsOf(again));
    EXPECT_TRUE(FilterKernel().Copy().IsEmpty());
}

TEST(FilterKernels, FactorAndValueTexts)
{
    FilterKernel k(3u, 3u);
    k.SetFactor(1.0, 16.0);
    // 1 over 16 shows as "1/16" and has the value 0.0625.
    EXPECT_STREQ("1/16", k.FactorText());
    EXPECT_DOUBLE_EQ(0.0625, k.Factor());

    const struct {
        const char* text;
        double num, den;
    } cases[] = {{"2/0", 2, 1}, {"0.5", 0.5, 1}, {"3/4", 3, 4}, {"-1.5/2", -1.5, 2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(k.SetFactorText(c.text)) << c.text;
        double num = 0, den = 0;
        ASSERT_TRUE(k.GetFactor(&num, &den));
        EXPECT_EQ(c.num, num) << c.text;
        EXPECT_EQ(c.den, den) << c.text;
    }
    // An empty text, a null text and a null denominator pointer are all refused.
    EXPECT_FALSE(k.SetFactorText(""));
    EXPECT_FALSE(k.SetFactorText(nullptr));
    double num;
    EXPECT_FALSE(k.GetFactor(&num, nullptr));

    k.rows[0][2] = 0.1234567;
    // Values show with six significant digits, so 0.1234567 becomes "0.123457". Row 3 and column
    // -1 lie outside the 3 x 3 kernel and give null.
    EXPECT_STREQ("0.123457", k.ValueText(0, 2));
    EXPECT_EQ(nullptr, k.ValueText(3, 0));
    EXPECT_EQ(nullptr, k.ValueText(0, -1));
    EXPECT_STREQ("Filter Kernel (*.flt)|*.flt", k.GetFileFilter());
    // An empty kernel has no file filter.
    EXPECT_EQ(nullptr, FilterKernel().GetFileFilter());
}

TEST(FilterKernels, IntegralCoefficientsAsShortsAndInts)
{
    // Built-in kernel 7, the first highpass one, holds -1 around a centre of 9.
    ShortArray shorts = theBuiltinKernels(7)->ToShortArray();
    ASSERT_EQ(9, shorts.length);
    EXPECT_EQ((std::vector<short>{-1, -1, -1, -1, 9, -1, -1, -1, -1}),
              std::vector<short>(shorts.data, shorts.data + 9));

    // This test has no fixture, so the floating-point values are initialised here before
    // theInvalidValue and thePlusInfinity are read.
    InitFloatingPoint();
    // Each bad value is refused: 0.5 is not integral, 40000 and -32769 lie outside the short
    // range, and the invalid value and infinity are not finite numbers.
    for (double bad : {0.5, 40000.0, -32769.0, theInvalidValue, thePlusInfinity}) {
        FilterKernel k(3u, 1u);
        k.rows[0][1] = bad;
        EXPECT_TRUE(k.ToShortArray().IsEmpty()) << bad;
    }
    FilterKernel big(1u, 1u);
    big.rows[0][0] = 40000.0;
    IntArray ints = big.ToIntArray();
    ASSERT_EQ(1, ints.length);
    // 40000 fits an int, while 3e9 below does not.
    EXPECT_EQ(40000, ints.data[0]);
    big.rows[0][0] = 3e9;
    EXPECT_TRUE(big.ToIntArray().IsEmpty());
    EXPECT_TRUE(FilterKernel().ToShortArray().IsEmpty());
    // Built-in kernel 0 is the 3 x 3 kernel of ones; kernel 1 is not.
    EXPECT_TRUE(theBuiltinKernels(0)->IsAllOnes());
    EXPECT_FALSE(theBuiltinKernels(1)->IsAllOnes());
}

TEST(FilterKernels, BuiltinKernelsAndPresets)
{
    const struct {
        const char* name;
        int w, h, den, sum;
    } table[BUILTIN_KERNEL_COUNT] = {
        {"Lowpass 1 (3x3)", 3, 3, 9, 9},
        {"Lowpass 2 (3x3)", 3, 3, 10, 10},
        {"Lowpass 3 (3x3)", 3, 3, 16, 16},
        {"Lowpass (Blur) (5x5)", 5, 5, 25, 25},
        {"Lowpass (7x7)", 7, 7, 49, 49},
        {"Lowpass Gauss (3x3)", 3, 3, 16, 16},
        {"Pillbox Blur (5x5)", 5, 5, 33, 33},
        {"Highpass 1 (3x3)", 3, 3, 1, 1},
        {"Highpass 2 (3x3)", 3, 3, 1, 1},
        {"Highpass 3 (3x3)", 3, 3, 1, 1},
        {"Vertical Edge (3x3)", 3, 3, 1, 0},
        {"Horizontal Edge (3x3)", 3, 3, 1, 0},
        {"Horiz./Vert. Edge (3x3)", 3, 3, 1, 0},
        {"Match Edge Enh. Vert. (3x5)", 3, 5, 1, 0},
        {"Match Edge Enh. Horiz. (5x3)", 5, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. North", 3, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. NE", 3, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. East", 3, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. SE", 3, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. South", 3, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. SW", 3, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. West", 3, 3, 1, 0},
        {"Grad. Dir. Edge. Enh. NW", 3, 3, 1, 0},
        {"Laplace Edge Enh. 1 (3x3)", 3, 3, 1, 0},
        {"Laplace Edge Enh. 2 (3x3)", 3, 3, 1, 0},
        {"Laplace Edge Enh. 3 (3x3)", 3, 3, 1, 0},
    };
    // For the lowpass kernels the denominator equals the coefficient sum, so their factor scales
    // the sum to 1; the edge kernels sum to 0.
    for (int i = 0; i < BUILTIN_KERNEL_COUNT; ++i) {
        const FilterKernel* k = theBuiltinKernels(i);
        ASSERT_NE(nullptr, k) << i;
        EXPECT_STREQ(table[i].name, BuiltinKernelName(i));
        EXPECT_EQ(table[i].w, k->width) << table[i].name;
        EXPECT_EQ(table[i].h, k->height) << table[i].name;
        EXPECT_EQ(1.0, k->numerator) << table[i].name;
        EXPECT_EQ(double(table[i].den), k->denominator) << table[i].name;
        double sum = 0;
        for (double v : CoefficientsOf(*k))
            sum += v;
        EXPECT_EQ(double(table[i].sum), sum) << table[i].name;
    }
    EXPECT_EQ(nullptr, theBuiltinKernels(-1));
    EXPECT_EQ(nullptr, theBuiltinKernels(BUILTIN_KERNEL_COUNT));
    // The third lowpass kernel and the Gauss kernel hold the same coefficients.
    EXPECT_EQ(CoefficientsOf(*theBuiltinKernels(2)), CoefficientsOf(*theBuiltinKernels(5)));
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 2, 1, 1, 2, 2, 2, 1, 1,
                                   1, 1, 1, 1}),
              CoefficientsOf(*theBuiltinKernels(6)));
    EXPECT_EQ((std::vector<double>{1, 1, -1, 1, -2, -1, 1, 1, -1}),
              CoefficientsOf(*theBuiltinKernels(21)));

    const struct {
        int command, kernel;
    } presets[] = {{14110, 0}, {14120, 3}, {14130, 4}, {14140, 5}, {14150, 6}, {14200, 7}};
    // Presets return the built-in objects themselves, so pointers are compared.
    for (const auto& p : presets)
        EXPECT_EQ(theBuiltinKernels(p.kernel), PresetKernel(p.command)) << p.command;
    EXPECT_EQ(nullptr, PresetKernel(14300));
}

TEST_F(KernelFiles, TheGaussKernelIsWrittenAsItsThirtyTwoBytes)
{
    // The header line "FL 3 3 1 16\n" is 12 bytes and the rows are 7, 7 and 6, with no closing
    // newline: 32 bytes in all.
    EXPECT_EQ(std::string("FL 3 3 1 16\n 1 2 1\n 2 4 2\n 1 2 1"), Written(*theBuiltinKernels(2)));
    FilePtr out(tmpfile());
    EXPECT_FALSE(FilterKernel().Write(out.File()));
    EXPECT_FALSE(theBuiltinKernels(2)->Write(nullptr));
}

TEST_F(KernelFiles, WrittenKernelsReadBackToSixDigits)
{
    FilterKernel k(5u, 3u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            k.rows[r][c] = (r - 1) * 0.3333333333 + c * 1e-7 - 2.5e5;
    k.SetFactor(1.0, 16.0);
    std::string bytes = Written(k);
    FilterKernel back = ReadBody(bytes.substr(2));
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(5, back.width);
    EXPECT_EQ(3, back.height);
    EXPECT_EQ(1.0, back.numerator);
    EXPECT_EQ(16.0, back.denominator);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_NEAR(k.rows[r][c], back.rows[r][c], 5e-6 * fabs(k.rows[r][c]));

    std::string path = tmp.File("gauss.flt", Written(*theBuiltinKernels(2)));
    char* name = &path[0];
    // The constructor takes the address of a writable name, so a pointer into path's buffer is
    // passed.
    FilterKernel loaded(&name);
    EXPECT_EQ(CoefficientsOf(*theBuiltinKernels(2)), CoefficientsOf(loaded));
    EXPECT_STREQ("1/16", loaded.FactorText());
}

TEST_F(KernelFiles, BodiesThatReadAndBodiesThatDoNot)
{
    // A zero denominator loads and stands for 1 in the factor.
    FilterKernel zero = ReadBody(" 1 1 2.5 0\n 4");
    ASSERT_FALSE(zero.IsEmpty());
    EXPECT_EQ(0.0, zero.denominator);
    // A zero denominator counts as 1, so the factor is the numerator 2.5.
    EXPECT_EQ(2.5, zero.Factor());
    EXPECT_STREQ("2.5", zero.FactorText());

    // Even sizes grow by a zero row and column.
    FilterKernel even = ReadBody(" 4 4 1 1\n 1 2 3 4\n 5 6 7 8\n 9 10 11 12\n 13 14 15 16");
    ASSERT_EQ(5, even.width);
    ASSERT_EQ(5, even.height);
    // Values fill from the top left, so 16 ends up at (3, 3) and the added row and column hold 0.
    EXPECT_EQ(16.0, even.rows[3][3]);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(0.0, even.rows[4][i]);
        EXPECT_EQ(0.0, even.rows[i][4]);
    }

    // Separators, a decimal comma and the words of typed numbers.
    FilterKernel words = ReadBody("\r\n3;1:pi 1,5 -2 max\t0.5e1");
    ASSERT_FALSE(words.IsEmpty());
    // ";", ":", tabs and CRLF separate numbers. "pi" reads as pi, "1,5" as 1.5, "max" as DBL_MAX
    // and 0.5e1 as 5.
    EXPECT_DOUBLE_EQ(thePi, words.numerator);
    EXPECT_EQ(1.5, words.denominator);
    EXPECT_EQ((std::vector<double>{-2, DBL_MAX, 5}), CoefficientsOf(words));

    const char* refused[] = {
        " 3 3 1 1\n 1 2 3\n 4 5 6\n 7 8",  // a value short
        " 3 3 1",                          // no denominator
        "",                                // nothing at all
        " 3",                              // no height
        " x 3 1 1 1 2 3",                  // a size that is no number
        " 3 1 1 1 1 two 3",                // a value that is no number
        " 0 3 1 1",                        // no width
        " -3 1 1 1 1 2 3",                 // a negative width
        " 30000 30000 1 1 1 2 3",          // more values than the file can hold
        " 2147483647 2147483647 1 1 1",    // the same at the largest sizes
    };
    for (const char* body : refused)
        EXPECT_TRUE(ReadBody(body).IsEmpty()) << body;
}

TEST_F(KernelFiles, OnlyKernelFilesLoad)
{
    // A file holding another kind's id is refused, whatever its extension.
    std::string other = tmp.File("image.flt", "ig 1 1\n\x05");
    char* name = &other[0];
    EXPECT_TRUE(FilterKernel(&name).IsEmpty());
    // The header promises nine values, but only three follow.
    std::string shortFile = tmp.File("short.flt", "FL 3 3 1 9\n 1 1 1");
    name = &shortFile[0];
    EXPECT_TRUE(FilterKernel(&name).IsEmpty());
}
