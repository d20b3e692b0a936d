/*
 * Implements the iutils services for Linux through one constant-initialised cutils_posix that
 * get_utils hands out. Paths and URLs are measured in UTF-16 units and refused past the limits the
 * Windows build uses; dialog texts are cut at a NUL and made valid UTF-8 first. open_url takes its
 * program from a mutex-guarded slot that the test hook can swap. Screen size falls back from the X
 * monitor to an overridable headless default, and the settings folder comes from APPDATA,
 * XDG_CONFIG_HOME or the home folder.
 */
#include "framework/posix/cutils_posix.h"

#include "framework/debug_output.h"
#include "framework/posix/embedded_resources.h"
#include "framework/posix/message_box.h"
#include "framework/posix/process_launch.h"
#include "framework/posix/x11_display.h"
#include "framework/string_utils.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx1 {

namespace {

// Made before any code of the module runs, never torn down: it holds no data.
constinit cutils_posix the_utils;

constexpr const char* vendor_folder = "Vexmora";
// The widest paths and URLs the Windows build accepts, terminator included,
// counted in UTF-16 units; both builds refuse the same texts.
constexpr std::size_t max_path_units = 261;
constexpr std::size_t max_url_units = 1024;

// Texts reach the dialog as the Windows build shows them: up to the first NUL,
// with invalid UTF-8 replaced.
std::string displayable(const std::string& text)
{
    return wide_to_utf8(utf8_to_wide(text.substr(0, text.find('\0'))));
}

// UTF-16 units of text, terminator included; 0 when it holds a NUL.
std::size_t utf16_units_with_terminator(const std::string& text)
{
    // A NUL would end the text early once passed as a C string, so such texts are refused; "abc"
    // gives 4.
    if (text.find('\0') != std::string::npos)
        return 0;
    return utf8_to_wide(text).size() + 1;
}

struct url_opener_slot {
    std::mutex mutex;
    std::string program;
};

url_opener_slot& the_url_opener()
{
    // Constructed on first use, so the mutex exists before any caller locks it.
    static url_opener_slot slot;
    return slot;
}

std::string non_empty_env(const char* name)
{
    // An unset and an empty variable both give an empty string, and callers treat the two alike.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string home_folder()
{
    // A relative HOME would put the folder wherever the host happens to run.
    std::string home = non_empty_env("HOME");
    if (!home.empty() && home.front() == '/')
        return home;
    // Falls back to the password database entry of the real user; an empty result means no home
    // folder was found.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

void drop_trailing_slashes(std::string& path)
{
    // A lone "/" is kept so the root stays a path; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

bool parse_size(const std::string& text, std::int32_t& width, std::int32_t& height)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::int32_t w = 0, h = 0;
    // from_chars accepts no sign or spaces: "1280x720" gives 1280 and 720, while "+5x5", "12x" and
    // out-of-range numbers fail.
    auto [after_w, ew] = std::from_chars(begin, end, w);
    if (ew != std::errc() || after_w == end || (*after_w != 'x' && *after_w != 'X'))
        return false;
    auto [after_h, eh] = std::from_chars(after_w + 1, end, h);
    if (eh != std::errc() || after_h != end || w <= 0 || h <= 0)
        return false;
    // Outputs are written only on success, so the caller's values survive bad text.
    width = w;
    height = h;
    return true;
}

bool is_directory_entry(const std::string& folder, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return false;
    // Links count as what they point to, as directory links do on Windows.
    struct stat info {};
    const std::string path = folder + "/" + entry.d_name;
    // stat follows links, so a broken link fails here and is listed as a file.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

iutils* get_utils() noexcept
{
    return &the_utils;
}

std::string set_url_opener_for_tests(std::string program)
{
    url_opener_slot& slot = the_url_opener();
    std::lock_guard lock(slot.mutex);
    return std::exchange(slot.program, std::move(program));
}

bool cutils_posix::show_message_box(native_window_handle parent, const std::string& caption,
                                    const std::string& text, const std::string& first_label,
                                    const std::string& second_label)
{
    posix::message_box_request request;
    request.parent = parent;
    request.caption = displayable(caption);
    request.text = displayable(text);
    // A lone OK is shown as one button and reported as true whatever the user does.
    if (second_label.empty() && first_label == "OK") {
        request.buttons = {"OK"};
        posix::show_message_box(request);
        return true;
    }
    request.buttons = {displayable(first_label), displayable(second_label)};
    // A question nobody saw is not a yes.
    return posix::show_message_box(request) == std::size_t{0};
}

bool cutils_posix::show_ok_message_box(native_window_handle parent, const std::string& caption,
                                       const std::string& text, const std::string& second_label)
{
    return show_message_box(parent, caption, text, "OK", second_label);
}

bool cutils_posix::load_resource_data(const std::string& name, byte_vector& out)
{
    // Cleared first so a missing resource leaves out empty.
    out.clear();
    const posix::embedded_resource* resource = posix::find_embedded_resource(name);
    if (!resource)
        return false;
    out.assign(resource->begin, resource->end);
    return true;
}

void cutils_posix::open_url(const std::string& url)
{
    if (url.empty())
        return;
    const std::size_t units = utf16_units_with_terminator(url);
    if (units == 0 || units > max_url_units)
        return;
    // xdg-open knows no end of its options: a leading dash would be read as one.
    if (url.front() == '-') {
        debug_output("open_url: refused a URL that starts with '-'");
        return;
    }
    std::string program;
    {
        url_opener_slot& slot = the_url_opener();
        std::lock_guard lock(slot.mutex);
        // Copied under the lock so a concurrent swap by the test hook cannot change the string
        // while it is used.
        program = slot.program.empty() ? "xdg-open" : slot.program;
    }
    if (!posix::start_detached({program, url}))
        debug_output("open_url: cannot start " + program);
}

bool cutils_posix::is_main_thread()
{
    // Set by the first call, so whichever thread calls this first is treated as the main thread
    // from then on.
    static const std::thread::id main_thread = std::this_thread::get_id();
    return std::this_thread::get_id() == main_thread;
}

bool cutils_posix::make_directory(const std::string& path)
{
    if (path.empty())
        return false;
    const std::size_t units = utf16_units_with_terminator(path);
    if (units == 0 || units > max_path_units)
        return false;
    // mkdir fails on an existing path, so false does not mean the folder is absent; the umask
    // reduces the mode.
    return ::mkdir(path.c_str(), 0777) == 0;
}

const std::string& cutils_posix::get_path_separator()
{
    static const std::string separator = "/";
    return separator;
}

void cutils_posix::get_screen_size(native_window_handle window, std::int32_t& width,
                                   std::int32_t& height)
{
    if (const auto size = posix::x_monitor_size(window)) {
        width = size->width;
        height = size->height;
        return;
    }
    width = headless_screen_width;
    height = headless_screen_height;
    const std::string override_size = non_empty_env("HUEDIAL_HEADLESS_SCREEN_SIZE");
    // On a parse failure width and height keep the headless defaults.
    if (!override_size.empty() && !parse_size(override_size, width, height))
        debug_output("HUEDIAL_HEADLESS_SCREEN_SIZE is not <width>x<height>: " + override_size);
}

std::string cutils_posix::get_appdata_folder()
{
    // A relative APPDATA counts as unset, as a relative XDG_CONFIG_HOME does.
    std::string base = non_empty_env("APPDATA");
    // An absolute APPDATA is used as given, without dropping trailing slashes or creating it.
    if (base.empty() || base.front() != '/') {
        // The XDG rules: an unset, empty or relative XDG_CONFIG_HOME means ~/.config.
        base = non_empty_env("XDG_CONFIG_HOME");
        if (base.empty() || base.front() != '/') {
            const std::string home = home_folder();
            if (home.empty())
                return {};
            base = home + "/.config";
        }
        // XDG_CONFIG_HOME "/x/cfg/" gives the base "/x/cfg"; a failing mkdir, for example because
        // it exists, is ignored.
        drop_trailing_slashes(base);
        ::mkdir(base.c_str(), 0700);
    }
    std::string folder = base + get_path_separator() + vendor_folder;
    // The path is returned even when the folder cannot be made.
    make_directory(folder);
    return folder;
}

bool cutils_posix::list_directory(const std::string& folder, std::vector<std::string>* folders,
                                  std::vector<std::string>* files, bool full_paths)
{
    if (folder.empty() || (!folders && !files))
        return false;
    if (folders)
        folders->clear();
    if (files)
        files->clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool complete = true;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first is how the two
        // are told apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        std::vector<std::string>* target = is_directory_entry(folder, *entry) ? folders : files;
        // Entries of a kind the caller gave no list for are skipped; "." and ".." are not filtered
        // out.
        if (!target)
            continue;
        target->push_back(full_paths ? folder + get_path_separator() + entry->d_name
                                     : std::string(entry->d_name));
    }
    ::closedir(dir);
    // After a read error the result is false, but the entries gathered so far stay in the lists.
    return complete;
}

double cutils_posix::get_ui_scale()
{
    // The desktop's figure, as toolkits take it; none set means 96 dpi.
    const std::optional<double> dpi = posix::x_desktop_dpi();
    // ui_scale_from_dpi gets the same figure for both axes.
    return dpi ? ui_scale_from_dpi(*dpi, *dpi) : 1.0;
}

} // namespace vx1
