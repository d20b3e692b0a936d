/*
 * The frame is the root container between a platform window and the view tree. Platform callbacks
 * arrive in pixels, are divided by zoom_ into logical units and go to the modal view, to the focus
 * view and its parents, or down the container tree. For hover it keeps the chain of views under
 * the mouse, sends them enter and exit calls, and picks the innermost view that has a tooltip
 * attribute. idle has to run regularly: it pumps platform events, fires timers, builds a tooltip
 * once its delay has passed, and flushes pending draws. The focus, modal, mouse and tooltip
 * pointers are raw, so onViewRemoved and removeAll clear them when their views leave.
 */
#include "platform/vstgui/cframe.h"

#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/ctextedit.h"
#include "platform/vstgui/cvstguitimer.h"
#include "platform/vstgui/platform/iplatformfont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

constexpr CColor kTooltipBack{255, 255, 225, 245};
constexpr CColor kTooltipFrame{90, 90, 90, 255};
constexpr CColor kTooltipText{20, 20, 20, 255};
// The padding goes on every side of the tooltip text, and the box opens kTooltipBelowMouse below
// the pointer.
constexpr CCoord kTooltipPadding = 4;
constexpr CCoord kTooltipBelowMouse = 20;

// where (frame coordinates) in the coordinates of v's parent, the space of v's view size.
CPoint in_parent_of(const CView* v, CPoint where)
{
    // frameToLocal converts in place; a view that has no parent keeps frame coordinates.
    if (CView* parent = v->getParentView())
        parent->frameToLocal(where);
    return where;
}

} // namespace

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* pEditor) : CViewContainer(size), editor_(pEditor)
{
    // The frame is its own parent frame, so views added beneath it can find it.
    setParentFrame(this);
}

CFrame::~CFrame() noexcept
{
    removeAll();
    platform_frame_.reset();
}

bool CFrame::open(void* pSystemWindow, PlatformType systemWindowType, IPlatformFrameConfig*)
{
    // A frame opens only once, and a null window fails.
    if (platform_frame_ || !pSystemWindow)
        return false;
    platform_frame_ = createPlatformFrame(this, getViewSize(), pSystemWindow, systemWindowType);
    if (!platform_frame_)
        return false;
    window_closed_ = false;
    CViewContainer::attached(nullptr);
    setParentFrame(this);
    invalid();
    return true;
}

void CFrame::close()
{
    // A gesture in progress ends before its view goes.
    if (SharedPointer<CView> v = getMouseDownView()) {
        setMouseDownView(nullptr);
        v->onMouseCancel();
    }
    clearMouseViews(last_mouse_, 0);
    hideTooltip();
    setModalView(nullptr);
    focus_view_ = nullptr;
    removeAll();
    platform_frame_.reset();
    // Releases the frame's own reference, so the object may be destroyed here; nothing may touch
    // it afterwards.
    forget();
}

void CFrame::idle()
{
    if (!platform_frame_)
        return;
    // Keeps the frame alive while event handlers and timers that might close it are running.
    SharedPointer<CFrame> guard(this);
    platform_frame_->processEvents();
    // If the window closed during processEvents, the platform frame is dropped and the rest of the
    // idle pass is skipped.
    if (window_closed_) {
        platform_frame_.reset();
        return;
    }
    CVSTGUITimer::fireDueTimers();
    // A timer may have closed the frame.
    if (!platform_frame_)
        return;
    // The tooltip is built only once per hover: an empty tooltip_text_ means it has not been shown
    // yet.
    if (tooltips_enabled_ && tooltip_view_ && tooltip_text_.empty() &&
        CVSTGUITimer::currentMilliseconds() >= tooltip_due_) {
        std::uint32_t size = 0;
        if (tooltip_view_->getAttributeSize(kCViewTooltipAttribute, size) && size > 1) {
            std::string text(size, '\0');
            tooltip_view_->getAttribute(kCViewTooltipAttribute, size, text.data(), size);
            // Cuts the string at the first zero byte so that only the text is measured and drawn.
            text.resize(std::strlen(text.c_str()));
            if (!text.empty()) {
                tooltip_text_ = text;
                auto* font = kNormalFontSmall;
                CCoord w = 0;
                if (const auto& pf = font->getPlatformFont())
                    w = pf->getStringWidth(text.c_str());
                CRect logical = getLogicalSize();
                // For example, a width of 57.3 with the 11-point small font gives a box of 58+8 by
                // 11+8, that is 66×19, placed 20 below the pointer.
                CRect r(0, 0, std::ceil(w) + 2 * kTooltipPadding, std::ceil(font->getSize()) + 2 * kTooltipPadding);
                r.moveTo(last_mouse_.x, last_mouse_.y + kTooltipBelowMouse);
                if (r.right > logical.right)
                    r.offset(logical.right - r.right, 0);
                // A box that spills past the bottom moves above the pointer instead: with the
                // mouse at y 300 and the bottom at 310, the box spans 320–339, is shifted by -49
                // and ends up spanning 271–290.
                if (r.bottom > logical.bottom)
                    r.offset(0, last_mouse_.y - kTooltipBelowMouse / 2 - r.bottom);
                // The left and top clamps run last, so when the box is bigger than the frame, its
                // left and top edges stay visible.
                if (r.left < 0)
                    r.offset(-r.left, 0);
                if (r.top < 0)
                    r.offset(0, -r.top);
                tooltip_rect_ = r;
                invalidRect(tooltip_rect_);
            }
        }
    }
    invalidateDirtyViews();
    // Draws may have closed the frame again, so the platform frame is checked once more.
    if (platform_frame_)
        platform_frame_->doPendingDraws();
}

