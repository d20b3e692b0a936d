/*
 * Turns a PNG image into a Photoshop-style document, runs the filter module on it through a
 * ps_host, and turns the result back into an image. filter_image drives the steps in order:
 * document_from_image copies the colour channels, select_from_mask optionally adds a selection,
 * alpha_of keeps the alpha and chunks, the input is released, run_filter plays the settings as one
 * action step, and image_from_document rebuilds the output from the filtered document and the kept
 * alpha. recorded_values reads the five graded values back from the descriptor the filter
 * recorded, using the same grade_names keys that run_filter wrote.
 */
#include "hosts/filter/filter_job.h"

#include "framework/ids.h"
#include "hosts/pshost/ps_host.h"
#include "ps_plugins/ps_descriptor_keys.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace pshost {
namespace {

// The graded controls, under the names of the filter's scripting
// terminology, in the order of grade_values and filter_settings.
constexpr const char* grade_names[] = {"Angle", "Strength", "Hue", "Chroma", "Luminance"};

// The full-scale sample of a PNG at this depth; every depth other than 16 counts as 8.
constexpr std::uint32_t png_max(int depth) { return depth == 16 ? 65535u : 255u; }

// Rounds to the nearest step and clamps at to_max. The 64-bit product keeps v * to_max from
// overflowing. Example: 128 from 255 to 65535 gives (8388480 + 127) / 255 = 32896.
std::uint32_t rescale(std::uint32_t v, std::uint32_t from_max, std::uint32_t to_max)
{
    return std::uint32_t(std::min<std::uint64_t>(to_max, (std::uint64_t(v) * to_max + from_max / 2) / from_max));
}

// Images hold four interleaved samples per pixel, so sample k of a pixel sits at 4 * pixel + k in
// whichever buffer matches the depth.
std::uint32_t png_sample(const aehost::rgba_image& image, std::size_t pixel, int k)
{
    return image.depth == 16 ? image.rgba16[4 * pixel + std::size_t(k)] : image.rgba8[4 * pixel + std::size_t(k)];
}

} // namespace

std::function<void(std::int32_t, std::int32_t)> grading_progress(std::uint32_t height,
                                                                  std::function<void(double)> progress)
{
    // The filter reports one call per eight rows rendered.
    return [height, progress = std::move(progress)](std::int32_t done, std::int32_t) {
        // Example: height 100 and done 4 give 5 * 8 / 100 = 0.4. The max with 1 avoids dividing by
        // zero on an empty image, and the min keeps the last partial band at 1.0.
        progress(std::min(1.0, double(done + 1) * 8.0 / double(std::max<std::uint32_t>(1, height))));
    };
}

std::string failure_text(OSErr result)
{
    const std::string code = " (error " + std::to_string(result) + ")";
    if (result == memFullErr)
        return "not enough memory for the filter" + code;
    switch (result) {
    case userCanceledErr: return "the filter was cancelled";
    case errFilterException: return "the filter stopped on an unexpected error" + code;
    case nilHandleErr: return "the filter could not set itself up or open its editor" + code;
    case errPlugInHostInsufficient: return "the filter could not get what it needs from the host" + code;
    case errPlugInStateNotLoaded: return "the filter could not load its stored settings" + code;
    case errUnsupportedChannelType: return "the document has a channel the filter cannot work on" + code;
    default: return "the filter failed" + code;
    }
}

ps_document document_from_image(const aehost::rgba_image& image, int depth)
{
    ps_document document(std::int32_t(image.width), std::int32_t(image.height), depth);
    const std::size_t n = std::size_t(image.width) * image.height;
    for (int k = 0; k < 3; ++k) {
        ps_channel& c = document.channels()[std::size_t(k)];
        // The common case, 8 bits to 8 bits, copies; the others rescale.
        if (image.depth == 8 && depth == 8) {
            const std::uint8_t* from = image.rgba8.data() + k;
            for (std::size_t i = 0; i < n; ++i, from += 4)
                c.bytes[i] = *from;
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // For 8 to 16, 16 to 8 and 16 to 16, each sample is rescaled from the PNG's full scale
            // to the document's full scale.
            const std::uint32_t v = rescale(png_sample(image, i, k), png_max(image.depth), max_sample(depth));
            if (depth == 8) {
                c.bytes[i] = std::uint8_t(v);
            } else {
                // A 16-bit sample is stored as two bytes in the byte vector in native order;
                // memcpy writes it without assuming the vector is aligned for uint16_t.
                const auto word = std::uint16_t(v);
                std::memcpy(c.bytes.data() + 2 * i, &word, 2);
            }
        }
    }
    return document;
}

