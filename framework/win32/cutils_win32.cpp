/*
 * Implements the utilities on Windows through one constant-initialised object that get_utils
 * answers. Its methods convert UTF-8 text to UTF-16 for the wide system calls and turn names
 * coming back into UTF-8. The application-data folder comes from APPDATA when that holds a full
 * path, else from the roaming known folder, and the vendor folder is created below it. The UI
 * scale reads the screen's logical DPI, or a test source when one is set, and maps it with
 * ui_scale_from_dpi.
 */
#include "framework/win32/cutils_win32.h"

#include "framework/win32/message_box_win32.h"
#include "framework/win32/module_win32.h"
#include "framework/win32/utf16.h"

#include <atomic>
#include <filesystem>

#include <direct.h>
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace vx1 {

namespace {

// Made before any code of the module runs, never torn down: it holds no data.
constinit cutils_win32 the_utils;

// Appended to the base folder by get_appdata_folder, which creates it.
constexpr const char* vendor_folder = "Vexmora";
// Wide characters, terminator included.
constexpr std::size_t max_path_units = 261;
// A URL whose UTF-16 form does not convert into this many units is not opened.
constexpr std::size_t max_url_units = 1024;

// While set, get_ui_scale takes its DPI facts from it instead of the system.
constinit std::atomic<screen_dpi_source> dpi_source_for_tests{nullptr};

// Read whole and as UTF-8 later, the form every consumer of this folder
// takes, so a long or non-ASCII profile path is neither cut nor mangled.
// Empty when unset or not a full path.
std::wstring absolute_appdata_variable()
{
    // With no buffer the call answers the length with the terminator, or 0 when unset. With a
    // buffer it answers the length without the terminator, so "C:\A" gives 5 and then 4. A second
    // answer not below the first means the value grew between the calls.
    const DWORD units = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (units == 0)
        return {};
    std::wstring value(units, L'\0');
    const DWORD written = ::GetEnvironmentVariableW(L"APPDATA", value.data(), units);
    if (written == 0 || written >= units)
        return {};
    value.resize(written);
    if (!std::filesystem::path(value).is_absolute())
        return {};
    return value;
}

std::wstring roaming_appdata_known_folder()
{
    wchar_t* folder = nullptr;
    std::wstring value;
    // The string is freed with CoTaskMemFree on failure too, as the call may hand one back then.
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)) && folder)
        value = folder;
    ::CoTaskMemFree(folder);
    return value;
}

screen_dpi system_screen_dpi()
{
    screen_dpi facts;
    facts.process_dpi_aware = ::IsProcessDPIAware() != FALSE;
    // A process that is not DPI aware is drawn as if at 96 DPI, so its facts stay unset and
    // get_ui_scale answers 1.
    if (!facts.process_dpi_aware)
        return facts;
    const HDC screen = ::GetDC(nullptr);
    if (!screen)
        return facts;
    facts.have_screen_dc = true;
    facts.dpi_x = ::GetDeviceCaps(screen, LOGPIXELSX);
    facts.dpi_y = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return facts;
}

std::string utf16_to_utf8(const wchar_t* text)
{
    // Length -1 converts through the terminator, so bytes counts it and pop_back removes it: L"ab"
    // gives 3 bytes, then "ab".
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    if (::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr) != bytes)
        return {};
    out.pop_back();
    return out;
}

