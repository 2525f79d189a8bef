#ifndef DBM_VECTORISED_H
#define DBM_VECTORISED_H

// Marks a function whose loops vectorise: on x86-64 it is also compiled
// for AVX2 and the variant is chosen once, when the program is loaded.
// The results are the same on every variant. Not with clang, whose
// dispatchers of such functions do not link across files.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__clang__)
#if __has_attribute(target_clones)
#define DBM_VECTORISED __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef DBM_VECTORISED
#define DBM_VECTORISED
#endif

#endif
