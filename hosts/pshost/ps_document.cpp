/*
 * Serves a filter's channel-port calls against the active document. A port is the address of one
 * ps_channel, found again by comparing it with every target channel and then the selection. Reads
 * and writes first check the port, the rectangle and the pixel-memory description, then ask for an
 * injected failure code. They copy whole rows when the caller's layout matches the channel's
 * packed samples, and otherwise convert each sample between 8 and 16 bits. describe builds the
 * description whose ports the filter uses, so it must run again after channels are added.
 */
#include "hosts/pshost/ps_document.h"

#include "hosts/pshost/ps_failures.h"
#include "hosts/pshost/host_call.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pshost {
namespace {

constexpr SPErr bad_request = -1;
// Set by set_active_document. With none, every port resolves to null and each procedure answers
// bad_request, except can_write, which reports false.
ps_document* active_document = nullptr;

// Bytes per sample: 8 gives 1, 16 gives 2.
std::size_t bytes_of(std::int32_t depth) { return std::size_t(depth / 8); }

ps_channel* channel_of(PIChannelPort port)
{
    if (!port || !active_document)
        return nullptr;
    for (ps_channel& c : active_document->channels())
        if (reinterpret_cast<PIChannelPort>(&c) == port)
            return &c;
    // The selection is matched last, so its port from the description resolves too.
    if (auto& s = active_document->selection(); s && reinterpret_cast<PIChannelPort>(&*s) == port)
        return &*s;
    return nullptr;
}

bool memory_usable(const PixelMemoryDesc* m)
{
    // Byte-aligned row, column and offset bits let at divide by 8 exactly. A column at least one
    // sample wide keeps neighbouring samples from overlapping. Only 8- and 16-bit memory is
    // accepted.
    return m && m->data && (m->depth == 8 || m->depth == 16) && m->rowBits % 8 == 0 && m->colBits % 8 == 0 &&
           m->bitOffset % 8 == 0 && m->colBits >= m->depth && m->rowBits >= 0;
}

std::uint8_t* at(const PixelMemoryDesc* m, std::int32_t x, std::int32_t y)
{
    // Computed in 64 bits before dividing. With rowBits 80, colBits 24 and bitOffset 8, pixel (2,
    // 1) sits at byte (80 + 48 + 8) / 8 = 17.
    return static_cast<std::uint8_t*>(m->data) +
           (std::int64_t(y) * m->rowBits + std::int64_t(x) * m->colBits + m->bitOffset) / 8;
}

void put(const PixelMemoryDesc* m, std::int32_t x, std::int32_t y, std::uint32_t v)
{
    std::uint8_t* p = at(m, x, y);
    if (m->depth == 8)
        *p = std::uint8_t(v);
    else {
        const auto s = std::uint16_t(v);
        // memcpy stores the sample without needing a 2-byte-aligned address.
        std::memcpy(p, &s, 2);
    }
}

std::uint32_t get(const PixelMemoryDesc* m, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* p = at(m, x, y);
    if (m->depth == 8)
        return *p;
    std::uint16_t s;
    std::memcpy(&s, p, 2);
    return s;
}

bool inside(const VRect& r, const ps_channel& c)
{
    // Empty or inverted rectangles are refused too, so every accepted rectangle has at least one
    // row and one column.
    return r.left >= 0 && r.top >= 0 && r.right <= c.width && r.bottom <= c.height && r.left < r.right &&
           r.top < r.bottom;
}

SPErr can_read(PIChannelPort port, Boolean* out)
{
    ps_channel* c = channel_of(port);
    if (!c || !out)
        return bad_request;
    // The injected failure is asked only after the arguments pass, so a bad port still gives
    // bad_request.
    if (SPErr err = failure_code("CanRead"))
        return err;
    *out = c->readable;
    return kSPNoError;
}

SPErr can_write(PIChannelPort port, Boolean* out)
{
    if (!out)
        return bad_request;
    // Unlike can_read, the injected failure comes before the port lookup, and an unknown port is
    // answered with false rather than an error.
    if (SPErr err = failure_code("CanWrite"))
        return err;
    ps_channel* c = channel_of(port);
    *out = c && c->writable;
    return kSPNoError;
}

SPErr read_from_level(PIChannelPort port, std::int32_t level, VRect* rect, const PixelMemoryDesc* dest)
{
    ps_channel* c = channel_of(port);
    // Only level 0 is served.
    if (!c || !rect || level != 0 || !memory_usable(dest) || !inside(*rect, *c) || !c->readable)
        return bad_request;
    if (SPErr err = failure_code("ReadPixelsFromLevel"))
        return err;
    const std::int32_t w = rect->right - rect->left;
    for (std::int32_t y = rect->top; y < rect->bottom; ++y) {
        const std::int32_t row = y - rect->top;
        // Equal depth with samples packed side by side lets the channel row be copied as is; the
        // destination's row stride still comes from rowBits through at.
        if (dest->depth == c->depth && dest->colBits == dest->depth) {
            std::memcpy(at(dest, 0, row), c->bytes.data() + (std::size_t(y) * c->width + rect->left) * bytes_of(c->depth),
                        std::size_t(w) * bytes_of(c->depth));
            continue;
        }
        for (std::int32_t x = 0; x < w; ++x)
            put(dest, x, row, convert_sample(c->sample(rect->left + x, y), c->depth, dest->depth));
    }
    return kSPNoError;
}

// Nearest-neighbour resampling of the source rectangle to the destination's size.
SPErr read_scaled(PIChannelPort port, VRect* read, const PSScaling* scaling, const PixelMemoryDesc* dest)
{
    ps_channel* c = channel_of(port);
    if (!c || !read || !scaling || !memory_usable(dest) || !inside(scaling->sourceRect, *c) || !c->readable)
        return bad_request;
    const VRect& from = scaling->sourceRect;
    const VRect& to = scaling->destinationRect;
    // Sizes are kept in 64 bits so the products below cannot overflow.
    const std::int64_t fw = from.right - from.left, fh = from.bottom - from.top;
    const std::int64_t tw = to.right - to.left, th = to.bottom - to.top;
    // The part to read must lie inside the destination rectangle, whose origin anchors the
    // mapping, so a scaled image can be fetched in strips.
    if (tw <= 0 || th <= 0 || read->left < to.left || read->top < to.top || read->right > to.right ||
        read->bottom > to.bottom || read->left >= read->right || read->top >= read->bottom)
        return bad_request;
    if (SPErr err = failure_code("ReadScaledPixels"))
        return err;
    // The source column of every destination column, worked out once.
    std::vector<std::int32_t> columns(std::size_t(read->right - read->left));
    for (std::int32_t x = read->left; x < read->right; ++x)
        columns[std::size_t(x - read->left)] =
            std::int32_t(from.left + ((std::int64_t(x - to.left) * 2 + 1) * fw) / (2 * tw));
    const bool same_layout = dest->depth == c->depth && dest->colBits == dest->depth;
    for (std::int32_t y = read->top; y < read->bottom; ++y) {
        const auto sy = std::int32_t(from.top + ((std::int64_t(y - to.top) * 2 + 1) * fh) / (2 * th));
        const std::int32_t row = y - read->top;
        // Only packed 8-bit memory is copied byte by byte; packed 16-bit memory goes through put
        // with an identity conversion.
        if (same_layout && c->depth == 8) {
            const std::uint8_t* src = c->bytes.data() + std::size_t(sy) * std::size_t(c->width);
            std::uint8_t* out = at(dest, 0, row);
            for (std::size_t x = 0; x < columns.size(); ++x)
                out[x] = src[columns[x]];
            continue;
        }
        for (std::size_t x = 0; x < columns.size(); ++x)
            put(dest, std::int32_t(x), row, convert_sample(c->sample(columns[x], sy), c->depth, dest->depth));
    }
    return kSPNoError;
}

SPErr write_to_base(PIChannelPort port, VRect* rect, const PixelMemoryDesc* source)
{
    ps_channel* c = channel_of(port);
    if (!c || !rect || !c->writable || !memory_usable(source) || !inside(*rect, *c))
        return bad_request;
    if (SPErr err = failure_code("WritePixelsToBaseLevel"))
        return err;
    // Counted once per accepted call, before any pixel moves, whatever the rectangle's size.
    active_document->count_write();
    const std::int32_t w = rect->right - rect->left;
    for (std::int32_t y = rect->top; y < rect->bottom; ++y) {
        const std::int32_t row = y - rect->top;
        if (source->depth == c->depth && source->colBits == source->depth) {
            std::memcpy(c->bytes.data() + (std::size_t(y) * c->width + rect->left) * bytes_of(c->depth),
                        at(source, 0, row), std::size_t(w) * bytes_of(c->depth));
            continue;
        }
        for (std::int32_t x = 0; x < w; ++x)
            c->set_sample(rect->left + x, y,
                          std::min(max_sample(c->depth), convert_sample(get(source, x, row), source->depth, c->depth)));
    }
    return kSPNoError;
}

} // namespace

