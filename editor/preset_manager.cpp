#include "editor/preset_manager.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "framework/parameter.h"
#include "framework/string_utils.h"
#include "framework/utils.h"
#include "framework/files/file_lock.h"
#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/file_system.h"
#include "framework/files/input_file.h"
#include "framework/files/path_limit.h"
#include "framework/files/temporary_name.h"
#include "theme/effect/lut_exporter.h"

namespace vx1 {

namespace {

// One per process, shared by every toolbar; set on the editor's thread.
std::string preset_folder;

// fmt's "{:f}" is C's "%f" without the locale: a host that switched the
// numeric locale must not turn the decimal point into a comma.
void append_float(std::string& text, float value)
{
    fmt::format_to(std::back_inserter(text), "{:f}", value);
}

void append_parameter(std::string& text, iparameter_v1& parameter, bool last)
{
    fmt::format_to(std::back_inserter(text), "\t{{\n\t\t\"param_name\":\"{}\",\n\t\t\"param_id\":{},\n",
                   parameter.get_name(), static_cast<std::uint32_t>(parameter.get_id()));
    const tParameterValue value = parameter.get_value();
    switch (parameter.get_type()) {
    case parameter_type::continuous:
        text += "\t\t\"param_type\":\"continuous\",\n\t\t\"param_value\":";
        append_float(text, value.value.as_float);
        break;
    case parameter_type::integral:
        text += "\t\t\"param_type\":\"integral\",\n\t\t\"param_value\":";
        text += std::to_string(value.value.as_int);
        break;
    case parameter_type::boolean:
        text += "\t\t\"param_type\":\"boolean\",\n\t\t\"param_value\":";
        text += value.value.as_bool != 0 ? "true" : "false";
        break;
    case parameter_type::color:
        text += "\t\t\"param_type\":\"color\",\n\t\t\"param_value\":[";
        for (int c = 0; c < 4; ++c) {
            if (c > 0)
                text += ", ";
            append_float(text, value.value.as_color[c]);
        }
        text += ']';
        break;
    default:
        text += "\t\t// NOTE: Not yet supported\n\t\t\"param_type\":\"custom\",\n\t\t\"param_value\":null";
        break;
    }
    text += last ? "\n\t}\n" : "\n\t},\n";
}

void append_lut_points(std::string& text, const lut_data& table)
{
    fmt::format_to(std::back_inserter(text), ",\n\t\"lut_edge_length\":{},\n\t\"lut_points\":[", table.edge_length);
    const std::size_t count = table.points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const tColorARGB& cell = table.points[i];
        append_float(text, cell.r);
        text += ',';
        append_float(text, cell.g);
        text += ',';
        append_float(text, cell.b);
        if (i + 1 < count)
            text += ',';
    }
    text += ']';
}

lut_exporter* find_lut_exporter(icomponent_v1& component)
{
    void* exporter = nullptr;
    if (!component.query_interface("lut_exporter", &exporter))
        return nullptr;
    return static_cast<lut_exporter*>(exporter);
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// The readers take a member that is missing as its zero value, as the format
// always did; a member of the wrong kind makes the file unloadable instead of
// being read as something it is not.
bool wrong_kind(const rapidjson::Value* value, bool (rapidjson::Value::*is_kind)() const)
{
    return value != nullptr && !(value->*is_kind)();
}

bool valid_parameter_element(const rapidjson::Value& element)
{
    if (!element.IsObject())
        return false;
    const rapidjson::Value* type = member(element, "param_type");
    if (wrong_kind(member(element, "param_name"), &rapidjson::Value::IsString) ||
        wrong_kind(type, &rapidjson::Value::IsString) || wrong_kind(member(element, "param_id"), &rapidjson::Value::IsUint))
        return false;
    const rapidjson::Value* value = member(element, "param_value");
    if (type == nullptr || value == nullptr)
        return true;
    const std::string type_text(type->GetString(), type->GetStringLength());
    if (type_text == "continuous")
        return value->IsNumber();
    if (type_text == "integral")
        return value->IsInt();
    if (type_text == "color" && value->IsArray()) {
        for (const rapidjson::Value& c : value->GetArray())
            if (!c.IsNumber())
                return false;
    }
    return true;
}

// Whether the preset's state block is there and well formed: its size
// member matches its elements, each a byte.
bool state_block_readable(const preset_document& document)
{
    const rapidjson::Value* size = member(document.json, "plugin_state_size");
    return size != nullptr && size->IsInt() && size->GetInt() > 0 && document.has_state_array &&
           document.state_elements == static_cast<std::size_t>(size->GetInt()) && document.state_bytes_valid;
}

// Missing, unreadable and oversized files read as a document without
// members. The open never waits: a FIFO named like a preset is refused, not
// waited on.
bool parse_preset(const std::string& path, preset_document& document)
{
    return read_preset_file(path_from_utf8(path), preset_file_size_limit, document);
}

void apply_parameter_element(icomponent_v1& component, const rapidjson::Value& element)
{
    const rapidjson::Value* name = member(element, "param_name");
    const rapidjson::Value* type = member(element, "param_type");
    const rapidjson::Value* value = member(element, "param_value");
    const rapidjson::Value* id = member(element, "param_id");
    const std::string name_text = name ? std::string(name->GetString(), name->GetStringLength()) : std::string();
    const std::string type_text = type ? std::string(type->GetString(), type->GetStringLength()) : std::string();
    const std::shared_ptr<iparameter_v1> parameter = component.get_parameter_by_id(id ? id->GetUint() : 0);
    if (!parameter || parameter->get_name() != name_text)
        return;
    tParameterValue record = parameter->get_value();
    switch (parameter->get_type()) {
    case parameter_type::continuous:
        if (type_text == "continuous" && value != nullptr)
            record.value.as_float = value->GetFloat();
        break;
    case parameter_type::integral:
        if (type_text == "integral" && value != nullptr)
            record.value.as_int = value->GetInt();
        break;
    case parameter_type::boolean:
        if (type_text == "boolean")
            record.value.as_bool = value != nullptr && value->IsTrue() ? 1 : 0;
        break;
    case parameter_type::color:
        if (type_text == "color" && value != nullptr && value->IsArray() && value->Size() == 4)
            for (rapidjson::SizeType c = 0; c < 4; ++c)
                record.value.as_color[c] = (*value)[c].GetFloat();
        break;
    default:
        break;
    }
    parameter->set_value(record, false);
}

using name_text = std::filesystem::path::string_type;

// A save's temporary file, as the file layer names it. A name near the
// length limit is cut short there, so a long one may have lost its ".json".
bool is_preset_temporary(const name_text& name)
{
    const std::optional<files::temporary_target> target = files::target_of_temporary(name);
    if (!target)
        return false;
    const name_text extension = path_from_utf8(preset_extension).native();
    return target->maybe_cut || (target->kept.size() > extension.size() &&
                                 target->kept.compare(target->kept.size() - extension.size(), name_text::npos,
                                                      extension) == 0);
}

// What saves cut short by a killed host left; a save in progress holds its
// file locked and is spared. A folder that cannot be read is told by the
// listing that follows.
void remove_abandoned_preset_temporaries(const std::string& folder)
{
    const std::filesystem::path path = path_from_utf8(folder);
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(path, ec); !ec && entry != std::filesystem::directory_iterator();
         entry.increment(ec))
        if (is_preset_temporary(entry->path().filename().native()) && files::remove_if_abandoned(entry->path()))
            ++removed;
    if (removed)
        std::cerr << "Preset folder " << folder << ": removed " << removed
                  << " temporary file(s) of interrupted saves." << '\n';
}

} // namespace

