/*
 * Runs an effect plug-in over one image through the host. The image's RGBA pixels become a host
 * world of ARGB pixels: 8-bit, or deep with channels spanning 0..32768. The output world is read
 * back the same way. render_image keeps the host's required order: global setup, parameter setup,
 * sequence setup, the requested values, an optional editor dialog, then the render. Guards undo
 * the setups in reverse order on every return. The flattened sequence data is read afterwards only
 * to report the chosen theme.
 */
#include "hosts/render/render_job.h"

#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_memory.h"
#include "hosts/aehost/host_world.h"

#include <algorithm>
#include <cmath>

namespace aehost {
namespace {

// Deep world channels top out at 32768, not 65535, so every crossing between a deep world and a
// 16-bit PNG rescales.
constexpr std::uint32_t host_16bit_max = 32768;
constexpr std::uint32_t png_16bit_max = 65535;
constexpr std::uint32_t png_8bit_max = 255;

std::uint16_t rescale(std::uint32_t v, std::uint32_t from_max, std::uint32_t to_max)
{
    // Rounds to nearest and clamps to to_max. For example, 8-bit 128 becomes (128*32768+127)/255 =
    // 16448, and 16448 goes back to (16448*255+16384)/32768 = 128, so 8-bit values survive the
    // round trip.
    return std::uint16_t(std::min<std::uint64_t>(to_max, (std::uint64_t(v) * to_max + from_max / 2) / from_max));
}

void fill_input(const rgba_image& in, owned_world& world)
{
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x) {
            // Offset of this pixel's R in the tightly packed RGBA source.
            std::size_t i = (std::size_t(y) * in.width + x) * 4;
            if (world.deep()) {
                // Each world pixel is filled as A, R, G, B, hence the channel order 3, 0, 1, 2.
                auto c = [&](int k) {
                    return in.depth == 16 ? rescale(in.rgba16[i + k], png_16bit_max, host_16bit_max)
                                          : rescale(in.rgba8[i + k], png_8bit_max, host_16bit_max);
                };
                *world.pixel16(A_long(x), A_long(y)) = {c(3), c(0), c(1), c(2)};
            } else {
                auto c = [&](int k) {
                    return in.depth == 16 ? std::uint8_t(rescale(in.rgba16[i + k], png_16bit_max, png_8bit_max))
                                          : in.rgba8[i + k];
                };
                *world.pixel8(A_long(x), A_long(y)) = {c(3), c(0), c(1), c(2)};
            }
        }
}

// An 8-bit world's pixels (A, R, G, B) and an 8-bit image's (R, G, B, A) are
// the same four bytes in another order: the one buffer changes hands and is
// reordered in place, so a large picture never exists twice.
void argb_from_rgba(std::vector<std::uint8_t>& pixels)
{
    // The i + 3 bound leaves any trailing partial quad untouched. Each quad is rotated right by
    // one byte, so R,G,B,A becomes A,R,G,B.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const std::uint8_t a = pixels[i + 3];
        pixels[i + 3] = pixels[i + 2];
        pixels[i + 2] = pixels[i + 1];
        pixels[i + 1] = pixels[i];
        pixels[i] = a;
    }
}

void rgba_from_argb(std::vector<std::uint8_t>& pixels)
{
    // The inverse rotation, from A,R,G,B back to R,G,B,A.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const std::uint8_t a = pixels[i];
        pixels[i] = pixels[i + 1];
        pixels[i + 1] = pixels[i + 2];
        pixels[i + 2] = pixels[i + 3];
        pixels[i + 3] = a;
    }
}

rgba_image read_output(owned_world& world)
{
    rgba_image out;
    out.width = std::uint32_t(world.world.width);
    out.height = std::uint32_t(world.world.height);
    out.depth = world.deep() ? 16 : 8;
    // The buffer is taken over only for an 8-bit world whose rows have no padding. data is then
    // nulled so the world keeps no pointer into the moved vector.
    if (!world.deep() && world.world.rowbytes == A_long(out.width) * 4) {
        rgba_from_argb(world.pixels);
        out.rgba8 = std::move(world.pixels);
        world.world.data = nullptr;
        return out;
    }
    // Otherwise each pixel is copied through the world's accessors, and deep channels are rescaled
    // up to 65535.
    std::size_t n = std::size_t(out.width) * out.height * 4;
    if (world.deep())
        out.rgba16.resize(n);
    else
        out.rgba8.resize(n);
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x) {
            std::size_t i = (std::size_t(y) * out.width + x) * 4;
            if (world.deep()) {
                const PF_Pixel16& p = *world.pixel16(A_long(x), A_long(y));
                std::uint16_t c[4] = {p.red, p.green, p.blue, p.alpha};
                for (int k = 0; k < 4; ++k)
                    out.rgba16[i + k] = rescale(c[k], host_16bit_max, png_16bit_max);
            } else {
                const PF_Pixel& p = *world.pixel8(A_long(x), A_long(y));
                std::uint8_t c[4] = {p.red, p.green, p.blue, p.alpha};
                std::copy(c, c + 4, out.rgba8.begin() + std::ptrdiff_t(i));
            }
        }
    return out;
}

