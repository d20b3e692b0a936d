/*
 * Holds the adapter's process-wide state in function-local statics and one atomic: the render
 * mutex, the detected host kind, the main window handle, the colour grid worlds, the live
 * component map and a seeded generator. The map pairs each instance id with its component and the
 * set of sequence-data handles that carry the id. A component stays in the map until its last
 * handle is released or global setdown takes it. Instance ids come from the generator and are
 * drawn again while the map holds one.
 */
#include "aex_plugins/aex_globals.h"

#include <atomic>
#include <random>

namespace vx1 {
namespace {

std::atomic<std::int32_t> host_kind_value{std::int32_t(host_kind::unidentified)};

// An engine with its own mutex, seeded once from four random_device draws on first use.
struct random15 {
    std::mutex mutex;
    std::mt19937 engine;
    random15()
    {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        engine.seed(seed);
    }
};

random15& generator()
{
    static random15 g;
    return g;
}

} // namespace

std::mutex& render_mutex()
{
    static std::mutex m;
    return m;
}

host_kind detected_host_kind() { return host_kind(host_kind_value.load()); }
void set_detected_host_kind(host_kind kind) { host_kind_value.store(std::int32_t(kind)); }

native_window_handle& main_window_handle()
{
    static native_window_handle handle = nullptr;
    return handle;
}

grid_worlds& colour_grid_worlds()
{
    static grid_worlds worlds;
    return worlds;
}

std::shared_ptr<icomponent_v1> live_component_map::find(instance_id id)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.component;
}

bool live_component_map::contains(instance_id id)
{
    std::lock_guard lock(mutex_);
    return entries_.count(id) != 0;
}

void live_component_map::insert(instance_id id, std::shared_ptr<icomponent_v1> component,
                                PF_Handle handle)
{
    std::lock_guard lock(mutex_);
    // operator[] creates the entry on the first insert. A repeated insert for the same id replaces
    // the component and adds the handle to the existing set.
    entry& e = entries_[id];
    e.component = std::move(component);
    e.handles.insert(handle);
}

void live_component_map::add_reference(instance_id id, PF_Handle handle)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it != entries_.end())
        it->second.handles.insert(handle);
}

void live_component_map::replace_reference(instance_id id, PF_Handle before, PF_Handle after)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    // An unknown id, or a handle that does not change, leaves the set as it is.
    if (it == entries_.end() || before == after)
        return;
    it->second.handles.erase(before);
    it->second.handles.insert(after);
}

std::shared_ptr<icomponent_v1> live_component_map::release_reference(instance_id id, PF_Handle handle)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end())
        return nullptr;
    it->second.handles.erase(handle);
    if (!it->second.handles.empty())
        return nullptr;
    auto component = std::move(it->second.component);
    entries_.erase(it);
    return component;
}

std::pair<instance_id, std::shared_ptr<icomponent_v1>> live_component_map::take_first()
{
    std::lock_guard lock(mutex_);
    if (entries_.empty())
        return {0, nullptr};
    auto it = entries_.begin();
    // The component is moved out before the erase, so the caller gets the map's reference.
    std::pair<instance_id, std::shared_ptr<icomponent_v1>> first{it->first, std::move(it->second.component)};
    entries_.erase(it);
    return first;
}

std::size_t live_component_map::size()
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

live_component_map& live_components()
{
    static live_component_map map;
    return map;
}

std::uint32_t draw_random15()
{
    random15& g = generator();
    std::lock_guard lock(g.mutex);
    return std::uint32_t(g.engine() & 0x7FFFu);
}

instance_id draw_instance_id()
{
    for (;;) {
        // Draws of 3 and 5 give 0x0000000300000005; each half stays below 0x8000.
        instance_id id = (instance_id(draw_random15()) << 32) | draw_random15();
        if (!live_components().contains(id))
            return id;
    }
}

} // namespace vx1
