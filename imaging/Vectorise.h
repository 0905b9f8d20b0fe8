#pragma once

// Marks a loop-heavy function for vectorisation; on x86-64 with GCC a
// 256-bit version is picked at load time where the processor has one.
// ThreadSanitizer's build goes without that pick: its resolver runs before
// the sanitizer is set up and crashes the program before main.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VELMORA_VECTORISE                                                                                              \
    __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic"), target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
#define VELMORA_VECTORISE __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define VELMORA_VECTORISE
#endif

// The instructions a hand-vectorised pass may use: Fastest, the best the
// processor has; Portable, only those every x86-64 has (both give the same
// results; tests compare them).
enum class Instructions { Fastest, Portable };