CRect CFrame::getLogicalSize() const
{
    // The pixel size divided by the zoom; for example, 800×600 at zoom 2 gives 400×300.
    return CRect(0, 0, getViewSize().getWidth() / zoom_, getViewSize().getHeight() / zoom_);
}

bool CFrame::setZoom(double zoomFactor)
{
    // Written as a negated test so that zero, negative values and NaN are all rejected.
    if (!(zoomFactor > 0))
        return false;
    CRect logical = getLogicalSize();
    double oldZoom = zoom_;
    zoom_ = zoomFactor;
    // The new pixel size is the logical size times the new zoom, rounded; 400×300 at 1.5 becomes
    // 600×450. If that fails, the old zoom is restored.
    if (!setSize(std::round(logical.getWidth() * zoomFactor), std::round(logical.getHeight() * zoomFactor))) {
        zoom_ = oldZoom;
        return false;
    }
    invalid();
    return true;
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (width <= 0 || height <= 0)
        return false;
    setViewSize(CRect(0, 0, width, height));
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool doInvalid)
{
    // The base call does not invalidate, so only one invalid happens, at the end; the mouseable
    // area follows the new rect.
    CView::setViewSize(rect, false);
    setMouseableArea(rect);
    if (platform_frame_)
        platform_frame_->setSize(rect);
    if (doInvalid)
        invalid();
}

void CFrame::enableTooltips(bool state, std::uint32_t delayTimeInMs)
{
    tooltips_enabled_ = state;
    tooltip_delay_ = delayTimeInMs;
    if (!state)
        hideTooltip();
}

void CFrame::hideTooltip()
{
    if (!tooltip_text_.empty()) {
        tooltip_text_.clear();
        invalidRect(tooltip_rect_);
    }
}

void CFrame::registerKeyboardHook(IKeyboardHook* hook)
{
    // Null hooks and duplicates are ignored.
    if (hook && std::find(keyboard_hooks_.begin(), keyboard_hooks_.end(), hook) == keyboard_hooks_.end())
        keyboard_hooks_.push_back(hook);
}

void CFrame::unregisterKeyboardHook(IKeyboardHook* hook) { std::erase(keyboard_hooks_, hook); }

void CFrame::setCursor(CCursorType type)
{
    cursor_ = type;
    if (platform_frame_)
        platform_frame_->setMouseCursor(type);
}

void CFrame::setFocusView(CView* pView)
{
    // Setting the same view again, or a view that is not attached, changes nothing.
    if (pView == focus_view_ || (pView && !pView->isAttached()))
        return;
    CView* old = focus_view_;
    focus_view_ = pView;
    // The new view is stored before the old one's looseFocus runs, and both are redrawn when they
    // want focus.
    if (focus_view_ && focus_view_->wantsFocus())
        focus_view_->invalid();
    if (old) {
        if (old->wantsFocus())
            old->invalid();
        old->looseFocus();
    }
    // Rechecked because looseFocus may have moved the focus elsewhere.
    if (focus_view_ && focus_view_ == pView && focus_view_->wantsFocus())
        focus_view_->takeFocus();
}

