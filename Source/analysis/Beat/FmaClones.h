#pragma once

// Builds the marked function twice: a clone with fused multiply-add
// instructions, chosen at load time where the processor has them, and a
// plain one. Not under ThreadSanitizer, whose runtime is not ready when the
// loader runs the clone resolvers.
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
#define DJ_FMA_CLONES __attribute__ ((target_clones ("fma", "default")))
#else
#define DJ_FMA_CLONES
#endif
