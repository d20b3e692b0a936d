#pragma once
// The base of everything on screen: a rectangle in its parent's coordinates
// that draws itself and answers mouse, wheel and key events.
#include "platform/vstgui/cbuttonstate.h"
#include "platform/vstgui/crect.h"
#include "platform/vstgui/vstkeycode.h"

#include <map>
#include <vector>

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

// Sent to a view's parent (notify) after the view's size changed.
extern const IdStringPtr kMsgViewSizeChanged;

// The attribute under which a view keeps its tooltip text (UTF-8, with the terminating zero).
constexpr CViewAttributeID kCViewTooltipAttribute = 0x63767474; // 'cvtt'

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& view);
    ~CView() noexcept override;

    // Drawing.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.rectOverlap(getViewSize()); }
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);

    // Dirty views are redrawn by the frame's idle.
    virtual bool isDirty() const { return dirty_; }
    virtual void setDirty(bool val = true);
    // Redraws the view's area at once (through the frame's invalidation).
    virtual void invalid();
    virtual void invalidRect(const CRect& rect);

    // Mouse.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1);
    virtual void setMouseEnabled(bool bEnable = true);
    bool getMouseEnabled() const { return mouse_enabled_; }
    virtual void setMouseableArea(const CRect& rect) { mouseable_area_ = rect; }
    CRect& getMouseableArea(CRect& rect) const { return rect = mouseable_area_; }
    const CRect& getMouseableArea() const { return mouseable_area_; }

    // Keys (the focus view gets them first); 1 handled, -1 not.
    virtual std::int32_t onKeyDown(VstKeyCode& keyCode);
    virtual std::int32_t onKeyUp(VstKeyCode& keyCode);

    // Focus.
    virtual void looseFocus();
    virtual void takeFocus();
    virtual bool wantsFocus() const { return wants_focus_; }
    virtual void setWantsFocus(bool state) { wants_focus_ = state; }

    // Geometry (in the parent's coordinates).
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    const CRect& getViewSize() const { return size_; }
    CRect& getViewSize(CRect& rect) const { return rect = size_; }
    CCoord getWidth() const { return size_.getWidth(); }
    CCoord getHeight() const { return size_.getHeight(); }
    virtual CRect getVisibleViewSize() const;
    virtual CPoint& frameToLocal(CPoint& point) const;
    virtual CPoint& localToFrame(CPoint& point) const;
    virtual bool sizeToFit() { return false; }
    void setAutosizeFlags(std::int32_t flags) { autosize_flags_ = flags; }
    std::int32_t getAutosizeFlags() const { return autosize_flags_; }

    // Visibility and look.
    virtual void setVisible(bool state);
    bool isVisible() const { return visible_ && alpha_ > 0.f; }
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const { return alpha_; }
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return background_; }
    virtual void setDisabledBackground(CBitmap* background);
    CBitmap* getDisabledBackground() const { return disabled_background_; }
    // The disabled background while the mouse is off and one is set, else the background.
    CBitmap* getDrawBackground() const;
    virtual void setTransparency(bool val) { transparent_ = val; }
    bool getTransparency() const { return transparent_; }

    // Attributes: small byte blocks under a four-character id (the tooltip among them).
    bool getAttributeSize(const CViewAttributeID id, std::uint32_t& outSize) const;
    bool getAttribute(const CViewAttributeID id, const std::uint32_t inSize, void* outData,
                      std::uint32_t& outSize) const;
    bool setAttribute(const CViewAttributeID id, const std::uint32_t inSize, const void* inData);
    bool removeAttribute(const CViewAttributeID id);
    void setTooltipText(UTF8StringPtr text);

    // Tree.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return attached_; }
    CView* getParentView() const { return parent_view_; }
    CFrame* getFrame() const { return parent_frame_; }
    virtual CViewContainer* asViewContainer() { return nullptr; }
    virtual const CViewContainer* asViewContainer() const { return nullptr; }

    // Called by the frame while a view is its focus or mouse-down view.
    virtual void onIdle() {}

    CLASS_METHODS(CView, CBaseObject)

protected:
    void setParentView(CView* parent) { parent_view_ = parent; }
    void setParentFrame(CFrame* frame) { parent_frame_ = frame; }
    friend class CViewContainer;
    friend class CFrame;

private:
    CRect size_;
    CRect mouseable_area_;
    CFrame* parent_frame_ = nullptr;
    CView* parent_view_ = nullptr;
    SharedPointer<CBitmap> background_;
    SharedPointer<CBitmap> disabled_background_;
    std::map<CViewAttributeID, std::vector<std::uint8_t>> attributes_;
    std::int32_t autosize_flags_ = 0;
    float alpha_ = 1.f;
    bool dirty_ = false;
    bool mouse_enabled_ = true;
    bool transparent_ = false;
    bool wants_focus_ = false;
    bool visible_ = true;
    bool attached_ = false;
};

} // namespace VSTGUI
