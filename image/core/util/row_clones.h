// The row loops every conversion of a photo runs through. They are built twice, for AVX2 and for
// the baseline, and the loader picks the one the processor runs. Not under ThreadSanitizer: the
// loader runs the pickers before the sanitizer's run time is up, and they crash there.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define PX_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PX_ROW_CLONES
#endif
