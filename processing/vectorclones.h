// Loops over whole rows, written so that the compiler takes many values per
// instruction, are compiled once more for each of the wider vector units of
// x86-64 (AVX2, AVX-512), one of which is chosen for the processor when the
// program loads.  The build never fuses a multiplication and an addition
// (-ffp-contract=off), which AVX-512 alone could do, so every clone
// computes the same values.  Elsewhere, and with clang, one version.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FENK_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define FENK_VECTOR_CLONES
#endif