bool CFrame::setModalView(CView* pView)
{
    // Only one modal view is allowed at a time; nullptr removes the current one, which is removed
    // with forget.
    if (pView && modal_view_)
        return false;
    if (modal_view_) {
        CView* old = modal_view_;
        modal_view_ = nullptr;
        removeView(old, true);
    }
    if (pView) {
        // The drag, the hover chain and the tooltip are reset so that the views under the modal
        // receive their exits first.
        setMouseDownView(nullptr);
        clearMouseViews(last_mouse_, 0);
        hideTooltip();
        // If addView fails, there is no modal view and the call answers false.
        if (!addView(pView))
            return false;
        modal_view_ = pView;
    }
    return true;
}

bool CFrame::getCurrentMouseLocation(CPoint& where) const
{
    // The platform reports pixels, which are converted to logical units here.
    if (!platform_frame_ || !platform_frame_->getCurrentMousePosition(where))
        return false;
    where.x /= zoom_;
    where.y /= zoom_;
    return true;
}

bool CFrame::getCurrentMouseButtons(CButtonState& buttons) const
{
    return platform_frame_ && platform_frame_->getCurrentMouseButtons(buttons);
}

// Order of dispatch: the hooks, then the modal view, then the focus view and its parents up to the
// frame; -1 means unhandled. The hooks are copied so that a hook can unregister itself mid-loop.
std::int32_t CFrame::onKeyDown(VstKeyCode& keyCode)
{
    SharedPointer<CFrame> guard(this);
    auto hooks = keyboard_hooks_;
    for (auto* hook : hooks) {
        std::int32_t r = hook->onKeyDown(keyCode, this);
        if (r != -1)
            return r;
    }
    if (SharedPointer<CView> modal = modal_view_)
        return modal->onKeyDown(keyCode);
    std::int32_t result = -1;
    if (SharedPointer<CView> focus = focus_view_) {
        // A view with the mouse disabled is skipped, but its parents are still asked.
        if (focus->getMouseEnabled())
            result = focus->onKeyDown(keyCode);
        for (CView* parent = focus->getParentView(); result == -1 && parent && parent != this;
             parent = parent->getParentView())
            if (parent->getMouseEnabled())
                result = parent->onKeyDown(keyCode);
    }
    return result;
}

