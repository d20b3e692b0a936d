#pragma once
// Fresh folders under the system's temp folder for tests that need real files.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace huedial_test {

// Makes a new, empty folder named <prefix>-XXXXXX; it stays until removed.
inline std::filesystem::path make_temp_folder(std::string_view prefix)
{
#ifdef _WIN32
    // No mkdtemp: try fresh random names until one can be made.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(random() % 1000000));
        std::error_code ec;
        if (std::filesystem::create_directory(folder, ec))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary folder for " + std::string(prefix));
#else
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    return pattern;
#endif
}

// A fresh folder removed, with everything in it, when the object goes.
class temp_folder {
public:
    explicit temp_folder(std::string_view prefix = "huedial-test") : path_(make_temp_folder(prefix)) {}
    ~temp_folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace huedial_test
