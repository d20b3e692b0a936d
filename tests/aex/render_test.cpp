// Frames rendered through the loaded module match the effect's own table,
// at 8 and 16 bits, on one thread or many, and the render command works
// end to end on real files.
#include "aex_test_support.h"

#include "aex_plugins/effect_factory.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "hosts/aehost/host_world.h"
#include "hosts/render/png_file.h"
#include "hosts/render/render_job.h"

#include <algorithm>



using namespace aetest;

namespace {

// One name and value pair, used both by the in-process effect and by the module instance so the
// two are set alike.
struct setting {
    const char* name;
    double value;
};
const setting graded[] = {{"Angle", 100}, {"Strength", 80}, {"Hue", 150}, {"Chroma", 120}, {"Luminance", 90}};

// The effect made in this process, set like the module's instance, its table
// rebuilt as at frame setup.
std::shared_ptr<vx1::icomponent_v1> reference_effect()
{
    // The host wraps the effect and is attached back to it before any parameter is set.
    auto effect = vx1::make_effect_component();
    auto host = std::make_shared<vx1::chost_v1>(effect);
    effect->attach_host(host);
    for (const auto& s : graded) {
        auto p = effect->get_parameter_by_name(s.name);
        // The current value is read and only its float field replaced, so the other fields of the
        // parameter value keep what the effect holds.
        vx1::tParameterValue v = p->get_value();
        vx1::set_float_field(v.value, float(s.value));
        p->set_value(v, true);
    }
    // Sent only after all five values are set, so the rebuilt table reflects them rather than the
    // defaults.
    host->handle_event(vx1::host_event_v1(vx1::host_event_type::render_begin, vx1::invalid_id));
    return effect;
}

void apply_graded(aehost::effect_instance& inst)
{
    // Sets the same five values on the module's instance through the host, by its parameter
    // lookup.
    for (const auto& s : graded)
        ASSERT_TRUE(aehost::ae_host::set_value(inst, inst.find_param(s.name), s.value));
}

// Clamped, scaled and rounded to the nearest level.
template <typename channel_t>
channel_t expected_channel(float v, float scale, float hi)
{
    // The value is clamped to 0..hi, and a NaN fails v > 0 and becomes 0; adding 0.5 before
    // truncation rounds, so 0.5 at 8 bits gives 0.5 * 255 + 0.5 = 128.
    v = v > 0.0f ? (v < hi ? v : hi) : 0.0f;
    return channel_t(v * scale + 0.5f);
}

// The parameter is the depth: false for 8 bits, true for 16.
class module_render : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(module_render, PixelsMatchTheEffectsTableAndAlphaPassesThrough)
{
    const bool deep = GetParam();
    loaded_module m;
    auto inst = m.new_applied_instance();
    apply_graded(*inst);
    const A_long w = 96, h = 64;
    aehost::owned_world in(w, h, deep), out(w, h, deep), out_threads(w, h, deep);
    std::uint32_t seed = 12345;
    // A fixed seed makes the random colours the same on every run, so a failing pixel can be
    // reproduced.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (A_long y = 0; y < h; ++y)
        for (A_long x = 0; x < w; ++x) {
            if (deep) {
                // The alpha is the pixel index (0 to 6143 on this 96 by 64 world), while the
                // colours are random levels from 0 to 32768.
                std::uint16_t alpha = std::uint16_t((y * w + x) % 32769);
                *in.pixel16(x, y) = {alpha, std::uint16_t(next() % 32769), std::uint16_t(next() % 32769),
                                     std::uint16_t(next() % 32769)};
            } else {
                *in.pixel8(x, y) = {std::uint8_t(x + y * w), std::uint8_t(next()), std::uint8_t(next()),
                                    std::uint8_t(next())};
            }
        }
    // The frame is rendered on one thread and then on seven, and the two outputs must match sample
    // for sample, so dividing the rows among threads may not change any result.
    m.host->set_render_threads(1);
    ASSERT_EQ(m.host->render_frame(*inst, in.world, out.world), PF_Err_NONE);
    m.host->set_render_threads(7);
    ASSERT_EQ(m.host->render_frame(*inst, in.world, out_threads.world), PF_Err_NONE);
    EXPECT_EQ(out.pixels, out_threads.pixels);

