// What the host objects learn from Windows: the thread locale's language and
// the executable's name and file version.
#include "aex_plugins/aex_host_interface.h"
#include "framework/files/file_path.h"
#include "framework/host_facts.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/child_process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

struct locale_case {
    LCID locale;
    int host_language;
};

TEST(HostFacts, ThreadLocaleGivesTheHostLanguage)
{
    const LCID before = ::GetThreadLocale();
    const locale_case cases[] = {
        {0x0407, 1}, // German (Germany)
        {0x0807, 1}, // German (Switzerland)
        {0x0c07, 1}, // German (Austria)
        {0x0409, 0}, // English (United States)
        {0x0809, 0}, // English (United Kingdom)
        {0x040c, 0}, // French
    };
    for (const locale_case& c : cases) {
        ASSERT_TRUE(::SetThreadLocale(c.locale)) << std::hex << c.locale;
        EXPECT_EQ(vx1::thread_locale_primary_language(), static_cast<int>(c.locale & 0x3ff)) << std::hex << c.locale;
        EXPECT_EQ(vx1::host_language_from_primary(vx1::thread_locale_primary_language()), c.host_language)
            << std::hex << c.locale;
        vx1::aex_host_interface host{std::weak_ptr<vx1::icomponent_v1>()};
        EXPECT_EQ(host.get_language(), c.host_language) << std::hex << c.locale;
    }
    ::SetThreadLocale(before);
}

TEST(HostFacts, ExecutablePathAndFileVersion)
{
    const std::string path = vx1::executable_path();
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path[1], ':') << path;
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), "huedial_win32_tests.exe");
    const std::optional<vx1::tVersion> version = vx1::executable_file_version();
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->major, 24);
    EXPECT_EQ(version->minor, 1);
    EXPECT_EQ(version->patch, 0);
    EXPECT_EQ(version->build, 85);
}

TEST(HostFacts, HostObjectNamesTheExecutableWithoutFolderAndExtension)
{
    vx1::aex_host_interface host{std::weak_ptr<vx1::icomponent_v1>()};
    EXPECT_EQ(host.get_host_name(), "huedial_win32_tests");
    const vx1::tVersion version = host.get_host_version();
    EXPECT_EQ(version.major, 24);
    EXPECT_EQ(version.minor, 1);
    EXPECT_EQ(version.patch, 0);
    EXPECT_EQ(version.build, 85);
}

// A host installed in a folder the ANSI code page cannot name (CJK and
// U+0151) is still named and versioned by the host object, not left at
// "Host" 1.0.0.0.
TEST(HostFacts, HostInAFolderTheCodePageCannotName)
{
    const huedial_test::temp_folder tmp("huedial-host");
    {
        const fs::path folder = tmp.path() / vx1::path_from_utf8("\xe5\xae\xbf\xe4\xb8\xbb Z\xc5\x91ld");
        fs::create_directories(folder);
        const fs::path host = folder / "win32_host_facts_probe.exe";
        fs::copy_file(vx1::path_from_utf8(WIN32_HOST_FACTS_PROBE), host);
        const fs::path log = tmp.path() / "probe.log";
        ASSERT_EQ(win32_test::run_program(vx1::path_to_utf8(host), {}, vx1::path_to_utf8(log)), 0);
        std::ifstream in(log, std::ios::binary);
        const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(printed, vx1::path_to_utf8(host) + "\nwin32_host_facts_probe\n23.4.0.17\n");
    }
}

} // namespace
