/*
 * Looks up a module's embedded resources by name, comparing names without regard to ASCII case,
 * with a linear scan of the table the build generates for that module.
 */
#include "framework/posix/embedded_resources.h"

extern "C" const vx1::posix::embedded_resource_table huedial_embedded_resources
    __attribute__((weak));

namespace vx1::posix {

namespace {

char ascii_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i]))
            return false;
    return true;
}

} // namespace

const embedded_resource* find_embedded_resource(std::string_view name) noexcept
{
    const embedded_resource_table* table = &huedial_embedded_resources;
    // A weak symbol that no object defines has a null address, so a module without resources finds
    // nothing here.
    if (!table)
        return nullptr;
    for (std::size_t i = 0; i < table->count; ++i)
        if (equal_ignoring_case(table->entries[i].name, name))
            return &table->entries[i];
    return nullptr;
}

} // namespace vx1::posix
