#pragma once
// Parameters: typed values with a default and a range, named by the id of
// their name. Every accepted change is posted to the host; a real change is
// also shown to the component's view.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/ids.h"
#include "framework/parameter_value.h"

namespace vx1 {

class icomponent_v1;
class ihost_v1;

class iparameter_v1 : public iobject, public std::enable_shared_from_this<iparameter_v1> {
public:
    virtual std::string get_name() = 0;
    virtual id_t get_id() = 0;
    virtual parameter_type get_type() = 0;
    virtual void set_enabled(bool enabled) = 0;
    virtual bool is_enabled() = 0;
    virtual tParameterValue get_value() = 0;
    virtual void set_value(tParameterValue value, bool notify) = 0;
    virtual tParameterValue get_previous_value() = 0;
    virtual bool changed_since_previous() = 0;
    virtual void reset_to_default() = 0;
    virtual bool is_at_default() = 0;
    virtual bool value_equals_default() = 0;
    // Writes value with the classic conventions whatever the process locale;
    // false (out untouched) when value is not a valid value of this parameter.
    virtual bool value_to_string(const tParameterValue& value, std::string& out, int precision) = 0;
    // Replaces the value field of a valid record of this parameter's kind;
    // on failure the record is left as it was.
    virtual bool value_from_string(const std::string& text, tParameterValue& value) = 0;
    virtual parameter_flags get_flags() = 0;
};

class cparameter_v1 : public iparameter_v1 {
public:
    // The host is taken from the component now, once: parameters are made
    // while their component has its host (in create_parameters).
    cparameter_v1(std::weak_ptr<icomponent_v1> component, std::string name, parameter_type type);

    bool query_interface(const std::string& name, void** out) override;
    std::string get_name() override;
    id_t get_id() override;
    parameter_type get_type() override;
    void set_enabled(bool enabled) override;
    bool is_enabled() override;
    tParameterValue get_value() override;
    void set_value(tParameterValue value, bool notify) override;
    tParameterValue get_previous_value() override;
    bool changed_since_previous() override;
    void reset_to_default() override;
    bool is_at_default() override;
    bool value_equals_default() override;
    bool value_to_string(const tParameterValue& value, std::string& out, int precision) override;
    bool value_from_string(const std::string& text, tParameterValue& value) override;
    parameter_flags get_flags() override;

protected:
    std::weak_ptr<icomponent_v1> component_;
    tParameterValue current_;
    tParameterValue previous_;
    std::string name_;
    id_t id_;
    std::weak_ptr<ihost_v1> host_;
    bool enabled_ = true;
    bool at_default_ = true;
};

class cparameter_continuous_v1 : public cparameter_v1 {
public:
    cparameter_continuous_v1(const std::shared_ptr<icomponent_v1>& component, std::string name,
                             float min, float max, float default_value);

    virtual float get_float();
    virtual void set_float(float value, bool notify);
    virtual float get_normalized();
    virtual void set_normalized(float x, bool notify);
};

class cparameter_integral_v1 : public cparameter_v1 {
public:
    cparameter_integral_v1(const std::shared_ptr<icomponent_v1>& component, std::string name,
                           std::int32_t min, std::int32_t max, std::int32_t default_value);

    virtual std::int32_t get_int();
    virtual void set_int(std::int32_t value, bool notify);
    virtual float get_normalized();
    virtual void set_normalized(float x, bool notify);
};

class cparameter_boolean_v1 : public cparameter_v1 {
public:
    cparameter_boolean_v1(const std::shared_ptr<icomponent_v1>& component, std::string name,
                          bool default_value);

    virtual bool get_bool();
    virtual void set_bool(bool value, bool notify);
    virtual float get_normalized();
    virtual void set_normalized(float x, bool notify);
};

class cparameter_color_v1 : public cparameter_v1 {
public:
    // Colours are not clamped: a component outside [0, 1] is never accepted.
    cparameter_color_v1(const std::shared_ptr<icomponent_v1>& component, std::string name,
                        const color_components& color);

    virtual color_components get_color();
    virtual void set_color(const color_components& color, bool notify);
};

} // namespace vx1
