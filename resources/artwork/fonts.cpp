/*
 * Finds a regular or bold face of one fixed family through fontconfig, turns it into a cairo face,
 * and caches it per weight. select_font installs that face, a pixel size and fixed rendering
 * options on a context. text_advance and show_centred then measure and draw with whatever font the
 * context holds, so select_font has to be called before them.
 */
#include "resources/artwork/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <stdexcept>

namespace vx1::artwork {

namespace {

constexpr const char* family = "Liberation Sans";

// Faces live until the generator ends; fontconfig and cairo keep their own
// references, so the map only saves repeated look-ups.
cairo_font_face_t* face_for(weight w)
{
    // Filled on first use of each weight and never freed; at most two entries.
    static std::map<weight, cairo_font_face_t*> faces;
    if (auto found = faces.find(w); found != faces.end())
        return found->second;

    if (!FcInit())
        throw std::runtime_error("fontconfig cannot start");
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(wanted, FC_WEIGHT, w == weight::bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(wanted, FC_WIDTH, FC_WIDTH_NORMAL);
    // Configuration and default substitutions are applied before matching, as FcFontMatch expects
    // a fully substituted pattern.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);

    FcChar8* matched_family = nullptr;
    int matched_weight = -1;
    // FcFontMatch returns the closest font even from another family. These checks fail unless the
    // family matches exactly and the weight falls on the requested side of FC_WEIGHT_BOLD.
    if (!match || FcPatternGetString(match, FC_FAMILY, 0, &matched_family) != FcResultMatch ||
        std::string(reinterpret_cast<const char*>(matched_family)) != family ||
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matched_weight) != FcResultMatch ||
        (w == weight::bold) != (matched_weight >= FC_WEIGHT_BOLD)) {
        if (match)
            FcPatternDestroy(match);
        throw std::runtime_error(std::string("the font ") + family + (w == weight::bold ? " Bold" : "") +
                                 " is not installed (Debian package fonts-liberation)");
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    // A face that cairo cannot use throws here and is not cached, so a later call tries again.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cairo cannot use the font ") + family);
    faces[w] = face;
    return face;
}

} // namespace

void select_font(cairo_t* cr, weight w, double pixel_size)
{
    cairo_set_font_face(cr, face_for(w));
    cairo_set_font_size(cr, pixel_size);
    cairo_font_options_t* options = cairo_font_options_create();
    // Gray antialiasing with hinting off for outlines and metrics, so glyph positions are not
    // snapped to the pixel grid and text measures the same at any position.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double text_advance(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // x_advance is how far the pen moves, including trailing spacing, which is what placing
    // following text or centring needs.
    return extents.x_advance;
}

void show_centred(cairo_t* cr, const std::string& text, double cx, double baseline)
{
    // Centres by advance, so the text's pen span is split evenly about cx.
    cairo_move_to(cr, cx - text_advance(cr, text) / 2, baseline);
    cairo_show_text(cr, text.c_str());
}

} // namespace vx1::artwork
