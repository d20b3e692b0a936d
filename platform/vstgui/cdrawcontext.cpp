/*
 * Holds the backend-neutral part of drawing: the current State (colours, font, line, draw mode,
 * alpha, clip), a stack of saved States and a separate stack of transforms. A backend draws
 * primitives, and onStateChanged tells it when the clip or transform moves. The clip is stored in
 * surface coordinates, so setClipRect applies the current transform and getClipRect undoes it.
 * alignPoint and alignRect snap geometry to device pixels for backends in integral mode.
 */
#include "platform/vstgui/cdrawcontext.h"

#include "platform/vstgui/platform/iplatformfont.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

// A butt cap, a miter join and no dashes.
const CLineStyle kLineSolid;

CDrawContext::CDrawContext(const CRect& surfaceRect, double scaleFactor)
    : surface_rect_(surfaceRect), scale_factor_(scaleFactor)
{
    // A default-constructed transform at the bottom of the stack, which popTransform never
    // removes, so getCurrentTransform always has an element.
    transforms_.emplace_back();
    current_.clipRect = surfaceRect;
    setFont(kNormalFont);
}

CDrawContext::~CDrawContext() noexcept = default;

void CDrawContext::drawLines(const LineList& lines)
{
    for (const auto& l : lines)
        drawLine(l.first, l.second);
}

CGraphicsPath* CDrawContext::createGraphicsPath() { return new CGraphicsPath(); }

CGraphicsPath* CDrawContext::createRoundRectGraphicsPath(const CRect& size, CCoord radius)
{
    auto* path = new CGraphicsPath();
    path->addRoundRect(size, radius);
    return path;
}

// A size of 0 or a style of -1 keep the font's own; otherwise a private copy
// carries the asked size and style.
void CDrawContext::setFont(const CFontRef font, const CCoord& size, const std::int32_t& style)
{
    // A null font leaves the current font unchanged.
    if (!font)
        return;
    // A copy is made only when the size or style differs, so the passed font is never changed. A
    // 12-point font asked for at 0 or 12 is used as is; asked for at 14 it gets a copy of size 14.
    if ((size > 0 && size != font->getSize()) || (style >= 0 && style != font->getStyle())) {
        auto copy = makeOwned<CFontDesc>(*font);
        if (size > 0)
            copy->setSize(size);
        if (style >= 0)
            copy->setStyle(style);
        current_.font_holder = copy;
    } else {
        current_.font_holder = font;
    }
    // font_holder keeps the font alive while font is the plain pointer that readers use.
    current_.font = current_.font_holder.get();
}

CCoord CDrawContext::getStringWidth(UTF8StringPtr string)
{
    // Without a string, a font or a platform font the width is 0.
    if (!string || !current_.font)
        return 0;
    if (const auto& pf = current_.font->getPlatformFont())
        return pf->getStringWidth(string, true);
    return 0;
}

void CDrawContext::drawString(UTF8StringPtr string, const CRect& _rect, const CHoriTxtAlign hAlign, bool antialias)
{
    if (!string || !current_.font)
        return;
    CRect rect(_rect);
    double capHeight = -1;
    if (const auto& pf = current_.font->getPlatformFont())
        capHeight = pf->getCapHeight();
    // For a rect from 0 to 20 with cap height 8, bottom becomes 20 - (10 - 4) = 14. Without a cap
    // height, a 12-point font gives 20 - (10 - 6 - 1) = 17.
    if (capHeight > 0.)
        rect.bottom -= (rect.getHeight() / 2. - capHeight / 2.);
    else
        rect.bottom -= (rect.getHeight() / 2. - current_.font->getSize() / 2.) - 1.;
    // Centring takes left + width / 2 - stringWidth / 2; right alignment ends the string at
    // rect.right.
    if (hAlign != kLeftText) {
        CCoord stringWidth = getStringWidth(string);
        if (hAlign == kRightText)
            rect.left = rect.right - stringWidth;
        else
            rect.left = rect.left + (rect.getWidth() / 2.) - (stringWidth / 2.);
    }
    drawString(string, CPoint(rect.left, rect.bottom), antialias);
}

void CDrawContext::setClipRect(const CRect& clip)
{
    current_.clipRect = getCurrentTransform().transform(clip);
    // normalize puts left before right and top before bottom even under a negative scale; bound
    // then keeps the clip inside the surface.
    current_.clipRect.normalize();
    current_.clipRect.bound(surface_rect_);
    onStateChanged();
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    const auto& t = getCurrentTransform();
    // Transforms here only scale and translate.
    clip = current_.clipRect;
    // With m11 2 and dx 10, a stored left of 30 reads as (30 - 10) / 2 = 10.
    clip.left = (clip.left - t.dx) / t.m11;
    clip.right = (clip.right - t.dx) / t.m11;
    clip.top = (clip.top - t.dy) / t.m22;
    clip.bottom = (clip.bottom - t.dy) / t.m22;
    clip.normalize();
    return clip;
}

