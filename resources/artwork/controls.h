#pragma once
// Backgrounds of the editor's controls: button faces, panels (nine-part
// sources), drop-down fields and the slider handle.
#include "resources/artwork/canvas.h"

namespace vx1::artwork {

// Upper half the raised face, lower half the pressed face; drawn at the
// button's own pixel size (the buttons use them at scale 1).
canvas draw_button_background(int width, int height);

enum class panel_kind {
    plain,  // "panel.png"
    body,   // "panel_first.png": the right column and the toolbar's lower row
    header, // "panel_top.png": the toolbar's upper row
};

// A 9 x 9 nine-part source with 3-pixel margins: corners and edges are kept,
// the middle pixel is tiled.
canvas draw_panel(panel_kind kind);

// The drop-down field of the theme and preset menus (twice the logical size).
// Its rightmost 17 units hold the arrow; the middle half of the image is
// uniform across, since the theme menu is stretched by repeating a column
// there.
canvas draw_menu_field(int width, int height, bool open);

// The round handle of the sliders, riding on their dark track.
canvas draw_slider_handle(int width, int height);

} // namespace vx1::artwork
