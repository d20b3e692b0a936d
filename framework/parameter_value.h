#pragma once
// The tagged value record of a parameter. It is stored byte for byte in the
// component's saved state, so its in-memory layout is the file format.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vx1 {

enum class parameter_type : std::int32_t {
    none = -1, // previous value of a parameter before its kind stored one
    continuous = 0,
    integral = 1,
    boolean = 2,
    color = 3,
};

using parameter_flags = std::uint32_t;
namespace parameter_flag {
inline constexpr parameter_flags hidden = 1; // no host control, no scripting value
inline constexpr parameter_flags bypass = 2; // the component's bypass switch
} // namespace parameter_flag

// The 16-byte value field. `bytes` comes first so that value-initialisation
// zeroes the whole field: bytes a kind does not use are always written as 0.
union tParameterData {
    std::uint8_t bytes[16];
    float as_float;
    std::int32_t as_int;
    std::uint8_t as_bool;
    float as_color[4];
};

union tParameterBound {
    std::uint8_t bytes[4];
    float as_float;
    std::int32_t as_int;
};

struct tParameterValue {
    parameter_type type;
    tParameterData value;
    tParameterData default_value;
    tParameterBound min;
    tParameterBound max;
};

inline constexpr std::size_t parameter_value_size = 44;

static_assert(std::endian::native == std::endian::little,
              "the saved parameter record is the little-endian memory image");
static_assert(sizeof(tParameterValue) == parameter_value_size);
static_assert(offsetof(tParameterValue, type) == 0);
static_assert(offsetof(tParameterValue, value) == 4);
static_assert(offsetof(tParameterValue, default_value) == 20);
static_assert(offsetof(tParameterValue, min) == 36);
static_assert(offsetof(tParameterValue, max) == 40);

using color_components = std::array<float, 4>;

// Records with every unused byte zero.
tParameterValue make_continuous_value(float value, float default_value, float min, float max) noexcept;
tParameterValue make_integral_value(std::int32_t value, std::int32_t default_value,
                                    std::int32_t min, std::int32_t max) noexcept;
tParameterValue make_boolean_value(bool value, bool default_value) noexcept;
tParameterValue make_color_value(const color_components& value, const color_components& default_value) noexcept;

// Field encoders: the whole 16 bytes are rewritten.
void set_float_field(tParameterData& field, float v) noexcept;
void set_int_field(tParameterData& field, std::int32_t v) noexcept;
void set_bool_field(tParameterData& field, bool v) noexcept;
void set_color_field(tParameterData& field, const color_components& v) noexcept;
color_components get_color_field(const tParameterData& field) noexcept;

// Continuous and integral records: value = min when below, then max when above.
void clamp_value(tParameterValue& record) noexcept;

// Whether candidate may replace current: same type and in range (NaN never is).
bool is_valid_value(const tParameterValue& current, const tParameterValue& candidate) noexcept;

// Whether the value fields differ, compared by kind; NaN counts as different.
bool value_differs(const tParameterValue& a, const tParameterValue& b) noexcept;

// The same comparison between two fields read as the given kind.
bool field_differs(parameter_type type, const tParameterData& a, const tParameterData& b) noexcept;

} // namespace vx1