std::uint32_t ps_channel::sample(std::int32_t x, std::int32_t y) const
{
    // Row-major index; 16-bit samples take two bytes each, in native byte order.
    const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
    if (depth == 8)
        return bytes[i];
    std::uint16_t s;
    std::memcpy(&s, bytes.data() + 2 * i, 2);
    return s;
}

void ps_channel::set_sample(std::int32_t x, std::int32_t y, std::uint32_t v)
{
    const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
    if (depth == 8)
        bytes[i] = std::uint8_t(v);
    else {
        const auto s = std::uint16_t(v);
        std::memcpy(bytes.data() + 2 * i, &s, 2);
    }
}

// The 16-bit range runs to 32768, so 8-bit 255 maps exactly onto 32768.
std::uint32_t max_sample(std::int32_t depth) { return depth == 16 ? 32768u : 255u; }

std::uint32_t convert_sample(std::uint32_t v, std::int32_t from_depth, std::int32_t to_depth)
{
    if (from_depth == to_depth)
        return v;
    const std::uint64_t from_max = max_sample(from_depth), to_max = max_sample(to_depth);
    // Scales by the ratio of the maxima, rounding to nearest. 8-bit 128 gives (128 * 32768 + 127)
    // / 255 = 16448, and 16-bit 32768 gives (32768 * 255 + 16384) / 32768 = 255.
    return std::uint32_t((std::uint64_t(v) * to_max + from_max / 2) / from_max);
}

