/*
 * Base view behaviour covers geometry, background bitmaps, visibility, a byte-blob attribute map
 * and parent links. Repaint requests climb the parent views to the frame through invalidRect, and
 * only while the view is attached and visible. attached and removed set and clear the parent
 * links. The input handlers here report events as not implemented or unhandled so that subclasses
 * can override them.
 */
#include "platform/vstgui/cview.h"

#include "platform/vstgui/cbitmap.h"
#include "platform/vstgui/cframe.h"

#include <cstring>

namespace VSTGUI {

const IdStringPtr kMsgViewSizeChanged = "kMsgViewSizeChanged";

CView::CView(const CRect& size) : size_(size), mouseable_area_(size) {}

// The copy takes no parent links and no attached or dirty state, so it starts detached.
CView::CView(const CView& v)
    : CBaseObject(v),
      size_(v.size_),
      mouseable_area_(v.mouseable_area_),
      background_(v.background_),
      disabled_background_(v.disabled_background_),
      attributes_(v.attributes_),
      autosize_flags_(v.autosize_flags_),
      alpha_(v.alpha_),
      mouse_enabled_(v.mouse_enabled_),
      transparent_(v.transparent_),
      wants_focus_(v.wants_focus_),
      visible_(v.visible_)
{
}

CView::~CView() noexcept = default;

void CView::draw(CDrawContext* context)
{
    if (CBitmap* bg = getDrawBackground())
        bg->draw(context, getViewSize());
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

void CView::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    // Draws the full background, clipped to the requested rect within the current clip, then
    // restores the clip.
    if (CBitmap* bg = getDrawBackground()) {
        CRect oldClip;
        context->getClipRect(oldClip);
        CRect clip(rect);
        clip.bound(oldClip);
        context->setClipRect(clip);
        bg->draw(context, getViewSize());
        context->setClipRect(oldClip);
    }
}

void CView::setDirty(bool val) { dirty_ = val; }

void CView::invalid()
{
    // Clears the dirty flag as the repaint request goes up; a detached view keeps its flag.
    if (isAttached()) {
        setDirty(false);
        invalidRect(getViewSize());
    }
}

void CView::invalidRect(const CRect& rect)
{
    if (!isAttached() || !visible_)
        return;
    if (parent_view_)
        parent_view_->invalidRect(rect);
    else if (parent_frame_ && static_cast<CView*>(parent_frame_) != this)
        parent_frame_->invalidRect(rect);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseCancel() { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                    const CButtonState& buttons)
{
    // The horizontal wheel is ignored; the vertical wheel goes to the three-argument overload.
    if (axis == kMouseWheelAxisX)
        return false;
    return onWheel(where, distance, buttons);
}

bool CView::onWheel(const CPoint&, const float&, const CButtonState&) { return false; }

bool CView::hitTest(const CPoint& where, const CButtonState&) { return mouseable_area_.pointInside(where); }

void CView::setMouseEnabled(bool bEnable)
{
    if (mouse_enabled_ != bEnable) {
        mouse_enabled_ = bEnable;
        // Only a view with a disabled background looks different when disabled, so only then is it
        // marked dirty.
        if (disabled_background_)
            setDirty(true);
    }
}

std::int32_t CView::onKeyDown(VstKeyCode&) { return -1; }
std::int32_t CView::onKeyUp(VstKeyCode&) { return -1; }

void CView::looseFocus() {}
void CView::takeFocus() {}

void CView::setViewSize(const CRect& rect, bool doInvalid)
{
    if (size_ == rect)
        return;
    // Invalidating before and after the change repaints both the old and the new area.
    if (doInvalid)
        invalid();
    size_ = rect;
    if (doInvalid)
        invalid();
    else
        setDirty(true);
    if (parent_view_)
        parent_view_->notify(this, kMsgViewSizeChanged);
}

CRect CView::getVisibleViewSize() const
{
    CRect r(size_);
    if (auto* parent = getParentView()) {
        CRect pr = parent->getVisibleViewSize();
        // Moving the parent's visible rect to the origin puts it in the same coordinates as size_
        // before the intersection.
        pr.originize();
        r.bound(pr);
    }
    return r;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    // Walks up the chain; with no parent the point comes back unchanged.
    if (parent_view_)
        return parent_view_->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (parent_view_)
        return parent_view_->localToFrame(point);
    return point;
}

void CView::setVisible(bool state)
{
    if (visible_ == state)
        return;
    // Showing sets visible before invalidating, and hiding clears it afterwards, because
    // invalidRect skips hidden views while the vacated area still needs a repaint.
    if (state) {
        visible_ = true;
        invalid();
    } else {
        invalid();
        visible_ = false;
        if (parent_frame_)
            parent_frame_->onViewRemoved(this);
    }
}

void CView::setAlphaValue(float alpha)
{
    if (alpha_ != alpha) {
        alpha_ = alpha;
        invalid();
    }
}

void CView::setBackground(CBitmap* background)
{
    background_ = background;
    setDirty(true);
}

void CView::setDisabledBackground(CBitmap* background)
{
    disabled_background_ = background;
    setDirty(true);
}

CBitmap* CView::getDrawBackground() const
{
    // The disabled background replaces the normal one only while mouse input is off.
    if (!mouse_enabled_ && disabled_background_)
        return disabled_background_;
    return background_;
}

bool CView::getAttributeSize(const CViewAttributeID id, std::uint32_t& outSize) const
{
    auto it = attributes_.find(id);
    if (it == attributes_.end())
        return false;
    outSize = static_cast<std::uint32_t>(it->second.size());
    return true;
}

bool CView::getAttribute(const CViewAttributeID id, const std::uint32_t inSize, void* outData,
                         std::uint32_t& outSize) const
{
    auto it = attributes_.find(id);
    // Fails when the caller's buffer is smaller than the stored data; a zero-size value copies
    // nothing.
    if (it == attributes_.end() || inSize < it->second.size())
        return false;
    outSize = static_cast<std::uint32_t>(it->second.size());
    if (outSize)
        std::memcpy(outData, it->second.data(), outSize);
    return true;
}

bool CView::setAttribute(const CViewAttributeID id, const std::uint32_t inSize, const void* inData)
{
    // Null data is accepted only with size 0, which stores an empty value.
    if (inSize && !inData)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(inData);
    attributes_[id].assign(bytes, bytes + inSize);
    return true;
}

bool CView::removeAttribute(const CViewAttributeID id) { return attributes_.erase(id) > 0; }

void CView::setTooltipText(UTF8StringPtr text)
{
    // Stored together with its terminating null; an empty or null text removes the tooltip.
    if (text && *text)
        setAttribute(kCViewTooltipAttribute, static_cast<std::uint32_t>(std::strlen(text) + 1), text);
    else
        removeAttribute(kCViewTooltipAttribute);
}

bool CView::attached(CView* parent)
{
    // A second attach is refused without changing the parent.
    if (attached_)
        return false;
    parent_view_ = parent;
    if (parent)
        parent_frame_ = parent->getFrame();
    attached_ = true;
    setDirty(true);
    return true;
}

bool CView::removed(CView*)
{
    if (!attached_)
        return false;
    // The frame is notified before the links are cleared.
    if (parent_frame_)
        parent_frame_->onViewRemoved(this);
    parent_view_ = nullptr;
    parent_frame_ = nullptr;
    attached_ = false;
    return true;
}

} // namespace VSTGUI
