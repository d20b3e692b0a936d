/*
 * Shows one content view, the first child: zoomed, centred when smaller than the view and
 * scrollable when larger, with an optional colour-picking loupe over it. zoom scales the unzoomed
 * size reported by a CVXScrollViewContentView. layout_contents resizes and places the content and
 * keeps each axis's scroll position as a fraction, so zooming and resizing do not jump. The wheel
 * and Ctrl+key zoom, and a left drag pans by moving the scroll bars. In pick mode, each drawing
 * first samples a 5 by 5 pixel patch around pick_point_ and then draws the loupe over the picture.
 */
#include "editor/vx_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "editor/preview_image.h"

namespace vx1 {

using namespace VSTGUI;

namespace {

// The loupe box is 74 square and sits 20 from the point on each axis; its five 11 pixel cells take
// up 55 of that, starting 9 in.
constexpr CCoord loupe_size = 74;
constexpr CCoord loupe_distance = 20;
constexpr CCoord loupe_inset = 9;
constexpr CCoord loupe_cell = 11;

} // namespace

CVXScrollView::CVXScrollView(const CRect& size, const CRect& container_size, std::int32_t style,
                             CCoord scrollbar_width)
    : CScrollView(size, container_size, style, scrollbar_width)
{
}

CVXScrollView::CVXScrollView(const CVXScrollView& other)
    : CScrollView(other), zoom(other.zoom), horizontal_fraction(other.horizontal_fraction),
      vertical_fraction(other.vertical_fraction)
{
}

CView* CVXScrollView::content() const
{
    return getNbViews() > 0 ? getView(0) : nullptr;
}

// setValue alone moves only the bar; valueChanged passes the value on to the bar's listener, so
// the content scrolls too.
void CVXScrollView::move_scrollbar(CScrollbar* bar, float value)
{
    bar->setValue(value);
    bar->valueChanged();
    bar->invalid();
}

void CVXScrollView::layout_contents()
{
    CView* view = content();
    auto* content_view = dynamic_cast<CVXScrollViewContentView*>(view);
    // Without the zoomable content type there is no unzoomed size to scale, so the view is only
    // redrawn.
    if (!content_view) {
        setDirty(true);
        return;
    }
    const CRect old = view->getViewSize();
    const CRect unzoomed = content_view->get_content_size();
    const CCoord new_width = unzoomed.getWidth() * zoom;
    const CCoord new_height = unzoomed.getHeight() * zoom;
    CScrollbar* hsb = getHorizontalScrollbar();
    CScrollbar* vsb = getVerticalScrollbar();
    const float hv = hsb ? hsb->getValue() : 0.f;
    const float vv = vsb ? vsb->getValue() : 0.f;
    // A fraction is taken from a bar only while the content overhung the view on that axis;
    // otherwise the last fraction is kept for when the content overhangs again.
    if (old.getWidth() > getWidth())
        horizontal_fraction = hv;
    if (old.getHeight() > getHeight())
        vertical_fraction = vv;

    const CCoord dx = new_width - getWidth();
    const CCoord dy = new_height - getHeight();

    // The content is placed unscrolled, then the scroll container moves it to
    // the kept fraction, so that the container's offset and the scroll bars
    // agree with where the content is.
    CScrollContainer* container = getScrollContainer();
    container->setScrollOffset(CPoint(0, 0));
    CRect placed(0, 0, new_width, new_height);
    // Smaller content is centred: 300 wide in a 400 wide view gives dx = -100 and a left edge at
    // 50.
    placed.offset(dx < 0 ? -dx / 2 : 0, dy < 0 ? -dy / 2 : 0);
    view->setViewSize(placed);
    view->setMouseableArea(placed);

    const CRect visible = container->getViewSize();
    CPoint offset(0, 0);
    // Example: with fraction 0.5, content 800 wide and 400 visible, the content moves 200 to the
    // left.
    if (dx > 0)
        offset.x = -horizontal_fraction * std::max<CCoord>(0, new_width - visible.getWidth());
    if (dy > 0)
        offset.y = -vertical_fraction * std::max<CCoord>(0, new_height - visible.getHeight());
    container->setScrollOffset(offset);
    // updateScrollbarValues resets the bars from the new sizes, so the kept fractions are written
    // back after it.
    updateScrollbarValues();
    if (dx > 0 && hsb)
        hsb->setValue(horizontal_fraction);
    if (dy > 0 && vsb)
        vsb->setValue(vertical_fraction);
    invalid();
}

bool CVXScrollView::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                            const CButtonState& buttons)
{
    const double old_zoom = zoom;
    // Each wheel step zooms by 9 percent, or by 5 with Shift; a zero distance leaves the zoom as
    // it is.
    const double f = (buttons & kShift) ? 1.05 : 1.09;
    double new_zoom = zoom;
    if (distance > 0)
        new_zoom = zoom * f;
    else if (distance < 0)
        new_zoom = zoom / f;
    new_zoom = std::clamp(new_zoom, min_zoom, max_zoom);
    CView* view = content();
    // The wheel is consumed even when the zoom is already at a limit or no content is shown.
    if (!view || new_zoom == old_zoom)
        return true;
    zoom = new_zoom;

    CScrollbar* hsb = getHorizontalScrollbar();
    CScrollbar* vsb = getVerticalScrollbar();
    const float hv = hsb ? hsb->getValue() : 0.f;
    const float vv = vsb ? vsb->getValue() : 0.f;
    const CRect old = view->getViewSize();
    const double anchor_x = hv * old.getWidth() + old.left;
    const double anchor_y = vv * old.getHeight() + old.top;
    layout_contents();

    // The point under the mouse stays where it is.
    const CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
    // k is the old zoom over the new zoom, less one: about -0.083 when zooming in from 1 to 1.09,
    // and 0.09 when zooming back out. Each bar moves by the mouse's distance from the anchor times
    // k, divided by the new overhang and clamped to 0..1.
    const double k = old_zoom / new_zoom - 1;
    const CRect now = view->getViewSize();
    const CRect visible = getScrollContainer()->getViewSize();
    if (hsb && now.getWidth() - visible.getWidth() > 0)
        move_scrollbar(hsb, static_cast<float>(std::clamp(
                                hv - (local.x - anchor_x) * k / (now.getWidth() - visible.getWidth()), 0., 1.)));
    if (vsb && now.getHeight() - visible.getHeight() > 0)
        move_scrollbar(vsb, static_cast<float>(std::clamp(
                                vv - (local.y - anchor_y) * k / (now.getHeight() - visible.getHeight()), 0., 1.)));
    return true;
}

