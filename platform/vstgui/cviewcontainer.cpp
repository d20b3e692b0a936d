/*
 * Keeps an ordered list of owned child views and routes drawing, invalidation and mouse events
 * through them. Children live in the container's own coordinates, so each entry point converts
 * between the parent's coordinates and the container's by the container's top-left corner.
 * Children are drawn first to last and hit-tested last to first, so the last child is on top. A
 * child that handles a mouse down is remembered in mouse_down_view_, and later move, up and cancel
 * events go to it directly until tracking ends. Attaching and removing spread down the tree, and
 * children are attached on insertion only when the container itself is attached.
 */
#include "platform/vstgui/cviewcontainer.h"

#include "platform/vstgui/cbitmap.h"
#include "platform/vstgui/ccontrol.h"
#include "platform/vstgui/cframe.h"

#include <algorithm>
#include <iterator>

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

// A copy holds copies of the children.
CViewContainer::CViewContainer(const CViewContainer& c)
    : CView(c), background_color_(c.background_color_), background_offset_(c.background_offset_)
{
    // A child whose copy is not a CView is left out of the copy; the new container is not attached
    // yet, so addView only inserts.
    for (const auto& child : c.children_)
        if (auto* copy = dynamic_cast<CView*>(child->newCopy()))
            addView(copy);
}

CViewContainer::~CViewContainer() noexcept { removeAll(); }

bool CViewContainer::addView(CView* pView) { return CViewContainer::addView(pView, static_cast<CView*>(nullptr)); }

bool CViewContainer::addView(CView* pView, CView* pBefore)
{
    // A view that is already attached, or the container itself, is refused and nothing is
    // inserted.
    if (!pView || pView->isAttached() || pView == this)
        return false;
    auto it = children_.end();
    // If pBefore is not a child, find_if returns end and the view is appended on top; otherwise it
    // goes directly beneath pBefore.
    if (pBefore)
        it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == pBefore; });
    children_.insert(it, owned(pView));
    // An unattached container defers the child's attached() call until its own attached() walks
    // the children.
    if (isAttached()) {
        pView->attached(this);
        pView->invalid();
    }
    return true;
}

bool CViewContainer::addView(CView* pView, const CRect& mouseableArea, bool mouseEnabled)
{
    if (!addView(pView))
        return false;
    // Mouse settings are applied after insertion, so a refused view keeps its previous settings.
    pView->setMouseEnabled(mouseEnabled);
    pView->setMouseableArea(mouseableArea);
    return true;
}

bool CViewContainer::removeView(CView* pView, bool withForget)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == pView; });
    if (it == children_.end())
        return false;
    // Clearing the tracked view keeps later move, up and cancel events from reaching a view that
    // is no longer a child.
    if (mouse_down_view_ == pView)
        mouse_down_view_ = nullptr;
    // Invalidated before removed(), while it still has its parent; a container child's invalid()
    // does nothing once it is detached.
    pView->invalid();
    if (pView->isAttached())
        pView->removed(this);
    // The pointer is taken out of the entry before the erase, so the erase does not release it;
    // withForget then decides whether the container's reference is dropped or passed to the
    // caller.
    CView* view = it->take();
    children_.erase(it);
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Unlike removeView, no child is invalidated here; the destructor uses this with withForget
    // true.
    mouse_down_view_ = nullptr;
    while (!children_.empty()) {
        CView* view = children_.front().get();
        if (view->isAttached())
            view->removed(this);
        children_.front().take();
        children_.pop_front();
        if (withForget)
            view->forget();
    }
    return true;
}

bool CViewContainer::changeViewZOrder(CView* view, std::uint32_t newIndex)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == view; });
    // newIndex is checked against the size before the erase. For [A,B,C], moving A to 2 gives
    // [B,C] after the erase, then an insert at end, giving [B,C,A].
    if (it == children_.end() || newIndex >= children_.size())
        return false;
    // keep holds a reference so the erase cannot release the view before it is reinserted.
    SharedPointer<CView> keep = *it;
    children_.erase(it);
    children_.insert(std::next(children_.begin(), newIndex), keep);
    invalid();
    return true;
}

std::uint32_t CViewContainer::getNbViews() const { return static_cast<std::uint32_t>(children_.size()); }

CView* CViewContainer::getView(std::uint32_t index) const
{
    if (index >= children_.size())
        return nullptr;
    // The list has no random access, so this walks index entries.
    return std::next(children_.begin(), index)->get();
}

