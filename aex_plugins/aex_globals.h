#pragma once
// Process-wide state of the After Effects adapter: the live components by
// instance id, the render mutex, the detected host and the module handle.
#include "framework/component.h"
#include "framework/native_window.h"
#include "platform/ae/ae_suites.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace vx1 {

using instance_id = std::uint64_t;

// Serialises the state load of resetup, the parameter copy of frame setup,
// whole renders and the editor's preview render.
std::mutex& render_mutex();

// The host kind global setup detected: 1 After Effects, 2 Premiere Pro, -1 otherwise.
host_kind detected_host_kind();
void set_detected_host_kind(host_kind kind);

// The host's main window, once the editor has asked for it.
native_window_handle& main_window_handle();

// The colour grid worlds (After Effects only), made at global setup.
struct grid_worlds {
    AEGP_WorldH identity = nullptr;
    AEGP_WorldH display = nullptr;
};
grid_worlds& colour_grid_worlds();

// The map of live components. Every access holds the map's own mutex for
// that one lookup, insertion or removal, so render threads can look up while
// the main thread adds or erases.
class live_component_map {
public:
    std::shared_ptr<icomponent_v1> find(instance_id id);
    bool contains(instance_id id);
    // Registers component under id together with the sequence-data handle
    // that carries the id.
    void insert(instance_id id, std::shared_ptr<icomponent_v1> component, PF_Handle handle);
    // Records one more handle that carries id (resetup of copied data).
    void add_reference(instance_id id, PF_Handle handle);
    void replace_reference(instance_id id, PF_Handle before, PF_Handle after);
    // Forgets handle as a carrier of id; when no handle carries id any more,
    // removes the entry and returns its component for the caller to detach.
    std::shared_ptr<icomponent_v1> release_reference(instance_id id, PF_Handle handle);
    // Removes and returns the entry with the smallest id; empty when none.
    std::pair<instance_id, std::shared_ptr<icomponent_v1>> take_first();
    std::size_t size();

private:
    struct entry {
        std::shared_ptr<icomponent_v1> component;
        std::set<PF_Handle> handles;
    };
    std::mutex mutex_;
    std::map<instance_id, entry> entries_;
};

live_component_map& live_components();

// A new instance id: two 15-bit draws of the seeded generator, one in each
// half, drawn again while the id is live.
instance_id draw_instance_id();
// One 15-bit draw of the same generator.
std::uint32_t draw_random15();

} // namespace vx1
