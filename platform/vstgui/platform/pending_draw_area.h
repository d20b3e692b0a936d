#pragma once
// What a platform frame has been asked to redraw, gathered until its next
// pending draw: whole pixels of the client area, so partial redraws leave no
// seams of old pixels. Apart parts stay apart (a few of them), so that two
// small changes far from each other do not redraw everything between them;
// parts that meet become one.
#include "platform/vstgui/crect.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace VSTGUI {

class PendingDrawArea {
public:
    // More apart parts than this are drawn as the one rectangle around them.
    static constexpr std::size_t kMostParts = 4;

    // The part of rect inside a client of the given size, rounded outward.
    void add(const CRect& rect, int clientWidth, int clientHeight)
    {
        CRect r(std::floor(rect.left), std::floor(rect.top), std::ceil(rect.right), std::ceil(rect.bottom));
        r.bound(CRect(0, 0, clientWidth, clientHeight));
        if (r.isEmpty())
            return;
        area_ = area_.isEmpty() ? r : CRect(area_).unite(r);
        // Parts that overlap or touch the new one join it, and what they
        // join may meet further parts.
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i < parts_.size(); ++i)
                if (meet(parts_[i], r)) {
                    r.unite(parts_[i]);
                    parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(i));
                    joined = true;
                    break;
                }
        }
        parts_.push_back(r);
        if (parts_.size() > kMostParts)
            parts_.assign(1, area_);
    }
    // The whole client, as after a new back buffer.
    void setWhole(int clientWidth, int clientHeight)
    {
        area_ = CRect(0, 0, clientWidth, clientHeight);
        parts_.assign(1, area_);
    }
    bool isEmpty() const { return parts_.empty(); }
    // The rectangle around everything that waits.
    const CRect& rect() const { return area_; }
    // What waits, as the one rectangle around it; nothing waits afterwards.
    CRect take()
    {
        const CRect r = area_;
        clear();
        return r;
    }
    // What waits, as its apart parts; nothing waits afterwards.
    std::vector<CRect> takeParts()
    {
        std::vector<CRect> parts;
        parts.swap(parts_);
        clear();
        return parts;
    }

private:
    static bool meet(const CRect& a, const CRect& b)
    {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    }
    void clear()
    {
        area_ = CRect();
        parts_.clear();
    }

    CRect area_;
    std::vector<CRect> parts_;
};

} // namespace VSTGUI
