#pragma once
// Renders an RGBA image through an effect module as the host would: global
// setup, parameter setup, one instance, the parameter values applied, then
// one frame: frame setup, render and frame setdown.
#include "hosts/aehost/ae_host.h"
#include "hosts/cli/editor_values.h"
#include "hosts/render/png_file.h"
#include "platform/ae/pf_basic.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // Open the effect's editor on the input first and render with the values
    // the user leaves in it.
    bool gui = false;
};

// The grade values an instance's controls hold, by control name, and the
// theme its saved state names.
struct grade_values {
    std::vector<std::pair<std::string, double>> values;
    std::optional<cli::state_theme> theme;
};

// The values as the tools print them after the editor.
cli::editor_values editor_values_of(const grade_values& chosen);

// False with a message when the module or a command fails. With gui, the
// values the editor left are put in chosen (when given).
// The input is taken over (pass it with std::move to spare its memory).
bool render_image(const render_settings& settings, rgba_image input, rgba_image& output, std::string& error,
                  grade_values* chosen = nullptr);

// Opens the editor (the options button) of inst on the picture as the layer
// the effect is applied to; returns when the user closed it. False with a
// message when the dialog fails.
bool run_editor_dialog(ae_host& host, effect_instance& inst, const rgba_image& picture, int depth,
                       std::string& error);

// One frame of inst rendered from the picture; false with a message. The
// output keeps the picture's alpha flag and carried chunks; the second form
// takes the picture's memory over.
bool render_instance(ae_host& host, effect_instance& inst, const rgba_image& picture, int depth,
                     rgba_image& output, std::string& error);
bool render_instance(ae_host& host, effect_instance& inst, rgba_image&& picture, int depth, rgba_image& output,
                     std::string& error);

// The values of the number controls of inst, in control order.
grade_values control_values(const effect_instance& inst);

} // namespace aehost
