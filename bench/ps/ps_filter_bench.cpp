// A 3840 × 2160 document through Huedial.8bf's start selector in the
// simulated Photoshop (channels read, every pixel rendered and blended,
// channels written), 8 and 16 bits, beside the same frame through
// Huedial.aex on one render thread; and a whole first run of the filter.
// Reports nanoseconds per pixel.
#include "framework/ids.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_world.h"
#include "hosts/pshost/ps_host.h"
#include "hosts/render/colour_chart.h"
#include "ps_plugins/ps_descriptor_keys.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::int32_t frame_width = 3840;
constexpr std::int32_t frame_height = 2160;
const std::pair<const char*, double> graded[] = {
    {"Angle", 100}, {"Strength", 80}, {"Hue", 150}, {"Chroma", 120}, {"Luminance", 90}};

const aehost::rgba_image& chart()
{
    static const aehost::rgba_image c = aehost::make_colour_chart(frame_width, frame_height);
    return c;
}

std::uint16_t to_16bit(std::uint8_t c) { return std::uint16_t(c * 128 + c / 2); }

void set_counters(benchmark::State& state)
{
    state.counters["ns_per_pixel"] = benchmark::Counter(double(frame_width) * frame_height * 1e-9,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

pshost::ps_document chart_document(std::int32_t depth)
{
    pshost::ps_document document(frame_width, frame_height, depth);
    for (std::int32_t y = 0; y < frame_height; ++y)
        for (std::int32_t x = 0; x < frame_width; ++x) {
            const std::uint8_t* c = chart().rgba8.data() + (std::size_t(y) * frame_width + std::size_t(x)) * 4;
            for (int k = 0; k < 3; ++k)
                document.channels()[std::size_t(k)].set_sample(x, y, depth == 16 ? to_16bit(c[k]) : c[k]);
        }
    return document;
}

pshost::action graded_action()
{
    pshost::action step;
    for (const auto& [name, value] : graded)
        step.values.push_back(pshost::float_item(vx1::parameter_key(vx1::id_from_name(name)), value));
    return step;
}

// Repeated passes in one Photoshop: the filter's buffers are warm.
void photoshop_filter_pass(benchmark::State& state)
{
    pshost::ps_document document = chart_document(std::int32_t(state.range(0)));
    pshost::ps_host host(HUEDIAL_8BF_PATH);
    if (!host.loaded()) {
        state.SkipWithError(host.load_error().c_str());
        return;
    }
    host.set_document(&document);
    if (host.play(graded_action()) != noErr || host.call(filterSelectorPrepare) != noErr) {
        state.SkipWithError("the graded run failed");
        return;
    }
    for (auto _ : state)
        if (host.call(filterSelectorStart) != noErr)
            state.SkipWithError("start failed");
    set_counters(state);
}

// A whole first run as a user starts it: the module loaded, the component
// made, prepare, start and finish, every buffer taken fresh from the system.
void photoshop_first_run(benchmark::State& state)
{
    pshost::ps_document document = chart_document(std::int32_t(state.range(0)));
    const pshost::action step = graded_action();
    for (auto _ : state) {
        pshost::ps_host host(HUEDIAL_8BF_PATH);
        host.set_document(&document);
        if (!host.loaded() || host.play(step) != noErr)
            state.SkipWithError("the run failed");
    }
    set_counters(state);
}

void after_effects_render_one_thread(benchmark::State& state)
{
    const bool deep = state.range(0) == 16;
    aehost::ae_host host(HUEDIAL_AEX_PATH, PF_APPL_ID_AFTER_EFFECTS);
    if (!host.loaded() || host.global_setup() || host.params_setup()) {
        state.SkipWithError("cannot set up Huedial.aex");
        return;
    }
    auto inst = host.new_instance();
    if (host.sequence_setup(*inst)) {
        state.SkipWithError("sequence setup failed");
        return;
    }
    for (const auto& [name, value] : graded)
        aehost::ae_host::set_value(*inst, inst->find_param(name), value);
    host.set_render_threads(1);
    aehost::owned_world in(frame_width, frame_height, deep), out(frame_width, frame_height, deep);
    for (std::int32_t y = 0; y < frame_height; ++y)
        for (std::int32_t x = 0; x < frame_width; ++x) {
            const std::uint8_t* c = chart().rgba8.data() + (std::size_t(y) * frame_width + std::size_t(x)) * 4;
            if (deep)
                *in.pixel16(x, y) = {32768, to_16bit(c[0]), to_16bit(c[1]), to_16bit(c[2])};
            else
                *in.pixel8(x, y) = {255, c[0], c[1], c[2]};
        }
    if (host.frame_setup(*inst, in.world, out.world)) {
        state.SkipWithError("frame setup failed");
        return;
    }
    for (auto _ : state) {
        if (host.render(*inst, in.world, out.world))
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out.pixels.data());
    }
    host.frame_setdown(*inst, in.world, out.world);
    host.sequence_setdown(*inst);
    host.global_setdown();
    set_counters(state);
}

} // namespace

BENCHMARK(photoshop_filter_pass)->ArgName("depth")->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(photoshop_first_run)
    ->ArgName("depth")
    ->Arg(8)
    ->Arg(16)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(after_effects_render_one_thread)
    ->ArgName("depth")
    ->Arg(8)
    ->Arg(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
