// Frames rendering on several threads while the user changes parameters on
// the main thread, as After Effects and Premiere Pro do with threaded
// rendering. scripts/test-tsan.sh runs this under ThreadSanitizer.
#include "aex_test_support.h"

#include "hosts/aehost/host_world.h"

#include <atomic>
#include <thread>

using namespace aetest;

namespace {

// Each test runs once per application id given at the instantiation below, so both hosts' threaded
// paths are checked.
class threaded_render : public ::testing::TestWithParam<A_u_long> {};

} // namespace

TEST_P(threaded_render, MainThreadParameterChangesReachTheComponentAndLeaveFramesInFlightAlone)
{
    loaded_module m(GetParam());
    auto inst = m.new_applied_instance();
    const int angle = inst->find_param("Angle");
    const int strength = inst->find_param("Strength");
    const int hue = inst->find_param("Hue");
    // Non-default values are set before the reference render, so the expected frame depends on all
    // three controls.
    ASSERT_TRUE(aehost::ae_host::set_value(*inst, angle, 100));
    ASSERT_TRUE(aehost::ae_host::set_value(*inst, strength, 80));
    ASSERT_TRUE(aehost::ae_host::set_value(*inst, hue, 150));

    const A_long w = 48, h = 32;
    aehost::owned_world in(w, h, false), expected(w, h, false);
    std::uint32_t seed = 777;
    for (A_long y = 0; y < h; ++y)
        for (A_long x = 0; x < w; ++x) {
            // Linear congruential step from a fixed seed, so the input image is the same on every
            // run; alpha is 255 and the colour channels take different bytes of the seed.
            seed = seed * 1664525u + 1013904223u;
            *in.pixel8(x, y) = {255, std::uint8_t(seed >> 8), std::uint8_t(seed >> 16), std::uint8_t(seed >> 24)};
        }
    m.host->set_render_threads(2);
    // The reference frame: every threaded render below must match these pixels exactly.
    ASSERT_EQ(m.host->render_frame(*inst, in.world, expected.world), PF_Err_NONE);

    // Every frame was scheduled with these values; the user moves on meanwhile.
    const std::vector<PF_ParamDef> checked_out = inst->params;
    constexpr int render_threads = 3, frames_each = 6, least_changes = 8;
    // `rendering` counts down as each thread finishes; the main loop reads it to keep changing
    // values until every renderer is done.
    std::atomic<int> rendering{render_threads}, wrong_frames{0}, failed_frames{0};
    std::vector<std::thread> renderers;
    for (int t = 0; t < render_threads; ++t)
        renderers.emplace_back([&] {
            aehost::owned_world out(w, h, false);
            for (int f = 0; f < frames_each; ++f) {
                if (m.host->render_frame_on_thread(*inst, checked_out, in.world, out.world) != PF_Err_NONE)
                    ++failed_frames;
                else if (out.pixels != expected.pixels)
                    ++wrong_frames;
            }
            --rendering;
        });

    int changes = 0;
    double last_angle = 0;
    // Runs at least least_changes times, and further while any thread still renders, so changes
    // overlap the frames in flight.
    for (; changes < least_changes || rendering > 0; ++changes) {
        const int index = changes % 2 ? angle : strength;
        // Odd counts set Angle, e.g. changes=1 gives 201; even counts set Strength, e.g. changes=4
        // gives 14.
        const double value = changes % 2 ? 200 + changes % 100 : 10 + changes % 50;
        ASSERT_TRUE(aehost::ae_host::set_value(*inst, index, value));
        EXPECT_EQ(m.host->user_changed_param(*inst, index), PF_Err_NONE);
        // Kept for the final check that the last Angle sent reached the sequence state.
        if (index == angle)
            last_angle = value;
    }
    for (auto& r : renderers)
        r.join();

    EXPECT_EQ(failed_frames.load(), 0);
    EXPECT_EQ(wrong_frames.load(), 0) << "of " << render_threads * frames_each << " frames, "
                                      << changes << " changes";

    // Frame setups put the checked-out values back; the user's next change
    // reaches the component again.
    EXPECT_EQ(m.host->user_changed_param(*inst, angle), PF_Err_NONE);
    // Flattening writes the component's state into sequence data, which is then read back to see
    // which Angle it holds.
    ASSERT_EQ(m.host->sequence_flatten(*inst), PF_Err_NONE);
    const sequence_bytes data = read_sequence(inst->sequence_data);
    // The state slot for a control is its index minus one.
    EXPECT_EQ(state_float(data.state, angle - 1), float(last_angle));
    m.host->sequence_setdown(*inst);
}

// Frames scheduled with other values (an animated angle) render on several
// threads at once; each must come out with its own values' table, whatever
// frame was set up last.
TEST_P(threaded_render, FramesOfDifferentValuesRenderedAtOnceEachGetTheirOwnTable)
{
    loaded_module m(GetParam());
    auto inst = m.new_applied_instance();
    const int angle = inst->find_param("Angle");
    ASSERT_TRUE(aehost::ae_host::set_value(*inst, inst->find_param("Strength"), 100));
    const A_long w = 32, h = 24;
    aehost::owned_world in(w, h, false);
    std::uint32_t seed = 99;
    for (A_long y = 0; y < h; ++y)
        for (A_long x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            *in.pixel8(x, y) = {255, std::uint8_t(seed >> 8), std::uint8_t(seed >> 16), std::uint8_t(seed >> 24)};
        }
    // Pairs a snapshot of the controls with the pixels rendered from it on the main thread.
    struct frame_values {
        std::vector<PF_ParamDef> checked_out;
        std::vector<std::uint8_t> expected;
    };
    std::vector<frame_values> frames;
    // Three angles, each rendered alone first; the snapshot and pixels are kept together.
    for (double a : {20.0, 140.0, 260.0}) {
        ASSERT_TRUE(aehost::ae_host::set_value(*inst, angle, a));
        aehost::owned_world out(w, h, false);
        ASSERT_EQ(m.host->render_frame(*inst, in.world, out.world), PF_Err_NONE);
        frames.push_back({inst->params, out.pixels});
    }
    // Without distinct outputs, a frame rendered with another frame's table could not be told
    // apart.
    ASSERT_NE(frames[0].expected, frames[1].expected);

    constexpr int render_threads = 3, frames_each = 8;
    std::atomic<int> wrong_frames{0};
    std::vector<std::thread> renderers;
    for (int t = 0; t < render_threads; ++t)
        renderers.emplace_back([&, t] {
            aehost::owned_world out(w, h, false);
            for (int f = 0; f < frames_each; ++f) {
                const frame_values& v = frames[std::size_t(t + f) % frames.size()];
                // A failed render and a wrong frame count the same here.
                if (m.host->render_frame_on_thread(*inst, v.checked_out, in.world, out.world) != PF_Err_NONE ||
                    out.pixels != v.expected)
                    ++wrong_frames;
            }
        });
    for (auto& r : renderers)
        r.join();
    EXPECT_EQ(wrong_frames.load(), 0) << "of " << render_threads * frames_each << " frames";
    m.host->sequence_setdown(*inst);
}

INSTANTIATE_TEST_SUITE_P(Hosts, threaded_render,
                         ::testing::Values(PF_APPL_ID_AFTER_EFFECTS, PF_APPL_ID_PREMIERE_PRO),
                         [](const auto& info) {
                             // Readable suffixes for the test names of each host.
                             return info.param == PF_APPL_ID_PREMIERE_PRO ? "PremierePro" : "AfterEffects";
                         });
