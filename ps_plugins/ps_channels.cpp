// Pixels between Photoshop's channels and the effect: the channels and the
// selection are read into float images, every pixel goes through the effect
// and is blended with the source by the selection, and the result goes back
// to the channels.
#include "framework/component.h"
#include "framework/view.h"
#include "ps_plugins/ps_host_interface.h"
#include "ps_plugins/ps_pixels.h"
#include "theme/effect/huedial.h"
#include "theme/pixel_simd.h"

#include <array>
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

// The usual document: one red, one green and one blue channel of the same
// depth. The whole source and mask are then written in one pass.
template <typename sample_t, typename convert_t>
void put_rgb_and_selection(image& source, image& mask, selection_values selection,
                           const std::array<const channel_samples*, 4>& by_lane, convert_t convert)
{
    const std::size_t n = std::size_t(source.width * source.height);
    const auto* r = reinterpret_cast<const sample_t*>(by_lane[lane_r]->bytes);
    const auto* g = reinterpret_cast<const sample_t*>(by_lane[lane_g]->bytes);
    const auto* b = reinterpret_cast<const sample_t*>(by_lane[lane_b]->bytes);
    auto* s = reinterpret_cast<tColorARGB*>(source.data);
    auto* m = reinterpret_cast<tColorARGB*>(mask.data);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = selection[i];
        m[i] = {a, a, a, a};
        s[i] = {a, convert(r[i]), convert(g[i]), convert(b[i])};
    }
}

// Puts the selection into the mask and the source's A lane, then each
// channel's samples into its lane, in the order read (a later channel of the
// same lane wins).
void fill_images(image& source, image& mask, selection_values selection, const std::vector<channel_samples>& channels)
{
    std::array<const channel_samples*, 4> by_lane{};
    bool one_each = channels.size() == 3;
    for (const channel_samples& c : channels) {
        if (by_lane[std::size_t(c.lane)] || c.lane == lane_a || c.depth != channels.front().depth)
            one_each = false;
        by_lane[std::size_t(c.lane)] = &c;
    }
    if (one_each && channels.front().depth == 8) {
        const auto& table = unit_table8();
        put_rgb_and_selection<std::uint8_t>(source, mask, selection, by_lane,
                                            [&](std::uint8_t v) { return table[v]; });
        return;
    }
    if (one_each && channels.front().depth == 16) {
        const std::size_t n = std::size_t(source.width * source.height);
        const auto* r = reinterpret_cast<const std::uint16_t*>(by_lane[lane_r]->bytes);
        const auto* g = reinterpret_cast<const std::uint16_t*>(by_lane[lane_g]->bytes);
        const auto* b = reinterpret_cast<const std::uint16_t*>(by_lane[lane_b]->bytes);
        auto* s = reinterpret_cast<tColorARGB*>(source.data);
        auto* m = reinterpret_cast<tColorARGB*>(mask.data);
        for (std::size_t i = 0; i < n; ++i) {
            const float a = selection[i];
            m[i] = {a, a, a, a};
            s[i] = pixel_units16(a, r[i], g[i], b[i]);
        }
        return;
    }
    const std::size_t n = std::size_t(source.width * source.height);
    auto* s = reinterpret_cast<tColorARGB*>(source.data);
    auto* m = reinterpret_cast<tColorARGB*>(mask.data);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = selection[i];
        m[i] = {a, a, a, a};
        s[i].a = a;
    }
    for (const channel_samples& c : channels)
        put_lane(source, c);
}

