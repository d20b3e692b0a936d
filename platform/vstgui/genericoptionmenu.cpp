/*
 * Lays out, draws and drives a COptionMenu's pop-up list as a modal frame view. The constructor
 * sizes rows from the theme font, fits the list inside the frame by the anchor, sets the first
 * highlight and may start a fade-in. Row positions are always summed from first_row_, the scroll
 * position, so drawing, hit testing, the wheel and the keys agree on what shows. close runs once
 * and reports the result to the menu only after the view is off screen.
 */
#include "platform/vstgui/genericoptionmenu.h"

#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/cframe.h"
#include "platform/vstgui/coptionmenu.h"
#include "platform/vstgui/cvstguitimer.h"
#include "platform/vstgui/platform/iplatformfont.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {
constexpr std::uint32_t kFadeStepMs = 16;
constexpr float kFirstAlpha = 0.05f;
} // namespace

CGenericOptionMenu::CGenericOptionMenu(COptionMenu* menu, const GenericOptionMenuTheme& theme,
                                       const CRect& frameRect, const CRect& anchor)
    : CViewContainer(frameRect), menu_(menu), theme_(theme)
{
    setTransparency(true);
    if (!theme_.font)
        theme_.font = kNormalFont;
    const CCoord fontSize = theme_.font->getSize();
    // Row height is the font size plus the inset above and below, rounded up: size 12 and inset 5
    // give 22, and a separator then takes max(5, 6) = 6.
    row_height_ = std::ceil(fontSize + 2 * theme_.inset.y);
    separator_height_ = std::max<CCoord>(5, std::ceil(theme_.inset.y + 1));
    const auto& pf = theme_.font->getPlatformFont();
    CCoord textWidth = 0;
    CCoord total = 0;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* item = menu->getEntry(i);
        total += item->isSeparator() ? separator_height_ : row_height_;
        if (!item->isSeparator() && pf)
            textWidth = std::max(textWidth, pf->getStringWidth(item->getTitle().data()));
    }
    const CCoord checkColumn = fontSize;
    // One font size is reserved for the check column. For example, anchor 80, text 100, inset 5
    // and size 12 give max(80, 122) = 122, which is then capped at the frame width.
    CCoord width = std::max(anchor.getWidth(), std::ceil(textWidth + 2 * theme_.inset.x + checkColumn));
    width = std::min(width, frameRect.getWidth());
    CCoord height = std::min(total, frameRect.getHeight());
    CRect r(anchor.left, anchor.bottom, anchor.left + width, anchor.bottom + height);
    // The list opens below the anchor first. If that runs past the frame bottom, it goes above
    // when that fits, else it is pinned to the bottom and may cover the anchor.
    if (r.bottom > frameRect.bottom) {
        if (anchor.top - height >= frameRect.top)
            r.moveTo(r.left, anchor.top - height);
        else
            r.moveTo(r.left, frameRect.bottom - height);
    }
    // The right edge is fitted first, then the left, so a list as wide as the frame ends flush
    // left.
    if (r.right > frameRect.right)
        r.offset(frameRect.right - r.right, 0);
    if (r.left < frameRect.left)
        r.offset(frameRect.left - r.left, 0);
    menu_rect_ = r;
    // A current entry that cannot be chosen leaves no highlight.
    highlighted_ = menu->getCurrentIndex(true);
    if (!selectable(highlighted_))
        highlighted_ = -1;
    ensureVisible(std::max(0, highlighted_));

    if (theme_.menuAnimationTime > 0) {
        CView::setAlphaValue(kFirstAlpha);
        fade_start_ = CVSTGUITimer::currentMilliseconds();
        // Alpha grows linearly with elapsed time and never drops below kFirstAlpha; the timer
        // stops itself at 1. With 240 ms, 120 ms in gives 0.5.
        fade_timer_ = owned(new CVSTGUITimer(
            [this](CVSTGUITimer* t) {
                double k = double(CVSTGUITimer::currentMilliseconds() - fade_start_) / theme_.menuAnimationTime;
                if (k >= 1.) {
                    k = 1.;
                    t->stop();
                }
                setAlphaValue(static_cast<float>(std::max<double>(kFirstAlpha, k)));
            },
            kFadeStepMs, true));
    }
}

