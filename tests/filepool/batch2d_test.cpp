// The per-file work of the 2D-data batch commands, without a display: the
// mean and deviation over files, and the files that an operation refuses,
// which get the invalid-data line instead of a copy reported as created.
#include "filepool/batch2d.h"

#include "base/floatingpoint.h"
#include "base/shell.h"
#include "data/filekinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include <unistd.h>

namespace {

DoubleField FieldOf(int w, int h, const std::function<double(int, int)>& f, int kind = KIND_2D_DATA)
{
    DoubleField field(w, h, true);
    field.kind = kind;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            field.rows[y][x] = f(x, y);
    return field;
}

DoubleField Constant(double v, int w = 4, int h = 3)
{
    return FieldOf(w, h, [v](int, int) { return v; });
}

struct MomentCase {
    const char* what;
    std::vector<double> values;  // one per field, at every pixel
    double mean, sigma;          // NaN: invalid
};

TEST(FieldMoments, MeanAndSampleDeviationOverFields)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const MomentCase cases[] = {
        {"1, 2, 6", {1, 2, 6}, 3.0, std::sqrt(7.0)},
        // A large mean with no spread: the deviation is exactly zero, not
        // the square root of a cancelled difference.
        {"identical large values", {1e8 + 0.1, 1e8 + 0.1, 1e8 + 0.1, 1e8 + 0.1, 1e8 + 0.1}, 1e8 + 0.1,
         0.0},
        {"one field", {5}, 5.0, inf},
        {"an invalid value in one field", {1, nan, 6}, nan, nan},
        {"an infinity in one field", {1, inf, 6}, nan, nan},
    };
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.what);
        FieldMoments moments;
        ASSERT_TRUE(moments.Start(4, 3));
        for (double v : c.values)
            EXPECT_TRUE(moments.Add(Constant(v)));
        EXPECT_EQ(int(c.values.size()), moments.Count());
        DoubleField mean, sigma;
        moments.Finish(mean, sigma);
        ASSERT_EQ(4, mean.width);
        ASSERT_EQ(3, sigma.height);
        EXPECT_EQ(KIND_2D_DATA, mean.kind);
        EXPECT_EQ(KIND_2D_DATA, sigma.kind);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                if (std::isnan(c.mean))
                    EXPECT_FALSE(std::isfinite(mean.rows[y][x]));
                else
                    EXPECT_DOUBLE_EQ(c.mean, mean.rows[y][x]);
                if (std::isnan(c.sigma))
                    EXPECT_FALSE(std::isfinite(sigma.rows[y][x]));
                else if (c.sigma == 0.0 || std::isinf(c.sigma))
                    EXPECT_EQ(c.sigma, sigma.rows[y][x]);
                else
                    EXPECT_NEAR(c.sigma, sigma.rows[y][x], 1e-14);
            }
    }
}

TEST(FieldMoments, FieldsOfAnotherSizeAreNotAdded)
{
    FieldMoments moments;
    ASSERT_TRUE(moments.Start(4, 3));
    EXPECT_FALSE(moments.Add(Constant(1, 3, 4)));
    EXPECT_FALSE(moments.Add(DoubleField()));
    EXPECT_EQ(0, moments.Count());
    DoubleField mean, sigma;
    moments.Finish(mean, sigma);
    EXPECT_TRUE(mean.IsEmpty());
    EXPECT_TRUE(sigma.IsEmpty());
}