    // The reference effect's output is converted with the same clamping and rounding the module is
    // expected to use, so any difference points to the module's render path.
    auto effect = reference_effect();
    int changed = 0;
    for (A_long y = 0; y < h; ++y)
        for (A_long x = 0; x < w; ++x) {
            vx1::tColorARGB o;
            if (deep) {
                const PF_Pixel16 p = *in.pixel16(x, y), r = *out.pixel16(x, y);
                // At 16 bits 32767 is full scale, so q maps it to 1.0 and hi = 32768/32767 lets an
                // input of 32768 survive the clamp and come back as 32768.
                const float q = 1.0f / 32767.0f, hi = 32768.0f / 32767.0f;
                effect->process_pixel(x, y, {p.alpha * q, p.red * q, p.green * q, p.blue * q}, o);
                // Alpha must come back untouched at either depth.
                ASSERT_EQ(r.alpha, p.alpha);
                ASSERT_EQ(r.red, expected_channel<std::uint16_t>(o.r, 32767.0f, hi)) << x << "," << y;
                ASSERT_EQ(r.green, expected_channel<std::uint16_t>(o.g, 32767.0f, hi));
                ASSERT_EQ(r.blue, expected_channel<std::uint16_t>(o.b, 32767.0f, hi));
                changed += r.red != p.red || r.green != p.green || r.blue != p.blue;
            } else {
                const PF_Pixel p = *in.pixel8(x, y), r = *out.pixel8(x, y);
                const float q = 1.0f / 255.0f;
                effect->process_pixel(x, y, {p.alpha * q, p.red * q, p.green * q, p.blue * q}, o);
                ASSERT_EQ(r.alpha, p.alpha);
                ASSERT_EQ(r.red, expected_channel<std::uint8_t>(o.r, 255.0f, 1.0f)) << x << "," << y;
                ASSERT_EQ(r.green, expected_channel<std::uint8_t>(o.g, 255.0f, 1.0f));
                ASSERT_EQ(r.blue, expected_channel<std::uint8_t>(o.b, 255.0f, 1.0f));
                changed += r.red != p.red || r.green != p.green || r.blue != p.blue;
            }
        }
    // More than 3072 of the 6144 pixels must change in some colour.
    EXPECT_GT(changed, w * h / 2) << "the built-in theme grades most colours";
    // The reference effect is detached from its host and the module instance is set down,
    // releasing both before the test ends.
    effect->detach_host();
    m.host->sequence_setdown(*inst);
}

// The two instances are named 8bit and 16bit in test output.
INSTANTIATE_TEST_SUITE_P(Depths, module_render, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "16bit" : "8bit"; });

// No parameters are set here; three pixels carry alpha above full scale (32768), zero and exactly
// full scale, and each alpha must come back unchanged.
TEST(ModuleRender, FullScaleAlphaSurvivesSixteenBits)
{
    loaded_module m;
    auto inst = m.new_applied_instance();
    aehost::owned_world in(3, 1, true), out(3, 1, true);
    *in.pixel16(0, 0) = {32768, 32768, 0, 16384};
    *in.pixel16(1, 0) = {0, 0, 0, 0};
    *in.pixel16(2, 0) = {32767, 100, 200, 300};
    ASSERT_EQ(m.host->render_frame(*inst, in.world, out.world), PF_Err_NONE);
    EXPECT_EQ(out.pixel16(0, 0)->alpha, 32768);
    EXPECT_EQ(out.pixel16(1, 0)->alpha, 0);
    EXPECT_EQ(out.pixel16(2, 0)->alpha, 32767);
    m.host->sequence_setdown(*inst);
}

// Global Bypass, or Strength 0 at any angle, hue, chroma and luminance, leaves
// the picture alone: every sample comes back as it went in, at both depths.
// The one exception is a 16-bit colour at 32768, above the 32767 that colours
// are scaled by: it comes back as 32767.
TEST(ModuleRender, NoOpRendersGiveBackEverySample)
{
    // Hue away from 100 scales hue changes; with nothing changed it must not
    // turn the cells whose hue sits next to 0 degrees.
    const setting no_op_settings[] = {{"Angle", 100}, {"Hue", 150}, {"Chroma", 120}, {"Luminance", 90}};
    struct no_op {
        const char* name;
        bool bypass;
        double strength;
    };
    // Bypass is tried with Strength left at 80, and Strength 0 without bypass, so each no-op path
    // is reached on its own.
    const no_op cases[] = {{"bypass", true, 80}, {"strength 0", false, 0}};
    for (bool deep : {false, true}) {
        for (const no_op& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (deep ? ", 16 bits" : ", 8 bits"));
            // A fresh module and instance for each case and depth keeps one case's settings from
            // reaching the next.
            loaded_module m;
            auto inst = m.new_applied_instance();
            for (const setting& s : no_op_settings)
                ASSERT_TRUE(aehost::ae_host::set_value(*inst, inst->find_param(s.name), s.value));
            ASSERT_TRUE(aehost::ae_host::set_value(*inst, inst->find_param("Strength"), c.strength));
            if (c.bypass) {
                ASSERT_TRUE(aehost::ae_host::set_value(*inst, inst->find_param("Global Bypass"), 1));
            }
            // Every level of every channel: 256 x 256 pixels at 8 bits,
            // 256 x 128 (each of 0 to 32767) at 16 bits.
            const A_long w = 256, h = deep ? 128 : 256;
            aehost::owned_world in(w, h, deep), out(w, h, deep);
            for (A_long y = 0; y < h; ++y)
                for (A_long x = 0; x < w; ++x) {
                    // At 16 bits 256 x 128 = 32768 pixels give i from 0 to 32767, so red takes
                    // every level and green the same levels reversed; at 8 bits red is x and green
                    // is y.
                    const std::uint32_t i = std::uint32_t(y * w + x);
                    if (deep)
                        *in.pixel16(x, y) = {std::uint16_t((i * 3) & 0x7fff), std::uint16_t(i),
                                             std::uint16_t(0x7fff - i), std::uint16_t((i * 7) & 0x7fff)};
                    else
                        *in.pixel8(x, y) = {std::uint8_t(x * 3 + y), std::uint8_t(x), std::uint8_t(y),
                                            std::uint8_t(x + y)};
                }
            ASSERT_EQ(m.host->render_frame(*inst, in.world, out.world), PF_Err_NONE);
            std::size_t differing = 0;
            // Every stored sample is compared, alpha included, and all must match.
            for (std::size_t k = 0; k < in.pixels.size(); ++k)
                differing += in.pixels[k] != out.pixels[k];
            EXPECT_EQ(differing, 0u);

            if (deep) {
                // The sweep stops at 32767, so the level 32768 gets its own one-pixel frame.
                aehost::owned_world top_in(1, 1, true), top_out(1, 1, true);
                *top_in.pixel16(0, 0) = {32768, 32768, 32768, 32768};
                ASSERT_EQ(m.host->render_frame(*inst, top_in.world, top_out.world), PF_Err_NONE);
                const PF_Pixel16 p = *top_out.pixel16(0, 0);
                EXPECT_EQ(p.alpha, 32768);
                EXPECT_EQ(p.red, 32767);
                EXPECT_EQ(p.green, 32767);
                EXPECT_EQ(p.blue, 32767);
            }
            m.host->sequence_setdown(*inst);
        }
    }
}

