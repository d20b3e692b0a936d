/*
 * Translates the state and button fields of X events, and key symbols, into the toolkit's
 * modifier, button, wheel and VstKeyCode values. The functions keep no state. keyCodeFromKeysym
 * looks a keysym up in virtualKeys first, then in keypadKeys, and only then falls back to
 * codePointFromKeysym. A keysym found in an earlier step therefore never types a character.
 */
#include "platform/vstgui/x11/x11_input.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace VSTGUI::X11 {

namespace {

// One entry per keysym; several keysyms may share a virt value, as the main and keypad arrows do.
struct VirtualKey {
    unsigned long keysym;
    unsigned char virt;
};

// Keys that type nothing but still mean something to views.
constexpr VirtualKey virtualKeys[] = {
    {XK_BackSpace, VKEY_BACK},   {XK_Tab, VKEY_TAB},          {XK_ISO_Left_Tab, VKEY_TAB},
    {XK_Clear, VKEY_CLEAR},      {XK_Return, VKEY_RETURN},    {XK_Pause, VKEY_PAUSE},
    {XK_Escape, VKEY_ESCAPE},    {XK_Next, VKEY_PAGEDOWN},    {XK_Prior, VKEY_PAGEUP},
    {XK_End, VKEY_END},          {XK_Home, VKEY_HOME},        {XK_Left, VKEY_LEFT},
    {XK_Up, VKEY_UP},            {XK_Right, VKEY_RIGHT},      {XK_Down, VKEY_DOWN},
    {XK_Select, VKEY_SELECT},    {XK_Print, VKEY_PRINT},      {XK_KP_Enter, VKEY_ENTER},
    {XK_Insert, VKEY_INSERT},    {XK_Delete, VKEY_DELETE},    {XK_Help, VKEY_HELP},
    {XK_KP_Home, VKEY_HOME},     {XK_KP_End, VKEY_END},       {XK_KP_Left, VKEY_LEFT},
    {XK_KP_Up, VKEY_UP},         {XK_KP_Right, VKEY_RIGHT},   {XK_KP_Down, VKEY_DOWN},
    {XK_KP_Prior, VKEY_PAGEUP},  {XK_KP_Next, VKEY_PAGEDOWN}, {XK_KP_Insert, VKEY_INSERT},
    {XK_KP_Delete, VKEY_DELETE}, {XK_KP_Begin, VKEY_CLEAR},   {XK_F1, VKEY_F1},
    {XK_F2, VKEY_F2},            {XK_F3, VKEY_F3},            {XK_F4, VKEY_F4},
    {XK_F5, VKEY_F5},            {XK_F6, VKEY_F6},            {XK_F7, VKEY_F7},
    {XK_F8, VKEY_F8},            {XK_F9, VKEY_F9},            {XK_F10, VKEY_F10},
    {XK_F11, VKEY_F11},          {XK_F12, VKEY_F12},          {XK_Num_Lock, VKEY_NUMLOCK},
    {XK_Scroll_Lock, VKEY_SCROLL}, {XK_Shift_L, VKEY_SHIFT},  {XK_Shift_R, VKEY_SHIFT},
    {XK_Control_L, VKEY_CONTROL}, {XK_Control_R, VKEY_CONTROL}, {XK_Alt_L, VKEY_ALT},
    {XK_Alt_R, VKEY_ALT},
};

// The keypad types what its keys show.
struct KeypadKey {
    unsigned long keysym;
    char32_t character;
};

// Searched only after virtualKeys has no match; XK_KP_Enter is listed there, so it arrives as
// VKEY_ENTER and never as a character.
constexpr KeypadKey keypadKeys[] = {
    {XK_KP_0, '0'}, {XK_KP_1, '1'}, {XK_KP_2, '2'}, {XK_KP_3, '3'},        {XK_KP_4, '4'},
    {XK_KP_5, '5'}, {XK_KP_6, '6'}, {XK_KP_7, '7'}, {XK_KP_8, '8'},        {XK_KP_9, '9'},
    {XK_KP_Add, '+'}, {XK_KP_Subtract, '-'}, {XK_KP_Multiply, '*'}, {XK_KP_Divide, '/'},
    {XK_KP_Decimal, '.'}, {XK_KP_Separator, ','}, {XK_KP_Equal, '='}, {XK_KP_Space, ' '},
};

} // namespace

