/*
 * Runs a Python theme server as a child process for each test, serving files from a fresh
 * temporary folder, and gives tests helpers to write what it serves and read what it logged. SetUp
 * builds the folder tree, spawns the interpreter with its stdout on a pipe, reads the port line
 * the server prints, then polls until a connection succeeds. TearDown kills the server and removes
 * the whole tree. Every served file is written through a rename. Tests count requests through the
 * server's request log.
 */
#include "tests/download/theme_server_fixture.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <curl/curl.h>

#include "theme/tintset.h"
#include "theme/tintset_file_serializer.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace vx1::test {

namespace fs = std::filesystem;

namespace {

// The server ends by itself after this long even when a test never stops it.
constexpr const char* server_lifetime_seconds = "120";
// Bounds the whole wait for the port line, not each read.
constexpr auto server_start_limit = std::chrono::seconds(15);

// Collects chunks until a newline arrives and returns the text before it. An empty result means
// the deadline passed, poll failed or timed out, or the pipe closed because the server exited.
std::string read_port_line(int fd)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + server_start_limit;
    while (line.find('\n') == std::string::npos) {
        // Each poll waits only for the time still left, so the total wait stays within
        // server_start_limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char chunk[64];
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return {};
        line.append(chunk, static_cast<std::size_t>(got));
    }
    return line.substr(0, line.find('\n'));
}

// True once a TCP connect to the port on loopback succeeds. The socket is closed at once either
// way.
bool answers(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

// The condition is checked before any sleep, so one that already holds returns at once. After the
// deadline it returns false without a last check. Polls every 5 ms.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string read_file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file_bytes(const fs::path& path, const std::string& bytes)
{
    // Replaced in one step: the server may still hold the old file open
    // after it answered, and must not see it change under its feet.
    fs::create_directories(path.parent_path());
    // The part file lies in the same folder, so the rename below swaps the target in one step.
    fs::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::rename(part, path);
}

void set_file_time(const fs::path& path, std::int64_t seconds)
{
    // Sets access and modification time to the same second. The pass tests move the manifest's
    // time forward by 60 s between passes.
    utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

std::string theme_container_bytes(std::uint32_t uid, std::int32_t version, int anchors)
{
    tintset_v1 theme("Theme " + std::to_string(uid) + " v" + std::to_string(version),
                     static_cast<std::uint32_t>(version), uid);
    // Anchor angles step by 40 from 30, giving 30, 70, 110 for three anchors. Zero anchors gives a
    // theme with none.
    for (int i = 0; i < anchors; ++i)
        theme.add_anchor_lut(std::make_shared<tintset_v1::lut_type>(), 30.0f + 40.0f * static_cast<float>(i));
    std::ostringstream out;
    tintset_file_serializer_v1::write_theme_to_stream(theme, out);
    return out.str();
}

std::string transfer_failure_lines(int code, const std::string& url, long status)
{
    // With status 500 the second line reads "The transfer of <url> failed with HTTP status 500.";
    // status 0 drops the clause after "failed".
    return std::string("curl_easy_perform() failed: ") + curl_easy_strerror(static_cast<CURLcode>(code)) +
           "\nThe transfer of " + url + " failed" + (status ? " with HTTP status " + std::to_string(status) : "") +
           ".\n";
}

void theme_server_test::SetUp()
{
    root = huedial_test::make_temp_folder("huedial-dl");
    served = root / "served";
    app_data = root / "appdata";
    theme_folder = app_data / "Huedial";
    fs::create_directories(served);

    // The child's stdout becomes the pipe's write end. Closing the parent's write end below lets
    // the read see end of file if the server dies before printing.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    std::string python = HUEDIAL_PYTHON3;
    std::string script = HUEDIAL_THEME_SERVER_SCRIPT;
    std::string dir = served.string();
    std::string log = (root / "requests.log").string();
    std::vector<char*> argv{python.data(),       script.data(),           const_cast<char*>("--dir"),
                            dir.data(),          const_cast<char*>("--log"), log.data(),
                            const_cast<char*>("--lifetime"), const_cast<char*>(server_lifetime_seconds),
                            nullptr};
    // The interpreter found at configure time may lie in a home folder that
    // a test run again as nobody cannot enter; python3 on the path serves then.
    const bool configured = access(python.c_str(), X_OK) == 0;
    if (!configured)
        python = "python3";
    argv[0] = python.data();
    // posix_spawnp searches PATH for the bare python3; posix_spawn needs the configured full path.
    int spawned = configured ? posix_spawn(&server_pid, python.c_str(), &actions, nullptr, argv.data(), environ)
                             : posix_spawnp(&server_pid, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0)
        server_pid = -1;
    ASSERT_EQ(spawned, 0) << "cannot start " << python;

    std::string port_text = read_port_line(pipe_fds[0]);
    close(pipe_fds[0]);
    ASSERT_FALSE(port_text.empty()) << "the theme server did not report its port";
    port = std::stoi(port_text);
    // A printed port may not accept connections yet, so this waits for a connect to succeed.
    ASSERT_TRUE(wait_until([&] { return answers(port); })) << "the theme server does not answer";
}

void theme_server_test::TearDown()
{
    if (server_pid > 0) {
        // SIGKILL, then waitpid reaps the child so no zombie outlives the test.
        kill(server_pid, SIGKILL);
        waitpid(server_pid, nullptr, 0);
        server_pid = -1;
    }
    std::error_code ignored;
    // The error_code overload keeps a removal failure from throwing out of TearDown.
    if (!root.empty())
        fs::remove_all(root, ignored);
}

std::string theme_server_test::base_url(const std::string& mode) const
{
    std::string url = "http://127.0.0.1:" + std::to_string(port);
    return mode.empty() ? url : url + "/" + mode;
}

void theme_server_test::write_manifest(const std::string& text)
{
    write_file_bytes(served / "manifest.json", text);
}

std::string theme_server_test::serve_theme(std::uint32_t uid, std::int32_t version, int anchors)
{
    std::string bytes = theme_container_bytes(uid, version, anchors);
    serve_bytes(uid, bytes);
    return bytes;
}

void theme_server_test::serve_bytes(std::uint32_t uid, const std::string& bytes)
{
    write_file_bytes(served_theme_path(uid), bytes);
}

fs::path theme_server_test::served_theme_path(std::uint32_t uid) const
{
    std::string digits = tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr);
    // The uid's hex text is split into two folders and a file name. Uid 42 gives "0000002a", so
    // served/00/00/002a.hdx.
    return served / digits.substr(0, 2) / digits.substr(2, 2) / (digits.substr(4) + ".hdx");
}

std::vector<std::string> theme_server_test::requests() const
{
    std::vector<std::string> lines;
    // A missing log yields no lines.
    std::ifstream in(root / "requests.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> theme_server_test::theme_requests() const
{
    std::vector<std::string> found;
    for (const std::string& line : requests()) {
        // Only theme containers end in .hdx, so manifest fetches are left out of the count.
        if (line.ends_with(".hdx"))
            found.push_back(line);
    }
    return found;
}

} // namespace vx1::test
