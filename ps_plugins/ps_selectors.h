#pragma once
// The operations of the filter selectors, and the setup of a globals block.
#include "framework/utils.h"
#include "ps_plugins/ps_globals.h"

namespace vx1 {

class icomponent_v1;
class ps_host_interface;

// The component's host object when it is the Photoshop one; null otherwise.
ps_host_interface* photoshop_host(icomponent_v1& component);

void init_filter_globals(filter_globals& g);
void ensure_parameters_handle(filter_globals& g);

void ps_about(AboutRecord* record);
void ps_filter_parameters(filter_globals& g);
void ps_filter_prepare(filter_globals& g);
void ps_filter_start(filter_globals& g);
void ps_filter_finish(filter_globals& g);

// The editor dialog over Photoshop's window: a modal loop that renders the
// preview until the view closes. False, with -109 as the result, when there
// is no component, no Photoshop host object or no window.
bool ps_run_editor(filter_globals& g);

// The instance handle of this module, as the loader gave it.
module_handle own_module_instance() noexcept;

} // namespace vx1
