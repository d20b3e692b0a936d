#pragma once
#include "platform/vstgui/vstkeycode.h"

#include <cstdint>

namespace VSTGUI {

class CFrame;

// Sees every key event of a frame before its views do; 1 handled (the event
// stops there), -1 not handled.
class IKeyboardHook {
public:
    virtual ~IKeyboardHook() noexcept = default;
    virtual std::int32_t onKeyDown(const VstKeyCode& code, CFrame* frame) = 0;
    virtual std::int32_t onKeyUp(const VstKeyCode& code, CFrame* frame) = 0;
};

} // namespace VSTGUI
