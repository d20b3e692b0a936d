/*
 * Implements the Photoshop host object: fixed facts about the host, the parent window taken from
 * the filter record, and monitor colour conversion of whole images and single editor colours
 * through the host's colour-space suite. It also keeps the dirty counter and the cancel flag,
 * which refresh requests and host events set. convert_image packs float ARGB rows into bytes,
 * converts them in pieces small enough for a 16-bit pixel count, and writes the result back as
 * floats. convert_color samples monitor colours on an RGB grid and picks the grid point nearest
 * the given colour. Free helpers make images, count the channel lists of a read descriptor and map
 * image modes to colour-space codes.
 */
#include "ps_plugins/ps_host_interface.h"

#include "framework/host_facts.h"
#include "ps_plugins/ps_pixels.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vx1 {
namespace {

constexpr float byte_unit = 0.003921569f; // 1 / 255 as the monitor conversion takes it
// Stepping by 15 from 0 through 255 gives 18 values a channel (0, 15, …, 255), which matches
// colour_grid_steps, so the grid in convert_color fills exactly 18 × 18 × 18 = 5832 cells.
constexpr int colour_grid_step = 15;

// A preview colour outside 0..1 (a theme's tables may carry one) is clamped
// first, so it cannot wrap around in the byte.
std::uint8_t to_byte(float v) noexcept { return std::uint8_t(std::int32_t(clamp_unit(v) * 255.0f)); }

} // namespace

ps_host_interface::ps_host_interface(std::weak_ptr<icomponent_v1> component)
    : chost_v1(std::move(component))
{
}

ps_host_interface::~ps_host_interface()
{
    selection_.clear();
    destination_.reset();
    source_.reset();
}

bool ps_host_interface::query_interface(const std::string& name, void** out)
{
    return answer_query_interface(class_ids::ps_host_interface, name, this, out);
}

host_kind ps_host_interface::get_host_kind() { return host_kind::photoshop; }

std::string ps_host_interface::get_vendor_name() { return "Vexmora"; }

std::string ps_host_interface::get_host_name() { return "ps"; }

tVersion ps_host_interface::get_host_version() { return ps_host_version(); }

int ps_host_interface::get_language()
{
    return host_language_from_primary(thread_locale_primary_language());
}

bool ps_host_interface::get_parent_window(native_window_handle& out)
{
    filter_globals* g = current_filter_globals();
    // With no filter globals, record or platform data there is no window to give, and out is
    // nulled so a caller never sees a stale handle.
    if (!g || !g->record || !g->record->platformData) {
        out = nullptr;
        return false;
    }
    out = reinterpret_cast<native_window_handle>(g->record->platformData->hwnd);
    return true;
}

bool ps_host_interface::has_color_management() { return true; }

bool ps_host_interface::convert_image(image& img)
{
    scoped_suite<PSColorSpaceSuite1> colour_space(kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1);
    // Nothing is touched on these early returns: no suite, a format other than argb_float, or no
    // pixel data.
    if (!colour_space || img.format != image_format::argb_float || !img.data)
        return false;
    filter_globals* g = current_filter_globals();
    // The document's image mode picks the space; without a document, or for a mode
    // color_space_of_mode does not list, the chosen space is used.
    const ColorSpace_T space =
        g && g->document ? color_space_of_mode(g->document->imageMode) : plugIncolorServicesChosenSpace;
    // The conversion counts pixels in 16 bits: long rows go in pieces.
    constexpr std::size_t piece = std::numeric_limits<std::int16_t>::max();
    // Both buffers hold one piece, four bytes a pixel. For a width of 100000, each holds 32767 × 4
    // bytes, and each row goes in pieces at x0 = 0, 32767, 65534 and 98301, the last with n =
    // 1699.
    std::vector<std::uint8_t> in(std::min<std::uint64_t>(img.width, piece) * 4), out(in.size());
    for (std::uint64_t row = 0; row < img.height; ++row) {
        auto* pixels = reinterpret_cast<tColorARGB*>(img.row(row));
        for (std::uint64_t x0 = 0; x0 < img.width; x0 += piece) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(piece, img.width - x0));
            tColorARGB* p = pixels + x0;
            for (std::size_t i = 0; i < n; ++i) {
                // Bytes go in a, r, g, b order, the same lane order as tColorARGB.
                in[4 * i] = to_byte(p[i].a);
                in[4 * i + 1] = to_byte(p[i].r);
                in[4 * i + 2] = to_byte(p[i].g);
                in[4 * i + 3] = to_byte(p[i].b);
            }
            // A piece whose conversion fails keeps its original floats, and the call still returns
            // true.
            if (colour_space->ConvertToMonitorRGB(space, in.data(), out.data(), std::int16_t(n)) != kSPNoError)
                continue;
            // All four lanes, alpha included, are taken from the converted bytes.
            for (std::size_t i = 0; i < n; ++i)
                p[i] = {float(out[4 * i]) * byte_unit, float(out[4 * i + 1]) * byte_unit,
                        float(out[4 * i + 2]) * byte_unit, float(out[4 * i + 3]) * byte_unit};
        }
    }
    return true;
}