std::int32_t CVXScrollView::onKeyDown(const VstKeyCode& code, CFrame*)
{
    // Only Ctrl combinations are handled; -1 leaves any other key to the rest of the frame, and 1
    // marks the key as used.
    if (!(code.modifier & MODIFIER_CONTROL))
        return -1;
    const bool shift = (code.modifier & MODIFIER_SHIFT) != 0;
    const double old_zoom = zoom;
    switch (code.character) {
    case '+':
        // Steps are 10 percent, or 1 with Shift, held between min_zoom and max_zoom.
        zoom = std::min(max_zoom, zoom * (shift ? 1.01 : 1.1));
        break;
    case '-':
        zoom = std::max(min_zoom, zoom / (shift ? 1.01 : 1.1));
        break;
    case '0':
        // Ctrl+Alt+0 sets the zoom to 1; Ctrl+0 takes fit_scale of the content's unzoomed size and
        // the view's size, times fit_margin.
        if (code.modifier & MODIFIER_ALTERNATE) {
            zoom = 1;
        } else if (auto* content_view = dynamic_cast<CVXScrollViewContentView*>(content())) {
            const CRect size = content_view->get_content_size();
            zoom = fit_scale(size.getWidth(), size.getHeight(), getWidth(), getHeight()) * fit_margin;
            layout_contents();
        }
        break;
    default:
        return -1;
    }
    if (zoom != old_zoom)
        layout_contents();
    return 1;
}