void CDrawContext::resetClipRect()
{
    current_.clipRect = surface_rect_;
    onStateChanged();
}

// Transforms are not part of State, so restoring does not undo pushTransform.
void CDrawContext::saveGlobalState() { saved_.push_back(current_); }

void CDrawContext::restoreGlobalState()
{
    // A restore without a matching save is ignored.
    if (saved_.empty())
        return;
    current_ = std::move(saved_.back());
    saved_.pop_back();
    onStateChanged();
}

void CDrawContext::pushTransform(const CGraphicsTransform& t)
{
    const auto& c = transforms_.back();
    // c applied after t: p' = c(t(p)).
    CGraphicsTransform r;
    // With c scaling by 2 and t moving x by 5, r has m11 2 and dx 10; x = 1 goes to (1 + 5) * 2 =
    // 12 = 2 * 1 + 10.
    r.m11 = c.m11 * t.m11 + c.m12 * t.m21;
    r.m12 = c.m11 * t.m12 + c.m12 * t.m22;
    r.m21 = c.m21 * t.m11 + c.m22 * t.m21;
    r.m22 = c.m21 * t.m12 + c.m22 * t.m22;
    r.dx = c.m11 * t.dx + c.m12 * t.dy + c.dx;
    r.dy = c.m21 * t.dx + c.m22 * t.dy + c.dy;
    transforms_.push_back(r);
    onStateChanged();
}

void CDrawContext::popTransform()
{
    // The base transform stays, so extra pops cannot empty the stack.
    if (transforms_.size() > 1)
        transforms_.pop_back();
    onStateChanged();
}

double CDrawContext::deviceLineWidth() const
{
    // Width 1 at scale factor 2 under m11 1.5 is 3 device pixels.
    return getLineWidth() * getScaleFactor() * std::fabs(getCurrentTransform().m11);
}

CPoint CDrawContext::alignPoint(const CPoint& p, bool stroke) const
{
    if (!getDrawMode().integralMode())
        return p;
    const CGraphicsTransform& t = getCurrentTransform();
    const double sx = t.m11 * getScaleFactor(), sy = t.m22 * getScaleFactor();
    // Rotation, skew or a zero scale are left unsnapped.
    if (sx == 0 || sy == 0 || t.m12 != 0 || t.m21 != 0)
        return p;
    const double ox = t.dx * getScaleFactor(), oy = t.dy * getScaleFactor();
    // At scale 2, x = 10.3 maps to 20.6 and rounds to 21. A one-unit stroke is 2 pixels, even, so
    // it stays at 21 and gives 10.5. A 1.5-unit stroke is 3 pixels, odd, so it moves to 21.5 and
    // gives 10.75.
    double dx = std::round(p.x * sx + ox), dy = std::round(p.y * sy + oy);
    if (stroke && static_cast<long>(std::lround(deviceLineWidth())) % 2 == 1) {
        dx += 0.5;
        dy += 0.5;
    }
    return {(dx - ox) / sx, (dy - oy) / sy};
}

CRect CDrawContext::alignRect(const CRect& r, bool stroke) const
{
    if (!getDrawMode().integralMode())
        return r;
    // Corners are snapped as fills so the half-pixel stroke shift is not applied twice.
    CPoint a = alignPoint(r.getTopLeft(), false), b = alignPoint(r.getBottomRight(), false);
    CRect out(a.x, a.y, b.x, b.y);
    if (stroke) {
        const CGraphicsTransform& t = getCurrentTransform();
        // The inset is half the line width but at least half a device pixel, so a one-unit stroke
        // at scale 1 is inset by 0.5 and lies entirely inside the rect.
        double half_px = 0.5 / (std::fabs(t.m11) * getScaleFactor());
        double half_lw = std::max(getLineWidth() / 2., half_px);
        out.inset(half_lw, half_lw);
    }
    return out;
}

// Identity transforms are not pushed, and the destructor pops only what was pushed, so pushes and
// pops stay paired.
CDrawContext::Transform::Transform(CDrawContext& context, const CGraphicsTransform& t)
    : context_(context), pushed_(!t.isInvariant())
{
    if (pushed_)
        context_.pushTransform(t);
}

CDrawContext::Transform::~Transform() noexcept
{
    if (pushed_)
        context_.popTransform();
}

ConcatClip::ConcatClip(CDrawContext& context, CRect clip) : context_(context)
{
    context_.getClipRect(old_clip_);
    // The new clip is intersected with the current one, so it can only shrink.
    clip.bound(old_clip_);
    context_.setClipRect(clip);
}

// Both clips are in the coordinates current at construction, so the same transform must be current
// when this ends.
ConcatClip::~ConcatClip() noexcept { context_.setClipRect(old_clip_); }

} // namespace VSTGUI
