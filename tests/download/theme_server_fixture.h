#pragma once
// A real HTTP theme server on 127.0.0.1 for the download tests: the script
// theme_server.py serves a temporary directory; the test writes theme
// containers and manifests into it and reads the server's request log.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

namespace vx1::test {

// Polls the condition every 5 ms until it holds or the time is up.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

std::string read_file_bytes(const std::filesystem::path& path);
void write_file_bytes(const std::filesystem::path& path, const std::string& bytes);
// Sets the file's modification time in whole seconds since 1970.
void set_file_time(const std::filesystem::path& path, std::int64_t seconds);

class theme_server_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // http://127.0.0.1:<port>, optionally followed by "/" + mode (plain,
    // nolm, slow or silent).
    std::string base_url(const std::string& mode = "") const;
    // The manifest at <root>/<mode>/manifest.json is the file
    // <served>/manifest.json: modes only change how files are sent.
    void write_manifest(const std::string& text);
    // Writes a real theme container for the uid at the server's path for it
    // and returns its bytes.
    std::string serve_theme(std::uint32_t uid, std::int32_t version, int anchors = 2);
    // Serves these bytes at the server's path for the uid.
    void serve_bytes(std::uint32_t uid, const std::string& bytes);
    // The server's file for the uid.
    std::filesystem::path served_theme_path(std::uint32_t uid) const;
    // Every request path the server has seen so far, in order.
    std::vector<std::string> requests() const;
    // The request paths that asked for theme containers.
    std::vector<std::string> theme_requests() const;

    std::filesystem::path root;      // temporary directory of this test
    std::filesystem::path served;    // what the server serves
    std::filesystem::path app_data;  // stands for the vendor's app-data folder
    std::filesystem::path theme_folder;

private:
    pid_t server_pid = -1;
    int port = 0;
};

// Writes a container of a small theme (two anchors unless told, the fewest a
// theme that is kept has) and returns its bytes.
std::string theme_container_bytes(std::uint32_t uid, std::int32_t version, int anchors = 2);

// The two lines a failed transfer writes: libcurl's words for the code, then
// the URL with the HTTP status where the server sent one (0: none).
std::string transfer_failure_lines(int code, const std::string& url, long status);

} // namespace vx1::test
