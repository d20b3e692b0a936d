#include "platform/vstgui/cfont.h"

#include "platform/vstgui/platform/iplatformfont.h"

namespace VSTGUI {

CFontDesc::CFontDesc(const UTF8String& name, const CCoord& size, const std::int32_t style)
    : name_(name), size_(size), style_(style)
{
}

CFontDesc::CFontDesc(const CFontDesc& font)
    : CBaseObject(font), name_(font.name_), size_(font.size_), style_(font.style_)
{
}

CFontDesc::~CFontDesc() noexcept = default;

void CFontDesc::freePlatformFont() { platform_font_ = nullptr; }

void CFontDesc::setName(const UTF8String& newName)
{
    if (name_ != newName) {
        name_ = newName;
        freePlatformFont();
    }
}

void CFontDesc::setSize(CCoord newSize)
{
    if (size_ != newSize) {
        size_ = newSize;
        freePlatformFont();
    }
}

void CFontDesc::setStyle(std::int32_t newStyle)
{
    if (style_ != newStyle) {
        style_ = newStyle;
        freePlatformFont();
    }
}

const SharedPointer<IPlatformFont>& CFontDesc::getPlatformFont() const
{
    if (!platform_font_)
        platform_font_ = IPlatformFont::create(name_, size_, style_);
    return platform_font_;
}

bool CFontDesc::operator==(const CFontDesc& other) const
{
    return name_ == other.name_ && size_ == other.size_ && style_ == other.style_;
}

namespace {
// Stock fonts live for the whole process and are never forgotten to zero.
CFontRef stock_font(const char* name, CCoord size)
{
    return new CFontDesc(name, size, 0);
}
} // namespace

const CFontRef kSystemFont = stock_font("Arial", 12);
const CFontRef kNormalFontVeryBig = stock_font("Arial", 18);
const CFontRef kNormalFontBig = stock_font("Arial", 14);
const CFontRef kNormalFont = stock_font("Arial", 12);
const CFontRef kNormalFontSmall = stock_font("Arial", 11);
const CFontRef kNormalFontSmaller = stock_font("Arial", 10);
const CFontRef kNormalFontVerySmall = stock_font("Arial", 9);
const CFontRef kSymbolFont = stock_font("Symbol", 12);

} // namespace VSTGUI