bool CViewContainer::isChild(CView* pView, bool deep) const
{
    for (const auto& c : children_) {
        if (c.get() == pView)
            return true;
        if (deep)
            if (auto* container = c->asViewContainer())
                if (container->isChild(pView, true))
                    return true;
    }
    return false;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep, bool mustbeMouseEnabled) const
{
    CPoint local(where);
    // where is in the parent's coordinates; children are tested in the container's own.
    local.offset(-getViewSize().left, -getViewSize().top);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CView* v = it->get();
        if (!v->isVisible() || (mustbeMouseEnabled && !v->getMouseEnabled()))
            continue;
        // A point counts only if it is inside the child's mouseable area and the child's hitTest
        // also accepts it.
        if (!v->getMouseableArea().pointInside(local) || !v->hitTest(local))
            continue;
        // local is the inner container's parent coordinates, as its getViewAt expects; if nothing
        // inside it is hit, the container itself is returned.
        if (deep)
            if (auto* container = v->asViewContainer())
                if (CView* inner = container->getViewAt(local, true, mustbeMouseEnabled))
                    return inner;
        return v;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    background_color_ = color;
    setDirty(true);
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, getViewSize()); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect update(updateRect);
    // updateRect is in the parent's coordinates. Example: size (10,20,110,120) and update
    // (0,0,50,50) bound to (10,20,50,50), giving client (0,0,40,30).
    update.bound(getViewSize());
    if (update.isEmpty()) {
        setDirty(false);
        return;
    }
    CRect client(update);
    client.offset(-getViewSize().left, -getViewSize().top);

    CRect oldClip;
    context->getClipRect(oldClip);
    {
        // Inside this scope the origin is the container's top-left, so the clip, background and
        // children are all in local coordinates; the transform ends before the old clip is
        // restored.
        CDrawContext::Transform transform(*context,
                                          CGraphicsTransform().translate(getViewSize().left, getViewSize().top));
        CRect clip;
        context->getClipRect(clip);
        // Intersecting with the current clip keeps drawing inside any clip an outer container has
        // set.
        clip.bound(client);
        context->setClipRect(clip);
        drawBackgroundRect(context, clip);
        drawChildren(context, clip);
    }
    context->setClipRect(oldClip);
    // Only the container's own flag is cleared, without the overridden setDirty.
    CView::setDirty(false);
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& updateRect)
{
    for (const auto& child : children_) {
        CView* v = child.get();
        if (!v->isVisible() || !v->checkUpdate(updateRect))
            continue;
        CRect vs = v->getViewSize();
        vs.bound(updateRect);
        if (vs.isEmpty())
            continue;
        // Each child's clip and alpha are wrapped in save/restore so one child cannot leave state
        // for the next.
        context->saveGlobalState();
        context->setClipRect(vs);
        // Alpha multiplies with the current global alpha, so a 0.5 child inside a 0.5 container
        // draws at 0.25.
        if (v->getAlphaValue() < 1.f)
            context->setGlobalAlpha(context->getGlobalAlpha() * v->getAlphaValue());
        v->drawRect(context, vs);
        context->restoreGlobalState();
    }
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (CBitmap* bg = getDrawBackground()) {
        CRect oldClip;
        context->getClipRect(oldClip);
        CRect clip(rect);
        clip.bound(oldClip);
        context->setClipRect(clip);
        // The bitmap is laid out over the whole container area with the offset, and the clip
        // limits it to the updated part; a bitmap is drawn whatever the transparency setting.
        bg->draw(context, CRect(0, 0, getWidth(), getHeight()), background_offset_);
        context->setClipRect(oldClip);
    } else if (!getTransparency() && background_color_.alpha > 0) {
        context->setLineWidth(1);
        context->setFillColor(background_color_);
        context->setDrawMode(kAliasing);
        context->drawRect(rect, kDrawFilled);
    }
}

void CViewContainer::setDirty(bool val)
{
    CView::setDirty(val);
    if (!val)
        return;
}

bool CViewContainer::isDirty() const
{
    if (CView::isDirty())
        return true;
    // bounds is the container's area at the origin, matching the children's coordinates; a dirty
    // child lying wholly outside it does not make the container dirty.
    CRect bounds(getViewSize());
    bounds.originize();
    for (const auto& c : children_) {
        if (c->isVisible() && c->isDirty()) {
            CRect r = c->getViewSize();
            r.bound(bounds);
            if (!r.isEmpty())
                return true;
        }
    }
    return false;
}

void CViewContainer::invalidateDirtyViews()
{
    if (!isVisible())
        return;
    // A dirty container repaints its whole area, which covers its children, so they are not
    // walked.
    if (CView::isDirty()) {
        invalid();
        return;
    }
    for (const auto& c : children_) {
        CView* v = c.get();
        if (!v->isVisible() || !v->isDirty())
            continue;
        if (auto* container = v->asViewContainer())
            container->invalidateDirtyViews();
        else
            v->invalid();
    }
}

