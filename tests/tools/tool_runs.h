#pragma once
// Running the tools as a user does, from a shell, each test in a folder of
// its own with a configuration folder of its own (APPDATA), so no user's
// themes reach the effect.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/folder_names.h"

namespace tools_test {

inline const std::string render_tool = HUEDIAL_RENDER_PATH;
inline const std::string filter_tool = HUEDIAL_FILTER_PATH;
inline const std::string aehost_tool = HUEDIAL_AEHOST_PATH;
inline const std::string pshost_tool = HUEDIAL_PSHOST_PATH;
inline const std::string editor_tool = HUEDIAL_EDITOR_PATH;

struct run_result {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // standard output and standard error together
};

// A fresh, empty folder for one test.
std::filesystem::path fresh_folder(const std::string& name);

// Runs a shell command line in folder with APPDATA set to folder/appdata
// and no display.
run_result run_in(const std::filesystem::path& folder, const std::string& command_line);

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path);
void put_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
using huedial_test::names_in;

// "'text'" for a shell.
std::string quoted(const std::string& text);

// A registry file in which the filter has run once, from its menu (the
// editor closed at once by a script): what huedial-pshost repeats.
const std::string& earlier_pshost_registry();
// "huedial-pshost --registry <that registry> repeat", for a shell.
std::string pshost_repeat();

} // namespace tools_test
