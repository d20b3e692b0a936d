// A 1024 x 528 frame full of controls, offscreen: a full redraw (goal under
// 8 ms) and an idle with nothing to do (goal under 50 us).
#include "platform/vstgui/testing/frame_probe.h"
#include "platform/vstgui/tools/demo_content.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VSTGUI;

struct DemoFrame {
    explicit DemoFrame(double zoom)
        : surface{nullptr, 0, static_cast<int>(Demo::kWidth * zoom), static_cast<int>(Demo::kHeight * zoom)}
    {
        frame = new CFrame(CRect(0, 0, Demo::kWidth, Demo::kHeight), nullptr);
        frame->open(&surface);
        frame->setZoom(zoom);
        Demo::buildContent(frame, nullptr);
        frame->idle();
    }
    ~DemoFrame() { frame->close(); }
    LinuxNativeSurface surface;
    CFrame* frame;
};

void BM_FullRedraw(benchmark::State& state)
{
    DemoFrame demo(state.range(0) / 100.);
    for (auto _ : state) {
        demo.frame->invalid();
        demo.frame->idle();
    }
    state.SetLabel("zoom " + std::to_string(state.range(0)) + "%");
}
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_IdleNothingDirty(benchmark::State& state)
{
    DemoFrame demo(1.);
    for (auto _ : state)
        demo.frame->idle();
}
BENCHMARK(BM_IdleNothingDirty)->Unit(benchmark::kMicrosecond);

void BM_SliderDragStep(benchmark::State& state)
{
    DemoFrame demo(1.);
    // The Hue slider's row in the demo panel; each step moves it and redraws.
    const CPoint start(520 + 260, 10 + 136 + 12);
    Testing::mouseDown(demo.frame, start);
    double x = start.x;
    for (auto _ : state) {
        x = x > start.x + 150 ? start.x : x + 3;
        Testing::mouseMove(demo.frame, CPoint(x, start.y), kLButton);
        demo.frame->idle();
    }
    Testing::mouseUp(demo.frame, CPoint(x, start.y));
}
BENCHMARK(BM_SliderDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
