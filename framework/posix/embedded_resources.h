#pragma once
// Named raw-data resources embedded into a module at build time by
// huedial_embed_resources (cmake/resources.cmake). Each module (plug-in,
// executable) carries its own table; a module without resources has none.
#include <cstddef>
#include <string_view>

namespace vx1::posix {

struct embedded_resource {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

struct embedded_resource_table {
    const embedded_resource* entries;
    std::size_t count;
};

// The entry whose name equals name without regard to ASCII case; null when the
// module has no such resource.
const embedded_resource* find_embedded_resource(std::string_view name) noexcept
    __attribute__((visibility("hidden")));

} // namespace vx1::posix

// Defined by the source that huedial_embed_resources generates for a module;
// left undefined (null) in a module that embeds nothing.
extern "C" const vx1::posix::embedded_resource_table huedial_embedded_resources
    __attribute__((visibility("hidden")));
