#pragma once
// The bar that shows the theme download progress.
#include "vstgui/vstgui.h"

namespace vx1 {

class CVXProgressBar : public VSTGUI::CView {
public:
    explicit CVXProgressBar(const VSTGUI::CRect& size);
    ~CVXProgressBar() noexcept override;

    void draw(VSTGUI::CDrawContext* context) override;

    // 0..1; the editor writes it directly.
    float value = 0.f;
    VSTGUI::CColor bar_colour{26, 186, 0, 255};
};

} // namespace vx1
