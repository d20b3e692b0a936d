// huedial-pshost as a user runs it: what it says when a run cannot be done,
// and a registry file that cannot be saved.
#include "ps_test_support.h"

#include "hosts/filter/filter_job.h"
#include "hosts/pshost/descriptor_registry.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scoped_env.h"

#include <fstream>
#include <iterator>

using namespace pstest;

namespace {

std::string pshost_command(const std::string& arguments)
{
    return std::string("env -u DISPLAY ") + HUEDIAL_PSHOST_PATH + " " + arguments;
}

std::vector<char> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The filter's finish ignores a registry it could not save; the tool does
// not: the run ends with a message, exit status 1 and no output, and a
// registry file already there stays as it was.
TEST(PshostCommand, ARegistryThatCannotBeSavedEndsTheRunWithAMessageAndNoOutput)
{
    const std::string input = test_png("registry-in.png", 16, 12, 8);
    const std::filesystem::path dir = scratch_dir() / "registry-saves";
    std::filesystem::create_directories(dir);
    const std::filesystem::path registry = dir / "registry.bin";
    const std::filesystem::path out = dir / "out.png";
    command_result r = run_command(pshost_command("--registry " + registry.string() + " menu " + input + " " +
                                                  out.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<char> saved = file_bytes(registry);
    ASSERT_GT(saved.size(), 1000u);
    std::filesystem::remove(out);

    struct save_case {
        const char* what;
        std::string command;
        std::string said;
    };
    const std::string missing = (dir / "missing" / "registry.bin").string();
    const save_case cases[] = {
        // Found before the dialog opens.
        {"a missing folder", pshost_command("--registry " + missing + " menu " + input + " " + out.string()),
         "huedial-pshost: cannot write " + missing + ": No such file or directory"},
        // The file-size limit fails the write part way, as a full disk does.
        {"a full disk", "(trap '' XFSZ; ulimit -f 64; exec " +
                            pshost_command("--registry " + registry.string() + " repeat " + input + " " +
                                           out.string()) +
                            ")",
         "huedial-pshost: the filter's settings were not saved to the registry: cannot write"},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.what);
        r = run_command(c.command);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(file_bytes(registry), saved);
    }
}

// A run whose output could not be written ended with 1, yet registered its
// settings and wrote its action record, so a later repeat replayed the run
// that failed. Both files are written only once the output is.
TEST(PshostCommand, ARunWhoseOutputIsNotWrittenLeavesTheRegistryAndTheRecordAsTheyWere)
{
    const std::string input = test_png("unwritten-in.png", 16, 12, 8);
    const std::filesystem::path dir = scratch_dir() / "unwritten-output";
    std::filesystem::create_directories(dir);
    const std::filesystem::path registry = dir / "registry.bin", record = dir / "rec.act";
    const std::filesystem::path first = dir / "first.png", again = dir / "again.png";
    const std::string files = "--registry " + registry.string() + " --record " + record.string() + " ";
    command_result r = run_command(pshost_command(files + "menu " + input + " " + first.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<char> registered = file_bytes(registry), recorded = file_bytes(record);
    // Other settings, which no run may leave behind.
    const std::filesystem::path other = dir / "other.act";
    std::string error;
    ASSERT_TRUE(pshost::write_action_file(other.string(), settings_action(120, 80), error)) << error;
    for (const std::string unwritable : {(dir / "missing" / "out.png").string(), std::string("/dev/full")}) {
        SCOPED_TRACE(unwritable);
        r = run_command(pshost_command(files + "action " + other.string() + " " + input + " " + unwritable));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(file_bytes(registry), registered);
        EXPECT_EQ(file_bytes(record), recorded);
    }
    r = run_command(pshost_command("--registry " + registry.string() + " repeat " + input + " " + again.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(png_pixels(again.string()), png_pixels(first.string()));
}

// Messages say what happened in words: no bare result code, a folder given
// for a file is named as one, a mask of another size gives both sizes.
TEST(PshostCommand, FailuresAreToldInWords)
{
    const std::string input = test_png("words-in.png", 16, 16, 8);
    const std::string mask = test_png("words-mask.png", 8, 8, 8);
    const std::filesystem::path folder = scratch_dir() / "words-folder";
    std::filesystem::create_directories(folder);
    const std::string out = (scratch_dir() / "words-out.png").string();
    // A registry whose stored state the filter refuses.
    const std::string refused = (scratch_dir() / "words-refused.bin").string();
    {
        pshost::descriptor_registry registry(refused);
        ASSERT_TRUE(registry.put(vx1::ps_registry_key, {{vx1::registry_data_key, {'n', 'o', 't', ' ', 'a'}}}, true));
    }
    struct message_case {
        std::string arguments;
        int status;
        std::string message;
    };
    const message_case cases[] = {
        {"--registry " + folder.string() + " about", 1, folder.string() + ": is a folder, not a file"},
        {"action " + folder.string() + " " + input + " " + out, 1, folder.string() + ": is a folder, not a file"},
        {"--mask " + mask + " menu " + input + " " + out, 1, "the mask is 8x8, the image 16x16"},
        {"--registry " + refused + " repeat " + input + " " + out, 1,
         "huedial-pshost: the filter could not load its stored settings (error -30901)"},
        {"menu " + input + " " + out, 0, "filtered " + input + " (16x16, 8-bit) to " + out},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::remove(out);
        command_result r = run_command(pshost_command(c.arguments));
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("result "), std::string::npos) << r.output;
        EXPECT_EQ(std::filesystem::exists(out), c.status == 0);
    }
}

// Photoshop offers no repeat before the filter's first run. A repeat without
// an earlier run in the registry copied the input and said "filtered": it
// says there is nothing to repeat, ends with 1 and writes nothing, not even
// a registry; after a run from the menu it grades as that run did.
TEST(PshostCommand, ARepeatWithoutAnEarlierRunHasNothingToRepeatAndWritesNothing)
{
    const std::string input = test_png("repeat-in.png", 16, 12, 8);
    const std::filesystem::path dir = scratch_dir() / "repeat-nothing";
    std::filesystem::create_directories(dir);
    const std::filesystem::path registry = dir / "registry.bin";
    const std::filesystem::path out = dir / "out.png";
    // A registry that holds something, but no run of this filter.
    const std::filesystem::path other = dir / "other.bin";
    {
        pshost::descriptor_registry r(other.string());
        ASSERT_TRUE(r.put("another plug-in", {{vx1::registry_data_key, {'x'}}}, true));
    }
    const std::vector<char> other_bytes = file_bytes(other);
    struct nothing_case {
        const char* what;
        std::string arguments;
    };
    const nothing_case cases[] = {
        {"no registry file", "repeat " + input + " " + out.string()},
        {"a registry file not made yet", "--registry " + registry.string() + " repeat " + input + " " + out.string()},
        {"a registry of other plug-ins",
         "--registry " + other.string() + " --record " + (dir / "rec.act").string() + " repeat " + input + " " +
             out.string()},
    };
    for (const nothing_case& c : cases) {
        SCOPED_TRACE(c.what);
        const command_result r = run_command(pshost_command(c.arguments));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("huedial-pshost: there is nothing to repeat"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("filtered"), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(registry));
        EXPECT_FALSE(std::filesystem::exists(dir / "rec.act"));
        EXPECT_EQ(file_bytes(other), other_bytes);
    }

    // The scripted user turns the wheel; the repeat grades as the menu run did.
    const std::filesystem::path script = dir / "turn.txt";
    std::ofstream(script) << "wait 2\ndrag 1474 342 1550 250\nclose\n";
    const std::filesystem::path by_menu = dir / "menu.png";
    command_result r = run_command("HUEDIAL_EDITOR_SCRIPT=" + script.string() + " " +
                                   pshost_command("--registry " + registry.string() + " menu " + input + " " +
                                                  by_menu.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_NE(png_pixels(by_menu.string()), png_pixels(input)) << "the drag grades";
    r = run_command(pshost_command("--registry " + registry.string() + " repeat " + input + " " + out.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(png_pixels(out.string()), png_pixels(by_menu.string()));
}

// Memory that runs out is said as such. Under address-space caps from too
// little upwards, a run either succeeds or ends with 1 and a message about
// memory; it blamed the configuration folder ("cannot be read: Cannot
// allocate memory"), stored settings it could not load, a value the filter
// had not recorded, or printed a bare std::bad_alloc.
TEST(ToolMemory, EveryRunShortOfMemorySaysSo)
{
#if defined(HUEDIAL_TEST_SHADOW_MEMORY)
    GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
#endif
    const std::filesystem::path dir = scratch_dir() / "tool-memory";
    std::filesystem::create_directories(dir);
    const std::string input = test_png("memory-in.png", 512, 384, 8);
    const std::filesystem::path out = dir / "out.png";
    const std::string registry = (dir / "registry.bin").string();
    // The configuration folder is there to be looked at.
    std::filesystem::create_directories(scratch_dir() / ".config" / "Vexmora" / "Huedial");
    // An earlier run whose stored settings the repeats read back.
    command_result r = run_command(pshost_command("--registry " + registry + " menu " + input + " " + out.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    std::filesystem::remove(out);
    struct tool_case {
        const char* what;
        std::string command;
    };
    const tool_case cases[] = {
        {"huedial-pshost repeat", pshost_command("--registry " + registry + " repeat " + input + " " + out.string())},
        {"huedial-filter", std::string("env -u DISPLAY ") + HUEDIAL_FILTER_PATH + " --angle 200 --strength 90 " +
                               input + " " + out.string()},
    };
    // Every 4th MiB: the caps still reach into the run several times, and the
    // test keeps well within its time-out on a loaded machine.
    constexpr long step_kib = 4 * 1024;
    for (const tool_case& c : cases) {
        int told = 0;
        bool succeeded = false;
        for (long cap = 16 * 1024; cap <= 1024 * 1024 && !succeeded; cap += step_kib) {
            SCOPED_TRACE(std::string(c.what) + " under " + std::to_string(cap) + " KiB");
            r = run_command("(ulimit -v " + std::to_string(cap) + "; exec " + c.command + ")");
            if (r.status == 0) {
                succeeded = true;
                std::filesystem::remove(out);
                break;
            }
            // Too little for the program or its module to be loaded at all:
            // the loader's own status, or a failure said as such; an abort
            // or another status that mentions it is no excuse.
            if ((r.status == 127 && r.output.find("error while loading shared libraries") != std::string::npos) ||
                (r.status == 1 && r.output.find("cannot load") != std::string::npos))
                continue;
            ++told;
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find("memory"), std::string::npos) << r.output;
            for (const char* misleading : {"configuration folder", "stored settings", "recorded no value", "bad_alloc"})
                EXPECT_EQ(r.output.find(misleading), std::string::npos) << r.output;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        EXPECT_TRUE(succeeded) << c.what;
        EXPECT_GT(told, 2) << c.what << ": the caps reach into the run";
    }
}

// A filter that ran out of memory was reported as a configuration folder
// problem whenever the folder had one too: -108 is memory, said as such.
// The folder fails no run, so no failure is blamed on it.
TEST(ToolMemory, OutOfMemoryIsNotWordedAsTheConfigurationFolder)
{
    const std::filesystem::path appdata = scratch_dir() / "broken-appdata";
    std::filesystem::create_directories(appdata / "Vexmora");
    std::ofstream(appdata / "Vexmora" / "Huedial") << "a file where the theme folder goes";
    huedial_test::scoped_env env("APPDATA", appdata.string());
    EXPECT_EQ(pshost::failure_text(-1), "the filter stopped on an unexpected error (error -1)");
    const std::string said = pshost::failure_text(memFullErr);
    EXPECT_EQ(said, "not enough memory for the filter (error -108)");
}
