#pragma once
// What a platform frame has been asked to redraw, gathered until its next
// pending draw: whole pixels of the client area, so partial redraws leave no
// seams of old pixels.
#include "platform/vstgui/crect.h"

#include <cmath>

namespace VSTGUI {

class PendingDrawArea {
public:
    // The part of rect inside a client of the given size, rounded outward.
    void add(const CRect& rect, int clientWidth, int clientHeight)
    {
        CRect r(std::floor(rect.left), std::floor(rect.top), std::ceil(rect.right), std::ceil(rect.bottom));
        r.bound(CRect(0, 0, clientWidth, clientHeight));
        if (r.isEmpty())
            return;
        if (area_.isEmpty())
            area_ = r;
        else
            area_.unite(r);
    }
    // The whole client, as after a new back buffer.
    void setWhole(int clientWidth, int clientHeight) { area_ = CRect(0, 0, clientWidth, clientHeight); }
    bool isEmpty() const { return area_.isEmpty(); }
    const CRect& rect() const { return area_; }
    // What waits; nothing waits afterwards.
    CRect take()
    {
        const CRect r = area_;
        area_ = CRect();
        return r;
    }

private:
    CRect area_;
};

} // namespace VSTGUI