// The picture as a host world of the given depth (8 or 16).
owned_world world_from_image(const rgba_image& picture, int depth)
{
    owned_world world(A_long(picture.width), A_long(picture.height), depth == 16);
    fill_input(picture, world);
    return world;
}

// The same, taking the picture's pixels over where the depths allow.
owned_world world_from_image(rgba_image&& picture, int depth)
{
    // Only 8-bit into 8-bit can reuse the buffer. Other depths convert a copy and then empty the
    // picture, so its memory is released before the render.
    if (picture.depth != 8 || depth != 8) {
        owned_world world = world_from_image(picture, depth);
        picture = rgba_image{};
        return world;
    }
    owned_world world;
    argb_from_rgba(picture.rgba8);
    world.pixels = std::move(picture.rgba8);
    world.world.data = world.pixels.data();
    // Rows are packed at width*4 bytes, which is the layout read_output's fast path checks for.
    world.world.rowbytes = A_long(picture.width) * 4;
    world.world.width = A_long(picture.width);
    world.world.height = A_long(picture.height);
    world.world.extent_hint = {0, 0, world.world.width, world.world.height};
    world.world.world_flags = 0;
    picture = rgba_image{};
    return world;
}

std::string command_failure(const char* what, PF_Err err, const ae_host& host)
{
    // Out of memory gets its own wording and skips the plug-in's message.
    if (err == PF_Err_OUT_OF_MEMORY)
        return std::string("the plug-in failed ") + what + ": not enough memory (error " + std::to_string(err) + ")";
    std::string text = std::string("the plug-in failed ") + what + " (error " + std::to_string(err) + ")";
    // The plug-in's return message is appended only when it is non-empty.
    if (host.last_out().return_msg[0])
        text += ": " + std::string(host.last_out().return_msg);
    return text;
}

// The theme the instance's state names, read from its flattened sequence
// data (a header, then the effect's state).
std::optional<cli::state_theme> instance_theme(ae_host& host, effect_instance& inst)
{
    // The first 16 bytes of the flattened data are a header; the theme is parsed from the state
    // after it.
    constexpr std::size_t sequence_header_size = 16;
    if (host.sequence_flatten(inst) != PF_Err_NONE)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes = handle_bytes(inst.sequence_data);
    // Data no longer than the header holds no state, so no theme is reported.
    if (bytes.size() <= sequence_header_size)
        return std::nullopt;
    return cli::theme_in_state(bytes.data() + sequence_header_size, bytes.size() - sequence_header_size);
}

} // namespace

bool render_image(const render_settings& settings, rgba_image input, rgba_image& output, std::string& error,
                  grade_values* chosen)
{
    ae_host host(settings.module_path, settings.appl_id);
    if (!host.loaded()) {
        error = host.load_error();
        return false;
    }
    if (settings.threads > 0)
        host.set_render_threads(settings.threads);
    if (PF_Err err = host.global_setup()) {
        error = command_failure("at global setup", err, host);
        return false;
    }
    // Set only after global setup succeeds. Being declared before the sequence guard, it is
    // destroyed after it, so sequence setdown always precedes global setdown.
    struct global_setdown_on_return {
        ae_host& h;
        ~global_setdown_on_return() { h.global_setdown(); }
    } setdown{host};
    if (PF_Err err = host.params_setup()) {
        error = command_failure("at parameter setup", err, host);
        return false;
    }
    auto inst = host.new_instance();
    if (PF_Err err = host.sequence_setup(*inst)) {
        error = command_failure("at sequence setup", err, host);
        return false;
    }
    struct sequence_setdown_on_return {
        ae_host& h;
        effect_instance& i;
        ~sequence_setdown_on_return() { h.sequence_setdown(i); }
    } sequence_setdown{host, *inst};

    // Only settings that hold a value are applied. Bypass is written as 1.0 when set and is
    // otherwise left at the plug-in's own value.
    const std::pair<const char*, std::optional<double>> values[] = {
        {"Angle", settings.angle},         {"Strength", settings.strength},
        {"Hue", settings.hue},             {"Chroma", settings.chroma},
        {"Luminance", settings.luminance}, {"Global Bypass", settings.bypass ? std::optional(1.0) : std::nullopt}};
    for (const auto& [name, value] : values) {
        if (!value)
            continue;
        int index = inst->find_param(name);
        // A name the effect lacks, or a value it refuses, fails the whole render.
        if (index < 0 || !ae_host::set_value(*inst, index, *value)) {
            error = std::string("the effect has no parameter \"") + name + "\"";
            return false;
        }
        // Reported as a user change after each set, so the plug-in reacts as it would to an edit
        // in the UI.
        host.user_changed_param(*inst, index);
    }

    // A depth of 0 in the settings keeps the input image's depth.
    int depth = settings.depth ? settings.depth : input.depth;
    if (settings.gui) {
        if (!run_editor_dialog(host, *inst, input, depth, error))
            return false;
        if (chosen)
            *chosen = control_values(*inst);
    }
    if (settings.progress)
        host.set_progress([&](A_long current, A_long total) {
            if (total > 0)
                settings.progress(double(current) / double(total));
        });
    // The input is moved in so an 8-bit picture's pixels can become the world's.
    if (!render_instance(host, *inst, std::move(input), depth, output, error))
        return false;
    // The theme is read only when the dialog ran, after the render, from freshly flattened
    // sequence data.
    if (settings.gui && chosen)
        chosen->theme = instance_theme(host, *inst);
    return true;
}

