#pragma once
// Renders an RGBA image through an effect module as the host would: global
// setup, parameter setup, one instance, the parameter values applied, then
// one frame: frame setup, render and frame setdown.
#include "hosts/render/png_file.h"
#include "platform/ae/pf_basic.h"

#include <functional>
#include <optional>
#include <string>

namespace aehost {

struct render_settings {
    std::string module_path;
    A_u_long appl_id = PF_APPL_ID_AFTER_EFFECTS;
    std::optional<double> angle, strength, hue, chroma, luminance;
    bool bypass = false;
    int depth = 0;   // 0: the input's depth, else 8 or 16
    int threads = 0; // 0: all hardware threads
    // Called with the fraction done as the host's iterate reports it.
    std::function<void(double)> progress;
};

// False with a message when the module or a command fails.
bool render_image(const render_settings& settings, const rgba_image& input, rgba_image& output,
                  std::string& error);

} // namespace aehost
