/*
 * Tests the frequency-domain path for real W x H fields: size rules and the packed row count,
 * forward transforms of byte and double images, the mask checks, and the kernels that mask a
 * spectrum and then either transform back or extract a complex sideband and its phase. Mask builds
 * a bit-per-point mask over a centred frequency grid, where a set bit removes a point. The grid is
 * one point wider and taller than the field when its sign is +1, so Nyquist frequencies are
 * included, and one point narrower when the sign is -1. Field owns a sampled double matrix.
 * Filtered chains the forward transform, the masked inverse and a rescaling, so that ExpectField
 * can compare the result with a closed-form function.
 */
#include "base/numerics.h"
#include "processing/spectrummask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// A spectrum mask over the centred grid of a W x H field, built by
// frequency (k, j).  Starts with every point open (all bits clear).
struct Mask {
    unsigned W, H;
    int sign;
    long gw, gh, cx, cy;
    std::vector<unsigned char> bytes;

    // For W = 8 and sign +1 the grid is 9 x 9 with centre (4, 4), so frequencies run from -4 to 4;
    // with sign -1 it is 7 x 7 with centre (3, 3). Bytes round the bit count up, e.g. 81 bits need
    // 11 bytes.
    Mask(unsigned w, unsigned h, int s) : W(w), H(h), sign(s)
    {
        gw = long(w) + s;
        gh = long(h) + s;
        cx = gw / 2;
        cy = gh / 2;
        bytes.assign(size_t((gw * gh + 7) / 8), 0);
    }
    // Bits run row by row over the grid, so (u, v) sits at v * gw + u; Remove and Keep shift a
    // frequency by the centre first, so (0, 0) is bit cy * gw + cx.
    unsigned Bit(long u, long v) const { return unsigned(v * gw + u); }
    void Remove(long k, long j) { SetMaskBit(bytes.data(), Bit(k + cx, j + cy)); }
    void Keep(long k, long j) { ClearMaskBit(bytes.data(), Bit(k + cx, j + cy)); }
    // Filling whole bytes also sets the padding bits past gw * gh; points are then reopened one by
    // one with Keep or KeepWhere.
    void RemoveAll() { std::fill(bytes.begin(), bytes.end(), 0xFF); }
    // Opens the grid points (u, v) that pred accepts.
    void KeepWhere(const std::function<bool(long, long)>& pred)
    {
        // The predicate gets grid coordinates (u, v), not frequencies, so the centre is (cx, cy)
        // here.
        for (long v = 0; v < gh; ++v)
            for (long u = 0; u < gw; ++u)
                if (pred(u, v))
                    ClearMaskBit(bytes.data(), Bit(u, v));
    }
    int Check(int mode) const
    {
        // The row count passed is the packed one, not H; in the tests below mode 1 yields the
        // MASK_FILTER_ results and mode 2 the MASK_SIDEBAND_ ones.
        return CheckSpectrumMask(W, PackedSpectrumRows(W, H), bytes.data(), bytes.size(), mode);
    }
};

struct Field {
    unsigned W, H;
    double** rows;
    Field(unsigned w, unsigned h, const std::function<double(double, double)>& f) : W(w), H(h)
    {
        // NewDoubleMatrix takes rows first, so the matrix is H rows of W samples indexed
        // rows[y][x].
        rows = NewDoubleMatrix(int(h), int(w));
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                rows[y][x] = f(x, y);
    }
    ~Field() { DeleteDoubleMatrix(rows); }
};

// The filtered field of the spectrum of f, divided by W*H/2.
std::vector<double> Filtered(const Field& f, const Mask& mask, int nyquist)
{
    double** spectrum = ForwardFFTDouble(f.rows, f.W, f.H);
    unsigned R = PackedSpectrumRows(f.W, f.H);
    // The mask's byte count tells the kernel which layout it holds, and R must be the packed row
    // count the forward transform produced.
    double** m = InverseFFTMasked(spectrum, f.W, R, mask.bytes.data(), mask.bytes.size(), nyquist);
    std::vector<double> out;
    for (unsigned y = 0; y < f.H; ++y)
        for (unsigned x = 0; x < f.W; ++x)
            out.push_back(m[y][x] * 2.0 / (f.W * f.H));
    DeleteDoubleMatrix(m);
    DeleteDoubleMatrix(spectrum);
    return out;
}