// Closes the search on every way out of list_directory.
class find_handle {
public:
    explicit find_handle(HANDLE h) : handle_(h) {}
    ~find_handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::FindClose(handle_);
    }
    find_handle(const find_handle&) = delete;
    find_handle& operator=(const find_handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

iutils* get_utils() noexcept
{
    return &the_utils;
}

screen_dpi_source set_screen_dpi_source_for_tests(screen_dpi_source source)
{
    // Answers the previous source so a test can put it back.
    return dpi_source_for_tests.exchange(source);
}

bool cutils_win32::show_message_box(native_window_handle parent, const std::string& caption,
                                    const std::string& text, const std::string& first_label,
                                    const std::string& second_label)
{
    std::wstring wide_caption, wide_text;
    // Text that cannot be converted shows no box and answers true.
    if (!win32::utf8_to_utf16(caption, wide_caption) || !win32::utf8_to_utf16(text, wide_text))
        return true;
    const HWND owner = static_cast<HWND>(parent);
    // Only the exact label "OK" with no second label gives the one-button box.
    if (second_label.empty() && first_label == "OK") {
        win32::show_ok_box(owner, wide_caption, wide_text);
        return true;
    }
    std::wstring wide_first, wide_second;
    if (!win32::utf8_to_utf16(first_label, wide_first) || !win32::utf8_to_utf16(second_label, wide_second))
        return true;
    return win32::show_two_button_box(owner, wide_caption, wide_text, std::move(wide_first),
                                      std::move(wide_second));
}

bool cutils_win32::show_ok_message_box(native_window_handle parent, const std::string& caption,
                                       const std::string& text, const std::string& second_label)
{
    return show_message_box(parent, caption, text, "OK", second_label);
}

bool cutils_win32::load_resource_data(const std::string& name, byte_vector& out)
{
    out.clear();
    const HMODULE module = win32::plugin_module();
    const HRSRC resource = ::FindResourceA(module, name.c_str(), RT_RCDATA);
    if (!resource)
        return false;
    const HGLOBAL loaded = ::LoadResource(module, resource);
    if (!loaded)
        return true;
    const auto* bytes = static_cast<const unsigned char*>(::LockResource(loaded));
    const DWORD size = ::SizeofResource(module, resource);
    // A resource of zero bytes leaves out empty but still answers true.
    if (bytes && size > 0)
        out.assign(bytes, bytes + size);
    ::FreeResource(loaded);
    return true;
}

void cutils_win32::open_url(const std::string& url)
{
    if (url.empty())
        return;
    wchar_t wide_url[max_url_units];
    if (!win32::utf8_to_utf16(url, wide_url, max_url_units))
        return;
    ::ShellExecuteW(nullptr, L"open", wide_url, nullptr, nullptr, SW_SHOWNORMAL);
}

bool cutils_win32::is_main_thread()
{
    // A function-local static, initialised once even under concurrent first calls, holds that
    // thread's id.
    static const DWORD main_thread = ::GetCurrentThreadId();
    return ::GetCurrentThreadId() == main_thread;
}

bool cutils_win32::make_directory(const std::string& path)
{
    if (path.empty())
        return false;
    wchar_t wide_path[max_path_units];
    if (!win32::utf8_to_utf16(path, wide_path, max_path_units))
        return false;
    return ::_wmkdir(wide_path) == 0;
}

const std::string& cutils_win32::get_path_separator()
{
    static const std::string separator = "\\";
    return separator;
}

void cutils_win32::get_screen_size(native_window_handle window, std::int32_t& width,
                                   std::int32_t& height)
{
    if (window) {
        const HMONITOR monitor = ::MonitorFromWindow(static_cast<HWND>(window), MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // This is the full monitor rectangle, taskbar included. When the lookup fails, the primary
        // screen's size below is used.
        if (monitor && ::GetMonitorInfoA(monitor, &info)) {
            width = info.rcMonitor.right - info.rcMonitor.left;
            height = info.rcMonitor.bottom - info.rcMonitor.top;
            return;
        }
    }
    width = ::GetSystemMetrics(SM_CXSCREEN);
    height = ::GetSystemMetrics(SM_CYSCREEN);
}

std::string cutils_win32::get_appdata_folder()
{
    // Without it, the system's own roaming folder: a relative folder would
    // put themes and presets wherever the host happens to run, and read as
    // themes whatever lies there.
    std::wstring value = absolute_appdata_variable();
    if (value.empty())
        value = roaming_appdata_known_folder();
    const std::string base = value.empty() ? std::string() : utf16_to_utf8(value.c_str());
    if (base.empty())
        return {};
    std::string folder = base + get_path_separator() + vendor_folder;
    // Its answer is not checked, because false also comes for a folder that exists already.
    make_directory(folder);
    return folder;
}

bool cutils_win32::list_directory(const std::string& folder, std::vector<std::string>* folders,
                                  std::vector<std::string>* files, bool full_paths)
{
    if (folder.empty() || (!folders && !files))
        return false;
    // Cleared first, so a failed search leaves them empty.
    if (folders)
        folders->clear();
    if (files)
        files->clear();
    // Wide calls keep names outside the ANSI code page intact; they cross
    // this interface as UTF-8 like every other text.
    std::wstring pattern;
    if (!win32::utf8_to_utf16(folder + get_path_separator() + "*.*", pattern))
        return false;
    WIN32_FIND_DATAW entry{};
    const find_handle search(::FindFirstFileW(pattern.c_str(), &entry));
    if (search.get() == INVALID_HANDLE_VALUE)
        return false;
    do {
        std::vector<std::string>* target = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? folders : files;
        // In a do-while, continue goes to the condition, so the search still advances.
        if (!target)
            continue;
        const std::string name = utf16_to_utf8(entry.cFileName);
        target->push_back(full_paths ? folder + get_path_separator() + name : name);
    } while (::FindNextFileW(search.get(), &entry));
    // The loop ends when FindNextFileW fails. Only ERROR_NO_MORE_FILES means every entry was read;
    // any other error answers false with the entries gathered so far.
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

double cutils_win32::get_ui_scale()
{
    const screen_dpi_source source = dpi_source_for_tests.load();
    const screen_dpi facts = source ? source() : system_screen_dpi();
    // Example: 144 DPI on both axes gives 1.5, and 120 gives 1.25.
    if (!facts.process_dpi_aware || !facts.have_screen_dc)
        return 1.0;
    return ui_scale_from_dpi(facts.dpi_x, facts.dpi_y);
}

} // namespace vx1
