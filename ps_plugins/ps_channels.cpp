// Pixels between Photoshop's channels and the effect: the channels and the
// selection are read into a float image, every pixel goes through the effect
// and is blended with the source by the selection, and the result goes back
// to the channels.
#include "framework/component.h"
#include "framework/view.h"
#include "ps_plugins/ps_host_interface.h"
#include "ps_plugins/ps_host_memory.h"
#include "ps_plugins/ps_pixels.h"
#include "theme/effect/huedial.h"
#include "theme/pixel_simd.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace vx1 {
namespace {

// Lanes of tColorARGB.
constexpr int lane_a = 0, lane_r = 1, lane_g = 2, lane_b = 3;

int lane_of(std::int32_t channel_type) noexcept
{
    switch (channel_type) {
    case ctRed:
    case ctMagenta: return lane_r;
    case ctGreen:
    case ctYellow: return lane_g;
    case ctBlue:
    case ctBlack: return lane_b;
    case ctCyan: return lane_a;
    default: return -1;
    }
}

std::size_t sample_bytes(std::int32_t depth) noexcept { return std::size_t(depth > 0 ? (depth + 7) / 8 : 1); }

PixelMemoryDesc memory_of(void* data, std::int32_t width, std::int32_t depth) noexcept
{
    return {data, width * depth, depth, 0, depth};
}

float* lane_base(image& img, int lane) noexcept { return reinterpret_cast<float*>(img.data) + lane; }

// Samples of one channel, to be put into the source image's lane.
struct channel_samples {
    int lane;
    std::int32_t depth;
    const std::uint8_t* bytes;
};

const std::array<float, 256>& unit_table8()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[std::size_t(v)] = unit_from_sample8(std::uint8_t(v));
        return t;
    }();
    return table;
}

// One lane of every source pixel from a channel's samples; other depths leave
// the lane as it is.
void put_lane(image& source, const channel_samples& c)
{
    const std::size_t n = std::size_t(source.width * source.height);
    float* out = lane_base(source, c.lane);
    if (c.depth == 8) {
        const auto& table = unit_table8();
        for (std::size_t i = 0; i < n; ++i)
            out[4 * i] = table[c.bytes[i]];
    } else if (c.depth == 16) {
        const auto* v = reinterpret_cast<const std::uint16_t*>(c.bytes);
        for (std::size_t i = 0; i < n; ++i)
            out[4 * i] = unit_from_sample16(v[i]);
    }
}

// The selection value of pixel i: 1 without a selection.
struct selection_values {
    const std::uint8_t* bytes; // null: every pixel selected
    float operator[](std::size_t i) const { return bytes ? unit_table8()[bytes[i]] : 1.0f; }
};

