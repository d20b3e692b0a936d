#pragma once
// The theme server of the Windows download tests (theme_server.sh, started by
// ctest before the test program and stopped after it): a real HTTP server on
// 127.0.0.1 serving a folder that the tests fill.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win32_test {

// http://127.0.0.1:<port>; empty when the server is not running (the test
// program was started without ctest).
std::string theme_server_url();
// The server's port; 0 when it is not running.
unsigned theme_server_port();
// Writes bytes to the served folder's relative path, making its folders.
void serve_file(const std::string& relative_path, const std::string& bytes);
// Every request path the server has seen, in order.
std::vector<std::string> theme_server_requests();
// The server's path of a theme: <digits 1-2>/<digits 3-4>/<digits 5-8>.hdx
// of the uid's eight hexadecimal digits.
std::string theme_path(std::uint32_t uid);

// A theme container: the program's built-in theme under another uid, version
// and name, with a wheel image of one colour of the built-in image's size.
std::string theme_container(std::uint32_t uid, std::uint32_t version, const std::string& name,
                            std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The version of the built-in theme the modules carry.
std::uint32_t builtin_theme_version();

// Polls the condition every 20 ms until it holds or the time is up.
bool wait_for(const std::function<bool()>& condition, unsigned milliseconds);

} // namespace win32_test
