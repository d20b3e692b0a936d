// Choosing a preset in the open editor as the user feels it: from the choice
// in the preset menu to the preview drawn with the preset's look, and its
// parts. The presets are the effect's own, some 13 MB each with the theme's
// state written as decimal numbers. Goal: the whole choice within 200 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor/huedial_ui.h"
#include "editor/preset_manager.h"
#include "editor/vx_plugin_toolbar.h"
#include "framework/files/file_path.h"
#include "framework/parameter.h"
#include "hosts/editor/editor_session.h"
#include "hosts/render/png_file.h"

namespace {

namespace fs = std::filesystem;

// The editor open headless on a 1400 x 933 picture, with two presets saved
// that differ in Angle, so that every choice changes the preview.
struct editor_with_presets {
    editor_with_presets()
    {
        unsetenv("DISPLAY");
        setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9/none", 1);
        fs::create_directories(root);
        setenv("APPDATA", root.c_str(), 1);
        aehost::rgba_image picture;
        picture.width = 1400;
        picture.height = 933;
        picture.rgba8.resize(std::size_t(1400) * 933 * 4);
        for (std::size_t i = 0; i < picture.rgba8.size(); i += 4) {
            const std::size_t pixel = i / 4;
            picture.rgba8[i] = static_cast<std::uint8_t>(pixel % 1400 * 255 / 1399);
            picture.rgba8[i + 1] = static_cast<std::uint8_t>(pixel / 1400 * 255 / 932);
            picture.rgba8[i + 2] = 128;
            picture.rgba8[i + 3] = 255;
        }
        std::string error;
        const std::string picture_file = (root / "picture.png").string();
        if (!aehost::write_png(picture_file, picture, error))
            return;
        session = std::make_unique<vx1::editor_session>();
        if (!session->load_picture(picture_file, error) || !session->open(error))
            return;
        session->step();
        toolbar = session->view()->get_toolbar();
        for (const auto& [name, angle] : {std::pair{"warm", 40.f}, std::pair{"cold", 220.f}}) {
            auto parameter = session->component()->get_parameter_by_name("Angle");
            auto record = parameter->get_value();
            record.value.as_float = angle;
            parameter->set_value(record, false);
            if (toolbar->save_preset_file(name, true) != vx1::preset_saved)
                return;
        }
        toolbar->build_preset_menu();
        preset_size = fs::file_size(vx1::path_from_utf8(toolbar->get_preset_path("warm")));
        ok = true;
    }
    ~editor_with_presets()
    {
        if (session)
            session->close();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Entries 2 and 3 follow the title and the separator, in name order.
    void choose(std::int32_t entry)
    {
        toolbar->get_preset_menu()->setCurrent(entry, true);
        toolbar->valueChanged(toolbar->get_preset_menu());
    }

    const fs::path root = fs::temp_directory_path() / ("huedial-bench-presets-" + std::to_string(::getpid()));
    std::unique_ptr<vx1::editor_session> session;
    vx1::CVXPluginToolbar* toolbar = nullptr;
    std::uintmax_t preset_size = 0;
    bool ok = false;
};

editor_with_presets& editor()
{
    static editor_with_presets instance;
    return instance;
}

// The file read and parsed into the readers' document.
void BM_PresetRead(benchmark::State& state)
{
    editor_with_presets& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor or presets not ready");
    const std::string path = e.toolbar->get_preset_path("warm");
    for (auto _ : state) {
        vx1::preset_document document;
        benchmark::DoNotOptimize(vx1::read_preset_document(path, document));
    }
    state.counters["file_MB"] = double(e.preset_size) / 1e6;
}
BENCHMARK(BM_PresetRead)->Unit(benchmark::kMillisecond);

// The choice handled by the toolbar: read, checked, applied as one undo step.
void BM_PresetChoiceHandled(benchmark::State& state)
{
    editor_with_presets& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor or presets not ready");
    std::int32_t n = 0;
    for (auto _ : state)
        e.choose(2 + (++n & 1));
}
BENCHMARK(BM_PresetChoiceHandled)->Unit(benchmark::kMillisecond);

// The whole choice: handled, the preview rendered anew and the editor drawn.
void BM_PresetChoiceToDrawnResult(benchmark::State& state)
{
    editor_with_presets& e = editor();
    if (!e.ok)
        return state.SkipWithError("editor or presets not ready");
    std::int32_t n = 0;
    for (auto _ : state) {
        e.choose(2 + (++n & 1));
        e.session->step();
    }
}
BENCHMARK(BM_PresetChoiceToDrawnResult)->Unit(benchmark::kMillisecond);

} // namespace
