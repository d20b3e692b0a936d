#pragma once
// The editor on one picture, as a host adapter runs it: an effect attached to
// a host, the editor view open in its popup window, and the picture rendered
// through the effect into the preview whenever a parameter or the theme
// changed.
#include <memory>
#include <string>

#include "framework/host.h"
#include "framework/image.h"
#include "framework/row_workers.h"
#include "framework/window.h"

namespace vx1 {

class huedial_ui;

class editor_session {
public:
    // The picture is reduced to at most 1400 pixels on its longer side, as
    // the adapters do for their previews.
    static constexpr std::uint64_t preview_limit = 1400;

    editor_session();
    ~editor_session();
    editor_session(const editor_session&) = delete;
    editor_session& operator=(const editor_session&) = delete;

    // False, with the reason, when the picture cannot be read.
    bool load_picture(const std::string& png_path, std::string& error);
    // Opens the editor in a new window (an offscreen one without a display).
    bool open(std::string& error);
    // One pass of the adapter's editor loop: renders the preview when
    // something changed, then the editor's idle. False once the editor closed.
    bool step();
    void close();

    // Renders the picture through the effect and hands the result to the editor.
    void render_preview();
    // The whole editor as drawn now.
    bool write_screenshot(const std::string& png_path, std::string& error);

    std::shared_ptr<icomponent_v1> component() const { return component_; }
    std::shared_ptr<huedial_ui> view() const { return view_; }
    const std::shared_ptr<image>& source() const { return source_; }
    // Null until open.
    const std::shared_ptr<window>& editor_window() const { return window_; }

private:
    class session_host;

    std::shared_ptr<icomponent_v1> component_;
    std::shared_ptr<session_host> host_;
    std::shared_ptr<huedial_ui> view_;
    std::shared_ptr<window> window_;
    std::shared_ptr<image> source_;
    std::shared_ptr<image> result_;
    // The preview is rendered in bands on these, as a host renders on its threads.
    row_workers workers_;
};

} // namespace vx1
