// The command-line tools as users run them: option values read strictly,
// damaged input ending in a clear message and exit status 1, and output
// files replaced whole or not at all.
#include "aex_test_support.h"
#include "hosts/render/png_file.h"
#include "tests/support/png_bytes.h"
#include "tests/support/folder_names.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

using huedial_test::names_in;

namespace fs = std::filesystem;
using aetest::command_result;
using aetest::run_command;
using aetest::scratch_dir;

const std::string render_tool = HUEDIAL_RENDER_PATH;
const std::string aehost_tool = HUEDIAL_AEHOST_PATH;

std::vector<std::uint8_t> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh, empty folder of this test program's scratch folder.
fs::path fresh_folder(const std::string& name)
{
    fs::path dir = scratch_dir() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The command with the file-size limit of a full disk: writes past 1 KiB
// fail (for root too), and the signal that would end the process is ignored
// so the tool sees the error.
std::string on_full_disk(const std::string& command) { return "(trap '' XFSZ; ulimit -f 2; exec " + command + ")"; }

TEST(ToolOptions, NumbersAreReadWholeAndWithinTheirRange)
{
    struct option_case {
        std::string arguments;
        std::string message;
    };
    const std::string a = (scratch_dir() / "a.png").string(), b = (scratch_dir() / "b.png").string();
    const std::string project = (scratch_dir() / "never.hdap").string();
    const std::string headless = "env -u DISPLAY -u HUEDIAL_EDITOR_SCRIPT ";
    const option_case cases[] = {
        {render_tool + " --angle 0x10 " + a + " " + b, "--angle takes a number from 0 to 360, not \"0x10\""},
        {render_tool + " --angle nan " + a + " " + b, "--angle takes a number from 0 to 360, not \"nan\""},
        {render_tool + " --strength 1e9 " + a + " " + b, "--strength takes a number from 0 to 100, not \"1e9\""},
        {render_tool + " --hue 50abc " + a + " " + b, "--hue takes a number from 0 to 200, not \"50abc\""},
        {render_tool + " --threads 2.5 " + a + " " + b, "--threads takes a whole number from 1 to 1024, not \"2.5\""},
        {render_tool + " --threads 0 " + a + " " + b, "--threads takes a whole number from 1 to 1024, not \"0\""},
        {render_tool + " --write-sample " + a + " --size 0x5", "--size takes WIDTHxHEIGHT"},
        {render_tool + " --write-sample " + a + " --size 100", "--size takes WIDTHxHEIGHT"},
        {render_tool + " --write-sample " + a + " --size 10x10x", "--size takes WIDTHxHEIGHT"},
        {render_tool + " --write-sample " + a + " --size 65537x1", "--size takes WIDTHxHEIGHT"},
        {render_tool + " --size 10x10 " + a + " " + b, "--size goes with --write-sample"},
        {aehost_tool + " save " + project + " --angle abc", "--angle takes a number from 0 to 360, not \"abc\""},
        {aehost_tool + " save " + project + " --angle 1e9", "--angle takes a number from 0 to 360, not \"1e9\""},
        {aehost_tool + " save " + project + " --angle 0x10", "--angle takes a number from 0 to 360, not \"0x10\""},
        {aehost_tool + " save " + project + " --strength -1", "--strength takes a number from 0 to 100, not \"-1\""},
        {aehost_tool + " save " + project + " --angle 500", "--angle takes a number from 0 to 360, not \"500\""},
        {aehost_tool + " save " + project + " --angle", "--angle needs a value"},
        {aehost_tool + " save " + project + " --sharpness 3", "no control named Sharpness"},
        // Offscreen only a script can close the editor: no waiting for ever.
        {headless + render_tool + " --gui " + a + " " + b, "--gui needs an X display (DISPLAY) or an editor script"},
        {headless + aehost_tool + " save " + project + " --gui " + a,
         "--gui needs an X display (DISPLAY) or an editor script"},
        {aehost_tool + " save " + project + " --gui", "--gui needs a value"},
        {aehost_tool + " save " + project + " --gui " + a + " --gui " + a, "--gui is given twice"},
        {aehost_tool + " render " + project + " " + a, "render takes a project, an input PNG and an output PNG"},
    };
    // Every one a usage error: exit status 2, in every tool.
    for (const option_case& c : cases) {
        command_result r = run_command(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
    }
    EXPECT_FALSE(fs::exists(project));
}

TEST(ToolOptions, SampleChartAtAnySize)
{
    const std::string sample = (scratch_dir() / "sized.png").string();
    command_result r = run_command(render_tool + " --write-sample " + sample + " --size 64x31");
    ASSERT_EQ(r.status, 0) << r.output;
    aehost::rgba_image img;
    std::string error;
    ASSERT_TRUE(aehost::read_png(sample, img, error)) << error;
    EXPECT_EQ(img.width, 64u);
    EXPECT_EQ(img.height, 31u);
}

TEST(ToolInput, DamagedImagesEndInAClearMessage)
{
    fs::path dir = fresh_folder("damaged-images");
    // A header that claims 65536 x 65536 pixels in a file of a few hundred bytes.
    put_file(dir / "claims.png", huedial_test::claiming_png(65536, 65536));
    command_result r = run_command(render_tool + " " + (dir / "claims.png").string() + " " + (dir / "out.png").string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("the 65536x65536 image has more than the 268435456 pixels"), std::string::npos) << r.output;

    // A real image cut short: said in words, not as the library's "Read Error".
    ASSERT_EQ(run_command(render_tool + " --write-sample " + (dir / "whole.png").string() + " --size 300x200").status, 0);
    std::vector<std::uint8_t> cut = file_bytes(dir / "whole.png");
    cut.resize(cut.size() * 2 / 3);
    put_file(dir / "cut.png", cut);
    fs::remove(dir / "whole.png");
    r = run_command(render_tool + " " + (dir / "cut.png").string() + " " + (dir / "out.png").string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cut.png: the file is truncated"), std::string::npos) << r.output;
    fs::remove(dir / "cut.png");

    r = run_command(render_tool + " " + dir.string() + " " + (dir / "out.png").string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(": is a folder"), std::string::npos) << r.output;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"claims.png"});
}

// The saved project's layout: a 16-byte header, the sequence data, the
// control count, then 16 bytes per control (type, value as a double, colour).
std::size_t control_value_offset(const std::vector<std::uint8_t>& project, int control)
{
    std::uint32_t sequence_size;
    std::memcpy(&sequence_size, project.data() + 12, 4);
    return 16 + sequence_size + 4 + std::size_t(control) * 16 + 4;
}

TEST(ToolInput, DamagedProjectsEndInAClearMessage)
{
    fs::path dir = fresh_folder("damaged-projects");
    const std::string project = (dir / "p.hdap").string();
    ASSERT_EQ(run_command(aehost_tool + " save " + project + " --angle 40").status, 0);
    const std::vector<std::uint8_t> good = file_bytes(project);
    aetest::loaded_module m;
    auto inst = m.new_applied_instance();
    const int angle = inst->find_param("Angle");
    ASSERT_GT(angle, 0);

    struct damage {
        const char* name;
        double angle_value;
        std::size_t cut; // 0: whole file
        const char* message;
    };
    const damage cases[] = {
        {"nan", std::numeric_limits<double>::quiet_NaN(), 0, "control \"Angle\" holds nan, outside 0 to 360"},
        {"inf", std::numeric_limits<double>::infinity(), 0, "control \"Angle\" holds inf, outside 0 to 360"},
        {"huge", 1e300, 0, "control \"Angle\" holds 1e+300, outside 0 to 360"},
        {"negative", -5, 0, "control \"Angle\" holds -5, outside 0 to 360"},
        {"cut", 40, good.size() - 3, "damaged project (controls)"},
        {"cut-sequence", 40, 100, "damaged project (sequence data)"},
    };
    for (const damage& d : cases) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + control_value_offset(bytes, angle), &d.angle_value, sizeof(double));
        if (d.cut)
            bytes.resize(d.cut);
        put_file(project, bytes);
        command_result r = run_command(aehost_tool + " load " + project);
        EXPECT_EQ(r.status, 1) << d.name << "\n" << r.output;
        EXPECT_NE(r.output.find(d.message), std::string::npos) << d.name << "\n" << r.output;
    }

    // A size field off by one either way, or bytes after the last control:
    // read exactly, none of them passes for a project with default values.
    struct misfit {
        const char* name;
        int sequence_size_change;
        std::size_t trailing_bytes;
    };
    const misfit misfits[] = {{"sequence one byte longer", 1, 0},
                              {"sequence one byte shorter", -1, 0},
                              {"one trailing byte", 0, 1},
                              {"a trailing control", 0, 16}};
    ASSERT_EQ(run_command(render_tool + " --write-sample " + (dir / "in.png").string() + " --size 8x8").status, 0);
    for (const misfit& f : misfits) {
        std::vector<std::uint8_t> bytes = good;
        std::uint32_t sequence_size;
        std::memcpy(&sequence_size, bytes.data() + 12, 4);
        sequence_size += std::uint32_t(f.sequence_size_change);
        std::memcpy(bytes.data() + 12, &sequence_size, 4);
        bytes.insert(bytes.end(), f.trailing_bytes, 0);
        put_file(project, bytes);
        command_result r = run_command(aehost_tool + " load " + project);
        EXPECT_EQ(r.status, 1) << f.name << "\n" << r.output;
        EXPECT_NE(r.output.find(project + ": damaged project ("), std::string::npos) << f.name << "\n" << r.output;
        r = run_command(aehost_tool + " render " + project + " " + (dir / "in.png").string() + " " +
                        (dir / "out.png").string());
        EXPECT_EQ(r.status, 1) << f.name << "\n" << r.output;
        EXPECT_FALSE(fs::exists(dir / "out.png")) << f.name;
    }

    // Sequence data of another kind (magic and id changed): the plug-in
    // refuses it at resetup, and the tool says so and ends cleanly.
    std::vector<std::uint8_t> foreign = good;
    std::memcpy(foreign.data() + 16, "abcd", 4);
    foreign[16 + 8] ^= 0x5a;
    put_file(project, foreign);
    command_result r = run_command(aehost_tool + " load " + project);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("resetup=512"), std::string::npos) << r.output;

    r = run_command(aehost_tool + " load " + dir.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("is not a project file (is a folder)"), std::string::npos) << r.output;
    // A FIFO is refused at once (`timeout` would end a tool that waited on it).
    const fs::path fifo = dir / "fifo.hdap";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string command : {" load ", " render "}) {
        const std::string tail = command == " load " ? "" : " " + (dir / "in.png").string() + " " + (dir / "out.png").string();
        r = run_command("timeout 20 " + aehost_tool + command + fifo.string() + tail);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(fifo.string() + " is not a project file (is not a regular file)"), std::string::npos)
            << r.output;
    }
    r = run_command(aehost_tool + " load " + (dir / "missing.hdap").string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot open"), std::string::npos) << r.output;
    m.host->sequence_setdown(*inst);
}

