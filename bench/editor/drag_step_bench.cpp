// One drag step on the colour-wheel pad as the user feels it, and its parts:
// the pad writes Angle and Strength, the colour table is rebuilt, a 1400 x 933
// preview is rendered through the effect, and the preview's bitmap is made
// and drawn. Goal: the whole step under 16 ms (60 frames a second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "editor/huedial_ui.h"
#include "editor/preview_image.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "hosts/editor/editor_session.h"
#include "hosts/render/png_file.h"
#include "platform/vstgui/testing/frame_probe.h"

namespace {

using namespace VSTGUI;

// A picture with every hue and a range of lightness, written once.
std::string picture_path()
{
    static const std::string path = [] {
        aehost::rgba_image picture;
        picture.width = 1400;
        picture.height = 933;
        picture.rgba8.resize(std::size_t(1400) * 933 * 4);
        for (std::uint32_t y = 0; y < 933; ++y)
            for (std::uint32_t x = 0; x < 1400; ++x) {
                std::uint8_t* p = &picture.rgba8[(std::size_t(y) * 1400 + x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 255 / 1399);
                p[1] = static_cast<std::uint8_t>(y * 255 / 932);
                p[2] = static_cast<std::uint8_t>(255 - x * 255 / 1399);
                p[3] = 255;
            }
        const std::string file =
            (std::filesystem::temp_directory_path() / ("huedial-bench-" + std::to_string(::getpid()) + ".png")).string();
        std::string error;
        aehost::write_png(file, picture, error);
        return file;
    }();
    return path;
}

// The editor open headless on the picture, with a drag on the pad under way.
struct open_editor {
    open_editor()
    {
        unsetenv("DISPLAY");
        setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9/none", 1);
        // The theme store keeps to a folder of the benchmark's own.
        std::filesystem::create_directories(app_data);
        setenv("APPDATA", app_data.c_str(), 1);
        session_holder = std::make_unique<vx1::editor_session>();
        std::string error;
        ok = session().load_picture(picture_path(), error) && session().open(error);
        if (!ok)
            return;
        for (int i = 0; i < 3; ++i)
            session().step();
        frame = session().view()->get_frame();
        vx1::CVXColorWheelXYPad* pad = session().view()->get_wheel_pad();
        centre = CPoint(pad->getWidth() / 2, pad->getHeight() / 2);
        centre.offset(pad->getViewSize().left, pad->getViewSize().top);
        pad->getParentView()->localToFrame(centre);
        Testing::mouseDown(frame, centre, kLButton);
    }
    ~open_editor()
    {
        if (ok)
            Testing::mouseUp(frame, centre, kLButton);
        if (session_holder)
            session().close();
        std::error_code ignored;
        std::filesystem::remove(picture_path(), ignored);
        std::filesystem::remove_all(app_data, ignored);
    }
    // The n-th point of a circle around the centre: every step a new angle.
    CPoint point(std::int64_t n) const
    {
        const double a = (n % 360) * M_PI / 180;
        return CPoint(centre.x + 100 * std::cos(a), centre.y + 100 * std::sin(a));
    }

    const std::filesystem::path app_data =
        std::filesystem::temp_directory_path() / ("huedial-bench-appdata-" + std::to_string(::getpid()));
    std::unique_ptr<vx1::editor_session> session_holder;
    vx1::editor_session& session() { return *session_holder; }
    CFrame* frame = nullptr;
    CPoint centre;
    bool ok = false;
};

open_editor& editor()
{
    static open_editor instance;
    return instance;
}

void BM_PadMoveWritesParameters(benchmark::State& state)
{
    open_editor& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor did not open");
    std::int64_t n = 0;
    for (auto _ : state)
        Testing::mouseMove(e.frame, e.point(++n), kLButton);
}
BENCHMARK(BM_PadMoveWritesParameters)->Unit(benchmark::kMicrosecond);

void BM_TableRebuild(benchmark::State& state)
{
    open_editor& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor did not open");
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Testing::mouseMove(e.frame, e.point(++n), kLButton);
        state.ResumeTiming();
        e.session().component()->get_host()->handle_event(
            vx1::host_event_v1(vx1::host_event_type::render_begin, vx1::invalid_id));
    }
}
BENCHMARK(BM_TableRebuild)->Unit(benchmark::kMillisecond);

// Table rebuild and 1400 x 933 pixels through the effect, handed to the editor.
void BM_PreviewRender(benchmark::State& state)
{
    open_editor& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor did not open");
    for (auto _ : state)
        e.session().render_preview();
}
BENCHMARK(BM_PreviewRender)->Unit(benchmark::kMillisecond);

// The editor's idle after a new preview: the bitmap is made and drawn.
void BM_PreviewBitmapMadeAndDrawn(benchmark::State& state)
{
    open_editor& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor did not open");
    for (auto _ : state) {
        state.PauseTiming();
        e.session().view()->set_preview_image(e.session().source());
        state.ResumeTiming();
        e.session().view()->idle();
    }
}
BENCHMARK(BM_PreviewBitmapMadeAndDrawn)->Unit(benchmark::kMillisecond);

// Of that: the conversion of the float picture to the bitmap's bytes.
void BM_PreviewBitmapConversion(benchmark::State& state)
{
    open_editor& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor did not open");
    for (auto _ : state)
        benchmark::DoNotOptimize(vx1::make_preview_bitmap(*e.session().source()));
}
BENCHMARK(BM_PreviewBitmapConversion)->Unit(benchmark::kMillisecond);

// The whole step as the user feels it.
void BM_DragStep(benchmark::State& state)
{
    open_editor& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor did not open");
    std::int64_t n = 0;
    for (auto _ : state) {
        Testing::mouseMove(e.frame, e.point(++n), kLButton);
        e.session().step();
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

} // namespace
