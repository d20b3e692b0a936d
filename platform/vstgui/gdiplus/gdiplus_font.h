#pragma once
// Fonts through GDI+: a family installed on this system picked for the asked
// name, its metrics measured once.
#include "platform/vstgui/platform/iplatformfont.h"

#include <windows.h>

#include <gdiplus.h>

#include <memory>
#include <string>

namespace VSTGUI {

class GdiplusFont : public IPlatformFont {
public:
    GdiplusFont(const std::string& name, CCoord size, std::int32_t style);

    double getAscent() const override { return ascent_; }
    double getDescent() const override { return descent_; }
    double getLeading() const override { return leading_; }
    double getCapHeight() const override { return cap_height_; }
    CCoord getStringWidth(UTF8StringPtr utf8Text, bool antialias = true) const override;

    // The installed family used for the asked name ("Arial" falls back to a
    // metric-compatible or a system sans-serif face where Arial is missing).
    std::string resolvedFamily() const;
    CCoord size() const { return size_; }
    // A GDI+ font of the family at size pixels (world units) with the face
    // style; needs a live GdiplusSession. Null when GDI+ refuses it.
    std::unique_ptr<Gdiplus::Font> makeFont() const;

private:
    std::wstring family_; // empty: GDI+'s generic sans-serif family
    CCoord size_;
    int gdiplus_style_;
    double ascent_ = 0, descent_ = 0, leading_ = 0, cap_height_ = 0;
};

} // namespace VSTGUI
