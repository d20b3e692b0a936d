#pragma once
// Whether the per-pixel code may use SSE2 (every x86-64 compiler offers it
// without extra flags). Other targets take the portable scalar code, which
// gives the same bits.
#if defined(__SSE2__) || (defined(_M_X64) && !defined(_M_ARM64EC))
#define HUEDIAL_HAVE_SSE2 1
#include <emmintrin.h>
#else
#define HUEDIAL_HAVE_SSE2 0
#endif
