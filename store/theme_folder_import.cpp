// Import of a theme from a folder holding "theme.json", the wheel's background
// image and the theme's LUT files.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <rapidjson/document.h>

#include "framework/debug_output.h"
#include "framework/ids.h"
#include "framework/localized_text.h"
#include "store/file_bytes.h"
#include "store/huedial_vault.h"
#include "store/json_document.h"
#include "store/theme_acceptance.h"
#include "framework/files/file_path.h"
#include "theme/tintset_file_serializer.h"
#include "theme/tintset_state_serializer.h"

namespace vx1 {

namespace {

// Joined to the chosen folder to find the description that build_theme reads first.
constexpr const char* theme_description_file = "theme.json";
// The longest name a theme file holds (its length is a 16-bit field).
constexpr std::size_t max_theme_name_bytes = 0xFFFF;

// Texts of the import's failures, bilingual; {0} is filled in after the
// language is picked.
namespace import_text {
// Each text holds an {en:...} and a {de:...} part. get_localized_text picks one, and fmt then
// fills in the numbered fields.
constexpr const char* cannot_open_description =
    "{en:Failed to open or read file '{0}'}{de:Fehler beim Öffnen oder beim Lesen der Datei '{0}'}";
constexpr const char* cannot_read_description =
    "{en:Failed to open or read file '{0}'\n}"
    "{de:Die Datei '{0}' konnte nicht gefunden, nicht geöffnet oder nicht gelesen werden.\n}";
constexpr const char* parse_error =
    "{en:The file 'theme.json' file may have formatting errors (code {0}).}"
    "{de:Die Datei 'theme.json' ist eventuell nicht korrekt formatiert (Fehlercode {0}).}";
constexpr const char* missing_name =
    "{en:Need to specify theme name (\"name\": \"myname\") in theme.json root.}"
    "{de:Der Name der Theme muss als \"name\": \"myname\" in der Datei theme.json in der obersten JSON-Ebene "
    "stehen.}";
constexpr const char* missing_version =
    "{en:Need to specify theme version (\"version\": N) in theme.json root.}"
    "{de:Die Version der Theme muss als \"version\": N (ganze Zah) in der Datei theme.json in der obersten "
    "JSON-Ebene stehen.}";
constexpr const char* version_below_one =
    "{en:Theme version must be greater equal 1.}{de:Die Version der Theme muss größer oder gleich 1 sein.}";
constexpr const char* uid_not_hexadecimal =
    "{en:Cannot understand specified \"uid\" ('{0}') as hexidecimal.}"
    "{de:Die \"uid\" muss hexidezimal sein (es wurde {0} angegeben).}";
constexpr const char* missing_uid =
    "{en:If theme version is greater then 1, need to specify the \"uid\" of an existing theme that is to be "
    "modified.}"
    "{de:Wenn die Version der Theme größer als 1 sein soll, muss auch die \"uid\" einer vorhandenen Theme "
    "angegeben sein.}";
constexpr const char* cannot_read_background =
    "{en:Failed to open or read file '{0}'.}"
    "{de:Die Datei '{0}' konnte nicht gefunden, nicht geöffnet oder nicht gelesen werden.}";
// {0} is the folder joined with the file name, {1} the most pixels a side.
constexpr const char* background_not_a_wheel =
    "{en:The wheel's background image '{0}' must be a whole PNG file of a square image of at most {1}x{1} pixels.}"
    "{de:Das Hintergrundbild des Farbrads '{0}' muss eine vollständige PNG-Datei eines quadratischen Bildes von "
    "höchstens {1}x{1} Pixeln sein.}";
constexpr const char* cannot_load_lut =
    "{en:Failed to load LUT from file or resource '{0}'.}"
    "{de:Fehler beim Laden einer LUT aus der Datei oder Ressource'{0}'.}";
constexpr const char* not_self_consistent =
    "{en:Theme is not self-consistent. Please check the angle values.}"
    "{de:Die Theme ist nicht schlüssig. Überprüfen Sie bitte die Winkelzahlen.}";

// Keys that must have a certain form for the theme to be built at all.
constexpr const char* version_not_whole_number =
    "{en:Theme version must be a whole number (\"version\": N) in theme.json root.}"
    "{de:Die Version der Theme muss in der Datei theme.json eine ganze Zahl sein (\"version\": N).}";
constexpr const char* uid_not_text =
    "{en:The \"uid\" in theme.json must be a text holding a hexadecimal number (\"uid\": \"0001e240\").}"
    "{de:Die \"uid\" in der Datei theme.json muss ein Text mit einer Hexadezimalzahl sein "
    "(\"uid\": \"0001e240\").}";
constexpr const char* missing_background =
    "{en:Need to specify the wheel's background image as \"background\": \"file.png\" inside the object "
    "\"wheel\" in theme.json root.}"
    "{de:Das Hintergrundbild des Farbrads muss als \"background\": \"datei.png\" im Objekt \"wheel\" in der "
    "obersten JSON-Ebene der Datei theme.json stehen.}";
constexpr const char* luts_not_array =
    "{en:The entry \"luts\" in theme.json root must be an array of LUT entries.}"
    "{de:Der Eintrag \"luts\" in der obersten JSON-Ebene der Datei theme.json muss ein Array von "
    "LUT-Einträgen sein.}";
constexpr const char* lut_entry_without_name =
    "{en:Each entry of \"luts\" in theme.json needs the LUT's file name (\"name\": \"file.cube\").}"
    "{de:Jeder Eintrag von \"luts\" in der Datei theme.json braucht den Dateinamen der LUT "
    "(\"name\": \"datei.cube\").}";
constexpr const char* rotation_not_number =
    "{en:The \"rotation\" of the LUT '{0}' in theme.json must be a number of degrees.}"
    "{de:Die \"rotation\" der LUT '{0}' in der Datei theme.json muss eine Zahl (in Grad) sein.}";
constexpr const char* post_processing_without_lut =
    "{en:With \"enabled\": true, \"post_processing\" in theme.json needs the LUT's file name "
    "(\"lut\": \"file.cube\").}"
    "{de:Mit \"enabled\": true braucht \"post_processing\" in der Datei theme.json den Dateinamen der LUT "
    "(\"lut\": \"datei.cube\").}";
// More anchor LUTs than a theme keeps; refused before any LUT file is read.
// {0} is the number of entries, {1} the most a theme keeps.
constexpr const char* too_many_luts =
    "{en:theme.json lists {0} LUTs in \"luts\"; a theme keeps at most {1}.}"
    "{de:Die Datei theme.json nennt {0} LUTs in \"luts\"; eine Theme kann höchstens {1} enthalten.}";
// The theme would make a theme file that the store cannot write or read back.
constexpr const char* theme_file_too_large =
    "{en:The theme would not fit a theme file the store can read back (at most {0} MiB, and a name of at most "
    "{1} bytes).}"
    "{de:Die Theme passt nicht in eine Theme-Datei, die das Programm wieder lesen kann (höchstens {0} MiB und ein "
    "Name von höchstens {1} Bytes).}";
// A file name that leads out of the chosen folder; {0} is the name as written.
constexpr const char* file_outside_folder =
    "{en:The file '{0}' named in theme.json lies outside the theme's folder. The files of a theme must be inside "
    "the folder that holds theme.json.}"
    "{de:Die in der Datei theme.json genannte Datei '{0}' liegt außerhalb des Ordners der Theme. Die Dateien einer "
    "Theme müssen in dem Ordner liegen, der die Datei theme.json enthält.}";
} // namespace import_text

// Carries a failure's two texts up to the one place that reports them.
struct import_failure {
    std::string english;
    std::string german;
    // Holds the raw theme.json bytes after a parse error, so they reach the debug output only. It
    // stays empty for every other failure.
    std::string debug_suffix;
};

template <typename... Args>
import_failure failure(const char* bilingual_text, const Args&... args)
{
    // The format string is chosen at run time, hence fmt::runtime. Both languages get the same
    // arguments.
    return {fmt::format(fmt::runtime(get_localized_text(language_english, bilingual_text)), args...),
            fmt::format(fmt::runtime(get_localized_text(language_german, bilingual_text)), args...), {}};
}

using json_value = rapidjson::Value;

// Null when the value is no object or lacks the key. Callers can therefore look inside values of
// any JSON type without checking first.
const json_value* find_member(const json_value& object, const char* key)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const json_value* find_string(const json_value& object, const char* key)
{
    const json_value* value = find_member(object, key);
    return value && value->IsString() ? value : nullptr;
}

// Uses the stored length, so a string holding NUL bytes keeps them.
std::string text_of(const json_value& string_value)
{
    return std::string(string_value.GetString(), string_value.GetStringLength());
}

// Both parts go through paths, so the platform's own separator joins them.
std::string joined_path_text(const std::string& folder, const std::string& file)
{
    return path_to_utf8(path_from_utf8(folder) / path_from_utf8(file));
}

enum class file_place { inside, outside, unreachable };

// Names in theme.json are relative to the chosen folder and must stay inside
// it: an absolute name, a ".." that climbs out or a symbolic link that points
// out would bring any file of the machine into the user's theme. Both sides
// are resolved through their links before they are compared. A name that
// cannot be resolved (a loop of links, a folder without access) is
// unreachable and is not opened either.
file_place place_of(const std::string& folder, const std::string& file)
{
    namespace fs = std::filesystem;
    const fs::path name = path_from_utf8(file);
    // A name with a drive or a leading separator is refused without touching the disk.
    if (name.has_root_name() || name.has_root_directory())
        return file_place::outside;
    std::error_code ec;
    // The folder must exist and resolve. weakly_canonical then resolves the existing leading part
    // of the name and normalises "..", so a missing file is still placed.
    const fs::path base = fs::canonical(path_from_utf8(folder), ec);
    if (ec)
        return file_place::unreachable;
    const fs::path target = fs::weakly_canonical(base / name, ec);
    if (ec)
        return file_place::unreachable;
    // Elements are compared, not characters. Folder /a/b with target /a/b/c.cube is inside, while
    // /a/bc/x is outside. A target equal to the folder also counts as inside.
    const auto [base_end, target_at] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    return base_end == base.end() ? file_place::inside : file_place::outside;
}

// A LUT named in theme.json, or empty with the failure to report.
std::shared_ptr<lut_argb<32>> load_theme_lut(const std::string& folder, const std::string& file,
                                             import_failure& failed)
{
    // Outside gets its own text. An unreachable name is not opened and falls through to the same
    // "cannot load" text as a file the loader rejects.
    const file_place place = place_of(folder, file);
    if (place == file_place::outside) {
        failed = failure(import_text::file_outside_folder, file);
        return nullptr;
    }
    std::shared_ptr<lut_argb<32>> table;
    if (place == file_place::inside)
        table = huedial_vault::load_lut_file(folder, file);
    if (!table)
        failed = failure(import_text::cannot_load_lut, file);
    return table;
}

// Angles that fit a float; a JSON number beyond that is no angle on a wheel.
bool to_angle(const json_value& value, float& angle)
{
    if (!value.IsNumber())
        return false;
    const double degrees = value.GetDouble();
    // The negated range test also fails for NaN. A value like 1e39 is refused instead of becoming
    // an infinite float.
    if (!(degrees >= -FLT_MAX && degrees <= FLT_MAX))
        return false;
    angle = static_cast<float>(degrees);
    return true;
}

std::uint32_t new_theme_uid(const std::string& name)
{
    // The current timestamp is appended to the name before id_from_name turns it into the uid.
    return id_from_name(name + huedial_vault::get_current_timestamp());
}

// Skips the bytes of a UTF-8 byte-order mark at the start, each on its own.
std::size_t byte_order_mark_length(const std::vector<char>& buffer)
{
    static constexpr unsigned char mark[] = {0xEF, 0xBB, 0xBF};
    std::size_t start = 0;
    // Each mark byte is skipped only when the next byte matches it, so a partial mark is skipped
    // as far as it goes. The size check keeps buffers shorter than the mark in range.
    for (unsigned char byte : mark)
        if (start < buffer.size() && static_cast<unsigned char>(buffer[start]) == byte)
            ++start;
    return start;
}

// Reads the folder into a theme, or returns the failure to report.
std::shared_ptr<tintset_v1> build_theme(const std::string& folder, import_failure& failed)
{
    const std::string description_path = joined_path_text(folder, theme_description_file);
    std::vector<char> buffer;
    // Reads at most theme_description_size_limit bytes. Each result maps to its own failure text.
    switch (read_file_bytes(path_from_utf8(description_path), buffer, huedial_vault::theme_description_size_limit)) {
    case file_bytes_result::cannot_open_or_empty:
        failed = failure(import_text::cannot_open_description, description_path);
        return nullptr;
    case file_bytes_result::read_failed:
        failed = failure(import_text::cannot_read_description, description_path);
        return nullptr;
    case file_bytes_result::read:
        break;
    }

    const std::size_t start = byte_order_mark_length(buffer);
    rapidjson::Document document;
    // Parsing starts after the mark and gets an explicit length, so the buffer needs no
    // terminator.
    parse_json_document(document, buffer.data() + start, buffer.size() - start);
    if (document.HasParseError()) {
        // The number shown is RapidJSON's parse error code.
        failed = failure(import_text::parse_error, static_cast<int>(document.GetParseError()));
        // The whole buffer, mark included, goes to the debug output.
        failed.debug_suffix.assign(buffer.begin(), buffer.end());
        return nullptr;
    }

    const json_value* name_value = find_string(document, "name");
    if (!name_value) {
        failed = failure(import_text::missing_name);
        return nullptr;
    }
    const json_value* version_value = find_member(document, "version");
    // A missing or non-numeric version shares one message. A number that is no int, such as 1.5 or
    // 3e9, gets its own message below.
    if (!version_value || !version_value->IsNumber()) {
        failed = failure(import_text::missing_version);
        return nullptr;
    }
    if (!version_value->IsInt()) {
        failed = failure(import_text::version_not_whole_number);
        return nullptr;
    }
    const std::string name = text_of(*name_value);
    const std::int32_t version = version_value->GetInt();
    if (version < 1) {
        failed = failure(import_text::version_below_one);
        return nullptr;
    }

    std::uint32_t uid = 0;
    // A uid that is present must be text and parse as hex. Without one, version 1 makes a new uid,
    // and higher versions are refused because they name an existing theme to modify.
    if (const json_value* uid_value = find_member(document, "uid")) {
        if (!uid_value->IsString()) {
            failed = failure(import_text::uid_not_text);
            return nullptr;
        }
        const std::string uid_text = text_of(*uid_value);
        try {
            // The catch takes any std::exception that hexToUnsignedInt throws as a bad uid.
            uid = tintset_file_serializer_v1::hexToUnsignedInt(uid_text);
        } catch (const std::exception&) {
            failed = failure(import_text::uid_not_hexadecimal, uid_text);
            return nullptr;
        }
    } else if (version == 1) {
        uid = new_theme_uid(name);
    } else {
        failed = failure(import_text::missing_uid);
        return nullptr;
    }

    // Each entry costs a LUT file read and a table in memory: a long list is
    // refused at once, before any file is read.
    if (const json_value* luts = find_member(document, "luts");
        luts && luts->IsArray() && luts->Size() > tintset_state_serializer_v1::max_anchors) {
        // Counted here only when "luts" is an array. Any other type is reported later, after the
        // background has been checked.
        failed = failure(import_text::too_many_luts, luts->Size(), tintset_state_serializer_v1::max_anchors);
        return nullptr;
    }

    // The background is required and read before any LUT, so its failures come before those of the
    // LUT entries.
    const json_value* wheel = find_member(document, "wheel");
    const json_value* background_value = wheel ? find_string(*wheel, "background") : nullptr;
    if (!background_value) {
        failed = failure(import_text::missing_background);
        return nullptr;
    }
    const std::string background_name = text_of(*background_value);
    const file_place background_place = place_of(folder, background_name);
    if (background_place == file_place::outside) {
        failed = failure(import_text::file_outside_folder, background_name);
        return nullptr;
    }
    const std::string background_path = joined_path_text(folder, background_name);
    std::vector<char> background;
    // An unreachable name or any result other than a full read, including an empty or oversized
    // file, gives the same read failure.
    if (background_place == file_place::unreachable ||
        read_file_bytes(path_from_utf8(background_path), background, huedial_vault::background_size_limit) !=
            file_bytes_result::read) {
        failed = failure(import_text::cannot_read_background, background_path);
        return nullptr;
    }
    // Stored, it would be refused at the next start and lost.
    if (!wheel_image_refusal(background.data(), background.size()).empty()) {
        failed = failure(import_text::background_not_a_wheel, background_path, max_wheel_image_side);
        return nullptr;
    }

    // version is at least 1 here, so the cast to unsigned keeps its value.
    auto theme = std::make_shared<tintset_v1>(name, static_cast<std::uint32_t>(version), uid);
    theme->set_background_data(std::move(background));

    if (const json_value* luts = find_member(document, "luts")) {
        if (!luts->IsArray()) {
            failed = failure(import_text::luts_not_array);
            return nullptr;
        }
        // Entries become anchors in array order. The first bad entry drops the partly built theme.
        for (const json_value& entry : luts->GetArray()) {
            const json_value* lut_name = find_string(entry, "name");
            if (!lut_name) {
                failed = failure(import_text::lut_entry_without_name);
                return nullptr;
            }
            const std::string lut_file = text_of(*lut_name);
            float angle = 0.0f;
            // Without "rotation" the angle stays 0. A present value that is not a number, or lies
            // beyond float range, fails.
            if (const json_value* rotation = find_member(entry, "rotation"); rotation && !to_angle(*rotation, angle)) {
                failed = failure(import_text::rotation_not_number, lut_file);
                return nullptr;
            }
            // load_theme_lut has already filled failed when it returns null.
            auto table = load_theme_lut(folder, lut_file, failed);
            if (!table)
                return nullptr;
            theme->add_anchor_lut(std::move(table), angle);
        }
    }

    if (const json_value* post_processing = find_member(document, "post_processing")) {
        // Only a literal true enables post-processing. A missing or non-object "post_processing",
        // or "enabled": 1, leaves the theme without a post-processing LUT and the "lut" name
        // unchecked.
        const json_value* enabled = find_member(*post_processing, "enabled");
        if (enabled && enabled->IsTrue()) {
            const json_value* lut_name = find_string(*post_processing, "lut");
            if (!lut_name) {
                failed = failure(import_text::post_processing_without_lut);
                return nullptr;
            }
            const std::string lut_file = text_of(*lut_name);
            auto table = load_theme_lut(folder, lut_file, failed);
            if (!table)
                return nullptr;
            theme->set_post_processing_lut(std::move(table));
        }
    }

    // Checked only after every anchor is in, because consistency depends on all their angles.
    if (!theme->is_self_consistent()) {
        failed = failure(import_text::not_self_consistent);
        return nullptr;
    }
    // Stored, it would be refused at the next start and lost.
    const std::uint64_t file_size = tintset_file_serializer_v1::container_size(*theme);
    // A size of 0 counts as no fitting container, like one above the limit. The message gives the
    // limit in MiB (shifted right by 20) and the 16-bit name limit.
    if (file_size == 0 || file_size > tintset_file_serializer_v1::file_size_limit) {
        failed = failure(import_text::theme_file_too_large, tintset_file_serializer_v1::file_size_limit >> 20,
                         max_theme_name_bytes);
        return nullptr;
    }
    return theme;
}

} // namespace

// On success the theme is returned and both messages are left as they were. On failure the English
// text and any raw JSON go to the debug output, and both messages are set.
std::shared_ptr<tintset_v1> huedial_vault::import_theme_from_folder(std::string folder, std::string& message_en,
                                                                    std::string& message_de)
{
    import_failure failed;
    std::shared_ptr<tintset_v1> theme = build_theme(folder, failed);
    if (theme)
        return theme;
    debug_output(failed.english + failed.debug_suffix);
    message_en = std::move(failed.english);
    message_de = std::move(failed.german);
    return nullptr;
}

} // namespace vx1
