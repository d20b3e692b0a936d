#pragma once
// Presets: JSON files holding the component's parameter values and its whole
// saved state, one folder per product under the vendor's app-data folder, so
// every instance in either host sees the same presets.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/preset_document.h"
#include "framework/component.h"

namespace vx1 {

// The title entry of the preset menu and the name field's resting text.
inline constexpr const char* preset_title = "Preset:";
// Every preset file's name ends in this; the name before it is the preset's.
inline constexpr const char* preset_extension = ".json";
// A preset file bigger than this is not read. The effect's are about 13 MB;
// the parsed document takes some eight times the file's size.
inline constexpr std::uint64_t preset_file_size_limit = 32ull << 20;

enum preset_save_result : std::int32_t {
    preset_saved = 0,
    preset_not_written = 1,
    preset_exists = 2,
};

class preset_manager {
public:
    explicit preset_manager(std::weak_ptr<icomponent_v1> component);

    // Computed once per process; empty when there is no app-data folder.
    std::string get_preset_folder();
    std::string get_preset_path(const std::string& name);
    // The names of the folder's files ending in ".json" (without it), in name
    // order (bytes).
    // reason (optional) gets the words when the folder cannot be listed.
    bool fill_preset_menu(std::vector<std::string>& names, std::string* reason = nullptr);
    // Whether the name's preset file, and the temporary file a save makes
    // beside it, have paths that every host opens (files::longest_path): a
    // preset one host saves must be listed, loaded, overwritten and deleted
    // by all of them.
    bool preset_name_fits(const std::string& name);
    // The most units a name may have in this preset folder (UTF-16 units on
    // Windows, bytes elsewhere); 0 when no name fits.
    std::size_t longest_preset_name();
    // A refused name (see is_acceptable_preset_name and preset_name_fits)
    // writes nothing and gives 1, as does a path that holds something other
    // than a regular file. 2
    // only when a regular file of that name is there; reason (optional) gets
    // the words for a 1.
    std::int32_t save_preset_file(const std::string& name, bool overwrite, std::string* reason = nullptr);
    bool load_preset_file(const std::string& path);
    // True when the preset's state can be read and the component reports a
    // problem restoring it; message says which.
    bool read_preset_state(const std::string& path, std::string& message);
    // A name that leaves the folder removes nothing. False, with the words in
    // reason (optional), when a file that is there could not be removed; a
    // file already gone counts as removed.
    bool delete_preset_file(const std::string& name, std::string* reason = nullptr);

    // The same check and load on a file read once, as a menu choice needs both.
    bool read_preset_state(const preset_document& document, std::string& message);
    // Applies the whole document or, when any of it is refused (its state
    // block by the component's own reader too), nothing.
    bool load_preset_document(const preset_document& document);
    // Whether load_preset_document would apply the document; changes nothing.
    bool preset_document_loads(const preset_document& document);

protected:
    std::weak_ptr<icomponent_v1> component_;

private:
    static bool check_preset_document(icomponent_v1& component, const preset_document& document);
    bool apply_preset_document(const preset_document& document);
};

// Reads and parses a preset file; a file that cannot be read or parsed gives
// false and a document without members.
bool read_preset_document(const std::string& path, preset_document& document);

// The whole preset text of the component.
std::string build_preset_text(icomponent_v1& component);

// A name stays inside the preset folder: no "/" or "\" (either separator on
// every platform, since both hosts share the folder), no "..", no NUL.
bool stays_in_preset_folder(const std::string& name);
// The longest file name the file systems the presets live on take: 255 bytes
// (UTF-16 units on Windows), ".json" included.
inline constexpr std::size_t preset_file_name_limit = 255;
// A name to save under: it stays in the folder, holds no ".json" (which
// would make a file listed under another name than the one saved), is not
// blank and fits the file name limit with its extension.
bool is_acceptable_preset_name(const std::string& name);
// What the user is told when a name is refused (bilingual).
inline constexpr const char* refused_preset_name_text =
    "{en:The preset name must not be blank or too long, and must not contain \"/\", \"\\\", \"..\" or "
    "\".json\". Nothing was saved.}"
    "{de:Der Preset-Name darf kein \"/\", \"\\\", \"..\" und kein \".json\" enthalten und nicht leer oder zu "
    "lang sein. Es wurde nichts gespeichert.}";
// What the user is told when a name is too long for the preset folder's
// path (bilingual); longest is longest_preset_name.
std::string too_long_preset_name_text(std::size_t longest);
// What the user is told when a preset could not be written; the reason follows.
inline constexpr const char* preset_not_written_text =
    "{en:The preset could not be saved: }{de:Das Preset konnte nicht gespeichert werden: }";
// What the user is told when a preset could not be removed; the reason follows.
inline constexpr const char* preset_not_deleted_text =
    "{en:The preset could not be deleted: }{de:Das Preset konnte nicht gelöscht werden: }";

} // namespace vx1
