#pragma once
// Records that parameters, the component and the host adapters post to the
// host's handle_event, and the small facts a host reports.
#include <cstdint>
#include <memory>

#include "framework/ids.h"

namespace vx1 {

class image;

enum class host_event_type : std::int32_t {
    component_attached = 0,
    component_detached = 1,
    parameter_changed = 2,
    parameter_changed_quiet = 3,
    parameter_enabled_changed = 4,
    render_begin = 5,
    render_result = 6,   // preview: payload a the source, b the result
    render_end = 7,
    refresh_requested = 8,
    revert_requested = 9,
    unknown_parameter = 10, // id: the stored id that matched no parameter
};

// Passed by value. The poster keeps the images alive while the event is
// handled; a receiver locks a payload to use it. Copies share the references.
struct host_event_v1 {
    host_event_type type = host_event_type::component_attached;
    id_t id = invalid_id;
    std::weak_ptr<image> payload_a;
    std::weak_ptr<image> payload_b;

    host_event_v1() = default;
    host_event_v1(host_event_type type_, id_t id_,
                  const std::shared_ptr<image>& a = nullptr,
                  const std::shared_ptr<image>& b = nullptr)
        : type(type_), id(id_), payload_a(a), payload_b(b)
    {
    }
};

struct tVersion {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;
    std::int32_t build = 0;
};

enum class host_kind : std::int32_t {
    unidentified = -1, // After Effects host object before global setup
    standalone = 0,
    after_effects = 1,
    premiere_pro = 2,
    fcp = 3,
    photoshop = 5,
};

} // namespace vx1
