#pragma once
// X11 input in the toolkit's terms: the modifier and button masks of an
// event's state, and keys as VstKeyCode.
#include "platform/vstgui/cbuttonstate.h"
#include "platform/vstgui/vstkeycode.h"

#include <optional>

namespace VSTGUI::X11 {

// Shift, Control, Alt (Mod1) and Super (Mod4) as kShift, kControl, kAlt, kApple.
std::int32_t modifiersFromState(unsigned int state);
// The buttons held in an event's state (kLButton, kMButton, kRButton).
std::int32_t buttonsFromState(unsigned int state);
// Both: what a motion or crossing event holds.
CButtonState heldState(unsigned int state);
// X buttons 1 to 3 as kLButton, kMButton, kRButton; 0 for any other.
std::int32_t buttonFromNumber(unsigned int button);

struct WheelStep {
    CMouseWheelAxis axis;
    float distance; // positive up (Y) or right (X)
};
// X buttons 4 and 5 turn the vertical wheel, 6 and 7 the horizontal one.
std::optional<WheelStep> wheelFromButton(unsigned int button);

// The key a keysym stands for, with the modifiers of state. Letters come in
// lower case while Control or Alt is held. Nothing for keysyms the toolkit
// has no use for (dead keys, unknown function keys).
std::optional<VstKeyCode> keyCodeFromKeysym(unsigned long keysym, unsigned int state);

// The Unicode code point a keysym types, 0 when it types none.
char32_t codePointFromKeysym(unsigned long keysym);

} // namespace VSTGUI::X11
