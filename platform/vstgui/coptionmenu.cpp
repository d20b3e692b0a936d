/*
 * Implements menu entries and the pop-up menu control. Entries are held in items_ by shared
 * reference, and the control's value is the raw index of the current entry, separators counted,
 * with the range kept at 0 to count minus 1. popup installs a drawn menu as the frame's modal view
 * and sets popup_open_. When that menu closes it calls onPopupClosed, which applies the choice
 * between beginEdit and endEdit, so the listener sees one gesture.
 */
#include "platform/vstgui/coptionmenu.h"

#include "platform/vstgui/cbitmap.h"
#include "platform/vstgui/cframe.h"
#include "platform/vstgui/genericoptionmenu.h"

namespace VSTGUI {

CMenuItem::CMenuItem(const UTF8String& title, const UTF8String& keycode, std::int32_t keyModifiers, CBitmap* icon,
                     std::int32_t flags)
    : title_(title), keycode_(keycode), icon_(icon), key_modifiers_(keyModifiers), flags_(flags)
{
    // A "-" title adds the separator bit on top of any flags that were passed in.
    if (title_ == "-")
        flags_ |= kSeparator;
}

CMenuItem::CMenuItem(const UTF8String& title, std::int32_t tag) : title_(title), tag_(tag)
{
    if (title_ == "-")
        flags_ |= kSeparator;
}

// The copy shares the same icon bitmap through its shared pointer rather than duplicating it.
CMenuItem::CMenuItem(const CMenuItem& i)
    : CBaseObject(i),
      title_(i.title_),
      keycode_(i.keycode_),
      icon_(i.icon_),
      key_modifiers_(i.key_modifiers_),
      flags_(i.flags_),
      tag_(i.tag_)
{
}

CMenuItem::~CMenuItem() noexcept = default;

// Each setter sets or clears one bit and leaves the other flags as they were.
void CMenuItem::setEnabled(bool state) { flags_ = state ? (flags_ & ~kDisabled) : (flags_ | kDisabled); }
void CMenuItem::setChecked(bool state) { flags_ = state ? (flags_ | kChecked) : (flags_ & ~kChecked); }
void CMenuItem::setIsTitle(bool state) { flags_ = state ? (flags_ | kTitle) : (flags_ & ~kTitle); }
void CMenuItem::setIsSeparator(bool state) { flags_ = state ? (flags_ | kSeparator) : (flags_ & ~kSeparator); }
void CMenuItem::setIcon(CBitmap* icon) { icon_ = icon; }

COptionMenu::COptionMenu() : COptionMenu(CRect(0, 0, 0, 0), nullptr, -1) {}

// The tag is assigned directly since the base display passes -1. Focus is turned back on here
// because CParamDisplay turns it off and the menu opens from the keyboard.
COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                         CBitmap* bgWhenClick, const std::int32_t style)
    : CParamDisplay(size, background, style), bg_when_click_(bgWhenClick)
{
    setListener(listener);
    tag_ = tag;
    setWantsFocus(true);
    updateRange();
}

// Entries are deep-copied so the two menus can be edited independently; last_result_ and
// popup_open_ start fresh.
COptionMenu::COptionMenu(const COptionMenu& m)
    : CParamDisplay(m), bg_when_click_(m.bg_when_click_), current_index_(m.current_index_)
{
    for (const auto& item : m.items_)
        items_.push_back(owned(new CMenuItem(*item)));
}

COptionMenu::~COptionMenu() noexcept = default;

// Five entries give a range of 0 to 4; an empty menu gets 0 to 0.
void COptionMenu::updateRange()
{
    CParamDisplay::setMin(0.f);
    CParamDisplay::setMax(items_.empty() ? 0.f : static_cast<float>(items_.size() - 1));
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, std::int32_t index)
{
    if (!item)
        return nullptr;
    // Any negative index, or one past the end, appends. An index equal to the count appends
    // through insert; current_index_ is not shifted by an insert.
    if (index < 0 || index > getNbEntries())
        items_.push_back(owned(item));
    else
        items_.insert(items_.begin() + index, owned(item));
    updateRange();
    return item;
}

