/*
 * Shared fixture and helpers for the vstgui tests. FrameTest opens a CFrame on an offscreen
 * LinuxNativeSurface sized for the zoom, renders it through Testing::renderFrame, and in TearDown
 * closes it and clears any test clock. Recorder is a control listener that logs begin, end and
 * value events in call order. sameColor and solidBitmap compare and build pixels.
 */
#pragma once
// An offscreen frame for one test, and a listener that records what controls report.
#include "platform/vstgui/offscreen/offscreen_platform_frame.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "platform/vstgui/vstgui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vstgui_test {

using namespace VSTGUI;

struct Recorder : IControlListener {
    std::vector<std::string> events; // "begin", "end", "value <v>"
    std::vector<float> values;
    void valueChanged(CControl* c) override
    {
        values.push_back(c->getValue());
        events.push_back("value");
    }
    void controlBeginEdit(CControl*) override { events.push_back("begin"); }
    void controlEndEdit(CControl*) override { events.push_back("end"); }
    void clear()
    {
        events.clear();
        values.clear();
    }
};

class FrameTest : public ::testing::Test {
protected:
    void open(int w, int h, double zoom = 1.)
    {
        // The surface is sized in pixels, logical size times zoom: 40 x 30 at zoom 2 gives 80 x
        // 60. Its null first field is what makes the frame open offscreen.
        surface_ = LinuxNativeSurface{nullptr, 0, static_cast<int>(w * zoom), static_cast<int>(h * zoom)};
        frame = new CFrame(CRect(0, 0, w, h), nullptr);
        ASSERT_TRUE(frame->open(&surface_));
        frame->setZoom(zoom);
        frame->setBackgroundColor(kBackground);
    }
    void TearDown() override
    {
        // A test that closes its own frame sets it to null, so it is not closed twice.
        if (frame)
            frame->close();
        // Clears any clock a test set, so later tests run on the real one.
        CVSTGUITimer::setClockForTesting(nullptr);
    }
    Testing::FrameImage render() { return Testing::renderFrame(frame); }

    static constexpr CColor kBackground{47, 47, 47, 255};
    CFrame* frame = nullptr;
    LinuxNativeSurface surface_;
};

inline ::testing::AssertionResult sameColor(const CColor& a, const CColor& b, int tolerance = 0)
{
    // d is the absolute difference; each channel, alpha included, must lie within the tolerance.
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    if (d(a.red, b.red) <= tolerance && d(a.green, b.green) <= tolerance && d(a.blue, b.blue) <= tolerance &&
        d(a.alpha, b.alpha) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.red) << "," << int(a.green) << "," << int(a.blue) << ","
                                         << int(a.alpha) << ") vs (" << int(b.red) << "," << int(b.green) << ","
                                         << int(b.blue) << "," << int(b.alpha) << ")";
}

// A bitmap of one colour, size in logical units at the scale factor.
inline SharedPointer<CBitmap> solidBitmap(CPoint size, CColor color, double scale = 1.)
{
    auto ctx = COffscreenContext::create(size, scale);
    ctx->beginDraw();
    ctx->setFillColor(color);
    ctx->drawRect(CRect(0, 0, size.x, size.y), kDrawFilled);
    ctx->endDraw();
    return ctx->getBitmap();
}

} // namespace vstgui_test