// Follows the same order as onKeyDown.
std::int32_t CFrame::onKeyUp(VstKeyCode& keyCode)
{
    SharedPointer<CFrame> guard(this);
    auto hooks = keyboard_hooks_;
    for (auto* hook : hooks) {
        std::int32_t r = hook->onKeyUp(keyCode, this);
        if (r != -1)
            return r;
    }
    if (SharedPointer<CView> modal = modal_view_)
        return modal->onKeyUp(keyCode);
    std::int32_t result = -1;
    if (SharedPointer<CView> focus = focus_view_) {
        if (focus->getMouseEnabled())
            result = focus->onKeyUp(keyCode);
        for (CView* parent = focus->getParentView(); result == -1 && parent && parent != this;
             parent = parent->getParentView())
            if (parent->getMouseEnabled())
                result = parent->onKeyUp(keyCode);
    }
    return result;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    // The position is kept for placing the tooltip, and a press restarts the tooltip delay.
    last_mouse_ = where;
    hideTooltip();
    tooltip_due_ = CVSTGUITimer::currentMilliseconds() + tooltip_delay_;
    setMouseDownView(nullptr);
    if (SharedPointer<CView> modal = modal_view_) {
        CPoint p(where);
        CMouseEventResult r = modal->onMouseDown(p, buttons);
        // The modal view captures the drag only if it handled the press and is still the modal
        // view.
        if (r == kMouseEventHandled && modal_view_ == modal)
            setMouseDownView(modal);
        return r;
    }
    // A click outside the text being edited ends the edit; inside, it places the caret.
    if (auto* edit = dynamic_cast<CTextEdit*>(focus_view_)) {
        // The mouseable area is in the parent's coordinates, hence the conversion.
        if (!edit->getMouseableArea().pointInside(in_parent_of(edit, where)))
            setFocusView(nullptr);
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    last_mouse_ = where;
    CMouseEventResult r = CViewContainer::onMouseUp(where, buttons);
    // Runs after the release so that the hover chain catches up with moves made during the drag.
    updateMouseViews(where, buttons);
    return r;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    // A tooltip on show stays while the mouse stays over its view.
    last_mouse_ = where;
    // During a drag the pressed view receives the moves and the hover chain stays frozen.
    if (getMouseDownView())
        return CViewContainer::onMouseMoved(where, buttons);
    updateMouseViews(where, buttons);
    // Hover: the views under the mouse see the move with the modifiers only, innermost first.
    const CButtonState modifiers(buttons.getModifierState());
    // Copied because handlers can change mouse_views_; views that have left the chain in the
    // meantime are skipped.
    auto views = mouse_views_;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        SharedPointer<CView> v = *it;
        if (std::find(mouse_views_.begin(), mouse_views_.end(), v.get()) == mouse_views_.end())
            continue;
        CPoint p = in_parent_of(v, where);
        if (v->onMouseMoved(p, modifiers) == kMouseEventHandled)
            return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    clearMouseViews(where, buttons);
    hideTooltip();
    // Cleared so that re-entering the view restarts the tooltip delay.
    tooltip_view_ = nullptr;
    return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    hideTooltip();
    // Wheel input is ignored while a drag is in progress.
    if (getMouseDownView())
        return false;
    bool result;
    if (SharedPointer<CView> modal = modal_view_)
        result = modal->onWheel(where, axis, distance, buttons);
    else
        result = CViewContainer::onWheel(where, axis, distance, buttons);
    updateMouseViews(where, buttons);
    return result;
}

void CFrame::updateMouseViews(const CPoint& where, const CButtonState& buttons)
{
    // Walks down from the frame, or from the modal view when the mouse is inside it, building the
    // chain outermost first; with the mouse outside the modal view, the chain is empty.
    std::vector<CView*> chain;
    CViewContainer* container = this;
    CPoint p(where);
    if (modal_view_) {
        if (!modal_view_->getMouseableArea().pointInside(p))
            container = nullptr;
        else {
            chain.push_back(modal_view_);
            container = modal_view_->asViewContainer();
        }
    }
    while (container) {
        CView* v = container->getViewAt(p, false, true);
        if (!v)
            break;
        chain.push_back(v);
        // Moves p into the child container's coordinates, though multiplying by the bool skips the
        // frame's own offset; inside a container at left 100, x 150 becomes 50.
        p.offset(-container->getViewSize().left * (container != this),
                 -container->getViewSize().top * (container != this));
        container = v->asViewContainer();
    }
    // Exits innermost first, then enters outermost first.
    auto old = mouse_views_;
    mouse_views_ = chain;
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        if (std::find(chain.begin(), chain.end(), *it) != chain.end())
            continue;
        SharedPointer<CView> v = *it;
        CPoint lp = in_parent_of(v, where);
        v->onMouseExited(lp, buttons);
    }
    for (CView* raw : chain) {
        if (std::find(old.begin(), old.end(), raw) != old.end())
            continue;
        // An earlier exit or enter handler may have removed this view from the chain.
        if (std::find(mouse_views_.begin(), mouse_views_.end(), raw) == mouse_views_.end())
            continue;
        SharedPointer<CView> v = raw;
        CPoint lp = in_parent_of(v, where);
        v->onMouseEntered(lp, buttons);
    }
    // The innermost view with a tooltip shows it after the delay.
    CView* tip = nullptr;
    for (auto it = mouse_views_.rbegin(); it != mouse_views_.rend() && !tip; ++it) {
        std::uint32_t size = 0;
        if ((*it)->getAttributeSize(kCViewTooltipAttribute, size) && size > 1)
            tip = *it;
    }
    // A change of tooltip view hides the tooltip and restarts the delay; staying on the same view
    // keeps the running timer.
    if (tip != tooltip_view_) {
        hideTooltip();
        tooltip_view_ = tip;
        tooltip_due_ = CVSTGUITimer::currentMilliseconds() + tooltip_delay_;
    }
}

void CFrame::clearMouseViews(const CPoint& where, const CButtonState& buttons)
{
    auto old = mouse_views_;
    // Emptied before the calls, so handlers already see no hovered views.
    mouse_views_.clear();
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        SharedPointer<CView> v = *it;
        CPoint lp = in_parent_of(v, where);
        v->onMouseExited(lp, buttons);
    }
}

