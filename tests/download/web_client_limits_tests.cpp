// A theme server that stalls, never ends its answer or announces a huge one:
// the client keeps its caller, its memory and its disk within bounds.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/huedial_web_client.h"
#include "tests/download/web_client_fixture.h"

namespace vx1::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using client_type = huedial_web_client_v1;

// Time a loaded machine may add to a time-out before the caller is back.
constexpr auto slack = 3s;
// libcurl's clocks may see a time-out a little before ours do.
constexpr auto early = 250ms;

// A listening socket on 127.0.0.1 whose backlog is full: the system drops
// further connection requests, so a connect never completes.
class unreachable_server {
public:
    unreachable_server()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 0) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        for (int i = 0; i < 3; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                continue;
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(fd);
        }
        // Let the fillers' handshakes fill the backlog.
        usleep(200'000);
    }

    ~unreachable_server()
    {
        for (int fd : fillers)
            close(fd);
        if (listener >= 0)
            close(listener);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    bool ready() const { return port != 0; }

private:
    int listener = -1;
    int port = 0;
    std::vector<int> fillers;
};

// A manifest object of one theme, padded with spaces to exactly `size` bytes.
std::string manifest_of_size(std::size_t size)
{
    std::string text = R"({"0000002a": 3})";
    text.insert(text.size() - 1, size - text.size(), ' ');
    return text;
}

struct manifest_case {
    const char* name;
    const char* mode;
    std::size_t manifest_size;  // 0: a small manifest
    bool taken;
    CURLcode failure;
    // At least this long and at most this plus slack until the caller is back.
    std::chrono::milliseconds takes;
};

class web_client_manifest_limit_test : public web_client_test,
                                       public ::testing::WithParamInterface<manifest_case> {};

TEST_P(web_client_manifest_limit_test, BoundsTheManifestInSizeAndTime)
{
    const manifest_case& m = GetParam();
    write_manifest(m.manifest_size ? manifest_of_size(m.manifest_size) : manifest_of_size(8192));
    auto& c = make_client(m.mode);

    ::testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const bool taken = c.download_manifest();
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(taken, m.taken);
    EXPECT_EQ(c.get_server_version_of_theme(42), m.taken ? 3 : 0);
    if (!m.taken) {
        EXPECT_THAT(errors, StartsWith(std::string("curl_easy_perform() failed: ") + curl_easy_strerror(m.failure) +
                                       "\nThe transfer of " + base_url(m.mode) + "/manifest.json failed"));
    }
    EXPECT_GE(took + early, m.takes);
    EXPECT_LT(took, m.takes + slack);
}

constexpr std::size_t limit = client_type::manifest_size_limit;
constexpr auto low_speed = std::chrono::duration_cast<std::chrono::milliseconds>(client_type::low_speed_time);

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_manifest_limit_test,
    ::testing::Values(
        manifest_case{"AtTheSizeLimit", "plain", limit, true, CURLE_OK, 0ms},
        manifest_case{"AtTheSizeLimitWithoutLength", "nolength", limit, true, CURLE_OK, 0ms},
        // Refused as soon as the announced length is read.
        manifest_case{"OneByteOverTheLimit", "plain", limit + 1, false, CURLE_FILESIZE_EXCEEDED, 0ms},
        manifest_case{"HugeLength", "huge", 0, false, CURLE_FILESIZE_EXCEEDED, 0ms},
        // Refused by the client's own count when no length is announced.
        manifest_case{"OneByteOverTheLimitWithoutLength", "nolength", limit + 1, false, CURLE_WRITE_ERROR, 0ms},
        manifest_case{"EndlessBody", "endless", 0, false, CURLE_WRITE_ERROR, 0ms},
        manifest_case{"ServerNeverAnswers", "mute", 0, false, CURLE_OPERATION_TIMEDOUT,
                      std::min(low_speed, client_type::manifest_timeout)},
        // 320 bytes a second is above the low-speed limit: the whole
        // transfer's time-out ends it.
        manifest_case{"ServerDrips", "drip", 0, false, CURLE_OPERATION_TIMEDOUT, client_type::manifest_timeout}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(web_client_connect, ServerThatNeverAcceptsReleasesTheCallerAfterTheConnectTimeOut)
{
    unreachable_server server;
    ASSERT_TRUE(server.ready());
    huedial_web_client_v1 c;
    c.init(server.url(), "manifest", "");

    ::testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const bool taken = c.download_manifest();
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(taken);
    EXPECT_EQ(errors, transfer_failure_lines(CURLE_OPERATION_TIMEDOUT, server.url() + "/manifest.json", 0));
    // The manifest's own bound covers its connection too.
    const auto bound = std::min(client_type::connect_timeout, client_type::manifest_timeout);
    EXPECT_GE(took + early, bound);
    EXPECT_LT(took, bound + slack);
}

struct theme_file_case {
    const char* name;
    const char* mode;
    CURLcode failure;
};

class web_client_theme_limit_test : public web_client_test,
                                    public ::testing::WithParamInterface<theme_file_case> {};

// The pass ends by itself, like after a missing file: the installed theme
// stays, the temporary file goes and the completion routine runs.
TEST_P(web_client_theme_limit_test, EndsTheTransferAndThePassGoesOn)
{
    const theme_file_case& t = GetParam();
    write_manifest(R"({"0000002a": 3})");
    serve_theme(42, 3);
    const std::string old_bytes = theme_container_bytes(42, 2);
    write_file_bytes(installed(42), old_bytes);
    auto& c = make_client(t.mode, "plain");

    ::testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.schedule_theme_download({{42, 2}}, true, probe.routine()));
    const bool completed = wait_until([&] { return probe.calls() == 1; }, low_speed + slack + 1s);
    const auto took = std::chrono::steady_clock::now() - started;
    if (completed)
        finish_pass();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(completed);

    EXPECT_THAT(errors, StartsWith(std::string("curl_easy_perform() failed: ") + curl_easy_strerror(t.failure) +
                                   "\nThe transfer of " + c.constructThemeURL(42) + " failed"));
    EXPECT_EQ(read_file_bytes(installed(42)), old_bytes);
    EXPECT_TRUE(files_ending_with(".hdx~").empty());
    EXPECT_LT(took, low_speed + slack + 1s);
}

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_theme_limit_test,
    ::testing::Values(theme_file_case{"EndlessBody", "endless", CURLE_WRITE_ERROR},
                      theme_file_case{"HugeLength", "huge", CURLE_FILESIZE_EXCEEDED},
                      theme_file_case{"ServerNeverAnswers", "mute", CURLE_OPERATION_TIMEDOUT}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vx1::test
