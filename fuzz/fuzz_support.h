#pragma once
// Shared by the fuzz targets: a property that does not hold ends the run the
// way a crash does (libFuzzer keeps the input that broke it), themes and
// tables compared bit for bit, and one scratch folder for the whole process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component.h"
#include "framework/parameter.h"
#include "tests/support/temp_folder.h"
#include "theme/tintset.h"

namespace huedial_fuzz {

[[noreturn]] inline void property_failed(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::huedial_fuzz::property_failed(#condition, __FILE__, __LINE__))

// Cells compared as bytes, so that a NaN read back as the same NaN counts as equal.
template <typename Cells> bool same_cells(const Cells& a, const Cells& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

inline bool same_table(const std::shared_ptr<vx1::tintset_v1::lut_type>& a,
                       const std::shared_ptr<vx1::tintset_v1::lut_type>& b)
{
    if (!a || !b)
        return !a && !b;
    return same_cells(a->cells, b->cells);
}

struct theme_parts {
    bool version = true;
    bool background = true;
};

// Empty when the themes are the same, else what differs first.
inline std::string theme_difference(const vx1::tintset_v1& a, const vx1::tintset_v1& b, theme_parts parts = {})
{
    if (a.get_name() != b.get_name())
        return "name '" + a.get_name() + "' / '" + b.get_name() + "'";
    if (a.get_uuid() != b.get_uuid())
        return "uid " + std::to_string(a.get_uuid()) + " / " + std::to_string(b.get_uuid());
    if (parts.version && a.get_version() != b.get_version())
        return "version " + std::to_string(a.get_version()) + " / " + std::to_string(b.get_version());
    if (parts.background) {
        const std::string_view bg_a(a.get_background_raw_data() ? a.get_background_raw_data() : "",
                                    a.get_background_raw_data_length());
        const std::string_view bg_b(b.get_background_raw_data() ? b.get_background_raw_data() : "",
                                    b.get_background_raw_data_length());
        if (bg_a != bg_b)
            return "background of " + std::to_string(bg_a.size()) + " / " + std::to_string(bg_b.size()) + " bytes";
    }
    if (!same_table(a.get_post_processing_lut(), b.get_post_processing_lut()))
        return std::string("post-processing table ") + (a.get_post_processing_lut() ? "present" : "absent") + " / " +
               (b.get_post_processing_lut() ? "present" : "absent");
    const auto luts_a = a.get_luts();
    const auto luts_b = b.get_luts();
    if (luts_a.size() != luts_b.size())
        return std::to_string(luts_a.size()) + " / " + std::to_string(luts_b.size()) + " anchors";
    for (std::size_t i = 0; i < luts_a.size(); ++i) {
        if (std::memcmp(&luts_a[i].angle, &luts_b[i].angle, sizeof(float)) != 0)
            return "angle of anchor " + std::to_string(i) + ": " + std::to_string(luts_a[i].angle) + " / " +
                   std::to_string(luts_b[i].angle);
        if (!same_table(luts_a[i].lut, luts_b[i].lut))
            return "table of anchor " + std::to_string(i);
    }
    return {};
}

inline bool same_theme(const vx1::tintset_v1& a, const vx1::tintset_v1& b, theme_parts parts = {})
{
    const std::string difference = theme_difference(a, b, parts);
    if (!difference.empty())
        std::fprintf(stderr, "themes differ: %s\n", difference.c_str());
    return difference.empty();
}

// A small theme unlike any a reader makes by chance: a refused input must
// leave it exactly as it was. Made once; copies share its tables.
inline const vx1::tintset_v1& sentinel_theme()
{
    static const vx1::tintset_v1 theme = [] {
        vx1::tintset_v1 t("sentinel", 7, 0x5e5e5e5e);
        t.add_anchor_lut(std::make_shared<vx1::tintset_v1::lut_type>(vx1::lut_init::black), 42.0f);
        t.add_anchor_lut(std::make_shared<vx1::tintset_v1::lut_type>(), 200.0f);
        t.set_post_processing_lut(std::make_shared<vx1::tintset_v1::lut_type>(vx1::lut_init::white));
        t.set_background_data(std::vector<char>{'b', 'g'});
        return t;
    }();
    return theme;
}

// Made on first use, removed with everything in it when the process ends.
inline const std::filesystem::path& scratch_folder()
{
    static const huedial_test::temp_folder folder("huedial-fuzz");
    return folder.path();
}

// HOME and the app-data folders point into the scratch folder, so no run
// touches the user's themes or presets.
// Every parameter of the component holds a value inside its own range.
inline bool parameters_in_range(vx1::icomponent_v1& component)
{
    for (int i = 0; i < component.get_parameter_count(); ++i) {
        const auto parameter = component.get_parameter_by_index(i);
        if (!parameter)
            return false;
        const vx1::tParameterValue value = parameter->get_value();
        if (!vx1::is_valid_value(value, value))
            return false;
    }
    return true;
}

inline void use_scratch_app_data()
{
    const auto home = scratch_folder() / "home";
    std::filesystem::create_directories(home / "appdata");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("APPDATA", (home / "appdata").c_str(), 1);
}

inline void write_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    FUZZ_CHECK(out.good());
}

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace huedial_fuzz