void CViewContainer::invalid()
{
    if (!isAttached() || !isVisible())
        return;
    CView::setDirty(false);
    // The view size is in the parent's coordinates: it goes to the parent as
    // it is, not through this container's own invalidRect, which takes
    // coordinates inside the container.
    CView::invalidRect(getViewSize());
}

void CViewContainer::invalidRect(const CRect& rect)
{
    if (!isAttached() || !isVisible())
        return;
    CRect r(rect);
    // Example: a container at (100,50) turns rect (0,0,10,10) into (100,50,110,60), then clips it
    // to its own area.
    r.offset(getViewSize().left, getViewSize().top);
    r.bound(getViewSize());
    if (r.isEmpty())
        return;
    CView::invalidRect(r);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPoint local(where);
    local.offset(-getViewSize().left, -getViewSize().top);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        // The shared pointer keeps the child alive if its handler removes it from this container.
        SharedPointer<CView> v = *it;
        if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons))
            continue;
        if (auto* control = dynamic_cast<CControl*>(v.get())) {
            // A modifier or right-button click on a control with a listener goes first to the
            // listener; a nonzero answer consumes it and the control gets no mouse down.
            if (control->getListener() && (buttons & (kAlt | kShift | kControl | kApple | kRButton))) {
                if (control->getListener()->controlModifierClicked(control, buttons) != 0)
                    return kMouseEventHandled;
            }
        }
        // Focus moves before the child sees the mouse down.
        if (v->wantsFocus() && getFrame())
            getFrame()->setFocusView(v);
        CPoint p(local);
        CMouseEventResult result = v->onMouseDown(p, buttons);
        if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented) {
            // Only a plain handled result from a child still attached starts tracking; any other
            // handled result is returned without it.
            if (result == kMouseEventHandled && v->isAttached())
                mouse_down_view_ = v;
            return result;
        }
        // An unhandled click passes to views beneath only through transparent children; an opaque
        // child ends the search with its own result.
        if (!v->getTransparency())
            return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (SharedPointer<CView> v = mouse_down_view_) {
        // Tracking is cleared before the child is called, and the event counts as handled whatever
        // the child returns.
        mouse_down_view_ = nullptr;
        CPoint local(where);
        local.offset(-getViewSize().left, -getViewSize().top);
        v->onMouseUp(local, buttons);
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (SharedPointer<CView> v = mouse_down_view_) {
        CPoint local(where);
        local.offset(-getViewSize().left, -getViewSize().top);
        CMouseEventResult result = v->onMouseMoved(local, buttons);
        // Tracking ends as soon as the child answers anything other than handled or not
        // implemented.
        if (result != kMouseEventHandled && result != kMouseEventNotImplemented) {
            mouse_down_view_ = nullptr;
            return kMouseEventNotHandled;
        }
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    if (SharedPointer<CView> v = mouse_down_view_) {
        mouse_down_view_ = nullptr;
        v->onMouseCancel();
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    CPoint local(where);
    local.offset(-getViewSize().left, -getViewSize().top);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        SharedPointer<CView> v = *it;
        // Wheel events test only the mouseable area, not hitTest; as with clicks, an opaque child
        // stops the search.
        if (!v->isVisible() || !v->getMouseEnabled() || !v->getMouseableArea().pointInside(local))
            continue;
        if (v->onWheel(local, axis, distance, buttons))
            return true;
        if (!v->getTransparency())
            return false;
    }
    return false;
}

bool CViewContainer::hitTest(const CPoint& where, const CButtonState& buttons)
{
    return CView::hitTest(where, buttons);
}

void CViewContainer::setViewSize(const CRect& rect, bool doInvalid) { CView::setViewSize(rect, doInvalid); }

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    // The parents' offsets are removed first, outermost first, then this container's; localToFrame
    // applies them in the reverse order.
    if (getParentView())
        getParentView()->frameToLocal(point);
    point.offset(-getViewSize().left, -getViewSize().top);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point.offset(getViewSize().left, getViewSize().top);
    if (getParentView())
        return getParentView()->localToFrame(point);
    return point;
}

bool CViewContainer::attached(CView* parent)
{
    // Children are attached only after the container's own attach succeeds, and detached before
    // it, so a child never stays attached under a detached parent.
    if (!CView::attached(parent))
        return false;
    for (const auto& c : children_)
        c->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttached())
        return false;
    for (const auto& c : children_)
        if (c->isAttached())
            c->removed(this);
    return CView::removed(parent);
}

} // namespace VSTGUI