void ExpectField(const std::function<double(double, double)>& expected, const std::vector<double>& got,
                 unsigned W, unsigned H)
{
    // ASSERT_NEAR inside a void helper returns at the first mismatch, so a bad field reports one
    // point rather than every point.
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            ASSERT_NEAR(expected(x, y), got[y * W + x], 1e-12) << "x=" << x << " y=" << y;
}

} // namespace

TEST(SpectrumSizes, PowersOfTwoAndPackedRows)
{
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_TRUE(IsPowerOfTwo(1));
    EXPECT_TRUE(IsPowerOfTwo(1024));
    EXPECT_FALSE(IsPowerOfTwo(6));
    EXPECT_TRUE(IsPowerOfTwo(0x80000000u));
    EXPECT_FALSE(IsPowerOfTwo(0x80000001u));

    // R is H plus enough rows of width W to hold 2H more values: 16 x 4 gives 4 + ceil(8 / 16) = 5
    // and 4 x 16 gives 16 + 8 = 24. A side that is 0, 1 or not a power of two gives 1.
    struct Case {
        unsigned W, H, R;
    } cases[] = {{8, 8, 10}, {16, 4, 5}, {4, 16, 24}, {8, 4, 5}, {2, 2, 4}, {6, 8, 1},
                 {8, 6, 1}, {0, 8, 1}, {2, 1, 1}, {1, 8, 1}, {8, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.R, PackedSpectrumRows(c.W, c.H)) << c.W << "x" << c.H;
}

TEST(SpectrumSizes, LayoutSignFromTheByteCount)
{
    // The byte count picks the layout: 81 bits round to 11 bytes for +1 and 49 bits to 7 for -1;
    // 36 bytes for a 16 x 16 field is not the 37 of layout +1 and comes back as -1.
    EXPECT_EQ(1, SpectrumMaskSign(11, 8, 8));   // 9 x 9 = 81 bits
    EXPECT_EQ(-1, SpectrumMaskSign(7, 8, 8));   // 7 x 7 = 49 bits
    EXPECT_EQ(1, SpectrumMaskSign(37, 16, 16)); // 17 x 17 = 289 bits
    EXPECT_EQ(-1, SpectrumMaskSign(36, 16, 16));
}

TEST(ForwardFFT, ImagesAndFieldsGiveTheSameSpectrum)
{
    const unsigned W = 16, H = 8;
    unsigned char** image = NewByteMatrix(int(H), int(W));
    Field f(W, H, [](double x, double y) { return double((int(x) * 37 + int(y) * 11) % 256); });
    // The samples are integers below 256, so the byte image holds the same values exactly and the
    // two spectra must match bit for bit, not within a tolerance.
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            image[y][x] = (unsigned char)f.rows[y][x];
    double** a = ForwardFFTByte(image, W, H);
    double** b = ForwardFFTDouble(f.rows, W, H);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    for (unsigned r = 0; r < PackedSpectrumRows(W, H); ++r)
        for (unsigned x = 0; x < W; ++x)
            EXPECT_EQ(b[r][x], a[r][x]);
    double sum = 0;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            sum += f.rows[y][x];
    // The packed [0][0] entry is the zero-frequency term, which without normalisation equals the
    // sum of all samples.
    EXPECT_NEAR(sum, a[0][0], 1e-9);
    DeleteDoubleMatrix(a);
    DeleteDoubleMatrix(b);
    DeleteByteMatrix(image);
}

TEST(ForwardFFT, RefusesSizesItCannotPack)
{
    struct Size {
        unsigned W, H;
    } sizes[] = {{6, 8}, {8, 6}, {1, 8}, {8, 1}, {1, 1}};
    // Each of these sizes makes PackedSpectrumRows return 1; both forward transforms return null
    // rather than a spectrum.
    for (const Size& s : sizes) {
        Field f(s.W, s.H, [](double, double) { return 1.0; });
        unsigned char** image = NewByteMatrix(int(s.H), int(s.W));
        EXPECT_EQ(nullptr, ForwardFFTDouble(f.rows, s.W, s.H)) << s.W << "x" << s.H;
        EXPECT_EQ(nullptr, ForwardFFTByte(image, s.W, s.H)) << s.W << "x" << s.H;
        DeleteByteMatrix(image);
    }
}

TEST(CheckSpectrumMask, FilterMasks)
{
    struct Case {
        const char* what;
        std::function<void(Mask&)> build;
        int expected;
    } cases[] = {
        {"all open", [](Mask&) {}, MASK_OK},
        {"first harmonic removed both sides", [](Mask& m) { m.Remove(1, 0); m.Remove(-1, 0); }, MASK_OK},
        {"one side only", [](Mask& m) { m.Remove(1, 0); }, MASK_FILTER_NOT_SYMMETRIC},
        {"diagonal pair", [](Mask& m) { m.Remove(2, -3); m.Remove(-2, 3); }, MASK_OK},
        {"diagonal not mirrored", [](Mask& m) { m.Remove(2, -3); m.Remove(-2, -3); }, MASK_FILTER_NOT_SYMMETRIC},
        {"Nyquist corners", [](Mask& m) { m.Remove(4, 4); m.Remove(-4, -4); }, MASK_OK},
        {"zero frequency removed", [](Mask& m) { m.Remove(0, 0); }, MASK_FILTER_REMOVES_ZERO},
    };
    for (const Case& c : cases) {
        // A filter on the 9 x 9 grid must remove each point together with its mirror (-k, -j): (2,
        // -3) with (-2, 3) passes, (2, -3) with (-2, -3) fails, and the zero frequency may never
        // be removed.
        Mask m(8, 8, 1);
        c.build(m);
        EXPECT_EQ(c.expected, m.Check(1)) << c.what;
    }
    // In the 7 x 7 layout (3, 3) is a corner; removing (3, 0) without (-3, 0) breaks the symmetry
    // again.
    Mask without(8, 8, -1);
    without.Remove(3, 3);
    without.Remove(-3, -3);
    EXPECT_EQ(MASK_OK, without.Check(1));
    without.Remove(3, 0);
    EXPECT_EQ(MASK_FILTER_NOT_SYMMETRIC, without.Check(1));
}

TEST(CheckSpectrumMask, SizesAreCheckedFirst)
{
    Mask m(8, 8, 1);
    m.Remove(1, 0);  // also asymmetric: the size decides first
    // One byte more than the layout needs fits neither layout, so the size error wins over the
    // asymmetric pair.
    EXPECT_EQ(MASK_WRONG_SIZE, CheckSpectrumMask(8, 10, m.bytes.data(), m.bytes.size() + 1, 1));
    // Eight bytes match neither the 11 bytes of layout +1 nor the 7 of layout -1, whatever the
    // mode.
    EXPECT_EQ(MASK_WRONG_SIZE, CheckSpectrumMask(8, 10, m.bytes.data(), 8, 2));
    EXPECT_EQ(MASK_NOT_POWER_OF_TWO, CheckSpectrumMask(6, 8, m.bytes.data(), m.bytes.size(), 1));
    // 8 x 7 rows stands for a height of 5.
    EXPECT_EQ(MASK_NOT_POWER_OF_TWO, CheckSpectrumMask(8, 7, m.bytes.data(), m.bytes.size(), 1));
    // A side of 1: the layout without Nyquist frequencies would have no
    // grid point at all, not even the centre that the checks read.
    unsigned char none[1] = {0};
    for (int mode : {1, 2}) {
        // Two packed rows of width 8 stand for H = 1, and 24 rows of width 1 for a field 1 wide
        // and 8 high.
        EXPECT_EQ(MASK_NOT_POWER_OF_TWO, CheckSpectrumMask(8, 2, none, 0, mode)) << "8 x 1, mode " << mode;
        EXPECT_EQ(MASK_NOT_POWER_OF_TWO, CheckSpectrumMask(1, 24, none, 0, mode)) << "1 x 8, mode " << mode;
    }
}

TEST(CheckSpectrumMask, SidebandMasksMustKeepToOneHalfPlane)
{
    // Grid 9 x 9 (W = H = 8), centre (4, 4).
    struct Case {
        const char* what;
        std::function<bool(long, long)> open;
        int expected;
    } cases[] = {
        {"upper rows", [](long, long v) { return v < 4; }, MASK_OK},
        {"right of the centre column", [](long u, long) { return u > 4; }, MASK_OK},
        {"left columns", [](long u, long) { return u < 4; }, MASK_OK},
        {"lower rows", [](long, long v) { return v > 4; }, MASK_OK},
        {"one blob in one quadrant", [](long u, long v) { return u == 1 && v == 2; }, MASK_OK},
        {"upper left and lower right", [](long u, long v) { return (u == 1 && v == 1) || (u == 7 && v == 7); },
         MASK_SIDEBAND_NOT_HALF_PLANE},
        {"upper right and lower left", [](long u, long v) { return (u == 7 && v == 1) || (u == 1 && v == 7); },
         MASK_SIDEBAND_NOT_HALF_PLANE},
        {"three quadrants",
         [](long u, long v) { return (u == 1 && v == 1) || (u == 7 && v == 7) || (u == 7 && v == 1); },
         MASK_SIDEBAND_NOT_HALF_PLANE},
        {"nothing open", [](long, long) { return false; }, MASK_OK},
    };
    for (const Case& c : cases) {
        Mask m(8, 8, 1);
        m.RemoveAll();
        m.KeepWhere(c.open);
        // The centre is closed in every case because an open centre is refused on its own, as the
        // fresh all-open mask below shows; an empty sideband counts as no error.
        m.Remove(0, 0);
        EXPECT_EQ(c.expected, m.Check(2)) << c.what;
    }
    Mask open(8, 8, 1);
    EXPECT_EQ(MASK_SIDEBAND_CENTRE_OPEN, open.Check(2));
}

TEST(InverseFFTMasked, RemovesExactlyTheMaskedHarmonic)
{
    const unsigned W = 32, H = 16;
    auto wave = [&](double x, double y) {
        return 1.0 + 0.5 * cos(2 * kPi * 2 * x / W) + 0.7 * sin(2 * kPi * y / H) + 0.4 * cos(2 * kPi * (x / W + y / H));
    };
    auto first = [&](double x, double) { return 2.0 * cos(2 * kPi * x / W + 0.3); };
    Field f(W, H, [&](double x, double y) { return wave(x, y) + first(x, y); });
    Mask m(W, H, 1);
    // Only the mirror pair of the first x harmonic is removed; the other terms sit at (2, 0), (0,
    // 1), (1, 1) and their mirrors, so they pass untouched and wave comes back within 1e-12.
    m.Remove(1, 0);
    m.Remove(-1, 0);
    ASSERT_EQ(MASK_OK, m.Check(1));
    ExpectField(wave, Filtered(f, m, 1), W, H);
}

TEST(InverseFFTMasked, NyquistFrequenciesFollowTheSwitchAndTheLayout)
{
    const unsigned W = 16, H = 8;
    auto smooth = [&](double x, double y) { return 2.0 + cos(2 * kPi * (3 * x / W - y / H)); };
    auto nyquist = [](double x, double y) {
        // The three terms alternate at k = W/2, at j = H/2, and at both, so every one of them is a
        // Nyquist component.
        int ix = int(x), iy = int(y);
        return 0.3 * (ix % 2 ? -1 : 1) + 0.2 * (iy % 2 ? -1 : 1) + 0.1 * ((ix + iy) % 2 ? -1 : 1);
    };
    Field f(W, H, [&](double x, double y) { return smooth(x, y) + nyquist(x, y); });
    auto all = [&](double x, double y) { return smooth(x, y) + nyquist(x, y); };
    // With an all-open mask of either layout the last argument decides: -1 drops all three Nyquist
    // terms and 1 keeps them, even in layout -1, whose grid has no Nyquist points at all.
    for (int sign : {1, -1}) {
        Mask open(W, H, sign);
        ExpectField(smooth, Filtered(f, open, -1), W, H);
        ExpectField(all, Filtered(f, open, 1), W, H);
    }
    // With its Nyquist points removed, layout +1 drops them even when kept.
    Mask edges(W, H, 1);
    edges.KeepWhere([](long, long) { return true; });
    // Removing the edge columns k = 8 and k = -8 and the edge rows j = 4 and j = -4 covers every
    // Nyquist point, corners included, and keeps the mask symmetric.
    for (long j = -4; j <= 4; ++j) {
        edges.Remove(8, j);
        edges.Remove(-8, j);
    }
    for (long k = -8; k <= 8; ++k) {
        edges.Remove(k, 4);
        edges.Remove(k, -4);
    }
    ExpectField(smooth, Filtered(f, edges, 1), W, H);
}

TEST(InverseFFTMasked, RefusesAMaskOfAnotherSize)
{
    Field f(8, 8, [](double, double) { return 1.0; });
    double** spectrum = ForwardFFTDouble(f.rows, 8, 8);
    unsigned char bytes[16] = {};
    // For an 8 x 8 field the layouts take 11 or 7 bytes, so 9 bytes match neither and both kernels
    // return null.
    EXPECT_EQ(nullptr, InverseFFTMasked(spectrum, 8, 10, bytes, 9, 1));
    EXPECT_EQ(nullptr, SidebandPhase(spectrum, 8, 10, bytes, 9, nullptr));
    DeleteDoubleMatrix(spectrum);
}

TEST(SpectrumKernels, RefuseSizesTheTransformCannotTake)
{
    // W and R as a caller might pass them; H follows as W*R / (W + 2).
    struct Case {
        unsigned W, R;
        size_t byteCount;  // a layout of that size
        int sign;
    } cases[] = {
        {8, 2, 0, -1},   // H = 1: a grid of 7 x 0 points
        {8, 2, 3, 1},    // H = 1: 9 x 2 points
        {8, 1, 2, 1},    // H = 0
        {1, 24, 0, -1},  // W = 1, H = 8
        {6, 8, 7, 1},    // W = 6, H = 6
        {8, 9, 9, 1},    // H = 7
    };
    std::vector<unsigned char> mask(64, 0);
    for (const Case& c : cases) {
        double** spectrum = NewDoubleMatrix(int(c.R), int(c.W));
        // Integer division as above: 6 * 8 / 8 = 6 and 8 * 9 / 10 = 7. ExtractSideband takes this
        // H, while the other three kernels take R.
        unsigned H = c.W * c.R / (c.W + 2);
        EXPECT_EQ(nullptr, MaskSpectrumCoefficients(spectrum, c.W, c.R, mask.data(), c.sign, 1)) << c.W << " " << c.R;
        EXPECT_EQ(nullptr, InverseFFTMasked(spectrum, c.W, c.R, mask.data(), c.byteCount, 1)) << c.W << " " << c.R;
        EXPECT_EQ(nullptr, ExtractSideband(spectrum, c.W, H, mask.data(), c.sign)) << c.W << " " << c.R;
        EXPECT_EQ(nullptr, SidebandPhase(spectrum, c.W, c.R, mask.data(), c.byteCount, nullptr)) << c.W << " " << c.R;
        DeleteDoubleMatrix(spectrum);
    }
}

TEST(MaskSpectrumCoefficients, CopiesOnlyTheOpenPairsOfTheRightHalf)
{
    const unsigned W = 8, H = 4, R = PackedSpectrumRows(W, H);
    double** spectrum = NewDoubleMatrix(int(R), int(W));
    for (unsigned r = 0; r < R; ++r)
        for (unsigned x = 0; x < W; ++x)
            spectrum[r][x] = 1 + r * W + x;
    Mask m(W, H, 1);
    m.RemoveAll();
    m.Keep(2, -1);  // packed row 3, columns 4 and 5
    m.Keep(4, 1);   // Nyquist pair of row 1: nyquist[2], nyquist[3]
    m.Keep(-3, 1);  // left half: not read
    double** out = MaskSpectrumCoefficients(spectrum, W, R, m.bytes.data(), 1, 1);
    ASSERT_NE(nullptr, out);
    for (unsigned r = 0; r < R; ++r)
        for (unsigned x = 0; x < W; ++x) {
            bool kept = (r == 3 && (x == 4 || x == 5)) || (r == H && (x == 2 || x == 3));
            // Everything not explicitly kept must come out exactly 0.0, including the mirror (3,
            // -1) of the left-half point that was kept.
            EXPECT_EQ(kept ? spectrum[r][x] : 0.0, out[r][x]) << r << " " << x;
        }
    DeleteDoubleMatrix(out);
    DeleteDoubleMatrix(spectrum);
}

TEST(ExtractSideband, AllOpenGivesTheFullComplexSpectrum)
{
    const unsigned W = 8, H = 4;
    Field f(W, H, [](double x, double y) { return sin(1.3 * x + 0.4) * cos(0.7 * y * y) + 0.1 * x * y; });
    double** spectrum = ForwardFFTDouble(f.rows, W, H);
    Mask m(W, H, 1);
    // With every point open in layout +1, G is H rows of 2W doubles, with real and imaginary parts
    // interleaved, and it equals the full DFT taken with a positive exponent.
    double** G = ExtractSideband(spectrum, W, H, m.bytes.data(), 1);
    ASSERT_NE(nullptr, G);
    for (unsigned j = 0; j < H; ++j)
        for (unsigned k = 0; k < W; ++k) {
            std::complex<double> sum = 0;
            for (unsigned y = 0; y < H; ++y)
                for (unsigned x = 0; x < W; ++x)
                    sum += f.rows[y][x] * std::polar(1.0, 2 * kPi * (double(k * x) / W + double(j * y) / H));
            EXPECT_NEAR(sum.real(), G[j][2 * k], 1e-12) << k << " " << j;
            EXPECT_NEAR(sum.imag(), G[j][2 * k + 1], 1e-12) << k << " " << j;
        }
    DeleteDoubleMatrix(G);

    // Only the point (-2, 1) open: conj F(2, -1) at row 1, column W - 2.
    m.RemoveAll();
    m.Keep(-2, 1);
    G = ExtractSideband(spectrum, W, H, m.bytes.data(), 1);
    for (unsigned j = 0; j < H; ++j)
        for (unsigned c = 0; c < 2 * W; ++c) {
            double expected = 0;
            // The open (-2, 1) mirrors (2, -1), which the packed spectrum stores at row H - 1,
            // columns 4 and 5; taking the conjugate negates the imaginary part.
            if (j == 1 && c == 2 * (W - 2))
                expected = spectrum[H - 1][4];
            if (j == 1 && c == 2 * (W - 2) + 1)
                expected = -spectrum[H - 1][5];
            EXPECT_EQ(expected, G[j][c]) << j << " " << c;
        }
    DeleteDoubleMatrix(G);
    DeleteDoubleMatrix(spectrum);
}

TEST(ExtractSideband, EachOpenPointLandsAtItsFrequencyModuloTheSize)
{
    // One open point (k, j) at a time, negative frequencies included:
    // G is zero but at row j mod H, complex column k mod W, which holds
    // the full spectrum there.
    const unsigned W = 8, H = 4;
    Field f(W, H, [](double x, double y) { return cos(0.9 * x - 0.3) * (1 + y) + 0.2 * x * x - y; });
    double** spectrum = ForwardFFTDouble(f.rows, W, H);
    ASSERT_NE(nullptr, spectrum);
    auto full = [&](unsigned k, unsigned j) {
        std::complex<double> sum = 0;
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x)
                sum += f.rows[y][x] * std::polar(1.0, 2 * kPi * (double(k * x) / W + double(j * y) / H));
        return sum;
    };
    for (int sign : {1, -1}) {
        Mask m(W, H, sign);
        for (long v = 0; v < m.gh; ++v)
            for (long u = 0; u < m.gw; ++u) {
                long k = u - m.cx, j = v - m.cy;
                m.RemoveAll();
                m.Keep(k, j);
                double** G = ExtractSideband(spectrum, W, H, m.bytes.data(), sign);
                ASSERT_NE(nullptr, G);
                // Negative frequencies wrap, e.g. j = -1 with H = 4 lands in row 3. In layout +1
                // the edges j = -2 and j = 2 both land in row 2, and k = -4 and k = 4 both land in
                // column 4.
                unsigned row = unsigned((j + long(H)) % long(H)), column = unsigned((k + long(W)) % long(W));
                std::complex<double> expected = full(column, row);
                for (unsigned r = 0; r < H; ++r)
                    for (unsigned c = 0; c < W; ++c) {
                        std::complex<double> want = (r == row && c == column) ? expected : 0.0;
                        EXPECT_NEAR(want.real(), G[r][2 * c], 1e-12) << "(" << k << ", " << j << ") at " << c << ", " << r;
                        EXPECT_NEAR(want.imag(), G[r][2 * c + 1], 1e-12) << "(" << k << ", " << j << ") at " << c << ", " << r;
                    }
                DeleteDoubleMatrix(G);
            }
    }
    DeleteDoubleMatrix(spectrum);
}

