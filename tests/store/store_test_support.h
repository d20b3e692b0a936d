/*
 * Helpers for the store tests: write_file replaces a file's bytes, read_file and read_lines read
 * it back in binary mode, and scoped_env and temp_folder are brought into vx1::test.
 */
#pragma once
// Temporary folders and files for the store tests.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace vx1::test {

inline void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // ASSERT_TRUE returns only from write_file, so the calling test carries on; a caller that must
    // stop checks HasFatalFailure.
    ASSERT_TRUE(file.is_open()) << path;
    file << bytes;
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> read_lines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

using huedial_test::scoped_env;
using huedial_test::temp_folder;

} // namespace vx1::test
