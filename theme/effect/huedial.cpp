/*
 * Builds the effect component: create_parameters makes the six parameters and takes the store's
 * default theme, on_host_event rebuilds the colour table from the current theme at each
 * render-begin unless bypassed, and process_pixel reads that table. The current theme is shared
 * with the state and editor code under theme_mutex, which rebuild_in_place_locked expects its
 * caller to hold.
 */
#include "theme/effect/huedial.h"

#include "theme/effect/theme_folder_intake.h"
#include "theme/effect/theme_server_setting.h"
#include "theme/effect/vault.h"

namespace vx1 {

// Starting as an identity table lets pixels pass unchanged until a theme is applied; the server
// URL is read once, here.
huedial::huedial()
    : current_lut(lut_init::identity),
      theme_server_base_url(theme_server_base_url_setting())
{
}

huedial::~huedial() = default;

bool huedial::query_interface(const std::string& name, void** out)
{
    // A match answers true even when out is null, so a caller can probe for the exporter without
    // taking it.
    if (id_from_name(name) == class_ids::lut_exporter) {
        if (out != nullptr)
            *out = static_cast<lut_exporter*>(this);
        return true;
    }
    return ccomponent_v1::query_interface(name, out);
}

void huedial::create_parameters()
{
    // Taken first: shared_from_this throws for a component not held by a shared pointer, before
    // any parameter is made.
    const std::shared_ptr<icomponent_v1> self = shared_from_this();

    // A second attach makes a fresh set bound to the new host instead of
    // doubling the list (and with it the saved parameter block).
    parameters_.clear();

    bypass_parameter = std::make_shared<huedial_bypass_parameter>(self, bypass_name, false);
    parameters_.push_back(bypass_parameter);

    angle_parameter = std::make_shared<cparameter_continuous_v1>(self, angle_name, 0.0f, 360.0f, 0.0f);
    parameters_.push_back(angle_parameter);
    strength_parameter = std::make_shared<cparameter_continuous_v1>(self, strength_name, 0.0f, 100.0f, 0.0f);
    parameters_.push_back(strength_parameter);

    // Hue, chroma and luminance default to 100, the middle of 0 to 200, which read_render_amounts
    // turns into a factor of 1.
    hue_parameter = std::make_shared<cparameter_continuous_v1>(self, hue_name, 0.0f, 200.0f, 100.0f);
    parameters_.push_back(hue_parameter);
    chroma_parameter = std::make_shared<cparameter_continuous_v1>(self, chroma_name, 0.0f, 200.0f, 100.0f);
    parameters_.push_back(chroma_parameter);
    luminance_parameter =
        std::make_shared<cparameter_continuous_v1>(self, luminance_name, 0.0f, 200.0f, 100.0f);
    parameters_.push_back(luminance_parameter);

    const std::shared_ptr<huedial_vault> vault = get_vault();
    const auto default_theme = vault->get_theme_collection()->get_default_theme();
    if (default_theme) {
        const std::lock_guard lock(theme_mutex);
        // Only an empty slot is filled, so a theme already chosen survives a second attach.
        if (!current_theme)
            current_theme = default_theme;
    }
    take_in_theme_folder(*vault);
}

// Percentages become factors: Strength 50 gives 0.5, Hue 150 gives 1.5.
huedial::render_amounts huedial::read_render_amounts()
{
    // The wheel turns against the theme's angles: Angle 90 asks for theme angle 270.
    return {
        360.0f - angle_parameter->get_float(),
        strength_parameter->get_float() / 100.0f,
        hue_parameter->get_float() / 100.0f,
        chroma_parameter->get_float() / 100.0f,
        luminance_parameter->get_float() / 100.0f,
    };
}

void huedial::rebuild_in_place_locked()
{
    if (!current_theme) {
        current_lut.set_identity();
        return;
    }
    const render_amounts amounts = read_render_amounts();
    current_theme->apply_theme(current_lut, amounts.angle, amounts.strength, amounts.hue, amounts.chroma,
                               amounts.luminance);
}

void huedial::on_host_event(host_event_v1 event)
{
    switch (event.type) {
    case host_event_type::component_attached:
        current_lut.set_identity();
        break;
    case host_event_type::render_begin: {
        // The reset comes before the bypass test, so a bypassed render reads identity rather than
        // the last look.
        current_lut.set_identity();
        if (!bypass_parameter || bypass_parameter->get_bool())
            break;
        const std::lock_guard lock(theme_mutex);
        rebuild_in_place_locked();
        break;
    }
    case host_event_type::render_result:
        show_preview(event);
        break;
    default:
        break;
    }
}

void huedial::rebuild_lut()
{
    const std::lock_guard lock(theme_mutex);
    if (!current_theme || !angle_parameter) {
        current_lut.set_identity();
        return;
    }
    rebuild_in_place_locked();
}

bool huedial::export_lut(lut_data* target)
{
    if (target == nullptr)
        return false;
    *target = make_lut_data(current_lut);
    return true;
}

} // namespace vx1
