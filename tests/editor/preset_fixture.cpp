/*
 * Gives each preset test an empty preset folder and helpers for reaching the real effect's
 * parameters. SetUp runs the effect fixture's own setup and then removes and recreates the folder
 * a preset_manager reports, so no test sees another's files. Paths are asked of a short-lived
 * attached effect on each call. The setters read a parameter's record, change one field and write
 * the record back, and small_preset fills a one-parameter preset text with the live id of "Hue".
 */
#include "framework/parameter.h"
#include "tests/editor/preset_fixture.h"

#include <fstream>

#include <fmt/format.h>

namespace vx1::test {

namespace fs = std::filesystem;

void preset_test::SetUp()
{
    effect_test::SetUp();
    const fs::path folder = preset_folder();
    // An empty path would leave remove_all without a folder to act on, so the test stops before
    // anything is removed.
    ASSERT_FALSE(folder.empty());
    fs::remove_all(folder);
    fs::create_directories(folder);
}

fs::path preset_test::preset_folder()
{
    const attached_effect attached = make_attached_effect();
    return preset_manager(attached.component).get_preset_folder();
}

fs::path preset_test::preset_file(const std::string& name)
{
    // A preset's file is its name with ".json" appended, so "a" maps to a.json in the folder.
    return preset_folder() / (name + ".json");
}

void preset_test::write_file(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

std::string preset_test::read_golden_preset()
{
    return read_text_file(fs::path(HUEDIAL_TEST_DATA) / "effect_preset.json");
}

std::string preset_test::small_preset()
{
    const attached_effect attached = make_attached_effect();
    const auto hue = get_parameter(attached, "Hue");
    // Doubled braces are literal braces for fmt. The two {} take Hue's id and the state array, and
    // the size 9 matches the nine numbers in small_preset_state.
    return fmt::format("{{\n\t\"plugin_name\":\"Huedial\",\n\t\"plugin_version\":\"1.3.0\",\n"
                       "\t\"parameter_count\":1,\n\t\"parameters\":[\n\t{{\n\t\t\"param_name\":\"Hue\",\n"
                       "\t\t\"param_id\":{},\n\t\t\"param_type\":\"continuous\",\n\t\t\"param_value\":75.000000\n"
                       "\t}}\n\t],\n\t\"plugin_state_size\":9,\n\t\"plugin_state\":{}\n}}",
                       static_cast<std::uint32_t>(hue->get_id()), small_preset_state);
}

std::shared_ptr<iparameter_v1> preset_test::get_parameter(const attached_effect& attached, const std::string& name)
{
    auto parameter = attached.component->get_parameter_by_name(name);
    EXPECT_TRUE(parameter) << name;
    return parameter;
}

void preset_test::set_float(const attached_effect& attached, const std::string& name, float value)
{
    // Keeping the rest of the record means only the value changes, and the default and range stay
    // as they are.
    auto record = get_parameter(attached, name)->get_value();
    record.value.as_float = value;
    get_parameter(attached, name)->set_value(record, false);
}

float preset_test::get_float(const attached_effect& attached, const std::string& name)
{
    return get_parameter(attached, name)->get_value().value.as_float;
}

void preset_test::set_bool(const attached_effect& attached, const std::string& name, bool value)
{
    auto record = get_parameter(attached, name)->get_value();
    // The bool field is written as 1 or 0.
    record.value.as_bool = value ? 1 : 0;
    get_parameter(attached, name)->set_value(record, false);
}

} // namespace vx1::test
