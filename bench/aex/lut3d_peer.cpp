// bench_aex_peer: gives ffmpeg's lut3d filter the work of the render
// benchmark, for bench/compare_ffmpeg.sh.
//   table OUT.cube           the effect's table at the benchmark's settings,
//                            every value at full float precision
//   frame 8|16 OUT.png       the benchmark's frame as a PNG of that depth
//   check 8|16 FFMPEG.raw    renders the frame through Huedial.aex in the
//                            simulated host and compares it with ffmpeg's
//                            output (rgba or rgba64le)
//   compare OURS.png FFMPEG.png
//                            compares two 8-bit PNG files of the same image
//                            graded by Huedial and by lut3d
#include "aex_plugins/effect_factory.h"
#include "bench/aex/bench_frame.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/render/png_file.h"
#include "theme/effect/huedial.h"
#include "theme/lut_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int lut_edge = 32;

int fail(const std::string& message)
{
    std::fprintf(stderr, "bench_aex_peer: %s\n", message.c_str());
    return 1;
}

int write_table(const std::string& path)
{
    auto effect = vx1::make_effect_component();
    auto host = std::make_shared<vx1::chost_v1>(effect);
    effect->attach_host(host);
    for (const auto& s : bench_aex::graded) {
        auto p = effect->get_parameter_by_name(s.name);
        vx1::tParameterValue v = p->get_value();
        vx1::set_float_field(v.value, float(s.value));
        p->set_value(v, true);
    }
    host->handle_event(vx1::host_event_v1(vx1::host_event_type::render_begin, vx1::invalid_id));
    auto* exporter = dynamic_cast<vx1::lut_exporter*>(effect.get());
    vx1::lut_data table(lut_edge);
    if (!exporter || !exporter->export_lut(&table))
        return fail("the effect gave no table");
    effect->detach_host();

    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return fail("cannot write " + path);
    // Red varies fastest in a .cube file; %.9g gives every float back exactly.
    std::fprintf(f, "LUT_3D_SIZE %d\n", lut_edge);
    for (int b = 0; b < lut_edge; ++b)
        for (int g = 0; g < lut_edge; ++g)
            for (int r = 0; r < lut_edge; ++r) {
                const vx1::tColorARGB& c = table.get_cell(r, g, b);
                std::fprintf(f, "%.9g %.9g %.9g\n", double(c.r), double(c.g), double(c.b));
            }
    return std::fclose(f) == 0 ? 0 : fail("cannot write " + path);
}

// The 16-bit frame for ffmpeg holds the chart's levels as c × 257, full scale
// 65535; the host's holds them on its 0..32768 scale.
int write_frame(bool deep, const std::string& path)
{
    aehost::owned_world frame = bench_aex::make_frame(false);
    aehost::rgba_image img;
    img.width = std::uint32_t(bench_aex::frame_width);
    img.height = std::uint32_t(bench_aex::frame_height);
    img.depth = deep ? 16 : 8;
    for (A_long y = 0; y < bench_aex::frame_height; ++y)
        for (A_long x = 0; x < bench_aex::frame_width; ++x) {
            const PF_Pixel p = *frame.pixel8(x, y);
            for (std::uint8_t c : {p.red, p.green, p.blue, p.alpha}) {
                if (deep)
                    img.rgba16.push_back(std::uint16_t(c * 257));
                else
                    img.rgba8.push_back(c);
            }
        }
    std::string error;
    return aehost::write_png(path, img, error) ? 0 : fail(error);
}