class Batch2DFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fenk-batch2d-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string Path(const char* name) const { return folder + "/" + name; }

    void WriteField(const char* name, const DoubleField& field)
    {
        FILE* f = fopen(Path(name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(field.Write(f, field.kind | FILE_BINARY, nullptr, ' ', nullptr));
        fclose(f);
    }

    DoubleField ReadField(const std::string& path)
    {
        NewString name;
        name = StrDupReserve(path.c_str(), 0);
        char* n = name.data;
        return DoubleField(n, nullptr);
    }

    // Runs work on in.bin (of kind kind) into out.bin.
    BatchOutcome RunOn(BatchWork work, int kind = KIND_2D_DATA, int width = 0, int height = 0)
    {
        BatchPlan plan;
        TakeWriterSettings(plan, "%.6g");
        plan.baseFolder = folder;
        plan.width = width;
        plan.height = height;
        plan.work = std::move(work);
        BatchItem item;
        item.entry = 0;
        item.inputType = kind | FILE_BINARY;
        item.inputs.push_back(Path("in.bin"));
        item.outputs.push_back({Path("out.bin"), kind | FILE_BINARY});
        plan.items.push_back(item);
        return RunBatchItem(plan, 0);
    }

    bool OutputWritten() const { return access(Path("out.bin").c_str(), F_OK) == 0; }

    std::string folder;
};

// An operation that refuses a file's data leaves nothing to write: the
// file is reported invalid, never copied unchanged and reported created.
TEST_F(Batch2DFiles, RefusedOperationsWriteNothingAndReportInvalidData)
{
    WriteField("in.bin", FieldOf(4, 3, [](int x, int y) { return x + 10.0 * y; }));
    auto operand = std::make_shared<DoubleField>();
    *operand = Constant(1.0, 3, 3);
    struct Case {
        const char* what;
        BatchWork work;
    } cases[] = {
        {"a constant to add that is NaN", AddConstantWork(std::nan(""))},
        {"a factor that is NaN", MultiplyConstantWork(std::nan(""))},
        {"a zoom with factors of opposite signs", ZoomWork(2, -2)},
        {"a zoom by 0", ZoomWork(0, 1)},
        {"an operand of another size", OperandWork(OPERAND_ADD, operand)},
        {"a divisor of another size", OperandWork(OPERAND_DIVIDE, operand)},
        {"three pixels on one line", SubtractPlane3Work(0, 0, 1, 1, 2, 2)},
        {"a trigonometric filter of general 2D data",
         TrigonometricWork(std::make_shared<FilterKernel>(3, 3), 1, false, 1, true, false)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchOutcome outcome = RunOn(c.work);
        EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
        EXPECT_EQ("\n  Invalid 2D-Data \"" + Path("out.bin") + "\"", outcome.protocol);
        EXPECT_TRUE(outcome.results.empty());
        EXPECT_FALSE(OutputWritten());
    }
}

TEST_F(Batch2DFiles, AFileWithoutFiniteValuesIsShiftedByNothingAndWritten)
{
    WriteField("in.bin", Constant(std::nan("")));
    BatchOutcome outcome = RunOn(ShiftToZeroWork(SHIFT_MINIMUM));
    EXPECT_EQ(BatchOutcome::DONE, outcome.status);
    DoubleField back = ReadField(Path("out.bin"));
    ASSERT_EQ(4, back.width);
    EXPECT_TRUE(std::isnan(back.rows[2][3]));
}

// The neighbourhood mean with an empty kernel substitutes nothing: the
// file, invalid values and all, is written as it was read.
TEST_F(Batch2DFiles, SubstitutionByAnEmptyMeanKernelWritesTheFileAsItWasRead)
{
    WriteField("in.bin", FieldOf(4, 3, [](int x, int y) {
                   return x == 1 && y == 1 ? std::nan("") : x + 10.0 * y;
               }));
    SubstitutionParameters p;
    p.mode = 0;
    p.width = 0;
    BatchOutcome outcome = RunOn(SubstituteInvalidWork(p));
    EXPECT_EQ(BatchOutcome::DONE, outcome.status);
    DoubleField back = ReadField(Path("out.bin"));
    ASSERT_EQ(4, back.width);
    ASSERT_EQ(3, back.height);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            if (x == 1 && y == 1)
                EXPECT_TRUE(std::isnan(back.rows[y][x]));
            else
                EXPECT_EQ(x + 10.0 * y, back.rows[y][x]) << x << "," << y;
}

// The derivative of a phase file is general 2D data, in the file and in
// the entry that the result pool gets.
TEST_F(Batch2DFiles, DerivativeOfPhaseIsEnteredAsGeneral2DData)
{
    WriteField("in.bin", FieldOf(4, 3, [](int x, int) { return 0.75 * x; }, KIND_PHASE));
    BatchOutcome outcome = RunOn(DerivativeWork(true), KIND_PHASE);
    ASSERT_EQ(1u, outcome.results.size());
    EXPECT_EQ(KIND_2D_DATA | FILE_BINARY, outcome.results[0].type);
    EXPECT_EQ(KIND_2D_DATA | FILE_BINARY, ThisFileKindOf(Path("out.bin").c_str()));
    DoubleField back = ReadField(Path("out.bin"));
    ASSERT_EQ(4, back.width);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(0.75, back.rows[y][x], 1e-12) << x << "," << y;
}

// The fit mask of the smallest file: as it is for a file of its size, in
// the top-left corner of a larger one, with no fit points elsewhere.
TEST_F(Batch2DFiles, FittedPlaneUsesTheMaskAsItIsOrInTheTopLeftCorner)
{
    auto plane = [](int x, int y) { return 2.0 + 0.5 * x - 1.5 * y; };
    auto mask = std::make_shared<ByteArray>();
    mask->Create((4 * 3 + 7) / 8, true);
    for (int bit = 0; bit < 12; ++bit)
        mask->data[bit / 8] |= (unsigned char)(1u << (bit % 8));
    BatchWork work = SubtractFittedPlaneWork(mask, 4, 3);

    WriteField("in.bin", FieldOf(4, 3, plane));
    BatchOutcome outcome = RunOn(work);
    ASSERT_EQ(BatchOutcome::DONE, outcome.status);
    DoubleField back = ReadField(Path("out.bin"));
    ASSERT_EQ(4, back.width);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(0.0, back.rows[y][x], 1e-12) << x << "," << y;

    // 6 x 5: the plane in the top-left 4 x 3 block, 100 more elsewhere.
    WriteField("in.bin", FieldOf(6, 5, [&](int x, int y) {
                   return plane(x, y) + (x < 4 && y < 3 ? 0.0 : 100.0);
               }));
    outcome = RunOn(work);
    ASSERT_EQ(BatchOutcome::DONE, outcome.status);
    back = ReadField(Path("out.bin"));
    ASSERT_EQ(6, back.width);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_NEAR(x < 4 && y < 3 ? 0.0 : 100.0, back.rows[y][x], 1e-9) << x << "," << y;
}

}  // namespace
