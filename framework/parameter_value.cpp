/*
 * Builds, compares and checks the 44-byte tagged parameter records whose memory image is saved as
 * is. Each field setter zeroes the whole 16-byte union before writing one member, and each make_
 * function starts from a value-initialised record, so bytes a kind leaves unused stay 0. The other
 * functions read the union member chosen by the type tag, so the tag must match the member last
 * written.
 */
#include "framework/parameter_value.h"

#include <cstring>

namespace vx1 {

namespace {

bool in_unit_range(float v) noexcept
{
    return v >= 0.0f && v <= 1.0f; // false for NaN
}

} // namespace

void set_float_field(tParameterData& field, float v) noexcept
{
    // Wiping the field first matters: a float written over an old colour would otherwise keep that
    // colour's last 12 bytes.
    field = tParameterData{};
    field.as_float = v;
}

void set_int_field(tParameterData& field, std::int32_t v) noexcept
{
    field = tParameterData{};
    field.as_int = v;
}

void set_bool_field(tParameterData& field, bool v) noexcept
{
    field = tParameterData{};
    // Stored as the byte 1 or 0, so field_differs can compare that byte directly.
    field.as_bool = v ? 1 : 0;
}

void set_color_field(tParameterData& field, const color_components& v) noexcept
{
    field = tParameterData{};
    for (std::size_t i = 0; i < v.size(); ++i)
        field.as_color[i] = v[i];
}

color_components get_color_field(const tParameterData& field) noexcept
{
    return {field.as_color[0], field.as_color[1], field.as_color[2], field.as_color[3]};
}

tParameterValue make_continuous_value(float value, float default_value, float min, float max) noexcept
{
    tParameterValue r{};
    r.type = parameter_type::continuous;
    set_float_field(r.value, value);
    set_float_field(r.default_value, default_value);
    // The bounds are four bytes each and r{} has already zeroed them, so writing the member
    // directly leaves nothing stale.
    r.min.as_float = min;
    r.max.as_float = max;
    return r;
}

tParameterValue make_integral_value(std::int32_t value, std::int32_t default_value, std::int32_t min,
                                    std::int32_t max) noexcept
{
    tParameterValue r{};
    r.type = parameter_type::integral;
    set_int_field(r.value, value);
    set_int_field(r.default_value, default_value);
    r.min.as_int = min;
    r.max.as_int = max;
    return r;
}

tParameterValue make_boolean_value(bool value, bool default_value) noexcept
{
    tParameterValue r{};
    r.type = parameter_type::boolean;
    set_bool_field(r.value, value);
    set_bool_field(r.default_value, default_value);
    return r;
}

tParameterValue make_color_value(const color_components& value, const color_components& default_value) noexcept
{
    tParameterValue r{};
    r.type = parameter_type::color;
    set_color_field(r.value, value);
    set_color_field(r.default_value, default_value);
    return r;
}

void clamp_value(tParameterValue& record) noexcept
{
    // Min is applied before max, so when min is above max the value ends at max; boolean, colour
    // and other records are left unchanged.
    if (record.type == parameter_type::continuous) {
        if (record.min.as_float > record.value.as_float)
            record.value.as_float = record.min.as_float;
        if (record.value.as_float > record.max.as_float)
            record.value.as_float = record.max.as_float;
    } else if (record.type == parameter_type::integral) {
        if (record.min.as_int > record.value.as_int)
            record.value.as_int = record.min.as_int;
        if (record.value.as_int > record.max.as_int)
            record.value.as_int = record.max.as_int;
    }
}

bool is_valid_value(const tParameterValue& current, const tParameterValue& candidate) noexcept
{
    // Of current, only its type is used; the range check uses the candidate's own bounds.
    if (current.type != candidate.type)
        return false;
    switch (candidate.type) {
    case parameter_type::continuous:
        return candidate.min.as_float <= candidate.value.as_float &&
               candidate.value.as_float <= candidate.max.as_float;
    case parameter_type::integral:
        return candidate.min.as_int <= candidate.value.as_int && candidate.value.as_int <= candidate.max.as_int;
    case parameter_type::boolean:
        return true;
    case parameter_type::color:
        // Each of the four components must lie in 0..1; a component of 1.2 rejects the colour.
        for (float c : candidate.value.as_color) {
            if (!in_unit_range(c))
                return false;
        }
        return true;
    default:
        return false;
    }
}

bool field_differs(parameter_type type, const tParameterData& a, const tParameterData& b) noexcept
{
    switch (type) {
    case parameter_type::continuous:
        // Written as !(==) so NaN differs from everything, itself included, while 0.0 and -0.0
        // compare equal.
        return !(a.as_float == b.as_float);
    case parameter_type::integral:
        return a.as_int != b.as_int;
    case parameter_type::boolean:
        return a.as_bool != b.as_bool;
    case parameter_type::color:
        for (std::size_t i = 0; i < 4; ++i) {
            if (!(a.as_color[i] == b.as_color[i]))
                return true;
        }
        return false;
    default:
        // Other tags, such as none, fall back to comparing all 16 bytes.
        return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) != 0;
    }
}

bool value_differs(const tParameterValue& a, const tParameterValue& b) noexcept
{
    // A type change counts as a difference even when the bytes match; default_value and the bounds
    // are never compared.
    if (a.type != b.type)
        return true;
    return field_differs(a.type, a.value, b.value);
}

} // namespace vx1