bool stays_in_preset_folder(const std::string& name)
{
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name.find("..") == std::string::npos;
}

bool is_acceptable_preset_name(const std::string& name)
{
    // Counted as the file system counts: bytes here, UTF-16 units on Windows.
    const std::size_t file_name_length = path_from_utf8(name + preset_extension).native().size();
    return stays_in_preset_folder(name) && name.find(preset_extension) == std::string::npos &&
           !trim_copy(name).empty() && file_name_length <= preset_file_name_limit;
}

std::string too_long_preset_name_text(std::size_t longest)
{
    return fmt::format("{{en:The preset name is too long: names of up to {0} characters fit in the preset folder. "
                       "Nothing was saved.}}"
                       "{{de:Der Preset-Name ist zu lang: In den Preset-Ordner passen Namen mit bis zu {0} Zeichen. "
                       "Es wurde nichts gespeichert.}}",
                       longest);
}

std::string build_preset_text(icomponent_v1& component)
{
    const tVersion version = component.get_version();
    const int count = component.get_parameter_count();
    std::string text = fmt::format("{{\n\t\"plugin_name\":\"{}\",\n\t\"plugin_version\":\"{}.{}.{}\",\n"
                                   "\t\"parameter_count\":{},\n\t\"parameters\":[\n",
                                   component.get_product_name(), version.major, version.minor, version.patch, count);
    for (int i = 0; i < count; ++i)
        if (const std::shared_ptr<iparameter_v1> parameter = component.get_parameter_by_index(i))
            append_parameter(text, *parameter, i == count - 1);
    const byte_vector state = component.get_state();
    fmt::format_to(std::back_inserter(text), "\t],\n\t\"plugin_state_size\":{},\n\t\"plugin_state\":[", state.size());
    // The state runs to millions of bytes: each is written from a table of
    // the 256 decimal texts rather than formatted one by one.
    static const std::array<std::string, 256> decimal = [] {
        std::array<std::string, 256> texts;
        for (unsigned v = 0; v < 256; ++v)
            texts[v] = std::to_string(v);
        return texts;
    }();
    text.reserve(text.size() + state.size() * 4 + 98304 * 27 + 64);
    for (std::size_t i = 0; i < state.size(); ++i) {
        if (i > 0)
            text += ',';
        text += decimal[state[i]];
    }
    text += ']';
    if (lut_exporter* exporter = find_lut_exporter(component)) {
        lut_data table(17);
        if (exporter->export_lut(&table))
            append_lut_points(text, table);
    }
    text += "\n}";
    return text;
}

