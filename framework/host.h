#pragma once
// The host object: facts about the application that runs the plug-in and the
// hub of host events, which keeps the dirty and unknown-parameter flags and
// forwards every event to the component.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/color_argb.h"
#include "framework/host_event.h"
#include "framework/ids.h"
#include "framework/native_window.h"

namespace vx1 {

class icomponent_v1;
class image;

struct tExtraInfo {
    std::int64_t first = 0;
    std::int32_t second = 0;
};

class ihost_v1 : public iobject {
public:
    virtual host_kind get_host_kind() = 0;
    virtual std::string get_vendor_name() = 0;
    virtual std::string get_host_name() = 0;
    virtual tVersion get_host_version() = 0;
    // 0 English, 1 German: the value get_localized_text takes.
    virtual int get_language() = 0;
    // True when the editor's parent window is known; it is then stored in out.
    virtual bool get_parent_window(native_window_handle& out) = 0;
    virtual tExtraInfo get_extra_info() = 0;
    virtual bool has_color_management() = 0;
    // Both convert in place to the host's display colours when they can.
    virtual bool convert_color(tColorARGB& colour) = 0;
    virtual bool convert_image(image& img) = 0;
    virtual bool request_refresh() = 0;
    virtual void handle_event(host_event_v1 event) = 0;
    virtual bool is_dirty() = 0;
    virtual bool has_unknown_parameters() = 0;
};

// The framework's default host and the base of the adapters' host objects,
// which override the facts and extend handle_event, calling this one last.
class chost_v1 : public ihost_v1 {
public:
    explicit chost_v1(std::weak_ptr<icomponent_v1> component);

    bool query_interface(const std::string& name, void** out) override;
    host_kind get_host_kind() override;
    std::string get_vendor_name() override;
    std::string get_host_name() override;
    tVersion get_host_version() override;
    int get_language() override;
    bool get_parent_window(native_window_handle& out) override;
    tExtraInfo get_extra_info() override;
    bool has_color_management() override;
    bool convert_color(tColorARGB& colour) override;
    bool convert_image(image& img) override;
    bool request_refresh() override;
    void handle_event(host_event_v1 event) override;
    bool is_dirty() override;
    bool has_unknown_parameters() override;

protected:
    std::weak_ptr<icomponent_v1> component_;
    // Written where a parameter changes or a render starts, read elsewhere.
    std::atomic<bool> dirty_{false};
    bool unknown_parameters_ = false;
};

} // namespace vx1
