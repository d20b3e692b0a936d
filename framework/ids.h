#pragma once
// Ids are 32-bit FNV-1a hashes of names. The same ids serve as class ids,
// parameter ids, editor control tags and keys in saved state.
#include <cstdint>
#include <string>
#include <string_view>

namespace vx1 {

using id_t = std::uint32_t;

constexpr id_t id_from_name(std::string_view name) noexcept
{
    std::uint32_t h = 0x811c9dc5u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// Constant-initialised: ready before any code of the module runs, whatever the
// order in which the module's translation units are initialised.
inline constexpr id_t invalid_id = id_from_name("invalid_id");

namespace class_ids {
inline constexpr id_t ccomponent_v1 = id_from_name("ccomponent_v1");
inline constexpr id_t chost_v1 = id_from_name("chost_v1");
inline constexpr id_t cparameter_v1 = id_from_name("cparameter_v1");
inline constexpr id_t cview_v1 = id_from_name("cview_v1");
inline constexpr id_t lut_exporter = id_from_name("lut_exporter");
inline constexpr id_t ps_host_interface = id_from_name("ps_host_interface");
} // namespace class_ids

static_assert(invalid_id == 0x6f12b008u);
static_assert(class_ids::ccomponent_v1 == 0xfe1eea9fu);
static_assert(class_ids::chost_v1 == 0x87ffadc4u);
static_assert(class_ids::cparameter_v1 == 0x123bd69bu);
static_assert(class_ids::cview_v1 == 0x8f2545cdu);
static_assert(class_ids::lut_exporter == 0xaabc8f0eu);
static_assert(class_ids::ps_host_interface == 0xade2d9ffu);

// Root of every framework interface.
class iobject {
public:
    virtual ~iobject() = default;
    // On success *out receives the object (or the part of it the name denotes);
    // the caller gains no ownership. A null out only asks the question.
    virtual bool query_interface(const std::string& name, void** out) = 0;
};

// The common query_interface rule: an object answers its own class id with
// its own address (self) and anything else with null.
inline bool answer_query_interface(id_t own_class_id, const std::string& name, void* self, void** out) noexcept
{
    const bool match = id_from_name(name) == own_class_id;
    if (out != nullptr)
        *out = match ? self : nullptr;
    return match;
}

} // namespace vx1
