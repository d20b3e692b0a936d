/*
 * Translates Win32 mouse flags, key states and key and character messages into the toolkit's
 * button states, wheel steps and VstKeyCode values. The free functions read held modifiers from a
 * message's flags or from GetKeyState, then map them to toolkit bits. KeyTranslator keeps two
 * pieces of state between messages: whether the next character message belongs to a key already
 * reported on key-down, and a high surrogate waiting for its low half. Because keyDown resets
 * both, it must run before the character message that its key produces.
 */
#include "platform/vstgui/win32/win32_input.h"

#include <windows.h>

namespace VSTGUI::Win32 {

namespace {

// Maps one Windows virtual-key code to one toolkit key. Several Windows codes share a toolkit key,
// such as VK_PRINT and VK_SNAPSHOT or the left and right Shift variants.
struct VirtualKey {
    unsigned windows;
    unsigned char virt;
};

// Keys that type nothing but still mean something to views; the same keys
// the X11 frame reports as virtual keys.
constexpr VirtualKey virtualKeys[] = {
    {VK_BACK, VKEY_BACK},       {VK_TAB, VKEY_TAB},           {VK_CLEAR, VKEY_CLEAR},
    {VK_RETURN, VKEY_RETURN},   {VK_PAUSE, VKEY_PAUSE},       {VK_ESCAPE, VKEY_ESCAPE},
    {VK_NEXT, VKEY_PAGEDOWN},   {VK_PRIOR, VKEY_PAGEUP},      {VK_END, VKEY_END},
    {VK_HOME, VKEY_HOME},       {VK_LEFT, VKEY_LEFT},         {VK_UP, VKEY_UP},
    {VK_RIGHT, VKEY_RIGHT},     {VK_DOWN, VKEY_DOWN},         {VK_SELECT, VKEY_SELECT},
    {VK_PRINT, VKEY_PRINT},     {VK_SNAPSHOT, VKEY_PRINT},    {VK_INSERT, VKEY_INSERT},
    {VK_DELETE, VKEY_DELETE},   {VK_HELP, VKEY_HELP},         {VK_F1, VKEY_F1},
    {VK_F2, VKEY_F2},           {VK_F3, VKEY_F3},             {VK_F4, VKEY_F4},
    {VK_F5, VKEY_F5},           {VK_F6, VKEY_F6},             {VK_F7, VKEY_F7},
    {VK_F8, VKEY_F8},           {VK_F9, VKEY_F9},             {VK_F10, VKEY_F10},
    {VK_F11, VKEY_F11},         {VK_F12, VKEY_F12},           {VK_NUMLOCK, VKEY_NUMLOCK},
    {VK_SCROLL, VKEY_SCROLL},   {VK_SHIFT, VKEY_SHIFT},       {VK_LSHIFT, VKEY_SHIFT},
    {VK_RSHIFT, VKEY_SHIFT},    {VK_CONTROL, VKEY_CONTROL},   {VK_LCONTROL, VKEY_CONTROL},
    {VK_RCONTROL, VKEY_CONTROL}, {VK_MENU, VKEY_ALT},         {VK_LMENU, VKEY_ALT},
    {VK_RMENU, VKEY_ALT},
};

// Builds the MODIFIER_ bits used in VstKeyCode.modifier. These differ from the kShift, kControl
// and kAlt button bits that modifierButtons builds.
unsigned char keyModifiers(const HeldModifiers& held)
{
    unsigned char modifier = 0;
    if (held.shift)
        modifier |= MODIFIER_SHIFT;
    if (held.alt)
        modifier |= MODIFIER_ALTERNATE;
    if (held.control)
        modifier |= MODIFIER_CONTROL;
    return modifier;
}

// Windows letter keys have the codes of the upper-case ASCII letters, and the digit keys those of
// '0' to '9', whatever the layout.
bool isLetter(unsigned virtualKey)
{
    return virtualKey >= 'A' && virtualKey <= 'Z';
}

bool isDigit(unsigned virtualKey)
{
    return virtualKey >= '0' && virtualKey <= '9';
}

// Control or Alt alone: the key is a shortcut, not typing.
bool shortcutHeld(const HeldModifiers& held)
{
    // True when exactly one of the two is held. Both together count as AltGr, which is typing.
    // Shift plays no part.
    return held.control != held.alt;
}

} // namespace

HeldModifiers currentModifiers()
{
    HeldModifiers held;
    // Bit 0x8000 of GetKeyState is the down bit, as of the message being processed.
    held.shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    held.control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    held.alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
    return held;
}

HeldModifiers mouseModifiers(unsigned keyFlags)
{
    HeldModifiers held;
    held.shift = (keyFlags & MK_SHIFT) != 0;
    held.control = (keyFlags & MK_CONTROL) != 0;
    held.alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
    return held;
}

std::int32_t modifierButtons(const HeldModifiers& held)
{
    std::int32_t modifiers = 0;
    if (held.shift)
        modifiers |= kShift;
    if (held.control)
        modifiers |= kControl;
    if (held.alt)
        modifiers |= kAlt;
    return modifiers;
}

std::int32_t buttonsFromKeyFlags(unsigned keyFlags)
{
    std::int32_t buttons = 0;
    if (keyFlags & MK_LBUTTON)
        buttons |= kLButton;
    if (keyFlags & MK_MBUTTON)
        buttons |= kMButton;
    if (keyFlags & MK_RBUTTON)
        buttons |= kRButton;
    return buttons;
}

CButtonState heldState(unsigned keyFlags, const HeldModifiers& held)
{
    return CButtonState(buttonsFromKeyFlags(keyFlags) | modifierButtons(held));
}

float wheelSteps(short delta)
{
    // For example, a delta of 120 (WHEEL_DELTA) gives 1.0 and a delta of -60 gives -0.5.
    return static_cast<float>(delta) / static_cast<float>(WHEEL_DELTA);
}

unsigned char virtualKeyFrom(unsigned virtualKey, bool extended)
{
    // The keypad's Enter is Return with the extended bit.
    if (virtualKey == VK_RETURN && extended)
        return VKEY_ENTER;
    // Plain Return reaches this scan and maps to VKEY_RETURN. The first matching entry wins.
    for (const VirtualKey& v : virtualKeys)
        if (v.windows == virtualKey)
            return v.virt;
    return 0;
}

std::optional<VstKeyCode> KeyTranslator::keyDown(unsigned virtualKey, bool extended, const HeldModifiers& held)
{
    // Each key-down starts afresh, so a swallow or a half surrogate pair left by an earlier key
    // cannot spill onto this one.
    swallowCharacter_ = false;
    highSurrogate_ = 0;
    VstKeyCode key;
    key.modifier = keyModifiers(held);
    if (const unsigned char virt = virtualKeyFrom(virtualKey, extended)) {
        key.virt = virt;
        return key;
    }
    // For example, Control+S has virtual key 0x53 ('S'), which gives 's' with MODIFIER_CONTROL.
    // The control character that its WM_CHAR then brings is swallowed.
    if (shortcutHeld(held) && (isLetter(virtualKey) || isDigit(virtualKey))) {
        key.character = static_cast<std::int32_t>(isLetter(virtualKey) ? virtualKey - 'A' + 'a' : virtualKey);
        swallowCharacter_ = true;
        return key;
    }
    return std::nullopt;
}

std::optional<VstKeyCode> KeyTranslator::character(wchar_t unit, const HeldModifiers& held)
{
    // Only the one character message that follows is swallowed.
    if (swallowCharacter_) {
        swallowCharacter_ = false;
        return std::nullopt;
    }
    char32_t c = unit;
    // A high surrogate reports nothing and waits for its low half.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return std::nullopt;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!highSurrogate_)
            return std::nullopt;
        // For example, 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    // A high surrogate followed by anything other than a low one is dropped here.
    highSurrogate_ = 0;
    // Control characters belong to keys already reported as virtual keys
    // (Backspace, Tab, Return, Escape) or to Control combinations.
    if (c < 0x20 || c == 0x7F)
        return std::nullopt;
    VstKeyCode key;
    HeldModifiers typing = held;
    if (held.control && held.alt)
        typing.control = typing.alt = false;
    key.modifier = keyModifiers(typing);
    key.character = static_cast<std::int32_t>(c);
    return key;
}

std::optional<VstKeyCode> KeyTranslator::keyUp(unsigned virtualKey, bool extended, char32_t typed,
                                               const HeldModifiers& held)
{
    VstKeyCode key;
    key.modifier = keyModifiers(held);
    if (const unsigned char virt = virtualKeyFrom(virtualKey, extended)) {
        key.virt = virt;
        return key;
    }
    // Letters come from the virtual key rather than the layout, so the release of Control+S
    // reports 's', matching its key-down. Shift upper-cases a letter only when no shortcut is
    // held.
    if (isLetter(virtualKey)) {
        const bool upper = held.shift && !shortcutHeld(held);
        key.character = static_cast<std::int32_t>(upper ? virtualKey : virtualKey - 'A' + 'a');
        return key;
    }
    // A typed value of 0 (no character, or a dead key) reports nothing.
    if (typed < 0x20 || typed == 0x7F)
        return std::nullopt;
    key.character = static_cast<std::int32_t>(typed);
    return key;
}

} // namespace VSTGUI::Win32