// Puts the selection into the source's A lane, then each channel's samples
// into its lane, in the order read (a later channel of the same lane wins).
// Every lane of every pixel is written: a lane that no channel fills is 0.
void fill_source(image& source, selection_values selection, const std::vector<channel_samples>& channels)
{
    std::array<const channel_samples*, 4> by_lane{};
    bool one_each = channels.size() == 3;
    for (const channel_samples& c : channels) {
        if (by_lane[std::size_t(c.lane)] || c.lane == lane_a || c.depth != channels.front().depth)
            one_each = false;
        by_lane[std::size_t(c.lane)] = &c;
    }
    // The usual document: one red, one green and one blue channel of the same
    // depth, the whole source written in one pass.
    const std::size_t n = std::size_t(source.width * source.height);
    auto* s = reinterpret_cast<tColorARGB*>(source.data);
    if (one_each && channels.front().depth == 8) {
        const auto& table = unit_table8();
        const std::uint8_t* r = by_lane[lane_r]->bytes;
        const std::uint8_t* g = by_lane[lane_g]->bytes;
        const std::uint8_t* b = by_lane[lane_b]->bytes;
        for (std::size_t i = 0; i < n; ++i)
            s[i] = {selection[i], table[r[i]], table[g[i]], table[b[i]]};
        return;
    }
    if (one_each && channels.front().depth == 16) {
        const auto* r = reinterpret_cast<const std::uint16_t*>(by_lane[lane_r]->bytes);
        const auto* g = reinterpret_cast<const std::uint16_t*>(by_lane[lane_g]->bytes);
        const auto* b = reinterpret_cast<const std::uint16_t*>(by_lane[lane_b]->bytes);
        for (std::size_t i = 0; i < n; ++i)
            s[i] = pixel_units16(selection[i], r[i], g[i], b[i]);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        s[i] = {selection[i], 0.0f, 0.0f, 0.0f};
    for (const channel_samples& c : channels)
        put_lane(source, c);
}

// Reads the whole selection at 8 bits, whatever its own depth, so that it
// fits one byte a pixel.
bool read_selection(filter_globals& g, const ReadChannelDesc& first, std::int32_t w, std::int32_t h,
                    const ReadChannelDesc& sel, std::uint8_t* bytes)
{
    VRect read{0, 0, h, w};
    PSScaling scaling{first.bounds, {0, 0, h, w}};
    PixelMemoryDesc memory = memory_of(bytes, w, 8);
    if (g.channel_ports->ReadScaledPixels(sel.port, &read, &scaling, &memory) != kSPNoError) {
        g.set_result(errPlugInHostInsufficient);
        return false;
    }
    return true;
}

// A reduced read: the channel at twice the size, each 2 × 2 block averaged.
template <typename sample_t>
void halve(const std::uint8_t* twice, std::int32_t w, std::int32_t h, std::uint8_t* out)
{
    const auto* in = reinterpret_cast<const sample_t*>(twice);
    auto* o = reinterpret_cast<sample_t*>(out);
    for (std::size_t y = 0; y < std::size_t(h); ++y) {
        const sample_t* top = in + 2 * y * 2 * std::size_t(w);
        const sample_t* bottom = top + 2 * std::size_t(w);
        for (std::size_t x = 0; x < std::size_t(w); ++x)
            o[y * std::size_t(w) + x] = average_2x2(top, bottom, x);
    }
}

// Reads channel c into out. A channel that the host cannot give, because a
// call fails or because it cannot be read, ends the read with -30900: an
// image missing one of its channels is never rendered nor written back.
bool read_channel(filter_globals& g, const ReadChannelDesc& first, const ReadChannelDesc& c, std::int32_t w,
                  std::int32_t h, bool reduced, std::uint8_t* samples, std::uint8_t* twice, channel_samples& out)
{
    Boolean can_read = false;
    if (g.channel_ports->CanRead(c.port, &can_read) != kSPNoError || !can_read) {
        g.set_result(errPlugInHostInsufficient);
        return false;
    }
    if (reduced) {
        VRect read{0, 0, 2 * h, 2 * w};
        PSScaling scaling{first.bounds, {0, 0, 2 * h, 2 * w}};
        PixelMemoryDesc memory = memory_of(twice, 2 * w, c.depth);
        if (g.channel_ports->ReadScaledPixels(c.port, &read, &scaling, &memory) != kSPNoError) {
            g.set_result(errPlugInHostInsufficient);
            return false;
        }
        if (c.depth == 8)
            halve<std::uint8_t>(twice, w, h, samples);
        else if (c.depth == 16)
            halve<std::uint16_t>(twice, w, h, samples);
    } else {
        VRect read = first.bounds;
        PixelMemoryDesc memory = memory_of(samples, w, c.depth);
        if (g.channel_ports->ReadPixelsFromLevel(c.port, 0, &read, &memory) != kSPNoError) {
            g.set_result(errPlugInHostInsufficient);
            return false;
        }
    }
    out = {lane_of(c.channelType), c.depth, samples};
    if (out.lane < 0) {
        g.set_result(errUnsupportedChannelType);
        return false;
    }
    return true;
}

// The destination's wanted lanes as samples of one depth, in one pass.
template <typename sample_t, typename convert_t>
void convert_lanes(const image& destination, const std::array<std::uint8_t*, 4>& out, convert_t convert)
{
    const std::size_t n = std::size_t(destination.width * destination.height);
    const auto* d = reinterpret_cast<const tColorARGB*>(destination.data);
    std::array<sample_t*, 4> lane{};
    for (std::size_t k = 0; k < 4; ++k)
        lane[k] = reinterpret_cast<sample_t*>(out[k]);
    if (!lane[lane_a] && lane[lane_r] && lane[lane_g] && lane[lane_b]) {
        const int depth = int(8 * sizeof(sample_t));
        for (std::size_t i = 0; i < n; ++i) {
            const std::array<std::int32_t, 4> v = pixel_samples(d[i], depth);
            lane[lane_r][i] = sample_t(v[lane_r]);
            lane[lane_g][i] = sample_t(v[lane_g]);
            lane[lane_b][i] = sample_t(v[lane_b]);
        }
        return;
    }
    for (std::size_t k = 0; k < 4; ++k)
        if (lane[k])
            for (std::size_t i = 0; i < n; ++i)
                lane[k][i] = convert((&d[i].a)[k]);
}

// Other depths than 8 and 16 have no conversion: their samples are 0.
void convert_lanes_at_depth(const image& destination, std::int32_t depth, const std::array<std::uint8_t*, 4>& out,
                            std::size_t bytes_per_lane)
{
    if (depth == 8)
        convert_lanes<std::uint8_t>(destination, out, [](float f) { return sample8_from_unit(f); });
    else if (depth == 16)
        convert_lanes<std::uint16_t>(destination, out, [](float f) { return sample16_from_unit(f); });
    else
        for (std::uint8_t* lane : out)
            if (lane)
                std::fill(lane, lane + bytes_per_lane, std::uint8_t(0));
}

// The samples that a write sends to the channels: one buffer of the pool for
// each lane and depth that some channel wants, all converted before the
// first channel is written.
class converted_samples {
public:
    converted_samples(const image& destination, const ReadChannelDesc& first, sample_pool& pool)
        : n_(destination.width * destination.height)
    {
        for (const ReadChannelDesc* c = &first; c; c = c->next)
            if (!find(c->depth))
                depths_.emplace_back().depth = c->depth;
        // The buffers the read's channels had, from 1 on.
        std::size_t used = 1;
        for (per_depth& d : depths_) {
            for (const ReadChannelDesc* c = &first; c; c = c->next) {
                const auto k = std::size_t(lane_of(c->channelType));
                if (c->depth == d.depth && !d.lanes[k])
                    d.lanes[k] = pool.get(used++, n_ * sample_bytes(d.depth));
            }
            convert_lanes_at_depth(destination, d.depth, d.lanes, n_ * sample_bytes(d.depth));
        }
    }

    std::uint8_t* samples(const ReadChannelDesc& c) const
    {
        return find(c.depth)->lanes[std::size_t(lane_of(c.channelType))];
    }

private:
    struct per_depth {
        std::int32_t depth = 0;
        std::array<std::uint8_t*, 4> lanes{};
    };
    const per_depth* find(std::int32_t depth) const
    {
        for (const per_depth& d : depths_)
            if (d.depth == depth)
                return &d;
        return nullptr;
    }

    std::size_t n_;
    std::vector<per_depth> depths_;
};

// Every source pixel through the effect, blended with the source by the
// selection: o = (o - s) × m + s, lane by lane. The destination may be the
// source itself. Progress after every row whose index is a multiple of 8,
// when a procedure is given.
template <typename process_t>
void render_rows(const image& source, const std::uint8_t* selection, image& destination, ProgressProc progress,
                 process_t process)
{
    const std::int32_t width = std::int32_t(source.width), height = std::int32_t(source.height);
    const std::int32_t progress_total = height / 8;
    std::int32_t progress_done = 0;
    const auto& unit = unit_table8();
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width);
        const auto* s = reinterpret_cast<const tColorARGB*>(source.data) + row;
        const std::uint8_t* m = selection ? selection + row : nullptr;
        auto* d = reinterpret_cast<tColorARGB*>(destination.data) + row;
        for (std::int32_t x = 0; x < width; ++x) {
            const float mx = m ? unit[m[x]] : 1.0f;
            tColorARGB o;
            process(x, y, s[x], o);
#if HUEDIAL_HAVE_SSE2
            // The same single-precision steps as the scalar form, lane by lane.
            const __m128 sv = _mm_loadu_ps(&s[x].a);
            _mm_storeu_ps(&d[x].a, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&o.a), sv), _mm_set1_ps(mx)), sv));
