/*
 * Draws and drives the editor's horizontal slider. An optional curve factor bends the mapping
 * between the normalised value and the linear position in the range, and setValueNormalized and
 * normalized_for are each other's inverse. draw uses normalized_for, so the handle and the default
 * tick sit where that mapping puts them. The handle offset keeps the handle on the track, below
 * the caption line.
 */
#include "editor/vx_rounded_grey_slider.h"

#include <algorithm>
#include <cmath>

#include "editor/vx_bitmap.h"
#include "fmt/format.h"

namespace vx1 {

using namespace VSTGUI;

namespace {

constexpr CColor track_fill{35, 35, 35, 255};
constexpr CColor track_line{100, 100, 100, 255};
constexpr CColor caption_colour{150, 150, 150, 255};
// Text line above the track.
constexpr CCoord text_height = 10;
constexpr CCoord track_top = 14;

} // namespace

CVXRoundedGreySlider::CVXRoundedGreySlider(const CRect& size, IControlListener* listener, std::int32_t tag,
                                           std::int32_t min_position, std::int32_t max_position,
                                           const std::string& name_, CBitmap* handle, const CPoint& offset,
                                           std::int32_t style)
    : CHorizontalSlider(size, listener, tag, min_position, max_position, handle, nullptr, offset, style), name(name_),
      font_(make_font("Arial", 10, kNormalFace))
{
    setOffsetHandle(CPoint(0, track_top));
}

void CVXRoundedGreySlider::setValueNormalized(float value)
{
    float n = std::clamp(value, 0.f, 1.f);
    // Example with k = 9: n = 0.5 gives (10^0.5 - 1) / 9, about 0.24 of the range.
    if (curve_factor)
        n = (std::pow(*curve_factor + 1.f, n) - 1.f) / *curve_factor;
    setValue(getMin() + (getMax() - getMin()) * n);
}

float CVXRoundedGreySlider::normalized_for(float value) const
{
    const float range = getMax() - getMin();
    // An empty range would divide by zero, so it reads as 0.
    if (range == 0.f)
        return 0.f;
    const float n = (value - getMin()) / range;
    // This undoes the curve: 0.24 with k = 9 gives log(3.16) / log(10), which is back to 0.5.
    if (curve_factor)
        return std::log(n * *curve_factor + 1.f) / std::log(*curve_factor + 1.f);
    return n;
}

float CVXRoundedGreySlider::getValueNormalized() const
{
    return normalized_for(getValue());
}

CMouseEventResult CVXRoundedGreySlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CHorizontalSlider::onMouseDown(where, buttons);
    // The base slider handles the press first. The reset then comes as its own begin, change and
    // end of edit, so the listener sees a complete edit to the default value.
    if (right_click_reset && buttons.isRightButton()) {
        beginEdit();
        setValue(getDefaultValue());
        valueChanged();
        invalid();
        endEdit();
    }
    return result;
}

bool CVXRoundedGreySlider::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                   const CButtonState& buttons)
{
    // With wheel off, the wheel is reported as not handled and the value does not move.
    return wheel && CHorizontalSlider::onWheel(where, axis, distance, buttons);
}

void CVXRoundedGreySlider::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    const CRect track(size.left, size.top + track_top, size.right, size.bottom - 4);

    // The line runs from just under the text line to the bottom and is drawn before the opaque
    // track, so it shows only as short ticks in the 4 pixel gaps above and below the track.
    if (draw_default_mark) {
        const CRect at_default = calculateHandleRect(normalized_for(getDefaultValue()));
        const CCoord x = at_default.getCenter().x;
        context->setFrameColor(track_line);
        context->setLineStyle(CLineStyle());
        context->setLineWidth(2);
        context->drawLine(CPoint(x, size.top + 10), CPoint(x, size.bottom));
    }

    context->setDrawMode(kAliasing);
    if (const SharedPointer<CGraphicsPath> path =
            owned(context->createRoundRectGraphicsPath(track, track.getHeight() / 2))) {
        context->setFillColor(track_fill);
        context->drawGraphicsPath(path, CDrawContext::kPathFilled);
        context->setFrameColor(track_line);
        context->setLineWidth(1);
        context->drawGraphicsPath(path, CDrawContext::kPathStroked);
    }

    // Without a handle bitmap, only the track and the text are drawn.
    if (CBitmap* handle = getHandle())
        handle->draw(context, calculateHandleRect(getValueNormalized()), CPoint(0, 0), 1.f);

    context->setFont(font_);
    context->setFontColor(caption_colour);
    // The maximum, for example "2.00x" for 2 with unit "x", sits right-aligned in the last 50
    // pixels of the text line.
    const std::string maximum = fmt::format("{:.2f}{}", getMax(), unit);
    context->drawString(maximum.c_str(), CRect(size.right - 50, size.top, size.right, size.top + text_height),
                        kRightText, true);
    const std::string caption = name + ":";
    CRect text_rect(size.left, size.top, size.left + 100, size.top + text_height);
    context->drawString(caption.c_str(), text_rect, kLeftText, true);
    // The value follows the caption in white, starting where the measured caption ends.
    text_rect.left += context->getStringWidth(caption.c_str());
    context->setFontColor(CColor(255, 255, 255, 255));
    const std::string shown = fmt::format(" {:.2f}{}", getValue(), unit);
    context->drawString(shown.c_str(), text_rect, kLeftText, true);
    setDirty(false);
}

} // namespace vx1
