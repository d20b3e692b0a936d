#pragma once
// Presets: JSON files holding the component's parameter values and its whole
// saved state, one folder per product under the vendor's app-data folder, so
// every instance in either host sees the same presets.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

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
    bool fill_preset_menu(std::vector<std::string>& names);
    // A refused name (see is_acceptable_preset_name) writes nothing and gives
    // 1, as does a path that holds something other than a regular file.
    std::int32_t save_preset_file(const std::string& name, bool overwrite);
    bool load_preset_file(const std::string& path);
    // True when the preset's state can be read and the component reports a
    // problem restoring it; message says which.
    bool read_preset_state(const std::string& path, std::string& message);
    // A name that leaves the folder removes nothing.
    void delete_preset_file(const std::string& name);

    // The same check and load on a file read once: the effect's presets take
    // a good part of a second to parse, and a menu choice needs both.
    bool read_preset_state(const rapidjson::Document& document, std::string& message);
    // Applies the whole document or, when any of it is refused, nothing.
    bool load_preset_document(const rapidjson::Document& document);
    // Whether load_preset_document would apply the document; changes nothing.
    bool preset_document_loads(const rapidjson::Document& document);

protected:
    std::weak_ptr<icomponent_v1> component_;

private:
    static bool check_preset_document(icomponent_v1& component, const rapidjson::Document& document,
                                      byte_vector& block);
    bool apply_preset_document(const rapidjson::Document& document);
};

// Reads and parses a preset file; a file that cannot be read or parsed gives
// false and a document without members.
bool read_preset_document(const std::string& path, rapidjson::Document& document);

// The whole preset text of the component.
std::string build_preset_text(icomponent_v1& component);

// A name stays inside the preset folder: no "/" or "\" (either separator on
// every platform, since both hosts share the folder), no "..", no NUL.
bool stays_in_preset_folder(const std::string& name);
// A name to save under: it stays in the folder and holds no ".json", which
// would make a file listed under another name than the one saved.
bool is_acceptable_preset_name(const std::string& name);
// What the user is told when a name is refused (bilingual).
inline constexpr const char* refused_preset_name_text =
    "{en:The preset name must not contain \"/\", \"\\\", \"..\" or \".json\". Nothing was saved.}"
    "{de:Der Preset-Name darf kein \"/\", \"\\\", \"..\" und kein \".json\" enthalten. Es wurde nichts "
    "gespeichert.}";

} // namespace vx1
