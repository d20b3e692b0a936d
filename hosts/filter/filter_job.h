#pragma once
// Runs a PNG image through a filter module as Photoshop would: the image
// becomes an RGB document of 8 or 16 bits, an optional grey mask its
// selection, the settings an action step played without its dialog, and the
// filtered document the output image (alpha kept as it was).
#include "hosts/cli/editor_values.h"
#include "hosts/pshost/ps_document.h"
#include "hosts/render/png_file.h"

#include <functional>
#include <optional>
#include <string>

namespace pshost {

struct filter_settings {
    std::string module_path;
    std::optional<double> angle, strength, hue, chroma, luminance;
    int depth = 0; // 0: the input's depth, else 8 or 16
    // Where the registry persists between runs; empty keeps it in memory.
    std::string registry_file;
    // The step is played with its dialog: the editor opens on the image with
    // these values, and the image is rendered with the values the user leaves
    // in it when the window closes.
    bool with_dialog = false;
    // Called with the fraction done as rows are rendered.
    std::function<void(double)> progress;
};

// The document of an image at depth 8 or 16 (16-bit samples run to 32768).
ps_document document_from_image(const aehost::rgba_image& image, int depth);
// The grey (red) channel of mask as the document's selection; false when the
// sizes differ.
bool select_from_mask(ps_document& document, const aehost::rgba_image& mask);
// What is said when they differ: both sizes.
std::string mask_size_error(const aehost::rgba_image& mask, std::uint32_t width, std::uint32_t height);

// An image's alpha, all that the output takes from the input once the
// document is made, with whether the image had any (none kept when not) and
// the chunks carried to the output.
struct alpha_channel {
    int depth = 8;
    bool present = true;
    std::vector<std::uint8_t> alpha8;
    std::vector<std::uint16_t> alpha16;
    std::vector<aehost::png_chunk> chunks;
};
alpha_channel alpha_of(const aehost::rgba_image& image);
// The document's pixels at the document's depth, with that alpha.
aehost::rgba_image image_from_document(const ps_document& document, const alpha_channel& alpha);

// The host's progress calls of a filter run over an image height rows high,
// as the fraction of the grading done.
std::function<void(std::int32_t, std::int32_t)> grading_progress(std::uint32_t height,
                                                                  std::function<void(double)> progress);

// Words for a filter's result code, with the code.
std::string failure_text(OSErr result);

// The five values a run rendered with, as the filter recorded them, and the
// theme its recorded state names.
struct grade_values {
    double angle = 0, strength = 0, hue = 0, chroma = 0, luminance = 0;
    std::optional<cli::state_theme> theme;
};

class ps_host;

// The values the filter recorded at the host's last finish; false with a
// message when one is missing.
bool recorded_values(const ps_host& host, grade_values& used, std::string& error);
// The values as the tools print them after the editor.
cli::editor_values editor_values_of(const grade_values& used);

// False with a message when the module, the mask or the filter fails (a
// cancel in the editor included). used, when given, receives the values the
// image was rendered with. The input is taken over and given up as soon as
// the document holds its pixels.
bool filter_image(const filter_settings& settings, aehost::rgba_image&& input, const aehost::rgba_image* mask,
                  aehost::rgba_image& output, std::string& error, grade_values* used = nullptr);

} // namespace pshost
