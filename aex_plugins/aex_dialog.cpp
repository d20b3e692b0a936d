// The options button's command: the editor in a popup window over the host's
// main window, a preview of the current frame rendered through the component
// whenever something made the host dirty, until the user closes the editor;
// then the changed parameters go to the host and the sequence data is
// flattened with the new state.
#include "aex_plugins/aex_dialog.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_instance.h"
#include "aex_plugins/aex_parameter_mapping.h"
#include "aex_plugins/image_downscale.h"
#include "aex_plugins/layer_frame_grabber.h"
#include "framework/color_argb.h"
#include "framework/editor_loop_pacing.h"
#include "framework/view.h"
#include "framework/view_closer.h"
#include "framework/window.h"

#include <algorithm>

namespace vx1 {
namespace {

// Longer edge of the preview images.
constexpr std::uint64_t preview_limit = 1600;

// A host frame described as an image, without copying its pixels; an empty
// frame leaves the description empty. The world's flags tell 8 from 16 bits;
// float pixels (a 32-bit project) are known from the frame's world type.
void describe_frame(const PF_EffectWorld& frame, bool float_pixels, image& described)
{
    if (!frame.data || frame.width <= 0 || frame.height <= 0 || frame.rowbytes <= 0)
        return;
    described.data = static_cast<std::uint8_t*>(frame.data);
    described.width = std::uint64_t(frame.width);
    described.height = std::uint64_t(frame.height);
    described.row_bytes = std::uint64_t(frame.rowbytes);
    if (float_pixels)
        described.format = image_format::argb_float;
    else if (frame.world_flags & PF_WorldFlag_DEEP)
        described.format = image_format::argb16_host;
    else
        described.format = image_format::argb8;
}

std::shared_ptr<image> preview_image_of(const PF_EffectWorld& frame, bool float_pixels)
{
    auto preview = std::make_shared<image>();
    image described;
    describe_frame(frame, float_pixels, described);
    downscale_from(*preview, described, preview_limit);
    return preview;
}

} // namespace

native_window_handle get_main_window(PF_InData* in_data)
{
    native_window_handle& handle = main_window_handle();
    in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_MAIN_WND, &handle);
    return handle;
}

bool render_editor_preview(PF_InData*, icomponent_v1& component, const std::shared_ptr<image>& source,
                           const std::shared_ptr<image>& result)
{
    if (!source || !result)
        return false;
    std::shared_ptr<ihost_v1> host = component.get_host();
    if (!host || !host->is_dirty())
        return false;
    std::lock_guard lock(render_mutex());
    host->handle_event(host_event_v1(host_event_type::render_begin, invalid_id, source));
    // Both images come from one frame, at one size; a smaller result is
    // never written past.
    const std::uint64_t height = std::min(source->height, result->height);
    const std::uint64_t width = std::min(source->width, result->width);
    for (std::uint64_t y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const tColorARGB*>(source->row(y));
        auto* out = reinterpret_cast<tColorARGB*>(result->row(y));
        for (std::uint64_t x = 0; x < width; ++x)
            component.process_pixel(std::int32_t(x), std::int32_t(y), in[x], out[x]);
    }
    host->handle_event(host_event_v1(host_event_type::render_result, invalid_id, source, result));
    host->handle_event(host_event_v1(host_event_type::render_end, invalid_id));
    return true;
}

PF_Err aex_do_dialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[])
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (!in_data->sequence_data)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    aex_instance instance(in_data, suites);
    const std::shared_ptr<icomponent_v1>& component = instance.component();
    if (!component)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    aex_host_interface* host = instance.host().get();
    layer_frame_grabber grabber(in_data, host);
    const std::string title = component->get_vendor_name() + " - " + component->get_product_name();
    // A build without an editor makes no view: the dialog only does its
    // closing steps, as after a view that did not open.
    std::shared_ptr<iview_v1> view = component->create_view();
    native_window_handle parent = get_main_window(in_data);
    if (view) {
        std::shared_ptr<window> editor_window =
            get_window_class("vx_icon").create_window(view->get_preferred_size(), title, parent);
        view_closer closer(view);
        view->open(editor_window);
        editor_window->show();
        if (host)
            host->request_refresh();
        std::shared_ptr<image> source = preview_image_of(grabber.source_frame(), grabber.source_is_float());
        std::shared_ptr<image> result = preview_image_of(grabber.scratch_frame(), grabber.source_is_float());
        while (view->is_open()) {
            render_editor_preview(in_data, *component, source, result);
            view->idle();
            // Without it the loop would spin a core while the user only
            // looks. Toolkit timers fire from idle, at most one pause late.
            wait_for_window_messages(*editor_window, editor_loop_longest_pause);
        }
        editor_window->clear_content();
        closer.close();
    }
    sync_params_to_host(in_data, out_data, params);
    aex_sequence_flatten(in_data, out_data);
    return PF_Err_NONE;
}

} // namespace vx1
