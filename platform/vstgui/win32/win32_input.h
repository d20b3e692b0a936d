#pragma once
// Win32 input in the toolkit's terms: mouse-message flags as button states,
// wheel deltas as wheel steps, and key messages as VstKeyCode the way the X11
// frame reports the same keys.
#include "platform/vstgui/cbuttonstate.h"
#include "platform/vstgui/vstkeycode.h"

#include <optional>

namespace VSTGUI::Win32 {

// The modifier keys held while a message was made.
struct HeldModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// What GetKeyState says of the calling thread's modifier keys.
HeldModifiers currentModifiers();

// The modifiers of a mouse message: Shift and Control from its key flags
// (MK_SHIFT, MK_CONTROL), Alt, which the flags do not carry, from GetKeyState.
HeldModifiers mouseModifiers(unsigned keyFlags);

// kShift, kControl, kAlt of held.
std::int32_t modifierButtons(const HeldModifiers& held);
// The buttons of a mouse message's key flags (MK_LBUTTON, MK_MBUTTON, MK_RBUTTON).
std::int32_t buttonsFromKeyFlags(unsigned keyFlags);
// Both: what a move message holds.
CButtonState heldState(unsigned keyFlags, const HeldModifiers& held);

// A wheel message's delta as toolkit wheel steps: one notch (WHEEL_DELTA) is
// one step; high-resolution wheels give fractions. Windows counts forward
// (away from the user) and right as positive, as the toolkit does.
float wheelSteps(short delta);

// Turns the key messages of one window into key events. Keys that type
// nothing come from WM_KEYDOWN / WM_SYSKEYDOWN; typed characters from WM_CHAR
// / WM_SYSCHAR, except that a letter or digit pressed with Control or Alt
// alone comes from the key-down message as its lower-case character (as the
// X11 frame reports it) and its character message is swallowed. Control and
// Alt together are AltGr: its characters come without either modifier.
class KeyTranslator {
public:
    // extended: bit 24 of the message's lParam (the keypad's Enter, among others).
    std::optional<VstKeyCode> keyDown(unsigned virtualKey, bool extended, const HeldModifiers& held);
    // One UTF-16 unit of WM_CHAR / WM_SYSCHAR; a surrogate pair gives its
    // code point on its second unit.
    std::optional<VstKeyCode> character(wchar_t unit, const HeldModifiers& held);
    // typed: the character the key types without modifiers (MapVirtualKey), 0 when none.
    std::optional<VstKeyCode> keyUp(unsigned virtualKey, bool extended, char32_t typed, const HeldModifiers& held);

    // Whether the last key-down's character message is to be swallowed.
    bool swallowingCharacter() const { return swallowCharacter_; }

private:
    bool swallowCharacter_ = false;
    wchar_t highSurrogate_ = 0;
};

// The toolkit's virtual key of a Windows virtual key, 0 for keys that type
// something (or that the toolkit has no use for).
unsigned char virtualKeyFrom(unsigned virtualKey, bool extended);

} // namespace VSTGUI::Win32
