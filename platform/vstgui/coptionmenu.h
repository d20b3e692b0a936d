#pragma once
// A pop-up menu control: a list of entries (separators included), the
// current one shown; a click pops up the toolkit's drawn menu, and a choice
// becomes the current entry and the control's value (its index, separators
// counted), reported to the listener as one gesture.
#include "platform/vstgui/cparamdisplay.h"

#include <vector>

namespace VSTGUI {

class COptionMenu;

class CMenuItem : public CBaseObject {
public:
    enum Flags { kNoFlags = 0, kDisabled = 1 << 0, kChecked = 1 << 1, kTitle = 1 << 2, kSeparator = 1 << 3 };

    // A title of "-" makes a separator.
    CMenuItem(const UTF8String& title, const UTF8String& keycode = nullptr, std::int32_t keyModifiers = 0,
              CBitmap* icon = nullptr, std::int32_t flags = kNoFlags);
    CMenuItem(const UTF8String& title, std::int32_t tag);
    CMenuItem(const CMenuItem& item);
    ~CMenuItem() noexcept override;

    virtual void setTitle(const UTF8String& title) { title_ = title; }
    const UTF8String& getTitle() const { return title_; }
    virtual void setTag(std::int32_t tag) { tag_ = tag; }
    std::int32_t getTag() const { return tag_; }
    virtual void setEnabled(bool state = true);
    bool isEnabled() const { return !(flags_ & kDisabled); }
    virtual void setChecked(bool state = true);
    bool isChecked() const { return (flags_ & kChecked) != 0; }
    virtual void setIsTitle(bool state = true);
    bool isTitle() const { return (flags_ & kTitle) != 0; }
    virtual void setIsSeparator(bool state = true);
    bool isSeparator() const { return (flags_ & kSeparator) != 0; }
    virtual void setIcon(CBitmap* icon);
    CBitmap* getIcon() const { return icon_; }
    const UTF8String& getKeycode() const { return keycode_; }
    std::int32_t getKeyModifiers() const { return key_modifiers_; }

    CLASS_METHODS(CMenuItem, CBaseObject)

private:
    UTF8String title_;
    UTF8String keycode_;
    SharedPointer<CBitmap> icon_;
    std::int32_t key_modifiers_ = 0;
    std::int32_t flags_ = kNoFlags;
    std::int32_t tag_ = -1;
};

class CMenuItemSeparator : public CMenuItem {
public:
    CMenuItemSeparator() : CMenuItem("-", nullptr, 0, nullptr, kSeparator) {}
};

using CMenuItemList = std::vector<SharedPointer<CMenuItem>>;

class COptionMenu : public CParamDisplay {
public:
    enum Style : std::int32_t { kPopupStyle = 1 << 5, kCheckStyle = 1 << 6, kMultipleCheckStyle = 1 << 7 };

    COptionMenu();
    COptionMenu(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, const std::int32_t style = 0);
    COptionMenu(const COptionMenu& menu);
    ~COptionMenu() noexcept override;

    // Takes over the caller's reference to item; index -1 appends.
    virtual CMenuItem* addEntry(CMenuItem* item, std::int32_t index = -1);
    virtual CMenuItem* addEntry(const UTF8String& title, std::int32_t index = -1,
                                std::int32_t itemFlags = CMenuItem::kNoFlags);
    virtual CMenuItem* addSeparator(std::int32_t index = -1);
    virtual CMenuItem* getCurrent() const;
    virtual std::int32_t getCurrentIndex(bool countSeparator = false) const;
    virtual CMenuItem* getEntry(std::int32_t index) const;
    virtual std::int32_t getNbEntries() const;
    virtual bool setCurrent(std::int32_t index, bool countSeparator = true);
    virtual bool removeEntry(std::int32_t index);
    virtual bool removeAllEntry();
    virtual bool checkEntry(std::int32_t index, bool state);
    virtual bool checkEntryAlone(std::int32_t index);
    virtual bool isCheckEntry(std::int32_t index) const;
    CMenuItemList* getItems() const { return const_cast<CMenuItemList*>(&items_); }
    // The index (separators counted) of the last choice; -1 when the menu was dismissed.
    std::int32_t getLastResult() const { return last_result_; }
    CBitmap* getBackgroundWhenClick() const { return bg_when_click_; }
    bool isPopupOpen() const { return popup_open_; }

    // Opens the drawn menu over the frame; false when the menu is not in an open frame or has no entries.
    virtual bool popup();

    void setValue(float val) override;
    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;

    // Called by the drawn menu when it closes: index of the choice or -1.
    void onPopupClosed(std::int32_t index);

    CLASS_METHODS(COptionMenu, CParamDisplay)

private:
    void updateRange();

    CMenuItemList items_;
    SharedPointer<CBitmap> bg_when_click_;
    std::int32_t current_index_ = -1;
    std::int32_t last_result_ = -1;
    bool popup_open_ = false;
};

} // namespace VSTGUI