#else
            const tColorARGB sx = s[x];
            d[x] = {(o.a - sx.a) * mx + sx.a, (o.r - sx.r) * mx + sx.r, (o.g - sx.g) * mx + sx.g,
                    (o.b - sx.b) * mx + sx.b};
#endif
        }
        if (progress && y % 8 == 0)
            progress(progress_done++, progress_total);
    }
}

} // namespace

void ps_host_interface::release_images() noexcept
{
    destination_.reset();
    source_.reset();
    std::vector<std::uint8_t>().swap(selection_);
    samples_ = sample_pool{};
    source_holds_result_ = false;
}

// The source is kept when nobody else holds it and it has the size wanted:
// every lane of every pixel is written again before it is read, and a
// document-size pass then costs no fresh pages. Otherwise the old one is given
// up before the new one is made, so the two never take memory at once.
bool ps_host_interface::renew_source(std::int32_t w, std::int32_t h)
{
    if (source_ && source_.use_count() == 1 && source_->data && source_->format == image_format::argb_float &&
        source_->width == std::uint64_t(w) && source_->height == std::uint64_t(h))
        return true;
    source_.reset();
    source_ = make_image(std::uint64_t(w), std::uint64_t(h), image_format::argb_float);
    return source_->data != nullptr;
}

float ps_host_interface::mask_value(std::uint64_t x, std::uint64_t y) const noexcept
{
    if (!source_ || x >= source_->width || y >= source_->height)
        return 0.0f;
    return selection_.empty() ? 1.0f : unit_table8()[selection_[std::size_t(y * source_->width + x)]];
}

