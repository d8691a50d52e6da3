// The per-file work of the batch commands for images and 2D data alike:
// turns and mirrors against hand-turned arrays, clipping, convolutions and
// the median against known answers, masked substitution, the subtractions
// (a difference that cannot be made is never written as the unchanged
// file) and the pairs of the group subtraction.
#include "filepool/batchimageor2d.h"

#include "base/strings.h"
#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/filterkernel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Binary grey images and binary 2D data, the two kinds that every work here handles alike.
const int kImage = FILE_GREY_IMAGE | FILE_BINARY;
const int kField = KIND_2D_DATA | FILE_BINARY;

// Each test gets its own temporary folder and one plan whose writer settings are taken once in
// SetUp. Every Run reuses that plan.
class ImageOr2DFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fenk-io2d-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        TakeWriterSettings(plan, "%d");
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // values row by row, w x h.
    void WriteImage(const std::string& name, int w, int h, const std::vector<int>& values)
    {
        // Values are given row by row. Index i goes to row i / w, column i % w, so with w = 3, i =
        // 4 lands on row 1, column 1.
        ByteField image(w, h, true);
        for (int i = 0; i < w * h; ++i)
            image.rows[i / w][i % w] = (unsigned char)values[size_t(i)];
        FILE* f = fopen(Path(name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(image.Write(f, kImage, nullptr, ' '));
        fclose(f);
    }
    void WriteField(const std::string& name, int w, int h, const std::vector<double>& values,
                    int kind = KIND_2D_DATA)
    {
        DoubleField field(w, h, true);
        field.kind = kind;
        for (int i = 0; i < w * h; ++i)
            field.rows[i / w][i % w] = values[size_t(i)];
        FILE* f = fopen(Path(name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(field.Write(f, kind | FILE_BINARY, nullptr, ' ', nullptr));
        fclose(f);
    }

    // Runs work on in (and the further inputs) into out of the given kind.
    BatchOutcome Run(BatchWork work, const std::string& in, const std::string& out, int type,
                     const std::vector<std::string>& more = {})
    {
        // The work and the items are replaced on each call, so the plan always holds exactly one
        // item, entry 0. Its first input is in, the further inputs follow in order, and its one
        // output has the input's type.
        plan.work = std::move(work);
        plan.items.clear();
        BatchItem item;
        item.entry = 0;
        item.inputType = type;
        item.inputs.push_back(Path(in));
        for (const std::string& name : more)
            item.inputs.push_back(Path(name));
        item.outputs.push_back({Path(out), type});
        plan.items.push_back(item);
        return RunBatchItem(plan, 0);
    }

    template <class Data>
    void Read(const std::string& name, Data& data)
    {
        NewString path;
        // Load takes a mutable char*, so the path is copied into a NewString before the call.
        path = StrDupReserve(Path(name).c_str(), 0);
        char* n = path.data;
        data.Load(n, nullptr);
    }
    // The values row by row, with the size in front.
    std::vector<double> ImageValues(const std::string& name)
    {
        ByteField image;
        Read(name, image);
        // Putting the size in front lets one vector comparison check both the shape and every
        // value.
        std::vector<double> v{double(image.width), double(image.height)};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                v.push_back(image.rows[y][x]);
        return v;
    }
    std::vector<double> FieldValues(const std::string& name)
    {
        DoubleField field;
        Read(name, field);
        std::vector<double> v{double(field.width), double(field.height)};
        for (int y = 0; y < field.height; ++y)
            for (int x = 0; x < field.width; ++x)
                v.push_back(field.rows[y][x]);
        return v;
    }
    bool Exists(const std::string& name) const
    {
        struct stat st;
        return stat(Path(name).c_str(), &st) == 0;
    }

    std::string folder;
    BatchPlan plan;
};

struct TurnCase {
    Turn turn;
    std::vector<double> expected;  // width, height, then the values row by row
};

TEST_F(ImageOr2DFiles, TurnsAndMirrorsOfImagesAnd2DDataMatchHandTurnedArrays)
{
    // 1 2 3
    // 4 5 6
    WriteImage("a.img", 3, 2, {1, 2, 3, 4, 5, 6});
    WriteField("a.dat", 3, 2, {1, 2, 3, 4, 5, 6});
    // Each expected vector starts with the new width and height. TURN_LEFT makes the 3 x 2 array 2
    // wide and 3 high with rows 3 6, 2 5, 1 4; TURN_RIGHT gives 4 1, 5 2, 6 3.
    const TurnCase cases[] = {
        {TURN_LEFT, {2, 3, 3, 6, 2, 5, 1, 4}},
        {TURN_RIGHT, {2, 3, 4, 1, 5, 2, 6, 3}},
        {TURN_180, {3, 2, 6, 5, 4, 3, 2, 1}},
        {MIRROR_TOP_BOTTOM, {3, 2, 4, 5, 6, 1, 2, 3}},
        {MIRROR_LEFT_RIGHT, {3, 2, 3, 2, 1, 6, 5, 4}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(int(c.turn));
        BatchOutcome image = Run(TurnWork(c.turn), "a.img", "t.img", kImage);
        EXPECT_EQ(BatchOutcome::DONE, image.status);
        EXPECT_EQ(c.expected, ImageValues("t.img"));
        BatchOutcome field = Run(TurnWork(c.turn), "a.dat", "t.dat", kField);
        EXPECT_EQ(BatchOutcome::DONE, field.status);
        EXPECT_EQ(c.expected, FieldValues("t.dat"));
        // The result record of the 2D data carries the turned size and the output type.
        ASSERT_EQ(1u, field.results.size());
        EXPECT_EQ(int(c.expected[0]), field.results[0].width);
        EXPECT_EQ(int(c.expected[1]), field.results[0].height);
        EXPECT_EQ(kField, field.results[0].type);
    }
}

TEST_F(ImageOr2DFiles, EntriesOfOtherKindsArePassedOverQuietly)
{
    WriteField("a.dat", 3, 2, {1, 2, 3, 4, 5, 6});
    // A 2D file listed as 1D data is passed over: DONE, an empty protocol, no result and no file.
    BatchOutcome outcome = Run(TurnWork(TURN_LEFT), "a.dat", "t.pjn", KIND_1D_DATA | FILE_BINARY);
    EXPECT_EQ(BatchOutcome::DONE, outcome.status);
    EXPECT_EQ("", outcome.protocol);
    EXPECT_TRUE(outcome.results.empty());
    EXPECT_FALSE(Exists("t.pjn"));
}

TEST_F(ImageOr2DFiles, ClipTakesTheRectangleOfEitherCornerOrderAndRefusesOneOutside)
{
    WriteImage("a.img", 3, 2, {1, 2, 3, 4, 5, 6});
    WriteField("a.dat", 3, 2, {1, 2, 3, 4, 5, 6});
    const std::vector<double> right{2, 2, 2, 3, 5, 6};
    // The corners (1, 0) and (2, 1) are both inside the rectangle, giving columns 1..2 of rows
    // 0..1, that is 2 3 and 5 6. Reversing the corners in the next run gives the same clip.
    Run(ClipWork(1, 0, 2, 1), "a.img", "c.img", kImage);
    EXPECT_EQ(right, ImageValues("c.img"));
    Run(ClipWork(2, 1, 1, 0), "a.dat", "c.dat", kField);
    EXPECT_EQ(right, FieldValues("c.dat"));

    // Column 3 lies outside a 3-wide field, so the clip is invalid and nothing is written.
    BatchOutcome outcome = Run(ClipWork(0, 0, 3, 1), "a.dat", "o.dat", kField);
    EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
    EXPECT_EQ("\n  Invalid 2D-Data \"" + Path("o.dat") + "\"", outcome.protocol);
    EXPECT_FALSE(Exists("o.dat"));
}

std::shared_ptr<const FilterKernel> Preset(int id)
{
    // The preset is copied into a kernel that the work can share and hold for the run.
    auto kernel = std::make_shared<FilterKernel>();
    *kernel = PresetKernel(id)->Copy();
    return kernel;
}

TEST_F(ImageOr2DFiles, ConvolutionsGiveTheirKnownAnswers)
{
    // The mean of a constant is the constant.
    WriteImage("c.img", 5, 4, std::vector<int>(20, 7));
    WriteField("c.dat", 5, 4, std::vector<double>(20, -2.5));
    ConvolutionParameters lowpass;
    lowpass.kernel = Preset(14110);
    Run(ConvolutionWork(lowpass), "c.img", "l.img", kImage);
    Run(ConvolutionWork(lowpass), "c.dat", "l.dat", kField);
    std::vector<double> image = ImageValues("l.img"), field = FieldValues("l.dat");
    ASSERT_EQ(22u, image.size());
    ASSERT_EQ(22u, field.size());
    // Only the inner pixels are checked, so what the kernel does at the borders does not enter the
    // test.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x) {
            EXPECT_EQ(7, image[2 + size_t(y * 5 + x)]);
            // Without signedFor2D the 2D result is taken as a magnitude, so the mean of −2.5 reads
            // 2.5.
            EXPECT_NEAR(2.5, field[2 + size_t(y * 5 + x)], 1e-12);  // absolute value on
        }

    // The high-pass of a spike: 9 v at the spike, -v around it; an image
    // shows the size of the sum, 2D data keep its sign.
    std::vector<int> spike(25, 0);
    // Index 12 is the centre (2, 2) of the 5 x 5 grid. Its eight neighbours are the indices 6, 7,
    // 8, 11, 13, 16, 17 and 18 checked below.
    spike[12] = 10;
    WriteImage("s.img", 5, 5, spike);
    WriteField("s.dat", 5, 5, std::vector<double>(spike.begin(), spike.end()));
    ConvolutionParameters highpass;
    highpass.kernel = Preset(14200);
    highpass.signedFor2D = true;
    Run(ConvolutionWork(highpass), "s.img", "h.img", kImage);
    Run(ConvolutionWork(highpass), "s.dat", "h.dat", kField);
    image = ImageValues("h.img");
    field = FieldValues("h.dat");
    // 9 × 10 at the spike. Each neighbour gets −10, which the image shows as 10 while the signed
    // 2D data keep −10.
    EXPECT_EQ(90, image[2 + 12]);
    EXPECT_EQ(90, field[2 + 12]);
    for (int k : {6, 7, 8, 11, 13, 16, 17, 18}) {
        EXPECT_EQ(10, image[2 + size_t(k)]) << k;
        EXPECT_EQ(-10, field[2 + size_t(k)]) << k;
    }
    // With signedFor2D off, the 2D data also show the magnitude, so a neighbour reads 10.
    highpass.signedFor2D = false;
    Run(ConvolutionWork(highpass), "s.dat", "h.dat", kField);
    EXPECT_EQ(10, FieldValues("h.dat")[2 + 6]);
}

TEST_F(ImageOr2DFiles, MedianRemovesASpikeInBothKinds)
{
    std::vector<int> spike(25, 4);
    // Inside any 3 x 3 window, the 200 stands among eight 4s, so the median there is 4.
    spike[12] = 200;
    WriteImage("s.img", 5, 5, spike);
    WriteField("s.dat", 5, 5, std::vector<double>(spike.begin(), spike.end()));
    InvalidHandling rigorous;
    Run(MedianWork(3, 1, rigorous), "s.img", "m.img", kImage);
    Run(MedianWork(3, 1, rigorous), "s.dat", "m.dat", kField);
    EXPECT_EQ(4, ImageValues("m.img")[2 + 12]);
    EXPECT_EQ(4, FieldValues("m.dat")[2 + 12]);
}

TEST_F(ImageOr2DFiles, SubstitutionSetsExactlyTheMaskedPixels)
{
    // 4 x 3 pixels, bits 0, 5 and 11 set.
    auto mask = std::make_shared<ByteArray>(2, true);
    // 0x21 sets bits 0 and 5, and 0x08 in the second byte sets bit 11. Bit k is pixel k in row
    // order of the 4 x 3 plan size, so the masked pixels are (0, 0), (1, 1) and (3, 2).
    mask->data[0] = 0x21;
    mask->data[1] = 0x08;
    WriteImage("a.img", 4, 3, std::vector<int>(12, 50));
    WriteField("a.dat", 4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    plan.width = 4;
    plan.height = 3;
    Run(SubstituteMaskedWork(mask, 9), "a.img", "m.img", kImage);
    EXPECT_EQ(std::vector<double>({4, 3, 9, 50, 50, 50, 50, 9, 50, 50, 50, 50, 50, 9}),
              ImageValues("m.img"));
    // +DBL_MAX stands for the file's own maximum.
    Run(SubstituteMaskedWork(mask, DBL_MAX), "a.dat", "m.dat", kField);
    // The maximum of the values 0..11 is 11, so the three masked positions take 11.
    EXPECT_EQ(std::vector<double>({4, 3, 11, 1, 2, 3, 4, 11, 6, 7, 8, 9, 10, 11}),
              FieldValues("m.dat"));
}

TEST_F(ImageOr2DFiles, SubtractionsThatCannotBeMadeAreInvalidAndWriteNothing)
{
    WriteImage("a.img", 2, 2, {10, 20, 30, 40});
    WriteImage("b.img", 2, 2, {15, 5, 30, 0});
    WriteImage("small.img", 1, 2, {1, 2});
    WriteField("a.dat", 2, 2, {1, 2, 3, 4});
    WriteField("b.dat", 2, 2, {0.5, 4, 3, 0});
    WriteField("small.dat", 2, 1, {1, 2});

    // The chosen file of Subtract.
    auto operand = std::make_shared<ByteField>();
    Read("b.img", *operand);
    Run(SubtractImageWork(operand), "a.img", "d.img", kImage);
    // Image differences are shown as sizes: 10 − 15 gives 5, 20 − 5 gives 15, 30 − 30 gives 0 and
    // 40 − 0 gives 40. The 2D data below keep the sign, so 2 − 4 gives −2.
    EXPECT_EQ(std::vector<double>({2, 2, 5, 15, 0, 40}), ImageValues("d.img"));
    auto field = std::make_shared<DoubleField>();
    Read("b.dat", *field);
    Run(SubtractFieldWork(field), "a.dat", "d.dat", kField);
    EXPECT_EQ(std::vector<double>({2, 2, 0.5, -2, 0, 4}), FieldValues("d.dat"));
    // A 2 x 1 input cannot be subtracted from the 2 x 2 operand, so the result is invalid and no
    // file appears.
    BatchOutcome outcome = Run(SubtractFieldWork(field), "small.dat", "x.dat", kField);
    EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
    EXPECT_FALSE(Exists("x.dat"));

    // Within groups: input 1 is the reference.
    Run(GroupSubtractWork(true), "a.img", "g.img", kImage, {"b.img"});
    // The group results equal those of Subtract with b as the operand, which shows the second
    // input acting as the reference.
    EXPECT_EQ(std::vector<double>({2, 2, 5, 15, 0, 40}), ImageValues("g.img"));
    Run(GroupSubtractWork(false), "a.dat", "g.dat", kField, {"b.dat"});
    EXPECT_EQ(std::vector<double>({2, 2, 0.5, -2, 0, 4}), FieldValues("g.dat"));
    struct Bad {
        bool images;
        const char* in;
        const char* reference;
        const char* what;
    } bad[] = {
        {true, "a.img", "gone.img", "Image"},
        {true, "a.img", "small.img", "Image"},
        {false, "a.dat", "gone.dat", "2D-Data"},
        {false, "a.dat", "small.dat", "2D-Data"},
    };
    // A reference that is missing or of another size makes the entry invalid, names the kind and
    // output in the protocol, gives no result and writes no file.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.reference);
        outcome = Run(GroupSubtractWork(b.images), b.in, "x.out", b.images ? kImage : kField,
                      {b.reference});
        EXPECT_EQ(BatchOutcome::INVALID, outcome.status);
        EXPECT_EQ(std::string("\n  Invalid ") + b.what + " \"" + Path("x.out") + "\"",
                  outcome.protocol);
        EXPECT_TRUE(outcome.results.empty());
        EXPECT_FALSE(Exists("x.out"));
    }
}

struct PairCase {
    int count, groupSize;
    bool argumentLast;
    std::vector<std::pair<int, int>> pairs;  // entry, reference
};

TEST(GroupSubtraction, PairsTakeWholeGroupsAndTheReferenceByPosition)
{
    // The entries are split into whole groups and a remainder that is left out: 7 in threes gives
    // {0, 1, 2} and {3, 4, 5}, so entry 6 is dropped. The reference is the last entry of each
    // group, or the first when argumentLast is set. Fewer entries than one group give no pairs.
    const PairCase cases[] = {
        {6, 2, false, {{0, 1}, {2, 3}, {4, 5}}},
        {6, 2, true, {{1, 0}, {3, 2}, {5, 4}}},
        {7, 3, false, {{0, 2}, {1, 2}, {3, 5}, {4, 5}}},
        {7, 3, true, {{1, 0}, {2, 0}, {4, 3}, {5, 3}}},
        {10, 4, false, {{0, 3}, {1, 3}, {2, 3}, {4, 7}, {5, 7}, {6, 7}}},
        {3, 4, false, {}},
        {0, 2, false, {}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " in groups of " + std::to_string(c.groupSize));
        std::vector<std::pair<int, int>> pairs;
        for (const GroupPair& p : GroupSubtractionPairs(c.count, c.groupSize, c.argumentLast))
            pairs.emplace_back(p.entry, p.reference);
        EXPECT_EQ(c.pairs, pairs);
    }
}

}  // namespace