bool select_from_mask(ps_document& document, const aehost::rgba_image& mask)
{
    // The size check comes before add_selection, so a mismatched mask leaves the document without
    // a selection.
    if (std::int32_t(mask.width) != document.width() || std::int32_t(mask.height) != document.height())
        return false;
    ps_channel& selection = document.add_selection();
    // i advances with x, so it is the row-major pixel index into the mask. Only the red sample (k
    // = 0) of the mask is read.
    std::size_t i = 0;
    for (std::int32_t y = 0; y < document.height(); ++y)
        for (std::int32_t x = 0; x < document.width(); ++x, ++i)
            selection.set_sample(x, y, rescale(png_sample(mask, i, 0), png_max(mask.depth), max_sample(document.depth())));
    return true;
}

std::string mask_size_error(const aehost::rgba_image& mask, std::uint32_t width, std::uint32_t height)
{
    return "the mask is " + std::to_string(mask.width) + "x" + std::to_string(mask.height) + ", the image " +
           std::to_string(width) + "x" + std::to_string(height);
}

alpha_channel alpha_of(const aehost::rgba_image& image)
{
    alpha_channel alpha;
    // Depth, presence and chunks are copied even when there is no alpha, so the output can still
    // carry the input's chunks.
    alpha.depth = image.depth;
    alpha.present = image.alpha;
    alpha.chunks = image.chunks;
    // An image without alpha has every alpha sample full: nothing to keep.
    if (!image.alpha)
        return alpha;
    const std::size_t n = std::size_t(image.width) * image.height;
    if (image.depth == 16) {
        alpha.alpha16.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            alpha.alpha16[i] = image.rgba16[4 * i + 3];
    } else {
        alpha.alpha8.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            alpha.alpha8[i] = image.rgba8[4 * i + 3];
    }
    return alpha;
}

aehost::rgba_image image_from_document(const ps_document& document, const alpha_channel& alpha)
{
    aehost::rgba_image out;
    out.width = std::uint32_t(document.width());
    out.height = std::uint32_t(document.height());
    out.depth = document.depth();
    out.alpha = alpha.present;
    out.chunks = alpha.chunks;
    const std::size_t n = std::size_t(out.width) * out.height;
    if (out.depth == 16)
        out.rgba16.resize(4 * n);
    else
        out.rgba8.resize(4 * n);
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::uint8_t>& bytes = document.channels()[std::size_t(k)].bytes;
        // The output has the document's depth, so 8-bit channels copy byte for byte.
        if (out.depth == 8) {
            std::uint8_t* to = out.rgba8.data() + k;
            for (std::size_t i = 0; i < n; ++i, to += 4)
                *to = bytes[i];
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::uint16_t v;
            std::memcpy(&v, bytes.data() + 2 * i, 2);
            // Document 16-bit samples use max_sample(16) as full scale, so each one is stretched
            // to PNG's 65535.
            out.rgba16[4 * i + std::size_t(k)] = std::uint16_t(rescale(v, max_sample(16), png_max(16)));
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Missing alpha becomes fully opaque. Present alpha is rescaled from the input's depth to
        // the output's, which can differ under --depth. Example: 8-bit 255 becomes 65535 in a
        // 16-bit output.
        const std::uint32_t a =
            !alpha.present ? png_max(out.depth)
                           : rescale(alpha.depth == 16 ? alpha.alpha16[i] : alpha.alpha8[i], png_max(alpha.depth),
                                     png_max(out.depth));
        if (out.depth == 16)
            out.rgba16[4 * i + 3] = std::uint16_t(a);
        else
            out.rgba8[4 * i + 3] = std::uint8_t(a);
    }
    return out;
}

