/*
 * Checks each offered extension with has_file_extension before appending the chosen one; e.g.
 * "look" with cube offered and chosen gives "look.cube", while "look.CUBE" stays as typed.
 */
#include "platform/vstgui/posix/save_dialog/save_file_name.h"

#include "platform/vstgui/file_name_extension.h"

namespace VSTGUI::save_dialog {

std::string save_file_name(const std::string& typed, const std::vector<std::string>& offered_extensions,
                           const std::string& chosen_extension)
{
    for (const std::string& extension : offered_extensions)
        if (has_file_extension(typed, extension))
            return typed;
    if (chosen_extension.empty())
        return typed;
    return typed + "." + chosen_extension;
}

} // namespace VSTGUI::save_dialog