bool ps_host_interface::read_source_image(filter_globals& g, bool preview)
{
    // Nothing of an earlier read is rendered again unless this read completes.
    destination_.reset();
    source_holds_result_ = false;
    if (!g.document || !g.document->targetCompositeChannels || !g.channel_ports) {
        release_images();
        return false;
    }
    const ReadChannelDesc& first = *g.document->targetCompositeChannels;
    const std::int32_t full_w = first.bounds.right - first.bounds.left;
    const std::int32_t full_h = first.bounds.bottom - first.bounds.top;
    if (full_w <= 0 || full_h <= 0) {
        release_images();
        return false;
    }
    preview_extent extent = preview ? preview_size(full_w, full_h) : preview_extent{full_w, full_h, false};
    // A very thin image keeps at least one pixel across.
    const std::int32_t w = std::max(1, extent.width), h = std::max(1, extent.height);
    const std::size_t n = std::size_t(w) * std::size_t(h);

    try {
        if (!renew_source(w, h)) {
            release_images();
            g.set_result(memFullErr);
            return false;
        }
        // The preview keeps its source for the renders of the editor loop; the
        // full-size pass renders once, each pixel in place.
        destination_ = preview ? make_image(std::uint64_t(w), std::uint64_t(h), image_format::argb_float) : source_;
        if (!destination_->data) {
            release_images();
            g.set_result(memFullErr);
            return false;
        }
        if (const ReadChannelDesc* sel = g.document->selection) {
            selection_.assign(n, 0);
            if (!read_selection(g, first, w, h, *sel, selection_.data())) {
                release_images();
                return false;
            }
        } else {
            std::vector<std::uint8_t>().swap(selection_);
        }

        std::vector<channel_samples> channels;
        std::size_t index = 0;
        for (const ReadChannelDesc* c = &first; c; c = c->next, ++index) {
            if (g.result_code() != noErr) {
                release_images();
                return true;
            }
            // Buffer 0 takes the preview's double-size read, 1 and on the channels.
            const std::size_t bytes = n * sample_bytes(c->depth);
            std::uint8_t* twice = extent.reduced ? samples_.get(0, 4 * bytes) : nullptr;
            channel_samples samples{};
            if (!read_channel(g, first, *c, w, h, extent.reduced, samples_.get(index + 1, bytes), twice, samples)) {
                release_images();
                return false;
            }
            channels.push_back(samples);
        }
        fill_source(*source_, {selection_.empty() ? nullptr : selection_.data()}, channels);
        return true;
    } catch (const std::bad_alloc&) {
        release_images();
        g.set_result(memFullErr);
        return false;
    }
}

