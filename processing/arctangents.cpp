#include "processing/arctangents.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#include <sleef.h>

// SLEEF declares its 256- and 512-bit functions only to code compiled for
// those units throughout; these entry points are called only from the
// functions below, compiled for their units and chosen at run time when
// the processor has them.  With clang, calls through such declarations do
// not hand the vectors over as SLEEF's entry points take them (every
// result came out as atan2(1, 1)); there the 128-bit dispatcher serves.
#if defined(__GNUC__) && !defined(__clang__)
#define FENK_WIDE_ARC_TANGENTS 1
extern "C" {
__attribute__((target("avx2,fma"))) __m256d Sleef_atan2d4_u10avx2(__m256d, __m256d);
__attribute__((target("avx512f"))) __m512d Sleef_atan2d8_u10avx512f(__m512d, __m512d);
}
#endif
#endif

namespace {

using Kernel = void (*)(const double*, const double*, double*, size_t);

// Each kernel takes whole vectors only; ArcTangents does the rest.  Where
// x or y is a NaN the result is the NaN the C library's atan2 returns,
// x + y: x made quiet where x is a NaN, else y made quiet (SLEEF returns
// one NaN for all of them).  The choice is spelt out, since a compiler may
// take the operands of an addition in either order; it is made only for
// the vectors that hold a NaN.
#if defined(__x86_64__)

// The bit that makes a NaN quiet.
const long long kQuietBit = 0x0008000000000000LL;

// SLEEF's dispatcher for 128-bit vectors picks SSE2, SSE4.1 or the 128-bit
// AVX2 form itself; every x86-64 processor has SSE2.
void Kernel2(const double* y, const double* x, double* angle, size_t n)
{
    const __m128d quiet = _mm_castsi128_pd(_mm_set1_epi64x(kQuietBit));
    for (size_t i = 0; i < n; i += 2) {
        __m128d vy = _mm_loadu_pd(y + i), vx = _mm_loadu_pd(x + i);
        __m128d a = Sleef_atan2d2_u10(vy, vx);
        if (_mm_movemask_pd(_mm_cmpunord_pd(vy, vx))) {
            __m128d nanY = _mm_cmpunord_pd(vy, vy), nanX = _mm_cmpunord_pd(vx, vx);
            a = _mm_or_pd(_mm_andnot_pd(nanY, a), _mm_and_pd(nanY, _mm_or_pd(vy, quiet)));
            a = _mm_or_pd(_mm_andnot_pd(nanX, a), _mm_and_pd(nanX, _mm_or_pd(vx, quiet)));
        }
        _mm_storeu_pd(angle + i, a);
    }
}

#ifdef FENK_WIDE_ARC_TANGENTS
__attribute__((target("avx2,fma"))) void Kernel4(const double* y, const double* x, double* angle,
                                                 size_t n)
{
    const __m256d quiet = _mm256_castsi256_pd(_mm256_set1_epi64x(kQuietBit));
    for (size_t i = 0; i < n; i += 4) {
        __m256d vy = _mm256_loadu_pd(y + i), vx = _mm256_loadu_pd(x + i);
        __m256d a = Sleef_atan2d4_u10avx2(vy, vx);
        if (_mm256_movemask_pd(_mm256_cmp_pd(vy, vx, _CMP_UNORD_Q))) {
            a = _mm256_blendv_pd(a, _mm256_or_pd(vy, quiet), _mm256_cmp_pd(vy, vy, _CMP_UNORD_Q));
            a = _mm256_blendv_pd(a, _mm256_or_pd(vx, quiet), _mm256_cmp_pd(vx, vx, _CMP_UNORD_Q));
        }
        _mm256_storeu_pd(angle + i, a);
    }
}

__attribute__((target("avx512f"))) void Kernel8(const double* y, const double* x, double* angle,
                                                size_t n)
{
    const __m512i quiet = _mm512_set1_epi64(kQuietBit);
    for (size_t i = 0; i < n; i += 8) {
        __m512d vy = _mm512_loadu_pd(y + i), vx = _mm512_loadu_pd(x + i);
        __m512d a = Sleef_atan2d8_u10avx512f(vy, vx);
        if (_mm512_cmp_pd_mask(vy, vx, _CMP_UNORD_Q)) {
            __m512i quietY = _mm512_or_si512(_mm512_castpd_si512(vy), quiet);
            __m512i quietX = _mm512_or_si512(_mm512_castpd_si512(vx), quiet);
            a = _mm512_mask_mov_pd(a, _mm512_cmp_pd_mask(vy, vy, _CMP_UNORD_Q),
                                   _mm512_castsi512_pd(quietY));
            a = _mm512_mask_mov_pd(a, _mm512_cmp_pd_mask(vx, vx, _CMP_UNORD_Q),
                                   _mm512_castsi512_pd(quietX));
        }
        _mm512_storeu_pd(angle + i, a);
    }
}

#endif

struct Choice {
    Kernel kernel;
    size_t width;
};

Choice Choose()
{
#ifdef FENK_WIDE_ARC_TANGENTS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return {Kernel8, 8};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return {Kernel4, 4};
#endif
    return {Kernel2, 2};
}

#else

void Kernel1(const double* y, const double* x, double* angle, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        angle[i] = std::atan2(y[i], x[i]);
}

struct Choice {
    Kernel kernel;
    size_t width;
};

Choice Choose()
{
    return {Kernel1, 1};
}

#endif

} // namespace

void ArcTangents(const double* y, const double* x, double* angle, size_t n)
{
    static const Choice choice = Choose();
    const size_t whole = n - n % choice.width;
    if (whole)
        choice.kernel(y, x, angle, whole);
    // The last values through one padded vector, so that every value
    // comes from the same computation.
    if (whole < n) {
        double ty[8] = {1, 1, 1, 1, 1, 1, 1, 1}, tx[8] = {1, 1, 1, 1, 1, 1, 1, 1}, ta[8];
        const size_t rest = n - whole;
        memcpy(ty, y + whole, rest * sizeof(double));
        memcpy(tx, x + whole, rest * sizeof(double));
        choice.kernel(ty, tx, ta, choice.width);
        memcpy(angle + whole, ta, rest * sizeof(double));
    }
}
