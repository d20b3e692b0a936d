// The effect's per-pixel path (one lookup through the component interface)
// over a full HD frame, and the table rebuild of one render-begin.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/host.h"
#include "theme/effect/create_component.h"
#include "theme/effect/huedial.h"
#include "theme/effect/vault.h"

namespace {

using namespace vx1;

// The uid under which make_effect registers the synthetic theme and then selects it.
constexpr std::uint32_t bench_theme_uid = 0xbe7c0001;
constexpr int frame_width = 1920;
constexpr int frame_height = 1080;

// Keeps the component and the host attached to it alive together for the whole benchmark.
struct bench_effect {
    std::shared_ptr<icomponent_v1> component;
    std::shared_ptr<chost_v1> host;
};

// Each call registers or replaces the Bench theme in the vault, makes a fresh component with its
// own host, selects that theme and sets Strength 80 and Angle 70.
bench_effect make_effect()
{
    // Keep the app-data scan away from the user's folder.
    static const std::filesystem::path app_data = [] {
        // The static initialiser runs once per process, so APPDATA is set before the first
        // component is made.
        auto path = std::filesystem::temp_directory_path() / "huedial-bench-appdata";
        std::filesystem::create_directories(path);
        setenv("APPDATA", path.c_str(), 1);
        return path;
    }();

    auto theme = std::make_shared<tintset_v1>("Bench", 1, bench_theme_uid);
    // Seven anchor tables at spread angles; each cell gains angle / 1000 in red (312 adds 0.312)
    // and loses 0.1 in blue, both clamped to 0..1.
    for (float angle : {0.0f, 55.0f, 110.0f, 165.0f, 200.0f, 260.0f, 312.0f}) {
        auto table = std::make_shared<tintset_v1::lut_type>();
        for (auto& cell : table->cells)
            cell = {1.0f, clamp(cell.r + angle / 1000.0f, 0.0f, 1.0f), cell.g, clamp(cell.b - 0.1f, 0.0f, 1.0f)};
        theme->add_anchor_lut(table, angle);
    }
    get_vault()->get_theme_collection()->add_or_replace_theme(theme);

    bench_effect effect;
    effect.component.reset(create_ccomponent());
    effect.host = std::make_shared<chost_v1>(effect.component);
    effect.component->attach_host(effect.host);
    // select_theme is reached through the concrete huedial type, not the component interface.
    auto* grading = dynamic_cast<huedial*>(effect.component.get());
    grading->select_theme(bench_theme_uid);
    auto strength = std::dynamic_pointer_cast<cparameter_continuous_v1>(
        effect.component->get_parameter_by_name("Strength"));
    strength->set_float(80.0f, true);
    auto angle = std::dynamic_pointer_cast<cparameter_continuous_v1>(effect.component->get_parameter_by_name("Angle"));
    angle->set_float(70.0f, true);
    return effect;
}

void render_begin(benchmark::State& state)
{
    bench_effect effect = make_effect();
    for (auto _ : state)
        effect.host->handle_event(host_event_v1(host_event_type::render_begin, invalid_id));
}
BENCHMARK(render_begin)->Unit(benchmark::kMillisecond);

void process_pixel_hd_frame(benchmark::State& state)
{
    bench_effect effect = make_effect();
    // One render-begin before the loop builds the table, so the timed loop measures only the
    // per-pixel lookups.
    effect.host->handle_event(host_event_v1(host_event_type::render_begin, invalid_id));
    std::vector<tColorARGB> frame(static_cast<std::size_t>(frame_width) * frame_height);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // Values repeat every 4096 pixels: red ramps 0..1, green 1..0, blue 0..0.5.
        const float v = static_cast<float>(i % 4096) / 4095.0f;
        frame[i] = {1.0f, v, 1.0f - v, v * 0.5f};
    }
    icomponent_v1& component = *effect.component;
    for (auto _ : state) {
        for (int row = 0; row < frame_height; ++row) {
            tColorARGB* pixels = frame.data() + static_cast<std::size_t>(row) * frame_width;
            for (int column = 0; column < frame_width; ++column)
                component.process_pixel(column, row, pixels[column], pixels[column]);
        }
        benchmark::ClobberMemory();
    }
    // Items are pixels: 1920 × 1080 = 2,073,600 per iteration.
    state.SetItemsProcessed(state.iterations() * frame_width * frame_height);
}
BENCHMARK(process_pixel_hd_frame)->Unit(benchmark::kMillisecond);

} // namespace