void ps_host_interface::render_image(filter_globals& g, bool preview)
{
    if (dirty_counter_ <= 0)
        return;
    dirty_counter_ = 0;
    std::shared_ptr<icomponent_v1> component = component_.lock();
    // A source that took its own result has nothing left to render from.
    if (!component || !source_ || !source_->data || !destination_ || !destination_->data || source_holds_result_)
        return;
    std::shared_ptr<iview_v1> view = component->get_view();
    const bool view_open = view && view->is_open();
    handle_event(host_event_v1(host_event_type::render_begin, invalid_id, view_open ? source_ : nullptr));

    const ProgressProc progress = g.record ? g.record->progressProc : nullptr;
    const std::uint8_t* selection = selection_.empty() ? nullptr : selection_.data();
    source_holds_result_ = source_ == destination_;
    // The effect of this module is called without the virtual dispatch, its
    // table lookup inlined into the blend; any other component through its
    // interface.
    if (auto* effect = dynamic_cast<huedial*>(component.get()))
        render_rows(*source_, selection, *destination_, preview ? nullptr : progress,
                    [effect](std::int32_t x, std::int32_t y, const tColorARGB& in, tColorARGB& out) {
                        effect->huedial::process_pixel(x, y, in, out);
                    });
    else
        render_rows(*source_, selection, *destination_, preview ? nullptr : progress,
                    [&component](std::int32_t x, std::int32_t y, const tColorARGB& in, tColorARGB& out) {
                        component->process_pixel(x, y, in, out);
                    });
    handle_event(host_event_v1(host_event_type::render_result, invalid_id, view_open ? source_ : nullptr,
                               view_open ? destination_ : nullptr));
    handle_event(host_event_v1(host_event_type::render_end, invalid_id));
}

bool ps_host_interface::write_result_image(filter_globals& g)
{
    if (!g.document || !g.document->targetCompositeChannels || !g.channel_ports)
        return false;
    const ReadChannelDesc& first = *g.document->targetCompositeChannels;
    const std::int32_t w = first.bounds.right - first.bounds.left;
    const std::int32_t h = first.bounds.bottom - first.bounds.top;
    // An earlier error stands, and nothing is written.
    if (g.result_code() != noErr)
        return true;
    // Only a full-size result goes back: a preview-size or missing image is
    // never stretched over the document.
    if (!destination_ || !destination_->data || w <= 0 || h <= 0 || destination_->width != std::uint64_t(w) ||
        destination_->height != std::uint64_t(h))
        return false;

    // The document is written whole or not at all: every channel is checked
    // and every sample converted before the first one is written.
    for (const ReadChannelDesc* c = &first; c; c = c->next) {
        Boolean can_write = false;
        if (g.channel_ports->CanWrite(c->writePort, &can_write) != kSPNoError || !can_write) {
            g.set_result(errPlugInHostInsufficient);
            return false;
        }
        if (lane_of(c->channelType) < 0) {
            g.set_result(errUnsupportedChannelType);
            return false;
        }
    }
    const at_scope_exit give_back_samples([this] { samples_ = sample_pool{}; });
    try {
        const converted_samples samples(*destination_, first, samples_);
        for (const ReadChannelDesc* c = &first; c; c = c->next) {
            VRect rect = first.bounds;
            PixelMemoryDesc memory = memory_of(samples.samples(*c), w, c->depth);
            if (g.channel_ports->WritePixelsToBaseLevel(c->writePort, &rect, &memory) != kSPNoError) {
                g.set_result(errPlugInHostInsufficient);
                return false;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        g.set_result(memFullErr);
        return false;
    }
}

} // namespace vx1
