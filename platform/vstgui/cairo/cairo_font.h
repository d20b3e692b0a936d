#pragma once
// Fonts resolved through fontconfig and drawn with cairo.
#include "platform/vstgui/platform/iplatformfont.h"

#include <cairo.h>

namespace VSTGUI {

class CairoFont : public IPlatformFont {
public:
    CairoFont(cairo_font_face_t* face, CCoord size, std::int32_t style);
    ~CairoFont() noexcept override;

    double getAscent() const override { return ascent_; }
    double getDescent() const override { return descent_; }
    double getLeading() const override { return leading_; }
    double getCapHeight() const override { return cap_height_; }
    CCoord getStringWidth(UTF8StringPtr utf8Text, bool antialias = true) const override;

    cairo_font_face_t* face() const { return face_; }
    cairo_scaled_font_t* scaledFont() const { return scaled_; }
    // False when cairo could not make the scaled font (out of memory).
    bool usable() const { return cairo_scaled_font_status(scaled_) == CAIRO_STATUS_SUCCESS; }
    CCoord size() const { return size_; }
    std::int32_t style() const { return style_; }
    // The family fontconfig chose for the asked name ("Liberation Sans" for "Arial" here).
    std::string resolvedFamily() const;

private:
    cairo_font_face_t* face_;
    cairo_scaled_font_t* scaled_ = nullptr;
    CCoord size_;
    std::int32_t style_;
    double ascent_ = 0, descent_ = 0, leading_ = 0, cap_height_ = 0;
};

} // namespace VSTGUI
