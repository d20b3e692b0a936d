/*
 * Turns a family name and a style into a cairo font through fontconfig, and measures that font at
 * one size. IPlatformFont::create asks resolve_face for a face, wraps it in a CairoFont and
 * returns null if either step fails. Faces are kept in a mutex-guarded static map for the whole
 * process. They share one static set of unhinted font options. The constructor reads ascent,
 * descent, leading and cap height once, so the getters cost nothing.
 */
#include "platform/vstgui/cairo/cairo_font.h"

#include "platform/vstgui/cfont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace VSTGUI {

namespace {

// Resolved faces, one per family and face style, kept for the process. Null
// when not even the pattern to look the font up with can be made (out of
// memory); such a failure is not kept, so a later call tries again.
cairo_font_face_t* resolve_face(const std::string& name, std::int32_t style)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, cairo_font_face_t*> faces;
    // Only the bold and italic bits form the key, so styles that differ in other bits share one
    // face.
    const int key_style = style & (kBoldFace | kItalicFace);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = faces.find({name, key_style});
    if (it != faces.end())
        return it->second;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    // The fallback family is only what fontconfig is asked for; the cache key keeps the empty
    // name.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.empty() ? "Arial" : name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Config substitution must come before default substitution and matching; otherwise the user's
    // and the system's aliases are not applied.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    cairo_font_face_t* face = nullptr;
    if (match) {
        // cairo keeps its own reference to the matched pattern, so the match can be released right
        // after.
        face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    }
    if (!face || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        if (face)
            cairo_font_face_destroy(face);
        // A failed or missing fontconfig face falls back to a cairo toy face with the same slant
        // and weight.
        face = cairo_toy_font_face_create("sans-serif",
                                          (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                          (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    // The map keeps the creating reference and never releases it; every CairoFont takes its own
    // reference.
    faces[{name, key_style}] = face;
    return face;
}

cairo_font_options_t* font_options()
{
    // Unhinted metrics: string widths do not change with the zoom.
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        return o;
    }();
    return options;
}

} // namespace

// A size of zero or less becomes 12; for example, size 0 gives a 12-unit font.
CairoFont::CairoFont(cairo_font_face_t* face, CCoord size, std::int32_t style)
    : face_(cairo_font_face_reference(face)), size_(size > 0 ? size : 12), style_(style)
{
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, size_, size_);
    // With an identity device matrix, the metrics come out in user units and not in pixels.
    cairo_matrix_init_identity(&ctm);
    scaled_ = cairo_scaled_font_create(face_, &fm, &ctm, font_options());
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(scaled_, &fe);
    ascent_ = fe.ascent;
    descent_ = fe.descent;
    // The leading is the line-height surplus: height 14, ascent 10 and descent 3 give a leading of
    // 1.
    leading_ = fe.height - fe.ascent - fe.descent;
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(scaled_, "H", &te);
    // y_bearing of "H" is negative above the baseline; -8.6 gives a cap height of 8.6.
    cap_height_ = -te.y_bearing;
}

CairoFont::~CairoFont() noexcept
{
    cairo_scaled_font_destroy(scaled_);
    cairo_font_face_destroy(face_);
}

// Returns the advance and not the ink width, and ignores the antialias flag; a null or empty
// string gives 0.
CCoord CairoFont::getStringWidth(UTF8StringPtr utf8Text, bool) const
{
    if (!utf8Text || !*utf8Text)
        return 0;
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(scaled_, utf8Text, &te);
    return te.x_advance;
}

std::string CairoFont::resolvedFamily() const
{
    // The toy fallback face is not a FreeType face, so it gives an empty family.
    if (cairo_font_face_get_type(face_) != CAIRO_FONT_TYPE_FT)
        return {};
    // Every lock must be paired with the unlock below, even when the family is missing.
    FT_Face ft = cairo_ft_scaled_font_lock_face(scaled_);
    std::string family = (ft && ft->family_name) ? ft->family_name : "";
    cairo_ft_scaled_font_unlock_face(scaled_);
    return family;
}

SharedPointer<IPlatformFont> IPlatformFont::create(const UTF8String& name, CCoord size, std::int32_t style)
{
    cairo_font_face_t* face = resolve_face(name.getString(), style);
    if (!face)
        return nullptr;
    auto font = owned(new CairoFont(face, size, style));
    if (!font->usable())
        return nullptr;
    return font;
}

} // namespace VSTGUI
