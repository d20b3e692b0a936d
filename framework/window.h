#pragma once
// The editor's top-level popup window: one process-wide window class per
// loaded module, and the small window record that the host adapter's editor
// loop and the open view share. The record is portable; each platform's
// window.cpp (win32/, posix/) makes the native window behind it.
//
// Handles: on Windows both handles are the popup's HWND. On Linux both point
// to the VSTGUI::LinuxNativeSurface that the record owns (an X11 top-level
// window, or an offscreen surface when there is no display), which is what a
// VSTGUI frame is opened on. A parent passed to create_window is the host's
// main window in the form the utilities take (an HWND; an X11 window id).
#include "framework/native_window.h"
#include "framework/size.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vx1 {

class window_class;

class window {
public:
    // The creator thread id of a record whose native window was never made.
    static constexpr std::uint32_t no_thread = 0xFFFFFFFFu;

    // Destroys the native window when it is still there (as destroy does).
    ~window();
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    // Called by the adapters right after the view was opened in the window.
    void show();
    // On the creator thread: dispatches every waiting message and answers
    // true. On any other thread: leaves the queue alone and answers false.
    bool pump_messages();
    // The window handle is set and the native window still exists (the
    // user's close box destroys it).
    bool is_valid() const;
    bool has_content() const;
    void clear_content();
    // When the window handle is set and still a window: clears the handle,
    // then destroys the native window. The native handle is kept.
    void destroy();

    native_window_handle get_window_handle() const { return window_handle_; }
    native_window_handle get_native_handle() const { return native_handle_; }
    // Untyped, non-owning; nothing in this system sets it.
    void* get_content() const { return content_; }
    std::uint32_t get_creator_thread_id() const { return creator_thread_id_; }

    // What the platform keeps beside the handles (the X connection, atoms and
    // surface on Linux); each platform's window.cpp defines it.
    struct platform_state;

private:
    friend class window_class;
    window();

    native_window_handle window_handle_ = nullptr;
    native_window_handle native_handle_ = nullptr;
    void* content_ = nullptr;
    std::uint32_t creator_thread_id_ = no_thread;
    std::unique_ptr<platform_state> platform_;
};

// The one process-wide window class, registered on the first
// get_window_class call.
class window_class {
public:
    // A visible, focused top-level window of the given client size, titled,
    // owned by parent (may be null) and centred on the parent's monitor, else
    // on the primary screen. A native window that cannot be made leaves the
    // record's handles null (the view then refuses to open in it).
    std::shared_ptr<window> create_window(tSize size, const std::string& title,
                                          native_window_handle parent);

    window_class(const window_class&) = delete;
    window_class& operator=(const window_class&) = delete;
    ~window_class();

private:
    friend window_class& get_window_class(const std::string& icon_name);
    explicit window_class(const std::string& icon_name);

    std::string icon_name_;
};

// The process-wide class; the first call registers it with the icon of that
// name from the module's resources, every later call ignores its argument.
window_class& get_window_class(const std::string& icon_name);

} // namespace vx1
