#pragma once
// The records of a filter call: the document and its channels, the filter
// record of every selector but about, the about record, and the entry point.
#include "platform/ps/ps_descriptors.h"

struct PIChannelPortDesc;
using PIChannelPort = PIChannelPortDesc*;

// Channel types.
constexpr std::int32_t ctUnspecified = 0;
constexpr std::int32_t ctRed = 1;
constexpr std::int32_t ctGreen = 2;
constexpr std::int32_t ctBlue = 3;
constexpr std::int32_t ctCyan = 4;
constexpr std::int32_t ctMagenta = 5;
constexpr std::int32_t ctYellow = 6;
constexpr std::int32_t ctBlack = 7;
constexpr std::int32_t ctTransparency = 8;
constexpr std::int32_t ctSelectionMask = 10;

// Image modes.
constexpr std::int32_t plugInModeBitmap = 0;
constexpr std::int32_t plugInModeGrayScale = 1;
constexpr std::int32_t plugInModeIndexedColor = 2;
constexpr std::int32_t plugInModeRGBColor = 3;
constexpr std::int32_t plugInModeCMYKColor = 4;
constexpr std::int32_t plugInModeHSLColor = 5;
constexpr std::int32_t plugInModeHSBColor = 6;
constexpr std::int32_t plugInModeMultichannel = 7;
constexpr std::int32_t plugInModeDuotone = 8;
constexpr std::int32_t plugInModeLabColor = 9;
constexpr std::int32_t plugInModeGray16 = 10;
constexpr std::int32_t plugInModeRGB48 = 11;
constexpr std::int32_t plugInModeLab48 = 12;
constexpr std::int32_t plugInModeCMYK64 = 13;
constexpr std::int32_t plugInModeDeepMultichannel = 14;
constexpr std::int32_t plugInModeDuotone16 = 15;
constexpr std::int32_t plugInModeRGB96 = 16;
constexpr std::int32_t plugInModeGray32 = 17;

struct ReadChannelDesc {
    std::int32_t minVersion;
    std::int32_t maxVersion;
    ReadChannelDesc* next;
    PIChannelPort port;
    VRect bounds;
    std::int32_t depth; // bits per sample
    std::int32_t channelType;
    PIChannelPort writePort; // null when the channel cannot be written
    const char* name;
};

struct ReadImageDocumentDesc {
    std::int32_t minVersion;
    std::int32_t maxVersion;
    std::int32_t imageMode;
    std::int32_t depth; // bits per sample
    VRect bounds;
    ReadChannelDesc* targetCompositeChannels;
    ReadChannelDesc* targetTransparency;
    ReadChannelDesc* alphaChannels;
    ReadChannelDesc* selection; // null without a selection
};

struct FilterRecord {
    TestAbortProc abortProc;
    ProgressProc progressProc;
    Handle parameters; // the plug-in's own, kept by the host from run to run
    AdvanceStateProc advanceState;
    HandleProcs* handleProcs;
    PlatformData* platformData;
    ReadImageDocumentDesc* documentInfo;
    PIDescriptorParameters* descriptorParameters;
    SPBasicSuite* sSPBasic;
};

struct AboutRecord {
    PlatformData* platformData;
    SPBasicSuite* sSPBasic;
};

// record is an AboutRecord for filterSelectorAbout, else a FilterRecord; data
// is the plug-in's slot, kept by the host between calls.
using PluginMainProc = void (*)(std::int16_t selector, void* record, std::intptr_t* data, std::int16_t* result);
