/*
 * Keeps the mouse buttons and modifier keys of one event as bit flags in a single integer, with
 * masks to split buttons from modifiers. It also defines what a view returns from a mouse handler,
 * the wheel axes and the cursor shapes.
 */
#pragma once
// Mouse buttons and modifier keys of an event, and what a view answers to it.
#include <cstdint>

namespace VSTGUI {

// Bit 0 is unused; the flags run from bit 1 to bit 11.
enum CButton : std::int32_t {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
    kButton4 = 1 << 8,
    kButton5 = 1 << 9,
    kDoubleClick = 1 << 10,
    kMouseWheelInverted = 1 << 11,
};

class CButtonState {
public:
    // Implicit, so a plain int32 of CButton flags can be passed wherever a CButtonState is wanted.
    constexpr CButtonState(std::int32_t state = 0) : state_(state) {}

    // kDoubleClick and kMouseWheelInverted belong to neither mask; for kLButton|kShift (2|16 = 18)
    // this gives 2 and getModifierState gives 16.
    constexpr std::int32_t getButtonState() const
    {
        return state_ & (kLButton | kMButton | kRButton | kButton4 | kButton5);
    }
    constexpr std::int32_t getModifierState() const
    {
        return state_ & (kShift | kControl | kAlt | kApple);
    }
    constexpr bool isLeftButton() const { return (state_ & kLButton) != 0; }
    constexpr bool isRightButton() const { return (state_ & kRButton) != 0; }
    constexpr bool isDoubleClick() const { return (state_ & kDoubleClick) != 0; }
    // True only when no bit is set, double-click and wheel flags included.
    constexpr bool empty() const { return state_ == 0; }

    constexpr std::int32_t operator()() const { return state_; }
    constexpr operator std::int32_t() const { return state_; }
    // Returns a plain integer rather than a CButtonState, so the result is tested as a number.
    constexpr std::int32_t operator&(std::int32_t m) const { return state_ & m; }
    constexpr std::int32_t operator|(std::int32_t m) const { return state_ | m; }
    CButtonState& operator|=(std::int32_t m)
    {
        state_ |= m;
        return *this;
    }
    CButtonState& operator&=(std::int32_t m)
    {
        state_ &= m;
        return *this;
    }
    // Compares every bit, so a modifier or the double-click flag makes two states differ.
    constexpr bool operator==(const CButtonState& o) const { return state_ == o.state_; }
    constexpr bool operator!=(const CButtonState& o) const { return state_ != o.state_; }

private:
    std::int32_t state_;
};

// kMouseEventNotImplemented is 0, so a zero result means the view did not handle the event.
enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

enum CMouseWheelAxis { kMouseWheelAxisX = 0, kMouseWheelAxisY };

enum CCursorType {
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,
    kCursorNWSESize,
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand,
    kCursorIBeam,
};

} // namespace VSTGUI
