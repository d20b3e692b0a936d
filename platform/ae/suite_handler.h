/*
 * Keeps each suite pointer in a fixed array keyed by name and version, so later calls for the same
 * suite reuse it. A handler lives no longer than the basic suite it was given.
 */
#pragma once
// Acquires host suites by name and version on first use and releases every
// one it acquired when it goes away. A missing basic suite or a suite the host
// does not offer ends the command: the handler throws PF_Err_BAD_CALLBACK_PARAM
// as a plain integer, which the entry point turns into the command's result.
#include "platform/ae/ae_suites.h"

#include <array>
#include <cstring>

class AEGP_SuiteHandler {
public:
    // basic may be null; then nothing is ever held, and the destructor never touches it.
    explicit AEGP_SuiteHandler(const SPBasicSuite* basic) noexcept : basic_(basic) {}
    AEGP_SuiteHandler(const AEGP_SuiteHandler&) = delete;
    AEGP_SuiteHandler& operator=(const AEGP_SuiteHandler&) = delete;
    ~AEGP_SuiteHandler()
    {
        // Each release names the same name and version that the acquire used.
        for (std::size_t i = 0; i < count_; ++i)
            basic_->ReleaseSuite(held_[i].name, held_[i].version);
    }

    // The fifteen accessors use distinct name and version pairs, so together they fill at most 15
    // of the 16 slots.
    const PF_HandleSuite2* HandleSuite2() { return get<PF_HandleSuite2>(kPFHandleSuite, 2); }
    const PF_ANSISuite1* ANSICallbacksSuite1() { return get<PF_ANSISuite1>(kPFANSISuite, 1); }
    const AEGP_WorldSuite3* WorldSuite3() { return get<AEGP_WorldSuite3>(kAEGPWorldSuite, 3); }
    const AEGP_PFInterfaceSuite1* PFInterfaceSuite1()
    {
        return get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, 1);
    }
    const AEGP_StreamSuite9* StreamSuite9() { return get<AEGP_StreamSuite9>(kAEGPStreamSuite, 9); }
    const AEGP_StreamSuite7* StreamSuite7() { return get<AEGP_StreamSuite7>(kAEGPStreamSuite, 7); }
    const AEGP_DynamicStreamSuite5* DynamicStreamSuite5()
    {
        return get<AEGP_DynamicStreamSuite5>(kAEGPDynamicStreamSuite, 5);
    }
    const AEGP_EffectSuite1* EffectSuite1() { return get<AEGP_EffectSuite1>(kAEGPEffectSuite, 1); }
    const AEGP_EffectSuite2* EffectSuite2() { return get<AEGP_EffectSuite2>(kAEGPEffectSuite, 2); }
    const PF_ParamUtilsSuite3* ParamUtilsSuite3()
    {
        return get<PF_ParamUtilsSuite3>(kPFParamUtilsSuite, 3);
    }
    const AEGP_ItemSuite13* ItemSuite13() { return get<AEGP_ItemSuite13>(kAEGPItemSuite, 13); }
    const PF_ColorSettingsSuite3* ColorSettingsSuite3()
    {
        return get<PF_ColorSettingsSuite3>(kPFColorSettingsSuite, 3);
    }
    const AEGP_LayerRenderOptionsSuite2* LayerRenderOptionsSuite2()
    {
        return get<AEGP_LayerRenderOptionsSuite2>(kAEGPLayerRenderOptionsSuite, 2);
    }
    const AEGP_RenderSuite8* RenderSuite8() { return get<AEGP_RenderSuite8>(kAEGPRenderSuite, 8); }
    const AEGP_RenderSuite5* RenderSuite5() { return get<AEGP_RenderSuite5>(kAEGPRenderSuite, 5); }

private:
    // name keeps the pointer, not a copy; every accessor passes a string literal, which lives for
    // the whole program.
    struct held_suite {
        const char* name;
        std::int32_t version;
        const void* suite;
    };
    static constexpr std::size_t max_suites = 16;

    template <typename suite_t> const suite_t* get(const char* name, std::int32_t version)
    {
        return static_cast<const suite_t*>(acquire(name, version));
    }

    const void* acquire(const char* name, std::int32_t version)
    {
        // strcmp compares the text, so a match holds even when two copies of a literal have
        // different addresses.
        for (std::size_t i = 0; i < count_; ++i)
            if (held_[i].version == version && std::strcmp(held_[i].name, name) == 0)
                return held_[i].suite;
        // Also throws once all 16 slots are full, before anything is asked of the host.
        if (!basic_ || count_ == max_suites)
            throw PF_Err(PF_Err_BAD_CALLBACK_PARAM);
        const void* suite = nullptr;
        // A failed or null acquire is not recorded, so the destructor never releases it.
        if (basic_->AcquireSuite(name, version, &suite) != kSPNoError || !suite)
            throw PF_Err(PF_Err_BAD_CALLBACK_PARAM);
        held_[count_++] = {name, version, suite};
        return suite;
    }

    // Not owned; only ReleaseSuite is called through it on exit.
    const SPBasicSuite* basic_;
    std::array<held_suite, max_suites> held_{};
    std::size_t count_ = 0;
};
