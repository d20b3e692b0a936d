#pragma once
// The one process-wide utilities object through which the framework reaches
// the operating system: message boxes, the module's embedded resources, URLs,
// directories, the vendor's application-data folder, the screen and UI scale.
// Every text crossing this interface is UTF-8.
#include "framework/byte_vector.h"
#include "framework/native_window.h"

#include <cstdint>
#include <string>
#include <vector>

#if defined(__GNUC__) && !defined(_WIN32)
// Each plug-in module keeps its own utilities and its own resources, even when
// another module of the same code base is loaded into the process.
#define HUEDIAL_MODULE_LOCAL __attribute__((visibility("hidden")))
#else
#define HUEDIAL_MODULE_LOCAL
#endif

namespace vx1 {

// Never deleted through this interface, hence no virtual destructor.
class iutils {
public:
    // A warning box owned by parent. With second_label empty and first_label
    // exactly "OK" it has one OK button and answers true; otherwise it has two
    // buttons with the given labels and answers whether the first was pressed.
    virtual bool show_message_box(native_window_handle parent, const std::string& caption,
                                  const std::string& text, const std::string& first_label,
                                  const std::string& second_label) = 0;
    // show_message_box(parent, caption, text, "OK", second_label).
    virtual bool show_ok_message_box(native_window_handle parent, const std::string& caption,
                                     const std::string& text, const std::string& second_label) = 0;
    // Empties out; false when the module has no resource of that name (names
    // compare without regard to case), else true with the resource's bytes.
    virtual bool load_resource_data(const std::string& name, byte_vector& out) = 0;
    // Hands a URL or document path to the desktop; reports nothing.
    virtual void open_url(const std::string& url) = 0;
    // True on the thread that called this first, false on every other thread.
    virtual bool is_main_thread() = 0;
    // One level only: false when it exists, its parent is missing, the path is
    // empty or too long.
    virtual bool make_directory(const std::string& path) = 0;
    virtual const std::string& get_path_separator() = 0;
    // Full size of the monitor holding window (the primary one for null).
    virtual void get_screen_size(native_window_handle window, std::int32_t& width,
                                 std::int32_t& height) = 0;
    // The vendor's folder in the user's application-data folder, made on the
    // way; no separator at the end; empty when there is no such folder.
    virtual std::string get_appdata_folder() = 0;
    // One directory, not recursive, "." and ".." included among the folders.
    // Either vector may be null (not both); full_paths prefixes folder and separator.
    virtual bool list_directory(const std::string& folder, std::vector<std::string>* folders,
                                std::vector<std::string>* files, bool full_paths) = 0;
    // 1, 1.25, 1.5, 2 or a multiple of 0.25 above 2.
    virtual double get_ui_scale() = 0;

protected:
    constexpr iutils() = default;
    ~iutils() = default;
};

// Ready before any code of the module runs (constant-initialised); never null.
HUEDIAL_MODULE_LOCAL iutils* get_utils() noexcept;

// The plug-in module's instance handle, recorded by the host adapter before a
// resource or the editor is first used; null until then.
using module_handle = void*;
HUEDIAL_MODULE_LOCAL void set_module_handle(module_handle handle) noexcept;
HUEDIAL_MODULE_LOCAL module_handle get_module_handle() noexcept;

// Maps the display's horizontal and vertical logical DPI to the UI scale.
double ui_scale_from_dpi(double dpi_x, double dpi_y) noexcept;

} // namespace vx1