bool ps_host_interface::convert_color(tColorARGB& colour)
{
    scoped_suite<PSColorSpaceSuite1> colour_space(kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1);
    if (!colour_space)
        return false;
    // Cleared first so a cell whose conversion fails stays black and still takes part in the
    // search below.
    colour_grid_.fill(tColorARGB{});
    std::size_t cell = 0;
    for (int r = 0; r <= 255; r += colour_grid_step)
        for (int g = 0; g <= 255; g += colour_grid_step)
            for (int b = 0; b <= 255; b += colour_grid_step, ++cell) {
                std::uint8_t in[4] = {0, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
                std::uint8_t out[4] = {};
                // Cells are numbered r outermost, then g, then b: cell = (r/15)·324 + (g/15)·18 +
                // b/15. For r = 15, g = 0, b = 30 that is 324 + 2 = 326.
                if (colour_space->ConvertToMonitorRGB(plugIncolorServicesRGBSpace, in, out, 1) == kSPNoError)
                    colour_grid_[cell] = {0.0f, float(out[1]) / 255.0f, float(out[2]) / 255.0f,
                                          float(out[3]) / 255.0f};
            }
    // Finds the input RGB whose monitor colour lies nearest the given colour by squared distance
    // over r, g and b; the strict < keeps the first of equal candidates. The result is an RGB
    // value that displays closest to what was asked.
    float best = std::numeric_limits<float>::max();
    int best_r = 0, best_g = 0, best_b = 0;
    cell = 0;
    for (int r = 0; r <= 255; r += colour_grid_step)
        for (int g = 0; g <= 255; g += colour_grid_step)
            for (int b = 0; b <= 255; b += colour_grid_step, ++cell) {
                const tColorARGB& c = colour_grid_[cell];
                const float d = (colour.g - c.g) * (colour.g - c.g) + (colour.r - c.r) * (colour.r - c.r) +
                                (colour.b - c.b) * (colour.b - c.b);
                if (d < best) {
                    best = d;
                    best_r = r;
                    best_g = g;
                    best_b = b;
                }
            }
    // Grid values come back through byte_unit, e.g. 255 → about 1.0; alpha is left as passed.
    colour.r = float(best_r) * byte_unit;
    colour.g = float(best_g) * byte_unit;
    colour.b = float(best_b) * byte_unit;
    return true;
}

bool ps_host_interface::request_refresh()
{
    // Raising the counter makes the next render_image call actually render.
    ++dirty_counter_;
    return chost_v1::request_refresh();
}

void ps_host_interface::handle_event(host_event_v1 event)
{
    switch (event.type) {
    case host_event_type::parameter_changed:
    case host_event_type::parameter_changed_quiet:
        // Both kinds of parameter change mark the image dirty; a revert only raises the flag that
        // take_cancel_request hands out. Every event then still goes to the base class.
        ++dirty_counter_;
        break;
    case host_event_type::revert_requested:
        cancel_requested_ = true;
        break;
    default:
        break;
    }
    chost_v1::handle_event(std::move(event));
}

bool ps_host_interface::take_cancel_request()
{
    // The flag is reported once, then cleared, so a second call returns false until another revert
    // arrives.
    const bool requested = cancel_requested_;
    cancel_requested_ = false;
    return requested;
}

std::shared_ptr<image> make_image(std::uint64_t width, std::uint64_t height, image_format format)
{
    return std::make_shared<image>(width, height, format);
}

std::uint16_t count_target_channels(const ReadImageDocumentDesc& document) noexcept
{
    // Composite channels are counted when there are any, otherwise the alpha channels; an empty
    // list counts 0.
    const ReadChannelDesc* list =
        document.targetCompositeChannels ? document.targetCompositeChannels : document.alphaChannels;
    std::uint16_t n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

std::uint16_t count_transparency_channels(const ReadImageDocumentDesc& document) noexcept
{
    std::uint16_t n = 0;
    for (const ReadChannelDesc* c = document.targetTransparency; c; c = c->next)
        ++n;
    return n;
}

ColorSpace_T color_space_of_mode(std::int32_t image_mode) noexcept
{
    // Grayscale and duotone modes at every depth share the gray space; any mode not listed gets
    // the chosen space.
    switch (image_mode) {
    case plugInModeRGBColor:
    case plugInModeRGB48:
    case plugInModeRGB96: return plugIncolorServicesRGBSpace;
    case plugInModeHSBColor: return plugIncolorServicesHSBSpace;
    case plugInModeCMYKColor:
    case plugInModeCMYK64: return plugIncolorServicesCMYKSpace;
    case plugInModeLabColor:
    case plugInModeLab48: return plugIncolorServicesLabSpace;
    case plugInModeGrayScale:
    case plugInModeDuotone:
    case plugInModeGray16:
    case plugInModeDuotone16:
    case plugInModeGray32: return plugIncolorServicesGraySpace;
    case plugInModeHSLColor: return plugIncolorServicesHSLSpace;
    default: return plugIncolorServicesChosenSpace;
    }
}

} // namespace vx1
