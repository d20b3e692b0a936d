#pragma once
// A display that shows a text instead of its value.
#include "platform/vstgui/cparamdisplay.h"

namespace VSTGUI {

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, UTF8StringPtr txt = nullptr, CBitmap* background = nullptr,
               const std::int32_t style = 0);
    CTextLabel(const CTextLabel& textLabel);

    virtual void setText(const UTF8String& txt);
    virtual const UTF8String& getText() const { return text_; }

    void draw(CDrawContext* pContext) override;

    CLASS_METHODS(CTextLabel, CParamDisplay)

private:
    UTF8String text_;
};

} // namespace VSTGUI
