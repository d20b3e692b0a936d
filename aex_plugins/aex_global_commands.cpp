// Global setup and setdown, and the about text.
#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_host_interface.h"
#include "aex_plugins/colour_grid.h"
#include "aex_plugins/effect_factory.h"
#include "framework/utils.h"
#include "platform/ae/suite_handler.h"
#include "theme/effect/vault.h"

#include <algorithm>
#include <string>

namespace vx1 {
namespace {

// The static_asserts below tie these literals to the named flags, so a change on either side fails
// the build instead of registering other flags.
constexpr A_long global_out_flags = 0x06008430;
constexpr A_long global_out_flags2 = 0x18008041;
static_assert(global_out_flags ==
              (PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_I_DO_DIALOG |
               PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_CUSTOM_UI | PF_OutFlag_DEEP_COLOR_AWARE |
               PF_OutFlag_SEND_UPDATE_PARAMS_UI));
static_assert(global_out_flags2 ==
              (PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS | PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS |
               PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER |
               PF_OutFlag2_SUPPORTS_THREADED_RENDERING |
               PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER));

std::string version_text(const tVersion& v)
{
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) +
           "." + std::to_string(v.build);
}

// Two float worlds, each one row high and colour_grid_entries pixels wide. A world that fails to
// allocate stays null, and only the identity world is filled here.
void make_colour_grid_worlds(AEGP_SuiteHandler& suites)
{
    const AEGP_WorldSuite3* worlds = suites.WorldSuite3();
    grid_worlds& grid = colour_grid_worlds();
    if (worlds->AEGP_New(0, AEGP_WorldType_32, A_long(colour_grid_entries), 1, &grid.identity) != A_Err_NONE)
        grid.identity = nullptr;
    if (worlds->AEGP_New(0, AEGP_WorldType_32, A_long(colour_grid_entries), 1, &grid.display) != A_Err_NONE)
        grid.display = nullptr;
    PF_PixelFloat* pixels = nullptr;
    if (grid.identity && worlds->AEGP_GetBaseAddr32(grid.identity, &pixels) == A_Err_NONE && pixels)
        fill_identity_grid(pixels);
}

} // namespace

// Packs the version into my_version's layout: the high bits of major at 26, the low three bits of
// major at 19, minor at 15, patch at 11 and build in the low nine bits. Each field is masked, so a
// larger value wraps; minor 17 packs as 1.
std::uint32_t pack_version(const tVersion& v)
{
    return ((std::uint32_t(v.major >> 3) & 0xF) << 26) | ((std::uint32_t(v.major) & 7) << 19) |
           ((std::uint32_t(v.minor) & 0xF) << 15) | ((std::uint32_t(v.patch) & 0xF) << 11) |
           (std::uint32_t(v.build) & 0x1FF);
}

PF_Err aex_global_setup(PF_InData* in_data, PF_OutData* out_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    // A throwaway component that only reports the version; nothing is registered.
    std::shared_ptr<icomponent_v1> component = make_effect_component();
    if (!component)
        return PF_Err_OUT_OF_MEMORY;
    out_data->my_version = pack_version(component->get_version());
    out_data->out_flags = global_out_flags;
    out_data->out_flags2 = global_out_flags2;

    // The module handle is stored only when the host offers get_platform_data and the call
    // succeeds.
    module_handle module = nullptr;
    if (in_data->utils && in_data->utils->get_platform_data &&
        in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_RES_DLLINSTANCE, &module) ==
            PF_Err_NONE)
        set_module_handle(module);

    // The grid worlds need the AEGP world suite, so they are made only in After Effects. Any other
    // application leaves the stored host kind as it was.
    if (in_data->appl_id == PF_APPL_ID_AFTER_EFFECTS) {
        set_detected_host_kind(host_kind::after_effects);
        make_colour_grid_worlds(suites);
    } else if (in_data->appl_id == PF_APPL_ID_PREMIERE_PRO) {
        set_detected_host_kind(host_kind::premiere_pro);
    }
    return PF_Err_NONE;
}

PF_Err aex_global_setdown(PF_InData* in_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    grid_worlds& grid = colour_grid_worlds();
    if (grid.identity || grid.display) {
        const AEGP_WorldSuite3* worlds = suites.WorldSuite3();
        // Each world is disposed once and then nulled, so a second setdown finds nothing to free.
        for (AEGP_WorldH* w : {&grid.identity, &grid.display}) {
            if (*w)
                worlds->AEGP_Dispose(*w);
            *w = nullptr;
        }
    }
    // The last command before the host unloads the module: the theme
    // downloads end here, before the components go, so no completion routine
    // runs on a detached one and no thread is left for the unload to join.
    get_vault()->release_web_client();
    // Drains the map one entry at a time. Detaching under the render mutex keeps a render or
    // preview from running on a component while its host is taken away.
    for (;;) {
        auto [id, component] = live_components().take_first();
        if (!component)
            break;
        std::lock_guard lock(render_mutex());
        component->detach_host();
    }
    return PF_Err_NONE;
}

PF_Err aex_about(PF_InData* in_data, PF_OutData* out_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    std::shared_ptr<icomponent_v1> component = make_effect_component();
    if (!component)
        return PF_Err_OUT_OF_MEMORY;
    auto host = std::make_shared<aex_host_interface>(component);
    component->attach_host(host);

    std::string text = component->get_product_name() + " v" + version_text(component->get_version()) +
                       "\nHost name: " + host->get_host_name() +
                       "\nHost version: v" + version_text(host->get_host_version());
    // Clipped to PF_MAX_RETURN_MSG_LEN characters before it is formatted into return_msg.
    text.resize(std::min<std::size_t>(text.size(), PF_MAX_RETURN_MSG_LEN));
    suites.ANSICallbacksSuite1()->sprintf(out_data->return_msg, "%s", text.c_str());

    // The temporary host is detached before the component goes out of scope.
    component->detach_host();
    return PF_Err_NONE;
}

} // namespace vx1
