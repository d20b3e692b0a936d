// The one function Photoshop calls: finds the block of filter globals in the
// data slot and hands the selector to its operation. Nothing thrown inside
// leaves the module: memory that cannot be had becomes result -108, every
// other exception -1, the text of a standard one going to the debug output.
#include "framework/debug_output.h"
#include "framework/out_of_memory.h"
#include "ps_plugins/ps_global_component.h"
#include "ps_plugins/ps_selectors.h"

#include <exception>
#include <new>
#include <system_error>

#if defined(_WIN32)
#define HUEDIAL_ENTRY_EXPORT __declspec(dllexport)
#else
#define HUEDIAL_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

namespace vx1 {
namespace {

// The module's one component is made while the module loads.
const bool component_made_at_load = (init_global_component(), true);

// Photoshop keeps the block's address in the plug-in's data slot for the life
// of the process and hands it back after the module has been unloaded and
// loaded again, so the block outlives the module: it is never freed. The leak
// checker knows this allocation by the function's name.
[[gnu::noinline]] filter_globals* allocate_process_lifetime_globals() noexcept
{
    return new (std::nothrow) filter_globals{};
}

filter_globals* obtain_globals(std::intptr_t* data, FilterRecord* record, std::int16_t* result)
{
    auto* g = reinterpret_cast<filter_globals*>(*data);
    if (!g) {
        g = allocate_process_lifetime_globals();
        if (!g)
            return nullptr;
        g->result = result;
        g->record = record;
        init_filter_globals(*g);
        *data = reinterpret_cast<std::intptr_t>(g);
    }
    g->result = result;
    g->record = record;
    g->set_result(noErr);
    return g;
}

void run_selector(std::int16_t selector, void* record, std::intptr_t* data, std::int16_t* result)
{
    if (selector == filterSelectorAbout) {
        auto* about = static_cast<AboutRecord*>(record);
        set_basic_suite(about ? about->sSPBasic : nullptr);
        ps_about(about);
        return;
    }
    auto* filter = static_cast<FilterRecord*>(record);
    if (!filter || !data) {
        if (result)
            *result = errPlugInHostInsufficient;
        return;
    }
    set_basic_suite(filter->sSPBasic);
    filter_globals* g = obtain_globals(data, filter, result);
    if (!g) {
        if (result)
            *result = memFullErr;
        return;
    }
    current_globals_scope scope(g);
    if (!g->channel_ports || !g->buffer) {
        g->set_result(errPlugInHostInsufficient);
        return;
    }
    switch (selector) {
    case filterSelectorParameters: ps_filter_parameters(*g); break;
    case filterSelectorPrepare: ps_filter_prepare(*g); break;
    case filterSelectorStart: ps_filter_start(*g); break;
    case filterSelectorFinish: ps_filter_finish(*g); break;
    default: break;
    }
}

} // namespace
} // namespace vx1

extern "C" HUEDIAL_ENTRY_EXPORT void PluginMain(std::int16_t selector, void* record, std::intptr_t* data,
                                                std::int16_t* result)
{
    (void)vx1::component_made_at_load;
    try {
        vx1::run_selector(selector, record, data, result);
    } catch (const std::bad_alloc& e) {
        // Photoshop tells the user that memory ran short, not that the filter broke.
        vx1::debug_output(e.what());
        if (result)
            *result = memFullErr;
    } catch (const std::system_error& e) {
        // The theme folder's listing runs short of memory as a system error,
        // a thread that cannot start as one too.
        vx1::debug_output(e.what());
        if (result)
            *result = vx1::means_out_of_memory(e.code()) ? memFullErr : errFilterException;
    } catch (const std::exception& e) {
        vx1::debug_output(e.what());
        if (result)
            *result = errFilterException;
    } catch (...) {
        if (result)
            *result = errFilterException;
    }
}
