#pragma once
// The drawn pop-up menu of an option menu: a modal view of the frame, placed
// below the control (above when there is no room), in the frame's
// GenericOptionMenuTheme. Click or Return chooses, Escape or a click outside
// dismisses; the arrows and the wheel move the highlight.
#include "platform/vstgui/cviewcontainer.h"
#include "platform/vstgui/genericoptionmenutheme.h"

namespace VSTGUI {

class COptionMenu;
class CVSTGUITimer;

class CGenericOptionMenu : public CViewContainer {
public:
    // frameRect: the frame's logical size; anchor: the control's rectangle in frame coordinates.
    CGenericOptionMenu(COptionMenu* menu, const GenericOptionMenuTheme& theme, const CRect& frameRect,
                       const CRect& anchor);
    ~CGenericOptionMenu() noexcept override;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons = -1) override;

    // The drawn list's rectangle (frame coordinates) and one row's height.
    const CRect& menuRect() const { return menu_rect_; }
    CCoord rowHeight() const { return row_height_; }
    std::int32_t highlighted() const { return highlighted_; }
    // The row rectangle of entry index (separators counted), frame coordinates.
    CRect rowRect(std::int32_t index) const;

    CLASS_METHODS_NOCOPY(CGenericOptionMenu, CViewContainer)

private:
    std::int32_t indexAt(const CPoint& where) const;
    bool selectable(std::int32_t index) const;
    void close(std::int32_t result);
    void moveHighlight(int direction);
    void ensureVisible(std::int32_t index);

    SharedPointer<COptionMenu> menu_;
    GenericOptionMenuTheme theme_;
    CRect menu_rect_;
    CCoord row_height_ = 0;
    CCoord separator_height_ = 0;
    std::int32_t first_row_ = 0; // first shown entry when the list scrolls
    std::int32_t highlighted_ = -1;
    bool closed_ = false;
    SharedPointer<CVSTGUITimer> fade_timer_;
    std::uint64_t fade_start_ = 0;
};

} // namespace VSTGUI
