#pragma once
// A container that places its children itself: layoutViews() runs when it is
// attached and whenever its size changes.
#include "platform/vstgui/cviewcontainer.h"

namespace VSTGUI {

class CAutoLayoutContainerView : public CViewContainer {
public:
    explicit CAutoLayoutContainerView(const CRect& size) : CViewContainer(size) {}

    bool attached(CView* parent) override
    {
        if (!CViewContainer::attached(parent))
            return false;
        layoutViews();
        return true;
    }
    void setViewSize(const CRect& rect, bool invalid = true) override
    {
        const bool changed = rect != getViewSize();
        CViewContainer::setViewSize(rect, invalid);
        if (changed && isAttached())
            layoutViews();
    }
    virtual void layoutViews() = 0;
};

} // namespace VSTGUI
