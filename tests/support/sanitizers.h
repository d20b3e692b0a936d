#pragma once
// Whether a test program is built with AddressSanitizer, the same way for GCC
// (which defines __SANITIZE_ADDRESS__) and Clang (which answers __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define HUEDIAL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HUEDIAL_TEST_ASAN 1
#endif
#endif
