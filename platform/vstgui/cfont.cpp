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
// Stock fonts are static objects of the module, made while it loads without
// taking memory (their names fit in the string itself: running out of memory
// there would end the host) and gone when it unloads. References to them are
// taken and given back as to any font, and never free them.
class stock_font_desc : public CFontDesc {
public:
    stock_font_desc(const char* name, CCoord size) noexcept : CFontDesc(name, size, 0) {}
    void forget() override {}
};

struct stock_font {
    stock_font(const char* name, CCoord size) noexcept : desc(name, size), font(&desc) {}
    stock_font(const stock_font&) = delete;
    stock_font& operator=(const stock_font&) = delete;
    stock_font_desc desc;
    CFontRef font;
};

stock_font system_font("Arial", 12);
stock_font normal_font_very_big("Arial", 18);
stock_font normal_font_big("Arial", 14);
stock_font normal_font("Arial", 12);
stock_font normal_font_small("Arial", 11);
stock_font normal_font_smaller("Arial", 10);
stock_font normal_font_very_small("Arial", 9);
stock_font symbol_font("Symbol", 12);
} // namespace

const CFontRef kSystemFont = system_font.font;
const CFontRef kNormalFontVeryBig = normal_font_very_big.font;
const CFontRef kNormalFontBig = normal_font_big.font;
const CFontRef kNormalFont = normal_font.font;
const CFontRef kNormalFontSmall = normal_font_small.font;
const CFontRef kNormalFontSmaller = normal_font_smaller.font;
const CFontRef kNormalFontVerySmall = normal_font_very_small.font;
const CFontRef kSymbolFont = symbol_font.font;

} // namespace VSTGUI