ps_document::ps_document(std::int32_t width, std::int32_t height, std::int32_t depth)
    : width_(width), height_(height), depth_(depth), image_mode_(depth == 16 ? plugInModeRGB48 : plugInModeRGBColor)
{
    add_channel(ctRed, "Red");
    add_channel(ctGreen, "Green");
    add_channel(ctBlue, "Blue");
}

ps_channel& ps_document::add_channel(std::int32_t type, const std::string& name)
{
    ps_channel c;
    c.type = type;
    c.depth = depth_;
    c.width = width_;
    c.height = height_;
    // Every channel starts at zero, with width * height * depth / 8 bytes.
    c.bytes.assign(std::size_t(width_) * std::size_t(height_) * bytes_of(depth_), 0);
    c.name = name;
    channels_.push_back(std::move(c));
    // This reference, and the port made from the channel's address, hold only until the next
    // add_channel, because push_back may move every channel.
    return channels_.back();
}

ps_channel& ps_document::add_selection()
{
    ps_channel s;
    s.type = ctSelectionMask;
    s.depth = depth_;
    s.width = width_;
    s.height = height_;
    s.bytes.assign(std::size_t(width_) * std::size_t(height_) * bytes_of(depth_), 0);
    // The selection can be read but not written.
    s.writable = false;
    s.name = "Selection";
    // Replaces any earlier selection.
    selection_ = std::move(s);
    return *selection_;
}

ReadImageDocumentDesc* ps_document::describe()
{
    const VRect bounds{0, 0, height_, width_};
    channel_descs_.assign(channels_.size(), ReadChannelDesc{});
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        ps_channel& c = channels_[i];
        ReadChannelDesc& d = channel_descs_[i];
        // The descriptions form a chain in channel order that ends in null.
        d.next = i + 1 < channels_.size() ? &channel_descs_[i + 1] : nullptr;
        d.port = reinterpret_cast<PIChannelPort>(&c);
        // A non-writable channel gets no write port.
        d.writePort = c.writable ? reinterpret_cast<PIChannelPort>(&c) : nullptr;
        d.bounds = bounds;
        d.depth = c.depth;
        d.channelType = c.type;
        // Names point into the channels' own strings, so they stay valid only while those channels
        // do.
        d.name = c.name.c_str();
    }
    desc_ = ReadImageDocumentDesc{};
    desc_.imageMode = image_mode_;
    desc_.depth = depth_;
    desc_.bounds = bounds;
    desc_.targetCompositeChannels = channel_descs_.empty() ? nullptr : channel_descs_.data();
    if (selection_) {
        // The selection description has no write port and no next link.
        selection_desc_ = ReadChannelDesc{};
        selection_desc_.port = reinterpret_cast<PIChannelPort>(&*selection_);
        selection_desc_.bounds = bounds;
        selection_desc_.depth = selection_->depth;
        selection_desc_.channelType = ctSelectionMask;
        selection_desc_.name = selection_->name.c_str();
        desc_.selection = &selection_desc_;
    }
    return &desc_;
}

void set_active_document(ps_document* document) { active_document = document; }

const PSChannelPortsSuite3& channel_ports_suite()
{
    static const PSChannelPortsSuite3 suite{guarded<can_read>, guarded<can_write>, guarded<read_from_level>,
                                            guarded<write_to_base>, guarded<read_scaled>};
    return suite;
}

} // namespace pshost
