// The per-file work of the FFT batch run without a display: every file
// padded to the run's one size with its content at the integer-half
// offset, the masked back transformation, and a file larger than the
// stored sizes refused before its transform.
#include "filepool/batchfft.h"

#include "data/doublefield.h"
#include "data/filekinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

class BatchFFTWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fenk-batchfft-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string Path(const char* name) const { return folder + "/" + name; }

    std::string folder;
};

double Wave(int x, int y)
{
    return std::sin(0.9 * x) + 0.25 * y * y - 3;
}

bool WriteField(const std::string& path, int w, int h)
{
    DoubleField field(w, h, false);
    field.kind = KIND_2D_DATA;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            field.rows[y][x] = Wave(x, y);
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f && field.Write(f, KIND_2D_DATA | FILE_BINARY, nullptr, ' ', nullptr);
    return f && fclose(f) == 0 && ok;
}

}  // namespace

TEST_F(BatchFFTWork, EveryFileIsPaddedToTheRunSizeAndAGrownFileIsRefused)
{
    ASSERT_TRUE(WriteField(Path("a.bin"), 12, 6));
    ASSERT_TRUE(WriteField(Path("b.bin"), 32, 8));
    const int type = KIND_2D_DATA | FILE_BINARY;
    BatchPlan plan;
    TakeWriterSettings(plan, "%.6g");
    FFTBackParameters p;
    p.output = FFT_BACK_DATA;
    p.width = 16, p.height = 8;
    // Every frequency of the 17 x 9 grid kept.
    p.fftMask = std::make_shared<ByteArray>((17 * 9 + 7) / 8, true);
    plan.work = FFTBackWork(p);
    for (const char* name : {"a", "b"}) {
        BatchItem item;
        item.inputType = type;
        item.inputs.push_back(Path(name) + ".bin");
        item.outputs.push_back({Path(name) + "FFT.bin", type});
        plan.items.push_back(item);
    }

    BatchOutcome a = RunBatchItem(plan, 0);
    EXPECT_EQ(BatchOutcome::DONE, a.status);
    EXPECT_EQ("\n  2D-Data:  Zero Pad, Forward FFT, Back FFT to 2D-Data\n  Created File: \"" +
                  Path("aFFT.bin") + "\"",
              a.protocol);
    NewString name;
    name = StrDupReserve(Path("aFFT.bin").c_str(), 0);
    char* n = name.data;
    DoubleField back(n, nullptr);
    ASSERT_EQ(16, back.width);
    ASSERT_EQ(8, back.height);
    double worst = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 2 && x < 14 && y >= 1 && y < 7;
            worst = std::max(worst, std::abs(back.rows[y][x] - (inside ? Wave(x - 2, y - 1) : 0.0)));
        }
    EXPECT_LT(worst, 1e-9);

    // 32 x 8 pads to 32 x 8, a spectrum that the mask of 16 x 8 does not fit.
    BatchOutcome b = RunBatchItem(plan, 1);
    EXPECT_EQ(BatchOutcome::INVALID, b.status);
    EXPECT_EQ("\n  2D-Data:  Zero Pad, \n  Invalid 2D-Data \"" + Path("bFFT.bin") + "\"", b.protocol);
    EXPECT_NE(0, access(Path("bFFT.bin").c_str(), F_OK));
}
