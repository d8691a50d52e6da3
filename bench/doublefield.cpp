// Speed of the 2D data files: a 4096 x 4096 binary file (128 MB of
// doubles) written and read in both byte orders, each beside a plain block
// write or read of the same bytes in the same run, and a 1024 x 1024 ASCII
// file read beside one fscanf call per value.
//
// Reading allocates the field afresh every time, as opening a file does;
// the plain block read allocates its buffer the same way, so that both
// pay the first touch of new pages.  On virtual machines that first touch
// can cost more than the transfer itself, so the reads run once more with
// the freed block kept in the heap (WarmHeap, registered last since it
// changes the allocator for the rest of the program), which isolates the
// transfer and the byte swapping.  The files live in the temporary folder
// ($TMPDIR or /tmp; a tmpfs such as /dev/shm keeps the disk out of it).
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/strings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

namespace {

const int kBinarySize = 4096;
const int kAsciiSize = 1024;

std::string TempPath(const char* name)
{
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/fenk-bench-" +
           std::to_string(getpid()) + "-" + name;
}

// A smooth phase-like surface with fine structure, so that the ASCII
// values have their full count of digits.
DoubleField& Surface(int size)
{
    static DoubleField fields[2];
    DoubleField& f = fields[size == kBinarySize ? 0 : 1];
    if (f.IsEmpty()) {
        InitFloatingPoint();
        f.Create(size, size, false);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                f.rows[y][x] =
                    3.0 * std::sin(0.01 * x + 0.02 * y) + 1e-3 * ((x * 7 + y * 13) % 101);
    }
    return f;
}

void SetByteOrder(bool little)
{
    SetPreferenceChecked(PREF_OPEN_LITTLE_ENDIAN, little);
    SetPreferenceChecked(PREF_SAVE_LITTLE_ENDIAN, little);
}

// The binary file of the surface in the given byte order, written once.
const std::string& BinaryFile(bool little)
{
    static std::string paths[2];
    std::string& path = paths[little ? 0 : 1];
    if (path.empty()) {
        path = TempPath(little ? "little.bin" : "big.bin");
        SetByteOrder(little);
        FilePtr f(path.c_str(), "wb");
        Surface(kBinarySize).Write(f.File(), FILE_BINARY, nullptr, ' ', nullptr);
    }
    return path;
}

const std::string& AsciiFile()
{
    static std::string path;
    if (path.empty()) {
        path = TempPath("ascii.dat");
        FilePtr f(path.c_str(), "wb");
        Surface(kAsciiSize).Write(f.File(), FILE_ASCII, "%.6g", ' ', nullptr);
    }
    return path;
}

size_t BinaryBytes()
{
    return size_t(kBinarySize) * kBinarySize * sizeof(double);
}

void PlainBlockWrite(benchmark::State& state)
{
    DoubleField& f = Surface(kBinarySize);
    std::string path = TempPath("plain.bin");
    for (auto _ : state) {
        FILE* out = fopen(path.c_str(), "wb");
        size_t n = size_t(f.width) * size_t(f.height);
        benchmark::DoNotOptimize(fwrite(f.rows[0], sizeof(double), n, out));
        fclose(out);
    }
    remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BinaryBytes()));
}

void WriteBinary(benchmark::State& state)
{
    bool little = state.range(0) != 0;
    DoubleField& f = Surface(kBinarySize);
    std::string path = TempPath("written.bin");
    SetByteOrder(little);
    for (auto _ : state) {
        FILE* out = fopen(path.c_str(), "wb");
        if (!f.Write(out, FILE_BINARY, nullptr, ' ', nullptr))
            state.SkipWithError("write failed");
        fclose(out);
    }
    remove(path.c_str());
    state.SetLabel(little ? "little-endian" : "big-endian");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BinaryBytes()));
}

void PlainBlockRead(benchmark::State& state)
{
    const std::string& path = BinaryFile(true);
    size_t n = size_t(kBinarySize) * kBinarySize;
    for (auto _ : state) {
        FILE* in = fopen(path.c_str(), "rb");
        std::unique_ptr<double[]> block(new (std::nothrow) double[n]);
        fseek(in, 13, SEEK_SET);  // after "2d 4096 4096\n"
        benchmark::DoNotOptimize(fread(block.get(), sizeof(double), n, in));
        fclose(in);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BinaryBytes()));
}

void ReadBinary(benchmark::State& state)
{
    bool little = state.range(0) != 0;
    const std::string& path = BinaryFile(little);
    SetByteOrder(little);
    for (auto _ : state) {
        FilePtr in(path.c_str(), "rb");
        DoubleField d;
        d.SetKind(ThisFileReadId(in.File()));
        d.ReadBinary(in.File());
        if (d.IsEmpty())
            state.SkipWithError("read failed");
    }
    state.SetLabel(little ? "little-endian" : "big-endian");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BinaryBytes()));
}

void ReadAscii(benchmark::State& state)
{
    const std::string& path = AsciiFile();
    for (auto _ : state) {
        FilePtr in(path.c_str(), "rb");
        DoubleField d;
        d.SetKind(ThisFileReadId(in.File()));
        d.ReadText(in.File());
        if (d.IsEmpty())
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAsciiSize * kAsciiSize);
}

void FscanfPerValue(benchmark::State& state)
{
    const std::string& path = AsciiFile();
    size_t n = size_t(kAsciiSize) * kAsciiSize;
    for (auto _ : state) {
        FILE* in = fopen(path.c_str(), "rb");
        std::unique_ptr<double[]> values(new (std::nothrow) double[n]);
        char header[256];
        if (!fgets(header, sizeof header, in))
            state.SkipWithError("no header");
        for (size_t i = 0; i < n; ++i)
            if (fscanf(in, "%lf", &values[i]) != 1)
                state.SkipWithError("fscanf failed");
        fclose(in);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAsciiSize * kAsciiSize);
}

void WriteAscii(benchmark::State& state)
{
    DoubleField& f = Surface(kAsciiSize);
    std::string path = TempPath("written.dat");
    for (auto _ : state) {
        FILE* out = fopen(path.c_str(), "wb");
        if (!f.Write(out, FILE_ASCII, "%.6g", ' ', nullptr))
            state.SkipWithError("write failed");
        fclose(out);
    }
    remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kAsciiSize * kAsciiSize);
}

// Keeps freed blocks of the field's size in the heap, and touches one such
// block once, so that later allocations find their pages mapped.
void WarmHeap()
{
    static bool done = false;
    if (!done) {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        size_t n = size_t(kBinarySize) * kBinarySize;
        std::unique_ptr<double[]> block(new (std::nothrow) double[n]);
        if (block)
            memset(block.get(), 0, n * sizeof(double));
        done = true;
    }
}

void PlainBlockReadWarmHeap(benchmark::State& state)
{
    WarmHeap();
    PlainBlockRead(state);
}

void ReadBinaryWarmHeap(benchmark::State& state)
{
    WarmHeap();
    ReadBinary(state);
}

// Removes the shared files when the program ends.
struct Cleanup {
    ~Cleanup()
    {
        for (bool little : {true, false})
            remove(TempPath(little ? "little.bin" : "big.bin").c_str());
        remove(TempPath("ascii.dat").c_str());
    }
} theCleanup;

} // namespace

BENCHMARK(PlainBlockWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteBinary)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainBlockRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBinary)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadAscii)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FscanfPerValue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteAscii)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainBlockReadWarmHeap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBinaryWarmHeap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
