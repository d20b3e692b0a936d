#pragma once
// The editor's look in one place: every colour and stroke of the artwork is
// named here, so a changed colour is one line.
namespace vx1::artwork {

struct colour {
    double r, g, b, a;
};

// 0..255 components, as the editor's colours are written.
constexpr colour rgb(int r, int g, int b, double alpha = 1.0)
{
    return {r / 255.0, g / 255.0, b / 255.0, alpha};
}

namespace palette {

// The frame's own background; everything is judged against it.
inline constexpr colour editor_background = rgb(47, 47, 47);

// Panels (nine-part sources).
inline constexpr colour panel_fill = rgb(52, 52, 52);
inline constexpr colour panel_edge = rgb(34, 34, 34);
inline constexpr colour panel_highlight = rgb(64, 64, 64);
inline constexpr colour header_fill = rgb(40, 40, 40);
inline constexpr colour header_edge = rgb(28, 28, 28);
inline constexpr colour header_highlight = rgb(50, 50, 50);

// Raised button face: a soft top-to-bottom ramp with a lit top edge.
inline constexpr colour face_top = rgb(74, 74, 74);
inline constexpr colour face_bottom = rgb(62, 62, 62);
inline constexpr colour face_edge = rgb(28, 28, 28);
inline constexpr colour face_highlight = rgb(96, 96, 96);
// Pressed face: sunk, darker at the top where the shadow falls.
inline constexpr colour pressed_top = rgb(36, 36, 36);
inline constexpr colour pressed_bottom = rgb(44, 44, 44);
inline constexpr colour pressed_edge = rgb(22, 22, 22);
inline constexpr colour pressed_shadow = rgb(20, 20, 20, 0.55);

// Drop-down fields (theme and preset menus): inset, darker than the panel.
inline constexpr colour field_fill = rgb(33, 33, 33);
inline constexpr colour field_edge = rgb(22, 22, 22);
inline constexpr colour field_lip = rgb(70, 70, 70, 0.55);
inline constexpr colour field_divider = rgb(58, 58, 58);
inline constexpr colour field_open_fill = rgb(37, 37, 37);
inline constexpr colour field_open_edge = rgb(108, 108, 108);
inline constexpr colour field_open_arrow_fill = rgb(60, 60, 60);

// Icon glyphs: four looks of the 2 x 2 sheets.
inline constexpr colour glyph = rgb(184, 184, 184);
inline constexpr colour glyph_hovered = rgb(240, 240, 240);
inline constexpr colour accent = rgb(96, 194, 80);
inline constexpr colour accent_hovered = rgb(142, 226, 124);
inline constexpr colour glyph_disabled = rgb(86, 86, 86);

// Slider handle: a light knob that reads on the dark (35, 35, 35) track.
inline constexpr colour knob_top = rgb(214, 214, 214);
inline constexpr colour knob_bottom = rgb(164, 164, 164);
inline constexpr colour knob_edge = rgb(18, 18, 18, 0.85);
inline constexpr colour knob_dimple = rgb(120, 120, 120);

// The wheel shown when a theme is not available: a quiet graticule.
inline constexpr colour wheel_disc_centre = rgb(62, 62, 62);
inline constexpr colour wheel_disc_rim = rgb(50, 50, 50);
inline constexpr colour wheel_rim_edge = rgb(30, 30, 30);
inline constexpr colour graticule = rgb(80, 80, 80);
inline constexpr colour graticule_faint = rgb(70, 70, 70);
inline constexpr colour notice_plate = rgb(30, 30, 30, 0.92);
inline constexpr colour notice_title = rgb(226, 226, 226);
inline constexpr colour notice_hint = rgb(150, 150, 150);

// Brand: word mark and window icon.
inline constexpr colour wordmark_strong = rgb(222, 222, 222);
inline constexpr colour wordmark_light = rgb(160, 160, 160);
inline constexpr colour tile_top = rgb(64, 64, 64);
inline constexpr colour tile_bottom = rgb(36, 36, 36);
inline constexpr colour tile_edge = rgb(20, 20, 20);
inline constexpr colour dial_handle = rgb(245, 245, 245);

// Contact sheet captions.
inline constexpr colour caption = rgb(170, 170, 170);
inline constexpr colour caption_dim = rgb(120, 120, 120);

// Hue ring of the brand marks: the same saturation and lightness as the
// built-in theme's wheel, so the marks look like the wheel they stand for.
inline constexpr double ring_saturation = 0.62;
inline constexpr double ring_lightness = 0.56;

} // namespace palette
} // namespace vx1::artwork
