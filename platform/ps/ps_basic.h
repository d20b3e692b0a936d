#pragma once
// Basic types of our own Photoshop filter API: codes, results, rectangles,
// host handles and the records of the host's small procedures. The module and
// the simulated host share these definitions.
#include "platform/pica/sp_basic.h"

#include <cstdint>

using OSErr = std::int16_t;
using Boolean = std::uint8_t;
using Ptr = char*;
// A block of host memory; its bytes are reached only through lockProc.
struct PSHandleRecord;
using Handle = PSHandleRecord*;

// A four-character code as a 32-bit value, first character most significant.
constexpr std::uint32_t ps_code(const char (&c)[5]) noexcept
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

// Filter selectors.
constexpr std::int16_t filterSelectorAbout = 0;
constexpr std::int16_t filterSelectorParameters = 1;
constexpr std::int16_t filterSelectorPrepare = 2;
constexpr std::int16_t filterSelectorStart = 3;
constexpr std::int16_t filterSelectorContinue = 4;
constexpr std::int16_t filterSelectorFinish = 5;

// Results.
constexpr OSErr noErr = 0;
constexpr OSErr errFilterException = -1;
constexpr OSErr ioErr = -36;
constexpr OSErr memFullErr = -108;
constexpr OSErr nilHandleErr = -109;
constexpr OSErr userCanceledErr = -128;
constexpr OSErr errMissingParameter = -1715;
constexpr OSErr errPlugInHostInsufficient = -30900;
constexpr OSErr errPlugInStateNotLoaded = -30901;
constexpr OSErr errUnsupportedChannelType = -30910;

// Rectangles in pixels, bottom and right exclusive.
struct VRect {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
};

// The host's handle procedures. The version is 0; numHandleProcs counts the
// procedures after the two counts.
constexpr std::int16_t kCurrentHandleProcsVersion = 0;
struct HandleProcs {
    std::int16_t handleProcsVersion;
    std::int16_t numHandleProcs;
    Handle (*newProc)(std::int32_t size);
    void (*disposeProc)(Handle h);
    std::int32_t (*getSizeProc)(Handle h);
    OSErr (*setSizeProc)(Handle h, std::int32_t newSize);
    Ptr (*lockProc)(Handle h, Boolean moveHigh);
    void (*unlockProc)(Handle h);
};
constexpr std::int16_t kCurrentHandleProcsCount = 6;

// The window of the host that owns the filter's dialogs (an HWND on Windows).
struct PlatformData {
    std::intptr_t hwnd;
};

using ProgressProc = void (*)(std::int32_t done, std::int32_t total);
using TestAbortProc = Boolean (*)();
using AdvanceStateProc = OSErr (*)();
