// X11 keys, buttons and modifiers in the toolkit's terms, for keysyms that the
// test server's keyboard map may not have.
#include "platform/vstgui/x11/x11_input.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace VSTGUI;

// One row of the table: a keysym with its event state, and the expected character, virtual key and
// modifiers. A 0 in character or virt means that none is expected.
struct key_case {
    unsigned long keysym;
    unsigned int state;
    std::int32_t character;
    unsigned char virt;
    unsigned char modifier;
};

TEST(X11Input, KeysymsAsCharactersOrVirtualKeys)
{
    // The expectations cover several cases. Keypad digits and operators come out as characters,
    // while keypad Enter, Home and the navigation keys come out as virtual keys. Mod5 adds no
    // modifier. With Control held, Shift+Q still yields lowercase 'q', but Shift alone on Z keeps
    // 'Z'.
    const key_case cases[] = {
        {XK_KP_Add, 0, '+', 0, 0},
        {XK_KP_Subtract, 0, '-', 0, 0},
        {XK_KP_7, 0, '7', 0, 0},
        {XK_KP_Decimal, 0, '.', 0, 0},
        {XK_KP_Enter, 0, 0, VKEY_ENTER, 0},
        {XK_KP_Home, 0, 0, VKEY_HOME, 0}, // keypad without Num Lock
        {XK_Prior, 0, 0, VKEY_PAGEUP, 0},
        {XK_Next, ShiftMask, 0, VKEY_PAGEDOWN, MODIFIER_SHIFT},
        {XK_ISO_Left_Tab, ShiftMask, 0, VKEY_TAB, MODIFIER_SHIFT},
        {XK_F12, 0, 0, VKEY_F12, 0},
        {XK_Shift_L, 0, 0, VKEY_SHIFT, 0},
        {XK_Control_R, ControlMask, 0, VKEY_CONTROL, MODIFIER_CONTROL},
        {XK_adiaeresis, 0, 0xe4, 0, 0},
        {XK_Adiaeresis, ShiftMask, 0xc4, 0, MODIFIER_SHIFT},
        {XK_EuroSign, Mod5Mask, 0x20ac, 0, 0},
        {0x1000430, 0, 0x430, 0, 0}, // Cyrillic a, from the Unicode keysym block
        {XK_Q, ControlMask | ShiftMask, 'q', 0, MODIFIER_SHIFT | MODIFIER_CONTROL},
        {XK_Z, Mod1Mask | ShiftMask, 'z', 0, MODIFIER_SHIFT | MODIFIER_ALTERNATE},
        {XK_Z, ShiftMask, 'Z', 0, MODIFIER_SHIFT},
    };
    for (const key_case& c : cases) {
        const auto key = X11::keyCodeFromKeysym(c.keysym, c.state);
        // Stops at the first keysym that yields no key, since the checks below read its fields.
        // The hex keysym names the failing row.
        ASSERT_TRUE(key) << std::hex << c.keysym;
        EXPECT_EQ(key->character, c.character) << std::hex << c.keysym;
        EXPECT_EQ(key->virt, c.virt) << std::hex << c.keysym;
        EXPECT_EQ(key->modifier, c.modifier) << std::hex << c.keysym;
    }
}

TEST(X11Input, KeysymsThatTypeNothingAreDropped)
{
    // 0x1000000 is code point 0 of the Unicode keysym block, and 0x1110000 lies one past U+10FFFF.
    for (const unsigned long keysym : {0ul, static_cast<unsigned long>(XK_dead_acute),
                                       static_cast<unsigned long>(XK_Caps_Lock), 0x1000000ul, 0x1110000ul})
        EXPECT_FALSE(X11::keyCodeFromKeysym(keysym, 0)) << std::hex << keysym;
}

TEST(X11Input, ModifiersAndButtonsOfAnEventState)
{
    // Lock and Mod2 are set in the state but left out of the expected flags.
    EXPECT_EQ(X11::modifiersFromState(ShiftMask | ControlMask | Mod1Mask | Mod4Mask | LockMask | Mod2Mask),
              kShift | kControl | kAlt | kApple)
        << "Caps Lock and Num Lock are no modifiers";
    // Button4 is set in the state but left out of the expected buttons.
    EXPECT_EQ(X11::buttonsFromState(Button1Mask | Button3Mask | Button4Mask), kLButton | kRButton);
    EXPECT_EQ(X11::buttonFromNumber(2), kMButton);
    EXPECT_EQ(X11::buttonFromNumber(8), 0) << "back and forward buttons press nothing";
    // Only buttons 1 and 8 are checked here, and neither is expected to be a wheel.
    EXPECT_FALSE(X11::wheelFromButton(1));
    EXPECT_FALSE(X11::wheelFromButton(8));
}

} // namespace
