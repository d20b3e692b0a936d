// A 3840 × 2160 document through Huedial.8bf's start selector in the
// simulated Photoshop (channels read, every pixel rendered and blended,
// channels written), 8 and 16 bits, beside the same frame through
// Huedial.aex on one render thread; and a whole first run of the filter.
// Reports nanoseconds per pixel.
#include "framework/ids.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_world.h"
#include "hosts/pshost/ps_host.h"
#include "bench/aex/bench_frame.h"
#include "ps_plugins/ps_descriptor_keys.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using bench_aex::frame_height;
using bench_aex::frame_width;
using bench_aex::graded;

// The same frame as the render benchmark's: the built-in chart, 8-bit levels
// as they are, 16-bit ones as c × 128.5 in Photoshop's 0..32768 range too.
pshost::ps_document chart_document(std::int32_t depth)
{
    aehost::owned_world frame = bench_aex::make_frame(depth == 16);
    pshost::ps_document document(frame_width, frame_height, depth);
    for (std::int32_t y = 0; y < frame_height; ++y)
        for (std::int32_t x = 0; x < frame_width; ++x) {
            const std::uint32_t rgb[3] = {
                std::uint32_t(depth == 16 ? frame.pixel16(x, y)->red : frame.pixel8(x, y)->red),
                std::uint32_t(depth == 16 ? frame.pixel16(x, y)->green : frame.pixel8(x, y)->green),
                std::uint32_t(depth == 16 ? frame.pixel16(x, y)->blue : frame.pixel8(x, y)->blue)};
            for (int k = 0; k < 3; ++k)
                document.channels()[std::size_t(k)].set_sample(x, y, rgb[k]);
        }
    return document;
}

// Wall-clock nanoseconds per pixel, printed as a plain number: the name
// carries the unit.
void set_counters(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ns_per_pixel"] = elapsed.count() / (double(frame_width) * frame_height * frames);
}

pshost::action graded_action()
{
    pshost::action step;
    for (const auto& g : graded)
        step.values.push_back(pshost::float_item(vx1::parameter_key(vx1::id_from_name(g.name)), g.value));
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
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (host.call(filterSelectorStart) != noErr)
            state.SkipWithError("start failed");
    set_counters(state, start);
}

// A whole first run as a user starts it: the module loaded, the component
// made, prepare, start and finish, every buffer taken fresh from the system.
void photoshop_first_run(benchmark::State& state)
{
    pshost::ps_document document = chart_document(std::int32_t(state.range(0)));
    const pshost::action step = graded_action();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pshost::ps_host host(HUEDIAL_8BF_PATH);
        host.set_document(&document);
        if (!host.loaded() || host.play(step) != noErr)
            state.SkipWithError("the run failed");
    }
    set_counters(state, start);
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
    for (const auto& g : graded)
        aehost::ae_host::set_value(*inst, inst->find_param(g.name), g.value);
    host.set_render_threads(1);
    aehost::owned_world in = bench_aex::make_frame(deep), out(frame_width, frame_height, deep);
    if (host.frame_setup(*inst, in.world, out.world)) {
        state.SkipWithError("frame setup failed");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (host.render(*inst, in.world, out.world))
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out.pixels.data());
    }
    set_counters(state, start);
    host.frame_setdown(*inst, in.world, out.world);
    host.sequence_setdown(*inst);
    host.global_setdown();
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
