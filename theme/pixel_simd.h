#pragma once
// What the per-pixel code may count on from the compiler. SSE2 (and its 64-bit
// register moves) comes with every x86-64 compiler without extra flags; other
// targets take the portable scalar code, which gives the same bits.
#if (defined(__x86_64__) && defined(__SSE2__)) || (defined(_M_X64) && !defined(_M_ARM64EC))
#define HUEDIAL_HAVE_SSE2 1
#include <emmintrin.h>
#else
#define HUEDIAL_HAVE_SSE2 0
#endif

// For the few functions that run once per pixel and that the size heuristics
// would otherwise leave as calls.
#if defined(__GNUC__)
#define HUEDIAL_PIXEL_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define HUEDIAL_PIXEL_INLINE __forceinline
#else
#define HUEDIAL_PIXEL_INLINE inline
#endif