preset_manager::preset_manager(std::weak_ptr<icomponent_v1> component) : component_(std::move(component)) {}

std::string preset_manager::get_preset_folder()
{
    if (preset_folder.empty()) {
        iutils* utils = get_utils();
        preset_folder = utils->get_appdata_folder();
        const std::shared_ptr<icomponent_v1> component = component_.lock();
        if (!preset_folder.empty() && component) {
            preset_folder += utils->get_path_separator() + "Plugin Presets";
            utils->make_directory(preset_folder);
            preset_folder += utils->get_path_separator() + component->get_product_name();
            utils->make_directory(preset_folder);
        }
    }
    return preset_folder;
}

std::string preset_manager::get_preset_path(const std::string& name)
{
    return get_preset_folder() + get_utils()->get_path_separator() + name + ".json";
}

std::size_t preset_manager::longest_preset_name()
{
    const std::size_t taken =
        path_from_utf8(get_preset_path("")).native().size() + files::temporary_path_growth;
    const std::size_t room_in_name = preset_file_name_limit - std::string_view(preset_extension).size();
    return taken >= files::longest_path ? 0 : std::min(room_in_name, files::longest_path - taken);
}

bool preset_manager::preset_name_fits(const std::string& name)
{
    return path_from_utf8(name).native().size() <= longest_preset_name();
}

bool preset_manager::fill_preset_menu(std::vector<std::string>& names, std::string* reason)
{
    names.clear();
    std::vector<std::string> files;
    const std::string folder = get_preset_folder();
    if (!folder.empty())
        remove_abandoned_preset_temporaries(folder);
    if (!get_utils()->list_directory(folder, nullptr, &files, false)) {
        if (reason) {
            // The listing says only that it failed; the system is asked why.
            std::error_code error;
            if (folder.empty())
                *reason = "there is no application-data folder";
            else if (std::filesystem::directory_iterator(path_from_utf8(folder), error); error)
                *reason = files::error_reason(error);
            else
                *reason = "the folder could not be read to its end";
        }
        return false;
    }
    for (const std::string& file : files) {
        // Only names ending in ".json": the temporary file of a save in
        // progress (".<name>.json.huedial-<letters>") is never listed.
        if (file.ends_with(preset_extension))
            names.push_back(file.substr(0, file.size() - std::string_view(preset_extension).size()));
    }
    // Users look for a preset by its name; the folder's own order means nothing to them.
    std::sort(names.begin(), names.end());
    return true;
}

std::int32_t preset_manager::save_preset_file(const std::string& name, bool overwrite, std::string* reason)
{
    const auto not_written = [reason](const std::string& why) {
        if (reason)
            *reason = why;
        return preset_not_written;
    };
    if (!is_acceptable_preset_name(name))
        return not_written("the name cannot be used");
    if (!preset_name_fits(name))
        return not_written(fmt::format("the name is too long for the preset folder's path "
                                       "(at most {} characters)", longest_preset_name()));
    const std::filesystem::path file = path_from_utf8(get_preset_path(name));
    // Only a preset file (through a symlink too) is worth the question; a
    // folder or FIFO under the name is refused by the write below, with its
    // reason, rather than offered for overwriting. Asked without opening.
    std::error_code status_error;
    if (!overwrite && std::filesystem::is_regular_file(std::filesystem::status(file, status_error)))
        return preset_exists;
    // A gone component would leave nothing to write; an existing preset keeps
    // its contents rather than being emptied.
    const std::shared_ptr<icomponent_v1> component = component_.lock();
    if (!component)
        return not_written("the effect is gone");
    std::string text;
    try {
        text = build_preset_text(*component);
    } catch (const std::bad_alloc&) {
        return not_written("not enough memory");
    } catch (const std::exception& e) {
        return not_written(e.what());
    }
    // Written whole beside the target, then renamed over it, so a failed write
    // never leaves a truncated preset behind; a FIFO or a device in its place
    // is not written at all. Locked while it is written, so that a listing
    // of the folder in another host spares it (see fill_preset_menu).
    std::string error;
    if (!write_whole_file(file, text.data(), text.size(), error, special_target::refuse, temporary_lock::held))
        return not_written(error);
    return preset_saved;
}

