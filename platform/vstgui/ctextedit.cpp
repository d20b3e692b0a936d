/*
 * A single-line text field layered on the text label. While editing, the text lives in a UTF-8
 * byte buffer with a caret index and an anchor index; the selection is the span between them, and
 * every move steps by whole code points. Focus starts an edit with all text selected. Return,
 * Enter, Tab or losing focus commit the buffer into the label and call valueChanged, while Escape
 * reloads the buffer from the label. Drawing measures byte prefixes of the buffer to place the
 * selection box and the caret.
 */
#include "platform/vstgui/ctextedit.h"

#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/cframe.h"
#include "platform/vstgui/platform/iplatformfont.h"

#include <algorithm>

namespace VSTGUI {

namespace {

constexpr CColor kSelectionColor{70, 110, 190, 180};

// UTF-8 continuation bytes have the form 10xxxxxx.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Steps back to the start of the previous code point and stays at 0 from 0. Worked: in bytes 'a',
// 0xC3, 0xA9, from index 3 it skips 0xA9 and stops at 1.
std::size_t prev_index(const std::string& s, std::size_t i)
{
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && is_continuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}

// Steps past the code point at i, returning the size at or past the end.
std::size_t next_index(const std::string& s, std::size_t i)
{
    if (i >= s.size())
        return s.size();
    ++i;
    while (i < s.size() && is_continuation(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// Appends the code point as UTF-8; invalid code points are dropped.
void append_utf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Surrogate values take this early return; values from 0x110000 up match no branch.
        if (c >= 0xD800 && c <= 0xDFFF)
            return;
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

CCoord width_of(CFontRef font, const std::string& s)
{
    // Without a font or a platform font the width is 0.
    if (!font || s.empty())
        return 0;
    const auto& pf = font->getPlatformFont();
    return pf ? pf->getStringWidth(s.c_str()) : 0;
}

} // namespace

// The edit buffer starts as a copy of the label text.
CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, std::int32_t tag, UTF8StringPtr txt,
                     CBitmap* background, const std::int32_t style)
    : CTextLabel(size, txt, background, style), edit_(getText().getString())
{
    setListener(listener);
    setTag(tag);
    setWantsFocus(true);
}

// The copy starts outside an edit, with the buffer holding the text.
CTextEdit::CTextEdit(const CTextEdit& t)
    : CTextLabel(t), placeholder_(t.placeholder_), edit_(t.getText().getString())
{
}

CTextEdit::~CTextEdit() noexcept = default;

// A field with mouse input disabled refuses focus.
bool CTextEdit::wantsFocus() const { return CTextLabel::wantsFocus() && getMouseEnabled(); }

void CTextEdit::setText(const UTF8String& txt)
{
    CTextLabel::setText(txt);
    edit_ = txt.getString();
    // Replacing the text also resets the buffer, even mid-edit, with the caret at the end.
    caret_ = anchor_ = edit_.size();
    setDirty(true);
}

void CTextEdit::setPlaceholderString(const UTF8String& str)
{
    placeholder_ = str;
    setDirty(true);
}

void CTextEdit::takeFocus()
{
    // A second focus call leaves the current edit and selection alone.
    if (editing_text_)
        return;
    editing_text_ = true;
    // just_focused_ lets the click that gave focus keep the full selection.
    just_focused_ = true;
    edit_ = getText().getString();
    anchor_ = 0;
    caret_ = edit_.size();
    invalid();
}

void CTextEdit::looseFocus()
{
    if (editing_text_)
        endEditing(true);
}

void CTextEdit::endEditing(bool commit)
{
    if (!editing_text_)
        return;
    // Keeps the object alive if a listener releases it during valueChanged.
    SharedPointer<CTextEdit> guard(this);
    // Cleared first so a re-entrant endEditing or looseFocus returns early.
    editing_text_ = false;
    if (commit)
        CTextLabel::setText(UTF8String(edit_));
    else
        edit_ = getText().getString();
    caret_ = anchor_ = edit_.size();
    invalid();
    if (commit)
        valueChanged();
}

CCoord CTextEdit::textStartX(CDrawContext* context, const CRect& textRect) const
{
    // Uses the drawing context's font when one is given, else the view's font. Worked: centred
    // text 40 wide in a rect from 0 to 100 starts at 30.
    CCoord w = context ? context->getStringWidth(edit_.c_str()) : width_of(getFont(), edit_);
    switch (getHoriAlign()) {
    case kLeftText:
        return textRect.left;
    case kRightText:
        return textRect.right - w;
    default:
        return textRect.left + textRect.getWidth() / 2. - w / 2.;
    }
}

std::size_t CTextEdit::indexAt(CCoord x) const
{
    CRect textRect(getViewSize());
    textRect.inset(getTextInset().x, getTextInset().y);
    CCoord pos = x - textStartX(nullptr, textRect);
    std::size_t best = 0;
    CCoord bestDist = std::abs(pos);
    // Tries every code point boundary and keeps the one whose prefix width lies nearest the click.
    // Ties keep the earlier boundary, and index 0 stands for a click before the text.
    for (std::size_t i = next_index(edit_, 0); i <= edit_.size();) {
        CCoord d = std::abs(pos - width_of(getFont(), edit_.substr(0, i)));
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
        if (i == edit_.size())
            break;
        i = next_index(edit_, i);
    }
    return best;
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Moves the focus here; the following check still starts the edit when there is no frame.
    if (getFrame() && getFrame()->getFocusView() != this)
        getFrame()->setFocusView(this);
    if (!editing_text_)
        takeFocus();
    if (just_focused_) {
        // The first click selects everything, as platform edit fields do.
        just_focused_ = false;
    } else {
        caret_ = anchor_ = indexAt(where.x);
        // A double click selects all instead.
        if (buttons.isDoubleClick()) {
            anchor_ = 0;
            caret_ = edit_.size();
        }
        invalid();
    }
    // No move or up events follow, so dragging does not extend the selection.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::deleteSelection()
{
    // With caret and anchor equal, the erase removes nothing.
    std::size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    edit_.erase(a, b - a);
    caret_ = anchor_ = a;
}

std::int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    if (!editing_text_)
        return -1;
    just_focused_ = false;
    const bool shift = keyCode.modifier & MODIFIER_SHIFT;
    const bool ctrl = keyCode.modifier & MODIFIER_CONTROL;
    auto move = [&](std::size_t to) {
        caret_ = to;
        if (!shift)
            anchor_ = caret_;
    };
    // A non-zero virt means a virtual key; printable characters arrive in character.
    if (keyCode.virt) {
        switch (keyCode.virt) {
        case VKEY_RETURN:
        case VKEY_ENTER:
        case VKEY_TAB:
            // The focus is cleared before the commit. If that reaches looseFocus, the edit is
            // committed there and endEditing below returns early.
            if (getFrame())
                getFrame()->setFocusView(nullptr);
            endEditing(true);
            return 1;
        case VKEY_ESCAPE:
            // Escape ends the edit first, so a looseFocus reached by clearing the focus cannot
            // commit it.
            endEditing(false);
            if (getFrame())
                getFrame()->setFocusView(nullptr);
            return 1;
        case VKEY_BACK:
            // With no selection, backspace selects the code point before the caret; at index 0
            // nothing is deleted.
            if (caret_ == anchor_)
                anchor_ = prev_index(edit_, caret_);
            deleteSelection();
            break;
        case VKEY_DELETE:
            if (caret_ == anchor_)
                anchor_ = next_index(edit_, caret_);
            deleteSelection();
            break;
        case VKEY_LEFT:
            // Without shift, an existing selection collapses to its left end instead of the caret
            // moving.
            if (caret_ != anchor_ && !shift)
                move(std::min(caret_, anchor_));
            else
                move(prev_index(edit_, caret_));
            break;
        case VKEY_RIGHT:
            if (caret_ != anchor_ && !shift)
                move(std::max(caret_, anchor_));
            else
                move(next_index(edit_, caret_));
            break;
        case VKEY_HOME:
        // The field has a single line, so Up and Down act as Home and End.
        case VKEY_UP:
            move(0);
            break;
        case VKEY_END:
        case VKEY_DOWN:
            move(edit_.size());
            break;
        case VKEY_SPACE:
            deleteSelection();
            // The space goes in at the caret once the selection is gone.
            edit_.insert(caret_, " ");
            caret_ = anchor_ = caret_ + 1;
            break;
        default:
            return -1;
        }
        invalid();
        return 1;
    }
    if (ctrl && (keyCode.character == 'a' || keyCode.character == 'A')) {
        anchor_ = 0;
        caret_ = edit_.size();
        invalid();
        return 1;
    }
    // Control and Alt chords and control characters return -1 and stay unhandled.
    if (ctrl || (keyCode.modifier & MODIFIER_ALTERNATE) || keyCode.character < 32 || keyCode.character == 127)
        return -1;
    std::string bytes;
    // Worked: the character 0xE9 inserts two bytes and moves the caret by 2.
    append_utf8(bytes, static_cast<std::uint32_t>(keyCode.character));
    if (bytes.empty())
        return -1;
    deleteSelection();
    edit_.insert(caret_, bytes);
    caret_ = anchor_ = caret_ + bytes.size();
    invalid();
    return 1;
}

void CTextEdit::draw(CDrawContext* pContext)
{
    if (style_ & kNoDrawStyle)
        return;
    drawBack(pContext);
    if (!editing_text_) {
        // Outside an edit, empty text shows the placeholder at half the font alpha.
        if (getText().empty() && !placeholder_.empty()) {
            CColor saved = font_color_;
            font_color_ = CColor(saved.red, saved.green, saved.blue, static_cast<std::uint8_t>(saved.alpha / 2));
            drawPlatformText(pContext, placeholder_.data());
            font_color_ = saved;
        } else {
            drawPlatformText(pContext, getText().data());
        }
        setDirty(false);
        return;
    }
    CRect textRect(getViewSize());
    textRect.inset(getTextInset().x, getTextInset().y);
    {
        ConcatClip clip(*pContext, textRect);
        pContext->setFont(font_);
        CCoord x0 = textStartX(pContext, textRect);
        // The selection box is drawn first, under the text, clipped to the inset text rect.
        if (caret_ != anchor_) {
            std::size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
            CCoord xa = x0 + pContext->getStringWidth(edit_.substr(0, a).c_str());
            CCoord xb = x0 + pContext->getStringWidth(edit_.substr(0, b).c_str());
            pContext->setFillColor(kSelectionColor);
            pContext->setDrawMode(kAliasing);
            pContext->drawRect(CRect(xa, textRect.top + 2, xb, textRect.bottom - 2), kDrawFilled);
        }
    }
    drawPlatformText(pContext, edit_.c_str());
    {
        ConcatClip clip(*pContext, textRect);
        pContext->setFont(font_);
        // Rounded down so the 1-pixel caret lands on a whole pixel; its alpha is forced opaque
        // even when the font colour is translucent.
        CCoord x = std::floor(textStartX(pContext, textRect) + pContext->getStringWidth(edit_.substr(0, caret_).c_str()));
        CColor caret = font_color_;
        caret.alpha = 255;
        pContext->setFrameColor(caret);
        pContext->setLineWidth(1);
        pContext->setDrawMode(kAliasing);
        pContext->drawLine(CPoint(x, textRect.top + 3), CPoint(x, textRect.bottom - 3));
    }
    setDirty(false);
}

} // namespace VSTGUI