// A project rendered short of memory was "refused" by the plug-in (error
// 512 or 4): the host handed it no sequence data when it could not make the
// handle, and said the plug-in's own out of memory as a refusal. Under every
// cap from too little upwards the render succeeds or says that memory ran
// short, and writes nothing.
TEST(ToolMemory, AProjectRenderedShortOfMemorySaysSo)
{
#if defined(HUEDIAL_TEST_SHADOW_MEMORY)
    GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
#endif
    const fs::path dir = fresh_folder("render-short-of-memory");
    const std::string project = (dir / "look.hdap").string(), photo = (dir / "photo.png").string();
    const fs::path out = dir / "out.png";
    ASSERT_EQ(run_command(aehost_tool + " save " + project + " --angle 40 --strength 90 --hue 150").status, 0);
    ASSERT_EQ(run_command(render_tool + " --write-sample " + photo + " --size 160x100").status, 0);
    const std::string render = aehost_tool + " render " + project + " " + photo + " " + out.string();
    int told = 0;
    bool succeeded = false;
    for (long cap_mib = 16; cap_mib <= 512 && !succeeded; ++cap_mib) {
        SCOPED_TRACE("under " + std::to_string(cap_mib) + " MiB");
        const command_result r = run_command("(ulimit -v " + std::to_string(cap_mib * 1024) + "; exec " + render + ")");
        succeeded = r.status == 0;
        // Too little for the program or its module to be loaded at all.
        if (succeeded || r.status == 127 || r.output.find("cannot load") != std::string::npos ||
            r.output.find("error while loading shared libraries") != std::string::npos ||
            r.output.find("failed to map segment") != std::string::npos)
            continue;
        ++told;
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("memory"), std::string::npos) << r.output;
        for (const char* misleading : {"refused", "damaged", "bad_alloc"})
            EXPECT_EQ(r.output.find(misleading), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(told, 2) << "the caps reach into the render";
}

TEST(ToolOutput, AFailedWriteKeepsTheOldFile)
{
    fs::path dir = fresh_folder("full-disk");
    const std::string sample = (dir / "sample.png").string(), out = (dir / "out.png").string();
    ASSERT_EQ(run_command(render_tool + " --write-sample " + sample + " --size 200x100").status, 0);
    ASSERT_EQ(run_command(render_tool + " --write-sample " + out + " --size 4x4").status, 0);
    const std::vector<std::uint8_t> old_png = file_bytes(out);

    command_result r = run_command(on_full_disk(render_tool + " --strength 50 " + sample + " " + out));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write " + out + ": File too large"), std::string::npos) << r.output;
    EXPECT_EQ(file_bytes(out), old_png);
    r = run_command(on_full_disk(render_tool + " --write-sample " + out + " --size 300x300"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(file_bytes(out), old_png);

    const std::string project = (dir / "p.hdap").string();
    ASSERT_EQ(run_command(aehost_tool + " save " + project + " --angle 40").status, 0);
    const std::vector<std::uint8_t> old_project = file_bytes(project);
    r = run_command(on_full_disk(aehost_tool + " save " + project + " --angle 90"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write " + project), std::string::npos) << r.output;
    EXPECT_EQ(file_bytes(project), old_project);
    r = run_command(aehost_tool + " load " + project);
    EXPECT_NE(r.output.find("Angle=40\n"), std::string::npos) << r.output;

    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"out.png", "p.hdap", "sample.png"}));
}

} // namespace
