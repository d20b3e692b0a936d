#pragma once
// The basic suite that both hosts hand to a plug-in: every other host suite
// is acquired through it by name and version.
#include <cstdint>

using SPErr = std::int32_t;
constexpr SPErr kSPNoError = 0;
// 'S!Fd' as a four-character code.
constexpr SPErr kSPSuiteNotFoundError = SPErr(0x53214664);

struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, std::int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, std::int32_t version);
};
