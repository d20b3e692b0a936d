#pragma once
// The base of every editor view: holds the view's window, answers the size
// the editor wants, opens and closes, pumps the window's messages in idle,
// hands parameter changes to its listeners and, as the listener of the
// editor's controls, makes each control gesture one undo step.
#include "framework/component.h"
#include "framework/view.h"
#include "framework/window.h"
#include "platform/vstgui/icontrollistener.h"

#include <memory>
#include <set>

namespace vx1 {

class cview_v1 : public iview_v1, public VSTGUI::IControlListener {
public:
    explicit cview_v1(std::weak_ptr<icomponent_v1> component);
    ~cview_v1() override;

    bool query_interface(const std::string& name, void** out) override;
    // At least 1024 x 528 pixels, 90 % of the host's monitor on wide ones.
    tSize get_preferred_size() override;
    // False, with the debugger line "Cannot open GUI window.", when the view
    // is open already or the window has no native handle.
    bool open(std::shared_ptr<window> window) override;
    void close() override;
    bool is_open() override;
    bool is_editing() override;
    // Pumps the window's messages; false on any thread but the window's creator.
    bool idle() override;
    void create_content() override;
    // Passed to every listener while the view is open.
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify) override;

    virtual void refresh_all_parameters(bool notify);
    virtual void add_parameter_change_listener(iparameter_change_listener_v1* listener);
    virtual void remove_parameter_change_listener(iparameter_change_listener_v1* listener);

    void valueChanged(VSTGUI::CControl* control) override;
    // A gesture on a control whose tag is a parameter id: the state before it
    // is stored at its beginning, the state after it at its end.
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

protected:
    std::weak_ptr<icomponent_v1> component_;
    std::shared_ptr<window> window_;
    std::set<iparameter_change_listener_v1*> listeners_;
    bool editing_ = false;

private:
    void push_undo_state_for(VSTGUI::CControl* control, bool advance);
};

// The preferred editor size for a monitor of screen_width x screen_height pixels.
tSize preferred_view_size(std::int32_t screen_width, std::int32_t screen_height) noexcept;

} // namespace vx1
