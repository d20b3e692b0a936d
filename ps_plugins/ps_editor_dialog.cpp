// The filter's editor dialog: the effect's view in a popup window over
// Photoshop's window, and a modal loop on Photoshop's thread that renders the
// preview whenever something changed, until the user closes the view.
#include "framework/component.h"
#include "framework/editor_loop_pacing.h"
#include "framework/view.h"
#include "framework/view_closer.h"
#include "framework/window.h"
#include "ps_plugins/ps_global_component.h"
#include "ps_plugins/ps_host_interface.h"
#include "ps_plugins/ps_selectors.h"
#include "theme/effect/vault.h"

namespace vx1 {

bool ps_run_editor(filter_globals& g)
{
    icomponent_v1* component = get_component();
    ps_host_interface* host = component ? photoshop_host(*component) : nullptr;
    if (!host) {
        g.set_result(nilHandleErr);
        return false;
    }
    const std::string title = component->get_vendor_name() + " - " + component->get_product_name();
    const std::shared_ptr<iview_v1> view = component->create_view();
    // Photoshop sends no last command before it unloads a filter, so the
    // download client goes with the editor (closing the view ended its
    // thread): left to the unload, its transfer handle and connections would
    // be released under the loader lock.
    view_closer closer(view, [] { get_vault()->release_web_client(); });
    native_window_handle parent = nullptr;
    host->get_parent_window(parent);
    window_class& popup_class = get_window_class("vx_icon");
    // A component without an editor gets a window without pixels: the run
    // goes on as with a view that does not open.
    const tSize size = view ? view->get_preferred_size() : tSize{0, 0};
    const std::shared_ptr<window> popup = popup_class.create_window(size, title, parent);
    if (!popup) {
        g.set_result(nilHandleErr);
        return false;
    }
    if (view)
        view->open(popup);
    popup->show();

    host->read_source_image(g, true);
    host->request_refresh();
    host->render_image(g, true);
    while (view && view->is_open()) {
        view->idle();
        host->render_image(g, true);
        pace_editor_loop(*popup);
    }

    popup->clear_content();
    closer.close();
    g.set_result(noErr);
    return true;
}

} // namespace vx1
