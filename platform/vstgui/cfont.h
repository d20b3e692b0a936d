/*
 * Declares the font description used in drawing: a name, a size and a style made of CTxtFace bits,
 * plus the backend font it builds lazily and keeps until a setter changes a value. The stock font
 * pointers refer to module-static descriptions whose forget does nothing.
 */
#pragma once
// Font descriptions: a family name, a size in logical units and a face style.
#include "platform/vstgui/vstguibase.h"

namespace VSTGUI {

class IPlatformFont;

// Bit flags that are OR-ed together into a style; bit 0 is never used, and kNormalFace is the
// absence of every flag.
enum CTxtFace : std::int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
    kStrikethroughFace = 1 << 4,
};

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

class CFontDesc : public CBaseObject {
public:
    CFontDesc(const UTF8String& name = "", const CCoord& size = 0, const std::int32_t style = 0);
    CFontDesc(const CFontDesc& font);
    ~CFontDesc() noexcept override;

    const UTF8String& getName() const { return name_; }
    const CCoord& getSize() const { return size_; }
    const std::int32_t& getStyle() const { return style_; }
    virtual void setName(const UTF8String& newName);
    virtual void setSize(CCoord newSize);
    virtual void setStyle(std::int32_t newStyle);

    // The backend's font for this description, made on first use.
    virtual const SharedPointer<IPlatformFont>& getPlatformFont() const;

    // Compares the name, size and style only, so two descriptions with different cached backend
    // fonts can still be equal.
    bool operator==(const CFontDesc& other) const;
    bool operator!=(const CFontDesc& other) const { return !(*this == other); }

    CLASS_METHODS(CFontDesc, CBaseObject)

private:
    void freePlatformFont();

    UTF8String name_;
    CCoord size_;
    std::int32_t style_;
    // Mutable so that the const getPlatformFont can fill it on first use; each setter empties it
    // only when its value really changes.
    mutable SharedPointer<IPlatformFont> platform_font_;
};

using CFontRef = CFontDesc*;

// The toolkit's stock fonts.
extern const CFontRef kSystemFont;
// Like kSystemFont, each one points at a description that lives as long as the module, and
// forgetting it never frees it.
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kSymbolFont;

} // namespace VSTGUI
