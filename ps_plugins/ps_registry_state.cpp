// The descriptor registry: the state as raw bytes under 'psc1', registered
// persistently under the plug-in's unique string.
#include "framework/component.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "ps_plugins/ps_global_component.h"
#include "ps_plugins/ps_host_memory.h"
#include "ps_plugins/ps_stored_state.h"

namespace vx1 {
namespace {

// Both suites are acquired together for one registry call; status reports the registry suite's
// error first, otherwise the descriptor suite's.
struct registry_suites {
    scoped_suite<PSDescriptorRegistryProcs1> registry{kPSDescriptorRegistrySuite, kPSDescriptorRegistrySuiteVersion1};
    scoped_suite<PSActionDescriptorProcs5> descriptors{kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion5};

    SPErr status() const { return registry.status() != kSPNoError ? registry.status() : descriptors.status(); }
};

// The host's codes travel in the 16-bit result; any that does not fit says
// only that the host could not help.
std::int16_t narrow(SPErr code) noexcept
{
    // For example, a code below -32768 or above 32767 comes back as errPlugInHostInsufficient
    // rather than a truncated number.
    return code >= INT16_MIN && code <= INT16_MAX ? std::int16_t(code) : std::int16_t(errPlugInHostInsufficient);
}

} // namespace

std::int16_t write_registry_state(filter_globals&)
{
    icomponent_v1* component = get_component();
    if (!component)
        return errPlugInStateNotLoaded;
    byte_vector state = component->get_state();
    if (!basic_suite())
        return errPlugInHostInsufficient;
    registry_suites suites;
    if (suites.status() != kSPNoError)
        return narrow(suites.status());
    // PutData takes a 32-bit length, so larger state is refused before any descriptor is made.
    if (state.size() > std::size_t(INT32_MAX))
        return errPlugInStateNotLoaded;
    PIActionDescriptor descriptor = nullptr;
    SPErr status = suites.descriptors->Make(&descriptor);
    // From here on the descriptor is freed on every return, whether Make, PutData or Register
    // failed or all succeeded.
    at_scope_exit free_descriptor([&] {
        if (descriptor)
            suites.descriptors->Free(descriptor);
    });
    if (status == kSPNoError)
        status = suites.descriptors->PutData(descriptor, registry_data_key, std::int32_t(state.size()), state.data());
    if (status == kSPNoError)
        status = suites.registry->Register(ps_registry_key, descriptor, true);
    return narrow(status);
}

std::int16_t read_registry_state(filter_globals&)
{
    if (!basic_suite())
        return errPlugInHostInsufficient;
    icomponent_v1* component = get_component();
    if (!component)
        return errPlugInStateNotLoaded;
    registry_suites suites;
    if (suites.status() != kSPNoError)
        return narrow(suites.status());
    PIActionDescriptor descriptor = nullptr;
    SPErr status = suites.registry->Get(ps_registry_key, &descriptor);
    if (status != kSPNoError)
        return narrow(status);
    // With nothing registered yet, the component's state is left as it is, and the call succeeds.
    if (!descriptor)
        return noErr;
    at_scope_exit free_descriptor([&] { suites.descriptors->Free(descriptor); });
    std::int32_t length = 0;
    status = suites.descriptors->GetDataLength(descriptor, registry_data_key, &length);
    byte_vector state;
    // A negative stored length is treated as unreadable state, not converted to a huge size.
    if (status == kSPNoError && length < 0)
        status = errPlugInStateNotLoaded;
    if (status == kSPNoError) {
        // The buffer is sized to the stored length before GetData copies that many bytes into it.
        state.assign(std::size_t(length), 0);
        status = suites.descriptors->GetData(descriptor, registry_data_key, state.data());
    }
    std::int16_t result = narrow(status);
    // State is handed to the component only after a complete read; a rejected state reports
    // errPlugInStateNotLoaded.
    if (status == kSPNoError)
        result = component->set_state(state, true) ? noErr : errPlugInStateNotLoaded;
    return result;
}

} // namespace vx1
