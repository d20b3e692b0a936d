#pragma once
// A view holding child views in its own coordinates (origin at its top left),
// drawn in order and hit from the last one back.
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/cview.h"

#include <list>

namespace VSTGUI {

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    CViewContainer(const CViewContainer& container);
    ~CViewContainer() noexcept override;

    // Children. addView takes over the caller's reference; removeView forgets it.
    virtual bool addView(CView* pView);
    virtual bool addView(CView* pView, CView* pBefore);
    virtual bool addView(CView* pView, const CRect& mouseableArea, bool mouseEnabled = true);
    virtual bool removeView(CView* pView, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    virtual bool changeViewZOrder(CView* view, std::uint32_t newIndex);
    virtual std::uint32_t getNbViews() const;
    virtual CView* getView(std::uint32_t index) const;
    bool isChild(CView* pView, bool deep = false) const;
    bool hasChildren() const { return !children_.empty(); }
    // The topmost visible child under where (in this container's parent coordinates).
    virtual CView* getViewAt(const CPoint& where, bool deep = false, bool mustbeMouseEnabled = false) const;
    template <class V, class F>
    void forEachChild(F f) const
    {
        for (auto& c : children_)
            if (auto v = dynamic_cast<V*>(c.get()))
                f(v);
    }

    virtual void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const { return background_color_; }
    virtual void setBackgroundOffset(const CPoint& p) { background_offset_ = p; }
    const CPoint& getBackgroundOffset() const { return background_offset_; }

    // CView
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    void setDirty(bool val = true) override;
    bool isDirty() const override;
    // rect in the container's own coordinates.
    void invalidRect(const CRect& rect) override;
    // The container's whole area, handed to its parent in the parent's coordinates.
    void invalid() override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons = -1) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CViewContainer* asViewContainer() override { return this; }
    const CViewContainer* asViewContainer() const override { return this; }

    // Draws the children that overlap updateRect (in this container's coordinates).
    virtual void drawChildren(CDrawContext* context, const CRect& updateRect);
    // Walks the tree and invalidates every dirty view.
    void invalidateDirtyViews();
    CView* getMouseDownView() const { return mouse_down_view_; }
    void setMouseDownView(CView* view) { mouse_down_view_ = view; }

    CLASS_METHODS(CViewContainer, CView)

protected:
    const std::list<SharedPointer<CView>>& children() const { return children_; }

private:
    std::list<SharedPointer<CView>> children_;
    CColor background_color_ = kBlackCColor;
    CPoint background_offset_;
    CView* mouse_down_view_ = nullptr;
};

} // namespace VSTGUI
