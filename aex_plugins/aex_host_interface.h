#pragma once
// The host object of every component the After Effects build makes: facts
// about the running application, the viewer's colour conversion while the
// editor is open, the parameters' enabled bits and the queue of parameters
// that changed quietly (in the editor) until they are pushed to the host.
#include "aex_plugins/layer_frame_grabber.h"
#include "framework/host.h"

#include <mutex>
#include <set>
#include <vector>

namespace vx1 {

class aex_host_interface : public chost_v1 {
public:
    explicit aex_host_interface(std::weak_ptr<icomponent_v1> component);
    ~aex_host_interface() override;

    host_kind get_host_kind() override;
    std::string get_vendor_name() override;
    std::string get_host_name() override;
    tVersion get_host_version() override;
    int get_language() override;
    bool get_parent_window(native_window_handle& out) override;
    bool has_color_management() override;
    bool convert_color(tColorARGB& colour) override;
    bool convert_image(image& img) override;
    void handle_event(host_event_v1 event) override;

    // The smallest index in the changed set, removed from it; -1 when empty.
    std::int32_t pop_changed_parameter();
    void set_frame_grabber(layer_frame_grabber* grabber);

    // Copies of the enabled bits, one per component parameter.
    std::vector<bool> enabled_bits() const { return enabled_; }

private:
    std::vector<bool> enabled_;
    std::set<std::int32_t> changed_;
    std::mutex changed_mutex_;
    layer_frame_grabber* grabber_ = nullptr;
};

} // namespace vx1