void CFrame::onViewRemoved(CView* pView)
{
    if (focus_view_ == pView)
        focus_view_ = nullptr;
    if (modal_view_ == pView)
        modal_view_ = nullptr;
    // Descendants of a removed container are cleared too, below, so no raw pointer to a departed
    // view remains.
    std::erase(mouse_views_, pView);
    if (tooltip_view_ == pView) {
        hideTooltip();
        tooltip_view_ = nullptr;
    }
    // A removed container takes its children with it.
    if (auto* container = pView->asViewContainer()) {
        std::erase_if(mouse_views_, [&](CView* v) { return container->isChild(v, true); });
        if (focus_view_ && container->isChild(focus_view_, true))
            focus_view_ = nullptr;
        if (tooltip_view_ && container->isChild(tooltip_view_, true)) {
            hideTooltip();
            tooltip_view_ = nullptr;
        }
    }
}

bool CFrame::removeView(CView* pView, bool withForget)
{
    // The pointers are cleared before the base removal, which may forget and destroy the view.
    onViewRemoved(pView);
    return CViewContainer::removeView(pView, withForget);
}

bool CFrame::removeAll(bool withForget)
{
    focus_view_ = nullptr;
    modal_view_ = nullptr;
    tooltip_view_ = nullptr;
    mouse_views_.clear();
    return CViewContainer::removeAll(withForget);
}

void CFrame::draw(CDrawContext* context) { drawRect(context, getLogicalSize()); }

// rect in logical units; the context already maps them to pixels.
void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect update(updateRect);
    // Clipped to the logical area; the tooltip is drawn last so that it covers the children.
    update.bound(getLogicalSize());
    if (update.isEmpty())
        return;
    context->saveGlobalState();
    context->setClipRect(update);
    drawBackgroundRect(context, update);
    drawChildren(context, update);
    drawTooltip(context);
    context->restoreGlobalState();
    CView::setDirty(false);
}

void CFrame::drawTooltip(CDrawContext* context)
{
    if (tooltip_text_.empty())
        return;
    context->setDrawMode(kAliasing);
    context->setFillColor(kTooltipBack);
    context->setFrameColor(kTooltipFrame);
    context->setLineWidth(1);
    context->drawRect(tooltip_rect_, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(kTooltipText);
    CRect text(tooltip_rect_);
    // Inset horizontally only; the string is drawn centred vertically in the box.
    text.inset(kTooltipPadding, 0);
    context->drawString(tooltip_text_.c_str(), text, kLeftText, true);
}

void CFrame::invalidRect(const CRect& rect)
{
    if (!platform_frame_)
        return;
    // Scaled to pixels; for example, 10,10,20,20 at zoom 1.5 becomes 15,15,30,30.
    CRect r(rect.left * zoom_, rect.top * zoom_, rect.right * zoom_, rect.bottom * zoom_);
    platform_frame_->invalidRect(r);
}

void CFrame::platformDrawRect(CDrawContext* context, const CRect& rect)
{
    SharedPointer<CFrame> guard(this);
    // The scale lasts while this object is in scope, so the drawing below works in logical units.
    CDrawContext::Transform zoom(*context, CGraphicsTransform().scale(zoom_, zoom_));
    CRect logical(rect.left / zoom_, rect.top / zoom_, rect.right / zoom_, rect.bottom / zoom_);
    drawRect(context, logical);
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Pixels to logical units: x 300 at zoom 1.5 becomes 200.
    CPoint p(where.x / zoom_, where.y / zoom_);
    return onMouseDown(p, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint p(where.x / zoom_, where.y / zoom_);
    return onMouseMoved(p, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    CPoint p(where.x / zoom_, where.y / zoom_);
    return onMouseUp(p, buttons);
}

CMouseEventResult CFrame::platformOnMouseExited(CPoint& where, const CButtonState& buttons)
{
    CPoint p(where.x / zoom_, where.y / zoom_);
    return onMouseExited(p, buttons);
}

bool CFrame::platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                  const CButtonState& buttons)
{
    CPoint p(where.x / zoom_, where.y / zoom_);
    return onWheel(p, axis, distance, buttons);
}

bool CFrame::platformOnKeyDown(VstKeyCode& keyCode) { return onKeyDown(keyCode) != -1; }

bool CFrame::platformOnKeyUp(VstKeyCode& keyCode) { return onKeyUp(keyCode) != -1; }

void CFrame::platformOnActivate(bool state)
{
    // Deactivating the window hides the tooltip and cancels any drag in progress.
    if (!state) {
        hideTooltip();
        if (SharedPointer<CView> v = getMouseDownView()) {
            setMouseDownView(nullptr);
            v->onMouseCancel();
        }
    }
}

// Only marks the window as closed; idle drops the platform frame once processEvents returns.
void CFrame::platformOnWindowClosed() { window_closed_ = true; }

} // namespace VSTGUI