std::int32_t CVXScrollView::onKeyUp(const VstKeyCode&, CFrame*)
{
    return -1;
}

CMouseEventResult CVXScrollView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CScrollView::onMouseDown(where, buttons);
    const CRect& size = getViewSize();
    const CCoord bar = getScrollbarWidth();
    // Strips as wide as a scroll bar along the right and bottom edges are left out, so pressing
    // there does not start a pan.
    const bool inside = where.x >= size.left && where.x < size.right - bar && where.y >= size.top &&
                        where.y < size.bottom - bar;
    panning_ = false;
    // Only the left button alone starts a pan. The bar values at the press are the base each move
    // is measured from, and the move handler runs at once.
    if (inside && buttons.getButtonState() == kLButton) {
        panning_ = true;
        drag_start_ = where;
        drag_start_horizontal_ = getHorizontalScrollbar() ? getHorizontalScrollbar()->getValue() : 0.f;
        drag_start_vertical_ = getVerticalScrollbar() ? getVerticalScrollbar()->getValue() : 0.f;
        return onMouseMoved(where, buttons);
    }
    return result;
}

CMouseEventResult CVXScrollView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // A drag that began on a scroll bar belongs to the scroll bar.
    if (buttons.getButtonState() != kLButton || !panning_)
        return CScrollView::onMouseMoved(where, buttons);
    // The scroll bars' values span the content's overhang over the visible
    // area (the view less its scroll bars), so the picture follows the mouse.
    if (CView* view = content()) {
        const CRect now = view->getViewSize();
        const CRect visible = getScrollContainer()->getViewSize();
        CScrollbar* hsb = getHorizontalScrollbar();
        const CCoord dx = where.x - drag_start_.x;
        // Example: with 400 pixels of overhang, dragging 100 to the right takes the bar from 0.5
        // to 0.25, so the picture follows the mouse.
        if (hsb && hsb->isVisible() && dx != 0 && now.getWidth() > visible.getWidth())
            move_scrollbar(hsb, static_cast<float>(std::clamp(
                                    drag_start_horizontal_ - dx / (now.getWidth() - visible.getWidth()), 0., 1.)));
        CScrollbar* vsb = getVerticalScrollbar();
        const CCoord dy = where.y - drag_start_.y;
        if (vsb && vsb->isVisible() && dy != 0 && now.getHeight() > visible.getHeight())
            move_scrollbar(vsb, static_cast<float>(std::clamp(
                                    drag_start_vertical_ - dy / (now.getHeight() - visible.getHeight()), 0., 1.)));
    }
    return kMouseEventHandled;
}

CMouseEventResult CVXScrollView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    panning_ = false;
    return CScrollView::onMouseUp(where, buttons);
}

void CVXScrollView::setViewSize(const CRect& rect, bool invalid)
{
    // Every resize lays the content out again, so the centring and the kept fractions follow the
    // new size.
    CScrollView::setViewSize(rect, invalid);
    layout_contents();
}

bool CVXScrollView::attached(CView* parent)
{
    const bool result = CScrollView::attached(parent);
    // The keyboard hook lets onKeyDown and onKeyUp see the frame's keys while the view is
    // attached; it is dropped on removal while getFrame still answers.
    if (CFrame* frame = getFrame())
        frame->registerKeyboardHook(this);
    return result;
}

bool CVXScrollView::removed(CView* parent)
{
    if (CFrame* frame = getFrame())
        frame->unregisterKeyboardHook(this);
    return CScrollView::removed(parent);
}

void CVXScrollView::set_pick_point(const CPoint& point)
{
    // (-1, -1) means no point and clears the previous point as well; setting the same point again
    // does nothing and does not redraw.
    if (point == CPoint(-1, -1)) {
        previous_pick_point_ = point;
    } else if (point != pick_point_) {
        previous_pick_point_ = pick_point_;
    } else {
        return;
    }
    pick_point_ = point;
    invalid();
}

