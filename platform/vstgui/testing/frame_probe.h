#pragma once
// Headless access to a frame for tests and tools: draw it into an image,
// write the image as PNG, and inject events exactly as a platform frame
// delivers them (platform pixel coordinates).
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/cframe.h"

#include <string>
#include <vector>

namespace VSTGUI::Testing {

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // premultiplied 0xAARRGGBB, row after row

    CColor pixel(int x, int y) const; // straight alpha
};

// Every pending draw done, then the frame drawn whole into a fresh image of
// its pixel size (any platform frame).
FrameImage renderFrame(CFrame* frame);
// The offscreen frame's own image as it stands after its pending draws.
FrameImage offscreenImage(CFrame* frame);
// Written whole through a temporary file in the same folder; false on failure.
bool writePNG(const FrameImage& image, const std::string& path);
// The same, with the reason of a failure in error.
bool writePNG(const FrameImage& image, const std::string& path, std::string& error);

CMouseEventResult mouseDown(CFrame* frame, CPoint where, CButtonState buttons = kLButton);
CMouseEventResult mouseMove(CFrame* frame, CPoint where, CButtonState buttons = 0);
CMouseEventResult mouseUp(CFrame* frame, CPoint where, CButtonState buttons = kLButton);
CMouseEventResult mouseExit(CFrame* frame, CPoint where);
// Down and up at one point.
void click(CFrame* frame, CPoint where, CButtonState buttons = kLButton);
// Down at from, moves in steps to to, up at to.
void drag(CFrame* frame, CPoint from, CPoint to, CButtonState buttons = kLButton, int steps = 4);
bool wheel(CFrame* frame, CPoint where, float distance, CMouseWheelAxis axis = kMouseWheelAxisY,
           CButtonState buttons = 0);
bool keyDown(CFrame* frame, VstKeyCode key);
bool keyUp(CFrame* frame, VstKeyCode key);
VstKeyCode character(std::int32_t c, unsigned char modifiers = 0);
VstKeyCode virtualKey(unsigned char virt, unsigned char modifiers = 0);
// Each code point of the UTF-8 text as a key down and up.
void typeText(CFrame* frame, const std::string& utf8);

} // namespace VSTGUI::Testing
