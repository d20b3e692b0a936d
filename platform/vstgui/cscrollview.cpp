/*
 * Implements a scroll view built from an inner scroll container, which holds the scrolled views
 * and shifts them by an offset, and up to two scroll bars added as the view's own children with
 * the view as their listener. A bar's movement reaches valueChanged, which turns the bar value
 * into a container offset; updateScrollbarValues turns the offset back into bar values, as
 * fractions of the scrollable room. recalculateSubViews lays out the bars and container from the
 * client area, style and container size, and runs after changes to size, style, bar width or
 * container size. The offset is 0 or negative and clamped so content never scrolls past its end.
 */
#include "platform/vstgui/cscrollview.h"

#include "platform/vstgui/cdrawcontext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {
// Lower limit on the scroller so it stays grabbable: track 100, visible 10 and total 1000 give a
// length of 1, raised to 8.
constexpr CCoord kMinScrollerLength = 8;
}

// ---- CScrollbar

CScrollbar::CScrollbar(const CRect& size, IControlListener* listener, std::int32_t tag, ScrollbarDirection style,
                       const CRect& scrollSize)
    : CControl(size, listener, tag), direction_(style), scroll_size_(scrollSize)
{
    setWantsFocus(false);
    setTransparency(false);
    // Value 0 puts the scroller at the start of the track.
    value_ = 0;
}

CScrollbar::CScrollbar(const CScrollbar& s)
    : CControl(s),
      direction_(s.direction_),
      scroll_size_(s.scroll_size_),
      visible_size_(s.visible_size_),
      frame_color_(s.frame_color_),
      scroller_color_(s.scroller_color_),
      background_color_(s.background_color_),
      overlay_style_(s.overlay_style_)
{
}

CScrollbar::~CScrollbar() noexcept = default;

void CScrollbar::setScrollSize(const CRect& ssize)
{
    scroll_size_ = ssize;
    setDirty(true);
}

void CScrollbar::setVisibleSize(CCoord visible)
{
    visible_size_ = visible;
    setDirty(true);
}

CCoord CScrollbar::trackLength() const
{
    // The bar's extent along its own direction, in which the scroller moves.
    return direction_ == kHorizontal ? getViewSize().getWidth() : getViewSize().getHeight();
}

CCoord CScrollbar::scrollerLength() const
{
    // The scroller shows the visible share of the whole: track 200, visible 300 and total 600 give
    // 100. With nothing to scroll, it fills the track.
    const CCoord total = direction_ == kHorizontal ? scroll_size_.getWidth() : scroll_size_.getHeight();
    const CCoord track = trackLength();
    if (total <= 0 || visible_size_ <= 0 || visible_size_ >= total)
        return track;
    return std::min(track, std::max(kMinScrollerLength, track * visible_size_ / total));
}

CRect CScrollbar::getScrollerRect() const
{
    CRect r(getViewSize());
    const CCoord len = scrollerLength();
    // The free room times the normalised value: track 200, scroller 100 and value 0.5 put it 50
    // from the start.
    const CCoord pos = (trackLength() - len) * getValueNormalized();
    if (direction_ == kHorizontal) {
        r.left += pos;
        r.right = r.left + len;
    } else {
        r.top += pos;
        r.bottom = r.top + len;
    }
    // The one-unit inset leaves a gap inside the frame; onMouseDown extends by one to undo it for
    // hit testing.
    r.inset(1, 1);
    return r;
}