// One frame of the render command is one frame as the host renders it: one
// frame setup (one table rebuild), its progress coming from the host's
// iterate, row by row, up to the whole frame.
TEST(RenderJob, OneFrameWithTheHostsProgress)
{
    aehost::rgba_image input;
    input.width = 1000;
    // 1000 x 1200 = 1,200,000 pixels, every byte 200, alpha included.
    input.height = 1200; // more than a million pixels
    input.rgba8.assign(std::size_t(input.width) * input.height * 4, 200);
    aehost::render_settings settings;
    settings.module_path = HUEDIAL_AEX_PATH;
    settings.strength = 50;
    settings.threads = 3;
    std::vector<double> fractions;
    // Each progress report is recorded in order for the checks below.
    settings.progress = [&](double f) { fractions.push_back(f); };
    aehost::rgba_image output;
    std::string error;
    ASSERT_TRUE(aehost::render_image(settings, input, output, error)) << error;
    // One report per row: 1200 in all.
    ASSERT_EQ(fractions.size(), std::size_t(input.height));
    // Reports never go down, and the last is exactly 1.0, the whole frame.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_EQ(output.width, input.width);
    EXPECT_EQ(output.height, input.height);
}

namespace {

command_result run(const std::string& arguments)
{
    return run_command(std::string(HUEDIAL_RENDER_PATH) + " " + arguments);
}

} // namespace

TEST(RenderCommand, RendersTheSampleAtEitherDepth)
{
    std::string sample = (scratch_dir() / "sample.png").string();
    // The command writes its own sample image first, which both depths then grade.
    ASSERT_EQ(run("--write-sample " + sample).status, 0);
    for (int depth : {8, 16}) {
        std::string out = (scratch_dir() / ("graded-" + std::to_string(depth) + ".png")).string();
        command_result r = run("--angle 100 --strength 80 --depth " + std::to_string(depth) + " " + sample + " " + out);
        ASSERT_EQ(r.status, 0) << r.output;
        aehost::rgba_image in_img, out_img;
        std::string error;
        ASSERT_TRUE(aehost::read_png(sample, in_img, error)) << error;
        ASSERT_TRUE(aehost::read_png(out, out_img, error)) << error;
        EXPECT_EQ(out_img.depth, depth);
        EXPECT_EQ(out_img.width, in_img.width);
        EXPECT_EQ(out_img.height, in_img.height);
        // Only the 8-bit run checks that the grading changed the pixel bytes.
        if (depth == 8) {
            EXPECT_NE(out_img.rgba8, in_img.rgba8);
        }
    }
}

TEST(RenderCommand, BadInputsFailWithAClearMessage)
{
    std::string missing = (scratch_dir() / "no-such.png").string();
    // The input file does not exist, so the command must fail and say it cannot open it.
    command_result r = run(missing + " " + (scratch_dir() / "x.png").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("cannot open"), std::string::npos) << r.output;

    std::string not_png = (scratch_dir() / "not.png").string();
    // A text file with a .png name checks that the content, not the extension, is tested.
    std::FILE* f = std::fopen(not_png.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("plain text", f);
    std::fclose(f);
    r = run(not_png + " " + (scratch_dir() / "x.png").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("is not a PNG file"), std::string::npos) << r.output;

    // Strength 150 must be refused, and the message must name the option.
    r = run("--strength 150 a.png b.png");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("--strength"), std::string::npos) << r.output;

    // A module path that does not exist together with an input that is not a PNG; only a nonzero
    // status is required, not which error is reported.
    r = run("--module " + missing + " " + not_png + " x.png");
    EXPECT_NE(r.status, 0);
}