int check(bool deep, const std::string& ffmpeg_path)
{
    std::ifstream in(ffmpeg_path, std::ios::binary);
    std::vector<std::uint8_t> theirs{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t samples = std::size_t(bench_aex::frame_width) * bench_aex::frame_height * 4;
    if (theirs.size() != samples * (deep ? 2 : 1))
        return fail(ffmpeg_path + " does not hold one frame of the benchmark's size");

    aehost::ae_host host(HUEDIAL_AEX_PATH, PF_APPL_ID_AFTER_EFFECTS);
    if (!host.loaded() || host.global_setup() || host.params_setup())
        return fail("cannot set up " + std::string(HUEDIAL_AEX_PATH));
    auto inst = host.new_instance();
    if (host.sequence_setup(*inst))
        return fail("sequence setup failed");
    for (const auto& [name, value] : bench_aex::graded)
        aehost::ae_host::set_value(*inst, inst->find_param(name), value);
    aehost::owned_world frame = bench_aex::make_frame(deep);
    aehost::owned_world out(bench_aex::frame_width, bench_aex::frame_height, deep);
    if (host.render_frame(*inst, frame.world, out.world))
        return fail("render failed");
    host.sequence_setdown(*inst);
    host.global_setdown();

    // Counts of colour samples by ours − theirs; alpha must match.
    long equal = 0, one_up = 0, other = 0, alpha_differs = 0;
    int worst = 0;
    for (A_long y = 0; y < bench_aex::frame_height; ++y)
        for (A_long x = 0; x < bench_aex::frame_width; ++x) {
            const std::size_t at = (std::size_t(y) * bench_aex::frame_width + std::size_t(x)) * 4;
            int ours[4], their[4];
            if (deep) {
                const PF_Pixel16 p = *out.pixel16(x, y);
                const std::uint16_t host_levels[4] = {p.red, p.green, p.blue, p.alpha};
                for (int k = 0; k < 4; ++k) {
                    // On ffmpeg's scale: the host's 32767 is full scale for colours.
                    ours[k] = int((std::uint32_t(host_levels[k]) * 65535u + 16383u) / 32767u);
                    their[k] = theirs[2 * (at + k)] | theirs[2 * (at + k) + 1] << 8;
                }
                ours[3] = p.alpha == 32768 ? 65535 : ours[3];
            } else {
                const PF_Pixel p = *out.pixel8(x, y);
                const int levels[4] = {p.red, p.green, p.blue, p.alpha};
                for (int k = 0; k < 4; ++k) {
                    ours[k] = levels[k];
                    their[k] = theirs[at + k];
                }
            }
            alpha_differs += ours[3] != their[3];
            for (int k = 0; k < 3; ++k) {
                const int d = ours[k] - their[k];
                equal += d == 0;
                one_up += d == 1;
                other += d != 0 && d != 1;
                worst = std::max(worst, std::abs(d));
            }
        }
    const double n = double(samples / 4 * 3);
    std::printf("%d-bit output: %.2f %% of colour samples equal, %.2f %% one level up (rounded where ffmpeg "
                "truncates), %.4f %% otherwise (largest difference %d); alpha differs in %ld pixels\n",
                deep ? 16 : 8, 100.0 * double(equal) / n, 100.0 * double(one_up) / n, 100.0 * double(other) / n,
                worst, alpha_differs);
    // At 8 bits both take the same float steps: ours rounds, ffmpeg
    // truncates. At 16 bits the two scales (32767 and 65535) leave a few levels.
    const int allowed = deep ? 4 : 1;
    return alpha_differs == 0 && worst <= allowed && (deep || other == 0) ? 0 : 1;
}

// Two graded files of one 8-bit picture: every colour sample equal or one
// level up (Huedial rounds to nearest where lut3d truncates), alpha equal.
int compare(const std::string& ours_path, const std::string& theirs_path)
{
    aehost::rgba_image ours, theirs;
    std::string error;
    if (!aehost::read_png(ours_path, ours, error) || !aehost::read_png(theirs_path, theirs, error))
        return fail(error);
    if (ours.width != theirs.width || ours.height != theirs.height || ours.depth != 8 || theirs.depth != 8)
        return fail("the two files are not the same 8-bit picture");
    long equal = 0, one_up = 0, other = 0, alpha_differs = 0;
    int worst = 0;
    for (std::size_t i = 0; i < ours.rgba8.size(); ++i) {
        const int d = int(ours.rgba8[i]) - int(theirs.rgba8[i]);
        if (i % 4 == 3) {
            alpha_differs += d != 0;
            continue;
        }
        equal += d == 0;
        one_up += d == 1;
        other += d != 0 && d != 1;
        worst = std::max(worst, std::abs(d));
    }
    const double n = double(ours.rgba8.size() / 4 * 3);
    std::printf("pixels: %.2f %% of colour samples equal, %.2f %% one level up (rounded where ffmpeg truncates), "
                "%.4f %% otherwise (largest difference %d); alpha differs in %ld pixels\n",
                100.0 * double(equal) / n, 100.0 * double(one_up) / n, 100.0 * double(other) / n, worst,
                alpha_differs);
    return alpha_differs == 0 && other == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "table" && argc == 3)
        return write_table(argv[2]);
    const bool depth_ok = argc == 4 && (std::strcmp(argv[2], "8") == 0 || std::strcmp(argv[2], "16") == 0);
    if (command == "frame" && depth_ok)
        return write_frame(std::strcmp(argv[2], "16") == 0, argv[3]);
    if (command == "check" && depth_ok)
        return check(std::strcmp(argv[2], "16") == 0, argv[3]);
    if (command == "compare" && argc == 4)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_aex_peer table OUT.cube | frame 8|16 OUT.png | check 8|16 FFMPEG.raw | "
                         "compare OURS.png FFMPEG.png\n");
    return 2;
}
