/*
 * Runs the effect's editor against a picture outside a plug-in host. The constructor makes the
 * component and attaches a session_host. load_picture reduces a PNG to the preview source and
 * allocates the result. open shows the editor window and draws the first preview. Callers then
 * repeat step until it returns false: each step renders again when the editor asked for a new
 * preview, then lets the editor idle. write_screenshot renders the open editor's frame to PNG.
 * Without load_picture first, render_preview does nothing.
 */
#include "hosts/editor/editor_session.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#include <cstring>

#include "aex_plugins/image_downscale.h"
#include "editor/huedial_ui.h"
#include "framework/color_argb.h"
#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "hosts/render/png_file.h"
#include "platform/vstgui/cairo/cairo_bitmap.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "theme/effect/create_component.h"
#include "theme/effect/huedial.h"

namespace vx1 {

// Remembers that the editor asked for a new preview.
class editor_session::session_host : public chost_v1 {
public:
    using chost_v1::chost_v1;
    bool request_refresh() override
    {
        // The flag is set before the base class handles the request, so a step running at the same
        // time sees it on its next check at the latest.
        refresh_.store(true);
        return chost_v1::request_refresh();
    }
    // exchange reads and clears the flag in one step: several requests made between two steps turn
    // into one render, and a request made after this call waits for the next one.
    bool take_refresh() { return refresh_.exchange(false); }

private:
    std::atomic<bool> refresh_{false};
};

editor_session::editor_session()
{
    component_.reset(create_ccomponent());
    // With no component, host_ stays null and open reports the lack of memory.
    if (!component_)
        return;
    host_ = std::make_shared<session_host>(component_);
    component_->attach_host(host_);
}

editor_session::~editor_session()
{
    // The view closes while the host is still attached; the component is detached only after that.
    close();
    if (component_)
        component_->detach_host();
}

bool editor_session::load_picture(const std::string& png_path, std::string& error)
{
    aehost::rgba_image picture;
    if (!aehost::read_png(png_path, picture, error))
        return false;
    image whole;
    whole.width = picture.width;
    whole.height = picture.height;
    // Scaling example: 65535 maps to 32768, 1 maps to 1 and 0 stays 0, because 32767 is added
    // before the integer division.
    if (picture.depth == 16) {
        // The hosts' 16-bit pixels run to 32768, as the reduction expects.
        for (std::uint16_t& word : picture.rgba16)
            word = static_cast<std::uint16_t>((std::uint32_t(word) * 32768u + 32767u) / 65535u);
        whole.format = image_format::rgba16;
        // Each pixel has 4 channels; that is 8 bytes at 16 bits per channel and 4 bytes at 8 bits.
        whole.row_bytes = std::uint64_t(picture.width) * 8;
        whole.data = reinterpret_cast<std::uint8_t*>(picture.rgba16.data());
    } else {
        whole.format = image_format::rgba8;
        whole.row_bytes = std::uint64_t(picture.width) * 4;
        whole.data = picture.rgba8.data();
    }
    source_ = std::make_shared<image>();
    downscale_from(*source_, whole, preview_limit);
    whole.data = nullptr; // the picture's vectors own the pixels
    if (!source_->data) {
        error = "the picture is too large to show";
        source_.reset();
        return false;
    }
    // The result has the same size as the reduced source, one float ARGB pixel per source pixel.
    result_ = std::make_shared<image>(source_->width, source_->height, image_format::argb_float);
    if (!result_->data) {
        error = "not enough memory for the preview";
        return false;
    }
    return true;
}

bool editor_session::open(std::string& error)
{
    if (!component_) {
        // create_ccomponent gives null only for want of memory.
        error = "not enough memory for the effect";
        return false;
    }
    // A view that is not a huedial_ui becomes null and is reported as no editor.
    view_ = std::dynamic_pointer_cast<huedial_ui>(component_->create_view());
    if (!view_) {
        error = "the effect made no editor";
        return false;
    }
    window_ = get_window_class("vx_icon").create_window(view_->get_preferred_size(), "Vexmora - Huedial", nullptr);
    if (!view_->open(window_)) {
        error = "the editor window could not be opened";
        return false;
    }
    window_->show();
    // Draws the first preview as soon as the window shows; without a loaded picture this returns
    // at once.
    render_preview();
    return true;
}

void editor_session::render_preview()
{
    if (!source_ || !result_)
        return;
    // render_begin, render_result and render_end go to the host in this order. The result event
    // carries both images.
    host_->handle_event(host_event_v1(host_event_type::render_begin, invalid_id));
    // Bands of rows on the session's threads, as the hosts render.
    const std::uint64_t width = source_->width;
    const auto* in = reinterpret_cast<const tColorARGB*>(source_->data);
    auto* out = reinterpret_cast<tColorARGB*>(result_->data);
    // Naming huedial::process_pixel directly skips the virtual call, so the per-pixel lookup can
    // be inlined; any other component goes through the virtual call.
    if (auto* effect = dynamic_cast<huedial*>(component_.get())) {
        // The effect of this program: its lookup called directly and inlined.
        workers_.run(source_->height, [=](std::uint64_t first_row, std::uint64_t end_row) {
            // workers_.run hands each worker a range of rows from first_row up to end_row. Rows
            // are packed with no padding, so pixel (x, y) is at y * width + x.
            for (std::uint64_t y = first_row; y < end_row; ++y)
                for (std::uint64_t x = 0; x < width; ++x)
                    effect->huedial::process_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                                   in[y * width + x], out[y * width + x]);
        });
    } else {
        icomponent_v1* component = component_.get();
        workers_.run(source_->height, [=](std::uint64_t first_row, std::uint64_t end_row) {
            for (std::uint64_t y = first_row; y < end_row; ++y)
                for (std::uint64_t x = 0; x < width; ++x)
                    component->process_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                             in[y * width + x], out[y * width + x]);
        });
    }
    host_->handle_event(host_event_v1(host_event_type::render_result, invalid_id, source_, result_));
    host_->handle_event(host_event_v1(host_event_type::render_end, invalid_id));
}

bool editor_session::step()
{
    // Returns false once the window has closed, which ends the caller's loop.
    if (!view_ || !view_->is_open())
        return false;
    // A parameter written or a theme chosen in the editor: a new preview.
    if (host_->take_refresh() || host_->is_dirty())
        render_preview();
    view_->idle();
    // The window may close while idle runs, so is_open is checked again here.
    return view_->is_open();
}

void editor_session::close()
{
    if (view_)
        view_->close();
    // Resetting the view makes a second close, such as the one in the destructor, do nothing.
    view_.reset();
    window_.reset();
}

bool editor_session::write_screenshot(const std::string& png_path, std::string& error)
{
    // A screenshot needs an open view with a frame; the editor must still be open when this is
    // called.
    if (!view_ || !view_->get_frame()) {
        error = "the editor is not open";
        return false;
    }
    const VSTGUI::Testing::FrameImage shot = VSTGUI::Testing::renderFrame(view_->get_frame());
    std::vector<std::uint8_t> png;
    // The frame is 32-bit ARGB, so each row is width * 4 bytes.
    if (!VSTGUI::encodePNG(reinterpret_cast<const std::uint8_t*>(shot.argb.data()), shot.width, shot.height,
                           shot.width * 4, png)) {
        error = "cannot encode the screenshot";
        return false;
    }
    // Through the tools' file layer: whole or not at all, through symlinks,
    // into FIFOs and devices as they are.
    return write_whole_file(path_from_utf8(png_path), png.data(), png.size(), error);
}

} // namespace vx1