// Mod1 is read as Alt and Mod4 as kApple; other modifier masks, Lock among them, add nothing.
std::int32_t modifiersFromState(unsigned int state)
{
    std::int32_t modifiers = 0;
    if (state & ShiftMask)
        modifiers |= kShift;
    if (state & ControlMask)
        modifiers |= kControl;
    if (state & Mod1Mask)
        modifiers |= kAlt;
    if (state & Mod4Mask)
        modifiers |= kApple;
    return modifiers;
}

// The masks of buttons 4 and 5, the wheel buttons, are not reported.
std::int32_t buttonsFromState(unsigned int state)
{
    std::int32_t buttons = 0;
    if (state & Button1Mask)
        buttons |= kLButton;
    if (state & Button2Mask)
        buttons |= kMButton;
    if (state & Button3Mask)
        buttons |= kRButton;
    return buttons;
}

CButtonState heldState(unsigned int state)
{
    return CButtonState(buttonsFromState(state) | modifiersFromState(state));
}

std::int32_t buttonFromNumber(unsigned int button)
{
    switch (button) {
    case Button1: return kLButton;
    case Button2: return kMButton;
    case Button3: return kRButton;
    default: return 0;
    }
}

// Button 6 steps left (-1 on X) and button 7 steps right (+1). For example, button 5 gives
// {kMouseWheelAxisY, -1}, one step down. Buttons 1 to 3 give nullopt, so the caller treats them as
// clicks.
std::optional<WheelStep> wheelFromButton(unsigned int button)
{
    switch (button) {
    case 4: return WheelStep{kMouseWheelAxisY, 1.f};
    case 5: return WheelStep{kMouseWheelAxisY, -1.f};
    case 6: return WheelStep{kMouseWheelAxisX, -1.f};
    case 7: return WheelStep{kMouseWheelAxisX, 1.f};
    default: return std::nullopt;
    }
}

char32_t codePointFromKeysym(unsigned long keysym)
{
    // Latin-1 keysyms are their code points; keysyms of the Unicode block
    // carry theirs below 0x01000000.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return static_cast<char32_t>(keysym);
    // For example, keysym 0x010020ac gives U+20AC. Keysyms outside these ranges that are not
    // XK_EuroSign give 0, which keyCodeFromKeysym turns into nullopt.
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
        return static_cast<char32_t>(keysym - 0x01000000);
    if (keysym == XK_EuroSign)
        return U'\u20ac';
    return 0;
}

// Only Shift, Alt (Mod1) and Control become VstKeyCode modifiers; Mod4 is dropped here although
// modifiersFromState reports it. The modifier is set before the lookups, so every returned key
// carries it, virtual keys included.
std::optional<VstKeyCode> keyCodeFromKeysym(unsigned long keysym, unsigned int state)
{
    VstKeyCode key;
    if (state & ShiftMask)
        key.modifier |= MODIFIER_SHIFT;
    if (state & Mod1Mask)
        key.modifier |= MODIFIER_ALTERNATE;
    if (state & ControlMask)
        key.modifier |= MODIFIER_CONTROL;

    for (const VirtualKey& v : virtualKeys)
        if (v.keysym == keysym) {
            key.virt = v.virt;
            return key;
        }
    for (const KeypadKey& k : keypadKeys)
        if (k.keysym == keysym) {
            key.character = static_cast<std::int32_t>(k.character);
            return key;
        }
    char32_t c = codePointFromKeysym(keysym);
    if (c == 0)
        return std::nullopt;
    // For example, Control+Shift+A arrives as keysym 'A'. With ControlMask set it becomes 'a'
    // while MODIFIER_SHIFT stays set. Without Control or Alt, Shift+A keeps 'A'.
    if ((state & (ControlMask | Mod1Mask)) && c >= U'A' && c <= U'Z')
        c = c - U'A' + U'a';
    key.character = static_cast<std::int32_t>(c);
    return key;
}

} // namespace VSTGUI::X11
