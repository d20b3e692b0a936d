#pragma once
// The Windows implementation of the utilities: relabelled message boxes, the
// plug-in module's RT_RCDATA resources, the shell, wide-character directories,
// monitors and the screen's DPI.
#include "framework/utils.h"

#include <string>

namespace vx1 {

class cutils_win32 final : public iutils {
public:
    constexpr cutils_win32() = default;

    bool show_message_box(native_window_handle parent, const std::string& caption,
                          const std::string& text, const std::string& first_label,
                          const std::string& second_label) override;
    bool show_ok_message_box(native_window_handle parent, const std::string& caption,
                             const std::string& text, const std::string& second_label) override;
    bool load_resource_data(const std::string& name, byte_vector& out) override;
    void open_url(const std::string& url) override;
    bool is_main_thread() override;
    bool make_directory(const std::string& path) override;
    const std::string& get_path_separator() override;
    void get_screen_size(native_window_handle window, std::int32_t& width,
                         std::int32_t& height) override;
    std::string get_appdata_folder() override;
    bool list_directory(const std::string& folder, std::vector<std::string>* folders,
                        std::vector<std::string>* files, bool full_paths) override;
    double get_ui_scale() override;
};

// What get_ui_scale reads from the system.
struct screen_dpi {
    bool process_dpi_aware = false;
    bool have_screen_dc = false;
    int dpi_x = 96;
    int dpi_y = 96;
};

// Test hook, not used by production code: while set, get_ui_scale takes the
// DPI facts from this function instead of the system. Null restores the
// system; returns the previous function.
using screen_dpi_source = screen_dpi (*)();
screen_dpi_source set_screen_dpi_source_for_tests(screen_dpi_source source);

} // namespace vx1