CGenericOptionMenu::~CGenericOptionMenu() noexcept
{
    // The callback captures this, so the timer is stopped before the view goes.
    if (fade_timer_)
        fade_timer_->stop();
}

bool CGenericOptionMenu::selectable(std::int32_t index) const
{
    CMenuItem* item = menu_->getEntry(index);
    return item && !item->isSeparator() && !item->isTitle() && item->isEnabled();
}

// Heights are summed from first_row_: with first_row_ 2, rows of 22 and a separator at entry 3,
// entry 4 starts at top + 22 + 6.
CRect CGenericOptionMenu::rowRect(std::int32_t index) const
{
    CCoord y = menu_rect_.top;
    for (std::int32_t i = first_row_; i < index && i < menu_->getNbEntries(); ++i)
        y += menu_->getEntry(i)->isSeparator() ? separator_height_ : row_height_;
    CMenuItem* item = menu_->getEntry(index);
    CCoord h = (item && item->isSeparator()) ? separator_height_ : row_height_;
    return CRect(menu_rect_.left, y, menu_rect_.right, y + h);
}

// Only rows from first_row_ whose top lies inside the list can be hit.
std::int32_t CGenericOptionMenu::indexAt(const CPoint& where) const
{
    if (!menu_rect_.pointInside(where))
        return -1;
    for (std::int32_t i = first_row_; i < menu_->getNbEntries(); ++i) {
        CRect r = rowRect(i);
        if (r.top >= menu_rect_.bottom)
            break;
        if (r.pointInside(where))
            return i;
    }
    return -1;
}

// Jumps up at once, but scrolls down one row at a time until the row's bottom fits.
void CGenericOptionMenu::ensureVisible(std::int32_t index)
{
    if (index < first_row_)
        first_row_ = index;
    while (first_row_ < index && rowRect(index).bottom > menu_rect_.bottom)
        ++first_row_;
}

// Claims every point, so a click outside the list still reaches onMouseDown and dismisses the
// menu.
bool CGenericOptionMenu::hitTest(const CPoint&, const CButtonState&) { return true; }

void CGenericOptionMenu::draw(CDrawContext* context) { drawRect(context, getViewSize()); }

void CGenericOptionMenu::drawRect(CDrawContext* context, const CRect&)
{
    context->saveGlobalState();
    context->setDrawMode(kAliasing);
    context->setFillColor(theme_.backgroundColor);
    context->drawRect(menu_rect_, kDrawFilled);
    ConcatClip clip(*context, menu_rect_);
    context->setFont(theme_.font);
    const CCoord checkColumn = theme_.font->getSize();
    for (std::int32_t i = first_row_; i < menu_->getNbEntries(); ++i) {
        CRect r = rowRect(i);
        // Drawing stops at the first row starting at or below the bottom, and a partly shown row
        // is clipped.
        if (r.top >= menu_rect_.bottom)
            break;
        CMenuItem* item = menu_->getEntry(i);
        if (item->isSeparator()) {
            CCoord y = std::floor(r.top + r.getHeight() / 2.);
            context->setFrameColor(theme_.separatorColor);
            context->setLineWidth(1);
            context->setDrawMode(kAliasing);
            context->drawLine(CPoint(r.left + theme_.inset.x, y), CPoint(r.right - theme_.inset.x, y));
            continue;
        }
        CColor text = theme_.textColor;
        if (item->isTitle())
            text = theme_.titleTextColor;
        else if (!item->isEnabled())
            text = theme_.disabledTextColor;
        else if (i == highlighted_) {
            context->setDrawMode(kAliasing);
            context->setFillColor(theme_.selectedBackgroundColor);
            context->drawRect(r, kDrawFilled);
            text = theme_.selectedTextColor;
        }
        context->setFontColor(text);
        CRect tr(r);
        tr.left += theme_.inset.x;
        if (item->isChecked()) {
            CRect cr(tr.left, tr.top, tr.left + checkColumn, tr.bottom);
            context->drawString("\xE2\x9C\x93", cr, kLeftText, true);
        }
        tr.left += checkColumn;
        tr.right -= theme_.inset.x;
        context->drawString(item->getTitle().data(), tr, kLeftText, true);
    }
    context->restoreGlobalState();
    setDirty(false);
}