void CScrollbar::draw(CDrawContext* pContext)
{
    // The value is brought back into the control's range before it sets the scroller position.
    bounceValue();
    pContext->setDrawMode(kAliasing);
    pContext->setLineWidth(1);
    // In overlay style the background is drawn only when its colour has some alpha; otherwise it
    // is always filled and framed.
    if (!overlay_style_ || background_color_.alpha > 0) {
        pContext->setFillColor(background_color_);
        pContext->setFrameColor(frame_color_);
        pContext->drawRect(getViewSize(), kDrawFilledAndStroked);
    }
    CRect s = getScrollerRect();
    if (!s.isEmpty()) {
        pContext->setDrawMode(kAntiAliasing);
        // A radius of half the shorter side gives the scroller round ends.
        const CCoord radius = std::min(s.getWidth(), s.getHeight()) / 2.;
        // owned takes over the created path; if no path is created, the scroller is not drawn.
        if (auto path = owned(pContext->createRoundRectGraphicsPath(s, radius))) {
            pContext->setFillColor(scroller_color_);
            pContext->drawGraphicsPath(path, CDrawContext::kPathFilled);
            pContext->setFrameColor(frame_color_);
            pContext->drawGraphicsPath(path, CDrawContext::kPathStroked);
        }
    }
    setDirty(false);
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // With no room to move, the click is taken but no drag follows, and beginEdit is never called.
    const CCoord room = trackLength() - scrollerLength();
    if (room <= 0)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    CRect scroller = getScrollerRect();
    // Undoes the drawing inset so a click on the scroller's edge grabs it rather than paging.
    scroller.extend(1, 1);
    // beginEdit is matched by endEdit in onMouseUp or onMouseCancel, which fire on dragging_;
    // dragging_ is set below for page clicks too, so every begun edit is closed.
    beginEdit();
    if (!scroller.pointInside(where)) {
        // A click beside the scroller pages by one scroller length.
        const bool before = direction_ == kHorizontal ? where.x < scroller.left : where.y < scroller.top;
        // One page moves the value by the scroller's share of the room: scroller 50 and room 150
        // with range 1 give a step of 1/3.
        const float page = static_cast<float>(scrollerLength() / room) * getRange();
        value_ += before ? -page : page;
        bounceValue();
        if (isDirty()) {
            valueChanged();
            invalid();
        }
    }
    // Drag state is recorded after any page step, so moving with the button still held drags from
    // the paged position.
    dragging_ = true;
    drag_start_ = where;
    drag_start_value_ = value_;
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging_ || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CCoord room = trackLength() - scrollerLength();
    if (room <= 0)
        return kMouseEventHandled;
    // The distance is measured from the press, not from the last move: room 150, a 75-unit drag
    // and range 1 add 0.5 to the starting value.
    const CCoord d = direction_ == kHorizontal ? where.x - drag_start_.x : where.y - drag_start_.y;
    value_ = drag_start_value_ + static_cast<float>(d / room) * getRange();
    bounceValue();
    if (isDirty()) {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&)
{
    // endEdit runs only when a drag began, matching the beginEdit in onMouseDown.
    if (dragging_) {
        dragging_ = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseCancel()
{
    if (dragging_) {
        dragging_ = false;
        endEdit();
    }
    return kMouseEventHandled;
}

bool CScrollbar::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons)
{
    if (!getMouseEnabled())
        return false;
    // A wheel on the axis across the bar is left unhandled.
    if ((axis == kMouseWheelAxisX && direction_ == kVertical) ||
        (axis == kMouseWheelAxisY && direction_ == kHorizontal))
        return false;
    // The inverted flag flips the sign; a positive distance lowers the value, and Shift scales the
    // step to a tenth.
    float d = (buttons & kMouseWheelInverted) ? -distance : distance;
    if (buttons & kShift)
        value_ -= 0.1f * d * getWheelInc();
    else
        value_ -= d * getWheelInc();
    bounceValue();
    if (isDirty()) {
        invalid();
        valueChanged();
    }
    return true;
}

// ---- CScrollContainer

CScrollContainer::CScrollContainer(const CRect& size, const CRect& containerSize)
    : CViewContainer(size), container_size_(containerSize)
{
    setTransparency(true);
}

void CScrollContainer::setContainerSize(const CRect& cs) { container_size_ = cs; }

// offset: where the content's origin lies, 0 or negative (content moved left and up).
void CScrollContainer::setScrollOffset(CPoint p, bool withRedraw)
{
    // Rounded to whole units first, so children always land on integral positions.
    p.x = std::floor(p.x + 0.5);
    p.y = std::floor(p.y + 0.5);
    // How far the content can move: container 500 wide in a 200-wide view allows x from -300 to 0;
    // content that fits allows only 0.
    const CCoord maxX = std::max<CCoord>(0, container_size_.getWidth() - getViewSize().getWidth());
    const CCoord maxY = std::max<CCoord>(0, container_size_.getHeight() - getViewSize().getHeight());
    p.x = std::clamp(p.x, -maxX, 0.);
    p.y = std::clamp(p.y, -maxY, 0.);
    // Children already hold the previous offset, so only the change is applied; an unchanged
    // offset returns before anything is touched.
    const CPoint diff(p.x - offset_.x, p.y - offset_.y);
    if (diff.x == 0 && diff.y == 0)
        return;
    offset_ = p;
    // While set, notify ignores size-change messages, so children moved here are not taken for
    // content resizes.
    in_scrolling_ = true;
    for (const auto& child : children()) {
        CRect r = child->getViewSize();
        CRect m = child->getMouseableArea();
        r.offset(diff);
        m.offset(diff);
        // No per-child invalidation; the single invalid() at the end redraws the whole container.
        child->setViewSize(r, false);
        child->setMouseableArea(m);
    }
    in_scrolling_ = false;
    (void)withRedraw;
    invalid();
}

CMessageResult CScrollContainer::notify(CBaseObject* sender, IdStringPtr message)
{
    // Only a sole child that is the sender counts as the content whose size defines the scroll
    // area.
    if (message == kMsgViewSizeChanged && !in_scrolling_ && getNbViews() == 1 && sender == getView(0)) {
        const CRect r = getView(0)->getViewSize();
        // Keeps the container's origin and takes the child's width and height; the parent is
        // updated only when the size differs and the parent is a CScrollView.
        CRect size(container_size_);
        size.setWidth(r.getWidth());
        size.setHeight(r.getHeight());
        if (size != container_size_)
            if (auto* scrollView = dynamic_cast<CScrollView*>(getParentView()))
                scrollView->setContainerSize(size);
        // The message counts as handled even when no size changes, so the base class never sees
        // it.
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

// ---- CScrollView

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, std::int32_t style, CCoord scrollbarWidth,
                         CBitmap* pBackground)
    : CViewContainer(size), container_size_(containerSize), scrollbar_width_(scrollbarWidth), style_(style)
{
    if (pBackground)
        setBackground(pBackground);
    // Starts covering the whole view at the origin; recalculateSubViews then sets its real
    // rectangle.
    sc_ = new CScrollContainer(CRect(0, 0, size.getWidth(), size.getHeight()), containerSize);
    // The base-class addView is called because this class's addView forwards to sc_; the container
    // and bars must be direct children.
    CViewContainer::addView(sc_);
    if (style_ & kHorizontalScrollbar) {
        // Created with empty rectangles; recalculateSubViews places them.
        hsb_ = new CScrollbar(CRect(0, 0, 0, 0), this, kHSBTag, CScrollbar::kHorizontal, containerSize);
        CViewContainer::addView(hsb_);
    }
    if (style_ & kVerticalScrollbar) {
        vsb_ = new CScrollbar(CRect(0, 0, 0, 0), this, kVSBTag, CScrollbar::kVertical, containerSize);
        CViewContainer::addView(vsb_);
    }
    recalculateSubViews();
}

// Delegates to the main constructor, so the copy builds a new container and bars; the source's
// scrolled views and offset are not carried over.
CScrollView::CScrollView(const CScrollView& v)
    : CScrollView(v.getViewSize(), v.container_size_, v.style_, v.scrollbar_width_, v.getBackground())
{
}

CScrollView::~CScrollView() noexcept = default;

void CScrollView::recalculateSubViews()
{
    // The client area in the view's own coordinates, one unit in from each side when the frame is
    // drawn.
    CRect client(0, 0, getWidth(), getHeight());
    if (!(style_ & kDontDrawFrame))
        client.inset(1, 1);
    const bool overlay = (style_ & kOverlayScrollbars) != 0;
    const bool autoHide = (style_ & kAutoHideScrollbars) != 0;
    bool showH = hsb_ != nullptr, showV = vsb_ != nullptr;
    if (autoHide) {
        // Two passes: one bar taking room can make the other necessary.
        for (int pass = 0; pass < 2; ++pass) {
            // Trace with client 200 by 200, bar width 16, container 210 by 190: pass 0 shows only
            // the horizontal bar; pass 1 leaves height 184, so 190 > 184 shows the vertical bar
            // too.
            CCoord w = client.getWidth() - ((showV && !overlay && vsb_) ? scrollbar_width_ : 0);
            CCoord h = client.getHeight() - ((showH && !overlay && hsb_) ? scrollbar_width_ : 0);
            showH = hsb_ && container_size_.getWidth() > (pass == 0 ? client.getWidth() : w);
            showV = vsb_ && container_size_.getHeight() > (pass == 0 ? client.getHeight() : h);
        }
    }
    CRect scRect(client);
    // Bars are laid out even when hidden; the horizontal bar stops short of the vertical one to
    // leave the corner free.
    if (hsb_) {
        CRect r(client.left, client.bottom - scrollbar_width_, client.right - (showV ? scrollbar_width_ : 0),
                client.bottom);
        hsb_->setViewSize(r, true);
        hsb_->setMouseableArea(r);
        hsb_->setVisible(showH);
        hsb_->setOverlayStyle(overlay);
        // Overlay bars sit over the content, so only non-overlay bars shrink the container's
        // rectangle.
        if (showH && !overlay)
            scRect.bottom -= scrollbar_width_;
    }
    if (vsb_) {
        CRect r(client.right - scrollbar_width_, client.top, client.right,
                client.bottom - (showH ? scrollbar_width_ : 0));
        vsb_->setViewSize(r, true);
        vsb_->setMouseableArea(r);
        vsb_->setVisible(showV);
        vsb_->setOverlayStyle(overlay);
        if (showV && !overlay)
            scRect.right -= scrollbar_width_;
    }
    sc_->setViewSize(scRect, true);
    sc_->setMouseableArea(scRect);
    sc_->setContainerSize(container_size_);
    if (hsb_) {
        // Each bar gets the whole container size and its visible length, which set the scroller's
        // length.
        hsb_->setScrollSize(container_size_);
        hsb_->setVisibleSize(scRect.getWidth());
    }
    if (vsb_) {
        vsb_->setScrollSize(container_size_);
        vsb_->setVisibleSize(scRect.getHeight());
    }
    // Keep the offset within the new limits.
    sc_->setScrollOffset(sc_->getScrollOffset(), false);
    // Runs after the clamp above, so bar values reflect the final offset.
    updateScrollbarValues();
}

void CScrollView::updateScrollbarValues()
{
    const CRect vs = sc_->getViewSize();
    const CPoint& off = sc_->getScrollOffset();
    if (hsb_) {
        CCoord room = container_size_.getWidth() - vs.getWidth();
        // Value is -offset / room: offset -150 with room 300 gives 0.5; with nothing to scroll it
        // is 0.
        hsb_->setValue(room > 0 ? static_cast<float>(-off.x / room) : 0.f);
        hsb_->setDirty(true);
    }
    if (vsb_) {
        CCoord room = container_size_.getHeight() - vs.getHeight();
        vsb_->setValue(room > 0 ? static_cast<float>(-off.y / room) : 0.f);
        vsb_->setDirty(true);
    }
}

void CScrollView::setContainerSize(const CRect& cs, bool keepVisibleArea)
{
    // Captured before the container changes, so keepVisibleArea can scroll back to the same
    // content region, within the new limits.
    CRect oldVisible = getVisibleClientRect();
    container_size_ = cs;
    recalculateSubViews();
    if (keepVisibleArea)
        makeRectVisible(oldVisible);
    invalid();
}

void CScrollView::setScrollbarWidth(CCoord width)
{
    // An unchanged width returns early, skipping re-layout and redraw.
    if (scrollbar_width_ == width)
        return;
    scrollbar_width_ = width;
    recalculateSubViews();
    invalid();
}

void CScrollView::setStyle(std::int32_t style)
{
    if (style_ == style)
        return;
    style_ = style;
    // Bars are created or removed to match the new style bits, and the pointer is cleared after
    // removal.
    if ((style_ & kHorizontalScrollbar) && !hsb_) {
        hsb_ = new CScrollbar(CRect(0, 0, 0, 0), this, kHSBTag, CScrollbar::kHorizontal, container_size_);
        CViewContainer::addView(hsb_);
    } else if (!(style_ & kHorizontalScrollbar) && hsb_) {
        CViewContainer::removeView(hsb_);
        hsb_ = nullptr;
    }
    if ((style_ & kVerticalScrollbar) && !vsb_) {
        vsb_ = new CScrollbar(CRect(0, 0, 0, 0), this, kVSBTag, CScrollbar::kVertical, container_size_);
        CViewContainer::addView(vsb_);
    } else if (!(style_ & kVerticalScrollbar) && vsb_) {
        CViewContainer::removeView(vsb_);
        vsb_ = nullptr;
    }
    recalculateSubViews();
    invalid();
}

CRect CScrollView::getVisibleClientRect() const
{
    CRect r(0, 0, sc_->getWidth(), sc_->getHeight());
    // The offset is negated: offset (-50, -20) with a 100 by 80 container gives (50, 20, 150,
    // 100).
    r.offset(-sc_->getScrollOffset().x, -sc_->getScrollOffset().y);
    return r;
}

const CPoint& CScrollView::getScrollOffset() const { return sc_->getScrollOffset(); }

void CScrollView::resetScrollOffset()
{
    sc_->setScrollOffset(CPoint(0, 0), false);
    updateScrollbarValues();
}

void CScrollView::makeRectVisible(const CRect& rect)
{
    CRect visible = getVisibleClientRect();
    CPoint off = sc_->getScrollOffset();
    // Aligns the left edge when the rect starts before the visible area, else the right edge when
    // it ends after it: visible 0 to 100 and rect 150 to 180 give x offset -80.
    if (rect.left < visible.left)
        off.x = -rect.left;
    else if (rect.right > visible.right)
        off.x = -(rect.right - visible.getWidth());
    if (rect.top < visible.top)
        off.y = -rect.top;
    else if (rect.bottom > visible.bottom)
        off.y = -(rect.bottom - visible.getHeight());
    // setScrollOffset clamps, so requests beyond the content stop at its end.
    sc_->setScrollOffset(off, true);
    updateScrollbarValues();
}

// Child management is forwarded to sc_, so getNbViews and getView report only scrolled views,
// never the bars.
bool CScrollView::addView(CView* pView) { return sc_->addView(pView, static_cast<CView*>(nullptr)); }
bool CScrollView::addView(CView* pView, CView* pBefore) { return sc_->addView(pView, pBefore); }
bool CScrollView::removeView(CView* pView, bool withForget) { return sc_->removeView(pView, withForget); }
// Returns true without work when sc_ is null.
bool CScrollView::removeAll(bool withForget) { return sc_ ? sc_->removeAll(withForget) : true; }
std::uint32_t CScrollView::getNbViews() const { return sc_->getNbViews(); }
CView* CScrollView::getView(std::uint32_t index) const { return sc_->getView(index); }
bool CScrollView::changeViewZOrder(CView* view, std::uint32_t newIndex)
{
    return sc_->changeViewZOrder(view, newIndex);
}

void CScrollView::setViewSize(const CRect& rect, bool doInvalid)
{
    CViewContainer::setViewSize(rect, doInvalid);
    // The mouseable area follows the new size, then bars and container are laid out again.
    setMouseableArea(rect);
    recalculateSubViews();
}

void CScrollView::setBackgroundColor(const CColor& color)
{
    CViewContainer::setBackgroundColor(color);
}

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons)
{
    // Children get the wheel first; bars get it only when no child handled it, the vertical bar
    // for Y and the horizontal bar for X, each only when visible.
    bool result = CViewContainer::onWheel(where, axis, distance, buttons);
    if (!result) {
        if (vsb_ && vsb_->isVisible() && axis == kMouseWheelAxisY)
            result = vsb_->onWheel(where, axis, distance, buttons);
        else if (hsb_ && hsb_->isVisible() && axis == kMouseWheelAxisX)
            result = hsb_->onWheel(where, axis, distance, buttons);
    }
    return result;
}

void CScrollView::drawBackgroundRect(CDrawContext* pContext, const CRect& updateRect)
{
    CViewContainer::drawBackgroundRect(pContext, updateRect);
    if (!(style_ & kDontDrawFrame)) {
        pContext->setDrawMode(kAliasing);
        pContext->setLineWidth(1);
        // The one-unit frame is stroked in the background colour around the whole view.
        pContext->setFrameColor(getBackgroundColor());
        pContext->drawRect(CRect(0, 0, getWidth(), getHeight()), kDrawStroked);
    }
}

void CScrollView::valueChanged(CControl* pControl)
{
    // Reverse of updateScrollbarValues: value 0.5 with room 300 gives offset -150; trunc drops
    // fractions toward zero.
    const float value = pControl->getValue();
    CPoint offset = sc_->getScrollOffset();
    const CRect vs = sc_->getViewSize();
    const CRect& cs = container_size_;
    if (pControl->getTag() == kHSBTag) {
        CCoord room = cs.getWidth() - vs.getWidth();
        offset.x = room > 0 ? -std::trunc(room * value) : 0;
    } else if (pControl->getTag() == kVSBTag) {
        CCoord room = cs.getHeight() - vs.getHeight();
        offset.y = room > 0 ? -std::trunc(room * value) : 0;
    } else {
        // Controls with other tags leave the offset unchanged.
        return;
    }
    // The bar already holds its value, so only the container offset is updated here.
    sc_->setScrollOffset(offset, false);
}

} // namespace VSTGUI