// Reads the whole selection at 8 bits, whatever its own depth, so that it
// fits one byte a pixel. Without a selection every pixel is selected.
bool read_selection(filter_globals& g, const ReadChannelDesc& first, std::int32_t w, std::int32_t h,
                    sample_scratch& scratch, selection_values& out)
{
    const ReadChannelDesc* sel = g.document->selection;
    out.bytes = nullptr;
    if (!sel)
        return true;
    std::uint8_t* bytes = scratch.get(std::size_t(w) * std::size_t(h));
    VRect read{0, 0, h, w};
    PSScaling scaling{first.bounds, {0, 0, h, w}};
    PixelMemoryDesc memory = memory_of(bytes, w, 8);
    if (g.channel_ports->ReadScaledPixels(sel->port, &read, &scaling, &memory) != kSPNoError) {
        g.set_result(errPlugInHostInsufficient);
        return false;
    }
    out.bytes = bytes;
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

// Reads channel c into samples: -30900 when a call fails, false without a
// code when it cannot be read.
bool read_channel(filter_globals& g, const ReadChannelDesc& first, const ReadChannelDesc& c, std::int32_t w,
                  std::int32_t h, bool reduced, sample_scratch& scratch, sample_scratch& twice_scratch,
                  channel_samples& out)
{
    Boolean can_read = false;
    if (g.channel_ports->CanRead(c.port, &can_read) != kSPNoError) {
        g.set_result(errPlugInHostInsufficient);
        return false;
    }
    if (!can_read)
        return false;
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * sample_bytes(c.depth);
    std::uint8_t* samples = scratch.get(bytes);
    if (reduced) {
        std::uint8_t* twice = twice_scratch.get(4 * bytes);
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

void convert_lanes_at_depth(const image& destination, std::int32_t depth, const std::array<std::uint8_t*, 4>& out)
{
    if (depth == 8)
        convert_lanes<std::uint8_t>(destination, out, [](float f) { return sample8_from_unit(f); });
    else if (depth == 16)
        convert_lanes<std::uint16_t>(destination, out, [](float f) { return sample16_from_unit(f); });
}

// A new image of w × h float pixels. The previous one is given up first, so
// the two never take memory at once, and kept instead when nobody else holds
// it and it has that size: its pixels are all written again before they are
// read (source and mask here, the destination by the render that follows
// every read), and a document-size pass then costs no fresh pages.
void renew_image(std::shared_ptr<image>& img, std::int32_t w, std::int32_t h)
{
    if (img && img.use_count() == 1 && img->data && img->format == image_format::argb_float &&
        img->width == std::uint64_t(w) && img->height == std::uint64_t(h))
        return;
    img.reset();
    img = make_image(std::uint64_t(w), std::uint64_t(h), image_format::argb_float);
}

// Every source pixel through the effect, blended with the source by the
// mask: o = (o - s) × m + s, lane by lane. Progress after every row whose
// index is a multiple of 8, when a procedure is given.
template <typename process_t>
void render_rows(const image& source, const image& mask, image& destination, ProgressProc progress,
                 process_t process)
{
    const std::int32_t width = std::int32_t(source.width), height = std::int32_t(source.height);
    const std::int32_t progress_total = height / 8;
    std::int32_t progress_done = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width);
        const auto* s = reinterpret_cast<const tColorARGB*>(source.data) + row;
        const auto* m = reinterpret_cast<const tColorARGB*>(mask.data) + row;
        auto* d = reinterpret_cast<tColorARGB*>(destination.data) + row;
        for (std::int32_t x = 0; x < width; ++x) {
            tColorARGB o;
            process(x, y, s[x], o);
#if HUEDIAL_HAVE_SSE2
            // The same single-precision steps as the scalar form, lane by lane.
            const __m128 sv = _mm_loadu_ps(&s[x].a);
            _mm_storeu_ps(&d[x].a,
                          _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&o.a), sv), _mm_loadu_ps(&m[x].a)), sv));
#else
            d[x] = {(o.a - s[x].a) * m[x].a + s[x].a, (o.r - s[x].r) * m[x].r + s[x].r,
                    (o.g - s[x].g) * m[x].g + s[x].g, (o.b - s[x].b) * m[x].b + s[x].b};
#endif
        }
        if (progress && y % 8 == 0)
            progress(progress_done++, progress_total);
    }
}

} // namespace