bool run_editor_dialog(ae_host& host, effect_instance& inst, const rgba_image& picture, int depth,
                       std::string& error)
{
    const owned_world layer = world_from_image(picture, depth);
    // Every request gets a fresh world holding a copy of the layer's pixels. The callback captures
    // layer by reference, so it must not outlive this call.
    inst.layer = [&layer](A_long, owned_world& frame) {
        frame = owned_world(layer.world.width, layer.world.height, layer.deep());
        frame.pixels = layer.pixels;
        frame.world.data = frame.pixels.data();
        return true;
    };
    PF_Err err = host.press_options_button(inst);
    // Cleared before layer goes out of scope, so no later call reaches a destroyed world.
    inst.layer = nullptr;
    if (err) {
        error = command_failure("in the editor dialog", err, host);
        return false;
    }
    return true;
}

bool render_instance(ae_host& host, effect_instance& inst, rgba_image&& picture, int depth, rgba_image& output,
                     std::string& error)
{
    // Alpha and chunks are saved first because the picture is consumed when the input world is
    // built.
    const bool alpha = picture.alpha;
    std::vector<png_chunk> chunks = std::move(picture.chunks);
    owned_world out_world;
    {
        // The inner scope frees the input world before the output is read back, so the two
        // pictures and the converted copy never coexist.
        owned_world in_world = world_from_image(std::move(picture), depth);
        out_world = owned_world(in_world.world.width, in_world.world.height, depth == 16);
        if (PF_Err err = host.render_frame(inst, in_world.world, out_world.world)) {
            error = command_failure("to render", err, host);
            return false;
        }
    }
    output = read_output(out_world);
    output.alpha = alpha;
    output.chunks = std::move(chunks);
    return true;
}

bool render_instance(ae_host& host, effect_instance& inst, const rgba_image& picture, int depth,
                     rgba_image& output, std::string& error)
{
    // Copies the picture and forwards to the rvalue overload, leaving the caller's image intact.
    return render_instance(host, inst, rgba_image(picture), depth, output, error);
}

cli::editor_values editor_values_of(const grade_values& chosen)
{
    cli::editor_values v;
    for (const auto& [name, value] : chosen.values) {
        // Each name is compared as a string. A name matching none of the six is ignored, as is any
        // field that never appears.
        const std::string n = name;
        if (n == "Angle")
            v.angle = value;
        else if (n == "Strength")
            v.strength = value;
        else if (n == "Hue")
            v.hue = value;
        else if (n == "Chroma")
            v.chroma = value;
        else if (n == "Luminance")
            v.luminance = value;
        else if (n == "Global Bypass")
            v.bypass = value != 0;
    }
    v.theme = chosen.theme;
    return v;
}

grade_values control_values(const effect_instance& inst)
{
    grade_values out;
    // Index 0 is skipped. Only float sliders, sliders, popups and checkboxes are recorded, each as
    // a double; every other parameter type is dropped.
    for (std::size_t i = 1; i < inst.params.size(); ++i) {
        const PF_ParamDef& def = inst.params[i];
        switch (def.param_type) {
        case PF_Param_FLOAT_SLIDER: out.values.emplace_back(def.name, def.u.fs_d.value); break;
        case PF_Param_SLIDER: out.values.emplace_back(def.name, double(def.u.sd.value)); break;
        case PF_Param_POPUP: out.values.emplace_back(def.name, double(def.u.pd.value)); break;
        case PF_Param_CHECKBOX: out.values.emplace_back(def.name, double(def.u.bd.value)); break;
        default: break;
        }
    }
    return out;
}

} // namespace aehost
