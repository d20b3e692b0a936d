#include "platform/vstgui/posix/save_dialog/save_file_name.h"

namespace VSTGUI::save_dialog {

namespace {

bool ends_with(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

std::string save_file_name(const std::string& typed, const std::vector<std::string>& offered_extensions,
                           const std::string& chosen_extension)
{
    for (const std::string& extension : offered_extensions)
        if (!extension.empty() && ends_with(typed, "." + extension))
            return typed;
    if (chosen_extension.empty())
        return typed;
    return typed + "." + chosen_extension;
}

} // namespace VSTGUI::save_dialog
