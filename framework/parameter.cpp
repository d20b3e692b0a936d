/*
 * Implements four kinds of parameter over one tParameterValue record. set_value is the single path
 * for changes: it clamps a record of matching type, rejects invalid or disabled sets, shifts
 * current into previous, and posts a changed event to the host. Only when the value really changed
 * does it also tell the component's view. The typed setters copy the current record, replace its
 * value field and call set_value. String conversion uses the classic locale, and colours are
 * written as hex digits.
 */
#include "framework/parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>

#include "framework/component.h"
#include "framework/host.h"
#include "framework/view.h"

namespace vx1 {

namespace {

// Only the type is set; every other field is zero-initialised.
tParameterValue zero_record(parameter_type type) noexcept
{
    tParameterValue r{};
    r.type = type;
    return r;
}

// Gives null when the component is already gone.
std::shared_ptr<ihost_v1> host_of(const std::weak_ptr<icomponent_v1>& component)
{
    if (auto c = component.lock())
        return c->get_host();
    return nullptr;
}

// Truncates toward zero and saturates: the caller's clamp then applies.
bool float_to_int32(float v, std::int32_t& out) noexcept
{
    if (std::isnan(v))
        return false;
    // -2^31 is exact as a float. 2147483648.0f is 2^31, and INT32_MAX itself rounds up to it, so
    // the upper test must use >= to keep the cast in range.
    if (v <= static_cast<float>(std::numeric_limits<std::int32_t>::min()))
        out = std::numeric_limits<std::int32_t>::min();
    else if (v >= 2147483648.0f)
        out = std::numeric_limits<std::int32_t>::max();
    else
        out = static_cast<std::int32_t>(v);
    return true;
}

std::string color_to_text(const color_components& c)
{
    std::string text = "#";
    char digits[3];
    for (float component : c) {
        // Each component is scaled to 0..255 and truncated, so 0.5 gives 127 ("7f"). The mask
        // keeps two digits per component.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(component * 255.0f) & 0xffu);
        text += digits;
    }
    return text;
}

bool color_from_text(const std::string& text, tParameterData& field)
{
    std::string hex;
    // Only hex digits are kept, so "#ff8000c0" and "ff 80 00 c0" read alike.
    std::copy_if(text.begin(), text.end(), std::back_inserter(hex),
                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
    std::istringstream in(hex);
    in.imbue(std::locale::classic());
    std::uint32_t n = 0;
    // No digits, or more than eight (beyond 32 bits), fail here and leave field untouched.
    if (!(in >> std::hex >> n))
        return false;
    // The top byte becomes the first component, so 0xff8000c0 gives {1, 0.502, 0, 0.753}. Shorter
    // input fills from the last component, so "ff" sets only the last component to 1.
    set_color_field(field, {static_cast<float>(n >> 24) / 255.0f, static_cast<float>((n >> 16) & 255u) / 255.0f,
                            static_cast<float>((n >> 8) & 255u) / 255.0f, static_cast<float>(n & 255u) / 255.0f});
    return true;
}

} // namespace

// id_ is computed from name_, not from the moved-from name; this relies on name_ being declared
// before id_. The kind constructors below overwrite both records.
cparameter_v1::cparameter_v1(std::weak_ptr<icomponent_v1> component, std::string name, parameter_type type)
    : component_(std::move(component)),
      current_(zero_record(type)),
      previous_(zero_record(parameter_type::none)),
      name_(std::move(name)),
      id_(id_from_name(name_)),
      host_(host_of(component_))
{
}

bool cparameter_v1::query_interface(const std::string& name, void** out)
{
    return answer_query_interface(class_ids::cparameter_v1, name, this, out);
}

std::string cparameter_v1::get_name()
{
    return name_;
}

id_t cparameter_v1::get_id()
{
    return id_;
}

parameter_type cparameter_v1::get_type()
{
    return current_.type;
}

void cparameter_v1::set_enabled(bool enabled)
{
    // Only a real change is posted to the host.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (auto host = host_.lock())
        host->handle_event(host_event_v1(host_event_type::parameter_enabled_changed, id_));
}

bool cparameter_v1::is_enabled()
{
    return enabled_;
}

tParameterValue cparameter_v1::get_value()
{
    return current_;
}

void cparameter_v1::set_value(tParameterValue value, bool notify)
{
    // Only a record of the parameter's own type is clamped. is_valid_value then judges it against
    // current_, and a disabled parameter ignores every set.
    if (value.type == current_.type)
        clamp_value(value);
    if (!enabled_ || !is_valid_value(current_, value))
        return;
    // previous_ is replaced even when the value is unchanged, so changed_since_previous then
    // compares with this set.
    previous_ = current_;
    current_ = value;
    // at_default_ only ever goes false here. A later set back to the default leaves it false,
    // unlike value_equals_default, which compares fields.
    if (field_differs(current_.type, current_.value, current_.default_value))
        at_default_ = false;
    // The host hears every accepted set, with notify choosing the loud or the quiet event.
    if (auto host = host_.lock()) {
        host->handle_event(host_event_v1(
            notify ? host_event_type::parameter_changed : host_event_type::parameter_changed_quiet, id_));
    }
    if (!value_differs(previous_, current_))
        return;
    auto component = component_.lock();
    if (!component)
        return;
    auto view = component->get_view();
    // weak_from_this is empty unless a shared_ptr owns this parameter; then the view is not told.
    auto self = weak_from_this().lock();
    if (view && self)
        view->on_parameter_changed(std::move(self), notify);
}

tParameterValue cparameter_v1::get_previous_value()
{
    return previous_;
}

bool cparameter_v1::changed_since_previous()
{
    return value_differs(previous_, current_);
}

void cparameter_v1::reset_to_default()
{
    tParameterValue record = current_;
    // Type, range and default are kept. at_default_ is set afterwards, whether or not set_value
    // accepted the record.
    record.value = record.default_value;
    set_value(record, false);
    at_default_ = true;
}

bool cparameter_v1::is_at_default()
{
    return at_default_;
}

bool cparameter_v1::value_equals_default()
{
    return !field_differs(current_.type, current_.value, current_.default_value);
}

bool cparameter_v1::value_to_string(const tParameterValue& value, std::string& out, int precision)
{
    if (!is_valid_value(current_, value))
        return false;
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    tParameterValue v = value;
    switch (v.type) {
    case parameter_type::continuous:
        // clamp_value runs first, so the text shows the clamped value.
        clamp_value(v);
        // This is the count of significant digits, so 0.123456 with precision 3 gives 0.123.
        stream.precision(precision);
        stream << static_cast<double>(v.value.as_float);
        break;
    case parameter_type::integral:
        clamp_value(v);
        stream << v.value.as_int;
        break;
    case parameter_type::boolean:
        stream << (v.value.as_bool != 0 ? "true" : "false");
        break;
    case parameter_type::color:
        stream << color_to_text(get_color_field(v.value));
        break;
    default:
        break;
    }
    // After a stream failure, out is set to "invalid". An unknown type writes nothing and returns
    // true with an empty string.
    if (!stream) {
        out = "invalid";
        return false;
    }
    out = stream.str();
    return true;
}

bool cparameter_v1::value_from_string(const std::string& text, tParameterValue& value)
{
    if (!is_valid_value(current_, value))
        return false;
    tParameterValue read = value;
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    // The record's type picks the parser.
    switch (read.type) {
    case parameter_type::continuous: {
        float f = 0.0f;
        // Extraction skips leading spaces and stops at the first character that does not fit, so
        // "2.5abc" reads as 2.5.
        if (!(stream >> f))
            return false;
        set_float_field(read.value, f);
        clamp_value(read);
        break;
    }
    case parameter_type::integral: {
        std::int32_t i = 0;
        if (!(stream >> i))
            return false;
        set_int_field(read.value, i);
        clamp_value(read);
        break;
    }
    case parameter_type::boolean: {
        bool b = false;
        // With boolalpha only "true" and "false" are accepted, not 1 or 0.
        if (!(stream >> std::boolalpha >> b))
            return false;
        set_bool_field(read.value, b);
        break;
    }
    case parameter_type::color:
        // A colour is parsed from the whole text, not from the stream.
        if (!color_from_text(text, read.value))
            return false;
        break;
    default:
        return false;
    }
    // value is written only after a complete parse, so any failure leaves it as it was.
    value = read;
    return true;
}

parameter_flags cparameter_v1::get_flags()
{
    return 0;
}

// Continuous.

cparameter_continuous_v1::cparameter_continuous_v1(const std::shared_ptr<icomponent_v1>& component,
                                                   std::string name, float min, float max, float default_value)
    : cparameter_v1(component, std::move(name), parameter_type::continuous)
{
    // The default serves as both value and default_value before clamping. previous_ copies the
    // result so changed_since_previous starts false.
    current_ = make_continuous_value(default_value, default_value, min, max);
    clamp_value(current_);
    previous_ = current_;
}

float cparameter_continuous_v1::get_float()
{
    return current_.value.as_float;
}

void cparameter_continuous_v1::set_float(float value, bool notify)
{
    tParameterValue record = get_value();
    set_float_field(record.value, value);
    set_value(record, notify);
}

float cparameter_continuous_v1::get_normalized()
{
    // Maps the value onto 0..1 by the range, so 2.5 in [0, 10] gives 0.25.
    return (current_.value.as_float - current_.min.as_float) / (current_.max.as_float - current_.min.as_float);
}

void cparameter_continuous_v1::set_normalized(float x, bool notify)
{
    // The inverse of get_normalized: 0.25 in [0, 10] sets 2.5, and set_value still applies its
    // clamp.
    set_float((current_.max.as_float - current_.min.as_float) * x + current_.min.as_float, notify);
}

// Integral.

cparameter_integral_v1::cparameter_integral_v1(const std::shared_ptr<icomponent_v1>& component, std::string name,
                                               std::int32_t min, std::int32_t max, std::int32_t default_value)
    : cparameter_v1(component, std::move(name), parameter_type::integral)
{
    current_ = make_integral_value(default_value, default_value, min, max);
    clamp_value(current_);
    previous_ = current_;
}

std::int32_t cparameter_integral_v1::get_int()
{
    return current_.value.as_int;
}

void cparameter_integral_v1::set_int(std::int32_t value, bool notify)
{
    tParameterValue record = get_value();
    set_int_field(record.value, value);
    set_value(record, notify);
}

float cparameter_integral_v1::get_normalized()
{
    // The span is taken in 64 bits because max - min can reach 2^32 - 1 for a full int32 range.
    const std::int64_t min = current_.min.as_int;
    return static_cast<float>(current_.value.as_int - min) / static_cast<float>(current_.max.as_int - min);
}

void cparameter_integral_v1::set_normalized(float x, bool notify)
{
    const std::int64_t min = current_.min.as_int;
    const float span = static_cast<float>(current_.max.as_int - min);
    std::int32_t value = 0;
    // For example, range [0, 10] with x 0.37 gives 3.7, truncated to 3. For NaN the value is left
    // unchanged.
    if (float_to_int32(span * x + static_cast<float>(min), value))
        set_int(value, notify);
}

// Boolean.

cparameter_boolean_v1::cparameter_boolean_v1(const std::shared_ptr<icomponent_v1>& component, std::string name,
                                             bool default_value)
    : cparameter_v1(component, std::move(name), parameter_type::boolean)
{
    current_ = make_boolean_value(default_value, default_value);
    previous_ = current_;
}

bool cparameter_boolean_v1::get_bool()
{
    return current_.value.as_bool != 0;
}

void cparameter_boolean_v1::set_bool(bool value, bool notify)
{
    tParameterValue record = get_value();
    set_bool_field(record.value, value);
    set_value(record, notify);
}

float cparameter_boolean_v1::get_normalized()
{
    return get_bool() ? 1.0f : 0.0f;
}

void cparameter_boolean_v1::set_normalized(float x, bool notify)
{
    // Values above one half set true; exactly 0.5 sets false.
    set_bool(x > 0.5f, notify);
}

// Colour.

cparameter_color_v1::cparameter_color_v1(const std::shared_ptr<icomponent_v1>& component, std::string name,
                                         const color_components& color)
    : cparameter_v1(component, std::move(name), parameter_type::color)
{
    // No clamp is applied; the colour is stored as given.
    current_ = make_color_value(color, color);
    previous_ = current_;
}

color_components cparameter_color_v1::get_color()
{
    return get_color_field(current_.value);
}

void cparameter_color_v1::set_color(const color_components& color, bool notify)
{
    tParameterValue record = get_value();
    set_color_field(record.value, color);
    set_value(record, notify);
}

} // namespace vx1
