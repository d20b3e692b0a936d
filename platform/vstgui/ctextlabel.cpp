/*
 * Stores a text string and draws it with the display's text drawing in place of a value.
 */
#include "platform/vstgui/ctextlabel.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, UTF8StringPtr txt, CBitmap* background, const std::int32_t style)
    : CParamDisplay(size, background, style), text_(txt)
{
}

CTextLabel::CTextLabel(const CTextLabel& l) : CParamDisplay(l), text_(l.text_) {}

void CTextLabel::setText(const UTF8String& txt)
{
    // Equal text returns early, so no repaint is requested.
    if (text_ == txt)
        return;
    text_ = txt;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* pContext)
{
    if (style_ & kNoDrawStyle)
        return;
    drawBack(pContext);
    drawPlatformText(pContext, text_.data());
    setDirty(false);
}

} // namespace VSTGUI
