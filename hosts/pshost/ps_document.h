#pragma once
// The open document of the simulated Photoshop: an RGB image of 8 or 16 bits
// per channel (16-bit samples run to 32768), an optional selection of the
// document's depth, and the channel ports through which a filter reads and
// writes them.
#include "platform/ps/ps_suites.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pshost {

struct ps_channel {
    std::int32_t type = ctRed;
    std::int32_t depth = 8;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes; // rows packed, depth / 8 bytes a sample
    bool readable = true;
    bool writable = true;
    std::string name;

    std::uint32_t sample(std::int32_t x, std::int32_t y) const;
    void set_sample(std::int32_t x, std::int32_t y, std::uint32_t v);
};

class ps_document {
public:
    ps_document(std::int32_t width, std::int32_t height, std::int32_t depth);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t depth() const { return depth_; }
    std::int32_t image_mode() const { return image_mode_; }
    void set_image_mode(std::int32_t mode) { image_mode_ = mode; }

    // The target channels, red, green and blue to begin with.
    std::vector<ps_channel>& channels() { return channels_; }
    const std::vector<ps_channel>& channels() const { return channels_; }
    ps_channel& add_channel(std::int32_t type, const std::string& name);
    // A selection of the document's depth, every pixel unselected to begin with.
    ps_channel& add_selection();
    std::optional<ps_channel>& selection() { return selection_; }

    // The description handed to the filter; valid until the document changes.
    ReadImageDocumentDesc* describe();

    // Channel writes through the ports so far.
    long writes() const { return writes_; }
    void count_write() { ++writes_; }

private:
    std::int32_t width_, height_, depth_;
    std::int32_t image_mode_;
    std::vector<ps_channel> channels_;
    std::optional<ps_channel> selection_;
    ReadImageDocumentDesc desc_{};
    std::vector<ReadChannelDesc> channel_descs_;
    ReadChannelDesc selection_desc_{};
    long writes_ = 0;
};

// The largest sample of a depth: 255 or 32768.
std::uint32_t max_sample(std::int32_t depth);
// A sample carried from one depth to the other, rounded.
std::uint32_t convert_sample(std::uint32_t v, std::int32_t from_depth, std::int32_t to_depth);

// The ChannelPorts suite over the document set here (null: none).
void set_active_document(ps_document* document);
const PSChannelPortsSuite3& channel_ports_suite();

} // namespace pshost
