#include "hosts/cli/editor_user.h"

#include <cstdlib>
#include <initializer_list>

namespace cli {

bool editor_has_a_user()
{
    for (const char* variable : {"DISPLAY", "HUEDIAL_EDITOR_SCRIPT"})
        if (const char* value = std::getenv(variable); value && *value)
            return true;
    return false;
}

} // namespace cli
