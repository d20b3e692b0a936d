/*
 * Declares a scroll bar control, an inner scroll container and the scroll view that combines them.
 * The scroll view keeps one container and up to two bars as its own children and listens to the
 * bars through IControlListener; views added to it go into the container through the overridden
 * view-management methods. Style bits choose which bars exist, whether they overlay the content or
 * hide when not needed, and whether a frame is drawn. The container's offset and the bars' values
 * are kept in step by the scroll view.
 */
#pragma once
// A container that shows part of a larger area (the container size) and
// scrolls it with scroll bars and the mouse wheel.
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/ccontrol.h"
#include "platform/vstgui/cviewcontainer.h"
#include "platform/vstgui/icontrollistener.h"

namespace VSTGUI {

// A control whose value is the scroll position; its scroller's length is the visible size over the
// scroll size along its direction.
class CScrollbar : public CControl {
public:
    // Picks which axis of the view size and scroll size the bar uses.
    enum ScrollbarDirection { kHorizontal, kVertical };

    CScrollbar(const CRect& size, IControlListener* listener, std::int32_t tag, ScrollbarDirection style,
               const CRect& scrollSize);
    CScrollbar(const CScrollbar& s);
    ~CScrollbar() noexcept override;

    // The whole scrolled area; its visible part is the scroll view's client area.
    virtual void setScrollSize(const CRect& ssize);
    const CRect& getScrollSize() const { return scroll_size_; }
    // Length visible along the bar's direction; 0 or anything at least the total makes the
    // scroller fill the track.
    void setVisibleSize(CCoord visible);
    CCoord getVisibleSize() const { return visible_size_; }
    void setFrameColor(const CColor& color) { frame_color_ = color; setDirty(true); }
    void setScrollerColor(const CColor& color) { scroller_color_ = color; setDirty(true); }
    void setBackgroundColor(const CColor& color) { background_color_ = color; setDirty(true); }
    CColor getFrameColor() const { return frame_color_; }
    CColor getScrollerColor() const { return scroller_color_; }
    CColor getBackgroundColor() const { return background_color_; }
    // Unlike the colour setters, this does not mark the bar dirty.
    void setOverlayStyle(bool state) { overlay_style_ = state; }
    bool getOverlayStyle() const { return overlay_style_; }
    ScrollbarDirection getDirection() const { return direction_; }
    // The scroller's rectangle, in the parent's coordinates.
    CRect getScrollerRect() const;

    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;

    CLASS_METHODS(CScrollbar, CControl)

private:
    CCoord trackLength() const;
    CCoord scrollerLength() const;

    ScrollbarDirection direction_;
    // The container size given by the scroll view; only its width or height is used, by direction.
    CRect scroll_size_;
    CCoord visible_size_ = 0;
    CColor frame_color_ = kBlackCColor;
    CColor scroller_color_{200, 200, 200, 255};
    CColor background_color_{80, 80, 80, 255};
    bool overlay_style_ = false;
    // Also marks an open beginEdit that a mouse-up or cancel must close.
    bool dragging_ = false;
    CPoint drag_start_;
    // Value at the press; drags add to it rather than to the current value.
    float drag_start_value_ = 0;
};

// The clipped area inside a scroll view that holds the scrolled views.
class CScrollContainer : public CViewContainer {
public:
    CScrollContainer(const CRect& size, const CRect& containerSize);

    // Offsets are rounded and clamped to 0 or below, within the container size.
    void setScrollOffset(CPoint offset, bool withRedraw = false);
    const CPoint& getScrollOffset() const { return offset_; }
    void setContainerSize(const CRect& cs);
    const CRect& getContainerSize() const { return container_size_; }
    // A single scrolled view that changes its size (not by scrolling) makes
    // that size the scroll view's container size.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    CLASS_METHODS_NOCOPY(CScrollContainer, CViewContainer)

private:
    // Limits the offset: its excess over the view size is the scrollable room.
    CRect container_size_;
    CPoint offset_;
    // Set only while setScrollOffset moves children.
    bool in_scrolling_ = false;
};

class CScrollView : public CViewContainer, public IControlListener {
public:
    // Bits combine in one style word; changing them through setStyle creates or removes bars.
    enum CScrollViewStyle : std::int32_t {
        kHorizontalScrollbar = 1 << 0,
        kVerticalScrollbar = 1 << 1,
        kDontDrawFrame = 1 << 2,
        kAutoDragScrolling = 1 << 3,
        kOverlayScrollbars = 1 << 4,
        kFollowFocusView = 1 << 5,
        kAutoHideScrollbars = 1 << 6,
    };
    // valueChanged routes bar movements by these tags.
    enum { kHSBTag = 0x7FFFFF01, kVSBTag = 0x7FFFFF02 };

    // Bars are 16 units wide unless given otherwise.
    CScrollView(const CRect& size, const CRect& containerSize, std::int32_t style, CCoord scrollbarWidth = 16,
                CBitmap* pBackground = nullptr);
    CScrollView(const CScrollView& scrollView);
    ~CScrollView() noexcept override;

    // With keepVisibleArea, the previously visible content region is scrolled back into view after
    // re-layout.
    virtual void setContainerSize(const CRect& cs, bool keepVisibleArea = false);
    const CRect& getContainerSize() const { return container_size_; }
    CScrollbar* getVerticalScrollbar() const { return vsb_; }
    CScrollbar* getHorizontalScrollbar() const { return hsb_; }
    virtual void setScrollbarWidth(CCoord width);
    CCoord getScrollbarWidth() const { return scrollbar_width_; }
    virtual void setStyle(std::int32_t style);
    std::int32_t getStyle() const { return style_; }
    // The visible part of the content, in the content's coordinates.
    CRect getVisibleClientRect() const;
    const CPoint& getScrollOffset() const;
    void resetScrollOffset();
    void makeRectVisible(const CRect& rect);

    // The scrolled views live in the inner scroll container.
    bool addView(CView* pView) override;
    bool addView(CView* pView, CView* pBefore) override;
    bool removeView(CView* pView, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    std::uint32_t getNbViews() const override;
    CView* getView(std::uint32_t index) const override;
    bool changeViewZOrder(CView* view, std::uint32_t newIndex) override;

    void setViewSize(const CRect& rect, bool invalid = true) override;
    void setBackgroundColor(const CColor& color) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    void drawBackgroundRect(CDrawContext* pContext, const CRect& _updateRect) override;

    // IControlListener: a scroll bar moved.
    void valueChanged(CControl* pControl) override;

    CLASS_METHODS(CScrollView, CViewContainer)

protected:
    void recalculateSubViews();
    void updateScrollbarValues();
    CScrollContainer* getScrollContainer() const { return sc_; }

private:
    // Set in the constructor; the bar pointers stay null when their style bit is absent.
    CScrollContainer* sc_ = nullptr;
    CScrollbar* hsb_ = nullptr;
    CScrollbar* vsb_ = nullptr;
    // The view's copy of the scroll area, pushed to sc_ and to the bars on each re-layout.
    CRect container_size_;
    CCoord scrollbar_width_;
    std::int32_t style_;
};

} // namespace VSTGUI
