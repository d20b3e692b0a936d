#pragma once
// The host suites the filter acquires through the basic suite, each under its
// name and version.
#include "platform/ps/ps_filter.h"

// Where samples of one channel lie in plug-in memory: sample (x, y) starts at
// bit y * rowBits + x * colBits + bitOffset of data and has depth bits.
struct PixelMemoryDesc {
    void* data;
    std::int32_t rowBits;
    std::int32_t colBits;
    std::int32_t bitOffset;
    std::int32_t depth;
};

// A read of sourceRect resampled to the size of destinationRect.
struct PSScaling {
    VRect sourceRect;
    VRect destinationRect;
};

#define kPSChannelPortsSuite "Photoshop ChannelPorts Suite for Plug-ins"
constexpr std::int32_t kPSChannelPortsSuiteVersion3 = 3;
struct PSChannelPortsSuite3 {
    SPErr (*CanRead)(PIChannelPort port, Boolean* canRead);
    SPErr (*CanWrite)(PIChannelPort port, Boolean* canWrite);
    // rect is in the level's own coordinates.
    SPErr (*ReadPixelsFromLevel)(PIChannelPort port, std::int32_t level, VRect* rect,
                                 const PixelMemoryDesc* destination);
    SPErr (*WritePixelsToBaseLevel)(PIChannelPort port, VRect* rect, const PixelMemoryDesc* source);
    // readRect is in the coordinates of scaling->destinationRect.
    SPErr (*ReadScaledPixels)(PIChannelPort port, VRect* readRect, const PSScaling* scaling,
                              const PixelMemoryDesc* destination);
};

#define kPSBufferSuite "Photoshop Buffer Suite for Plug-ins"
constexpr std::int32_t kPSBufferSuiteVersion2 = 2;
struct PSBufferSuite2 {
    Ptr (*New)(std::uint32_t* requestedSize, std::uint32_t minimumSize);
    void (*Dispose)(Ptr* buffer);
    std::uint32_t (*GetSize)(Ptr buffer);
    std::uint32_t (*GetSpace)();
};

#define kPSPropertySuite "Photoshop Property Suite for Plug-ins"
constexpr std::int32_t kPSPropertySuiteVersion1 = 1;
constexpr std::uint32_t kPhotoshopSignature = ps_code("8BIM");
// The host's version: major << 16 | minor << 8 | fix.
constexpr std::uint32_t propVersion = ps_code("vers");
struct PSPropertySuite1 {
    OSErr (*GetPropertyProc)(std::uint32_t signature, std::uint32_t key, std::int32_t index,
                             std::intptr_t* simpleProperty, Handle* complexProperty);
};

#define kPSColorSpaceSuite "Photoshop ColorSpace Suite for Plug-ins"
constexpr std::int32_t kPSColorSpaceSuiteVersion1 = 1;
using ColorSpace_T = std::int32_t;
constexpr ColorSpace_T plugIncolorServicesRGBSpace = 0;
constexpr ColorSpace_T plugIncolorServicesHSBSpace = 1;
constexpr ColorSpace_T plugIncolorServicesCMYKSpace = 2;
constexpr ColorSpace_T plugIncolorServicesLabSpace = 3;
constexpr ColorSpace_T plugIncolorServicesGraySpace = 4;
constexpr ColorSpace_T plugIncolorServicesHSLSpace = 5;
constexpr ColorSpace_T plugIncolorServicesChosenSpace = -1;
struct PSColorSpaceSuite1 {
    // count colours of 4 bytes each, [A, c1, c2, c3], to the monitor's RGB.
    SPErr (*ConvertToMonitorRGB)(ColorSpace_T colorSpace, void* inputData, void* outputData, std::int16_t count);
};

// Action descriptors the host keeps in memory, and its registry of them.
struct PIOpaqueActionDescriptor;
using PIActionDescriptor = PIOpaqueActionDescriptor*;

#define kPSActionDescriptorSuite "df135115-c769-11d0-8079-00c04fd7ec47"
constexpr std::int32_t kPSActionDescriptorSuiteVersion5 = 5;
struct PSActionDescriptorProcs5 {
    SPErr (*Make)(PIActionDescriptor* descriptor);
    SPErr (*Free)(PIActionDescriptor descriptor);
    SPErr (*HasKey)(PIActionDescriptor descriptor, DescriptorKeyID key, Boolean* hasKey);
    SPErr (*PutData)(PIActionDescriptor descriptor, DescriptorKeyID key, std::int32_t length, void* value);
    SPErr (*GetDataLength)(PIActionDescriptor descriptor, DescriptorKeyID key, std::int32_t* length);
    SPErr (*GetData)(PIActionDescriptor descriptor, DescriptorKeyID key, void* value);
};

#define kPSDescriptorRegistrySuite "61e608b0-40fd-11d1-8da3-00c04fd5f7ee"
constexpr std::int32_t kPSDescriptorRegistrySuiteVersion1 = 1;
struct PSDescriptorRegistryProcs1 {
    // The registry keeps its own copy of descriptor.
    SPErr (*Register)(const char* key, PIActionDescriptor descriptor, Boolean isPersistent);
    SPErr (*Erase)(const char* key);
    // A copy the caller frees; null when nothing is registered under key.
    SPErr (*Get)(const char* key, PIActionDescriptor* descriptor);
};
