#include "editor/vx_progress_bar.h"

namespace vx1 {

CVXProgressBar::CVXProgressBar(const VSTGUI::CRect& size) : VSTGUI::CView(size) {}

CVXProgressBar::~CVXProgressBar() noexcept = default;

void CVXProgressBar::draw(VSTGUI::CDrawContext* context)
{
    VSTGUI::CView::draw(context);
    const VSTGUI::CRect& r = getViewSize();
    const VSTGUI::CRect bar(r.left, r.top, r.left + r.getWidth() * value, r.bottom);
    // An empty bar draws nothing, not a sliver from pixel snapping.
    if (bar.getWidth() <= 0)
        return;
    context->setFillColor(bar_colour);
    context->drawRect(bar, VSTGUI::kDrawFilled);
}

} // namespace vx1
