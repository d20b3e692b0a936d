#pragma once
// The host object of the Photoshop build: facts about Photoshop, its monitor
// colour conversion for the editor, the dirty counter that schedules renders,
// the cancel request of the editor, and the images of a filter run with the
// pixel operations that fill, render and write them.
#include "framework/host.h"
#include "framework/image.h"
#include "ps_plugins/ps_globals.h"

#include <array>
#include <memory>
#include <vector>

namespace vx1 {

// Sample memory of the reads and writes of the channels. Its bytes are not
// cleared; every user writes all it reads.
class sample_scratch {
public:
    std::uint8_t* get(std::size_t bytes)
    {
        if (bytes > size_) {
            data_.reset();
            size_ = 0;
            data_.reset(new std::uint8_t[bytes]);
            size_ = bytes;
        }
        return data_.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

// The scratch buffers of a read or a write, by number: a read takes one for
// each channel from 1 on and number 0 for the preview's double-size read, a
// write one for each lane it converts, from 1 on. A read's samples are spent
// before it returns, so the write after it works in the same pages again
// instead of fresh ones; the write gives them all back.
class sample_pool {
public:
    std::uint8_t* get(std::size_t index, std::size_t bytes)
    {
        if (buffers_.size() <= index)
            buffers_.resize(index + 1);
        return buffers_[index].get(bytes);
    }

private:
    std::vector<sample_scratch> buffers_;
};

inline constexpr std::size_t colour_grid_steps = 18;
inline constexpr std::size_t colour_grid_cells = colour_grid_steps * colour_grid_steps * colour_grid_steps;

class ps_host_interface : public chost_v1 {
public:
    explicit ps_host_interface(std::weak_ptr<icomponent_v1> component);
    ~ps_host_interface() override;

    // Answers only "ps_host_interface", not "chost_v1".
    bool query_interface(const std::string& name, void** out) override;
    host_kind get_host_kind() override;
    std::string get_vendor_name() override;
    std::string get_host_name() override;
    tVersion get_host_version() override;
    int get_language() override;
    bool get_parent_window(native_window_handle& out) override;
    bool has_color_management() override;
    bool convert_color(tColorARGB& colour) override;
    bool convert_image(image& img) override;
    bool request_refresh() override;
    void handle_event(host_event_v1 event) override;

    // Reads the target channels and the selection into the source image and
    // the selection mask; preview reads at most 1400 pixels on the longer side
    // into a destination image of its own, while the full-size pass renders
    // into the source itself. False, with the images given up, when the
    // channels could not all be read (with a result code) or there are none.
    virtual bool read_source_image(filter_globals& g, bool preview);
    virtual bool write_result_image(filter_globals& g);
    // Renders only when the dirty counter is above 0, and clears it.
    virtual void render_image(filter_globals& g, bool preview);
    // The cancel flag, cleared by the reading.
    virtual bool take_cancel_request();
    // Gives up the images and the sample buffers of the last read: a
    // document's float images (16 bytes a pixel) are not kept between runs.
    void release_images() noexcept;

    std::int32_t dirty_counter() const noexcept { return dirty_counter_; }
    const std::shared_ptr<image>& source() const noexcept { return source_; }
    const std::shared_ptr<image>& destination() const noexcept { return destination_; }
    // The selection value of a pixel of the source, as the blend takes it.
    float mask_value(std::uint64_t x, std::uint64_t y) const noexcept;

private:
    bool renew_source(std::int32_t w, std::int32_t h);

    std::shared_ptr<image> source_;
    // The preview's own image; the source itself in the full-size pass.
    std::shared_ptr<image> destination_;
    // The mask: one selection byte a pixel (the value is byte / 255 in every
    // lane); empty when every pixel is selected.
    std::vector<std::uint8_t> selection_;
    // The source was rendered in place and holds the result.
    bool source_holds_result_ = false;
    sample_pool samples_;
    std::array<tColorARGB, colour_grid_cells> colour_grid_{};
    std::int32_t dirty_counter_ = 0;
    bool cancel_requested_ = false;
};

// A new image that owns zeroed pixels (none for an unknown format or when
// memory is short: data null).
std::shared_ptr<image> make_image(std::uint64_t width, std::uint64_t height, image_format format);

// The number of target composite channels, or of alpha channels when there are
// none; and the number of target transparency channels.
std::uint16_t count_target_channels(const ReadImageDocumentDesc& document) noexcept;
std::uint16_t count_transparency_channels(const ReadImageDocumentDesc& document) noexcept;

// The ColorSpace code of an image mode; -1 for modes without one.
ColorSpace_T color_space_of_mode(std::int32_t image_mode) noexcept;

} // namespace vx1
