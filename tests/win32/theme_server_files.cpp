/*
 * Keeps the test program in step with the theme server through a shared folder. The port file
 * gives the server's URL, files written under "served" are what it serves, and requests.log lists
 * the paths it has seen, one per line. A theme container is the built-in theme with a new uid,
 * version and name and a one-colour PNG of the same width and height, serialized to bytes.
 */
#include "theme_server_files.h"

#include "store/huedial_vault.h"
#include "tests/support/png_bytes.h"
#include "theme/tintset_file_serializer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace win32_test {

namespace {

namespace fs = std::filesystem;

const fs::path server_folder = WIN32_THEME_SERVER_DIR;

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes most significant first: bytes 00 00 01 00 give 256.
std::uint32_t big_endian(const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::shared_ptr<vx1::tintset_v1> builtin_theme()
{
    return vx1::huedial_vault::import_theme_from_resources(vx1::huedial_vault::builtin_theme_resource);
}

} // namespace

unsigned theme_server_port()
{
    // A missing or unreadable port file leaves port at 0, which theme_server_url turns into an
    // empty string.
    std::istringstream in(file_text(server_folder / "port"));
    unsigned port = 0;
    in >> port;
    return port;
}

std::string theme_server_url()
{
    const unsigned port = theme_server_port();
    return port ? "http://127.0.0.1:" + std::to_string(port) : std::string();
}

void serve_file(const std::string& relative_path, const std::string& bytes)
{
    const fs::path path = server_folder / "served" / relative_path;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> theme_server_requests()
{
    std::istringstream in(file_text(server_folder / "requests.log"));
    std::vector<std::string> requests;
    for (std::string line; std::getline(in, line);)
        requests.push_back(line);
    return requests;
}

std::string theme_path(std::uint32_t uid)
{
    const std::string digits = vx1::tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr);
    // Splits the eight digits 2/2/4: uid 0x12345678 gives "12/34/5678.hdx".
    return digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(4) + ".hdx";
}

std::string theme_container(std::uint32_t uid, std::uint32_t version, const std::string& name, std::uint8_t red,
                            std::uint8_t green, std::uint8_t blue)
{
    const auto builtin = builtin_theme();
    // The PNG header holds the width at byte 16 and the height at byte 20, so fewer than 24 bytes
    // cannot supply both.
    if (!builtin || builtin->get_background_raw_data_length() < 24)
        return {};
    // The size from the built-in image's header, so the editor's layout stays.
    const char* image = builtin->get_background_raw_data();
    const std::vector<std::uint8_t> png =
        huedial_test::solid_png(big_endian(image + 16), big_endian(image + 20), red, green, blue);
    // A copy, so every other part of the built-in theme carries over unchanged.
    vx1::tintset_v1 theme(*builtin);
    theme.set_head_info(name, uid, version);
    theme.set_background_data(std::vector<char>(png.begin(), png.end()));
    std::ostringstream out;
    vx1::tintset_file_serializer_v1::write_theme_to_stream(theme, out);
    return out.str();
}

std::uint32_t builtin_theme_version()
{
    const auto builtin = builtin_theme();
    return builtin ? builtin->get_version() : 0;
}

bool wait_for(const std::function<bool()>& condition, unsigned milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the deadline, so one that already holds returns true even
    // with 0 ms.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace win32_test