bool ps_host_interface::read_source_image(filter_globals& g, bool preview)
{
    if (!g.document || !g.document->targetCompositeChannels || !g.channel_ports)
        return false;
    const ReadChannelDesc& first = *g.document->targetCompositeChannels;
    const std::int32_t full_w = first.bounds.right - first.bounds.left;
    const std::int32_t full_h = first.bounds.bottom - first.bounds.top;
    if (full_w <= 0 || full_h <= 0)
        return false;
    preview_extent extent = preview ? preview_size(full_w, full_h) : preview_extent{full_w, full_h, false};
    // A very thin image keeps at least one pixel across.
    const std::int32_t w = std::max(1, extent.width), h = std::max(1, extent.height);

    try {
        for (std::shared_ptr<image>* img : {&source_, &destination_, &mask_})
            renew_image(*img, w, h);
        if (!source_->data || !destination_->data || !mask_->data) {
            g.set_result(memFullErr);
            return false;
        }
        std::size_t channel_count = 0;
        for (const ReadChannelDesc* c = &first; c; c = c->next)
            ++channel_count;
        if (read_scratch_.size() < channel_count + 2)
            read_scratch_.resize(channel_count + 2);
        selection_values selection{};
        if (!read_selection(g, first, w, h, read_scratch_[channel_count], selection))
            return false;

        std::vector<channel_samples> channels;
        bool complete = true;
        std::size_t index = 0;
        for (const ReadChannelDesc* c = &first; c; c = c->next, ++index) {
            if (g.result_code() != noErr)
                break;
            channel_samples samples{};
            if (!read_channel(g, first, *c, w, h, extent.reduced, read_scratch_[index],
                              read_scratch_[channel_count + 1], samples)) {
                complete = false;
                break;
            }
            channels.push_back(samples);
        }
        fill_images(*source_, *mask_, selection, channels);
        return complete;
    } catch (const std::bad_alloc&) {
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
    if (!component || !source_ || !source_->data || !mask_ || !destination_)
        return;
    std::shared_ptr<iview_v1> view = component->get_view();
    const bool view_open = view && view->is_open();
    handle_event(host_event_v1(host_event_type::render_begin, invalid_id, view_open ? source_ : nullptr));

    const ProgressProc progress = g.record ? g.record->progressProc : nullptr;
    // The effect of this module is called without the virtual dispatch, its
    // table lookup inlined into the blend; any other component through its
    // interface.
    if (auto* effect = dynamic_cast<huedial*>(component.get()))
        render_rows(*source_, *mask_, *destination_, preview ? nullptr : progress,
                    [effect](std::int32_t x, std::int32_t y, const tColorARGB& in, tColorARGB& out) {
                        effect->huedial::process_pixel(x, y, in, out);
                    });
    else
        render_rows(*source_, *mask_, *destination_, preview ? nullptr : progress,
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
    // Only a full-size result goes back: a preview-size or missing image is
    // never stretched over the document.
    if (!destination_ || !destination_->data || w <= 0 || h <= 0 || destination_->width != std::uint64_t(w) ||
        destination_->height != std::uint64_t(h))
        return false;

    try {
        const std::size_t n = std::size_t(w) * std::size_t(h);
        // The first depth asked for converts, in one pass, every lane that
        // some channel of that depth will want; a channel of another depth
        // (not seen in practice) converts its own lane alone.
        std::int32_t converted_depth = 0;
        std::array<std::uint8_t*, 4> converted{};
        std::vector<std::uint8_t> other_depth;
        auto samples_for = [&](int lane, std::int32_t depth) -> std::uint8_t* {
            if (converted_depth == 0) {
                converted_depth = depth;
                for (const ReadChannelDesc* c = &first; c; c = c->next)
                    if (c->depth == depth && lane_of(c->channelType) >= 0) {
                        const auto k = std::size_t(lane_of(c->channelType));
                        converted[k] = write_scratch_[k].get(n * sample_bytes(depth));
                    }
                if (depth != 8 && depth != 16)
                    for (std::uint8_t* lane_bytes : converted)
                        if (lane_bytes)
                            std::fill(lane_bytes, lane_bytes + n * sample_bytes(depth), std::uint8_t(0));
                convert_lanes_at_depth(*destination_, depth, converted);
            }
            if (depth == converted_depth)
                return converted[std::size_t(lane)];
            other_depth.assign(n * sample_bytes(depth), 0);
            std::array<std::uint8_t*, 4> one{};
            one[std::size_t(lane)] = other_depth.data();
            convert_lanes_at_depth(*destination_, depth, one);
            return other_depth.data();
        };

        for (const ReadChannelDesc* c = &first; c; c = c->next) {
            if (g.result_code() != noErr)
                return true;
            Boolean can_write = false;
            if (g.channel_ports->CanWrite(c->writePort, &can_write) != kSPNoError) {
                g.set_result(errPlugInHostInsufficient);
                return false;
            }
            if (!can_write)
                return false;
            const int lane = lane_of(c->channelType);
            if (lane < 0) {
                g.set_result(errUnsupportedChannelType);
                return false;
            }
            VRect rect = first.bounds;
            PixelMemoryDesc memory = memory_of(samples_for(lane, c->depth), w, c->depth);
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