void CVXScrollView::set_pick_mode(bool on)
{
    if (on == pick_mode_)
        return;
    if (CFrame* frame = getFrame())
        frame->setCursor(on ? kCursorHand : kCursorDefault);
    // The loupe shows the picture's own colours.
    if (auto* content_view = dynamic_cast<CVXScrollViewContentView*>(content()))
        content_view->set_content_dirty(!on);
    pick_mode_ = on;
    if (on)
        invalid();
}

void CVXScrollView::sample_pick_point(const CRect&)
{
    const CRect& size = getViewSize();
    // The view draws itself at scale 1 into an offscreen of its own size, shifted so its top left
    // is the origin, so the offscreen pixels line up with pick_point_, which is relative to the
    // view. The base drawRect is used, so no loupe is drawn into the sample.
    const SharedPointer<COffscreenContext> offscreen =
        COffscreenContext::create(CPoint(size.getWidth(), size.getHeight()), 1.);
    if (!offscreen)
        return;
    offscreen->beginDraw();
    {
        CDrawContext::Transform shift(*offscreen, CGraphicsTransform().translate(-size.left, -size.top));
        CScrollView::drawRect(offscreen, size);
    }
    offscreen->endDraw();
    const SharedPointer<CBitmapPixelAccess> access = CBitmapPixelAccess::create(offscreen->getBitmap(), false);
    if (!access)
        return;
    int red = 0, green = 0, blue = 0;
    // The patch runs from 2 before to 2 after the floored point on each axis; pixels off the
    // picture stay black and still count in the average.
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            CColor c(0, 0, 0, 255);
            const double x = std::floor(pick_point_.x) + i - 2, y = std::floor(pick_point_.y) + j - 2;
            if (x >= 0 && y >= 0 && access->setPosition(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))
                access->getColor(c);
            picked_cells_[j * 5 + i] = CColor(c.red, c.green, c.blue, 255);
            red += c.red, green += c.green, blue += c.blue;
        }
    // 0.04 is 1/25: 25 pixels with red 200 sum to 5000, which averages back to 200.
    picked_colour_ = CColor(static_cast<std::uint8_t>(red * 0.04), static_cast<std::uint8_t>(green * 0.04),
                            static_cast<std::uint8_t>(blue * 0.04), 255);
}

void CVXScrollView::draw_loupe(CDrawContext* context)
{
    const CRect& size = getViewSize();
    const CPoint at(size.left + pick_point_.x, size.top + pick_point_.y);
    CRect box(at.x + loupe_distance, at.y + loupe_distance, at.x + loupe_distance + loupe_size,
              at.y + loupe_distance + loupe_size);
    // On the other side of the point where the box would leave the view.
    if (box.right > size.right)
        box.offset(-(2 * loupe_distance + loupe_size), 0);
    // Each flip moves the box by twice the distance plus its size, which puts it 20 before the
    // point: for example, left at x - 94 and right at x - 20.
    if (box.bottom > size.bottom)
        box.offset(0, -(2 * loupe_distance + loupe_size));
    context->setDrawMode(kAliasing);
    context->setFillColor(picked_colour_);
    context->drawRect(box, kDrawFilled);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const CRect cell(box.left + loupe_inset + i * loupe_cell, box.top + loupe_inset + j * loupe_cell,
                             box.left + loupe_inset + (i + 1) * loupe_cell, box.top + loupe_inset + (j + 1) * loupe_cell);
            context->setFillColor(picked_cells_[j * 5 + i]);
            context->drawRect(cell, kDrawFilled);
        }
}

void CVXScrollView::drawRect(CDrawContext* context, const CRect& update)
{
    // Sampling comes before the base drawing and the loupe comes after it, so the loupe lies over
    // the picture, and it is drawn only while the point is inside the view.
    const bool loupe = pick_mode_ && pick_point_ != CPoint(-1, -1);
    if (loupe)
        sample_pick_point(update);
    CScrollView::drawRect(context, update);
    if (loupe && pick_point_.x >= 0 && pick_point_.y >= 0 && pick_point_.x < getWidth() &&
        pick_point_.y < getHeight())
        draw_loupe(context);
}

} // namespace vx1