// closed_ keeps a second close from reporting twice. self and menu hold both objects while the
// modal view is removed and onPopupClosed runs.
void CGenericOptionMenu::close(std::int32_t result)
{
    if (closed_)
        return;
    closed_ = true;
    if (fade_timer_)
        fade_timer_->stop();
    SharedPointer<CGenericOptionMenu> self(this);
    SharedPointer<COptionMenu> menu = menu_;
    if (SharedPointer<CFrame> frame = getFrame()) {
        frame->setModalView(nullptr);
        // Off the screen before the choice is acted on: what the choice does
        // (a load, a box over the window) must not happen under the menu.
        if (IPlatformFrame* platform = frame->getPlatformFrame())
            platform->doPendingDraws();
    }
    menu->onPopupClosed(result);
}

// Outside the list, a press dismisses with -1. Inside, a left or right press only moves the
// highlight, and the choice waits for release.
CMouseEventResult CGenericOptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!menu_rect_.pointInside(where)) {
        close(-1);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventHandled;
    std::int32_t i = indexAt(where);
    if (i != highlighted_ && selectable(i)) {
        highlighted_ = i;
        invalid();
    }
    return kMouseEventHandled;
}

// A release over a separator, a title or outside the list leaves the menu open.
CMouseEventResult CGenericOptionMenu::onMouseUp(CPoint& where, const CButtonState&)
{
    std::int32_t i = indexAt(where);
    if (selectable(i))
        close(i);
    return kMouseEventHandled;
}

// Over a row that cannot be chosen the highlight stays, and outside the list it clears.
CMouseEventResult CGenericOptionMenu::onMouseMoved(CPoint& where, const CButtonState&)
{
    std::int32_t i = indexAt(where);
    if (!selectable(i))
        i = menu_rect_.pointInside(where) ? highlighted_ : -1;
    if (i != highlighted_) {
        highlighted_ = i;
        invalid();
    }
    return kMouseEventHandled;
}

// Scrolling up continues until the first entry shows, and scrolling down while the last row ends
// below the list. Other axes are swallowed.
bool CGenericOptionMenu::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                                 const CButtonState&)
{
    if (axis != kMouseWheelAxisY || distance == 0)
        return true;
    const std::int32_t last = menu_->getNbEntries() - 1;
    if (distance > 0 && first_row_ > 0)
        --first_row_;
    else if (distance < 0 && rowRect(last).bottom > menu_rect_.bottom)
        ++first_row_;
    invalid();
    return true;
}

// Skips entries that cannot be chosen. With no highlight it starts at the first or last entry, and
// it stops at either end without wrapping.
void CGenericOptionMenu::moveHighlight(int direction)
{
    const std::int32_t n = menu_->getNbEntries();
    std::int32_t i = highlighted_;
    for (std::int32_t step = 0; step < n; ++step) {
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : i + direction;
        if (i < 0 || i >= n)
            return;
        if (selectable(i)) {
            highlighted_ = i;
            ensureVisible(i);
            invalid();
            return;
        }
    }
}

std::int32_t CGenericOptionMenu::onKeyDown(VstKeyCode& keyCode)
{
    // Return with no choosable highlight closes with -1, as Escape does.
    switch (keyCode.virt) {
    case VKEY_ESCAPE:
        close(-1);
        return 1;
    case VKEY_RETURN:
    case VKEY_ENTER:
        close(selectable(highlighted_) ? highlighted_ : -1);
        return 1;
    case VKEY_UP:
        moveHighlight(-1);
        return 1;
    case VKEY_DOWN:
        moveHighlight(1);
        return 1;
    default:
        return 1; // the menu is modal: no key gets past it
    }
}

} // namespace VSTGUI
