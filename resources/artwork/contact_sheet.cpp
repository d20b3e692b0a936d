/*
 * Composes one large review image from the already drawn catalogue images. draw_contact_sheet
 * first lays every entry out in rows, sorted by height. It then derives the canvas height from
 * that layout and from the fixed sizes of two further sections. One is a mock of the editor's
 * right column, assembled by paint_column. The other is the grids of every button in every state
 * from paint_state_grid: at zoom 1, at zoom 2, and the zoom-1 grid drawn off-screen and enlarged
 * threefold. Images are fetched by name through sheet_images, which throws on a missing name, and
 * icon scales come from the catalogue.
 */
#include "resources/artwork/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "resources/artwork/catalogue.h"
#include "resources/artwork/fonts.h"

namespace vx1::artwork {

namespace {

// Layout sizes in sheet pixels: the outer margin, the total sheet width, the spacing between
// tiles, and the room under each tile for its two caption lines.
constexpr int margin = 28;
constexpr int sheet_width = 2360;
constexpr int gap = 28;
constexpr int caption_height = 34;

struct rect {
    double l, t, r, b;
    double w() const { return r - l; }
    double h() const { return b - t; }
};

// Keeps only a reference to the caller's map, so it must not outlive that map. A missing name
// throws logic_error naming the image, so a mismatch between the layout and the drawn images fails
// loudly.
class sheet_images {
public:
    explicit sheet_images(const std::map<std::string, canvas>& images) : images_(images) {}
    const canvas& operator[](const std::string& name) const
    {
        auto found = images_.find(name);
        if (found == images_.end())
            throw std::logic_error("contact sheet: no image " + name);
        return found->second;
    }

private:
    const std::map<std::string, canvas>& images_;
};

// Linear search through the catalogue by name; the first match wins, and an unknown name throws
// logic_error.
double scale_of(const std::string& name)
{
    for (const auto& e : catalogue())
        if (e.name == name)
            return e.scale;
    throw std::logic_error("contact sheet: no catalogue entry " + name);
}

// Paints the image of `scale` pixels per unit so that its point (sx, sy), in
// units, lands on (dx, dy), clipped to clip; as the toolkit draws a bitmap
// from an offset into a rectangle.
void paint_part(cairo_t* cr, const canvas& image, double scale, double sx, double sy, const rect& clip,
                cairo_filter_t filter = CAIRO_FILTER_GOOD)
{
    cairo_save(cr);
    cairo_rectangle(cr, clip.l, clip.t, clip.w(), clip.h());
    cairo_clip(cr);
    // Translating by the clip origin minus (sx, sy) and then scaling by 1/scale brings image pixel
    // (sx*scale, sy*scale) to the clip's top-left. For example, with scale 2 and sx = 10, source
    // pixel column 20 lands on clip.l.
    cairo_translate(cr, clip.l - sx, clip.t - sy);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
}

void paint_at(cairo_t* cr, const canvas& image, double scale, double x, double y)
{
    // The whole image with its top-left at (x, y), filling width/scale by height/scale units; the
    // 136 x 40 logo at scale 2 takes 68 x 20.
    paint_part(cr, image, scale, 0, 0, {x, y, x + image.width() / scale, y + image.height() / scale});
}

// A 3-pixel-margin nine-part source spread over r; its edges and middle are
// uniform, so stretching them equals tiling them.
void paint_nine_part(cairo_t* cr, const canvas& source, const rect& r)
{
    // The margin is the same in source pixels and destination units, so corner cells are copied
    // one to one and only the edges and the middle are scaled.
    constexpr double m = 3;
    const double sw = source.width(), sh = source.height();
    // Row 0 holds the source cut lines and row 1 the destination ones; cell i spans entries i and
    // i+1. For a 9-pixel source spread over 0..494, the columns 0,3,6,9 map to 0,3,491,494, so the
    // middle 3 pixels stretch to 488 units.
    const double xs[2][4] = {{0, m, sw - m, sw}, {r.l, r.l + m, r.r - m, r.r}};
    const double ys[2][4] = {{0, m, sh - m, sh}, {r.t, r.t + m, r.b - m, r.b}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double sx0 = xs[0][i], sx1 = xs[0][i + 1], sy0 = ys[0][j], sy1 = ys[0][j + 1];
            const double dx0 = xs[1][i], dx1 = xs[1][i + 1], dy0 = ys[1][j], dy1 = ys[1][j + 1];
            cairo_save(cr);
            cairo_rectangle(cr, dx0, dy0, dx1 - dx0, dy1 - dy0);
            cairo_clip(cr);
            cairo_translate(cr, dx0, dy0);
            // Each of the nine cells gets its own factor: 1 for corners, and destination span over
            // source span for the stretched parts.
            cairo_scale(cr, (dx1 - dx0) / (sx1 - sx0), (dy1 - dy0) / (sy1 - sy0));
            cairo_translate(cr, -sx0, -sy0);
            cairo_set_source_surface(cr, source.surface(), 0, 0);
            // Nearest filtering keeps stretched edge pixels from blending with their neighbours.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
}

struct button_state {
    bool pressed, hovered, on;
};

// An image button as the editor draws it: background half by pressed, icon
// cell by hovered and on, the cell centred and its edges on whole units.
void paint_button(cairo_t* cr, const canvas* background, const canvas& icon, double icon_scale, const rect& r,
                  button_state s)
{
    // The background holds the raised face on top and the pressed face below. Pressed offsets the
    // source by half the height, drawn at scale 1 so pixels map one to one into r.
    if (background) {
        const double half = background->height() / 2.0;
        paint_part(cr, *background, 1.0, 0, s.pressed ? half : 0, r);
    }
    // An icon sheet is 2 x 2 cells, so one cell is half the image in units. The 64 x 48 bypass
    // sheet at scale 2 gives a 16 x 12 cell.
    const double cw = icon.width() / icon_scale / 2, ch = icon.height() / icon_scale / 2;
    const double l = r.l + (r.w() - cw) / 2, t = r.t + (r.h() - ch) / 2;
    // Each edge is rounded to the nearest whole unit. For r = {451, 37, 474, 59} and a 16 x 12
    // cell: l = 454.5 becomes 455 and t = 42 stays 42, giving the cell 455..471 by 42..54.
    const rect cell{std::floor(l + 0.5), std::floor(t + 0.5), std::floor(l + cw + 0.5), std::floor(t + ch + 0.5)};
    // Hovered selects the right column of the sheet and on selects the bottom row.
    paint_part(cr, icon, icon_scale, s.hovered ? cw : 0, s.on ? ch : 0, cell);
}

void caption(cairo_t* cr, const std::string& text, double x, double baseline, const colour& c = palette::caption,
             double size = 12)
{
    // Left-aligned text of the regular weight, starting at x on the given baseline.
    select_font(cr, weight::regular, size);
    set_source(cr, c);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

void text_in(cairo_t* cr, const std::string& text, const rect& r, weight w, double size, const colour& c,
             bool right_aligned = false)
{
    select_font(cr, w, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Centres the line box (ascent plus descent) vertically in r. For a box 18 high with ascent 11
    // and descent 3, the baseline lies 2 + 11 = 13 below r.t.
    const double baseline = r.t + (r.h() - (fe.ascent + fe.descent)) / 2 + fe.ascent;
    set_source(cr, c);
    // When right-aligned, the text's advance ends exactly at r.r.
    cairo_move_to(cr, right_aligned ? r.r - text_advance(cr, text) : r.l, baseline);
    cairo_show_text(cr, text.c_str());
}

// The theme menu's images widened as the editor widens them: caps of a
// quarter of the image at each end, the column between repeated.
void paint_stretched_menu(cairo_t* cr, const canvas& image, double scale, const rect& r)
{
    // Width in units with the cap floored: the 370-pixel preset field at scale 2 gives sw = 185
    // and cap = 46.
    const double sw = image.width() / scale;
    const double cap = std::floor(sw * 0.25);
    paint_part(cr, image, scale, 0, 0, {r.l, r.t, r.l + cap, r.b});
    // One-unit strips each repeat source column cap. For the 339-wide menu in paint_column, the
    // strips run from 46 to 292 and meet the right cap at 293.
    for (double x = cap; x < r.w() - cap; x += 1)
        paint_part(cr, image, scale, cap, 0, {r.l + x, r.t, r.l + x + 1, r.b});
    paint_part(cr, image, scale, sw - cap, 0, {r.r - cap, r.t, r.r, r.b});
}

struct slider_setup {
    const char* name;
    double value; // 0..200
};

void paint_slider(cairo_t* cr, const canvas& handle, const rect& row, const slider_setup& s)
{
    // The handle is drawn at scale 2, so half its pixel width is its width in units: 40 pixels
    // gives 20.
    const double hw = handle.width() / 2.0;
    const double lo = row.l, hi = row.r - hw;
    // Maps values 0..200 linearly onto the handle's left edge, so at 200 its right edge meets
    // row.r. On a row from 71 to 411, value 100 gives 71 + 320 * 0.5 = 231.
    auto handle_left = [&](double value) { return lo + (hi - lo) * value / 200.0; };
    const rect track{row.l, row.t + 14, row.r, row.b - 4};

    set_source(cr, rgb(100, 100, 100));
    cairo_set_line_width(cr, 2);
    // The mid-value mark runs through the handle's centre at value 100: 231 + 10 = 241 in that
    // example.
    const double mark = handle_left(100) + hw / 2;
    cairo_move_to(cr, mark, row.t + 10);
    cairo_line_to(cr, mark, row.b);
    cairo_stroke(cr);

    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // The track is rows 14 to 4 from the bottom of the row, 20 units high for a 38-unit row, with
    // round ends of radius 10.
    const double radius = track.h() / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, track.r - radius, track.t + radius, radius, -pi / 2, pi / 2);
    cairo_arc(cr, track.l + radius, track.t + radius, radius, pi / 2, 3 * pi / 2);
    cairo_close_path(cr);
    set_source(cr, rgb(35, 35, 35));
    cairo_fill_preserve(cr);
    set_source(cr, rgb(100, 100, 100));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);

    // The handle's top is aligned with the top of the track.
    paint_at(cr, handle, 2, handle_left(s.value), row.t + 14);

    char number[32];
    std::snprintf(number, sizeof number, "%.2f", 200.0);
    text_in(cr, number, {row.r - 50, row.t, row.r, row.t + 10}, weight::regular, 10, rgb(150, 150, 150), true);
    const std::string label = std::string(s.name) + ":";
    text_in(cr, label, {row.l, row.t, row.l + 100, row.t + 10}, weight::regular, 10, rgb(150, 150, 150));
    // text_advance measures with the context's current font, so the label's font is set again
    // before measuring the width the value must follow.
    select_font(cr, weight::regular, 10);
    const double label_width = text_advance(cr, label);
    // The value starts right after the measured label, inside the same 100-unit box, and is drawn
    // in white to stand apart from the grey label.
    std::snprintf(number, sizeof number, " %.2f", s.value);
    text_in(cr, number, {row.l + label_width, row.t, row.l + 100, row.t + 10}, weight::regular, 10,
            rgb(255, 255, 255));
}

// The editor's right column (toolbar and panel) at UI scale 1, origin at its
// top-left corner; 494 x 824 units.
void paint_column(cairo_t* cr, const sheet_images& img)
{
    // Fills the column's full 494 x 824 units with the editor background before the panels are
    // laid over it.
    set_source(cr, palette::editor_background);
    cairo_rectangle(cr, 0, 0, 494, 824);
    cairo_fill(cr);

    // Toolbar, upper row.
    paint_nine_part(cr, img["panel_top.png"], {0, 0, 494, 32});
    const canvas& logo = img["logo_small.png"];
    // The logo is 20 units high at scale 2, so (32 - 20) / 2 places it 6 units down, centred in
    // the 32-unit row.
    paint_at(cr, logo, 2, 20, (32 - logo.height() / 2.0) / 2);
    const canvas& button = img["button.png"];
    paint_button(cr, &button, img["help.png"], 2, {451, 5, 474, 27}, {false, false, false});

    // Toolbar, lower row.
    paint_nine_part(cr, img["panel_first.png"], {0, 32, 494, 64});
    paint_at(cr, img["preset_menu.png"], 2, 20, 37);
    // The label starts 5 units inside the field painted just before it.
    text_in(cr, "Preset:", {22 + 5, 39, 185, 57}, weight::bold, 12, rgb(100, 100, 100));
    paint_button(cr, &button, img["save.png"], 2, {209, 37, 232, 59}, {false, false, false});
    paint_button(cr, &button, img["delete_disabled.png"], 2, {236, 37, 259, 59}, {false, false, false});
    // Only the LUT export button uses the 46-pixel background, matching its 46-unit rectangle.
    paint_button(cr, &img["button_lut.png"], img["lut_export.png"], 2, {263, 37, 309, 59}, {false, false, false});
    paint_button(cr, &button, img["step_back.png"], 1, {343, 37, 366, 59}, {false, false, false});
    paint_button(cr, &button, img["step_forward.png"], 1, {370, 37, 393, 59}, {false, false, false});
    paint_button(cr, &button, img["close.png"], 2, {397, 37, 420, 59}, {false, false, false});
    paint_button(cr, &button, img["reset.png"], 2, {424, 37, 447, 59}, {false, false, false});
    // Bypass is the only toolbar button shown in its on state.
    paint_button(cr, &button, img["bypass.png"], 2, {451, 37, 474, 59}, {false, false, true});

    // Scrolling panel below.
    cairo_save(cr);
    // Everything up to the restore is in panel coordinates, starting below the 64-unit toolbar.
    cairo_translate(cr, 0, 64);
    paint_nine_part(cr, img["panel_first.png"], {0, 0, 482, 760});
    set_source(cr, rgb(0, 0, 0));
    // A 12-unit black strip right of the 482-unit panel, with a 10 x 600 background-coloured bar
    // inset inside it.
    cairo_rectangle(cr, 482, 0, 12, 760);
    cairo_fill(cr);
    set_source(cr, palette::editor_background);
    cairo_rectangle(cr, 483, 1, 10, 600);
    cairo_fill(cr);

    paint_stretched_menu(cr, img["preset_menu.png"], 2, {56, 40, 395, 62});
    text_in(cr, "Huedial Essentials", {56 + 5, 40, 372, 63}, weight::bold, 12, rgb(200, 200, 200));
    paint_button(cr, &button, img["icon_load.png"], 2, {402, 40, 426, 62}, {false, false, false});
    set_source(cr, rgb(26, 186, 0));
    // A green bar at 0.6 of the 340-unit menu span, 204 units wide.
    cairo_rectangle(cr, 56, 70, (396 - 56) * 0.6, 7);
    cairo_fill(cr);

    const canvas& wheel = img["theme_not_available.png"];
    // The 678-pixel wheel at scale 2 takes 339 units, with its top-left at (71, 108).
    paint_at(cr, wheel, 2, 71, 108);
    cairo_set_line_width(cr, 3);
    set_source(cr, rgb(87, 87, 87));
    // The ring centre is 6 units in plus half of 340 - 12, i.e. (241, 278), with radius 6.
    cairo_arc(cr, 71 + 6 + 0.5 * (340 - 12), 108 + 6 + 0.5 * (340 - 12), 6, 0, 2 * pi);
    cairo_stroke(cr);

    const canvas& handle = img["slider_handle.png"];
    const slider_setup sliders[] = {{"Hue", 100}, {"Chroma", 132}, {"Luminance", 84}};
    // The slider rows start at 488 and step by 60 (488, 548, 608); each is 38 high and 340 wide.
    double top = 448 + 40;
    for (const auto& s : sliders) {
        paint_slider(cr, handle, {71, top, 411, top + 38}, s);
        top += 60;
    }
    cairo_restore(cr);
}

struct state_column {
    const char* label;
    button_state state;
};

// Five columns; the pressed column is also hovered, so it shows the pressed face with the hovered
// icon cell.
constexpr state_column state_columns[] = {
    {"normal", {false, false, false}}, {"hovered", {false, true, false}}, {"pressed", {true, true, false}},
    {"on", {false, false, true}},      {"on, hovered", {false, true, true}},
};

struct button_row {
    const char* icon;
    const char* background;
    double width;
};

// width is the button's size in units and sets the rectangle its background and icon are fitted
// into.
constexpr button_row button_rows[] = {
    {"help.png", "button.png", 23},        {"save.png", "button.png", 23},
    {"delete.png", "button.png", 23},      {"delete_disabled.png", "button.png", 23},
    {"lut_export.png", "button_lut.png", 46}, {"step_back.png", "button.png", 23},
    {"step_forward.png", "button.png", 23}, {"close.png", "button.png", 23},
    {"reset.png", "button.png", 23},       {"bypass.png", "button.png", 23},
    {"icon_load.png", "button.png", 24},
};

constexpr double state_cell_width = 62;
constexpr double state_row_height = 30;
constexpr double state_label_width = 130;

// The grid of every button in every state at the given UI scale, unlabelled,
// origin top-left; its size in pixels.
double state_grid_width(double zoom)
{
    // The 5 equals the number of entries in state_columns: 310 units at zoom 1 and 620 pixels at
    // zoom 2.
    return 5 * state_cell_width * zoom;
}

double state_grid_height(double zoom)
{
    // Eleven rows of 30 units, so 330 at zoom 1.
    return std::size(button_rows) * state_row_height * zoom;
}

void paint_state_grid(cairo_t* cr, const sheet_images& img, double zoom)
{
    cairo_save(cr);
    // Scaling the context lets everything below be written in units; zoom 2 doubles every pixel
    // dimension.
    cairo_scale(cr, zoom, zoom);
    for (std::size_t row = 0; row < std::size(button_rows); ++row) {
        const button_row& b = button_rows[row];
        for (std::size_t col = 0; col < std::size(state_columns); ++col) {
            // Centres the button in its 62-unit cell: a width of 23 gives an offset of 19.5.
            const double x = col * state_cell_width + (state_cell_width - b.width) / 2;
            const double y = row * state_row_height + 4;
            // Each cell has its own panel background, inset 1 unit on each side, so neighbouring
            // cells are 2 units apart.
            paint_nine_part(cr, img["panel_first.png"],
                            {col * state_cell_width + 1, row * state_row_height, (col + 1) * state_cell_width - 1,
                             (row + 1) * state_row_height});
            // The icon's catalogue scale is used so that both scale-1 and scale-2 sheets give
            // cells measured in units.
            paint_button(cr, &img[b.background], img[b.icon], scale_of(b.icon), {x, y, x + b.width, y + 22},
                         state_columns[col].state);
        }
    }
    cairo_restore(cr);
}

void paint_state_labels(cairo_t* cr, double x, double y, double zoom)
{
    for (std::size_t row = 0; row < std::size(button_rows); ++row)
        caption(cr, button_rows[row].icon, x, y + (row + 0.5) * state_row_height * zoom + 4);
    for (std::size_t col = 0; col < std::size(state_columns); ++col)
        caption(cr, state_columns[col].label, x + state_label_width + col * state_cell_width * zoom, y - 8,
                palette::caption_dim);
}

// A tile's top-left corner on the sheet, in pixels.
struct placed {
    const image_entry* entry;
    double x, y;
};

} // namespace

canvas draw_contact_sheet(const std::map<std::string, canvas>& images)
{
    sheet_images img(images);

    // Section 1 layout: every image at its pixel size, low ones first, in rows.
    std::vector<const image_entry*> order;
    for (const auto& e : catalogue())
        order.push_back(&e);
    // stable_sort keeps catalogue order among images of equal height, so the three 9-pixel panels
    // stay in listed order.
    std::stable_sort(order.begin(), order.end(),
                     [](const image_entry* a, const image_entry* b) { return a->height < b->height; });
    std::vector<placed> tiles;
    double x = margin, y = margin + 70, row_height = 0;
    for (const image_entry* e : order) {
        // Tiles are at least 130 wide so their captions have room; even a 9-pixel panel advances
        // 130 + 28.
        const double w = std::max<double>(e->width, 130);
        // A tile that would cross the right margin at 2332 starts a new row.
        if (x + w > sheet_width - margin) {
            x = margin;
            // The next row begins below the tallest image of the current row, its captions and the
            // gap.
            y += row_height + caption_height + gap;
            row_height = 0;
        }
        tiles.push_back({e, x, y});
        x += w + gap;
        row_height = std::max<double>(row_height, e->height);
    }
    // The second section starts below the last tile row, with 30 extra for breathing room above
    // its heading.
    const double section2 = y + row_height + caption_height + gap + 30;
    const double grid_x = margin + 494 + 60;
    const double grid1_y = section2 + 40;
    const double grid2_y = grid1_y + state_grid_height(1) + 50;
    // The magnified grid goes to the right of the zoom-2 grid: grid_x + 130 + 620 + 60.
    const double grid3_x = grid_x + state_label_width + state_grid_width(2) + 60;
    // The sheet must reach the lowest of three things: the 824-unit column, the zoom-2 grid, and
    // the threefold copy of the zoom-1 grid, which is 990 high from grid1_y.
    const double bottom =
        std::max({section2 + 30 + 824, grid2_y + state_grid_height(2), grid1_y + state_grid_height(1) * 3}) + margin;

    // The height is rounded up to whole pixels so nothing at the bottom is cut off.
    canvas sheet(sheet_width, static_cast<int>(std::ceil(bottom)));
    cairo_t* cr = sheet.cr();
    set_source(cr, palette::editor_background);
    cairo_paint(cr);

    select_font(cr, weight::bold, 20);
    set_source(cr, palette::wordmark_strong);
    cairo_move_to(cr, margin, margin + 18);
    cairo_show_text(cr, "Huedial editor artwork");
    caption(cr, "Every image at its pixel size on the editor background (47, 47, 47). Icon sheets: left column "
                "normal, right hovered; top row off, bottom row on.",
            margin, margin + 44);

    for (const auto& t : tiles) {
        const image_entry& e = *t.entry;
        const canvas& image = img[e.name];
        // A faint frame shows where transparent margins end.
        set_source(cr, rgb(90, 90, 90, 0.5));
        cairo_set_line_width(cr, 1);
        // Tile positions are whole numbers, so the frame on half-pixel coordinates strokes exactly
        // one pixel column, leaving one clear pixel around the image.
        cairo_rectangle(cr, t.x - 1.5, t.y - 1.5, e.width + 3, e.height + 3);
        cairo_stroke(cr);
        // Drawn unscaled, so each image pixel is one sheet pixel whatever the entry's scale.
        cairo_set_source_surface(cr, image.surface(), t.x, t.y);
        cairo_paint(cr);
        char size[64];
        // %g prints a scale of 2 as "2" and would show 1.5 as "1.5".
        std::snprintf(size, sizeof size, "%d x %d px, scale %g", e.width, e.height, e.scale);
        caption(cr, e.name, t.x, t.y + e.height + 16);
        caption(cr, size, t.x, t.y + e.height + 30, palette::caption_dim, 11);
    }

    select_font(cr, weight::bold, 16);
    set_source(cr, palette::wordmark_strong);
    cairo_move_to(cr, margin, section2);
    cairo_show_text(cr, "The right column at UI scale 1");
    cairo_save(cr);
    cairo_translate(cr, margin, section2 + 30);
    paint_column(cr, img);
    cairo_restore(cr);

    const double grid_left = grid_x + state_label_width;
    select_font(cr, weight::bold, 16);
    set_source(cr, palette::wordmark_strong);
    cairo_move_to(cr, grid_x, section2);
    cairo_show_text(cr, "Buttons in every state: UI scale 1, UI scale 2, scale 1 magnified 3 times");
    // Labels are drawn in sheet coordinates before the translate; the grid starts
    // state_label_width to their right.
    paint_state_labels(cr, grid_x, grid1_y, 1);
    cairo_save(cr);
    cairo_translate(cr, grid_left, grid1_y);
    paint_state_grid(cr, img, 1);
    cairo_restore(cr);

    paint_state_labels(cr, grid_x, grid2_y, 2);
    cairo_save(cr);
    cairo_translate(cr, grid_left, grid2_y);
    paint_state_grid(cr, img, 2);
    cairo_restore(cr);

    // Scale 1 blown up without smoothing, to judge single pixels.
    canvas small(static_cast<int>(state_grid_width(1)), static_cast<int>(state_grid_height(1)));
    paint_state_grid(small.cr(), img, 1);
    cairo_save(cr);
    cairo_translate(cr, grid3_x, grid1_y);
    cairo_scale(cr, 3, 3);
    cairo_set_source_surface(cr, small.surface(), 0, 0);
    // Nearest filtering turns each pixel into a sharp 3 x 3 block instead of a blurred one.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    return sheet;
}

} // namespace vx1::artwork
