#pragma once
// The names of the temporary files that whole-or-nothing writes make beside
// their targets. They are made here and recognised here only, in one exact
// form, so that a clean-up takes exactly what a writer made and never a
// user's own file of a similar name (".notes.json.20240101",
// ".theme_0000beef.hdx.bak").
#include <filesystem>
#include <optional>

namespace vx1::files {

using name_text = std::filesystem::path::string_type;

// "." + target_name + temporary_tag + letters (temporary_suffix_length
// letters and digits, see path_limit.h). A target name too long for the
// whole to fit the file system's limit on a name is cut short first, whole
// characters kept.
name_text temporary_name(const name_text& target_name, const name_text& letters);

// The target's name as it stands in a name that temporary_name made, and
// whether that name is long enough that the target's may have been cut
// short to fit.
struct temporary_target {
    name_text kept;
    bool maybe_cut = false;
};
// Nothing for a name of any other form.
std::optional<temporary_target> target_of_temporary(const name_text& name);

} // namespace vx1::files
