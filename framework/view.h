#pragma once
// The editor view interface. A view is made by its component on request,
// opened by a host adapter in a popup window and told of parameter changes.
#include <memory>

#include "framework/ids.h"
#include "framework/size.h"

namespace vx1 {

class iparameter_v1;
class window;

class iview_v1 : public iobject, public std::enable_shared_from_this<iview_v1> {
public:
    virtual tSize get_preferred_size() = 0;
    virtual bool open(std::shared_ptr<window> parent) = 0;
    virtual void close() = 0;
    virtual bool is_open() = 0;
    virtual bool is_editing() = 0;
    virtual bool idle() = 0;
    virtual void create_content() = 0;
    virtual void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify) = 0;
};

// Told of every parameter change while the view is open. Never deleted
// through this interface.
class iparameter_change_listener_v1 {
public:
    virtual void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify) = 0;

protected:
    ~iparameter_change_listener_v1() = default;
};

} // namespace vx1
