/*
 * Test doubles for the framework tests. recording_host copies each host event into its list and
 * then passes it on to the base host. fake_view stands in for an open editor and logs each
 * parameter change with its notify flag. test_component builds a fixed set of parameters and keeps
 * every host event it is sent. attached_component connects the three in a fixed order and then
 * empties the host's list, so a test sees only the events that come after setup.
 */
#pragma once
// Small real-framework stand-ins for the tests: a host that records what it
// is told, a view that records parameter changes, and a component with one
// parameter of every kind plus a bypass switch.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/component.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "framework/view.h"

namespace vx1::test {

class recording_host : public chost_v1 {
public:
    using chost_v1::chost_v1;

    void handle_event(host_event_v1 event) override
    {
        // The copy is taken before the move, since the moved-from event handed to the base may no
        // longer hold its contents.
        events.push_back(event);
        chost_v1::handle_event(std::move(event));
    }

    // Gives the event types in arrival order, so a test can compare a whole sequence with one
    // EXPECT_EQ.
    std::vector<host_event_type> types() const
    {
        std::vector<host_event_type> t;
        for (const auto& e : events)
            t.push_back(e.type);
        return t;
    }

    std::vector<host_event_v1> events;
};

class fake_view : public iview_v1 {
public:
    // Refuses every interface name, and clears *out when a pointer is given, so a caller never
    // reads a stale value.
    bool query_interface(const std::string&, void** out) override
    {
        if (out != nullptr)
            *out = nullptr;
        return false;
    }
    tSize get_preferred_size() override { return {1024, 528}; }
    // Fails without touching opened. Since opened starts true, a view set on a component counts as
    // open without open ever being called.
    bool open(std::shared_ptr<window>) override { return false; }
    void close() override { opened = false; }
    bool is_open() override { return opened; }
    bool is_editing() override { return false; }
    bool idle() override { return false; }
    void create_content() override {}
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify) override
    {
        // A null parameter is logged as invalid_id, so there is still one entry for each call.
        changes.emplace_back(parameter ? parameter->get_id() : invalid_id, notify);
    }

    bool opened = true;
    std::vector<std::pair<id_t, bool>> changes;
};

class bypass_switch : public cparameter_boolean_v1 {
public:
    using cparameter_boolean_v1::cparameter_boolean_v1;
    // Overrides the base boolean's flags with both hidden and bypass.
    parameter_flags get_flags() override { return parameter_flag::hidden | parameter_flag::bypass; }
};

// Parameters in index order: "Angle" 0..360 default 0, "Steps" -5..10
// default 2, "Enabled" default true, "Tint" (1, 0.5, 0, 1), "Global Bypass".
class test_component : public ccomponent_v1 {
public:
    void create_parameters() override
    {
        // shared_from_this needs the component to be owned by a shared_ptr already;
        // attached_component creates it with make_shared before anything else.
        auto self = shared_from_this();
        parameters_.push_back(std::make_shared<cparameter_continuous_v1>(self, "Angle", 0.0f, 360.0f, 0.0f));
        parameters_.push_back(std::make_shared<cparameter_integral_v1>(self, "Steps", -5, 10, 2));
        parameters_.push_back(std::make_shared<cparameter_boolean_v1>(self, "Enabled", true));
        parameters_.push_back(
            std::make_shared<cparameter_color_v1>(self, "Tint", color_components{1.0f, 0.5f, 0.0f, 1.0f}));
        // with_bypass is read only here, so it must be set before create_parameters runs; with it
        // false there are four parameters instead of five.
        if (with_bypass)
            parameters_.push_back(std::make_shared<bypass_switch>(self, "Global Bypass", false));
    }

    // Only stores the event; nothing else is done with it.
    void on_host_event(host_event_v1 event) override { seen.push_back(event); }

    void set_view(std::shared_ptr<iview_v1> view) { view_ = std::move(view); }

    template <class Kind>
    std::shared_ptr<Kind> parameter(const std::string& name)
    {
        // Gives null when the parameter found is not a Kind. For example,
        // parameter<cparameter_integral_v1>("Angle") is null because Angle is continuous.
        return std::dynamic_pointer_cast<Kind>(get_parameter_by_name(name));
    }

    // Exposed for the history tests.
    int history_current() const { return current_; }
    int history_top() const { return top_; }
    int history_stored() const { return stored_; }

    bool with_bypass = true;
    std::vector<host_event_v1> seen;
};

// A component attached to a recording host, with an open fake view.
struct attached_component {
    explicit attached_component(bool with_bypass = true)
    {
        component = std::make_shared<test_component>();
        component->with_bypass = with_bypass;
        // The host is built around the component and is only then attached to it, so each one
        // holds the other.
        host = std::make_shared<recording_host>(component);
        component->attach_host(host);
        view = std::make_shared<fake_view>();
        component->set_view(view);
        // Clears whatever setup produced, so a test's expectations count only its own events.
        host->events.clear();
    }

    std::shared_ptr<test_component> component;
    std::shared_ptr<recording_host> host;
    std::shared_ptr<fake_view> view;
};

} // namespace vx1::test
