// A pass whose thread cannot be started must not leave the client looking
// busy. The thread start is made to fail by capping the address space below
// what a new thread's stack needs, in a child process of its own.
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "store/huedial_web_client.h"
#include "tests/download/theme_server_fixture.h"
#include "tests/support/temp_folder.h"

namespace vx1::test {
namespace {

namespace fs = std::filesystem;

// Room left for small allocations; a thread stack needs several megabytes.
constexpr rlim_t spare_address_space = 1 << 20;

rlim_t address_space_in_use()
{
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Runs in the death-test child; its exit code tells what happened.
[[noreturn]] void start_without_address_space(const fs::path& dir)
{
    int code = 0;
    {
        huedial_web_client_v1 client;
        // The manifest comes from a file URL so that no server is needed here.
        client.init("file://" + dir.string(), "manifest", (dir / "themes").string());
        fs::create_directories(dir / "themes");
        if (!client.schedule_theme_download({}, false, {})) {
            code = 2;
        } else {
            rlimit cap{address_space_in_use() + spare_address_space, RLIM_INFINITY};
            setrlimit(RLIMIT_AS, &cap);
            try {
                client.start_download_themes([] {});
                code = 3;
            } catch (const std::system_error&) {
                code = client.are_themes_downloading() ? 4 : 0;
            }
            rlimit open{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_AS, &open);
        }
        if (code == 3)
            client.stop_download();
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    std::_Exit(code);
}

TEST(web_client_thread_start, FailedStartClearsTheDownloadingFlagAndRaisesTheSystemError)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer reserves far more address space than the cap allows";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = huedial_test::make_temp_folder("huedial-dl");
    write_file_bytes(dir / "manifest.json", R"({"0000002a": 3})");

    EXPECT_EXIT(start_without_address_space(dir), ::testing::ExitedWithCode(0), "");

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
} // namespace vx1::test