bool read_preset_document(const std::string& path, preset_document& document)
{
    try {
        return parse_preset(path, document);
    } catch (...) {
        document.json.SetObject();
        document.has_state_array = false;
        document.state.clear();
        return false;
    }
}

bool preset_manager::load_preset_file(const std::string& path)
{
    preset_document document;
    return read_preset_document(path, document) && load_preset_document(document);
}

bool preset_manager::load_preset_document(const preset_document& document)
{
    // Reached from a click: nothing may leave through the toolkit's event path.
    try {
        return apply_preset_document(document);
    } catch (...) {
        return false;
    }
}

bool preset_manager::preset_document_loads(const preset_document& document)
{
    try {
        const std::shared_ptr<icomponent_v1> component = component_.lock();
        return component && check_preset_document(*component, document);
    } catch (...) {
        return false;
    }
}

bool preset_manager::check_preset_document(icomponent_v1& component, const preset_document& preset)
{
    const rapidjson::Document& document = preset.json;
    if (!document.IsObject())
        return false;
    const rapidjson::Value* plugin_name = member(document, "plugin_name");
    if (plugin_name != nullptr &&
        (!plugin_name->IsString() ||
         std::string(plugin_name->GetString(), plugin_name->GetStringLength()) != component.get_product_name()))
        return false;
    const rapidjson::Value* count = member(document, "parameter_count");
    const rapidjson::Value* parameters = member(document, "parameters");
    if (count == nullptr || !count->IsInt() || count->GetInt() <= 0 || parameters == nullptr ||
        !parameters->IsArray() || parameters->Size() != static_cast<rapidjson::SizeType>(count->GetInt()))
        return false;
    for (const rapidjson::Value& element : parameters->GetArray())
        if (!valid_parameter_element(element))
            return false;
    // The block's syntax is not enough: the component's own reader must take
    // it whole, or the parameters below would change under a refused state.
    return state_block_readable(preset) && component.can_restore_state(preset.state);
}

bool preset_manager::apply_preset_document(const preset_document& document)
{
    const std::shared_ptr<icomponent_v1> component = component_.lock();
    if (!component)
        return false;
    // The whole file, state block included, is checked before anything
    // changes: a refused preset leaves every value as it was.
    if (!check_preset_document(*component, document))
        return false;

    const int parameter_count = component->get_parameter_count();
    for (int i = 0; i < parameter_count; ++i)
        if (const std::shared_ptr<iparameter_v1> parameter = component->get_parameter_by_index(i))
            parameter->reset_to_default();
    const rapidjson::Value& parameters = document.json["parameters"];
    for (const rapidjson::Value& element : parameters.GetArray())
        apply_parameter_element(*component, element);
    return component->set_state(document.state, false);
}

bool preset_manager::read_preset_state(const std::string& path, std::string& message)
{
    preset_document document;
    read_preset_document(path, document);
    return read_preset_state(document, message);
}

bool preset_manager::read_preset_state(const preset_document& document, std::string& message)
{
    try {
        const std::shared_ptr<icomponent_v1> component = component_.lock();
        if (!component || !state_block_readable(document))
            return false;
        return component->check_saved_state(document.state, false, message);
    } catch (...) {
        return false;
    }
}

bool preset_manager::delete_preset_file(const std::string& name, std::string* reason)
{
    // A listed name may hold ".json" ("p.json.json" lists as "p.json"); only
    // names that leave the folder are refused.
    if (!stays_in_preset_folder(name))
        return true;
    const std::filesystem::path file = path_from_utf8(get_preset_path(name));
    std::error_code error;
    if (std::filesystem::remove(file, error) || !error || error == std::errc::no_such_file_or_directory)
        return true;
    if (reason)
        *reason = path_to_utf8(file) + ": " + files::error_reason(error);
    return false;
}

} // namespace vx1
