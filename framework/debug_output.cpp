/*
 * Routes debug lines to a test sink when one is installed, otherwise to the platform channel; the
 * sink lives in one lazily made static slot guarded by a mutex.
 */
#include "framework/debug_output.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace vx1 {

namespace {

struct sink_slot {
    std::mutex mutex;
    debug_output_sink sink;
    std::atomic<bool> installed{false};
};

sink_slot& the_sink_slot()
{
    static sink_slot slot;
    return slot;
}

} // namespace

debug_output_sink set_debug_output_sink_for_tests(debug_output_sink sink)
{
    sink_slot& slot = the_sink_slot();
    std::lock_guard lock(slot.mutex);
    slot.installed = static_cast<bool>(sink);
    return std::exchange(slot.sink, std::move(sink));
}

void debug_output(std::string_view line) noexcept
{
    sink_slot& slot = the_sink_slot();
    // The atomic flag lets the usual no-sink case skip the lock; the sink is rechecked under the
    // lock in case it was removed meanwhile.
    if (slot.installed.load()) {
        std::lock_guard lock(slot.mutex);
        if (slot.sink) {
            // Exceptions from a sink are swallowed, keeping debug_output noexcept.
            try {
                slot.sink(line);
            } catch (...) {
            }
            return;
        }
    }
    write_platform_debug_output(line);
}

} // namespace vx1
