#pragma once
// The file a save dialog with file types writes, as the Windows save dialog
// decides it: a name that ends with the extension of one of the offered types
// is taken as typed; any other name gets the extension of the type shown when
// the user accepted. Extensions compare in either case (".CUBE" is ".cube").
#include <string>
#include <vector>

namespace VSTGUI::save_dialog {

// extensions without their dot; chosen_extension empty appends nothing.
std::string save_file_name(const std::string& typed, const std::vector<std::string>& offered_extensions,
                           const std::string& chosen_extension);

} // namespace VSTGUI::save_dialog
