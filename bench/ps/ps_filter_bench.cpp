// A 3840 × 2160 document through Huedial.8bf's start selector in the
// simulated Photoshop (channels read, every pixel rendered and blended,
// channels written), 8 and 16 bits, beside the same frame through
// Huedial.aex on one render thread; and a whole first run of the filter.
// Reports nanoseconds per pixel; and the memory a run leaves held.
#include "framework/ids.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_world.h"
#include "hosts/pshost/ps_host.h"
#include "bench/aex/bench_frame.h"
#include "ps_plugins/ps_descriptor_keys.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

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

// Resident bytes of this process.
double resident_bytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// What a run of a 3000 × 2000 document (6 Mpx) leaves resident until the
// next: the module loaded and its component made by a small run first, the
// document made before the count. Megabytes, as the name says.
void photoshop_resident_after_run(benchmark::State& state)
{
    constexpr std::int32_t w = 3000, h = 2000;
    pshost::ps_document small(16, 16, std::int32_t(state.range(0)));
    pshost::ps_document document(w, h, std::int32_t(state.range(0)));
    for (pshost::ps_channel& c : document.channels())
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            c.bytes[i] = std::uint8_t(i * 7);
    pshost::ps_host host(HUEDIAL_8BF_PATH);
    host.set_document(&small);
    if (!host.loaded() || host.play(graded_action()) != noErr) {
        state.SkipWithError("the small run failed");
        return;
    }
    double held = 0;
    for (auto _ : state) {
        host.set_document(&document);
        const double before = resident_bytes();
        if (host.play(graded_action()) != noErr)
            state.SkipWithError("the run failed");
        held = resident_bytes() - before;
    }
    state.counters["resident_mb_held"] = held / (1024.0 * 1024.0);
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
BENCHMARK(photoshop_resident_after_run)->ArgName("depth")->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(after_effects_render_one_thread)
    ->ArgName("depth")
    ->Arg(8)
    ->Arg(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