CMenuItem* COptionMenu::addEntry(const UTF8String& title, std::int32_t index, std::int32_t itemFlags)
{
    // A "-" title becomes a CMenuItemSeparator rather than a plain item that only has the flag
    // set.
    if (title == "-")
        return addSeparator(index);
    return addEntry(new CMenuItem(title, nullptr, 0, nullptr, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator(std::int32_t index) { return addEntry(new CMenuItemSeparator(), index); }

CMenuItem* COptionMenu::getCurrent() const { return getEntry(current_index_); }

std::int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    if (countSeparator)
        return current_index_;
    // Negative means no current entry and is passed through unchanged.
    if (current_index_ < 0)
        return current_index_;
    // Counts the non-separator entries before the current one: with A, -, B, C and C current (raw
    // 3), the result is 2.
    std::int32_t i = 0;
    for (std::int32_t k = 0; k < current_index_ && k < getNbEntries(); ++k)
        if (!items_[k]->isSeparator())
            ++i;
    return i;
}

CMenuItem* COptionMenu::getEntry(std::int32_t index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return items_[index];
}

std::int32_t COptionMenu::getNbEntries() const { return static_cast<std::int32_t>(items_.size()); }

bool COptionMenu::setCurrent(std::int32_t index, bool countSeparator)
{
    // Maps an index among non-separators to a raw index: with A, -, B, index 1 resolves to raw 2.
    // An index past the last one fails.
    if (!countSeparator) {
        std::int32_t n = -1;
        std::int32_t found = -1;
        for (std::int32_t k = 0; k < getNbEntries(); ++k) {
            if (items_[k]->isSeparator())
                continue;
            if (++n == index) {
                found = k;
                break;
            }
        }
        if (found < 0)
            return false;
        index = found;
    }
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    current_index_ = index;
    // In multiple-check style, choosing an entry toggles its check mark instead of replacing the
    // others.
    if (style_ & (kMultipleCheckStyle & ~kCheckStyle))
        item->setChecked(!item->isChecked());
    // The value is set without valueChanged, so the listener is not told; onPopupClosed does that.
    CParamDisplay::setValue(static_cast<float>(current_index_));
    setDirty(true);
    return true;
}

bool COptionMenu::removeEntry(std::int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    items_.erase(items_.begin() + index);
    // The current index is clamped to the new last entry, and becomes -1 once the menu is empty.
    if (current_index_ >= getNbEntries())
        current_index_ = getNbEntries() - 1;
    updateRange();
    setDirty(true);
    return true;
}

bool COptionMenu::removeAllEntry()
{
    items_.clear();
    current_index_ = -1;
    last_result_ = -1;
    updateRange();
    setDirty(true);
    return true;
}

bool COptionMenu::checkEntry(std::int32_t index, bool state)
{
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    item->setChecked(state);
    return true;
}

// Checks only the entry at index and unchecks all others; an out-of-range index unchecks
// everything and still returns true.
bool COptionMenu::checkEntryAlone(std::int32_t index)
{
    for (std::int32_t k = 0; k < getNbEntries(); ++k)
        items_[k]->setChecked(k == index);
    return true;
}

bool COptionMenu::isCheckEntry(std::int32_t index) const
{
    CMenuItem* item = getEntry(index);
    return item && !item->isSeparator() && item->isChecked();
}

void COptionMenu::setValue(float val)
{
    // The float is truncated, so 2.7 selects entry 2; an out-of-range index leaves everything
    // unchanged.
    const auto index = static_cast<std::int32_t>(val);
    if (index < 0 || index >= getNbEntries())
        return;
    current_index_ = index;
    if (style_ & (kMultipleCheckStyle & ~kCheckStyle))
        items_[index]->setChecked(!items_[index]->isChecked());
    CParamDisplay::setValue(val);
    setDirty(true);
}

void COptionMenu::draw(CDrawContext* pContext)
{
    // While the pop-up is open, the click background replaces the normal one; with no click bitmap
    // the normal background is drawn.
    drawBack(pContext, popup_open_ ? bg_when_click_.get() : nullptr);
    // No current entry means only the background is drawn.
    if (CMenuItem* item = getCurrent())
        drawPlatformText(pContext, item->getTitle().data());
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (buttons & (kLButton | kRButton | kApple)) {
        popup();
        // The drawn menu becomes the modal view and takes the following events, so this view asks
        // for no moved or up events.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return kMouseEventNotHandled;
}

std::int32_t COptionMenu::onKeyDown(VstKeyCode& keyCode)
{
    // Return, enter or space with no modifier opens the menu; 1 means handled and -1 means not
    // handled.
    if (keyCode.modifier == 0 && (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER ||
                                  keyCode.virt == VKEY_SPACE || keyCode.character == ' ')) {
        popup();
        return 1;
    }
    return -1;
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    // popup_open_ blocks a second menu while one is showing.
    if (!frame || !frame->isOpen() || !isAttached() || items_.empty() || popup_open_)
        return false;
    GenericOptionMenuTheme theme;
    // The theme keeps its defaults unless the platform frame supplies one.
    if (const auto* t = frame->getPlatformFrame()->getGenericOptionMenuTheme())
        theme = *t;
    CPoint topLeft(getViewSize().left, getViewSize().top);
    // The anchor is converted to frame coordinates because the drawn menu spans the frame's whole
    // logical size.
    localToFrame(topLeft);
    CRect anchor(topLeft, getViewSize().getSize());
    // Resetting here means a menu closed with no choice reads -1.
    last_result_ = -1;
    auto* view = new CGenericOptionMenu(this, theme, frame->getLogicalSize(), anchor);
    if (!frame->setModalView(view)) {
        // If the frame refuses the modal view, forget drops the only reference to the new menu
        // view.
        view->forget();
        return false;
    }
    popup_open_ = true;
    invalid();
    return true;
}

void COptionMenu::onPopupClosed(std::int32_t index)
{
    // The guard keeps the menu alive until this method returns, even if the listener called from
    // valueChanged drops it from the tree.
    SharedPointer<COptionMenu> guard(this);
    popup_open_ = false;
    if (index >= 0 && index < getNbEntries()) {
        last_result_ = index;
        // beginEdit and endEdit bracket setValue and valueChanged so the choice reaches the
        // listener as a single edit.
        beginEdit();
        setValue(static_cast<float>(index));
        valueChanged();
        endEdit();
    } else {
        last_result_ = -1;
    }
    invalid();
}

} // namespace VSTGUI
