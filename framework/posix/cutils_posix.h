#pragma once
// The Linux implementation of the utilities: zenity message boxes, resources
// embedded at build time, xdg-open, POSIX directories and X11 (XRandR) screens.
#include "framework/utils.h"

#include <string>

namespace vx1 {

class cutils_posix final : public iutils {
public:
    constexpr cutils_posix() = default;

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

// Without an X display the screen is taken to be this size; the environment
// variable HUEDIAL_HEADLESS_SCREEN_SIZE ("<width>x<height>") overrides it.
inline constexpr std::int32_t headless_screen_width = 1920;
inline constexpr std::int32_t headless_screen_height = 1080;

// Test hook, not used by production code: open_url starts this program instead
// of xdg-open, with the URL as its one argument. Empty restores xdg-open;
// returns the previous program.
std::string set_url_opener_for_tests(std::string program);

} // namespace vx1
