/*
 * Builds the toolkit's platform font on GDI+. The constructor maps style bits to GDI+ flags, picks
 * an installed family from the asked name and a fixed fallback list, and scales that family's
 * design-unit metrics to the pixel size once. getStringWidth and makeFont rebuild a Gdiplus::Font
 * from the stored family name and style on each call. The constructor and getStringWidth each hold
 * their own GdiplusSession, while makeFont relies on its caller's.
 */
#include "platform/vstgui/gdiplus/gdiplus_font.h"

#include "framework/string_utils.h"
#include "platform/vstgui/cfont.h"
#include "platform/vstgui/gdiplus/gdiplus_session.h"

#include <cmath>

namespace VSTGUI {

namespace {

// Where the asked family is not installed (Arial under Wine, say), a
// metric-compatible face comes first, then the systems' own sans-serif faces.
const wchar_t* const kFallbackFamilies[] = {L"Arial", L"Liberation Sans", L"Segoe UI", L"Tahoma",
                                            L"Microsoft Sans Serif"};

// Each bit maps on its own, so bold plus underline gives FontStyleBold | FontStyleUnderline, and
// no bit gives FontStyleRegular.
int gdiplus_style_of(std::int32_t style)
{
    int s = Gdiplus::FontStyleRegular;
    if (style & kBoldFace)
        s |= Gdiplus::FontStyleBold;
    if (style & kItalicFace)
        s |= Gdiplus::FontStyleItalic;
    if (style & kUnderlineFace)
        s |= Gdiplus::FontStyleUnderline;
    if (style & kStrikethroughFace)
        s |= Gdiplus::FontStyleStrikeout;
    return s;
}

bool family_has(const std::wstring& name, int style)
{
    Gdiplus::FontFamily family(name.c_str());
    return family.GetLastStatus() == Gdiplus::Ok && family.IsAvailable() && family.IsStyleAvailable(style);
}

// The first installed family of the asked name and the fallbacks with the
// asked face; else the first with a plain face, which GDI+ then makes bold
// or slanted itself.
std::wstring resolve_family(const std::wstring& asked, int style)
{
    std::vector<std::wstring> candidates;
    if (!asked.empty())
        candidates.push_back(asked);
    candidates.insert(candidates.end(), std::begin(kFallbackFamilies), std::end(kFallbackFamilies));
    // Two passes run over all candidates, first for the exact bold/italic face, then for a regular
    // one. So for bold text, an asked family without bold loses to a bold Arial.
    const int face = style & (Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic);
    for (int wanted : {face, static_cast<int>(Gdiplus::FontStyleRegular)})
        for (const auto& name : candidates)
            if (family_has(name, wanted))
                return name;
    // Empty when nothing is installed; the metrics then stay zero and makeFont returns null.
    return {};
}

// A 1 x 1 image to measure text on: measuring must not depend on a screen.
struct MeasuringSurface {
    // The pixel is the bitmap's storage (one 32-bit pixel, stride 4), so it is declared first and
    // outlives the bitmap.
    std::uint32_t pixel = 0;
    Gdiplus::Bitmap bitmap{1, 1, 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(&pixel)};
    Gdiplus::Graphics graphics{&bitmap};
    MeasuringSurface()
    {
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    }
};

// The face of style the family has: bold or italic where it has them.
int available_face(const Gdiplus::FontFamily& family, int style)
{
    // If, say, bold italic is missing, the regular face is read, not bold alone.
    const int face = style & (Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic);
    return family.IsStyleAvailable(face) ? face : Gdiplus::FontStyleRegular;
}

} // namespace

// Sizes of zero or less become 12, and each early return leaves every metric at zero.
GdiplusFont::GdiplusFont(const std::string& name, CCoord size, std::int32_t style)
    : size_(size > 0 ? size : 12), gdiplus_style_(gdiplus_style_of(style))
{
    GdiplusSession session;
    if (!session.ok())
        return;
    family_ = resolve_family(vx1::utf8_to_wide(name), gdiplus_style_);
    if (family_.empty())
        return;
    Gdiplus::FontFamily family(family_.c_str());
    const int face = available_face(family, gdiplus_style_);
    // Metrics are design units over the em height, times the size: size 12, em 2048 and cell
    // ascent 1854 give an ascent of about 10.86.
    const double em = family.GetEmHeight(face);
    if (em <= 0)
        return;
    ascent_ = size_ * family.GetCellAscent(face) / em;
    descent_ = size_ * family.GetCellDescent(face) / em;
    leading_ = std::max(0., size_ * family.GetLineSpacing(face) / em - ascent_ - descent_);
    // GDI+ reports no cap height: the outline of "H" gives it.
    Gdiplus::GraphicsPath outline;
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    // The string's cell top is at y 0, so the baseline lies at ascent_ and the top of H at
    // bounds.Y. The gap between them is the cap height, which stays zero if no outline is made.
    if (outline.AddString(L"H", 1, &family, face, static_cast<Gdiplus::REAL>(size_), Gdiplus::PointF(0, 0),
                          &format) == Gdiplus::Ok) {
        Gdiplus::RectF bounds;
        if (outline.GetBounds(&bounds) == Gdiplus::Ok && bounds.Height > 0)
            cap_height_ = ascent_ - bounds.Y;
    }
}

// Null or empty text and every failure read 0, and the antialias flag is ignored.
CCoord GdiplusFont::getStringWidth(UTF8StringPtr utf8Text, bool) const
{
    if (!utf8Text || !*utf8Text)
        return 0;
    GdiplusSession session;
    if (!session.ok())
        return 0;
    auto font = makeFont();
    if (!font)
        return 0;
    const std::wstring text = vx1::utf8_to_wide(utf8Text);
    MeasuringSurface surface;
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    // The text is kept on one line and trailing blanks are counted, so "a " measures wider than
    // "a".
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    Gdiplus::RectF bounds;
    if (surface.graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), font.get(),
                                       Gdiplus::PointF(0, 0), &format, &bounds) != Gdiplus::Ok)
        return 0;
    return bounds.Width;
}

std::string GdiplusFont::resolvedFamily() const { return vx1::wide_to_utf8(family_); }

std::unique_ptr<Gdiplus::Font> GdiplusFont::makeFont() const
{
    if (family_.empty())
        return nullptr;
    Gdiplus::FontFamily family(family_.c_str());
    auto font = std::make_unique<Gdiplus::Font>(&family, static_cast<Gdiplus::REAL>(size_), gdiplus_style_,
                                                Gdiplus::UnitPixel);
    // A refused style is retried without bold and italic, keeping underline and strikeout.
    if (font->GetLastStatus() != Gdiplus::Ok)
        font = std::make_unique<Gdiplus::Font>(&family, static_cast<Gdiplus::REAL>(size_),
                                               gdiplus_style_ & ~(Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic),
                                               Gdiplus::UnitPixel);
    if (font->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return font;
}

SharedPointer<IPlatformFont> IPlatformFont::create(const UTF8String& name, CCoord size, std::int32_t style)
{
    return owned<IPlatformFont>(new GdiplusFont(name.getString(), size, style));
}

} // namespace VSTGUI