namespace {

// A new host is built for each run. A failure to load either the module or its registry stops the
// run before anything is played. The host is given a pointer to the caller's document and writes
// into it during play.
bool run_filter(const filter_settings& settings, ps_document& document, std::uint32_t height, std::string& error,
                grade_values* used)
{
    ps_host host(settings.module_path, settings.registry_file);
    if (!host.loaded()) {
        error = host.load_error();
        return false;
    }
    if (!host.registry().load_error().empty()) {
        error = host.registry().load_error();
        return false;
    }
    host.set_document(&document);
    if (settings.progress)
        host.set_progress_listener(grading_progress(height, settings.progress));

    // The settings as Photoshop plays them from an action, under the keys of
    // the filter's scripting terminology.
    action step;
    step.with_dialog = settings.with_dialog;
    // Only the values that were given become descriptor items. For an absent value, the step
    // carries no key under that name.
    const std::optional<double> values[] = {settings.angle, settings.strength, settings.hue, settings.chroma,
                                            settings.luminance};
    static_assert(std::size(values) == std::size(grade_names));
    for (std::size_t i = 0; i < std::size(values); ++i)
        if (values[i])
            step.values.push_back(float_item(vx1::parameter_key(vx1::id_from_name(grade_names[i])), *values[i]));
    if (OSErr result = host.play(step); result != noErr) {
        error = failure_text(result);
        return false;
    }
    if (settings.progress)
        settings.progress(1.0);
    // Recorded values are read back only when the caller asks for them, and a missing one turns a
    // successful run into a failure.
    return !used || recorded_values(host, *used, error);
}

} // namespace

bool recorded_values(const ps_host& host, grade_values& used, std::string& error)
{
    // The pointers follow grade_names order, and the static_assert makes sure both lists have the
    // same length.
    double* const fields[] = {&used.angle, &used.strength, &used.hue, &used.chroma, &used.luminance};
    static_assert(std::size(fields) == std::size(grade_names));
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const descriptor_item* item =
            host.recorded() ? find_item(*host.recorded(), vx1::parameter_key(vx1::id_from_name(grade_names[i])))
                            : nullptr;
        if (!item) {
            error = std::string("the filter recorded no value for ") + grade_names[i];
            return false;
        }
        *fields[i] = item->number;
    }
    // The state the filter recorded names its theme.
    if (const descriptor_item* state = host.recorded() ? find_item(*host.recorded(), vx1::state_text_key) : nullptr)
        if (const auto bytes = vx1::from_hex_chars(state->text))
            used.theme = cli::theme_in_state(bytes->data(), bytes->size());
    return true;
}

cli::editor_values editor_values_of(const grade_values& used)
{
    cli::editor_values values;
    values.angle = used.angle;
    values.strength = used.strength;
    values.hue = used.hue;
    values.chroma = used.chroma;
    values.luminance = used.luminance;
    values.theme = used.theme;
    return values;
}

bool filter_image(const filter_settings& settings, aehost::rgba_image&& input, const aehost::rgba_image* mask,
                  aehost::rgba_image& output, std::string& error, grade_values* used)
{
    // A depth of 0 in the settings means the output keeps the input's depth.
    const int depth = settings.depth ? settings.depth : input.depth;
    // The height is saved before the input is cleared, because the progress mapping still needs
    // it.
    const std::uint32_t height = input.height;
    ps_document document = document_from_image(input, depth);
    if (mask && !select_from_mask(document, *mask)) {
        error = mask_size_error(*mask, input.width, input.height);
        return false;
    }
    const alpha_channel alpha = alpha_of(input);
    // Emptying the input frees its pixel buffers while the filter runs, so the input image and the
    // document are not both held during the run.
    input = aehost::rgba_image{};
    // The output is made once the host has let the module's images go.
    if (!run_filter(settings, document, height, error, used))
        return false;
    // output is assigned only after the filter succeeds. On any failure the caller's output stays
    // untouched.
    output = image_from_document(document, alpha);
    return true;
}

} // namespace pshost