TEST(SidebandPhase, RecoversTheCarrierAndPhaseOfAFringePattern)
{
    // I = a + b cos(2 pi (f0 x / W + y / H) + 0.7): with the positive
    // exponent the sideband at (-f0, -1) carries exp(+i phase).
    const unsigned W = 64, H = 32, R = PackedSpectrumRows(W, H);
    const double f0 = 8;
    auto phaseAt = [&](double x, double y) { return 2 * kPi * (f0 * x / W + y / H) + 0.7; };
    Field f(W, H, [&](double x, double y) { return 100 + 50 * cos(phaseAt(x, y)); });
    double** spectrum = ForwardFFTDouble(f.rows, W, H);
    Mask m(W, H, 1);
    m.RemoveAll();
    // Keeping every column left of the centre column keeps all k < 0, which includes (-8, -1) but
    // no point of the centre column, so the zero frequency is closed as well and the mode 2 check
    // passes.
    m.KeepWhere([&](long u, long) { return u < m.cx; });
    ASSERT_EQ(MASK_OK, m.Check(2));
    // One bit per pixel. The bytes are filled with a pattern, so any bit the call set or cleared
    // would change a byte.
    std::vector<unsigned char> validity(W * H / 8, 0xA5);
    double** phase = SidebandPhase(spectrum, W, R, m.bytes.data(), m.bytes.size(), validity.data());
    ASSERT_NE(nullptr, phase);
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) {
            double expected = remainder(phaseAt(x, y), 2 * kPi);
            double d = phase[y][x] - expected;
            // Both values are compared modulo 2 pi, so one landing on -pi while the other lands on
            // pi still agrees.
            EXPECT_NEAR(0.0, remainder(d, 2 * kPi), 1e-12) << x << " " << y;
            EXPECT_GE(phase[y][x], -kPi);
            EXPECT_LE(phase[y][x], kPi);
        }
    for (unsigned char b : validity)
        EXPECT_EQ(0xA5, b);
    DeleteDoubleMatrix(phase);
    DeleteDoubleMatrix(spectrum);
}

TEST(SidebandPhase, AnEmptySidebandMarksEveryPoint)
{
    const unsigned W = 16, H = 8, R = PackedSpectrumRows(W, H);
    Field f(W, H, [](double, double) { return 3.0; });
    double** spectrum = ForwardFFTDouble(f.rows, W, H);
    Mask m(W, H, -1);
    m.RemoveAll();
    // A constant field has no energy away from zero frequency, so the single open point (-3, 2)
    // gives an empty sideband: every phase is 0 and each validity byte becomes 0xFF.
    m.Keep(-3, 2);
    std::vector<unsigned char> validity(W * H / 8, 0);
    double** phase = SidebandPhase(spectrum, W, R, m.bytes.data(), m.bytes.size(), validity.data());
    ASSERT_NE(nullptr, phase);
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            EXPECT_EQ(0.0, phase[y][x]);
    for (unsigned char b : validity)
        EXPECT_EQ(0xFF, b);
    DeleteDoubleMatrix(phase);
    DeleteDoubleMatrix(spectrum);
}
