#pragma once
// A text label the user edits with the keyboard once it has the focus (a
// click gives it). Return, Tab or a click elsewhere commit the text and tell
// the listener; Escape restores the text from before the edit.
#include "platform/vstgui/ctextlabel.h"

#include <string>

namespace VSTGUI {

class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, std::int32_t tag, UTF8StringPtr txt = nullptr,
              CBitmap* background = nullptr, const std::int32_t style = 0);
    CTextEdit(const CTextEdit& textEdit);
    ~CTextEdit() noexcept override;

    void setText(const UTF8String& txt) override;
    void setPlaceholderString(const UTF8String& str);
    const UTF8String& getPlaceholderString() const { return placeholder_; }

    bool isEditing() const { return editing_text_; }
    // The text as it stands in the editor while editing, else the text.
    const std::string& getEditText() const { return edit_; }

    void draw(CDrawContext* pContext) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    void takeFocus() override;
    void looseFocus() override;
    bool wantsFocus() const override;

    CLASS_METHODS(CTextEdit, CTextLabel)

private:
    void endEditing(bool commit);
    std::size_t indexAt(CCoord x) const;
    CCoord textStartX(CDrawContext* context, const CRect& textRect) const;
    void deleteSelection();

    UTF8String placeholder_;
    std::string edit_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0; // the other end of the selection
    bool editing_text_ = false;
    bool just_focused_ = false;
};

} // namespace VSTGUI
