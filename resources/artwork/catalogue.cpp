/*
 * Builds the fixed list of artwork entries and draws single entries on request. Each entry pairs a
 * name, a pixel size, a load scale and a role with a lambda that does the drawing. make_catalogue
 * fills the list the first time catalogue() is called, and every later call returns that same
 * vector. draw_entry runs an entry's lambda and throws when the canvas size disagrees with the
 * entry or when the cairo context has failed.
 */
#include "resources/artwork/catalogue.h"

#include <stdexcept>

#include "resources/artwork/brand.h"
#include "resources/artwork/controls.h"
#include "resources/artwork/icon_sheet.h"
#include "resources/artwork/unavailable_wheel.h"

namespace vx1::artwork {

namespace {

// Shorthand for icon-sheet entries. The lambda captures size, painter and style by value, so it
// stays usable after this call returns, and it draws only when invoked.
image_entry sheet(const char* name, int w, int h, double scale, glyph_painter paint,
                  sheet_style style = sheet_style::live)
{
    return {name, w, h, scale, image_role::icon_sheet, [=] { return draw_icon_sheet(w, h, paint, style); }};
}

std::vector<image_entry> make_catalogue()
{
    std::vector<image_entry> list = {
        {"button.png", 23, 44, 1, image_role::button_background, [] { return draw_button_background(23, 44); }},
        {"button_lut.png", 46, 44, 1, image_role::button_background, [] { return draw_button_background(46, 44); }},
        sheet("bypass.png", 64, 48, 2, paint_power),
        sheet("close.png", 60, 48, 2, paint_close),
        sheet("delete.png", 52, 56, 2, paint_trash),
        sheet("delete_disabled.png", 52, 56, 2, paint_trash, sheet_style::disabled),
        sheet("help.png", 20, 42, 2, paint_question),
        sheet("icon_load.png", 56, 56, 2, paint_folder_import),
        sheet("lut_export.png", 127, 40, 2, paint_lut_export),
        {"panel.png", 9, 9, 1, image_role::panel, [] { return draw_panel(panel_kind::plain); }},
        {"panel_first.png", 9, 9, 1, image_role::panel, [] { return draw_panel(panel_kind::body); }},
        {"panel_top.png", 9, 9, 1, image_role::panel, [] { return draw_panel(panel_kind::header); }},
        {"preset_menu.png", 370, 44, 2, image_role::picture, [] { return draw_menu_field(370, 44, false); }},
        {"preset_menu_clicked.png", 370, 44, 2, image_role::picture, [] { return draw_menu_field(370, 44, true); }},
        sheet("reset.png", 60, 48, 2, paint_reset),
        sheet("save.png", 56, 56, 2, paint_save),
        {"slider_handle.png", 40, 40, 2, image_role::picture, [] { return draw_slider_handle(40, 40); }},
        sheet("step_back.png", 22, 14, 1, paint_step_back),
        sheet("step_forward.png", 22, 14, 1, paint_step_forward),
        {"theme_nicht_verfuegbar.png", 678, 678, 2, image_role::picture,
         [] { return draw_unavailable_wheel(678, german_notice()); }},
        {"theme_not_available.png", 678, 678, 2, image_role::picture,
         [] { return draw_unavailable_wheel(678, english_notice()); }},
        {"logo_small.png", 136, 40, 2, image_role::picture, [] { return draw_logo_small(136, 40); }},
    };
    // Window icons follow the fixed entries, one for each size in window_icon_sizes: size 16 gives
    // "vx_icon_16.png", drawn 16 x 16 at scale 1.
    for (int size : window_icon_sizes)
        list.push_back({"vx_icon_" + std::to_string(size) + ".png", size, size, 1, image_role::window_icon,
                        [size] { return draw_window_icon(size); }});
    return list;
}

} // namespace

const std::vector<image_entry>& catalogue()
{
    // The function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const std::vector<image_entry> list = make_catalogue();
    return list;
}

canvas draw_entry(const image_entry& entry)
{
    canvas c = entry.draw();
    // The contact sheet places and frames tiles from the listed width and height, so a painter
    // that ignores them is reported as a logic error instead of being passed on.
    if (c.width() != entry.width || c.height() != entry.height)
        throw std::logic_error(entry.name + " was drawn at the wrong size");
    // Cairo errors stick to the context, so this one check after drawing catches a failure from
    // any earlier call on it.
    if (cairo_status(c.cr()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(entry.name + ": " + cairo_status_to_string(cairo_status(c.cr())));
    return c;
}

} // namespace vx1::artwork
