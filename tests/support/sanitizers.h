#pragma once
// Whether a test program runs under a sanitizer that reserves a large share
// of the address space for its shadow memory (AddressSanitizer,
// ThreadSanitizer), so caps on the address space cannot be used. Works the
// same for GCC (which defines __SANITIZE_*__) and Clang (__has_feature).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HUEDIAL_TEST_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HUEDIAL_TEST_SHADOW_MEMORY 1
#endif
#endif
